import { createClient, type SupabaseClientOptions } from '@supabase/supabase-js';

/** Base address of the service; fixed when the interface is built. */
export const BackendUrl: string = __BACKEND_URL__;
/** The service's public key, sent with every call; fixed when the interface is built. */
export const BackendAnonKey: string = __BACKEND_ANON_KEY__;

/**
 * A client of the service. A build made without a key still starts (the client refuses an empty
 * one); the service then refuses its calls.
 */
export function createBackendClient(url: string, anonKey: string, options?: SupabaseClientOptions<'public'>) {
  const client = createClient(url, anonKey || 'none', options);
  // The query cache retries a failed read once. The REST client would retry it three more times on
  // its own (at 1, 3 and 7 s), so a failed read reaches its screen only after some 15 s.
  (client as unknown as { rest: { retry: boolean } }).rest.retry = false;
  return client;
}

/** The one client of the service: tables, sign-in, realtime and the file bucket. */
export const BackendClient = createBackendClient(BackendUrl, BackendAnonKey);

export type BackendClientType = typeof BackendClient;
