// The row cap: a read answers at most --max-rows rows, with the Content-Range the hosted
// service gives, so that a client pages on; counts and writes are not capped.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startService } from './harness.mjs';

let service;
let admin;
let token;

before(async () => {
  service = await startService({ staff: true, maxRows: 3 });
  admin = await service.signIn('admin');
  token = (await admin.auth.getSession()).data.session.access_token;
  const areas = ['A', 'B', 'C', 'D', 'E'].map((name, i) => ({ name, type: 'Restaurant', sort_order: i, is_active: true }));
  const { error } = await admin.from('areas').insert(areas);
  assert.equal(error, null, error?.message);
});
after(() => service?.stop());

async function read(query, headers = {}) {
  const response = await fetch(`${service.url}/rest/v1/areas?${query}`, {
    headers: { apikey: service.anonKey, authorization: `Bearer ${token}`, ...headers },
  });
  const body = await response.json();
  return { status: response.status, range: response.headers.get('content-range'), names: body.map((a) => a.name) };
}

const cases = [
  ['a read without a limit', 'select=name&order=name', {}, ['A', 'B', 'C'], '0-2/*'],
  ['a counted read', 'select=name&order=name', { prefer: 'count=exact' }, ['A', 'B', 'C'], '0-2/5'],
  ['a limit above the cap', 'select=name&order=name&limit=10', {}, ['A', 'B', 'C'], '0-2/*'],
  ['a limit below the cap', 'select=name&order=name&limit=2', {}, ['A', 'B'], '0-1/*'],
  ['the last page', 'select=name&order=name&offset=3&limit=3', {}, ['D', 'E'], '3-4/*'],
  ['a Range header', 'select=name&order=name', { range: '1-4' }, ['B', 'C', 'D'], '1-3/*'],
  ['a page past the end', 'select=name&order=name&offset=5', {}, [], '*/*'],
];
for (const [name, query, headers, names, range] of cases) {
  test(`${name} answers at most the cap`, async () => {
    assert.deepEqual(await read(query, headers), { status: 200, range, names });
  });
}

test('a head count counts every row', async () => {
  const { count, error } = await admin.from('areas').select('*', { count: 'exact', head: true });
  assert.equal(error, null);
  assert.equal(count, 5);
});

test('writes are not capped', async () => {
  const { data, error } = await admin.from('areas').update({ is_active: true }).neq('name', '').select('name');
  assert.equal(error, null, error?.message);
  assert.equal(data.length, 5);
});
