#!/usr/bin/env python3
"""Writes a git fast-import stream of a long history made from real code: the header files of a
source tree, a third of them in the first commit, the rest added a few at a time over COMMITS
commits, each of which also edits a few files with lines taken from other headers (blocks
inserted, removed and replaced), and now and then deletes or moves a file. Deterministic.

Usage: history-replay.py SOURCE_DIR COMMITS > stream"""

import os
import random
import sys

source, commits = sys.argv[1], int(sys.argv[2])
rng = random.Random(29)
paths = []
for top, dirs, names in os.walk(source):
    dirs.sort()
    for name in sorted(names):
        if name.endswith(".h"):
            full = os.path.join(top, name)
            if os.path.isfile(full) and not os.path.islink(full):
                paths.append(os.path.relpath(full, source))
first = len(paths) // 3
waiting = paths[first:]
per_commit = max(1, len(waiting) // commits)
tree = {}  # path in the repository: bytes, once read or changed
present = list(paths[:first])
out = sys.stdout.buffer


def content(path, origin=None):
    if path not in tree:
        with open(os.path.join(source, origin or path), "rb") as f:
            tree[path] = f.read()
    return tree[path]


def chunk():
    lines = content(rng.choice(paths)).split(b"\n")
    start = rng.randrange(len(lines))
    return lines[start:start + rng.randint(5, 40)]


def edit(path):
    lines = content(path).split(b"\n")
    at = rng.randrange(len(lines) + 1)
    kind = rng.random()
    if kind < 0.45:
        lines[at:at] = chunk()
    elif kind < 0.75:
        del lines[at:at + rng.randint(1, 30)]
    else:
        lines[at:at + rng.randint(1, 10)] = chunk()
    tree[path] = b"\n".join(lines)


def blob(path, data):
    out.write(b"M 100644 inline " + path.encode() + b"\ndata %d\n" % len(data) + data + b"\n")


when = 1546300800  # 2019-01-01
for n in range(commits):
    when += rng.randint(600, 2 * 86400)
    message = b"commit %d" % n
    out.write(b"commit refs/heads/main\nmark :%d\n" % (n + 1))
    stamp = b"%d +0000" % when
    out.write(b"author Bench <bench@example.org> " + stamp + b"\n")
    out.write(b"committer Bench <bench@example.org> " + stamp + b"\n")
    out.write(b"data %d\n" % len(message) + message + b"\n")
    if n == 0:
        for path in present:
            blob(path, content(path))
        continue
    out.write(b"from :%d\n" % n)
    for _ in range(per_commit):
        if waiting:
            path = waiting.pop(0)
            present.append(path)
            blob(path, content(path))
    for _ in range(rng.randint(1, 5)):
        path = rng.choice(present)
        edit(path)
        blob(path, tree[path])
    if n % 97 == 0:
        gone = present.pop(rng.randrange(len(present)))
        out.write(b"D " + gone.encode() + b"\n")
    if n % 151 == 0:
        moved = present.pop(rng.randrange(len(present)))
        target = os.path.join(os.path.dirname(rng.choice(present)), "moved-" + os.path.basename(moved))
        if target not in present:
            data = content(moved)
            tree[target] = data
            out.write(b"D " + moved.encode() + b"\n")
            blob(target, data)
            present.append(target)
        else:
            present.append(moved)
out.write(b"done\n")
