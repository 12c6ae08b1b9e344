#include "math/geometry/ArcFillet.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/plinth/Assert.h"

namespace geom {
namespace {

void ExpectNear(const Point& a, const Point& b, double tol) {
  EXPECT_NEAR(a.m_X, b.m_X, tol);
  EXPECT_NEAR(a.m_Y, b.m_Y, tol);
}

Arc OnCircle(const Point& c, double r, double from_deg, double to_deg, int dir) {
  return Arc(Circumference(c, r), Azimuth(k_Degrees, from_deg), Azimuth(k_Degrees, to_deg), dir);
}

// The unit direction of travel of `arc` at its point p.
Vector DirectionAt(const Arc& arc, const Point& p) {
  if (arc.IsSegment(k_NullUnit)) return arc.GetStartEndSegment().GetVector().GetWithLength(1);
  const Vector r = p - arc.GetCenter();
  const Vector t = arc.IsCCW() ? Vector(-r.m_Y, r.m_X) : Vector(r.m_Y, -r.m_X);
  return t.GetWithLength(1);
}

TEST(CornerFillet, RightCornerAndShortLegs) {
  const OptionalValue_T<Arc> f = GetCornerFillet_G(Point(5, 0), Point(0, 0), Point(0, 5), 1.0, 0);
  ASSERT_TRUE(f.m_Success);
  ExpectNear(f.m_Value.GetStart(), Point(1, 0), 1e-12);
  ExpectNear(f.m_Value.GetEnd(), Point(0, 1), 1e-12);
  ExpectNear(f.m_Value.GetCenter(), Point(1, 1), 1e-12);
  EXPECT_NEAR(f.m_Value.GetRadius().GetValue(), 1, 1e-12);
  // The path turns right at the corner, and so does the fillet.
  EXPECT_EQ(f.m_Value.GetOrientation(), k_CW);
  // The mirror image turns left.
  const OptionalValue_T<Arc> m = GetCornerFillet_G(Point(0, 5), Point(0, 0), Point(5, 0), 1.0, 0);
  ASSERT_TRUE(m.m_Success);
  EXPECT_EQ(m.m_Value.GetOrientation(), k_CCW);
  ExpectNear(m.m_Value.GetCenter(), Point(1, 1), 1e-12);
  // Legs of exactly the radius still hold the tangent points; shorter ones do not.
  EXPECT_TRUE(GetCornerFillet_G(Point(1, 0), Point(0, 0), Point(0, 1), 1.0, 0).m_Success);
  EXPECT_FALSE(GetCornerFillet_G(Point(0.5, 0), Point(0, 0), Point(0, 5), 1.0, 0).m_Success);
  EXPECT_FALSE(GetCornerFillet_G(Point(5, 0), Point(0, 0), Point(0, 0.5), 1.0, 0).m_Success);
  // Collinear points: the point arc at the corner.
  const OptionalValue_T<Arc> line = GetCornerFillet_G(Point(-1, -1), Point(1, 1), Point(3, 3), 1.0, 0);
  ASSERT_TRUE(line.m_Success);
  EXPECT_EQ(line.m_Value, Arc(Point(1, 1)));
}

TEST(Fillet, TangentToBothEdgesInTheirDirection) {
  struct Case {
    const char* name;
    Arc a1, a2;
    double radius;
  };
  // Arcs through the joint (0, 0): arriving eastward (clockwise, centre below),
  // arriving northward (counter-clockwise, centre left), leaving northward
  // (counter-clockwise, centre left), leaving eastward (clockwise, centre below).
  const Arc in_east = OnCircle(Point(0, -3), 3, 180, 90, k_CW);
  const Arc in_north = OnCircle(Point(-3, 0), 3, -60, 0, k_CCW);
  const Arc out_north = OnCircle(Point(-3, 0), 3, 0, 90, k_CCW);
  const Arc out_east = OnCircle(Point(0, -3), 3, 90, 30, k_CW);
  const Case cases[] = {
      {"segment, segment", Arc(Point(5, 0), Point(0, 0)), Arc(Point(0, 0), Point(0, 5)), 1},
      {"segment, arc: left turn", Arc(Point(-5, 0), Point(0, 0)), out_north, 0.5},
      {"arc, segment: right turn", in_east, Arc(Point(0, 0), Point(0, -5)), 0.5},
      {"arc, segment: left turn", in_east, Arc(Point(0, 0), Point(0, 5)), 0.5},
      {"arc, arc: left turn", in_east, out_north, 0.5},
      {"arc, arc: right turn", in_north, out_east, 0.5},
      {"arc, segment: sharp right turn", in_north, Arc(Point(0, 0), Point(1, -3)), 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.a1.GetEnd(), c.a2.GetStart());
    const OptionalValue_T<Arc> f = GetFillet_G(c.a1, c.a2, c.radius, 0, false);
    ASSERT_TRUE(f.m_Success);
    const Arc& fillet = f.m_Value;
    EXPECT_NEAR(fillet.GetRadius().GetValue(), c.radius, 1e-9);
    EXPECT_LT(c.a1.GetDistanceTo(fillet.GetStart(), k_InfiniteUnit).GetValue(), 1e-9);
    EXPECT_LT(c.a2.GetDistanceTo(fillet.GetEnd(), k_InfiniteUnit).GetValue(), 1e-9);
    // Smooth at both tangent points: the same direction of travel, not the
    // opposite one (a fillet on the wrong side would turn back).
    const Vector d1 = DirectionAt(fillet, fillet.GetStart()) - DirectionAt(c.a1, fillet.GetStart());
    const Vector d2 = DirectionAt(fillet, fillet.GetEnd()) - DirectionAt(c.a2, fillet.GetEnd());
    EXPECT_LT(d1.GetLength().GetValue(), 1e-6);
    EXPECT_LT(d2.GetLength().GetValue(), 1e-6);
    // The big flag gives the rest of the fillet's circle.
    if (!c.a1.IsSegment(k_NullUnit) && !c.a2.IsSegment(k_NullUnit)) {
      const OptionalValue_T<Arc> big = GetFillet_G(c.a1, c.a2, c.radius, 1, false);
      ASSERT_TRUE(big.m_Success);
      EXPECT_EQ(big.m_Value, fillet.GetComplement());
    }
  }
  // A radius whose tangent points fall off the edges gives no fillet.
  EXPECT_FALSE(GetFillet_G(in_east, out_north, 50, 0, false).m_Success);
  EXPECT_FALSE(GetFillet_G(Arc(Point(-0.2, 0), Point(0, 0)), out_north, 1, 0, false).m_Success);
}

TEST(Fillet, JointAngleAndCornerChord) {
  const Arc q1 = OnCircle(Point(0, 0), 1, 0, 90, k_CCW);
  const Arc q2 = OnCircle(Point(0, 0), 1, 90, 180, k_CCW);
  EXPECT_NEAR(GetJointAngle_G(q1, q2).GetDegrees(), 180, 1e-9);
  const Arc s1(Point(10, 0), Point(0, 0)), s2(Point(0, 0), Point(0, 10));
  EXPECT_NEAR(GetJointAngle_G(s1, s2).GetDegrees(), 90, 1e-12);
  EXPECT_NEAR(GetJointAngle_G(s1, Arc(Point(0, 0), Point(10, 0.001))).GetDegrees(), 0.0057, 1e-3);
  // A smooth joint has no corner to cut.
  const OptionalValue_T<Segment> smooth = GetCornerChord_G(q1, q2, 0.1);
  EXPECT_FALSE(smooth.m_Success);
  EXPECT_EQ(smooth.m_Value, Segment(Point(0, 1)));
  // Two straight edges: the segment corner chord, symmetric about the corner.
  const OptionalValue_T<Segment> straight = GetCornerChord_G(s1, s2, 1.0);
  ASSERT_TRUE(straight.m_Success);
  EXPECT_NEAR(straight.m_Value.GetStart().m_X, straight.m_Value.GetEnd().m_Y, 1e-12);
  // Curved edges: the chord of a fillet, its ends on the two edges.
  const Arc in_east = OnCircle(Point(0, -3), 3, 180, 90, k_CW);
  const Arc out_north = OnCircle(Point(-3, 0), 3, 0, 90, k_CCW);
  const OptionalValue_T<Segment> curved = GetCornerChord_G(in_east, out_north, 0.5);
  ASSERT_TRUE(curved.m_Success);
  EXPECT_LT(in_east.GetDistanceTo(curved.m_Value.GetStart(), k_InfiniteUnit).GetValue(), 1e-9);
  EXPECT_LT(out_north.GetDistanceTo(curved.m_Value.GetEnd(), k_InfiniteUnit).GetValue(), 1e-9);
  EXPECT_NEAR(curved.m_Value.GetLength().GetValue(), 0.5, 0.1);
}

TEST(Joint, TouchOnlyAtJointTable) {
  const Arc quarter = OnCircle(Point(0, 0), 1, 0, 90, k_CCW);  // (1, 0) -> (0, 1)
  struct Case {
    const char* name;
    Arc other;
    bool straight;  // test the Segment overload with the chord
    bool apart;
  };
  const Case cases[] = {
      {"no common end", Arc(Point(5, 5), Point(6, 6)), true, false},
      {"segment leaving at a corner", Arc(Point(0, 1), Point(0, 2)), true, true},
      {"segment back into the arc's side", Arc(Point(0, 1), Point(1, 0.5)), true, false},
      {"segment along the reversed tangent", Arc(Point(0, 1), Point(1, 1)), true, false},
      {"segment ending at the arc's end", Arc(Point(0, 2), Point(0, 1)), true, true},
      {"segment from the arc's start", Arc(Point(1, 0), Point(2, 0)), true, true},
      {"arc continuing the circle", OnCircle(Point(0, 0), 1, 90, 180, k_CCW), false, true},
      {"arc going back over the circle", OnCircle(Point(0, 0), 1, 90, 45, k_CW), false, false},
      {"arc leaving upward", OnCircle(Point(-1, 1), 1, 0, 90, k_CCW), false, true},
      {"full circle", Arc(Circumference(Point(0, 2), 1), k_Azimuth_270, k_CCW), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.straight) {
      EXPECT_EQ(TouchOnlyAtJoint_G(quarter, c.other.GetStartEndSegment()), c.apart);
    }
    EXPECT_EQ(TouchOnlyAtJoint_G(quarter, c.other), c.apart);
  }
}

TEST(Joint, IsOuterJointTable) {
  const Arc in(Point(0, 0), Point(1, 0));
  struct Case {
    const char* name;
    Arc a1, a2;
    bool outer_right, outer_left;
  };
  const Case cases[] = {
      {"left turn", in, Arc(Point(1, 0), Point(1, 1)), true, false},
      {"right turn", in, Arc(Point(1, 0), Point(1, -1)), false, true},
      {"straight on", in, Arc(Point(1, 0), Point(2, 0)), false, false},
      {"full reversal", in, Arc(Point(1, 0), Point(0, 0)), true, true},
      // Arc tangents come from computed centres, so only clear turns are pinned.
      {"arc leaving to the right", in, OnCircle(Point(2, 0), 1, 180, 270, k_CCW), false, true},
      {"arc leaving to the left", in, OnCircle(Point(0, 0), 1, 0, 90, k_CCW), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsOuterJoint_G(c.a1, c.a2, 0.5), c.outer_right);
    EXPECT_EQ(IsOuterJoint_G(c.a1, c.a2, -0.5), c.outer_left);
  }
}

TEST(Joint, RayCrossingTable) {
  struct Case {
    const char* name;
    double tol;
    Point p;
    Vector v1;
    Point q;
    Vector v2;
    bool found;
    double s, t;
  };
  const Case cases[] = {
      {"crossing", 1e-9, Point(0, 0), Vector(2, 0), Point(1, -1), Vector(0, 1), true, 0.5, 1},
      {"crossing behind ray 2", 1e-9, Point(0, 0), Vector(1, 0), Point(1, 1), Vector(0, 1), false, 0, 0},
      {"crossing behind ray 1", 1e-9, Point(0, 0), Vector(-1, 0), Point(1, -1), Vector(0, 1), false, 0, 0},
      {"starts within the tolerance, pointing apart", 0.01, Point(0, 0), Vector(-1, 0), Point(0.005, 0),
       Vector(1, 0), true, 0, 0},
      {"parallel lines apart", 1e-9, Point(0, 0), Vector(1, 0), Point(0, 1), Vector(1, 0), false, 0, 0},
      // At tolerance 0 rays along one line still meet (the exact case).
      {"one line, p ahead on ray 2 (facing)", 0, Point(0, 0), Vector(1, 0), Point(5, 0), Vector(-1, 0), true, 0, 5},
      {"one line, q ahead on ray 1", 0, Point(0, 0), Vector(2, 0), Point(4, 0), Vector(1, 0), true, 2, 0},
      {"one line, p ahead on ray 2", 0, Point(4, 0), Vector(1, 0), Point(0, 0), Vector(2, 0), true, 0, 2},
      {"one line, pointing apart", 0, Point(0, 0), Vector(-1, 0), Point(5, 0), Vector(1, 0), false, 0, 0},
      {"null direction", 1e-9, Point(0, 0), Vector(0, 0), Point(1, 0), Vector(0, 1), false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double s = -7, t = -7;
    ASSERT_EQ(GetRayCrossing_G(c.tol, c.p, c.v1, c.q, c.v2, s, t), c.found);
    if (!c.found) continue;
    EXPECT_DOUBLE_EQ(s, c.s);
    EXPECT_DOUBLE_EQ(t, c.t);
  }
}

TEST(Joint, TangentJointArc) {
  const Arc a1(Point(0, 0), Point(1, 0));
  // On a1's tangent line (within the accuracy): straight.
  const Arc straight = GetTangentJointArc_G({a1, Arc(Point(3, 1e-12), Point(4, 0))}, 1e-9);
  EXPECT_EQ(straight, Arc(Point(1, 0), Point(3, 1e-12)));
  // Off it: the arc that leaves a1's end eastward and ends at a2's start.
  const Arc bend = GetTangentJointArc_G({a1, Arc(Point(2, 1), Point(3, 3))}, 1e-9);
  EXPECT_EQ(bend.GetStart(), Point(1, 0));
  EXPECT_EQ(bend.GetEnd(), Point(2, 1));
  ExpectNear(bend.GetCenter(), Point(1, 1), 1e-12);
  EXPECT_EQ(bend.GetOrientation(), k_CCW);
  // No gap: a point arc, not a failed construction.
  AssertRecorder rec;
  EXPECT_EQ(GetTangentJointArc_G({a1, Arc(Point(1, 0), Point(3, 3))}, 0), Arc(Point(1, 0)));
  EXPECT_EQ(rec.Count(), 0u);
}

TEST(Joint, DegenerateInputGivesNoFilletAndNoCrash) {
  IgnoreAllAsserts_G(true);
  const Arc in_east = OnCircle(Point(0, -3), 3, 180, 90, k_CW);
  const Arc out_north = OnCircle(Point(-3, 0), 3, 0, 90, k_CCW);
  for (double r : {0.0, -1.0, 1e-300, 1e300}) {
    SCOPED_TRACE(r);
    GetCornerFillet_G(Point(5, 0), Point(0, 0), Point(0, 5), r, 0);
    GetFillet_G(in_east, out_north, r, 0, true);
    GetFillet_G(in_east, Segment(Point(0, 0), Point(0, 5)), r, 1);
    GetCornerChord_G(in_east, out_north, r);
    GetTangentJointArc_G({in_east, out_north}, r);
    double s = 0, t = 0;
    GetRayCrossing_G(r, Point(0, 0), Vector(1, 0), Point(1, 1), Vector(0, -1), s, t);
  }
  // Point arcs at the joint.
  EXPECT_FALSE(GetFillet_G(Arc(Point(0, 0)), out_north, 1, 0, true).m_Success);
  EXPECT_FALSE(TouchOnlyAtJoint_G(Arc(Point(0, 0)), out_north));
  IgnoreAllAsserts_G(false);
}

}  // namespace
}  // namespace geom
