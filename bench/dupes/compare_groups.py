#!/usr/bin/env python3
"""Compares the groups of equal files two tools printed.

Both files hold groups as blocks of paths, one a line, separated by empty lines (the output
of `tspot --list`, `jdupes`, `fdupes`, or rmlint's "fdupes" formatter). Lines that are not
absolute paths (tspot's summary line, rmlint's comments) are ignored.

Usage: compare_groups.py A.txt B.txt   -> exit 0 when the groups are the same sets of files
"""
import sys


def groups(path):
    out, cur = set(), []
    with open(path, "rb") as f:
        for raw in f.read().split(b"\n") + [b""]:
            line = raw.rstrip(b"\r")
            if line.startswith(b"/"):
                cur.append(line)
            elif not line and cur:
                if len(cur) > 1:
                    out.add(frozenset(cur))
                cur = []
    return out


def main():
    a, b = groups(sys.argv[1]), groups(sys.argv[2])
    only_a, only_b = a - b, b - a
    files_a = sum(len(g) for g in a)
    files_b = sum(len(g) for g in b)
    print(f"{len(a)} groups / {files_a} files vs {len(b)} groups / {files_b} files; "
          f"{len(only_a)} groups only in the first, {len(only_b)} only in the second")
    for g in list(only_a)[:3]:
        print("  only first:", sorted(p.decode(errors="replace") for p in g))
    for g in list(only_b)[:3]:
        print("  only second:", sorted(p.decode(errors="replace") for p in g))
    return 0 if not only_a and not only_b else 1


if __name__ == "__main__":
    sys.exit(main())
