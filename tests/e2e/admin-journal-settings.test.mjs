// The stock journal, the settings with the receipt logo and the audit log against the local
// service: each movement type with its sign, newest first; the logo the bucket refuses and the one
// it takes, then printed on the customer receipt; the close of that bill in the audit log.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { accounts, baseUrl, launchBrowser, newPage, signInAs } from './browser.mjs';
import { makeVenue, sendBill, staff } from './checkout-venue.mjs';

// The smallest PNG: one transparent pixel.
const onePixelPng = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==',
  'base64',
);

let browser;
let admin;
let waiter;
let originalSettings;
before(async () => {
  browser = await launchBrowser();
  [admin, waiter] = await Promise.all(['admin', 'waiter'].map((role) => staff(baseUrl, accounts[role])));
  [originalSettings] = await admin.rest('GET', 'settings?select=id,logo_url&limit=1');
});
after(async () => {
  // Later files print receipts of the demo venue as it was seeded.
  if (originalSettings) {
    await admin.rest('PATCH', `settings?id=eq.${originalSettings.id}`, { logo_url: originalSettings.logo_url });
  }
  await browser?.close();
});

async function adminPage() {
  const { context, page } = await newPage(browser);
  await signInAs(page, 'admin');
  return { context, page };
}

async function notice(page, text) {
  await page.getByText(text, { exact: true }).first().waitFor();
}

describe('stock journal', () => {
  it('records each type through the service and lists them newest first with their signs', async () => {
    const [category] = await admin.rest('POST', 'categories', { name: 'Yönetim Stok Menü', type: 'Bar', sort_order: 97 });
    const [product] = await admin.rest('POST', 'products', {
      category_id: category.id,
      name: 'Yönetim Stok Ürünü',
      description: '',
      price: 10,
      tax_rate: 10,
      department: 'Bar',
      track_stock: true,
      current_stock: null,
      unit: 'Şişe',
    });
    const { context, page } = await adminPage();
    try {
      await page.goto(`${baseUrl}/admin/stock`);
      await page.getByRole('heading', { name: 'Stok Hareketleri' }).waitFor();
      const productSelect = page.getByLabel('Ürün (Sadece stok takibi açık olanlar)');
      // The notices of the movements before stack at the top right over this button, and a click
      // may land on one as it slides in; the keyboard opens the form as the click does.
      const openForm = () => page.getByRole('button', { name: '+ Yeni Hareket Ekle' }).press('Enter');
      const record = async (type, quantity, note) => {
        await openForm();
        await page.getByLabel('İşlem Tipi').selectOption(type);
        await productSelect.selectOption(product.id);
        await page.getByLabel('Miktar').fill(quantity);
        await page.getByLabel('Açıklama / Fiş No / Not').fill(note);
        await page.getByRole('button', { name: 'İşlemi Kaydet' }).click();
      };

      await record('Adjustment', '0', '');
      await notice(page, 'Hata: Geçerli bir miktar girin');
      await page.getByRole('button', { name: 'İptal' }).click();
      await openForm();
      assert.equal(await page.getByLabel('İşlem Tipi').inputValue(), 'Adjustment', 'İptal keeps what was typed');
      assert.equal(
        await productSelect.locator(`option[value="${product.id}"]`).textContent(),
        'Yönetim Stok Ürünü (Mevcut: 0 Şişe)',
        'an empty stock counts as 0',
      );
      await page.getByRole('button', { name: 'İptal' }).click();

      const steps = [
        ['In', '12', 'alım'],
        ['Adjustment', '10', 'sayım'],
        ['Waste', '2', 'kırık'],
        ['Out', '10', 'iade'],
      ];
      for (const [type, quantity, note] of steps) {
        await record(type, quantity, note);
        await notice(page, 'Stok hareketi başarıyla eklendi');
        await page.getByRole('heading', { name: 'Yeni Stok Hareketi' }).waitFor({ state: 'detached' });
        await page.getByRole('cell', { name: note, exact: true }).waitFor();
      }

      await openForm();
      assert.equal(await page.getByLabel('İşlem Tipi').inputValue(), 'In', 'a recorded movement clears the form');
      assert.equal(await page.getByLabel('Miktar').inputValue(), '');
      assert.equal(
        await productSelect.locator(`option[value="${product.id}"]`).textContent(),
        'Yönetim Stok Ürünü (Mevcut: -2 Şişe)',
        'an Out beyond the stock goes negative',
      );

      const rows = page.locator('tbody tr').filter({ hasText: 'Yönetim Stok Ürünü' });
      const cells = await rows.evaluateAll((trs) =>
        trs.map((tr) => [...tr.querySelectorAll('td')].slice(1).map((td) => td.textContent)),
      );
      assert.deepEqual(cells, [
        ['Çıkış', 'Yönetim Stok Ürünü', '-10 Şişe', 'iade'],
        ['Fire', 'Yönetim Stok Ürünü', '-2 Şişe', 'kırık'],
        ['Düzeltme', 'Yönetim Stok Ürünü', '-2 Şişe', 'sayım'],
        ['Giriş', 'Yönetim Stok Ürünü', '+12 Şişe', 'alım'],
      ]);
      assert.match(await rows.first().locator('td').first().textContent(), /^\d{2} \S+ \d{4} \d{2}:\d{2}$/);

      const stored = await admin.rest('GET', `stock_movements?select=type,quantity&product_id=eq.${product.id}&order=created_at.asc`);
      assert.deepEqual(
        stored.map((m) => [m.type, m.quantity]),
        [
          ['In', 12],
          ['Adjustment', -2],
          ['Waste', 2],
          ['Out', 10],
        ],
      );
      const [level] = await admin.rest('GET', `products?select=current_stock&id=eq.${product.id}`);
      assert.equal(level.current_stock, -2);
    } finally {
      await context.close();
      await admin.rest('PATCH', `products?id=eq.${product.id}`, { is_active: false });
    }
  });
});

describe('settings, receipt logo and audit log', () => {
  let logoUrl;
  let orderId;

  it('shows the bucket refusing a file that is no image, then saves a new logo', async () => {
    const { context, page } = await adminPage();
    try {
      await page.goto(`${baseUrl}/admin/settings`);
      const picker = page.locator('input[type="file"]');
      await picker.waitFor();
      assert.equal(await picker.getAttribute('accept'), 'image/png,image/jpeg,image/gif,image/webp');
      assert.notEqual(await page.getByLabel('İşletme Adı').inputValue(), '');

      await picker.setInputFiles({ name: 'bozuk.png', mimeType: 'image/png', buffer: Buffer.from('no image here') });
      await page.getByText('Yeni Seçildi').waitFor();
      await page.getByRole('button', { name: 'Ayarları Kaydet' }).click();
      await notice(page, 'Hata: mime type image/png is not supported');
      const [unchanged] = await admin.rest('GET', 'settings?select=logo_url&limit=1');
      assert.equal(unchanged.logo_url, originalSettings.logo_url);

      await picker.setInputFiles({ name: 'kafe.png', mimeType: 'image/png', buffer: onePixelPng });
      await page.getByRole('button', { name: 'Ayarları Kaydet' }).click();
      await notice(page, 'Ayarlar başarıyla kaydedildi');
      const [saved] = await admin.rest('GET', 'settings?select=logo_url&limit=1');
      logoUrl = saved.logo_url;
      assert.match(logoUrl, /\/storage\/v1\/object\/public\/logos\/logo-0\.\d+\.png$/);
      await page.getByAltText('Logo').waitFor();
      assert.equal(await page.getByAltText('Logo').getAttribute('src'), logoUrl);
      const image = await fetch(logoUrl);
      assert.equal(image.status, 200);
      assert.equal(image.headers.get('content-type'), 'image/png');
    } finally {
      await context.close();
    }
  });

  it("prints the new logo on the checkout's customer receipt", async () => {
    assert.ok(logoUrl, 'the logo was saved');
    const venue = await makeVenue(admin, 'Yönetim Fiş');
    orderId = await sendBill(waiter, venue, venue.tableIds[0]);
    const { context, page } = await adminPage();
    try {
      await page.goto(`${baseUrl}/cashier/checkout/${orderId}`);
      const logo = page.locator('#receipt-cashier img[alt="Logo"]');
      await logo.waitFor({ state: 'attached' });
      assert.equal(await logo.getAttribute('src'), logoUrl);
      await page.waitForFunction(() => document.querySelector('#receipt-cashier img')?.naturalWidth === 1);
    } finally {
      await context.close();
    }
  });

  it("lists that bill's close in the audit log with name, role and the changes as indented JSON", async () => {
    assert.ok(orderId, 'the bill was sent');
    const items = await admin.rest('GET', `order_items?select=id&order_id=eq.${orderId}`);
    const closed = await admin.rpc('close_order', {
      p_order_id: orderId,
      p_discount_percent: 0,
      p_service_charge_percent: 0,
      p_payments: [{ method: 'Cash', amount: 99 }],
      p_item_ids: items.map((item) => item.id),
    });
    assert.ok(closed.ok, JSON.stringify(closed.answer));
    const [audit] = await admin.rest('GET', `audit_logs?select=changes&record_id=eq.${orderId}`);
    const [profile] = await admin.rest('GET', `profiles?select=full_name,role&id=eq.${admin.userId}`);

    const { context, page } = await adminPage();
    try {
      await page.goto(`${baseUrl}/admin/logs`);
      await page.getByRole('heading', { name: 'Sistem Denetim Günlüğü (Audit Logs)' }).waitFor();
      const row = page.locator('tbody tr').filter({ hasText: `"total": ${audit.changes.total}` }).first();
      const cells = await row.locator('td').allTextContents();
      assert.match(cells[0], /^\d{2} \S+ \d{4} \d{2}:\d{2}:\d{2}$/);
      assert.equal(cells[1], `${profile.full_name}${profile.role}`);
      assert.equal(cells[2], 'Order Closed & Payment ReceivedTablo: orders');
      assert.equal(await row.locator('pre').textContent(), JSON.stringify(audit.changes, null, 2));
    } finally {
      await context.close();
    }
  });
});
