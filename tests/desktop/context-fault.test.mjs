// A fault while the configuration record is built ends the program with status 101 after the
// fault's report and the fixed line, before any window exists.
import assert from "node:assert/strict";
import { test } from "node:test";
import { desktopSession, runProgram } from "./harness.mjs";

const faultBuild = process.argv[2];
const session = desktopSession();

test("a fault in the context thread exits 101 with the fixed line and no window", async () => {
  const run = await runProgram(faultBuild, session);
  assert.equal(run.code, 101);
  assert.deepEqual(run.stderr.trimEnd().split("\n"), [
    "thread 'context_thread' failed: forced fault while building the configuration record",
    "the shell configuration record failed during its creation",
  ]);
  assert.equal(run.stdout, "");
});
