// Sign-in timings in headless Chromium (median of the runs): navigation to the sign-in form
// painted, and the sign-in press to the dashboard drawn.
import { chromiumSignin, summary } from './chromium-signin.mjs';

const runs = Number(process.argv[2] ?? 10);
const chromium = await chromiumSignin();
const formPainted = [];
const dashboardDrawn = [];
try {
  for (let i = 0; i < runs; i += 1) {
    const run = await chromium.once();
    formPainted.push(run.formPainted);
    dashboardDrawn.push(run.dashboardDrawn);
  }
} finally {
  await chromium.close();
}
console.log(`headless Chromium, navigation to sign-in form painted: ${summary(formPainted)}`);
console.log(`headless Chromium, sign-in press to dashboard drawn:   ${summary(dashboardDrawn)}`);
