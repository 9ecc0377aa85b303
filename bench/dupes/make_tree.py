#!/usr/bin/env python3
"""Builds the duplicate-search benchmark tree (deterministic for a given seed).

Contents, in about 1,000 folders two levels deep (times the scale with --scale-folders):
  - unique small files of random sizes (1 B .. 64 KiB, log-uniform): many share a size
    and differ from their first bytes on;
  - families of files of one size that differ from a base file only at the first byte, in
    the middle, or only in the last byte;
  - groups of 2 to 10 equal files (1 B .. 128 KiB);
  - a few large files (tens of MB): equal pairs, and pairs differing only at the end or in
    the middle;
  - hard links (second names of files) and symbolic links to files;
  - with --grouped-run N: N pairs of equal files all of one size (8,192 bytes), so that one
    run of equal size holds N groups (off by default).
No hidden names and no empty files, so every tool sees the same files.

Usage: make_tree.py ROOT [--seed N] [--scale F] [--grouped-run N] [--scale-folders]
"""
import argparse
import math
import os
import random
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root")
    ap.add_argument("--seed", type=int, default=20240601)
    ap.add_argument("--scale", type=float, default=1.0, help="multiplies the file counts")
    ap.add_argument("--grouped-run", type=int, default=0,
                    help="pairs of equal 8,192-byte files in one run of equal size (times scale)")
    ap.add_argument("--scale-folders", action="store_true",
                    help="multiplies the folders too (40 x 25 at scale 1), so that folders keep "
                    "their size: the same shape at every scale")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    root = os.path.abspath(args.root)
    if os.path.exists(root) and os.listdir(root):
        sys.exit(f"{root} exists and is not empty")
    os.makedirs(root, exist_ok=True)

    n_unique = int(125_000 * args.scale)
    n_family = int(30_000 * args.scale)
    n_groups = int(12_000 * args.scale)
    n_hard = int(2_000 * args.scale)
    n_sym = int(2_000 * args.scale)

    dirs = []
    tops = max(1, round(40 * args.scale)) if args.scale_folders else 40
    for a in range(tops):
        for b in range(25):
            d = os.path.join(root, f"d{a:02d}", f"s{b:02d}")
            os.makedirs(d)
            dirs.append(d)
    counter = [0]
    created = []

    # One random pool, sliced at random offsets, gives distinct contents cheaply.
    pool = rng.randbytes(8 << 20)

    def body(size):
        if size <= len(pool) - 1:
            off = rng.randrange(0, len(pool) - size)
            data = bytearray(pool[off:off + size])
        else:
            data = bytearray(rng.randbytes(size))
        return data

    def write(data, prefix="f"):
        counter[0] += 1
        d = dirs[rng.randrange(len(dirs))]
        p = os.path.join(d, f"{prefix}{counter[0]:07d}.bin")
        fd = os.open(p, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        try:
            os.write(fd, data)
        finally:
            os.close(fd)
        created.append(p)
        return p

    def log_size(lo, hi):
        return int(math.exp(rng.uniform(math.log(lo), math.log(hi))))

    for _ in range(n_unique):
        write(body(log_size(1, 65536)), "u")

    # size -> files in its family (a third each differing at the first, middle, last byte)
    families = {4096: 6000, 4097: 6000, 10_000: 6000, 65_536: 4000, 65_537: 4000, 100_000: 4000}
    total_family = sum(families.values())
    for size, count in families.items():
        base = body(size)
        per = max(1, int(count * n_family / total_family) // 3)
        for where in ("first", "middle", "last"):
            pos = {"first": 0, "middle": size // 2, "last": size - 1}[where]
            nxt = pos + 1 if pos + 1 < size else pos - 1
            for k in range(per):
                data = bytearray(base)
                # Each file differs from the base, and from the others of its family, at that
                # byte (and, past 255 files, also at its neighbour).
                data[pos] = (data[pos] + 1 + k % 255) % 256
                if k >= 255:
                    data[nxt] = (data[nxt] + k // 255) % 256
                write(data, "m")

    group_files = 0
    for _ in range(n_groups):
        members = rng.choice([2, 2, 2, 3, 3, 4, 5, 6, 8, 10])
        data = body(log_size(1, 131_072))
        for _ in range(members):
            write(data, "g")
        group_files += members

    n_grouped = int(args.grouped_run * args.scale)
    for _ in range(n_grouped):
        data = body(8192)
        write(data, "p")
        write(data, "p")
        group_files += 2
    n_groups += n_grouped

    big = []
    for k in range(4):
        size = (20 + 5 * k) << 20
        data = bytearray(rng.randbytes(size))
        a = write(data, "L")
        b = write(data, "L")  # equal pair
        tail = bytearray(data)
        tail[-1] ^= 0xFF
        write(tail, "L")  # differs only in the last byte
        mid = bytearray(data)
        mid[size // 2] ^= 0xFF
        write(mid, "L")  # differs in the middle
        big += [a, b]

    originals = list(created)
    for k in range(n_hard):
        src = originals[rng.randrange(len(originals))]
        d = dirs[rng.randrange(len(dirs))]
        os.link(src, os.path.join(d, f"h{k:06d}.bin"))
    for k in range(n_sym):
        src = originals[rng.randrange(len(originals))]
        d = dirs[rng.randrange(len(dirs))]
        os.symlink(src, os.path.join(d, f"y{k:06d}.bin"))

    print(f"{root}: {len(created)} files, {n_hard} hard links, {n_sym} symlinks, "
          f"{n_groups} equal groups ({group_files} files)", file=sys.stderr)


if __name__ == "__main__":
    main()
