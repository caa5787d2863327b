// The real program under Xvfb: its window, the embedded page it serves and paints, and the
// marker and bridge that its start-up scripts put into the page.
import assert from "node:assert/strict";
import { before, test } from "node:test";
import { desktopSession, fields, runProgram } from "./harness.mjs";

const probe = process.argv[2];
const session = desktopSession();
let run;

const pageScript = `
const r = {};
const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
// The interface draws into #root once its scripts have run; wait for it, then for a paint.
// A page that never draws ends at the test's own time limit.
while (document.getElementById("root")?.childNodes.length === 0) await frame();
await frame();
r.title = document.title;
r.rootExists = document.getElementById("root") !== null;
r.rootChildren = document.getElementById("root").childNodes.length;
r.styleSheets = document.styleSheets.length;
r.origin = location.origin;
r.href = location.href;
const marker = Object.getOwnPropertyDescriptor(window, "__LUNAVERA_SHELL__");
r.marker = { value: marker.value, writable: marker.writable };
try { window.__LUNAVERA_SHELL__ = false; } catch (e) {}
r.markerAfterWrite = window.__LUNAVERA_SHELL__;
r.internals = ["call", "transformCallback", "unregisterCallback"].map((k) => typeof ShellInternals[k]);
const id = ShellInternals.transformCallback(() => {});
ShellInternals.unregisterCallback(id);
r.callbackId = typeof id;
const main = document.querySelector('script[type="module"]').getAttribute("src");
r.served = {};
for (const p of ["/", "/index.html", "/admin/products", "/reports", "/admin/products/", main, main + "/",
                 main.replace(/\\//g, "%2F").replace(/^%2F/, "/"), "/../../etc/passwd", "/%00", "/%zz",
                 main.toUpperCase()]) {
  const res = await fetch(p);
  const body = await res.text();
  r.served[p] = { status: res.status, type: res.headers.get("content-type"), page: body.includes('id="root"') };
}
r.main = main;
return r;
`;

before(async () => {
  await session.ready;
  run = await runProgram(probe, { ...session, args: ["--window", "--paint"], script: pageScript });
});

test("the program closes with status 0 when its window closes", () => {
  assert.equal(run.code, 0, run.stderr);
  assert.ok(run.probe.includes("painted"));
});

test("the main window is 1280 x 800, centred, titled, resizable, unlimited, with the 16 px icon", () => {
  assert.ok(run.probe.includes("title Tarvik Digital POS"));
  const w = fields(run.probe.find((l) => l.startsWith("window ")));
  // the screen is 1920 x 1080
  assert.deepEqual(w, { x: "320", y: "140", width: "1280", height: "800", resizable: "1", maximized: "0", limits: "0", icon: "16" });
});

test("the embedded page is loaded from the program's own origin and painted", () => {
  const r = run.result;
  assert.ok(r?.ok, JSON.stringify(r));
  assert.equal(r.value.title, "TARVIK DİJİTAL POS");
  assert.equal(r.value.origin, "lunavera://localhost");
  // the interface may route on from the root, e.g. to its sign-in screen
  assert.ok(r.value.href.startsWith("lunavera://localhost/"), r.value.href);
  assert.ok(r.value.rootExists);
  assert.ok(r.value.styleSheets >= 1);
  assert.ok(r.value.rootChildren > 0, "the interface drew nothing into #root");
  const colours = Number(run.probe.find((l) => l.startsWith("colours ")).split(" ")[1]);
  // A drawn interface shows more than its background.
  assert.ok(colours >= 2, `colours ${colours}`);
});

test("the start-up scripts put a read-only marker and ShellInternals into the page", () => {
  const r = run.result.value;
  assert.deepEqual(r.marker, { value: true, writable: false });
  assert.equal(r.markerAfterWrite, true);
  assert.deepEqual(r.internals, ["function", "function", "function"]);
  assert.equal(r.callbackId, "number");
});

test("every address of the origin is answered from the table with its content type", () => {
  const { served, main } = run.result.value;
  const page = { status: 200, type: "text/html", page: true };
  const script = { status: 200, type: "text/javascript", page: false };
  const cases = [
    ["/", page],
    ["/index.html", page],
    ["/admin/products", page],
    ["/reports", page],
    ["/admin/products/", page],
    [main, script],
    [main + "/", script],
    [main.replace(/\//g, "%2F").replace(/^%2F/, "/"), script],
    ["/../../etc/passwd", page],
    ["/%00", page],
    ["/%zz", page],
    [main.toUpperCase(), page],
  ];
  for (const [path, expected] of cases) assert.deepEqual(served[path], expected, path);
});
