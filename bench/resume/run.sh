#!/usr/bin/env bash
# Resume benchmark: a search cancelled at about half of its reading, then run again, against a
# whole search from an empty contents cache (bench_resume, several rounds, medians). The files
# read whole before the cancel leave their digests in the cache, so the second search should
# take about the other half.
#
# Tree: PAIRS pairs (default 32) of equal files of about SIZE_MIB MiB (default 16), each pair of
# a size of its own (one group each), random bytes. It must lie on a file system the cache keeps
# (ext2/3/4, XFS, Btrfs; not a tmpfs) and must have settled: files changed less than 2 s before
# a search are not recorded.
#
# Warm page cache: the time is that of hashing and comparing, not of the disk. Dropping the
# page cache for a cold run needs root and slows every other user of the machine: do it only on
# a machine of your own, between the searches of a round.
#
# Environment: TREE (default /var/tmp/tspot-resume-tree, made when missing and kept),
# FRACTION (default 0.5), ROUNDS (default 5), BUILD (default build-bench: Release, no window).
set -euo pipefail
cd "$(dirname "$0")/../.."
TREE=${TREE:-/var/tmp/tspot-resume-tree}
PAIRS=${PAIRS:-32}
SIZE_MIB=${SIZE_MIB:-16}
BUILD=${BUILD:-build-bench}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

if [ ! -d "$TREE" ]; then
  mkdir -p "$TREE/a" "$TREE/b"
  for i in $(seq 0 $((PAIRS - 1))); do
    head -c $((SIZE_MIB * 1048576 + i)) /dev/urandom >"$TREE/a/f$i"
    cp "$TREE/a/f$i" "$TREE/b/f$i"
  done
  sleep 3
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSPOT_TESTS=OFF -DTSPOT_GUI=OFF >/dev/null
cmake --build "$BUILD" -j2 --target bench_resume tspot >/dev/null
cat "$TREE"/a/* "$TREE"/b/* >/dev/null  # warm

echo "tree: $(find "$TREE" -type f | wc -l) files, $(du -sm "$TREE" | cut -f1) MiB; fraction ${FRACTION:-0.5}"
"$BUILD/bench/resume/bench_resume" "$TREE" "$WORK/cache" "${FRACTION:-0.5}" "${ROUNDS:-5}"

# The same through the console: SIGINT at about half the whole search's time, then again.
export XDG_CACHE_HOME=$WORK/console-cache
TSPOT=$PWD/$BUILD/app/tspot
rm -rf "$XDG_CACHE_HOME"
t0=$(date +%s%N); "$TSPOT" --list --quiet "$TREE" >/dev/null; t1=$(date +%s%N)
whole_ms=$(( (t1 - t0) / 1000000 ))
rm -rf "$XDG_CACHE_HOME"
"$TSPOT" --list --quiet "$TREE" >/dev/null &
pid=$!
sleep "$(awk "BEGIN{print $whole_ms / 2000}")"
kill -INT "$pid"
status=0; wait "$pid" || status=$?
t0=$(date +%s%N); "$TSPOT" --list --quiet "$TREE" >/dev/null; t1=$(date +%s%N)
echo "console: whole ${whole_ms} ms; SIGINT at $((whole_ms / 2)) ms (exit status $status); again: $(( (t1 - t0) / 1000000 )) ms"
