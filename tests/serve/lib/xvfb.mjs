// Xvfb on a display number it picks itself (told on descriptor 3 once it
// is ready), for the window tests and the benchmark's floor.
import { spawn, spawnSync } from "node:child_process";

// Resolves to { display, stop } or null when Xvfb cannot start.
export async function startXvfb() {
  let proc;
  try {
    proc = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1200x24", "-nolisten", "tcp", "-noreset"],
                 { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  } catch {
    return null;
  }
  const display = await new Promise((resolve) => {
    let text = "";
    proc.on("error", () => resolve(null));
    proc.on("exit", () => resolve(null));
    proc.stdio[3].on("data", (d) => {
      text += d;
      if (text.includes("\n")) resolve(":" + text.trim());
    });
    setTimeout(() => resolve(null), 60000).unref(); // never holds the program open
  });
  if (!display) {
    proc.kill();
    return null;
  }
  return {
    display,
    // An X client tool's output (xdotool), run on this display.
    run: (args) => {
      const r = spawnSync(args[0], args.slice(1), { env: { ...process.env, DISPLAY: display }, encoding: "utf8",
                                                   timeout: 60000 });
      if (r.status !== 0) throw new Error(`${args.join(" ")} failed: ${r.stderr}`);
      return r.stdout.trim();
    },
    // The visible window of process `pid`, waiting for it. A window that
    // goes while xdotool looks (SDL's probing windows) fails one search:
    // it asks again.
    windowOf: (pid) => {
      let last;
      for (let attempt = 0; attempt < 5; ++attempt) {
        last = spawnSync("xdotool", ["search", "--sync", "--onlyvisible", "--pid", String(pid)],
                         { env: { ...process.env, DISPLAY: display }, encoding: "utf8", timeout: 60000 });
        const id = (last.stdout || "").trim().split("\n")[0];
        if (/^\d+$/.test(id)) return id;
      }
      throw new Error(`no window of process ${pid}: ${last.stderr}`);
    },
    stop: () => proc.kill(),
  };
}
