// The shared table of values that make no sense, inserted through the unmodified client: the
// local service refuses them with the hosted database's codes and messages and writes nothing.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { startService } from './harness.mjs';

const { cases } = JSON.parse(readFileSync(new URL('../../tests/cases/value-checks.json', import.meta.url), 'utf8'));

let service;
const clients = {};

before(async () => {
  service = await startService({ staff: true });
  for (const role of new Set(cases.map((c) => c.as))) clients[role] = await service.signIn(role);
});
after(() => service?.stop());

const count = async (table) => (await clients.admin.from(table).select('*', { count: 'exact', head: true })).count;

for (const c of cases) {
  test(c.name, async () => {
    const before = await count(c.table);
    const { error, status } = await clients[c.as].from(c.table).insert(c.row);
    if (!c.code) {
      assert.equal(error, null, error?.message);
      return;
    }
    assert.equal(status, 400);
    assert.deepEqual({ code: error?.code, message: error?.message }, { code: c.code, message: c.message });
    assert.equal(await count(c.table), before);
  });
}
