#!/usr/bin/env python3
"""Prints each ARC-FAILURE / ARC-PROPERTY block of a long-run log once.

A block is printed by the test on stdout and again in the gtest failure
message; the first copy is kept. A block ends at a blank line, a gtest line
or the next block.
"""
import sys

def blocks(path):
    out, cur = [], None
    for line in open(path, errors="replace"):
        line = line.rstrip("\n")
        if line.startswith("ARC-FAILURE") or line.startswith("ARC-PROPERTY"):
            if cur:
                out.append(cur)
            cur = [line]
            continue
        if cur is not None:
            if line == "" or line.startswith("[") or line.startswith("../"):
                out.append(cur)
                cur = None
            else:
                cur.append(line)
    if cur:
        out.append(cur)
    seen, uniq = set(), []
    for b in out:
        if b[0] in seen:
            continue
        seen.add(b[0])
        uniq.append(b)
    return uniq

if __name__ == "__main__":
    headers_only = "-h" in sys.argv
    for path in [a for a in sys.argv[1:] if a != "-h"]:
        for b in blocks(path):
            if headers_only:
                print("\n".join(b[:2]))
            else:
                print("\n".join(b))
                print()
