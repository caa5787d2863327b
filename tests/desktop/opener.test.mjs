// Clicked links go to the system's handler through the link opener's start script: mail,
// telephone and web links that open in a new window (or with Ctrl or Shift held); other clicks
// stay with the web view. The system's handler here is a recording one, set up for this user.
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { before, test } from "node:test";
import { desktopSession, runProgram } from "./harness.mjs";

const probe = process.argv[2];
const session = desktopSession();
let run;
let opened = [];

function installRecordingHandler() {
  const record = session.home.file("record-link.sh");
  writeFileSync(record, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${session.home.file("opened.txt")}'\n`);
  chmodSync(record, 0o755);
  const apps = path.join(session.home.env.XDG_DATA_HOME, "applications");
  mkdirSync(apps, { recursive: true });
  const schemes = ["mailto", "tel", "http", "https", "ftp"];
  writeFileSync(
    path.join(apps, "record-link.desktop"),
    `[Desktop Entry]\nType=Application\nName=Record link\nExec=${record} %u\nNoDisplay=true\n` +
      `MimeType=${schemes.map((s) => `x-scheme-handler/${s};`).join("")}\n`,
  );
  mkdirSync(session.home.env.XDG_CONFIG_HOME, { recursive: true });
  writeFileSync(
    path.join(session.home.env.XDG_CONFIG_HOME, "mimeapps.list"),
    `[Default Applications]\n${schemes.map((s) => `x-scheme-handler/${s}=record-link.desktop`).join("\n")}\n`,
  );
}

const script = `
const handled = {};
// Runs after the opener's listener; keeps every test click from navigating the page.
window.addEventListener("click", (e) => {
  const a = e.target.closest("a");
  handled[a.id] = e.defaultPrevented;
  e.preventDefault();
});
const click = (id, href, { target = "", ...keys } = {}, before) => {
  const a = document.createElement("a");
  a.id = id;
  a.href = href;
  if (target) a.target = target;
  a.textContent = id;
  document.body.appendChild(a);
  if (before) a.addEventListener("click", before);
  a.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...keys }));
};
click("mail", "mailto:kasa@example.com", { target: "_blank" });
click("web-ctrl", "https://example.com/ctrl", { ctrlKey: true });
click("tel-shift", "tel:+905551112233", { shiftKey: true });
click("same-window", "https://example.com/same");
click("alt", "https://example.com/alt", { target: "_blank", altKey: true });
click("meta", "https://example.com/meta", { target: "_blank", metaKey: true });
click("ftp", "ftp://example.com/file", { target: "_blank" });
click("middle", "https://example.com/middle", { target: "_blank", button: 1 });
click("taken", "https://example.com/taken", { target: "_blank" }, (e) => e.preventDefault());
const direct = await ShellInternals.call("plugin:opener|open_url", { url: "https://example.com/direct" });
let refused = null;
try { await ShellInternals.call("plugin:opener|open_url", { url: "file:///etc/passwd" }); } catch (e) { refused = e; }
return { handled, direct, refused };
`;

before(async () => {
  await session.ready;
  installRecordingHandler();
  // The handler is started asynchronously; the window stays open until the four openings are
  // written down. The clicks that were not taken are known from the page: the opener's script
  // left them alone.
  const file = session.home.file("opened.txt");
  const whileOpen = async () => {
    for (let i = 0; i < 300; i++) {
      opened = existsSync(file) ? readFileSync(file, "utf8").trim().split("\n").sort() : [];
      if (opened.length >= 4) return;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  };
  run = await runProgram(probe, { ...session, script, whileOpen });
});

test("the page's clicks are taken by the opener only for new-window mail, telephone and web links", () => {
  assert.equal(run.code, 0, run.stderr);
  assert.ok(run.result?.ok, JSON.stringify(run.result));
  assert.deepEqual(run.result.value.handled, {
    mail: true,
    "web-ctrl": true,
    "tel-shift": true,
    "same-window": false,
    alt: false,
    meta: false,
    ftp: false,
    middle: false,
    taken: true, // cancelled by the page itself, not by the opener
  });
});

test("the opener hands exactly the taken links to the system's handler and refuses other schemes", () => {
  assert.equal(run.result.value.direct, null);
  assert.equal(typeof run.result.value.refused, "string");
  assert.deepEqual(opened, [
    "https://example.com/ctrl",
    "https://example.com/direct",
    "mailto:kasa@example.com",
    "tel:+905551112233",
  ]);
});
