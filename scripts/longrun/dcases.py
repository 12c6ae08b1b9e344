#!/usr/bin/env python3
"""Lists the failing cases of a differential-test log: for each test, the
first failure of each (case, operation, form): its check and message, with
the operands as C++ (desc2cpp.py).

  dcases.py LOG [--cpp]
"""
import re
import subprocess
import sys
import os

here = os.path.dirname(__file__)
log = sys.argv[1]
cpp = "--cpp" in sys.argv
test = None
fail = None
seen = set()
lines = open(log, errors="replace").read().split("\n")
i = 0
while i < len(lines):
    l = lines[i]
    m = re.match(r"\[ RUN      \] (\S+)", l)
    if m:
        test = m.group(1)
    if re.match(r"\.\./math/geometry/\S+: Failure", l):
        msg = []
        i += 1
        while i < len(lines) and not lines[i].startswith("Google Test trace:"):
            msg.append(lines[i])
            i += 1
        trace = []
        i += 1
        while i < len(lines) and re.match(r"\.\./math/geometry/\S+:\d+: ", lines[i]):
            trace.append(re.sub(r"^\.\./math/geometry/\S+:\d+: ", "", lines[i]))
            i += 1
        desc = next((t for t in trace if " case " in t and " A = " in t), "")
        m2 = re.match(r"(.*) case (\d+) \((.*?)\): A = (.*) B = (.*)$", desc)
        if not m2:
            continue
        kind, n, what, a, b = m2.groups()
        form = trace[0]
        op = next((t for t in trace if t in ("union", "intersection", "symmetric difference", "difference") or re.match(r"[AB] \w.* [AB]$", t)), "?")
        acc = next((t.split()[1] for t in trace if t.startswith("accuracy ")), "?")
        check = "report: " + msg[-1] if any("rec.Count()" in x for x in msg) else " ".join(x.strip() for x in msg[:4])
        key = (test, n, op, form)
        if key in seen:
            continue
        seen.add(key)
        print(f"{test} case {n} ({what}) | {op} | {form} | accuracy {acc}\n  {check}")
        if cpp:
            print("  A = " + a + "\n  B = " + b)
        continue
    i += 1
