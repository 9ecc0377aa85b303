#!/usr/bin/env bash
# Time side by side, as users run it (hyperfine, warm page cache): the bare walk
# `find ROOT -type f -printf '%s\n'`, `tspot --list` without the cache, the first search with
# the cache (a fresh cache each run) and the second (the cache filled once before), and, with
# PEERS=1, jdupes -H and rdfind (fewer runs: they take long). Prints hyperfine's markdown
# table and the ratios the goals name.
#
# Environment:
#   ROOTS  the folders searched, separated by spaces (default: the four parts of the tree of
#          make_home_tree.py at /var/tmp/tspot-home-tree)
#   TSPOT  the tspot binary (default: a Release build in build-bench, made when missing)
#   RUNS   timed runs of each tspot command and of find (default 5); PEER_RUNS (default 2)
#   PEERS  1 (default) to time jdupes and rdfind too
# Needs a tree on a file system the cache keeps (ext4, XFS, Btrfs), never a tmpfs.
set -euo pipefail
cd "$(dirname "$0")/../.."
T=/var/tmp/tspot-home-tree
ROOTS=${ROOTS:-$T/q0 $T/q1 $T/q2 $T/q3}
RUNS=${RUNS:-5}
PEER_RUNS=${PEER_RUNS:-2}
PEERS=${PEERS:-1}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 1; }
if [ -z "${TSPOT:-}" ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSPOT_TESTS=OFF >/dev/null
  cmake --build build-bench -j2 --target tspot >/dev/null
  TSPOT=$PWD/build-bench/app/tspot
fi
export XDG_CACHE_HOME=$WORK/cache
FRESH=$WORK/fresh
"$TSPOT" --list --quiet $ROOTS >/dev/null  # fills the cache for the second search

# shellcheck disable=SC2086
hyperfine -N -w 1 -r "$RUNS" --export-json "$WORK/t.json" --export-markdown "$WORK/t.md" \
  -n find "find $ROOTS -type f -printf '%s\n'" \
  -n "tspot --no-cache" "$TSPOT --list --quiet --no-cache $ROOTS" \
  -n "tspot, second search" "$TSPOT --list --quiet $ROOTS" \
  >/dev/null
# The first search: a cache of its own, removed before each run.
# shellcheck disable=SC2086
hyperfine -w 1 -r "$RUNS" --export-json "$WORK/f.json" --export-markdown "$WORK/f.md" \
  --prepare "rm -rf $FRESH" \
  -n "tspot, first search" "XDG_CACHE_HOME=$FRESH $TSPOT --list --quiet $ROOTS >/dev/null" \
  >/dev/null
cat "$WORK/t.md"; tail -n +3 "$WORK/f.md"
if [ "$PEERS" = 1 ]; then
  # shellcheck disable=SC2086
  hyperfine -N -r "$PEER_RUNS" --export-json "$WORK/p.json" --export-markdown "$WORK/p.md" \
    -n "jdupes -r -H -q" "jdupes -r -H -q $ROOTS" \
    -n "rdfind -dryrun true" "rdfind -dryrun true -makeresultsfile false $ROOTS" >/dev/null
  tail -n +3 "$WORK/p.md"
fi
python3 - "$WORK" <<'PY'
import json, os, sys
w = sys.argv[1]
mean = {}
for f in ("t", "f", "p"):
    p = os.path.join(w, f + ".json")
    if os.path.exists(p):
        for r in json.load(open(p))["results"]:
            mean[r["command"]] = r["median"]
def ratio(a, b):
    if a in mean and b in mean:
        print(f"{a} / {b}: {mean[a] / mean[b]:.2f}")
ratio("tspot, second search", "find")
ratio("tspot, first search", "tspot --no-cache")
ratio("jdupes -r -H -q", "tspot --no-cache")
ratio("rdfind -dryrun true", "tspot --no-cache")
PY
