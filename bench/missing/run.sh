#!/usr/bin/env bash
# What is missing from a folder: `tspot --list --missing-from REF ROOT` against the plain search
# of the same files, with the default options (the contents cache on), hyperfine, warm page
# cache. Checks first that the listing is what Python finds by hashing every file.
#
# Tree: bench/scan/make_tree.py (200,000 small files of 1 B to 3 KB, random bytes, every size
# shared by about 70 files, with hard and symbolic links) in TREE. Two cases:
#  A. REF inside ROOT: REF = TREE/a000 (a twentieth of the files); the plain search is
#     `tspot --list TREE`, which catalogues and reads the same files.
#  B. REF apart: REF holds a copy (cp -a) of the first half of TREE's top folders, with one
#     file in 100 changed in its last byte; the plain search is `tspot --list REF TREE`.
# Each command runs "first" (the contents cache removed before each run) and "second" (the
# cache its previous run left).
#
# The tree must lie on a file system the cache keeps (ext2/3/4, XFS, Btrfs).
# Environment: TREE (default /tmp/tspot-missing-tree, made when missing and kept), REF (default
# /tmp/tspot-missing-ref, made and removed), RUNS (default 5), BUILD (default build-bench), or
# TSPOT: a Release tspot already built (nothing is built then).
set -euo pipefail
cd "$(dirname "$0")/../.."
TREE=${TREE:-/tmp/tspot-missing-tree}
REF=${REF:-/tmp/tspot-missing-ref}
RUNS=${RUNS:-5}
BUILD=${BUILD:-build-bench}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK" "$REF"' EXIT
export XDG_CACHE_HOME=$WORK/cache  # never the user's own cache

command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 1; }
[ -d "$TREE" ] || python3 bench/scan/make_tree.py "$TREE" "${FILES:-200000}"
if [ -z "${TSPOT:-}" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSPOT_TESTS=OFF -DTSPOT_GUI=OFF >/dev/null
  cmake --build "$BUILD" -j2 --target tspot >/dev/null
  TSPOT=$PWD/$BUILD/app/tspot
fi

rm -rf "$REF"
mkdir -p "$REF"
tops=("$TREE"/a*)
half=$(( ${#tops[@]} / 2 ))
cp -a "${tops[@]:0:$half}" "$REF"/
python3 - "$REF" <<'PY'
import os, sys
n = 0
for folder, _, names in sorted(os.walk(sys.argv[1])):
    for name in sorted(names):
        p = os.path.join(folder, name)
        if name.startswith("file") and not os.path.islink(p) and os.stat(p).st_nlink == 1:
            n += 1
            if n % 100 == 0:
                with open(p, "r+b") as f:
                    f.seek(-1, os.SEEK_END)
                    b = f.read(1)
                    f.seek(-1, os.SEEK_END)
                    f.write(bytes([b[0] ^ 1]))
PY
sleep 3  # files changed less than 2 s before a search are not recorded in the cache

# The files under ROOT whose bytes no file under REF holds, by SHA-256 (links left out, as
# tspot leaves them by default; hard-linked names are files).
expected() {
  python3 - "$1" "$2" <<'PY'
import hashlib, os, sys
ref, root = (os.path.abspath(p) for p in sys.argv[1:3])
def files(top, skip=None):
    for folder, dirs, names in os.walk(top):
        if skip and os.path.abspath(folder) == skip:
            dirs[:] = []
            continue
        dirs[:] = [d for d in dirs if not (skip and os.path.join(folder, d) == skip)]
        for n in names:
            p = os.path.join(folder, n)
            if not os.path.islink(p) and not n.startswith("."):
                yield p
def digest(p):
    with open(p, "rb") as f:
        return hashlib.sha256(f.read()).digest()
have = {digest(p) for p in files(ref)}
for p in sorted(files(root, ref)):
    if digest(p) not in have:
        print(p)
PY
}
check() {
  "$TSPOT" --list --quiet --missing-from "$1" "$2" | sort >"$WORK/got"
  expected "$1" "$2" | sort >"$WORK/want"
  cmp "$WORK/got" "$WORK/want"
  echo "REF $1, ROOT $2: $(wc -l <"$WORK/got") files missing, as hashing finds" >&2
}
check "$TREE/a000" "$TREE"
check "$REF" "$TREE"

bench() {  # name, plain command, missing-from command
  echo "## $1" >&2
  hyperfine -N -w 1 -r "$RUNS" --prepare "rm -rf $XDG_CACHE_HOME" \
    --export-markdown "$WORK/$1-first.md" -n "plain, first" "$2" -n "missing-from, first" "$3"
  hyperfine -N -w 1 -r "$RUNS" --export-markdown "$WORK/$1-second.md" \
    -n "plain, second" "$2" -n "missing-from, second" "$3"
  cat "$WORK/$1-first.md" "$WORK/$1-second.md"
}
bench inside "$TSPOT --list --quiet $TREE" "$TSPOT --list --quiet --missing-from $TREE/a000 $TREE"
bench apart "$TSPOT --list --quiet $REF $TREE" "$TSPOT --list --quiet --missing-from $REF $TREE"
for cmd in "--list --quiet $REF $TREE" "--list --quiet --missing-from $REF $TREE"; do
  /usr/bin/time -f "%e s, %M KiB peak: tspot $cmd (second)" "$TSPOT" $cmd >/dev/null
done
