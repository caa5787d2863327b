// @vitest-environment node
import { QueryObserver } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createAppQueryClient } from './app-query-client';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('AppQueryClient', () => {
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
