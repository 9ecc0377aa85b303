#!/usr/bin/env bash
# How the duplicate search grows with the number of files: the tree of the duplicate-search
# benchmark (bench/dupes/make_tree.py) at SCALES (default 0.5 1 2: each twice the one before,
# same shape), plus one run of equal size (8,192 bytes) holding many groups (GROUPED pairs
# times the scale), so that a listing that went over a size run once per group would show.
# Times `tspot --list --quiet --no-cache` with hyperfine (warm cache: the trees live in
# /dev/shm, one warm-up run) and its peak memory, and prints a Markdown table with each time
# over the one of half the files.
#
# The folders grow with the files (FOLDERS=scaled, the default: 1,000 at scale 1), so that
# each folder holds as many files at every scale; FOLDERS=fixed keeps 1,000 folders, each
# twice as full at twice the scale.
#
# Environment: SCALES, GROUPED (default 3000), RUNS (default 3), BUILD (default
# build-bench-dupes, as the duplicate-search benchmark), BASE (default /dev/shm), FOLDERS.
set -euo pipefail
cd "$(dirname "$0")/../.."
SCALES=${SCALES:-0.5 1 2}
GROUPED=${GROUPED:-3000}
RUNS=${RUNS:-3}
BUILD=${BUILD:-build-bench-dupes}
BASE=${BASE:-/dev/shm}
[ -d "$BASE" ] && [ -w "$BASE" ] || BASE=/tmp
WORK=$(mktemp -d)
TREE=$BASE/tspot-doubling-bench
cleanup() { rm -rf "$TREE" "$WORK"; }
trap cleanup EXIT

command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 1; }
echo "Building tspot (Release) in $BUILD ..." >&2
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSPOT_TESTS=OFF -DTSPOT_GUI=ON \
  >/dev/null
cmake --build "$BUILD" -j2 --target tspot >/dev/null
TSPOT=$PWD/$BUILD/app/tspot

echo "| scale | files | groups | mean (s) | time / previous | peak memory (MiB) |"
echo "|---:|---:|---:|---:|---:|---:|"
prev=""
for scale in $SCALES; do
  rm -rf "$TREE"
  python3 bench/dupes/make_tree.py "$TREE" --scale "$scale" --grouped-run "$GROUPED" \
    $([ "${FOLDERS:-scaled}" = fixed ] || echo --scale-folders) >&2
  files=$(find "$TREE" -type f | wc -l)
  hyperfine -N -w 1 -r "$RUNS" --export-json "$WORK/h.json" \
    "$TSPOT --list --quiet --no-cache $TREE" >/dev/null 2>&1
  mean=$(python3 -c "import json;print('%.3f' % json.load(open('$WORK/h.json'))['results'][0]['mean'])")
  /usr/bin/time -f %M -o "$WORK/mem" "$TSPOT" --list --no-cache "$TREE" >"$WORK/list"
  groups=$(grep -o '^[0-9]* groups' "$WORK/list" | tail -1 | cut -d' ' -f1 || true)
  mem=$(( $(cat "$WORK/mem") / 1024 ))
  ratio="-"
  [ -n "$prev" ] && ratio=$(python3 -c "print('%.2f' % ($mean / $prev))")
  echo "| $scale | $files | ${groups:-?} | $mean | $ratio | $mem |"
  prev=$mean
done
