// A business day above the service's row cap (1,000 rows a read): 1,200 orders closed through
// checkout. The dashboard, the reports and the day close must each see every one of them.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { accounts, baseUrl, launchBrowser, newPage, signInAs } from './browser.mjs';
import { closeInCash, makeVenue, sendBill, staff } from './checkout-venue.mjs';

const orders = 1200;
const bill = 99; // one kitchen product at 60 and one bar product at 39
const lanes = 8;

let browser;
let admin;
let waiter;
let cashier;
let venue;

async function closeRunningDay() {
  for (const table of await cashier.rest('GET', 'tables?select=id&status=eq.WaitingForBill')) {
    await waiter.rest('PATCH', `tables?id=eq.${table.id}`, { status: 'Occupied' });
  }
  const [latest] = await cashier.rest('GET', 'end_of_day_reports?select=business_day_end&order=business_day_end.desc&limit=1');
  const { ok, answer } = await cashier.rpc('close_business_day', {
    p_report: { business_day_start: latest?.business_day_end ?? '1970-01-01T00:00:00.000Z' },
  });
  if (!ok) throw new Error(`close_business_day: ${JSON.stringify(answer)}`);
}

async function closedBill(tableId) {
  await closeInCash(cashier, await sendBill(waiter, venue, tableId), bill);
}

before(async () => {
  browser = await launchBrowser();
  [admin, waiter, cashier] = await Promise.all(['admin', 'waiter', 'cashier'].map((role) => staff(baseUrl, accounts[role])));
  venue = await makeVenue(admin, 'Kalabalık', lanes);
  // The day holds this file's orders only.
  await closeRunningDay();
  await Promise.all(
    venue.tableIds.map(async (tableId) => {
      for (let n = 0; n < orders / lanes; n += 1) await closedBill(tableId);
    }),
  );
});

after(async () => {
  await browser?.close();
});

async function withPage(role, body) {
  const { context, page } = await newPage(browser, { locale: 'tr-TR' });
  try {
    page.on('dialog', (dialog) => void dialog.accept());
    await signInAs(page, role);
    await body(page);
  } finally {
    await context.close();
  }
}

/** The text of the card that a label heads: the label followed by its figure. */
const card = (page, label) => page.getByText(label, { exact: true }).locator('xpath=..').textContent();

const shot = (page, name) =>
  process.env.LUNAVERA_SHOTS ? page.screenshot({ path: join(process.env.LUNAVERA_SHOTS, name) }) : undefined;

describe('a business day above the row cap', () => {
  it('shows every closed order and the whole revenue on the dashboard', () =>
    withPage('cashier', async (page) => {
      await page.getByText('Güncel Ciro').waitFor();
      assert.equal(await card(page, 'Kapanan Adisyon'), `Kapanan Adisyon${orders}`);
      assert.equal(await card(page, 'Güncel Ciro'), `Güncel Ciro${(orders * bill).toFixed(2)} ₺`);
      assert.equal(await card(page, 'Nakit'), `Nakit${(orders * bill).toFixed(2)} ₺`);
      assert.match(await page.getByText('Kalabalık Yemek').locator('xpath=..').textContent(), new RegExp(`${orders} Adet$`));
      await shot(page, 'dashboard-large-day.png');
    }));

  it('counts every item sold in the reports of the day', () =>
    withPage('admin', async (page) => {
      await page.goto(`${baseUrl}/reports`);
      await page.getByRole('tab', { name: 'En Çok Satanlar' }).click();
      const row = page.locator('[data-chart="horizontal-bars"] > div').filter({ hasText: 'Kalabalık Yemek' });
      await row.locator('[data-bar]').hover();
      assert.match(await page.getByRole('tooltip').textContent(), new RegExp(`Satış: ${orders} Adet`));
    }));

  it('closes the day with every order in its report', () =>
    withPage('cashier', async (page) => {
      await page.getByText('Güncel Ciro').waitFor();
      await page.getByRole('button', { name: 'Gün Sonu Kapat (Z-Raporu)' }).click();
      await page.getByRole('status').filter({ hasText: 'Gün sonu başarıyla kapatıldı! Yeni güne başlanıyor.' }).first().waitFor();
      await page.getByText('Bugün henüz satış yapılmadı').waitFor();
      const [report] = await cashier.rest('GET', 'end_of_day_reports?select=*&order=business_day_end.desc&limit=1');
      assert.deepEqual(
        [report.order_count, report.closed_order_count, report.open_order_count, report.total_revenue, report.cash_total],
        [orders, orders, 0, orders * bill, orders * bill],
      );
      assert.deepEqual(report.top_products, [
        { name: 'Kalabalık Yemek', qty: orders },
        { name: 'Kalabalık İçecek', qty: orders },
      ]);
      assert.equal(report.staff_performance[0].count, orders);
    }));
});
