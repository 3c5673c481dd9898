#!/usr/bin/env bash
# Builds Quorvel (installing what it needs) and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
quorvel_ensure_packages "${QUORVEL_BUILD_PACKAGES[@]}"

cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"

if [ -x build/release/quorvel ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/release/quorvel "$@"
fi
echo "No desktop to show the window on; running quorvel-search on the default template instead."
exec build/release/quorvel-search "This sentence contains _____ T's,  ____ N's and ____ vowels." ""
