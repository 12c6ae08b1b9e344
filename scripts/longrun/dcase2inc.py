#!/usr/bin/env python3
"""Writes a failing differential case (dcases.py's listing) as an include for
probe.sh: dcase2inc.py LOG TEST CASE OP FORM OUT.inc; prints the accuracy.
OP as listed (union, A union B, ...); FORM: as polygons, as polygons with
holes, A op B as sets, B op A as sets, merge of A and B."""
import os
import re
import subprocess
import sys

here = os.path.dirname(__file__)
log, test, n, op, form, out = sys.argv[1:7]
lines = open(log, errors="replace").read().split("\n")
cur = None
desc = acc = None
for i, l in enumerate(lines):
    m = re.match(r"\[ RUN      \] (\S+)", l)
    if m:
        cur = m.group(1)
    if cur == test and re.search(r": [^:]* case %s \(.*\): A = " % n, l):
        desc = re.sub(r"^\.\./math/geometry/\S+:\d+: ", "", l)
        for k in range(i, max(i - 8, 0), -1):
            mm = re.search(r": accuracy (\S+)$", lines[k])
            if mm:
                acc = mm.group(1)
                break
        break
m = re.match(r".* case \d+ \(.*?\): A = (.*) B = (.*)$", desc)
a, b = m.groups()
def cpp(name, d):
    return subprocess.check_output([sys.executable, os.path.join(here, "desc2cpp.py"), name, d], text=True)
ca, cb = cpp("a", a), cpp("b", b)
word = op.split()[1] if op.split()[0] in "AB" and len(op.split()) > 2 else op
if op.startswith("A symmetric") or op.startswith("B symmetric"):
    word = "symmetric difference"
first = "b" if op.startswith("B ") or form.startswith("B op A") else "a"
second = "a" if first == "b" else "b"
names = {"union": "Unite", "intersection": "Intersect", "symmetric difference": "SymmetricDifference", "difference": "Difference"}
call = names[word]
text = ca + cb
if form == "as polygons":
    text = text.replace("const PolygonWithHoles a = PolygonWithHoles(", "const Polygon a = (").replace(
        "const PolygonWithHoles b = PolygonWithHoles(", "const Polygon b = (")
    text = re.sub(r",\n    PolygonCollection\(std::vector<Polygon>\{\}\)\);", ");", text)
    if call == "Difference":
        call = "Subtract"
if form == "merge of A and B":
    text += "  PolygonWithHolesCollection both = a;\n  both.Append(b);\n"
    text += f"  const PolygonWithHolesCollection r = both.Merge(Unit({acc}));\n"
else:
    text += f"  const PolygonWithHolesCollection r = {first}.{call}({second}, Unit({acc}));\n"
open(out, "w").write(text)
print(acc)
