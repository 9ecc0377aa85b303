#!/usr/bin/env bash
# Time side by side, as users run it (warm page cache): the bare walk
# `find ROOT -type f -printf '%s\n'`, `tspot --list` without the cache, the first search with
# the cache (a fresh cache each time) and the second (the cache filled before), and, with
# PEERS=1, `jdupes -r -H -q` and rdfind. The tools run in turns, one round after another, so
# that a drift of the machine's speed (a shared virtual machine drifts by 20 % and more between
# minutes) falls on all of them alike; the median of each is taken, with the peak memory of
# the same runs. Prints a table and the ratios the goals name.
#
# Environment:
#   ROOTS   the folders searched, separated by spaces (default: the four parts of the tree of
#           make_home_tree.py at /var/tmp/tspot-home-tree)
#   TSPOT   the tspot binary (default: a Release build in build-bench, made when missing)
#   ROUNDS  rounds (default 3); PEERS 1 (default) to run jdupes and rdfind in each round
# Needs a tree on a file system the cache keeps (ext4, XFS, Btrfs), never a tmpfs.
set -euo pipefail
cd "$(dirname "$0")/../.."
T=/var/tmp/tspot-home-tree
ROOTS=${ROOTS:-$T/q0 $T/q1 $T/q2 $T/q3}
ROUNDS=${ROUNDS:-3}
PEERS=${PEERS:-1}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
if [ -z "${TSPOT:-}" ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSPOT_TESTS=OFF >/dev/null
  cmake --build build-bench -j2 --target tspot >/dev/null
  TSPOT=$PWD/build-bench/app/tspot
fi
export XDG_CACHE_HOME=$WORK/cache
# shellcheck disable=SC2086
{
  "$TSPOT" --list --quiet --no-cache $ROOTS >/dev/null  # warms the page cache
  "$TSPOT" --list --quiet $ROOTS >/dev/null             # fills the cache for the second search
  find $ROOTS -type f -printf '%s\n' >/dev/null
}

# run NAME command...: one timed run, appended to $WORK/NAME as "seconds KiB".
run() {
  local name=$1
  shift
  /usr/bin/time -f '%e %M' -o "$WORK/one" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$WORK/one" >>"$WORK/$name"
}
for ((r = 1; r <= ROUNDS; r++)); do
  # shellcheck disable=SC2086
  {
    run find find $ROOTS -type f -printf '%s\n'
    run no-cache "$TSPOT" --list --quiet --no-cache $ROOTS
    rm -rf "$WORK/fresh"
    run first env XDG_CACHE_HOME="$WORK/fresh" "$TSPOT" --list --quiet $ROOTS
    run second "$TSPOT" --list --quiet $ROOTS
    if [ "$PEERS" = 1 ]; then
      run jdupes jdupes -r -H -q $ROOTS
      run rdfind rdfind -dryrun true -makeresultsfile false $ROOTS
    fi
  }
done
python3 - "$WORK" <<'PY'
import os, statistics, sys
w = sys.argv[1]
names = ["find", "no-cache", "first", "second", "jdupes", "rdfind"]
med = {}
print("| command | runs (s) | median (s) | peak MiB (median) |")
print("|---|---|---:|---:|")
for n in names:
    p = os.path.join(w, n)
    if not os.path.exists(p):
        continue
    rows = [l.split() for l in open(p) if l.strip()]
    secs = [float(r[0]) for r in rows]
    kib = [int(r[1]) for r in rows]
    med[n] = statistics.median(secs)
    print(f"| {n} | {' / '.join(f'{s:.2f}' for s in secs)} | {med[n]:.2f} "
          f"| {statistics.median(kib) / 1024:.1f} |")
def ratio(a, b):
    if a in med and b in med:
        print(f"{a} / {b}: {med[a] / med[b]:.2f}")
ratio("second", "find")
ratio("first", "no-cache")
ratio("jdupes", "no-cache")
ratio("rdfind", "no-cache")
PY
