// The web view keeps its local storage in the identifier's folder under the user's data
// folder, so what a page stores survives a restart of the program.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { desktopSession, runProgram } from "./harness.mjs";

const probe = process.argv[2];
const session = desktopSession();

test("local storage survives a restart", async () => {
  const token = `token-${process.pid}-${Date.now()}`;
  const first = await runProgram(probe, {
    ...session,
    script: `const before = localStorage.getItem("probe"); localStorage.setItem("probe", ${JSON.stringify(token)}); return before;`,
  });
  assert.equal(first.code, 0, first.stderr);
  assert.deepEqual(first.result, { ok: true, value: null });
  assert.ok(existsSync(path.join(session.home.env.XDG_DATA_HOME, "com.lunavera.pos")));

  const second = await runProgram(probe, {
    ...session,
    script: `return localStorage.getItem("probe");`,
  });
  assert.equal(second.code, 0, second.stderr);
  assert.deepEqual(second.result, { ok: true, value: token });
});

// The web process hands its writes over on its own; a window closed right after a burst of them
// must not take the last ones along.
test("every write a page makes just before its window closes is there at the next start", async () => {
  const count = 20000;
  const first = await runProgram(probe, {
    ...session,
    script: `for (let i = 0; i < ${count}; i++) localStorage.setItem("burst-" + i, "value-" + i); return true;`,
  });
  assert.equal(first.code, 0, first.stderr);
  assert.deepEqual(first.result, { ok: true, value: true });

  const second = await runProgram(probe, {
    ...session,
    script: `const missing = []; for (let i = 0; i < ${count}; i++) if (localStorage.getItem("burst-" + i) !== "value-" + i) missing.push(i); return { missing: missing.length, last: missing.at(-1) ?? null };`,
  });
  assert.equal(second.code, 0, second.stderr);
  assert.deepEqual(second.result, { ok: true, value: { missing: 0, last: null } });
});
