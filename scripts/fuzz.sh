#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang 14, ASan + UBSan) and runs each of them.
#   scripts/fuzz.sh --short            about 15 s per target, about a minute in all (scripts/test.sh)
#   scripts/fuzz.sh [SECONDS]          SECONDS per target (default 600)
#   scripts/fuzz.sh --merge            folds what the runs found into fuzz/corpus/ (see below)
# Target names after the first argument pick targets (default: all four).
#
# Each run starts from the committed seeds in fuzz/corpus/<target>/ and grows its own corpus in
# build/fuzz-corpus/<target>/, which is never committed as it is. A failing input is written to
# build/fuzz-artifacts/<target>/ and the script ends with status 1. When a run found something,
# mend the fault, then `scripts/fuzz.sh --merge` copies each failing input into fuzz/corpus/ and
# adds the grown corpus, minimised with -merge=1; commit that with the fix, so that every later
# short run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=run
seconds=600
case "${1:-}" in
  --short) seconds=15; shift ;;
  --merge) mode=merge; shift ;;
  -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  ''|-*) ;;
  *) seconds=$1; shift ;;
esac
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(parse_template render_solution search_command fast_vs_plain)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" >/dev/null

# Inputs the search command's target may take: its host stops each search at the first event
# pause, and a longer memo only slows every run down without reaching new code.
max_len() {
  case "$1" in
    search_command) echo 1024 ;;
    *) echo 4096 ;;
  esac
}

status=0
for target in "${targets[@]}"; do
  binary=build/fuzz/fuzz/fuzz_$target
  seeds=fuzz/corpus/$target
  grown=build/fuzz-corpus/$target
  artifacts=build/fuzz-artifacts/$target
  mkdir -p "$grown" "$artifacts"
  if [ "$mode" = merge ]; then
    for found in "$artifacts"/*; do
      [ -f "$found" ] || continue
      cp "$found" "$seeds/regression-$(sha1sum "$found" | cut -c1-12)"
    done
    "$binary" -merge=1 -max_len="$(max_len "$target")" "$seeds" "$grown" 2>&1 | tail -n 1
    continue
  fi
  echo "fuzz_$target: $seconds s"
  if ! "$binary" "$grown" "$seeds" -dict=fuzz/templates.dict -max_total_time="$seconds" \
      -max_len="$(max_len "$target")" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" >"build/fuzz-artifacts/$target.log" 2>&1; then
    echo "fuzz_$target FAILED: see build/fuzz-artifacts/$target.log; replay with"
    echo "  $binary $artifacts/<input>"
    tail -n 40 "build/fuzz-artifacts/$target.log"
    status=1
  else
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "build/fuzz-artifacts/$target.log" |
      tr '\n' ' '
    echo
  fi
done
exit $status
