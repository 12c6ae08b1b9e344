#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "containers/RangeAvlTree.h"
#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Line.h"
#include "math/geometry/PointSearch.h"
#include "math/geometry/Triangle.h"

namespace geom {
namespace {

void ExpectNear(const Point& a, const Point& b, double tol) {
  EXPECT_NEAR(a.m_X, b.m_X, tol);
  EXPECT_NEAR(a.m_Y, b.m_Y, tol);
}

// The counter-clockwise quarter of the unit circle from (1, 0) to (0, 1).
const Arc kQuarter(Segment(Point(1, 0), Point(0, 1)), k_CCW, Point(0, 0));
// The counter-clockwise upper half from (1, 0) to (-1, 0).
const Arc kHalf(Segment(Point(1, 0), Point(-1, 0)), -1.0);

TEST(ArcQueries, SpanTests) {
  struct Case {
    const char* name;
    Arc arc;
    Point p;
    double accuracy;
    bool expected;
  };
  const Arc full(Circumference(Point(0, 0), 1), k_Azimuth_0, k_CW);
  const Case cases[] = {
      {"full circle, anywhere", full, Point(-3, -7), 0, true},
      {"half, bulge side", kHalf, Point(0.3, 2), 0, true},
      {"half, other side", kHalf, Point(0.3, -2), 0, false},
      {"half, start ray", kHalf, Point(5, 0), 0, true},
      {"half, end ray", kHalf, Point(-5, 0), 0, true},
      // The quarter's centre is computed, so its rays hold up to rounding.
      {"quarter, start ray", kQuarter, Point(2, 0), 1e-12, true},
      {"quarter, end ray", kQuarter, Point(0, 3), 1e-12, true},
      {"quarter, behind the centre", kQuarter, Point(-2, 0), 0, false},
      {"quarter, centre", kQuarter, Point(0, 0), 0, true},
      {"quarter, centre, accuracy", kQuarter, Point(0, 0), 0.5, true},
      {"quarter, inside", kQuarter, Point(0.2, 0.3), 0, true},
      {"quarter, across the start ray", kQuarter, Point(2, -0.01), 0, false},
      {"quarter, across the start ray, accuracy", kQuarter, Point(2, -0.01), 0.0101, true},
      {"quarter, across, accuracy too small", kQuarter, Point(2, -0.01), 0.0099, false},
      {"reversed quarter", kQuarter.GetReversed(), Point(0.2, 0.3), 0, true},
      {"big clockwise three quarters", Arc(Segment(Point(1, 0), Point(0, 1)), k_CW, Point(0, 0)), Point(0.2, 0.3), 0,
       false},
      {"big clockwise three quarters, far side", Arc(Segment(Point(1, 0), Point(0, 1)), k_CW, Point(0, 0)),
       Point(-1, -1), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.arc.IsInSpan(c.p, c.accuracy), c.expected);
  }
  EXPECT_TRUE(full.IsAzimuthInside(k_Azimuth_270));
  EXPECT_TRUE(kQuarter.IsAzimuthInside(k_Azimuth_45));
  EXPECT_FALSE(kQuarter.IsAzimuthInside(k_Azimuth_180 + k_Degree_45));
}

TEST(ArcQueries, RatesAndParts) {
  EXPECT_EQ(kQuarter.GetRateOf(Point(1, 0), 0), 0.0);
  EXPECT_EQ(kQuarter.GetRateOf(Point(0, 1), 0), 1.0);
  EXPECT_NEAR(kQuarter.GetRateOf(kQuarter.GetMidPoint(), 0), 0.5, 1e-15);
  EXPECT_GT(kQuarter.GetRateOf(Point(-1, 0), 0), 1.0);  // beyond the end
  EXPECT_EQ(kQuarter.GetRateOf(Point(3, 0), 1e-9), 0.0);  // on the start ray
  EXPECT_NEAR(kQuarter.GetReversed().GetRateOf(Point(1, 0), 0), 1.0, 0);
  EXPECT_NEAR(kQuarter.GetRateAtAzimuth(Azimuth(k_Degrees, 67.5)), 0.75, 1e-15);
  ExpectNear(kQuarter.GetPointAtRate(0.5), kQuarter.GetMidPoint(), 0);
  ExpectNear(kQuarter.GetPointAtRate(1.0 / 3), Point(std::cos(k_Pi / 6), std::sin(k_Pi / 6)), 1e-15);
  // The middle half of the quarter, and the same piece reversed.
  const Arc part = kQuarter.GetPart(0.25, 0.75);
  ExpectNear(part.GetStart(), Point(std::cos(k_Pi / 8), std::sin(k_Pi / 8)), 1e-15);
  ExpectNear(part.GetEnd(), Point(std::sin(k_Pi / 8), std::cos(k_Pi / 8)), 1e-15);
  ExpectNear(part.GetCenter(), Point(0, 0), 1e-14);
  EXPECT_NEAR(part.GetAngle().GetDegrees(), 45, 1e-12);
  const Arc back = kQuarter.GetPart(0.75, 0.25);
  EXPECT_TRUE(back.IsEqualTo(part.GetReversed(), 1e-15));
  EXPECT_EQ(kQuarter.GetPart(0, 1), kQuarter);
  EXPECT_EQ(kQuarter.GetPart(1, 0), kQuarter.GetReversed());
  EXPECT_EQ(Arc(Point(0, 0), Point(4, 0)).GetPart(0.25, 0.5), Arc(Point(1, 0), Point(2, 0)));
  // Points along the arc sort from the start to the end.
  std::vector<Point> pts{Point(0, 1), kQuarter.GetMidPoint(), Point(1, 0)};
  std::sort(pts.begin(), pts.end(), ArcPointOrder(kQuarter));
  EXPECT_EQ(pts.front(), Point(1, 0));
  EXPECT_EQ(pts.back(), Point(0, 1));
}

TEST(ArcQueries, NearestPoint) {
  ExpectNear(kQuarter.GetNearestPointTo(Point(2, 2)), Point(std::sqrt(0.5), std::sqrt(0.5)), 1e-15);
  EXPECT_EQ(kQuarter.GetNearestPointTo(Point(-1, -3)), Point(1, 0));
  EXPECT_EQ(kQuarter.GetNearestPointTo(Point(-3, 0.5)), Point(0, 1));
  // Every arc point is nearest to the centre; the answer lies on the arc.
  const Point n = kQuarter.GetNearestPointTo(Point(0, 0));
  EXPECT_TRUE(kQuarter.IntersectsWith(n, 1e-15));
}

TEST(ArcQueries, IntersectionTable) {
  using Test = std::function<bool(const Arc&)>;
  struct Case {
    const char* name;
    Test test;
    bool expected;
  };
  const Case cases[] = {
      {"point on", [](const Arc& a) { return a.IntersectsWith(a.GetMidPoint(), 1e-15); }, true},
      {"end point", [](const Arc& a) { return a.IntersectsWith(Point(0, 1), 0); }, true},
      {"point inside", [](const Arc& a) { return a.IntersectsWith(Point(0.5, 0.5), 0); }, false},
      {"point near, accuracy", [](const Arc& a) { return a.IntersectsWith(Point(0.72, 0.72), 0.02); }, true},
      {"point on the complement", [](const Arc& a) { return a.IntersectsWith(Point(-1, 0), 0.1); }, false},
      {"segment crossing", [](const Arc& a) { return a.IntersectsWith(Segment(Point(0, 0), Point(2, 2)), 0); }, true},
      {"segment short", [](const Arc& a) { return a.IntersectsWith(Segment(Point(0, 0), Point(0.5, 0.5)), 0); }, false},
      {"segment through the complement",
       [](const Arc& a) { return a.IntersectsWith(Segment(Point(0, 0), Point(-2, -2)), 0); }, false},
      {"segment touching the end", [](const Arc& a) { return a.IntersectsWith(Segment(Point(0, 1), Point(-1, 1)), 0); },
       true},
      // The line y = 0.5 crosses the circle at -0.866 (off the arc) and +0.866 (on it).
      {"line, second crossing on", [](const Arc& a) { return a.IntersectsWith(Line(Point(-2, 0.5), Point(2, 0.5)), 0); },
       true},
      {"line, both crossings off",
       [](const Arc& a) { return a.IntersectsWith(Line(Point(-2, -0.5), Point(2, -0.5)), 0); }, false},
      {"arc crossing",
       [](const Arc& a) { return a.IntersectsWith(Arc(Segment(Point(0, 0), Point(2, 0)), -1.0).GetReversed(), 0); },
       false},
      {"arc crossing out",
       [](const Arc& a) { return a.IntersectsWith(Arc(Segment(Point(0.5, 0.2), Point(1.5, 1.2)), 0.1), 0); }, true},
      {"same circle, overlapping",
       [](const Arc& a) { return a.IntersectsWith(Arc(Segment(Point(0, 1), Point(-1, 0)), -(1 - std::sqrt(0.5))), 0); },
       true},
      {"same circle, apart",
       [](const Arc& a) { return a.IntersectsWith(Arc(Segment(Point(-1, 0), Point(0, -1)), -(1 - std::sqrt(0.5))), 0); },
       false},
      {"circumference crossing", [](const Arc& a) { return a.IntersectsWith(Circumference(Point(1, 1), 1), 0); }, true},
      {"circumference off the span",
       [](const Arc& a) { return a.IntersectsWith(Circumference(Point(-1, -1), 1), 0); }, false},
      {"circle holding the middle", [](const Arc& a) { return a.IntersectsWith(Circle(Point(1, 1), 0.5), 0); }, true},
      {"circle inside the arc's circle", [](const Arc& a) { return a.IntersectsWith(Circle(Point(0, 0), 0.5), 0); },
       false},
      {"circle off the span", [](const Arc& a) { return a.IntersectsWith(Circle(Point(-1, -1), 0.5), 0); }, false},
      {"box holding the arc", [](const Arc& a) { return a.IntersectsWith(Box(-1, -1, 2, 2), 0); }, true},
      {"box inside the circle", [](const Arc& a) { return a.IntersectsWith(Box(0.1, 0.1, 0.6, 0.6), 0); }, false},
      {"box across the middle", [](const Arc& a) { return a.IntersectsWith(Box(0.6, 0.6, 2, 2), 0); }, true},
      {"empty box", [](const Arc& a) { return a.IntersectsWith(Box(), 0); }, false},
      {"triangle across", [](const Arc& a) { return a.IntersectsWith(Triangle(Point(0, 0), Point(2, 0), Point(0, 2)), 0); },
       true},
      {"triangle inside",
       [](const Arc& a) { return a.IntersectsWith(Triangle(Point(0, 0), Point(0.5, 0), Point(0, 0.5)), 0); }, false},
      {"triangle holding",
       [](const Arc& a) { return a.IntersectsWith(Triangle(Point(-1, -1), Point(5, -1), Point(-1, 5)), 0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.test(kQuarter), c.expected);
    // The test does not depend on the arc's direction.
    EXPECT_EQ(c.test(kQuarter.GetReversed()), c.expected);
  }
}

// An arc that ends beside a segment, 6.7e-9 from it, and leaves it at a
// flat angle, so that its circle crosses the segment's line far beyond its
// end: the two meet within any accuracy above that distance, whichever is
// asked and as arcs or as a segment (a repaired notch's tip beside a
// triangle's corner in its mouth once read as apart, and the triangle then
// as holding the notched disc).
TEST(ArcQueries, EndBesideTheOtherAtAFlatAngle) {
  const Segment s(Point(1.5000000000000002, 9.4914347250096025), Point(2.6390401076608603, 10.524285762895159));
  const Arc arc(Segment(Point(2.6390400499233579, 10.52428570148011), Point(1.1471896697294275, 7.093941429182423)),
                Unit(-0.32521867578723862));
  // The same end beside a flat arc over the segment's chord.
  const Arc flat(s, Unit(-1e-12));
  const double gap = arc.GetDistanceTo(Arc(s), Unit(1)).GetValue();
  ASSERT_GT(gap, 5e-9);
  ASSERT_LT(gap, 8e-9);
  for (const auto& [accuracy, meets] : {std::pair(1.2269900793876685e-08, true), std::pair(4e-9, false)}) {
    SCOPED_TRACE(testing::Message() << "accuracy " << accuracy);
    EXPECT_EQ(arc.IntersectsWith(s, accuracy), meets);
    EXPECT_EQ(arc.IntersectsWith(Arc(s), accuracy), meets);
    EXPECT_EQ(Arc(s).IntersectsWith(arc, accuracy), meets);
    EXPECT_EQ(arc.GetReversed().IntersectsWith(s, accuracy), meets);
    EXPECT_EQ(arc.IntersectsWith(flat, accuracy), meets);
    EXPECT_EQ(flat.IntersectsWith(arc.GetReversed(), accuracy), meets);
  }
}

// Two curved arcs on circles of radius 10 whose centres lie 5e-5 apart: the
// circles cross at an angle of 5e-6, and one arc ends 0.1 short of that
// crossing, 5e-7 outside the other arc's circle and beside its span. Neither
// circle crossing lies on both arcs, so only the end shows that the two meet
// within any accuracy above 5e-7.
TEST(ArcQueries, ArcEndBesideAnotherArcAtAFlatAngle) {
  const Point c(3, 2);
  const Arc other(Circumference(c, 10), Azimuth(k_Radians, k_Pi / 3), Azimuth(k_Radians, 2 * k_Pi / 3), k_CCW);
  const Arc ending(Circumference(c + Vector(5e-5, 0), 10), Azimuth(k_Radians, k_Pi / 6),
                   Azimuth(k_Radians, k_Pi / 2 - 0.01), k_CCW);
  ASSERT_FALSE(ending.IsSegment(1e-6));
  ASSERT_FALSE(other.IsSegment(1e-6));
  const double gap = other.GetDistanceTo(ending.GetEnd(), Unit(1)).GetValue();
  ASSERT_GT(gap, 4.9e-7);
  ASSERT_LT(gap, 5.1e-7);
  // The circles cross 0.1 beyond the end and opposite it: off the ending arc.
  const auto crossings = other.GetCircumference().GetIntersectionsWith(ending.GetCircumference(), Unit(1e-6));
  ASSERT_TRUE(crossings.first.m_Success && crossings.second.m_Success);
  for (const auto* x : {&crossings.first, &crossings.second})
    EXPECT_GT(x->m_Value.GetStart().GetDistanceTo(ending.GetEnd(), Unit(1)).GetValue(), 0.09);
  for (const auto& [accuracy, meets] : {std::pair(1e-6, true), std::pair(2.5e-7, false)}) {
    SCOPED_TRACE(testing::Message() << "accuracy " << accuracy);
    EXPECT_EQ(ending.IntersectsWith(other, accuracy), meets);
    EXPECT_EQ(other.IntersectsWith(ending, accuracy), meets);
    EXPECT_EQ(ending.GetReversed().IntersectsWith(other, accuracy), meets);
    EXPECT_EQ(other.IntersectsWith(ending.GetReversed(), accuracy), meets);
  }
}

// Distances from an arc to a shape against the least distance from dense
// samples of the arc (the samples overestimate by at most the chord sagitta).
TEST(ArcQueries, DistancesAgainstDenseSampling) {
  std::mt19937_64 rng(29);
  std::uniform_real_distribution<double> u(-3, 3), az(0, 2 * k_Pi), rr(0.2, 2);
  const int n = 4000;
  int checked = 0;
  for (int i = 0; i < 40; ++i) {
    const Point center(u(rng), u(rng));
    const double r = rr(rng);
    const double a1 = az(rng), a2 = az(rng);
    const int dir = i % 2 ? k_CW : k_CCW;
    const Arc arc(Circumference(center, r), Azimuth(k_Radians, a1), Azimuth(k_Radians, a2), dir);
    double sweep = a2 - a1;
    if (dir == k_CCW && sweep < 0) sweep += 2 * k_Pi;
    if (dir == k_CW && sweep > 0) sweep -= 2 * k_Pi;
    std::vector<Point> samples;
    for (int k = 0; k <= n; ++k) {
      const double t = a1 + sweep * k / n;
      samples.emplace_back(center.m_X + r * std::cos(t), center.m_Y + r * std::sin(t));
    }
    const double slack = r * (1 - std::cos(std::fabs(sweep) / n)) + std::fabs(sweep) * r / n + 1e-12;
    const Point p(u(rng), u(rng)), q(u(rng), u(rng));
    const Segment s(p, q);
    const Line l(p, q);
    const Circle disk(q, rr(rng) * 0.3);
    const Box box(p.m_X, p.m_Y, p.m_X + 0.3, p.m_Y + 0.2);
    const Triangle tri(p, q, Point(p.m_X, q.m_Y));
    struct Shape {
      const char* name;
      std::function<Unit(Unit)> ours;
      std::function<double(const Point&)> to;
    };
    const Shape shapes[] = {
        {"point", [&](Unit b) { return arc.GetDistanceTo(p, b); },
         [&](const Point& x) { return x.GetDistanceTo(p, k_InfiniteUnit).GetValue(); }},
        {"segment", [&](Unit b) { return arc.GetDistanceTo(s, b); },
         [&](const Point& x) { return s.GetDistanceTo(x, k_InfiniteUnit).GetValue(); }},
        {"line", [&](Unit b) { return arc.GetDistanceTo(l, b); },
         [&](const Point& x) { return l.GetDistanceTo(x, k_InfiniteUnit).GetValue(); }},
        {"circle", [&](Unit b) { return arc.GetDistanceTo(disk, b); },
         [&](const Point& x) { return disk.GetDistanceTo(x, k_InfiniteUnit).GetValue(); }},
        {"circumference", [&](Unit b) { return arc.GetDistanceTo(disk.GetCircumference(), b); },
         [&](const Point& x) { return disk.GetCircumference().GetDistanceTo(x, k_InfiniteUnit).GetValue(); }},
        {"box", [&](Unit b) { return arc.GetDistanceTo(box, b); },
         [&](const Point& x) { return box.GetDistanceTo(x, k_InfiniteUnit).GetValue(); }},
        {"triangle", [&](Unit b) { return arc.GetDistanceTo(tri, b); },
         [&](const Point& x) { return tri.GetDistanceTo(x, k_InfiniteUnit).GetValue(); }},
    };
    for (const Shape& sh : shapes) {
      SCOPED_TRACE(testing::Message() << "case " << i << " " << sh.name);
      double best = INFINITY;
      for (const Point& x : samples) best = std::min(best, sh.to(x));
      // Shapes with area (disk, box, triangle) give 0 when they hold a sample.
      const double ours = sh.ours(k_InfiniteUnit).GetValue();
      EXPECT_LE(ours, best + 1e-12);
      EXPECT_GE(ours, best - slack);
      ++checked;
      // The bound rules: 0 at once, and a bound below the distance comes back.
      EXPECT_EQ(sh.ours(k_NullUnit), k_NullUnit);
      if (ours > 1e-9) {
        EXPECT_EQ(sh.ours(Unit(ours * 0.5)), Unit(ours * 0.5));
      }
    }
    // Arc against arc: sampled both ways through the other arc's point distances.
    const Arc other(Circumference(q, r * 0.5), Azimuth(k_Radians, a2), Azimuth(k_Radians, a1), dir);
    double best = INFINITY;
    for (const Point& x : samples) best = std::min(best, other.GetDistanceTo(x, k_InfiniteUnit).GetValue());
    const double ours = arc.GetDistanceTo(other, k_InfiniteUnit).GetValue();
    EXPECT_LE(ours, best + 1e-12);
    EXPECT_GE(ours, best - slack);
  }
  EXPECT_EQ(checked, 40 * 7);
}

TEST(ArcQueries, DistanceBoundRules) {
  EXPECT_EQ(kQuarter.GetDistanceTo(Point(3, 3), 0), Unit(0));
  EXPECT_EQ(kQuarter.GetDistanceTo(Point(3, 3), 1), Unit(1));
  EXPECT_EQ(kQuarter.GetDistanceTo(Segment(Point(3, 3), Point(4, 3)), 0.5), Unit(0.5));
  EXPECT_EQ(kQuarter.GetDistanceTo(Box(3, 3, 4, 4), 0.5), Unit(0.5));
  // Beyond the end the distance is to the end point, not to the circle.
  EXPECT_EQ(kQuarter.GetDistanceTo(Point(-3, 1), k_InfiniteUnit), Unit(3));
  EXPECT_EQ(kQuarter.GetDistanceTo(Point(2, 0), k_InfiniteUnit), Unit(1));
  EXPECT_NEAR(kQuarter.GetDistanceTo(Point(2, 2), k_InfiniteUnit).GetValue(), std::sqrt(8.0) - 1, 1e-15);
  const DistanceSegment ds = kQuarter.GetDistanceSegmentTo(Point(-3, 1), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(0, 1), Point(-3, 1)));
  EXPECT_EQ(kQuarter.GetDistanceSegmentTo(Point(5, 5), DistanceSegment(Unit(1))).GetLength(), Unit(1));
}

TEST(ArcQueries, NearestEndPointOverAnArcTree) {
  RangeAvlTree<Arc> tree;
  tree.Insert(kQuarter);
  tree.Insert(Arc(Segment(Point(0, 1), Point(-1, 0)), -(1 - std::sqrt(0.5))));
  tree.Insert(Arc(Point(5, 5), Point(6, 5)));
  // Near the shared end (0, 1).
  OptionalValue_T<Point> r = Point::FindNearestOnArcTree(Point(0.01, 1.02), tree, 0.1);
  ASSERT_TRUE(r.m_Success);
  EXPECT_EQ(r.m_Value, Point(0, 1));
  r = Point::FindNearestOnArcTree(Point(5.9, 5.05), tree, 0.2);
  ASSERT_TRUE(r.m_Success);
  EXPECT_EQ(r.m_Value, Point(6, 5));
  EXPECT_FALSE(Point::FindNearestOnArcTree(Point(3, 3), tree, 0.5).m_Success);
  // The bound is inclusive.
  EXPECT_TRUE(Point::FindNearestOnArcTree(Point(6, 5.5), tree, 0.5).m_Success);

  // Segments snap their ends onto those end points.
  const OptionalValue_T<Segment> s = Segment(Point(0.02, 0.99), Point(3, 3)).SnapToArcs(tree, 0.05);
  ASSERT_TRUE(s.m_Success);
  EXPECT_EQ(s.m_Value, Segment(Point(0, 1), Point(3, 3)));
  const Segment far(Point(3, 3), Point(4, 3));
  const OptionalValue_T<Segment> f = far.SnapToArcs(tree, 0.05);
  EXPECT_FALSE(f.m_Success);
  EXPECT_EQ(f.m_Value, far);
}

// A nearly straight arc's radius is huge (c^2 / 8h): measured through the
// centre, the rounding of the centre and of the radius swamped the distances
// of points near the arc (the point 2e-9 above the middle of a unit chord
// arcing 1e-9 below it came out at distance 0). Points are placed at known
// distances along the arc's normals, worked out in long double from the
// chord's frame, near the origin and far from it.
TEST(ArcQueries, NearlyStraightArcsMeasurePointsNearThem) {
  const Arc seen(Segment(Point(0, 0), Point(1, 0)), -1e-09);
  EXPECT_NEAR(seen.GetDistanceTo(Point(0.5, 1e-09), k_InfiniteUnit).GetValue(), 2e-9, 1e-24);
  const Point places[] = {Point(0, 0), Point(1000, 1000), Point(1e5, 1e5)};
  const Vector chords[] = {Vector(1, 0), Vector(0.6, -0.8), Vector(-30, 70)};
  const double heights[] = {1e-12, 1e-10, 1e-9, 1e-8, 1e-6, 1e-4, 1e-2, 0.1};
  for (const Point& at : places) {
    for (const Vector& v : chords) {
      const Point s = at + Vector(0.25, -0.125);
      const Point e = s + v;
      using L = long double;
      const L dx = static_cast<L>(e.m_X) - s.m_X, dy = static_cast<L>(e.m_Y) - s.m_Y;
      const L c = std::sqrt(dx * dx + dy * dy);
      const L ux = dx / c, uy = dy / c;
      const L mx = (static_cast<L>(s.m_X) + e.m_X) / 2, my = (static_cast<L>(s.m_Y) + e.m_Y) / 2;
      // Rounding the placed point to doubles moves it by a rounding of its
      // coordinates.
      const double tol = 4e-16 * (1 + std::fabs(at.m_X) + std::fabs(at.m_Y) + std::fabs(v.m_X) + std::fabs(v.m_Y));
      for (const double rel : heights) {
        for (const double sign : {-1.0, 1.0}) {
          const double h = sign * rel * static_cast<double>(c);
          const Arc arc(Segment(s, e), h);
          const L a = std::fabs(static_cast<L>(h));
          const L r = (a + c * c / (4 * a)) / 2;
          for (const double xr : {0.0, -0.3, 0.45}) {
            // The arc's point at x along the chord from its midpoint, and its
            // unit normal pointing away from the centre, in the chord's frame
            // (y along the chord turned counter-clockwise, the arc's middle at
            // (0, h)).
            const L x = xr * c;
            const L root = std::sqrt(r * r - x * x);
            const L y = h - sign * (x * x / (r + root));
            const L nx = x / r, ny = sign * root / r;
            auto world = [&](L lx, L ly) {
              return Point(static_cast<double>(mx + lx * ux - ly * uy), static_cast<double>(my + lx * uy + ly * ux));
            };
            const Point on = world(x, y);
            for (const double off : {0.5, -0.5, 2.0, -2.0}) {
              const L delta = off * (a < 1e-6L * c ? a : 1e-6L * c);
              const Point p = world(x + delta * nx, y + delta * ny);
              SCOPED_TRACE(testing::Message() << "at " << at.m_X << " chord " << v.m_X << ", " << v.m_Y << " height "
                                              << h << " x " << xr << " off " << off);
              const double want = static_cast<double>(std::fabs(delta));
              EXPECT_NEAR(arc.GetDistanceTo(p, k_InfiniteUnit).GetValue(), want, tol);
              const DistanceSegment ds = arc.GetDistanceSegmentTo(p, DistanceSegment(k_InfiniteUnit));
              EXPECT_NEAR(ds.GetLength().GetValue(), want, tol);
              ExpectNear(ds.GetSegment().GetStart(), on, tol);
              ExpectNear(ds.GetSegment().GetEnd(), p, 0);
              ExpectNear(arc.GetNearestPointTo(p), on, tol);
              // (Within an accuracy above the height the arc is its chord.)
              if (want > 4 * tol && static_cast<L>(want + tol) < a) {
                EXPECT_TRUE(arc.IntersectsWith(p, Unit(want + tol)));
                EXPECT_FALSE(arc.IntersectsWith(p, Unit(want - 2 * tol)));
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace geom
