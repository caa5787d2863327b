// Operations under contention and faults: racing sends keep one open order per table and
// lower stock exactly once per sold unit, racing closes store a bill once, and a SIGKILL in
// the middle of a send load loses no acknowledged send and leaves no half-applied one.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { rm } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { startService } from './harness.mjs';

const SENDERS = ['waiter', 'cashier', 'bar', 'kitchen'];

async function rows(query) {
  const { data, error } = await query;
  assert.equal(error, null, error?.message);
  return data;
}

// The venue every test starts from: tables, one tracked and one untracked product, a customer.
async function venue(admin, tableCount) {
  const insert = async (table, row) => (await rows(admin.from(table).insert(row).select('id').single())).id;
  const area = await insert('areas', { name: 'Salon', type: 'Restaurant', sort_order: 1 });
  const category = await insert('categories', { name: 'Genel', type: 'General', sort_order: 1 });
  const tables = [];
  for (let i = 0; i < tableCount; i++) {
    tables.push(await insert('tables', { area_id: area, name: `M${i}`, capacity: 4, type: 'Table', status: 'Empty' }));
  }
  const product = (name, department, track_stock, current_stock) =>
    insert('products', { category_id: category, name, description: '', price: 10, tax_rate: 10, department, track_stock, current_stock, unit: 'Adet' });
  return {
    tables,
    tracked: await product('Bira', 'Bar', true, 100000),
    untracked: await product('Kebap', 'Kitchen', false, 0),
    customer: await insert('customers', { full_name: 'Ayşe', phone: '', email: '', notes: '', tag: '' }),
  };
}

// `count` clients sharing the sessions of the given roles, as separate screens would.
async function clients(service, roles, count) {
  const tokens = [];
  for (const role of roles) {
    const client = await service.signIn(role);
    tokens.push((await client.auth.getSession()).data.session.access_token);
  }
  return Array.from({ length: count }, (_, i) =>
    service.client({ global: { headers: { Authorization: `Bearer ${tokens[i % tokens.length]}` } } }),
  );
}

const sum = (values) => values.reduce((a, b) => a + b, 0);

describe('racing operations', () => {
  let service;
  let admin;
  before(async () => {
    service = await startService({ staff: true });
    admin = await service.signIn('admin');
  });
  after(() => service?.stop());

  test('16 clients x 50 sends on 4 tables: one open order each, stock lowered once per unit', async () => {
    const v = await venue(admin, 4);
    const screens = await clients(service, SENDERS, 16);
    const acknowledged = [];
    await Promise.all(
      screens.map(async (screen, c) => {
        for (let i = 0; i < 50; i++) {
          const table = v.tables[(c + i) % 4];
          const quantity = 1 + ((c + i) % 3);
          const { data, error } = await screen.rpc('send_order', {
            p_table_id: table,
            p_source: i % 2 ? 'mobile' : 'desktop',
            p_customer_id: null,
            p_items: [
              { product_id: v.tracked, quantity, unit_price: 10, notes: `${c}-${i}` },
              { product_id: v.untracked, quantity: 1, unit_price: 10, notes: '' },
            ],
          });
          assert.equal(error, null, error?.message);
          acknowledged.push({ table, order: data, quantity });
        }
      }),
    );
    assert.equal(acknowledged.length, 800);

    const orders = await rows(admin.from('orders').select('id, table_id, status'));
    assert.equal(orders.length, 4);
    assert.deepEqual(orders.map((o) => o.status), ['Open', 'Open', 'Open', 'Open']);
    assert.deepEqual(new Set(orders.map((o) => o.table_id)), new Set(v.tables));
    const orderOf = new Map(orders.map((o) => [o.table_id, o.id]));
    for (const a of acknowledged) assert.equal(a.order, orderOf.get(a.table));

    const sold = sum(acknowledged.map((a) => a.quantity));
    const { count: items } = await admin.from('order_items').select('*', { count: 'exact', head: true });
    assert.equal(items, 1600);
    const [beer] = await rows(admin.from('products').select('current_stock').eq('id', v.tracked));
    assert.equal(beer.current_stock, 100000 - sold);
    const journal = await rows(admin.from('stock_movements').select('quantity, type').eq('product_id', v.tracked));
    assert.equal(journal.length, 800);
    assert.equal(sum(journal.map((j) => j.quantity)), sold);
  });

  test('10 simultaneous closes of one bill store it once', async () => {
    const v = await venue(admin, 1);
    const [waiter] = await clients(service, ['waiter'], 1);
    const sent = await waiter.rpc('send_order', {
      p_table_id: v.tables[0],
      p_source: 'desktop',
      p_customer_id: v.customer,
      p_items: [{ product_id: v.untracked, quantity: 3, unit_price: 10, notes: '' }],
    });
    assert.equal(sent.error, null);
    const items = await rows(admin.from('order_items').select('id').eq('order_id', sent.data));
    const cashiers = await clients(service, ['cashier', 'admin'], 10);
    const results = await Promise.all(
      cashiers.map((cashier) =>
        cashier.rpc('close_order', {
          p_order_id: sent.data,
          p_discount_percent: 0,
          p_service_charge_percent: 0,
          p_payments: [
            { method: 'Cash', amount: 10 },
            { method: 'Transfer', amount: 20 },
          ],
          p_item_ids: items.map((item) => item.id),
        }),
      ),
    );
    assert.equal(results.filter((r) => r.error === null).length, 1);
    assert.deepEqual(
      results.filter((r) => r.error).map((r) => r.error.message),
      Array(9).fill('Adisyon açık değil'),
    );
    const payments = await rows(admin.from('payments').select('amount').eq('order_id', sent.data));
    assert.deepEqual(payments.map((p) => p.amount).sort((a, b) => a - b), [10, 20]);
    const [customer] = await rows(admin.from('customers').select('total_spent').eq('id', v.customer));
    assert.equal(customer.total_spent, 30);
    const audit = await rows(admin.from('audit_logs').select('id').eq('record_id', sent.data));
    assert.equal(audit.length, 1);
  });
});

test('a SIGKILL during a send load loses no acknowledged send and applies none by half', async () => {
  const first = await startService({ staff: true });
  const dataDir = first.dataDir;
  try {
    const v = await venue(await first.signIn('admin'), 4);
    const screens = await clients(first, SENDERS, 8);
    const acknowledged = [];
    let killed = false;
    await Promise.all(
      screens.map(async (screen, c) => {
        for (let i = 0; !killed; i++) {
          const notes = `${c}-${i}`;
          const { error } = await screen.rpc('send_order', {
            p_table_id: v.tables[(c + i) % 4],
            p_source: 'mobile',
            p_customer_id: null,
            p_items: [{ product_id: v.tracked, quantity: 2, unit_price: 10, notes }],
          });
          if (error) return; // the service is gone
          acknowledged.push(notes);
          if (acknowledged.length === 150 && !killed) {
            killed = true;
            await first.kill();
          }
        }
      }),
    );
    assert.ok(killed, `only ${acknowledged.length} sends were acknowledged before the load stopped`);

    const second = await startService({ dataDir });
    try {
      const { stdout } = await promisify(execFile)('sqlite3', [path.join(dataDir, 'lunavera.db'), 'PRAGMA integrity_check']);
      assert.equal(stdout.trim(), 'ok');
      const admin = await second.signIn('admin@test.local', 'admin-password-1');
      const items = await rows(admin.from('order_items').select('notes, quantity'));
      const stored = new Set(items.map((item) => item.notes));
      assert.deepEqual(acknowledged.filter((notes) => !stored.has(notes)), []);
      // Every stored send has its stock effect and journal row, and no other has.
      const [beer] = await rows(admin.from('products').select('current_stock').eq('id', v.tracked));
      assert.equal(beer.current_stock, 100000 - sum(items.map((item) => item.quantity)));
      const journal = await rows(admin.from('stock_movements').select('id').eq('product_id', v.tracked));
      assert.equal(journal.length, items.length);
      const open = await rows(admin.from('orders').select('table_id').eq('status', 'Open'));
      assert.equal(new Set(open.map((o) => o.table_id)).size, open.length);
    } finally {
      await second.stop();
    }
  } finally {
    if (first.process.exitCode === null && first.process.signalCode === null) await first.kill();
    await rm(dataDir, { recursive: true, force: true });
  }
});
