// REST tables through the unmodified client: the selects, filters and orders the screens use,
// counts, single rows, writes by filter, and refusals of bad input without partial writes.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startService } from './harness.mjs';

let service;
let admin;
let waiter;
let cashier;
let tables;
let kitchenProduct;
let barProduct;
let directProduct;

// A send through the operation the floor screens use; returns the open order's id.
async function send(tableId, lines) {
  const { data, error } = await waiter.rpc('send_order', {
    p_table_id: tableId,
    p_source: 'desktop',
    p_customer_id: null,
    p_items: lines.map(([product, quantity]) => ({
      product_id: product.id,
      quantity,
      unit_price: product.price,
      notes: '',
    })),
  });
  assert.equal(error, null, error?.message);
  const order = await admin.from('orders').select('id').eq('table_id', tableId).eq('status', 'Open').single();
  assert.equal(order.error, null);
  return data?.order_id ?? order.data.id;
}

before(async () => {
  service = await startService({ seedDemo: true, staff: true });
  [admin, waiter, cashier] = await Promise.all(['admin', 'waiter', 'cashier'].map((r) => service.signIn(r)));
  ({ data: tables } = await admin.from('tables').select('*').order('name'));
  const { data: products } = await admin.from('products').select('*').order('name');
  kitchenProduct = products.find((p) => p.department === 'Kitchen');
  barProduct = products.find((p) => p.department === 'Bar');
  directProduct = products.find((p) => p.department === 'Direct');
  await send(tables[0].id, [
    [kitchenProduct, 2],
    [barProduct, 1],
  ]);
  await send(tables[1].id, [
    [kitchenProduct, 1],
    [directProduct, 3],
  ]);
});
after(() => service?.stop());

// Raw requests for what the client would never send.
async function raw(path, { method = 'GET', token, headers = {}, body } = {}) {
  const session = token ?? (await admin.auth.getSession()).data.session.access_token;
  const response = await fetch(`${service.url}/rest/v1/${path}`, {
    method,
    headers: { apikey: service.anonKey, authorization: `Bearer ${session}`, 'content-type': 'application/json', ...headers },
    body,
  });
  const text = await response.text();
  return { status: response.status, headers: response.headers, body: text ? JSON.parse(text) : null };
}

describe('reads the screens make', () => {
  test('active rows with an or-filter, ordered, with only the asked columns', async () => {
    await admin.from('areas').insert({ name: 'Kapalı Alan', type: 'Bar', sort_order: -1, is_active: false });
    const { data, error } = await admin
      .from('areas')
      .select('id, name')
      .or('is_active.eq.true,is_active.is.null')
      .order('sort_order', { ascending: true });
    assert.equal(error, null);
    assert.ok(data.length > 0);
    assert.deepEqual(Object.keys(data[0]), ['id', 'name']);
    assert.ok(!data.some((a) => a.name === 'Kapalı Alan'));
  });

  test('the open orders with their table, area and waiter under its alias', async () => {
    const { data, error } = await cashier
      .from('orders')
      .select('*, tables(name, status, areas(name)), waiter:profiles(full_name)')
      .eq('status', 'Open')
      .order('created_at', { ascending: false });
    assert.equal(error, null);
    assert.equal(data.length, 2);
    assert.equal(data[0].table_id, tables[1].id, 'newest first');
    assert.equal(data[0].tables.name, tables[1].name);
    assert.equal(typeof data[0].tables.areas.name, 'string');
    assert.equal(data[0].waiter.full_name, 'Test waiter');
    assert.ok(!('profiles' in data[0]));
    assert.match(data[0].created_at, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?(Z|[+-]\d\d:\d\d)$/);
  });

  test('the kitchen display: items of a department in waiting statuses, nested three deep', async () => {
    const kitchen = await service.signIn('kitchen');
    const { data, error } = await kitchen
      .from('order_items')
      .select('*, products(name), orders(tables(name, areas(name)), waiter:profiles(full_name))')
      .eq('department', 'Kitchen')
      .in('status', ['Pending', 'Preparing', 'Ready'])
      .order('created_at', { ascending: true });
    assert.equal(error, null);
    assert.equal(data.length, 2);
    assert.ok(data[0].created_at <= data[1].created_at);
    assert.equal(data[0].products.name, kitchenProduct.name);
    assert.equal(data[0].orders.tables.name, tables[0].name);
    assert.equal(data[0].orders.waiter.full_name, 'Test waiter');
  });

  test('one-to-many embeds are lists; a missing link embeds null', async () => {
    const { data } = await admin.from('orders').select('id, order_items(quantity, products(name))').eq('table_id', tables[0].id);
    assert.equal(data[0].order_items.length, 2);
    assert.equal(typeof data[0].order_items[0].products.name, 'string');
    await admin.from('reservations').insert({ customer_name: 'Ayşe', date: '2026-12-31', time: '19:00', party_size: 2, status: 'Pending' });
    const res = await admin.from('reservations').select('*, tables(id, name, areas(name))').eq('date', '2026-12-31');
    assert.equal(res.error, null);
    assert.equal(res.data[0].tables, null);
    const empty = await admin.from('tables').select('name, orders(id)').eq('id', tables[5].id);
    assert.deepEqual(empty.data[0].orders, []);
  });

  test('the role read through the profile', async () => {
    const { data: user } = await waiter.auth.getUser();
    const { data, error } = await waiter.from('profiles').select('roles(name)').eq('id', user.user.id).single();
    assert.equal(error, null);
    assert.deepEqual(data, { roles: { name: 'waiter' } });
  });

  test('created_at compares as an instant whatever the zone form', async () => {
    const hourAgo = new Date(Date.now() - 3600_000);
    const forms = [
      hourAgo.toISOString(),
      hourAgo.toISOString().replace('Z', '+00:00'),
      new Date(hourAgo.getTime() + 3 * 3600_000).toISOString().replace('Z', '+03:00'),
    ];
    const counts = [];
    for (const since of forms) {
      const { data, error } = await admin.from('orders').select('id, total_amount, status, created_at, waiter:profiles(full_name)').gte('created_at', since);
      assert.equal(error, null);
      counts.push(data.length);
    }
    assert.deepEqual(counts, [2, 2, 2]);
    const future = await admin.from('orders').select('id').gte('created_at', new Date(Date.now() + 3600_000).toISOString());
    assert.deepEqual(future.data, []);
  });

  test('head counts and counted pages', async () => {
    const head = await admin.from('tables').select('*', { count: 'exact', head: true }).eq('status', 'Occupied');
    assert.equal(head.error, null);
    assert.equal(head.data, null);
    assert.equal(head.count, 2);
    const page = await admin.from('tables').select('id', { count: 'exact' }).order('name').range(1, 3);
    assert.equal(page.data.length, 3);
    assert.equal(page.count, tables.length);
    assert.equal(page.data[0].id, tables[1].id);
  });

  test('a Range header pages like offset and limit', async () => {
    const page = await raw('tables?select=id&order=name', { headers: { range: '1-2' } });
    assert.equal(page.status, 200);
    assert.deepEqual(page.body.map((t) => t.id), [tables[1].id, tables[2].id]);
    assert.equal(page.headers.get('content-range'), '1-2/*');
    const bad = await raw('tables?select=id', { headers: { range: 'ten-two' } });
    assert.equal(bad.status, 416);
  });

  test('filters: not, nested or/and, ilike with *, nulls last', async () => {
    const notNull = await admin.from('order_items').select('id').not('created_by', 'is', null);
    assert.equal(notNull.data.length, 4);
    const tree = await admin
      .from('order_items')
      .select('quantity')
      .or(`and(department.eq.Kitchen,quantity.gte.2),department.eq.Direct`)
      .order('quantity');
    assert.deepEqual(tree.data.map((r) => r.quantity), [2, 3]);
    const named = await admin.from('products').select('name').ilike('name', `*${kitchenProduct.name.slice(1, 4)}*`);
    assert.ok(named.data.some((p) => p.name === kitchenProduct.name));
    const ordered = await admin.from('orders').select('customer_id, total_amount').order('total_amount', { ascending: false, nullsFirst: false });
    assert.equal(ordered.error, null);
  });
});

describe('single and maybe-single', () => {
  const cases = [
    { rows: 0, filter: (q) => q.eq('name', 'no such table') },
    { rows: 1, filter: (q) => q.eq('id', tables[0].id) },
    { rows: 2, filter: (q) => q.eq('status', 'Occupied') },
  ];
  for (const { rows, filter } of cases) {
    test(`${rows} rows`, async () => {
      const single = await filter(admin.from('tables').select('id, name')).single();
      const maybe = await filter(admin.from('tables').select('id, name')).maybeSingle();
      if (rows === 1) {
        assert.equal(single.error, null);
        assert.equal(single.data.id, tables[0].id);
        assert.equal(maybe.data.id, tables[0].id);
        return;
      }
      assert.equal(single.status, 406);
      assert.equal(single.error.code, 'PGRST116');
      assert.equal(single.error.message, 'Cannot coerce the result to a single JSON object');
      assert.equal(single.error.details, `The result contains ${rows} rows`);
      if (rows === 0) {
        assert.equal(maybe.error, null);
        assert.equal(maybe.data, null);
      } else {
        assert.equal(maybe.error.code, 'PGRST116');
      }
    });
  }
});

describe('writes', () => {
  test('a list insert: a key some rows leave unset is empty, a key no row names takes its default', async () => {
    const { data, error, status } = await cashier
      .from('customers')
      .insert([
        { full_name: 'Ali', phone: '555', tag: 'VIP' },
        { full_name: 'Veli', tag: '' },
      ])
      .select();
    assert.equal(error, null);
    assert.equal(status, 201);
    assert.deepEqual(data.map((c) => [c.full_name, c.phone, c.total_spent]), [
      ['Ali', '555', 0],
      ['Veli', null, 0],
    ]);
    assert.ok(data.every((c) => c.id && c.created_at));
  });

  test('an insert without select answers nothing; with select().single() the new row', async () => {
    const minimal = await admin.from('categories').insert({ name: 'Yeni', type: 'General', sort_order: 9, is_active: true });
    assert.equal(minimal.error, null);
    assert.equal(minimal.status, 201);
    assert.equal(minimal.data, null);
    const one = await admin.from('categories').insert({ name: 'Tek', type: 'Bar', sort_order: 10 }).select('id, name, is_active').single();
    assert.equal(one.error, null);
    assert.deepEqual([one.data.name, one.data.is_active], ['Tek', true]);
  });

  test('update and delete by filter', async () => {
    await cashier.from('customers').insert({ full_name: 'Silinecek', tag: 'Regular' });
    const updated = await cashier.from('customers').update({ notes: 'güncel', phone: null }).eq('full_name', 'Silinecek').select('full_name, notes, phone, tag');
    assert.equal(updated.error, null);
    assert.deepEqual(updated.data, [{ full_name: 'Silinecek', notes: 'güncel', phone: null, tag: 'Regular' }]);
    const plain = await cashier.from('customers').update({ notes: 'yine' }).eq('full_name', 'Silinecek');
    assert.equal(plain.status, 204);
    const removed = await cashier.from('customers').delete().eq('full_name', 'Silinecek').select('full_name');
    assert.deepEqual(removed.data, [{ full_name: 'Silinecek' }]);
    const left = await cashier.from('customers').select('id').eq('full_name', 'Silinecek');
    assert.deepEqual(left.data, []);
  });

  test('upsert merges on the conflict column, or ignores duplicates', async () => {
    const first = await admin.from('settings').insert({ business_name: 'Luna', currency: 'TRY' }).select().single();
    const id = first.data.id;
    const merged = await admin.from('settings').upsert({ id, currency: 'EUR' }, { onConflict: 'id' }).select('business_name, currency');
    assert.deepEqual(merged.data, [{ business_name: 'Luna', currency: 'EUR' }]);
    const ignored = await admin.from('settings').upsert({ id, currency: 'USD' }, { onConflict: 'id', ignoreDuplicates: true }).select('currency');
    assert.deepEqual(ignored.data, []);
    const now = await admin.from('settings').select('currency').eq('id', id).single();
    assert.equal(now.data.currency, 'EUR');
  });

  test('the day-end report is the day close\'s alone, in the closing user\'s name', async () => {
    const { data: user } = await cashier.auth.getUser();
    const forged = await cashier
      .from('end_of_day_reports')
      .insert({ business_day_start: '1970-01-01T00:00:00.000Z', business_day_end: '2099-01-01T00:00:00.000Z', total_revenue: 0, cash_total: 0, card_total: 0, transfer_total: 0 });
    assert.equal(forged.error?.code, '42501');
    const closed = await cashier.rpc('close_business_day', { p_report: { business_day_start: '1970-01-01T00:00:00.000Z' } });
    assert.equal(closed.error, null, closed.error?.message);
    const report = await cashier.from('end_of_day_reports').select('*, waiter:profiles(full_name)').eq('id', closed.data).single();
    assert.equal(report.error, null, report.error?.message);
    assert.equal(report.data.closed_by, user.user.id);
    assert.equal(report.data.waiter.full_name, 'Test cashier');
    assert.equal(report.data.open_order_count, 2);
    assert.match(report.data.report_date, /^\d{4}-\d\d-\d\d/);
  });
});

// id,orders(id,tables(id,orders(…))) with `levels` embeds.
const nested = (levels, hint = '') =>
  Array.from({ length: levels }, (_, i) => `,${i % 2 ? 'tables' : 'orders'}${hint}(id`).reduce((s, e) => s + e, 'id') +
  ')'.repeat(levels);
// and(or(and(… id.is.null …))) with `levels` groups inside the outer one.
const logic = (levels) =>
  Array.from({ length: levels }).reduce((s, _, i) => `${i % 2 ? 'or' : 'and'}(${s},id.is.null)`, 'id.is.null');

describe('bad input', () => {
  const cases = [
    { name: 'malformed filter', path: 'tables?select=id&status=eq', status: 400, code: 'PGRST100' },
    { name: 'unknown operator', path: 'tables?select=id&status=fts.x', status: 400, code: 'PGRST100' },
    { name: 'broken select', path: 'tables?select=id,areas(name', status: 400, code: 'PGRST100' },
    { name: 'unknown column in select', path: 'tables?select=nope', status: 400, code: '42703' },
    { name: 'unknown column in filter', path: 'tables?nope=eq.1', status: 400, code: '42703' },
    { name: 'unknown column in order', path: 'tables?order=nope.desc', status: 400, code: '42703' },
    { name: 'unknown table', path: 'nope?select=*', status: 404, code: 'PGRST205' },
    { name: 'no relationship', path: 'tables?select=id,payments(id)', status: 400, code: 'PGRST200' },
    { name: 'bad number', path: 'tables?capacity=gt.many', status: 400, code: '22P02' },
    { name: 'bad time', path: 'orders?created_at=gte.yesterday', status: 400, code: '22007' },
    { name: 'SQL in an identifier', path: `tables?select=${encodeURIComponent('id;drop table tables')}`, status: 400, code: 'PGRST100' },
    { name: 'SQL in a quoted identifier', path: `tables?select=${encodeURIComponent('"id""; drop table tables; --"')}`, status: 400, code: 'PGRST100' },
    { name: 'invalid JSON', path: 'areas', method: 'POST', body: '{"name": ', status: 400, code: 'PGRST102' },
    { name: 'not an object', path: 'areas', method: 'POST', body: '42', status: 400, code: 'PGRST102' },
    { name: 'unknown body key', path: 'areas', method: 'POST', body: '{"nope":1}', status: 400, code: 'PGRST204' },
    { name: 'service-filled key', path: 'orders?id=eq.x', method: 'PATCH', body: '{"created_at":"2020-01-01T00:00:00Z"}', status: 400, code: 'PGRST204' },
    { name: 'update without filter', path: 'areas', method: 'PATCH', body: '{"name":"x"}', status: 400, code: '21000' },
    { name: 'delete without filter', path: 'reservations', method: 'DELETE', status: 400, code: '21000' },
    { name: 'value outside the enumeration', path: 'areas', method: 'POST', body: '{"name":"x","sort_order":1,"type":"Mars"}', status: 400, code: '23514' },
    { name: 'missing required value', path: 'areas', method: 'POST', body: '{"name":"x"}', status: 400, code: '23502' },
    { name: 'upsert on a column that is no key', path: 'areas?on_conflict=name', method: 'POST', headers: { prefer: 'resolution=merge-duplicates' }, body: '{"name":"x","sort_order":1}', status: 400, code: '42P10' },
    { name: 'link to nothing', path: 'tables', method: 'POST', body: '{"name":"x","capacity":1,"area_id":"nope"}', status: 409, code: '23503' },
    // deeper than the store's parser can hold: seven levels, and six with filters on the embeds
    { name: 'embeds seven deep', path: `tables?select=${nested(7)}`, status: 400, code: 'PGRST100' },
    {
      name: 'inner embeds six deep with an or-group on the deepest',
      path: `tables?select=${nested(6, '!inner')}&orders.tables.orders.tables.orders.tables.or=(${logic(15)})`,
      status: 400,
      code: 'PGRST100',
    },
    { name: 'a filter nested too deeply', path: `tables?or=(${logic(17)})`, status: 400, code: 'PGRST100' },
  ];
  for (const c of cases) {
    test(`${c.name}: ${c.status} ${c.code}`, async () => {
      const { status, body } = await raw(c.path, { method: c.method, headers: c.headers, body: c.body });
      assert.equal(status, c.status);
      assert.equal(body.code, c.code);
      assert.equal(typeof body.message, 'string');
      assert.doesNotMatch(body.message, /\bFROM\b|INSERT INTO|sqlite|json_object/i);
    });
  }

  test('SQL metacharacters in values are plain text', async () => {
    // The client quotes list items holding , ( or ) but never escapes a double quote, so the
    // list case uses a name without one.
    const names = [`Robert'); DROP TABLE customers; -- %_*`, `"; DELETE FROM orders; --`];
    for (const name of names) {
      const inserted = await cashier.from('customers').insert({ full_name: name, tag: '' }).select('full_name').single();
      assert.equal(inserted.data.full_name, name);
      const found = await cashier.from('customers').select('full_name').eq('full_name', name);
      assert.deepEqual(found.data, [{ full_name: name }]);
    }
    const listed = await cashier.from('customers').select('full_name').in('full_name', [names[0], 'x,y']);
    assert.deepEqual(listed.data, [{ full_name: names[0] }]);
    const { count } = await admin.from('orders').select('*', { count: 'exact', head: true });
    assert.equal(count, 2);
  });

  test('a second row with the same key is a conflict', async () => {
    const row = { id: 'area-dup', name: 'Çift', type: 'Bar', sort_order: 1 };
    assert.equal((await admin.from('areas').insert(row)).error, null);
    const { error, status } = await admin.from('areas').insert(row);
    assert.equal(status, 409);
    assert.equal(error.code, '23505');
    assert.equal(error.details, 'Key (id) already exists.');
  });

  test('a list insert with one bad row writes none of them', async () => {
    const { error } = await admin.from('areas').insert([
      { name: 'İyi 1', type: 'Bar', sort_order: 1 },
      { name: 'Kötü', type: 'Mars', sort_order: 2 },
    ]);
    assert.equal(error.code, '23514');
    const { data } = await admin.from('areas').select('id').eq('name', 'İyi 1');
    assert.deepEqual(data, []);
  });

  test('an oversized body is refused and the service goes on', async () => {
    const big = JSON.stringify([{ name: 'x'.repeat(2 * 1024 * 1024), sort_order: 1 }]);
    const response = await fetch(`${service.url}/rest/v1/areas`, {
      method: 'POST',
      headers: { apikey: service.anonKey, authorization: `Bearer ${(await admin.auth.getSession()).data.session.access_token}`, 'content-type': 'application/json' },
      body: big,
    }).catch((error) => ({ status: 413, error }));
    assert.equal(response.status, 413);
    const { error } = await admin.from('areas').select('id').limit(1);
    assert.equal(error, null);
  });

  test('a singular update touching two rows is rolled back', async () => {
    const { status, body } = await raw('tables?status=eq.Occupied', {
      method: 'PATCH',
      headers: { accept: 'application/vnd.pgrst.object+json', prefer: 'return=representation' },
      body: '{"status":"Cleaning"}',
    });
    assert.equal(status, 406);
    assert.equal(body.code, 'PGRST116');
    const { count } = await admin.from('tables').select('*', { count: 'exact', head: true }).eq('status', 'Occupied');
    assert.equal(count, 2);
  });
});
