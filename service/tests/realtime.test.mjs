// Realtime through the unmodified client, subscribed as the screens subscribe: named channels,
// event "*", schema public, one listener per table.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { Received, WAIT_MS, startService, within } from './harness.mjs';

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

let roundTrips = 0;

// Subscribes a channel with one "*" listener per table; resolves once the join is answered.
// The channel's events are Received; its error or close ends them.
async function subscribe(client, name, tables) {
  const events = new Received((e) => `${e.table} ${e.eventType} ${e.new?.name ?? ''}`);
  let channel = client.channel(name);
  for (const table of tables) {
    channel = channel.on('postgres_changes', { event: '*', schema: 'public', table }, (change) =>
      events.push({ table: change.table, eventType: change.eventType, new: change.new, old: change.old }),
    );
  }
  await within(
    new Promise((resolve, reject) =>
      channel.subscribe((status, error) => {
        if (status === 'SUBSCRIBED') return resolve();
        events.end(`channel ${name}: ${status}${error ? ` (${error.message})` : ''}`);
        if (status !== 'CLOSED') reject(error ?? new Error(status));
      }),
    ),
    `the join of ${name}`,
  );
  return { channel, events };
}

// A join answered on the client's socket: its reply comes after every frame the service had
// handed the socket before, but not after a change still waiting to be matched (changes are
// matched and sent apart from the write's answer).
async function roundTrip(client) {
  const { channel } = await subscribe(client, `round-trip-${++roundTrips}`, []);
  await client.removeChannel(channel);
}

async function single(query) {
  const { data, error } = await query;
  assert.equal(error, null);
  return data;
}

describe('postgres_changes', () => {
  let area;
  let watch;
  let writes = 0;
  before(async () => {
    area = await single(admin.from('areas').insert({ name: 'Bahçe', type: 'Restaurant', sort_order: 1 }).select().single());
    // the admin's own view of every table row, to know when a change has been sent out
    const watcher = await signIn('admin');
    watch = await subscribe(watcher, 'watch', ['tables']);
  });

  const addTable = (name) =>
    single(admin.from('tables').insert({ area_id: area.id, name, capacity: 2, type: 'Table', status: 'Empty' }).select().single());
  const nameOf = (e) => e.new?.name;

  // The service sends out one change to every socket before the next, and each socket gets
  // its frames in the order they were decided. So once a later row has reached the watcher,
  // a join answered on the client's socket comes after anything an earlier change sent it:
  // this settles what the client has of the changes before, on a socket that may read none.
  async function settled(client) {
    const name = `S${++writes}`;
    await addTable(name);
    await watch.events.until((e) => nameOf(e) === name, `${name} on the watcher`);
    await roundTrip(client);
    return name;
  }

  test('insert and update events carry eventType and the whole new row', async () => {
    const waiter = await signIn('waiter');
    const { events } = await subscribe(waiter, 'public:tables:pos', ['tables']);
    const table = await addTable('B1');
    await single(admin.from('tables').update({ status: 'Cleaning' }).eq('id', table.id).select().single());
    await events.until((e) => e.eventType === 'UPDATE' && e.new.id === table.id, 'the update of B1');
    assert.deepEqual(
      events.items.map((e) => [e.table, e.eventType, e.new.id, e.new.status]),
      [
        ['tables', 'INSERT', table.id, 'Empty'],
        ['tables', 'UPDATE', table.id, 'Cleaning'],
      ],
    );
    // the full row, typed as the REST surface returns it
    assert.deepEqual(events.items[1].new, { ...table, status: 'Cleaning' });
    assert.equal(events.items[1].old.id, table.id);
    await waiter.removeAllChannels();
  });

  test("an operation's writes arrive in commit order on every listening channel", async () => {
    const cashier = await signIn('cashier');
    const dashboard = await subscribe(cashier, 'dashboard-realtime', ['orders', 'order_items', 'payments', 'tables']);
    const products = await subscribe(cashier, 'adisyon-realtime', ['products']);
    const table = await addTable('B2');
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
    // the last change of each channel; the earlier ones come before it
    await dashboard.events.until((e) => e.table === 'order_items', "the send's item on the dashboard");
    await products.events.until((e) => e.eventType === 'UPDATE', "the send's stock update");
    assert.deepEqual(
      dashboard.events.items.map((e) => [e.table, e.eventType]),
      [
        ['tables', 'INSERT'],
        ['orders', 'INSERT'],
        ['tables', 'UPDATE'],
        ['order_items', 'INSERT'],
      ],
    );
    assert.equal(dashboard.events.items[1].new.id, sent.data);
    assert.equal(dashboard.events.items[3].new.department, 'Bar');
    assert.deepEqual(
      products.events.items.map((e) => [e.eventType, e.new.current_stock]),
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

    await addTable('B3');
    // a later row on the kitchen's socket comes after whatever B3 sent the removed channel
    const sentinel = await settled(anon);
    await kept.events.until((e) => nameOf(e) === sentinel, `${sentinel} on the kitchen's channel`);
    assert.deepEqual(unread.events.items, []);
    assert.deepEqual(removed.events.items, []);
    assert.deepEqual(kept.events.items.map((e) => [e.eventType, nameOf(e)]), [['INSERT', 'B3'], ['INSERT', sentinel]]);
    await anon.removeAllChannels();
    await kitchen.removeAllChannels();
  });

  test('a token update opens a joined channel to the role that signed in', async () => {
    const screen = service.client();
    clients.push(screen);
    const { events } = await subscribe(screen, 'mobile-pos-realtime', ['tables']);

    await addTable('B4');
    await settled(screen);
    assert.deepEqual(events.items, []);

    // Signing in pushes the new token to the joined channel; the service does not answer it.
    // Rows written after it is in force reach the channel: write them until one does.
    const { error } = await screen.auth.signInWithPassword({ email: 'waiter@test.local', password: 'waiter-password-1' });
    assert.equal(error, null);
    const sentinels = new Set();
    for (const deadline = Date.now() + WAIT_MS; !events.items.length; ) {
      assert.ok(Date.now() < deadline, `no row reached the channel within ${WAIT_MS} ms of the sign-in`);
      sentinels.add(await settled(screen));
    }
    await addTable('B5');
    await events.until((e) => nameOf(e) === 'B5', 'B5 after the sign-in');
    assert.ok(sentinels.has(nameOf(events.items[0])));
    assert.deepEqual(
      events.items.filter((e) => !sentinels.has(nameOf(e))).map((e) => [e.eventType, nameOf(e)]),
      [['INSERT', 'B5']],
    );
  });
});
