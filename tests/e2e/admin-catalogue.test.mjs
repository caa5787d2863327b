// The catalogue record pages against the local service: add, edit and soft delete on each page
// with its notices and question, soft deletes that leave related rows, the missing-category card,
// saves that keep a stock level and a table status changed meanwhile, and the cashier refused.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { accounts, baseUrl, launchBrowser, newPage, signInAs } from './browser.mjs';
import { staff } from './checkout-venue.mjs';

let browser;
let admin;
let waiter;
before(async () => {
  browser = await launchBrowser();
  [admin, waiter] = await Promise.all(['admin', 'waiter'].map((role) => staff(baseUrl, accounts[role])));
});
after(async () => {
  await browser?.close();
});

async function asAdmin(body) {
  const { context, page } = await newPage(browser);
  try {
    await signInAs(page, 'admin');
    await body(page);
  } finally {
    await context.close();
  }
}

const card = (page, name) =>
  page.locator('div.group').filter({ has: page.getByRole('heading', { name, exact: true }) });

/** Answers the next question and gives back its text. */
function answerNextQuestion(page, yes) {
  return new Promise((resolve) => {
    page.once('dialog', async (dialog) => {
      const text = dialog.message();
      await (yes ? dialog.accept() : dialog.dismiss());
      resolve(text);
    });
  });
}

async function notice(page, text) {
  await page.getByText(text, { exact: true }).first().waitFor();
}

const pages = [
  {
    path: '/admin/areas',
    add: '+ Yeni Alan Ekle',
    nameLabel: 'Alan Adı',
    nameMissing: 'Alan adı zorunludur',
    headings: ['Yeni Alan Ekle', 'Alanı Düzenle'],
    notices: ['Alan başarıyla eklendi', 'Alan güncellendi', 'Alan silindi'],
    question: 'Bu alanı silmek istediğinize emin misiniz?',
  },
  {
    path: '/admin/tables',
    add: '+ Yeni Masa/Şezlong Ekle',
    nameLabel: 'Adı/Numarası',
    nameMissing: 'Masa/Şezlong adı zorunludur',
    headings: ['Yeni Masa/Şezlong Ekle', 'Düzenle'],
    notices: ['Masa başarıyla eklendi', 'Masa güncellendi', 'Masa silindi'],
    question: 'Silmek istediğinize emin misiniz?',
  },
  {
    path: '/admin/categories',
    add: '+ Yeni Kategori Ekle',
    nameLabel: 'Kategori Adı',
    nameMissing: 'Kategori adı zorunludur',
    headings: ['Yeni Kategori Ekle', 'Kategoriyi Düzenle'],
    notices: ['Kategori başarıyla eklendi', 'Kategori güncellendi', 'Kategori silindi'],
    question: 'Emin misiniz?',
  },
  {
    path: '/admin/products',
    add: '+ Yeni Ürün Ekle',
    nameLabel: 'Ürün Adı',
    nameMissing: 'Ürün adı zorunludur',
    headings: ['Yeni Ürün Ekle', 'Ürünü Düzenle'],
    notices: ['Ürün başarıyla eklendi', 'Ürün güncellendi', 'Ürün silindi'],
    question: 'Silmek istediğinize emin misiniz?',
  },
];

describe('catalogue record pages', () => {
  for (const p of pages) {
    it(`${p.path} adds, edits and soft-deletes with its notices and question`, () =>
      asAdmin(async (page) => {
        const name = `Yönetim Testi ${p.path.split('/')[2]}`;
        const renamed = `  ${name} 2  `;
        await page.goto(baseUrl + p.path);
        await page.getByRole('button', { name: p.add }).click();
        await page.getByRole('heading', { name: p.headings[0] }).waitFor();

        await page.getByLabel(p.nameLabel).fill('   ');
        await page.getByRole('button', { name: 'Kaydet' }).click();
        await notice(page, p.nameMissing);

        await page.getByLabel(p.nameLabel).fill(name);
        await page.getByRole('button', { name: 'Kaydet' }).click();
        await notice(page, p.notices[0]);
        assert.equal(await page.getByRole('heading', { name: p.headings[0] }).count(), 0, 'the form closes');

        await card(page, name).hover();
        await card(page, name).getByRole('button', { name: 'Düzenle' }).click();
        await page.getByRole('heading', { name: p.headings[1], exact: true }).waitFor();
        assert.equal(await page.getByLabel(p.nameLabel).inputValue(), name);
        await page.getByLabel(p.nameLabel).fill(renamed);
        await page.getByRole('button', { name: 'Kaydet' }).click();
        await notice(page, p.notices[1]);
        const table = p.path.split('/')[2];
        const [stored] = await admin.rest('GET', `${table}?select=id,name,is_active&name=eq.${encodeURIComponent(renamed)}`);
        assert.equal(stored.name, renamed, 'blanks around the name are kept');

        const edited = card(page, renamed.trim());
        await edited.hover();
        const refused = answerNextQuestion(page, false);
        await edited.getByRole('button', { name: 'Sil' }).click();
        assert.equal(await refused, p.question);
        await edited.hover();
        const asked = answerNextQuestion(page, true);
        await edited.getByRole('button', { name: 'Sil' }).click();
        assert.equal(await asked, p.question);
        await notice(page, p.notices[2]);
        await edited.waitFor({ state: 'detached' });
        const [gone] = await admin.rest('GET', `${table}?select=is_active&id=eq.${stored.id}`);
        assert.equal(gone.is_active, false, 'a delete only marks the row inactive');
      }));
  }

  it('reads the leading number of a field and falls back per field', () =>
    asAdmin(async (page) => {
      await page.goto(`${baseUrl}/admin/areas`);
      await page.getByRole('button', { name: '+ Yeni Alan Ekle' }).click();
      await page.getByLabel('Alan Adı').fill('Yönetim Sıra Testi');
      await page.getByLabel('Sıra (Görünüm Sırası)').fill('2.7');
      await page.getByRole('button', { name: 'Kaydet' }).click();
      await notice(page, 'Alan başarıyla eklendi');
      const [area] = await admin.rest('GET', 'areas?select=id,sort_order,is_active&name=eq.Yönetim Sıra Testi');
      assert.deepEqual([area.sort_order, area.is_active], [2, true]);

      await page.goto(`${baseUrl}/admin/products`);
      await page.getByRole('button', { name: '+ Yeni Ürün Ekle' }).click();
      await page.getByLabel('Ürün Adı').fill('Yönetim Fiyat Testi');
      await page.getByLabel('Fiyat (TL)').fill('12.5');
      await page.getByLabel('KDV Oranı (%)').fill('');
      await page.getByRole('button', { name: 'Kaydet' }).click();
      await notice(page, 'Ürün başarıyla eklendi');
      const [product] = await admin.rest('GET', 'products?select=id,price,tax_rate,current_stock&name=eq.Yönetim Fiyat Testi');
      assert.deepEqual([product.price, product.tax_rate, product.current_stock], [12.5, 0, 0]);
      await admin.rest('PATCH', `areas?id=eq.${area.id}`, { is_active: false });
      await admin.rest('PATCH', `products?id=eq.${product.id}`, { is_active: false });
    }));

  it('deleting an area leaves its tables listed, naming the area', () =>
    asAdmin(async (page) => {
      const [area] = await admin.rest('POST', 'areas', { name: 'Yönetim Silinen Alan', type: 'Pool', sort_order: 95 });
      await admin.rest('POST', 'tables', {
        area_id: area.id,
        name: 'Yönetim Kalan Masa',
        capacity: 2,
        type: 'Sunbed',
        status: 'Empty',
      });
      await page.goto(`${baseUrl}/admin/areas`);
      await card(page, 'Yönetim Silinen Alan').hover();
      const asked = answerNextQuestion(page, true);
      await card(page, 'Yönetim Silinen Alan').getByRole('button', { name: 'Sil' }).click();
      await asked;
      await notice(page, 'Alan silindi');

      await page.goto(`${baseUrl}/admin/tables`);
      const left = card(page, 'Yönetim Kalan Masa');
      await left.waitFor();
      assert.match(await left.innerText(), /Alan:\s*Yönetim Silinen Alan/);
      assert.match(await left.innerText(), /Kapasite:\s*2 Kişi/);
    }));

  it('shows the warning card and a disabled add button on the product page without categories', () =>
    asAdmin(async (page) => {
      // Only this page's view of the lookup is emptied; the venue keeps its categories.
      await page.route(/\/rest\/v1\/categories\?select=id%2Cname/, (route) =>
        route.fulfill({ status: 200, contentType: 'application/json', body: '[]' }),
      );
      await page.goto(`${baseUrl}/admin/products`);
      await page.getByText('Önce en az bir Kategori oluşturmalısınız.').waitFor();
      assert.equal(await page.getByRole('button', { name: '+ Yeni Ürün Ekle' }).isDisabled(), true);
      assert.equal(await page.locator('div.group').count(), 0, 'no product card while the card shows');
    }));

  it('shows a failed category read in place of the page', () =>
    asAdmin(async (page) => {
      await page.route(/\/rest\/v1\/categories\?select=\*/, (route) =>
        route.fulfill({
          status: 500,
          contentType: 'application/json',
          body: JSON.stringify({ message: 'okuma bozuldu', code: 'XX000', details: null, hint: null }),
        }),
      );
      await page.goto(`${baseUrl}/admin/categories`);
      await page.getByText('HATA OLUŞTU: okuma bozuldu', { exact: true }).waitFor();
      assert.equal(await page.getByRole('heading', { name: 'Kategori Yönetimi' }).count(), 0);
    }));
});

describe('saves that keep what changed elsewhere', () => {
  it('a product save keeps the stock a sale lowered, a table save keeps the status the send set', async () => {
    const [area] = await admin.rest('POST', 'areas', { name: 'Yönetim Satış Alanı', type: 'Bar', sort_order: 96 });
    const [category] = await admin.rest('POST', 'categories', { name: 'Yönetim Satış Menü', type: 'Bar', sort_order: 96 });
    const [table] = await admin.rest('POST', 'tables', {
      area_id: area.id,
      name: 'Yönetim Satış Masası',
      capacity: 4,
      type: 'Table',
      status: 'Empty',
    });
    const [product] = await admin.rest('POST', 'products', {
      category_id: category.id,
      name: 'Yönetim Satış Ürünü',
      description: '',
      price: 40,
      tax_rate: 10,
      department: 'Direct',
      track_stock: true,
      current_stock: 10,
      min_stock: 2,
      unit: 'Şişe',
    });

    const productPage = await newPage(browser);
    const tablePage = await newPage(browser);
    let orderId = null;
    try {
      await signInAs(productPage.page, 'admin');
      await signInAs(tablePage.page, 'admin');
      const p = productPage.page;
      await p.goto(`${baseUrl}/admin/products`);
      await card(p, 'Yönetim Satış Ürünü').hover();
      await card(p, 'Yönetim Satış Ürünü').getByRole('button', { name: 'Düzenle' }).click();
      assert.equal(await p.getByLabel('Mevcut Stok').inputValue(), '10');
      const t = tablePage.page;
      await t.goto(`${baseUrl}/admin/tables`);
      await card(t, 'Yönetim Satış Masası').hover();
      await card(t, 'Yönetim Satış Masası').getByRole('button', { name: 'Düzenle' }).click();

      const sent = await waiter.rpc('send_order', {
        p_table_id: table.id,
        p_source: 'desktop',
        p_customer_id: null,
        p_items: [{ product_id: product.id, quantity: 3, unit_price: 40, notes: '' }],
      });
      assert.ok(sent.ok, JSON.stringify(sent.answer));
      orderId = sent.answer;

      await p.getByLabel('Fiyat (TL)').fill('45');
      await p.getByRole('button', { name: 'Kaydet' }).click();
      await notice(p, 'Ürün güncellendi');
      await t.getByLabel('Kapasite (Kişi)').fill('6');
      await t.getByRole('button', { name: 'Kaydet' }).click();
      await notice(t, 'Masa güncellendi');

      const [savedProduct] = await admin.rest('GET', `products?select=price,current_stock&id=eq.${product.id}`);
      assert.deepEqual(savedProduct, { price: 45, current_stock: 7 });
      const [savedTable] = await admin.rest('GET', `tables?select=capacity,status&id=eq.${table.id}`);
      assert.deepEqual(savedTable, { capacity: 6, status: 'Occupied' });
      const stockBadge = card(p, 'Yönetim Satış Ürünü').getByText('Stok: 7 Şişe');
      await stockBadge.waitFor();
      assert.match(await stockBadge.getAttribute('class'), /text-orange-500/);

      // A level typed in the form is written as typed.
      await card(p, 'Yönetim Satış Ürünü').hover();
      await card(p, 'Yönetim Satış Ürünü').getByRole('button', { name: 'Düzenle' }).click();
      await p.getByLabel('Mevcut Stok').fill('2');
      await p.getByRole('button', { name: 'Kaydet' }).click();
      await notice(p, 'Ürün güncellendi');
      const low = card(p, 'Yönetim Satış Ürünü').getByText('Stok: 2 Şişe');
      await low.waitFor();
      assert.match(await low.getAttribute('class'), /text-red-500/, 'a stock equal to the minimum is red');
    } finally {
      await productPage.context.close();
      await tablePage.context.close();
      // The test's bill is closed again, so no other screen finds an open order of it.
      if (orderId !== null) {
        const items = await admin.rest('GET', `order_items?select=id&order_id=eq.${orderId}`);
        const closed = await admin.rpc('close_order', {
          p_order_id: orderId,
          p_discount_percent: 0,
          p_service_charge_percent: 0,
          p_payments: [{ method: 'Cash', amount: 120 }],
          p_item_ids: items.map((item) => item.id),
        });
        assert.ok(closed.ok, JSON.stringify(closed.answer));
      }
    }
  });
});

describe('access', () => {
  it('refuses a cashier on every administration page', async () => {
    const { context, page } = await newPage(browser);
    try {
      await signInAs(page, 'cashier');
      for (const path of ['areas', 'tables', 'categories', 'products', 'stock', 'settings', 'logs']) {
        await page.goto(`${baseUrl}/admin/${path}`);
        await page.getByText('Bu sayfayı görüntüleme yetkiniz yok.').waitFor();
      }
    } finally {
      await context.close();
    }
  });
});
