#include "math/geometry/Circumference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "math/geometry/Arc.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Triangle.h"

namespace geom {
namespace {

void ExpectNear(const Point& a, const Point& b, double tol) {
  EXPECT_NEAR(a.m_X, b.m_X, tol);
  EXPECT_NEAR(a.m_Y, b.m_Y, tol);
}

const Circumference kUnit(Point(0, 0), 1);

TEST(Circumference, PointCircleAndMeasures) {
  const Circumference p(Point(2, 3), 0);
  EXPECT_TRUE(p.IsPoint(0));
  EXPECT_EQ(p.GetNearestPointTo(Point(9, 9)), Point(2, 3));
  EXPECT_EQ(p.DiscretizeByAngle(k_CCW, k_Azimuth_0, true, k_Degree_90), std::vector<Point>{Point(2, 3)});
  EXPECT_EQ(p.GetDiameter(1), Segment(Point(2, 3)));
  EXPECT_EQ(kUnit.GetNearestPointTo(Point(0, 0)), Point(1, 0));
  EXPECT_EQ(Circumference(Point(1, 1), 2).GetDiameter(3), Segment(Point(1, 3), Point(1, -1)));
  AssertRecorder rec;
  EXPECT_EQ(Circumference(Point(1, 1), 2).GetDiameter(4), Segment());
  EXPECT_TRUE(rec.Has("!\"This should never happen!\""));
  EXPECT_EQ(Circumference(Segment(Point(0, 0), Point(2, 0))), Circumference(Point(1, 0), 1));
  EXPECT_EQ(Circumference(Point(1, 1), 2).GetBBox(), Box(-1, -1, 3, 3));
  EXPECT_EQ(kUnit.GetSignedDistanceTo(Point(0, 0.5)), Unit(-0.5));
  EXPECT_EQ(kUnit.GetPointAt(k_Azimuth_90), Point(0, 1));
  EXPECT_EQ(kUnit.GetAzimuthOf(Point(0, 0)), k_Azimuth_0);
}

TEST(Circumference, TestsOwnABandOfTheAccuracy) {
  // The point (0, 0.5) lies 0.5 from the line and inside the disk.
  EXPECT_FALSE(kUnit.IntersectsWith(Point(0, 0.5), 0.4));
  EXPECT_TRUE(kUnit.IntersectsWith(Point(0, 0.5), 0.5));
  EXPECT_TRUE(kUnit.GetCircle().IsPointInside(Point(0, 0.5), 0));
  struct Case {
    const char* name;
    bool expected;
    bool actual;
  };
  const Triangle inner(Point(-0.2, -0.2), Point(0.2, -0.2), Point(0, 0.2));
  const Case cases[] = {
      {"segment across", true, kUnit.IntersectsWith(Segment(Point(0, 0), Point(2, 0)), 0)},
      {"segment inside", false, kUnit.IntersectsWith(Segment(Point(-0.5, 0), Point(0.5, 0)), 0)},
      {"segment tangent", true, kUnit.IntersectsWith(Segment(Point(-2, 1), Point(2, 1)), 0)},
      {"segment passing", false, kUnit.IntersectsWith(Segment(Point(-2, 1.1), Point(2, 1.1)), 0)},
      {"segment passing, accuracy", true, kUnit.IntersectsWith(Segment(Point(-2, 1.1), Point(2, 1.1)), 0.1)},
      {"line", true, kUnit.IntersectsWith(Line(Point(0, 0.9), Point(1, 0.9)), 0)},
      {"line far", false, kUnit.IntersectsWith(Line(Point(0, 2), Point(1, 2)), 0.5)},
      {"box inside", false, kUnit.IntersectsWith(Box(-0.5, -0.5, 0.5, 0.5), 0)},
      {"box across", true, kUnit.IntersectsWith(Box(0.5, -0.5, 2, 0.5), 0)},
      // A box is a region: one holding the circle meets it.
      {"box around", true, kUnit.IntersectsWith(Box(-2, -2, 2, 2), 0)},
      {"triangle inside", false, kUnit.IntersectsWith(inner, 0)},
      {"triangle across", true, kUnit.IntersectsWith(Triangle(Point(0, 0), Point(3, 0), Point(0, 3)), 0)},
      {"circle nested", false, kUnit.IntersectsWith(Circumference(Point(0.1, 0), 0.5), 0)},
      {"circle crossing", true, kUnit.IntersectsWith(Circumference(Point(1, 0), 1), 0)},
      {"disk inside", true, kUnit.IntersectsWith(Circle(Point(0, 0), 2), 0)},
      {"disk nested in", false, kUnit.IntersectsWith(Circle(Point(0, 0), 0.5), 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }
  EXPECT_EQ(kUnit.GetRelationTo(Box(-0.5, -0.5, 0.5, 0.5), 0), k_NoIntersection);
  EXPECT_EQ(kUnit.GetRelationTo(Box(-2, -2, 2, 2), 0), k_ThisInsideOther);
  EXPECT_FALSE(kUnit.IntersectsWith(Box(-0.6, -0.6, 0.6, 0.6), 0));
  EXPECT_EQ(kUnit.GetRelationTo(inner, 0), k_NoIntersection);
}

TEST(Circumference, CrossingsWithLinesAndSegments) {
  auto x = kUnit.GetIntersectionsWith(Line(Point(-5, 0), Point(5, 0)), 0);
  ASSERT_TRUE(x.first.m_Success && x.second.m_Success);
  EXPECT_EQ(x.first.m_Value, Point(-1, 0));  // along the line's direction
  EXPECT_EQ(x.second.m_Value, Point(1, 0));
  x = kUnit.GetIntersectionsWith(Line(Point(-5, 1), Point(5, 1)), 0);
  EXPECT_TRUE(x.first.m_Success);
  EXPECT_FALSE(x.second.m_Success);
  // Of a segment only the crossings on it remain; a lone one comes first.
  x = kUnit.GetIntersectionsWith(Segment(Point(0, 0), Point(5, 0)), 0);
  ASSERT_TRUE(x.first.m_Success);
  EXPECT_EQ(x.first.m_Value, Point(1, 0));
  EXPECT_FALSE(x.second.m_Success);
  EXPECT_FALSE(kUnit.GetIntersectionsWith(Segment(Point(0, 0), Point(0.5, 0)), 0).first.m_Success);
}

// A segment whose start lies on the circle by its signed distance, while the
// crossing computed from its line lands a rounding past that start: the two
// still meet there, as IntersectsWith says, and the distance between them is
// 0 without a report (a hole touching the contour built so far, in a join).
TEST(Circumference, ASegmentStartingOnTheCircleMeetsItThere) {
  const Circumference c(Point(1.302118557828027, 5.1263769310968694), Unit(4.433115203020348));
  const Point on(-0.42687345176287361, 1.044331238797362);
  const Segment s(on, Point(-0.49739973205379223, 1.044331238797362));
  AssertRecorder asserts;
  ASSERT_TRUE(c.IntersectsWith(s, 0));
  const auto x = c.GetIntersectionsWith(s, 0);
  ASSERT_TRUE(x.first.m_Success);
  EXPECT_FALSE(x.second.m_Success);
  EXPECT_EQ(x.first.m_Value, on);
  const DistanceSegment d = c.GetDistanceSegmentTo(s, DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(d.GetLength(), k_NullUnit);
  EXPECT_EQ(d.GetSegment().GetStart(), on);
  EXPECT_EQ(asserts.Conditions(), std::vector<std::string>());
}

// A segment meets the circle the same way whichever way it runs. The point
// `on` lies on the circle by its signed distance while its square misses the
// point test by a rounding, so an end there is settled by the signed
// distance alone; both ends of a segment must be taken alike, and the
// crossing and distance queries must agree with the test.
TEST(Circumference, ASegmentMeetsTheCircleAlikeInBothDirections) {
  const Circumference c(Point(1.302118557828027, 5.1263769310968694), Unit(4.433115203020348));
  const Point on(-0.42687345176287361, 1.044331238797362);
  ASSERT_EQ(c.GetSignedDistanceTo(on), k_NullUnit);
  ASSERT_FALSE(c.IntersectsWith(on, 0));  // else the cases below show nothing
  const Point inside = on + (c.GetCenter() - on) * 0.25;
  const Point outside(-0.49739973205379223, 1.044331238797362);
  ASSERT_GT(c.GetSignedDistanceTo(outside), k_NullUnit);
  struct Case {
    const char* name;
    Circumference circle;
    Segment segment;
    double accuracy;
    bool meets;
    OptionalValue_T<Point> at;  // the one meeting point, when it is known exactly
  };
  const Case cases[] = {
      {"on, to outside", c, Segment(on, outside), 0, true, on},
      {"on, to inside", c, Segment(on, inside), 0, true, on},
      {"on, to inside, accuracy", c, Segment(on, inside), 1e-6, true, {}},
      {"both on", kUnit, Segment(Point(1, 0), Point(0, 1)), 0, true, {}},
      {"tangent", kUnit, Segment(Point(-2, 1), Point(2, 1)), 0, true, Point(0, 1)},
      {"tangent, ending there", kUnit, Segment(Point(-2, 1), Point(0, 1)), 0, true, Point(0, 1)},
      {"just inside", kUnit, Segment(Point(0, 0), Point(0, 1 - 1e-9)), 0, false, {}},
      {"just inside, accuracy", kUnit, Segment(Point(0, 0), Point(0, 1 - 1e-9)), 1e-8, true, {}},
      {"just outside", kUnit, Segment(Point(0, 1 + 1e-9), Point(0, 2)), 0, false, {}},
      {"just outside, accuracy", kUnit, Segment(Point(0, 1 + 1e-9), Point(0, 2)), 1e-8, true, {}},
      {"within the accuracy inside", kUnit, Segment(Point(0, 0), Point(0, 0.95)), 0.1, true, {}},
      {"beyond the accuracy inside", kUnit, Segment(Point(0, 0), Point(0, 0.95)), 0.01, false, {}},
  };
  AssertRecorder asserts;
  for (const Case& k : cases) {
    for (const Segment& s : {k.segment, k.segment.GetReversed()}) {
      SCOPED_TRACE(std::string(k.name) + (s == k.segment ? "" : ", reversed"));
      const Unit a(k.accuracy);
      EXPECT_EQ(k.circle.IntersectsWith(s, a), k.meets);
      const auto x = k.circle.GetIntersectionsWith(s, a);
      EXPECT_EQ(x.first.m_Success, k.meets);
      if (k.at.m_Success) {
        EXPECT_EQ(x.first.m_Value, k.at.m_Value);
        EXPECT_FALSE(x.second.m_Success);
      }
      if (k.accuracy != 0) continue;
      // The distances measure exactly: 0 exactly when the test holds.
      EXPECT_EQ(k.circle.GetDistanceTo(s, k_InfiniteUnit) == k_NullUnit, k.meets);
      const DistanceSegment d = k.circle.GetDistanceSegmentTo(s, DistanceSegment(k_InfiniteUnit));
      EXPECT_EQ(d.GetLength() == k_NullUnit, k.meets);
      if (k.at.m_Success && k.meets) {
        EXPECT_EQ(d.GetSegment().GetStart(), k.at.m_Value);
      }
    }
  }
  EXPECT_EQ(asserts.Conditions(), std::vector<std::string>());
}

// A segment far shorter than the circle's radius, near the top of a big
// circle near the origin (a side of a point's box, grown by the accuracy
// 2.8e-15, around a vertex on the circle): it is no point, and it meets the
// circle (and its disc) near the top, without a report. Taken with its ends
// moved into the circle's frame, its ends came a rounding of that frame
// apart, not a line's two points.
TEST(Circumference, ASegmentShorterThanTheRoundingOfTheCirclesFrameMeetsItWhereItCrosses) {
  const Circumference c(Point(0.0070134460444785142, -0.018286898546310357), Unit(0.026540128982716241));
  const Segment s(Point(0.0070134460444813088, 0.0082532304364030928),
                  Point(0.0070134460444813088, 0.008253230436408682));
  const double top = 0.008253230436405884;  // the centre's y + the radius
  AssertRecorder asserts;
  for (const Segment& t : {s, s.GetReversed()}) {
    SCOPED_TRACE(t == s ? "forward" : "reversed");
    ASSERT_TRUE(c.IntersectsWith(t, 0));
    const auto x = c.GetIntersectionsWith(t, 0);
    ASSERT_TRUE(x.first.m_Success);
    EXPECT_FALSE(x.second.m_Success);
    EXPECT_EQ(x.first.m_Value.m_X, s.GetStart().m_X);
    EXPECT_NEAR(x.first.m_Value.m_Y, top, 1e-17);
    const OptionalValue_T<Segment> in = c.GetCircle().IntersectWithSegment(t, k_NullUnit);
    ASSERT_TRUE(in.m_Success);
    const Point lower = t.GetStart().m_Y < t.GetEnd().m_Y ? t.GetStart() : t.GetEnd();
    EXPECT_EQ(in.m_Value.GetLength() > k_NullUnit, true);
    for (const Point& p : {in.m_Value.GetStart(), in.m_Value.GetEnd()}) {
      EXPECT_EQ(p.m_X, s.GetStart().m_X);
      EXPECT_GE(p.m_Y, lower.m_Y);
      EXPECT_LE(p.m_Y, top + 1e-17);
    }
  }
  EXPECT_EQ(asserts.Conditions(), std::vector<std::string>());
}

// A circle of radius 1e-3 near (1e5, 1e5) and chords that nearly touch it:
// taken from the segment's line in whole coordinates the crossings carry the
// rounding of the line's offset (some 6e-11 off); found in the circle's own
// frame each lies within 2e-11 of both the circle and the segment's line,
// for the circle's crossings and the disk's piece alike, either way along.
TEST(Circumference, CrossingsOfASmallCircleFarOutWithANearTangentChordLieOnBoth) {
  using LD = long double;
  std::mt19937_64 rng(81);
  std::uniform_real_distribution<double> u(0, 1);
  const double r = 1e-3;
  double worst_circle = 0, worst_line = 0;
  AssertRecorder asserts;
  for (int k = 0; k < 200; ++k) {
    const Point c(1e5 + u(rng), 1e5 + u(rng));
    // The chord's line passes 0.9 to 0.9999 r from the centre; the segment
    // reaches past the circle on both sides.
    const double phi = u(rng) * 2 * k_Pi, gap = r * (1 - std::pow(10.0, -1 - 3 * u(rng)));
    const double nx = std::cos(phi), ny = std::sin(phi), half = 1.5 * r;
    const Point foot(c.m_X + gap * nx, c.m_Y + gap * ny);
    const Segment s(Point(foot.m_X - half * ny, foot.m_Y + half * nx), Point(foot.m_X + half * ny, foot.m_Y - half * nx));
    const LD ax = s.GetStart().m_X, ay = s.GetStart().m_Y;
    const LD dx = LD(s.GetEnd().m_X) - ax, dy = LD(s.GetEnd().m_Y) - ay, len = std::sqrt(dx * dx + dy * dy);
    const auto check = [&](const Point& p) {
      const LD px = LD(p.m_X) - c.m_X, py = LD(p.m_Y) - c.m_Y;
      worst_circle = std::max(worst_circle, double(std::fabs(std::sqrt(px * px + py * py) - r)));
      worst_line = std::max(worst_line, double(std::fabs((LD(p.m_X) - ax) * dy - (LD(p.m_Y) - ay) * dx) / len));
    };
    for (const Segment& t : {s, s.GetReversed()}) {
      const auto x = Circumference(c, r).GetIntersectionsWith(t, k_NullUnit);
      ASSERT_TRUE(x.first.m_Success && x.second.m_Success);
      check(x.first.m_Value);
      check(x.second.m_Value);
      const OptionalValue_T<Segment> in = Circle(c, r).IntersectWithSegment(t, k_NullUnit);
      ASSERT_TRUE(in.m_Success);
      check(in.m_Value.GetStart());
      check(in.m_Value.GetEnd());
    }
  }
  EXPECT_LT(worst_circle, 2e-11);
  EXPECT_LT(worst_line, 2e-11);
  EXPECT_EQ(asserts.Conditions(), std::vector<std::string>());
}

// A crossing of the segment's line is kept only within the accuracy of the
// segment. Here both crossings of the line y = 0.995 (x = +-0.0999) lie
// farther than 0.01 past the ends, while the end (0.05, 0.995) lies 0.004
// inside the circle: the one meeting point is that end, in both directions.
TEST(Circumference, ACrossingPastTheSegmentsEndBeyondTheAccuracyIsNotKept) {
  const Segment s(Point(-0.02, 0.995), Point(0.05, 0.995));
  const Unit a(0.01);
  AssertRecorder asserts;
  for (const Segment& t : {s, s.GetReversed()}) {
    SCOPED_TRACE(t == s ? "forward" : "reversed");
    ASSERT_TRUE(kUnit.IntersectsWith(t, a));
    const auto x = kUnit.GetIntersectionsWith(t, a);
    ASSERT_TRUE(x.first.m_Success);
    EXPECT_EQ(x.first.m_Value, Point(0.05, 0.995));
    EXPECT_FALSE(x.second.m_Success);
  }
  EXPECT_EQ(asserts.Conditions(), std::vector<std::string>());
}

TEST(Circumference, CrossingsOfTwoCircles) {
  // Equal circles: one full-circle arc.
  auto x = kUnit.GetIntersectionsWith(Circumference(Point(0, 0), 1), 0);
  ASSERT_TRUE(x.first.m_Success);
  EXPECT_TRUE(x.first.m_Value.IsFullCircle());
  EXPECT_FALSE(x.second.m_Success);
  // Touching from outside: one point arc.
  x = kUnit.GetIntersectionsWith(Circumference(Point(2, 0), 1), 0);
  ASSERT_TRUE(x.first.m_Success);
  EXPECT_TRUE(x.first.m_Value.IsPoint(0));
  ExpectNear(x.first.m_Value.GetStart(), Point(1, 0), 1e-15);
  EXPECT_FALSE(x.second.m_Success);
  // Crossing.
  x = kUnit.GetIntersectionsWith(Circumference(Point(1, 0), 1), 0);
  ASSERT_TRUE(x.first.m_Success && x.second.m_Success);
  ExpectNear(x.first.m_Value.GetStart(), Point(0.5, std::sqrt(0.75)), 1e-15);
  ExpectNear(x.second.m_Value.GetStart(), Point(0.5, -std::sqrt(0.75)), 1e-15);
  // Concentric, different radii: none.
  EXPECT_FALSE(kUnit.GetIntersectionsWith(Circumference(Point(0, 0), 2), 0).first.m_Success);
}

// The common chord of r 3 at the origin and r 5 at (4, 0) passes through the
// first centre, where the point common to both disks falls: the crossings
// (0, 3) and (0, -3) are still found, whichever circle asks.
TEST(Circumference, CrossingsWhenTheCommonChordPassesTheCentre) {
  const Circumference a(Point(0, 0), 3), b(Point(4, 0), 5);
  for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, a}}) {
    const auto x = p.GetIntersectionsWith(q, 0);
    ASSERT_TRUE(x.first.m_Success && x.second.m_Success);
    const Point u = x.first.m_Value.GetStart(), v = x.second.m_Value.GetStart();
    EXPECT_NEAR(u.m_X, 0, 1e-15);
    EXPECT_NEAR(v.m_X, 0, 1e-15);
    EXPECT_NEAR(std::fabs(u.m_Y), 3, 1e-15);
    EXPECT_NEAR(u.m_Y, -v.m_Y, 1e-15);
  }
  EXPECT_TRUE(Arc(Segment(Point(3, 0), Point(-3, 0)), -3.0).IntersectsWith(b, 0));
}

// Two crossing circles give their crossings in one order whichever is the
// larger: with f the point of both disks on the line of centres, the first
// lies left of the way from the asking circle's centre to f. The table holds
// the larger circle asking with its radius squared past the sum of the
// squared centre distance and the other radius squared (f beyond the other
// centre), the smaller one asking with f behind its own centre, equal radii
// and slanted lines of centres, each pair asked both ways.
TEST(Circumference, CrossingsOfTwoCirclesComeInTheAskingCirclesOrder) {
  struct Case {
    const char* name;
    Point c;
    double r;
    Point co;
    double ro;
  };
  const Case cases[] = {
      {"large past the small centre", Point(0, 0), 5, Point(3, 0), 3},
      {"large before the small centre", Point(0, 0), 5, Point(6, 0), 3},
      {"large past the small centre, slanted", Point(1, -2), 4, Point(2.5, 1), 2},
      {"large past the small centre, slanted down", Point(-3, 7), 9, Point(-5, 3), 5},
      {"equal radii", Point(0, 0), 2, Point(1, 1.5), 2},
      {"nearly equal radii", Point(10, 20), 2.5, Point(7.5, 21), 2.25},
      {"far from the origin", Point(1e4 + 0.5, -1e4), 0.75, Point(1e4 + 0.125, -1e4 - 0.5), 0.375},
  };
  using LD = long double;
  AssertRecorder asserts;
  for (const Case& t : cases) {
    for (const bool large_asks : {true, false}) {
      SCOPED_TRACE(std::string(t.name) + (large_asks ? ", the larger asking" : ", the smaller asking"));
      const Point c = large_asks ? t.c : t.co, co = large_asks ? t.co : t.c;
      const double r = large_asks ? t.r : t.ro, ro = large_asks ? t.ro : t.r;
      // f = c + v x / D, h = sqrt(r^2 - x^2); the first crossing is f plus
      // (f - c) turned a quarter counter-clockwise to length h.
      const LD vx = LD(co.m_X) - c.m_X, vy = LD(co.m_Y) - c.m_Y;
      const LD D = std::sqrt(vx * vx + vy * vy);
      const LD x = (D * D + LD(r) * r - LD(ro) * ro) / (2 * D);
      ASSERT_NE(x, 0);
      const LD h = std::sqrt(LD(r) * r - x * x);
      const LD fx = c.m_X + vx * x / D, fy = c.m_Y + vy * x / D;
      const LD nx = -vy * h / x, ny = vx * h / x;  // (f - c) turned, to length h
      const LD k = h / std::sqrt(nx * nx + ny * ny);
      const Point first(double(fx + nx * k), double(fy + ny * k));
      const Point second(double(fx - nx * k), double(fy - ny * k));
      const auto got = Circumference(c, r).GetIntersectionsWith(Circumference(co, ro), k_NullUnit);
      ASSERT_TRUE(got.first.m_Success && got.second.m_Success);
      ExpectNear(got.first.m_Value.GetStart(), first, 1e-12 * (1 + std::fabs(c.m_X)));
      ExpectNear(got.second.m_Value.GetStart(), second, 1e-12 * (1 + std::fabs(c.m_X)));
    }
  }
  EXPECT_EQ(asserts.Conditions(), std::vector<std::string>());
}

TEST(Circumference, Distances) {
  const Circumference far(Point(3, 0), 1);
  EXPECT_EQ(kUnit.GetDistanceTo(far, 5), Unit(1));
  EXPECT_EQ(kUnit.GetDistanceTo(far, 0.5), Unit(0.5));
  DistanceSegment ds = kUnit.GetDistanceSegmentTo(far, DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(1, 0), Point(2, 0)));
  const Circumference big(Point(0, 0), 5), small(Point(1, 0), 1);
  EXPECT_EQ(big.GetDistanceTo(small, k_InfiniteUnit), Unit(3));
  ds = big.GetDistanceSegmentTo(small, DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(5, 0), Point(2, 0)));
  EXPECT_EQ(kUnit.GetDistanceTo(Point(0, 0.25), k_InfiniteUnit), Unit(0.75));
  EXPECT_EQ(kUnit.GetDistanceTo(Segment(Point(-0.5, 0), Point(0.5, 0)), k_InfiniteUnit), Unit(0.5));
  EXPECT_EQ(kUnit.GetDistanceTo(Segment(Point(2, -1), Point(2, 1)), k_InfiniteUnit), Unit(1));
  EXPECT_EQ(kUnit.GetDistanceTo(Line(Point(0, 3), Point(1, 3)), k_InfiniteUnit), Unit(2));
  EXPECT_EQ(kUnit.GetDistanceTo(Box(2, -1, 3, 1), k_InfiniteUnit), Unit(1));
  EXPECT_NEAR(kUnit.GetDistanceTo(Box(-0.5, -0.5, 0.5, 0.5), k_InfiniteUnit).GetValue(), 1 - std::sqrt(0.5), 1e-15);
  EXPECT_EQ(kUnit.GetDistanceTo(Circle(Point(4, 0), 1), k_InfiniteUnit), Unit(2));
  ds = kUnit.GetDistanceSegmentTo(Point(3, 0), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(1, 0), Point(3, 0)));
  ds = kUnit.GetDistanceSegmentTo(Segment(Point(-0.5, 0.25), Point(0.5, 0.25)), DistanceSegment(k_InfiniteUnit));
  EXPECT_NEAR(ds.GetLength().GetValue(), 1 - std::hypot(0.5, 0.25), 1e-15);
  // A bound of 0 comes back at once.
  EXPECT_EQ(kUnit.GetDistanceTo(far, 0), Unit(0));
}

TEST(Circumference, TangentCircles) {
  const OptionalValue_T<Point> c = ComputeTangentCircle_G(kUnit, true, Line(Point(-5, -2), Point(5, -2)), false, 1, 0.5);
  ASSERT_TRUE(c.m_Success);
  // Outside the unit circle (centre distance 1.5) and 0.5 left of (above) y = -2.
  EXPECT_NEAR(c.m_Value.m_Y, -1.5, 1e-15);
  EXPECT_NEAR(std::hypot(c.m_Value.m_X, c.m_Value.m_Y), 1.5, 1e-15);
  EXPECT_FALSE(ComputeTangentCircle_G(kUnit, false, Line(Point(-5, -2), Point(5, -2)), false, 1, 2).m_Success);
  const OptionalValue_T<Point> d =
      ComputeTangentCircle_G(Circumference(Point(0, 0), 1), 1, Circumference(Point(4, 0), 1), 1, 1.5, 0);
  ASSERT_TRUE(d.m_Success);
  EXPECT_NEAR(d.m_Value.m_X, 2, 1e-15);
  EXPECT_GT(d.m_Value.m_Y, 0);  // left of the line of centres
  const OptionalValue_T<Point> e =
      ComputeTangentCircle_G(Circumference(Point(0, 0), 1), 1, Circumference(Point(4, 0), 1), 1, 1.5, 1);
  EXPECT_LT(e.m_Value.m_Y, 0);
  EXPECT_EQ(kUnit.GetTangentCircle(k_Azimuth_0, 0.5, 1), Circumference(Point(1.5, 0), 0.5));
}

// Circles that touch from inside only within the accuracy (one a rounding
// inside the other) meet once, where they come nearest, whichever is asked;
// the disks' common point lies inside the smaller disk and gave two
// "crossings" far off both circles.
TEST(Circumference, CirclesTouchingFromInsideWithinTheAccuracyMeetOnce) {
  struct Case {
    Circumference big, small;
    double accuracy;
  };
  const std::vector<Case> cases = {
      // A small circle 1e-10 inside a big one, tangent at (3, 0).
      {Circumference(Point(0, 0), 3), Circumference(Point(2, 0), 1 - 1e-10), 1e-9},
      // The same along a slant, at millimetre scale.
      {Circumference(Point(0.007, 0.007), 0.003), Circumference(Point(0.0082, 0.0086), 0.001 - 1e-13), 1e-12},
      // Two arcs' circles from a repaired notch, a rounding apart from tangent.
      {Arc(Segment(Point(6.5806277736227763, 10.458806565969688), Point(11.796770120418499, 8.9748814653995534)),
           Unit(-3.5905529840155537))
           .GetCircumference(),
       Arc(Segment(Point(8.4815998017390122, 9.2819567391738449), Point(6.5806277736227763, 10.458806565969688)),
           Unit(1.1178852840572961))
           .GetCircumference(),
       2.6194091607797397e-12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "small circle at " << c.small.GetCenter().m_X << ", "
                                    << c.small.GetCenter().m_Y);
    const Unit acc(c.accuracy);
    ASSERT_TRUE(c.big.IntersectsWith(c.small, acc));
    const auto x = c.big.GetIntersectionsWith(c.small, acc);
    const auto y = c.small.GetIntersectionsWith(c.big, acc);
    ASSERT_TRUE(x.first.m_Success);
    ASSERT_TRUE(y.first.m_Success);
    EXPECT_FALSE(x.second.m_Success);
    EXPECT_FALSE(y.second.m_Success);
    const Point p = x.first.m_Value.GetStart(), q = y.first.m_Value.GetStart();
    EXPECT_TRUE(x.first.m_Value.IsPoint(k_NullUnit));
    EXPECT_LE(c.big.GetSignedDistanceTo(p).GetAbs().GetValue(), c.accuracy);
    EXPECT_LE(c.small.GetSignedDistanceTo(p).GetAbs().GetValue(), c.accuracy);
    EXPECT_TRUE(p.IsEqualTo(q, acc));
    // The touch lies on the line of centres, beyond the small circle's centre.
    const Vector u = (c.small.GetCenter() - c.big.GetCenter()).GetWithLength(k_UnitOne);
    EXPECT_TRUE(p.IsEqualTo(c.big.GetCenter() + u * c.big.GetRadius().GetValue(), acc));
  }
}

TEST(Circumference, DiscretizeByAngleGivesFourTwoAndOnePoints) {
  struct Case {
    double step_deg;
    bool closing;
    int direction;
    std::vector<double> azimuths;
  };
  const Case cases[] = {
      {100, false, k_CCW, {0, 90, 180, 270}},
      {100, false, k_CW, {0, 270, 180, 90}},
      {100, true, k_CCW, {0, 90, 180, 270, 0}},
      {200, false, k_CCW, {0, 180}},
      {200, true, k_CCW, {0, 180, 0}},
      {400, true, k_CCW, {0}},
      {90, false, k_CCW, {0, 90, 180, 270}},  // an exact divisor is not increased
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.step_deg << " closing " << c.closing << " dir " << c.direction);
    const std::vector<Point> pts = kUnit.DiscretizeByAngle(c.direction, k_Azimuth_0, c.closing, Angle(k_Degrees, c.step_deg));
    ASSERT_EQ(pts.size(), c.azimuths.size());
    for (size_t i = 0; i < pts.size(); ++i) ExpectNear(pts[i], kUnit.GetPointAt(Azimuth(k_Degrees, c.azimuths[i])), 1e-15);
  }
  // By error: the step whose chord lies within the error.
  const std::vector<Point> pts = kUnit.DiscretizeByError(k_CCW, k_Azimuth_0, false, 1 - std::cos(k_Pi / 8));
  EXPECT_EQ(pts.size(), 8u);
}

// A step that is not positive, NaN, or so small that the count would not fit
// an int gives the empty vector (after the report) instead of undefined
// behaviour; an error beyond the diameter allows one point, one that is not
// positive or too small for a step gives the empty vector.
TEST(Circumference, DiscretizationRefusesUnusableSteps) {
  IgnoreAllAsserts_G(true);
  for (double step : {0.0, -1.0, double(NAN), 1e-300, 1e-12}) {
    SCOPED_TRACE(step);
    EXPECT_TRUE(kUnit.DiscretizeByAngle(k_CCW, k_Azimuth_0, true, Angle(k_Radians, step)).empty());
  }
  for (double error : {0.0, -1.0, double(NAN), 1e-40}) {
    SCOPED_TRACE(error);
    EXPECT_TRUE(kUnit.DiscretizeByError(k_CCW, k_Azimuth_0, true, error).empty());
  }
  IgnoreAllAsserts_G(false);
  AssertRecorder rec;
  for (double error : {2.0, 3.0, 1e300, double(INFINITY)}) {
    SCOPED_TRACE(error);
    EXPECT_EQ(kUnit.DiscretizeByError(k_CCW, k_Azimuth_90, true, error), std::vector<Point>{Point(0, 1)});
  }
  EXPECT_EQ(kUnit.DiscretizeByError(k_CCW, k_Azimuth_0, false, 1.5).size(), 2u);
  EXPECT_EQ(rec.Count(), 0u);
}

TEST(Circumference, StoredFormAndDamage) {
  const Circumference c(Point(0.1, -2.5), 1e-3);
  io::CBlock b(L"b");
  c.WriteToBlock(b, L"circle");
  io::CBlock text;
  ASSERT_EQ(io::CBlock::Unpack(b.Pack(), text), 0);
  Circumference back;
  ASSERT_EQ(back.ReadFromBlock(text, L"circle"), 0);
  EXPECT_EQ(back, c);

  std::vector<io::CBlock_func> bad;
  bad.emplace_back(L"circle");  // no values
  bad.emplace_back(L"circle");
  bad.back() << io::CBlock_value(1.0) << io::CBlock_value(2.0);
  for (double r : {-1.0, double(NAN), double(INFINITY)}) {
    bad.emplace_back(L"circle");
    bad.back() << io::CBlock_value(1.0) << io::CBlock_value(2.0) << io::CBlock_value(r);
  }
  bad.emplace_back(L"circle");
  bad.back() << io::CBlock_value(NAN) << io::CBlock_value(2.0) << io::CBlock_value(1.0);
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    io::CBlock blk(L"b");
    blk << bad[i];
    Circumference target = c;
    EXPECT_EQ(target.ReadFromBlock(blk, L"circle"), -1);
    EXPECT_EQ(target, c);
  }
  Circumference target = c;
  EXPECT_EQ(target.ReadFromBlock(io::CBlock(L"b"), L"circle"), -1);
  EXPECT_EQ(target, c);
}

// Two circles of very different size: the half-chord of their crossings
// taken about the large one is the root of a difference of two squares of
// its radius, which cancels. Either way round, the crossings lie on both.
TEST(Circumference, CrossingsOfASmallAndAHugeCircleLieOnBoth) {
  const Arc small(Segment(Point(0.0389486, 0.047513699999999999), Point(0.013567899999999999, 0.039242399999999997)),
                  Unit(0.010238125941577511));
  const Arc huge(
      Segment(Point(0.08041849999999999, -0.085204799999999997), Point(0.019354799999999998, 0.052796799999999998)),
      Unit(3.0264486165991762e-05));
  ASSERT_GT(huge.GetRadius().GetValue(), 90);
  ASSERT_LT(small.GetRadius().GetValue(), 0.02);
  const Circumference a = small.GetCircumference(), b = huge.GetCircumference();
  for (const bool swap : {false, true}) {
    SCOPED_TRACE(swap ? "the huge circle asking" : "the small circle asking");
    const auto x = swap ? b.GetIntersectionsWith(a, k_NullUnit) : a.GetIntersectionsWith(b, k_NullUnit);
    ASSERT_TRUE(x.first.m_Success && x.second.m_Success);
    for (const Arc* p : {&x.first.m_Value, &x.second.m_Value}) {
      EXPECT_LT(a.GetDistanceTo(p->GetStart(), Unit(1)).GetValue(), 1e-16);
      EXPECT_LT(b.GetDistanceTo(p->GetStart(), Unit(1)).GetValue(), 1e-13);
    }
  }
  // The arcs themselves meet where the circles do, whichever asks.
  const auto one = small.GetIntersectionsWith(huge, Unit(1e-13));
  const auto two = huge.GetIntersectionsWith(small, Unit(1e-13));
  ASSERT_TRUE(one.first.m_Success && two.first.m_Success);
  EXPECT_LT(small.GetDistanceTo(two.first.m_Value.GetStart(), Unit(1)).GetValue(), 1e-16);
  EXPECT_TRUE(one.first.m_Value.GetStart().IsEqualTo(two.first.m_Value.GetStart(), Unit(1e-16)));
}

}  // namespace
}  // namespace geom
