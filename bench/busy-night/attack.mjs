// The attacks of one employee, or of anyone who can reach the port, run together against a
// busy night, each from an address of its own so that each meets its own bound (the terminals
// use 127.0.0.1):
// - ten realtime sockets with 100 channels each that send heartbeats and never read, joining
//   again when closed (127.0.0.2);
// - 1,000 idle connections, opened again when the service closes them (127.0.0.3);
// - a read that embeds rows within rows, every 5 s, with one waiter's token (127.0.0.4).
// holdSubscriptions is another run of its own.
import http from 'node:http';
import net from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

const SILENT_FROM = '127.0.0.2';
const IDLE_FROM = '127.0.0.3';
const NESTED_FROM = '127.0.0.4';
const NESTED = '/rest/v1/products?select=id,order_items(id,products(id,order_items(id,products(id,order_items(id)))))';

// An order of 300 items of one product on a table of its own: what the nested read embeds.
export async function prepareAttacks(service, admin, waiter, product) {
  const area = (await admin.from('areas').insert({ name: 'Arka', type: 'Restaurant', sort_order: 9 }).select().single()).data;
  const table = (await admin.from('tables').insert({ area_id: area.id, name: 'X', capacity: 4, type: 'Table', status: 'Empty' }).select().single()).data;
  const items = Array.from({ length: 300 }, () => ({ product_id: product.id, quantity: 1, unit_price: product.price, notes: '' }));
  const { error } = await waiter.rpc('send_order', { p_table_id: table.id, p_source: 'desktop', p_customer_id: null, p_items: items });
  if (error) throw new Error(error.message);
  const order = (await admin.from('orders').select('id').eq('table_id', table.id).single()).data.id;
  const token = (await waiter.auth.getSession()).data.session.access_token;
  return { order, token };
}

function frame(value) {
  const payload = Buffer.from(JSON.stringify(value));
  const n = payload.length;
  const head = n < 126 ? Buffer.from([0x81, 0x80 | n]) : Buffer.from([0x81, 0xfe, n >> 8, n & 0xff]);
  return Buffer.concat([head, Buffer.alloc(4), payload]);
}

export async function startAttacks(service, { token }) {
  const port = Number(new URL(service.url).port);
  const counts = { socketsClosed: 0, idleClosed: 0, nested: {} };
  let running = true;
  const sockets = new Set();

  const connect = (localAddress) => {
    const socket = net.connect({ host: '127.0.0.1', port, localAddress });
    sockets.add(socket);
    socket.on('error', () => {});
    socket.on('close', () => sockets.delete(socket));
    return socket;
  };

  // A socket that joins 100 channels and then never reads; when closed, it comes back. Its
  // heartbeats also find out that the service closed it (a write fails), as it never reads.
  const silent = async () => {
    while (running) {
      const socket = connect(SILENT_FROM);
      socket.write(
        `GET /realtime/v1/websocket?apikey=${service.anonKey}&vsn=1.0.0 HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n` +
          'Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n',
      );
      // Frames only after the upgrade's answer, as a client sends them.
      const upgraded = await new Promise((resolve) => {
        socket.once('data', () => resolve(true));
        socket.once('close', () => resolve(false));
      });
      if (!upgraded) {
        await sleep(1000);
        continue;
      }
      socket.pause();
      for (let c = 0; c < 100; ++c) {
        const config = { postgres_changes: ['order_items', 'orders', 'tables'].map((table) => ({ event: '*', schema: 'public', table })) };
        socket.write(frame([`${c}`, `${c}`, `realtime:silent-${c}`, 'phx_join', { config, access_token: token }]));
      }
      const beat = setInterval(() => socket.write(frame([null, 'hb', 'phoenix', 'heartbeat', {}])), 1000);
      await new Promise((resolve) => socket.on('close', resolve));
      clearInterval(beat);
      if (running) ++counts.socketsClosed;
      await sleep(1000);
    }
  };

  // An idle connection; opened again a second after the service closes it.
  const idle = async () => {
    while (running) {
      const socket = connect(IDLE_FROM);
      socket.resume();
      await new Promise((resolve) => socket.on('close', resolve));
      if (running) ++counts.idleClosed;
      await sleep(1000);
    }
  };

  const nested = async () => {
    while (running) {
      const status = await new Promise((resolve) => {
        const call = http.get(`${service.url}${NESTED}`, { localAddress: NESTED_FROM, agent: false, headers: { apikey: service.anonKey, authorization: `Bearer ${token}` } }, (answer) => {
          answer.resume();
          answer.on('end', () => resolve(answer.statusCode));
        });
        call.on('error', (error) => resolve(error.code));
      });
      counts.nested[status] = (counts.nested[status] ?? 0) + 1;
      await sleep(5000);
    }
  };

  const loops = [...Array.from({ length: 10 }, silent), ...Array.from({ length: 1000 }, idle), nested()];
  return {
    async stop() {
      running = false;
      for (const socket of sockets) socket.destroy();
      await Promise.all(loops);
      const nestedAnswers = Object.entries(counts.nested).map(([status, n]) => `${n} × ${status}`).join(', ');
      return `silent sockets closed by the service ${counts.socketsClosed} times; idle connections closed ${counts.idleClosed} times; nested reads answered ${nestedAnswers}`;
    },
  };
}

// One account's realtime subscriptions up to the service's bounds, in lists of 100 values that
// no row holds (matched against every change all the same): channels of 100 until one is
// refused, then halves until a single one is. The client answers its heartbeats.
export async function holdSubscriptions(client) {
  const values = (from) => Array.from({ length: 100 }, (_, i) => `v${from + i}`).join(',');
  const join = (name, count) =>
    new Promise((resolve) => {
      let channel = client.channel(name);
      for (let b = 0; b < count; ++b) {
        channel = channel.on('postgres_changes', { event: '*', schema: 'public', table: 'order_items', filter: `status=in.(${values(100 * b)})` }, () => {});
      }
      channel.subscribe((status, error) => {
        if (status === 'SUBSCRIBED') resolve({ count, reason: null });
        if (status === 'CHANNEL_ERROR') {
          // a refused channel would try again and again
          client.removeChannel(channel);
          resolve({ count: 0, reason: error?.message ?? status });
        }
      });
    });
  let held = 0;
  let channels = 0;
  let reason = null;
  for (let count = 100; count >= 1; ) {
    const answer = await join(`held-${channels}`, count);
    if (answer.count) {
      held += answer.count;
      ++channels;
    } else {
      reason = answer.reason;
      count = count === 1 ? 0 : Math.floor(count / 2);
    }
  }
  return {
    async stop() {
      await client.removeAllChannels();
      return `the kitchen account held ${held} subscriptions of 100 values in ${channels} channels; the next was refused: ${reason}`;
    },
  };
}
