// The three operations through the client's rpc(): the writes of a send, a split close and a
// stock count as the screens make them, and the refusals as the screens receive them. The
// shared case table runs through the service's router (service/rpc) and on PostgreSQL.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startService } from './harness.mjs';

let service;
let admin;
let ids;
before(async () => {
  service = await startService({ staff: true });
  admin = await service.signIn('admin');
  const insert = async (table, row) => {
    const { data, error } = await admin.from(table).insert(row).select().single();
    assert.equal(error, null, `${table}: ${error?.message}`);
    return data.id;
  };
  const area = await insert('areas', { name: 'Salon', type: 'Restaurant', sort_order: 1 });
  const category = await insert('categories', { name: 'Genel', type: 'General', sort_order: 1 });
  const product = (name, department, track_stock, current_stock, price) =>
    insert('products', { category_id: category, name, description: '', price, tax_rate: 10, department, track_stock, current_stock, unit: 'Adet' });
  ids = {
    table: await insert('tables', { area_id: area, name: 'S1', capacity: 4, type: 'Table', status: 'Empty' }),
    beer: await product('Bira', 'Bar', true, 10, 80),
    kebab: await product('Kebap', 'Kitchen', false, 0, 50),
    customer: await insert('customers', { full_name: 'Ayşe Yılmaz', phone: '', email: '', notes: '', tag: '' }),
  };
});
after(() => service?.stop());

async function rows(query) {
  const { data, error } = await query;
  assert.equal(error, null, error?.message);
  return data;
}

describe('operations through rpc()', () => {
  test('a send, a split close and a stock count write what the screens rely on', async () => {
    const waiter = await service.signIn('waiter');
    const cashier = await service.signIn('cashier');
    const waiterId = (await waiter.auth.getUser()).data.user.id;
    const cashierId = (await cashier.auth.getUser()).data.user.id;

    const sent = await waiter.rpc('send_order', {
      p_table_id: ids.table,
      p_source: 'desktop',
      p_customer_id: ids.customer,
      p_items: [
        { product_id: ids.kebab, quantity: 2, unit_price: 50, notes: '' },
        { product_id: ids.beer, quantity: 3, unit_price: 80, notes: '' },
      ],
    });
    assert.equal(sent.error, null);
    const orderId = sent.data;
    const [order] = await rows(admin.from('orders').select('*').eq('id', orderId));
    assert.deepEqual(
      { status: order.status, table_id: order.table_id, waiter_id: order.waiter_id, customer_id: order.customer_id },
      { status: 'Open', table_id: ids.table, waiter_id: waiterId, customer_id: ids.customer },
    );
    const [table] = await rows(admin.from('tables').select('status').eq('id', ids.table));
    assert.equal(table.status, 'Occupied');
    const [beer] = await rows(admin.from('products').select('current_stock').eq('id', ids.beer));
    assert.equal(beer.current_stock, 7);

    // The cashier bills the items as read, 10 % off and 10 % service: 340 -> 306 -> 336.6.
    const items = await rows(cashier.from('order_items').select('id, total_price').eq('order_id', orderId));
    const close = {
      p_order_id: orderId,
      p_discount_percent: 10,
      p_service_charge_percent: 10,
      p_payments: [
        { method: 'Cash', amount: 200 },
        { method: 'CreditCard', amount: 136.6 },
      ],
      p_item_ids: items.map((item) => item.id),
    };
    const closed = await cashier.rpc('close_order', close);
    assert.equal(closed.error, null);
    assert.equal(closed.data, orderId);
    const again = await cashier.rpc('close_order', close);
    assert.equal(again.error?.message, 'Adisyon açık değil');

    const total = 340 - 340 * (10 / 100) + (340 - 340 * (10 / 100)) * (10 / 100);
    const [closedOrder] = await rows(admin.from('orders').select('*').eq('id', orderId));
    assert.equal(closedOrder.status, 'Closed');
    assert.equal(closedOrder.total_amount, total);
    const payments = await rows(admin.from('payments').select('method, amount').eq('order_id', orderId));
    assert.deepEqual(
      payments.map((p) => [p.method, p.amount]).sort(),
      [
        ['Cash', 200],
        ['CreditCard', 136.6],
      ],
    );
    const [customer] = await rows(admin.from('customers').select('total_spent').eq('id', ids.customer));
    assert.equal(customer.total_spent, total);
    const audit = await rows(admin.from('audit_logs').select('*').eq('record_id', orderId));
    assert.equal(audit.length, 1);
    assert.equal(audit[0].user_id, cashierId);
    assert.equal(audit[0].action, 'Order Closed & Payment Received');
    assert.deepEqual(audit[0].changes, { total, payments: close.p_payments });
    const [freed] = await rows(admin.from('tables').select('status').eq('id', ids.table));
    assert.equal(freed.status, 'Empty');

    // The close left the stock as the send lowered it; a count sets it from the stored level.
    const counted = await admin.rpc('record_stock_movement', { p_product_id: ids.beer, p_type: 'Adjustment', p_quantity: 4, p_notes: 'Sayım' });
    assert.equal(counted.error, null);
    assert.equal(counted.data, 4);
    const journal = await rows(admin.from('stock_movements').select('type, quantity, notes, order_id').eq('product_id', ids.beer));
    assert.deepEqual(
      journal.map((j) => [j.type, j.quantity, j.notes, j.order_id]).sort(),
      [
        ['Adjustment', -3, 'Sayım', null],
        ['Out', 3, `Satış (Adisyon: ${orderId})`, orderId],
      ],
    );
  });

  test('refusals reach the screens as errors with a message to show', async () => {
    const waiter = await service.signIn('waiter');
    const cashier = await service.signIn('cashier');
    const anon = service.client();
    const line = { product_id: ids.kebab, quantity: 1, unit_price: 50, notes: '' };
    const send = { p_table_id: ids.table, p_source: 'mobile', p_customer_id: null, p_items: [line] };
    const cases = [
      [waiter, 'send_order', { ...send, p_items: [] }, 400, 'P0001', 'Sepet boş'],
      [waiter, 'send_order', { ...send, p_source: 'kiosk' }, 400, 'P0001', 'Geçersiz ekran'],
      [anon, 'send_order', send, 401, '42501', 'Bu işlem için yetkiniz yok'],
      [waiter, 'close_order', { p_order_id: ids.table, p_discount_percent: 0, p_service_charge_percent: 0, p_payments: [], p_item_ids: [] }, 403, '42501', 'Bu işlem için yetkiniz yok'],
      [cashier, 'record_stock_movement', { p_product_id: ids.beer, p_type: 'In', p_quantity: 1, p_notes: '' }, 403, '42501', 'Bu işlem için yetkiniz yok'],
      [waiter, 'send_order', { p_table_id: ids.table }, 404, 'PGRST202', undefined],
      [waiter, 'drop_everything', {}, 404, 'PGRST202', undefined],
    ];
    for (const [client, fn, params, status, code, message] of cases) {
      const { data, error, status: got } = await client.rpc(fn, params);
      const label = `${fn} ${JSON.stringify(params).slice(0, 60)}`;
      assert.equal(data, null, label);
      assert.equal(got, status, label);
      assert.equal(error?.code, code, label);
      if (message) assert.equal(error?.message, message, label);
    }
    const orders = await rows(admin.from('orders').select('id').eq('table_id', ids.table).eq('status', 'Open'));
    assert.deepEqual(orders, []);
  });
});
