#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/ArcOffset.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonWithHoles.h"

namespace geom {
namespace {

const Point kO(0, 0);

std::vector<Arc> Polyline(const std::vector<Point>& pts) {
  std::vector<Arc> arcs;
  for (size_t i = 0; i + 1 < pts.size(); ++i) arcs.emplace_back(pts[i], pts[i + 1]);
  return arcs;
}

// Public joint types: 0 mitre, 1 chamfer, 3 round.
TEST(ThickArc, ThickLinePolygons) {
  const std::vector<Arc> line = {Arc(Point(1, 2), Point(5, 2))};
  const double caps[] = {4.0, 5.0, 4.0 + k_Pi / 4};
  for (int cap = 0; cap < 3; ++cap) {
    SCOPED_TRACE(cap);
    Polygon p;
    ASSERT_TRUE(ComputeThickLinePolygonFast_G(line, 1.0, 1e-9, 0, cap, p));
    EXPECT_NEAR(p.GetArea().GetValue(), caps[cap], 1e-9);
  }
  const std::vector<Arc> ell = Polyline({Point(0, 0), Point(4, 0), Point(4, 4)});
  // The public chamfer stops at the bevel (its cut would pass the corner).
  const double joints[] = {8.0, 8.0 - 0.125, 0, 8.0 - 2 * 1.25 + k_Pi / 2 * 1.25};
  for (int joint : {0, 1, 3}) {
    SCOPED_TRACE(joint);
    Polygon p;
    ASSERT_TRUE(ComputeThickLinePolygonFast_G(ell, 1.0, 1e-9, joint, 0, p));
    EXPECT_NEAR(p.GetArea().GetValue(), joints[joint], 1e-9);
  }
}

TEST(ThickArc, BadInput) {
  const std::vector<Arc> line = {Arc(Point(0, 0), Point(4, 0)), Arc(Point(4, 0), Point(4, 3))};
  Polygon reference;
  ASSERT_TRUE(ComputeThickLinePolygonFast_G(line, 1.0, 1e-9, 0, 0, reference));
  {
    AssertRecorder asserts;
    Polygon p;
    ASSERT_TRUE(ComputeThickLinePolygonFast_G(line, 1.0, 1e-9, 2, 0, p));
    EXPECT_TRUE(asserts.Has("ComputeThickLinePolygonFast_G invalid joint type"));
    EXPECT_EQ(p, reference);
  }
  {
    AssertRecorder asserts;
    Polygon p;
    ASSERT_TRUE(ComputeThickLinePolygonFast_G(line, 1.0, 1e-9, 0, 5, p));
    EXPECT_TRUE(asserts.Has("ComputeThickLinePolygonFast_G invalid cap style"));
    EXPECT_EQ(p, reference);
  }
  Polygon p = reference;
  EXPECT_FALSE(ComputeThickLinePolygonFast_G({}, 1.0, 1e-9, 0, 0, p));
  EXPECT_TRUE(p.empty());

  AssertRecorder quiet;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double w : {0.0, -1.0, 1e-300, 1e300, nan}) {
    for (double acc : {0.0, -1e-9, 1e-9, 10.0, nan}) {
      for (int joint = 0; joint < 5; ++joint) ComputeThickLinePolygonFast_G(line, w, acc, joint, 2, p);
      GetThickArcPolygonWithHoles_G(Arc(Circumference(kO, 1.0), k_Azimuth_0, k_CCW), w, 0, 0.5, 0, acc);
      GetThickArcPolygonWithHoles_G(Arc(Segment(Point(1, 0), Point(0, 1)), k_CCW, kO), w, 0, w, 1, acc);
      GetThickCircumferencePolygon_G(Circumference(kO, 1.0), w);
    }
  }
  SUCCEED();
}

TEST(ThickArc, ThickArcsAndCircles) {
  const Arc half(Circumference(kO, 10.0), Azimuth(k_Degrees, 0), Azimuth(k_Degrees, 180), k_CCW);
  struct Case {
    const char* name;
    Arc arc;
    int caps;  // 1 flat, 0 round
    double area;
    size_t holes;
  };
  const Case cases[] = {
      {"half ring, flat caps", half, 1, k_Pi * (121 - 81) / 2, 0},
      {"half ring, round caps", half, 0, k_Pi * (121 - 81) / 2 + k_Pi, 0},
      {"clockwise is the same band", half.GetReversed(), 1, k_Pi * (121 - 81) / 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PolygonWithHoles p = GetThickArcPolygonWithHoles_G(c.arc, 2.0, c.caps, 2.0, c.caps, 1e-9);
    EXPECT_NEAR(p.m_Polygon.GetArea().GetValue(), c.area, 1e-9);
    EXPECT_EQ(p.GetHoles().size(), c.holes);
  }
  // A band that closes on itself (its round caps overlap) is a ring.
  const Arc almost(Circumference(kO, 10.0), Azimuth(k_Degrees, 0), Azimuth(k_Degrees, 350), k_CCW);
  const PolygonWithHoles ring = GetThickArcPolygonWithHoles_G(almost, 4.0, 0, 4.0, 0, 1e-9);
  EXPECT_EQ(ring.GetHoles().size(), 1u);
  EXPECT_GT(ring.m_Polygon.GetArea().GetValue(), k_Pi * 144 * 0.97);
  // The hole is the inner disk, with a small bump where the caps meet (the
  // inner crossing of the round caps lies just outside radius 8).
  EXPECT_GT(ring.GetHoles()[0].GetArea().GetValue(), k_Pi * 64 * 0.97);
  EXPECT_LT(ring.GetHoles()[0].GetArea().GetValue(), k_Pi * 64 * 1.01);

  const PolygonWithHoles thick = GetThickCircumferencePolygon_G(Circumference(kO, 10.0), 4.0);
  EXPECT_NEAR(thick.m_Polygon.GetArea().GetValue(), k_Pi * 144, 1e-9);
  ASSERT_EQ(thick.GetHoles().size(), 1u);
  EXPECT_NEAR(thick.GetHoles()[0].GetArea().GetValue(), k_Pi * 64, 1e-9);
  const PolygonWithHoles disk = GetThickCircumferencePolygon_G(Circumference(kO, 10.0), 20.0);
  EXPECT_NEAR(disk.m_Polygon.GetArea().GetValue(), k_Pi * 400, 1e-9);
  EXPECT_TRUE(disk.GetHoles().empty());
  // A thick full circle through the arc form, and a straight arc's tapered segment.
  EXPECT_EQ(GetThickArcPolygonWithHoles_G(Arc(Circumference(kO, 10.0), k_Azimuth_0, k_CW), 4.0, 1, 4.0, 1, 1e-9)
                .GetHoles()
                .size(),
            1u);
  EXPECT_NEAR(GetThickArcPolygonWithHoles_G(Arc(Point(0, 0), Point(4, 0)), 1.0, 1, 1.0, 1, 1e-9)
                  .m_Polygon.GetArea()
                  .GetValue(),
              4.0, 1e-9);
}

// What a tapered thick arc must hold: its region lies within the larger half
// width of its centre arc; each side keeps between the two end widths (its
// distance from the centre runs between r + the half widths outside, r - them
// inside); its area lies between the centre arc's length times the smaller
// and times the mean width, plus the round caps' half discs: each side
// leaves its narrow end square to the radius and widens ever faster, so the
// width runs below the straight taper between the ends (past half a circle,
// through the mean width over the centre arc's middle).
void ExpectTaperedBand(const Arc& arc, double ws, int cs, double we, int ce) {
  const double acc = 1e-9;
  const double tol = 1e-9 * std::max(1.0, arc.GetBBox().GetMaxDimension());
  const double h_min = std::min(ws, we) / 2, h_max = std::max(ws, we) / 2;
  const double r = arc.GetRadius().GetValue();
  const Point c = arc.GetCenter();

  const Arc ccw = arc.IsCCW() ? arc : arc.GetReversed();
  const ThickArc thick(ccw, arc.IsCCW() ? ws : we, 1, arc.IsCCW() ? we : ws, 1, acc);
  auto distances = [&](const std::vector<Arc>& side, double lo, double hi) {
    for (const Arc& a : side) {
      for (int i = 0; i <= 16; ++i) {
        const double d = (a.GetPointAtRate(i / 16.0) - c).GetLength().GetValue();
        EXPECT_GE(d, lo - tol);
        EXPECT_LE(d, hi + tol);
      }
    }
  };
  distances(thick.GetOutsideEdges(), r + h_min, r + h_max);
  distances(thick.GetInsideEdges(), r - h_max, r - h_min);

  const PolygonWithHoles band = GetThickArcPolygonWithHoles_G(arc, ws, cs, we, ce, acc);
  double area = band.m_Polygon.GetArea().GetValue();
  for (const Polygon& h : band.GetHoles().GetPolygons()) area -= h.GetArea().GetValue();
  const double length = arc.GetLength().GetValue();
  double caps = 0;
  if (cs == 0) caps += k_Pi * ws * ws / 8;
  if (ce == 0) caps += k_Pi * we * we / 8;
  EXPECT_GE(area, length * 2 * h_min - tol);
  EXPECT_LE(area, length * (h_min + h_max) + caps + tol)
      << "the straight taper's area times " << (area - caps) / (length * (h_min + h_max));
  double worst = 0;
  for (const Arc& e : band.GetEdges())
    for (int i = 0; i <= 16; ++i)
      worst = std::max(worst, arc.GetDistanceTo(e.GetPointAtRate(i / 16.0), k_InfiniteUnit).GetValue());
  EXPECT_LE(worst, h_max + tol);
}

// Where the width changes faster than the arc turns, or the arc passes half a
// circle, a side's circle centred on the narrow end's radius runs round its
// far side when taken in a fixed turn; taken the short way (and in halves
// past half a circle) the band stays between its widths.
TEST(ThickArc, TaperedBandsStayBetweenTheirWidths) {
  const Circumference ten(kO, 10.0);
  auto span = [&](double from, double to) { return Arc(ten, Azimuth(k_Radians, from), Azimuth(k_Radians, to), k_CCW); };
  struct Case {
    const char* name;
    Arc arc;
    double ws, we;
  };
  const Case cases[] = {
      {"shallow arc widening fast", Arc(Point(-0.5, 0), Point(0, -0.002), Point(0.5, 0)), 0.02, 0.06},
      {"short arc narrowing fast", span(0, 0.05), 0.1, 0.05},
      {"nearly a circle", span(0, 6), 0.1, 0.05},
      {"past half a circle, widening", span(1, 5), 0.5, 3},
      {"half a circle", span(0, k_Pi), 1, 2},
      {"to a point", span(0, 2), 0, 1},
      {"clockwise", span(0, 1).GetReversed(), 0.3, 0.01},
  };
  for (const Vector shift : {Vector(0, 0), Vector(1000, 1000)}) {
    for (const Case& c : cases) {
      for (int caps : {1, 0}) {
        SCOPED_TRACE(::testing::Message() << c.name << (caps ? ", flat" : ", round") << " at " << shift.m_X);
        ExpectTaperedBand(c.arc + shift, c.ws, caps, c.we, caps);
      }
    }
  }
}

TEST(ThickArc, RandomTaperedBands) {
  std::mt19937 rng(80);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 2000; ++round) {
    const double r = std::exp(unit(rng) * 8 - 4);
    const double from = unit(rng) * 2 * k_Pi;
    const double sweep = 0.001 + unit(rng) * 6.2;
    const Point centre = round % 2 ? Point(1000 * unit(rng), 1000 * unit(rng)) : kO;
    Arc arc(Circumference(centre, r), Azimuth(k_Radians, from), Azimuth(k_Radians, from + sweep), k_CCW);
    if (round % 3 == 0) arc = arc.GetReversed();
    // Half widths up to 0.99 r, the ratio of the two drawn widely.
    const double ws = 1.98 * r * unit(rng), we = ws * std::exp(unit(rng) * 6 - 3);
    const int cs = static_cast<int>(rng() % 2), ce = static_cast<int>(rng() % 2);
    if (std::max(ws, we) >= 1.98 * r || std::max(ws, we) == 0) continue;
    SCOPED_TRACE(::testing::Message() << "round " << round << ": r " << r << ", from " << from << ", sweep " << sweep
                                      << ", widths " << ws << " " << we);
    ExpectTaperedBand(arc, ws, cs, we, ce);
    if (HasFailure()) break;
  }
}


}  // namespace
}  // namespace geom
