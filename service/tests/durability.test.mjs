// A service killed with SIGKILL in the middle of a write loop keeps every write it
// acknowledged, and its database passes SQLite's integrity check on restart.
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { test } from 'node:test';
import { sqlite, startService } from './harness.mjs';

test('no acknowledged write is lost to SIGKILL', async () => {
  const first = await startService({ staff: true });
  const dataDir = first.dataDir;
  try {
    const admin = await first.signIn('admin');
    const acknowledged = [];
    let killed = false;
    const writer = async (lane) => {
      for (let i = 0; !killed; i++) {
        const { data, error } = await admin
          .from('customers')
          .insert({ full_name: `Müşteri ${lane}-${i}`, phone: '', email: '', notes: '', tag: '' })
          .select('id')
          .single();
        if (error) return; // the service is gone
        acknowledged.push(data.id);
        if (acknowledged.length === 200 && !killed) {
          killed = true;
          await first.kill();
        }
      }
    };
    await Promise.all([1, 2, 3, 4].map(writer));
    assert.ok(acknowledged.length >= 200);

    assert.equal(await sqlite(dataDir, 'PRAGMA integrity_check'), 'ok');

    const second = await startService({ dataDir });
    try {
      const client = await second.signIn('admin@test.local', 'admin-password-1');
      const { data, error } = await client.from('customers').select('id');
      assert.equal(error, null);
      const stored = new Set(data.map((row) => row.id));
      const lost = acknowledged.filter((id) => !stored.has(id));
      assert.deepEqual(lost, []);
    } finally {
      await second.stop();
    }
  } finally {
    if (first.process.exitCode === null && first.process.signalCode === null) await first.kill();
    await rm(dataDir, { recursive: true, force: true });
  }
});
