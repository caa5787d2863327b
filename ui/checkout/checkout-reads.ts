// The reads of the cashier screens, each under its key of the shared cache.
import { queryOptions } from '@tanstack/react-query';
import type { BackendClientType } from '../data/backend-client';
import { checkoutKeys, orderKeys } from '../data/query-keys';
import { readKey } from '../data/read-key';
import type { Id, OrderItemRecord, OrderRecord, PaymentEntry, SettingsRecord, TableStatus } from '../data/records';
import { readRows } from '../data/read-rows';

export interface OrderEmbeds {
  tables: { name: string; areas: { name: string } | null } | null;
  waiter: { full_name: string | null } | null;
}

/**
 * An order with its table, the table's area and the waiter, as the checkout and receipts show it,
 * and its stored payments in the order they were taken (a closed bill shows and prints them).
 */
export type CheckoutOrder = OrderRecord & OrderEmbeds & { payments: PaymentEntry[] };

export type CheckoutItem = OrderItemRecord & { products: { name: string; track_stock: boolean } | null };

export type BoardOrder = OrderRecord & {
  tables: { name: string; status: TableStatus | null; areas: { name: string } | null } | null;
  waiter: { full_name: string | null } | null;
};

const boardSelect = '*, tables(name, status, areas(name)), waiter:profiles(full_name)';

export function openOrdersQuery(client: BackendClientType) {
  return queryOptions({
    queryKey: orderKeys.open,
    queryFn: () =>
      readRows<BoardOrder[]>(
        client.from('orders').select(boardSelect).eq('status', 'Open').order('created_at', { ascending: false }),
      ),
  });
}

const orderSelect = '*, tables(name, areas(name)), waiter:profiles(full_name), payments(method, amount)';

export function checkoutOrderQuery(client: BackendClientType, orderId: Id) {
  return queryOptions({
    // The order screen reads a table's open order under the same key with another shape.
    queryKey: readKey(orderKeys.one(orderId), { select: orderSelect, filter: 'id' }),
    queryFn: () =>
      readRows<CheckoutOrder>(
        client
          .from('orders')
          .select(orderSelect)
          .eq('id', orderId)
          .order('created_at', { referencedTable: 'payments', ascending: true })
          .single(),
      ),
  });
}

export function checkoutItemsQuery(client: BackendClientType, orderId: Id) {
  return queryOptions({
    queryKey: checkoutKeys.items(orderId),
    queryFn: () =>
      readRows<CheckoutItem[]>(client.from('order_items').select('*, products(name, track_stock)').eq('order_id', orderId)),
  });
}

/** The settings row for the heading and the receipts; none when it cannot be read. */
export function printSettingsQuery(client: BackendClientType) {
  return queryOptions({
    queryKey: checkoutKeys.settings,
    queryFn: async () => {
      const { data } = await client.from('settings').select('*').limit(1).maybeSingle();
      return (data as SettingsRecord | null) ?? null;
    },
  });
}
