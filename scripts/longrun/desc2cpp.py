#!/usr/bin/env python3
"""Turns an arc reference set as the differential tests describe it
("{{x,y,h}{x,y,h}... hole {...}} {...}", or "circle (x,y) r R [cw]") into C++.

  desc2cpp.py NAME 'DESCRIPTION'
"""
import re
import sys

def loops_of_region(text):
    parts = re.split(r"\s+hole\s+", text.strip())
    return parts

def loop_cpp(t):
    t = t.strip()
    m = re.match(r"circle \(([^,]+),([^)]+)\) r (\S+)( cw)?", t)
    if m:
        c = f"Polygon(Circle(Point({m.group(1)}, {m.group(2)}), {m.group(3)}))"
        if m.group(4):
            c = f"Polygon({c}.GetPolyArc().GetReversed(), false)"
        return c
    e = [tuple(x.split(",")) for x in re.findall(r"\{([^{}]*)\}", t)]
    arcs = []
    for i, (x, y, h) in enumerate(e):
        nx, ny, _ = e[(i + 1) % len(e)]
        arcs.append(f"Arc(Segment(Point({x}, {y}), Point({nx}, {ny})), Unit({h}))")
    return "Polygon(std::vector<Arc>{" + ",\n      ".join(arcs) + "}, false)"

def regions(desc):
    # top level {...} groups
    out, depth, start = [], 0, None
    for i, ch in enumerate(desc):
        if ch == "{":
            if depth == 0:
                start = i + 1
            depth += 1
        elif ch == "}":
            depth -= 1
            if depth == 0:
                out.append(desc[start:i])
    return out

def main():
    name, desc = sys.argv[1], sys.argv[2]
    regs = regions(desc)
    rs = []
    for r in regs:
        loops = loops_of_region(r)
        outline = loop_cpp(loops[0])
        holes = [loop_cpp(h) for h in loops[1:]]
        rs.append(f"PolygonWithHoles({outline},\n    PolygonCollection(std::vector<Polygon>{{" + ",\n      ".join(holes) + "}))")
    if len(rs) == 1:
        print(f"const PolygonWithHoles {name} = {rs[0]};")
    else:
        print(f"const PolygonWithHolesCollection {name} = PolygonWithHolesCollection(std::vector<PolygonWithHoles>{{\n    " + ",\n    ".join(rs) + "});")

main()
