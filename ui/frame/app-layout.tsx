import type { ReactNode } from 'react';
import { Link, useLocation } from 'react-router';
import { navigationEntriesFor } from './navigation-table';
import { SessionStore } from './session-store';

export function AppLayout({ children }: { children: ReactNode }) {
  const role = SessionStore((s) => s.role);
  const signOut = SessionStore((s) => s.signOut);
  const { pathname } = useLocation();

  return (
    <div className="flex h-screen overflow-hidden bg-background">
      <aside className="flex w-64 shrink-0 flex-col border-r border-border bg-card print:hidden">
        <div className="px-6 py-5">
          <div className="text-2xl font-black text-primary">TARVIK DİJİTAL</div>
          <div className="text-xs text-muted-foreground uppercase">POS System</div>
        </div>
        <nav className="scrollbar-none flex-1 overflow-y-auto px-3">
          {navigationEntriesFor(role).map((entry) => {
            // Only the exact path is active: no entry lights up on a child or a typed variant.
            const active = entry.path === pathname;
            return (
              <Link
                key={entry.path}
                to={entry.path}
                aria-current={active ? 'page' : undefined}
                className={
                  active
                    ? 'mb-1 block rounded-md bg-primary/10 px-3 py-2 font-bold text-primary'
                    : 'mb-1 block rounded-md px-3 py-2 text-muted-foreground hover:bg-secondary'
                }
              >
                {entry.label}
              </Link>
            );
          })}
        </nav>
        <div className="p-3">
          <button
            type="button"
            onClick={() => void signOut()}
            className="w-full rounded-md bg-destructive px-3 py-2 font-semibold text-destructive-foreground"
          >
            Çıkış Yap
          </button>
        </div>
      </aside>
      <div className="flex min-w-0 flex-1 flex-col">
        <header className="flex h-16 shrink-0 items-center justify-end gap-3 border-b border-border px-6 print:hidden">
          <div className="text-right">
            <div data-testid="role-name" className="text-sm font-semibold">
              {role?.toUpperCase() ?? ''}
            </div>
            <div className="text-xs text-muted-foreground">Aktif Oturum</div>
          </div>
          <div className="flex h-10 w-10 items-center justify-center rounded-full bg-primary font-bold text-primary-foreground">
            {role?.charAt(0).toUpperCase() ?? ''}
          </div>
        </header>
        <main className="flex-1 overflow-y-auto">{children}</main>
      </div>
    </div>
  );
}
