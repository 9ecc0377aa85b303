#!/usr/bin/env bash
# Benchmark of the duplicate search: `tspot --list` against jdupes, fdupes, rdfind, rmlint and
# duff on one generated tree of about 210,000 files (make_tree.py), warm cache: the tree lives
# in /dev/shm (memory), and every tool runs once untimed before the timed rounds. Each round
# runs every tool once, in turn, so that load from elsewhere spreads over all of them.
#
# Prints a Markdown table (median wall time and peak memory of RUNS rounds, and each tool's
# time over tspot's), then checks that tspot finds the same groups as `jdupes -r -H`.
#
# Environment: RUNS (rounds, default 5), SCALE (file counts, default 1), TREE (default
# /dev/shm/tspot-dupes-bench; removed at the end), BUILD (default build-bench-dupes: a Release
# build with the window, separate from the GUI-less build-bench of the scan benchmark).
set -euo pipefail
cd "$(dirname "$0")/../.."
REPO=$PWD
RUNS=${RUNS:-5}
SCALE=${SCALE:-1}
BASE=/dev/shm
[ -d "$BASE" ] && [ -w "$BASE" ] || BASE=/tmp
TREE=${TREE:-$BASE/tspot-dupes-bench}
BUILD=${BUILD:-build-bench-dupes}
WORK=$(mktemp -d)
cleanup() { rm -rf "$TREE" "$WORK"; }
trap cleanup EXIT

missing=()
for p in jdupes fdupes rdfind rmlint duff time; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  echo "Installing: ${missing[*]}" >&2
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

echo "Building tspot (Release) in $BUILD ..." >&2
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSPOT_TESTS=OFF -DTSPOT_GUI=ON \
  >/dev/null
cmake --build "$BUILD" -j2 --target tspot >/dev/null
TSPOT=$REPO/$BUILD/app/tspot

rm -rf "$TREE"
python3 bench/dupes/make_tree.py "$TREE" --scale "$SCALE"
FILES=$(find "$TREE" -type f | wc -l)
LINKS=$(find "$TREE" -type l | wc -l)
BYTES=$(du -sb "$TREE" | cut -f1)

TOOLS=(tspot jdupes fdupes rdfind rmlint duff)
# Each tool with the options that make it report groups of equal files, hard links counted as
# equal (tspot joins two names of one file without reading; jdupes and fdupes need -H).
TIME=()  # empty for the untimed warm-up round
run_tool() {
  local out="$WORK/$1.out"
  case "$1" in
    # Without the contents cache: the peers keep nothing from one run to the next.
    tspot) "${TIME[@]}" "$TSPOT" --list --quiet --no-cache "$TREE" >"$out" ;;
    jdupes) "${TIME[@]}" jdupes -r -H -q "$TREE" >"$out" ;;
    fdupes) "${TIME[@]}" fdupes -r -H -q "$TREE" >"$out" ;;
    rdfind) (cd "$WORK" && "${TIME[@]}" rdfind -makeresultsfile true -outputname "$WORK/rdfind.txt" \
      "$TREE" >"$out") ;;
    rmlint) (cd "$WORK" && "${TIME[@]}" rmlint -T df -o fdupes:"$out" "$TREE" >/dev/null) ;;
    duff) "${TIME[@]}" duff -r -q "$TREE" >"$out" ;;
  esac
}

for t in "${TOOLS[@]}"; do run_tool "$t" 2>/dev/null || true; done
TIME=(/usr/bin/time -f "%e %M" -o "$WORK/time")
for ((r = 1; r <= RUNS; r++)); do
  echo "round $r of $RUNS" >&2
  for t in "${TOOLS[@]}"; do
    run_tool "$t" 2>/dev/null || true
    tail -1 "$WORK/time" >>"$WORK/$t.times"
  done
done

median() { sort -n | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else printf "%.2f\n", (a[NR/2]+a[NR/2+1])/2}'; }
tspot_s=$(cut -d' ' -f1 "$WORK/tspot.times" | median)
{
  echo "Tree: $FILES files and $LINKS symbolic links, $((BYTES / 1048576)) MiB, in $TREE;" \
    "$(nproc) cores; $RUNS rounds; $(date -u +%Y-%m-%d)."
  echo
  echo "| tool | version | median wall (s) | peak memory (MiB) | time / tspot's |"
  echo "|---|---|---:|---:|---:|"
  for t in "${TOOLS[@]}"; do
    s=$(cut -d' ' -f1 "$WORK/$t.times" | median)
    kb=$(cut -d' ' -f2 "$WORK/$t.times" | sort -n | tail -1)
    case "$t" in
      tspot) v=$("$TSPOT" --version | awk '{print $NF}') ;;
      *) v=$(dpkg-query -W -f='${Version}' "$t" 2>/dev/null || echo "?") ;;
    esac
    ratio=$(awk -v a="$s" -v b="$tspot_s" 'BEGIN {printf "%.2f", a / b}')
    echo "| $t | $v | $s | $((kb / 1024)) | $ratio |"
  done
  echo
  echo -n "Groups of tspot --list vs jdupes -r -H: "
  python3 bench/dupes/compare_groups.py "$WORK/tspot.out" "$WORK/jdupes.out" | head -1
} | tee "$REPO/$BUILD/dupes-results.md"
python3 bench/dupes/compare_groups.py "$WORK/tspot.out" "$WORK/jdupes.out" >/dev/null
