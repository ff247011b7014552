#!/usr/bin/env python3
"""Fails when an #include runs upward between the game's folders.

The folders form one order, lowest first. A file may include headers of its own
folder and of folders below it; nothing else. Tools, tests and benchmarks sit
above everything and may include anything.
"""
import os
import re
import sys

# Lowest first. Each entry is a folder (relative to the source root).
ORDER = [
    "platform",  # with platform/host, its backends: one layer
    "platform/sndkit",
    "platform/kit3d",
    "shell",
    "audio",
    "sim",
    "ownship",
    "vo",
    "forces",
    "render",
    "cockpit",
    "frontend",
    "program",
]
RANK = {name: i for i, name in enumerate(ORDER)}
# Known upward includes that are on their way out, as (file, included header).
PENDING = set()
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    """The deepest folder of ORDER that holds path, or None."""
    best = None
    for name in ORDER:
        if path == name or path.startswith(name + "/"):
            if best is None or len(name) > len(best):
                best = name
    return best


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    root = os.path.abspath(root)
    faults = []
    for top in ORDER:
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for dirpath, _, files in os.walk(base):
            for f in files:
                if not f.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(dirpath, f)
                rel = os.path.relpath(full, root)
                src = folder_of(rel)
                if src != top:
                    continue  # counted under its own, deeper folder
                with open(full, encoding="utf-8", errors="replace") as fh:
                    for n, line in enumerate(fh, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        dst = folder_of(m.group(1))
                        if dst is None or dst == src:
                            continue
                        if RANK[dst] > RANK[src] and (rel, m.group(1)) not in PENDING:
                            faults.append(f"{rel}:{n}: {src}/ includes {m.group(1)} of {dst}/, which lies above it")
    for f in faults:
        print(f)
    if faults:
        print(f"check_layers: {len(faults)} upward include(s); the order is " + " < ".join(ORDER))
        return 1
    print("check_layers: every include runs downward")
    return 0


if __name__ == "__main__":
    sys.exit(main())
