// Reads of the mobile waiter screen, under keys of its own.
import { queryOptions } from '@tanstack/react-query';
import { ActiveRowFilter } from '../data/active-rows';
import { BackendClient } from '../data/backend-client';
import { isNoRowError } from '../data/errors';
import { mobileKeys } from '../data/query-keys';
import type { CategoryRecord, Id, OrderItemRecord, OrderRecord, ProductRecord, TableRecord } from '../data/records';
import { readAllRows, readRows } from '../data/read-rows';

export type MobileSentItem = OrderItemRecord & { products: { name: string; price: number } | null };

export const mobileTablesQuery = queryOptions({
  queryKey: mobileKeys.tables,
  queryFn: () =>
    readAllRows<TableRecord>(() =>
      BackendClient.from('tables').select('*').or(ActiveRowFilter).order('name', { ascending: true }),
    ),
});

export const mobileCategoriesQuery = queryOptions({
  queryKey: mobileKeys.categories,
  queryFn: () =>
    readAllRows<CategoryRecord>(() =>
      BackendClient.from('categories').select('*').or(ActiveRowFilter).order('name', { ascending: true }),
    ),
});

export const mobileProductsQuery = queryOptions({
  queryKey: mobileKeys.products,
  queryFn: () =>
    readAllRows<ProductRecord>(() =>
      BackendClient.from('products').select('*').or(ActiveRowFilter).order('name', { ascending: true }),
    ),
});

/** The table's open order, or null when the service answers that there is no single one. */
export function mobileActiveOrderQuery(tableId: Id) {
  return queryOptions({
    queryKey: mobileKeys.activeOrder(tableId),
    queryFn: async () => {
      const { data, error } = await BackendClient.from('orders')
        .select('*')
        .eq('table_id', tableId)
        .eq('status', 'Open')
        .single();
      if (isNoRowError(error)) return null;
      if (error) throw error;
      return data as OrderRecord;
    },
  });
}

export function mobileOrderItemsQuery(orderId: Id) {
  return queryOptions({
    queryKey: mobileKeys.orderItemsOf(orderId),
    queryFn: () =>
      readRows<MobileSentItem[]>(BackendClient.from('order_items').select('*, products(name, price)').eq('order_id', orderId)),
  });
}
