// The four Boolean operations of polygons and of polygons with holes against
// an independent reference (WindingReference_test.h): an operand covers the
// points its outline winds round (winding number not 0) and none of its holes
// does; the result of an operation covers exactly the points where the
// operation's predicate holds on the two operands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/PolygonWithHolesCollection.h"
#include "math/geometry/WindingShapes_test.h"

namespace geom {
namespace {

using namespace winding_reference;

const Unit kAcc = 1e-9;

// Polygons (no holes) go through the polygon operations, others through
// those of polygons with holes.
PolygonWithHolesCollection Run(const Shape& a, const Shape& b, int op) {
  if (a.holes.empty() && b.holes.empty()) {
    const Polygon pa = Raw(a.outline, true), pb = Raw(b.outline, true);
    switch (op) {
      case 0: return pa.Unite(pb, kAcc);
      case 1: return pa.Intersect(pb, kAcc);
      case 2: return pa.SymmetricDifference(pb, kAcc);
      default: return pa.Subtract(pb, kAcc);
    }
  }
  const PolygonWithHoles pa = ToPwh(a, true), pb = ToPwh(b, true);
  switch (op) {
    case 0: return pa.Unite(pb, kAcc);
    case 1: return pa.Intersect(pb, kAcc);
    case 2: return pa.SymmetricDifference(pb, kAcc);
    default: return pa.Difference(pb, kAcc);
  }
}

// The result of op on a and b against the reference: the same area, and at
// sample points off every edge exactly one element holds a point the
// predicate keeps and none holds any other; no assertion report comes.
void ExpectBoolean(const Shape& a, const Shape& b, int op, int samples, unsigned seed) {
  SCOPED_TRACE(std::string(kOpNames[op]) + " of " + Describe(a) + " and " + Describe(b));
  AssertRecorder rec;
  const PolygonWithHolesCollection r = Run(a, b, op);
  EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
  const std::vector<Shape> both{a, b};
  const double expected =
      ReferenceAreaWhere(both, [op](const std::vector<char>& in) { return Keeps(op, in[0] != 0, in[1] != 0); });
  EXPECT_NEAR(r.GetArea().GetValue(), expected, 1e-6);
  std::vector<Shape> got;
  for (const PolygonWithHoles& e : r) got.push_back(ShapeOf(e));
  ExpectSampledRegion(
      both, got, [&](double x, double y) { return Keeps(op, InShape(a, x, y), InShape(b, x, y)); }, samples, seed);
}

TEST(BooleanWindingProperty, FoundCases) {
  struct Case {
    const char* name;
    Shape a, b;
  };
  const Case cases[] = {
      {"two simple polygons whose symmetric difference lost half its area",
       {{{2, 12}, {1, 12}, {5, 0}, {14, 5}, {5.58824, 11.4706}, {13, 9}, {9, 12}, {4.9, 12}, {1, 15},
         {2.82609, 12.3913}, {4, 12}, {3.1, 12}, {8, 5}, {4, 10}},
        {}},
       {{{9, 6}, {3, 11}, {12, 0}, {11, 7}, {11, 3}}, {}}},
      // A vertex of one operand on an edge of the other, both edges meeting
      // it at about 6 degrees: the boundaries stay within the accuracy of
      // each other for about 1e-8 on either side, the mutual split makes a
      // short common piece of each edge pair, and the pieces' ends come in
      // different orders along the two boundaries. The walks run into a dead
      // end and the boundary of the symmetric difference by winding numbers
      // does not link up; its two differences do.
      {"a vertex on an edge at a shallow angle", {{{9, 7}, {4, 14}, {12, 15}, {10, 3}, {1, 14}}, {}},
       {{{8, 5}, {2, 13}, {0, 15}, {11, 7}}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int op = 0; op < 4; ++op) ExpectBoolean(c.a, c.b, op, 400, 7);
  }
}

// Contours of 4 to 14 vertices on the grid 0..side; with `simple`, only
// those that neither cross nor touch themselves (checked by the reference's
// own segment test).
bool SegmentsMeet(const P& a, const P& b, const P& c, const P& d) {
  auto cross = [](const P& o, const P& p, const P& q) { return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x); };
  auto on = [](const P& o, const P& p, const P& q) {
    return std::min(o.x, p.x) <= q.x && q.x <= std::max(o.x, p.x) && std::min(o.y, p.y) <= q.y &&
           q.y <= std::max(o.y, p.y);
  };
  const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  return (d1 == 0 && on(c, d, a)) || (d2 == 0 && on(c, d, b)) || (d3 == 0 && on(a, b, c)) || (d4 == 0 && on(a, b, d));
}

bool IsSimple(const Contour& c) {
  const size_t n = c.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      const bool adjacent = j == i + 1 || (i == 0 && j == n - 1);
      const P &a = c[i], &b = c[(i + 1) % n], &p = c[j], &q = c[(j + 1) % n];
      if (adjacent) {
        // Neighbours share one end; they must not fold back along each other.
        const P& shared = j == i + 1 ? b : a;
        const P& far_i = j == i + 1 ? a : b;
        const P& far_j = j == i + 1 ? q : p;
        const double cr = (far_i.x - shared.x) * (far_j.y - shared.y) - (far_i.y - shared.y) * (far_j.x - shared.x);
        const double dot = (far_i.x - shared.x) * (far_j.x - shared.x) + (far_i.y - shared.y) * (far_j.y - shared.y);
        if (cr == 0 && dot > 0) return false;
        continue;
      }
      if (SegmentsMeet(a, b, p, q)) return false;
    }
  }
  return true;
}

// A simple contour of 4 to 8 vertices on the grid 0..side.
Contour RandomContour(std::mt19937& rng, int side) {
  std::uniform_int_distribution<int> coord(0, side);
  for (;;) {
    Contour c(static_cast<size_t>(4 + rng() % 5));
    for (P& p : c) p = {static_cast<double>(coord(rng)), static_cast<double>(coord(rng))};
    bool bad = false;
    for (size_t i = 0; i < c.size(); ++i) {
      const P& a = c[i];
      const P& b = c[(i + 1) % c.size()];
      bad = bad || (a.x == b.x && a.y == b.y);
    }
    if (!bad && IsSimple(c)) return c;
  }
}

// A simple contour inside `outline` that meets neither it nor any of
// `others`, if one turns up within a few tries.
bool RandomHole(std::mt19937& rng, int side, const Contour& outline, const std::vector<Contour>& others, Contour& hole) {
  auto meets = [](const Contour& c, const Contour& d) {
    for (size_t i = 0; i < c.size(); ++i)
      for (size_t j = 0; j < d.size(); ++j)
        if (SegmentsMeet(c[i], c[(i + 1) % c.size()], d[j], d[(j + 1) % d.size()])) return true;
    return false;
  };
  for (int attempt = 0; attempt < 50; ++attempt) {
    hole = RandomContour(rng, side);
    if (meets(hole, outline) || Winding(outline, hole[0].x, hole[0].y) == 0) continue;
    bool apart = true;
    for (const Contour& o : others)
      apart = apart && !meets(hole, o) && Winding(o, hole[0].x, hole[0].y) == 0 && Winding(hole, o[0].x, o[0].y) == 0;
    if (apart) return true;
  }
  return false;
}

// Seeded pairs of one kind, every operation on each; stops at the first
// failing pair, which the trace shows. Holes lie inside their outline, apart
// from each other. (Operands that cross themselves are no valid operands:
// repair them first, see docs/geometry.md.)
void CheckRandomPairs(unsigned seed, int pairs, int max_holes) {
  std::mt19937 rng(seed);
  for (int n = 0; n < pairs; ++n) {
    const int side = n % 2 ? 6 : 15;
    Shape s[2];
    for (Shape& x : s) {
      x.outline = RandomContour(rng, side);
      const int holes = max_holes ? static_cast<int>(rng() % static_cast<unsigned>(max_holes + 1)) : 0;
      for (int h = 0; h < holes; ++h) {
        Contour c;
        if (RandomHole(rng, side, x.outline, x.holes, c)) x.holes.push_back(c);
      }
    }
    SCOPED_TRACE("pair " + std::to_string(n));
    for (int op = 0; op < 4; ++op) ExpectBoolean(s[0], s[1], op, 24, static_cast<unsigned>(n));
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(BooleanWindingProperty, SimplePolygons) { CheckRandomPairs(20261220, 1000, 0); }

TEST(BooleanWindingProperty, SimplePolygonsWithHoles) { CheckRandomPairs(20261222, 400, 2); }

}  // namespace
}  // namespace geom
