#!/usr/bin/env python3
"""Builds a home-folder-like tree for the memory benchmark (deterministic for a given seed).

The tree is made of PARTS parts (q0, q1, ...) of the same shape, so that searching the first
k parts measures the same kind of tree at k/PARTS of the size (250k, 500k, 1M files from one
1M-file tree of 4 parts). In each part:
  - folders of every width: most hold a few files, some tens, a few thousands (log-normal),
    nested two to four levels deep;
  - files of every size: log-normal around MEDIAN bytes (2 KB by default), a tail of larger
    files up to 4 MB (0.1%); contents sliced from one random pool, so most files that share a
    size still differ;
  - groups of equal files (2 to 6 copies, about 8% of the files), spread over folders;
  - hard links (about 0.05% of the files), a few symbolic links.
No hidden names and no empty files, so every tool sees the same files.

With --other: a tree of many small files that share a few sizes, to be searched once so that
the contents cache holds entries of other trees of the same file system.

Usage: make_home_tree.py ROOT FILES [--parts 4] [--seed N] [--median 2048] [--other]
"""
import argparse
import math
import os
import random
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root")
    ap.add_argument("files", type=int)
    ap.add_argument("--parts", type=int, default=4)
    ap.add_argument("--seed", type=int, default=20261218)
    ap.add_argument("--median", type=int, default=2048)
    ap.add_argument("--other", action="store_true",
                    help="small files of few sizes only, folders of 500 (a cache filler)")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    root = os.path.abspath(args.root)
    if os.path.exists(root) and os.listdir(root):
        sys.exit(f"{root} exists and is not empty")
    os.makedirs(root, exist_ok=True)
    pool = rng.randbytes(16 << 20)

    def body(size):
        if size < len(pool):
            off = rng.randrange(0, len(pool) - size)
            return pool[off:off + size]
        return rng.randbytes(size)

    def put(path, data):
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        try:
            os.write(fd, data)
        finally:
            os.close(fd)

    if args.other:
        made = 0
        d = 0
        while made < args.files:
            folder = os.path.join(root, f"o{d // 100:03d}", f"p{d % 100:02d}")
            os.makedirs(folder)
            for i in range(min(500, args.files - made)):
                put(os.path.join(folder, f"x{i:03d}"), body(1 + rng.randrange(400)))
                made += 1
            d += 1
        print(f"{root}: {made} files (cache filler)", file=sys.stderr)
        return

    per_part = args.files // args.parts
    total_files = total_groups = total_hard = total_bytes = 0
    words = ["doc", "img", "src", "mail", "music", "notes", "build", "cache", "photos",
             "backup", "work", "misc", "old", "proj", "data", "lib", "share", "tmp"]
    for part in range(args.parts):
        base = os.path.join(root, f"q{part}")
        # Folder widths: log-normal, median 8 files, a few folders of thousands.
        folders = []
        left = per_part
        serial = 0
        while left > 0:
            width = max(1, min(left, int(rng.lognormvariate(math.log(8), 1.6))))
            depth = rng.choice([2, 2, 3, 3, 3, 4])
            parts = [f"{rng.choice(words)}{rng.randrange(40)}" for _ in range(depth - 1)]
            folder = os.path.join(base, *parts, f"f{serial:06d}")
            serial += 1
            os.makedirs(folder, exist_ok=True)
            folders.append((folder, width))
            left -= width
        slots = [(f, i) for f, w in folders for i in range(w)]
        rng.shuffle(slots)

        def size_of():
            if rng.random() < 0.001:  # the tail: larger files
                return int(math.exp(rng.uniform(math.log(64 << 10), math.log(4 << 20))))
            return max(1, int(rng.lognormvariate(math.log(args.median), 1.0)))

        made = []
        k = 0
        groups = 0
        while k < len(slots):
            if rng.random() < 0.03:  # a group of equal files
                copies = min(rng.choice([2, 2, 2, 3, 3, 4, 6]), len(slots) - k)
                data = body(size_of())
                for _ in range(copies):
                    folder, i = slots[k]
                    p = os.path.join(folder, f"g{i:05d}.dat")
                    put(p, data)
                    made.append(p)
                    total_bytes += len(data)
                    k += 1
                groups += copies >= 2
            else:
                folder, i = slots[k]
                p = os.path.join(folder, f"n{i:05d}.dat")
                data = body(size_of())
                put(p, data)
                made.append(p)
                total_bytes += len(data)
                k += 1
        hard = max(1, per_part // 2000)
        for h in range(hard):
            src = made[rng.randrange(len(made))]
            folder, _ = folders[rng.randrange(len(folders))]
            os.link(src, os.path.join(folder, f"link{h:05d}.dat"))
        for s in range(max(1, per_part // 5000)):
            src = made[rng.randrange(len(made))]
            folder, _ = folders[rng.randrange(len(folders))]
            os.symlink(src, os.path.join(folder, f"sym{s:05d}.dat"))
        total_files += len(made)
        total_groups += groups
        total_hard += hard
        print(f"{base}: {len(made)} files in {len(folders)} folders, {groups} groups made",
              file=sys.stderr)
    print(f"{root}: {total_files} files, {total_hard} hard links, {total_groups} groups made, "
          f"{total_bytes / 2**30:.2f} GiB", file=sys.stderr)


if __name__ == "__main__":
    main()
