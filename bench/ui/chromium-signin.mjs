// Sign-in timings in headless Chromium, each run in a fresh context (no stored session), taken
// inside the page by signin-marks.js.
import { fileURLToPath } from 'node:url';
import { accounts, baseUrl, launchBrowser, newPage } from '../../tests/e2e/browser.mjs';

export const signinMarks = fileURLToPath(new URL('./signin-marks.js', import.meta.url));

/** One browser; each `once()` signs in from a fresh context: { formPainted, dashboardDrawn,
 *  firstContentfulPaint } in ms. */
export async function chromiumSignin() {
  const browser = await launchBrowser();
  return {
    async once() {
      const { context, page } = await newPage(browser);
      try {
        await context.addInitScript({ path: signinMarks });
        // The interface's entry, as the desktop program opens it; without a session it leads to the form.
        await page.goto(`${baseUrl}/`);
        const formPainted = await page.evaluate(() => window.lunaveraSigninTimings.formPainted);
        const firstContentfulPaint = await page.evaluate(() => window.lunaveraSigninTimings.firstContentfulPaint());
        const { email, password } = accounts.admin;
        const dashboardDrawn = await page.evaluate(([e, p]) => window.lunaveraSigninTimings.signIn(e, p), [email, password]);
        return { formPainted, dashboardDrawn, firstContentfulPaint };
      } finally {
        await context.close();
      }
    },
    close: () => browser.close(),
  };
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

/** "median 12.3 ms (min 10.0, max 15.2, n=10)", or "none" */
export const summary = (values) =>
  values.length === 0
    ? 'none'
    : `median ${median(values).toFixed(1)} ms (min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)}, n=${values.length})`;
