// Realtime sockets as an attacker or a busy venue uses them: a raw WebSocket speaking the
// channel protocol, so that every frame and its order can be seen. Channels end with their
// session, joins are bounded, and no change of a topic comes before its join reply.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startService } from './harness.mjs';

let service;
let admin;
let area;
before(async () => {
  service = await startService({ staff: true });
  admin = await service.signIn('admin');
  ({ data: area } = await admin.from('areas').insert({ name: 'Teras', type: 'Restaurant', sort_order: 1 }).select().single());
});
after(() => service?.stop());

// One socket: send(frame) and the frames received, in order; until(predicate) waits for one.
async function socket() {
  const ws = new WebSocket(`${service.url.replace(/^http/, 'ws')}/realtime/v1/websocket?apikey=${service.anonKey}&vsn=2.0.0`);
  const frames = [];
  const waiting = new Set();
  ws.addEventListener('message', (event) => {
    frames.push(JSON.parse(event.data));
    for (const w of waiting) w();
  });
  await new Promise((resolve, reject) => {
    ws.addEventListener('open', resolve, { once: true });
    ws.addEventListener('error', reject, { once: true });
  });
  let ref = 0;
  const s = {
    frames,
    send: (frame) => ws.send(JSON.stringify(frame)),
    nextRef: () => String(++ref),
    until: (predicate) =>
      new Promise((resolve) => {
        const check = () => {
          const found = frames.find(predicate);
          if (found) {
            waiting.delete(check);
            resolve(found);
          }
        };
        waiting.add(check);
        check();
      }),
    // A heartbeat's reply follows every frame handed to the socket before it.
    fence: async () => {
      const r = s.nextRef();
      s.send([null, r, 'phoenix', 'heartbeat', {}]);
      await s.until((f) => f[1] === r && f[3] === 'phx_reply');
    },
    join: (topic, token, tables = ['tables']) => {
      const r = s.nextRef();
      const postgres_changes = tables.map((table) => ({ event: '*', schema: 'public', table }));
      s.send([r, r, `realtime:${topic}`, 'phx_join', { config: { postgres_changes }, access_token: token }]);
      return r;
    },
    reply: (r) => s.until((f) => f[1] === r && f[3] === 'phx_reply'),
    close: () => ws.close(),
  };
  return s;
}

const tokenOf = async (client) => (await client.auth.getSession()).data.session.access_token;
let names = 0;
const addTable = () =>
  admin.from('tables').insert({ area_id: area.id, name: `R${++names}`, capacity: 2, type: 'Table', status: 'Empty' });

describe('realtime sessions and limits', () => {
  test('a channel ends when its session signs out, and nothing reaches it after', async () => {
    const bar = await service.signIn('bar');
    const barToken = await tokenOf(bar);
    const s = await socket();
    const ref = s.join('bar-board', barToken);
    assert.equal((await s.reply(ref))[4].status, 'ok');
    assert.equal((await addTable()).error, null);
    await s.until((f) => f[3] === 'postgres_changes');

    assert.equal((await bar.auth.signOut()).error, null);
    const close = await s.until((f) => f[3] === 'phx_close');
    assert.deepEqual([close[0], close[2]], [ref, 'realtime:bar-board']);
    const system = s.frames.find((f) => f[3] === 'system');
    assert.deepEqual([system[4].status, system[4].message], ['error', 'Session ended']);

    const before = s.frames.filter((f) => f[3] === 'postgres_changes').length;
    assert.equal((await addTable()).error, null);
    await s.fence();
    assert.equal(s.frames.filter((f) => f[3] === 'postgres_changes').length, before);
    // nor can its token join again
    const again = await s.reply(s.join('bar-board', barToken));
    assert.deepEqual(again[4], { status: 'error', response: { reason: 'Invalid token' } });
    s.close();
  });

  test('joins over the limits are refused with an error reply', async () => {
    const token = await tokenOf(admin);
    const s = await socket();
    const refs = Array.from({ length: 100 }, (_, i) => s.join(`many-${i}`, token));
    for (const ref of refs) assert.equal((await s.reply(ref))[4].status, 'ok');
    const cases = [
      { topic: 'many-100', tables: ['tables'], reason: 'Too many channels' },
      { topic: 'many-0', tables: Array(101).fill('tables'), reason: 'Too many postgres_changes in one channel' },
    ];
    for (const c of cases) {
      const reply = await s.reply(s.join(c.topic, token, c.tables));
      assert.deepEqual(reply[4], { status: 'error', response: { reason: c.reason } }, c.topic);
    }
    s.close();

    // A burst of rejoins of one topic: the first second's worth pass, then the rate refuses.
    const burst = await socket();
    const answers = await Promise.all(Array.from({ length: 300 }, () => burst.reply(burst.join('burst', token))));
    const reasons = answers.map((a) => a[4].response.reason ?? a[4].status);
    assert.deepEqual(reasons.slice(0, 100), Array(100).fill('ok'));
    assert.ok(reasons.includes('Too many joins per second'));
    burst.close();
  });

  test('no change frame of a topic comes before its join reply', async () => {
    const token = await tokenOf(admin);
    const s = await socket();
    // Writes keep committing while the channels join, one after another.
    let writing = true;
    const writer = (async () => {
      while (writing) assert.equal((await admin.from('tables').update({ capacity: 3 }).eq('area_id', area.id)).error, null);
    })();
    for (let i = 0; i < 40; ++i) {
      await Promise.all([s.reply(s.join(`race-${i}`, token)), addTable()]);
    }
    writing = false;
    await writer;
    await s.fence();
    const replied = new Set();
    for (const [, , topic, event] of s.frames) {
      if (event === 'phx_reply') replied.add(topic);
      if (event === 'postgres_changes') assert.ok(replied.has(topic), `a change of ${topic} came before its reply`);
    }
    // and the changes committed after each join do reach it
    assert.ok(s.frames.some((f) => f[2] === 'realtime:race-39' && f[3] === 'postgres_changes'));
    s.close();
  });
});
