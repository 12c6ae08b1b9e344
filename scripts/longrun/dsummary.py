#!/usr/bin/env python3
"""Counts a differential log's failing cases by test and by kind of check
(report text, or area / point disagreement), operation and form.
  dsummary.py LOG"""
import re
import subprocess
import sys
import os
from collections import defaultdict

out = subprocess.check_output([sys.executable, os.path.join(os.path.dirname(__file__), "dcases.py"), sys.argv[1]], text=True)
lines = out.split("\n")
cases = defaultdict(set)
kinds = defaultdict(set)
first = {}
for head, check in zip(lines[0::2], lines[1::2]):
    test, rest = head.split(" case ", 1)
    n = rest.split(" ", 1)[0]
    parts = [p.strip() for p in head.split(" | ")]
    op, form, acc = parts[1], parts[2], parts[3]
    c = check.strip()
    if c.startswith("report:"):
        k = c
    elif "GetArea" in c or "area" in c:
        k = "area differs from CGAL's"
    else:
        k = c[:80]
    cases[test].add(n)
    key = (test, k, re.sub(r"^[AB] (.*) [AB]$", r"\1", op))
    kinds[key].add(n)
    first.setdefault(key, (n, form, acc))
for t in sorted(cases):
    print(f"{t}: {len(cases[t])} failing case(s)")
for key in sorted(kinds):
    n, form, acc = first[key]
    print(f"  {key[0]} | {key[2]} | {key[1]}: {len(kinds[key])} case(s), first case {n} ({form}, {acc})")
