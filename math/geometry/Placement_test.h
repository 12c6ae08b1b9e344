// Where the property tests put the shapes they generate. The generators make
// shapes on their own small grid (coordinates within about 0 to 15); a
// placement takes them times a step and moves them by an offset before the
// library sees them, and takes the library's results back the same way
// before they are judged, so that the reference, its margins and its
// tolerances stay in the generator's own terms.
//
// Far placements put the shapes near (1, 1), (1000, 1000) or (1e5, 1e5),
// from 1e-6 to 1e-1 of the coordinates in size, where a formula that
// multiplies whole coordinates loses the digits that tell the shapes
// apart. Half of them are exact: the step is a power of two and the offset
// a whole number of steps, so whole grid coordinates stay whole (touching
// shapes still touch exactly, and products of such short coordinates are
// exact too). The others take any step and offset: every coordinate is
// rounded, as coordinates written in decimals are, so that sides along each
// other lie along each other within a rounding. A coordinate taken back
// differs from the offset exactly (both lie within a factor of two).
#pragma once

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "math/geometry/ArcRegionReference_test.h"
#include "math/geometry/PolygonWithHolesCollection.h"
#include "math/geometry/WindingReference_test.h"

namespace geom::placement {

using winding_reference::P;

struct Placement {
  double ox = 0, oy = 0, step = 1;

  bool IsHome() const { return ox == 0 && oy == 0 && step == 1; }
  P Place(const P& p) const { return {ox + step * p.x, oy + step * p.y}; }
  Point PlacePoint(const P& p) const { return Point(ox + step * p.x, oy + step * p.y); }
  P Back(const P& p) const { return {(p.x - ox) / step, (p.y - oy) / step}; }
  // "at home", or "near (1000, 1000)": the far offset it was made near.
  std::string Near() const;
  // "at home" or "offset (x, y), step s", the doubles in full.
  std::string Describe() const {
    if (IsHome()) return "at home";
    char buf[120];
    std::snprintf(buf, sizeof buf, "offset (%.17g, %.17g), step %.17g", ox, oy, step);
    return buf;
  }
};

// The offsets far placements take in turn.
inline const double kFarOffsets[] = {1, 1000, 1e5};

inline std::string Placement::Near() const {
  if (IsHome()) return "at home";
  double o = kFarOffsets[0];
  for (const double f : kFarOffsets)
    if (f <= ox) o = f;
  char buf[60];
  std::snprintf(buf, sizeof buf, "near (%g, %g)", o, o);
  return buf;
}

// Fixed far placements for hand-made cases within about [0, 16]^2: near
// (1, 1), (1000, 1000) and (1e5, 1e5), 4e-3, 6e-5 and 1e-5 of the
// coordinates in size.
inline const Placement kFixedFar[] = {{1, 1, 0x1p-12}, {1000, 1000, 0x1p-8}, {1e5, 1e5, 0x1p-4}};

// A far placement near (o, o) for shapes within [0, side]^2: their size a
// random 1e-6 to 1e-1 of the coordinates, the offset up to 30 % beyond o in
// each direction; `exact` as above.
inline Placement FarPlacement(std::mt19937_64& rng, double o, double side, bool exact) {
  std::uniform_real_distribution<double> u(0, 1);
  const double fraction = std::pow(10.0, -6 + 5 * u(rng));
  const double ox = o * (1 + 0.3 * u(rng)), oy = o * (1 + 0.3 * u(rng));
  if (!exact) return {ox, oy, fraction * o / side};
  const double step = std::exp2(std::round(std::log2(fraction * o / side)));
  return {std::round(ox / step) * step, std::round(oy / step) * step, step};
}

// The placement of case `index` of a seeded run: even cases at home, odd
// ones far, near each of kFarOffsets in turn, exact and rounded in turn.
// From a generator of its own, so that the cases' shapes are those the run
// made before placements.
inline Placement PlacementOfCase(unsigned long long seed, long long index, double side) {
  if (index % 2 == 0) return {};
  std::mt19937_64 rng(seed * 2654435761ull + static_cast<unsigned long long>(index));
  return FarPlacement(rng, kFarOffsets[(index / 2) % 3], side, (index / 6) % 2 == 0);
}

// The accuracy a case runs at: `home` at home, the operands' own epsilon
// far from it.
inline Unit AccuracyFor(const Placement& at, const Unit& home, const Unit& epsilon) {
  return at.IsHome() ? home : epsilon;
}

// ---------------------------------------------------------------------------
// Shapes placed for the library.

inline std::vector<Point> Place(const winding_reference::Contour& c, const Placement& at) {
  std::vector<Point> pts;
  for (const P& p : c) pts.push_back(at.PlacePoint(p));
  return pts;
}

inline winding_reference::ArcContour Place(const winding_reference::ArcContour& c, const Placement& at) {
  if (at.IsHome()) return c;
  winding_reference::ArcContour out = c;
  for (P& v : out.v) v = at.Place(v);
  for (winding_reference::Bend& k : out.bend)
    if (k.arc) {
      k.centre = at.Place(k.centre);
      k.r *= at.step;
    }
  return out;
}

inline winding_reference::ArcSet Place(const winding_reference::ArcSet& set, const Placement& at) {
  if (at.IsHome()) return set;
  winding_reference::ArcSet out;
  for (const winding_reference::ArcShape& s : set) {
    winding_reference::ArcShape t{Place(s.outline, at), {}};
    for (const winding_reference::ArcContour& h : s.holes) t.holes.push_back(Place(h, at));
    out.push_back(t);
  }
  return out;
}

inline arc_reference::Loop Place(const arc_reference::Loop& l, const Placement& at) {
  arc_reference::Loop out = l;
  if (l.circle) {
    out.centre = at.Place(l.centre);
    out.radius *= at.step;
    return out;
  }
  for (arc_reference::Edge& e : out.edges) {
    const P p = at.Place({e.x, e.y});
    e = {p.x, p.y, e.h * at.step};
  }
  return out;
}

// A library polygon, polygon with holes or set placed, through its arcs'
// ends and heights.
inline Polygon Place(const Polygon& p, const Placement& at) {
  if (at.IsHome()) return p;
  return arc_reference::ToPolygon(Place(arc_reference::LoopOf(p), at));
}
inline PolygonWithHoles Place(const PolygonWithHoles& e, const Placement& at) {
  if (at.IsHome()) return e;
  PolygonWithHoles out(Place(e.GetOutline(), at), PolygonCollection());
  for (const Polygon& h : e.GetHoles()) out.AddHole(Place(h, at));
  return out;
}
inline PolygonWithHolesCollection Place(const PolygonWithHolesCollection& c, const Placement& at) {
  if (at.IsHome()) return c;
  std::vector<PolygonWithHoles> v;
  for (const PolygonWithHoles& e : c) v.push_back(Place(e, at));
  return PolygonWithHolesCollection(v);
}

// ---------------------------------------------------------------------------
// Results taken back.

inline arc_reference::Loop Back(const arc_reference::Loop& l, const Placement& at) {
  if (at.IsHome()) return l;
  arc_reference::Loop out = l;
  if (l.circle) {
    out.centre = at.Back(l.centre);
    out.radius /= at.step;
    return out;
  }
  for (arc_reference::Edge& e : out.edges) {
    const P p = at.Back({e.x, e.y});
    e = {p.x, p.y, e.h / at.step};
  }
  return out;
}

// A library result read back through its arcs' ends and heights, in the
// generator's terms.
inline arc_reference::Set BackSet(const PolygonWithHolesCollection& c, const Placement& at) {
  arc_reference::Set s = arc_reference::SetOf(c);
  if (at.IsHome()) return s;
  for (arc_reference::Region& r : s) {
    r.outline = Back(r.outline, at);
    for (arc_reference::Loop& h : r.holes) h = Back(h, at);
  }
  return s;
}

inline winding_reference::Contour BackVertices(const Polygon& p, const Placement& at) {
  winding_reference::Contour c;
  for (const Point& v : p.GetVertices()) c.push_back(at.Back({v.GetX(), v.GetY()}));
  return c;
}

// A straight result's shape in the generator's terms.
inline winding_reference::Shape BackShape(const PolygonWithHoles& e, const Placement& at) {
  winding_reference::Shape s{BackVertices(e.GetOutline(), at), {}};
  for (const Polygon& h : e.GetHoles()) s.holes.push_back(BackVertices(h, at));
  return s;
}

// An area of the library's, in the generator's terms.
inline double BackArea(double area, const Placement& at) { return area / (at.step * at.step); }

}  // namespace geom::placement
