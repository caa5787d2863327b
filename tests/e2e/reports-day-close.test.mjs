// The dashboard's day close, the day-end history with its browser export, and the reports page's
// charts, against the local service. The rows are made through the service's client with the
// demo accounts, on an area, tables and a product of this file's own.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { accounts, baseUrl, launchBrowser, newPage, signInAs } from './browser.mjs';

const require = createRequire(new URL('../../ui/package.json', import.meta.url));
const { createClient } = require('@supabase/supabase-js');

const top = process.env.LUNAVERA_TOP ?? new URL('../..', import.meta.url).pathname;
const service = join(process.env.LUNAVERA_BUILD ?? join(top, 'build'), 'service', 'lunavera_service');
const anonKey = execFileSync(service, ['anon-key', '--data', dirname(process.env.LUNAVERA_E2E_ACCOUNTS)], {
  encoding: 'utf8',
}).trim();

const waitingRefusal = 'Hesap bekleyen masalar var. Ödemelerini tamamlayıp adisyonlarını kapatın.';
const closedNotice = 'Gün sonu başarıyla kapatıldı! Yeni güne başlanıyor.';

/** The service's client, signed in with the demo account of a role. */
async function clientAs(role) {
  const client = createClient(baseUrl, anonKey, {
    auth: { persistSession: false, autoRefreshToken: false },
    // Only reads and writes here: no channel is opened, so no socket is needed.
    realtime: { transport: class NoSocket {} },
  });
  const { error } = await client.auth.signInWithPassword(accounts[role]);
  if (error) throw new Error(`${role} sign-in: ${error.message}`);
  return client;
}

const must = ({ data, error }) => {
  if (error) throw new Error(error.message);
  return data;
};

let browser;
let admin;
let waiter;
let cashier;
const venue = {};

/** One order on a table through the send operation; answers its id. */
async function sendOrder(tableId, quantity) {
  return must(
    await waiter.rpc('send_order', {
      p_table_id: tableId,
      p_source: 'desktop',
      p_customer_id: null,
      p_items: [{ product_id: venue.productId, quantity, unit_price: 45.5, notes: '' }],
    }),
  );
}

async function setTableStatus(tableId, status) {
  must(await waiter.from('tables').update({ status }).eq('id', tableId).select('id'));
}

before(async () => {
  browser = await launchBrowser();
  [admin, waiter, cashier] = await Promise.all([clientAs('admin'), clientAs('waiter'), clientAs('cashier')]);
  const area = must(
    await admin.from('areas').insert({ name: 'Rapor Salonu', type: 'Restaurant', sort_order: 90 }).select('id').single(),
  );
  const tables = must(
    await admin
      .from('tables')
      .insert(['Rapor 1', 'Rapor 2'].map((name) => ({ area_id: area.id, name, capacity: 4, type: 'Table', status: 'Empty' })))
      .select('id, name'),
  );
  [venue.tableA, venue.tableB] = [...tables].sort((a, b) => a.name.localeCompare(b.name)).map((t) => t.id);
  const category = must(await admin.from('categories').select('id').limit(1).single());
  venue.productId = must(
    await admin
      .from('products')
      .insert({
        category_id: category.id,
        name: 'Rapor Çayı, büyük',
        description: '',
        price: 45.5,
        tax_rate: 10,
        department: 'Direct',
        track_stock: false,
        current_stock: 0,
      })
      .select('id')
      .single(),
  ).id;

  // Table A: a paid order; table B: an open one.
  const paidOrder = await sendOrder(venue.tableA, 2);
  const items = must(await cashier.from('order_items').select('id').eq('order_id', paidOrder));
  must(
    await cashier.rpc('close_order', {
      p_order_id: paidOrder,
      p_discount_percent: 0,
      p_service_charge_percent: 0,
      p_payments: [{ method: 'Cash', amount: 91 }],
      p_item_ids: items.map((i) => i.id),
    }),
  );
  await sendOrder(venue.tableB, 1);
});

after(async () => {
  await browser?.close();
});

async function withPage(role, body) {
  const { context, page } = await newPage(browser);
  try {
    page.on('dialog', (dialog) => void dialog.accept());
    await signInAs(page, role);
    await body(page, context);
  } finally {
    await context.close();
  }
}

const notice = (page, text) => page.getByRole('status').filter({ hasText: text }).first().waitFor();

describe('dashboard and day close', () => {
  it('shows a waiter only the count cards and the best sellers', () =>
    withPage('waiter', async (page) => {
      await page.getByText('Açık Adisyon').waitFor();
      for (const shown of ['Aktif İş Günü (Canlı)', 'Kapanan Adisyon', 'Bekleyen Sipariş', 'Hesap İsteyen Masa', 'En Çok Satan Ürünler']) {
        assert.equal(await page.getByText(shown, { exact: true }).count(), 1, shown);
      }
      for (const hidden of ['Güncel Ciro', 'Nakit', 'Personel Performansı', 'Gün Sonu Kapat (Z-Raporu)']) {
        assert.equal(await page.getByText(hidden, { exact: true }).count(), 0, hidden);
      }
      assert.equal(await page.locator('[data-screen="dashboard"]').getByText('₺').count(), 0);
    }));

  it('refuses while a table waits for the bill and changes nothing', () =>
    withPage('cashier', async (page) => {
      await setTableStatus(venue.tableB, 'WaitingForBill');
      await page.goto(`${baseUrl}/dashboard`);
      await page.getByText('Hesap İsteyen Masa').waitFor();
      await page.getByRole('button', { name: 'Gün Sonu Kapat (Z-Raporu)' }).click();
      await notice(page, waitingRefusal);
      const open = must(await cashier.from('orders').select('id').eq('table_id', venue.tableB).eq('status', 'Open'));
      assert.equal(open.length, 1);
      assert.equal(await page.getByRole('button', { name: 'Gün Sonu Kapat (Z-Raporu)' }).isEnabled(), true);
    }));

  it('closes the day after the question: report written, notice, the empty new day', () =>
    withPage('cashier', async (page) => {
      // Tables left waiting for the bill by other files would hold the close; they go back to Occupied.
      for (const table of must(await cashier.from('tables').select('id').eq('status', 'WaitingForBill'))) {
        await setTableStatus(table.id, 'Occupied');
      }
      const before = must(await cashier.from('end_of_day_reports').select('id'));
      await page.goto(`${baseUrl}/dashboard`);
      await page.getByText('Güncel Ciro').waitFor();
      const questions = [];
      page.on('dialog', (dialog) => questions.push(dialog.message()));
      await page.getByRole('button', { name: 'Gün Sonu Kapat (Z-Raporu)' }).click();
      await notice(page, closedNotice);
      await page.getByText('Bugün henüz satış yapılmadı').waitFor();
      assert.deepEqual(questions, [
        'Gün sonu raporunu kapatmak istediğinize emin misiniz? Bu işlem geri alınamaz ve aktif iş gününü sıfırlar.',
      ]);
      assert.match(await page.getByTestId('business-day-start').textContent(), /^\d{2} \S+ \d{4} \d{2}:\d{2}'dan itibaren$/);

      const reports = must(await cashier.from('end_of_day_reports').select('*').order('business_day_end', { ascending: false }));
      assert.equal(reports.length, before.length + 1);
      assert.ok(reports[0].closed_order_count >= 1 && reports[0].open_order_count >= 1);
      assert.ok(reports[0].top_products.some((p) => p.name === 'Rapor Çayı, büyük' && p.qty >= 2));
      const stillOpen = must(await cashier.from('orders').select('id').eq('table_id', venue.tableB).eq('status', 'Open'));
      assert.equal(stillOpen.length, 0);
    }));
});

describe('day-end history', () => {
  it('lists the new report with its closer and downloads the exact text', () =>
    withPage('cashier', async (page) => {
      await page.goto(`${baseUrl}/history`);
      const card = page.locator('[data-report]').first();
      await card.waitFor();
      assert.equal(await card.getByText('Kapatan:').textContent(), 'Kapatan: Kasiyer');
      assert.ok(await card.getByText('Z-RAPORU').isVisible());

      const rows = must(
        await cashier.from('end_of_day_reports').select('*, waiter:profiles(full_name)').order('business_day_end', { ascending: false }),
      );
      const two = (n) => String(n).padStart(2, '0');
      const day = (t) => { const d = new Date(t); return `${two(d.getDate())}.${two(d.getMonth() + 1)}.${d.getFullYear()}`; };
      const clock = (t) => { const d = new Date(t); return `${two(d.getHours())}:${two(d.getMinutes())}`; };
      const field = (text) => (/[",\n\r]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text);
      const expected = [
        'Tarih,Başlangıç,Bitiş,Ciro,Nakit,Kredi Kartı,Havale,Kapanan Adisyon,Kapatan Personel',
        ...rows.map((r) =>
          [day(r.report_date), clock(r.business_day_start), clock(r.business_day_end), r.total_revenue, r.cash_total,
            r.card_total, r.transfer_total, r.closed_order_count, field(r.waiter?.full_name || 'Bilinmiyor')].join(','),
        ),
      ].join('\n');

      const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'CSV İndir' }).click()]);
      const now = new Date();
      assert.equal(download.suggestedFilename(), `Gun_Sonu_Raporlari_${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}.csv`);
      assert.equal(readFileSync(await download.path(), 'utf8'), expected);
    }));
});

describe('reports', () => {
  it('draws the ring chart and both bar charts with hover texts', () =>
    withPage('admin', async (page) => {
      await page.goto(`${baseUrl}/reports`);
      await page.getByText('Ödeme Yöntemi Dağılımı').waitFor();
      // Just clockwise of twelve o'clock, on the ring: the first segment starts there.
      const ring = page.locator('[data-chart="ring"]');
      const box = await ring.boundingBox();
      await ring.hover({ position: { x: box.width / 2 + 2, y: box.height * 0.15 } });
      await page.getByRole('tooltip').waitFor();
      assert.match(await page.getByRole('tooltip').textContent(), /\d+\.\d{2} ₺/);
      if (process.env.LUNAVERA_SHOTS) await page.screenshot({ path: join(process.env.LUNAVERA_SHOTS, 'reports-revenue.png') });

      await page.getByRole('tab', { name: 'En Çok Satanlar' }).click();
      const bar = page.locator('[data-chart="horizontal-bars"] [data-bar]').first();
      await bar.hover();
      assert.match(await page.getByRole('tooltip').textContent(), /Satış: \d+ Adet/);
      assert.ok((await page.getByText('Rapor Çayı, büyük').count()) >= 1);

      await page.getByRole('tab', { name: 'Personel Performansı' }).click();
      await page.locator('[data-chart="vertical-bars"] [data-bar]').first().hover();
      assert.match(await page.getByRole('tooltip').textContent(), /\d+\.\d{2} ₺/);
    }));
});
