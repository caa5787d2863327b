import { queryOptions, type QueryKey } from '@tanstack/react-query';
import { ActiveRowFilter, type CatalogueTable } from '../data/active-rows';
import { BackendClient } from '../data/backend-client';
import { readKey } from '../data/read-key';
import { readAllRows } from '../data/read-rows';

interface ActiveRowsRead {
  key: QueryKey;
  table: CatalogueTable;
  select: string;
  /** Ascending; none leaves the service's order. */
  order?: string;
}

/** A cached read of the active rows of a catalogue table, kept apart from other reads of its key. */
export function activeRowsQuery<Row>({ key, table, select, order }: ActiveRowsRead) {
  return queryOptions({
    queryKey: readKey(key, { select, filter: ActiveRowFilter, order }),
    queryFn: () =>
      readAllRows<Row>(() => {
        const query = BackendClient.from(table).select(select).or(ActiveRowFilter);
        return order ? query.order(order, { ascending: true }) : query;
      }),
  });
}
