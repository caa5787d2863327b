// Reads of the table order screen. Keys other screens share carry this screen's read shape.
import { queryOptions } from '@tanstack/react-query';
import { ActiveRowFilter } from '../data/active-rows';
import { BackendClient } from '../data/backend-client';
import { categoryKeys, customerKeys, orderItemKeys, orderKeys, productKeys, tableKeys } from '../data/query-keys';
import { readKey } from '../data/read-key';
import type { CategoryRecord, CustomerRecord, Department, Id, OrderItemRecord, OrderRecord, ProductRecord, TableRecord } from '../data/records';
import { readAllRows, readRows } from '../data/read-rows';

export type TableWithArea = TableRecord & { areas: { name: string } | null };
export type CustomerChoice = Pick<CustomerRecord, 'id' | 'full_name'>;
export type SentItem = OrderItemRecord & { products: { name: string; department: Department } | null };

export function orderTableQuery(tableId: Id) {
  return queryOptions({
    queryKey: tableKeys.one(tableId),
    // No active-row filter: a table taken out of use still opens here.
    queryFn: () => readRows<TableWithArea>(BackendClient.from('tables').select('*, areas(name)').eq('id', tableId).single()),
  });
}

export const orderCategoriesQuery = queryOptions({
  queryKey: readKey(categoryKeys.all, { select: '*', filter: ActiveRowFilter, order: 'sort_order' }),
  queryFn: () =>
    readAllRows<CategoryRecord>(() =>
      BackendClient.from('categories').select('*').or(ActiveRowFilter).order('sort_order', { ascending: true }),
    ),
});

export const orderProductsQuery = queryOptions({
  queryKey: readKey(productKeys.all, { select: '*', filter: ActiveRowFilter }),
  queryFn: () => readAllRows<ProductRecord>(() => BackendClient.from('products').select('*').or(ActiveRowFilter)),
});

export const orderCustomersQuery = queryOptions({
  queryKey: readKey(customerKeys.all, { select: 'id, full_name' }),
  queryFn: () => readAllRows<CustomerChoice>(() => BackendClient.from('customers').select('id, full_name')),
});

/** The table's one open order, or null; two open orders fail the read. */
export function openOrderQuery(tableId: Id) {
  return queryOptions({
    queryKey: readKey(orderKeys.one(tableId), { select: '*', filter: 'open order of the table' }),
    queryFn: () =>
      readRows<OrderRecord | null>(
        BackendClient.from('orders').select('*').eq('table_id', tableId).eq('status', 'Open').maybeSingle(),
      ),
  });
}

export function sentItemsQuery(orderId: Id) {
  return queryOptions({
    queryKey: orderItemKeys.ofOrder(orderId),
    queryFn: () =>
      readRows<SentItem[]>(
        BackendClient.from('order_items')
          .select('*, products(name, department)')
          .eq('order_id', orderId)
          .order('created_at', { ascending: true }),
      ),
  });
}
