#!/usr/bin/env bash
# Takes docs/screenshot.png: Quorvel's window as it starts, on a virtual X display at 120 dpi.
# Needs the Debian packages xvfb, xauth and imagemagick. Usage: scripts/screenshot.sh [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}

source scripts/deps.sh
quorvel_ensure_packages "${QUORVEL_BUILD_PACKAGES[@]}" xvfb xauth imagemagick

if [ ! -x build/release/quorvel ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j"$(nproc)" --target quorvel
fi

mkdir -p "$(dirname "$out")"
shot=$(mktemp --suffix=.png)
trap 'rm -f "$shot"' EXIT

# No window manager runs on the virtual display, so the shot shows the client area alone; the
# black around it is cut away.
xvfb-run -a -s "-screen 0 1400x900x24 -dpi 120" bash -c '
  QT_ENABLE_HIGHDPI_SCALING=0 QT_FONT_DPI=120 build/release/quorvel & program=$!
  sleep 3
  import -window root "$1"
  kill "$program"
  wait "$program" 2>/dev/null || true
' screenshot "$shot"
convert "$shot" -trim +repage "$out"
echo "wrote $out"
