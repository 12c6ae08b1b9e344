#include "math/geometry/CircleSlice.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/plinth/Assert.h"
#include "math/geometry/Circle.h"

namespace geom {
namespace {

const CircleSlice kUpper(Arc(Segment(Point(1, 0), Point(-1, 0)), -1.0));  // ccw upper half disk

TEST(CircleSlice, Areas) {
  const double pi = M_PI;
  const Arc quarter(Segment(Point(1, 0), Point(0, 1)), k_CCW, Point(0, 0));
  const Arc big(Segment(Point(1, 0), Point(0, -1)), k_CCW, Point(0, 0));  // three quarters
  struct Case {
    const char* name;
    CircleSlice s;
    double area;
  };
  const Case cases[] = {
      {"upper half", kUpper, pi / 2},
      {"upper half reversed", kUpper.GetReversed(), -pi / 2},
      {"quarter", CircleSlice(quarter), pi / 4 - 0.5},
      {"quarter reversed", CircleSlice(quarter.GetReversed()), -(pi / 4 - 0.5)},
      {"three quarters", CircleSlice(big), 3 * pi / 4 + 0.5},
      {"complement of the quarter", CircleSlice(quarter).GetComplement(), 3 * pi / 4 + 0.5},
      {"full circle", CircleSlice(Arc(Circumference(Point(3, 3), 2), k_Azimuth_0, k_CW)), -4 * pi},
      {"straight", CircleSlice(Arc(Point(0, 0), Point(2, 2))), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.s.GetArea().GetValue(), c.area, 1e-15 * (1 + std::fabs(c.area)));
    EXPECT_NEAR(c.s.GetAbsArea().GetValue(), std::fabs(c.area), 1e-15 * (1 + std::fabs(c.area)));
  }
  const Arc lower(Segment(Point(-1, 0), Point(1, 0)), -1.0);
  EXPECT_NEAR(GetArcContourArea_G(kUpper.GetArc(), lower).GetValue(), pi, 1e-15);
  const Arc a1(Segment(Point(0, 0), Point(2, 0))), a2(Segment(Point(2, 0), Point(0, 2)), -0.1);
  const Arc a3(Segment(Point(0, 2), Point(0, 0)));
  EXPECT_NEAR(GetArcContourArea_G(a1, a2, a3).GetValue(), 2 + CircleSlice(a2).GetArea().GetValue(), 1e-15);
  const std::vector<Arc> edges = kUpper.GetEdges();
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[1], Arc(Segment(Point(-1, 0), Point(1, 0)), k_NullUnit));
}

TEST(CircleSlice, PointsAndArcs) {
  EXPECT_TRUE(kUpper.IntersectsWith(Point(0, 0.5), 0));
  EXPECT_FALSE(kUpper.IntersectsWith(Point(0, -0.5), 0));
  EXPECT_TRUE(kUpper.IntersectsWith(Point(0, 0), 0));  // on the chord
  EXPECT_TRUE(kUpper.IntersectsWith(Point(0, -0.5), 0.5));
  EXPECT_FALSE(kUpper.IntersectsWith(Point(0.9, 0.9), 0));  // in the box, outside the disk
  // The centre lies in a slice of more than a half circle.
  const CircleSlice big(Arc(Segment(Point(1, 0), Point(0, -1)), k_CCW, Point(0, 0)));
  EXPECT_TRUE(big.IntersectsWith(Point(0.01, 0.01), 0));
  EXPECT_FALSE(big.IntersectsWith(Point(0.6, -0.6), 0));
  Circle disk;
  EXPECT_TRUE(CircleSlice(Arc(Circumference(Point(3, 3), 2), k_Azimuth_0, k_CW)).IsCircle(&disk));
  EXPECT_EQ(disk, Circle(Point(3, 3), 2));
  EXPECT_FALSE(kUpper.IsCircle());

  const Arc inside(Segment(Point(-0.3, 0.3), Point(0.3, 0.3)), -0.1);
  EXPECT_EQ(kUpper.GetRelationTo(inside, 0), k_OtherInsideThis);
  EXPECT_TRUE(kUpper.IntersectsWith(inside, 0));
  EXPECT_EQ(kUpper.GetDistanceTo(inside, k_InfiniteUnit), k_NullUnit);
  const Arc crossing(Segment(Point(-2, 0.5), Point(2, 0.5)), k_NullUnit);
  EXPECT_EQ(kUpper.GetRelationTo(crossing, 0), k_Intersecting);
  const Arc below(Segment(Point(-1, -1), Point(1, -1)), k_NullUnit);
  EXPECT_EQ(kUpper.GetRelationTo(below, 0), k_NoIntersection);
  EXPECT_FALSE(kUpper.IntersectsWith(below, 0));
  EXPECT_DOUBLE_EQ(kUpper.GetDistanceTo(below, k_InfiniteUnit).GetValue(), 1);
  EXPECT_DOUBLE_EQ(kUpper.GetDistanceTo(Point(0, 3), k_InfiniteUnit).GetValue(), 2);
  EXPECT_DOUBLE_EQ(kUpper.GetDistanceTo(Point(0, -3), k_InfiniteUnit).GetValue(), 3);
  EXPECT_EQ(kUpper.GetDistanceTo(Point(0, 3), Unit(1)), Unit(1));
  EXPECT_EQ(kUpper.GetDistanceTo(Point(0, 0.5), k_InfiniteUnit), k_NullUnit);

  AssertRecorder rec;
  EXPECT_TRUE(kUpper.GetIntersectionsWith(inside, 0).empty());
  EXPECT_TRUE(rec.Has("!\"There is something to do here!\""));
}

TEST(CircleSlice, TransformsMapTheArc) {
  const Vector v(2, 3);
  EXPECT_EQ(kUpper + v, CircleSlice(kUpper.GetArc() + v));
  EXPECT_EQ(kUpper - v, CircleSlice(kUpper.GetArc() - v));
  EXPECT_NEAR(kUpper.GetScaled(Scaling{Point(0, 0), -2.0}).GetArea().GetValue(), 2 * M_PI, 1e-14);
  EXPECT_NEAR(kUpper.GetRotated(Rotation{Point(5, 0), k_Degree_90}).GetArea().GetValue(), M_PI / 2, 1e-14);
  EXPECT_EQ(kUpper.RoundTo(0), kUpper);
}

// The area between an arc and its chord as r^2 (theta - sin theta) / 2, the
// difference summed as its own series in long double so that nothing
// cancels; counter-clockwise (negative height) counts positive.
long double SliceAreaReference(long double c, long double h) {
  const long double t = 2 * std::fabs(h) / c;
  const long double theta = 4 * std::atan(t);
  const long double r = c * (1 + t * t) / (4 * t);
  long double term = theta * theta * theta / 6, sum = 0;
  for (int k = 1; k < 80 && term != 0; ++k) {
    sum += k % 2 ? term : -term;
    term *= theta * theta / ((2 * k + 2) * (2 * k + 3));
  }
  const long double a = r * r * sum / 2;
  return h < 0 ? a : -a;
}

// A nearly straight arc has a huge radius (c^2 / 8h): the sector and the
// triangle under it are some c^3 / h, and their difference, the slice, lost
// every digit (7.45e-9 against 6.67e-10 for a height of 1e-9 over a unit
// chord). Heights from 1e-12 of the chord up, near the origin and far from it.
TEST(CircleSlice, NearlyStraightArcsKeepTheirArea) {
  const Point places[] = {Point(0, 0), Point(1000, 1000), Point(1e5, 1e5), Point(-3e4, 7e4)};
  const Vector chords[] = {Vector(1, 0), Vector(0.6, -0.8), Vector(-3e-3, 7e-3), Vector(250, 40)};
  const double heights[] = {1e-12, 1e-10, 1e-9, 1e-8, 1e-6, 1e-4, 1e-2, 0.1, 0.3, 0.45};
  for (const Point& at : places) {
    for (const Vector& v : chords) {
      const Point s = at + Vector(0.25, -0.125);
      const Point e = s + v;
      const long double dx = static_cast<long double>(e.m_X) - s.m_X, dy = static_cast<long double>(e.m_Y) - s.m_Y;
      const long double c = std::sqrt(dx * dx + dy * dy);
      for (const double rel : heights) {
        for (const double sign : {-1.0, 1.0}) {
          const double h = sign * rel * static_cast<double>(c);
          SCOPED_TRACE(testing::Message() << "at " << at.m_X << ", " << at.m_Y << " chord " << v.m_X << ", "
                                          << v.m_Y << " height " << h);
          const long double want = SliceAreaReference(c, h);
          const double got = CircleSlice(Arc(Segment(s, e), h)).GetArea().GetValue();
          EXPECT_NEAR(got, static_cast<double>(want), std::fabs(static_cast<double>(want)) * 1e-14);
        }
      }
    }
  }
  // The case seen.
  EXPECT_NEAR(CircleSlice(Arc(Segment(Point(0, 0), Point(1, 0)), -1e-09)).GetArea().GetValue(), 2.0 / 3.0 * 1e-9,
              1e-24);
}

// The disk test of the slice's point test is made from the chord and the
// height: through the far centre of a nearly straight arc it could not tell
// the bulge from the outside.
TEST(CircleSlice, PointsInTheBulgeOfANearlyStraightArc) {
  for (const Point& at : {Point(0, 0), Point(1000, 1000), Point(1e5, 1e5)}) {
    for (const double h : {-1e-9, 1e-9, -1e-7, 4e-6}) {
      SCOPED_TRACE(testing::Message() << "at " << at.m_X << ", " << at.m_Y << " height " << h);
      const CircleSlice slice(Arc(Segment(at, at + Vector(1, 0)), h));
      for (const double x : {0.2, 0.5, 0.7}) {
        // Where the arc runs at x (below the chord for a negative height).
        const double depth = h * (1 - (2 * x - 1) * (2 * x - 1));
        EXPECT_TRUE(slice.IntersectsWith(at + Vector(x, depth * 0.5), k_NullUnit)) << x;
        EXPECT_TRUE(slice.IntersectsWith(at + Vector(x, depth * 0.9), k_NullUnit)) << x;
        EXPECT_FALSE(slice.IntersectsWith(at + Vector(x, depth * 1.1), k_NullUnit)) << x;
        EXPECT_FALSE(slice.IntersectsWith(at + Vector(x, -depth * 0.5), k_NullUnit)) << x;
      }
    }
  }
}

}  // namespace
}  // namespace geom
