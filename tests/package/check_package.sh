#!/usr/bin/env bash
# The Debian package as a user gets it: `make package` made
# BUILD/package/panelhost_VERSION_ARCH.deb; its files are where the
# program looks for them, its Depends name the libraries it links, and the
# packaged program, unpacked into a folder of its own, flies the demo
# headless with the modules and data beside it.
#
#   check_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
arch=$(dpkg --print-architecture)
deb=$build/package/panelhost_${version}_${arch}.deb
fail() { echo "check_package: $*" >&2; exit 1; }
[ -f "$deb" ] || fail "no package $deb (build it with: cmake --build $build --target package)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Its files.
dpkg-deb -c "$deb" | awk '{print $NF}' > "$work/contents"
for file in \
    ./usr/bin/panelhost \
    ./usr/lib/panelhost/libpanel_platform.so \
    ./usr/lib/panelhost/modules/routica_nav.so \
    ./usr/lib/panelhost/modules/w27_vario.so \
    ./usr/lib/panelhost/modules/w27_turn.so \
    ./usr/lib/panelhost/modules/w27_airspeed.so \
    ./usr/lib/panelhost/modules/tavo6.so \
    ./usr/share/panelhost/Sound/Tavo6Click.wav \
    ./usr/share/panelhost/demo/demo.igc \
    ./usr/share/panelhost/demo/ROUTICA.dat \
    ./usr/share/panelhost/glider.panel \
    ./usr/share/panelhost/examples/ROUTICA.dat \
    ./usr/share/man/man1/panelhost.1.gz \
    ./usr/share/bash-completion/completions/panelhost \
    ./usr/share/doc/panelhost/navigator.md \
    ./usr/share/doc/panelhost/waypoints.md \
    ./usr/share/doc/panelhost/navigator/page-20-navigate.png; do
    grep -qxF "$file" "$work/contents" || fail "the package lacks $file"
done
if grep -q 'panelhost\.settings' "$work/contents"; then
    fail "the package holds a settings file a build run wrote"
fi

# Its programs and libraries carry no debugging sections, and its man page
# reads back as a man page.
dpkg-deb -x "$deb" "$work/root"
while IFS= read -r -d '' binary; do
    file -b "$binary" | grep -q ', stripped' || fail "${binary#"$work/root"} is not stripped: $(file -b "$binary")"
done < <(find "$work/root/usr/bin" "$work/root/usr/lib" -type f \( -name panelhost -o -name '*.so' \) -print0)
gzip -dc "$work/root/usr/share/man/man1/panelhost.1.gz" | grep -q '^\.TH' || fail "the man page is not a compressed man page"

# Its Depends, from dpkg-shlibdeps: the libraries the program and the
# modules link, and the fonts they read.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libstdc++6 libopenal1 libsdl2-2.0-0 libpng16-16 libpixman-1-0 libfreetype6 \
               fonts-terminus-otb fonts-dejavu-core; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = panelhost ] || fail "the package is not named panelhost"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"

# The packaged program, unpacked: no display, nothing from the build.
mkdir "$work/home"
cd "$work"
env -u DISPLAY -u WAYLAND_DISPLAY -u PANELHOST_MODULE_DIR -u PANELHOST_DATA_DIR -u PANELHOST_SETTINGS \
    HOME="$work/home" LD_DEBUG=files LD_DEBUG_OUTPUT="$work/loaded" \
    "$work/root/usr/bin/panelhost" --fps 2 run --out "$work/out" > "$work/run.out" 2> "$work/run.err" ||
    fail "the packaged panelhost run failed: $(cat "$work/run.err")"
[ -s "$work/out/flight.csv" ] || fail "the run left no flight.csv"
[ -s "$work/out/contact-sheet.png" ] || fail "the run left no contact sheet"
ls "$work"/out/pictures/*.png > /dev/null || fail "the run left no pictures"
grep -q 'Fulda' "$work/out/ROUTICA.dat" || fail "the run did not take the packaged demo's waypoints"
# Every module and the platform library came from the unpacked tree.
for library in libpanel_platform.so routica_nav.so w27_vario.so w27_turn.so w27_airspeed.so tavo6.so; do
    paths=$(grep -ho "calling init: [^ ]*/$library\$" "$work"/loaded.* | sed 's/^calling init: //' | sort -u || true)
    [ -n "$paths" ] || fail "$library was not loaded"
    for path in $paths; do
        [[ $(realpath "$path") == "$work/root/usr/lib/panelhost/"* ]] || fail "$library came from $path"
    done
done
echo "check_package: $deb holds $(wc -l < "$work/contents") entries; Depends: $depends"
