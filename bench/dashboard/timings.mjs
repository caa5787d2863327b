// Dashboard read + computation on a busy day (2,000 orders, 10,000 items, 3,000 payments) in
// headless Chromium, beside the same five requests made alone, alternating, median of the runs.
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { accounts, baseUrl, launchBrowser, newPage, signInAs } from '../../tests/e2e/browser.mjs';
import { summary } from '../ui/chromium-signin.mjs';
import { dayShape, makeBusyDay } from './busy-day.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const top = join(here, '..', '..');
const runs = Number(process.argv[2] ?? 10);
const service = join(process.env.LUNAVERA_BUILD ?? join(top, 'build'), 'service', 'lunavera_service');
const key = execFileSync(service, ['anon-key', '--data', dirname(process.env.LUNAVERA_E2E_ACCOUNTS)], { encoding: 'utf8' }).trim();

const esbuild = createRequire(join(top, 'ui', 'package.json'))('esbuild');
const bundle = await esbuild.build({
  entryPoints: [join(here, 'page-bench.ts')],
  bundle: true,
  format: 'iife',
  globalName: 'lunaveraDashboardBenchModule',
  target: 'es2022',
  minify: true,
  write: false,
  nodePaths: [join(top, 'ui', 'node_modules')],
  logLevel: 'error',
});

console.log(`making the day (${dayShape.orders} orders, ${dayShape.orders * dayShape.itemsPerOrder} items, ${dayShape.payments} payments) ...`);
await makeBusyDay(baseUrl, key, accounts);

const browser = await launchBrowser();
const { context, page } = await newPage(browser);
const readAndCompute = [];
const compute = [];
const requestsAlone = [];
try {
  await signInAs(page, 'admin');
  await page.addScriptTag({ content: bundle.outputFiles[0].text });
  await page.evaluate(([url, anon]) => window.lunaveraDashboardBenchModule.install(url, anon), [baseUrl, key]);
  // One of each first, to warm the connection and the service's caches.
  await page.evaluate(() => window.lunaveraDashboardBench.requestsAlone());
  const first = await page.evaluate(() => window.lunaveraDashboardBench.readAndCompute());
  if (first.orders !== dayShape.orders) throw new Error(`the dashboard read ${first.orders} orders`);
  for (let i = 0; i < runs; i += 1) {
    requestsAlone.push((await page.evaluate(() => window.lunaveraDashboardBench.requestsAlone())).total);
    const run = await page.evaluate(() => window.lunaveraDashboardBench.readAndCompute());
    readAndCompute.push(run.total);
    compute.push(run.compute);
  }
} finally {
  await context.close();
  await browser.close();
}
console.log(`headless Chromium, dashboard read + computation: ${summary(readAndCompute)}`);
console.log(`headless Chromium, the five requests alone:      ${summary(requestsAlone)}`);
console.log(`headless Chromium, computation alone:           ${summary(compute)}`);
