#!/usr/bin/env bash
# Runs one group of the served-panel browser tests: installs the test
# tooling (puppeteer-core, from the lockfile) on first use, then drives
# headless Chromium against the host. Exit 77 (skipped) when Node.js or
# Chromium is missing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
command -v node >/dev/null || { echo "SKIP: node is not installed (tools/install-deps.sh)"; exit 77; }
chromium="${CHROMIUM:-/usr/bin/chromium}"
[ -x "$chromium" ] || { echo "SKIP: $chromium is not installed (tools/install-deps.sh)"; exit 77; }
# Two test groups may start at once: one installs, the other waits for the
# whole install (npm makes the package folder long before it is complete,
# so only the mark written after it counts).
exec 9>"$here/.npm-install.lock"
flock 9
if [ ! -f "$here/node_modules/.installed-from-lockfile" ]; then
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
    touch "$here/node_modules/.installed-from-lockfile"
fi
flock -u 9
exec node "$here/served_panel.test.mjs" "$@"
