import type { ReactNode } from 'react';
import { formatLira } from '../frame/money';

export function MoneyCard({ label, amount, tone, large = false }: { label: string; amount: number; tone: string; large?: boolean }) {
  return (
    <div className={`glass @container rounded-xl p-5 ${large ? 'bg-primary/15' : ''}`}>
      <div className="text-sm text-muted-foreground">{label}</div>
      {/* The large figure shrinks with its card, so that a busy day's takings keep to one line. */}
      <div className={`mt-2 font-bold whitespace-nowrap ${large ? 'text-[length:min(1.875rem,14cqw)]' : 'text-2xl'} ${tone}`}>
        {formatLira(amount)}
      </div>
    </div>
  );
}

export function CountCard({ label, count, tone, icon }: { label: string; count: number; tone: string; icon: ReactNode }) {
  return (
    <div className="glass flex items-center gap-4 rounded-xl p-5">
      <div className={`flex h-12 w-12 shrink-0 items-center justify-center rounded-lg bg-current/10 ${tone}`}>{icon}</div>
      <div>
        <div className="text-sm text-muted-foreground">{label}</div>
        <div className="text-2xl font-bold">{count}</div>
      </div>
    </div>
  );
}

export function ListPanel({ title, empty, children }: { title: string; empty: string; children: ReactNode[] }) {
  return (
    <section className="glass rounded-xl p-5">
      <h2 className="mb-4 text-lg font-semibold">{title}</h2>
      {children.length === 0 ? (
        <p className="text-sm text-muted-foreground">{empty}</p>
      ) : (
        <ul className="divide-y divide-border">{children}</ul>
      )}
    </section>
  );
}

export function ListLine({ name, children }: { name: string; children: ReactNode }) {
  return (
    <li className="flex items-center justify-between gap-4 py-2.5">
      <span className="truncate font-medium">{name}</span>
      <span className="shrink-0 text-right text-sm text-muted-foreground">{children}</span>
    </li>
  );
}

// Line signs in the card's colour (currentColor), drawn here to spare an icon library.
const sign = (path: string) => (
  <svg viewBox="0 0 24 24" className="h-6 w-6" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
    <path d={path} />
  </svg>
);

export const CardSigns = {
  open: sign('M9 5H7a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V7a2 2 0 0 0-2-2h-2M9 5a2 2 0 0 0 2 2h2a2 2 0 0 0 2-2M9 5a2 2 0 0 1 2-2h2a2 2 0 0 1 2 2M9 12h6M9 16h4'),
  closed: sign('M22 11.1V12a10 10 0 1 1-5.9-9.1M22 4 12 14l-3-3'),
  pending: sign('M12 6v6l4 2M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20z'),
  bill: sign('M4 2v20l3-2 3 2 3-2 3 2 3-2 1 .7V2l-3 2-3-2-3 2-3-2-3 2zM8 8h8M8 12h8M8 16h5'),
};
