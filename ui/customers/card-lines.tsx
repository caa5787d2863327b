import type { ReactNode } from 'react';

// Detail lines of the customer and reservation cards, with their small signs.
const signClass = 'h-4 w-4 shrink-0 text-muted-foreground';

export function PhoneSign() {
  return (
    <svg viewBox="0 0 24 24" className={signClass} fill="none" stroke="currentColor" strokeWidth="2" aria-hidden>
      <path d="M22 16.9v3a2 2 0 0 1-2.2 2 19.8 19.8 0 0 1-8.6-3.1 19.5 19.5 0 0 1-6-6A19.8 19.8 0 0 1 2.1 4.2 2 2 0 0 1 4.1 2h3a2 2 0 0 1 2 1.7c.1.9.4 1.8.7 2.7a2 2 0 0 1-.5 2.1L8 9.8a16 16 0 0 0 6 6l1.3-1.3a2 2 0 0 1 2.1-.4c.9.3 1.8.6 2.7.7a2 2 0 0 1 1.7 2z" />
    </svg>
  );
}

export function LetterSign() {
  return (
    <svg viewBox="0 0 24 24" className={signClass} fill="none" stroke="currentColor" strokeWidth="2" aria-hidden>
      <rect x="2" y="4" width="20" height="16" rx="2" />
      <path d="m22 7-10 6L2 7" />
    </svg>
  );
}

export function StarSign() {
  return (
    <svg viewBox="0 0 24 24" className="h-4 w-4 shrink-0 text-orange-500" fill="currentColor" aria-label="VIP">
      <path d="m12 2 3.1 6.3 6.9 1-5 4.9 1.2 6.8L12 17.8 5.8 21l1.2-6.8-5-4.9 6.9-1z" />
    </svg>
  );
}

/** A detail line after its sign; nothing when the text is empty. */
export function SignedLine({ sign, text, className = '' }: { sign: ReactNode; text: string; className?: string }) {
  if (!text) return null;
  return (
    <p className={`flex items-center gap-2 ${className}`}>
      {sign}
      {text}
    </p>
  );
}

/** The notes after the bold word "Not:"; nothing when there are none. */
export function NoteLine({ notes, className = '' }: { notes: string; className?: string }) {
  if (!notes) return null;
  return (
    <p className={`text-muted-foreground ${className}`}>
      <b className="text-foreground">Not:</b> {notes}
    </p>
  );
}
