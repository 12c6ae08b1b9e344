#include "math/geometry/Arc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "host/plinth/QuoDebug.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Line.h"
#include "math/geometry/Triangle.h"

namespace geom {
namespace {

constexpr double kDeg = k_Pi / 180;

void ExpectNear(const Point& a, const Point& b, double tol) {
  EXPECT_NEAR(a.m_X, b.m_X, tol);
  EXPECT_NEAR(a.m_Y, b.m_Y, tol);
}

TEST(Arc, KindsTable) {
  struct Case {
    const char* name;
    Arc arc;
    double radius, angle_deg;
    Point center, mid;
    int orientation;
    bool big;
  };
  const Segment chord(Point(0, 0), Point(2, 0));
  const Case cases[] = {
      {"point", Arc(Point(2, 3)), 0, 0, Point(2, 3), Point(2, 3), 2, false},
      {"straight", Arc(Point(0, 0), Point(4, 0)), 0, 0, Point(2, 0), Point(2, 0), 2, false},
      // 4h^2 == c^2: radius |h| exactly, centre on the chord's midpoint.
      {"half ccw", Arc(chord, -1.0), 1, 180, Point(1, 0), Point(1, -1), k_CCW, false},
      {"half cw", Arc(chord, 1.0), 1, -180, Point(1, 0), Point(1, 1), k_CW, false},
      // r = (3 + 4 / 12) / 2 = 5/3; the centre 4/3 below the chord, on the bulge side.
      {"big", Arc(chord, -3.0), 5.0 / 3, 2 * std::acos(-0.8) / kDeg, Point(1, -4.0 / 3), Point(1, -3), k_CCW, true},
      // r = (0.5 + 4 / 2) / 2 = 1.25; the centre 0.75 below, opposite the bulge.
      {"small", Arc(chord, 0.5), 1.25, -4 * std::atan(0.5) / kDeg, Point(1, -0.75), Point(1, 0.5), k_CW, false},
      {"full", Arc(Circumference(Point(0, 0), 2), k_Azimuth_0, k_CCW), 2, 360, Point(0, 0), Point(-2, 0), k_CCW, true},
  };
  IgnoreAllAsserts_G(true);  // the straight kinds have no circle to report on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.radius != 0) {
      EXPECT_NEAR(c.arc.GetRadius().GetValue(), c.radius, 1e-15);
    }
    EXPECT_NEAR(c.arc.GetAngle().GetDegrees(), c.angle_deg, 1e-12);
    if (c.radius != 0 || c.arc.IsPoint(0)) ExpectNear(c.arc.GetCenter(), c.center, 1e-15);
    EXPECT_EQ(c.arc.GetOrientation(), c.orientation);
    EXPECT_EQ(c.arc.IsBig(), c.big);
    ExpectNear(c.arc.GetMidPoint(), c.mid, 1e-15);
    // An arc and its reverse share the bit-identical midpoint.
    EXPECT_EQ(c.arc.GetMidPoint(), c.arc.GetReversed().GetMidPoint());
  }
  IgnoreAllAsserts_G(false);
  // Exact where the kinds promise it.
  EXPECT_EQ(Arc(chord, -1.0).GetRadius(), Unit(1));
  EXPECT_EQ(Arc(chord, -1.0).GetAngle(), k_Degree_180);
  EXPECT_EQ(Arc(chord, -1.0).GetCenter(), Point(1, 0));
  const Arc p(Point(2, 3));
  EXPECT_TRUE(p.IsSegment(0) && p.IsPoint(0) && p.IsCircumference());
  EXPECT_EQ(p.GetRadius(), k_NullUnit);
  EXPECT_EQ(p.GetAngle(), k_Degree_0);
  EXPECT_TRUE(Arc(chord, -1.0).IsHalfCircle(0));
  EXPECT_FALSE(Arc(chord, -0.5).IsHalfCircle(0));
  EXPECT_FALSE(Arc(Circumference(Point(0, 0), 2), k_Azimuth_0, k_CCW).IsHalfCircle(0));
}

TEST(Arc, MeasuresOfAQuarter) {
  const Arc q(Segment(Point(1, 0), Point(0, 1)), k_CCW, Point(0, 0));
  EXPECT_NEAR(q.GetAngle().GetDegrees(), 90, 1e-12);
  EXPECT_NEAR(q.GetLength().GetValue(), k_Pi / 2, 1e-15);
  EXPECT_NEAR(q.GetSectorArea().GetValue(), k_Pi / 4, 1e-15);
  EXPECT_NEAR(q.GetStartAzimuth().GetDegrees(), 90, 1e-12);
  EXPECT_NEAR(q.GetEndAzimuth().GetDegrees(), 180, 1e-12);
  ExpectNear(q.GetStartTangent().ToPoint(), Point(0, 1), 1e-15);
  ExpectNear(q.GetEndTangent().ToPoint(), Point(-1, 0), 1e-15);
  // The complement has height c^2/(4h) over the reversed chord, same sign.
  const Arc c = q.GetComplement();
  EXPECT_EQ(c.GetStart(), q.GetEnd());
  EXPECT_NEAR(c.GetHeight().GetValue(), -2.0 / (4 * q.GetHeight().GetAbs().GetValue()), 1e-15);
  EXPECT_NEAR((q.GetAngle() + c.GetAngle()).GetDegrees(), 360, 1e-12);
  EXPECT_TRUE(q.HasSameOrientationAs(Arc(Segment(Point(5, 5), Point(6, 6)), -0.1)));
  EXPECT_FALSE(q.HasSameOrientationAs(q.GetReversed()));
  // A full circle's complement is the point arc at its start.
  EXPECT_EQ(Arc(Circumference(Point(0, 0), 1), k_Azimuth_90, k_CW).GetComplement(), Arc(Point(0, 1)));
}

// Each constructor rebuilds the same arc from the measures of an arc given by
// (chord, height): radius, centre and angle agree to rounding.
TEST(Arc, ConstructorsRoundTripThroughMeasures) {
  std::mt19937_64 rng(13);
  std::uniform_real_distribution<double> u(-10, 10), rel(0.05, 3.0);
  for (int i = 0; i < 300; ++i) {
    const Point s(u(rng), u(rng)), e(u(rng), u(rng));
    const Segment chord(s, e);
    const double c = chord.GetLength().GetValue();
    const double h = (i % 2 ? 1 : -1) * rel(rng) * c;
    const Arc arc(chord, h);
    const Unit r = arc.GetRadius();
    const Point center = arc.GetCenter();
    const Angle a = arc.GetAngle();
    const double tol = 1e-9 * (r.GetValue() + 10);
    Circumference circle;
    Azimuth az_s, az_e;
    arc.GetCircumferenceAndAzimuths(circle, az_s, az_e);
    const Arc rebuilt[] = {
        Arc(chord, r, arc.GetOrientation(), arc.IsBig()),
        Arc(chord, arc.GetOrientation(), center),
        Arc(chord, arc.GetStartAzimuth()),
        Arc(s, arc.GetMidPoint(), e),
        Arc(circle, az_s, az_e, arc.GetOrientation()),
    };
    for (size_t k = 0; k < std::size(rebuilt); ++k) {
      SCOPED_TRACE(testing::Message() << "case " << i << " constructor " << k << " h " << h);
      EXPECT_NEAR(rebuilt[k].GetHeight().GetValue(), h, tol);
      EXPECT_NEAR(rebuilt[k].GetRadius().GetValue(), r.GetValue(), tol);
      ExpectNear(rebuilt[k].GetCenter(), center, tol);
      EXPECT_NEAR(rebuilt[k].GetAngle().GetValue(), a.GetValue(), 1e-9);
    }
  }
}

TEST(Arc, ThreePointAndCentreConstructors) {
  // The middle point left of start -> end: the arc bulges left, which is the
  // clockwise turn (positive height) under the library's sign rule.
  const Arc up(Point(0, 0), Point(1, 1), Point(2, 0));
  EXPECT_EQ(up.GetOrientation(), k_CW);
  EXPECT_NEAR(up.GetHeight().GetValue(), 1, 1e-15);
  const Arc down(Point(0, 0), Point(1, -1), Point(2, 0));
  EXPECT_EQ(down.GetOrientation(), k_CCW);
  // Collinear points: the straight arc from the first to the last.
  EXPECT_EQ(Arc(Point(0, 0), Point(1, 0), Point(3, 0)), Arc(Point(0, 0), Point(3, 0)));
  // The side rule of the chord-centre constructor: r - s on the short side.
  const Segment chord(Point(-1, 0), Point(1, 0));
  const Point above(0, 1);  // r = sqrt 2, s = 1
  EXPECT_NEAR(Arc(chord, k_CCW, above).GetHeight().GetValue(), -(std::sqrt(2.0) - 1), 1e-15);
  EXPECT_NEAR(Arc(chord, k_CW, above).GetHeight().GetValue(), std::sqrt(2.0) + 1, 1e-15);
  EXPECT_NEAR(Arc(chord, k_CW, Point(0, -1)).GetHeight().GetValue(), std::sqrt(2.0) - 1, 1e-15);
}

// Half circles and arcs near them, built over a chord around the circle's
// centre (as a full circle is cut in two), keep that circle to rounding:
// the height's square root of r^2 - c^2/4, a difference near 0 there, kept
// only half the digits and put the halves' circles some 1e-8 of the radius
// off, farther than tight accuracies allow for points of the circle.
TEST(Arc, ChordCentreConstructorKeepsHalfCirclesOnTheirCircle) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 200; ++i) {
    const Point c(7 + unit(rng), 7 + unit(rng));
    const double r = 1 + 5 * unit(rng), t = 2 * k_Pi * unit(rng);
    // Exactly opposite the start, or up to 1e-6 short of it either way.
    const double sweep = k_Pi + (i % 3 == 0 ? 0.0 : (unit(rng) - 0.5) * 2e-6);
    const Point s = c + Vector(r * std::cos(t), r * std::sin(t));
    const Point e = i % 3 == 0 ? s + (c - s) * 2.0 : c + Vector(r * std::cos(t + sweep), r * std::sin(t + sweep));
    const Arc half(Segment(s, e), k_CCW, c);
    SCOPED_TRACE(testing::Message() << "case " << i << ": centre (" << c.m_X << ", " << c.m_Y << ") r " << r);
    const double tol = 1e-13 * (r + 8);
    ExpectNear(half.GetCenter(), c, tol);
    EXPECT_NEAR(half.GetRadius().GetValue(), r, tol);
    // The sagitta of the arc over that angle.
    EXPECT_NEAR(half.GetHeight().GetValue(), -r * (1 - std::cos(sweep / 2)), tol);
  }
}

// The chord-centre constructor takes the radius as the mean of the centre's
// distances from the two ends and the height from that radius and the chord:
// r - sqrt(r^2 - c^2/4) on the short side, r + sqrt(...) on the other. The
// centre's own distance from the chord's midpoint gives the same only for a
// centre equally far from both ends. The reference is worked in long double.
TEST(Arc, ChordCentreConstructorHeightFromTheMeanRadius) {
  struct Case {
    const char* name;
    Point s, e, center;
    int cw_ccw;
  };
  const Point o(0, 0), two(2, 0), far_s(1000, -3000), far_e(1002, -3000);
  const Case cases[] = {
      {"equidistant, short", o, two, Point(1, 1), k_CCW},
      {"equidistant, big", o, two, Point(1, 1), k_CW},
      {"off the bisector, short", o, two, Point(1.1, 1), k_CCW},
      {"off the bisector, big", o, two, Point(1.1, 1), k_CW},
      {"off the bisector, right side", o, two, Point(0.93, -0.4), k_CW},
      {"off the bisector, near the line", o, two, Point(1.05, 1e-3), k_CCW},
      {"on the line, ccw", o, two, Point(1.05, 0), k_CCW},
      {"on the line, cw", o, two, Point(0.9, 0), k_CW},
      {"half circle", o, two, Point(1, 0), k_CCW},
      {"slanted chord", Point(-0.3, 0.7), Point(1.9, 2.1), Point(0.1, 2.3), k_CW},
      {"far from the origin", far_s, far_e, Point(1001.1, -2999), k_CCW},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    using LD = long double;
    const auto dist = [](const Point& a, const Point& b) {
      const LD dx = LD(a.m_X) - LD(b.m_X), dy = LD(a.m_Y) - LD(b.m_Y);
      return std::sqrt(dx * dx + dy * dy);
    };
    const LD c = dist(t.s, t.e);
    LD r = (dist(t.center, t.s) + dist(t.center, t.e)) / 2;
    if (r < c / 2) r = c / 2;
    const LD s = std::sqrt(std::max(LD(0), r * r - c * c / 4));
    // The centre left of start -> end is the short side of a ccw arc; on the
    // line it counts as right.
    const LD side = (LD(t.e.m_X) - LD(t.s.m_X)) * (LD(t.center.m_Y) - LD(t.s.m_Y)) -
                    (LD(t.e.m_Y) - LD(t.s.m_Y)) * (LD(t.center.m_X) - LD(t.s.m_X));
    const bool short_side = t.cw_ccw == k_CCW ? side > 0 : side <= 0;
    const LD magnitude = short_side ? r - s : r + s;
    const double expected = double(t.cw_ccw == k_CCW ? -magnitude : magnitude);
    const Arc arc(Segment(t.s, t.e), t.cw_ccw, t.center);
    EXPECT_NEAR(arc.GetHeight().GetValue(), expected, 1e-14 * (1 + std::fabs(expected)));
  }
  // The off-bisector case in full: r = (sqrt 2.21 + sqrt 1.81) / 2.
  EXPECT_NEAR(Arc(Segment(o, two), k_CCW, Point(1.1, 1)).GetHeight().GetValue(), -0.413481522556439, 1e-14);
  // A centre on the chord's line gives a half circle over the chord.
  EXPECT_NEAR(Arc(Segment(o, two), k_CCW, Point(1.05, 0)).GetHeight().GetValue(), -1, 1e-15);
}

// Far from the origin, with the centre off the chord's bisector and close to
// the chord's line (a little more than a half circle), the height depends
// on the centre's distance from the chord's midpoint to the last digit: the
// midpoint's rounded coordinates put it 1e-6 off near (1e5, 1e5). Against the
// mean-radius height in long double.
TEST(Arc, ChordCentreConstructorKeepsItsDigitsFarFromTheOrigin) {
  using LD = long double;
  std::mt19937_64 rng(81);
  std::uniform_real_distribution<double> u(0, 1);
  double worst = 0;
  AssertRecorder asserts;
  for (int k = 0; k < 400; ++k) {
    const Point s(1e5 + u(rng), 1e5 + u(rng));
    const double phi = u(rng) * 2 * k_Pi, len = 0.5 + u(rng);
    const double dx = len * std::cos(phi), dy = len * std::sin(phi);
    const Point e(s.m_X + dx, s.m_Y + dy);
    // The foot up to 0.09 chords from the midpoint, the centre 1e-8 to 1e-5
    // chords from the line on either side.
    const double along = 0.5 + 0.18 * (u(rng) - 0.5), side = (u(rng) < 0.5 ? -1 : 1) * std::pow(10.0, -8 + 3 * u(rng));
    const Point center(s.m_X + along * dx - side * dy, s.m_Y + along * dy + side * dx);
    const auto dist = [](const Point& a, const Point& b) {
      const LD x = LD(a.m_X) - LD(b.m_X), y = LD(a.m_Y) - LD(b.m_Y);
      return std::sqrt(x * x + y * y);
    };
    const LD c = dist(s, e);
    LD r = (dist(center, s) + dist(center, e)) / 2;
    if (r < c / 2) r = c / 2;
    const LD q = std::sqrt(std::max(LD(0), r * r - c * c / 4));
    const LD cross = (LD(e.m_X) - LD(s.m_X)) * (LD(center.m_Y) - LD(s.m_Y)) -
                     (LD(e.m_Y) - LD(s.m_Y)) * (LD(center.m_X) - LD(s.m_X));
    for (const int cw_ccw : {k_CCW, k_CW}) {
      const bool short_side = cw_ccw == k_CCW ? cross > 0 : cross <= 0;
      const LD magnitude = short_side ? r - q : r + q;
      const double expected = double(cw_ccw == k_CCW ? -magnitude : magnitude);
      const Arc arc(Segment(s, e), cw_ccw, center);
      worst = std::max(worst, std::fabs(arc.GetHeight().GetValue() - expected));
    }
  }
  EXPECT_LT(worst, 1e-9);
  EXPECT_EQ(asserts.Conditions(), std::vector<std::string>());
}

// An arc a little short of a whole circle: its angle and its sector area
// keep their digits (the cosine of the angle's half lies within roundings of
// -1 there, and an angle taken through it came out 1e-8 off).
TEST(Arc, AngleOfAnArcNearlyAWholeCircle) {
  for (const double gap : {1e-3, 1e-5, 1e-7, 1e-9}) {
    for (const double r : {0.002, 1.0, 5.0, 800.0}) {
      SCOPED_TRACE(testing::Message() << "gap " << gap << " r " << r);
      const Point c(7, 3);
      const Point s = c + Vector(r * std::cos(0.3), r * std::sin(0.3));
      const Point e = c + Vector(r * std::cos(0.3 - gap), r * std::sin(0.3 - gap));
      const Arc big(Segment(s, e), k_CCW, c);
      ASSERT_TRUE(big.IsBig());
      // The angle the chord's true ends span, from their own azimuths.
      const double sweep =
          2 * k_Pi -
          std::fabs(std::remainder(std::atan2(e.m_Y - c.m_Y, e.m_X - c.m_X) - std::atan2(s.m_Y - c.m_Y, s.m_X - c.m_X),
                                   2 * k_Pi));
      EXPECT_NEAR(big.GetAngle().GetValue(k_Radians), sweep, 1e-13);
      EXPECT_NEAR(big.GetReversed().GetAngle().GetValue(k_Radians), -sweep, 1e-13);
      EXPECT_NEAR(big.GetLength().GetValue(), r * sweep, 1e-13 * (r + 8));
    }
  }
}

TEST(Arc, ChordCentreConstructorFallsBackToStraight) {
  AssertRecorder rec;
  // The centre's foot lies 0.5 off the chord's midpoint: more than a tenth of
  // the chord 2, so the radii disagree and the result is the straight arc.
  const Arc a(Segment(Point(-1, 0), Point(1, 0)), k_CCW, Point(0.5, 1));
  EXPECT_TRUE(a.IsSegment(0));
  EXPECT_TRUE(rec.Has("L < .00001"));
  // Within a tenth the radii are averaged: no report, a curved arc.
  rec.Reset();
  const Arc b(Segment(Point(-1, 0), Point(1, 0)), k_CCW, Point(0.05, 1));
  EXPECT_FALSE(b.IsSegment(0));
  EXPECT_FALSE(rec.Has("L < .00001"));
  // A chord below 0.00001 takes the straight arc without the report.
  rec.Reset();
  const Arc c(Segment(Point(-1e-6, 0), Point(1e-6, 0)), k_CCW, Point(1e-6, 1e-6));
  EXPECT_TRUE(c.IsSegment(0));
  EXPECT_FALSE(rec.Has("L < .00001"));
}

TEST(Arc, ComparisonAndEndPoints) {
  const Segment chord(Point(0, 0), Point(2, 0));
  EXPECT_TRUE(Arc(chord, -1.0) < Arc(chord, 0.5));
  EXPECT_TRUE(Arc(chord, 1.0, k_Azimuth_0) < Arc(chord, 1.0, k_Azimuth_90));
  EXPECT_TRUE(Arc(chord, 1.0).IsEqualTo(Arc(Segment(Point(0, 1e-9), Point(2, 0)), 1.0 + 1e-9), 1e-8));
  EXPECT_FALSE(Arc(chord, 1.0, k_Azimuth_0).IsEqualTo(Arc(chord, 1.0, k_Azimuth_90), 1));
  // Euclidean: a point at (a, a) from the start is not an end point, though
  // the square test of Point::IsEqualTo takes it.
  const double acc = 0.1;
  EXPECT_FALSE(Arc(chord, 1.0).IsEndPoint(Point(acc, acc), acc));
  EXPECT_TRUE(Point(acc, acc).IsEqualTo(Point(0, 0), acc));
  EXPECT_TRUE(Arc(chord, 1.0).IsEndPoint(Point(2, acc), acc));
  EXPECT_TRUE(Arc(chord, 1.0).FindEndPoint(Point(2, 0.05), acc).m_Success);
  EXPECT_FALSE(Arc(chord, 1.0).FindEndPoint(Point(1, 0), acc).m_Success);
}

TEST(Arc, FreeFunctions) {
  EXPECT_NEAR(GetArcAngleFromRelativeHeight_G(0.5).GetDegrees(), 120, 1e-12);
  EXPECT_EQ(GetArcAngleFromRelativeHeight_G(0), k_Degree_0);
  EXPECT_EQ(GetArcAngleFromRelativeHeight_G(1), k_Degree_180);
  EXPECT_NEAR(GetRadiusFromChordAndAngle_G(k_Degree_60, 1).GetValue(), 1, 1e-15);
  EXPECT_NEAR(GetRadiusFromChordAndAngle_G(k_Degree_180, 2).GetValue(), 1, 1e-15);
}

TEST(Arc, ArcOrCircumference) {
  const ArcOrCircumference a(Arc(Segment(Point(0, 0), Point(2, 0)), 1.0));
  Arc out;
  EXPECT_TRUE(a.IsArc(0, &out));
  EXPECT_EQ(a.GetStart(), Point(0, 0));
  const ArcOrCircumference c(Circumference(Point(1, 1), 2));
  EXPECT_FALSE(c.IsArc(1));
  EXPECT_EQ(c.GetStart(), Point(3, 1));
  const ArcOrCircumference p{Point(4, 5)};
  EXPECT_TRUE(p.IsPoint(0));
  EXPECT_TRUE(p.IsArc(0, &out));
  EXPECT_EQ(out, Arc(Point(4, 5)));
}

// Boxes

// The box of an arc given by centre, radius and the swept azimuths, from the
// end points and the axis extremes inside the sweep.
TEST(Arc, ExactBoxAgainstDenseSampling) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(0.05, 0.95), c(-5, 5), rr(0.1, 4);
  int small = 0, big = 0;
  for (int q1 = 1; q1 <= 4; ++q1)
    for (int q2 = 1; q2 <= 4; ++q2)
      for (int dir : {k_CCW, k_CW})
        for (int rep = 0; rep < 6; ++rep) {
          const Point center(c(rng), c(rng));
          const double r = rr(rng);
          const double a1 = ((q1 - 1) + u(rng)) * 90 * kDeg, a2 = ((q2 - 1) + u(rng)) * 90 * kDeg;
          if (a1 == a2) continue;
          const Arc arc(Circumference(center, r), Azimuth(k_Radians, a1), Azimuth(k_Radians, a2), dir);
          SCOPED_TRACE(testing::Message() << q1 << "->" << q2 << " dir " << dir << " rep " << rep);
          (arc.IsBig() ? big : small)++;
          double sweep = a2 - a1;
          if (dir == k_CCW && sweep < 0) sweep += 2 * k_Pi;
          if (dir == k_CW && sweep > 0) sweep -= 2 * k_Pi;
          const int n = 4000;
          Box sampled;
          for (int i = 0; i <= n; ++i) {
            const double t = a1 + sweep * i / n;
            sampled.Unite(Point(center.m_X + r * std::cos(t), center.m_Y + r * std::sin(t)));
          }
          const Box box = arc.GetBBox();
          // The samples miss an extreme by at most r (1 - cos(step / 2)).
          const double miss = r * (1 - std::cos(std::fabs(sweep) / n / 2)) + 1e-12;
          EXPECT_TRUE(box.GetExpanded(1e-12).Contains(sampled.GetCorner(1)));
          EXPECT_TRUE(box.GetExpanded(1e-12).Contains(sampled.GetCorner(3)));
          EXPECT_TRUE(sampled.GetExpanded(miss).Contains(box.GetCorner(1)));
          EXPECT_TRUE(sampled.GetExpanded(miss).Contains(box.GetCorner(3)));
          // The quick box always holds the exact one.
          EXPECT_TRUE(arc.GetBoundingBox().GetExpanded(1e-12).Contains(box.GetCorner(1)));
          EXPECT_TRUE(arc.GetBoundingBox().GetExpanded(1e-12).Contains(box.GetCorner(3)));
        }
  EXPECT_GT(small, 20);
  EXPECT_GT(big, 20);
}

// Arcs that stop short of, or reach just past, the top, bottom, leftmost or
// rightmost point of their circle: the box reaches the extreme exactly when
// the arc holds it, and is the chord's box otherwise.
TEST(Arc, BoxOfArcsNearAnExtreme) {
  const Point center(0.3, -0.2);
  const double r = 2;
  for (int extreme = 0; extreme < 4; ++extreme)
    for (double past : {-2.0, -0.1, -1e-3, 0.0, 1e-3, 0.1, 2.0})  // degrees beyond the extreme
      for (double sweep : {0.5, 5.0, 30.0})
        for (int dir : {k_CCW, k_CW}) {
          SCOPED_TRACE(testing::Message() << extreme << " " << past << " " << sweep << " " << dir);
          const double a1 = (extreme * 90 + past - sweep) * kDeg, a2 = (extreme * 90 + past) * kDeg;
          const Arc arc = dir == k_CCW
                              ? Arc(Circumference(center, r), Azimuth(k_Radians, a1), Azimuth(k_Radians, a2), k_CCW)
                              : Arc(Circumference(center, r), Azimuth(k_Radians, a2), Azimuth(k_Radians, a1), k_CW);
          const int n = 20000;
          Box sampled;
          for (int i = 0; i <= n; ++i) {
            const double t = a1 + (a2 - a1) * i / n;
            sampled.Unite(Point(center.m_X + r * std::cos(t), center.m_Y + r * std::sin(t)));
          }
          const Box box = arc.GetBBox();
          const double miss = r * (1 - std::cos((a2 - a1) / n / 2)) + 1e-12;
          EXPECT_TRUE(box.GetExpanded(1e-12).Contains(sampled.GetCorner(1)));
          EXPECT_TRUE(box.GetExpanded(1e-12).Contains(sampled.GetCorner(3)));
          EXPECT_TRUE(sampled.GetExpanded(miss).Contains(box.GetCorner(1)));
          EXPECT_TRUE(sampled.GetExpanded(miss).Contains(box.GetCorner(3)));
          if (past < 0 || past > sweep) {
            EXPECT_EQ(box, arc.GetStartEndSegment().GetBBox());
          }
        }
}

// A nearly straight arc whose centre lies 2e5 off, some 3e11 chords: its
// bulge of 3e-19 to one side of a nearly vertical chord of 7e-7 must be in
// its box, and the box must not reach past the chord on the other side
// (found round the centre, that side came out 7e-12 off the chord while the
// bulge fell outside, and a box side cut the arc where the arc was not cut).
TEST(Arc, BoxOfANearlyStraightArcHoldsItsBulge) {
  const Arc arc(Segment(Point(0x1.0c6f7a0b5ec63p-20, 0x1.326ff1dcd3d2cp-23), Point(0x1.0c6f7a0b5ec43p-20, 0x1.d5c31593e5fb7p-21)),
                Unit(0x1.646ef586e7bap-62));
  const Box box = arc.GetBBox();
  const Point mid = arc.GetMidPoint();
  const Box chord = arc.GetStartEndSegment().GetBBox();
  EXPECT_LT(mid.m_X, chord.GetMinX());
  EXPECT_LE(box.GetMinX(), mid.m_X);
  EXPECT_NEAR(box.GetMinX(), mid.m_X, 1e-21);
  EXPECT_EQ(box.GetMaxX(), chord.GetMaxX());
  EXPECT_EQ(box.GetMinY(), chord.GetMinY());
  EXPECT_EQ(box.GetMaxY(), chord.GetMaxY());
}

TEST(Arc, BoxEdgeCases) {
  const Segment chord(Point(1, 0), Point(0, 1));
  EXPECT_EQ(Arc(chord, k_CCW, Point(0, 0)).GetBBox(), Box(0, 0, 1, 1));
  const Box b = Arc(chord, 1.0, k_CW, true).GetBBox();
  EXPECT_NEAR(b.GetMinX(), -1, 1e-15);
  EXPECT_NEAR(b.GetMinY(), -1, 1e-15);
  EXPECT_NEAR(b.GetMaxX(), 1, 1e-15);
  EXPECT_NEAR(b.GetMaxY(), 1, 1e-15);
  // A half circle over a horizontal chord grows on the bulge side only.
  EXPECT_EQ(Arc(Segment(Point(0, 0), Point(2, 0)), 1.0).GetBBox(), Box(0, 0, 2, 1));
  EXPECT_EQ(Arc(Circumference(Point(1, 1), 2), k_Azimuth_90, k_CW).GetBBox(), Box(-1, -1, 3, 3));
  EXPECT_EQ(Arc(Point(2, 3)).GetBBox(), Box(2, 3, 2, 3));
  EXPECT_EQ(Arc(Segment(Point(0, 0), Point(2, 0)), 1.0).GetBoundingBox(), Box(-1, -1, 3, 1));
  EXPECT_EQ(Arc(Point(0, 0), Point(4, 2)).GetEpsilon(), Box(0, 0, 4, 2).GetEpsilon());
}

// Stored form

TEST(Arc, StoredFormsWriteOnlyWhatDiffers) {
  struct Case {
    const char* name;
    Arc arc;
    bool end, height, azimuth;
  };
  const Case cases[] = {
      {"full circle", Arc(Circumference(Point(1, 2), 3), k_Azimuth_45, k_CCW), false, true, true},
      {"straight", Arc(Point(0, 0), Point(1, 2)), true, false, false},
      {"point", Arc(Point(4, 5)), false, false, false},
      {"curved", Arc(Segment(Point(0.1, 0.2), Point(-3, 7)), -0.3), true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    io::CBlock parent(L"p");
    ASSERT_TRUE(c.arc.WriteToBlock(parent, L"edge"));
    const io::CBlock* b = parent.FindBlock(L"edge");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->FindFunc(L"start"), nullptr);
    EXPECT_EQ(b->FindFunc(L"end") != nullptr, c.end);
    EXPECT_EQ(b->FindNamedValue(L"height") != nullptr, c.height);
    EXPECT_EQ(b->FindNamedValue(L"center_azimuth") != nullptr, c.azimuth);
    // Exactly back, also through the text form.
    io::CBlock text;
    ASSERT_EQ(io::CBlock::Unpack(parent.Pack(), text), 0);
    Arc back;
    ASSERT_EQ(back.ReadFromBlock(text, L"edge"), 0);
    EXPECT_EQ(back, c.arc);
  }
}

// The centre azimuth belongs to full circles: read for any other arc it is
// dropped (0), so a read arc writes what it read and reads back equal.
TEST(Arc, CentreAzimuthOnlyForFullCircles) {
  struct Case {
    const char* name;
    Point end;
    double height;
    bool kept;
  };
  const Case cases[] = {
      {"full circle", Point(1, 1), 2.0, true},
      {"curved", Point(3, 1), 0.5, false},
      {"straight", Point(3, 1), 0.0, false},
      {"point", Point(1, 1), 0.0, false},
  };
  const Azimuth az(k_Degrees, 33.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    io::CBlock b(L"edge");
    Point(1, 1).WriteToBlock(b, L"start");
    c.end.WriteToBlock(b, L"end");
    Unit(c.height).WriteToBlock(b, L"height");
    az.WriteToBlock(b, L"center_azimuth");
    Arc read;
    ASSERT_EQ(read.Read(b), 0);
    EXPECT_EQ(read.GetCenterAzimuth(), c.kept ? az : Azimuth());
    EXPECT_EQ(read, Arc(Segment(Point(1, 1), c.end), c.height, c.kept ? az : Azimuth()));
    // Saved and reloaded, it is the same arc and the same text.
    io::CBlock once(L"edge"), twice(L"edge");
    read.Write(once);
    Arc again;
    ASSERT_EQ(again.Read(once), 0);
    EXPECT_EQ(again, read);
    again.Write(twice);
    EXPECT_EQ(once.Pack(), twice.Pack());
  }
}

TEST(Arc, ReaderDefaultsAndDamage) {
  io::CBlock b(L"a");
  Point(3, 4).WriteToBlock(b, L"start");
  Arc a;
  ASSERT_EQ(a.Read(b), 0);
  EXPECT_EQ(a, Arc(Point(3, 4)));

  const Arc keep(Segment(Point(0, 0), Point(1, 0)), 0.25);
  struct Bad {
    const char* name;
    io::CBlock block;
  };
  std::vector<Bad> bad;
  {
    io::CBlock x(L"a");  // no start
    Point(1, 0).WriteToBlock(x, L"end");
    bad.push_back({"no start", x});
  }
  {
    io::CBlock x(L"a");
    Point(0, 0).WriteToBlock(x, L"start");
    x << io::CBlock_named_value(L"height", io::CBlock_value(L"tall"));
    bad.push_back({"height text", x});
  }
  {
    io::CBlock x(L"a");
    Point(0, 0).WriteToBlock(x, L"start");
    io::CBlock_func end(L"end");
    end << io::CBlock_value(L"x") << io::CBlock_value(1.0);
    x << end;
    bad.push_back({"end not a point", x});
  }
  for (double v : {double(NAN), double(INFINITY)}) {
    io::CBlock x(L"a");
    Point(0, v).WriteToBlock(x, L"start");
    bad.push_back({"non-finite start", x});
    io::CBlock y(L"a");
    Point(0, 0).WriteToBlock(y, L"start");
    Unit(v).WriteToBlock(y, L"height");
    bad.push_back({"non-finite height", y});
    io::CBlock z(L"a");
    Point(0, 0).WriteToBlock(z, L"start");
    Unit(1).WriteToBlock(z, L"height");
    z << io::CBlock_named_value(L"center_azimuth", io::CBlock_value(v));
    bad.push_back({"non-finite azimuth", z});
  }
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.name);
    Arc target = keep;
    EXPECT_EQ(target.Read(c.block), -1);
    EXPECT_EQ(target, keep);
  }
  io::CBlock parent(L"p");
  Arc target = keep;
  EXPECT_EQ(target.ReadFromBlock(parent, L"edge"), 2);
  EXPECT_EQ(target, keep);
}

TEST(Arc, DebugDump) {
  QuoDebugRecorder rec;
  DebugDumpArcs_G(L"Arcs", L"arc", {Arc(Segment(Point(0, 0), Point(2, 0)), 1.5)});
  EXPECT_EQ(rec.Text(), AString(L"\nArcs\narc        start ( 0, 0)\n        end ( 2, 0)\n height 1.5, center az0.\n"));
}

// Operations of the earlier types that build or take arcs.

TEST(Arc, OptionalSegmentConvertsToStraightArc) {
  const OptionalValue_T<Segment> s(Segment(Point(1, 2), Point(3, 4)));
  const OptionalValue_T<Arc> a = s;
  EXPECT_TRUE(a.m_Success);
  EXPECT_EQ(a.m_Value, Arc(Point(1, 2), Point(3, 4)));
  const OptionalValue_T<Arc> f = OptionalValue_T<Segment>();
  EXPECT_FALSE(f.m_Success);
  EXPECT_EQ(f.m_Value, Arc());
}

TEST(Arc, FilletArcBetweenTwoLines) {
  // The x axis and the y axis (both directed away from the corner region).
  const Line x_axis(Point(0, 0), Point(1, 0));
  const Line y_axis(Point(0, 0), Point(0, 1));
  // Left of the x axis (above) and right of the y axis (x > 0): centre (1, 1).
  const Arc f = ComputeFilletArc_G(x_axis, false, y_axis, true, 1, true);
  ExpectNear(f.GetCenter(), Point(1, 1), 1e-15);
  EXPECT_EQ(f.GetStart(), Point(1, 0));
  EXPECT_EQ(f.GetEnd(), Point(0, 1));
  // The turn is that of (t1, t2, corner): counter-clockwise here, the arc
  // away from the corner; the flag false gives the quarter toward it.
  EXPECT_NEAR(f.GetAngle().GetDegrees(), 270, 1e-12);
  EXPECT_NEAR(ComputeFilletArc_G(x_axis, false, y_axis, true, 1, false).GetAngle().GetDegrees(), -90, 1e-12);
}

TEST(Arc, TriangleCircumCircleAndDisks) {
  const Circle c = Triangle(Point(0, 0), Point(2, 0), Point(0, 2)).GetCircumCircle();
  ExpectNear(c.GetCenter(), Point(1, 1), 1e-15);
  EXPECT_NEAR(c.GetRadius().GetValue(), std::sqrt(2.0), 1e-15);
  const Circle flat = Triangle(Point(0, 0), Point(1, 0), Point(2, 0)).GetCircumCircle();
  EXPECT_EQ(flat.GetCenter(), Point(1, 0));
  EXPECT_EQ(flat.GetRadius(), Unit(1));
  const Triangle t(Point(0, 0), Point(4, 0), Point(0, 4));
  struct Case {
    Circle disk;
    bool meets;
    IntersectionType rel;
    double dist;
  };
  const Case cases[] = {
      {Circle(Point(1, 1), 0.5), true, k_Intersecting, 0},       // inside the triangle
      {Circle(Point(1, 1), 10), true, k_ThisInsideOther, 0},     // holds every vertex
      {Circle(Point(5, 5), 1), false, k_NoIntersection, std::sqrt(2.0) * 3 - 1},
      {Circle(Point(2, -1), 1), true, k_Intersecting, 0},        // touches the bottom edge
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.disk.GetCenter().m_X << "," << k.disk.GetCenter().m_Y);
    EXPECT_EQ(t.IntersectsWith(k.disk, 0), k.meets);
    EXPECT_EQ(t.GetRelationTo(k.disk, 0), k.rel);
    EXPECT_NEAR(t.GetDistanceTo(k.disk, k_InfiniteUnit).GetValue(), k.dist, 1e-14);
  }
  EXPECT_EQ(t.GetDistanceTo(Circle(Point(5, 5), 1), 1.0), Unit(1.0));
}

}  // namespace
}  // namespace geom
