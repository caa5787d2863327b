import type { QueryClient, QueryKey } from '@tanstack/react-query';
import type { RealtimePostgresChangesPayload } from '@supabase/supabase-js';
import { useEffect, useRef } from 'react';
import type { BackendClientType } from './backend-client';
import { markStale } from './query-keys';

export type PublishedTable = 'orders' | 'order_items' | 'payments' | 'tables' | 'products';

export type RowChange = RealtimePostgresChangesPayload<Record<string, unknown>>;

/**
 * Holds a named channel with one listener per table (every event, schema public, no row filter)
 * while the calling screen is shown, and hands each change to `onChange`. The channel is made anew
 * when its name or tables change.
 */
export function useRealtimeChannel(
  client: BackendClientType,
  name: string,
  tables: readonly PublishedTable[],
  onChange: (change: RowChange) => void,
): void {
  const latest = useRef(onChange);
  useEffect(() => {
    latest.current = onChange;
  });
  const tableList = tables.join(',');
  useEffect(() => {
    let channel = client.channel(name);
    for (const table of tableList.split(',')) {
      channel = channel.on('postgres_changes', { event: '*', schema: 'public', table }, (change) =>
        latest.current(change as RowChange),
      );
    }
    channel.subscribe();
    return () => {
      void client.removeChannel(channel);
    };
  }, [client, name, tableList]);
}

/** A channel whose changes only mark keys: `marksFor` names the keys for one change. */
export function useChannelMarks(
  client: BackendClientType,
  queryClient: QueryClient,
  name: string,
  tables: readonly PublishedTable[],
  marksFor: (change: RowChange) => readonly QueryKey[],
): void {
  useRealtimeChannel(client, name, tables, (change) => {
    void markStale(queryClient, marksFor(change));
  });
}
