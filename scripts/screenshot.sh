#!/usr/bin/env bash
# Takes Quorvel's window as it starts, on a virtual X display with Qt's own high-DPI scaling on,
# as users' desktops have it: docs/screenshot.png at 120 ppi (the README shows it) and
# docs/screenshot-96ppi.png at 96 ppi.
# Needs the Debian packages xvfb, xauth and imagemagick. Usage: scripts/screenshot.sh [OUTPUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-docs}

source scripts/deps.sh
quorvel_ensure_packages "${QUORVEL_BUILD_PACKAGES[@]}" xvfb xauth imagemagick

if [ ! -x build/release/quorvel ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j"$(nproc)" --target quorvel
fi

mkdir -p "$dir"
shot=$(mktemp --suffix=.png)
trap 'rm -f "$shot"' EXIT

# take PPI OUTPUT: QT_FONT_DPI stands for the desktop's Xft.dpi setting, from which Qt derives
# its scale factor (1.25 at 120 ppi). No window manager runs on the virtual display, so the shot
# shows the client area alone; the black around it is cut away.
take() {
  xvfb-run -a -s "-screen 0 1600x1000x24 -dpi $1" bash -c '
    QT_FONT_DPI=$1 build/release/quorvel & program=$!
    sleep 3
    import -window root "$2"
    kill "$program"
    wait "$program" 2>/dev/null || true
  ' screenshot "$1" "$shot"
  convert "$shot" -trim +repage "$2"
  echo "wrote $2 ($(identify -format '%wx%h' "$2") pixels)"
}

take 120 "$dir/screenshot.png"
take 96 "$dir/screenshot-96ppi.png"
