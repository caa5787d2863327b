// The cashier's board and checkout against the local service: the board hears new orders, a split
// bill closes once with all its effects, a second close or a changed bill is refused and stores
// nothing, and the customer receipt prints to a PDF at both paper widths.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { accounts, baseUrl, launchBrowser, newPage, signInAs } from './browser.mjs';
import { makeVenue, sendBill, staff } from './checkout-venue.mjs';

const pictures = process.env.LUNAVERA_RECEIPT_PICTURES ?? '';
let browser;
let admin;
let waiter;
let cashier;
let venue;

before(async () => {
  browser = await launchBrowser();
  [admin, waiter, cashier] = await Promise.all(['admin', 'waiter', 'cashier'].map((role) => staff(baseUrl, accounts[role])));
  venue = await makeVenue(admin, 'Kasa Testi', 4);
});
after(async () => {
  await browser?.close();
});

async function cashierPage() {
  const { context, page } = await newPage(browser);
  await signInAs(page, 'cashier');
  return { context, page };
}

async function openCheckout(page, orderId) {
  await page.goto(`${baseUrl}/cashier/checkout/${orderId}`);
  await page.locator('[data-screen="checkout"]').waitFor();
  // The close waits for the items: the bill's lines stand once they are read.
  await page.getByText('1x Kasa Testi Yemek').waitFor();
}

async function pay(page, amount, method) {
  if (amount === 'all') await page.getByRole('button', { name: 'Tümü' }).click();
  else await page.getByLabel('Tutar').fill(amount);
  await page.getByRole('button', { name: method, exact: true }).click();
}

const closeButton = (page) => page.getByRole('button', { name: 'Hesabı Kapat' });

async function stored(orderId) {
  const [order] = await admin.rest('GET', `orders?select=status,total_amount,table_id,customer_id&id=eq.${orderId}`);
  const payments = await admin.rest('GET', `payments?select=method,amount&order_id=eq.${orderId}&order=created_at.asc`);
  const audit = await admin.rest('GET', `audit_logs?select=user_id,action,changes&record_id=eq.${orderId}`);
  const [table] = await admin.rest('GET', `tables?select=status&id=eq.${order.table_id}`);
  const [customer] = await admin.rest('GET', `customers?select=total_spent&id=eq.${venue.customerId}`);
  return { order, payments, audit, table, customer };
}

describe('cashier board', () => {
  it('announces a new order, shows its card, and drops the card when the bill is closed', async () => {
    const { context, page } = await cashierPage();
    try {
      const joined = new Promise((resolve) => {
        page.on('websocket', (socket) =>
          socket.on('framereceived', ({ payload }) => {
            if (String(payload).includes('"realtime:public:orders:cashier"') && String(payload).includes('"ok"')) resolve();
          }),
        );
      });
      await page.goto(`${baseUrl}/cashier`);
      await page.getByRole('heading', { name: 'Kasa Paneli' }).waitFor();
      await joined;

      const orderId = await sendBill(waiter, venue, venue.tableIds[3]);
      await page.getByText('Yeni bir adisyon açıldı!').waitFor();
      const card = page.locator(`[data-order-id="${orderId}"]`);
      await card.waitFor();
      assert.match(await card.innerText(), /Kasa Testi 4[\s\S]*Garson:\s*Garson/);

      await card.getByRole('link', { name: 'Ödeme Al' }).click();
      await page.waitForURL(`${baseUrl}/cashier/checkout/${orderId}`);
      await page.getByText('1x Kasa Testi Yemek').waitFor();
      await pay(page, 'all', 'Nakit');
      await closeButton(page).click();
      await page.getByText('Bu hesap başarıyla kapatılmıştır.').waitFor();
      await page.getByRole('link', { name: 'Kasaya Dön' }).click();
      await page.getByRole('heading', { name: 'Kasa Paneli' }).waitFor();
      await card.waitFor({ state: 'detached' });
    } finally {
      await context.close();
    }
  });
});

describe('closing a bill', () => {
  it('closes a split bill of 99 once, with every effect; a second screen closing it after is refused', async () => {
    const orderId = await sendBill(waiter, venue, venue.tableIds[0], venue.customerId);
    const before = (await stored(orderId)).customer.total_spent ?? 0;
    const first = await cashierPage();
    const second = await cashierPage();
    try {
      // Both screens hold the whole bill paid before either closes.
      for (const { page } of [first, second]) {
        await openCheckout(page, orderId);
        assert.equal(await page.getByTestId('checkout-total').innerText(), '99.00 ₺');
        await pay(page, '60', 'Nakit');
        await pay(page, 'all', 'Kredi Kartı');
        await page.getByText('Ödeme Al (Kalan: 0.00 ₺)').waitFor();
      }

      await closeButton(first.page).click();
      await first.page.getByText('Hesap başarıyla kapatıldı!').waitFor();
      await first.page.getByText('Bu hesap başarıyla kapatılmıştır.').waitFor();
      for (const label of ['Kasa Fişi', 'Mutfak', 'Bar']) {
        assert.ok(await first.page.getByRole('button', { name: label, exact: true }).isVisible());
      }

      const once = await stored(orderId);
      assert.deepEqual(once.order, { status: 'Closed', total_amount: 99, table_id: venue.tableIds[0], customer_id: venue.customerId });
      assert.deepEqual(once.payments, [{ method: 'Cash', amount: 60 }, { method: 'CreditCard', amount: 39 }]);
      assert.equal(once.table.status, 'Empty');
      assert.equal(once.customer.total_spent, before + 99);
      assert.deepEqual(once.audit, [
        {
          user_id: cashier.userId,
          action: 'Order Closed & Payment Received',
          changes: { total: 99, payments: [{ method: 'Cash', amount: 60 }, { method: 'CreditCard', amount: 39 }] },
        },
      ]);

      await closeButton(second.page).click();
      await second.page.getByText('Hata: Adisyon açık değil').waitFor();
      // The refused screen reads the order again and shows it closed.
      await second.page.getByText('Bu hesap başarıyla kapatılmıştır.').waitFor();
      assert.deepEqual(await stored(orderId), once);
    } finally {
      await first.context.close();
      await second.context.close();
    }
  });

  it('refuses a bill whose items changed after it was read, then shows the new total', async () => {
    const orderId = await sendBill(waiter, venue, venue.tableIds[1]);
    const { context, page } = await cashierPage();
    try {
      await openCheckout(page, orderId);
      await pay(page, 'all', 'Nakit');
      await sendBill(waiter, venue, venue.tableIds[1]);
      await closeButton(page).click();
      await page.getByText('Hata: Adisyon değişti, lütfen yeniden deneyin').waitFor();
      await page.getByTestId('checkout-total').getByText('198.00 ₺').waitFor();
      await page.getByText('Ödeme Al (Kalan: 99.00 ₺)').waitFor();
      assert.equal(await closeButton(page).isDisabled(), true);
      const { order, payments } = await stored(orderId);
      assert.equal(order.status, 'Open');
      assert.deepEqual(payments, []);
      // Leave no open bill behind for the files that run after this one.
      await pay(page, 'all', 'Nakit');
      await closeButton(page).click();
      await page.getByText('Bu hesap başarıyla kapatılmıştır.').waitFor();
    } finally {
      await context.close();
    }
  });
});

describe('customer receipt', () => {
  // The receipt document as the print button hands it to its frame, printed to a PDF.
  async function printedReceipt(width) {
    const { context, page } = await cashierPage();
    try {
      if (width === '58mm') {
        await page.route('**/rest/v1/settings?**', async (route) => {
          const response = await route.fetch();
          const body = await response.json();
          const rows = (Array.isArray(body) ? body : [body]).map((row) => ({ ...row, receipt_printer_width: '58mm' }));
          await route.fulfill({ response, json: Array.isArray(body) ? rows : rows[0] });
        });
      }
      const orderId = await sendBill(waiter, venue, venue.tableIds[2]);
      await openCheckout(page, orderId);
      await page.getByRole('button', { name: '%10' }).first().click();
      await pay(page, '50', 'Nakit');
      await pay(page, 'all', 'İkram');
      await closeButton(page).click();
      await page.getByRole('button', { name: 'Kasa Fişi' }).click();
      const frame = page.locator('body > iframe');
      await frame.waitFor({ state: 'attached' });
      const html = await frame.evaluate((element) => element.contentDocument.documentElement.outerHTML);
      await frame.waitFor({ state: 'detached' });

      const sheet = await context.newPage();
      await sheet.setContent(html);
      const height = await sheet.evaluate(() => document.documentElement.scrollHeight);
      const receiptWidth = await sheet.evaluate(() => getComputedStyle(document.getElementById('print-container')).width);
      const pdf = await sheet.pdf({ width, height: `${height + 40}px`, printBackground: true });
      return { pdf, receiptWidth };
    } finally {
      await context.close();
    }
  }

  for (const [width, receiptWidthMm] of [['80mm', 76], ['58mm', 56]]) {
    it(`prints on ${width} paper with the business, the lines, the total and the payments`, async () => {
      const { pdf, receiptWidth } = await printedReceipt(width);
      assert.ok(Math.abs(Number.parseFloat(receiptWidth) - (receiptWidthMm * 96) / 25.4) < 1, receiptWidth);
      const text = execFileSync('pdftotext', ['-layout', '-', '-'], { input: pdf, encoding: 'utf8' });
      for (const expected of ['Lunavera Demo', 'KASA FİŞİ', 'Kasa Testi Yemek', 'Kasa Testi İçecek', 'GENEL TOPLAM:', '89.10₺', 'ÖDEME DETAYI:', 'Nakit', 'İkram']) {
        assert.ok(text.includes(expected), `${expected} in\n${text}`);
      }
      if (pictures) {
        mkdirSync(pictures, { recursive: true });
        execFileSync('pdftoppm', ['-png', '-r', '200', '-singlefile', '-', `${pictures}/receipt-${width}`], { input: pdf });
      }
    });
  }
});
