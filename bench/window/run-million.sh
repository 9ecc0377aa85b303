#!/usr/bin/env bash
# The window at a large tree: the window's whole search (a process that searches once in the
# window, offscreen, and exits) against `tspot --list --quiet` the same way, wall time and peak
# memory from /usr/bin/time, the first search (contents cache empty, filled by it) and the
# second (cache full), alternating the two programs RUNS times; the window's fixed cost (shown,
# nothing searched); then the lists of the window holding that result (bench_result lists).
# TREE defaults to the million-file tree of bench/memory/make_home_tree.py; it is only read.
# Each program gets a contents cache of its own under a temporary folder, never the user's.
set -euo pipefail
cd "$(dirname "$0")/../.."
TREE=${TREE:-/var/tmp/tspot-home-tree}
RUNS=${RUNS:-3}
BUILD=${BUILD:-build-bench-window}
[ -d "$TREE" ] || { echo "no tree at $TREE (bench/memory/make_home_tree.py makes one)" >&2; exit 1; }
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSPOT_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j2 --target bench_result tspot tspot_window >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_STATE_HOME="$WORK/state" XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$WORK/empty"

# Runs a command once under /usr/bin/time; prints "wall-seconds cpu-seconds peak-KiB" (cpu: user
# and system time of every thread, which the other loads of a shared machine move less).
measure() {
  /usr/bin/time -f "%e %U %S %M" -o "$WORK/time" "$@" >/dev/null 2>"$WORK/err" || {
    cat "$WORK/err" >&2
    return 1
  }
  read -r e u s m <"$WORK/time"
  echo "$e $(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }') $m"
}

console=("$BUILD/app/tspot" --list --quiet)
window=("$BUILD/bench/window/bench_result" search)
printf '%-8s %-7s %4s %9s %9s %10s\n' program search run "wall s" "cpu s" "peak KiB"
for r in $(seq "$RUNS"); do
  for p in console window; do
    export XDG_CACHE_HOME="$WORK/cache-$p"
    rm -rf "$XDG_CACHE_HOME"
    declare -n cmd=$p
    for s in first second; do
      read -r t c m < <(measure "${cmd[@]}" "$TREE")
      printf '%-8s %-7s %4d %9s %9s %10s\n' "$p" "$s" "$r" "$t" "$c" "$m"
    done
  done
done
export XDG_CACHE_HOME="$WORK/cache-fixed"
read -r t c m < <(measure "${console[@]}" "$WORK/empty")
echo "console, an empty folder searched: peak $m KiB"
read -r t c m < <(measure "$BUILD/bench/window/bench_result" empty)
echo "window shown, nothing searched:    peak $m KiB"

echo
echo "The window holding the result (cache full), best of $RUNS:"
export XDG_CACHE_HOME="$WORK/cache-window"
"$BUILD/bench/window/bench_result" lists "$TREE" "$RUNS" 2>/dev/null
