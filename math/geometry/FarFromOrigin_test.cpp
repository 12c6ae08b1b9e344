// Small straight-edged shapes far from the origin: Booleans, clips and
// offsets at the operands' own GetEpsilon() must give the region they give
// near the origin. A crossing point formed from products of whole
// coordinates loses about as many digits as the coordinates are larger than
// the shapes, so these cases hold shapes of 1e-5 to 1e-2 near (1, 1),
// (1000, 1000) and (1e5, 1e5). The expected areas are exact (the operands'
// doubles, in exact rational arithmetic); no assertion report is allowed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {
namespace {

using Points = std::vector<Point>;

double Perimeter(const Polygon& p) { return p.GetPolyArc().GetLength().GetValue(); }

Unit EpsilonOf(const Polygon& a, const Polygon& b) { return std::max(a.GetEpsilon(), b.GetEpsilon()); }

std::string Reports(const AssertRecorder& rec) {
  std::string o;
  for (const std::string& c : rec.Conditions()) o += "\"" + c + "\" ";
  return o;
}

// Intersect, Unite, Subtract and SymmetricDifference of a and b at
// `accuracy` against the exact areas of the intersection, the union and
// a less b: within the accuracy times the operands' perimeters, the
// result's contours counter-clockwise, and no report.
struct Expected {
  double intersection, united, difference;
};
void ExpectBooleans(const Polygon& a, const Polygon& b, const Unit& accuracy, const Expected& e) {
  SCOPED_TRACE(testing::Message() << "accuracy " << accuracy.GetValue());
  const double tol = accuracy.GetValue() * (Perimeter(a) + Perimeter(b));
  AssertRecorder rec;
  const PolygonWithHolesCollection i = a.Intersect(b, accuracy), u = a.Unite(b, accuracy), d = a.Subtract(b, accuracy),
                                   x = a.SymmetricDifference(b, accuracy);
  EXPECT_NEAR(i.GetArea().GetValue(), e.intersection, tol);
  EXPECT_NEAR(u.GetArea().GetValue(), e.united, tol);
  EXPECT_NEAR(d.GetArea().GetValue(), e.difference, tol);
  EXPECT_NEAR(x.GetArea().GetValue(), e.united - e.intersection, tol);
  for (const PolygonWithHolesCollection* r : {&i, &u, &d, &x})
    for (const PolygonWithHoles& pwh : *r) EXPECT_GT(pwh.GetOutline().GetPolyArc().GetSignedArea().GetValue(), 0);
  EXPECT_EQ(rec.Count(), 0u) << Reports(rec);
}

// Two convex pentagons on a 0.001 grid that cross; the same shapes near
// (1, 1), (1000, 1000) and (1e5, 1e5) (each decimal the double meant).
TEST(FarFromOrigin, ConvexPentagonsOnAThousandthGrid) {
  struct Case {
    const char* name;
    Points a, b;
    Expected exact;
  };
  const Case cases[] = {
      {"near (1, 1)",
       {{1.002, 1.004}, {1.004, 1}, {1.005, 1}, {1.006, 1.005}, {1.002, 1.006}},
       {{1, 1.005}, {1.002, 1.002}, {1.003, 1.002}, {1.006, 1.004}, {1.004, 1.005}},
       {6.9755244755238648e-06, 1.9524475524475094e-05, 8.524475524475775e-06}},
      {"near (1000, 1000)",
       {{1000.002, 1000.004}, {1000.004, 1000}, {1000.005, 1000}, {1000.006, 1000.005}, {1000.002, 1000.006}},
       {{1000, 1000.005}, {1000.002, 1000.002}, {1000.003, 1000.002}, {1000.006, 1000.004}, {1000.004, 1000.005}},
       {6.9755244757423417e-06, 1.9524475524499793e-05, 8.5244755242373353e-06}},
      {"near (1e5, 1e5)",
       {{100000.002, 100000.004},
        {100000.004, 100000},
        {100000.005, 100000},
        {100000.006, 100000.005},
        {100000.002, 100000.006}},
       {{100000, 100000.005},
        {100000.002, 100000.002},
        {100000.003, 100000.002},
        {100000.006, 100000.004},
        {100000.004, 100000.005}},
       {6.9755245049773485e-06, 1.9524475544209755e-05, 8.524475493935023e-06}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Polygon a(c.a, true), b(c.b, true);
    ExpectBooleans(a, b, EpsilonOf(a, b), c.exact);
    ExpectBooleans(a, b, Unit(1e-7), c.exact);
  }
}

// A triangle whose side runs along part of a side of an 11-gon near (1, 1)
// (found by fuzzing; each decimal the double meant).
TEST(FarFromOrigin, ASideAlongPartOfTheOthers) {
  const Polygon a(Points{{1.015, 1.007}, {1.009, 1.005}, {1.007, 1}}, true);
  const Polygon b(Points{{1.005, 1.005},
                         {1.006, 1.004},
                         {1.0076956521739189, 1.0017391304347498},
                         {1.0075000000000001, 1.00125},
                         {1.0083035714285815, 1.000928571428533},
                         {1.009, 1},
                         {1.0086923443204769, 1.001538278397615},
                         {1.0109284766908853, 1.007128609323646},
                         {1.01, 1.0075000000000001},
                         {1.0083333333333397, 1.0033333333333014},
                         {1.006, 1.015}},
                  true);
  const Expected exact{4.3667603527275763e-06, 3.6115513373724596e-05, 8.6332396472711337e-06};
  ExpectBooleans(a, b, EpsilonOf(a, b), exact);
  ExpectBooleans(a, b, Unit(1e-12), exact);
}

// A star of n straight edges round (0, 0): vertex k at angle 2 pi k / n and
// a random radius from 1e-3 to 1.1e-2, on a 1e-7 grid. The grid points, as
// integers of 1e-7, so that the same star can be placed anywhere.
std::vector<std::pair<long, long>> StarGrid(std::mt19937_64& rng, int n) {
  std::uniform_real_distribution<double> radius(1e-3, 1.1e-2);
  std::vector<std::pair<long, long>> v;
  for (int k = 0; k < n; ++k) {
    const double t = 2 * M_PI * k / n, r = radius(rng);
    v.emplace_back(std::lround(r * std::cos(t) * 1e7), std::lround(r * std::sin(t) * 1e7));
  }
  return v;
}

// The star's vertices round the grid point nearest to (c, c).
Polygon PlaceStar(const std::vector<std::pair<long, long>>& grid, double c) {
  const double base = std::round(c * 1e7);
  Points pts;
  for (const auto& [i, j] : grid) pts.emplace_back((base + i) / 1e7, (base + j) / 1e7);
  return Polygon(pts, true);
}

double LargestRadius(const std::vector<std::pair<long, long>>& grid) {
  double r = 0;
  for (const auto& [i, j] : grid) r = std::max(r, std::hypot(double(i), double(j)) * 1e-7);
  return r;
}

const double kCentres[] = {1, 1000, 1e5};

std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

std::string CppOf(const Polygon& p) {
  std::string o = "{";
  for (const Point& v : p.GetVertices()) o += "{" + Num(v.m_X) + ", " + Num(v.m_Y) + "}, ";
  return o + "}";
}

// The star's two halves of its box (cut across x, or across y) clipped at
// `acc`: what is wrong with them (empty when nothing), the first thing
// found.
std::string HalvesProblem(const Polygon& star, bool across_x, double acc) {
  const PolygonWithHoles region(star, PolygonCollection());
  const Box box = star.GetBBox();
  const double xm = (box.GetMinX() + box.GetMaxX()) / 2, ym = (box.GetMinY() + box.GetMaxY()) / 2;
  const Box halves[2] = {across_x ? Box(box.GetMinX(), box.GetMinY(), xm, box.GetMaxY())
                                  : Box(box.GetMinX(), box.GetMinY(), box.GetMaxX(), ym),
                         across_x ? Box(xm, box.GetMinY(), box.GetMaxX(), box.GetMaxY())
                                  : Box(box.GetMinX(), ym, box.GetMaxX(), box.GetMaxY())};
  const double whole = star.GetArea().GetValue();
  AssertRecorder rec;
  double sum = 0;
  std::string problem;
  for (const Box& half : halves) {
    const PolygonWithHolesCollection part = region.ClipToBox(half, Unit(acc));
    const double area = part.GetArea().GetValue();
    sum += area;
    if (!part.empty()) {
      const Box got = part.GetBBox();
      if (got.GetMinX() < half.GetMinX() - 2 * acc || got.GetMaxX() > half.GetMaxX() + 2 * acc ||
          got.GetMinY() < half.GetMinY() - 2 * acc || got.GetMaxY() > half.GetMaxY() + 2 * acc)
        problem = "a half reaches out of its box (area " + Num(area) + " of " + Num(whole) + ")";
    }
  }
  if (problem.empty() && std::fabs(sum - whole) > 4 * acc * Perimeter(star))
    problem = "the halves hold " + Num(sum) + " of " + Num(whole);
  if (problem.empty() && rec.Count()) problem = "report " + Reports(rec);
  return problem;
}

// 40-vertex stars clipped to the two halves of their box (cut across x and
// across y) at their own epsilon and at 1e-8 and 1e-7: the halves add up to
// the star, and each lies in its half; nothing is reported. The count of
// stars that fail near each centre, and the first of them.
TEST(FarFromOrigin, StarClippedToTheHalvesOfItsBox) {
  for (const double c : kCentres) {
    std::mt19937_64 rng(77001);
    int failed = 0;
    std::string first;
    for (int s = 0; s < 60; ++s) {
      const Polygon star = PlaceStar(StarGrid(rng, 40), c);
      std::string problem;
      for (const double acc : {star.GetEpsilon().GetValue(), 1e-8, 1e-7}) {
        if (acc < star.GetEpsilon().GetValue()) continue;
        for (const bool across_x : {true, false}) {
          if (!problem.empty()) break;
          problem = HalvesProblem(star, across_x, acc);
          if (!problem.empty())
            problem = "star " + std::to_string(s) + " cut across " + (across_x ? "x" : "y") + " at accuracy " +
                      Num(acc) + ": " + problem + "\n  star " + CppOf(star);
        }
      }
      if (problem.empty()) continue;
      if (++failed == 1) first = problem;
    }
    EXPECT_EQ(failed, 0) << "of 60 stars near (" << c << ", " << c << "); the first: " << first;
  }
}

// 40-vertex stars grown by a tenth of their largest radius and shrunk by a
// twentieth (joint type 0) at their own epsilon: the area of the star at
// the origin, far from it, and no report. The count of stars that fail near
// each centre, and the first of them.
TEST(FarFromOrigin, StarOffsetsKeepTheirArea) {
  struct Home {
    std::vector<std::pair<long, long>> grid;
    double r, grown, shrunk;
  };
  std::vector<Home> stars;
  std::mt19937_64 rng(77002);
  for (int s = 0; s < 40; ++s) {
    Home h;
    h.grid = StarGrid(rng, 40);
    h.r = LargestRadius(h.grid);
    const Polygon home = PlaceStar(h.grid, 0);
    AssertRecorder rec;
    h.grown = home.OffsetOutward(Unit(h.r / 10), home.GetEpsilon(), true, false, 0, 0).GetArea().GetValue();
    h.shrunk = home.OffsetInward(Unit(h.r / 20), home.GetEpsilon(), true, 0, 0).GetArea().GetValue();
    ASSERT_EQ(rec.Count(), 0u) << Reports(rec);
    stars.push_back(h);
  }
  for (const double c : kCentres) {
    int failed = 0;
    std::string first;
    for (size_t s = 0; s < stars.size(); ++s) {
      const Home& h = stars[s];
      const Polygon star = PlaceStar(h.grid, c);
      const Unit acc = star.GetEpsilon();
      AssertRecorder rec;
      const PolygonWithHoles grown = star.OffsetOutward(Unit(h.r / 10), acc, true, false, 0, 0);
      const PolygonWithHolesCollection shrunk = star.OffsetInward(Unit(h.r / 20), acc, true, 0, 0);
      // The accuracy along the result's boundary (the star's own rounding to
      // these coordinates lies well within it).
      const double tol = 10 * acc.GetValue() * Perimeter(grown.GetOutline());
      std::string problem;
      if (std::fabs(grown.GetArea().GetValue() - h.grown) > tol)
        problem = "grown by " + Num(h.r / 10) + ": area " + Num(grown.GetArea().GetValue()) + ", at the origin " +
                  Num(h.grown);
      else if (std::fabs(shrunk.GetArea().GetValue() - h.shrunk) > tol)
        problem = "shrunk by " + Num(h.r / 20) + ": area " + Num(shrunk.GetArea().GetValue()) + ", at the origin " +
                  Num(h.shrunk);
      else if (rec.Count())
        problem = "report " + Reports(rec);
      if (problem.empty()) continue;
      if (++failed == 1) first = "star " + std::to_string(s) + ": " + problem + "\n  star " + CppOf(star);
    }
    EXPECT_EQ(failed, 0) << "of " << stars.size() << " stars near (" << c << ", " << c << "); the first: " << first;
  }
}

}  // namespace
}  // namespace geom
