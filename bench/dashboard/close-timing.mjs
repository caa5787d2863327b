// The day close's own time on a busy day: the close_business_day call, timed from Node, each
// run on its own copy of the day (a close ends the day it closes). With
// LUNAVERA_REFERENCE_SERVICE set to another build's service, that build closes copies of the
// same day too, alternating, so that two versions of the operation compare in one run.
import { execFileSync, spawn } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { summary } from '../ui/chromium-signin.mjs';
import { signedInClient } from './busy-day.mjs';

// A consistent copy of a data folder whose service is running: the database through SQLite's
// backup, the other files (the signing secret) as they are.
function copyDay(dataDir) {
  const copy = mkdtempSync(join(tmpdir(), 'lunavera-close-'));
  cpSync(dataDir, copy, { recursive: true, filter: (source) => !/lunavera\.db(-wal|-shm)?$/.test(source) });
  execFileSync('sqlite3', [join(dataDir, 'lunavera.db'), `.backup '${join(copy, 'lunavera.db')}'`]);
  return copy;
}

/** A service of `binary` on `dataDir`: { child, url, key, stop() } once it serves. */
export function serve(binary, dataDir, options = []) {
  const child = spawn(binary, ['serve', '--data', dataDir, '--listen', '127.0.0.1:0', ...options], { stdio: ['ignore', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const stop = () => {
    child.kill();
    return exited;
  };
  return new Promise((resolve, reject) => {
    let out = '';
    child.on('error', reject);
    exited.then((code) => reject(new Error(`the service ended (${code}) before serving`)));
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const url = /Serving at (\S+)/.exec(out);
      const key = /Anonymous key: (\S+)/.exec(out);
      if (url && key) resolve({ child, url: url[1], key: key[1], stop });
    });
  });
}

// Today's page sent its snapshot; a service that computes the figures itself takes the start only.
async function closeOnce(client) {
  const start = '1970-01-01T00:00:00.000Z';
  const began = performance.now();
  let { error } = await client.rpc('close_business_day', { p_report: { business_day_start: start } });
  if (error?.code === 'PGRST202') {
    const zero = { total_revenue: 0, cash_total: 0, card_total: 0, transfer_total: 0, order_count: 0, closed_order_count: 0, open_order_count: 0 };
    const report = { business_day_start: start, business_day_end: new Date().toISOString(), ...zero, top_products: [], staff_performance: [], payment_breakdown: { cash: 0, card: 0, transfer: 0 } };
    const snapshotStarted = performance.now();
    ({ error } = await client.rpc('close_business_day', { p_report: report, p_open_order_count: 40, p_pending_item_count: 1 }));
    if (error) throw new Error(error.message);
    return performance.now() - snapshotStarted;
  }
  if (error) throw new Error(error.message);
  return performance.now() - began;
}

/** Closes `runs` copies of the day with each service binary; prints one line per binary. */
export async function timeDayClose(dataDir, accounts, builds, runs) {
  const times = builds.map(() => []);
  for (let run = 0; run < runs; run += 1) {
    for (const [b, build] of builds.entries()) {
      const copy = copyDay(dataDir);
      const service = await serve(build.binary, copy);
      try {
        const cashier = await signedInClient(service.url, service.key, accounts.cashier);
        times[b].push(await closeOnce(cashier));
      } finally {
        await service.stop();
        rmSync(copy, { recursive: true, force: true });
      }
    }
  }
  for (const [b, build] of builds.entries()) console.log(`day close call, ${build.name}: ${summary(times[b])}`);
}
