// The shell's core services and the plug-in commands beyond the two the interface uses, called
// by the page through the real web view: one case per service with its answer, the scope
// refusals of the file-system reads, a tray command's refusal, and a plug-in that cannot start.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { before, test } from "node:test";
import { desktopSession, runProgram } from "./harness.mjs";

const [probe, pluginFault] = process.argv.slice(2);
const session = desktopSession();
let run;
let out;

before(async () => {
  await session.ready;
  out = session.home.file("kasa");
  mkdirSync(out);
  writeFileSync(`${out}/menu.csv`, "Ürün,Fiyat\r\nÇay,25\n");
  writeFileSync(`${out}/secret.txt`, "gizli");
  const script = `
const out = ${JSON.stringify(out)};
const call = (cmd, args, options) =>
  ShellInternals.call(cmd, args, options).then((ok) => ({ ok }), (error) => ({ error }));
let handler;
const heard = new Promise((resolve) => (handler = ShellInternals.transformCallback(resolve)));
const r = {};
r.path = await call("plugin:path|join", { paths: ["/a", "b/../c", "d.csv"] });
r.folder = await call("plugin:path|resolve_directory", { directory: "appData", path: "logs" });
r.app = await call("plugin:app|name");
r.version = await call("plugin:app|version");
r.title = await call("plugin:window|title");
r.innerSize = await call("plugin:window|inner_size");
r.maximized = await call("plugin:window|is_maximized");
r.windows = await call("plugin:window|get_all_windows");
r.noWindow = await call("plugin:window|title", { label: "yok" });
r.webviews = await call("plugin:webview|get_all_webviews");
r.webviewSize = await call("plugin:webview|webview_size");
r.listen = await call("plugin:event|listen", { event: "kasa:acildi", handler });
r.emit = await call("plugin:event|emit", { event: "kasa:acildi", payload: { masa: 4 } });
r.heard = await heard;
r.badEvent = await call("plugin:event|emit", { event: "kasa açıldı" });
const image = await call("plugin:image|new", { rgba: [255, 0, 0, 255, 0, 0, 255, 255], width: 2, height: 1 });
r.imageSize = await call("plugin:image|size", { rid: image.ok });
r.imagePixels = await call("plugin:image|rgba", { rid: image.ok });
r.close = await call("plugin:resources|close", { rid: image.ok });
r.closedImage = await call("plugin:image|size", { rid: image.ok });
const menu = await call("plugin:menu|new", { kind: "Menu" });
const item = await call("plugin:menu|new", { kind: "MenuItem", options: { id: "hesap", text: "Hesap" } });
r.append = await call("plugin:menu|append", { rid: menu.ok.rid, items: [item.ok.rid] });
r.menuItems = await call("plugin:menu|items", { rid: menu.ok.rid });
r.windowMenu = await call("plugin:menu|set_as_window_menu", { rid: menu.ok.rid });
r.tray = await call("plugin:tray|new", {});
r.readOutside = await call("plugin:fs|read_text_file", { path: out + "/secret.txt" });
r.existsOutside = await call("plugin:fs|exists", { path: out });
r.listOutside = await call("plugin:fs|read_dir", { path: out });
r.climb = await call("plugin:fs|read_file", { path: out + "/alt/../secret.txt" });
r.opened = await call("plugin:dialog|open", { options: { filters: [{ name: "CSV", extensions: ["csv"] }] } });
r.readPicked = await call("plugin:fs|read_text_file", { path: r.opened.ok });
r.existsPicked = await call("plugin:fs|exists", { path: r.opened.ok });
r.readNeighbour = await call("plugin:fs|read_text_file", { path: out + "/secret.txt" });
r.message = await call("plugin:dialog|message", { message: "Gün sonu alındı", kind: "info" });
r.revealMissing = await call("plugin:opener|reveal_item_in_dir", { path: out + "/yok.csv" });
r.notJson = await call("save_csv", { path: out + "/x.csv", content: "a\\ud800b" });
return r;
`;
  run = await runProgram(probe, { ...session, args: ["--pick", `${out}/menu.csv`], script });
});

test("the page script ran to its end in a window composited without a GPU", () => {
  assert.equal(run.code, 0, run.stderr);
  assert.ok(run.result?.ok, JSON.stringify(run.result));
  // Xvfb offers software rendering only.
  assert.ok(run.probe.includes("acceleration off"), run.probe.join("\n"));
});

test("each core service answers what its command names", () => {
  const r = run.result.value;
  const cases = [
    ["path join", r.path, { ok: "/a/c/d.csv" }],
    ["path folder", r.folder, { ok: `${session.home.env.XDG_DATA_HOME}/com.lunavera.pos/logs` }],
    ["app name", r.app, { ok: "Tarvik Digital POS" }],
    ["app version", r.version, { ok: "1.0.0" }],
    ["window title", r.title, { ok: "Tarvik Digital POS" }],
    ["window size", r.innerSize, { ok: { width: 1280, height: 800 } }],
    ["window maximized", r.maximized, { ok: false }],
    ["window list", r.windows, { ok: ["main"] }],
    ["unknown window", r.noWindow, { error: "window not found: yok" }],
    ["web views", r.webviews, { ok: [{ label: "main", windowLabel: "main" }] }],
    ["web view size", r.webviewSize, { ok: { width: 1280, height: 800 } }],
    ["event emitted", r.emit, { ok: null }],
    ["event heard", r.heard, { event: "kasa:acildi", id: r.listen.ok, payload: { masa: 4 } }],
    ["bad event name", r.badEvent, { error: "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`." }],
    ["image size", r.imageSize, { ok: { width: 2, height: 1 } }],
    ["image pixels", r.imagePixels, { ok: [255, 0, 0, 255, 0, 0, 255, 255] }],
    ["resource closed", r.close, { ok: null }],
    ["closed image", r.closedImage.error?.replace(/\d+/, "N"), "resource id N is invalid"],
    ["menu items", r.menuItems, { ok: [{ rid: r.menuItems.ok?.[0]?.rid, id: "hesap", kind: "MenuItem", text: "Hesap" }] }],
    ["window menu", r.windowMenu, { error: "the program's windows carry no menu bar" }],
    ["tray", r.tray, { error: "plugin tray not found" }],
  ];
  for (const [name, actual, expected] of cases) assert.deepEqual(actual, expected, name);
  assert.equal(typeof r.listen.ok, "number");
});

test("file-system reads stay inside what a picker admitted", () => {
  const r = run.result.value;
  const cases = [
    ["read outside", r.readOutside, { error: `forbidden path: ${out}/secret.txt` }],
    ["exists outside", r.existsOutside, { error: `forbidden path: ${out}` }],
    ["list outside", r.listOutside, { error: `forbidden path: ${out}` }],
    ["climbing path", r.climb, { error: "cannot traverse directory, rewrite the path without the use of `../`" }],
    ["open picker", r.opened, { ok: `${out}/menu.csv` }],
    ["read picked", r.readPicked, { ok: "Ürün,Fiyat\r\nÇay,25\n" }],
    ["exists picked", r.existsPicked, { ok: true }],
    ["read neighbour", r.readNeighbour, { error: `forbidden path: ${out}/secret.txt` }],
  ];
  for (const [name, actual, expected] of cases) assert.deepEqual(actual, expected, name);
});

test("dialog message, reveal and a payload that is not JSON answer", () => {
  const r = run.result.value;
  assert.deepEqual(r.message, { ok: true });
  assert.ok(run.probe.includes("message window=main text=Gün sonu alındı"), run.probe.join("\n"));
  assert.deepEqual(r.revealMissing, { error: `path does not exist: ${out}/yok.csv` });
  // The page's JSON writer escapes a lone surrogate, which the shell's reader refuses.
  assert.match(r.notJson.error, /^invalid args `path` for command `save_csv`: syntax error at line 1 column \d+$/);
});

test("a plug-in that cannot start ends the program with 101 before any window", async () => {
  const fault = await runProgram(pluginFault, session);
  assert.equal(fault.code, 101);
  assert.deepEqual(fault.stderr.trimEnd().split("\n"), [
    "error while running the application: failed to initialize plugin `fs`: invalid type: sequence, expected a map",
  ]);
  assert.equal(fault.stdout, "");
});
