#!/usr/bin/env python3
"""Chooses the files of the archive benchmark's payload from what the machine has installed,
as a mix like a product's: Windows programs and libraries (Wine's PE files), C headers and
Python sources, translation catalogues, icons and documentation (partly already compressed).

   zip_payload.py <list file> <megabytes> <at least this many files>
Writes the chosen paths, one a line, interleaved so that every prefix has the same mix.
"""
import os
import random
import sys

SOURCES = [  # folder, share of the bytes
    ("/usr/lib/x86_64-linux-gnu/wine", 0.40),
    ("/usr/include", 0.20),
    ("/usr/lib/python3.11", 0.12),
    ("/usr/share/locale", 0.10),
    ("/usr/share/icons", 0.08),
    ("/usr/share/doc", 0.10),
]
LARGEST = 8 << 20  # one huge file would dominate a prefix


def candidates(folder):
    found = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            size = os.path.getsize(path)
            if 0 < size <= LARGEST:
                found.append((path, size))
    return found


def main():
    out, megabytes, least = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    r = random.Random(20261211)
    picked = []
    for folder, share in SOURCES:
        files = candidates(folder)
        r.shuffle(files)
        quota, total, chosen = share * megabytes * 1e6, 0, []
        for path, size in files:
            if total >= quota:
                break
            chosen.append(path)
            total += size
        picked.append(chosen)
    count = sum(len(p) for p in picked)
    if count < least:
        sys.exit("only %d files found, %d wanted" % (count, least))
    # Interleave: each list advances in proportion to its length.
    order = []
    for i, files in enumerate(picked):
        for k, path in enumerate(files):
            order.append(((k + 0.5) / len(files), i, path))
    order.sort()
    with open(out, "w") as f:
        f.write("".join(p + "\n" for _, _, p in order))
    print("%d files" % count)


if __name__ == "__main__":
    main()
