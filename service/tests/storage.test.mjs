// The logo bucket through the unmodified client: write-once uploads by an administrator,
// public reads with the stored image type, and the uploads that are refused.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startService } from './harness.mjs';

let service;
let admin;
before(async () => {
  service = await startService({ staff: true });
  admin = await service.signIn('admin');
});
after(() => service?.stop());

const PNG = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
const JPEG = Uint8Array.from([0xff, 0xd8, 0xff, 0xe0, 0, 16, 0x4a, 0x46, 0x49, 0x46]);

const file = (bytes, type) => new Blob([bytes], { type });

describe('logos bucket', () => {
  test('an administrator uploads once; anyone reads it back with its type', async () => {
    const name = 'logo-0.123.png';
    const up = await admin.storage.from('logos').upload(name, file(PNG, 'image/png'));
    assert.equal(up.error, null);
    assert.equal(up.data.path, name);
    assert.equal(up.data.fullPath, `logos/${name}`);
    assert.match(up.data.id, /^[0-9a-f-]{36}$/);

    const again = await admin.storage.from('logos').upload(name, file(JPEG, 'image/jpeg'));
    assert.equal(again.error?.status, 409);
    assert.equal(again.error?.message, 'The resource already exists');

    const url = service.client().storage.from('logos').getPublicUrl(name).data.publicUrl;
    assert.equal(url, `${service.url}/storage/v1/object/public/logos/${name}`);
    const response = await fetch(url);
    assert.equal(response.status, 200);
    assert.equal(response.headers.get('content-type'), 'image/png');
    assert.equal(response.headers.get('cache-control'), 'max-age=3600');
    assert.equal(response.headers.get('access-control-allow-origin'), '*');
    assert.deepEqual(new Uint8Array(await response.arrayBuffer()), PNG);

    const missing = await fetch(`${service.url}/storage/v1/object/public/logos/logo-none.png`);
    assert.equal(missing.status, 404);
    assert.equal((await missing.json()).message, 'Object not found');
  });

  test('refused uploads store nothing', async () => {
    const cases = [
      { name: 'anonymous', client: service.client(), object: 'logo-a.png', body: file(PNG, 'image/png'), status: 403 },
      { name: 'not an image', client: admin, object: 'logo-b.png', body: file('<svg onload="alert(1)"/>', 'image/svg+xml'), status: 415 },
      { name: 'text claiming to be an image', client: admin, object: 'logo-c.png', body: file('<script>x</script>', 'image/png'), status: 415 },
      { name: 'another bucket', client: admin, object: 'logo-e.png', body: file(PNG, 'image/png'), status: 404, bucket: 'avatars' },
    ];
    for (const c of cases) {
      const { error } = await c.client.storage.from(c.bucket ?? 'logos').upload(c.object, c.body);
      assert.equal(error?.status, c.status, c.name);
      const read = await fetch(`${service.url}/storage/v1/object/public/logos/${c.object}`);
      assert.equal(read.status, 404, c.name);
    }
  });

  test('an image above 2 MiB is refused', async () => {
    const big = new Uint8Array(2 * 1024 * 1024 + 1);
    big.set(PNG);
    const { error } = await admin.storage.from('logos').upload('logo-big.png', file(big, 'image/png'));
    assert.equal(error?.status, 413);
    assert.equal(error?.message, 'The object exceeded the maximum allowed size');
    const read = await fetch(`${service.url}/storage/v1/object/public/logos/logo-big.png`);
    assert.equal(read.status, 404);
  });

  test('names cannot leave the bucket folder', async () => {
    const session = (await admin.auth.getSession()).data.session;
    for (const name of ['..%2F..%2Flunavera.db', '%2E%2E%2Fsecret.png', '.hidden.png', 'a%2Fb.png', '%00.png']) {
      const response = await fetch(`${service.url}/storage/v1/object/logos/${name}`, {
        method: 'POST',
        headers: { apikey: service.anonKey, authorization: `Bearer ${session.access_token}`, 'content-type': 'image/png' },
        body: PNG,
      });
      assert.equal(response.status, 400, name);
      const read = await fetch(`${service.url}/storage/v1/object/public/logos/${name}`);
      assert.equal(read.status, 404, name);
    }
  });

  test('only an administrator uploads', async () => {
    for (const role of ['waiter', 'cashier']) {
      const client = await service.signIn(role);
      const { error } = await client.storage.from('logos').upload(`logo-${role}.png`, file(PNG, 'image/png'));
      assert.equal(error?.status, 403, role);
      const read = await fetch(`${service.url}/storage/v1/object/public/logos/logo-${role}.png`);
      assert.equal(read.status, 404, role);
    }
  });
});
