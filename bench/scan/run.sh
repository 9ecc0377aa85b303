#!/usr/bin/env bash
# Scan benchmark: builds the catalogue of a large tree (scan + sort, no contents read) and
# compares it with `find ROOT -type f -printf '%s\n'`, warm cache, best of RUNS.
set -euo pipefail
cd "$(dirname "$0")/../.."
# PER_DIR=200000: every file in one folder (a tree of its own, not the default one).
TREE=${TREE:-/tmp/tspot-scan-tree${PER_DIR:+-per$PER_DIR}}
RUNS=${RUNS:-5}
[ -d "$TREE" ] || python3 bench/scan/make_tree.py "$TREE" "${FILES:-200000}" "${PER_DIR:-100}"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSPOT_TESTS=OFF -DTSPOT_GUI=OFF >/dev/null
cmake --build build-bench -j2 --target bench_scan >/dev/null

best() {  # best wall time in ms of RUNS runs of a command
  local best=""
  for _ in $(seq "$RUNS"); do
    local t0 t1
    t0=$(date +%s%N); "$@" >/dev/null; t1=$(date +%s%N)
    local ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}
find "$TREE" -type f -printf '%s\n' >/dev/null  # warm the cache
f=$(best find "$TREE" -type f -printf '%s\n')
a=$(best build-bench/bench/scan/bench_scan "$TREE")
b=$(best build-bench/bench/scan/bench_scan "$TREE" --check-links)
echo "entries: $(find "$TREE" | wc -l)"
echo "find -type f -printf %s:            ${f} ms"
echo "tspot catalogue (default options):  ${a} ms   ratio $(awk "BEGIN{printf \"%.2f\", $a/$f}")"
echo "tspot catalogue (links examined):   ${b} ms   ratio $(awk "BEGIN{printf \"%.2f\", $b/$f}")"
