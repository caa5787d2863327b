// Send press on the table order screen to the new card on the kitchen display, with where the time
// goes: the service's transaction (press to the operation's answer), the service's commit to the
// change frame reaching the display's socket (the commit time the change carries), and the display's
// own share (frame to card: the mark, the read of the board and its redraw). One clock: both pages
// live in one browser.
import { accessTokenOf, baseUrl, launchBrowser, newPage, restCall, signInAs } from '../../tests/e2e/browser.mjs';

const rounds = Number(process.argv[2] ?? 20);

// Kitchen page: when each order_items change frame arrives (with its commit time), and when each
// card first appears.
function watchDisplay() {
  window.__frames = [];
  window.__cards = new Map();
  const Native = window.WebSocket;
  window.WebSocket = class extends Native {
    constructor(...args) {
      super(...args);
      this.addEventListener('message', (event) => {
        const at = performance.timeOrigin + performance.now();
        if (typeof event.data !== 'string' || !event.data.includes('"order_items"')) return;
        const message = JSON.parse(event.data);
        const data = (Array.isArray(message) ? message[4] : message.payload)?.data;
        if (data?.type === 'INSERT') window.__frames.push({ at, commit: Date.parse(data.commit_timestamp), id: data.record?.id });
      });
    }
  };
  new MutationObserver(() => {
    const at = performance.timeOrigin + performance.now();
    for (const card of document.querySelectorAll('[data-ticket]')) {
      if (!window.__cards.has(card.dataset.ticket)) window.__cards.set(card.dataset.ticket, at);
    }
  }).observe(document, { childList: true, subtree: true });
}

// Waiter page: when the send button is pressed.
function watchPress() {
  window.__presses = [];
  document.addEventListener(
    'click',
    (event) => {
      if (event.target.closest('button')?.textContent === 'Siparişi Gönder') {
        window.__presses.push(performance.timeOrigin + performance.now());
      }
    },
    true,
  );
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

const admin = await accessTokenOf('admin');
const [area] = await restCall(admin, 'areas', {
  method: 'POST',
  body: { name: 'Ölçüm', type: 'Restaurant', sort_order: 99, is_active: true },
});
const [table] = await restCall(admin, 'tables', {
  method: 'POST',
  body: { area_id: area.id, name: 'Ölçüm 1', capacity: 2, type: 'Table', status: 'Empty', is_active: true },
});

const browser = await launchBrowser();
try {
  const kitchen = await newPage(browser);
  await kitchen.context.addInitScript(watchDisplay);
  await signInAs(kitchen.page, 'kitchen');
  await kitchen.page.goto(`${baseUrl}/kitchen`);
  await kitchen.page.getByText('Canlı sipariş takibi').waitFor();

  const waiter = await newPage(browser);
  await waiter.context.addInitScript(watchPress);
  await signInAs(waiter.page, 'waiter');
  await waiter.page.goto(`${baseUrl}/pos/${table.id}`);
  const product = waiter.page.locator('[data-product="Izgara Köfte"]');
  const sendButton = waiter.page.getByRole('button', { name: 'Siparişi Gönder' });
  await product.waitFor();

  const samples = [];
  for (let round = 0; round < rounds + 2; round++) {
    const cardsBefore = await kitchen.page.evaluate(() => window.__cards.size);
    await product.click();
    await sendButton.click();
    await kitchen.page.waitForFunction((n) => window.__cards.size > n, cardsBefore);
    await sendButton.isDisabled(); // let the waiter page settle
    const press = await waiter.page.evaluate(() => window.__presses.at(-1));
    const call = await waiter.page.evaluate(() => {
      const entry = performance.getEntriesByType('resource').filter((e) => e.name.includes('/rpc/send_order')).at(-1);
      return { start: performance.timeOrigin + entry.startTime, end: performance.timeOrigin + entry.responseEnd };
    });
    const { frame, card, read } = await kitchen.page.evaluate(() => {
      const frame = window.__frames.at(-1);
      const entry = performance
        .getEntriesByType('resource')
        .filter((e) => e.name.includes('/rest/v1/order_items'))
        .at(-1);
      const read = { start: performance.timeOrigin + entry.startTime, end: performance.timeOrigin + entry.responseEnd };
      return { frame, card: window.__cards.get(frame.id), read };
    });
    if (round < 2) continue; // warm-up
    samples.push({
      total: card - press,
      operation: call.end - press,
      toCall: call.start - press,
      call: call.end - call.start,
      commitToSocket: frame.at - frame.commit,
      display: card - frame.at,
      toRead: read.start - frame.at,
      read: read.end - read.start,
      toCard: card - read.end,
    });
    await waiter.page.waitForTimeout(50);
  }

  const figure = (key) => median(samples.map((s) => s[key])).toFixed(1).padStart(7);
  const total = median(samples.map((s) => s.total));
  const service = median(samples.map((s) => s.commitToSocket));
  console.log(`send press to new kitchen card, ${samples.length} sends (median, ms)`);
  console.log(`  ${figure('total')}  press to card shown on the kitchen display`);
  console.log(`  ${figure('operation')}  press to the send operation's answer (waiter page)`);
  console.log(`  ${figure('toCall')}    of which press to the operation's request (screen and client)`);
  console.log(`  ${figure('call')}    of which the operation (request to last byte)`);
  console.log(`  ${figure('commitToSocket')}  service: commit to change frame at the display's socket`);
  console.log(`  ${figure('display')}  display: change frame to card drawn (mark, board read, redraw)`);
  console.log(`  ${figure('toRead')}    of which frame to the board read's request`);
  console.log(`  ${figure('read')}    of which the board read (request to last byte)`);
  console.log(`  ${figure('toCard')}    of which read answer to card drawn`);
  console.log(`screens and transaction add ${(total - service).toFixed(1)} ms to the service's ${service.toFixed(1)} ms commit-to-socket`);
} finally {
  await browser.close();
}
