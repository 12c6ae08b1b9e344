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
// those of polygons with holes; the operands placed `at`, at kAcc at home
// and at their own epsilon far from it (the accuracy used in `acc`).
PolygonWithHolesCollection Run(const Shape& a, const Shape& b, int op, const placement::Placement& at, Unit& acc) {
  if (a.holes.empty() && b.holes.empty()) {
    const Polygon pa = Raw(a.outline, true, at), pb = Raw(b.outline, true, at);
    acc = placement::AccuracyFor(at, kAcc, std::max(pa.GetEpsilon(), pb.GetEpsilon()));
    switch (op) {
      case 0: return pa.Unite(pb, acc);
      case 1: return pa.Intersect(pb, acc);
      case 2: return pa.SymmetricDifference(pb, acc);
      default: return pa.Subtract(pb, acc);
    }
  }
  const PolygonWithHoles pa = ToPwh(a, true, at), pb = ToPwh(b, true, at);
  acc = placement::AccuracyFor(at, kAcc, std::max(pa.GetEpsilon(), pb.GetEpsilon()));
  switch (op) {
    case 0: return pa.Unite(pb, acc);
    case 1: return pa.Intersect(pb, acc);
    case 2: return pa.SymmetricDifference(pb, acc);
    default: return pa.Difference(pb, acc);
  }
}

double GridPerimeter(const Contour& c) {
  double l = 0;
  for (size_t i = 0; i < c.size(); ++i)
    l += std::hypot(c[(i + 1) % c.size()].x - c[i].x, c[(i + 1) % c.size()].y - c[i].y);
  return l;
}
double GridPerimeter(const Shape& s) {
  double l = GridPerimeter(s.outline);
  for (const Contour& h : s.holes) l += GridPerimeter(h);
  return l;
}

// The result of op on a and b against the reference: the same area, and at
// sample points off every edge exactly one element holds a point the
// predicate keeps and none holds any other; no assertion report comes. Far
// from home the result may lie the accuracy off the reference's edges: the
// area within 20 accuracies times the perimeters, the points farther than
// 20 accuracies from the edges.
void ExpectBoolean(const Shape& a, const Shape& b, int op, int samples, unsigned seed,
                   const placement::Placement& at = {}) {
  SCOPED_TRACE(std::string(kOpNames[op]) + " of " + Describe(a) + " and " + Describe(b) + ", placed " + at.Describe());
  AssertRecorder rec;
  Unit acc;
  const PolygonWithHolesCollection r = Run(a, b, op, at, acc);
  EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
  const std::vector<Shape> both{a, b};
  const double expected =
      ReferenceAreaWhere(both, [op](const std::vector<char>& in) { return Keeps(op, in[0] != 0, in[1] != 0); });
  const double grid_acc = at.IsHome() ? 0 : acc.GetValue() / at.step;
  EXPECT_NEAR(placement::BackArea(r.GetArea().GetValue(), at), expected,
              1e-6 + 20 * grid_acc * (GridPerimeter(a) + GridPerimeter(b)));
  std::vector<Shape> got;
  for (const PolygonWithHoles& e : r) got.push_back(placement::BackShape(e, at));
  ExpectSampledRegion(
      both, got, [&](double x, double y) { return Keeps(op, InShape(a, x, y), InShape(b, x, y)); }, samples, seed,
      std::max(1e-6, 20 * grid_acc));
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
// repair them first, see docs/geometry.md.) Every other pair is placed far
// from the origin (placement::PlacementOfCase). KESSEL_PROPERTY_SEED and
// KESSEL_PROPERTY_COUNT run more pairs and report each kind of failure once.
void CheckRandomPairs(unsigned seed, int pairs, int max_holes) {
  const PropertyRun run = GetPropertyRun(seed, pairs);
  std::mt19937 rng(static_cast<unsigned>(run.seed));
  placement::Placement at;
  RunCases(
      run, [&](int) { return at.Near(); },
      [&](int n) {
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
        at = placement::PlacementOfCase(run.seed, n, side);
        SCOPED_TRACE("pair " + std::to_string(n));
        for (int op = 0; op < 4; ++op) ExpectBoolean(s[0], s[1], op, 24, static_cast<unsigned>(n), at);
      });
}

TEST(BooleanWindingProperty, SimplePolygons) { CheckRandomPairs(20261220, 1000, 0); }

TEST(BooleanWindingProperty, SimplePolygonsWithHoles) { CheckRandomPairs(20261222, 400, 2); }

// The reference's arcs against closed forms: discs of any number of arcs
// either way round, a lens and its union, a ring, a rounded rectangle, a
// circular segment and an annular sector; and a library disc read back.
TEST(BooleanWindingProperty, TheArcReferenceMeetsClosedForms) {
  const double pi = kRefPi, r = 3;
  for (int n = 1; n <= 8; ++n) {
    for (const double phase : {0.0, 0.3, pi / 2, 2.0, 4.0}) {
      SCOPED_TRACE(testing::Message() << n << " arcs from " << phase);
      LoopRecipe disc{LoopRecipe::kDisc, {7, 7, r, phase}, n};
      const ArcContour c = *BuildLoop(disc, 1);
      EXPECT_NEAR(ReferenceArea(ArcSet{{c, {}}}), pi * r * r, 1e-12);
      EXPECT_NEAR(Perimeter(c), 2 * pi * r, 1e-12);
      EXPECT_EQ(Winding(c, 7, 7), 1);
      EXPECT_EQ(Winding(c, 7, 9.9), 1);
      EXPECT_EQ(Winding(c, 10.1, 7), 0);
      EXPECT_NEAR(DistanceToEdges(c, 7, 11), 1, 1e-12);
      ArcContour back = c;  // the same disc run clockwise
      std::reverse(back.v.begin(), back.v.end());
      std::rotate(back.v.begin(), back.v.end() - 1, back.v.end());
      std::reverse(back.bend.begin(), back.bend.end());
      for (Bend& k : back.bend) k.ccw = false;
      EXPECT_EQ(Winding(back, 7, 7), -1);
      EXPECT_NEAR(ReferenceArea(ArcSet{{back, {}}}), pi * r * r, 1e-12);
      // Read back from the library's polygon.
      EXPECT_NEAR(ReferenceArea(CurvedSetOf(arc_reference::ToSet(ArcSet{{c, {}}}))), pi * r * r, 1e-12);
    }
  }
  const ArcSet two{{*BuildLoop({LoopRecipe::kDisc, {0, 0, 1, 0.2}, 3}, 1), {}},
                   {*BuildLoop({LoopRecipe::kDisc, {1, 0, 1, 0}, 1}, 1), {}}};
  const double lens = 2 * pi / 3 - std::sqrt(3.0) / 2;
  EXPECT_NEAR(ReferenceAreaWhere(two, [](const std::vector<char>& in) { return in[0] && in[1]; }), lens, 1e-12);
  EXPECT_NEAR(ReferenceArea(two), 2 * pi - lens, 1e-12);
  const ArcSet ring{
      {*BuildLoop({LoopRecipe::kDisc, {5, 5, 4, 0.1}, 4}, 1), {*BuildLoop({LoopRecipe::kDisc, {5, 5, 2, 1}, 2}, 1)}}};
  EXPECT_NEAR(ReferenceArea(ring), 12 * pi, 1e-12);
  EXPECT_FALSE(InShape(ring[0], 5, 5));
  EXPECT_TRUE(InShape(ring[0], 5, 8));
  const ArcContour rounded = *BuildLoop({LoopRecipe::kRoundRect, {1, 2, 7, 5, 1.25}}, 1);
  EXPECT_NEAR(ReferenceArea(ArcSet{{rounded, {}}}), 18 - (4 - pi) * 1.25 * 1.25, 1e-12);
  // Arcs 1 and 2 of a circle in 6: a third of the circle.
  const ArcContour segment = *BuildLoop({LoopRecipe::kSegment, {2, 3, 2, 0.5}, 6, 1, 3}, 1);
  EXPECT_NEAR(ReferenceArea(ArcSet{{segment, {}}}), 2 * (2 * pi / 3 - std::sin(2 * pi / 3)), 1e-12);
  const ArcContour annulus = *BuildLoop({LoopRecipe::kAnnulus, {2, 3, 2, 0.5, 3}, 6, 4, 7}, 1);
  EXPECT_NEAR(ReferenceArea(ArcSet{{annulus, {}}}), (9 - 4) / 2.0 * pi, 1e-12);
  // A hole touching its outline from inside, the outline's circle off by
  // roundings (as read back from a result): the ring between them.
  const ArcSet crescent{{{{{1.7016147011925495, 1.2422540771612982}},
                          {{true, {5.0000000000000018, 4.9999999999999973}, 4.9999999999999991, true}}},
                         {{{{3.3854255165455509, 1.9727900187682881}}, {{true, {6, 5}, 4, true}}}}}};
  EXPECT_NEAR(ReferenceArea(crescent), 9 * pi, 1e-12);
  // Millimetres.
  const ArcContour small = *BuildLoop({LoopRecipe::kDisc, {7, 7, r, 1}, 5}, 1e-3);
  EXPECT_NEAR(ReferenceArea(ArcSet{{small, {}}}), pi * r * r * 1e-6, 1e-18);
}

// Shapes with arcs (WindingShapes_test.h): every operation, in a random
// operand form, at a random accuracy from the operands' GetEpsilon() to 1e-6
// of the coordinates, a quarter of them in millimetres (coordinates near
// 7e-3), against the reference's exact arcs. KESSEL_PROPERTY_SEED and
// KESSEL_PROPERTY_COUNT run more cases and shrink what fails.

// Two discs whose circles cross: n equal arcs each (a whole circle for n 1)
// from a random first vertex, or two half circles over whole-number
// diameters.
TEST(BooleanWindingProperty, CrossingDiscs) { CheckArcCases({kCrossing}, 20270101, 60, 48); }

// One circle cut at different points in the two operands: other arc counts
// and first vertices, whole-number diameters in other directions, a segment
// or sector of it, a notched copy.
TEST(BooleanWindingProperty, TheSameCircleSplitElsewhere) { CheckArcCases({kSameCircle}, 20270102, 60, 48); }

// Arcs meeting straight sides: rounded rectangles crossing each other,
// lying along each other's sides and corner arcs, discs round a corner.
TEST(BooleanWindingProperty, RoundedRectangles) { CheckArcCases({kRoundRects}, 20270103, 60, 48); }

// Sets of two or three discs, rounded rectangles and discs with holes,
// apart, touching, nested in a hole, or united by the repair where they
// overlap.
TEST(BooleanWindingProperty, SetsWithArcs) { CheckArcCases({kArcSets}, 20270104, 40, 48); }

}  // namespace
}  // namespace geom
