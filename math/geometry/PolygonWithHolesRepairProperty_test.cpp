// The repair of self-crossing shapes against an independent reference
// (WindingReference_test.h): the region a contour encloses is where its
// winding number is not 0; a polygon with holes covers its outline's region
// less its holes' regions; a set covers the union of its elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/Circumference.h"
#include "math/geometry/PolygonWithHolesCollection.h"
#include "math/geometry/WindingShapes_test.h"

namespace geom {
namespace {

using namespace winding_reference;

const Unit kAcc = 1e-9;

double GridPerimeter(const Contour& c) {
  double l = 0;
  for (size_t i = 0; i < c.size(); ++i)
    l += std::hypot(c[(i + 1) % c.size()].x - c[i].x, c[(i + 1) % c.size()].y - c[i].y);
  return l;
}

// The repaired set against the reference: the same area, every element a
// counter-clockwise outline with counter-clockwise holes, all of straight
// edges, and at sample points off every edge exactly one element holds a
// point of the region and none a point outside it (no two elements overlap).
// The elements are read back through the reference's own winding count,
// taken back from where they were placed (`at`); far from home, repaired at
// accuracy `acc`, they may lie the accuracy off the reference's edges.
void ExpectRegion(const std::vector<Shape>& set, const PolygonWithHolesCollection& r, int samples, unsigned seed,
                  const placement::Placement& at = {}, const Unit& acc = kAcc) {
  SCOPED_TRACE(Describe(set) + " placed " + at.Describe());
  const double grid_acc = at.IsHome() ? 0 : acc.GetValue() / at.step;
  double perimeter = 0;
  for (const Shape& s : set) {
    perimeter += GridPerimeter(s.outline);
    for (const Contour& h : s.holes) perimeter += GridPerimeter(h);
  }
  EXPECT_NEAR(placement::BackArea(r.GetArea().GetValue(), at), ReferenceArea(set), 1e-6 + 20 * grid_acc * perimeter);
  std::vector<Shape> got;
  for (const PolygonWithHoles& e : r) {
    EXPECT_GT(e.GetOutline().GetPolyArc().GetSignedArea().GetValue(), 0);
    EXPECT_EQ(e.GetOutline().GetArcEdgeCount(), 0);
    for (const Polygon& h : e.GetHoles()) {
      EXPECT_GT(h.GetPolyArc().GetSignedArea().GetValue(), 0);
      EXPECT_EQ(h.GetArcEdgeCount(), 0);
    }
    got.push_back(placement::BackShape(e, at));
  }
  ExpectSampledRegion(
      set, got, [&](double x, double y) { return InSet(set, x, y); }, samples, seed, std::max(1e-6, 20 * grid_acc));
}

// The three ways into the repair: a polygon, a polygon with holes, a set;
// placed `at`, at kAcc at home and at the set's own epsilon far from it
// (the accuracy used in `acc`).
PolygonWithHolesCollection Repair(const std::vector<Shape>& set, const placement::Placement& at, Unit& acc) {
  std::vector<PolygonWithHoles> elements;
  Unit epsilon;
  for (const Shape& s : set) {
    elements.push_back(ToPwh(s, false, at));
    epsilon = std::max(epsilon, elements.back().GetEpsilon());
  }
  acc = placement::AccuracyFor(at, kAcc, epsilon);
  if (set.size() == 1 && set.front().holes.empty())
    return Raw(set.front().outline, false, at).MakePolygonsWithHoles(acc, false, false);
  if (set.size() == 1) return elements.front().MakePolygonsWithHoles(acc);
  return PolygonWithHolesCollection(elements).MakePolygonsWithHoles(acc);
}
PolygonWithHolesCollection Repair(const std::vector<Shape>& set) {
  Unit acc;
  return Repair(set, {}, acc);
}

TEST(PolygonWithHolesRepairProperty, FoundCasesCoverTheNonZeroRegion) {
  struct Case {
    const char* name;
    std::vector<Shape> set;
  };
  const Case cases[] = {
      {"a triangle run round twice: the two coinciding loops count once",
       {{{{0, 9}, {0, 0}, {9, 0}, {0, 9}, {0, 0}, {9, 0}}, {}}}},
      {"a clockwise loop inside a clockwise loop",
       {{{{15, 0}, {0, 3}, {0, 0}, {15, 15}, {3, 0}, {0, 15}}, {}}}},
      {"a set of two self-crossing elements: the union finds every hole's owner",
       {{{{15, 15}, {13, 10}, {0, 5}, {1, 5}}, {}},
        {{{4, 13}, {14, 12}, {5, 5}, {11, 10}, {0, 0}, {15, 15}, {3, 10}, {14, 10}}, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder rec;
    const PolygonWithHolesCollection r = Repair(c.set);
    EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
    ExpectRegion(c.set, r, 400, 7);
  }
  // The reference itself on the cases above.
  EXPECT_NEAR(ReferenceArea(cases[0].set), 40.5, 1e-9);
}

// Arc edges take the same way: circles of radius 1 and a half-disc, run
// twice, clockwise or touching, against their areas.
TEST(PolygonWithHolesRepairProperty, ArcContoursCountEachRegionOnce) {
  const double pi = std::acos(-1.0);
  const Circumference unit(Point(0, 0), 1);
  const PolyArc once(unit, k_CCW, Azimuth(k_Degrees, 0));
  const std::vector<Arc> circle = once.GetEdges();
  std::vector<Arc> twice = circle;
  twice.insert(twice.end(), circle.begin(), circle.end());
  std::vector<Arc> half_disc{Arc(Point(-1, 0), Point(1, 0)), Arc(Point(1, 0), Point(0, 1), Point(-1, 0))};
  std::vector<Arc> half_twice = half_disc;
  half_twice.insert(half_twice.end(), half_disc.begin(), half_disc.end());
  // Two circles touching at (1, 0), the second run clockwise: both discs.
  const PolyArc shifted(Circumference(Point(2, 0), 1), k_CW, Azimuth(k_Degrees, 180));
  std::vector<Arc> opposed = circle;
  for (const Arc& a : shifted.GetEdges()) opposed.push_back(a);
  struct Case {
    const char* name;
    std::vector<Arc> edges;
    double area;
    size_t elements;
  };
  const Case cases[] = {
      {"a circle run twice", twice, pi, 1},
      {"a circle run clockwise", once.GetReversed().GetEdges(), pi, 1},
      {"a half-disc run twice", half_twice, pi / 2, 1},
      {"two touching circles, one run clockwise", opposed, 2 * pi, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder rec;
    const PolygonWithHolesCollection r = Polygon(PolyArc(k_Closed, c.edges), false).MakePolygonsWithHoles(kAcc, false, false);
    EXPECT_TRUE(rec.Conditions().empty());
    EXPECT_NEAR(r.GetArea().GetValue(), c.area, 1e-9);
    EXPECT_EQ(r.size(), c.elements);
    EXPECT_EQ(r.GetHoleCount(), 0);
  }
}

// Contours of 4 to 10 vertices on the grid 0..`side`, most of them crossing
// themselves; on a small grid many run along themselves or pass a point
// several times.
Contour RandomContour(std::mt19937& rng, int side) {
  std::uniform_int_distribution<int> count(4, 10), coord(0, side);
  for (;;) {
    Contour c(static_cast<size_t>(count(rng)));
    for (P& p : c) p = {static_cast<double>(coord(rng)), static_cast<double>(coord(rng))};
    bool repeated = false;
    for (size_t i = 0; i < c.size(); ++i) {
      const P& a = c[i];
      const P& b = c[(i + 1) % c.size()];
      repeated = repeated || (a.x == b.x && a.y == b.y);
    }
    if (!repeated) return c;
  }
}

// Seeded cases of one kind: `elements` shapes (2 or 3 when more than one),
// each with up to `max_holes` holes (at least one for a single shape with
// holes), half of them on the grid 0..15 and half on 0..4. Stops at the
// first failing case, which the trace shows. Every other case is placed far
// from the origin (placement::PlacementOfCase). KESSEL_PROPERTY_SEED and
// KESSEL_PROPERTY_COUNT run more cases and report each kind of failure once.
void CheckRandomShapes(unsigned seed, int cases, int elements, int max_holes) {
  const PropertyRun run = GetPropertyRun(seed, cases);
  std::mt19937 rng(static_cast<unsigned>(run.seed));
  placement::Placement at;
  RunCases(
      run, [&](int) { return at.Near(); },
      [&](int n) {
        const int side = n % 2 ? 4 : 15;
        std::vector<Shape> set(static_cast<size_t>(elements == 1 ? 1 : 2 + static_cast<int>(rng() % 2)));
        for (Shape& s : set) {
          s.outline = RandomContour(rng, side);
          const int holes = max_holes ? static_cast<int>(rng() % static_cast<unsigned>(max_holes + 1)) : 0;
          for (int h = 0; h < holes; ++h) s.holes.push_back(RandomContour(rng, side));
        }
        if (elements == 1 && max_holes && set.front().holes.empty())
          set.front().holes.push_back(RandomContour(rng, side));
        at = placement::PlacementOfCase(run.seed, n, side);
        SCOPED_TRACE("case " + std::to_string(n));
        AssertRecorder rec;
        Unit acc;
        const PolygonWithHolesCollection r = Repair(set, at, acc);
        EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
        ExpectRegion(set, r, 24, static_cast<unsigned>(n), at, acc);
      });
}

TEST(PolygonWithHolesRepairProperty, RandomPolygons) { CheckRandomShapes(20261216, 2000, 1, 0); }

TEST(PolygonWithHolesRepairProperty, RandomPolygonsWithHoles) { CheckRandomShapes(20261217, 500, 1, 2); }

TEST(PolygonWithHolesRepairProperty, RandomSets) { CheckRandomShapes(20261218, 250, 3, 1); }

}  // namespace
}  // namespace geom
