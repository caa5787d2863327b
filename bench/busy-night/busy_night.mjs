// A busy night against one local service, through the unmodified hosted-service client:
// waiter terminals each sending an order of 1–6 items every 2 s on their own tables, two kitchen
// and two bar displays and the dashboard reading their boards on the events of their channels,
// four cashiers closing bills as they come. Each size runs on a fresh service. Before the load,
// the sign-in cost of unknown and known accounts is measured side by side. With --attack each
// size runs twice, clean and then under attack (see attack.mjs), to compare the two; with
// --subscriptions likewise, the second time with the kitchen account holding as many realtime
// subscriptions as the service allows it.
//   node --experimental-websocket busy_night.mjs [--seconds 300] [--terminals 10,40,80] [--settle 30]
//                                                [--attack] [--subscriptions]
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import { setTimeout as sleep } from 'node:timers/promises';
import { Received, startService } from '../../service/tests/harness.mjs';
import { holdSubscriptions, prepareAttacks, startAttacks } from './attack.mjs';

const argument = (name, fallback) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const seconds = Number(argument('seconds', 300));
const sizes = argument('terminals', '10,40,80').split(',').map(Number);
// After the load: this long with the dashboard reading over and over and nothing written, to
// tell memory that grows with the day's rows from memory that grows with the work done.
const settleSeconds = Number(argument('settle', 30));
const attacked = process.argv.includes('--attack');
const subscribed = process.argv.includes('--subscriptions');

const SEND_EVERY_MS = 2000;
const TABLES_PER_TERMINAL = 4;
const CASHIERS = 4;
const WAITER_ACCOUNTS = 8;
// A cashier takes a bill once it has been open this long, as a guest asks for it: the waiter's
// next send to that table is seconds away.
const BILL_AFTER_MS = 1000;
// The close's refusal of a bill that changed after it was read (the system's own text).
const BILL_CHANGED = 'Adisyon değişti';

const kitchenSelect = '*, products(name), orders(tables(name, areas(name)), waiter:profiles(full_name))';
const boardSelect = '*, tables(name, status, areas(name)), waiter:profiles(full_name)';

function percentile(values, p) {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.round(p * (sorted.length - 1)))];
}
const ms = (v) => (Number.isNaN(v) ? '   -' : v.toFixed(1).padStart(7));
const figures = (values) => `p50 ${ms(percentile(values, 0.5))} ms   p99 ${ms(percentile(values, 0.99))} ms   (${values.length})`;

function residentKiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
}

const random = (n) => Math.floor(Math.random() * n);

// A timestamp as milliseconds since 1970, with the fraction of a millisecond it holds.
function instant(timestamp) {
  const fraction = /\.(\d+)/.exec(timestamp)?.[1] ?? '0';
  return Date.parse(timestamp.replace(/\.\d+/, '')) + Number(`0.${fraction}`) * 1000;
}

async function must(query) {
  const { data, error } = await query;
  if (error) throw new Error(error.message);
  return data;
}

// Every call's time; failures are counted by their message.
class Timings {
  constructor() {
    this.times = {};
    this.errors = {};
    this.lastError = null;
  }
  async time(name, call) {
    this.lastError = null;
    const start = performance.now();
    try {
      const answer = await call();
      if (answer?.error) throw new Error(`${answer.error.code ?? ''} ${answer.error.message}`.trim());
      (this.times[name] ??= []).push(performance.now() - start);
      return answer;
    } catch (error) {
      const key = `${name}: ${error.message}`;
      this.errors[key] = (this.errors[key] ?? 0) + 1;
      this.lastError = key;
      return null;
    }
  }
}

// A board that reads again on the events of its channel: one read at a time, and events that
// arrive during a read start one more read after it, so no event goes unread.
function board(read) {
  let running = null;
  let again = false;
  const refresh = () => {
    if (running) {
      again = true;
      return running;
    }
    running = (async () => {
      do {
        again = false;
        await read();
      } while (again);
      running = null;
    })();
    return running;
  };
  return refresh;
}

// A channel as the screens hold it; every event is kept for the delivery check (Received: the
// channel's error or close ends it).
async function listen(client, name, tables, onEvent) {
  const events = new Received((e) => `${e.table} ${e.type} ${e.id}`);
  let channel = client.channel(name);
  for (const table of tables) {
    channel = channel.on('postgres_changes', { event: '*', schema: 'public', table }, (change) => {
      const row = change.eventType === 'DELETE' ? change.old : change.new;
      const at = instant(change.commit_timestamp);
      // from the commit to this listener
      const delay = performance.timeOrigin + performance.now() - at;
      events.push({ table: change.table, type: change.eventType, id: row.id, at, delay, row });
      onEvent?.(change);
    });
  }
  await new Promise((resolve, reject) =>
    channel.subscribe((status, error) => {
      if (status === 'SUBSCRIBED') return resolve();
      events.end(`channel ${name}: ${status}`);
      if (status !== 'CLOSED') reject(error ?? new Error(status));
    }),
  );
  return events;
}

async function setUp(admin, terminals) {
  const area = await must(admin.from('areas').insert({ name: 'Salon', type: 'Restaurant', sort_order: 1 }).select().single());
  const tables = await must(
    admin
      .from('tables')
      .insert(
        Array.from({ length: terminals * TABLES_PER_TERMINAL }, (_, i) => ({
          area_id: area.id,
          name: `M${i + 1}`,
          capacity: 4,
          type: 'Table',
          status: 'Empty',
        })),
      )
      .select(),
  );
  const products = [];
  for (const [type, department] of [
    ['Kitchen', 'Kitchen'],
    ['Bar', 'Bar'],
  ]) {
    const category = await must(admin.from('categories').insert({ name: department, type, sort_order: 1 }).select().single());
    const rows = Array.from({ length: 12 }, (_, i) => ({
      category_id: category.id,
      name: `${department} ${i + 1}`,
      description: '',
      price: 40 + 15 * i,
      tax_rate: 10,
      department,
      // some are counted, with stock for far more than a night
      track_stock: i % 3 === 0,
      current_stock: i % 3 === 0 ? 1e7 : null,
      unit: 'Adet',
    }));
    products.push(...(await must(admin.from('products').insert(rows).select())));
  }
  return { tables, products };
}

// Unknown e-mails, wrong passwords of known accounts and right ones, interleaved. The failed
// sign-ins of one e-mail are limited, so the wrong passwords go round several accounts.
async function signInCosts(service, probes, rounds) {
  const post = async (email, password) => {
    const start = performance.now();
    const answer = await fetch(`${service.url}/auth/v1/token?grant_type=password`, {
      method: 'POST',
      headers: { apikey: service.anonKey, 'content-type': 'application/json' },
      body: JSON.stringify({ email, password }),
    });
    await answer.arrayBuffer();
    return { ms: performance.now() - start, status: answer.status };
  };
  const costs = { unknown: [], wrong: [], right: [] };
  const statuses = new Set();
  for (let i = 0; i < rounds; ++i) {
    const probe = probes[i % probes.length];
    for (const [kind, email, password] of [
      ['unknown', `nobody-${i}@venue.invalid`, 'guess-password-1'],
      ['wrong', probe.email, 'guess-password-1'],
      ['right', probe.email, probe.password],
    ]) {
      const { ms: took, status } = await post(email, password);
      costs[kind].push(took);
      statuses.add(`${kind} ${status}`);
    }
  }
  return { costs, statuses: [...statuses].sort() };
}

// Rows compared field by field, whatever the order of their keys.
const canonical = (row) => JSON.stringify(Object.keys(row).sort().map((k) => [k, row[k]]));

// Each listener's events, replayed on the rows stored when it subscribed, must end in the rows
// stored at the end; listeners of the same table must have received the same events in the same
// order, in commit order.
function checkDelivery(listeners, initial, stored) {
  const faults = [];
  const sequences = {};
  for (const { name, events: received } of listeners) {
    const events = received.items;
    for (let i = 1; i < events.length; ++i) {
      if (events[i].at < events[i - 1].at) faults.push(`${name}: event ${i} out of commit order`);
    }
    const byTable = {};
    for (const e of events) (byTable[e.table] ??= []).push(e);
    for (const [table, list] of Object.entries(byTable)) {
      const sequence = list.map((e) => `${e.type} ${e.id}`).join('\n');
      sequences[table] ??= { name, sequence, count: list.length };
      if (sequences[table].sequence !== sequence) {
        faults.push(`${name}: ${table} events (${list.length}) differ from ${sequences[table].name}'s (${sequences[table].count})`);
      }
      const last = new Map((initial[table] ?? []).map((row) => [row.id, row]));
      for (const e of list) {
        if (e.type === 'INSERT' && last.has(e.id)) faults.push(`${name}: ${table} ${e.id} inserted twice`);
        if (e.type !== 'INSERT' && !last.has(e.id)) faults.push(`${name}: ${table} ${e.id} changed before its insert`);
        last.set(e.id, e.row);
      }
      const rows = stored[table];
      if (last.size !== rows.length) faults.push(`${name}: ${table} has ${last.size} rows from events, ${rows.length} stored`);
      for (const row of rows) {
        const seen = last.get(row.id);
        if (!seen) faults.push(`${name}: ${table} ${row.id} never arrived`);
        else if (canonical(seen) !== canonical(row)) faults.push(`${name}: ${table} ${row.id} ends unlike the stored row`);
      }
    }
  }
  const counts = Object.fromEntries(Object.entries(sequences).map(([table, s]) => [table, s.count]));
  return { faults, counts };
}

// underAttack: null, 'attack' or 'subscriptions'
async function night(terminals, underAttack) {
  const accounts = [
    { email: 'admin@venue.invalid', password: 'admin-password-1', role: 'admin', name: 'Yönetici' },
    { email: 'kitchen@venue.invalid', password: 'kitchen-password-1', role: 'kitchen', name: 'Mutfak' },
    { email: 'bar@venue.invalid', password: 'bar-password-1', role: 'bar', name: 'Bar' },
    ...Array.from({ length: CASHIERS }, (_, i) => ({ email: `cashier${i}@venue.invalid`, password: `cashier-password-${i}`, role: 'cashier', name: `Kasa ${i + 1}` })),
    ...Array.from({ length: WAITER_ACCOUNTS }, (_, i) => ({ email: `waiter${i}@venue.invalid`, password: `waiter-password-${i}`, role: 'waiter', name: `Garson ${i + 1}` })),
  ];
  // The screens page through every row of a read; one read of all of them stands for that here.
  const service = await startService({ accounts, serveArgs: ['--max-rows', '100000000'] });
  const clients = [];
  const signIn = async (account) => {
    const client = await service.signIn(account.email, account.password);
    clients.push(client);
    return client;
  };
  try {
    const waiters = accounts.filter((a) => a.role === 'waiter');
    const signInFigures = terminals === sizes[0] ? await signInCosts(service, waiters, 16) : null;

    const admin = await signIn(accounts[0]);
    const { tables, products } = await setUp(admin, terminals);
    // The attack's own order (items to embed) is made before anyone listens and left out of the
    // delivery check; nobody closes it.
    const attackPlan = underAttack === 'attack' ? await prepareAttacks(service, admin, await signIn(waiters[0]), products[0]) : null;
    const timings = new Timings();
    const initial = { tables: await must(admin.from('tables').select('*')) };
    const reads = { events: 0, billChanged: 0 };

    // displays: the department's open items, on every change of order_items
    const listeners = [];
    for (const [account, department] of [
      [accounts[1], 'Kitchen'],
      [accounts[1], 'Kitchen'],
      [accounts[2], 'Bar'],
      [accounts[2], 'Bar'],
    ]) {
      const client = await signIn(account);
      const read = board(() =>
        timings.time('board read (display)', () =>
          client
            .from('order_items')
            .select(kitchenSelect)
            .eq('department', department)
            .in('status', ['Pending', 'Preparing', 'Ready'])
            .order('created_at', { ascending: true }),
        ),
      );
      const events = await listen(client, 'public:order_items', ['order_items'], () => (++reads.events, read()));
      listeners.push({ name: `${department} display ${listeners.length + 1}`, events, client, lastOfSend: 'order_items' });
    }

    // the dashboard: its five reads, on every change of its four tables
    let dashboardRead;
    let settling = false;
    {
      const client = await signIn(accounts[0]);
      const start = '2000-01-01T00:00:00+00:00';
      const read = board(() =>
        timings.time(settling ? 'dashboard, no writes' : 'board read (dashboard)', async () => {
          await must(client.from('end_of_day_reports').select('business_day_end').order('business_day_end', { ascending: false }).limit(1).maybeSingle());
          await must(client.from('orders').select('id, total_amount, status, created_at, waiter:profiles(full_name)').gte('created_at', start));
          await must(client.from('payments').select('amount, method, created_at').gte('created_at', start));
          await must(client.from('order_items').select('id, quantity, product_id, status, products(name), created_at').gte('created_at', start));
          return client.from('tables').select('*', { count: 'exact', head: true }).eq('status', 'WaitingForBill');
        }),
      );
      dashboardRead = read;
      const events = await listen(client, 'dashboard-realtime', ['orders', 'order_items', 'payments', 'tables'], () => (++reads.events, read()));
      listeners.push({ name: 'dashboard', events, client, lastOfSend: 'order_items' });
    }

    // cashiers: the open bills on every change of orders; each takes a bill no other has taken
    const taken = new Set(attackPlan ? [attackPlan.order] : []);
    let running = true;
    const cashierLoops = [];
    for (let i = 0; i < CASHIERS; ++i) {
      const client = await signIn(accounts[3 + i]);
      let open = [];
      let wake = () => {};
      const read = board(async () => {
        const answer = await timings.time('board read (cashier)', () =>
          client.from('orders').select(boardSelect).eq('status', 'Open').order('created_at', { ascending: false }),
        );
        if (answer) open = answer.data;
        wake();
      });
      const events = await listen(client, 'public:orders:cashier', ['orders'], () => (++reads.events, read()));
      listeners.push({ name: `cashier ${i + 1}`, events, client, lastOfSend: 'orders' });
      await read();
      cashierLoops.push(
        (async () => {
          while (running) {
            const due = Date.now() - BILL_AFTER_MS;
            const order = open.find((o) => !taken.has(o.id) && Date.parse(o.created_at) <= due);
            if (!order) {
              await Promise.race([new Promise((resolve) => (wake = resolve)), sleep(200)]);
              continue;
            }
            taken.add(order.id);
            // A send to the table between the read and the close is refused as a changed bill;
            // the screen then reads the bill again, and so does the cashier here, once.
            for (let attempt = 0; attempt < 2; ++attempt) {
              const items = await timings.time('checkout read', () =>
                client.from('order_items').select('*, products(name, track_stock)').eq('order_id', order.id),
              );
              if (!items) break;
              const total = items.data.reduce((sum, item) => sum + item.total_price, 0);
              const closed = await timings.time('close_order', () =>
                client.rpc('close_order', {
                  p_order_id: order.id,
                  p_discount_percent: 0,
                  p_service_charge_percent: 0,
                  p_payments: [{ method: ['Cash', 'CreditCard', 'Transfer'][random(3)], amount: Math.round(total * 100) / 100 }],
                  p_item_ids: items.data.map((item) => item.id),
                }),
              );
              if (closed || attempt > 0 || !timings.lastError.includes(BILL_CHANGED)) break;
              // not an error: counted apart
              if (--timings.errors[timings.lastError] === 0) delete timings.errors[timings.lastError];
              ++reads.billChanged;
            }
          }
        })(),
      );
    }

    // waiter terminals: every 2 s an order of 1–6 items on the next of their own tables
    const terminalClients = [];
    for (let t = 0; t < terminals; ++t) terminalClients.push(await signIn(waiters[t % waiters.length]));
    const memory = [residentKiB(service.process.pid)];
    const sampler = setInterval(() => memory.push(residentKiB(service.process.pid)), 10000);
    const attacks = attackPlan ? await startAttacks(service, attackPlan) : null;
    const held = underAttack === 'subscriptions' ? await holdSubscriptions(await signIn(accounts[1])) : null;
    const until = Date.now() + seconds * 1000;
    let sends = 0;
    const terminalLoops = terminalClients.map(async (client, t) => {
      const own = tables.slice(t * TABLES_PER_TERMINAL, (t + 1) * TABLES_PER_TERMINAL);
      await sleep(random(SEND_EVERY_MS));
      for (let round = 0; Date.now() < until; ++round) {
        const next = Date.now() + SEND_EVERY_MS;
        const lines = Array.from({ length: 1 + random(6) }, () => {
          const product = products[random(products.length)];
          return { product_id: product.id, quantity: 1 + random(3), unit_price: product.price, notes: '' };
        });
        await timings.time('send_order', () =>
          client.rpc('send_order', { p_table_id: own[round % own.length].id, p_source: 'desktop', p_customer_id: null, p_items: lines }),
        );
        ++sends;
        await sleep(Math.max(0, next - Date.now()));
      }
    });
    await Promise.all(terminalLoops);
    running = false;
    await Promise.all(cashierLoops);
    const attackFigures = attacks ? await attacks.stop() : held ? await held.stop() : null;
    clearInterval(sampler);
    memory.push(residentKiB(service.process.pid));
    settling = true;
    const settleUntil = Date.now() + settleSeconds * 1000;
    while (Date.now() < settleUntil) await dashboardRead();
    const settled = residentKiB(service.process.pid);

    // The last events: one more send, on a table of its own, after every other write. A socket's
    // changes come in commit order, so once each listener has the last change of it that it
    // reads (lastOfSend), every earlier change has arrived too.
    const lastTable = await must(admin.from('tables').insert({ area_id: tables[0].area_id, name: 'Son', capacity: 4, type: 'Table', status: 'Empty' }).select().single());
    const lastOrder = await must(
      terminalClients[0].rpc('send_order', {
        p_table_id: lastTable.id,
        p_source: 'desktop',
        p_customer_id: null,
        p_items: [{ product_id: products[0].id, quantity: 1, unit_price: products[0].price, notes: '' }],
      }),
    );
    for (const { name, events, lastOfSend } of listeners) {
      const ofLast = (e) => e.table === lastOfSend && (e.table === 'orders' ? e.id : e.row.order_id) === lastOrder;
      await events.until(ofLast, `the last send's ${lastOfSend} change on ${name}`, 60000);
    }
    const attackOrder = attackPlan?.order ?? '';
    const stored = {
      orders: await must(admin.from('orders').select('*').neq('id', attackOrder)),
      order_items: await must(admin.from('order_items').select('*').neq('order_id', attackOrder)),
      payments: await must(admin.from('payments').select('*')),
      tables: await must(admin.from('tables').select('*')),
    };
    const delivery = checkDelivery(listeners, initial, stored);
    return { terminals, underAttack, attackFigures, sends, timings, reads, memory, settled, delivery, signInFigures, stored, listeners };
  } finally {
    for (const client of clients) await client.realtime.disconnect();
    await service.stop();
  }
}

function report(r) {
  const condition = { attack: ' under attack', subscriptions: ' with the kitchen holding every subscription it may' }[r.underAttack] ?? '';
  console.log(`\n${r.terminals} terminals${condition}, ${seconds} s: ${r.sends} sends, ${r.stored.orders.length} orders, ${r.stored.order_items.length} items, ${r.stored.payments.length} payments`);
  for (const name of ['send_order', 'close_order', 'checkout read', 'board read (display)', 'board read (cashier)', 'board read (dashboard)', 'dashboard, no writes']) {
    console.log(`  ${name.padEnd(24)} ${figures(r.timings.times[name] ?? [])}`);
  }
  const errors = Object.entries(r.timings.errors);
  console.log(`  errors                   ${errors.reduce((n, [, c]) => n + c, 0)} (goal 0)`);
  console.log(`  bills read again         ${r.reads.billChanged} (a send came between the cashier's read and close; closed on the second read)`);
  for (const [what, count] of errors) console.log(`    ${count} × ${what}`);
  const delivered = Object.entries(r.delivery.counts).map(([table, n]) => `${table} ${n}`).join(', ');
  console.log(`  realtime                 events per listener: ${delivered}; ${r.reads.events} events heard in all`);
  console.log(`  delivery after commit    ${figures(deliveryDelays(r))}`);
  console.log(`  delivery faults          ${r.delivery.faults.length} (goal 0: every change, in commit order, ending in the stored rows)`);
  for (const fault of r.delivery.faults.slice(0, 10)) console.log(`    ${fault}`);
  const mib = (kib) => (kib / 1024).toFixed(1);
  console.log(
    `  service memory           start ${mib(r.memory[0])} MiB, end ${mib(r.memory.at(-1))} MiB, peak ${mib(Math.max(...r.memory))} MiB (samples every 10 s: ${r.memory.map(mib).join(' ')})`,
  );
  console.log(`                           ${mib(r.settled)} MiB after ${settleSeconds} s more of dashboard reads with nothing written`);
  if (r.attackFigures) console.log(`  attacks                  ${r.attackFigures}`);
}

const p99 = (r, name) => percentile(r.timings.times[name] ?? [], 0.99);
const deliveryDelays = (r) => r.listeners.flatMap((l) => l.events.items.map((e) => e.delay));
for (const size of sizes) {
  const result = await night(size, false);
  if (result.signInFigures) {
    const { costs, statuses } = result.signInFigures;
    console.log(`sign-in over HTTP, ${costs.unknown.length} rounds interleaved (answers: ${statuses.join(', ')})`);
    for (const kind of ['unknown', 'wrong', 'right']) {
      const label = { unknown: 'unknown e-mail', wrong: 'known, wrong password', right: 'known, right password' }[kind];
      console.log(`  ${label.padEnd(24)} ${figures(costs[kind])}`);
    }
    console.log(`  unknown / wrong p50 = ${(percentile(costs.unknown, 0.5) / percentile(costs.wrong, 0.5)).toFixed(2)} (goal: 1)`);
  }
  report(result);
  if (subscribed) {
    const holding = await night(size, 'subscriptions');
    report(holding);
    const ratios = [
      ['send_order p99', p99(holding, 'send_order') / p99(result, 'send_order')],
      ['delivery p99', percentile(deliveryDelays(holding), 0.99) / percentile(deliveryDelays(result), 0.99)],
    ];
    for (const [name, ratio] of ratios) console.log(`  ${name} with the subscriptions / clean = ${ratio.toFixed(2)} (goal: at most 1.5)`);
  }
  if (attacked) {
    const underAttack = await night(size, 'attack');
    report(underAttack);
    for (const name of ['send_order', 'close_order']) {
      const ratio = p99(underAttack, name) / p99(result, name);
      console.log(`  ${name} p99 attacked / clean = ${ratio.toFixed(2)} (goal: at most 2)`);
    }
  }
}
process.exit(0);
