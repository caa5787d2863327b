// Starts a fresh local service for a test: a temporary data folder, accounts made through
// the command line, a free loopback port; stop() ends it and removes the folder.
//
//   const service = await startService({ staff: true });
//   const admin = await service.signIn('admin');         // a signed-in client
//   const anon = service.client();                       // not signed in
//   await service.stop();
//
// The binary is $LUNAVERA_SERVICE_BIN, else $LUNAVERA_BUILD/service/lunavera_service
// (LUNAVERA_BUILD defaults to the repository's build/ folder). Node 20 needs
// --experimental-websocket for the client's realtime part (tests/steps/40-service.sh passes it).
import { execFile, spawn } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { createClient } from '@supabase/supabase-js';

const here = path.dirname(fileURLToPath(import.meta.url));

export const STAFF_ROLES = ['admin', 'waiter', 'cashier', 'kitchen', 'bar'];

export function serviceBinary() {
  if (process.env.LUNAVERA_SERVICE_BIN) return process.env.LUNAVERA_SERVICE_BIN;
  const build = process.env.LUNAVERA_BUILD ?? path.resolve(here, '..', '..', 'build');
  return path.join(build, 'service', 'lunavera_service');
}

// Runs the command line once; resolves with its exit code and output.
export function runCli(args, { input } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(serviceBinary(), args, { stdio: ['pipe', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (chunk) => (stdout += chunk));
    child.stderr.on('data', (chunk) => (stderr += chunk));
    child.on('error', reject);
    child.on('close', (code) => resolve({ code, stdout, stderr }));
    // A command that exits before reading its input closes the pipe: that is no failure here.
    child.stdin.on('error', () => {});
    child.stdin.end(input ?? '');
  });
}

// Runs one statement on a data folder's database with Debian's sqlite3 and returns its output
// (for checks behind the service's back, such as PRAGMA integrity_check).
export async function sqlite(dataDir, statement) {
  const { stdout } = await promisify(execFile)('sqlite3', [path.join(dataDir, 'lunavera.db'), statement]);
  return stdout.trim();
}

// The accounts that seed-demo wrote: { role: { email, password } }.
export async function readDemoAccounts(dataDir) {
  const text = await readFile(path.join(dataDir, 'demo-accounts.txt'), 'utf8');
  const accounts = {};
  for (const line of text.split('\n')) {
    if (!line.trim() || line.startsWith('#')) continue;
    const [role, email, password] = line.trim().split(/\s+/);
    accounts[role] = { email, password };
  }
  return accounts;
}

export async function addAccount(dataDir, { email, password, role, name }) {
  const result = await runCli(
    ['user', 'add', '--data', dataDir, '--email', email, '--role', role, '--name', name],
    { input: `${password}\n` },
  );
  if (result.code !== 0) throw new Error(`user add failed: ${result.stderr.trim()}`);
}

// The test accounts made by { staff: true }: one per role.
export function staffAccount(role) {
  return { email: `${role}@test.local`, password: `${role}-password-1`, role, name: `Test ${role}` };
}

function waitForStart(child) {
  return new Promise((resolve, reject) => {
    let stdout = '';
    let stderr = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`the service did not start: ${stderr}`));
    }, 20000);
    child.stderr.on('data', (chunk) => (stderr += chunk));
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      const url = /Serving at (\S+)/.exec(stdout);
      const key = /Anonymous key: (\S+)/.exec(stdout);
      if (url && key) {
        clearTimeout(timer);
        resolve({ url: url[1], anonKey: key[1] });
      }
    });
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      reject(new Error(`the service exited (${code ?? signal}) before serving: ${stderr}`));
    });
  });
}

/**
 * Options:
 *   staff     make one account per role (see staffAccount)
 *   accounts  more accounts: [{ email, password, role, name }]
 *   seedDemo  run seed-demo first (service.demoAccounts holds its accounts)
 *   dataDir   use this data folder (kept on stop); default: a new temporary one (removed)
 *   ui        a built interface folder to serve
 *   maxRows   the most rows one read answers (the service's default otherwise)
 *   env       extra environment for the service process
 *   serveArgs more options for serve (e.g. lower limits)
 *   wrap      a command that runs the service (e.g. ['prlimit', '--nofile=128', '--'])
 */
export async function startService(options = {}) {
  const ownsData = !options.dataDir;
  const dataDir = options.dataDir ?? (await mkdtemp(path.join(tmpdir(), 'lunavera-service-')));
  const service = { dataDir, accounts: {}, demoAccounts: {} };
  try {
    if (options.seedDemo) {
      const seeded = await runCli(['seed-demo', '--data', dataDir]);
      if (seeded.code !== 0) throw new Error(`seed-demo failed: ${seeded.stderr.trim()}`);
      service.demoAccounts = await readDemoAccounts(dataDir);
    }
    const accounts = [...(options.staff ? STAFF_ROLES.map(staffAccount) : []), ...(options.accounts ?? [])];
    for (const account of accounts) {
      await addAccount(dataDir, account);
      service.accounts[account.role] ??= account;
      service.accounts[account.email] = account;
    }
    const args = ['serve', '--data', dataDir, '--listen', '127.0.0.1:0'];
    if (options.ui) args.push('--ui', options.ui);
    if (options.maxRows) args.push('--max-rows', String(options.maxRows));
    args.push(...(options.serveArgs ?? []));
    const [command, ...commandArgs] = [...(options.wrap ?? []), serviceBinary(), ...args];
    const child = spawn(command, commandArgs, {
      stdio: ['ignore', 'pipe', 'pipe'],
      env: { ...process.env, ...(options.env ?? {}) },
    });
    const started = await waitForStart(child);
    child.stdout.resume();
    service.log = '';
    child.stderr.on('data', (chunk) => {
      service.log += chunk;
      if (process.env.LUNAVERA_SERVICE_LOG) process.stderr.write(chunk);
    });
    const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
    Object.assign(service, started, { process: child, exited });
  } catch (error) {
    if (ownsData) await rm(dataDir, { recursive: true, force: true });
    throw error;
  }

  // A client as the interface makes it, without stored sessions or background refresh.
  service.client = (clientOptions = {}) =>
    createClient(service.url, service.anonKey, {
      ...clientOptions,
      auth: { persistSession: false, autoRefreshToken: false, ...(clientOptions.auth ?? {}) },
    });

  // A signed-in client: signIn('waiter') for a staff or demo account, or signIn(email, password).
  service.signIn = async (who, password) => {
    const account = password !== undefined ? { email: who, password } : service.accounts[who] ?? service.demoAccounts[who];
    if (!account) throw new Error(`no account ${who}`);
    const client = service.client();
    const { error } = await client.auth.signInWithPassword({ email: account.email, password: account.password });
    if (error) throw new Error(`sign-in of ${account.email} failed: ${error.message}`);
    return client;
  };

  // Ends the service (SIGTERM, or SIGKILL after 10 s) and removes a temporary data folder.
  service.stop = async ({ signal = 'SIGTERM' } = {}) => {
    if (service.process.exitCode === null && service.process.signalCode === null) {
      service.process.kill(signal);
    }
    const timer = setTimeout(() => service.process.kill('SIGKILL'), 10000);
    const result = await service.exited;
    clearTimeout(timer);
    if (ownsData && !options.keepData) await rm(dataDir, { recursive: true, force: true });
    return result;
  };

  // Kills the process at once without removing anything (for crash tests).
  service.kill = async () => {
    service.process.kill('SIGKILL');
    return service.exited;
  };

  return service;
}

// How long a test waits for what it expects before it fails.
export const WAIT_MS = 10000;

// Resolves as `promise` does, or fails after `ms` saying what did not happen.
export async function within(promise, what, ms = WAIT_MS) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: not within ${ms} ms`)), ms);
  });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

// What one socket or channel received, in order. until() resolves with the first item that
// matches; it fails after a deadline naming what it waited for and what arrived, and at once
// when end(reason) says the socket or channel is gone.
export class Received {
  items = [];
  #waiters = new Set();
  #ended = null;

  // show(item) is how an item reads in a failure
  constructor(show = (item) => JSON.stringify(item)) {
    this.show = show;
  }

  push(item) {
    this.items.push(item);
    for (const waiter of this.#waiters) waiter.check();
  }

  end(reason) {
    this.#ended ??= reason;
    for (const waiter of this.#waiters) waiter.fail(`it ended: ${reason}`);
  }

  until(predicate, what, ms = WAIT_MS) {
    return new Promise((resolve, reject) => {
      let next = 0;
      const waiter = {
        check: () => {
          for (; next < this.items.length; ++next) {
            if (!predicate(this.items[next])) continue;
            this.#waiters.delete(waiter);
            clearTimeout(timer);
            resolve(this.items[next]);
            return;
          }
        },
        fail: (why) => {
          this.#waiters.delete(waiter);
          clearTimeout(timer);
          const last = this.items.slice(-10).map((item) => `\n  ${this.show(item).slice(0, 300)}`).join('');
          reject(new Error(`waited for ${what}; ${why}; ${this.items.length} arrived${last ? `, the last:${last}` : ''}`));
        },
      };
      const timer = setTimeout(() => waiter.fail(`not within ${ms} ms`), ms);
      this.#waiters.add(waiter);
      waiter.check();
      if (this.#waiters.has(waiter) && this.#ended !== null) waiter.fail(`it ended: ${this.#ended}`);
    });
  }
}
