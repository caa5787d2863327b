import { createClient } from '@supabase/supabase-js';

/** Base address of the service; fixed when the interface is built. */
export const BackendUrl: string = __BACKEND_URL__;
/** The service's public key, sent with every call; fixed when the interface is built. */
export const BackendAnonKey: string = __BACKEND_ANON_KEY__;

/**
 * The one client of the service: tables, sign-in, realtime and the file bucket. A build made
 * without a key still starts (the client refuses an empty one); the service then refuses its calls.
 */
export const BackendClient = createClient(BackendUrl, BackendAnonKey || 'none');

export type BackendClientType = typeof BackendClient;
