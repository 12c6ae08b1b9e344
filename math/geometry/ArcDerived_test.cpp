/*
 * Checks arcs derived from other arcs against results worked out by hand: parallel offsets,
 * concentric and projected arcs, blends, snapped ends and uneven scaling. The larger tests walk a
 * table of cases, and SCOPED_TRACE puts the case's name into a failure message. Some comparisons
 * are exact and others allow a small tolerance, so a change in the order of arithmetic can break
 * the exact ones. Misuse is checked through the text of the recorded assertion, so the recorder
 * has to be alive before the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "containers/RangeAvlTree.h"
#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/PolyArc.h"

namespace geom {
namespace {

const Circumference kUnit(Point(0, 0), 1);

void ExpectNear(const Point& a, const Point& b, double tol) {
  EXPECT_NEAR(a.m_X, b.m_X, tol);
  EXPECT_NEAR(a.m_Y, b.m_Y, tol);
}

// Both directions cover the same piece, between (1, 0) and (0, 1). The azimuths swap together with
// the direction; swapping only one of the two would give the other three quarters of the circle.
Arc Quarter(int dir) {
  return dir == k_CCW ? Arc(kUnit, k_Azimuth_0, k_Azimuth_90, k_CCW) : Arc(kUnit, k_Azimuth_90, k_Azimuth_0, k_CW);
}

TEST(ArcOffset, RadiiAndVanishingOffsets) {
  struct Case {
    const char* name;
    Arc arc;
    // Positive is to the right of travel, so it widens a counter-clockwise arc (1 + 0.5 = 1.5) and
    // narrows a clockwise one (1 - 0.5 = 0.5); -2 on a clockwise arc gives 1 + 2 = 3.
    double distance;
    bool success;
    double radius;  // of the result; -1: straight
    Point start, end;
  };
  const Arc circle_ccw(Circumference(Point(3, 4), 1), k_Azimuth_0, k_CCW);
  const Arc circle_cw(Circumference(Point(3, 4), 1), k_Azimuth_0, k_CW);
  const Case cases[] = {
      {"ccw quarter outward", Quarter(k_CCW), 0.5, true, 1.5, Point(1.5, 0), Point(0, 1.5)},
      {"cw quarter inward", Quarter(k_CW), 0.5, true, 0.5, Point(0, 0.5), Point(0.5, 0)},
      {"cw quarter outward", Quarter(k_CW), -2, true, 3, Point(0, 3), Point(3, 0)},
      // Radius 0 is not above any accuracy: the piece vanishes.
      {"ccw quarter to radius 0", Quarter(k_CCW), -1, false, 0, Point(), Point()},
      {"ccw quarter beyond its centre", Quarter(k_CCW), -3, false, 0, Point(), Point()},
      {"radius at the accuracy", circle_ccw, -0.9990234375, false, 0, Point(), Point()},
      {"straight to the right", Arc(Point(0, 0), Point(2, 0)), 1, true, -1, Point(0, -1), Point(2, -1)},
      {"straight to the left", Arc(Point(0, 0), Point(2, 0)), -1, true, -1, Point(0, 1), Point(2, 1)},
      {"point arc", Arc(Point(1, 1)), 1, false, 0, Point(), Point()},
      {"ccw full circle grows", circle_ccw, 0.5, true, 1.5, Point(4.5, 4), Point(4.5, 4)},
      {"cw full circle shrinks", circle_cw, 0.25, true, 0.75, Point(3.75, 4), Point(3.75, 4)},
      {"cw full circle vanishes", circle_cw, 2, false, 0, Point(), Point()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The accuracy is 2^-10, exact in binary, so 1 - 0.9990234375 lands precisely on it. That case
    // pins the limit: a radius equal to the accuracy already counts as vanished.
    const OptionalValue_T<Arc> r = GetOffsetArc_G(c.arc, c.distance, 0.0009765625);
    ASSERT_EQ(r.m_Success, c.success);
    if (!c.success) continue;
    ExpectNear(r.m_Value.GetStart(), c.start, 1e-12);
    ExpectNear(r.m_Value.GetEnd(), c.end, 1e-12);
    if (c.radius < 0) {
      // A straight arc is offset by shifting its chord, so the height is exactly zero and there is
      // no radius or centre to compare.
      EXPECT_EQ(r.m_Value.GetHeight(), k_NullUnit);
      continue;
    }
    EXPECT_EQ(r.m_Value.GetOrientation(), c.arc.GetOrientation());
    EXPECT_NEAR(r.m_Value.GetRadius().GetValue(), c.radius, 1e-12);
    ExpectNear(r.m_Value.GetCenter(), c.arc.GetCenter(), 1e-12);
    EXPECT_NEAR(r.m_Value.GetAngle().GetValue(), c.arc.GetAngle().GetValue(), 1e-12);
  }
}

TEST(ArcOffset, ArcTooShortForItsAzimuthsNeverBecomesACircle) {
  // An arc of radius 1e6 whose chord is 1e-11 (height c^2 / 8r): its two
  // radius azimuths may round to one value. Its offset must stay as tiny as
  // the arc.
  const Point s(0.5, 0.25);
  const Vector along = Vector(Azimuth(k_Radians, 1.0 + k_Pi / 2), 1e-11);
  // The negative height makes it counter-clockwise, so the offset of 1 widens the radius to 1e6 +
  // 1. The radii to its ends differ by only 1e-11 / 1e6 = 1e-17 radians.
  const Arc tiny(Segment(s, s + along), Unit(-1.25e-29));
  ASSERT_FALSE(tiny.IsSegment(k_NullUnit));
  const OptionalValue_T<Arc> r = GetOffsetArc_G(tiny, 1.0, 0.0);
  ASSERT_TRUE(r.m_Success);
  EXPECT_FALSE(r.m_Value.IsFullCircle());
  // A full circle of this radius would be over 6e6 long, so the loose limit still tells the two
  // outcomes apart.
  EXPECT_LT(r.m_Value.GetLength().GetValue(), 1e-6);
  // Moving an end radially by the factor (1e6 + 1) / 1e6 shifts it by 1, the offset distance.
  EXPECT_NEAR(r.m_Value.GetStart().GetDistanceTo(s, k_InfiniteUnit).GetValue(), 1.0, 1e-6);
}

TEST(ArcDerived, ConcentricArcsAndProjectionKeepAnglesAndCentre) {
  const Arc circle(Circumference(Point(-2, 1), 2), k_Azimuth_90, k_CW);
  struct Case {
    const char* name;
    Arc arc, got;
    double radius;
  };
  // The projection targets share the source's centre, as expanded and shrunk arcs do by
  // construction; that is why centre and angle can be expected unchanged. Unlike an offset,
  // expanding and shrinking ignore the direction of travel: the clockwise quarter shrunk by 0.75
  // has radius 0.25.
  const Case cases[] = {
      {"expanded quarter", Quarter(k_CCW), Quarter(k_CCW).GetExpanded(1), 2},
      {"shrunk quarter", Quarter(k_CW), Quarter(k_CW).GetShrunk(0.75), 0.25},
      {"expanded circle", circle, circle.GetExpanded(0.5), 2.5},
      {"shrunk circle", circle, circle.GetShrunk(1.5), 0.5},
      {"quarter projected", Quarter(k_CCW), Quarter(k_CCW).ProjectOnto(Circumference(Point(0, 0), 1.25)), 1.25},
      {"circle projected", circle, circle.ProjectOnto(Circumference(Point(-2, 1), 3)), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got.GetOrientation(), c.arc.GetOrientation());
    EXPECT_NEAR(c.got.GetRadius().GetValue(), c.radius, 1e-12);
    ExpectNear(c.got.GetCenter(), c.arc.GetCenter(), 1e-12);
    EXPECT_NEAR(c.got.GetAngle().GetValue(), c.arc.GetAngle().GetValue(), 1e-12);
    EXPECT_EQ(c.got.IsFullCircle(), c.arc.IsFullCircle());
  }
}

TEST(ArcDerived, InterpolateWeighsEveryFieldAlike) {
  // Two full circles whose centres lie in different directions from the start:
  // the ends of the blend are the arcs themselves, centre azimuth included.
  const Arc a(Segment(Point(0, 0), Point(0, 0)), Unit(-2), k_Azimuth_0);
  const Arc b(Segment(Point(2, 0), Point(2, 0)), Unit(-4), k_Azimuth_90);
  EXPECT_EQ(a.Interpolate(b, 0.0), a);
  EXPECT_EQ(a.Interpolate(b, 1.0), b);
  const Arc m = a.Interpolate(b, 0.5);
  EXPECT_EQ(m.GetStart(), Point(1, 0));
  EXPECT_EQ(m.GetHeight(), Unit(-3));
  EXPECT_NEAR(m.GetCenterAzimuth().GetDegrees(), 45, 1e-12);
  // The string must match the asserted expression character for character, so rewording the
  // condition in Interpolate means changing it here too.
  AssertRecorder rec;
  a.Interpolate(b, 1.5);
  EXPECT_TRUE(rec.Has("0.0 <= rate && rate <= 1.0"));
}

TEST(ArcSnap, EndPointsTable) {
  struct Case {
    const char* name;
    Arc arc;
    Point p;
    double accuracy;
    bool changed;
    Arc expected;
  };
  const Arc circle(kUnit, k_Azimuth_0, k_CCW);  // starts at (1, 0), centre azimuth 180
  // 350 degrees counter-clockwise: its ends lie 0.17 apart.
  const Arc big(kUnit, Azimuth(k_Degrees, 5), Azimuth(k_Degrees, 355), k_CCW);
  // The ends are near (0.996, 0.087) and (0.996, -0.087), so this point between them is within 0.1
  // of both and the chord closes. The loop then gets twice the radius as its height, negative for
  // counter-clockwise: -2.
  const Point big_snap((big.GetStart().m_X + big.GetEnd().m_X) / 2, 0);
  // Both ends are 0.0005 from the snap point used below, inside its accuracy of 0.001.
  const Arc small(Segment(Point(0, 0), Point(0.001, 0)), Unit(-1e-6));
  const Arc quarter = Quarter(k_CCW);
  const Case cases[] = {
      {"full circle keeps diameter and centre azimuth", circle, Point(1.001, 0.0005), 0.01, true,
       Arc(Segment(Point(1.001, 0.0005), Point(1.001, 0.0005)), Unit(-2), k_Azimuth_180)},
      // A short, nearly straight edge whose ends meet is a point, not a loop.
      {"small arc closing becomes a point", small, Point(0.0005, 0), 0.001, true, Arc(Point(0.0005, 0))},
      {"big arc closes into its circle", big, big_snap, 0.1, true,
       Arc(Segment(big_snap, big_snap), Unit(-2), k_Azimuth_180)},
      {"straight stays straight", Arc(Point(0, 0), Point(4, 0)), Point(4, 0.01), 0.1, true,
       Arc(Point(0, 0), Point(4, 0.01))},
      {"curved keeps its height", quarter, Point(1, 0.001), 0.01, true,
       Arc(Segment(Point(1, 0.001), Point(0, 1)), quarter.GetHeight())},
      {"too far away", quarter, Point(1, 0.5), 0.01, false, quarter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of the expected value, so a call that never writes the flag fails.
    bool changed = !c.changed;
    const Arc got = c.arc.SnapToPoint(c.p, c.accuracy, &changed);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(got.GetStartEndSegment(), c.expected.GetStartEndSegment());
    EXPECT_NEAR(got.GetHeight().GetValue(), c.expected.GetHeight().GetValue(), 1e-12);
    EXPECT_NEAR(got.GetCenterAzimuth().GetValue(), c.expected.GetCenterAzimuth().GetValue(), 1e-12);
    // The list and tree forms agree with the single point.
    bool list_changed = !c.changed;
    EXPECT_EQ(c.arc.SnapToPoints(std::vector<Point>{c.p}, c.accuracy, &list_changed), got);
    EXPECT_EQ(list_changed, c.changed);
    PointTree tree;
    tree.Insert(c.p);
    const OptionalValue_T<Arc> t = c.arc.SnapToPoints(tree, c.accuracy);
    EXPECT_EQ(t.m_Success, c.changed);
    // Without a change the tree form reports no success but still hands back the input arc, so the
    // values agree in that case too.
    EXPECT_EQ(t.m_Value, got);
  }
  // The full circle's centre azimuth is kept bit for bit.
  EXPECT_EQ(circle.SnapToPoint(Point(1.001, 0.0005), 0.01).GetCenterAzimuth(), circle.GetCenterAzimuth());
}

TEST(ArcSnap, OntoArcTreeEnds) {
  RangeAvlTree<Arc> tree;
  // This end is 0.002 from the quarter's start: within the first accuracy, 0.01, and outside the
  // second, 0.001.
  tree.Insert(Arc(Point(1.002, 0), Point(3, 0)));
  const OptionalValue_T<Arc> moved = Quarter(k_CCW).SnapToArcTree(tree, 0.01);
  ASSERT_TRUE(moved.m_Success);
  EXPECT_EQ(moved.m_Value.GetStart(), Point(1.002, 0));
  EXPECT_EQ(moved.m_Value.GetEnd(), Point(0, 1));
  const OptionalValue_T<Arc> same = Quarter(k_CCW).SnapToArcTree(tree, 0.001);
  EXPECT_FALSE(same.m_Success);
  EXPECT_EQ(same.m_Value, Quarter(k_CCW));
}

TEST(ArcSnap, ToArcsTakesNearestHeightOverTheSameChord) {
  const Segment chord(Point(0, 0), Point(2, 0));
  const Arc arc(chord, Unit(0.5));
  // The heights differ from 0.5 by 0.02 and 0.005, so only the second is within 0.01. The last arc
  // has another chord and is passed over whatever its height.
  const std::vector<Arc> list = {Arc(chord, Unit(0.52)), Arc(chord, Unit(0.505)), Arc(Point(0, 0), Point(3, 0))};
  bool replaced = false;
  EXPECT_EQ(arc.SnapToArcs(list, 0.01, &replaced), list[1]);
  EXPECT_TRUE(replaced);
  // Beyond the accuracy nothing is taken.
  EXPECT_EQ(arc.SnapToArcs(list, 0.001, &replaced), arc);
  EXPECT_FALSE(replaced);
  // The reversed chord with the opposite height is the same arc: taken back
  // reversed, identical to the input, and no replacement is reported.
  const std::vector<Arc> reversed = {arc.GetReversed()};
  // Heights over reversed chords are added: 0.5 + (-0.5) = 0. A match with no difference leaves
  // the flag false, although an arc was found.
  EXPECT_EQ(arc.SnapToArcs(reversed, 0.01, &replaced), arc);
  EXPECT_FALSE(replaced);
  // An element of the list does not snap onto itself.
  const std::vector<Arc> with_self = {Arc(chord, Unit(0.5)), Arc(chord, Unit(0.503))};
  // The arc is recognised by its address, so the call must be made on the list's own element. A
  // copy would match element 0 with difference 0 and stop there, never reaching 0.503.
  EXPECT_EQ(with_self[0].SnapToArcs(with_self, 0.01, &replaced), with_self[1]);
  EXPECT_TRUE(replaced);
}

TEST(ArcDerived, ScaledNonUniformWithoutEllipses) {
  const Point o(1, 1);
  const Arc quarter = Quarter(k_CCW);
  const Arc circle(Circumference(Point(3, 4), 1), k_Azimuth_0, k_CCW);
  struct Case {
    const char* name;
    Arc arc;
    double sx, sy;
    // 0 stands for an open result and 1 for a closed one.
    int mode;
    std::vector<Arc> edges;
  };
  // Points scale about (1, 1): (2, 3) by 2 and 3 gives (1 + 1 * 2, 1 + 2 * 3) = (3, 7). Factors
  // 1e-13 apart are under the 1e-12 limit and take the uniform path, which uses the x factor. With
  // factors 2 and 0 the quarter's ends (1, 0) and (0, 1) fall to (1, 1) and (-1, 1).
  const Case cases[] = {
      {"point", Arc(Point(2, 3)), 2, 3, 0, {Arc(Point(3, 7))}},
      {"straight", Arc(Point(1, 1), Point(3, 2)), 2, 3, 0, {Arc(Point(1, 1), Point(5, 4))}},
      {"equal factors", quarter, 2, 2 + 1e-13, 0, {quarter.GetScaled(o, 2)}},
      {"equal factors, full circle", circle, -2, -2, 1, {circle.GetScaled(o, -2)}},
      {"zero factor, collapses", quarter, 0, 0, 1, {Arc(o)}},
      {"zero factor, flattened", quarter, 2, 0, 0, {Arc(Point(1, 1), Point(-1, 1))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The zero factors trip an assertion, yet a flattened chord or a point is still returned, and
    // that result is what the table checks. Asserts are switched back on right after the call,
    // before the recorder below needs them.
    IgnoreAllAsserts_G(true);
    const PolyArc got = c.arc.GetScaledNonUniform(o, c.sx, c.sy, 1e-6);
    IgnoreAllAsserts_G(false);
    EXPECT_EQ(got.GetOpenClosed(), c.mode);
    EXPECT_EQ(got.GetEdges(), c.edges);
  }
  AssertRecorder rec;
  quarter.GetScaledNonUniform(o, 0, 1, 1e-6);
  EXPECT_TRUE(rec.Has("x_scale != 0.0 && y_scale != 0.0"));
}

}  // namespace
}  // namespace geom
