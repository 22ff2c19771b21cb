// The served panel's costs, each figure beside its floor, measured with
// headless Chromium against real hosts (run by bench/serve_bench.sh):
//   latency   a live UDP packet's arrival to its pixels painted in the page
//             (the host stamps each frame with its newest packet's arrival;
//             the page takes its animation frame's time, both wall clock),
//             stage by stage; floor: the same packet to the native window's
//             upload in the same run, under Xvfb (the host writes it to the
//             file PANELHOST_UPLOAD_LOG names: "ARRIVAL_MS UPLOADED_MS
//             PRESENTED_MS" for the first window frame showing each packet:
//             pixels in the window's texture, and its present done after
//             the wait for the refresh); no floor without Xvfb
//   bytes/s   to one client for the flying demo (60 Hz); floor: the same
//             rectangles as plain RGB
//   CPU       the host's share of one core with four clients, the demo at
//             60 frames a second; floor: the same with no client
//
//   node serve_bench.mjs PANELHOST DEMO_DIR LAYOUT [SECONDS]
import dgram from "node:dgram";
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { launchBrowser, openPanel } from "./lib/browser.mjs";
import { startXvfb } from "./lib/xvfb.mjs";

const [panelhost, demoDir, layoutFile, secondsArg] = process.argv.slice(2);
const seconds = Number(secondsArg || 15);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function startHost(args, script = null, extraEnv = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "serve-bench-"));
  fs.writeFileSync(path.join(dir, "panelhost.settings"), "");
  fs.copyFileSync(path.join(demoDir, "ROUTICA.dat"), path.join(dir, "ROUTICA.dat"));
  const proc = spawn(panelhost, args, {
    cwd: dir, env: { ...process.env, ...extraEnv, PANELHOST_SETTINGS: path.join(dir, "panelhost.settings") },
    stdio: [script ? "pipe" : "ignore", "pipe", "pipe"],
  });
  if (script) proc.stdin.end(script);
  let out = "";
  proc.stdout.on("data", (d) => { out += d; });
  proc.stderr.on("data", () => {});
  const control = new Promise((resolve, reject) => {
    const t = setInterval(() => {
      const m = out.match(/to watch and touch, open (http:\S+)/);
      if (m) { clearInterval(t); resolve(m[1]); }
    }, 50);
    proc.on("exit", (c) => { clearInterval(t); reject(new Error(`host ended (${c}): ${out}`)); });
    setTimeout(() => { clearInterval(t); reject(new Error(`host printed no address: ${out}`)); }, 60000).unref();
  });
  const exited = new Promise((resolve) => proc.on("exit", resolve));
  const stop = async () => {
    proc.kill("SIGTERM");
    await Promise.race([exited, sleep(20000)]);
    fs.rmSync(dir, { recursive: true, force: true });
  };
  const printed = (pattern) => new Promise((resolve, reject) => {
    const t = setInterval(() => { if (pattern.test(out)) { clearInterval(t); resolve(); } }, 100);
    setTimeout(() => { clearInterval(t); reject(new Error(`host did not print ${pattern}`)); }, 300000).unref();
  });
  return { proc, dir, control, stop, printed };
}

// CPU seconds (user + system) of a process so far.
function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return (Number(fields[11]) + Number(fields[12])) / 100; // utime, stime in clock ticks (USER_HZ 100)
}

async function hostCpuShare(pid, ms) {
  const c0 = cpuSeconds(pid), t0 = Date.now();
  await sleep(ms);
  return (cpuSeconds(pid) - c0) / ((Date.now() - t0) / 1000);
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p / 100 * sorted.length))];
}

function line(name, value, unit, floor, goal) {
  console.log(`${name.padEnd(46)} ${value.toFixed(2).padStart(10)} ${unit.padEnd(5)} floor ${floor.toFixed(2).padStart(10)} ${unit.padEnd(5)} goal ${goal}`);
}

const browser = await launchBrowser();
try {
  // Latency: packets at 30 a second, the needles swinging; the host in a
  // window under Xvfb when there is one, for the floor.
  {
    const port = 20000 + Math.floor(Math.random() * 20000);
    const x = await startXvfb();
    const uploads = path.join(os.tmpdir(), `serve-bench-uploads-${process.pid}`);
    const host = startHost(["run", "--fgfs", `127.0.0.1:${port}`, "--serve", "127.0.0.1:0", "--no-audio-vario",
                            ...(x ? ["--window"] : []), "--waypoints", path.join(demoDir, "ROUTICA.dat")],
                           null, x ? { DISPLAY: x.display, PANELHOST_UPLOAD_LOG: uploads } : {});
    const socket = dgram.createSocket("udp4");
    let t = 0, sent = 0, counting = false;
    const sender = setInterval(() => {
      t += 1 / 30;
      const ias = 70 + 30 * Math.sin(t * 2), vs = 8 * Math.sin(t * 3), turn = Math.sin(t);
      const packet = `${t.toFixed(3)},47.0,8.0,3000.0,914.4,${ias.toFixed(2)},${ias.toFixed(2)},${vs.toFixed(3)},` +
        `${turn.toFixed(3)},0.0,0.0,5.0,270.0,0\n`;
      socket.send(packet, port, "127.0.0.1");
      if (counting) ++sent;
    }, 1000 / 30);
    const page = await openPanel(browser, await host.control);
    await sleep(2000);
    const from = Date.now();
    await page.evaluate(() => { panelStats.latencies.length = 0; panelStats.stages.length = 0; });
    counting = true;
    await sleep(seconds * 1000);
    counting = false;
    const stages = await page.evaluate(() => panelStats.stages.slice());
    clearInterval(sender);
    socket.close();
    await page.close();
    await host.stop();
    // The window's first upload of each packet that arrived while counting.
    const uploaded = new Map();
    if (x) {
      for (const row of fs.readFileSync(uploads, "utf8").trim().split("\n")) {
        const [arrival, at, shown] = row.split(" ").map(Number);
        if (arrival >= from) uploaded.set(arrival.toFixed(3), [at - arrival, shown - arrival]);
      }
      fs.rmSync(uploads, { force: true });
      x.stop();
    }
    const painted = stages.filter((s) => s.stamp >= from);
    console.log(`latency: ${sent} packets sent, ${painted.length} painted in the page` +
                (x ? `, ${uploaded.size} shown in the window` : "") +
                "; stage by stage from the packet's arrival, ms p50 / p99:");
    const names = ["started", "composed", "encoded", "received", "decoded", "drawn", "painted"];
    const what = { started: "frame start", composed: "frame drawn, handed to the server", encoded: "encoded",
                   received: "page message", decoded: "decoded", drawn: "drawn on the canvas",
                   painted: "requestAnimationFrame" };
    for (const n of names) {
      const d = painted.map((s) => s[n] - s.stamp);
      console.log(`  ${what[n].padEnd(40)} ${percentile(d, 50).toFixed(2).padStart(8)} ${percentile(d, 99).toFixed(2).padStart(8)}`);
    }
    // The tail: where the slowest 2 % of packets lost their time, stage by
    // stage (the mean of each step from the stage before).
    const slowest = [...painted].sort((a, b) => (b.painted - b.stamp) - (a.painted - a.stamp))
      .slice(0, Math.max(3, Math.ceil(painted.length / 50)));
    const steps = names.map((n, i) => {
      const before = i === 0 ? "stamp" : names[i - 1];
      return `${n} +${(slowest.reduce((sum, s) => sum + s[n] - s[before], 0) / slowest.length).toFixed(1)}`;
    });
    console.log(`  the slowest ${slowest.length}, mean step to each stage, ms: ${steps.join(", ")}`);
    const latencies = painted.map((s) => s.painted - s.stamp);
    // The floor over the same packets the page painted.
    const native = painted.map((s) => uploaded.get(s.stamp.toFixed(3))).filter((v) => v !== undefined);
    const floor = native.map((v) => v[0]);
    const f = (p) => (floor.length ? percentile(floor, p) : NaN);
    if (native.length) {
      const shown = native.map((v) => v[1]);
      console.log(`  ${"native window: upload".padEnd(40)} ${f(50).toFixed(2).padStart(8)} ${f(99).toFixed(2).padStart(8)}`);
      console.log(`  ${"native window: present done".padEnd(40)} ${percentile(shown, 50).toFixed(2).padStart(8)} ` +
                  `${percentile(shown, 99).toFixed(2).padStart(8)}`);
    }
    line("packet to browser paint, p50", percentile(latencies, 50), "ms", f(50), "<= 8 ms");
    line("packet to browser paint, p99", percentile(latencies, 99), "ms", f(99), "<= 20 ms");
    if (!x) console.log("  (no floor: the window's upload needs Xvfb)");
  }

  // Bytes a second to one client, the demo flown in real time at 60 frames
  // a second, from well into the flight (its start is on the ground).
  const flying = (s) => `panel ${layoutFile}\nflight ${path.join(demoDir, "demo.igc")}\npress routica_nav ON\n` +
    `fly 900\necho live\nwait ${s}\n`;
  {
    const host = startHost(["script", "--serve", "127.0.0.1:0", "-"], flying(seconds + 30));
    const page = await openPanel(browser, await host.control);
    await host.printed(/^live$/m);
    await sleep(2000);
    const b0 = await page.evaluate(() => [panelStats.bytes, panelStats.rawBytes]);
    const t0 = Date.now();
    await sleep(seconds * 1000);
    const b1 = await page.evaluate(() => [panelStats.bytes, panelStats.rawBytes]);
    const s = (Date.now() - t0) / 1000;
    await page.close();
    await host.stop();
    line("flying demo to one client", (b1[0] - b0[0]) / s / 1e6, "MB/s", (b1[1] - b0[1]) / s / 1e6,
         "<= 1 MB/s (floor: the same rectangles as plain RGB)");
  }

  // CPU: the demo at 60 frames a second, none then four clients.
  {
    const host = startHost(["script", "--serve", "127.0.0.1:0", "-"], flying(2 * seconds + 40));
    const url = await host.control;
    await host.printed(/^live$/m);
    await sleep(2000);
    const alone = await hostCpuShare(host.proc.pid, seconds * 1000);
    const pages = [];
    for (let i = 0; i < 4; ++i) pages.push(await openPanel(browser, url, { width: 800, height: 600 }));
    await sleep(2000);
    const four = await hostCpuShare(host.proc.pid, seconds * 1000);
    for (const p of pages) await p.close();
    await host.stop();
    line("host CPU, four clients at 60 Hz", four * 100, "%", alone * 100, "<= 25 % (floor: no client)");
  }
} finally {
  await browser.close();
}
