import type { SessionState } from './session-store';

export type SessionGuardView =
  | 'loading'
  | 'to-login'
  | 'unauthorized'
  | 'mobile-refused'
  | 'screen-alone'
  | 'layout';

/** What `SessionGuard` shows for the session, the route's roles and the platform. */
export function decideSessionGuard(
  session: Pick<SessionState, 'isLoading' | 'user' | 'role'>,
  allowedRoles: readonly string[],
  nativePlatform: boolean,
): SessionGuardView {
  if (session.isLoading) return 'loading';
  if (!session.user) return 'to-login';
  const { role } = session;
  if (role !== null && role !== 'admin' && !allowedRoles.includes(role)) return 'unauthorized';
  if (nativePlatform) return role === 'waiter' ? 'screen-alone' : 'mobile-refused';
  return 'layout';
}

/** Whether `RoleGuard` lets the role through; an unknown (null) role is refused. */
export function roleGuardAdmits(role: string | null, allowedRoles: readonly string[]): boolean {
  return role === 'admin' || (role !== null && allowedRoles.includes(role));
}
