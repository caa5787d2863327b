import type { BackendClientType } from './backend-client';
import type { Id } from './records';

/** A catalogue row is active when `is_active` is true or empty; use with `.or(...)`. */
export const ActiveRowFilter = 'is_active.eq.true,is_active.is.null';

export type CatalogueTable = 'areas' | 'tables' | 'categories' | 'products';

/** Deleting a catalogue row only marks it inactive, so orders that name it keep their links. */
export function softDelete(client: BackendClientType, table: CatalogueTable, id: Id) {
  return client.from(table).update({ is_active: false }).eq('id', id);
}
