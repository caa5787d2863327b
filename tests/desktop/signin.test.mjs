// The interface inside the desktop program signs in against a local service started here,
// and the session survives a restart of the program. The interface is built for this
// service's address (it is fixed at build time), and the test build serves that build.
//   node signin.test.mjs <probe> <local service binary> <ui project folder>
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import net from "node:net";
import { after, before, test } from "node:test";
import { desktopSession, pageHelpers, runProgram } from "./harness.mjs";

const [probe, service, uiFolder] = process.argv.slice(2);
const ready = existsSync(service) && existsSync(`${uiFolder}/package.json`) && existsSync(`${uiFolder}/node_modules`);
const session = desktopSession();
let server;
let admin;

const freePort = () =>
  new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });

async function answering(url) {
  for (let i = 0; i < 200; i++) {
    try {
      if ((await fetch(url)).status < 500) return;
    } catch {
      // not listening yet
    }
    if (server.exitCode !== null) break;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`the local service did not answer at ${url}`);
}

before(async () => {
  await session.ready;
  if (!ready) return;
  const data = session.home.file("service");
  execFileSync(service, ["seed-demo", "--data", data], { stdio: "ignore" });
  const key = execFileSync(service, ["anon-key", "--data", data], { encoding: "utf8" }).trim();
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  execFileSync("npx", ["vite", "build", "--outDir", session.home.file("dist"), "--emptyOutDir", "--logLevel", "error"], {
    cwd: uiFolder,
    env: { ...process.env, LUNAVERA_BACKEND_URL: url, LUNAVERA_ANON_KEY: key },
    stdio: "inherit",
  });
  server = spawn(service, ["serve", "--data", data, "--listen", `127.0.0.1:${port}`], { stdio: "ignore" });
  await answering(`${url}/auth/v1/health`);
  const line = readFileSync(`${data}/demo-accounts.txt`, "utf8")
    .split("\n")
    .find((l) => l.startsWith("admin "));
  const [, email, password] = line.trim().split(/\s+/);
  admin = { email, password };
});

after(async () => {
  if (server && server.exitCode === null) {
    const ended = new Promise((resolve) => server.on("exit", resolve));
    server.kill("SIGTERM");
    await ended;
  }
});

const helpers = `${pageHelpers}
const hasSession = () => Object.keys(localStorage).some((k) => k.endsWith("-auth-token"));
`;

test("the interface signs in inside the program and stays signed in after a restart", { skip: !ready && "the local service or the interface project is not built" }, async () => {
  const signIn = `${helpers}
await until(() => location.pathname === "/login" && field("E-posta") && field("Şifre") && button("Giriş Yap"));
set(field("E-posta"), ${JSON.stringify(admin?.email)});
set(field("Şifre"), ${JSON.stringify(admin?.password)});
button("Giriş Yap").click();
await until(() => location.pathname === "/dashboard" || document.querySelector('[role="alert"]'));
return { path: location.pathname, alert: document.querySelector('[role="alert"]')?.textContent ?? null, session: hasSession() };
`;
  const args = ["--ui-folder", session.home.file("dist")];
  const first = await runProgram(probe, { ...session, args, script: signIn });
  assert.equal(first.code, 0, first.stderr);
  assert.deepEqual(first.result, { ok: true, value: { path: "/dashboard", alert: null, session: true } });

  const again = `${helpers}
// Signed in: the dashboard with its navigation. Signed out: the form, with no stored session.
await until(() => (location.pathname === "/dashboard" && document.querySelector("aside nav a")) || (!hasSession() && field("E-posta")));
return { path: location.pathname, session: hasSession() };
`;
  const second = await runProgram(probe, { ...session, args, script: again });
  assert.equal(second.code, 0, second.stderr);
  assert.deepEqual(second.result, { ok: true, value: { path: "/dashboard", session: true } });
});
