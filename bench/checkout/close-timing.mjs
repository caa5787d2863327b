// Time of a bill's close in headless Chromium against the local service: from the press of
// "Hesabı Kapat" to the closed state drawn, next to the close operation's call alone, made from
// the same page with the same session (median of the runs each). For reference it also times the
// press with the panels' backdrop blur switched off: without a GPU the browser rasterises that
// blur in software on every frame, which is not the page's own work.
import { accounts, baseUrl, launchBrowser, newPage, signInAs } from '../../tests/e2e/browser.mjs';
import { makeVenue, sendBill, staff } from '../../tests/e2e/checkout-venue.mjs';

const runs = Number(process.argv[2] ?? 20);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const summary = (values) =>
  `median ${median(values).toFixed(1)} ms (min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)}, n=${values.length})`;

const [admin, waiter] = await Promise.all([staff(baseUrl, accounts.admin), staff(baseUrl, accounts.waiter)]);
const venue = await makeVenue(admin, 'Ölçüm', 3 * runs);
const orders = [];
for (const tableId of venue.tableIds) orders.push(await sendBill(waiter, venue, tableId));

/**
 * Closes each bill from its checkout, paid in full, timing the press to the closed state drawn
 * (`drawn`) and, within that, to the closed state in the page before its frame (`shown`).
 */
async function timePresses(page, bills) {
  const times = { drawn: [], shown: [] };
  for (const orderId of bills) {
    await page.goto(`${baseUrl}/cashier/checkout/${orderId}`);
    await page.getByText('1x Ölçüm Yemek').waitFor();
    await page.getByRole('button', { name: 'Tümü' }).click();
    await page.getByRole('button', { name: 'Nakit', exact: true }).click();
    await page.getByRole('button', { name: 'Hesabı Kapat' }).waitFor();
    const { drawn, shown } = await page.evaluate(async () => {
      const closedShown = () => document.body.textContent.includes('Bu hesap başarıyla kapatılmıştır.');
      const button = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Hesabı Kapat');
      const start = performance.now();
      button.click();
      await new Promise((resolve) => {
        const observer = new MutationObserver(() => {
          if (closedShown()) {
            observer.disconnect();
            resolve();
          }
        });
        observer.observe(document.body, { childList: true, subtree: true, characterData: true });
      });
      const shown = performance.now() - start;
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      return { drawn: performance.now() - start, shown };
    });
    times.drawn.push(drawn);
    times.shown.push(shown);
  }
  return times;
}

const browser = await launchBrowser();
let pressToClosed = { drawn: [], shown: [] };
let withoutBlur = { drawn: [], shown: [] };
const callAlone = [];
try {
  const { page } = await newPage(browser);
  await signInAs(page, 'cashier');
  pressToClosed = await timePresses(page, orders.slice(0, runs));

  const plain = await newPage(browser);
  await plain.context.addInitScript(() => {
    document.addEventListener('DOMContentLoaded', () => {
      const style = document.createElement('style');
      style.textContent = '*{-webkit-backdrop-filter:none!important;backdrop-filter:none!important}';
      document.head.append(style);
    });
  });
  await signInAs(plain.page, 'cashier');
  withoutBlur = await timePresses(plain.page, orders.slice(2 * runs, 3 * runs));

  // The call alone: the same operation on bills of the same shape, from the same page.
  const token = await page.evaluate(() => {
    const key = Object.keys(localStorage).find((k) => k.endsWith('-auth-token'));
    return JSON.parse(localStorage.getItem(key)).access_token;
  });
  for (let i = runs; i < 2 * runs; i += 1) {
    const items = await admin.rest('GET', `order_items?select=id&order_id=eq.${orders[i]}`);
    callAlone.push(
      await page.evaluate(
        async ({ url, token: bearer, body }) => {
          const start = performance.now();
          const response = await fetch(`${url}/rest/v1/rpc/close_order`, {
            method: 'POST',
            headers: { Authorization: `Bearer ${bearer}`, 'Content-Type': 'application/json' },
            body: JSON.stringify(body),
          });
          await response.text();
          if (!response.ok) throw new Error(`close_order answered ${response.status}`);
          return performance.now() - start;
        },
        {
          url: baseUrl,
          token,
          body: {
            p_order_id: orders[i],
            p_discount_percent: 0,
            p_service_charge_percent: 0,
            p_payments: [{ method: 'Cash', amount: 99 }],
            p_item_ids: items.map((item) => item.id),
          },
        },
      ),
    );
  }
} finally {
  await browser.close();
}
console.log(`close, press to closed state drawn: ${summary(pressToClosed.drawn)}`);
console.log(`close_order call alone:            ${summary(callAlone)}`);
console.log(`for reference, press to closed state in the page, before its frame: ${summary(pressToClosed.shown)}`);
console.log(`for reference, press to closed state drawn without the panels' blur: ${summary(withoutBlur.drawn)}`);
const ratio = median(pressToClosed.drawn) / median(callAlone);
console.log(`ratio of medians: ${ratio.toFixed(2)}x (target at most 3x): ${ratio <= 3 ? 'within' : 'OVER'}`);
