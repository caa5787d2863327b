// The access matrix through the unmodified client: the anonymous key reaches no table, each
// role writes only what its screens write, and nobody writes profiles or roles.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { STAFF_ROLES, startService } from './harness.mjs';

let service;
const clients = {};
let tableId;
let itemId;

before(async () => {
  service = await startService({ seedDemo: true, staff: true });
  for (const role of STAFF_ROLES) clients[role] = await service.signIn(role);
  clients.anon = service.client();
  const { data: tables } = await clients.admin.from('tables').select('id').order('name').limit(1);
  tableId = tables[0].id;
  const { data: products } = await clients.admin.from('products').select('id, price').eq('department', 'Kitchen').limit(1);
  const sent = await clients.waiter.rpc('send_order', {
    p_table_id: tableId,
    p_source: 'desktop',
    p_customer_id: null,
    p_items: [{ product_id: products[0].id, quantity: 1, unit_price: products[0].price, notes: '' }],
  });
  assert.equal(sent.error, null, sent.error?.message);
  const { data: items } = await clients.admin.from('order_items').select('id').limit(1);
  itemId = items[0].id;
});
after(() => service?.stop());

describe('the anonymous key', () => {
  const tables = ['areas', 'tables', 'categories', 'products', 'orders', 'order_items', 'payments', 'customers', 'reservations', 'settings', 'end_of_day_reports', 'stock_movements', 'audit_logs', 'profiles', 'roles'];
  test('reads no table', async () => {
    for (const table of tables) {
      const { error, status } = await clients.anon.from(table).select('*');
      assert.equal(status, 401, table);
      assert.equal(error.code, '42501', table);
    }
  });
  test('writes no table', async () => {
    const { status } = await clients.anon.from('customers').insert({ full_name: 'x', tag: '' });
    assert.equal(status, 401);
  });
});

describe('staff roles', () => {
  // [role, what, run, allowed]
  const cases = [
    ['waiter', 'insert an area', (c) => c.from('areas').insert({ name: 'x', type: 'Bar', sort_order: 1 }), false],
    ['cashier', 'rename a product', (c) => c.from('products').update({ name: 'x' }).eq('id', 'none'), false],
    ['admin', 'insert an area', (c) => c.from('areas').insert({ name: 'Yeni Alan', type: 'Bar', sort_order: 1 }), true],
    ['waiter', 'ask for the bill', (c) => c.from('tables').update({ status: 'WaitingForBill' }).eq('id', tableId), true],
    ['waiter', 'rename a table', (c) => c.from('tables').update({ name: 'x' }).eq('id', tableId), false],
    ['kitchen', 'move an item on', (c) => c.from('order_items').update({ status: 'Preparing' }).eq('id', itemId), true],
    ['bar', 'move an item on', (c) => c.from('order_items').update({ status: 'Ready' }).eq('id', itemId), true],
    ['kitchen', 'change a quantity', (c) => c.from('order_items').update({ quantity: 9 }).eq('id', itemId), false],
    ['kitchen', 'read the reservations', (c) => c.from('reservations').select('id'), false],
    ['waiter', 'book a reservation', (c) => c.from('reservations').insert({ customer_name: 'x', date: '2026-12-31', time: '20:00', party_size: 2, status: 'Pending' }), true],
    ['waiter', 'delete a customer', (c) => c.from('customers').delete().eq('id', 'none'), false],
    // an order's status changes only through the operations
    ['cashier', 'close the open orders', (c) => c.from('orders').update({ status: 'Closed' }).eq('status', 'Open'), false],
    ['admin', 'reopen a closed bill', (c) => c.from('orders').update({ status: 'Open' }).eq('status', 'Closed'), false],
    ['waiter', 'close the open orders', (c) => c.from('orders').update({ status: 'Closed' }).eq('status', 'Open'), false],
    ['waiter', 'pick a customer by name', (c) => c.from('customers').select('id, full_name'), true],
    ['kitchen', "read customers' phone numbers", (c) => c.from('customers').select('*'), false],
    ['waiter', 'read the settings', (c) => c.from('settings').select('*'), false],
    ['cashier', 'read the audit log', (c) => c.from('audit_logs').select('*'), false],
    ['admin', 'rename a profile', (c) => c.from('profiles').update({ full_name: 'x' }).neq('id', ''), false],
    ['admin', 'add a role', (c) => c.from('roles').insert({ name: 'admin' }), false],
    ['admin', 'write a payment directly', (c) => c.from('payments').insert({ amount: 1, method: 'Cash' }), false],
  ];
  for (const [role, what, run, allowed] of cases) {
    test(`${role} ${allowed ? 'may' : 'may not'} ${what}`, async () => {
      const { error, status } = await run(clients[role]);
      if (allowed) {
        assert.equal(error, null, error?.message);
      } else {
        assert.equal(status, 403);
        assert.equal(error.code, '42501');
      }
    });
  }

  test('a refused write changes nothing', async () => {
    const before = await clients.admin.from('tables').select('name').eq('id', tableId).single();
    await clients.waiter.from('tables').update({ name: 'Ele geçirildi', status: 'Cleaning' }).eq('id', tableId);
    const now = await clients.admin.from('tables').select('name, status').eq('id', tableId).single();
    assert.equal(now.data.name, before.data.name);
    assert.notEqual(now.data.status, 'Cleaning');
  });
});
