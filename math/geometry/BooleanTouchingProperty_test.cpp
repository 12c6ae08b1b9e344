// The four Boolean operations where the operands' boundaries coincide or
// touch, for polygons, polygons with holes and sets, against the winding
// reference (WindingReference_test.h, exact for arcs too): a subtrahend that
// is exactly a hole or an outline, sides shared the same way and the
// opposite way, vertices on edges, pieces touching at a point, semicircles
// and circles among them; and generated arc cases: tangent discs, arcs
// shared either way, discs in holes and notches made by the repair. The
// hand-made shapes are built on whole coordinates (arcs are semicircles over
// whole chords and circles of whole radius), so touching really touches. No
// assertion report is allowed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/Circle.h"
#include "math/geometry/PolygonWithHolesCollection.h"
#include "math/geometry/WindingShapes_test.h"

namespace geom {
namespace {

using namespace winding_reference;
using arc_reference::ToRegion;
using arc_reference::ToSet;

const Unit kAcc = 1e-9;
// A closed contour: vertices, and for each edge (to the next vertex) 0 for a
// straight edge or +1 / -1 for a semicircle bulging to the left / right of
// the edge's direction; or a whole circle.
struct Loop {
  std::vector<P> v;
  std::vector<int> bulge;
  bool circle = false;
  P centre{0, 0};
  double radius = 0;
};
struct Region {
  Loop outline;
  std::vector<Loop> holes;
};
using Set = std::vector<Region>;

Loop Straight(const std::vector<P>& v) { return {v, std::vector<int>(v.size(), 0)}; }
Loop Rect(double x0, double y0, double x1, double y1) { return Straight({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }
Loop CircleLoop(double x, double y, double r) {
  Loop l;
  l.circle = true;
  l.centre = {x, y};
  l.radius = r;
  return l;
}

// The library's polygon, counter-clockwise.
Polygon ToPolygon(const Loop& l) {
  if (l.circle) return Polygon(Circle(Point(l.centre.x, l.centre.y), l.radius));
  std::vector<Arc> edges;
  for (size_t i = 0; i < l.v.size(); ++i) {
    const P& a = l.v[i];
    const P& b = l.v[(i + 1) % l.v.size()];
    const Segment chord(Point(a.x, a.y), Point(b.x, b.y));
    edges.emplace_back(chord, Unit(l.bulge[i] * std::hypot(b.x - a.x, b.y - a.y) / 2));
  }
  return Polygon(edges, true);
}

// The reference's contour: a semicircle bulging left of its chord's
// direction runs clockwise round the chord's middle.
ArcContour Curved(const Loop& l) {
  ArcContour c;
  if (l.circle) {
    c.v.push_back({l.centre.x + l.radius, l.centre.y});
    c.bend.push_back({true, l.centre, l.radius, true});
    return c;
  }
  for (size_t i = 0; i < l.v.size(); ++i) {
    const P& a = l.v[i];
    const P& b = l.v[(i + 1) % l.v.size()];
    c.v.push_back(a);
    if (l.bulge[i] == 0)
      c.bend.push_back({});
    else
      c.bend.push_back(
          {true, {(a.x + b.x) / 2, (a.y + b.y) / 2}, std::hypot(b.x - a.x, b.y - a.y) / 2, l.bulge[i] < 0});
  }
  return c;
}

std::string Describe(const Loop& l) {
  if (l.circle)
    return "circle (" + std::to_string(l.centre.x) + "," + std::to_string(l.centre.y) + ") r " +
           std::to_string(l.radius);
  std::string o;
  for (size_t i = 0; i < l.v.size(); ++i) {
    o += "(" + std::to_string(static_cast<int>(l.v[i].x)) + "," + std::to_string(static_cast<int>(l.v[i].y)) + ")";
    if (l.bulge[i]) o += l.bulge[i] > 0 ? "^" : "v";
  }
  return o;
}

// The shapes placed far from home (placement::Placement): vertices and
// centres moved, radii scaled; semicircles stay over their chords.
Loop Placed(const Loop& l, const placement::Placement& at) {
  Loop out = l;
  for (P& v : out.v) v = at.Place(v);
  out.centre = at.Place(l.centre);
  out.radius = l.radius * at.step;
  return out;
}
Set Placed(const Set& s, const placement::Placement& at) {
  if (at.IsHome()) return s;
  Set out;
  for (const Region& r : s) {
    Region t{Placed(r.outline, at), {}};
    for (const Loop& h : r.holes) t.holes.push_back(Placed(h, at));
    out.push_back(t);
  }
  return out;
}

// kind 0: polygons, 1: polygons with holes, 2: sets; at `acc`.
PolygonWithHolesCollection Run(int kind, const Set& a, const Set& b, int op, const Unit& acc) {
  if (kind == 0) {
    const Polygon pa = ToPolygon(a.front().outline), pb = ToPolygon(b.front().outline);
    switch (op) {
      case 0: return pa.Unite(pb, acc);
      case 1: return pa.Intersect(pb, acc);
      case 2: return pa.SymmetricDifference(pb, acc);
      default: return pa.Subtract(pb, acc);
    }
  }
  if (kind == 1) {
    const PolygonWithHoles pa = ToRegion(a.front()), pb = ToRegion(b.front());
    switch (op) {
      case 0: return pa.Unite(pb, acc);
      case 1: return pa.Intersect(pb, acc);
      case 2: return pa.SymmetricDifference(pb, acc);
      default: return pa.Difference(pb, acc);
    }
  }
  const PolygonWithHolesCollection pa = ToSet(a), pb = ToSet(b);
  switch (op) {
    case 0: return pa.Unite(pb, acc);
    case 1: return pa.Intersect(pb, acc);
    case 2: return pa.SymmetricDifference(pb, acc);
    default: return pa.Difference(pb, acc);
  }
}

// op on a and b against the reference (Judge, WindingShapes_test.h): no
// report, every contour counter-clockwise, the reference's area, no two
// elements overlapping, and at sample points off every boundary exactly one
// element holds a point op keeps and none holds any other. Placed `at`,
// at kAcc at home and at the operands' own epsilon far from it.
void ExpectBoolean(int kind, const Set& a, const Set& b, int op, int samples, unsigned seed,
                   const placement::Placement& at = {}) {
  SCOPED_TRACE(std::string(kOpNames[op]) + " (kind " + std::to_string(kind) + ") of " + DescribeRegions(a) + "and " +
               DescribeRegions(b) + "placed " + at.Describe());
  const Set pa = Placed(a, at), pb = Placed(b, at);
  const Unit acc = placement::AccuracyFor(at, kAcc, std::max(ToSet(pa).GetEpsilon(), ToSet(pb).GetEpsilon()));
  AssertRecorder rec;
  const PolygonWithHolesCollection r = Run(kind, pa, pb, op, acc);
  const std::vector<std::string> reports = rec.Conditions();
  const Verdict v = Judge(CurvedSet(a), CurvedSet(b), r, op, acc.GetValue(), samples, seed, reports, at);
  EXPECT_FALSE(v.Failed()) << v.Signature() << ": " << v.detail;
}

void ExpectAllOperations(int kind, const Set& a, const Set& b, int samples, unsigned seed,
                         const placement::Placement& at = {}) {
  for (int op = 0; op < 4; ++op) {
    ExpectBoolean(kind, a, b, op, samples, seed, at);
    ExpectBoolean(kind, b, a, op, samples, seed, at);
  }
}

// The cases found by hand, as they were first seen.
TEST(BooleanTouchingProperty, FoundCases) {
  {
    SCOPED_TRACE("a subtrahend that fills the first operand's hole exactly");
    const Region a{Rect(0, 0, 12, 12), {Rect(3, 3, 9, 9)}};
    const Region b{Rect(3, 3, 9, 9), {}};
    AssertRecorder rec;
    const PolygonWithHolesCollection d = ToRegion(a).Difference(ToRegion(b), kAcc);
    EXPECT_NEAR(d.GetArea().GetValue(), 108, 1e-9);
    EXPECT_EQ(d.size(), 1u);
    EXPECT_EQ(d.GetHoleCount(), 1);
    const PolygonWithHolesCollection ds = ToSet(Set{a}).Difference(ToSet(Set{b}), kAcc);
    EXPECT_NEAR(ds.GetArea().GetValue(), 108, 1e-9);
    EXPECT_EQ(ds.GetHoleCount(), 1);
    EXPECT_EQ(rec.Count(), 0u);
    for (int kind = 1; kind < 3; ++kind) ExpectAllOperations(kind, {a}, {b}, 200, 3);
  }
  {
    SCOPED_TRACE("sets whose pieces touch at points: the repairs of a self-crossing contour and of a bow tie");
    auto repair = [](const std::vector<Point>& v) {
      return Polygon(PolyArc(k_Closed, v), false).MakePolygonsWithHoles(kAcc, false, false);
    };
    AssertRecorder rec;
    const PolygonWithHolesCollection a =
        repair({{5, 15}, {6, 10}, {9, 11}, {15, 9}, {11, 15}, {7, 9}, {3, 15}, {4, 9}, {0, 6}, {5, 5}});
    const PolygonWithHolesCollection b = repair({{1, 1}, {9, 12}, {2, 0}, {15, 12}});
    ASSERT_EQ(a.size(), 5u);
    ASSERT_EQ(b.size(), 2u);
    const std::vector<Shape> sa{
        {{{5, 15}, {6, 10}, {9, 11}, {15, 9}, {11, 15}, {7, 9}, {3, 15}, {4, 9}, {0, 6}, {5, 5}}, {}}};
    const std::vector<Shape> sb{{{{1, 1}, {9, 12}, {2, 0}, {15, 12}}, {}}};
    std::vector<Shape> both = sa;
    both.insert(both.end(), sb.begin(), sb.end());
    const PolygonWithHolesCollection results[] = {a.Unite(b, kAcc), a.Intersect(b, kAcc),
                                                  a.SymmetricDifference(b, kAcc), a.Difference(b, kAcc)};
    EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
    EXPECT_NEAR(results[2].GetArea().GetValue(), 49.72, 0.005);
    for (int op = 0; op < 4; ++op) {
      SCOPED_TRACE(kOpNames[op]);
      const double expected =
          ReferenceAreaWhere(both, [op](const std::vector<char>& in) { return Keeps(op, in[0] != 0, in[1] != 0); });
      EXPECT_NEAR(results[op].GetArea().GetValue(), expected, 1e-6);
      std::vector<Shape> got;
      for (const PolygonWithHoles& e : results[op]) got.push_back(ShapeOf(e));
      ExpectSampledRegion(
          both, got, [&](double x, double y) { return Keeps(op, InSet(sa, x, y), InSet(sb, x, y)); }, 400, 7);
    }
    AssertRecorder rec2;
    EXPECT_NEAR(b.Difference(a, kAcc).GetArea().GetValue(),
                ReferenceAreaWhere(both, [](const std::vector<char>& in) { return in[1] && !in[0]; }), 1e-6);
    EXPECT_EQ(rec2.Count(), 0u);
  }
}

// Arc-edged shapes that share a semicircle (the same way or the opposite
// way), a disc that fills a hole, circles touching a side or each other.
// The loops both tables share: a rectangle whose top side bulges up to
// (5, 9), the same semicircle the same way, and the semicircle the other way.
struct BulgedLoops {
  Loop bulged = Rect(2, 2, 8, 6);
  Loop half_disc{{{2, 6}, {8, 6}}, {0, -1}};
  Loop cap{{{8, 6}, {8, 10}, {2, 10}, {2, 6}}, {0, 0, 0, 1}};
  BulgedLoops() { bulged.bulge[2] = -1; }
};

TEST(BooleanTouchingProperty, SharedAndTouchingArcs) {
  const auto [bulged, half_disc, cap] = BulgedLoops();
  const Loop low_half{{{8, 6}, {2, 6}}, {0, 1}};  // the semicircle's mirror below the chord
  struct Case {
    const char* name;
    Set a, b;
  };
  const Case cases[] = {
      {"a semicircle shared the same way", {{bulged, {}}}, {{half_disc, {}}}},
      {"a semicircle shared the opposite way", {{bulged, {}}}, {{cap, {}}}},
      {"a half-disc and its mirror share their chord", {{half_disc, {}}}, {{low_half, {}}}},
      {"a disc fills a hole exactly", {{Rect(0, 0, 12, 12), {CircleLoop(6, 6, 3)}}}, {{CircleLoop(6, 6, 3), {}}}},
      {"a disc touches a side from outside", {{Rect(2, 2, 8, 6), {}}}, {{CircleLoop(5, 8, 2), {}}}},
      {"a disc touches a side from inside", {{Rect(2, 2, 8, 6), {}}}, {{CircleLoop(5, 4, 2), {}}}},
      {"two discs touch", {{CircleLoop(4, 6, 2), {}}}, {{CircleLoop(8, 6, 2), {}}}},
      {"a disc touches its hole's rim", {{CircleLoop(6, 6, 5), {CircleLoop(6, 4, 3)}}}, {{CircleLoop(6, 8, 1), {}}}},
      {"a bulged side is the outline of the other", {{bulged, {}}}, {{bulged, {}}}},
      {"a set of a half-disc and the cap touching it", {{half_disc, {}}, {Rect(8, 2, 12, 6), {}}}, {{bulged, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool holes = std::any_of(c.a.begin(), c.a.end(), [](const Region& r) { return !r.holes.empty(); }) ||
                       std::any_of(c.b.begin(), c.b.end(), [](const Region& r) { return !r.holes.empty(); });
    const bool single = c.a.size() == 1 && c.b.size() == 1;
    for (int kind = 0; kind < 3; ++kind) {
      if ((kind == 0 && (holes || !single)) || (kind == 1 && !single)) continue;
      ExpectAllOperations(kind, c.a, c.b, 200, 11);
    }
  }
}

// The same shapes far from the origin (placement::kFixedFar), as polygons
// with holes and as sets, at their own epsilon.
TEST(BooleanTouchingProperty, SharedAndTouchingArcsFarFromTheOrigin) {
  const auto [bulged, half_disc, cap] = BulgedLoops();
  struct Case {
    const char* name;
    Set a, b;
  };
  const Case cases[] = {
      {"a semicircle shared the same way", {{bulged, {}}}, {{half_disc, {}}}},
      {"a semicircle shared the opposite way", {{bulged, {}}}, {{cap, {}}}},
      {"a disc fills a hole exactly", {{Rect(0, 0, 12, 12), {CircleLoop(6, 6, 3)}}}, {{CircleLoop(6, 6, 3), {}}}},
      {"a disc touches a side from outside", {{Rect(2, 2, 8, 6), {}}}, {{CircleLoop(5, 8, 2), {}}}},
      {"two discs touch", {{CircleLoop(4, 6, 2), {}}}, {{CircleLoop(8, 6, 2), {}}}},
      {"rectangles sharing part of a side", {{Rect(2, 2, 8, 6), {}}}, {{Rect(8, 3, 11, 9), {}}}},
      {"a rectangle over part of a bottom side", {{Rect(2, 2, 8, 6), {}}}, {{Rect(3, 2, 10, 4), {}}}},
      {"a subtrahend that fills the first operand's hole",
       {{Rect(0, 0, 12, 12), {Rect(3, 3, 9, 9)}}},
       {{Rect(3, 3, 9, 9), {}}}},
  };
  for (const placement::Placement& at : placement::kFixedFar) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      for (int kind = 1; kind < 3; ++kind) ExpectAllOperations(kind, c.a, c.b, 100, 11, at);
    }
  }
}

// Seeded shapes on a small whole grid, so that sides run along each other
// and corners fall on sides and on corners: rectangles and triangles, a
// rectangle with a rectangle hole, and the other operand often made from the
// first (its hole, its outline, a neighbour across a side or a corner).
struct Generator {
  std::mt19937 rng;
  int side = 6;

  int Coord(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  Loop RandomRect() {
    int x0 = Coord(0, side - 1), x1 = Coord(0, side - 1), y0 = Coord(0, side - 1), y1 = Coord(0, side - 1);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    return Rect(x0, y0, x1 + 1, y1 + 1);
  }
  Loop RandomTriangle() {
    for (;;) {
      const P a{double(Coord(0, side)), double(Coord(0, side))}, b{double(Coord(0, side)), double(Coord(0, side))},
          c{double(Coord(0, side)), double(Coord(0, side))};
      if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) != 0) return Straight({a, b, c});
    }
  }
  Loop RandomLoop() { return rng() % 3 ? RandomRect() : RandomTriangle(); }
  // A rectangle with a hole strictly inside, when the rectangle has room.
  Region RandomRegion() {
    const Loop o = RandomRect();
    const int x0 = int(o.v[0].x), y0 = int(o.v[0].y), x1 = int(o.v[2].x), y1 = int(o.v[2].y);
    if (x1 - x0 < 3 || y1 - y0 < 3 || rng() % 4 == 0) return {o, {}};
    int hx0 = Coord(x0 + 1, x1 - 2), hx1 = Coord(hx0 + 1, x1 - 1), hy0 = Coord(y0 + 1, y1 - 2),
        hy1 = Coord(hy0 + 1, y1 - 1);
    return {o, {Rect(hx0, hy0, hx1, hy1)}};
  }
  // The other operand, often made from the first: its hole, its outline, a
  // neighbour across a side or touching a corner, a triangle standing on a
  // side, or anything.
  Region Partner(const Region& a) {
    const Loop& o = a.outline;
    const double x0 = o.v[0].x, y0 = o.v[0].y;
    const double x1 = o.v[2 % o.v.size()].x, y1 = o.v[2 % o.v.size()].y;
    const bool rect = o.v.size() == 4;
    switch (rng() % 8) {
      case 0:
        if (!a.holes.empty()) return {a.holes.front(), {}};
        break;
      case 1: return {o, {}};
      case 2:
        // Across the right side, sharing part of it the opposite way.
        if (rect) {
          const double lo = y0 + Coord(-1, 1), hi = y1 + Coord(-1, 1);
          if (lo < hi) return {Rect(x1, lo, x1 + Coord(1, 3), hi), {}};
        }
        break;
      case 3:
        if (rect) return {Rect(x1, y1, x1 + Coord(1, 2), y1 + Coord(1, 2)), {}};
        break;
      case 4:
        if (rect) {
          const double apex = Coord(int(x0), int(x1));
          const double h = (rng() % 2 ? 1 : -1) * Coord(1, 2);
          return {Straight({{apex, y1}, {apex + 1, y1 + h}, {apex - 1, y1 + h}}), {}};
        }
        break;
      case 5:
        if (!a.holes.empty()) {
          const Loop& hole = a.holes.front();
          return {Rect(hole.v[0].x, hole.v[0].y, hole.v[2].x + Coord(0, 2), hole.v[2].y), {}};
        }
        break;
      case 6:
        // Over the bottom side, sharing part of it the same way.
        if (rect) return {Rect(x0 + Coord(0, 1), y0, x1 + Coord(0, 2), y0 + Coord(1, 3)), {}};
        break;
      default: break;
    }
    return RandomRegion();
  }
  // Up to three rectangles, each apart from the others or touching one at a
  // corner, some with a hole.
  Set RandomSet() {
    Set s;
    const int n = Coord(1, 3);
    for (int k = 0; k < n; ++k) {
      Region r = RandomRegion();
      if (!s.empty() && rng() % 2) {
        // Put it corner to corner with the last one.
        const Loop& last = s.back().outline;
        const double dx = last.v[2].x - r.outline.v[0].x, dy = last.v[2].y - r.outline.v[0].y;
        for (P& p : r.outline.v) p = {p.x + dx, p.y + dy};
        for (Loop& hl : r.holes)
          for (P& p : hl.v) p = {p.x + dx, p.y + dy};
      }
      bool apart = true;
      for (const Region& e : s) apart = apart && RectsMeetAtMostAtAPoint(e.outline, r.outline);
      if (apart) s.push_back(r);
    }
    return s;
  }
  static bool RectsMeetAtMostAtAPoint(const Loop& a, const Loop& b) {
    const double ox = std::min(a.v[2].x, b.v[2].x) - std::max(a.v[0].x, b.v[0].x);
    const double oy = std::min(a.v[2].y, b.v[2].y) - std::max(a.v[0].y, b.v[0].y);
    return ox < 0 || oy < 0 || (ox == 0 && oy == 0);
  }
};

// Every other case far from the origin (placement::PlacementOfCase).
// KESSEL_PROPERTY_SEED and KESSEL_PROPERTY_COUNT run more cases and report
// each kind of failure once.
void CheckRandomCases(unsigned seed, int kind, int cases) {
  const PropertyRun run = GetPropertyRun(seed, cases);
  Generator g{std::mt19937(static_cast<unsigned>(run.seed))};
  placement::Placement at;
  RunCases(
      run, [&](int) { return at.Near(); },
      [&](int n) {
        Set a, b;
        if (kind == 0) {
          a = {{g.RandomLoop(), {}}};
          b = {g.Partner(a.front())};
          b.front().holes.clear();
        } else if (kind == 1) {
          a = {g.RandomRegion()};
          b = {g.Partner(a.front())};
        } else {
          a = g.RandomSet();
          const unsigned pick = g.rng() % 4;
          if (pick == 0 && !a.front().holes.empty())
            b = {{a.front().holes.front(), {}}};
          else if (pick == 1)
            b = {a.back()};
          else
            b = g.RandomSet();
        }
        at = placement::PlacementOfCase(run.seed, n, 10);
        SCOPED_TRACE("case " + std::to_string(n));
        for (int op = 0; op < 4; ++op) ExpectBoolean(kind, a, b, op, 24, static_cast<unsigned>(n), at);
      });
}

TEST(BooleanTouchingProperty, Polygons) { CheckRandomCases(20261301, 0, 600); }

TEST(BooleanTouchingProperty, PolygonsWithHoles) { CheckRandomCases(20261302, 1, 400); }

TEST(BooleanTouchingProperty, Sets) { CheckRandomCases(20261303, 2, 300); }

// Generated arc cases (WindingShapes_test.h), every operation in a random
// operand form at a random accuracy from the operands' GetEpsilon() to 1e-6
// of the coordinates, a quarter of them in millimetres. KESSEL_PROPERTY_SEED
// and KESSEL_PROPERTY_COUNT run more cases and shrink what fails.

// Discs tangent outside and inside, at vertices or between them, along an
// axis on whole numbers or in any direction.
TEST(BooleanTouchingProperty, TangentDiscs) { CheckArcCases({kTangent}, 20270201, 60, 48); }

// Arcs of one circle, cut the same way, shared the same way (discs,
// segments, sectors) or the opposite way (an annular sector outside).
TEST(BooleanTouchingProperty, SharedArcs) { CheckArcCases({kSharedArcs}, 20270202, 60, 48); }

// A disc or rounded rectangle with a disc hole against the hole itself, a
// disc inside it touching its rim, a disc across its rim, one over the hole
// and the outline, or the outline.
TEST(BooleanTouchingProperty, DiscsAndHoles) { CheckArcCases({kInHole}, 20270203, 60, 48); }

// An outline with a disc hole across its rim or touching it from inside,
// repaired into a notch (the repair checked against the reference first),
// against that disc, a disc across it, or a triangle at the notch.
TEST(BooleanTouchingProperty, NotchesThroughTheRepair) { CheckArcCases({kNotch}, 20270204, 60, 48); }

}  // namespace
}  // namespace geom
