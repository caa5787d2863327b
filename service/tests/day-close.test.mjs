// The day close through the client, as terminals race it: closes of one business day store one
// report, and the closer named on it is the caller.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startService } from './harness.mjs';

let service;
let clients;

before(async () => {
  service = await startService({ staff: true });
  const [cashier, admin] = [await service.signIn('cashier'), await service.signIn('admin')];
  clients = Array.from({ length: 8 }, (_, n) => (n % 2 ? admin : cashier));
});
after(() => service?.stop());

const report = { business_day_start: '1970-01-01T00:00:00.000Z' };

test('8 terminals closing the same business day at once store one report', async () => {
  const answers = await Promise.all(
    clients.map((c) => c.rpc('close_business_day', { p_report: report })),
  );
  const stored = answers.filter((a) => a.error === null);
  assert.equal(stored.length, 1);
  for (const { error } of answers.filter((a) => a.error !== null)) {
    assert.equal(error.message, 'Gün sonu başka bir cihazda zaten kapatıldı.');
  }

  const { data, error } = await clients[0].from('end_of_day_reports').select('id, business_day_end, closed_by');
  assert.equal(error, null, error?.message);
  assert.equal(data.length, 1);
  assert.equal(data[0].id, stored[0].data);
  const winner = clients[answers.indexOf(stored[0])];
  assert.equal(data[0].closed_by, (await winner.auth.getUser()).data.user.id);

  // The next close starts where that one ended, in the form the service answers it.
  const next = await clients[1].rpc('close_business_day', {
    p_report: { business_day_start: data[0].business_day_end },
  });
  assert.equal(next.error, null, next.error?.message);
});
