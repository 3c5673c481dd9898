#!/usr/bin/env bash
# Builds Quorvel (installing what it needs) and runs every test: the debug build, the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, the threaded search tests under
# ThreadSanitizer, and a short fuzzing run.
#   scripts/test.sh          everything
#   scripts/test.sh --quick  the debug build's tests only
set -euo pipefail
cd "$(dirname "$0")/.."
# deps.sh installs the missing Debian packages (apt-get, as root or through sudo).
source scripts/deps.sh
quorvel_ensure_packages "${QUORVEL_BUILD_PACKAGES[@]}" "${QUORVEL_TEST_PACKAGES[@]}"

quick=false
[ "${1:-}" = "--quick" ] && quick=true

# A stage whose files are missing fails the run at once, rather than being left out of it.
expected=(CMakePresets.json)
$quick || expected+=(scripts/fuzz.sh tests/tsan.supp)
for file in "${expected[@]}"; do
  [ -f "$file" ] || { echo "test.sh: $file is missing" >&2; exit 1; }
done

jobs=$(nproc)

# Configures, builds and tests one preset, and says how long that took.
run_preset() {
  local start=$SECONDS
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j"$jobs"
  ctest --preset "$1" -j"$jobs"
  echo "test.sh: the $1 stage took $((SECONDS - start)) s"
}

run_preset dev
$quick && exit 0
run_preset asan
# Under ThreadSanitizer with clang: the same tests built by GCC 12 take six times as long.
run_preset tsan

start=$SECONDS
scripts/fuzz.sh --short
echo "test.sh: the fuzz stage took $((SECONDS - start)) s"
