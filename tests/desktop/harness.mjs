// Runs the desktop program's test build on a private X display and reads what it reports.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

// Starts Xvfb on a display it picks itself (-displayfd), so parallel tests never collide; it
// does not reset between clients, so one program may start right after another ends.
export async function startDisplay() {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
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
        if (xvfb.exitCode !== null) return resolve();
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
    remove: () => rmSync(root, { recursive: true, force: true }),
  };
}

// Runs the program once and collects its exit status, its "PROBE" lines and its stderr.
// `script` is the body of an async function evaluated in the page once it has painted.
export function runProgram(binary, { display, home, args = [], script }) {
  const fullArgs = [...args];
  if (script !== undefined) {
    const file = home.file(`script-${Date.now()}-${Math.random().toString(16).slice(2)}.js`);
    writeFileSync(file, script);
    fullArgs.push("--script", file);
  }
  return new Promise((resolve, reject) => {
    const child = spawn(binary, fullArgs, {
      env: { ...process.env, ...home.env, DISPLAY: display, NO_AT_BRIDGE: "1", GDK_BACKEND: "x11" },
      stdio: ["ignore", "pipe", "pipe"],
    });
    let stdout = "";
    let stderr = "";
    // A run that hangs is stopped well inside CTest's limit, so nothing outlives the test.
    const guard = setTimeout(() => child.kill("SIGKILL"), 150_000);
    child.stdout.on("data", (c) => (stdout += c));
    child.stderr.on("data", (c) => (stderr += c));
    child.on("error", reject);
    child.on("exit", (code, signal) => {
      clearTimeout(guard);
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
