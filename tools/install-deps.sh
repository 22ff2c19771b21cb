#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is
# missing. Runs apt-get as root (directly, or through sudo when available).
set -euo pipefail

packages=(
    cmake make g++ pkg-config binutils
    libgtest-dev libgmock-dev libbenchmark-dev
    libcli11-dev libpng-dev libfreetype-dev fonts-dejavu-core
    libopenal-dev libopenal1
    libsdl2-dev libcairo2-dev libpixman-1-dev fonts-terminus-otb
    xvfb xdotool x11-apps xauth
    clang libclang-rt-14-dev libfftw3-dev socat
    scdoc dpkg-dev file
    libboost-dev chromium
    gpsd gpsd-clients
)
# The browser tests' tooling runs on Node.js and npm; a machine that has them
# from elsewhere (a Node.js whose package bundles npm) keeps its own.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "install-deps: missing packages (${missing[*]}) and not root; install them and retry" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
