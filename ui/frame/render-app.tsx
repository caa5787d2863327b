// Test helper: mounts a screen inside the real providers and a memory router, with a session.
import type { User } from '@supabase/supabase-js';
import { QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { createAppQueryClient } from './app-query-client';
import { SessionStore } from './session-store';

export interface RenderAppOptions {
  /** The location the router starts at. */
  path: string;
  /** The route pattern the screen is mounted under; defaults to `path`. */
  route?: string;
  /** The signed-in session; by default an administrator. */
  session?: { user: Pick<User, 'id'> | null; role: string | null };
}

export function renderApp(screen: ReactNode, options: RenderAppOptions) {
  const session = options.session ?? { user: { id: 'user-admin' }, role: 'admin' };
  SessionStore.setState({ user: session.user as User | null, role: session.role, isLoading: false });
  const queryClient = createAppQueryClient();
  const view = render(
    <QueryClientProvider client={queryClient}>
      <MemoryRouter initialEntries={[options.path]}>
        <Routes>
          <Route path={options.route ?? options.path} element={screen} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
  return { ...view, queryClient };
}
