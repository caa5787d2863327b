// Sign-in timings in headless Chromium, each run in a fresh context (no stored session):
// navigation to the sign-in form painted, and the sign-in press to the dashboard drawn.
import { accounts, baseUrl, launchBrowser, newPage } from '../../tests/e2e/browser.mjs';

const runs = Number(process.argv[2] ?? 10);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const browser = await launchBrowser();
const formPainted = [];
const dashboardDrawn = [];
try {
  for (let i = 0; i < runs; i += 1) {
    const { context, page } = await newPage(browser);
    await page.goto(`${baseUrl}/login`);
    await page.getByRole('button', { name: 'Giriş Yap' }).waitFor();
    // The page's first contentful paint is the sign-in form: the document itself holds no content.
    formPainted.push(
      await page.evaluate(
        () =>
          new Promise((resolve) => {
            const read = () => performance.getEntriesByName('first-contentful-paint')[0]?.startTime;
            const poll = () => (read() === undefined ? requestAnimationFrame(poll) : resolve(read()));
            poll();
          }),
      ),
    );
    await page.getByLabel('E-posta').fill(accounts.admin.email);
    await page.getByLabel('Şifre').fill(accounts.admin.password);
    dashboardDrawn.push(
      await page.evaluate(
        () =>
          new Promise((resolve) => {
            const button = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Giriş Yap');
            const start = performance.now();
            button.click();
            // Drawn: the frame after the one in which the dashboard and its navigation first exist.
            const poll = () => {
              const drawn = document.querySelector('[data-screen="dashboard"]') && document.querySelector('aside nav');
              if (drawn) requestAnimationFrame(() => resolve(performance.now() - start));
              else requestAnimationFrame(poll);
            };
            poll();
          }),
      ),
    );
    await context.close();
  }
} finally {
  await browser.close();
}

const fmt = (values) => `median ${median(values).toFixed(1)} ms (min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)}, n=${values.length})`;
console.log(`headless Chromium, navigation to sign-in form painted: ${fmt(formPainted)}`);
console.log(`headless Chromium, sign-in press to dashboard drawn:   ${fmt(dashboardDrawn)}`);
