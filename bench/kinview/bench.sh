#!/usr/bin/env bash
# kinview against find -samefile: ten hard-linked files in a tree of 200,000+ entries on a file
# system of its own, warm cache. Needs root (it mounts the file system) and python3; uses
# hyperfine when installed, else a loop timed with /usr/bin/time or bash's clock.
#
#   bench/kinview/bench.sh            # tmpfs mounted for the run
#   FS=ext4 bench/kinview/bench.sh    # a loop-mounted ext4 image instead
#
# Environment: ENTRIES (200000), RUNS (10), KINVIEW (a built binary; by default a Release build
# is made in build-kinview/release), WORKDIR (where the mount point and image go; /tmp).
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
REPO=$(cd "$HERE/../.." && pwd)
FS=${FS:-tmpfs}
ENTRIES=${ENTRIES:-200000}
RUNS=${RUNS:-10}

if [ -z "${KINVIEW:-}" ]; then
  BUILD=${BUILD:-$REPO/build-kinview/release}
  cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSPOT_TESTS=OFF \
    -DTSPOT_GUI=OFF >/dev/null
  cmake --build "$BUILD" --target kinview >/dev/null
  KINVIEW=$BUILD/kinview/kinview
fi

WORK=$(mktemp -d "${WORKDIR:-/tmp}/kinview-bench.XXXXXX")
MNT=$WORK/mnt
mkdir "$MNT"
cleanup() {
  if mountpoint -q "$MNT/hidden" 2>/dev/null; then umount "$MNT/hidden"; fi
  if mountpoint -q "$MNT"; then umount "$MNT"; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

case "$FS" in
  tmpfs) mount -t tmpfs -o size=4g kinview-bench "$MNT" ;;
  ext4)
    truncate -s 4G "$WORK/image"
    mkfs.ext4 -q -F "$WORK/image"
    mount -o loop "$WORK/image" "$MNT" # the loop device goes away with the unmount
    ;;
  *) echo "FS must be tmpfs or ext4" >&2; exit 2 ;;
esac

echo "Building the tree ($ENTRIES entries) on $FS at $MNT ..." >&2
python3 "$HERE/make_tree.py" "$MNT" "$ENTRIES" >"$WORK/sought"
mapfile -t FILES <"$WORK/sought"
echo "entries: $(find "$MNT" -xdev | wc -l), sought files: ${#FILES[@]}" >&2

# Both must find the same names (the names of a block, without its header line).
"$KINVIEW" "${FILES[@]}" | grep '^/' | grep -v ':$' | sort >"$WORK/kinview.out"
for f in "${FILES[@]}"; do find "$MNT" -xdev -samefile "$f"; done | sort >"$WORK/find.out"
if ! cmp -s "$WORK/kinview.out" "$WORK/find.out"; then
  echo "kinview and find disagree:" >&2
  diff "$WORK/kinview.out" "$WORK/find.out" >&2 || true
  exit 1
fi
echo "names found by both: $(wc -l <"$WORK/kinview.out")" >&2

# The worst case: one name of a file lies under a folder that another mount then covers, so
# kinview never finds all its names and walks the whole tree.
WORST=$MNT/worst.dat
: >"$WORST"
mkdir "$MNT/hidden"
ln "$WORST" "$MNT/hidden/worst-link.dat"
mount -t tmpfs -o size=1m kinview-bench-cover "$MNT/hidden"

K10="$KINVIEW ${FILES[*]}"
F10="for f in ${FILES[*]}; do find $MNT -xdev -samefile \$f; done"
K1="$KINVIEW ${FILES[0]}"
F1="find $MNT -xdev -samefile ${FILES[0]}"
KW="$KINVIEW $WORST"

if command -v hyperfine >/dev/null; then
  hyperfine --warmup 2 --runs "$RUNS" --export-markdown "$WORK/results.md" \
    -n "kinview, 10 files at once" "$K10" \
    -n "find -samefile, 10 files one by one" "$F10" \
    -n "kinview, 1 file" "$K1" \
    -n "find -samefile, 1 file" "$F1" \
    -n "kinview, 1 file, whole tree walked" "$KW"
  cat "$WORK/results.md"
else
  for name in K10 F10 K1 F1 KW; do
    cmd=${!name}
    bash -c "$cmd" >/dev/null # warm-up
    start=$(date +%s.%N)
    for _ in $(seq "$RUNS"); do bash -c "$cmd" >/dev/null; done
    end=$(date +%s.%N)
    printf '%-4s %8.1f ms  %s\n' "$name" "$(echo "($end - $start) * 1000 / $RUNS" | bc -l)" "$cmd"
  done
fi
