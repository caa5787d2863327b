// Sign-in, session, guards, navigation, the native-container branches and the error screen.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { accounts, baseUrl, launchBrowser, navigationLabels, newPage, signInAs, submitSignIn } from './browser.mjs';

const storageKey = 'sb-127-auth-token';
let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

async function withPage(options, body) {
  const { context, page } = await newPage(browser, options);
  try {
    await body(page, context);
  } finally {
    await context.close();
  }
}

describe('sign-in and session', () => {
  it('shows the failure in the form and keeps what was typed', () =>
    withPage({}, async (page) => {
      await page.goto(`${baseUrl}/login`);
      await submitSignIn(page, accounts.admin.email, 'not-the-password');
      await page.getByRole('alert').waitFor();
      assert.equal(await page.getByRole('alert').textContent(), 'Giriş başarısız: E-posta veya şifre hatalı.');
      assert.equal(await page.getByLabel('E-posta').inputValue(), accounts.admin.email);
      assert.equal(await page.getByLabel('Şifre').inputValue(), 'not-the-password');
      assert.equal(await page.getByRole('button', { name: 'Giriş Yap' }).isEnabled(), true);
      assert.equal(new URL(page.url()).pathname, '/login');
    }));

  it('lands on the dashboard, Back does not return to the form, reload keeps the session, sign-out ends it', () =>
    withPage({}, async (page) => {
      await page.goto(`${baseUrl}/`);
      await page.waitForURL(`${baseUrl}/login`);
      await signInAs(page, 'admin');
      await page.locator('[data-screen="dashboard"]').waitFor();

      await page.goBack();
      assert.notEqual(new URL(page.url(), baseUrl).pathname, '/login');
      await page.goto(`${baseUrl}/`);
      await page.waitForURL(`${baseUrl}/dashboard`);

      await page.reload();
      await page.locator('[data-screen="dashboard"]').waitFor();
      assert.equal(await page.getByTestId('role-name').textContent(), 'ADMIN');
      assert.ok(await page.evaluate((key) => localStorage.getItem(key) !== null, storageKey));

      await page.getByRole('button', { name: 'Çıkış Yap' }).click();
      await page.waitForURL(`${baseUrl}/login`);
      assert.equal(await page.evaluate((key) => localStorage.getItem(key), storageKey), null);
      await page.goto(`${baseUrl}/dashboard`);
      await page.waitForURL(`${baseUrl}/login`);
    }));
});

describe('guards and navigation', () => {
  it('refuses a cashier on an administration screen inside the layout', () =>
    withPage({}, async (page) => {
      await signInAs(page, 'cashier');
      await page.goto(`${baseUrl}/admin/settings`);
      await page.getByText('Bu sayfayı görüntüleme yetkiniz yok.').waitFor();
      assert.ok(await page.locator('aside nav').isVisible());
      assert.equal(await page.locator('[data-screen="settings"]').count(), 0);
    }));

  const expectedEntries = {
    admin: [
      'Dashboard', 'POS (Adisyon)', 'Rezervasyonlar', 'Kasa (Ödemeler)', 'Gün Sonu Geçmişi', 'Müşteriler (CRM)',
      'Mutfak', 'Bar', 'Raporlar', 'Alan Yönetimi', 'Masa Yönetimi', 'Kategori Yönetimi', 'Ürün Yönetimi',
      'Stok Hareketleri', 'Sistem Ayarları', 'Denetim Günlüğü',
    ],
    waiter: ['Dashboard', 'POS (Adisyon)', 'Rezervasyonlar', 'Raporlar'],
    cashier: [
      'Dashboard', 'POS (Adisyon)', 'Rezervasyonlar', 'Kasa (Ödemeler)', 'Gün Sonu Geçmişi', 'Müşteriler (CRM)', 'Raporlar',
    ],
    kitchen: ['Mutfak'],
    bar: ['Bar'],
  };
  for (const [role, labels] of Object.entries(expectedEntries)) {
    it(`shows ${role} its navigation entries, the dashboard active`, () =>
      withPage({}, async (page) => {
        await signInAs(page, role);
        assert.deepEqual(await navigationLabels(page), labels);
        assert.equal(await page.getByTestId('role-name').textContent(), role.toUpperCase());
        const active = await page.locator('aside nav a[aria-current="page"]').allTextContents();
        assert.deepEqual(active, labels.includes('Dashboard') ? ['Dashboard'] : []);
      }));
  }

  it('opens a path typed in capitals or with a trailing slash with no entry active', () =>
    withPage({}, async (page) => {
      await signInAs(page, 'admin');
      for (const path of ['/DASHBOARD', '/dashboard/']) {
        await page.goto(`${baseUrl}${path}`);
        await page.locator('[data-screen="dashboard"]').waitFor();
        assert.equal(await page.locator('aside nav a[aria-current="page"]').count(), 0);
      }
    }));
  it('draws nothing for a path no route matches', () =>
    withPage({}, async (page) => {
      await signInAs(page, 'admin');
      await page.goto(`${baseUrl}/nowhere`);
      await page.waitForFunction(() => document.getElementById('root')?.childElementCount > 0);
      assert.equal(new URL(page.url()).pathname, '/nowhere');
      assert.equal(await page.locator('aside').count(), 0);
      assert.equal((await page.locator('#root').innerText()).trim(), '');
    }));
});

describe('inside a native mobile container', () => {
  it('refuses an administrator', () =>
    withPage({ native: true }, async (page) => {
      await signInAs(page, 'admin', { landing: '/mobile-pos' });
      await page.getByText('Mobil Erişim Reddedildi').waitFor();
      assert.equal(await page.locator('aside').count(), 0);
      await page.getByRole('button', { name: 'Çıkış Yap' }).click();
      await page.waitForURL(`${baseUrl}/login`);
    }));

  it('takes a waiter to the mobile screen without the layout and shows a lost connection', () =>
    withPage({ native: true }, async (page, context) => {
      await signInAs(page, 'waiter', { landing: '/mobile-pos' });
      await page.locator('[data-screen="mobile-waiter"]').waitFor();
      assert.equal(await page.locator('aside').count(), 0);
      await page.goto(`${baseUrl}/`);
      await page.waitForURL(`${baseUrl}/mobile-pos`);
      await page.locator('[data-screen="mobile-waiter"]').waitFor();
      const banner = page.getByText('İnternet Bağlantısı Koptu!');
      assert.equal(await banner.count(), 0);
      await context.setOffline(true);
      await banner.waitFor();
      await context.setOffline(false);
      await banner.waitFor({ state: 'detached' });
    }));

  it('never shows the bar outside the container, nor loads the network-status script', () =>
    withPage({}, async (page, context) => {
      const scripts = [];
      page.on('request', (request) => scripts.push(new URL(request.url()).pathname));
      await signInAs(page, 'waiter');
      await context.setOffline(true);
      // The page has seen the connection go, and two frames have drawn whatever it did about it.
      await page.waitForFunction(() => !navigator.onLine);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      assert.equal(await page.getByText('İnternet Bağlantısı Koptu!').count(), 0);
      await context.setOffline(false);
      assert.ok(scripts.some((path) => path.startsWith('/assets/index-')));
      assert.deepEqual(scripts.filter((path) => path.startsWith('/assets/web-')), []);
    }));
});

describe('error screen', () => {
  it('replaces the interface when drawing throws, with the message', () =>
    withPage({}, async (page, context) => {
      // Test-only fault: upper-casing the cashier's role name, as the header does, throws.
      await context.addInitScript(() => {
        const upper = String.prototype.toUpperCase;
        String.prototype.toUpperCase = function () {
          if (String(this) === 'cashier') throw new Error('Çizim hatası: deneme');
          return upper.call(this);
        };
      });
      await submitSignIn(page, accounts.cashier.email, accounts.cashier.password);
      await page.getByText('Sistem Hatası').waitFor();
      assert.equal(await page.getByTestId('error-message').textContent(), 'Çizim hatası: deneme');
      assert.equal(await page.locator('aside').count(), 0);
      assert.ok(await page.getByRole('button', { name: 'Sayfayı Yenile' }).isVisible());
    }));
});
