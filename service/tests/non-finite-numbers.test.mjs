// Numbers that are not finite never reach a column: a literal beyond a double's range or a text
// such as "Infinity" is refused with 400 "22003" and stores nothing. The client cannot send such literals (JSON.stringify writes null), so these
// requests are raw.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startService } from './harness.mjs';

let service;
let admin;
let product;

before(async () => {
  service = await startService({ seedDemo: true, staff: true });
  admin = await service.signIn('admin');
  const { data } = await admin.from('products').select('id, price, current_stock').eq('track_stock', true).limit(1).single();
  product = data;
});
after(() => service?.stop());

async function raw(path, { method = 'POST', body, headers = {} } = {}) {
  const token = (await admin.auth.getSession()).data.session.access_token;
  const response = await fetch(`${service.url}/rest/v1/${path}`, {
    method,
    headers: { apikey: service.anonKey, authorization: `Bearer ${token}`, 'content-type': 'application/json', ...headers },
    body,
  });
  const text = await response.text();
  return { status: response.status, body: JSON.parse(text) };
}

function assertOutOfRange(answer, label) {
  assert.equal(answer.status, 400, label);
  assert.equal(answer.body.code, '22003', label);
  assert.equal(answer.body.message, 'value out of range', label);
}

describe('REST bodies and filters', () => {
  const writes = [
    ['an insert with 1e309', 'products', 'POST', () => `{"name":"Sonsuz","price":1e309,"tax_rate":10}`],
    ['a nested 1e309 in a JSON column', 'end_of_day_reports', 'POST',
     () => `{"business_day_end":"2026-12-14T10:00:00Z","total_revenue":0,"cash_total":0,"card_total":0,"transfer_total":0,"top_products":[{"name":"Su","qty":1e309}]}`],
    ['an update to "Infinity"', `products?id=eq.${'{id}'}`, 'PATCH', () => `{"price":"Infinity"}`],
    ['an update to "NaN"', `products?id=eq.${'{id}'}`, 'PATCH', () => `{"current_stock":"NaN"}`],
  ];
  for (const [what, path, method, body] of writes) {
    test(`${what} is refused`, async () => {
      assertOutOfRange(await raw(path.replace('{id}', product.id), { method, body: body() }), what);
    });
  }

  test('a filter beyond a double is refused', async () => {
    assertOutOfRange(await raw('products?price=gt.1e309&select=id', { method: 'GET' }), 'filter');
  });

  test('nothing was written', async () => {
    const { data } = await admin.from('products').select('id, price, current_stock').eq('id', product.id).single();
    assert.deepEqual(data, product);
    const { count } = await admin.from('products').select('id', { count: 'exact', head: true }).eq('name', 'Sonsuz');
    assert.equal(count, 0);
    const reports = await admin.from('end_of_day_reports').select('id');
    assert.deepEqual(reports.data, []);
  });
});

describe('operations', () => {
  // A movement's quantity is bounded (1,000,000), so no movement can overflow a finite level.
  test('a quantity that could overflow the stock is refused, a literal beyond a double as out of range', async () => {
    const move = (q) => raw('rpc/record_stock_movement', {
      body: `{"p_product_id":"${product.id}","p_type":"In","p_quantity":${q},"p_notes":""}`,
    });
    const huge = await move('1.7e308');
    assert.equal(huge.status, 400);
    assert.deepEqual([huge.body.code, huge.body.message], ['P0001', 'Geçerli bir miktar girin']);
    assertOutOfRange(await move('1e309'), 'literal');
    const { data } = await admin.from('products').select('current_stock').eq('id', product.id).single();
    assert.equal(data.current_stock, product.current_stock);
  });
});
