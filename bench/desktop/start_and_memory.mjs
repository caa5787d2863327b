// Side-by-side runs under one Xvfb: the program's test build and the bare WebKitGTK window,
// alternating, each from a fresh user folder. Start = spawn to first painted page (median of
// the rounds); memory = RSS and PSS summed over the process and all its descendants (the
// WebKit web and network processes), sampled once the page has painted and settled.
//   node start_and_memory.mjs <program> <baseline> <dist folder> [rounds]
import { spawn } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { makeHome, programEnv, startDisplay } from "../../tests/desktop/harness.mjs";

const [program, baseline, dist, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg ?? 10);
const settleMs = 3000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function descendants(root) {
  const children = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(name));
    } catch {
      // the process ended meanwhile
    }
  }
  const all = [root];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) ?? []));
  return all;
}

function memoryKiB(pids) {
  let rss = 0;
  let pss = 0;
  for (const pid of pids) {
    try {
      const text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      rss += Number(/^Rss:\s+(\d+)/m.exec(text)?.[1] ?? 0);
      pss += Number(/^Pss:\s+(\d+)/m.exec(text)?.[1] ?? 0);
    } catch {
      // a process without a readable rollup (ended, or a kernel thread) counts nothing
    }
  }
  return { rss, pss };
}

async function once(binary, args, display) {
  const home = makeHome();
  const started = process.hrtime.bigint();
  const child = spawn(binary, args, {
    env: programEnv(display, home),
    stdio: ["pipe", "pipe", "ignore"],
  });
  const paintedAt = await new Promise((resolve, reject) => {
    let out = "";
    child.stdout.on("data", (chunk) => {
      out += chunk;
      if (out.includes("PROBE painted")) resolve(process.hrtime.bigint());
    });
    child.on("exit", (code) => reject(new Error(`${binary} ended with ${code} before painting`)));
  });
  await sleep(settleMs);
  const pids = descendants(child.pid);
  const memory = memoryKiB(pids);
  const exited = new Promise((resolve) => child.on("exit", resolve));
  child.stdin.end();
  await exited;
  home.remove();
  return { startMs: Number(paintedAt - started) / 1e6, processes: pids.length, ...memory };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const { display, stop } = await startDisplay();
try {
  const ours = [];
  const base = [];
  // one unmeasured start each, so that both find the libraries in the page cache
  await once(program, ["--stay"], display);
  await once(baseline, [dist], display);
  for (let i = 0; i < rounds; i++) {
    ours.push(await once(program, ["--stay"], display));
    base.push(await once(baseline, [dist], display));
  }
  const row = (name, runs) => ({
    name,
    start: median(runs.map((r) => r.startMs)),
    rss: median(runs.map((r) => r.rss)) / 1024,
    pss: median(runs.map((r) => r.pss)) / 1024,
    processes: median(runs.map((r) => r.processes)),
  });
  const a = row("desktop program", ours);
  const b = row("bare WebKitGTK window", base);
  console.log(`rounds: ${rounds} (medians), page: ${dist}`);
  for (const r of [a, b]) {
    console.log(
      `${r.name.padEnd(24)} start ${r.start.toFixed(0).padStart(5)} ms   RSS ${r.rss.toFixed(1).padStart(7)} MiB   PSS ${r.pss.toFixed(1).padStart(7)} MiB   processes ${r.processes}`,
    );
  }
  console.log(`start ratio ${(a.start / b.start).toFixed(3)} (goal <= 1.2)`);
  console.log(`RSS ratio   ${(a.rss / b.rss).toFixed(3)} (goal <= 1.1)`);
  console.log(`PSS ratio   ${(a.pss / b.pss).toFixed(3)} (goal <= 1.1)`);
} finally {
  await stop();
}
