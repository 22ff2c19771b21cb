#!/usr/bin/env bash
# The panel served to browsers: latency from a live packet to the page's
# paint, bytes a second for the flying demo, host CPU with four clients;
# each beside its floor (tests/serve/serve_bench.mjs says which). Needs
# Node.js and Chromium (tools/install-deps.sh); skipped without them.
#
# Latency is followed stage by stage from the packet's arrival: frame
# start, frame drawn and handed to the server, encoded, the page's message,
# decoded, drawn on the canvas, its animation frame; with the number of
# packets sent, painted in the page and shown in the window. Its floor
# comes from the same run: the host flies in a window under Xvfb (when
# Xvfb is installed), and the environment variable PANELHOST_UPLOAD_LOG=FILE
# (read by `panelhost run` with live feeds and --window; for this benchmark
# only) has it write "ARRIVAL_MS UPLOADED_MS PRESENTED_MS" for the first
# window frame showing each packet, all on the wall clock the page reads.
#
#   bench/serve_bench.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$(cd "${1:?usage: serve_bench.sh BUILD_DIR [SECONDS]}" && pwd)
here=$(cd "$(dirname "$0")/../tests/serve" && pwd)
command -v node >/dev/null && [ -x "${CHROMIUM:-/usr/bin/chromium}" ] ||
    { echo "serve_bench: skipped (needs node and chromium)"; exit 0; }
[ -d "$here/node_modules/puppeteer-core" ] || (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
exec node "$here/serve_bench.mjs" "$build/panelhost/panelhost" "$build/data/demo" \
    "$(cd "$(dirname "$0")/.." && pwd)/examples/glider.panel" "${2:-15}"
