// Customer register and reservations: spend raised by a closed bill, delete keeping the orders,
// reservations that reserve their table, the day view and times. Runs on an area and tables of
// its own, which it retires at the end.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { after, before, describe, it } from 'node:test';
import { accounts, baseUrl, launchBrowser, newPage, signInAs } from './browser.mjs';

const require = createRequire(new URL('../../ui/package.json', import.meta.url));
const { createClient } = require('@supabase/supabase-js');
const WebSocket = require('ws');

const areaName = 'CRM Deneme';
let browser;
let page;
let context;
/** The service as an administrator, for setting up and checking behind the screens. */
let service;
let tables;

async function answer(request) {
  const { data, error } = await request;
  if (error) throw new Error(error.message);
  return data;
}

async function tableStatus(tableId) {
  return (await answer(service.from('tables').select('status').eq('id', tableId).single())).status;
}

/** Waits until the table's tile on the tables overview shows the status label. */
async function waitForTileLabel(tableName, label) {
  await page.goto(`${baseUrl}/pos`);
  await page.getByRole('tab', { name: areaName }).click();
  await page.locator(`[data-table="${tableName}"]`).getByText(label, { exact: true }).waitFor();
}

function card(testId, text) {
  return page.getByTestId(testId).filter({ hasText: text }).locator('..');
}

function notice(text) {
  return page.getByRole('status').filter({ hasText: text });
}

/** Answers the next question of the page with yes, and hands back its text. */
function acceptNextQuestion() {
  return new Promise((resolve) => {
    page.once('dialog', async (dialog) => {
      resolve(dialog.message());
      await dialog.accept();
    });
  });
}

before(async () => {
  browser = await launchBrowser();
  ({ context, page } = await newPage(browser));
  // The service's public key is the one the interface sends.
  const apiKey = new Promise((resolve) => {
    page.on('request', (request) => {
      const key = request.headers().apikey;
      if (key) resolve(key);
    });
  });
  await signInAs(page, 'admin');
  service = createClient(baseUrl, await apiKey, {
    auth: { persistSession: false, autoRefreshToken: false },
    realtime: { transport: WebSocket },
  });
  await answer(service.auth.signInWithPassword(accounts.admin));
  const area = await answer(
    service.from('areas').insert([{ name: areaName, type: 'Restaurant', sort_order: 90, is_active: true }]).select().single(),
  );
  const names = ['CRM Masa 1', 'CRM Masa 2', 'CRM Masa 3'];
  const rows = await answer(
    service
      .from('tables')
      .insert(names.map((name) => ({ area_id: area.id, name, capacity: 4, type: 'Table', status: 'Empty' })))
      .select(),
  );
  tables = names.map((name) => rows.find((row) => row.name === name));
});

after(async () => {
  if (service && tables) {
    await service.from('tables').update({ is_active: false }).in('id', tables.map((table) => table.id));
    await service.from('areas').update({ is_active: false }).eq('name', areaName);
  }
  await context?.close();
  await browser?.close();
});

describe('customer register', () => {
  it('refuses a name of blanks only', async () => {
    await page.goto(`${baseUrl}/customers`);
    await page.getByRole('button', { name: '+ Yeni Müşteri Ekle' }).click();
    await page.getByLabel('Ad Soyad').fill('   ');
    await page.getByRole('button', { name: 'Kaydet' }).click();
    await notice('Müşteri adı zorunludur').waitFor();
    await page.getByRole('button', { name: 'İptal' }).click();
  });

  it('shows a new customer at 0.00 ₺ and the bill’s total once it is closed at the checkout', async () => {
    await page.goto(`${baseUrl}/customers`);
    await page.getByRole('button', { name: '+ Yeni Müşteri Ekle' }).click();
    await page.getByLabel('Ad Soyad').fill('CRM Ayşe Yılmaz');
    await page.getByLabel('Telefon').fill('0555 111 22 33');
    await page.getByLabel('Müşteri Etiketi').selectOption({ label: 'VIP' });
    await page.getByRole('button', { name: 'Kaydet' }).click();
    await notice('Müşteri başarıyla eklendi').waitFor();
    const ayse = card('customer-card', 'CRM Ayşe Yılmaz');
    assert.equal(await ayse.getByTestId('customer-total').textContent(), '0.00 ₺');
    // The orange frame at half strength wins over the card panel's own border.
    const [frame, orange] = await ayse.evaluate((node) => {
      const probe = document.body.appendChild(document.createElement('div'));
      probe.className = 'border border-orange-500/50';
      const colours = [getComputedStyle(node).borderTopColor, getComputedStyle(probe).borderTopColor];
      probe.remove();
      return colours;
    });
    assert.equal(frame, orange);
    await ayse.getByText('VIP', { exact: true }).waitFor();

    // A bill of two teas for this customer, sent as the order screen sends it.
    const customer = await answer(service.from('customers').select('id').eq('full_name', 'CRM Ayşe Yılmaz').single());
    const tea = await answer(service.from('products').select('id, price').eq('name', 'Çay').single());
    const orderId = await answer(
      service.rpc('send_order', {
        p_table_id: tables[2].id,
        p_source: 'desktop',
        p_customer_id: customer.id,
        p_items: [{ product_id: tea.id, quantity: 2, unit_price: tea.price, notes: '' }],
      }),
    );
    await page.goto(`${baseUrl}/cashier/checkout/${orderId}`);
    await page.getByRole('button', { name: 'Tümü' }).click();
    await page.getByRole('button', { name: 'Nakit' }).click();
    await page.getByRole('button', { name: 'Hesabı Kapat' }).click();
    await page.getByText('Bu hesap başarıyla kapatılmıştır.').waitFor();

    await page.goto(`${baseUrl}/customers`);
    assert.equal(
      await card('customer-card', 'CRM Ayşe Yılmaz').getByTestId('customer-total').textContent(),
      `${(2 * tea.price).toFixed(2)} ₺`,
    );
  });

  it('asks before deleting and keeps the customer’s closed orders without their customer', async () => {
    const customer = await answer(service.from('customers').select('id').eq('full_name', 'CRM Ayşe Yılmaz').single());
    const orders = await answer(service.from('orders').select('id, status').eq('customer_id', customer.id));
    assert.equal(orders.length, 1);
    await page.goto(`${baseUrl}/customers`);
    const ayse = card('customer-card', 'CRM Ayşe Yılmaz');
    await ayse.hover();
    const question = acceptNextQuestion();
    await ayse.getByRole('button', { name: 'Sil' }).click();
    assert.equal(await question, 'Bu müşteriyi silmek istediğinize emin misiniz?');
    await notice('Müşteri başarıyla silindi').waitFor();
    await ayse.waitFor({ state: 'detached' });

    const kept = await answer(service.from('orders').select('status, customer_id').eq('id', orders[0].id).single());
    assert.deepEqual(kept, { status: 'Closed', customer_id: null });
  });
});

describe('a register past the service\'s row cap', () => {
  const prefix = 'Kayıt Deneme';

  after(() => service.from('customers').delete().like('full_name', `${prefix} %`));

  it('lists every one of 1,100 customers', async () => {
    const rows = Array.from({ length: 1100 }, (_, i) => ({ full_name: `${prefix} ${i + 1}`, phone: '', email: '', notes: '', tag: '' }));
    await answer(service.from('customers').insert(rows));
    const { count, error } = await service.from('customers').select('*', { count: 'exact', head: true });
    assert.equal(error, null);
    assert.ok(count >= 1100);
    await page.goto(`${baseUrl}/customers`);
    const cards = page.getByTestId('customer-card');
    await cards.filter({ hasText: `${prefix} 1100` }).waitFor();
    assert.equal(await cards.count(), count);
  });
});

describe('reservations', () => {
  async function showDay(day) {
    await page.getByLabel('Gün', { exact: true }).fill(day);
  }

  async function addReservation({ name, time, table, status }) {
    await page.getByRole('button', { name: '+ Yeni Rezervasyon' }).click();
    await page.getByLabel('Müşteri Adı').fill(name);
    if (time) await page.getByLabel('Saat').fill(time);
    if (table) await page.getByLabel('Tahsis Edilecek Masa/Şezlong').selectOption({ label: `${areaName} - ${table}` });
    if (status) await page.getByLabel('Durum').selectOption({ label: status });
    await page.getByRole('button', { name: 'Kaydet' }).click();
    await notice('Rezervasyon başarıyla eklendi').waitFor();
    await notice('Rezervasyon başarıyla eklendi').waitFor({ state: 'detached' });
  }

  it('saved as confirmed with a table, reserves that table', async () => {
    await page.goto(`${baseUrl}/reservations`);
    await showDay('2031-03-10');
    await page.getByText('2031-03-10 tarihi için rezervasyon bulunmuyor').waitFor();
    await page.getByRole('button', { name: '+ Yeni Rezervasyon' }).click();
    assert.equal(await page.getByLabel('Tarih').inputValue(), '2031-03-10');
    await page.getByRole('button', { name: 'İptal' }).click();

    await addReservation({ name: 'CRM Onaylı Misafir', table: 'CRM Masa 1', status: 'Onaylandı' });
    const booking = card('reservation-card', 'CRM Onaylı Misafir');
    assert.equal(await booking.getByTestId('reservation-table').textContent(), `${areaName} / CRM Masa 1`);
    await booking.getByText('Onaylandı').waitFor();
    await booking.getByRole('button', { name: 'Geldi İşaretle' }).waitFor();
    await waitForTileLabel('CRM Masa 1', 'Rezerve');
  });

  it('confirming a pending booking reserves its table; arrival and delete leave it reserved', async () => {
    await page.goto(`${baseUrl}/reservations`);
    await showDay('2031-03-10');
    await addReservation({ name: 'CRM Bekleyen Misafir', table: 'CRM Masa 2' });
    const booking = card('reservation-card', 'CRM Bekleyen Misafir');
    await booking.getByText('Bekliyor').waitFor();
    assert.equal(await tableStatus(tables[1].id), 'Empty');

    await booking.getByRole('button', { name: 'Onayla' }).click();
    await notice('Rezervasyon durumu güncellendi').waitFor();
    await waitForTileLabel('CRM Masa 2', 'Rezerve');

    await page.goto(`${baseUrl}/reservations`);
    await showDay('2031-03-10');
    await booking.getByRole('button', { name: 'Geldi İşaretle' }).click();
    await booking.getByText('Geldi', { exact: true }).waitFor();
    assert.equal(await booking.getByRole('button').filter({ hasText: /Onayla|Geldi İşaretle/ }).count(), 0);
    assert.equal(await tableStatus(tables[1].id), 'Reserved');

    await booking.hover();
    const question = acceptNextQuestion();
    await booking.getByRole('button', { name: 'Sil' }).click();
    assert.equal(await question, 'Bu rezervasyonu silmek istediğinize emin misiniz?');
    await notice('Rezervasyon başarıyla silindi').waitFor();
    await booking.waitFor({ state: 'detached' });
    assert.equal(await tableStatus(tables[1].id), 'Reserved');
  });

  it('lists a day’s bookings by time as HH:MM, and follows the chosen day', async () => {
    // One booking stored with seconds, as a service may hold it.
    await answer(
      service.from('reservations').insert([
        { customer_name: 'CRM Erken Misafir', phone: '', date: '2031-03-11', time: '18:15:00', party_size: 3, table_id: null, notes: '', status: 'Pending' },
      ]),
    );
    await page.goto(`${baseUrl}/reservations`);
    await showDay('2031-03-11');
    await addReservation({ name: 'CRM Geç Misafir', time: '20:30' });
    await addReservation({ name: 'CRM Akşam Misafir', time: '19:00' });

    const cards = page.getByTestId('reservation-card');
    await cards.nth(2).waitFor();
    const listed = await cards.evaluateAll((nodes) =>
      nodes.map((node) => [node.querySelector('h3').textContent, node.textContent.slice(0, 5)]),
    );
    assert.deepEqual(listed, [
      ['CRM Erken Misafir', '18:15'],
      ['CRM Akşam Misafir', '19:00'],
      ['CRM Geç Misafir', '20:30'],
    ]);
    await card('reservation-card', 'CRM Erken Misafir').getByText('Masa atanmadı').waitFor();

    await showDay('2031-03-10');
    await card('reservation-card', 'CRM Onaylı Misafir').waitFor();
    assert.equal(await cards.count(), 1);
    await showDay('2031-03-12');
    await page.getByText('2031-03-12 tarihi için rezervasyon bulunmuyor').waitFor();
    assert.equal(await cards.count(), 0);
  });
});
