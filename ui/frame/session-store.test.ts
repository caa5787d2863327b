import { describe, expect, it, vi } from 'vitest';
import { createSessionStore, type SessionClient } from './session-store';

interface ProfileAnswer {
  data: unknown;
  error: unknown;
}

function fakeClient(options: {
  session?: { user: { id: string } } | null;
  profile?: ProfileAnswer | Promise<ProfileAnswer>;
  getSessionThrows?: boolean;
  signOut?: () => Promise<unknown>;
}) {
  const reads: { table: string; select: string; column: string; value: string }[] = [];
  const client = {
    auth: {
      getSession: vi.fn(async () => {
        if (options.getSessionThrows) throw new Error('storage broke');
        return { data: { session: options.session ?? null }, error: null };
      }),
      signOut: vi.fn(options.signOut ?? (async () => ({ error: null }))),
    },
    from: (table: string) => ({
      select: (select: string) => ({
        eq: (column: string, value: string) => ({
          single: () => {
            reads.push({ table, select, column, value });
            return options.profile ?? Promise.resolve({ data: null, error: null });
          },
        }),
      }),
    }),
  };
  return { client: client as unknown as SessionClient, reads };
}

const session = { user: { id: 'user-1' } };
const noRow = { code: 'PGRST116', message: 'Cannot coerce the result to a single JSON object' };

describe('checkSession', () => {
  it.each<[string, ProfileAnswer, string | null]>([
    ['a single linked role', { data: { roles: { name: 'cashier' } }, error: null }, 'cashier'],
    ['a list of roles: the first counts', { data: { roles: [{ name: 'waiter' }, { name: 'admin' }] }, error: null }, 'waiter'],
    ['a name in other letter case, unchanged', { data: { roles: { name: 'Kitchen' } }, error: null }, 'Kitchen'],
    ['no profile row', { data: null, error: noRow }, null],
    ['a profile linking no role', { data: { roles: null }, error: null }, null],
    ['an empty list of roles', { data: { roles: [] }, error: null }, null],
    ['an empty name', { data: { roles: { name: '' } }, error: null }, null],
    ['a failed read', { data: null, error: { code: '42501', message: 'denied' } }, null],
  ])('%s', async (_, profile, role) => {
    const { client, reads } = fakeClient({ session, profile: Promise.resolve(profile) });
    const store = createSessionStore(client);
    store.getState().setRole('admin');
    await store.getState().checkSession();
    expect(store.getState()).toMatchObject({ user: session.user, role, isLoading: false });
    expect(reads).toEqual([{ table: 'profiles', select: 'roles(name)', column: 'id', value: 'user-1' }]);
  });

  it('without a session clears user and role and reads no profile', async () => {
    const { client, reads } = fakeClient({ session: null });
    const store = createSessionStore(client);
    store.setState({ user: session.user as never, role: 'admin' });
    await store.getState().checkSession();
    expect(store.getState()).toMatchObject({ user: null, role: null, isLoading: false });
    expect(reads).toEqual([]);
  });

  it('sets the user at once and keeps the old role until the lookup ends', async () => {
    let answer: (value: ProfileAnswer) => void = () => {};
    const pending = new Promise<ProfileAnswer>((resolve) => (answer = resolve));
    const { client } = fakeClient({ session, profile: pending });
    const store = createSessionStore(client);
    const running = store.getState().checkSession();
    await vi.waitFor(() => expect(store.getState().user).toEqual(session.user));
    expect(store.getState()).toMatchObject({ role: null, isLoading: true });
    answer({ data: { roles: { name: 'bar' } }, error: null });
    await running;
    expect(store.getState()).toMatchObject({ role: 'bar', isLoading: false });
  });

  it('swallows an exception, keeps what it had and stops loading', async () => {
    const { client } = fakeClient({ getSessionThrows: true });
    const store = createSessionStore(client);
    store.setState({ user: session.user as never, role: 'waiter' });
    await expect(store.getState().checkSession()).resolves.toBeUndefined();
    expect(store.getState()).toMatchObject({ user: session.user, role: 'waiter', isLoading: false });
  });
});

describe('signOut', () => {
  it.each<[string, () => Promise<unknown>]>([
    ['the service agrees', async () => ({ error: null })],
    ['the service answers an error', async () => ({ error: { message: 'offline' } })],
    ['the call throws', async () => Promise.reject(new Error('network'))],
  ])('clears user and role when %s, leaving loading off', async (_, signOut) => {
    const { client } = fakeClient({ signOut });
    const store = createSessionStore(client);
    store.setState({ user: session.user as never, role: 'admin', isLoading: false });
    await store.getState().signOut();
    expect(store.getState()).toMatchObject({ user: null, role: null, isLoading: false });
    expect(client.auth.signOut).toHaveBeenCalledTimes(1);
  });
});
