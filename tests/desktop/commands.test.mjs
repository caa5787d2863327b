// The page calls the program's commands and the two plug-in commands through the real web
// view and gets their answers; the save picker is the test build's scripted double.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, existsSync, writeFileSync } from "node:fs";
import { before, test } from "node:test";
import { desktopSession, runProgram } from "./harness.mjs";

const probe = process.argv[2];
const session = desktopSession();
let run;

before(async () => {
  await session.ready;
  mkdirSync(session.home.file("out"));
  writeFileSync(session.home.file("out/longer.csv"), "an older, much longer content\n".repeat(10));
  const out = session.home.file("out");
  const script = `
const call = (cmd, args, options) =>
  ShellInternals.call(cmd, args, options).then((value) => ({ ok: value }), (error) => ({ error }));
const text = (t) => new TextEncoder().encode(t);
const r = {};
r.greet = await call("greet", { name: "Ayşe" });
r.greetMissing = await call("greet", {});
r.saveNew = await call("save_csv", { path: ${JSON.stringify(`${out}/rapor.csv`)}, content: "Tarih,Tutar\\n01.01.2026,12.5 ₺\\n" });
r.saveLonger = await call("save_csv", { path: ${JSON.stringify(`${out}/longer.csv`)}, content: "short" });
r.saveEmpty = await call("save_csv", { path: ${JSON.stringify(`${out}/empty.csv`)}, content: "" });
r.saveNoFolder = await call("save_csv", { path: ${JSON.stringify(`${out}/missing/rapor.csv`)}, content: "x" });
r.saveNullPath = await call("save_csv", { path: null, content: "x" });
r.saveBytes = await call("save_csv", text("x"));
r.wrongCase = await call("Save_csv", { path: "x", content: "x" });
r.notGranted = await call("plugin:fs|remove", { path: "x" });
r.cancelled = await call("plugin:dialog|save", { options: { defaultPath: "gun-sonu.csv", filters: [{ name: "CSV", extensions: ["csv"] }] } });
r.picked = await call("plugin:dialog|save", { options: { defaultPath: "gun-sonu.csv", filters: [{ name: "CSV", extensions: ["csv"] }] } });
r.write = await call("plugin:fs|write_text_file", text("Gün,Toplam\\n"), { headers: { path: encodeURIComponent(r.picked.ok), options: "undefined" } });
r.neighbour = await call("plugin:fs|write_text_file", text("x"), { headers: { path: encodeURIComponent(${JSON.stringify(`${out}/neighbour.csv`)}) } });
let refused = "pending";
window.webkit.messageHandlers.lunavera
  .postMessage({ key: "00000000000000000000", cmd: "greet", json: '{"name":"x"}', headers: {} })
  .then(() => (refused = "answered"), () => (refused = "rejected"));
r.afterRefused = await call("greet", { name: "again" });
// calls are handled in order, so an answer to the refused call would have come first
r.refused = refused;
return r;
`;
  run = await runProgram(probe, {
    ...session,
    args: ["--cancel-pick", "--pick", `${out}/gun-sonu.csv`],
    script,
  });
});

test("the page script ran to its end", () => {
  assert.equal(run.code, 0, run.stderr);
  assert.ok(run.result?.ok, JSON.stringify(run.result));
});

test("greet answers a greeting, and an argument error without its key", () => {
  const r = run.result.value;
  assert.match(r.greet.ok, /^Hello, Ayşe/);
  assert.deepEqual(r.greetMissing, { error: "invalid args `name` for command `greet`: command greet missing required key name" });
});

test("save_csv writes, truncates, creates empty files and answers system errors", () => {
  const r = run.result.value;
  const out = session.home.file("out");
  assert.deepEqual(r.saveNew, { ok: null });
  assert.equal(readFileSync(`${out}/rapor.csv`, "utf8"), "Tarih,Tutar\n01.01.2026,12.5 ₺\n");
  assert.deepEqual(r.saveLonger, { ok: null });
  assert.equal(readFileSync(`${out}/longer.csv`, "utf8"), "short");
  assert.deepEqual(r.saveEmpty, { ok: null });
  assert.equal(readFileSync(`${out}/empty.csv`, "utf8"), "");
  assert.deepEqual(r.saveNoFolder, { error: "No such file or directory (os error 2)" });
  assert.ok(!existsSync(`${out}/missing`));
  assert.match(r.saveNullPath.error, /^invalid args `path` for command `save_csv`: invalid type: /);
  assert.deepEqual(r.saveBytes, {
    error: "invalid args `path` for command `save_csv`: command save_csv expected a value for key path but the IPC call used a bytes payload",
  });
});

test("unknown and ungranted commands are refused by name", () => {
  const r = run.result.value;
  assert.deepEqual(r.wrongCase, { error: "Command Save_csv not found" });
  assert.deepEqual(r.notGranted, { error: "Command plugin:fs|remove not allowed by ACL" });
});

test("the picker answers null on cancel and the chosen path, which the text write may then use", () => {
  const r = run.result.value;
  const out = session.home.file("out");
  assert.deepEqual(r.cancelled, { ok: null });
  assert.deepEqual(r.picked, { ok: `${out}/gun-sonu.csv` });
  const pickerLines = run.probe.filter((l) => l.startsWith("picker "));
  assert.equal(pickerLines.length, 2);
  assert.match(pickerLines[0], /window=main .*name=gun-sonu\.csv filters=CSV:csv,/);
  assert.deepEqual(r.write, { ok: null });
  assert.equal(readFileSync(`${out}/gun-sonu.csv`, "utf8"), "Gün,Toplam\n");
  assert.deepEqual(r.neighbour, { error: `forbidden path: ${out}/neighbour.csv` });
  assert.ok(!existsSync(`${out}/neighbour.csv`));
});

test("a call with a wrong invoke key gets no answer and one line on standard error", () => {
  const r = run.result.value;
  assert.match(r.afterRefused.ok, /^Hello, again/);
  assert.equal(r.refused, "pending");
  assert.equal(run.stderr.split("\n").filter((l) => /invoke key/.test(l)).length, 1, run.stderr);
});
