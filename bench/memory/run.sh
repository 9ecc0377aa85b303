#!/usr/bin/env bash
# Memory per file: peak memory and wall time of `tspot --list` without the cache, with it (the
# first search, which fills it, and the second), and with a cache that already holds another
# tree of the same file system, at a quarter, half and all of a home-folder-like tree
# (make_home_tree.py, 4 parts); jdupes -H and rdfind at the largest size, and the bare walk
# `find ROOT -type f -printf '%s\n'`. Checks that the listings with and without the cache, and
# of every tspot given, are identical (cmp).
#
# Each figure is one run of /usr/bin/time -v, warm page cache (every search runs once untimed
# first). Memory (peak RSS) hardly moves with the machine's load; times do: compare the tools
# of one run only.
#
# Environment:
#   TREE   the tree (default /var/tmp/tspot-home-tree; made with FILES files when missing)
#   FILES  its files when made (default 1000000)
#   OTHER  the other tree for the cache (default $TREE-other; made with OTHER_FILES files,
#          default 400000)
#   TSPOT  the tspot binaries to measure, separated by spaces (default: a Release build in
#          build-bench); the first one's listings are the reference
#   SIZES  the parts searched, separated by spaces (default "1 2 4": q0, q0 q1, all)
#   PEERS  1 (default) to run jdupes and rdfind at the largest size
# Needs a tree on a file system the cache keeps (ext4, XFS, Btrfs), never a tmpfs.
set -euo pipefail
cd "$(dirname "$0")/../.."
TREE=${TREE:-/var/tmp/tspot-home-tree}
OTHER=${OTHER:-$TREE-other}
FILES=${FILES:-1000000}
SIZES=${SIZES:-1 2 4}
PEERS=${PEERS:-1}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

[ -d "$TREE" ] || { python3 bench/memory/make_home_tree.py "$TREE" "$FILES"; sleep 3; }
[ -d "$OTHER" ] || { python3 bench/memory/make_home_tree.py "$OTHER" "${OTHER_FILES:-400000}" --other; sleep 3; }
if [ -z "${TSPOT:-}" ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSPOT_TESTS=OFF \
    -DTSPOT_GUI=OFF >/dev/null
  cmake --build build-bench -j2 --target tspot >/dev/null
  TSPOT=$PWD/build-bench/app/tspot
fi

roots() {  # the first $1 parts of the tree
  local k
  for ((k = 0; k < $1; k++)); do printf '%s ' "$TREE/q$k"; done
}

# measure LABEL FILES OUT -- command...: one line "label | files | s | MiB | B/file".
measure() {
  local label=$1 files=$2 out=$3
  shift 4
  /usr/bin/time -v -o "$WORK/time" "$@" >"$out" 2>/dev/null || true
  local wall rss
  wall=$(awk -F': ' '/Elapsed/ {n = split($2, p, ":"); s = 0;
    for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$WORK/time")
  rss=$(awk -F': ' '/Maximum resident/ {print $2}' "$WORK/time")
  printf '| %s | %s | %.1f | %d | %d |\n' "$label" "$files" "$wall" "$((rss / 1024))" \
    "$((rss * 1024 / files))"
}

echo "| run | files | s | MiB | B/file |"
echo "|---|---|---|---|---|"
for size in $SIZES; do
  # shellcheck disable=SC2046
  files=$(find $(roots "$size") -type f | wc -l)
  measure "find -printf" "$files" /dev/null -- find $(roots "$size") -type f -printf '%s\n'
  n=0
  for t in $TSPOT; do
    n=$((n + 1))
    tag="tspot#$n"
    export XDG_CACHE_HOME=$WORK/cache-$n
    rm -rf "$XDG_CACHE_HOME"
    "$t" --list --quiet --no-cache $(roots "$size") >/dev/null  # warm
    measure "$tag --no-cache" "$files" "$WORK/plain-$n" -- "$t" --list --quiet --no-cache $(roots "$size")
    measure "$tag cache, first" "$files" "$WORK/first-$n" -- "$t" --list --quiet $(roots "$size")
    measure "$tag cache, second" "$files" "$WORK/second-$n" -- "$t" --list --quiet $(roots "$size")
    db=$XDG_CACHE_HOME/Orlivane/contents.sqlite
    bytes=$(stat -c %s "$db")
    echo "| $tag cache file | $files | | $((bytes / 1048576)) | $((bytes / files)) |"
    # A cache that holds the other tree first.
    rm -rf "$XDG_CACHE_HOME"
    "$t" --list --quiet "$OTHER" >/dev/null
    measure "$tag other cached, first" "$files" "$WORK/ofirst-$n" -- "$t" --list --quiet $(roots "$size")
    measure "$tag other cached, second" "$files" "$WORK/osecond-$n" -- "$t" --list --quiet $(roots "$size")
    for f in first second ofirst osecond; do cmp "$WORK/plain-$n" "$WORK/$f-$n"; done
    cmp "$WORK/plain-1" "$WORK/plain-$n"
  done
  echo "listings identical at $files files ($(grep -c . "$WORK/plain-1") lines)" >&2
done
if [ "$PEERS" = 1 ]; then
  # shellcheck disable=SC2046
  measure "jdupes -r -H -q" "$files" /dev/null -- jdupes -r -H -q $(roots "$size")
  measure "rdfind -dryrun true" "$files" /dev/null -- \
    rdfind -dryrun true -makeresultsfile false $(roots "$size")
fi
