/*
 * Pins the orientation, angle and apex functions and Triangle's measures, relations, distances and
 * stored form to answers that can be worked out by hand. Most shapes are a right triangle with its
 * corner at the origin and legs of 2 or 4 on the axes, so the hypotenuse is x + y = 2 or x + y = 4
 * and a point's side of it is a simple sum. The tests share no state. Where a call is expected to
 * trip an assertion, an AssertRecorder is created first and then asked for the failed condition's
 * text.
 */
#include "math/geometry/Triangle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"

namespace geom {
namespace {

TEST(Triangle, OrientationAndAngles) {
  EXPECT_EQ(GetOrientation_G(Point(0, 0), Point(1, 0), Point(2, 0)), 2);
  EXPECT_EQ(GetOrientation_G(Point(0, 0), Point(1, 0), Point(0, 1)), k_CCW);
  EXPECT_EQ(GetOrientation_G(Point(0, 0), Point(0, 1), Point(1, 0)), k_CW);
  EXPECT_TRUE(IsCollinear_G(Point(0, 0), Point(1, 1), Point(3, 3)));
  EXPECT_TRUE(IsCCW_G(Point(0, 0), Point(1, 0), Point(1, 1)));
  EXPECT_EQ(GetOppositeOrientation_G(k_CW), k_CCW);
  EXPECT_EQ(GetOppositeOrientation_G(2), 2);
  EXPECT_NEAR(GetAngleFromSides_G(1, 1, 1).GetDegrees(), 60, 1e-12);
  EXPECT_EQ(GetAngleFromSides_G(2, 1, 1), k_Degree_180);
  EXPECT_EQ(GetAngleFromSides_G(0, 1, 1), k_Degree_0);
  // The 3-4-5 triangle: 9 + 16 - 25 = 0, so the cosine is exactly 0 and the angle can be compared
  // without a tolerance.
  EXPECT_EQ(GetAngleFromSides_G(5, 3, 4).GetValue(), std::acos(0.0));
  AssertRecorder rec;
  // The law of cosines gives (1 + 1 - 9) / 2 = -3.5 here, which acos cannot take; the clamp to -1
  // makes it 180 degrees.
  EXPECT_EQ(GetAngleFromSides_G(3, 1, 1), k_Degree_180);  // impossible sides still clamp
  EXPECT_TRUE(rec.Has("a + b >= c && a + c >= b && b + c >= a"));
  // Half the base is 1 and the leg is sqrt(2), so the apex is sqrt(2 - 1) = 1 above the middle.
  // The distance equals the leg, so the point asked for is the apex itself.
  const Point apex = GetPointTowardApex_G(Segment(Point(0, 0), Point(2, 0)), std::sqrt(2.0), std::sqrt(2.0), k_CCW);
  EXPECT_NEAR(apex.m_X, 1, 1e-15);
  EXPECT_NEAR(apex.m_Y, 1, 1e-15);
  const Point below = GetPointTowardApex_G(Segment(Point(0, 0), Point(2, 0)), std::sqrt(2.0), std::sqrt(2.0), k_CW);
  EXPECT_NEAR(below.m_Y, -1, 1e-15);
  EXPECT_EQ(GetPointTowardApex_G(Segment(Point(0, 0), Point(2, 0)), 0, 1, k_CCW), Point(0, 0));
  // With legs of 0 there is no apex to head for; the expected answer is the segment's end,
  // although the distance is only 1.
  EXPECT_EQ(GetPointTowardApex_G(Segment(Point(0, 0), Point(2, 0)), 1, 0, k_CCW), Point(2, 0));
}

TEST(Triangle, MeasuresAndDegenerateShapes) {
  const Triangle t(Point(0, 0), Point(2, 0), Point(0, 2));
  EXPECT_EQ(t.GetSignedArea().GetValue(), 2.0);
  EXPECT_EQ(Triangle(Point(0, 0), Point(0, 2), Point(2, 0)).GetSignedArea().GetValue(), -2.0);
  EXPECT_EQ(Triangle(Point(0, 0), Point(0, 2), Point(2, 0)).GetArea().GetValue(), 2.0);
  EXPECT_EQ(t.GetCentroid(), Point(2 * 0.3333333333333333, 2 * 0.3333333333333333));
  EXPECT_EQ(Triangle(Point(1, 1), Point(1, 1), Point(1, 1)).GetCentroid(), Point(1, 1));
  EXPECT_EQ(t.GetBBox(), Box(0, 0, 2, 2));
  EXPECT_EQ(t.GetEdge(3), Segment(Point(0, 2), Point(0, 0)));
  // A flat triangle is a segment: its longest edge, edge 3.
  const Triangle flat(Point(0, 0), Point(1, 0), Point(2, 0));
  Segment edge;
  EXPECT_TRUE(flat.IsSegment(0, &edge));
  EXPECT_EQ(edge, Segment(Point(2, 0), Point(0, 0)));
  EXPECT_FALSE(t.IsSegment(0.1));
  EXPECT_TRUE(t.IsSegment(1.5));  // height over the longest edge is sqrt(2)
  Point p;
  // The legs are 0.1 but the hypotenuse is about 0.141, so a triangle can count as a point while
  // its longest edge exceeds the accuracy. The point handed out is the first vertex.
  EXPECT_TRUE(Triangle(Point(0, 0), Point(0.1, 0), Point(0, 0.1)).IsPoint(0.1, &p));
  EXPECT_EQ(p, Point(0, 0));
  EXPECT_FALSE(t.IsPoint(1));
  AssertRecorder rec;
  EXPECT_EQ(t.GetEdge(0), Segment());
  EXPECT_TRUE(rec.Has("!\"This should never happen!\""));
  // Edge 1 of this clockwise triangle runs up the y axis with the inside on its right.
  const Line l = Triangle(Point(0, 0), Point(0, 2), Point(2, 0)).GetEdgeLine(1, true);
  EXPECT_EQ(l.GetValueAt(Point(1, 1)), 1.0);  // reversed so the inside is on the left
}

TEST(Triangle, PointRelations) {
  const Triangle t(Point(0, 0), Point(2, 0), Point(0, 2));
  // The same region with the opposite turn: relations must not depend on the vertex order.
  const Triangle cw(Point(0, 0), Point(0, 2), Point(2, 0));
  struct Case {
    Point p;
    double accuracy;
    IntersectionType want;
  };
  // (1.05, 1.05) is 0.1 / sqrt(2), about 0.071, beyond the hypotenuse: outside at accuracy 0, on
  // the boundary at 0.1. (-0.01, 1) is exactly its accuracy away, so the limit itself still counts
  // as touching.
  const Case cases[] = {
      {{0.5, 0.5}, 0, k_OtherInsideThis}, {{1, 0}, 0, k_Intersecting},     {{3, 3}, 0, k_NoIntersection},
      {{1, 1}, 0, k_Intersecting},        {{1.05, 1.05}, 0, k_NoIntersection}, {{1.05, 1.05}, 0.1, k_Intersecting},
      {{0, 0}, 0, k_Intersecting},        {{-0.01, 1}, 0.01, k_Intersecting},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.m_X << "," << c.p.m_Y);
    EXPECT_EQ(t.GetRelationTo(c.p, c.accuracy), c.want);
    EXPECT_EQ(cw.GetRelationTo(c.p, c.accuracy), c.want);
    EXPECT_EQ(t.IntersectsWith(c.p, c.accuracy), c.want != k_NoIntersection);
  }
  EXPECT_TRUE(t.GetProjectionOf(Point(0.5, 0.5), 0).m_Success);
  EXPECT_FALSE(t.GetProjectionOf(Point(5, 0.5), 0).m_Success);
}

TEST(Triangle, ShapesAgainstTriangles) {
  const Triangle t(Point(0, 0), Point(4, 0), Point(0, 4));
  EXPECT_TRUE(t.IntersectsWith(Line(Point(0, 1), Point(1, 1)), 0));
  EXPECT_FALSE(t.IntersectsWith(Line(Point(0, 5), Point(1, 5)), 0));
  // The line passes 0.5 above the top corner (0, 4), which equals the accuracy and counts.
  EXPECT_TRUE(t.IntersectsWith(Line(Point(0, 4.5), Point(1, 4.5)), 0.5));
  EXPECT_EQ(t.GetRelationTo(Segment(Point(1, 1), Point(2, 1)), 0), k_OtherInsideThis);
  EXPECT_EQ(t.GetRelationTo(Segment(Point(1, 1), Point(5, 1)), 0), k_Intersecting);
  EXPECT_EQ(t.GetRelationTo(Segment(Point(-1, 2), Point(2, -1)), 0), k_Intersecting);
  EXPECT_EQ(t.GetRelationTo(Segment(Point(5, 5), Point(6, 6)), 0), k_NoIntersection);
  // (3, 3) lies within the bounding box but 3 + 3 > 4 puts it beyond the hypotenuse, so
  // overlapping boxes alone must not decide.
  EXPECT_EQ(t.GetRelationTo(Segment(Point(3, 3), Point(5, 3)), 0), k_NoIntersection);
  EXPECT_EQ(t.GetRelationTo(Box(-1, -1, 5, 5), 0), k_ThisInsideOther);
  // A box wholly inside the triangle is reported as k_Intersecting, unlike the inner segment
  // above, which gives k_OtherInsideThis.
  EXPECT_EQ(t.GetRelationTo(Box(0.5, 0.5, 1, 1), 0), k_Intersecting);
  EXPECT_EQ(t.GetRelationTo(Box(3, 3, 5, 5), 0), k_NoIntersection);
  EXPECT_EQ(t.GetRelationTo(Triangle(Point(-1, -1), Point(9, -1), Point(-1, 9)), 0), k_ThisInsideOther);
  EXPECT_EQ(t.GetRelationTo(Triangle(Point(3, 3), Point(5, 3), Point(3, 5)), 0), k_NoIntersection);
  EXPECT_EQ(t.GetRelationTo(Triangle(Point(1, 1), Point(5, 1), Point(1, 5)), 0), k_Intersecting);
  EXPECT_TRUE(t.IntersectsWith(Triangle(Point(-1, 1), Point(5, 1), Point(-1, 2)), 0));  // crosses, no vertex inside
  EXPECT_TRUE(t.IntersectsWith(Box(-1, 1, 5, 2), 0));
  EXPECT_TRUE(t.IntersectsWith(Box(1, 1, 1.5, 1.5), 0));
  EXPECT_EQ(t.GetRelationTo(Line(Point(0, 1), Point(1, 1)), 0), k_Intersecting);
}

TEST(Triangle, PieceOfALine) {
  const Triangle t(Point(0, 0), Point(4, 0), Point(0, 4));
  OptionalValue_T<Segment> r = t.GetIntersectionWith(Line(Point(-5, 1), Point(5, 1)), 0);
  ASSERT_TRUE(r.m_Success);
  // At y = 1 the line enters on the edge x = 0 and leaves where x + y = 4, at x = 3.
  EXPECT_EQ(r.m_Value, Segment(Point(0, 1), Point(3, 1)));
  r = t.GetIntersectionWith(Line(Point(5, 1), Point(-5, 1)), 0);
  ASSERT_TRUE(r.m_Success);
  EXPECT_EQ(r.m_Value, Segment(Point(3, 1), Point(0, 1)));  // along the line's direction
  r = t.GetIntersectionWith(Line(Point(4, 0), Point(5, 1)), 0);
  ASSERT_TRUE(r.m_Success);
  EXPECT_TRUE(r.m_Value.IsPoint(1e-12));  // touches the corner only
  EXPECT_FALSE(t.GetIntersectionWith(Line(Point(0, 5), Point(1, 5)), 0).m_Success);
  const Triangle flat(Point(0, 0), Point(1, 0), Point(2, 0));
  r = flat.GetIntersectionWith(Line(Point(1, -1), Point(1, 1)), 0);
  ASSERT_TRUE(r.m_Success);
  // A flat triangle still answers: the piece is the single crossing point, as a zero-length
  // segment.
  EXPECT_EQ(r.m_Value, Segment(Point(1, 0)));
}

TEST(Triangle, Distances) {
  const Triangle t(Point(0, 0), Point(4, 0), Point(0, 4));
  EXPECT_EQ(t.GetDistanceTo(Point(1, 1), k_InfiniteUnit).GetValue(), 0.0);
  EXPECT_EQ(t.GetDistanceTo(Point(1, -3), k_InfiniteUnit).GetValue(), 3.0);
  // The second argument is an upper bound: the true distance is 3, so the bound 2 comes back
  // unchanged.
  EXPECT_EQ(t.GetDistanceTo(Point(1, -3), 2).GetValue(), 2.0);
  EXPECT_EQ(t.GetDistanceTo(Line(Point(0, -2), Point(1, -2)), k_InfiniteUnit).GetValue(), 2.0);
  EXPECT_EQ(t.GetDistanceTo(Segment(Point(-3, 0), Point(-3, 4)), k_InfiniteUnit).GetValue(), 3.0);
  EXPECT_EQ(t.GetDistanceTo(Box(-5, 1, -2, 2), k_InfiniteUnit).GetValue(), 2.0);
  EXPECT_EQ(t.GetDistanceTo(Triangle(Point(-3, 0), Point(-5, 0), Point(-5, 1)), k_InfiniteUnit).GetValue(), 3.0);
  EXPECT_EQ(t.GetDistanceTo(Triangle(Point(1, 1), Point(2, 1), Point(1, 2)), k_InfiniteUnit).GetValue(), 0.0);
  // A segment strictly inside: distance 0 and a zero-length piece at its start.
  const Segment inside(Point(1, 1), Point(1.5, 1));
  EXPECT_EQ(t.GetDistanceTo(inside, k_InfiniteUnit).GetValue(), 0.0);
  EXPECT_EQ(t.GetDistanceSegmentTo(inside, DistanceSegment(k_InfiniteUnit)).GetSegment(), Segment(Point(1, 1)));
  // Pieces run from the triangle to the other object.
  DistanceSegment ds = t.GetDistanceSegmentTo(Point(1, -3), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(1, 0), Point(1, -3)));
  ds = t.GetDistanceSegmentTo(Segment(Point(-3, 0), Point(-3, 4)), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetLength().GetValue(), 3.0);
  // Points at heights 0 to 4 are all 3 apart, so only the start's x is fixed, not which of the
  // tied pieces is chosen.
  EXPECT_EQ(ds.GetSegment().GetStart().m_X, 0.0);
  ds = t.GetDistanceSegmentTo(Line(Point(0, -2), Point(1, -2)), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetLength().GetValue(), 2.0);
  EXPECT_EQ(ds.GetSegment().GetStart().m_Y, 0.0);
  ds = t.GetDistanceSegmentTo(Line(Point(0, 1), Point(1, 1)), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetLength().GetValue(), 0.0);
  ds = t.GetDistanceSegmentTo(Box(-5, 1, -2, 2), DistanceSegment(k_InfiniteUnit));
  // Heights 1 to 2 tie at distance 2; the expected piece is the one at the box's lower side.
  EXPECT_EQ(ds.GetSegment(), Segment(Point(0, 1), Point(-2, 1)));
  ds = t.GetDistanceSegmentTo(Box(0.5, 0.5, 1, 1), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(0.5, 0.5)));
  ds = t.GetDistanceSegmentTo(Triangle(Point(1, 1), Point(2, 1), Point(1, 2)), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(1, 1)));
  // (9, 9) is far outside, but a bound of 0 cannot be lowered and is returned as it is.
  EXPECT_EQ(t.GetDistanceTo(Point(9, 9), 0).GetValue(), 0.0);
}

TEST(Triangle, StoredForm) {
  const Triangle t(Point(0.1, 0.2), Point(-3, 1e10), Point(5, -0.0));
  io::CBlock b;
  EXPECT_TRUE(t.WriteToBlock(b, L"t"));
  io::CBlock back;
  // Reading back from the packed bytes, not from the block just written, also covers the packing.
  ASSERT_EQ(io::CBlock::Unpack(b.Pack(), back), 0);
  Triangle r;
  EXPECT_EQ(r.ReadFromBlock(back, L"t"), 0);
  EXPECT_EQ(r, t);
  io::CBlock_func five(L"five");
  // One value short of the six coordinates, so the item is found but counts as damaged.
  for (int i = 0; i < 5; ++i) five << io::CBlock_value(1.0);
  io::CBlock bad;
  bad << five;
  EXPECT_EQ(r.ReadFromBlock(bad, L"five"), -1);
  EXPECT_EQ(r.ReadFromBlock(bad, L"missing"), 2);
  // Still the triangle from the good read: neither failed read may leave r partly overwritten.
  EXPECT_EQ(r, t);
}

}  // namespace
}  // namespace geom
