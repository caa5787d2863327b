// Runs the desktop program's test build on a private X display and reads what it reports.
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import net from "node:net";
import { constants, tmpdir } from "node:os";
import path from "node:path";
import { after, before } from "node:test";

// What this file has started and not yet seen end: displays, programs' process groups, local
// services. Ended when the file's process exits, however it exits.
const running = new Set();
const endAll = () => {
  for (const end of running) end();
  running.clear();
};
process.on("exit", endAll);
for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) {
  process.on(signal, () => {
    endAll();
    process.exit(128 + constants.signals[signal]);
  });
}

// Registers `end` until `child` exits.
function track(child, end) {
  running.add(end);
  child.on("exit", () => running.delete(end));
}
const killQuietly = (pid, signal) => {
  try {
    process.kill(pid, signal);
  } catch {
    // already gone
  }
};

// Starts Xvfb on a display it picks itself (-displayfd), so parallel tests never collide; it
// does not reset between clients, so one program may start right after another ends.
export async function startDisplay() {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  track(xvfb, () => killQuietly(xvfb.pid, "SIGKILL"));
  const display = await new Promise((resolve, reject) => {
    let text = "";
    xvfb.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(`:${text.trim()}`);
    });
    xvfb.on("exit", (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
  return {
    display,
    stop: () =>
      new Promise((resolve) => {
        if (xvfb.exitCode !== null || xvfb.signalCode !== null) {
          return resolve();
        }
        xvfb.on("exit", resolve);
        xvfb.kill("SIGTERM");
      }),
  };
}

// A fresh home for one test: the user's data folder (where the web view keeps its storage),
// cache and config folders, and a scratch folder for files the page writes.
export function makeHome() {
  const root = mkdtempSync(path.join(tmpdir(), "lunavera-desktop-"));
  return {
    root,
    env: {
      XDG_DATA_HOME: path.join(root, "data"),
      XDG_CACHE_HOME: path.join(root, "cache"),
      XDG_CONFIG_HOME: path.join(root, "config"),
      HOME: root,
    },
    file: (name) => path.join(root, name),
    // The web view's helper processes may still be finishing their writes here for a moment.
    remove: () => rmSync(root, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 }),
  };
}

const groupAlive = (pgid) => {
  try {
    process.kill(-pgid, 0);
    return true;
  } catch {
    return false;
  }
};

// The web view's helper processes finish their own writes (local storage) after the program
// has gone; wait for them, and end any that are still there after a generous while.
async function groupEnded(pgid) {
  for (let i = 0; i < 300 && groupAlive(pgid); i++) await new Promise((resolve) => setTimeout(resolve, 100));
  if (groupAlive(pgid)) process.kill(-pgid, "SIGKILL");
}

// The program's environment: the test's home and display, and no session bus. With none set,
// GLib would start one on demand (where dbus-launch is installed), and through it WebKit the
// accessibility bus; neither belongs to the program's process group, so both would outlive it.
export function programEnv(display, home) {
  return {
    ...process.env,
    ...home.env,
    DISPLAY: display,
    NO_AT_BRIDGE: "1",
    GDK_BACKEND: "x11",
    DBUS_SESSION_BUS_ADDRESS: "disabled:",
  };
}

// Runs the program once and collects its exit status, its "PROBE" lines and its stderr.
// `script` is the body of an async function evaluated in the page once it has painted.
// `whileOpen`, when given, runs after the script's result while the window stays open.
export function runProgram(binary, { display, home, args = [], script, whileOpen }) {
  const fullArgs = [...args];
  if (whileOpen) fullArgs.push("--stay");
  if (script !== undefined) {
    const file = home.file(`script-${Date.now()}-${Math.random().toString(16).slice(2)}.js`);
    writeFileSync(file, script);
    fullArgs.push("--script", file);
  }
  return new Promise((resolve, reject) => {
    const child = spawn(binary, fullArgs, {
      env: programEnv(display, home),
      stdio: [whileOpen ? "pipe" : "ignore", "pipe", "pipe"],
      // its own process group, so that the web view's helper processes can be ended with it
      detached: true,
    });
    const endGroup = () => killQuietly(-child.pid, "SIGKILL");
    running.add(endGroup);
    let stdout = "";
    let stderr = "";
    // A run that hangs is stopped well inside CTest's limit, so nothing outlives the test.
    const guard = setTimeout(endGroup, 150_000);
    let closing = false;
    child.stdout.on("data", (c) => {
      stdout += c;
      if (whileOpen && !closing && /^PROBE result /m.test(stdout)) {
        closing = true;
        Promise.resolve(whileOpen()).finally(() => child.stdin.end());
      }
    });
    child.stderr.on("data", (c) => (stderr += c));
    child.on("error", (error) => {
      clearTimeout(guard);
      running.delete(endGroup);
      reject(error);
    });
    child.on("exit", async (code, signal) => {
      clearTimeout(guard);
      await groupEnded(child.pid);
      running.delete(endGroup);
      const probe = stdout
        .split("\n")
        .filter((l) => l.startsWith("PROBE "))
        .map((l) => l.slice("PROBE ".length));
      const resultLine = probe.find((l) => l.startsWith("result "));
      let result;
      if (resultLine) {
        const [, status, ...rest] = resultLine.split(" ");
        result = { ok: status === "ok", value: status === "ok" ? JSON.parse(rest.join(" ")) : rest.join(" ") };
      }
      resolve({ code, signal, stdout, stderr, probe, result });
    });
  });
}

// Fields of a "key=value key=value" report line.
export function fields(line) {
  return Object.fromEntries(
    line
      .split(" ")
      .filter((p) => p.includes("="))
      .map((p) => [p.slice(0, p.indexOf("=")), p.slice(p.indexOf("=") + 1)]),
  );
}

// One display and one fresh home for a test file, set up before its tests and removed after
// them: `session.display` and `session.home`, which runProgram takes as they are. The file's
// own `before` hooks may run alongside this one: they wait for `session.ready` first.
export function desktopSession() {
  const session = {};
  let xvfb;
  let settle;
  session.ready = new Promise((resolve, reject) => (settle = { resolve, reject }));
  session.ready.catch(() => {});
  before(async () => {
    try {
      xvfb = await startDisplay();
      session.display = xvfb.display;
      session.home = makeHome();
      settle.resolve();
    } catch (error) {
      settle.reject(error);
      throw error;
    }
  });
  after(async () => {
    await xvfb?.stop();
    session.home?.remove();
  });
  return session;
}

// The start of a page script: wait a frame or until a check holds, find a labelled field or a
// button by its text, set an input's value as typing does.
export const pageHelpers = `
const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
const until = async (check) => { while (!check()) await frame(); };
const field = (text) => [...document.querySelectorAll("label")].find((l) => l.textContent.trim() === text)?.control;
const button = (text) => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === text);
const set = (input, value) => {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
  input.dispatchEvent(new Event("input", { bubbles: true }));
};
`;

// Page script lines (after pageHelpers): sign in with the account, wait for the start screen.
export const signInLines = (account) => `
await until(() => field("E-posta") && field("Şifre") && button("Giriş Yap"));
set(field("E-posta"), ${JSON.stringify(account?.email)});
set(field("Şifre"), ${JSON.stringify(account?.password)});
button("Giriş Yap").click();
await until(() => location.pathname === "/dashboard");
`;

// Page script lines (after signInLines): open the checkout of an order inside the page.
export const openCheckoutLines = (orderId) => `
history.pushState({}, "", "/cashier/checkout/${orderId}");
dispatchEvent(new PopStateEvent("popstate"));
`;

// A local service with the demo venue in the session's home, and the interface built for its
// address (fixed at build time) into the home's "dist", for the program's --ui-folder. Stopped
// after the file's tests. `service.url`, `service.accountsFile`, `service.dist`.
export function localServiceSession(session, serviceBinary, uiFolder) {
  const service = {};
  let server;
  before(async () => {
    await session.ready;
    const data = session.home.file("service");
    execFileSync(serviceBinary, ["seed-demo", "--data", data], { stdio: "ignore" });
    const key = execFileSync(serviceBinary, ["anon-key", "--data", data], { encoding: "utf8" }).trim();
    const port = await new Promise((resolve) => {
      const s = net.createServer();
      s.listen(0, "127.0.0.1", () => {
        const { port: free } = s.address();
        s.close(() => resolve(free));
      });
    });
    service.url = `http://127.0.0.1:${port}`;
    service.accountsFile = `${data}/demo-accounts.txt`;
    service.dist = session.home.file("dist");
    execFileSync("npx", ["vite", "build", "--outDir", service.dist, "--emptyOutDir", "--logLevel", "error"], {
      cwd: uiFolder,
      env: { ...process.env, LUNAVERA_BACKEND_URL: service.url, LUNAVERA_ANON_KEY: key },
      stdio: "inherit",
    });
    server = spawn(serviceBinary, ["serve", "--data", data, "--listen", `127.0.0.1:${port}`], { stdio: "ignore" });
    track(server, () => killQuietly(server.pid, "SIGKILL"));
    for (let i = 0; i < 200 && server.exitCode === null; i++) {
      try {
        if ((await fetch(`${service.url}/auth/v1/health`)).status < 500) return;
      } catch {
        // not listening yet
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    throw new Error(`the local service did not answer at ${service.url}`);
  });
  after(async () => {
    if (server && server.exitCode === null) {
      const ended = new Promise((resolve) => server.on("exit", resolve));
      server.kill("SIGTERM");
      await ended;
    }
  });
  return service;
}
