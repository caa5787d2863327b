// The command line: help, refusals of bad arguments, accounts, the demo venue, serving.
import assert from 'node:assert/strict';
import { mkdtemp, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { readDemoAccounts, runCli, sqlite as sql, startService, STAFF_ROLES } from './harness.mjs';

let scratch;
before(async () => {
  scratch = await mkdtemp(path.join(tmpdir(), 'lunavera-cli-'));
});
after(() => rm(scratch, { recursive: true, force: true }));

describe('help and bad arguments', () => {
  for (const args of [['--help'], ['serve', '--help'], ['anon-key', '--help'], ['user', 'add', '--help'], ['seed-demo', '--help']]) {
    test(`${args.join(' ')} prints its usage`, async () => {
      const { code, stdout } = await runCli(args);
      assert.equal(code, 0);
      assert.match(stdout, /^Usage: lunavera_service/);
    });
  }

  const bad = [
    [],
    ['launch'],
    ['serve'],
    ['serve', '--data'],
    ['serve', '--data', 'x', '--listen', 'nowhere'],
    ['serve', '--data', 'x', '--port', '80'],
    ['serve', '--data', 'x', '--max-rows', '0'],
    ['anon-key', 'extra'],
    ['user', 'remove'],
    ['user', 'add', '--data', 'x', '--email', 'a@b.test', '--role', 'admin'],
  ];
  for (const args of bad) {
    test(`refused with status 2: ${args.join(' ') || '(nothing)'}`, async () => {
      const { code, stdout, stderr } = await runCli(args);
      assert.equal(code, 2);
      assert.equal(stdout, '');
      assert.match(stderr, /^lunavera_service: [^\n]+\n$/);
    });
  }
});

describe('user add', () => {
  const dataDir = () => path.join(scratch, 'accounts');
  const add = (email, role, password = 'a-good-password\n') =>
    runCli(['user', 'add', '--data', dataDir(), '--email', email, '--role', role, '--name', 'Deniz Yılmaz'], { input: password });

  test('creates the account, its profile and its role link', async () => {
    const { code, stdout } = await add('deniz@test.local', 'cashier');
    assert.equal(code, 0, stdout);
    assert.equal(
      await sql(dataDir(), "SELECT p.full_name || '|' || p.role || '|' || r.name FROM profiles p JOIN roles r ON r.id = p.role_id JOIN auth_users u ON u.id = p.id WHERE u.email = 'deniz@test.local'"),
      'Deniz Yılmaz|cashier|cashier',
    );
    assert.doesNotMatch(await sql(dataDir(), 'SELECT password_hash FROM auth_users'), /a-good-password/);
  });

  const refusals = [
    { name: 'a duplicate e-mail, in any letter case', email: 'DENIZ@test.local', role: 'waiter', message: /already exists/ },
    { name: 'an unknown role', email: 'new@test.local', role: 'manager', message: /unknown role "manager"/ },
  ];
  for (const { name, email, role, message } of refusals) {
    test(`refuses ${name} clearly`, async () => {
      const { code, stderr } = await add(email, role);
      assert.equal(code, 1);
      assert.match(stderr, message);
    });
  }

  test('refuses a missing password', async () => {
    const { code, stderr } = await add('nopass@test.local', 'waiter', '');
    assert.equal(code, 2);
    assert.match(stderr, /password/);
    assert.equal(await sql(dataDir(), 'SELECT count(*) FROM auth_users'), '1');
  });
});

describe('seed-demo and serving', () => {
  let service;
  before(async () => {
    service = await startService({ seedDemo: true });
  });
  after(() => service?.stop());

  test('writes one account per role to a file only its owner can read', async () => {
    const file = path.join(service.dataDir, 'demo-accounts.txt');
    assert.equal((await stat(file)).mode & 0o777, 0o600);
    assert.deepEqual(Object.keys(await readDemoAccounts(service.dataDir)).sort(), [...STAFF_ROLES].sort());
    assert.equal((await stat(path.join(service.dataDir, 'jwt-secret'))).mode & 0o777, 0o600);
    assert.equal((await stat(path.join(service.dataDir, 'lunavera.db'))).mode & 0o077, 0);
    assert.equal((await stat(service.dataDir)).mode & 0o077, 0);
  });

  test('every demo account signs in with its generated password', async () => {
    for (const role of STAFF_ROLES) {
      const client = await service.signIn(role);
      const { data } = await client.auth.getUser();
      assert.equal(data.user.email, service.demoAccounts[role].email);
    }
  });

  test('the venue has areas of every type, tables, categories, tracked products and settings', async () => {
    const dir = service.dataDir;
    assert.equal(await sql(dir, 'SELECT group_concat(type) FROM (SELECT DISTINCT type FROM areas ORDER BY type)'), 'Bar,Pier,Pool,Restaurant,Sunbed,VIP');
    assert.ok(Number(await sql(dir, 'SELECT count(*) FROM tables')) >= 6);
    assert.ok(Number(await sql(dir, 'SELECT count(*) FROM categories')) >= 3);
    assert.ok(Number(await sql(dir, 'SELECT count(*) FROM products WHERE track_stock = 1')) >= 1);
    assert.ok(Number(await sql(dir, 'SELECT count(*) FROM products WHERE track_stock = 0')) >= 1);
    assert.equal(await sql(dir, 'SELECT count(*) FROM settings'), '1');
  });

  test('a second seed-demo is refused and changes nothing', async () => {
    const { code, stderr } = await runCli(['seed-demo', '--data', service.dataDir]);
    assert.equal(code, 1);
    assert.match(stderr, /already/);
    assert.equal(Object.keys(await readDemoAccounts(service.dataDir)).length, 5);
  });

  test('anon-key prints the key the running service announced', async () => {
    const { code, stdout } = await runCli(['anon-key', '--data', service.dataDir]);
    assert.equal(code, 0);
    assert.equal(stdout.trim(), service.anonKey);
  });

  test('an account added while serving can sign in at once', async () => {
    const { code } = await runCli(['user', 'add', '--data', service.dataDir, '--email', 'late@test.local', '--role', 'bar', '--name', 'Late'], {
      input: 'late-password\n',
    });
    assert.equal(code, 0);
    await service.signIn('late@test.local', 'late-password');
  });
});

test('SIGTERM stops the service cleanly, open realtime connections included', async () => {
  const service = await startService({ staff: true });
  const client = await service.signIn('admin');
  await new Promise((resolve) =>
    client
      .channel('open-at-stop')
      .on('postgres_changes', { event: '*', schema: 'public', table: 'orders' }, () => {})
      .subscribe((status) => status === 'SUBSCRIBED' && resolve()),
  );
  const { code, signal } = await service.stop({ signal: 'SIGTERM' });
  client.removeAllChannels();
  assert.equal(signal, null);
  assert.equal(code, 0);
});
