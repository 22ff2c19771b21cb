// The panel served to real browsers: headless Chromium pages against a
// `panelhost script --serve` host over real sockets.
//
//   node served_panel.test.mjs PANELHOST LAYOUT DEMO_DIR GROUP
//
// GROUP "pixels": the canvas equals the host's PNG after the first frame
// and after the needles move, on two pages at once and on a one-gauge page;
// a tap with the token switches the navigator on, without it nothing
// changes; closing a page mid-stream leaves the rest running.
// GROUP "hostile": wrong tokens, garbage, oversize and early-close
// messages, another site's Origin and paths outside the page: each turned
// away and counted, the panel serving on.
// GROUP "controls": an arrow held down with the token repeats every frame
// and stops when let go; the hand cursor over buttons, only with the token.
// GROUP "window": `panelhost window --serve` under Xvfb counts the pages
// connected in its title (skipped without Xvfb and xdotool).
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";

import { crop, expectCanvasEquals, launchBrowser, layoutOf, openPanel, pagePoint } from "./lib/browser.mjs";
import { ServingHost } from "./lib/host.mjs";
import { startXvfb } from "./lib/xvfb.mjs";

const [panelhost, layoutFile, demoDir, group] = process.argv.slice(2);

async function startHost() {
  const host = new ServingHost(panelhost);
  fs.copyFileSync(path.join(demoDir, "ROUTICA.dat"), path.join(host.dir, "ROUTICA.dat"));
  await host.run(`panel ${layoutFile}\nflight ${path.join(demoDir, "demo.igc")}\nframe`);
  return host;
}

// The navigator's ON button, in panel pixels (its place in the
// navigator's own picture, as the live driver presses it).
async function onButton(page) {
  const layout = await layoutOf(page);
  const nav = layout.gauges.find((g) => g.name === "routica_nav");
  return { x: Math.floor(nav.x + 108 * nav.scale), y: Math.floor(nav.y + 31 * nav.scale) };
}

async function tap(page, point) {
  const at = await pagePoint(page, point.x, point.y);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await new Promise((r) => setTimeout(r, 100));
  await page.mouse.up();
}

// The navigator's own pixel x, y in panel pixels.
async function navigatorPoint(page, x, y) {
  const nav = (await layoutOf(page)).gauges.find((g) => g.name === "routica_nav");
  return { x: Math.floor(nav.x + x * nav.scale), y: Math.floor(nav.y + y * nav.scale) };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `read` until `test` holds for what it returns; fails naming the
// last value.
async function eventually(read, test, what, timeoutMs = 60000) {
  const until = Date.now() + timeoutMs;
  let value;
  while (Date.now() < until) {
    value = await read();
    if (test(value)) return value;
    await sleep(200);
  }
  throw new Error(`${what}: still ${JSON.stringify(value)}`);
}

class Skip extends Error {}

// Resolves once the host has applied what the pages sent: a few frames
// after the server must have taken it.
async function letHostTake(host) {
  await new Promise((r) => setTimeout(r, 1000));
  await host.run("frame 3");
}

const cases = {
  async pixels(browser) {
    const host = await startHost();
    try {
      const { watch, control } = await host.addresses();
      const touch = await openPanel(browser, control);
      const watcher = await openPanel(browser, watch, { width: 800, height: 1200 });
      const navigatorOnly = await openPanel(browser, `${watch}?gauge=routica_nav`, { width: 390, height: 844 });

      let picture = await host.picture("first.png");
      await expectCanvasEquals(touch, picture, "first frame, page with the token");
      await expectCanvasEquals(watcher, picture, "first frame, second page");
      const nav = (await layoutOf(touch)).gauges.find((g) => g.name === "routica_nav");
      await expectCanvasEquals(navigatorOnly, crop(picture, nav.x, nav.y, nav.w, nav.h), "first frame, ?gauge=routica_nav");

      await host.run("fly 240");
      const moved = await host.picture("moved.png");
      assert.notDeepEqual(moved.rgba, picture.rgba, "flying moves the needles");
      picture = moved;
      await expectCanvasEquals(touch, picture, "after the needles moved, page with the token");
      await expectCanvasEquals(watcher, picture, "after the needles moved, second page");
      console.log("ok - canvas equals the host's PNG after the first frame and after the needles move, on every page");

      // A tap without the token: the navigator stays as it was.
      const off = await host.run("show routica_nav");
      const on = await onButton(touch);
      await tap(watcher, on);
      await letHostTake(host);
      assert.equal(await host.run("show routica_nav"), off, "a page without the token changed the navigator");
      await expectCanvasEquals(watcher, await host.picture("untouched.png"), "after a tap without the token");
      console.log("ok - a tap without the token changes nothing");

      // With the token: the navigator switches on, in the host and on both pages.
      await tap(touch, on);
      await letHostTake(host);
      const after = await host.run("show routica_nav");
      assert.notEqual(after, off, "the tap with the token did not reach the navigator");
      picture = await host.picture("switched-on.png");
      await expectCanvasEquals(touch, picture, "after ON, page with the token");
      await expectCanvasEquals(watcher, picture, "after ON, second page");
      console.log("ok - a tap on ON with the token switches the navigator on, page and host");

      // Closing a page in the middle of a stream of frames.
      const flying = host.run("fly 60");
      await new Promise((r) => setTimeout(r, 300));
      await watcher.close();
      await navigatorOnly.close();
      await flying;
      picture = await host.picture("after-close.png");
      await expectCanvasEquals(touch, picture, "the page left open, after the other closed mid-stream");
      const counts = await host.counts();
      assert.equal(counts.clients, 1, "the closed pages are forgotten");
      assert.equal(counts.garbage, 0, "pages closing are no garbage");
      console.log("ok - closing pages mid-stream leaves the panel and the other page running");
      assert.deepEqual(touch.errors, []);
    } finally {
      assert.equal(await host.close(), 0, "the host ends cleanly");
    }
  },

  async hostile(browser) {
    const host = await startHost();
    try {
      const { watch, control, token } = await host.addresses();
      const port = new URL(watch).port;
      const good = await openPanel(browser, control);

      // A wrong token watches only, and is counted.
      const wrong = await openPanel(browser, `${watch}?token=${"0".repeat(token.length)}`);
      assert.equal(await wrong.evaluate(() => window.panelStats.control), false, "a wrong token may not control");
      const off = await host.run("show routica_nav");
      await tap(wrong, await onButton(wrong));
      await letHostTake(host);
      assert.equal(await host.run("show routica_nav"), off, "a wrong token changed the navigator");
      await wrong.close();

      // Messages a page could send: each drops its connection and counts.
      const dropped = await good.evaluate(async (tokenValue) => {
        const url = `ws://${location.host}/ws?token=${tokenValue}`;
        const closedAfter = (send) => new Promise((resolve) => {
          const ws = new WebSocket(url);
          ws.binaryType = "arraybuffer";
          ws.onopen = () => send(ws);
          ws.onclose = () => resolve(true);
          setTimeout(() => resolve(false), 30000);
        });
        return [
          await closedAfter((ws) => ws.send("launch the missiles")),
          await closedAfter((ws) => ws.send("down " + "9".repeat(200) + " 1")),
          await closedAfter((ws) => ws.send(new Uint8Array([1, 2, 3]))),
          await closedAfter((ws) => ws.send("down 10 10 and more")),
        ];
      }, token);
      assert.deepEqual(dropped, [true, true, true, true], "every bad message closes its connection");

      // Raw bytes: garbage for a request, a request cut short, another
      // site's page, paths outside the page.
      const raw = (bytes, closeEarly = false) => new Promise((resolve) => {
        const s = net.connect(Number(port), "127.0.0.1", () => {
          s.write(bytes);
          if (closeEarly) s.end();
        });
        let answer = "";
        s.on("data", (d) => { answer += d; });
        s.on("close", () => resolve(answer));
        s.on("error", () => resolve(answer));
        setTimeout(() => s.destroy(), 20000);
      });
      await raw("\x00\x01\x02 nonsense\r\n\r\n");
      await raw("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Cut: sho", true);
      const upgrade = (origin) => "GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nUpgrade: websocket\r\n" +
        "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
        `Origin: ${origin}\r\nConnection: close\r\n\r\n`;
      assert.match(await raw(upgrade("http://evil.example")), /^HTTP\/1\.1 403/, "another site's page is refused");
      for (const p of ["/../../etc/passwd", "/serve/panel.html", "/%2e%2e/etc/passwd", "/panel.html"])
        assert.match(await raw(`GET ${p} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`), /^HTTP\/1\.1 404/, p);
      assert.match(await raw("GET /?gauge=tavo6 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"), /^HTTP\/1\.1 200/);
      // A header larger than any browser sends.
      await raw(`GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: ${"a".repeat(20000)}\r\n\r\n`);

      const counts = await host.counts();
      assert.equal(counts["wrong-tokens"], 1, "wrong tokens counted");
      assert.equal(counts.garbage, 7, "garbage, oversize and cut-short messages counted");
      assert.equal(counts["origins-refused"], 1, "the foreign Origin counted");
      assert.equal(counts["not-found"], 4, "paths outside the page counted");
      assert.equal(counts.clients, 1, "only the good page stays");

      // The panel and the good page go on.
      await host.run("fly 20");
      await expectCanvasEquals(good, await host.picture("still.png"), "the good page after the hostile ones");
      await tap(good, await onButton(good));
      await letHostTake(host);
      assert.notEqual(await host.run("show routica_nav"), off, "the good page still controls");
      console.log("ok - wrong tokens, garbage, oversize, early-close, foreign Origin and other paths turned away " +
        "and counted; the panel goes on");
    } finally {
      assert.equal(await host.close(), 0, "the host ends cleanly");
    }
  },
  async controls(browser) {
    // The navigator on its first page, where Down steps through three
    // views and wraps: every step shows.
    const host = new ServingHost(panelhost);
    fs.copyFileSync(path.join(path.dirname(layoutFile), "ROUTICA.dat"), path.join(host.dir, "ROUTICA.dat"));
    try {
      await host.run(`panel ${layoutFile}\nframe\npress routica_nav ON\nframe`);
      const view = async () => (await host.run("show routica_nav")).match(/^routica_nav 1 .*$/m)[0];
      const views = [await view()];
      for (let i = 1; i <= 3; ++i) {
        await host.run("press routica_nav DOWN\nframe");
        views.push(await view());
      }
      assert.equal(new Set(views.slice(0, 3)).size, 3, `Down shows three views: ${views}`);
      assert.equal(views[3], views[0], "the fourth step wraps to the first view");

      const { watch, control } = await host.addresses();
      const touch = await openPanel(browser, control);
      const watcher = await openPanel(browser, watch);
      const down = await navigatorPoint(touch, 194, 284);
      const at = await pagePoint(touch, down.x, down.y);
      await touch.mouse.move(at.x, at.y);
      await touch.mouse.down();
      await sleep(1000);
      // The frame that takes the press steps once, the next repeats it;
      // a gauge shows a step in the frame after it.
      await host.run("frame 3");
      assert.equal(await view(), views[2], "Down held did not step on in the frame after the press");
      await touch.mouse.up();
      await letHostTake(host);
      const released = await view();
      await host.run("frame 4");
      assert.equal(await view(), released, "Down let go still repeats");
      console.log("ok - an arrow held down with the token repeats every frame and stops when let go");

      // The hand over a button only where a touch would press it.
      const cursorAt = async (page, point) => {
        const p = await pagePoint(page, point.x, point.y);
        await page.mouse.move(p.x, p.y);
        return page.evaluate(() => getComputedStyle(document.getElementById("panel")).cursor);
      };
      const on = await onButton(touch);
      assert.equal(await cursorAt(touch, on), "pointer", "the hand over ON with the token");
      assert.equal(await cursorAt(touch, { x: 1, y: 1 }), "default", "no hand away from the buttons");
      assert.equal(await cursorAt(touch, down), "pointer", "the hand over Down with the token");
      assert.equal(await cursorAt(watcher, on), "default", "no hand without the token");
      console.log("ok - the hand cursor over buttons on a desktop browser, only with the token");
      assert.deepEqual(touch.errors, []);
    } finally {
      assert.equal(await host.close(), 0, "the host ends cleanly");
    }
  },

  async window(browser) {
    if (spawnSync("xdotool", ["version"]).error) throw new Skip("xdotool is not installed (tools/install-deps.sh)");
    const x = await startXvfb();
    if (!x) throw new Skip("Xvfb did not start (tools/install-deps.sh)");
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "served-window-"));
    fs.writeFileSync(path.join(dir, "panelhost.settings"), "");
    const proc = spawn(panelhost, ["window", "--serve", "127.0.0.1:0"], {
      cwd: dir, stdio: ["ignore", "pipe", "pipe"],
      env: { ...process.env, DISPLAY: x.display, PANELHOST_SETTINGS: path.join(dir, "panelhost.settings"),
             // Under the sanitizers, no leak check for a program with a
             // window: SDL leaves libdbus's cached bus connection behind,
             // as the window tests say (tests/window/x_session.h).
             ASAN_OPTIONS: [process.env.ASAN_OPTIONS, "detect_leaks=0"].filter(Boolean).join(":") },
    });
    let out = "", err = "";
    proc.stdout.on("data", (d) => { out += d; });
    proc.stderr.on("data", (d) => { err += d; });
    const exited = new Promise((resolve) => proc.on("exit", (code) => resolve(code)));
    try {
      const control = (await eventually(() => out.match(/to watch and touch, open (http:\S+)/), (m) => m,
                                        `no address printed (${err})`))[1];
      const window = x.windowOf(proc.pid);
      const title = async () => x.run(["xdotool", "getwindowname", window]);
      assert.doesNotMatch(await title(), /browser/, "no browser yet");
      const first = await openPanel(browser, control);
      const second = await openPanel(browser, control);
      await eventually(title, (t) => / 2 browsers$/.test(t), "two pages connected");
      await first.close();
      await eventually(title, (t) => / 1 browser$/.test(t), "one page closed");
      await second.close();
      await eventually(title, (t) => !/browser/.test(t), "both pages closed");
      console.log("ok - the window's title counts the browsers connected, up and down");
    } finally {
      proc.kill("SIGTERM");
      const code = await Promise.race([exited, sleep(30000).then(() => "timeout")]);
      x.stop();
      fs.rmSync(dir, { recursive: true, force: true });
      assert.equal(code, 0, `the window ends cleanly on SIGTERM (${err})`);
    }
  },
};

const browser = await launchBrowser();
let status = 0;
try {
  await cases[group](browser);
} catch (e) {
  if (e instanceof Skip) {
    console.log(`SKIP ${group}: ${e.message}`);
    status = 77;
  } else {
    console.error(`FAIL ${group}: ${e.stack || e}`);
    status = 1;
  }
} finally {
  await browser.close();
}
process.exit(status);
