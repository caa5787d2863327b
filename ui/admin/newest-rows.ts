import { queryOptions, type QueryKey } from '@tanstack/react-query';
import { BackendClient } from '../data/backend-client';
import { readRows } from '../data/read-rows';

/** The 100 newest rows of a journal table, by `created_at`. */
export function newestRowsQuery<Row>(key: QueryKey, table: 'stock_movements' | 'audit_logs', select: string) {
  return queryOptions({
    queryKey: key,
    queryFn: async () =>
      (await readRows<Row[] | null>(
        BackendClient.from(table).select(select).order('created_at', { ascending: false }).limit(100),
      )) ?? [],
  });
}
