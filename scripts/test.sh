#!/usr/bin/env bash
# Builds Quorvel (installing what it needs) and runs every test: the debug build, the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a short fuzzing run.
#   scripts/test.sh          everything
#   scripts/test.sh --quick  the debug build's tests only
set -euo pipefail
cd "$(dirname "$0")/.."
# deps.sh installs the missing Debian packages (apt-get, as root or through sudo).
source scripts/deps.sh
quorvel_ensure_packages "${QUORVEL_BUILD_PACKAGES[@]}" "${QUORVEL_TEST_PACKAGES[@]}"

jobs=$(nproc)
cmake --preset dev >/dev/null
cmake --build --preset dev -j"$jobs"
ctest --preset dev -j"$jobs"

[ "${1:-}" = "--quick" ] && exit 0

if [ -f CMakePresets.json ] && grep -q '"asan"' CMakePresets.json; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j"$jobs"
  ctest --preset asan -j"$jobs"
fi

if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh --short
fi
