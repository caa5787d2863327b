// @vitest-environment node
import type { User } from '@supabase/supabase-js';
import { describe, expect, it } from 'vitest';
import { decideSessionGuard, roleGuardAdmits } from './guard-decisions';

// The route table's role lists, written out so the test does not read them from the code under test.
const signedIn = ['admin', 'waiter', 'cashier', 'kitchen', 'bar'];
const routeRoles: Record<string, string[] | null> = {
  '/dashboard': null,
  '/kitchen': null,
  '/mobile-pos': null,
  '/reservations': ['admin', 'waiter', 'cashier'],
  '/reports': ['admin', 'waiter', 'cashier'],
  '/cashier': ['admin', 'cashier'],
  '/history': ['admin', 'cashier'],
  '/admin/settings': ['admin'],
};

const user = { id: 'u1' } as User;

/** What a route shows: the session guard's view, or inside the layout the role guard's verdict. */
function viewOf(role: string | null, path: string, native: boolean, signedInUser: User | null = user) {
  const view = decideSessionGuard({ isLoading: false, user: signedInUser, role }, signedIn, native);
  if (view !== 'layout' && view !== 'screen-alone') return view;
  const roles = routeRoles[path];
  if (roles && !roleGuardAdmits(role, roles)) return `${view}:refused`;
  return `${view}:screen`;
}

describe('guards: role x route x platform', () => {
  it.each<[string | null, string, boolean, string]>([
    ['admin', '/admin/settings', false, 'layout:screen'],
    ['admin', '/history', false, 'layout:screen'],
    ['cashier', '/admin/settings', false, 'layout:refused'],
    ['cashier', '/cashier', false, 'layout:screen'],
    ['cashier', '/history', false, 'layout:screen'],
    ['waiter', '/cashier', false, 'layout:refused'],
    ['waiter', '/reports', false, 'layout:screen'],
    ['waiter', '/kitchen', false, 'layout:screen'],
    ['kitchen', '/dashboard', false, 'layout:screen'],
    ['kitchen', '/reservations', false, 'layout:refused'],
    ['bar', '/reports', false, 'layout:refused'],
    // A role that cannot be read is no role: no role-guarded screen opens for it.
    [null, '/dashboard', false, 'layout:screen'],
    [null, '/admin/settings', false, 'layout:refused'],
    [null, '/reports', false, 'layout:refused'],
    // Names compare exactly; anything outside the five is refused everywhere.
    ['Admin', '/dashboard', false, 'unauthorized'],
    ['manager', '/admin/settings', false, 'unauthorized'],
    // The native mobile container admits waiters only, without the layout.
    ['waiter', '/mobile-pos', true, 'screen-alone:screen'],
    ['waiter', '/cashier', true, 'screen-alone:refused'],
    ['admin', '/mobile-pos', true, 'mobile-refused'],
    ['cashier', '/dashboard', true, 'mobile-refused'],
    [null, '/mobile-pos', true, 'mobile-refused'],
    ['manager', '/mobile-pos', true, 'unauthorized'],
  ])('%s on %s (native: %s) -> %s', (role, path, native, expected) => {
    expect(viewOf(role, path, native)).toBe(expected);
  });

  it.each([false, true])('waits while loading and sends the signed-out to /login (native: %s)', (native) => {
    expect(decideSessionGuard({ isLoading: true, user: null, role: null }, signedIn, native)).toBe('loading');
    expect(decideSessionGuard({ isLoading: true, user, role: 'admin' }, signedIn, native)).toBe('loading');
    expect(viewOf('admin', '/dashboard', native, null)).toBe('to-login');
  });
});
