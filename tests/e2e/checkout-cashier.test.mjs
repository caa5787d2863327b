// The cashier's board and checkout against the local service: the board hears new orders and
// highlights a table waiting for the bill, a split bill closes once with all its effects, a second
// close or a changed bill is refused and stores nothing, an overpaid bill cannot close, the closed
// state follows the close's answer, a closed bill shows and prints what was stored, the customer
// receipt prints to a PDF at both paper widths, and a bill request after the close is refused.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { accounts, baseUrl, launchBrowser, newPage, signInAs } from './browser.mjs';
import { closeInCash, makeVenue, sendBill, staff } from './checkout-venue.mjs';

const pictures = process.env.LUNAVERA_RECEIPT_PICTURES ?? '';
let browser;
let admin;
let waiter;
let cashier;
let venue;

before(async () => {
  browser = await launchBrowser();
  [admin, waiter, cashier] = await Promise.all(['admin', 'waiter', 'cashier'].map((role) => staff(baseUrl, accounts[role])));
  venue = await makeVenue(admin, 'Kasa Testi', 10);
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

/** Closes a bill of 99 through the operation, as another cashier's screen would. */
const closeElsewhere = (orderId) => closeInCash(cashier, orderId, 99);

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

  it('shows the waiter the bill request on the overview at once, and the cashier a purple card', async () => {
    const orderId = await sendBill(waiter, venue, venue.tableIds[5]);
    const tableName = 'Kasa Testi 6';
    const floor = await newPage(browser);
    const board = await cashierPage();
    try {
      const w = floor.page;
      await signInAs(w, 'waiter');
      await w.goto(`${baseUrl}/pos`);
      await w.getByRole('tab', { name: venue.areaName }).click();
      const tile = w.locator(`[data-table="${tableName}"]`);
      await tile.getByText('Dolu').waitFor();
      await tile.click();
      await w.getByRole('button', { name: 'Hesap İste' }).click();
      await w.getByText('Hesap istendi!').waitFor();
      // The overview's list is still fresh in the cache: only the request's mark reads it again.
      await w.getByRole('button', { name: 'Geri Dön' }).click();
      await w.getByRole('tab', { name: venue.areaName }).click();
      await tile.getByText('Hesap İstiyor').waitFor();

      await board.page.goto(`${baseUrl}/cashier`);
      const card = board.page.locator(`[data-order-id="${orderId}"]`);
      await card.getByText('Hesap', { exact: true }).waitFor();
      const look = await card.evaluate((element) => {
        const style = getComputedStyle(element);
        return { border: style.borderTopColor, glow: style.boxShadow };
      });
      assert.equal(look.border, 'rgb(168, 85, 247)');
      assert.match(look.glow, /rgba\(168, 85, 247, 0\.2\) 0px 0px 15px/);
    } finally {
      await floor.context.close();
      await board.context.close();
      await closeElsewhere(orderId);
    }
  });
});

describe('letter case', () => {
  it('upper-cases Turkish words the Turkish way and stored English values the English way', async () => {
    const orderId = await sendBill(waiter, venue, venue.tableIds[9]);
    const { context, page } = await newPage(browser);
    try {
      await signInAs(page, 'admin');
      await page.goto(`${baseUrl}/cashier`);
      const card = page.locator(`[data-order-id="${orderId}"]`);
      await card.waitFor();
      // innerText is the text as drawn, upper-cased by the style.
      assert.match(await card.innerText(), /^KASA TESTİ ALANI\n[\s\S]*\nADİSYON\n/);

      await closeElsewhere(orderId);
      // The newest audit row is that close, by the cashier: the stored role keeps its English I.
      await page.goto(`${baseUrl}/admin/logs`);
      const role = page.locator('tbody tr').first().locator('[lang="en"]');
      await role.waitFor();
      assert.equal(await role.innerText(), 'CASHIER');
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

  it('does not close an overpaid bill: it shows the excess until a payment is lowered', async () => {
    const orderId = await sendBill(waiter, venue, venue.tableIds[6]);
    const { context, page } = await cashierPage();
    try {
      await openCheckout(page, orderId);
      await pay(page, 'all', 'Nakit');
      // A larger discount chosen after the payment leaves 9.90 paid too much.
      await page.getByRole('button', { name: '%10' }).first().click();
      await page.getByText('Fazla ödeme: 9.90 ₺').waitFor();
      assert.equal(await closeButton(page).isDisabled(), true);

      await page.getByRole('button', { name: 'Ödemeyi kaldır' }).click();
      assert.equal(await page.getByText('Fazla ödeme:').count(), 0);
      await pay(page, 'all', 'Nakit');
      await closeButton(page).click();
      await page.getByText('Bu hesap başarıyla kapatılmıştır.').waitFor();
      assert.deepEqual((await stored(orderId)).payments, [{ method: 'Cash', amount: 89.1 }]);
    } finally {
      await context.close();
    }
  });

  it("shows the closed state from the close's answer when the service is gone right after", async () => {
    const orderId = await sendBill(waiter, venue, venue.tableIds[7]);
    const { context, page } = await cashierPage();
    try {
      await openCheckout(page, orderId);
      await pay(page, 'all', 'Kredi Kartı');
      // The close is answered, then every later request finds the service stopped.
      let gone = false;
      let refused = 0;
      let secondRefusal;
      const retried = new Promise((resolve) => {
        secondRefusal = resolve;
      });
      await page.route('**/rest/v1/**', async (route) => {
        if (gone) {
          refused += 1;
          if (refused === 2) secondRefusal();
          await route.abort('connectionrefused');
        } else if (route.request().url().includes('/rpc/close_order')) {
          const response = await route.fetch();
          gone = true;
          await route.fulfill({ response });
        } else {
          await route.continue();
        }
      });
      await closeButton(page).click();
      await page.getByText('Bu hesap başarıyla kapatılmıştır.').waitFor();
      // The order's read again fails, and so does its one retry: the closed state stays.
      await retried;
      await page.getByText('Bu hesap başarıyla kapatılmıştır.').waitFor();
      for (const label of ['Kasa Fişi', 'Mutfak', 'Bar', 'Kasaya Dön']) {
        assert.ok(await page.getByText(label, { exact: true }).isVisible(), label);
      }
      assert.equal(await page.getByText('Kapatılıyor...').count(), 0);
      assert.equal(await closeButton(page).count(), 0);
      assert.equal((await stored(orderId)).order.status, 'Closed');
    } finally {
      await context.close();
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

describe('bill request after the close', () => {
  it("is refused on the waiter's screen still holding the closed bill; the table stays free", async () => {
    const tableId = venue.tableIds[4];
    const orderId = await sendBill(waiter, venue, tableId);
    const { context, page } = await newPage(browser);
    try {
      await signInAs(page, 'waiter');
      await page.goto(`${baseUrl}/pos/${tableId}`);
      const requestBill = page.getByRole('button', { name: 'Hesap İste' });
      await page.getByText('Kasa Testi Yemek').first().waitFor();
      assert.equal(await requestBill.isDisabled(), false);

      await closeElsewhere(orderId);
      await requestBill.click();
      await page.getByText('Hata: Bu masada açık adisyon yok.').waitFor();
      // Read again: no open bill, so nothing to ask for.
      await page.getByText('Adisyon Boş. Sağdaki menüden ürün ekleyin.').waitFor();
      assert.equal(await requestBill.isDisabled(), true);
      assert.equal(await page.getByText('Hesap istendi!').count(), 0);

      const [table] = await admin.rest('GET', `tables?select=status&id=eq.${tableId}`);
      assert.equal(table.status, 'Empty');
      // The day close checks for waiting tables before anything else: a report of a past day is
      // refused only as out of date, so no table blocks it.
      const { ok, answer } = await cashier.rpc('close_business_day', { p_report: { business_day_start: '2000-01-01T00:00:00.000Z' } });
      assert.equal(ok, false);
      assert.equal(answer.message, 'Gün sonu başka bir cihazda zaten kapatıldı.');
    } finally {
      await context.close();
    }
  });
});

describe('customer receipt', () => {
  // The receipt document as "Kasa Fişi" hands it to its frame, printed to a PDF.
  async function printCashierReceipt(context, page, width) {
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
    await sheet.close();
    return { pdf, receiptWidth, text: execFileSync('pdftotext', ['-layout', '-', '-'], { input: pdf, encoding: 'utf8' }) };
  }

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
      return await printCashierReceipt(context, page, width);
    } finally {
      await context.close();
    }
  }

  for (const [width, receiptWidthMm] of [['80mm', 76], ['58mm', 56]]) {
    it(`prints on ${width} paper with the business, the lines, the total and the payments`, async () => {
      const { pdf, receiptWidth, text } = await printedReceipt(width);
      assert.ok(Math.abs(Number.parseFloat(receiptWidth) - (receiptWidthMm * 96) / 25.4) < 1, receiptWidth);
      for (const expected of ['Lunavera Demo', 'KASA FİŞİ', 'Kasa Testi Yemek', 'Kasa Testi İçecek', 'GENEL TOPLAM:', '89.10₺', 'ÖDEME DETAYI:', 'Nakit', 'İkram']) {
        assert.ok(text.includes(expected), `${expected} in\n${text}`);
      }
      if (pictures) {
        mkdirSync(pictures, { recursive: true });
        execFileSync('pdftoppm', ['-png', '-r', '200', '-singlefile', '-', `${pictures}/receipt-${width}`], { input: pdf });
      }
    });
  }

  it('shows and prints a closed discounted split bill as stored after a reload', async () => {
    const orderId = await sendBill(waiter, venue, venue.tableIds[8]);
    const { context, page } = await cashierPage();
    try {
      await openCheckout(page, orderId);
      await page.getByRole('button', { name: '%10' }).first().click();
      await page.getByRole('button', { name: '%10' }).last().click();
      await pay(page, '50', 'Nakit');
      await pay(page, 'all', 'Kredi Kartı');
      await closeButton(page).click();
      await page.getByText('Bu hesap başarıyla kapatılmıştır.').waitFor();

      await page.reload();
      await page.getByText('Bu hesap başarıyla kapatılmıştır.').waitFor();
      await page.getByText('1x Kasa Testi Yemek').waitFor();
      const bill = await page.locator('[data-screen="checkout"] section').first().innerText();
      for (const expected of ['İndirim (%10)', '-9.90 ₺', 'Servis (%10)', '+8.91 ₺', '98.01 ₺']) {
        assert.ok(bill.includes(expected), `${expected} in\n${bill}`);
      }
      const paid = await page.getByRole('list', { name: 'Ödemeler' }).innerText();
      assert.match(paid, /CASH\s+50\.00 ₺\s+CREDITCARD\s+48\.01 ₺/);
      for (const control of ['Hesabı Kapat', 'Tümü', 'Nakit', 'Ödemeyi kaldır']) {
        assert.equal(await page.getByRole('button', { name: control, exact: true }).count(), 0, control);
      }

      const { text } = await printCashierReceipt(context, page, '80mm');
      for (const expected of ['Ara Toplam:', '99.00₺', 'Servis (%10):', '+8.91₺', 'İndirim (%10):', '-9.90₺', 'GENEL TOPLAM:', '98.01₺', 'ÖDEME DETAYI:', 'Nakit', '50.00₺', 'Kredi Kartı', '48.01₺']) {
        assert.ok(text.includes(expected), `${expected} in\n${text}`);
      }
    } finally {
      await context.close();
    }
  });
});
