// The shared case table of the three operations through the real client: each case gets its
// own data folder, filled by the fixture tool (orders and items cannot be written over REST),
// its own service, and its callers signed in with supabase-js. The same table runs against
// the hosted functions (db/test) and through the router without Node (service/rpc).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { describe, test } from 'node:test';
import { caseTable, runCase } from '../../tests/cases/compare.mjs';
import { serviceBinary, startService } from './harness.mjs';

function loaderBinary() {
  return (
    process.env.LUNAVERA_LOAD_CASE_BIN ??
    path.join(path.dirname(serviceBinary()), 'tests', 'fixture', 'lunavera_load_case')
  );
}

// The fixture tool on one data folder: one JSON command per line, one JSON answer per line.
function startLoader(dataDir) {
  const child = spawn(loaderBinary(), [dataDir], { stdio: ['pipe', 'pipe', 'pipe'] });
  const waiting = [];
  let stderr = '';
  let failure = null;
  child.stderr.on('data', (chunk) => (stderr += chunk));
  createInterface({ input: child.stdout }).on('line', (line) => waiting.shift()?.resolve(JSON.parse(line)));
  const fail = (reason) => {
    failure ??= new Error(`fixture tool: ${reason} ${stderr.trim()}`);
    for (const w of waiting.splice(0)) w.reject(failure);
  };
  child.on('error', (error) => fail(error.message));
  child.on('close', (code) => fail(`ended (${code})`));
  const exited = new Promise((resolve) => child.on('close', resolve));
  return {
    send(command) {
      if (failure) return Promise.reject(failure);
      return new Promise((resolve, reject) => {
        waiting.push({ resolve, reject });
        child.stdin.write(`${JSON.stringify(command)}\n`);
      });
    },
    async stop() {
      child.stdin.end();
      await exited;
    },
  };
}

function account(role) {
  return { email: `${role}@cases.test`, password: `${role}-password-1`, role, name: `Case ${role}` };
}

async function withCase(c) {
  const dataDir = await mkdtemp(path.join(tmpdir(), 'lunavera-case-'));
  const loader = startLoader(dataDir);
  let service;
  const clients = {};
  const backend = {
    async addUser(role) {
      return (await loader.send({ account: account(role) })).id;
    },
    async insert(table, row) {
      return (await loader.send({ insert: table, row })).id;
    },
    async ready() {
      service = await startService({ dataDir });
      clients.anon = service.client();
      for (const role of caseTable.users) {
        const { email, password } = account(role);
        clients[role] = await service.signIn(email, password);
      }
    },
    async call(as, fn, params) {
      assert.ok(clients[as], `unknown caller ${as}`);
      const { data, error, status } = await clients[as].rpc(fn, params);
      return error ? { error: { code: error.code, message: error.message, status } } : { data };
    },
    async write(as, verb, table, values, match) {
      assert.ok(clients[as], `unknown caller ${as}`);
      const from = clients[as].from(table);
      let request = verb === 'insert' ? from.insert(values) : verb === 'update' ? from.update(values) : from.delete();
      for (const [column, value] of Object.entries(match)) request = request.eq(column, value);
      const { error } = await request;
      return error ? { error: { code: error.code, message: error.message } } : {};
    },
    // As the screen reads the bill before a close.
    async itemIds(orderId) {
      const { data, error } = await clients.admin
        .from('order_items')
        .select('id')
        .eq('order_id', orderId)
        .order('created_at')
        .order('id');
      assert.equal(error, null, error?.message);
      return data.map((row) => row.id);
    },
    async rows(table) {
      return (await loader.send({ rows: table })).rows;
    },
    async snapshot() {
      return (await loader.send({ snapshot: true })).tables;
    },
  };
  try {
    await runCase(c, backend);
  } finally {
    await service?.stop();
    await loader.stop();
    await rm(dataDir, { recursive: true, force: true });
  }
}

describe('the operation cases through the client', { concurrency: 4 }, () => {
  for (const c of caseTable.cases) test(c.name, () => withCase(c));
});
