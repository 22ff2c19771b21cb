// Headless Chromium through puppeteer-core, and what the tests read back
// from the served page.
import puppeteer from "puppeteer-core";

export async function launchBrowser() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    // Colours as sent: no display profile between the PNG and the canvas.
    args: ["--no-sandbox", "--disable-gpu", "--force-color-profile=srgb", "--disable-dev-shm-usage",
           "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
           "--disable-backgrounding-occluded-windows"],
    protocolTimeout: 180000,
  });
}

export async function openPanel(browser, url, viewport = { width: 1280, height: 800 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.errors = errors;
  await page.goto(url, { waitUntil: "load", timeout: 60000 });
  await page.waitForFunction(() => window.panelStats && window.panelStats.updates > 0, { timeout: 60000 });
  return page;
}

// FNV-1a over RGBA bytes: the same in the page and here.
export function fnv(bytes) {
  let h = 0x811c9dc5;
  for (let i = 0; i < bytes.length; ++i) h = Math.imul(h ^ bytes[i], 0x01000193) >>> 0;
  return h;
}

async function canvasHash(page) {
  return page.evaluate(() => {
    const c = document.getElementById("panel");
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let h = 0x811c9dc5;
    for (let i = 0; i < d.length; ++i) h = Math.imul(h ^ d[i], 0x01000193) >>> 0;
    return { width: c.width, height: c.height, hash: h };
  });
}

async function canvasPixels(page) {
  const b64 = await page.evaluate(() => {
    const c = document.getElementById("panel");
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let s = "";
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return btoa(s);
  });
  return Buffer.from(b64, "base64");
}

// The part of a decoded picture at x, y, w, h.
export function crop(picture, x, y, w, h) {
  const rgba = Buffer.alloc(w * h * 4);
  for (let row = 0; row < h; ++row)
    picture.rgba.copy(rgba, row * w * 4, ((y + row) * picture.width + x) * 4, ((y + row) * picture.width + x + w) * 4);
  return { width: w, height: h, rgba };
}

// Waits until the page's canvas holds exactly `picture`; on timeout fails
// naming how many pixels differ and the first of them.
export async function expectCanvasEquals(page, picture, what, timeoutMs = 60000) {
  const want = fnv(picture.rgba);
  const until = Date.now() + timeoutMs;
  let got;
  while (Date.now() < until) {
    got = await canvasHash(page);
    if (got.width === picture.width && got.height === picture.height && got.hash === want) return;
    await new Promise((r) => setTimeout(r, 250));
  }
  if (got.width !== picture.width || got.height !== picture.height)
    throw new Error(`${what}: canvas ${got.width}x${got.height}, picture ${picture.width}x${picture.height}`);
  const pixels = await canvasPixels(page);
  let differ = 0, first = -1;
  for (let i = 0; i < pixels.length; i += 4) {
    if (pixels.readUInt32BE(i) !== picture.rgba.readUInt32BE(i)) {
      ++differ;
      if (first < 0) first = i / 4;
    }
  }
  const x = first % picture.width, y = Math.floor(first / picture.width);
  throw new Error(`${what}: ${differ} pixels differ from the host's picture, the first at ${x},${y}: ` +
    `page ${pixels.readUInt32BE(first * 4).toString(16)} host ${picture.rgba.readUInt32BE(first * 4).toString(16)}`);
}

// Where panel pixel x, y is on the page, in CSS pixels.
export async function pagePoint(page, x, y) {
  return page.evaluate((px, py) => {
    const c = document.getElementById("panel");
    const box = c.getBoundingClientRect();
    return { x: box.left + (px + 0.5) * box.width / c.width, y: box.top + (py + 0.5) * box.height / c.height };
  }, x, y);
}

export async function layoutOf(page) {
  return page.evaluate(() => window.panelStats.layout);
}
