/**
 * The rows of a read, or the service's error thrown, so that the cache retries the read once and
 * the screen then shows its empty state.
 */
export async function readRows<T>(request: PromiseLike<{ data: unknown; error: unknown }>): Promise<T> {
  const { data, error } = await request;
  if (error) throw error;
  return data as T;
}
