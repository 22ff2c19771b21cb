// A panelhost script process serving its panel, driven line by line over
// its standard input: each command waits for the host's answer, so the
// tests know exactly which frames the host has run.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

export class ServingHost {
  constructor(panelhost, { serve = "127.0.0.1:0", args = [], env = {} } = {}) {
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), "served-panel-"));
    this.output = "";
    this.waiters = [];
    this.sequence = 0;
    fs.writeFileSync(path.join(this.dir, "panelhost.settings"), "");
    this.proc = spawn(panelhost, [...args, "script", "--serve", serve, "-"], {
      cwd: this.dir,
      env: { ...process.env, PANELHOST_SETTINGS: path.join(this.dir, "panelhost.settings"), ...env },
      stdio: ["pipe", "pipe", "pipe"],
    });
    this.stderr = "";
    this.proc.stderr.on("data", (d) => { this.stderr += d; });
    this.proc.stdout.on("data", (d) => {
      this.output += d;
      for (const w of this.waiters.splice(0)) {
        if (!w()) this.waiters.push(w);
      }
    });
    this.exited = new Promise((resolve) => this.proc.on("exit", (code) => {
      this.exitCode = code;
      for (const w of this.waiters.splice(0)) w();
      resolve(code);
    }));
  }

  // Waits until the output holds a match for `pattern`; returns it.
  waitFor(pattern, timeoutMs = 60000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`host did not print ${pattern} in ${timeoutMs} ms; ` +
        `stdout: ${this.output.slice(-2000)} stderr: ${this.stderr.slice(-2000)}`)), timeoutMs);
      const check = () => {
        const m = this.output.match(pattern);
        if (!m && this.exitCode !== undefined) {
          clearTimeout(timer);
          reject(new Error(`host ended (${this.exitCode}) before printing ${pattern}; stderr: ${this.stderr.slice(-2000)}`));
          return true;
        }
        if (!m) return false;
        clearTimeout(timer);
        resolve(m);
        return true;
      };
      if (!check()) this.waiters.push(check);
    });
  }

  // The page's addresses as the host printed them.
  async addresses() {
    const watch = (await this.waitFor(/to watch, open (http:\S+)/))[1];
    const control = (await this.waitFor(/to watch and touch, open (http:\S+)/))[1];
    return { watch, control, token: new URL(control).searchParams.get("token") };
  }

  // Runs script lines; resolves with what they printed.
  async run(lines, timeoutMs = 120000) {
    const mark = `done-${++this.sequence}`;
    const from = this.output.length;
    this.proc.stdin.write(`${lines}\necho ${mark}\n`);
    // The mark's line ends with its newline: the next run's output starts
    // after it, however the host's writes reach the pipe.
    await this.waitFor(new RegExp(`^${mark}\n`, "m"), timeoutMs);
    return this.output.slice(from, this.output.indexOf(mark, from));
  }

  // The host's own counts: { clients, connections, "wrong-tokens", garbage, ... }.
  async counts() {
    const line = (await this.run("served")).match(/served (.*)/)[1].split(" ");
    const counts = {};
    for (let i = 0; i + 1 < line.length; i += 2) counts[line[i]] = Number(line[i + 1]);
    return counts;
  }

  // The panel as the host writes it to a PNG, decoded to RGBA.
  async picture(name) {
    const file = path.join(this.dir, name);
    await this.run(`picture ${file}`);
    return decodePng(fs.readFileSync(file));
  }

  async close() {
    this.proc.stdin.end();
    const code = await Promise.race([this.exited, new Promise((r) => setTimeout(() => r("timeout"), 20000))]);
    if (code === "timeout") this.proc.kill("SIGKILL");
    fs.rmSync(this.dir, { recursive: true, force: true });
    return code;
  }
}

// The 8-bit RGB or RGBA non-interlaced PNGs the host writes, to RGBA.
export function decodePng(bytes) {
  let at = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      channels = data[9] === 6 ? 4 : 3;
      if (data[8] !== 8 || data[12] !== 0 || (data[9] !== 2 && data[9] !== 6)) throw new Error("unexpected PNG kind");
    } else if (type === "IDAT") {
      idat.push(data);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rgba = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p;
      switch (filter) {
        case 0: p = 0; break;
        case 1: p = a; break;
        case 2: p = b; break;
        case 3: p = (a + b) >> 1; break;
        case 4: {
          const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
          p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: throw new Error(`bad PNG filter ${filter}`);
      }
      row[i] = (src[i] + p) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      rgba[(y * width + x) * 4] = row[x * channels];
      rgba[(y * width + x) * 4 + 1] = row[x * channels + 1];
      rgba[(y * width + x) * 4 + 2] = row[x * channels + 2];
      rgba[(y * width + x) * 4 + 3] = channels === 4 ? row[x * channels + 3] : 255;
    }
    [prev, row] = [row, prev];
  }
  return { width, height, rgba };
}
