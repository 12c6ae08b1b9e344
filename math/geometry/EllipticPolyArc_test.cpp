#include "math/geometry/EllipticPolyArc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolyArc.h"

namespace geom {
namespace {

constexpr double kTwoPi = 6.283185307179586;

struct Ellipse {
  Point c;
  Vector axis;
  double ratio;
  Point At(double t) const {
    const Vector minor = Vector(-axis.m_Y, axis.m_X) * ratio;
    return c + axis * std::cos(t) + minor * std::sin(t);
  }
  // The parameter of a point on the ellipse, in [0, 2pi).
  double ParamOf(const Point& p) const {
    const Vector d = p - c;
    const double a2 = axis.GetLengthSquare().GetValue();
    const Vector minor = Vector(-axis.m_Y, axis.m_X) * ratio;
    const double ct = (d * axis).GetValue() / a2;
    const double st = (d * minor).GetValue() / minor.GetLengthSquare().GetValue();
    double t = std::atan2(st, ct);
    return t < 0 ? t + kTwoPi : t;
  }
  // Distance of p from the ellipse, through its parameter (exact for points on it).
  double OffBy(const Point& p) const { return (p - At(ParamOf(p))).GetLength().GetValue(); }
};

// Every vertex on the ellipse, and every ellipse point of [t0, t1] within the
// tolerance of the contour.
void ExpectApproximates(const PolyArc& pa, const Ellipse& e, double t0, double t1, double tol) {
  const double scale = e.axis.GetLength().GetValue();
  for (const Point& v : pa.GetVertices()) EXPECT_LT(e.OffBy(v), 1e-9 * scale);
  for (int i = 0; i <= 400; ++i) {
    const Point p = e.At(t0 + (t1 - t0) * i / 400.0);
    EXPECT_LE(pa.GetDistanceTo(p, k_InfiniteUnit).GetValue(), tol * (1 + 1e-9)) << "t " << t0 + (t1 - t0) * i / 400.0;
  }
}

TEST(EllipticPolyArc, FullEllipsesAreSymmetricAndWithinTolerance) {
  struct Case {
    const char* name;
    Ellipse e;
    double tolerance;   // as passed
    double effective;   // what the chords must meet
  };
  const Case cases[] = {
      // Default tolerance of a circle: 0.015 x r.
      {"circle default", {Point(1, 2), Vector(3, 0), 1.0}, 0, 0.045},
      {"flat", {Point(0, 0), Vector(5, 0), 0.2}, 0.001, 0.001},
      {"minor above major", {Point(0, 0), Vector(1, 0), 3.0}, 0.002, 0.002},
      {"turned axis", {Point(-2, 1), Vector(2, 2), 0.5}, 0.0005, 0.0005},
      // The minor axis mirrored: must still be refined (its error is measured
      // on the mirror image), and then runs clockwise.
      {"negative ratio", {Point(0, 0), Vector(4, 0), -0.5}, 0.001, 0.001},
      {"negative ratio default", {Point(0, 0), Vector(4, 0), -0.5}, -1, 0.015 * 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PolyArc pa = MakeEllipticPolyArc_G(c.e.c, c.e.axis, c.e.ratio, Angle(k_Radians, 0),
                                             Angle(k_Radians, kTwoPi), c.tolerance);
    ASSERT_EQ(pa.GetOpenClosed(), k_Closed);
    const std::vector<Point> v = pa.GetVertices();
    EXPECT_EQ(v.size() % 4, 0u);
    EXPECT_GT(v.size(), 4u);
    EXPECT_EQ(pa.size(), static_cast<int>(v.size()));
    EXPECT_FALSE(pa.HasArcEdges());
    ExpectApproximates(pa, c.e, 0, kTwoPi, c.effective);
    // Symmetric about both axes: t and -t, pi - t are vertices together.
    const double a = c.e.axis.GetLength().GetValue();
    for (const Point& p : v) {
      const double t = c.e.ParamOf(p);
      for (double m : {kTwoPi - t, k_Pi - t}) {
        const Point q = c.e.At(m);
        bool found = false;
        for (const Point& w : v) found = found || w.IsEqualTo(q, Unit(1e-9 * a));
        EXPECT_TRUE(found) << "mirror of t " << t;
      }
    }
    const double area = k_Pi * a * a * c.e.ratio;
    EXPECT_NEAR(pa.GetSignedArea().GetValue(), area, 1e-12 + std::fabs(area) * 0.05);
    EXPECT_EQ(pa.GetSignedArea().GetValue() > 0, c.e.ratio > 0);
  }
}

TEST(EllipticPolyArc, ArcsRunFromStartToEnd) {
  const Ellipse e{Point(1, 1), Vector(2, 0), 0.5};
  AssertRecorder rec;
  // 5 to 1 is the piece from 5 over 2 pi to 1 + 2 pi, not the one from 1 to 5.
  const PolyArc pa = MakeEllipticPolyArc_G(e.c, e.axis, e.ratio, Angle(k_Radians, 5), Angle(k_Radians, 1), 0.001);
  ASSERT_EQ(pa.GetOpenClosed(), k_Open);
  EXPECT_TRUE(pa.GetFirstVertex().IsEqualTo(e.At(5), Unit(1e-12)));
  EXPECT_TRUE(pa.GetLastVertex().IsEqualTo(e.At(1), Unit(1e-12)));
  double prev = 5 - 1e-9;
  for (const Point& v : pa.GetVertices()) {
    double t = e.ParamOf(v);
    if (t < 4) t += kTwoPi;
    EXPECT_GT(t, prev);
    EXPECT_LE(t, 1 + kTwoPi + 1e-9);
    prev = t;
  }
  ExpectApproximates(pa, e, 5, 1 + kTwoPi, 0.001);
  // A half ellipse whose minor axis is over twice the major one still refines.
  const Ellipse tall{Point(0, 0), Vector(1, 0), 3};
  ExpectApproximates(MakeEllipticPolyArc_G(tall.c, tall.axis, tall.ratio, Angle(k_Radians, 0),
                                           Angle(k_Radians, k_Pi), 0.001),
                     tall, 0, k_Pi, 0.001);
  EXPECT_EQ(rec.Count(), 0u);
}

// Every edge within the tolerance of its piece of the ellipse: the piece
// between the edge's two vertices sampled against the edge itself, so that
// no short edge at a sharp end goes unseen between samples.
void ExpectEdgesWithin(const PolyArc& pa, const Ellipse& e, double tol) {
  int worst_edge = -1;
  double worst = 0;
  const std::vector<Arc> edges = pa.GetEdges();
  for (size_t i = 0; i < edges.size(); ++i) {
    const double t0 = e.ParamOf(edges[i].GetStart());
    double span = e.ParamOf(edges[i].GetEnd()) - t0;
    if (span < 0) span += kTwoPi;
    for (int k = 1; k < 16; ++k) {
      const double d = edges[i].GetDistanceTo(e.At(t0 + span * k / 16), k_InfiniteUnit).GetValue();
      if (d > worst) worst = d, worst_edge = static_cast<int>(i);
    }
  }
  EXPECT_LE(worst, tol * (1 + 1e-9)) << "edge " << worst_edge << " of " << edges.size();
}

// Halving a piece of a thin ellipse need not bring it nearer its chord: a
// half that holds the sharp end strays further from its short chord than the
// whole from its long one. Refinement stopped there ("Error is not
// improving") and left chords many times the tolerance off the ellipse.
TEST(EllipticPolyArc, ThinEllipsesAreRefinedUntilEveryEdgeIsWithinTolerance) {
  {
    // The case seen: 5 edges, 0.0424 off against 0.00075.
    const Ellipse e{Point(0, 0), Vector(1, 0), 0.05};
    const PolyArc pa = MakeEllipticPolyArc_G(e.c, e.axis, e.ratio, Angle(k_Radians, 6), Angle(k_Radians, 1), 0);
    ASSERT_EQ(pa.GetOpenClosed(), k_Open);
    ExpectEdgesWithin(pa, e, 0.015 * 0.05);
    ExpectApproximates(pa, e, 6, 1 + kTwoPi, 0.015 * 0.05);
  }
  std::mt19937 rng(81);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < 300; ++i) {
    const double a = 0.1 + 10 * u(rng);
    const double az = kTwoPi * u(rng);
    // Ratios from 1/100 to 3, either way round.
    const double ratio = std::exp(std::log(0.01) + std::log(300.0) * u(rng)) * (u(rng) < 0.2 ? -1 : 1);
    const Ellipse e{Point(200 * u(rng) - 100, 200 * u(rng) - 100), Vector(a * std::cos(az), a * std::sin(az)), ratio};
    const double b = a * std::fabs(ratio);
    const double given = u(rng) < 0.5 ? 0 : (1e-4 + 0.02 * u(rng)) * std::min(a, b);
    const double tol = given > 0 ? given : 0.015 * std::min(a, b);
    const double start = 6.2 * u(rng) - 3.1;
    const double end = i % 10 == 0 ? start + kTwoPi : 6.2 * u(rng) - 3.1;
    if (std::fabs(end - start) < 0.01) continue;
    SCOPED_TRACE(testing::Message() << "case " << i << ": axis " << a << " ratio " << ratio << " from " << start
                                    << " to " << end << " tolerance " << tol);
    const PolyArc pa = MakeEllipticPolyArc_G(e.c, e.axis, e.ratio, Angle(k_Radians, start), Angle(k_Radians, end),
                                             given);
    ASSERT_FALSE(pa.empty());
    ExpectEdgesWithin(pa, e, tol);
  }
}

TEST(EllipticPolyArc, BadEllipsesReportAndGiveTheEmptyClosedContour) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Vector axis;
    double ratio, start, end;
    const char* report;
  };
  const Case cases[] = {
      {"zero axis", Vector(0, 0), 0.5, 0, 1, "!\"Ellipse has bad form\""},
      {"zero ratio", Vector(1, 0), 0, 0, 1, "!\"Ellipse has bad form\""},
      {"nan ratio", Vector(1, 0), nan, 0, 1, "!\"Ellipse has bad form\""},
      {"nan start", Vector(1, 0), 0.5, nan, 1, "!\"Ellipse has bad form\""},
      {"same params", Vector(1, 0), 0.5, 1, 1.0005, "!\"Ellipse has same start and end params\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder rec;
    const PolyArc pa =
        MakeEllipticPolyArc_G(Point(0, 0), c.axis, c.ratio, Angle(k_Radians, c.start), Angle(k_Radians, c.end), 0);
    EXPECT_TRUE(pa.empty());
    EXPECT_EQ(pa.GetOpenClosed(), k_Closed);
    EXPECT_TRUE(rec.Has(c.report));
  }
}

TEST(EllipticPolyArc, ChordErrorIsSignedAndRefusesBadHalfAxes) {
  const double s = std::sqrt(0.5);
  EXPECT_NEAR(GetEllipseArcError_G(1, 1, Point(1, 0), Point(0, 1)), 1 - s, 1e-15);
  // From pi/2 on with increasing parameter to 0 is the long way round.
  EXPECT_NEAR(GetEllipseArcError_G(1, 1, Point(0, 1), Point(1, 0)), 1 + s, 1e-15);
  // Half-axes 2 and 1, quarter: the tangent parallel to the chord touches at
  // 45 degrees, (sqrt 2, sqrt 2 / 2).
  EXPECT_NEAR(GetEllipseArcError_G(2, 1, Point(1, 0), Point(0, 1)), (2 * std::sqrt(2.0) - 2) / std::sqrt(5.0), 1e-15);
  AssertRecorder rec;
  EXPECT_EQ(GetEllipseArcError_G(1, -1, Point(1, 0), Point(0, 1)), -1);
  EXPECT_TRUE(rec.Has("major_len > 0 && minor_len > 0"));
  EXPECT_EQ(GetEllipseArcError_G(1, 1, Point(1, 0), Point(1, 0)), -1);
  EXPECT_TRUE(rec.Has("norm_factor > 0"));
}

// Scaling an arc by (sx, sy) about o maps its circle point at azimuth t to the
// ellipse point at parameter t.
Ellipse ImageEllipse(const Arc& arc, const Point& o, double sx, double sy) {
  const double r = arc.GetRadius().GetValue();
  return {arc.GetCenter().GetScaled(o, sx, sy), Vector(sx * r, 0), sy / sx};
}

TEST(ArcNonUniformScaling, CurvedArcsBecomeEllipticPiecesInTheirOwnDirection) {
  const Arc quarter(Segment(Point(1, 0), Point(0, 1)), k_CCW, Point(0, 0));
  const Arc big_cw(Segment(Point(0, 1), Point(1, 0)), Unit(0.8));  // clockwise, more than a half circle
  const Arc full_ccw(Circumference(Point(3, 1), 2), k_Azimuth_90, k_CCW);
  const Arc full_cw(Circumference(Point(3, 1), 2), k_Azimuth_90, k_CW);
  const Point o(1, -1);
  struct Case {
    const char* name;
    Arc arc;
    double sx, sy;
  };
  const Case cases[] = {
      {"ccw quarter", quarter, 2, 1},
      {"cw quarter", quarter.GetReversed(), 2, 1},
      {"cw big", big_cw, 1, 3},
      {"ccw big", big_cw.GetReversed(), 1, 3},
      {"mirroring x", quarter, -1, 2},
      {"mirroring y", big_cw, 2, -0.5},
      {"full ccw", full_ccw, 1, 2},
      {"full cw", full_cw, 1, 2},
      {"full mirrored", full_ccw, -2, 1},
  };
  const double tol = 0.001;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder rec;
    const PolyArc pa = c.arc.GetScaledNonUniform(o, c.sx, c.sy, tol);
    EXPECT_EQ(rec.Count(), 0u);
    ASSERT_FALSE(pa.empty());
    EXPECT_FALSE(pa.HasArcEdges());
    const bool full = c.arc.IsFullCircle();
    EXPECT_EQ(pa.GetOpenClosed(), full ? k_Closed : k_Open);
    // Exactly the scaled ends, so neighbouring images join.
    EXPECT_EQ(pa.GetFirstVertex(), c.arc.GetStart().GetScaled(o, c.sx, c.sy));
    EXPECT_EQ(pa.GetLastVertex(), c.arc.GetEnd().GetScaled(o, c.sx, c.sy));
    const Ellipse e = ImageEllipse(c.arc, o, c.sx, c.sy);
    // The image of every point of the arc is within the tolerance, and no
    // vertex strays from the arc's own azimuth range (the complementary piece
    // would).
    for (int i = 0; i <= 200; ++i) {
      const Point p = c.arc.GetPointAtRate(i / 200.0).GetScaled(o, c.sx, c.sy);
      EXPECT_LE(pa.GetDistanceTo(p, k_InfiniteUnit).GetValue(), tol * (1 + 1e-9));
    }
    for (const Point& v : pa.GetVertices()) {
      EXPECT_LT(e.OffBy(v), 1e-9);
      const Point back(o.m_X + (v.m_X - o.m_X) / c.sx, o.m_Y + (v.m_Y - o.m_Y) / c.sy);
      EXPECT_LE(c.arc.GetDistanceTo(back, k_InfiniteUnit).GetValue(), 1e-9);
    }
    if (full) {
      const double area = 4 * k_Pi * c.sx * c.sy * (c.arc.IsCCW() ? 1 : -1);
      EXPECT_NEAR(pa.GetSignedArea().GetValue(), area, 0.05);
    } else {
      // Direction: the second vertex lies near the start, the way the arc leaves it.
      const Vector lead = pa.GetEdges().front().GetEnd() - pa.GetFirstVertex();
      const Vector tangent = c.arc.GetStartTangent();
      const Vector mapped(tangent.m_X * c.sx, tangent.m_Y * c.sy);
      EXPECT_GT(lead.GetScalarProductWith(mapped).GetValue(), 0);
    }
  }
}

// Tight tolerances are met: a tolerance gives way to what doubles can tell
// apart only below 1e-10 of the larger half-axis, and then every chord is
// within that floor. Refinement that stopped at a coarser floor would leave
// chords tens of times a tolerance of 1e-9 off the ellipse.
TEST(EllipticPolyArc, TightTolerancesAreMetDownToTheRoundingFloor) {
  struct Case {
    const char* name;
    Ellipse e;
    double start, end;  // parameters; a span of 2 pi is the whole ellipse
    double tolerance;   // as passed
    double within;      // what every edge must meet
  };
  const Case cases[] = {
      {"whole ellipse", {Point(0, 0), Vector(0.25, 0), 0.5}, 0, kTwoPi, 1e-9, 1e-9},
      {"piece of a turned ellipse", {Point(0.3, -0.2), Vector(2, 1.5), 0.3}, 0.4, 2.5, 2e-9, 2e-9},
      // Finer than the floor: raised to 1e-10 of the half-axis 1.
      {"below the floor", {Point(0, 0), Vector(0, 1), 0.5}, 1.3, 1.6, 1e-13, 1e-10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PolyArc pa = MakeEllipticPolyArc_G(c.e.c, c.e.axis, c.e.ratio, Angle(k_Radians, c.start),
                                             Angle(k_Radians, c.end), c.tolerance);
    ASSERT_FALSE(pa.empty());
    ExpectEdgesWithin(pa, c.e, c.within);
  }
  // The image of a circle's arc under unequal factors, likewise.
  const Arc arc(Segment(Point(1, 0), Point(-0.6, 0.8)), k_CCW, Point(0, 0));
  const Point o(0.5, 0.25);
  const PolyArc image = arc.GetScaledNonUniform(o, 2, 0.7, 1e-9);
  ASSERT_FALSE(image.empty());
  ExpectEdgesWithin(image, ImageEllipse(arc, o, 2, 0.7), 1e-9);
}

TEST(ArcNonUniformScaling, DegenerateAndUniformFactors) {
  const Arc quarter(Segment(Point(1, 0), Point(0, 1)), k_CCW, Point(0, 0));
  const Point o(0, 0);
  // Factors equal within 1e-12 keep the arc.
  const PolyArc same = quarter.GetScaledNonUniform(o, 2, 2 + 1e-13, 0.001);
  ASSERT_EQ(same.size(), 1);
  EXPECT_EQ(same.GetEdges().front(), quarter.GetScaled(o, 2));
  EXPECT_EQ(same.GetOpenClosed(), k_Open);
  const Arc full(Circumference(Point(0, 0), 1), k_Azimuth_0, k_CCW);
  EXPECT_EQ(full.GetScaledNonUniform(o, 3, 3, 0.001).GetOpenClosed(), k_Closed);
  // Points and straight arcs map directly.
  const PolyArc point = Arc(Point(1, 2)).GetScaledNonUniform(o, 2, 3, 0.001);
  EXPECT_EQ(point.GetFirstVertex(), Point(2, 6));
  EXPECT_EQ(point.GetOpenClosed(), k_Open);
  const PolyArc line = Arc(Point(1, 1), Point(2, 1)).GetScaledNonUniform(o, 2, 3, 0.001);
  ASSERT_EQ(line.size(), 1);
  EXPECT_EQ(line.GetEdges().front(), Arc(Point(2, 3), Point(4, 3)));
  // A zero factor reports and gives the scaled chord, or its point when the ends meet.
  AssertRecorder rec;
  const PolyArc flat = quarter.GetScaledNonUniform(o, 2, 0, 0.001);
  EXPECT_TRUE(rec.Has("x_scale != 0.0 && y_scale != 0.0"));
  ASSERT_EQ(flat.size(), 1);
  EXPECT_EQ(flat.GetEdges().front(), Arc(Point(2, 0), Point(0, 0)));
  const PolyArc dot = full.GetScaledNonUniform(o, 0, 2, 0.001);
  EXPECT_EQ(dot.GetOpenClosed(), k_Closed);
  EXPECT_TRUE(dot.IsPoint(k_NullUnit));
}

TEST(PolyArcNonUniformScaling, ContoursKeepTheirModeAndScaleTheirArea) {
  // Half disk of radius 1: the diameter, then the counter-clockwise half circle back.
  const PolyArc half(k_Closed, std::vector<Arc>{Arc(Point(-1, 0), Point(1, 0)),
                                                Arc(Segment(Point(1, 0), Point(-1, 0)), k_CCW, Point(0, 0))});
  const PolyArc circle(Circumference(Point(2, 0), 1), k_CCW, k_Azimuth_90);
  const PolyArc open(k_Open, std::vector<Arc>{Arc(Segment(Point(1, 0), Point(0, 1)), k_CCW, Point(0, 0)),
                                              Arc(Point(0, 1), Point(0, 3))});
  struct Case {
    const char* name;
    PolyArc pa;
    double sx, sy;
  };
  const Case cases[] = {
      {"half disk", half, 2, 0.5},
      {"half disk mirrored", half, -1, 3},
      {"one full-circle edge", circle, 1, 2},
      {"open", open, 3, 1},
  };
  const double tol = 0.001;
  const Point o(0.5, -0.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder rec;
    const PolyArc r = c.pa.GetScaledNonUniform(o, c.sx, c.sy, tol);
    EXPECT_EQ(rec.Count(), 0u);
    EXPECT_EQ(r.GetOpenClosed(), c.pa.GetOpenClosed());
    EXPECT_FALSE(r.HasArcEdges());
    EXPECT_EQ(r.GetFirstVertex(), c.pa.GetFirstVertex().GetScaled(o, c.sx, c.sy));
    EXPECT_EQ(r.GetLastVertex(), c.pa.GetLastVertex().GetScaled(o, c.sx, c.sy));
    // No zero-length edges where the images meet.
    for (const Arc& e : r.GetEdges()) EXPECT_NE(e.GetStart(), e.GetEnd());
    if (c.pa.GetOpenClosed() == k_Closed) {
      const double want = c.pa.GetSignedArea().GetValue() * c.sx * c.sy;
      const double bound = r.GetLength().GetValue() * tol;
      EXPECT_NEAR(r.GetSignedArea().GetValue(), want, bound);
      EXPECT_GT(std::fabs(r.GetSignedArea().GetValue()), 0.5);
    }
  }
  // Factors within 1e-12 but not equal scale uniformly: curved edges stay arcs.
  const PolyArc near_equal = half.GetScaledNonUniform(o, 2, 2 + 1e-13, tol);
  EXPECT_EQ(near_equal, half.GetScaled(Scaling{o, 2}));
  EXPECT_TRUE(near_equal.HasArcEdges());
  // The empty contour stays empty.
  EXPECT_TRUE(PolyArc(k_Open).GetScaledNonUniform(o, 2, 3, tol).empty());
}

TEST(CircleNonUniformScaling, DegenerateFactorsAndEllipses) {
  const Circle disk(Point(1, 1), 2);
  const Point o(1, -1);
  const Point c(1, 2);  // the centre scaled by 2 and 1.5 about o
  {
    SCOPED_TRACE("equal factors: the scaled circle");
    EXPECT_EQ(disk.GetScaledNonUniform(o, 2, 2, 0.001), Polygon(disk.GetScaled(Scaling{o, 2})));
  }
  {
    SCOPED_TRACE("unequal factors: the counter-clockwise ellipse, also when one mirrors");
    for (double sy : {1.5, -1.5}) {
      AssertRecorder rec;
      const Polygon e = disk.GetScaledNonUniform(o, 2, sy, 0.001);
      EXPECT_EQ(rec.Count(), 0u);
      const PolyArc& pa = e.GetPolyArc();
      EXPECT_EQ(pa.GetOpenClosed(), k_Closed);
      EXPECT_FALSE(pa.HasArcEdges());
      EXPECT_EQ(pa.GetVertices().size() % 4, 0u);
      EXPECT_GT(pa.GetSignedArea().GetValue(), 0);
      EXPECT_NEAR(pa.GetSignedArea().GetValue(), k_Pi * 4 * 2 * 1.5, pa.GetLength().GetValue() * 0.001);
      const Point centre = disk.GetCenter().GetScaled(o, 2, sy);
      ExpectApproximates(pa, {centre, Vector(4, 0), std::fabs(sy) / 2}, 0, kTwoPi, 0.001);
    }
  }
  AssertRecorder rec;
  {
    SCOPED_TRACE("y factor 0: the horizontal diameter there and back");
    const Polygon flat = disk.GetScaledNonUniform(o, 2, 0, 0.001);
    EXPECT_TRUE(rec.Has("x_scale != 0.0 && y_scale != 0.0"));
    EXPECT_EQ(flat, Polygon(Arc(Point(-3, -1), Point(5, -1))));
  }
  {
    SCOPED_TRACE("x factor 0: the vertical diameter");
    EXPECT_EQ(disk.GetScaledNonUniform(o, 0, 1.5, 0.001), Polygon(Arc(Point(1, -1), Point(1, 5))));
  }
  {
    SCOPED_TRACE("both 0, or radius 0: the centre's point");
    EXPECT_EQ(disk.GetScaledNonUniform(o, 0, 0, 0.001), Polygon(PolyArc(k_Closed, o), false));
    EXPECT_EQ(Circle(Point(1, 1), 0).GetScaledNonUniform(o, 2, 1.5, 0.001), Polygon(PolyArc(k_Closed, c), false));
  }
}

TEST(PolygonNonUniformScaling, MirroringFactorsKeepTheTurningDirection) {
  // A unit square with a half disk on its top side.
  const Polygon p(std::vector<Arc>{Arc(Point(0, 0), Point(2, 0)), Arc(Point(2, 0), Point(2, 1)),
                                   Arc(Segment(Point(2, 1), Point(0, 1)), k_CCW, Point(1, 1)),
                                   Arc(Point(0, 1), Point(0, 0))},
                  true);
  const double area = p.GetPolyArc().GetSignedArea().GetValue();
  for (double sy : {1.0, -1.0, 0.5}) {
    SCOPED_TRACE(sy);
    const Polygon q = p.GetScaledNonUniform(Point(0, 0), 2, sy, 0.001);
    EXPECT_FALSE(q.GetPolyArc().HasArcEdges());
    EXPECT_NEAR(q.GetPolyArc().GetSignedArea().GetValue(), area * 2 * std::fabs(sy),
                q.GetPolyArc().GetLength().GetValue() * 0.001);
  }
}

}  // namespace
}  // namespace geom
