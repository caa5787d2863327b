import { QueryClient, type DefaultOptions } from '@tanstack/react-query';

export const AppQueryDefaults = {
  queries: {
    staleTime: 300_000,
    gcTime: 600_000,
    refetchOnWindowFocus: false,
    retry: 1,
    retryDelay: 1_000,
    // Reads and writes started while offline wait for the connection instead of failing.
    networkMode: 'online',
  },
  mutations: { retry: false, networkMode: 'online' },
} satisfies DefaultOptions;

export function createAppQueryClient(): QueryClient {
  return new QueryClient({ defaultOptions: AppQueryDefaults });
}

/** The one cache of query results shared by every screen. */
export const AppQueryClient = createAppQueryClient();
