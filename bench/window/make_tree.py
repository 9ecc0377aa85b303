#!/usr/bin/env python3
"""Creates a tree for the window benchmark: PAIRS groups of two equal files (sizes spread so
that many groups share a size with other, different files) plus as many files of their own,
in folders of 200 entries."""
import os
import random
import sys

root = sys.argv[1]
pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 50_000
rng = random.Random(7)
n = 0


def place(data):
    global n
    folder = os.path.join(root, f"d{n // 40000:02d}", f"s{(n // 200) % 200:03d}")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f"f{n:07d}.bin"), "wb") as f:
        f.write(data)
    n += 1


for i in range(pairs):
    size = 1 + rng.randrange(4000)
    data = rng.randbytes(size)
    place(data)
    place(data)
    place(rng.randbytes(size))  # same size, other contents
print(f"{n} files, {pairs} groups under {root}")
