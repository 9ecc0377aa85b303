#!/usr/bin/env bash
# Window benchmark: one whole search of a tree with many groups in the window (offscreen),
# against the engine alone and the console report, warm cache, best of RUNS.
set -euo pipefail
cd "$(dirname "$0")/../.."
TREE=${TREE:-/tmp/tspot-window-tree}
RUNS=${RUNS:-3}
[ -d "$TREE" ] || python3 bench/window/make_tree.py "$TREE" "${PAIRS:-50000}"
cmake -S . -B build-bench-window -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSPOT_TESTS=OFF >/dev/null
cmake --build build-bench-window -j2 --target bench_window tspot >/dev/null
export QT_QPA_PLATFORM=offscreen
build-bench-window/bench/window/bench_window "$TREE" "$RUNS"

best() {  # best wall time in ms of RUNS runs of a command
  local best=""
  for _ in $(seq "$RUNS"); do
    local t0 t1
    t0=$(date +%s%N); "$@" >/dev/null 2>&1 || true; t1=$(date +%s%N)
    local ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}
if build-bench-window/app/tspot --list "$TREE" >/dev/null 2>&1; then
  echo "console report (tspot --list, whole process): $(best build-bench-window/app/tspot --list "$TREE") ms"
fi
