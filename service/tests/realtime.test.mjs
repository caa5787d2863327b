// Realtime through the unmodified client, subscribed as the screens subscribe: named channels,
// event "*", schema public, one listener per table.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startService } from './harness.mjs';

let service;
let admin;
const clients = [];
before(async () => {
  service = await startService({ staff: true });
  admin = await service.signIn('admin');
});
after(async () => {
  for (const client of clients) await client.realtime.disconnect();
  await service?.stop();
});

async function signIn(role) {
  const client = await service.signIn(role);
  clients.push(client);
  return client;
}

let fences = 0;

// Subscribes a channel with one "*" listener per table; resolves once the join is answered.
async function subscribe(client, name, tables) {
  const events = [];
  let channel = client.channel(name);
  for (const table of tables) {
    channel = channel.on('postgres_changes', { event: '*', schema: 'public', table }, (change) =>
      events.push({ table: change.table, eventType: change.eventType, new: change.new, old: change.old }),
    );
  }
  await new Promise((resolve, reject) =>
    channel.subscribe((status, error) => {
      if (status === 'SUBSCRIBED') resolve();
      else if (status !== 'CLOSED') reject(error ?? new Error(status));
    }),
  );
  return { channel, events };
}

// Frames reach one socket in order. A write's change frames are queued before the write is
// answered, so once a later join on the same socket is answered, they have all arrived.
async function fence(client) {
  const { channel } = await subscribe(client, `fence-${++fences}`, []);
  await client.removeChannel(channel);
}

async function single(query) {
  const { data, error } = await query;
  assert.equal(error, null);
  return data;
}

describe('postgres_changes', () => {
  let area;
  before(async () => {
    area = await single(admin.from('areas').insert({ name: 'Bahçe', type: 'Restaurant', sort_order: 1 }).select().single());
  });

  test('insert and update events carry eventType and the whole new row', async () => {
    const waiter = await signIn('waiter');
    const { events } = await subscribe(waiter, 'public:tables:pos', ['tables']);
    const table = await single(
      admin.from('tables').insert({ area_id: area.id, name: 'B1', capacity: 2, type: 'Table', status: 'Empty' }).select().single(),
    );
    await single(admin.from('tables').update({ status: 'Cleaning' }).eq('id', table.id).select().single());
    await fence(waiter);
    assert.deepEqual(
      events.map((e) => [e.table, e.eventType, e.new.id, e.new.status]),
      [
        ['tables', 'INSERT', table.id, 'Empty'],
        ['tables', 'UPDATE', table.id, 'Cleaning'],
      ],
    );
    // the full row, typed as the REST surface returns it
    assert.deepEqual(events[1].new, { ...table, status: 'Cleaning' });
    assert.equal(events[1].old.id, table.id);
    await waiter.removeAllChannels();
  });

  test("an operation's writes arrive in commit order on every listening channel", async () => {
    const cashier = await signIn('cashier');
    const dashboard = await subscribe(cashier, 'dashboard-realtime', ['orders', 'order_items', 'payments', 'tables']);
    const products = await subscribe(cashier, 'adisyon-realtime', ['products']);
    const table = await single(
      admin.from('tables').insert({ area_id: area.id, name: 'B2', capacity: 2, type: 'Table', status: 'Empty' }).select().single(),
    );
    const category = await single(admin.from('categories').insert({ name: 'İçecek', type: 'Bar', sort_order: 1 }).select().single());
    const product = await single(
      admin
        .from('products')
        .insert({ category_id: category.id, name: 'Ayran', description: '', price: 15, tax_rate: 10, department: 'Bar', track_stock: true, current_stock: 5, unit: 'Adet' })
        .select()
        .single(),
    );
    const waiter = await signIn('waiter');
    const sent = await waiter.rpc('send_order', {
      p_table_id: table.id,
      p_source: 'mobile',
      p_customer_id: null,
      p_items: [{ product_id: product.id, quantity: 2, unit_price: 15, notes: '' }],
    });
    assert.equal(sent.error, null);
    await fence(cashier);
    assert.deepEqual(
      dashboard.events.map((e) => [e.table, e.eventType]),
      [
        ['tables', 'INSERT'],
        ['orders', 'INSERT'],
        ['tables', 'UPDATE'],
        ['order_items', 'INSERT'],
      ],
    );
    assert.equal(dashboard.events[1].new.id, sent.data);
    assert.equal(dashboard.events[3].new.department, 'Bar');
    assert.deepEqual(
      products.events.map((e) => [e.eventType, e.new.current_stock]),
      [
        ['INSERT', 5],
        ['UPDATE', 3],
      ],
    );
    await cashier.removeAllChannels();
  });

  test('nothing reaches a caller who may not read the table, nor a removed channel', async () => {
    const anon = service.client();
    clients.push(anon);
    const kitchen = await signIn('kitchen');
    const unread = await subscribe(anon, 'public:tables:pos', ['tables']);
    const kept = await subscribe(kitchen, 'public:order_items', ['tables']);
    const removed = await subscribe(kitchen, 'public:tables:pos', ['tables']);
    assert.equal(await kitchen.removeChannel(removed.channel), 'ok');

    await single(admin.from('tables').insert({ area_id: area.id, name: 'B3', capacity: 2, type: 'Table', status: 'Empty' }).select().single());
    await fence(anon);
    await fence(kitchen);
    assert.deepEqual(unread.events, []);
    assert.deepEqual(removed.events, []);
    assert.deepEqual(kept.events.map((e) => [e.eventType, e.new.name]), [['INSERT', 'B3']]);
    await anon.removeAllChannels();
    await kitchen.removeAllChannels();
  });

  test('a token update opens a joined channel to the role that signed in', async () => {
    const screen = service.client();
    clients.push(screen);
    const { events } = await subscribe(screen, 'mobile-pos-realtime', ['tables']);
    const write = (name) =>
      single(admin.from('tables').insert({ area_id: area.id, name, capacity: 2, type: 'Table', status: 'Empty' }).select().single());

    await write('B4');
    await fence(screen);
    assert.deepEqual(events, []);

    // Signing in pushes the new token to the joined channel; the fence orders it before the write.
    const { error } = await screen.auth.signInWithPassword({ email: 'waiter@test.local', password: 'waiter-password-1' });
    assert.equal(error, null);
    await fence(screen);
    await write('B5');
    await fence(screen);
    assert.deepEqual(events.map((e) => [e.eventType, e.new.name]), [['INSERT', 'B5']]);
  });
});
