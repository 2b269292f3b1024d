#!/usr/bin/env python3
"""Chooses the files of an archive benchmark payload from what the machine has installed, as
a mix like a product's: Windows programs and libraries (Wine's PE files), C headers and Python
sources, translation catalogues, icons and documentation (partly already compressed).

   zip_payload.py <list file> <megabytes> <at least this many files> [<stage folder> <per folder>]
Each folder gives its share of the bytes; when that makes too few files, the smallest remaining
files of all folders are added. The list (one path a line) interleaves the folders so that
every prefix of the archive has the same mix. With a stage folder the files are linked (or
copied) into it, a fixed number per subfolder, and the list names those copies: then no folder
grows with the payload (Wine's file creation slows down with the size of the folder).
"""
import os
import random
import shutil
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
    picked, spare = [], []
    for i, (folder, share) in enumerate(SOURCES):
        files = candidates(folder)
        r.shuffle(files)
        quota, total, k = share * megabytes * 1e6, 0, 0
        while k < len(files) and total < quota:
            total += files[k][1]
            k += 1
        picked.append([p for p, _ in files[:k]])
        spare += [(size, r.random(), i, path) for path, size in files[k:]]
    count = sum(len(p) for p in picked)
    spare.sort()
    for size, _, i, path in spare[:max(0, least - count)]:
        picked[i].append(path)
    count = sum(len(p) for p in picked)
    if count < least:
        sys.exit("only %d files found, %d wanted" % (count, least))
    # Interleave: each list advances in proportion to its length.
    order = []
    for i, files in enumerate(picked):
        r.shuffle(files)
        for k, path in enumerate(files):
            order.append(((k + 0.5) / len(files), i, path))
    order.sort()
    paths = [p for _, _, p in order]
    if len(sys.argv) > 5:
        stage, per = sys.argv[4], int(sys.argv[5])
        staged = []
        for k, path in enumerate(paths):
            folder = os.path.join(stage, "d%04d" % (k // per))
            os.makedirs(folder, exist_ok=True)
            target = os.path.join(folder, "%05d_%s" % (k, os.path.basename(path)))
            if not os.path.exists(target):
                try:
                    os.link(path, target)
                except OSError:
                    shutil.copyfile(path, target)
            staged.append(target)
        paths = staged
    with open(out, "w") as f:
        f.write("".join(p + "\n" for p in paths))
    size = sum(os.path.getsize(p) for _, _, p in order)
    print("%d files, %.1f MB" % (count, size / 1e6))


if __name__ == "__main__":
    main()
