// Sign-in timings side by side against one local service (run through tests/e2e/with-service):
// navigation to the sign-in form painted and the sign-in press to the dashboard drawn, in
// headless Chromium and in the desktop program's test build under Xvfb, rounds alternating.
// Both take the times inside the page with the same script (bench/ui/signin-marks.js); the
// program serves a copy of the build the service serves, with that script added first.
//   node signin_timings.mjs <probe> [rounds]
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { makeHome, runProgram, startDisplay } from "../../tests/desktop/harness.mjs";
import { accounts, baseUrl } from "../../tests/e2e/browser.mjs";
import { chromiumSignin, median, signinMarks, summary } from "../ui/chromium-signin.mjs";

const [probe, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg ?? 10);

// Files the build refers to by name: the page's scripts, styles and pictures, and the chunks
// its scripts load later. Each is tried from the referring file and from the root.
const references = (text) =>
  [...text.matchAll(/["'(]((?:\.{0,2}\/)?[\w./-]*?[\w.-]+\.(?:js|css|svg|png|ico|webp|woff2?))(?=["')?#])/g)].map((m) => m[1]);

async function copyServedBuild(folder) {
  const queue = ["/index.html"];
  const seen = new Set();
  while (queue.length > 0) {
    const file = queue.shift();
    if (seen.has(file)) continue;
    seen.add(file);
    const answer = await fetch(`${baseUrl}${file}`);
    // Unknown paths are answered with the page itself; those are no files of the build.
    const type = answer.headers.get("content-type") ?? "";
    if (!answer.ok || (type.startsWith("text/html") && file !== "/index.html")) continue;
    const bytes = Buffer.from(await answer.arrayBuffer());
    mkdirSync(path.dirname(path.join(folder, file)), { recursive: true });
    writeFileSync(path.join(folder, file), bytes);
    if (!/\.(html|js|css)$/.test(file)) continue;
    for (const ref of references(bytes.toString("utf8"))) {
      queue.push(new URL(ref, `${baseUrl}${file}`).pathname, new URL(ref, `${baseUrl}/`).pathname);
    }
  }
  if (!seen.has("/index.html")) throw new Error(`no page at ${baseUrl}`);
  // A classic script ahead of the page's modules runs before them, as Chromium's init script does.
  copyFileSync(signinMarks, path.join(folder, "signin-marks.js"));
  const page = path.join(folder, "index.html");
  writeFileSync(page, readFileSync(page, "utf8").replace(/<head>/i, '<head>\n    <script src="/signin-marks.js"></script>'));
}

const desktopScript = `
const timings = window.lunaveraSigninTimings;
if (!timings) throw new Error("the timing script is not in the page");
const formPainted = await timings.formPainted;
const firstContentfulPaint = timings.firstContentfulPaint();
const dashboardDrawn = await timings.signIn(${JSON.stringify(accounts.admin.email)}, ${JSON.stringify(accounts.admin.password)});
return { formPainted, dashboardDrawn, firstContentfulPaint };
`;

async function desktopOnce(display, dist) {
  const home = makeHome();
  try {
    const run = await runProgram(probe, { display, home, args: ["--ui-folder", dist], script: desktopScript });
    if (run.code !== 0 || !run.result?.ok) {
      throw new Error(`desktop program: status ${run.code}, ${run.result?.value ?? "no result"}\n${run.stderr}`);
    }
    return run.result.value;
  } finally {
    home.remove();
  }
}

const build = makeHome();
const { display, stop } = await startDisplay();
const chromium = await chromiumSignin();
const runs = { chromium: [], desktop: [] };
try {
  const dist = build.file("dist");
  await copyServedBuild(dist);
  for (let i = 0; i < rounds; i += 1) {
    runs.chromium.push(await chromium.once());
    runs.desktop.push(await desktopOnce(display, dist));
  }
} finally {
  await chromium.close();
  await stop();
  build.remove();
}

const rows = [
  ["navigation to sign-in form painted", "formPainted", " (goal <= 1.3)"],
  ["sign-in press to dashboard drawn", "dashboardDrawn", ""],
];
console.log(`sign-in timings, median of ${rounds} (ms)`);
console.log(`${"".padEnd(36)}${"headless Chromium".padStart(19)}${"desktop program".padStart(17)}${"desktop/Chromium".padStart(18)}`);
for (const [label, key, goal] of rows) {
  const c = median(runs.chromium.map((r) => r[key]));
  const d = median(runs.desktop.map((r) => r[key]));
  console.log(`${label.padEnd(36)}${c.toFixed(1).padStart(19)}${d.toFixed(1).padStart(17)}${(d / c).toFixed(2).padStart(18)}${goal}`);
}
// The engine's own first-contentful-paint mark beside the form's frame: a gap between them is time
// the engine took to present the next frame.
const details = [...rows, ["first contentful paint (engine's mark)", "firstContentfulPaint"]];
for (const [label, key] of details) {
  const values = (side) => runs[side].map((r) => r[key]).filter((v) => v !== null);
  console.log(`  ${label}: Chromium ${summary(values("chromium"))}`);
  console.log(`  ${label}: desktop  ${summary(values("desktop"))}`);
}
