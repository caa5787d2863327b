import { useEffect } from 'react';
import type { BackendClientType } from '../data/backend-client';

/**
 * Checks the session once, then again on every change of the authentication state. The listener
 * must not wait for the check: the client calls it while it holds its session, which the check needs.
 */
export function useAuthSubscription(
  client: Pick<BackendClientType, 'auth'>,
  checkSession: () => Promise<void>,
): void {
  useEffect(() => {
    void checkSession();
    const { data } = client.auth.onAuthStateChange(() => {
      void checkSession();
    });
    return () => data.subscription.unsubscribe();
  }, [client, checkSession]);
}
