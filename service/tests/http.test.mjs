// The HTTP layer: cross-origin rules, body limits, keep-alive, errors, the interface's files.
import assert from 'node:assert/strict';
import http from 'node:http';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startService } from './harness.mjs';

let service;
let ui;
before(async () => {
  ui = await mkdtemp(path.join(tmpdir(), 'lunavera-ui-'));
  await mkdir(path.join(ui, 'assets'));
  await writeFile(path.join(ui, 'index.html'), '<!doctype html><title>POS</title>');
  await writeFile(path.join(ui, 'assets', 'index-abc123.js'), 'console.log(1)');
  await writeFile(path.join(ui, 'assets', 'index-abc123.css'), 'body{}');
  service = await startService({ ui });
});
after(async () => {
  await service?.stop();
  await rm(ui, { recursive: true, force: true });
});

describe('cross-origin requests', () => {
  const cases = [
    { name: 'the desktop program', origin: 'lunavera://localhost', allowed: true },
    { name: 'the service itself', origin: () => service.url, allowed: true },
    { name: 'another site', origin: 'http://evil.test', allowed: false },
    { name: 'a look-alike scheme', origin: 'lunavera://localhost.evil.test', allowed: false },
  ];
  for (const { name, origin, allowed } of cases) {
    test(`${name} is ${allowed ? 'allowed' : 'refused'}`, async () => {
      const from = typeof origin === 'function' ? origin() : origin;
      const preflight = await fetch(`${service.url}/auth/v1/token?grant_type=password`, {
        method: 'OPTIONS',
        headers: {
          origin: from,
          'access-control-request-method': 'POST',
          'access-control-request-headers': 'apikey,authorization,content-type,x-client-info,x-supabase-api-version',
        },
      });
      assert.equal(preflight.status, 204);
      assert.equal(preflight.headers.get('access-control-allow-origin'), allowed ? from : null);
      if (allowed) {
        assert.match(preflight.headers.get('access-control-allow-methods'), /PATCH/);
        assert.match(preflight.headers.get('access-control-allow-headers'), /x-supabase-api-version/);
      }
      const answer = await fetch(`${service.url}/auth/v1/user`, { headers: { origin: from, apikey: service.anonKey } });
      assert.equal(answer.headers.get('access-control-allow-origin'), allowed ? from : null);
      if (allowed) assert.match(answer.headers.get('access-control-expose-headers'), /Content-Range/);
    });
  }
});

describe('request bodies and errors', () => {
  test('an oversized body is answered 413 with a JSON error', async () => {
    const response = await fetch(`${service.url}/auth/v1/token?grant_type=password`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', origin: 'lunavera://localhost' },
      body: JSON.stringify({ email: 'a@b.test', password: 'x'.repeat(2 * 1024 * 1024) }),
    });
    assert.equal(response.status, 413);
    assert.equal(response.headers.get('access-control-allow-origin'), 'lunavera://localhost');
    assert.ok((await response.json()).message);
  });

  test('oversized headers are answered 431', async () => {
    const response = await fetch(`${service.url}/auth/v1/user`, { headers: { 'x-filler': 'x'.repeat(32 * 1024) } });
    assert.equal(response.status, 431);
    assert.ok((await response.json()).message);
  });

  test('invalid JSON is a 400, never a crash', async () => {
    for (const body of ['{', 'null', '[]', '{"email": 5}', '\u0000']) {
      const response = await fetch(`${service.url}/auth/v1/token?grant_type=password`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body,
      });
      assert.equal(response.status, 400, body);
    }
    assert.equal((await fetch(`${service.url}/auth/v1/user`)).status, 401);
  });

  test('an unknown API path is a JSON 404', async () => {
    const response = await fetch(`${service.url}/auth/v1/nothing-here`);
    assert.equal(response.status, 404);
    const body = await response.json();
    assert.ok(body.code && body.message);
  });
});

test('one connection carries several requests', async () => {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  const reused = [];
  for (let i = 0; i < 3; i++) {
    await new Promise((resolve, reject) => {
      const request = http.get(`${service.url}/auth/v1/user`, { agent, headers: { apikey: service.anonKey } }, (response) => {
        response.resume();
        response.on('end', resolve);
      });
      request.on('error', reject);
      reused.push(request);
    });
  }
  agent.destroy();
  assert.deepEqual(reused.map((r) => r.reusedSocket), [false, true, true]);
});

describe('the interface served at the same address', () => {
  const cases = [
    { target: '/', status: 200, type: /^text\/html/, body: /<title>POS/ },
    { target: '/dashboard', status: 200, type: /^text\/html/, body: /<title>POS/ },
    { target: '/admin/products', status: 200, type: /^text\/html/, body: /<title>POS/ },
    { target: '/assets/index-abc123.js', status: 200, type: /^text\/javascript/, body: /console/ },
    { target: '/assets/index-abc123.css', status: 200, type: /^text\/css/, body: /body/ },
    { target: '/assets/missing.js', status: 404 },
    { target: '/../../etc/passwd', status: 200, type: /^text\/html/, body: /<title>POS/ },
  ];
  for (const { target, status, type, body } of cases) {
    test(`GET ${target}`, async () => {
      const response = await fetch(`${service.url}${target}`);
      assert.equal(response.status, status);
      const text = await response.text();
      if (type) assert.match(response.headers.get('content-type'), type);
      if (body) assert.match(text, body);
    });
  }

  test('the API keeps its own paths', async () => {
    const response = await fetch(`${service.url}/auth/v1/user`);
    assert.equal(response.status, 401);
    assert.match(response.headers.get('content-type'), /json/);
  });
});
