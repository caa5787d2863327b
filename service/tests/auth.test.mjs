// Sign-in through the unmodified client: password grant, refresh, current user, sign-out,
// and the refusals the client turns into a failed sign-in.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startService, staffAccount } from './harness.mjs';

let service;
before(async () => {
  service = await startService({ staff: true, accounts: [{ ...staffAccount('waiter'), email: 'limited@test.local' }] });
});
after(() => service?.stop());

function decode(token) {
  const [header, payload] = token.split('.').slice(0, 2).map((part) => JSON.parse(Buffer.from(part, 'base64url')));
  return { header, payload };
}

function base64url(value) {
  return Buffer.from(JSON.stringify(value)).toString('base64url');
}

async function getUserWith(token) {
  const response = await fetch(`${service.url}/auth/v1/user`, {
    headers: { apikey: service.anonKey, authorization: `Bearer ${token}` },
  });
  return { status: response.status, body: await response.json() };
}

describe('password sign-in', () => {
  test('a good password gives a session whose token carries the user', async () => {
    const client = service.client();
    const { data, error } = await client.auth.signInWithPassword(staffAccount('cashier'));
    assert.equal(error, null);
    assert.equal(data.user.email, 'cashier@test.local');
    assert.equal(data.session.expires_in, 3600);
    const { header, payload } = decode(data.session.access_token);
    assert.equal(header.alg, 'HS256');
    assert.equal(payload.role, 'authenticated');
    assert.equal(payload.aud, 'authenticated');
    assert.equal(payload.sub, data.user.id);
    assert.equal(payload.email, 'cashier@test.local');
    assert.ok(payload.session_id);
    assert.ok(payload.exp > Date.now() / 1000 + 3000);

    const current = await client.auth.getUser();
    assert.equal(current.error, null);
    assert.equal(current.data.user.id, data.user.id);
  });

  test('the e-mail matches whatever its letter case', async () => {
    const client = service.client();
    const { error } = await client.auth.signInWithPassword({ email: 'Admin@Test.Local', password: 'admin-password-1' });
    assert.equal(error, null);
  });

  const refusals = [
    { name: 'wrong password', email: 'waiter@test.local', password: 'not-the-password' },
    { name: 'unknown e-mail', email: 'nobody@test.local', password: 'waiter-password-1' },
    { name: 'password of another account', email: 'bar@test.local', password: 'kitchen-password-1' },
  ];
  for (const { name, email, password } of refusals) {
    test(`refused: ${name}`, async () => {
      const client = service.client();
      const { data, error } = await client.auth.signInWithPassword({ email, password });
      assert.equal(data.session, null);
      assert.equal(error.status, 400);
      assert.equal(error.code, 'invalid_credentials');
      assert.equal(error.message, 'Invalid login credentials');
    });
  }

  test('repeated failures for one e-mail are refused for a while, even with the right password', async () => {
    const account = { email: 'limited@test.local', password: 'waiter-password-1' };
    const client = service.client();
    for (let i = 0; i < 10; i++) {
      const { error } = await client.auth.signInWithPassword({ ...account, password: `wrong-${i}` });
      assert.equal(error.status, 400);
    }
    const { data, error } = await client.auth.signInWithPassword(account);
    assert.equal(data.session, null);
    assert.equal(error.status, 429);
    // Other accounts are not affected.
    assert.equal((await service.client().auth.signInWithPassword(staffAccount('bar'))).error, null);
  });
});

describe('sessions', () => {
  test('a refresh rotates the refresh token and keeps the session usable', async () => {
    const client = await service.signIn('kitchen');
    const first = (await client.auth.getSession()).data.session;
    const { data, error } = await client.auth.refreshSession();
    assert.equal(error, null);
    assert.notEqual(data.session.refresh_token, first.refresh_token);
    assert.equal(decode(data.session.access_token).payload.session_id, decode(first.access_token).payload.session_id);
    assert.equal((await client.auth.getUser()).data.user.email, 'kitchen@test.local');
  });

  test('an unknown refresh token is refused with a 4xx', async () => {
    const response = await fetch(`${service.url}/auth/v1/token?grant_type=refresh_token`, {
      method: 'POST',
      headers: { apikey: service.anonKey, authorization: `Bearer ${service.anonKey}`, 'content-type': 'application/json' },
      body: JSON.stringify({ refresh_token: 'no-such-token' }),
    });
    assert.equal(response.status, 400);
    assert.equal((await response.json()).code, 'refresh_token_not_found');
  });

  test('sign-out ends every session of the user', async () => {
    const here = await service.signIn('bar');
    const elsewhere = await service.signIn('bar');
    const elsewhereSession = (await elsewhere.auth.getSession()).data.session;

    assert.equal((await here.auth.signOut()).error, null);
    assert.equal((await here.auth.getSession()).data.session, null);

    const stale = await getUserWith(elsewhereSession.access_token);
    assert.equal(stale.status, 403);
    assert.equal(stale.body.code, 'session_not_found');
    const refreshed = await elsewhere.auth.refreshSession({ refresh_token: elsewhereSession.refresh_token });
    assert.equal(refreshed.data.session, null);
    assert.equal(refreshed.error.status, 400);
  });
});

describe('tokens', () => {
  test('the anonymous key is a token with role anon', () => {
    const { header, payload } = decode(service.anonKey);
    assert.equal(header.alg, 'HS256');
    assert.equal(payload.role, 'anon');
  });

  test('forged and unsigned tokens are refused (expiry is checked in the unit tests)', async () => {
    const client = await service.signIn('admin');
    const token = (await client.auth.getSession()).data.session.access_token;
    const [header, payload, signature] = token.split('.');
    const claims = decode(token).payload;
    const cases = [
      { name: 'changed claims', token: `${header}.${base64url({ ...claims, sub: 'someone-else' })}.${signature}` },
      { name: 'alg none', token: `${base64url({ alg: 'none', typ: 'JWT' })}.${payload}.` },
      { name: 'alg none with the old signature', token: `${base64url({ alg: 'none', typ: 'JWT' })}.${payload}.${signature}` },
      { name: 'expiry moved back', token: `${header}.${base64url({ ...claims, exp: 1000 })}.${signature}` },
      { name: 'not a token', token: 'abc' },
    ];
    for (const { name, token: bad } of cases) {
      const { status } = await getUserWith(bad);
      assert.ok(status === 401 || status === 403, `${name}: ${status}`);
    }
    assert.equal((await getUserWith(token)).status, 200);
  });
});
