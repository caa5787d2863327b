import { Toaster } from 'react-hot-toast';

// The host's own defaults hold the rest: 2 s for success, 4 s for errors, newest on top,
// 8 px apart and 16 px from the edges, paused under the pointer, at most 20 held.
export function NoticeHost() {
  return (
    <Toaster
      position="top-right"
      containerStyle={{ zIndex: 99999 }}
      toastOptions={{
        style: {
          background: 'var(--color-card)',
          color: 'var(--color-foreground)',
          border: '1px solid var(--color-border)',
        },
      }}
    />
  );
}
