#!/usr/bin/env bash
# Duplicate folders benchmark: `tspot --list --folders` against the plain search
# `tspot --list` on the same tree, with hyperfine, warm cache, the contents cache on (the
# default), two warm-up runs each (the first fills the cache). Two trees:
#   scan:   bench/scan/make_tree.py, 200,000 small files in 2,000 folders (hardly any equal
#           folders: the folder pass runs over the whole catalogue and finds little);
#   copies: the same generator with 100,000 files, then the whole tree copied beside itself
#           (200,000 files; every folder has an equal twin, and the topmost rule has work).
# The folders listing must not cost more than 1.2 times the plain search.
#
# Environment: WORKDIR (default /tmp/tspot-folders-bench, trees made when missing and kept),
# RUNS (timed runs, default 10), BUILD (default build-release: Release, warnings as errors).
set -euo pipefail
cd "$(dirname "$0")/../.."
WORKDIR=${WORKDIR:-/tmp/tspot-folders-bench}
RUNS=${RUNS:-10}
BUILD=${BUILD:-build-release}
CACHE=$(mktemp -d)
trap 'rm -rf "$CACHE"' EXIT
export XDG_CACHE_HOME=$CACHE  # never the user's own cache

command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 1; }
mkdir -p "$WORKDIR"
if [ ! -d "$WORKDIR/scan" ]; then
  python3 bench/scan/make_tree.py "$WORKDIR/scan" 200000 >&2
fi
if [ ! -d "$WORKDIR/copies" ]; then
  python3 bench/scan/make_tree.py "$WORKDIR/copies/one" 100000 >&2
  cp -a "$WORKDIR/copies/one" "$WORKDIR/copies/two"
fi
sleep 3  # files changed less than 2 s before a search are not recorded in the cache
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSPOT_WERROR=ON -DTSPOT_TESTS=OFF \
  -DTSPOT_PCH=OFF >/dev/null
cmake --build "$BUILD" -j2 --target tspot >/dev/null
TSPOT=$PWD/$BUILD/app/tspot

for tree in scan copies; do
  echo "## $tree: $("$TSPOT" --list --folders --quiet "$WORKDIR/$tree" | grep -c /) folder paths listed" >&2
  hyperfine --warmup 2 --runs "$RUNS" --export-markdown "$WORKDIR/$tree.md" \
    -n "tspot --list" "$TSPOT --list --quiet $WORKDIR/$tree" \
    -n "tspot --list --folders" "$TSPOT --list --folders --quiet $WORKDIR/$tree"
done
cat "$WORKDIR/scan.md" "$WORKDIR/copies.md"
