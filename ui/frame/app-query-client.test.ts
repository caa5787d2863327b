import { QueryObserver } from '@tanstack/react-query';
import { createServer } from 'node:net';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createBackendClient } from '../data/backend-client';
import { createAppQueryClient } from './app-query-client';

describe('AppQueryClient', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('retries a failed read once, one second later, then hands over the error', async () => {
    const client = createAppQueryClient();
    const read = vi.fn(async () => Promise.reject(new Error('down')));
    const observer = new QueryObserver(client, { queryKey: ['tables'], queryFn: read });
    const stop = observer.subscribe(() => {});

    await vi.advanceTimersByTimeAsync(999);
    expect(read).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(read).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(read).toHaveBeenCalledTimes(2);
    expect(observer.getCurrentResult().error?.message).toBe('down');
    stop();
    client.clear();
  });

  it('never retries a write', async () => {
    const client = createAppQueryClient();
    const write = vi.fn(async () => Promise.reject(new Error('refused')));
    const mutation = client.getMutationCache().build(client, { mutationFn: write });
    await expect(mutation.execute(undefined)).rejects.toThrow('refused');
    await vi.advanceTimersByTimeAsync(5_000);
    expect(write).toHaveBeenCalledTimes(1);
  });

  it('serves a read from the cache for 300 s, then reads again for a new reader', async () => {
    const client = createAppQueryClient();
    const read = vi.fn(async () => ['row']);
    const options = { queryKey: ['areas'], queryFn: read };
    const first = new QueryObserver(client, options);
    const stopFirst = first.subscribe(() => {});
    await vi.advanceTimersByTimeAsync(0);
    stopFirst();

    const second = new QueryObserver(client, options);
    second.subscribe(() => {})();
    await vi.advanceTimersByTimeAsync(299_000);
    expect(read).toHaveBeenCalledTimes(1);

    await vi.advanceTimersByTimeAsync(2_000);
    const third = new QueryObserver(client, options);
    const stopThird = third.subscribe(() => {});
    await vi.advanceTimersByTimeAsync(0);
    expect(read).toHaveBeenCalledTimes(2);
    stopThird();
    client.clear();
  });
});

/** A loopback port that nothing listens on. */
async function closedPort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as { port: number };
  await new Promise<void>((resolve) => server.close(() => resolve()));
  return port;
}

describe('a read against an unreachable service', () => {
  it('costs exactly two requests: the first and the one retry of the cache', async () => {
    const port = await closedPort();
    const requests: string[] = [];
    const client = createBackendClient(`http://127.0.0.1:${port}`, 'key', {
      auth: { storageKey: 'closed-port-test', persistSession: false, autoRefreshToken: false },
      global: {
        fetch: (input, init) => {
          requests.push(String(input));
          return fetch(input, init);
        },
      },
    });
    const cache = createAppQueryClient();
    const observer = new QueryObserver(cache, {
      queryKey: ['areas'],
      queryFn: async () => {
        const { data, error } = await client.from('areas').select('id, name');
        if (error) throw error;
        return data;
      },
    });
    const stop = observer.subscribe(() => {});
    await vi.waitFor(() => expect(observer.getCurrentResult().status).toBe('error'), { timeout: 4_000 });
    stop();
    cache.clear();
    expect(requests).toHaveLength(2);
    expect(requests.every((url) => url.includes('/rest/v1/areas'))).toBe(true);
  });
});
