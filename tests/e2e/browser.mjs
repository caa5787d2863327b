// Browser side of the end-to-end tests: Debian's Chromium driven by playwright-core (never a
// downloaded browser), the demo accounts, and the steps every screen test needs.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../../ui/package.json', import.meta.url));
const { chromium } = require('playwright-core');

export const baseUrl = process.env.LUNAVERA_E2E_URL;
if (!baseUrl) throw new Error('run the browser tests through tests/e2e/run');

/** The demo accounts by role: { admin: { email, password }, ... }. */
export const accounts = Object.fromEntries(
  readFileSync(process.env.LUNAVERA_E2E_ACCOUNTS, 'utf8')
    .split('\n')
    .filter((line) => line.trim() !== '' && !line.startsWith('#'))
    .map((line) => {
      const [role, email, password] = line.trim().split(/\s+/);
      return [role, { email, password }];
    }),
);

/** Headless Chromium; Playwright gives each launch a fresh, temporary user data folder. */
export function launchBrowser() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

/**
 * Test-only: makes the page believe it runs inside a native mobile container. The container's
 * runtime then uses its browser network implementation, which follows the context's offline switch.
 */
export async function forceNativePlatform(context) {
  await context.addInitScript(() => {
    window.CapacitorCustomPlatform = { name: 'android' };
  });
}

/** A fresh context (its own storage, so no session) and a page in it; `locale` is the browser's. */
export async function newPage(browser, { native = false, locale } = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale });
  if (native) await forceNativePlatform(context);
  const page = await context.newPage();
  return { context, page };
}

/** Fills and sends the sign-in form; does not wait for where it leads. */
export async function submitSignIn(page, email, password) {
  if (!new URL(page.url()).pathname.toLowerCase().startsWith('/login')) {
    await page.goto(`${baseUrl}/login`);
  }
  await page.getByLabel('E-posta').fill(email);
  await page.getByLabel('Şifre').fill(password);
  await page.getByRole('button', { name: 'Giriş Yap' }).click();
}

/** Signs in with the demo account of a role and waits for the start screen. */
export async function signInAs(page, role, { landing = '/dashboard' } = {}) {
  const { email, password } = accounts[role];
  await submitSignIn(page, email, password);
  await page.waitForURL(`${baseUrl}${landing}`);
}

/** The labels of the side navigation, in order. */
export async function navigationLabels(page) {
  return page.locator('aside nav a').allTextContents();
}

/** A page at a phone's size inside the faked native mobile container. */
export async function newPhonePage(browser) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
  await forceNativePlatform(context);
  const page = await context.newPage();
  return { context, page };
}

/** An access token of a demo account, for setting up and checking data without a page. */
export async function accessTokenOf(role) {
  const response = await fetch(`${baseUrl}/auth/v1/token?grant_type=password`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(accounts[role]),
  });
  if (!response.ok) throw new Error(`sign-in of ${role} failed: ${response.status}`);
  return (await response.json()).access_token;
}

/** One REST call with a token; answers the rows (writes return what they wrote). */
export async function restCall(token, path, { method = 'GET', body } = {}) {
  const response = await fetch(`${baseUrl}/rest/v1/${path}`, {
    method,
    headers: {
      authorization: `Bearer ${token}`,
      'content-type': 'application/json',
      prefer: 'return=representation',
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${text}`);
  return text ? JSON.parse(text) : null;
}
