import { QueryClient } from '@tanstack/react-query';
import { cleanup, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { BackendClientType } from './backend-client';
import { useChannelMarks, useRealtimeChannel, type PublishedTable, type RowChange } from './realtime';

afterEach(cleanup);

/** A client whose channels record their listeners and can be fed changes. */
function fakeClient() {
  const channels: {
    name: string;
    listeners: { filter: unknown; callback: (change: RowChange) => void }[];
    subscribed: boolean;
    removed: boolean;
  }[] = [];
  const client = {
    channel: (name: string) => {
      const record = { name, listeners: [] as never[], subscribed: false, removed: false };
      channels.push(record);
      const channel = {
        on: (_type: string, filter: unknown, callback: (change: RowChange) => void) => {
          (record.listeners as { filter: unknown; callback: (change: RowChange) => void }[]).push({ filter, callback });
          return channel;
        },
        subscribe: () => {
          record.subscribed = true;
          return channel;
        },
        record,
      };
      return channel;
    },
    removeChannel: async (channel: { record: { removed: boolean } }) => {
      channel.record.removed = true;
      return 'ok';
    },
  };
  return { client: client as unknown as BackendClientType, channels };
}

const change = (table: string) => ({ table, eventType: 'UPDATE', new: {}, old: {} }) as unknown as RowChange;

describe('realtime channels', () => {
  it('holds one listener per table while shown and removes the channel when gone', () => {
    const { client, channels } = fakeClient();
    const seen: string[] = [];
    const { unmount } = renderHook(() =>
      useRealtimeChannel(client, 'mobile-pos-realtime', ['tables', 'products', 'orders'], (c) => seen.push(c.table)),
    );
    expect(channels).toHaveLength(1);
    expect(channels[0]?.name).toBe('mobile-pos-realtime');
    expect(channels[0]?.subscribed).toBe(true);
    expect(channels[0]?.listeners.map((l) => l.filter)).toEqual(
      ['tables', 'products', 'orders'].map((table) => ({ event: '*', schema: 'public', table })),
    );
    channels[0]?.listeners[1]?.callback(change('products'));
    expect(seen).toEqual(['products']);
    unmount();
    expect(channels[0]?.removed).toBe(true);
  });

  it('makes the channel anew when its name changes, and hands changes to the latest handler', () => {
    const { client, channels } = fakeClient();
    const seen: string[] = [];
    const { rerender } = renderHook(
      ({ name, tag }: { name: string; tag: string }) =>
        useRealtimeChannel(client, name, ['order_items'], () => seen.push(tag)),
      { initialProps: { name: 'a', tag: 'first' } },
    );
    rerender({ name: 'a', tag: 'second' });
    expect(channels).toHaveLength(1);
    channels[0]?.listeners[0]?.callback(change('order_items'));
    rerender({ name: 'b', tag: 'third' });
    expect(channels.map((c) => [c.name, c.removed])).toEqual([
      ['a', true],
      ['b', false],
    ]);
    expect(seen).toEqual(['second']);
  });

  it('marks the keys a change names', async () => {
    const { client, channels } = fakeClient();
    const queryClient = new QueryClient();
    const invalidate = vi.spyOn(queryClient, 'invalidateQueries');
    const tables: PublishedTable[] = ['tables'];
    renderHook(() => useChannelMarks(client, queryClient, 'public:tables:pos', tables, () => [['tables']]));
    channels[0]?.listeners[0]?.callback(change('tables'));
    await vi.waitFor(() => expect(invalidate).toHaveBeenCalledWith({ queryKey: ['tables'] }));
  });
});
