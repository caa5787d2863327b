// Numbers as staff type them, under a Turkish and an English browser: "12,50" and "12.50" alike
// are 12.5 in every number field, text that is no number is refused before anything is sent,
// and a value the service refuses shows its message.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { accounts, baseUrl, launchBrowser, newPage, signInAs } from './browser.mjs';
import { makeVenue, sendBill, staff } from './checkout-venue.mjs';

let browser;
let admin;
let waiter;
let venue;

before(async () => {
  browser = await launchBrowser();
  [admin, waiter] = await Promise.all(['admin', 'waiter'].map((role) => staff(baseUrl, accounts[role])));
  venue = await makeVenue(admin, 'Sayı Testi', 2);
});
after(async () => {
  await browser?.close();
});

const notice = (page, text) => page.getByRole('status').filter({ hasText: text }).first().waitFor();

async function one(path) {
  const rows = await admin.rest('GET', path);
  assert.equal(rows.length, 1, `${path}: ${JSON.stringify(rows)}`);
  return rows[0];
}

for (const [n, locale] of ['tr-TR', 'en-US'].entries()) {
  describe(`number fields under ${locale}`, () => {
    const name = `Sayı ${locale}`;
    let context;
    let page;

    before(async () => {
      ({ context, page } = await newPage(browser, { locale }));
      await signInAs(page, 'admin');
    });
    after(() => context?.close());

    it('reads price, tax rate and stock levels with a comma or a point, and refuses text that is no number', async () => {
      await page.goto(`${baseUrl}/admin/products`);
      await page.getByRole('button', { name: '+ Yeni Ürün Ekle' }).click();
      await page.getByLabel('Ürün Adı').fill(name);
      await page.getByLabel('Fiyat (TL)').fill('12,5 TL');
      await page.getByRole('button', { name: 'Kaydet' }).click();
      await notice(page, 'Geçerli bir sayı girin.');

      await page.getByLabel('Fiyat (TL)').fill('-1');
      await page.getByRole('button', { name: 'Kaydet' }).click();
      await notice(page, 'Hata oluştu: new row for relation "products" violates check constraint "products_price_check"');
      assert.deepEqual(await admin.rest('GET', `products?select=id&name=eq.${name}`), []);

      await page.getByLabel('Fiyat (TL)').fill('12,50');
      await page.getByLabel('KDV Oranı (%)').fill('8.5');
      await page.getByLabel('Stok Takibi Yapılsın Mı?').check();
      await page.getByLabel('Mevcut Stok').fill('3,5');
      await page.getByLabel('Minimum Stok Uyarı Sınırı').fill('1.25');
      await page.getByRole('button', { name: 'Kaydet' }).click();
      await notice(page, 'Ürün başarıyla eklendi');
      const product = await one(`products?select=price,tax_rate,current_stock,min_stock&name=eq.${name}`);
      assert.deepEqual(product, { price: 12.5, tax_rate: 8.5, current_stock: 3.5, min_stock: 1.25 });
    });

    it('moves stock by a quantity typed with a comma', async () => {
      await page.goto(`${baseUrl}/admin/stock`);
      await page.getByRole('button', { name: '+ Yeni Hareket Ekle' }).click();
      await page.getByLabel('Ürün (Sadece stok takibi açık olanlar)').selectOption({ label: `${name} (Mevcut: 3.5 Adet)` });
      await page.getByLabel('Miktar').fill('2,5');
      await page.getByRole('button', { name: 'İşlemi Kaydet' }).click();
      await notice(page, 'Stok hareketi başarıyla eklendi');
      assert.equal((await one(`products?select=current_stock&name=eq.${name}`)).current_stock, 6);
    });

    const counts = [
      { what: 'capacity', path: '/admin/tables', add: '+ Yeni Masa/Şezlong Ekle', nameLabel: 'Adı/Numarası',
        label: 'Kapasite (Kişi)', saved: 'Masa başarıyla eklendi', read: `tables?select=capacity&name=eq.${name}` },
      { what: 'guest count', path: '/reservations', add: '+ Yeni Rezervasyon', nameLabel: 'Müşteri Adı',
        label: 'Kişi Sayısı', saved: 'Rezervasyon başarıyla eklendi', read: `reservations?select=party_size&customer_name=eq.${name}` },
    ];
    for (const c of counts) {
      it(`reads a ${c.what} and refuses one that is no whole number`, async () => {
        await page.goto(`${baseUrl}${c.path}`);
        await page.getByRole('button', { name: c.add }).click();
        await page.getByLabel(c.nameLabel).fill(name);
        await page.getByLabel(c.label).fill('2,5');
        await page.getByRole('button', { name: 'Kaydet' }).click();
        await notice(page, 'Geçerli bir sayı girin.');
        await page.getByLabel(c.label).fill('6');
        await page.getByRole('button', { name: 'Kaydet' }).click();
        await notice(page, c.saved);
        assert.deepEqual(Object.values(await one(c.read)), [6]);
      });
    }

    it('lets the tax rate be cleared and retyped, and saves it read with a comma', async () => {
      await page.goto(`${baseUrl}/admin/settings`);
      const rate = page.getByLabel('Varsayılan Vergi / KDV Oranı (%)');
      await rate.fill('');
      assert.equal(await rate.inputValue(), '');
      await rate.pressSequentially('18,5');
      assert.equal(await rate.inputValue(), '18,5');
      await page.getByRole('button', { name: 'Ayarları Kaydet' }).click();
      await notice(page, 'Ayarlar başarıyla kaydedildi');
      assert.equal((await one('settings?select=tax_rate')).tax_rate, 18.5);

      await rate.fill('yüzde 18');
      await page.getByRole('button', { name: 'Ayarları Kaydet' }).click();
      await notice(page, 'Hata: Geçerli bir sayı girin.');
      assert.equal((await one('settings?select=tax_rate')).tax_rate, 18.5);
    });

    it('takes a payment of 90,50 as 90.50 and closes the bill', async () => {
      const orderId = await sendBill(waiter, venue, venue.tableIds[n]);
      await page.goto(`${baseUrl}/cashier/checkout/${orderId}`);
      await page.getByText('1x Sayı Testi Yemek').waitFor();
      const amount = page.getByLabel('Tutar');
      await amount.fill('90,50');
      await page.getByRole('button', { name: 'Nakit', exact: true }).click();
      await amount.fill('8.50');
      await page.getByRole('button', { name: 'Kredi Kartı', exact: true }).click();
      await page.getByRole('button', { name: 'Hesabı Kapat' }).click();
      await page.getByText('Bu hesap başarıyla kapatılmıştır.').waitFor();
      const payments = await admin.rest('GET', `payments?select=method,amount&order_id=eq.${orderId}&order=created_at.asc`);
      assert.deepEqual(payments, [
        { method: 'Cash', amount: 90.5 },
        { method: 'CreditCard', amount: 8.5 },
      ]);
    });
  });
}
