#!/usr/bin/env python3
"""Creates a tree of N small files (default 200,000) spread over nested folders of PER_DIR
files each (default 100; as many as N puts them all in one folder), with some hard links,
symlinks and hidden entries, for the scan benchmark."""
import os
import sys

root = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 200_000
per_dir = int(sys.argv[3]) if len(sys.argv) > 3 else 100
made = 0
d = 0
while made < count:
    folder = os.path.join(root, f"a{d // 100:03d}", f"b{d % 100:03d}")
    os.makedirs(folder, exist_ok=True)
    for i in range(per_dir):
        if made >= count:
            break
        p = os.path.join(folder, f"file{i:03d}.dat")
        with open(p, "wb") as f:
            f.write(os.urandom(1 + (made * 7919) % 3000))
        made += 1
        if i == 0:
            os.link(p, os.path.join(folder, "hard.dat"))
            os.symlink(p, os.path.join(folder, "soft.dat"))
            made += 2
    d += 1
print(f"{made} entries in {d} folders under {root}")
