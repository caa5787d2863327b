import type { User } from '@supabase/supabase-js';
import { create } from 'zustand';
import { BackendClient, type BackendClientType } from '../data/backend-client';

export interface SessionState {
  user: User | null;
  /** A `UserRole` name as the service holds it, or null when it cannot be read. */
  role: string | null;
  isLoading: boolean;
  setUser: (user: User | null) => void;
  setRole: (role: string | null) => void;
  checkSession: () => Promise<void>;
  signOut: () => Promise<void>;
}

/** The part of the client the session needs; tests hand in a fake of it. */
export type SessionClient = Pick<BackendClientType, 'auth' | 'from'>;

/** The role's name from a profile row read with "roles(name)": one record or a list of them. */
export function roleNameOf(profile: unknown): string | null {
  const roles = (profile as { roles?: unknown } | null)?.roles;
  const entry: unknown = Array.isArray(roles) ? roles[0] : roles;
  const name = (entry as { name?: unknown } | null | undefined)?.name;
  return typeof name === 'string' && name !== '' ? name : null;
}

export function createSessionStore(client: SessionClient) {
  return create<SessionState>()((set) => ({
    user: null,
    role: null,
    isLoading: true,
    setUser: (user) => set({ user }),
    setRole: (role) => set({ role }),
    checkSession: async () => {
      try {
        const { data } = await client.auth.getSession();
        const user = data.session?.user ?? null;
        if (!user) {
          set({ user: null, role: null });
          return;
        }
        set({ user });
        const { data: profile, error } = await client
          .from('profiles')
          .select('roles(name)')
          .eq('id', user.id)
          .single();
        // An account whose role cannot be read gets no role, never a wider one.
        set({ role: error ? null : roleNameOf(profile) });
      } catch {
        // Keep what was known; the guards still stop waiting below.
      } finally {
        set({ isLoading: false });
      }
    },
    signOut: async () => {
      try {
        await client.auth.signOut();
      } catch {
        // The screen state is cleared whatever the service answered.
      }
      set({ user: null, role: null });
    },
  }));
}

export const SessionStore = createSessionStore(BackendClient);
