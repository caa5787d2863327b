// The floor screens with several signed-in pages side by side: tables overview, table order screen,
// kitchen and bar displays, and the mobile waiter screen in the native container at a phone's size.
// Runs on an area and tables of its own, so other files' orders do not matter.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { accessTokenOf, baseUrl, launchBrowser, newPage, newPhonePage, restCall, signInAs } from './browser.mjs';

let browser;
let admin;
const tables = {};

before(async () => {
  browser = await launchBrowser();
  admin = await accessTokenOf('admin');
  const [area] = await restCall(admin, 'areas', {
    method: 'POST',
    body: { name: 'Kat Testi', type: 'Restaurant', sort_order: 90, is_active: true },
  });
  const rows = await restCall(admin, 'tables', {
    method: 'POST',
    body: [
      ['KT Masa', 'Empty'],
      ['KT Pasif', 'Inactive'],
      ['KT Mobil', 'Empty'],
      ['KT Adım', 'Empty'],
    ].map(([name, status]) => ({ area_id: area.id, name, capacity: 4, type: 'Table', status, is_active: true })),
  });
  for (const row of rows) tables[row.name] = row;
});
after(async () => {
  await browser?.close();
});

async function signedInPage(role, path) {
  const { context, page } = await newPage(browser);
  await signInAs(page, role);
  await page.goto(`${baseUrl}${path}`);
  return { context, page };
}

const tile = (page, name) => page.locator(`[data-table="${name}"]`);
const tickets = (page, table) => page.locator('[data-ticket]').filter({ hasText: `Masa: ${table}` });

async function openOverviewArea(page) {
  await page.getByRole('tab', { name: 'Kat Testi' }).click();
  await tile(page, 'KT Masa').waitFor();
}

describe('floor screens', () => {
  it('a mixed cart reaches each display with its own items only, and the overview follows live', async () => {
    const overview = await signedInPage('cashier', '/pos');
    const kitchen = await signedInPage('kitchen', '/kitchen');
    const bar = await signedInPage('bar', '/bar');
    const waiter = await signedInPage('waiter', `/pos/${tables['KT Masa'].id}`);
    try {
      await openOverviewArea(overview.page);
      assert.equal(await tile(overview.page, 'KT Masa').getByText('Boş').count(), 1);
      await kitchen.page.getByText('Canlı sipariş takibi').waitFor();
      await bar.page.getByText('Canlı sipariş takibi').waitFor();

      // The first category is chosen when the screen opens.
      const w = waiter.page;
      await w.locator('[data-product="Izgara Köfte"]').click();
      await w.getByRole('button', { name: 'Soğuk İçecekler' }).click();
      await w.locator('[data-product="Limonata"]').click();
      await w.locator('[data-product="Kola"]').click();
      assert.equal(await w.getByRole('button', { name: 'Hesap İste' }).isDisabled(), true);
      await w.getByRole('button', { name: 'Siparişi Gönder' }).click();
      await w.getByText('Siparişler ilgili departmanlara gönderildi!').waitFor();

      await kitchen.page.getByText('Yeni bir Kitchen siparişi/güncellemesi geldi!').first().waitFor();
      await tickets(kitchen.page, 'KT Masa').filter({ hasText: 'Izgara Köfte' }).waitFor();
      await bar.page.getByText('Yeni bir Bar siparişi/güncellemesi geldi!').first().waitFor();
      await tickets(bar.page, 'KT Masa').filter({ hasText: 'Limonata' }).waitFor();
      assert.equal(await kitchen.page.getByText('Yeni bir Bar siparişi/güncellemesi geldi!').count(), 0);
      assert.equal(await bar.page.getByText('Yeni bir Kitchen siparişi/güncellemesi geldi!').count(), 0);
      assert.deepEqual(await tickets(kitchen.page, 'KT Masa').allInnerTexts().then((t) => t.map(itemOf)), ['1x Izgara Köfte']);
      assert.deepEqual(await tickets(bar.page, 'KT Masa').allInnerTexts().then((t) => t.map(itemOf)), ['1x Limonata']);

      // The Direct item is stored as delivered and never reaches a display.
      const items = await restCall(admin, `order_items?select=status,department,products(name),orders(table_id)`);
      const kola = items.filter((i) => i.orders?.table_id === tables['KT Masa'].id && i.products?.name === 'Kola');
      assert.deepEqual(kola.map((i) => [i.department, i.status]), [['Direct', 'Delivered']]);
      assert.equal(await tickets(kitchen.page, 'KT Masa').filter({ hasText: 'Kola' }).count(), 0);
      assert.equal(await tickets(bar.page, 'KT Masa').filter({ hasText: 'Kola' }).count(), 0);

      await tile(overview.page, 'KT Masa').getByText('Dolu').waitFor();

      const card = tickets(kitchen.page, 'KT Masa');
      await card.getByRole('button', { name: 'Hazırlanıyor Yap' }).click();
      await kitchen.page.getByText('Durum güncellendi: Preparing').waitFor();
      await kitchen.page.locator('[data-column="Preparing"] [data-ticket]').filter({ hasText: 'Masa: KT Masa' }).waitFor();

      await w.getByRole('button', { name: 'Hesap İste' }).click();
      await w.getByText('Hesap istendi!').waitFor();
      await w.getByRole('button', { name: 'Hesap Bekleniyor' }).waitFor();
      assert.equal(await w.getByRole('button', { name: 'Hesap Bekleniyor' }).isDisabled(), true);
      await tile(overview.page, 'KT Masa').getByText('Hesap İstiyor').waitFor();
    } finally {
      await Promise.all([overview, kitchen, bar, waiter].map(({ context }) => context.close()));
    }
  });

  it('moves an item once on a double press of its step', async () => {
    const kitchen = await signedInPage('kitchen', '/kitchen');
    const waiter = await accessTokenOf('waiter');
    try {
      const k = kitchen.page;
      await k.getByText('Canlı sipariş takibi').waitFor();
      const [product] = await restCall(admin, 'products?select=id,price&name=eq.Izgara Köfte');
      await restCall(waiter, 'rpc/send_order', {
        method: 'POST',
        body: {
          p_table_id: tables['KT Adım'].id,
          p_source: 'desktop',
          p_customer_id: null,
          p_items: [{ product_id: product.id, quantity: 1, unit_price: product.price, notes: '' }],
        },
      });
      const card = tickets(k, 'KT Adım');
      const step = card.getByRole('button', { name: 'Hazırlanıyor Yap' });
      await step.waitFor();
      const writes = [];
      k.on('request', (request) => {
        if (request.method() === 'PATCH' && request.url().includes('/rest/v1/order_items')) writes.push(request.url());
      });
      await step.evaluate((button) => {
        button.click();
        button.click();
      });
      await k.locator('[data-column="Preparing"] [data-ticket]').filter({ hasText: 'Masa: KT Adım' }).waitFor();
      await k.getByText('Durum güncellendi: Preparing').waitFor();
      assert.equal(writes.length, 1);
      assert.equal(await k.getByText('Durum güncellendi: Preparing').count(), 1);
    } finally {
      await kitchen.context.close();
    }
  });

  it('does not open an Inactive tile', async () => {
    const { context, page } = await signedInPage('waiter', '/pos');
    try {
      await openOverviewArea(page);
      const inactive = tile(page, 'KT Pasif');
      assert.equal(await inactive.isDisabled(), true);
      await inactive.click({ force: true });
      assert.equal(new URL(page.url()).pathname, '/pos');
    } finally {
      await context.close();
    }
  });

  it('keeps the standard blur of the glass panels in the built style sheet', async () => {
    const page = await (await fetch(`${baseUrl}/index.html`)).text();
    const sheet = page.match(/href="(\/assets\/[^"]+\.css)"/)?.[1];
    assert.ok(sheet, 'the page links its style sheet');
    const css = await (await fetch(`${baseUrl}${sheet}`)).text();
    const glass = css.match(/\.glass\{[^}]*backdrop-filter[^}]*\}/)?.[0] ?? '';
    assert.match(glass, /(^|[{;])backdrop-filter:blur\(12px\)/);
  });
});

describe('mobile waiter screen at a phone size in the native container', () => {
  async function phoneAtTable(name) {
    const phone = await newPhonePage(browser);
    await signInAs(phone.page, 'waiter', { landing: '/mobile-pos' });
    await tile(phone.page, name).click();
    await phone.page.getByText('Yeni Adisyon').or(phone.page.getByText('Aktif Adisyon')).waitFor();
    return phone;
  }

  it('stores a cart once when the send is tapped twice at once', async () => {
    const { context, page } = await phoneAtTable('KT Mobil');
    try {
      await page.locator('[data-product="Çay"]').click();
      await page.locator('[data-product="Çay"]').click();
      await page.getByText('Çay sepete eklendi').waitFor();
      assert.equal(await page.getByText('Çay sepete eklendi').count(), 1);
      await page.getByText('Siparişi Gör →').click();
      await page.getByPlaceholder('Siparişe özel not (örn: az buzlu, şekersiz)').fill('şekersiz');
      await page.getByRole('button', { name: 'Siparişi Mutfak/Bara Gönder' }).evaluate((button) => {
        button.click();
        button.click();
      });
      await page.getByText('Sipariş mutfağa/bara iletildi!').waitFor();
      await page.getByText('Aktif Adisyon').waitFor();
      const orders = await restCall(admin, `orders?select=id,order_items(quantity,notes)&table_id=eq.${tables['KT Mobil'].id}`);
      assert.equal(orders.length, 1);
      assert.deepEqual(orders[0].order_items, [{ quantity: 2, notes: 'şekersiz' }]);
    } finally {
      await context.close();
    }
  });

  it('asks before the bill request and does nothing on no', async () => {
    const { context, page } = await phoneAtTable('KT Mobil');
    const statusOf = async () =>
      (await restCall(admin, `tables?select=status&id=eq.${tables['KT Mobil'].id}`))[0].status;
    try {
      const questions = [];
      page.once('dialog', (dialog) => {
        questions.push(dialog.message());
        void dialog.dismiss();
      });
      await page.getByRole('button', { name: 'Hesap İste' }).click();
      assert.deepEqual(questions, ['Masa hesap istiyor olarak işaretlenecek. Onaylıyor musunuz?']);
      assert.equal(await statusOf(), 'Occupied');
      assert.equal(await page.getByText('Hesap isteği kasaya iletildi').count(), 0);

      page.once('dialog', (dialog) => void dialog.accept());
      await page.getByRole('button', { name: 'Hesap İste' }).click();
      await page.getByText('Hesap isteği kasaya iletildi').waitFor();
      await page.getByText('Masa Seçin').waitFor();
      assert.equal(await statusOf(), 'WaitingForBill');
    } finally {
      await context.close();
    }
  });
});

/** "1x Izgara Köfte" from a card's text. */
function itemOf(cardText) {
  return cardText.split('\n').find((line) => /^\d+x /.test(line.trim()))?.trim();
}
