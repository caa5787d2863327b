// One caller, or anyone who can reach the port, cannot stall the service for the venue: each
// attack below runs against its own service, the attacker is refused or closed, and an honest
// read, send and realtime delivery made during the attack still answer within a second.
// Attackers connect from 127.0.0.2 (and .3), the honest terminals from 127.0.0.1.
import assert from 'node:assert/strict';
import { once } from 'node:events';
import { readFile } from 'node:fs/promises';
import http from 'node:http';
import net from 'node:net';
import { performance } from 'node:perf_hooks';
import { describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { Received, startService, within } from './harness.mjs';

const ATTACKER = '127.0.0.2';
const HONEST_MS = 1000;

async function rows(query) {
  const { data, error } = await query;
  assert.equal(error, null, error?.message);
  return data;
}

// A plain HTTP request from the attacker's address: { status, body }.
function request(service, method, path, { token, body } = {}) {
  return new Promise((resolve, reject) => {
    const url = new URL(path, service.url);
    const call = http.request(
      url,
      {
        method,
        localAddress: ATTACKER,
        agent: false,
        headers: { apikey: service.anonKey, authorization: `Bearer ${token ?? service.anonKey}`, 'content-type': 'application/json' },
      },
      (answer) => {
        let text = '';
        answer.setEncoding('utf8');
        answer.on('data', (chunk) => (text += chunk));
        answer.on('end', () => resolve({ status: answer.statusCode, body: text }));
      },
    );
    call.on('error', reject);
    call.end(body === undefined ? undefined : JSON.stringify(body));
  });
}

// A client text frame (masked with a zero key, which the protocol allows).
function wsFrame(value) {
  const payload = Buffer.from(JSON.stringify(value));
  const length = payload.length;
  let head;
  if (length < 126) {
    head = Buffer.from([0x81, 0x80 | length]);
  } else if (length < 65536) {
    head = Buffer.from([0x81, 0x80 | 126, length >> 8, length & 0xff]);
  } else {
    head = Buffer.alloc(10);
    head[0] = 0x81;
    head[1] = 0x80 | 127;
    head.writeBigUInt64BE(BigInt(length), 2);
  }
  return Buffer.concat([head, Buffer.alloc(4), payload]);
}

// A realtime socket with the public key from the attacker's address that reads nothing after
// the upgrade (its unread frames stay in the kernel and then in the service).
async function rawRealtime(service, from = ATTACKER) {
  const { port } = new URL(service.url);
  const socket = net.connect({ host: '127.0.0.1', port: Number(port), localAddress: from });
  socket.on('error', () => {});
  await within(once(socket, 'connect'), 'a connection');
  socket.write(
    `GET /realtime/v1/websocket?apikey=${service.anonKey}&vsn=1.0.0 HTTP/1.1\r\nHost: 127.0.0.1\r\n` +
      'Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n',
  );
  const closed = once(socket, 'close').then(() => {
    throw new Error('closed before the upgrade');
  });
  const [answer] = await within(Promise.race([once(socket, 'data'), closed]), 'the answer to an upgrade');
  assert.match(answer.toString(), /^HTTP\/1\.1 101/);
  socket.pause();
  return socket;
}

// A realtime socket from the attacker's address that reads what the service sends:
// ask(frame) sends a frame and resolves with the payload of its reply.
async function talkingRealtime(service) {
  const socket = await rawRealtime(service);
  const frames = new Received((f) => JSON.stringify(f.slice(1, 4)));
  socket.on('close', () => frames.end('the service closed the socket'));
  let buffer = Buffer.alloc(0);
  let message = [];
  socket.on('data', (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    while (buffer.length >= 2) {
      let length = buffer[1] & 0x7f;
      let offset = 2;
      if (length === 126) [length, offset] = [buffer.length >= 4 ? buffer.readUInt16BE(2) : Infinity, 4];
      if (length === 127) [length, offset] = [buffer.length >= 10 ? Number(buffer.readBigUInt64BE(2)) : Infinity, 10];
      if (buffer.length < offset + length) return;
      const [fin, opcode] = [buffer[0] & 0x80, buffer[0] & 0x0f];
      const part = buffer.subarray(offset, offset + length);
      buffer = buffer.subarray(offset + length);
      // a text message, maybe in fragments; control frames come between them
      if (opcode !== 1 && opcode !== 0) continue;
      message.push(part);
      if (!fin) continue;
      const text = Buffer.concat(message).toString();
      message = [];
      frames.push(JSON.parse(text));
    }
  });
  socket.resume();
  let next = 0;
  return {
    socket,
    ask(topic, event, payload) {
      const ref = String(++next);
      socket.write(wsFrame([ref, ref, topic, event, payload]));
      return frames.until((f) => f[1] === ref && f[3] === 'phx_reply', `the reply to ${event} ${topic}`).then((f) => f[4]);
    },
  };
}

// The reason of a refused join, or 'ok'.
const joinAnswer = (payload) => (payload.status === 'ok' ? 'ok' : payload.response.reason);

// A list of `count` values that no row holds.
const inList = (count, from = 0) => `status=in.(${Array.from({ length: count }, (_, i) => `v${from + i}`).join(',')})`;

// Resolves when the socket has closed (whether reset or ended).
const closed = (socket) => (socket.closed ? Promise.resolve() : new Promise((resolve) => socket.once('close', resolve)));

// Resolves when the service has closed the socket; read what it holds to see its end.
async function closedByService(socket, ms = 20000) {
  socket.resume();
  await within(closed(socket), 'the service to close the socket', ms);
}

// Opens `count` idle connections from the attacker's address, one after another, so that the
// service takes them in this order; `upgrade` makes them realtime sockets with the public key
// (null where the service closed one before the upgrade).
async function idleConnections(service, count, { upgrade, from = ATTACKER }) {
  const sockets = [];
  for (let i = 0; i < count; ++i) {
    if (upgrade) {
      sockets.push(await rawRealtime(service, from).catch(() => null));
    } else {
      const { port } = new URL(service.url);
      const socket = net.connect({ host: '127.0.0.1', port: Number(port), localAddress: from });
      socket.on('error', () => {});
      socket.resume(); // to see the service's end of it
      await within(once(socket, 'connect'), 'a connection');
      sockets.push(socket);
    }
  }
  return sockets;
}

const isOpen = (socket) => socket && !socket.destroyed && !socket.readableEnded;

// Resolves once the service's log has a line that matches.
function logged(service, pattern, what) {
  return within(
    new Promise((resolve) => {
      // after the harness's listener, which adds the chunk to the log
      const check = () => pattern.test(service.log) && (service.process.stderr.off('data', check), resolve());
      service.process.stderr.on('data', check);
      check();
    }),
    what,
  );
}

let honestSends = 0;

// The honest side: a read, a send and the kitchen display's delivery of it, each timed.
async function honestTerminal(venue) {
  const times = {};
  let start = performance.now();
  await rows(venue.admin.from('tables').select('*'));
  times.read = performance.now() - start;
  const note = `honest ${++honestSends}`;
  start = performance.now();
  await rows(
    venue.admin.rpc('send_order', {
      p_table_id: venue.table,
      p_source: 'desktop',
      p_customer_id: null,
      p_items: [{ product_id: venue.product, quantity: 1, unit_price: 10, notes: note }],
    }),
  );
  times.send = performance.now() - start;
  await venue.kitchenInserts.until((change) => change.new.notes === note, `the kitchen display to hear "${note}"`);
  times.delivery = performance.now() - start;
  for (const [what, ms] of Object.entries(times)) assert.ok(ms < HONEST_MS, `honest ${what} took ${Math.round(ms)} ms`);
}

async function startVenue(options) {
  const service = await startService({ staff: true, ...options });
  const admin = await service.signIn('admin');
  const one = async (table, row) => (await rows(admin.from(table).insert(row).select('id').single())).id;
  const area = await one('areas', { name: 'Salon', type: 'Restaurant', sort_order: 1 });
  const category = await one('categories', { name: 'Genel', type: 'General', sort_order: 1 });
  const table = await one('tables', { area_id: area, name: 'M1', capacity: 4, type: 'Table', status: 'Empty' });
  const product = await one('products', {
    category_id: category,
    name: 'Kebap',
    description: '',
    price: 10,
    tax_rate: 10,
    department: 'Kitchen',
    track_stock: false,
    current_stock: 0,
    unit: 'Adet',
  });
  const kitchen = await service.signIn('kitchen');
  const kitchenInserts = new Received((change) => change.new.notes);
  await within(
    new Promise((resolve, reject) =>
      kitchen
        .channel('kitchen')
        .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'order_items' }, (change) => kitchenInserts.push(change))
        .subscribe((status, error) => {
          if (status === 'SUBSCRIBED') return resolve();
          kitchenInserts.end(`the kitchen's channel: ${status}`);
          if (status !== 'CLOSED') reject(error ?? new Error(status));
        }),
    ),
    "the kitchen display's join",
  );
  const waiter = await service.signIn('waiter');
  const waiterToken = (await waiter.auth.getSession()).data.session.access_token;
  return {
    service,
    admin,
    area,
    table,
    product,
    waiter,
    waiterToken,
    kitchenInserts,
    stop: async () => {
      await kitchen.realtime.disconnect();
      await service.stop();
    },
  };
}

const NESTED = 'products?select=id,order_items(id,products(id,order_items(id,products(id,order_items(id)))))';

const attacks = [
  {
    name: 'a read that embeds rows within rows, four at once from one waiter, is stopped',
    async begin(venue) {
      const items = Array.from({ length: 300 }, () => ({ product_id: venue.product, quantity: 1, unit_price: 10, notes: '' }));
      const other = await rows(
        venue.admin.from('tables').insert({ area_id: venue.area, name: 'M2', capacity: 4, type: 'Table', status: 'Empty' }).select('id').single(),
      );
      await rows(venue.waiter.rpc('send_order', { p_table_id: other.id, p_source: 'desktop', p_customer_id: null, p_items: items }));
      let running = true;
      const answers = [];
      let answered;
      const first = new Promise((resolve) => (answered = resolve));
      const loops = Array.from({ length: 4 }, async () => {
        while (running) {
          answers.push(await request(venue.service, 'GET', `/rest/v1/${NESTED}`, { token: venue.waiterToken }));
          answered();
        }
      });
      // the honest terminal comes once the service has been through one of them, as the next go
      // in (one may take the whole time bound, 8 s)
      await within(first, 'the first answer to a nested read', 20000);
      return async () => {
        running = false;
        await Promise.all(loops);
        assert.ok(answers.length >= 4);
        for (const { status, body } of answers) {
          assert.equal(status, 500);
          // over the time bound, or over the bytes bound, whichever comes first here
          assert.match(JSON.parse(body).code, /^(57014|54000)$/, body);
        }
      };
    },
  },
  {
    name: 'realtime sockets with 100 channels that send heartbeats and never read are closed',
    async begin(venue) {
      const sockets = [];
      for (let s = 0; s < 3; ++s) {
        const socket = await rawRealtime(venue.service);
        for (let c = 0; c < 100; ++c) {
          socket.write(
            wsFrame([`${c}`, `${c}`, `realtime:flood-${c}`, 'phx_join', {
              config: { postgres_changes: [{ event: '*', schema: 'public', table: 'products' }] },
              access_token: venue.waiterToken,
            }]),
          );
        }
        sockets.push(socket);
      }
      const beat = setInterval(() => {
        for (const socket of sockets) if (!socket.destroyed) socket.write(wsFrame([null, 'hb', 'phoenix', 'heartbeat', {}]));
      }, 200);
      // Each change of a 10 kB row is a frame on each of the 100 channels of each socket.
      const long = 'x'.repeat(10000);
      let written;
      const first = new Promise((resolve) => (written = resolve));
      const flood = (async () => {
        for (let i = 0; i < 40; ++i) {
          await rows(venue.admin.from('products').update({ description: `${i}${long}` }).eq('id', venue.product).select('id'));
          written();
        }
      })();
      // the honest terminal comes once the first change is on its way to the sockets
      await within(first, "the flood's first write");
      return async () => {
        await flood;
        clearInterval(beat);
        for (const socket of sockets) await closedByService(socket);
      };
    },
  },
  {
    name: "a kitchen account's realtime subscriptions are bounded and cannot slow the venue's sends",
    async begin(venue) {
      const kitchen = await venue.service.signIn('kitchen');
      const token = (await kitchen.auth.getSession()).data.session.access_token;
      const cashier = await venue.service.signIn('cashier');
      const lines = (count) => Array.from({ length: count }, () => ({ product_id: venue.product, quantity: 1, unit_price: 10, notes: '' }));
      // the middle of three rounds of a waiter's 50-item send and a cashier's one-item send
      const sendTimes = async () => {
        const times = { waiter: [], cashier: [] };
        for (let round = 0; round < 3; ++round) {
          for (const [who, client, count] of [['waiter', venue.waiter, 50], ['cashier', cashier, 1]]) {
            const start = performance.now();
            await rows(client.rpc('send_order', { p_table_id: venue.table, p_source: 'desktop', p_customer_id: null, p_items: lines(count) }));
            times[who].push(performance.now() - start);
          }
        }
        return Object.fromEntries(Object.entries(times).map(([who, list]) => [who, list.sort((a, b) => a - b)[1]]));
      };
      const clean = await sendTimes();

      const sockets = await Promise.all(Array.from({ length: 4 }, () => talkingRealtime(venue.service)));
      const join = (socket, topic, filters) =>
        socket
          .ask(`realtime:${topic}`, 'phx_join', {
            config: { postgres_changes: filters.map((filter) => ({ event: '*', schema: 'public', table: 'order_items', filter })) },
            access_token: token,
          })
          .then(joinAnswer);
      // oversized joins are refused by name, on every socket, and each socket stays open
      for (const [i, socket] of sockets.entries()) {
        assert.equal(await join(socket, `huge-${i}`, [inList(25000)]), 'Filter too long (at most 4096 bytes)');
        assert.equal(await join(socket, `long-${i}`, [inList(101)]), 'Too many values in one in() filter (at most 100)');
        assert.equal((await socket.ask('phoenix', 'heartbeat', {})).status, 'ok');
      }
      // within the bounds: 100-value lists up to the account's bound (its display holds one)
      let held = 1;
      for (let c = 0; held < 1000; ++c) {
        const count = Math.min(100, 1000 - held);
        const filters = Array.from({ length: count }, (_, b) => inList(100, 100 * b + c));
        assert.equal(await join(sockets[c % 4], `bounded-${c}`, filters), 'ok');
        held += count;
      }
      assert.equal(await join(sockets[0], 'one-more', [inList(100)]), 'Too many postgres_changes for one user (at most 1000)');

      const attacked = await sendTimes();
      for (const who of ['waiter', 'cashier']) {
        const near = 3 * clean[who] + 100;
        assert.ok(attacked[who] < Math.min(near, HONEST_MS), `the ${who}'s send took ${Math.round(attacked[who])} ms, ${Math.round(clean[who])} ms clean`);
      }
      return async () => {
        for (const { socket } of sockets) {
          assert.equal(socket.destroyed, false);
          socket.destroy();
        }
      };
    },
  },
  {
    name: 'idle connections over the cap of one address are closed at once',
    serveArgs: ['--max-connections', '80', '--max-connections-per-address', '20'],
    async begin(venue) {
      const plain = await idleConnections(venue.service, 30, { upgrade: false });
      // The service takes them in order and closes the last ten at once. Had it closed one of
      // the first twenty, that one's end would have come before theirs.
      await within(Promise.all(plain.slice(20).map(closed)), 'the service to close the ten over the cap');
      assert.equal(plain.filter(isOpen).length, 20);
      for (const socket of plain) socket.destroy();
      // from another address, so that the count does not wait for the plain ones to go; each
      // upgrade is answered or closed before the next connects
      const realtime = await idleConnections(venue.service, 30, { upgrade: true, from: '127.0.0.3' });
      assert.equal(realtime.filter(isOpen).length, 20);
      return async () => {
        for (const socket of realtime) socket?.destroy();
      };
    },
  },
  {
    name: 'out of open files, the service waits for them instead of spinning, and says so once',
    // soft and hard limit alike, and caps above them, so that the files do run out
    wrap: ['prlimit', '--nofile=160', '--'],
    serveArgs: ['--max-connections', '1000', '--max-connections-per-address', '1000'],
    async begin(venue) {
      const sockets = await idleConnections(venue.service, 200, { upgrade: false });
      await logged(venue.service, /^accept: .*Too many open files/m, 'the service to run out of open files');
      // The attack's length, not a wait: time for an accept loop that spun to say so again.
      await sleep(2000);
      for (const socket of sockets) socket.destroy();
      // the service takes connections again
      await within(request(venue.service, 'GET', '/rest/v1/'), 'an answer after the attack');
      return async () => {
        const lines = venue.service.log.split('\n').filter((line) => line.startsWith('accept:'));
        assert.ok(lines.length >= 1 && lines.length <= 2, `${lines.length} accept lines`);
        assert.match(lines[0], /Too many open files/);
      };
    },
  },
  {
    name: 'wrong passwords for the cashier from one address do not lock the cashier out elsewhere',
    async begin(venue) {
      const cashier = venue.service.accounts.cashier;
      const signIn = (password) => request(venue.service, 'POST', '/auth/v1/token?grant_type=password', { body: { email: cashier.email, password } });
      for (let i = 0; i < 10; ++i) assert.equal((await signIn('wrong-password')).status, 400);
      return async () => {
        assert.equal((await signIn(cashier.password)).status, 429);
        await venue.service.signIn('cashier');
      };
    },
  },
];

describe('the service under abuse', () => {
  for (const attack of attacks) {
    test(attack.name, async () => {
      const venue = await startVenue({ serveArgs: attack.serveArgs, wrap: attack.wrap });
      try {
        const refused = await attack.begin(venue);
        await honestTerminal(venue);
        await refused();
        await honestTerminal(venue);
      } finally {
        await venue.stop();
      }
    });
  }

  test('the service raises its open-file limit to the hard limit', async () => {
    const service = await startService({ wrap: ['prlimit', '--nofile=256:2048', '--'] });
    try {
      const limits = await readFile(`/proc/${service.process.pid}/limits`, 'utf8');
      assert.match(limits, /Max open files\s+2048\s+2048/);
    } finally {
      await service.stop();
    }
  });
});
