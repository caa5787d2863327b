// Realtime sockets as an attacker or a busy venue uses them: a raw WebSocket speaking the
// channel protocol, so that every frame and its order can be seen. Channels end with their
// session, joins are bounded, and no change of a topic comes before its join reply.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { Received, startService, within } from './harness.mjs';

let service;
let admin;
let area;
before(async () => {
  service = await startService({ staff: true });
  admin = await service.signIn('admin');
  ({ data: area } = await admin.from('areas').insert({ name: 'Teras', type: 'Restaurant', sort_order: 1 }).select().single());
});
after(() => service?.stop());

// One socket: send(frame) and the frames it received, in order (Received: until() waits for
// one, with a deadline, and fails at once when the socket closes).
async function socket() {
  const ws = new WebSocket(`${service.url.replace(/^http/, 'ws')}/realtime/v1/websocket?apikey=${service.anonKey}&vsn=2.0.0`);
  const frames = new Received((f) => JSON.stringify(f.slice(1, 4)));
  ws.addEventListener('message', (event) => frames.push(JSON.parse(event.data)));
  ws.addEventListener('close', (event) => frames.end(`the socket closed (${event.code} ${event.reason})`));
  await within(
    new Promise((resolve, reject) => {
      ws.addEventListener('open', resolve, { once: true });
      ws.addEventListener('error', reject, { once: true });
    }),
    'the socket to open',
  );
  let ref = 0;
  const s = {
    frames,
    send: (frame) => ws.send(JSON.stringify(frame)),
    nextRef: () => String(++ref),
    join: (topic, token, tables = ['tables']) => {
      const r = s.nextRef();
      const postgres_changes = tables.map((table) => ({ event: '*', schema: 'public', table }));
      s.send([r, r, `realtime:${topic}`, 'phx_join', { config: { postgres_changes }, access_token: token }]);
      return r;
    },
    reply: (r) => frames.until((f) => f[1] === r && f[3] === 'phx_reply', `the reply to ${r}`),
    // the first change of the topic that matches
    change: (topic, matches, what) =>
      frames.until((f) => f[2] === `realtime:${topic}` && f[3] === 'postgres_changes' && matches(f[4].data.record), what),
    close: () => ws.close(),
  };
  return s;
}

const tokenOf = async (client) => (await client.auth.getSession()).data.session.access_token;
const changesOf = (s, topic) => s.frames.items.filter((f) => f[2] === `realtime:${topic}` && f[3] === 'postgres_changes').length;
let names = 0;
// Adds a row to the area; resolves with its name once written.
async function addTable() {
  const name = `R${++names}`;
  const { error } = await admin.from('tables').insert({ area_id: area.id, name, capacity: 2, type: 'Table', status: 'Empty' });
  assert.equal(error, null);
  return name;
}

describe('realtime sessions and limits', () => {
  test('a channel ends when its session signs out, and nothing reaches it after', async () => {
    const bar = await service.signIn('bar');
    const barToken = await tokenOf(bar);
    const s = await socket();
    const ref = s.join('bar-board', barToken);
    assert.equal((await s.reply(ref))[4].status, 'ok');
    const first = await addTable();
    await s.change('bar-board', (row) => row.name === first, `${first} on bar-board`);

    assert.equal((await bar.auth.signOut()).error, null);
    const close = await s.frames.until((f) => f[3] === 'phx_close', 'the close of bar-board');
    assert.deepEqual([close[0], close[2]], [ref, 'realtime:bar-board']);
    const system = s.frames.items.find((f) => f[3] === 'system');
    assert.deepEqual([system[4].status, system[4].message], ['error', 'Session ended']);

    // A row written after it, then a later row seen on another channel of the same socket:
    // anything the first sent bar-board would have come before.
    assert.equal((await s.reply(s.join('watch', await tokenOf(admin))))[4].status, 'ok');
    const before = changesOf(s, 'bar-board');
    await addTable();
    const sentinel = await addTable();
    await s.change('watch', (row) => row.name === sentinel, `${sentinel} on watch`);
    assert.equal(changesOf(s, 'bar-board'), before);
    // nor can its token join again
    const again = await s.reply(s.join('bar-board', barToken));
    assert.deepEqual(again[4], { status: 'error', response: { reason: 'Invalid token' } });
    s.close();
  });

  test('joins over the limits are refused with an error reply', async () => {
    const token = await tokenOf(admin);
    const refused = (reason) => ({ status: 'error', response: { reason } });
    // Each refusal on a socket of its own, where only its limit can apply. A socket may join
    // a second's worth (100) at once, and the count of channels is checked before the rate.
    const full = await socket();
    const refs = Array.from({ length: 100 }, (_, i) => full.join(`many-${i}`, token));
    for (const ref of refs) assert.equal((await full.reply(ref))[4].status, 'ok');
    assert.deepEqual((await full.reply(full.join('many-100', token)))[4], refused('Too many channels'));
    full.close();

    const wide = await socket();
    const tooMany = await wide.reply(wide.join('wide', token, Array(101).fill('tables')));
    assert.deepEqual(tooMany[4], refused('Too many postgres_changes in one channel'));
    wide.close();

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
    // One row changes over and over while the channels join, one after another. Each change
    // waits until it has reached the socket, so that the socket never falls behind.
    const { data: row, error } = await admin
      .from('tables')
      .insert({ area_id: area.id, name: 'Race 0', capacity: 2, type: 'Table', status: 'Empty' })
      .select()
      .single();
    assert.equal(error, null);
    assert.equal((await s.reply(s.join('pace', token)))[4].status, 'ok');
    let joining = true;
    const writer = async () => {
      for (let n = 1; joining; ++n) {
        assert.equal((await admin.from('tables').update({ name: `Race ${n}` }).eq('id', row.id)).error, null);
        await s.change('pace', (r) => r.name === `Race ${n}`, `Race ${n} on pace`);
      }
    };
    const joins = async () => {
      try {
        for (let i = 0; i < 40; ++i) await Promise.all([s.reply(s.join(`race-${i}`, token)), addTable()]);
      } finally {
        joining = false;
      }
    };
    await Promise.all([writer(), joins()]);
    const replied = new Set();
    for (const [, , topic, event] of s.frames.items) {
      if (event === 'phx_reply') replied.add(topic);
      if (event === 'postgres_changes') assert.ok(replied.has(topic), `a change of ${topic} came before its reply`);
    }
    // and a change committed after the joins reaches every channel
    const last = await addTable();
    for (let i = 0; i < 40; ++i) await s.change(`race-${i}`, (r) => r.name === last, `${last} on race-${i}`);
    s.close();
  });
});
