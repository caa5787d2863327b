import type { QueryClient } from '@tanstack/react-query';
import { useEffect } from 'react';
import type { BackendClientType } from '../data/backend-client';
import { reportKeys } from '../data/query-keys';
import { AppQueryClient } from './app-query-client';

/**
 * Checks the session once, then again on every change of the authentication state. The listener
 * must not wait for the check: the client calls it while it holds its session, which the check needs.
 * At sign-out the cached reports go: they serve only the user whose read produced them.
 */
export function useAuthSubscription(
  client: Pick<BackendClientType, 'auth'>,
  checkSession: () => Promise<void>,
  queryClient: QueryClient = AppQueryClient,
): void {
  useEffect(() => {
    void checkSession();
    const { data } = client.auth.onAuthStateChange((event) => {
      if (event === 'SIGNED_OUT') queryClient.removeQueries({ queryKey: reportKeys.all });
      void checkSession();
    });
    return () => data.subscription.unsubscribe();
  }, [client, checkSession, queryClient]);
}
