#!/usr/bin/env bash
# Contents cache benchmark: the second search of an unchanged tree against the bare walk
# `find ROOT -type f -printf '%s\n'`, and the first search (cache being filled) against a
# search without the cache, with hyperfine, warm cache. Checks that the listings with and
# without the cache are identical, also after one file's contents changed (size and
# modification time put back).
#
# Tree: bench/scan/make_tree.py (200,000 small files of 1 B to 3 KB: every file shares its
# size with others, so a search without the cache reads every one). It must have settled:
# files changed less than 2 s before a search are not recorded.
#
# The tree must lie on a file system the cache keeps (ext2/3/4, XFS, Btrfs): on any other
# (a tmpfs /tmp, overlay, ...) every search reads as with --no-cache.
#
# Environment: TREE (default /tmp/tspot-scan-tree, made when missing and kept), RUNS (timed
# runs, default 10), BUILD (default build-bench: Release, no window, as the scan benchmark).
set -euo pipefail
cd "$(dirname "$0")/../.."
TREE=${TREE:-/tmp/tspot-scan-tree}
RUNS=${RUNS:-10}
BUILD=${BUILD:-build-bench}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# Never the user's own cache.
export XDG_CACHE_HOME=$WORK/cache

command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 1; }
[ -d "$TREE" ] || { python3 bench/scan/make_tree.py "$TREE" "${FILES:-200000}"; sleep 3; }
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSPOT_TESTS=OFF -DTSPOT_GUI=OFF >/dev/null
cmake --build "$BUILD" -j2 --target tspot >/dev/null
TSPOT=$PWD/$BUILD/app/tspot

"$TSPOT" --list --quiet --no-cache "$TREE" >"$WORK/plain.txt"
"$TSPOT" --list --quiet "$TREE" >"$WORK/first.txt"    # fills the cache
"$TSPOT" --list --quiet "$TREE" >"$WORK/second.txt"
cmp "$WORK/plain.txt" "$WORK/first.txt"
cmp "$WORK/plain.txt" "$WORK/second.txt"
echo "listings identical: $(grep -c . "$WORK/plain.txt") paths" >&2

echo "## second search of the unchanged tree against the bare walk" >&2
hyperfine -N -w 2 -r "$RUNS" --export-markdown "$WORK/second.md" \
  "find $TREE -type f -printf '%s\n'" "$TSPOT --list --quiet $TREE"
echo "## first search (cache filled) against a search without the cache" >&2
hyperfine -N -w 1 -r "$RUNS" --prepare "rm -rf $XDG_CACHE_HOME" --export-markdown "$WORK/first.md" \
  "$TSPOT --list --quiet $TREE" "$TSPOT --list --quiet --no-cache $TREE"
cat "$WORK/second.md" "$WORK/first.md"

# One file's contents changed in place to those of another file of its size, its modification
# time put back: the next search reads it, finds the new pair, and lists what a search without
# the cache lists.
"$TSPOT" --list --quiet "$TREE" >/dev/null
victim=$(python3 - "$TREE" "$WORK/saved" <<'PY'
import os, shutil, sys
root, saved = sys.argv[1], sys.argv[2]
by_size = {}
for folder, _, names in sorted(os.walk(root)):
    for n in sorted(names):
        p = os.path.join(folder, n)
        if not n.startswith("file") or os.path.islink(p) or os.stat(p).st_nlink > 1:
            continue
        other = by_size.setdefault(os.stat(p).st_size, p)
        if other != p:
            st = os.stat(p)
            shutil.copy2(p, saved)
            with open(other, "rb") as f:
                data = f.read()
            with open(p, "r+b") as f:
                f.write(data)
            os.utime(p, ns=(st.st_atime_ns, st.st_mtime_ns))
            print(p)
            sys.exit(0)
PY
)
"$TSPOT" --list --quiet --no-cache "$TREE" >"$WORK/plain2.txt"
"$TSPOT" --list --quiet "$TREE" >"$WORK/cached2.txt"
cmp "$WORK/plain2.txt" "$WORK/cached2.txt"
grep -qxF "$victim" "$WORK/cached2.txt"
echo "after changing $victim: it is listed with its new twin, listings identical" >&2
cp -p "$WORK/saved" "$victim"
