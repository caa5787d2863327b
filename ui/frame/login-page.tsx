import { useState, type FormEvent } from 'react';
import { useNavigate } from 'react-router';
import { BackendClient } from '../data/backend-client';
import { isNativePlatform } from './platform';
import { SessionStore } from './session-store';

export function LoginPage() {
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const navigate = useNavigate();

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    setBusy(true);
    setError('');
    let failed = true;
    try {
      const { error: signInError } = await BackendClient.auth.signInWithPassword({ email, password });
      failed = signInError !== null;
    } catch {
      // An unreachable service reads the same as wrong credentials.
    }
    if (failed) {
      setError('Giriş başarısız: E-posta veya şifre hatalı.');
      setBusy(false);
      return;
    }
    await SessionStore.getState().checkSession();
    // Replace the entry so that Back does not return to the sign-in form.
    void navigate(isNativePlatform() ? '/mobile-pos' : '/dashboard', { replace: true });
  }

  return (
    <div className="flex min-h-screen items-center justify-center bg-background p-4">
      <form onSubmit={(event) => void submit(event)} className="glass w-full max-w-sm rounded-xl p-8">
        <h1 className="mb-1 text-center text-2xl font-black text-primary">TARVIK DİJİTAL POS</h1>
        <p className="mb-6 text-center text-sm text-muted-foreground">Lütfen giriş bilgilerinizi giriniz.</p>
        {error !== '' && (
          <div role="alert" className="mb-4 rounded-md border border-red-500/20 bg-red-500/10 p-3 text-sm text-red-500">
            {error}
          </div>
        )}
        <FormField label="E-posta" type="email" value={email} onChange={setEmail} placeholder="personel@ornek.com" />
        <FormField label="Şifre" type="password" value={password} onChange={setPassword} placeholder="••••••••" />
        <button
          type="submit"
          disabled={busy}
          className="w-full rounded-md bg-primary px-4 py-2 font-semibold text-primary-foreground disabled:opacity-60"
        >
          {busy ? 'Giriş Yapılıyor...' : 'Giriş Yap'}
        </button>
      </form>
    </div>
  );
}

interface FormFieldProps {
  label: string;
  type: 'email' | 'password';
  value: string;
  onChange: (value: string) => void;
  placeholder: string;
}

function FormField({ label, type, value, onChange, placeholder }: FormFieldProps) {
  return (
    <label className="mb-5 block">
      <span className="mb-1 block text-sm">{label}</span>
      <input
        type={type}
        required
        value={value}
        onChange={(event) => onChange(event.target.value)}
        placeholder={placeholder}
        className="w-full rounded-md border border-input bg-secondary px-3 py-2 outline-none focus:border-primary"
      />
    </label>
  );
}
