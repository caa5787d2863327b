// A busy business day made through the service's own operations, as the screens make it:
// 2,000 orders of 5 items (10,000 items), of which 1,960 are closed with 3,000 payments and the
// last 40 stay open, one per table.
import { createRequire } from 'node:module';

const require = createRequire(new URL('../../ui/package.json', import.meta.url));
const { createClient } = require('@supabase/supabase-js');

export const dayShape = { orders: 2000, itemsPerOrder: 5, payments: 3000, openOrders: 40 };
const lanes = 8;
const methods = ['Cash', 'CreditCard', 'Transfer', 'Complimentary'];

const must = ({ data, error }) => {
  if (error) throw new Error(error.message);
  return data;
};

export async function signedInClient(url, key, account) {
  // Reads, writes and operations only: no channel is opened, so no socket is needed.
  const client = createClient(url, key, {
    auth: { persistSession: false, autoRefreshToken: false },
    realtime: { transport: class NoSocket {} },
  });
  must(await client.auth.signInWithPassword(account));
  return client;
}

export async function makeBusyDay(url, key, accounts) {
  const admin = await signedInClient(url, key, accounts.admin);
  const waiter = await signedInClient(url, key, accounts.waiter);
  const cashier = await signedInClient(url, key, accounts.cashier);
  const area = must(await admin.from('areas').insert({ name: 'Ölçüm', type: 'Restaurant', sort_order: 99 }).select('id').single());
  const tables = must(
    await admin
      .from('tables')
      .insert(Array.from({ length: dayShape.openOrders }, (_, i) => ({ area_id: area.id, name: `Ölçüm ${i + 1}`, capacity: 4, type: 'Table', status: 'Empty' })))
      .select('id'),
  );
  const products = must(await admin.from('products').select('id, price'));
  const closedOrders = dayShape.orders - dayShape.openOrders;
  // Split payments make up the difference between closed orders and payments.
  const splitOrders = dayShape.payments - closedOrders;

  const oneOrder = async (n) => {
    const table = tables[n % tables.length].id;
    const items = Array.from({ length: dayShape.itemsPerOrder }, (_, k) => {
      const product = products[(n * 7 + k * 3) % products.length];
      return { product_id: product.id, quantity: 1 + ((n + k) % 3), unit_price: product.price, notes: '' };
    });
    const order = must(await waiter.rpc('send_order', { p_table_id: table, p_source: 'desktop', p_customer_id: null, p_items: items }));
    if (n >= closedOrders) return;
    const billed = must(await cashier.from('order_items').select('id, total_price').eq('order_id', order));
    const total = billed.reduce((sum, item) => sum + item.total_price, 0);
    const method = methods[n % methods.length];
    const payments = n < splitOrders ? [{ method, amount: total / 2 }, { method: 'Cash', amount: total - total / 2 }] : [{ method, amount: total }];
    must(
      await cashier.rpc('close_order', {
        p_order_id: order,
        p_discount_percent: 0,
        p_service_charge_percent: 0,
        p_payments: payments,
        p_item_ids: billed.map((item) => item.id),
      }),
    );
  };
  // Each lane keeps to its own tables, so a table never holds two open orders at once.
  await Promise.all(
    Array.from({ length: lanes }, async (_, lane) => {
      for (let n = lane; n < dayShape.orders; n += lanes) await oneOrder(n);
    }),
  );
}
