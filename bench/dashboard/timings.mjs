// The dashboard's reads on a busy day (2,000 orders, 10,000 items, 3,000 payments) in headless
// Chromium: paged under the service's row cap of 1000, beside the same reads as one request each
// from a second service on the same data without a cap, alternating, median of the runs; then the
// day close's own time on copies of that day.
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { accounts, baseUrl, launchBrowser, newPage, signInAs } from '../../tests/e2e/browser.mjs';
import { median, summary } from '../ui/chromium-signin.mjs';
import { dayShape, makeBusyDay } from './busy-day.mjs';
import { serve, timeDayClose } from './close-timing.mjs';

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

// The same day from a second service on the same data folder whose cap no read reaches.
const uncapped = await serve(service, dirname(process.env.LUNAVERA_E2E_ACCOUNTS), ['--max-rows', '100000000']);
const browser = await launchBrowser();
const capped = await newPage(browser);
const free = await newPage(browser);
const bench = (page, call) => page.evaluate((name) => window.lunaveraDashboardBench[name](), call);
const underCap = [];
const read = [];
const compute = [];
const withoutCap = [];
const requestsAlone = [];
try {
  await signInAs(capped.page, 'admin');
  await capped.page.addScriptTag({ content: bundle.outputFiles[0].text });
  await capped.page.evaluate(([url, anon]) => window.lunaveraDashboardBenchModule.install(url, anon), [baseUrl, key]);
  // Any address of the second service gives a page of its origin to run the reads from.
  await free.page.goto(`${uncapped.url}/rest/v1/`);
  await free.page.addScriptTag({ content: bundle.outputFiles[0].text });
  await free.page.evaluate(([url, anon]) => window.lunaveraDashboardBenchModule.install(url, anon), [uncapped.url, key]);
  await free.page.evaluate(([e, p]) => window.lunaveraDashboardBench.signIn(e, p), [accounts.admin.email, accounts.admin.password]);
  // One of each first, to warm the connections and the services' caches.
  for (const [page, call] of [[free.page, 'requestsAlone'], [free.page, 'unpagedReads'], [capped.page, 'readAndCompute']]) {
    const { orders } = await bench(page, call);
    if (orders !== dayShape.orders) throw new Error(`${call} read ${orders} orders`);
  }
  for (let i = 0; i < runs; i += 1) {
    withoutCap.push((await bench(free.page, 'unpagedReads')).total);
    const run = await bench(capped.page, 'readAndCompute');
    underCap.push(run.read);
    read.push(run.total);
    compute.push(run.compute);
    requestsAlone.push((await bench(free.page, 'requestsAlone')).total);
  }
} finally {
  await browser.close();
  await uncapped.stop();
}
console.log(`headless Chromium, the dashboard's five reads, paged, under the cap of 1000: ${summary(underCap)}`);
console.log(`headless Chromium, the same reads, one request each, without a cap:        ${summary(withoutCap)}`);
console.log(`  ratio of the medians: ${(median(underCap) / median(withoutCap)).toFixed(2)} (at most 1.5)`);
console.log(`headless Chromium, dashboard read + computation:   ${summary(read)}`);
console.log(`headless Chromium, computation alone:              ${summary(compute)}`);
console.log(`headless Chromium, the five requests alone, fetch: ${summary(requestsAlone)}`);

const builds = [{ name: 'this build', binary: service }];
if (process.env.LUNAVERA_REFERENCE_SERVICE) builds.push({ name: 'reference', binary: process.env.LUNAVERA_REFERENCE_SERVICE });
await timeDayClose(dirname(process.env.LUNAVERA_E2E_ACCOUNTS), accounts, builds, Math.min(runs, 5));
