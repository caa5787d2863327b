import { QueryClient } from '@tanstack/react-query';
import { renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { BackendClientType } from '../data/backend-client';
import { dashboardKeys, reportKeys } from '../data/query-keys';
import { useAuthSubscription } from '../frame/auth-subscription';

function authClient() {
  let listener: (event: string) => void = () => {};
  const client = {
    auth: {
      onAuthStateChange: (callback: (event: string) => void) => {
        listener = callback;
        return { data: { subscription: { unsubscribe: () => {} } } };
      },
    },
  } as unknown as Pick<BackendClientType, 'auth'>;
  return { client, emit: (event: string) => listener(event) };
}

describe('cached reports', () => {
  it('are kept apart by the user who read them', () => {
    expect(reportKeys.of('today', '2026-12-14', '2026-12-14', 'u1')).not.toEqual(
      reportKeys.of('today', '2026-12-14', '2026-12-14', 'u2'),
    );
  });

  it('are dropped at sign-out; other entries stay', () => {
    const queryClient = new QueryClient();
    const { client, emit } = authClient();
    renderHook(() => useAuthSubscription(client, async () => {}, queryClient));
    queryClient.setQueryData(reportKeys.of('today', 'a', 'b', 'u1'), { orders: [] });
    queryClient.setQueryData(dashboardKeys.metrics, { orderCount: 1 });

    emit('TOKEN_REFRESHED');
    expect(queryClient.getQueryData(reportKeys.of('today', 'a', 'b', 'u1'))).toBeDefined();
    emit('SIGNED_OUT');
    expect(queryClient.getQueryData(reportKeys.of('today', 'a', 'b', 'u1'))).toBeUndefined();
    expect(queryClient.getQueryData(dashboardKeys.metrics)).toEqual({ orderCount: 1 });
  });
});
