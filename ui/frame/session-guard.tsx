import { Navigate, Outlet } from 'react-router';
import { AppLayout } from './app-layout';
import { decideSessionGuard } from './guard-decisions';
import { isNativePlatform } from './platform';
import { SessionStore } from './session-store';
import { WarningSign } from './warning-sign';

export function SessionGuard({ allowedRoles }: { allowedRoles: readonly string[] }) {
  const isLoading = SessionStore((s) => s.isLoading);
  const user = SessionStore((s) => s.user);
  const role = SessionStore((s) => s.role);

  switch (decideSessionGuard({ isLoading, user, role }, allowedRoles, isNativePlatform())) {
    case 'loading':
      return <div className="flex h-screen items-center justify-center text-primary">Yükleniyor...</div>;
    case 'to-login':
      return <Navigate to="/login" replace />;
    case 'unauthorized':
      return (
        <div className="flex h-screen items-center justify-center text-3xl font-bold text-destructive">
          Yetkisiz Erişim
        </div>
      );
    case 'mobile-refused':
      return <MobileRefusal />;
    case 'screen-alone':
      return <Outlet />;
    case 'layout':
      return (
        <AppLayout>
          <Outlet />
        </AppLayout>
      );
  }
}

function MobileRefusal() {
  return (
    <div className="flex min-h-screen items-center justify-center bg-background p-6">
      <div className="glass w-full max-w-md rounded-xl p-8 text-center">
        <WarningSign />
        <h1 className="mb-2 text-2xl font-bold">Mobil Erişim Reddedildi</h1>
        <p className="mb-6 text-muted-foreground">
          Mobil uygulamayı (APK) sadece Garson rolündeki kullanıcılar kullanabilir.
        </p>
        <button
          type="button"
          onClick={() => void SessionStore.getState().signOut()}
          className="rounded-md bg-destructive px-4 py-2 font-semibold text-destructive-foreground"
        >
          Çıkış Yap
        </button>
      </div>
    </div>
  );
}
