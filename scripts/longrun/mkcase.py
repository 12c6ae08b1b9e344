#!/usr/bin/env python3
"""Writes the C++ of one reported case as an include for probe.sh.

  mkcase.py LOG 'HEADER SUBSTRING' OUT.inc
Prints the accuracy (probe.sh's second argument). An ARC-PROPERTY block has
no call: the operation named in its header is added.
"""
import re
import sys
sys.path.insert(0, __import__("os").path.dirname(__file__))
from extract import blocks

OPS = {"union": 0, "intersection": 1, "symmetric difference": 2, "difference": 3}
CALLS = [["Unite", "Intersect", "SymmetricDifference", "Subtract"],
         ["Unite", "Intersect", "SymmetricDifference", "Difference"]]

log, sub, out = sys.argv[1:4]
b = next(b for b in blocks(log) if sub in b[0])
acc = next(re.match(r"accuracy: (\S+)", l).group(1) for l in b if l.startswith("accuracy:"))
code, on = [], False
for l in b:
    if l.startswith("  const"):
        on = True
    if on:
        code.append(l)
text = "\n".join(code)
if " r = " not in text:
    op = None
    for name in sorted(OPS, key=len, reverse=True):
        if ("| " + name + ":") in b[0]:
            op = OPS[name]
            break
    op = 0 if op is None else op
    poly = "const Polygon a" in text
    text += f"\n  const PolygonWithHolesCollection r = a.{CALLS[0 if poly else 1][op]}(b, Unit({acc}));"
open(out, "w").write(text + "\n")
print(acc)
