#!/usr/bin/env python3
"""Builds a tree of empty files for the kinview benchmark and prints the files to look up.

make_tree.py ROOT [ENTRIES] [SOUGHT] [EXTRA_NAMES]

ROOT gets 20 x 10 x 10 leaf folders holding ENTRIES entries in all (files and folders).
SOUGHT of the files (10 by default) get EXTRA_NAMES more names each (2 by default), hard links
in other, randomly chosen leaf folders, so that finding every name takes most of a walk. The
seed is fixed: the same arguments give the same tree. Prints the first name of each sought file,
one per line.
"""
import os
import random
import sys


def main():
    root = sys.argv[1]
    entries = int(sys.argv[2]) if len(sys.argv) > 2 else 200_000
    sought = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    extra = int(sys.argv[4]) if len(sys.argv) > 4 else 2
    rng = random.Random(20240611)

    leaves = []
    folders = 0
    for a in range(20):
        for b in range(10):
            for c in range(10):
                path = os.path.join(root, f"d{a:02}", f"e{b}", f"f{c}")
                os.makedirs(path, exist_ok=True)
                leaves.append(path)
    folders = 20 + 20 * 10 + len(leaves)
    per_leaf = max(1, -(-(entries - folders - sought * extra) // len(leaves)))  # rounded up

    files = []
    for leaf in leaves:
        for i in range(per_leaf):
            path = os.path.join(leaf, f"file{i:04}.dat")
            os.close(os.open(path, os.O_CREAT | os.O_WRONLY, 0o644))
            files.append(path)

    for k, first in enumerate(rng.sample(files, sought)):
        for j in range(extra):
            os.link(first, os.path.join(rng.choice(leaves), f"link{k}-{j}.dat"))
        print(first)


if __name__ == "__main__":
    main()
