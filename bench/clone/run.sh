#!/usr/bin/env bash
# The clone batch against `jdupes -B` on one loop-mounted Btrfs volume, side by side.
# Run as root (it makes, mounts and removes a file-system image). Needs btrfs-progs, jdupes and
# hyperfine (Debian packages). Each timed run starts from fresh, unshared copies: hyperfine's
# prepare step copies the master tree again (not timed) and syncs.
#
#   bench/clone/run.sh [GROUPS] [COPIES] [MIB]     defaults: 200 groups of 3 files of 1 MiB
set -euo pipefail
cd "$(dirname "$0")/../.."
GROUPS_N=${1:-200}
COPIES=${2:-3}
MIB=${3:-1}

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSPOT_TESTS=OFF >/dev/null
cmake --build build-bench -j2 --target tspot >/dev/null
TSPOT=$(find build-bench -type f -name tspot -perm -u+x | head -1)

WORK=$(mktemp -d /tmp/tspot-clone-bench-XXXXXX)
cleanup() { umount "$WORK/mnt" 2>/dev/null || true; rm -rf "$WORK"; }
trap cleanup EXIT
SIZE_MIB=$(( GROUPS_N * COPIES * MIB * 3 + 512 ))
truncate -s "${SIZE_MIB}M" "$WORK/image"
mkfs.btrfs -q -f "$WORK/image" >/dev/null
mkdir "$WORK/mnt"
mount -o loop "$WORK/image" "$WORK/mnt"

# The master tree: GROUPS_N contents, each in COPIES files spread over folders.
python3 - "$WORK/mnt/master" "$GROUPS_N" "$COPIES" "$MIB" <<'PY'
import os, random, sys
root, groups, copies, mib = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rnd = random.Random(7)
for g in range(groups):
    data = rnd.randbytes(mib << 20)
    for c in range(copies):
        d = os.path.join(root, f"d{c}", f"g{g % 20}")
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, f"f{g}.bin"), "wb") as f:
            f.write(data)
PY
PREP="rm -rf $WORK/mnt/tree && cp -a --reflink=never $WORK/mnt/master $WORK/mnt/tree && sync"
eval "$PREP"
before=$(df -B1 --output=avail "$WORK/mnt" | tail -1)
"$TSPOT" --list --quiet --batch clone --yes "$WORK/mnt/tree" >/dev/null 2>&1 || true
sync
after=$(df -B1 --output=avail "$WORK/mnt" | tail -1)
echo "space freed by tspot's clone batch: $(( (after - before) >> 20 )) MiB"

hyperfine -w 1 -r 5 --prepare "$PREP" \
  -n "tspot --list --batch clone --yes" "$TSPOT --list --quiet --batch clone --yes $WORK/mnt/tree" \
  -n "jdupes -r -q -B" "jdupes -r -q -B $WORK/mnt/tree"
