/*
 * Checks Box against hand-worked coordinates, from construction and relations through clipping and
 * distances to its stored form, with BoxOrPlane at the end. Tests with many similar inputs loop
 * over a local table of cases and name the current one with SCOPED_TRACE, so a failure tells which
 * row broke. Calls that are meant to trip an assertion run while an AssertRecorder is in scope; it
 * has to be constructed before them, and its record is then checked. The tests share no fixture
 * and can run in any order. Where several answers would be equally right, as with parallel sides,
 * just the determined part of the result is compared.
 */
#include "math/geometry/Box.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/Line.h"
#include "math/geometry/Transformation.h"
#include "plinthutils/Random.h"

namespace geom {
namespace {

// The default box is the neutral element of union, and moving or growing it leaves it empty. Code
// can therefore start from Box() and accumulate without a special first step.
TEST(Box, EmptyBox) {
  const Box e;
  EXPECT_TRUE(e.IsEmpty());
  EXPECT_EQ(e.GetEpsilon().GetValue(), 0.0);
  // Even a huge accuracy must not make the empty box pass for a point or a segment; emptiness is
  // decided before size.
  EXPECT_FALSE(e.IsPoint(1e9));
  EXPECT_FALSE(e.IsSegment(1e9));
  const Box b(0, 0, 1, 2);
  EXPECT_EQ(e.GetUnion(b), b);
  EXPECT_EQ(b.GetUnion(e), b);
  EXPECT_FALSE(e.OverlapsWith(b));
  EXPECT_FALSE(e.Contains(Point(1, 0)));
  EXPECT_EQ(e.GetExpanded(5), e);
  EXPECT_EQ(e + Vector(1, 1), e);
  EXPECT_TRUE((b & Box(5, 5, 6, 6)).IsEmpty());
}

// Corners may be given in any order, and each axis is sorted by itself: x from 3 and 1 becomes
// 1..3, y from 4 and 2 becomes 2..4.
TEST(Box, ConstructionOrdersAndNumbers) {
  const Box b(3, 4, 1, 2);
  EXPECT_EQ(b, Box(1, 2, 3, 4));
  // Center, width and height: x is 1 -/+ 1 and y is 1 -/+ 2. The sign of the width does not
  // matter, since the bounds are sorted. A single size gives a square.
  EXPECT_EQ(Box(Point(1, 1), -2, 4), Box(0, -1, 2, 3));
  EXPECT_EQ(Box(Point(1, 1), 2), Box(0, 0, 2, 2));
  EXPECT_EQ(Box(Segment(Point(3, 0), Point(1, 5))), Box(1, 0, 3, 5));
  // Corners count from 1, counterclockwise from the one with both maxima, so each number is that
  // corner's quadrant about the center. Sides count from 0, starting at the right: side 1 runs
  // from corner 1 to corner 2, and side 0 runs from corner 4 to corner 1.
  EXPECT_EQ(b.GetCorner(1), Point(3, 4));
  EXPECT_EQ(b.GetCorner(2), Point(1, 4));
  EXPECT_EQ(b.GetCorner(3), Point(1, 2));
  EXPECT_EQ(b.GetCorner(4), Point(3, 2));
  EXPECT_EQ(b.GetSide(0), Segment(Point(3, 2), Point(3, 4)));
  EXPECT_EQ(b.GetSide(1), Segment(Point(3, 4), Point(1, 4)));
  EXPECT_EQ(b.GetSide(2), Segment(Point(1, 4), Point(1, 2)));
  EXPECT_EQ(b.GetSide(3), Segment(Point(1, 2), Point(3, 2)));
  EXPECT_EQ(b.GetDiagonal(1), Segment(Point(1, 2), Point(3, 4)));
  EXPECT_EQ(b.GetDiagonal(2), Segment(Point(3, 2), Point(1, 4)));
  // The clockwise list starts with the right side reversed and ends with the top side reversed.
  // The counterclockwise list starts at side 1, not side 0, so a position in these lists is not a
  // GetSide index.
  const std::vector<Segment> cw = b.GetSides(k_CW);
  ASSERT_EQ(cw.size(), 4u);
  EXPECT_EQ(cw[0], Segment(Point(3, 4), Point(3, 2)));
  EXPECT_EQ(cw[3], Segment(Point(1, 4), Point(3, 4)));
  EXPECT_EQ(b.GetSides(k_CCW)[0], b.GetSide(1));
  EXPECT_EQ(b.GetCorners(k_CW)[0], b.GetCorner(4));
  // A quadrant number and an apex give an unbounded box: quadrant 2 of (1, 1) is everything left
  // of x = 1 and above y = 1, with infinite units as the far bounds.
  EXPECT_EQ(Box(2, Point(1, 1)), Box(-k_InfiniteUnit.GetValue(), 1, 1, k_InfiniteUnit.GetValue()));
  EXPECT_EQ(b.GetMagnitude(), 4.0);
  EXPECT_EQ(b.GetEpsilon(), Unit(4).GetEpsilon());
  // Corner 5, side 4 and quadrant 0 are just out of range. Each raises one assertion, hence the
  // count of 3, and still returns a harmless fallback: the origin, a default segment or an empty
  // box.
  AssertRecorder rec;
  EXPECT_EQ(b.GetCorner(5), k_Origin);
  EXPECT_EQ(b.GetSide(4), Segment());
  EXPECT_TRUE(Box(0, Point(0, 0)).IsEmpty());
  EXPECT_EQ(rec.Count(), 3u);
  EXPECT_TRUE(rec.Has("!\"This should never happen!\""));
}

// Boxes are closed, so sharing just the edge x = 2 counts as meeting. Being inside is strict, so a
// box compared with itself is k_Intersecting rather than inside.
TEST(Box, Relations) {
  const Box a(0, 0, 2, 1), touching(2, 0, 3, 1), inner(0.5, 0.25, 1.5, 0.75);
  EXPECT_TRUE(a.OverlapsWith(touching));
  EXPECT_TRUE(a.IntersectsWith(touching, 0));
  EXPECT_FALSE(a.IntersectsWith(Box(2.1, 0, 3, 1), 0));
  // The gap between x = 2 and x = 2.1 is 0.1, and an accuracy equal to the gap is enough.
  EXPECT_TRUE(a.IntersectsWith(Box(2.1, 0, 3, 1), 0.1));
  EXPECT_EQ(a.GetRelationTo(a, 0), k_Intersecting);
  EXPECT_EQ(a.GetRelationTo(touching, 0), k_Intersecting);
  EXPECT_EQ(a.GetRelationTo(inner, 0), k_OtherInsideThis);
  EXPECT_EQ(inner.GetRelationTo(a, 0), k_ThisInsideOther);
  // inner keeps exactly 0.25 from the bottom and the top of a, so a margin of 0.25 uses up all the
  // room.
  EXPECT_EQ(a.GetRelationTo(inner, 0.25), k_Intersecting);  // not strictly inside by the margin
  EXPECT_EQ(a.GetRelationTo(Box(5, 5, 6, 6), 0), k_NoIntersection);
  EXPECT_EQ(InvertIntersectionType_G(k_ThisInsideOther), k_OtherInsideThis);
  EXPECT_EQ(InvertIntersectionType_G(k_Intersecting), k_Intersecting);
  // The accuracy applies to each axis separately. The point is 0.05 past the corner in x and in y,
  // about 0.071 away in a straight line, yet 0.05 suffices.
  EXPECT_TRUE(a.IntersectsWith(Point(2.05, 1.05), 0.05));
  EXPECT_FALSE(a.IntersectsWith(Point(2.05, 1.05), 0.04));
  // Each bound may differ by the accuracy itself. The values 0.125 and 0.25 are exact in binary,
  // so rounding cannot blur this limit. An empty box equals another empty one but no real box,
  // whatever the accuracy.
  EXPECT_TRUE(a.IsEqualTo(Box(0, 0, 2.125, 1), 0.125));
  EXPECT_FALSE(a.IsEqualTo(Box(0, 0, 2.25, 1), 0.125));
  EXPECT_FALSE(a.IsEqualTo(Box(), 1));
  EXPECT_TRUE(Box().IsEqualTo(Box(), 0));
}

// A quadrant is found when the whole box fits in one closed quadrant around the point. Each
// accepted row touches an axis, which shows that the border still belongs to the quadrant.
TEST(Box, QuadrantFromPoint) {
  struct Case {
    Box b;
    bool found;
    int quadrant;
  };
  const Case cases[] = {
      {Box(1, 0, 2, 1), true, 1},   {Box(-2, 1, 0, 2), true, 2},  {Box(-2, -2, -1, 0), true, 3},
      {Box(0, -2, 1, -1), true, 4}, {Box(-1, 1, 1, 2), false, 0},  // straddles the y axis
      {Box(-1, -1, 1, 1), false, 0},                               // holds the point
  };
  for (const Case& c : cases) {
    int q = 0;
    EXPECT_EQ(c.b.GetQuadrantFromPoint(k_Origin, &q), c.found);
    if (c.found) {
      EXPECT_EQ(q, c.quadrant);
    }
  }
  // The output pointer is optional; a caller who needs just the yes or no may pass null.
  EXPECT_TRUE(Box(1, 0, 2, 1).GetQuadrantFromPoint(k_Origin, nullptr));
}

// Sides are numbered as in GetSide. The last four points lie diagonally off a corner, equally far
// past two sides, and the tie goes to the next side counterclockwise: (3, 3) lies between sides 0
// and 1 and gives 1, (3, -1) lies between 3 and 0 and gives 0.
TEST(Box, SideFacingPoint) {
  const Box b(0, 0, 2, 2);
  struct Case {
    Point p;
    int side;
  };
  const Case cases[] = {{{3, 1}, 0}, {{1, 3}, 1}, {{-1, 1}, 2}, {{1, -1}, 3},
                        {{3, 3}, 1}, {{-1, -1}, 3}, {{-1, 3}, 2}, {{3, -1}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.m_X << "," << c.p.m_Y);
    EXPECT_EQ(b.GetSideFacingPoint(c.p), c.side);
  }
  // Each coordinate is clamped to the box's range, so an outside point lands on the border and an
  // inside one comes back as it is.
  EXPECT_EQ(b.GetNearestPoint(Point(5, 1)), Point(2, 1));
  EXPECT_EQ(b.GetNearestPoint(Point(5, 5)), Point(2, 2));
  EXPECT_EQ(b.GetNearestPoint(Point(1, 1)), Point(1, 1));
}

TEST(Box, ExpansionAndShrinking) {
  const Box b(0, 0, 4, 2);
  EXPECT_EQ(b.GetExpanded(1), Box(-1, -1, 5, 3));
  EXPECT_EQ(b.GetExpanded(0), b);
  const Box flat = b.GetExpanded(-1);  // half the height: zero height, not empty
  EXPECT_FALSE(flat.IsEmpty());
  EXPECT_EQ(flat, Box(1, 1, 3, 1));
  // Shrinking by more than half the height would put the bottom at 1.0000001 above the top at
  // 0.9999999. The result must be empty, not a box with its bounds swapped back into order.
  EXPECT_TRUE(b.GetExpanded(-1.0000001).IsEmpty());
  Box c = b;
  c.Expand(0.5);
  EXPECT_EQ(c, Box(-0.5, -0.5, 4.5, 2.5));
  EXPECT_EQ(GetExpandedBBox_T(Point(1, 1), 1), Box(0, 0, 2, 2));
  EXPECT_EQ(GetExpandedBoundingBox_T(Segment(Point(0, 0), Point(1, 1)), 1), Box(-1, -1, 2, 2));
  EXPECT_EQ(GetExpandedBBox_T(Box(), 1), Box());
  // The center (2, 1) stays put while the half sizes 2 and 1 become 1 and 0.5.
  EXPECT_EQ(b.GetScaledAboutCenter(0.5), Box(1, 0.5, 3, 1.5));
  EXPECT_EQ(b + Vector(1, -1), Box(1, -1, 5, 1));
  EXPECT_EQ(b - Vector(1, -1), Box(-1, 1, 3, 3));
  // Each bound is rounded to the nearest multiple by itself, so a thin box can become flat: y
  // 0.6..1.4 turns into 1..1.
  EXPECT_EQ(Box(0.4, 0.6, 2.6, 1.4).RoundTo(1), Box(0, 1, 3, 1));
  EXPECT_EQ(GetBox_G(std::vector<Point>{{1, 5}, {-1, 2}}), Box(-1, 2, 1, 5));
  // The magnitudes 1 and 4 are added, not maximized, so the epsilon is that of 5.
  EXPECT_EQ(GetCombinedEpsilon_T(Point(1, 0), Point(-4, 0)), Unit(5).GetEpsilon());
  AssertRecorder rec;
  // The template helper asserts that the expansion is not negative, unlike the member GetExpanded,
  // which accepts negative values in order to shrink.
  GetExpandedBBox_T(b, -1);
  EXPECT_TRUE(rec.Has("expansion >= k_NullUnit"));
}

// The flag reports whether the turned shape is itself an upright box. A quarter turn keeps it one;
// at 45 degrees the result is the bounding box, of width (2 + 1) * sqrt(0.5). k_BigBox stays as it
// is even then.
TEST(Box, TransformedBoxes) {
  const Box b(0, 0, 2, 1);
  bool still = false;
  EXPECT_EQ(b.GetTransformed(Transformation(k_Degree_90, k_Origin), &still), Box(-1, 0, 0, 2));
  EXPECT_TRUE(still);
  const Box r45 = b.GetTransformed(Transformation(k_Degree_45, k_Origin), &still);
  EXPECT_FALSE(still);
  EXPECT_NEAR(r45.GetWidth(), 3 * std::sqrt(0.5), 1e-15);
  EXPECT_EQ(k_BigBox.GetTransformed(Transformation(k_Degree_45, k_Origin)), k_BigBox);
  EXPECT_EQ(b.GetTransformed(k_Identity, &still), b);
}

// A clipped piece keeps the direction of the input segment. The accuracy widens the box on all
// sides before clipping, so the piece may end outside the box proper, as at x = -0.1 and 4.1. In
// "miss past a corner" the bounding ranges overlap, but x + y = 6.5 passes beyond the corner,
// where the sum is 6.
TEST(Box, ClippingSegments) {
  const Box b(0, 0, 4, 2);
  struct Case {
    const char* name;
    Segment s;
    Unit accuracy;
    bool ok;
    Segment piece;
  };
  const Case cases[] = {
      {"wholly left", Segment(Point(-3, 0), Point(-1, 2)), 0, false, Segment()},
      {"left to right", Segment(Point(-2, 1), Point(6, 1)), 0, true, Segment(Point(0, 1), Point(4, 1))},
      {"right to left", Segment(Point(6, 1), Point(-2, 1)), 0, true, Segment(Point(4, 1), Point(0, 1))},
      {"vertical through", Segment(Point(1, 5), Point(1, -5)), 0, true, Segment(Point(1, 2), Point(1, 0))},
      {"diagonal", Segment(Point(-1, -1), Point(5, 5)), 0, true, Segment(Point(0, 0), Point(2, 2))},
      {"diagonal back", Segment(Point(5, 5), Point(-1, -1)), 0, true, Segment(Point(2, 2), Point(0, 0))},
      {"inside", Segment(Point(1, 1), Point(2, 1.5)), 0, true, Segment(Point(1, 1), Point(2, 1.5))},
      {"point segment", Segment(Point(1, 1)), 0, true, Segment(Point(1, 1))},
      {"grown by accuracy", Segment(Point(-2, 2.1), Point(6, 2.1)), 0.1, true,
       Segment(Point(-0.1, 2.1), Point(4.1, 2.1))},
      {"miss above", Segment(Point(-2, 2.2), Point(6, 2.2)), 0.1, false, Segment()},
      {"miss past a corner", Segment(Point(3.5, 3), Point(5, 1.5)), 0, false, Segment()},
      {"through a corner", Segment(Point(3, 3), Point(5, 1)), 0, true, Segment(Point(4, 2))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OptionalValue_T<Segment> r = b.GetIntersection(c.s, c.accuracy);
    EXPECT_EQ(r.m_Success, c.ok);
    if (c.ok) {
      EXPECT_EQ(r.m_Value, c.piece);
    }
    // The plain test and the clipping must give the same answer for the same accuracy.
    EXPECT_EQ(b.IntersectsWith(c.s, c.accuracy), c.ok);
  }
  // A diagonal that only touches a corner within the accuracy gives a point
  // at the middle of the two clipped ends.
  const OptionalValue_T<Segment> corner = b.GetIntersection(Segment(Point(3.515, 2.5), Point(4.515, 1.5)), 0.01);
  // The segment lies on x + y = 6.015, and the box grown by 0.01 has its corner at (4.01, 2.01).
  // Clipping leaves the ends (4.005, 2.01) and (4.01, 2.005), whose middle is (4.0075, 2.0075).
  ASSERT_TRUE(corner.m_Success);
  EXPECT_EQ(corner.m_Value.GetStart(), corner.m_Value.GetEnd());
  EXPECT_NEAR(corner.m_Value.GetStart().m_X, 4.0075, 1e-12);
  EXPECT_NEAR(corner.m_Value.GetStart().m_Y, 2.0075, 1e-12);
}

TEST(Box, ClippingLines) {
  const Box b(0, 0, 1, 1);
  const OptionalValue_T<Segment> r = b.GetIntersection(Line(Point(0, 0), Point(1, 1)), 0);
  ASSERT_TRUE(r.m_Success);
  EXPECT_EQ(r.m_Value, Segment(Point(0, 0), Point(1, 1)));
  EXPECT_FALSE(b.GetIntersection(Line(Point(0, 2), Point(1, 3)), 0).m_Success);
  EXPECT_TRUE(b.IntersectsWith(Line(Point(0, 1.1), Point(1, 1.1)), 0.1));
  EXPECT_FALSE(b.IntersectsWith(Line(Point(0, 1.2), Point(1, 1.2)), 0.1));
  // For a line running towards +x the positive side is above it: y = 0.5 has the top corners
  // there, while y = 2 has none.
  EXPECT_TRUE(b.HasCornerOnPositiveSide(Line(Point(0, 0.5), Point(1, 0.5))));
  EXPECT_FALSE(b.HasCornerOnPositiveSide(Line(Point(0, 2), Point(1, 2))));
}

TEST(Box, Distances) {
  const Box b(0, 0, 2, 1);
  struct Case {
    Point p;
    double d;
  };
  const Case cases[] = {{{1, 0.5}, 0}, {{1, 3}, 2}, {{1, -1}, 1}, {{-3, 0.5}, 3}, {{5, 1}, 3}, {{5, 5}, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.m_X << "," << c.p.m_Y);
    EXPECT_EQ(b.GetDistanceTo(c.p, k_InfiniteUnit).GetValue(), c.d);
    // The second argument is the bound to beat; an infinite one lets any distance through. The
    // resulting segment starts on the box and ends at the point. For (5, 5) it starts at the
    // corner (2, 1), giving a 3-4-5 triangle.
    const DistanceSegment ds = b.GetDistanceSegmentTo(c.p, DistanceSegment(k_InfiniteUnit));
    EXPECT_EQ(ds.GetLength().GetValue(), c.d);
    EXPECT_EQ(ds.GetSegment().GetEnd(), c.p);
    EXPECT_TRUE(b.Contains(ds.GetSegment().GetStart()));
  }
  // Every distance with a bound of 0 answers 0 at once.
  EXPECT_EQ(b.GetDistanceTo(Point(9, 9), 0).GetValue(), 0.0);
  EXPECT_EQ(b.GetDistanceTo(Box(5, 5, 6, 6), 0).GetValue(), 0.0);
  EXPECT_EQ(b.GetDistanceTo(Segment(Point(5, 5), Point(6, 6)), 0).GetValue(), 0.0);
  EXPECT_EQ(b.GetDistanceTo(Line(Point(0, 5), Point(1, 5)), 0).GetValue(), 0.0);
  // A bound smaller than the distance comes back unchanged.
  EXPECT_EQ(b.GetDistanceTo(Point(5, 5), 1).GetValue(), 1.0);
  // Boxes.
  EXPECT_EQ(b.GetDistanceTo(Box(5, 5, 6, 6), k_InfiniteUnit).GetValue(), 5.0);
  EXPECT_EQ(b.GetDistanceTo(Box(1, 3, 6, 6), k_InfiniteUnit).GetValue(), 2.0);
  EXPECT_EQ(b.GetDistanceTo(Box(1, 0.5, 6, 6), k_InfiniteUnit).GetValue(), 0.0);
  DistanceSegment ds = b.GetDistanceSegmentTo(Box(5, 5, 6, 6), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(2, 1), Point(5, 5)));
  ds = b.GetDistanceSegmentTo(Box(-6, -6, -5, -5), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(0, 0), Point(-5, -5)));
  // The y ranges share 0.5..1, so many horizontal segments are equally short. Just the length and
  // the start's x are determined.
  ds = b.GetDistanceSegmentTo(Box(4, 0.5, 6, 6), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetLength().GetValue(), 2.0);
  EXPECT_EQ(ds.GetSegment().GetStart().m_X, 2.0);
  // Overlapping boxes give a segment of zero length in the middle of the common area, here x 1..2
  // and y 0.5..1.
  ds = b.GetDistanceSegmentTo(Box(1, 0.5, 6, 6), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(1.5, 0.75)));
  // Segments and lines.
  EXPECT_EQ(b.GetDistanceTo(Segment(Point(3, -5), Point(3, 5)), k_InfiniteUnit).GetValue(), 1.0);
  EXPECT_EQ(b.GetDistanceTo(Segment(Point(-1, 0.5), Point(3, 0.5)), k_InfiniteUnit).GetValue(), 0.0);
  // A segment that crosses the box touches it first at its entry point (0, 0.5); the next one
  // starts inside, so its own start is the answer.
  ds = b.GetDistanceSegmentTo(Segment(Point(-1, 0.5), Point(3, 0.5)), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(0, 0.5)));
  ds = b.GetDistanceSegmentTo(Segment(Point(0.5, 0.5), Point(3, 0.5)), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(0.5, 0.5)));
  ds = b.GetDistanceSegmentTo(Segment(Point(3, -5), Point(3, 5)), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetLength().GetValue(), 1.0);
  EXPECT_EQ(b.GetDistanceTo(Line(Point(0, 5), Point(1, 5)), k_InfiniteUnit).GetValue(), 4.0);
  EXPECT_EQ(b.GetDistanceTo(Line(Point(0, 0.5), Point(1, 0.5)), k_InfiniteUnit).GetValue(), 0.0);
  ds = b.GetDistanceSegmentTo(Line(Point(0, 5), Point(1, 5)), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetLength().GetValue(), 4.0);
  EXPECT_EQ(ds.GetSegment().GetStart().m_Y, 1.0);
  ds = b.GetDistanceSegmentTo(Line(Point(0, 0.5), Point(1, 0.5)), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(1, 0.5)));
}

TEST(Box, NearestPointWithinAnAccuracy) {
  const Box b(0, 0, 2, 1);
  EXPECT_EQ(b.GetIntersection(Point(1, 0.5), 0.1).m_Value, Point(1, 0.5));
  // The nearest point of the box is (2, 0.5), and the result is halfway between it and the given
  // point, at x = 2.125.
  const OptionalValue_T<Point> near = b.GetIntersection(Point(2.25, 0.5), 0.5);
  ASSERT_TRUE(near.m_Success);
  EXPECT_EQ(near.m_Value, Point(2.125, 0.5));
  EXPECT_FALSE(b.GetIntersection(Point(3, 0.5), 0.5).m_Success);
  EXPECT_EQ(b.GetIntersection(Point(1, 1), 0).m_Value, Point(1, 1));
  // A box that is a segment within the accuracy meets lines through its diagonal.
  const Box thin(0, 0, 4, 1e-9);
  EXPECT_TRUE(thin.IntersectsWith(Line(Point(2, -1), Point(2, 1)), 1e-6));
  EXPECT_FALSE(thin.IntersectsWith(Line(Point(5, -1), Point(5, 1)), 1e-6));
}

// A box no larger than the accuracy meets a line exactly when a wider box at
// the same distance does: the far end of its diagonal and its corners off the
// diagonal count. Clipping agrees with the test.
TEST(Box, SmallBoxesMeetLinesWithinTheAccuracyLikeWideOnes) {
  struct Case {
    const char* what;
    Line line;
    double accuracy;
    bool meets;
  };
  // Both boxes span y 0..1; the tiny one x 0..1, the wide one x 0..10.
  const Case cases[] = {
      {"y = 2, 1 from the top", Line(Point(0, 2), Point(1, 2)), 1.5, true},
      {"y = 2, just within", Line(Point(0, 2), Point(1, 2)), 1.0, true},
      {"y = 2, out of reach", Line(Point(0, 2), Point(1, 2)), 0.9, false},
      {"y = -1.2 below", Line(Point(0, -1.2), Point(1, -1.2)), 1.5, true},
      // x - y = 0.5 passes the corner (1, 0) at 0.35, the diagonal (0,0)-(1,1) at 0.35 too.
      {"diagonal line", Line(Point(0.5, 0), Point(1.5, 1)), 0.4, true},
      // x - y = 1.8 passes the corner (1, 0) at 0.57, both diagonal ends at 1.27.
      {"near the corner off the diagonal", Line(Point(1.8, 0), Point(2.8, 1)), 1.0, true},
  };
  const Box tiny(0, 0, 1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Guards the table itself: a row with an accuracy of 1 or more must really have the unit box
    // count as a segment, or it would not reach the small-box case. The rows with 0.9 and 0.4 are
    // exempt.
    ASSERT_TRUE(tiny.IsSegment(c.accuracy) || c.accuracy < 1);
    EXPECT_EQ(tiny.IntersectsWith(c.line, c.accuracy), c.meets);
    EXPECT_EQ(tiny.GetIntersection(c.line, c.accuracy).m_Success, c.meets);
    if (c.line.GetA() == 0) {  // horizontal lines: a wider box answers the same
      EXPECT_EQ(Box(0, 0, 10, 1).IntersectsWith(c.line, c.accuracy), c.meets);
    }
  }
}

TEST(Box, RandomPointsAreSeededAndInside) {
  const Box b(-1, 2, 3, 4);
  base::SetRandomSeed_G(7);
  // Box draws from a shared generator, so it has to be seeded again right before the second draw
  // to repeat the first point.
  const Point p1 = b.GetRandomPoint();
  base::SetRandomSeed_G(7);
  EXPECT_EQ(b.GetRandomPoint(), p1);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(b.Contains(b.GetRandomPoint()));
}

TEST(Box, StoredForm) {
  io::CBlock blk;
  // 0.1 has no exact binary form and 1e300 is extreme, so a stored form that loses digits or range
  // would show.
  const Box b(0.1, -3, 1e300, 7.25);
  EXPECT_TRUE(b.WriteToBlock(blk, L"box"));
  EXPECT_TRUE(Box().WriteToBlock(blk, L"empty"));
  io::CBlock back;
  ASSERT_EQ(io::CBlock::Unpack(blk.Pack(), back), 0);
  // r2 starts as a real box, so finding it empty later proves that the read replaced it.
  Box r1, r2(1, 1, 2, 2);
  EXPECT_EQ(r1.ReadFromBlock(back, L"box"), 0);
  EXPECT_EQ(r1, b);
  // The empty box reads back (it is the item with no arguments).
  EXPECT_EQ(r2.ReadFromBlock(back, L"empty"), 0);
  EXPECT_TRUE(r2.IsEmpty());
  // Missing is 2, damaged -1; both leave the box alone.
  Box r3(1, 1, 2, 2);
  EXPECT_EQ(r3.ReadFromBlock(back, L"missing"), 2);
  io::CBlock bad;
  // One item has too few arguments, the other has four but ends in a string. Both must be refused
  // before any bound is assigned, since r3 is compared with its old value afterwards.
  io::CBlock_func three(L"three");
  three << io::CBlock_value(1.0) << io::CBlock_value(2.0) << io::CBlock_value(3.0);
  io::CBlock_func text(L"text");
  text << io::CBlock_value(1.0) << io::CBlock_value(2.0) << io::CBlock_value(3.0) << io::CBlock_value(L"4");
  bad << three << text;
  EXPECT_EQ(r3.ReadFromBlock(bad, L"three"), -1);
  EXPECT_EQ(r3.ReadFromBlock(bad, L"text"), -1);
  EXPECT_EQ(r3, Box(1, 1, 2, 2));
  // The pairs are reordered on reading.
  io::CBlock swapped;
  io::CBlock_func f(L"b");
  f << io::CBlock_value(5.0) << io::CBlock_value(6.0) << io::CBlock_value(1.0) << io::CBlock_value(2.0);
  swapped << f;
  EXPECT_EQ(r3.ReadFromBlock(swapped, L"b"), 0);
  // The stored order is x, y, x, y: 5 and 1 become x 1..5, 6 and 2 become y 2..6.
  EXPECT_EQ(r3, Box(1, 2, 5, 6));
}

// In these cases Add returns true just for the call that turns the box into the whole plane, so a
// caller can react to that change once.
TEST(Box, BoxOrPlane) {
  BoxOrPlane bp(Box(0, 0, 10, 10));
  EXPECT_FALSE(bp.IsWholePlane());
  EXPECT_FALSE(bp.Add(BoxOrPlane(Box(2, 2, 3, 3))));  // strictly inside: still a box
  EXPECT_EQ(bp.GetBox(), Box(0, 0, 10, 10));
  EXPECT_TRUE(bp.Add(BoxOrPlane(Box(5, 5, 20, 20))));  // grows to the edge: whole plane
  EXPECT_EQ(bp.GetBox(), k_BigBox);
  EXPECT_FALSE(bp.Add(BoxOrPlane(Box(0, 0, 1, 1))));  // already the plane
  BoxOrPlane third(Box(0, 0, 1, 1));
  EXPECT_FALSE(third.Add(BoxOrPlane(2)));  // the argument's box is empty: nothing happens
}

}  // namespace
}  // namespace geom
