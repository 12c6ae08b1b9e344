#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/ArcOffset.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/PolyArc.h"
#include "math/geometry/PolyArcIntersection.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonWithHoles.h"

namespace geom {
namespace {

const Point kO(0, 0);

// The signed area of a closed arc sequence.
double AreaOf(const std::vector<Arc>& arcs) { return PolyArc(k_Closed, arcs).GetSignedArea().GetValue(); }

std::vector<Arc> Polyline(const std::vector<Point>& pts) {
  std::vector<Arc> arcs;
  for (size_t i = 0; i + 1 < pts.size(); ++i) arcs.emplace_back(pts[i], pts[i + 1]);
  return arcs;
}

std::vector<Arc> ClosedPolygon(const std::vector<Point>& pts) {
  std::vector<Arc> arcs = Polyline(pts);
  arcs.emplace_back(pts.back(), pts.front());
  return arcs;
}

bool HasVertexNear(const std::vector<Arc>& arcs, const Point& p, double tol) {
  for (const Arc& a : arcs)
    if (a.GetStart().IsEqualTo(p, tol)) return true;
  return false;
}

// Internal joint types of thick lines: 2 mitre, 3 chamfer, 1 round (filleted centre line).
TEST(ArcOffset, ThickLineOfOneSegment) {
  const std::vector<Arc> line = {Arc(Point(1, 2), Point(5, 2))};  // L = 4
  const double w = 1.0;
  struct Case {
    int cap;
    double area;
  };
  const Case cases[] = {{0, 4.0}, {1, 5.0}, {2, 4.0 + k_Pi / 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cap);
    std::vector<Arc> outline;
    ASSERT_TRUE(ComputeThickLineArcs_G(line, w, 1e-9, 2, c.cap, outline));
    EXPECT_TRUE(IsPolyArcSequence_G(outline, k_Closed));
    EXPECT_NEAR(AreaOf(outline), c.area, 1e-9);  // counter-clockwise
    EXPECT_TRUE(HasVertexNear(outline, Point(1, 2.5), 1e-12) || c.cap != 0);
  }
}

TEST(ArcOffset, ThickLineCorners) {
  const std::vector<Arc> ell = Polyline({Point(0, 0), Point(4, 0), Point(4, 4)});
  // Mitre: a square outer corner at (4.5, -0.5); the inner sides cross at (3.5, 0.5).
  std::vector<Arc> mitre;
  ASSERT_TRUE(ComputeThickLineArcs_G(ell, 1.0, 1e-9, 2, 0, mitre));
  EXPECT_NEAR(AreaOf(mitre), 8.0, 1e-9);
  EXPECT_TRUE(HasVertexNear(mitre, Point(4.5, -0.5), 1e-9));
  EXPECT_TRUE(HasVertexNear(mitre, Point(3.5, 0.5), 1e-9));
  // Round: the centre line gets a fillet (radius 1.25, the largest that fits
  // the half legs) and the band follows it: area = centre length x width.
  std::vector<Arc> round;
  ASSERT_TRUE(ComputeThickLineArcs_G(ell, 1.0, 1e-9, 1, 0, round));
  EXPECT_NEAR(AreaOf(round), 8.0 - 2 * 1.25 + k_Pi / 2 * 1.25, 1e-9);
  // Chamfer (factor 0.6): a cut 1.2 down both legs from M would pass inside
  // the corner (4, 0) itself; the joint stops at the bevel.
  std::vector<Arc> chamfer;
  ASSERT_TRUE(ComputeThickLineArcs_G(ell, 1.0, 1e-9, 3, 0, chamfer));
  EXPECT_NEAR(AreaOf(chamfer), 8.0 - 0.5 * 0.5 / 2, 1e-9);
  EXPECT_TRUE(HasVertexNear(chamfer, Point(4, -0.5), 1e-9));
  EXPECT_TRUE(HasVertexNear(chamfer, Point(4.5, 0), 1e-9));
}

TEST(ArcOffset, UTurnExtendsTheMitre) {
  // There and back: the outer side of the turn is extended by the mitre limit
  // D = w * 1.41421356237309 / 2 in three straight arcs.
  const std::vector<Arc> u = Polyline({Point(0, 0), Point(4, 0), Point(0, 0)});
  const double d = 1.41421356237309 * 0.5;
  const std::vector<Arc> joint =
      ComputeMitreJointArcs_G(1e-9, {Arc(Point(0, -0.5), Point(4, -0.5)), Arc(Point(4, 0.5), Point(0, 0.5))}, 0.5, d);
  ASSERT_EQ(joint.size(), 3u);
  EXPECT_EQ(joint[0].GetEnd(), Point(4 + d, -0.5));
  EXPECT_EQ(joint[1].GetEnd(), Point(4 + d, 0.5));
  std::vector<Arc> outline;
  ASSERT_TRUE(ComputeThickLineArcs_G(u, 1.0, 1e-9, 2, 0, outline));
  EXPECT_TRUE(IsPolyArcSequence_G(outline, k_Closed));
  EXPECT_TRUE(HasVertexNear(outline, Point(4 + d, -0.5), 1e-12));
  EXPECT_TRUE(HasVertexNear(outline, Point(4 + d, 0.5), 1e-12));
}

TEST(ArcOffset, SquareWithBevelJointsIsAnOctagon) {
  const PolyArc square(k_Closed, ClosedPolygon({Point(0, 0), Point(2, 0), Point(2, 2), Point(0, 2)}));
  std::vector<Arc> out;
  ASSERT_TRUE(OffsetPolyArc_G(square, 0.5, 1e-9, 1, 0.0, out));
  EXPECT_EQ(out.size(), 8u);
  EXPECT_TRUE(IsPolyArcSequence_G(out, k_Closed));
  EXPECT_NEAR(AreaOf(out), 9.0 - 4 * 0.125, 1e-12);
  for (const Arc& a : out) EXPECT_EQ(a.GetHeight(), k_NullUnit);
  // Inwards the corners cut each other: the square of side 1.
  ASSERT_TRUE(OffsetPolyArc_G(square, -0.5, 1e-9, 1, 0.0, out));
  EXPECT_EQ(out.size(), 4u);
  EXPECT_NEAR(AreaOf(out), 1.0, 1e-12);
}

TEST(ArcOffset, CircleOffsets) {
  const PolyArc circle(Circumference(kO, 1.0), k_CCW, k_Azimuth_0);
  std::vector<Arc> out = {Arc(Point(9, 9))};
  EXPECT_FALSE(OffsetPolyArc_G(circle, -1.5, 1e-9, 0, 0.0, out));  // the only piece vanishes
  EXPECT_EQ(out.size(), 1u);                                       // untouched
  EXPECT_FALSE(OffsetPolyArc_G(circle, 0.0, 1e-9, 0, 0.0, out));
  ASSERT_TRUE(OffsetPolyArc_G(circle, 0.5, 1e-9, 0, 0.0, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].GetRadius().GetValue(), 1.5, 1e-12);
  EXPECT_NEAR(AreaOf(out), k_Pi * 2.25, 1e-9);
}

// Seeded star-shaped contours with bulging edges, their offsets small against
// the edges and the concave radii.
std::vector<Arc> RandomStar(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> radius(8, 10), bulge(-0.08, 0.08);
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * k_Pi * i / n;
    const double r = radius(rng);
    // Dyadic coordinates keep translations by integers exact.
    pts.emplace_back(std::ldexp(std::round(std::ldexp(r * std::cos(a), 20)), -20),
                     std::ldexp(std::round(std::ldexp(r * std::sin(a), 20)), -20));
  }
  std::vector<Arc> arcs;
  for (int i = 0; i < n; ++i) {
    const Segment chord(pts[i], pts[(i + 1) % n]);
    arcs.emplace_back(chord, chord.GetLength() * bulge(rng));
  }
  return arcs;
}

// Each arc of a matches an arc of b within the tolerance (closed sequences may
// start at different vertices).
bool SameCurve(const std::vector<Arc>& a, const std::vector<Arc>& b, double tol) {
  if (a.size() != b.size()) return false;
  std::vector<bool> used(b.size(), false);
  for (const Arc& x : a) {
    bool found = false;
    for (size_t j = 0; j < b.size() && !found; ++j) {
      if (!used[j] && x.IsEqualTo(b[j], tol)) found = used[j] = true;
    }
    if (!found) return false;
  }
  return true;
}

std::vector<Arc> Map(const std::vector<Arc>& arcs, const std::function<Arc(const Arc&)>& f) {
  std::vector<Arc> ret;
  for (const Arc& a : arcs) ret.push_back(f(a));
  return ret;
}

TEST(ArcOffset, OffsetsCommuteWithTranslationsQuarterTurnsAndReversal) {
  std::mt19937 rng(115);
  std::uniform_int_distribution<int> joint(0, 2);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const std::vector<Arc> star = RandomStar(rng, 9 + round % 7);
    const PolyArc contour(k_Closed, star);
    const double d = (round % 2 ? 0.3 : -0.3);
    const int type = joint(rng);
    const double parameter = type == 2 ? 0.45 : 0.0;
    std::vector<Arc> base;
    ASSERT_TRUE(OffsetPolyArc_G(contour, d, 1e-9, type, parameter, base));

    const Vector shift(64, -32);
    std::vector<Arc> moved;
    ASSERT_TRUE(OffsetPolyArc_G(PolyArc(k_Closed, Map(star, [&](const Arc& a) { return a + shift; })), d, 1e-9,
                                type, parameter, moved));
    EXPECT_TRUE(SameCurve(moved, Map(base, [&](const Arc& a) { return a + shift; }), 1e-9));

    const Angle quarter(k_Degrees, 90);
    std::vector<Arc> turned;
    ASSERT_TRUE(OffsetPolyArc_G(PolyArc(k_Closed, Map(star, [&](const Arc& a) { return a.GetRotated(kO, quarter); })),
                                d, 1e-9, type, parameter, turned));
    EXPECT_TRUE(SameCurve(turned, Map(base, [&](const Arc& a) { return a.GetRotated(kO, quarter); }), 1e-9));

    std::vector<Arc> back;
    ASSERT_TRUE(OffsetPolyArc_G(PolyArc(k_Closed, ReversePolyArcSequence_G(star)), -d, 1e-9, type, parameter, back));
    EXPECT_TRUE(SameCurve(back, ReversePolyArcSequence_G(base), 1e-9));
  }
}

TEST(ArcOffset, OneSidedBands) {
  const Arc seg(Point(0, 0), Point(4, 0));
  std::vector<Arc> out;
  ASSERT_TRUE(ComputeOneSidedThickArc_G(seg, 1.0, 1e-9, 0, out));
  EXPECT_NEAR(std::abs(AreaOf(out)), 4.0, 1e-9);
  for (const Arc& a : out) EXPECT_LE(a.GetBBox().GetMaxY(), 1e-12);  // on the right side
  ASSERT_TRUE(ComputeOneSidedThickArc_G(seg, 1.0, 1e-9, 1, out));
  EXPECT_NEAR(std::abs(AreaOf(out)), 6.0, 1e-9);
  ASSERT_TRUE(ComputeOneSidedThickArc_G(seg, 1.0, 1e-9, 2, out));
  EXPECT_NEAR(std::abs(AreaOf(out)), 4.0 + k_Pi / 2, 1e-9);
  EXPECT_FALSE(ComputeOneSidedThickArc_G(seg, 1.0, 1e-9, 7, out));

  // Towards the centre of a clockwise quarter circle of radius 1, 1.5 wide
  // with square ends: the quarter disc and two 1.5 x 1.5 squares that
  // overlap by 0.5 x 0.5 beyond the centre, where they hold the sector the
  // normals sweep past it.
  const Arc quarter(Circumference(Point(0, 0), 1.0), Azimuth(k_Degrees, 90), Azimuth(k_Degrees, 0), k_CW);
  ASSERT_TRUE(ComputeOneSidedThickArc_G(quarter, 1.5, 1e-9, 1, out));
  EXPECT_TRUE(IsGoodPolygonContour_G(out, 1e-9));
  EXPECT_NEAR(AreaOf(out), k_Pi / 4 + 2 * 1.5 * 1.5 - 0.25, 1e-9);
}

// Offsets within a few accuracies of where an arc's offset vanishes: a
// one-sided band on the concave side as wide as the radius, and a contour
// whose concave side is grown by its radius. The offset arc then has a
// radius of a few accuracies; over a fraction of a degree its height is below
// the rounding of its points, and over a larger sweep it lies within the
// accuracy of the centre. Nothing may report, and the region is the one a
// few accuracies farther from the threshold, up to the accuracy.
TEST(ArcOffset, OffsetsAtTheirVanishingPointReportNothing) {
  struct Case {
    double cx, cy, r, from_degrees, sweep_degrees, k, accuracy;  // width r + k accuracy, clockwise arc
  };
  const Case bands[] = {
      {1000.8263600540242, 1000.3916892897896, 3.5236062544993287, 276.9904827963199, 0.027560260632736477, -3, 1e-9},
      {1000.979664759457, 1000.4100881030865, 7.5072895913753896, 357.29017522932691, 0.58402604173095973, -1, 1e-9},
      {1000.4518370673214, 1000.0909347818026, 4.06269709364331, 345.766168039158, 0.69659979574849962, 0, 1e-9},
      {1000.9927641005014, 1000.7961741415809, 1.0835545224925138, 103.60569068132403, 248.3421030310241, -1, 1e-9},
      {1000.2715499781833, 1000.9729697002349, 6.996476930592876, 265.63439314760853, 15.333524801665423, -3, 1e-9},
      {-0.074141154448206403, -0.15475539020100909, 7.4270325135223683, 159.85916031087717, 50.068982812085558, -1,
       1e-9},
      {-0.15372702363488006, -0.44334901799947324, 1.1039315983868132, 186.17926937910045, 50.646675670244058, -1,
       1e-7},
  };
  for (const Case& c : bands) {
    const Arc arc(Circumference(Point(c.cx, c.cy), c.r), Azimuth(k_Degrees, c.from_degrees),
                  Azimuth(k_Degrees, std::fmod(c.from_degrees - c.sweep_degrees + 360, 360)), k_CW);
    const Unit acc = c.accuracy;
    for (int end_type = 0; end_type < 3; ++end_type) {
      SCOPED_TRACE(testing::Message() << "band r " << c.r << " sweep " << c.sweep_degrees << " k " << c.k
                                      << " end type " << end_type);
      std::vector<Arc> out, apart;
      AssertRecorder asserts;
      ASSERT_TRUE(ComputeOneSidedThickArc_G(arc, c.r + c.k * c.accuracy, acc, end_type, out));
      EXPECT_EQ(asserts.Count(), 0u) << (asserts.Count() ? asserts.Conditions().front() : "");
      ASSERT_TRUE(ComputeOneSidedThickArc_G(arc, c.r - 10 * c.accuracy, acc, end_type, apart));
      EXPECT_NEAR(AreaOf(out), AreaOf(apart), 100 * c.accuracy * (c.r + 1));
      if (end_type > 0) {
        EXPECT_TRUE(IsGoodPolygonContour_G(PolyArc(k_Closed, out), acc));
      }
    }
  }

  // A rectangle whose top side is an arc of radius r bent into it, grown by
  // r + k accuracy, with every joint.
  const Case grown[] = {
      {1000.2070670039443, 1000.9731066018931, 1.3287059579966947, 0, 0.016160490918009199, -1, 1e-9},
      {0, 0, 9.4104103508380952, 0, 0.0021622131737031765, -2, 1e-9},
  };
  for (const Case& c : grown) {
    const double sweep = c.sweep_degrees;  // radians here
    const double w = 2 * c.r * std::sin(sweep / 2), h = w + c.r;
    const Point o(c.cx, c.cy);
    const Point p1 = o + Vector(w, 0), p2 = o + Vector(w, h), p3 = o + Vector(0, h);
    const PolyArc contour(k_Closed, {Arc(o, p1), Arc(p1, p2), Arc(Segment(p2, p3), c.r, k_CW, false), Arc(p3, o)});
    for (int joint = 0; joint < 4; ++joint) {
      SCOPED_TRACE(testing::Message() << "grown r " << c.r << " k " << c.k << " joint " << joint);
      const double parameter = joint == 3 ? 0.3 : (joint == 2 ? -1.0 : 0.0);
      std::vector<Arc> out, apart;
      AssertRecorder asserts;
      ASSERT_TRUE(OffsetPolyArc_G(contour, c.r + c.k * c.accuracy, c.accuracy, joint, parameter, out));
      EXPECT_EQ(asserts.Count(), 0u) << (asserts.Count() ? asserts.Conditions().front() : "");
      ASSERT_TRUE(OffsetPolyArc_G(contour, c.r - 10 * c.accuracy, c.accuracy, joint, parameter, apart));
      EXPECT_NEAR(AreaOf(out), AreaOf(apart), 100 * c.accuracy * (c.r + 1));
    }
  }

  // A circular segment (the arc and its chord back) shrunk by about its
  // radius: the arc's offset is a point or nothing, and the chord's lies far
  // beyond it. Nothing is left, and the offset says so without a report.
  struct Shrunk {
    double cx, cy, r, from_degrees, sweep_degrees, distance_less_r, accuracy;  // signed sweep
  };
  const Shrunk shrunk[] = {
      {0.058433800742947906, -0.41632306366769434, 4.7426804642663312, 240.30004293096121, 0.037453784807707079, 0,
       1e-9},
      {-0.15351590020116468, 0.46295785001265055, 1.1000118615280954, 91.713330068617694, 0.029320022723074712,
       -1.1000118615280954e-6, 1e-9},
      {0.3072887080020047, -0.10125596399734627, 8.9342028938239384, 104.94085991825438, 19.108507388002309, -3e-7,
       1e-7},
      {1000.4964581072722, 1000.1680531427846, 3.7296960950163975, 235.80598204500811, -12.652649080646061, -3e-7,
       1e-7},
  };
  for (const Shrunk& c : shrunk) {
    const int dir = c.sweep_degrees > 0 ? k_CCW : k_CW;
    const Arc arc(Circumference(Point(c.cx, c.cy), c.r), Azimuth(k_Degrees, c.from_degrees),
                  Azimuth(k_Degrees, std::fmod(c.from_degrees + c.sweep_degrees + 360, 360)), dir);
    const PolyArc contour(k_Closed, {arc, Arc(Segment(arc.GetEnd(), arc.GetStart()))});
    // Inward: against the contour's turn.
    const double d = (c.r + c.distance_less_r) * (dir == k_CCW ? -1 : 1);
    for (int joint = 0; joint < 4; ++joint) {
      SCOPED_TRACE(testing::Message() << "shrunk r " << c.r << " sweep " << c.sweep_degrees << " joint " << joint);
      std::vector<Arc> out;
      AssertRecorder asserts;
      EXPECT_FALSE(OffsetPolyArc_G(contour, d, c.accuracy, joint, joint == 3 ? 0.3 : (joint == 2 ? -1.0 : 0.0), out));
      EXPECT_EQ(asserts.Count(), 0u) << (asserts.Count() ? asserts.Conditions().front() : "");
    }
  }
}

TEST(ArcOffset, BadInput) {
  const std::vector<Arc> line = {Arc(Point(0, 0), Point(4, 0))};
  // Empty input: false, the vectors left alone.
  const std::vector<Arc> sentinel = {Arc(Point(7, 7), Point(8, 8))};
  std::vector<Arc> out = sentinel;
  EXPECT_FALSE(ComputeThickLineArcs_G({}, 1.0, 1e-9, 2, 0, out));
  EXPECT_FALSE(ComputeThickLineSide_G({}, 1.0, 2, 0.7, 1e-9, 0, out));
  EXPECT_FALSE(JoinOffsetArcs_G({}, 1.0, 1e-9, k_Closed, 0, 0.0, out));
  EXPECT_FALSE(OffsetPolyArc_G(PolyArc(k_Closed), 1.0, 1e-9, 0, 0.0, out));
  EXPECT_EQ(out, sentinel);
  // Width 0: the side is the centre line, the caps nothing.
  ASSERT_TRUE(ComputeThickLineSide_G(line, 0.0, 2, 0.0, 1e-9, 0, out));
  EXPECT_EQ(out, line);
  ComputeCapArcs_G(0.0, line[0], out, 2);
  EXPECT_TRUE(out.empty());
  // An unknown internal joint type reports and gives no joint.
  {
    AssertRecorder asserts;
    EXPECT_TRUE(ComputeJointArcs_G(9, 0.5, 0.0, {Arc(Point(0, 0), Point(1, 0)), Arc(Point(1, 1), Point(1, 2))}, 1e-9)
                    .empty());
    EXPECT_TRUE(asserts.Has("There is something to do here!"));
  }

  // Odd widths, distances and accuracies finish (the sanitizers watch for the rest).
  AssertRecorder quiet;
  const std::vector<Arc> ell = Polyline({Point(0, 0), Point(4, 0), Point(4, 4), Point(-1, 3)});
  const PolyArc square(k_Closed, ClosedPolygon({Point(0, 0), Point(2, 0), Point(2, 2), Point(0, 2)}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double w : {0.0, -1.0, 1e-300, 1e300, nan}) {
    for (double acc : {0.0, -1e-9, 1e-9, 10.0, nan}) {
      for (int joint = 0; joint < 5; ++joint) {
        for (int cap = 0; cap < 4; ++cap) ComputeThickLineArcs_G(ell, w, acc, joint, cap, out);
        OffsetPolyArc_G(square, w, acc, joint, w, out);
      }
      ComputeOneSidedThickArc_G(line[0], w, acc, 2, out);
      FilletArcJoint_G(ell[0], ell[1], w, w * 0.5);
      FilletArcSequence_G(ell, w, w * 0.5, k_Open);
    }
  }
  SUCCEED();
}

// Closed in, closed out: an offset that succeeds is a closed sequence whose
// arcs join exactly, whatever the joints cut.
TEST(ArcOffset, ClosedOffsetsJoinExactly) {
  const PolyArc square(k_Closed, ClosedPolygon({Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)}));
  struct Case {
    const char* name;
    int type;
    double parameter;
    double area;
  };
  const Case cases[] = {
      // Factor 0.2 cuts each mitre corner 0.8 down both legs; 0.6 would cut
      // 2.4 down, inside the bevel, and stops at it.
      {"chamfer", 3, 0.2, 144 - 4 * 0.8 * 0.8 / 2},
      {"chamfer past the bevel", 3, 0.6, 144 - 4 * 0.5},
      {"bevel", 1, 0.0, 144 - 4 * 0.5},
      {"mitre", 2, -1.0, 144},
      {"round", 0, 0.0, 100 + 40 + k_Pi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Arc> out;
    ASSERT_TRUE(OffsetPolyArc_G(square, 1.0, 1e-9, c.type, c.parameter, out));
    EXPECT_TRUE(IsPolyArcSequence_G(out, k_Closed));
    EXPECT_EQ(out.back().GetEnd(), out.front().GetStart());
    EXPECT_NEAR(AreaOf(out), c.area, 1e-9);
  }
}

// Seeded contours, straight and bulging, some with a short first edge that
// the first joint trims away, offset both ways with every joint: each offset
// that succeeds comes back closed.
TEST(ArcOffset, SeededOffsetsComeBackClosed) {
  std::mt19937 rng(2640);
  std::uniform_real_distribution<double> radius(8, 10), bulge(-0.08, 0.08), unit(0, 1);
  int succeeded = 0;
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    const int n = 5 + round % 9;
    const bool curved = round % 3 == 0;
    std::vector<Point> pts;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * k_Pi * (i + 0.4 * unit(rng)) / n;
      const double r = radius(rng);
      pts.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    if (round % 2 == 1) {
      // A first edge of 0.01 to 0.2 along the way to the next vertex.
      const Vector to_next = pts[1] - pts[0];
      pts.insert(pts.begin() + 1, pts[0] + to_next.GetWithLength(0.01 + 0.19 * unit(rng)));
    }
    std::vector<Arc> arcs;
    for (size_t i = 0; i < pts.size(); ++i) {
      const Segment chord(pts[i], pts[(i + 1) % pts.size()]);
      arcs.emplace_back(chord, curved ? chord.GetLength() * bulge(rng) : 0.0);
    }
    const PolyArc contour(k_Closed, arcs);
    for (int type : {0, 1, 2, 3}) {
      for (double d : {-5.0, -1.0, -0.3, 0.3, 1.0, 5.0}) {
        for (double accuracy : {1e-9, 0.1}) {
          AssertRecorder quiet;
          const double parameter = type == 3 ? 0.6 : (type == 2 ? 2.0 : 0.0);
          std::vector<Arc> out;
          if (!OffsetPolyArc_G(contour, d, accuracy, type, parameter, out)) continue;
          ++succeeded;
          EXPECT_TRUE(IsPolyArcSequence_G(out, k_Closed)) << "type " << type << " d " << d << " acc " << accuracy;
        }
      }
    }
  }
  EXPECT_GT(succeeded, 4000);
}

// A chamfer cuts the mitre corner no farther back than the bevel: for a right
// corner grown by d the cut lies 4 d x down both legs from the mitre point,
// on the legs while that is below d, else the bevel. Near the origin and far
// from it, at the shape's own epsilon.
TEST(ArcOffset, ChamfersLieBetweenBevelAndMitre) {
  for (const Vector& shift : {Vector(0, 0), Vector(1000, 1000)}) {
    SCOPED_TRACE(shift.m_X);
    const std::vector<Arc> square =
        Map(ClosedPolygon({Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 1)}), [&](const Arc& a) { return a + shift; });
    const PolyArc contour(k_Closed, square);
    const double accuracy = std::max(1e-9, contour.GetEpsilon().GetValue());
    for (double x : {0.05, 0.1, 0.2, 0.6}) {
      SCOPED_TRACE(x);
      std::vector<Arc> out;
      ASSERT_TRUE(OffsetPolyArc_G(contour, 0.1, accuracy, 3, x, out));
      EXPECT_TRUE(IsPolyArcSequence_G(out, k_Closed));
      const double cut = std::min(0.4 * x, 0.1);
      EXPECT_NEAR(AreaOf(out), 1.44 - 4 * cut * cut / 2, 1e-9);
      EXPECT_TRUE(HasVertexNear(out, Point(1.1 - cut, -0.1) + shift, 1e-9));
    }
  }
  // The polygon offset of a triangle with a chamfer: an offset, not its input.
  const Polygon triangle(ClosedPolygon({Point(0.31, 0.77), Point(-0.3, -0.02), Point(0.86, -0.35)}), true);
  const double chamfered = triangle.OffsetOutward(0.04, 1e-9, true, false, 3, 0.12).GetOutline().GetArea().GetValue();
  const double bevel = triangle.OffsetOutward(0.04, 1e-9, true, false, 1, 0.0).GetOutline().GetArea().GetValue();
  const double mitre = triangle.OffsetOutward(0.04, 1e-9, true, false, 2, -1.0).GetOutline().GetArea().GetValue();
  EXPECT_GT(bevel, triangle.GetArea().GetValue() + 0.04);
  EXPECT_LT(bevel, chamfered);
  EXPECT_LT(chamfered, mitre);
}

// The tip of an unlimited mitre is the crossing of the edges' offset lines
// within a few accuracies (the shape's epsilon), near (1, 1) and far from the
// origin, also where an edge is short and its moved ends say little of its
// direction.
TEST(ArcOffset, MitreTipsAreTheCrossingsOfTheOffsetLines) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> unit(0, 1);
  double worst = 0;
  for (int round = 0; round < 300; ++round) {
    const double base = round % 2 ? 1000.0 : 1.0;
    // A convex pentagon about 0.5 across, one of its corners cut by a short
    // edge (1e-5 to 1e-2 long), turned and moved.
    const double shorter = std::pow(10.0, -5 + 3 * unit(rng)), theta = 0.2 + 1.1 * unit(rng);
    const std::vector<Point> corners = {Point(0, 0), Point(1, 0),
                                        Point(1 + shorter * std::cos(theta), shorter * std::sin(theta)), Point(1, 1),
                                        Point(0, 1)};
    const double turn = 2 * k_Pi * unit(rng), size = 0.4 + 0.2 * unit(rng);
    const Point origin(base + unit(rng), base + unit(rng));
    std::vector<Point> pts;
    for (const Point& q : corners)
      pts.push_back(origin + Vector(q.m_X * std::cos(turn) - q.m_Y * std::sin(turn),
                                    q.m_X * std::sin(turn) + q.m_Y * std::cos(turn)) * size);
    const PolyArc contour(k_Closed, ClosedPolygon(pts));
    const double epsilon = contour.GetEpsilon().GetValue();
    const double d = 0.01 + 0.3 * unit(rng);
    std::vector<Arc> grown;
    ASSERT_TRUE(OffsetPolyArc_G(contour, d, epsilon, 2, -1.0, grown));
    // Each corner's tip from the exact offset lines, in long double.
    using L = long double;
    const size_t n = pts.size();
    for (size_t k = 0; k < n; ++k) {
      const Point& p0 = pts[(k + n - 1) % n];
      const Point& v = pts[k];
      const Point& p1 = pts[(k + 1) % n];
      const L ux = L(v.m_X) - p0.m_X, uy = L(v.m_Y) - p0.m_Y, wx = L(p1.m_X) - v.m_X, wy = L(p1.m_Y) - v.m_Y;
      const L lu = std::sqrt(ux * ux + uy * uy), lw = std::sqrt(wx * wx + wy * wy);
      // Offset lines through v moved right of each edge by d.
      const L ax = v.m_X + d * uy / lu, ay = v.m_Y - d * ux / lu;
      const L bx = v.m_X + d * wy / lw, by = v.m_Y - d * wx / lw;
      const L t = ((bx - ax) * wy - (by - ay) * wx) / (ux * wy - uy * wx);
      const L mx = ax + ux * t, my = ay + uy * t;
      double nearest = 1e300;
      for (const Arc& e : grown)
        nearest = std::min(nearest, std::hypot(double(e.GetStart().m_X - mx), double(e.GetStart().m_Y - my)));
      worst = std::max(worst, nearest / epsilon);
    }
  }
  EXPECT_LT(worst, 1.0);
}

// A straight edge meets an arc of radius 0.3 that a growth by 0.5 consumes,
// at an inner corner turning by 0.01: the pieces' ends there lie 0.005
// apart, five accuracies. The way through the corner would be two normals
// within the accuracy of each other over much of their length, which the
// region's crossings cannot be settled along. Round joints bridge the ends
// (the sliver lies in the disc round the corner, which a round offset holds
// whole); other joints only within two accuracies, so a bevel still goes
// through the corner.
TEST(ArcOffset, EndsAFewAccuraciesApartAtAnInnerCornerAreBridgedWithRoundJoints) {
  const Point a(1.2, 1), b(0.8, 1);
  const Arc dent(Segment(a, b), 0.3 - std::sqrt(0.3 * 0.3 - 0.2 * 0.2));
  ASSERT_GT(dent.GetCenter().m_Y, 1.0);  // bulging into the polygon below
  const Vector t = dent.GetStartTangent();
  const Vector u = t.GetRotatedCCW(Angle(k_Radians, 0.01)) / t.GetLength().GetValue();
  const Point p = a - u * 0.6;
  ASSERT_LT(p.m_X, 2.0);
  const PolyArc contour(k_Closed, {Arc(Segment(Point(0, 0), Point(2, 0))), Arc(Segment(Point(2, 0), Point(2, p.m_Y))),
                                   Arc(Segment(Point(2, p.m_Y), p)), Arc(Segment(p, a)), dent,
                                   Arc(Segment(b, Point(0, 1))), Arc(Segment(Point(0, 1), Point(0, 0)))});
  const auto through_corner = [&](int joint_type) {
    std::vector<Arc> raw;
    EXPECT_TRUE(OffsetPolyArc_G(contour, 0.5, 1e-3, joint_type, 0.0, raw));
    return std::any_of(raw.begin(), raw.end(), [&](const Arc& e) { return e.GetStart().IsEqualTo(a, 1e-6); });
  };
  EXPECT_FALSE(through_corner(0));
  EXPECT_TRUE(through_corner(1));
}

}  // namespace
}  // namespace geom
