/*
 * Checks edge splitting, distance segments and the clipping of a segment to a circle slice. Random
 * shapes compare the segments with the separately computed distances, so no expected values are
 * written down for them. The slice cases use an upper half disk of radius 1, whose crossings and
 * distances can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "math/geometry/Arc.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/Circle.h"
#include "math/geometry/CircleSlice.h"
#include "math/geometry/Line.h"
#include "math/geometry/PolyArc.h"
#include "math/geometry/Triangle.h"

namespace geom {
namespace {

PolyArc Square() {
  return PolyArc(k_Closed, std::vector<Point>{Point(0, 0), Point(2, 0), Point(2, 2), Point(0, 2)});
}

TEST(PolyArcSplit, SplitEdges) {
  const PolyArc square = Square();
  EXPECT_EQ(square.SplitEdges({}), square);
  std::map<PolyArc::EdgeIterator, std::vector<Point>> splits;
  PolyArc::EdgeIterator second = square.GetEdgesBegin(0, k_BigBox);
  ++second;
  // The edge after the first runs from (2, 0) to (2, 2), so both points with x = 2 cut it.
  splits[second] = {Point(2, 1.5), Point(2, 0.5), Point(5, 5)};  // out of order; one off the edge
  const PolyArc cut = square.SplitEdges(splits);
  EXPECT_EQ(cut.GetOpenClosed(), k_Closed);
  const std::vector<Arc> edges = cut.GetEdges();
  // Four sides plus two cuts make six edges; the point off the edge adds none. The cuts must come
  // out in the direction of the edge, 0.5 before 1.5.
  ASSERT_EQ(edges.size(), 6u);
  EXPECT_EQ(edges[1].GetEnd(), Point(2, 0.5));
  EXPECT_EQ(edges[2].GetEnd(), Point(2, 1.5));
  EXPECT_EQ(cut.GetSignedArea(), square.GetSignedArea());
}

// The contour's distance segments run from the contour, agree with its
// distances and end on the other shape.
TEST(PolyArcSplit, DistanceSegmentsToShapes) {
  std::mt19937 rng(8);
  // The range reaches well beyond the contour on all sides, so shapes can fall inside it, across
  // it or far away.
  std::uniform_real_distribution<double> u(-4, 6);
  const PolyArc contour(k_Closed, std::vector<Arc>{Arc(Segment(Point(0, 0), Point(2, 0)), 0.4),
                                                   Arc(Point(2, 0), Point(2, 2)),
                                                   Arc(Segment(Point(2, 2), Point(0, 2)), -0.3),
                                                   Arc(Point(0, 2), Point(0, 0))});
  // With an infinite bound any real connection is shorter, so the bound itself should not come
  // back as the answer.
  const DistanceSegment none(k_InfiniteUnit);
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    const Point a(u(rng), u(rng)), b(u(rng), u(rng)), c(u(rng), u(rng));
    const Segment s(a, b);
    const Arc arc(Segment(a, b), 0.3);
    const Circle disk(c, 0.5);
    const Triangle tri(a, b, c);
    struct Pair {
      DistanceSegment ds;
      Unit d;
    };
    // The order matters: the checks after the loop take entry 0 as the segment and entry 1 as the
    // arc.
    const Pair pairs[] = {{contour.GetDistanceSegmentTo(s, none), contour.GetDistanceTo(s, k_InfiniteUnit)},
                          {contour.GetDistanceSegmentTo(arc, none), contour.GetDistanceTo(arc, k_InfiniteUnit)},
                          {contour.GetDistanceSegmentTo(disk, none), contour.GetDistanceTo(disk, k_InfiniteUnit)},
                          {contour.GetDistanceSegmentTo(tri, none), contour.GetDistanceTo(tri, k_InfiniteUnit)},
                          {contour.GetDistanceSegmentTo(Line(a, b), none),
                           contour.GetDistanceTo(Line(a, b), k_InfiniteUnit)},
                          {contour.GetDistanceSegmentTo(CircleSlice(arc), none),
                           contour.GetDistanceTo(CircleSlice(arc), k_InfiniteUnit)}};
    for (const Pair& p : pairs) {
      EXPECT_NEAR(p.ds.GetLength().GetValue(), p.d.GetValue(), 1e-9);
      // This also catches a missing reversal for the slice, which is asked about the edge and so
      // finds its segment from the other end.
      EXPECT_TRUE(contour.IsPointOnContour(p.ds.GetSegment().GetStart(), 1e-9));
    }
    EXPECT_TRUE(s.IntersectsWith(pairs[0].ds.GetSegment().GetEnd(), 1e-9));
    EXPECT_TRUE(arc.IntersectsWith(pairs[1].ds.GetSegment().GetEnd(), 1e-9));
  }
}

TEST(PolyArcSplit, CircleSlicePartOfASegment) {
  // The chord runs from (1, 0) to (-1, 0) and the height of -1 puts the top of the arc at (0, 1).
  const CircleSlice upper(Arc(Segment(Point(1, 0), Point(-1, 0)), -1.0));  // upper half disk
  struct Case {
    const char* name;
    Segment s;
    bool success;
    Point a, b;
  };
  // At y = 0.5 the unit circle has x * x = 1 - 0.25, so the crossings lie at plus and minus this
  // value.
  const double r = std::sqrt(0.75);
  const Case cases[] = {
      {"across the arc", Segment(Point(-2, 0.5), Point(2, 0.5)), true, Point(-r, 0.5), Point(r, 0.5)},
      {"inside", Segment(Point(-0.2, 0.1), Point(0.3, 0.4)), true, Point(-0.2, 0.1), Point(0.3, 0.4)},
      {"through the chord", Segment(Point(0, -1), Point(0, 2)), true, Point(0, 0), Point(0, 1)},
      {"touching the top", Segment(Point(-1, 1), Point(1, 1)), true, Point(0, 1), Point(0, 1)},
      {"below", Segment(Point(-1, -0.5), Point(1, -0.5)), false, Point(), Point()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OptionalValue_T<Segment> part = upper.GetIntersectionWith(c.s, 1e-9);
    ASSERT_EQ(part.m_Success, c.success);
    if (!c.success) {
      // A miss must also leave the value at its default, and the case's a and b are not looked at.
      EXPECT_EQ(part.m_Value, Segment());
      continue;
    }
    EXPECT_TRUE(part.m_Value.GetStart().IsEqualTo(c.a, 1e-6) && part.m_Value.GetEnd().IsEqualTo(c.b, 1e-6));
  }
  // Distance segments from the slice: zero inside, else to the nearest boundary point.
  const DistanceSegment none(k_InfiniteUnit);
  // The arc is 0.2 from the chord, yet the length must be zero because the slice counts as a
  // filled area.
  EXPECT_EQ(upper.GetDistanceSegmentTo(Arc(Point(0, 0.2), Point(0, 0.3)), none).GetLength(), k_NullUnit);
  // The chord at y = 0 is nearest to the line at y = -2. Both are parallel, so many starting
  // points are equally near and only the y of the start is checked.
  const DistanceSegment below = upper.GetDistanceSegmentTo(Arc(Point(-1, -2), Point(1, -2)), none);
  EXPECT_NEAR(below.GetLength().GetValue(), 2.0, 1e-12);
  EXPECT_NEAR(below.GetSegment().GetStart().m_Y, 0.0, 1e-12);
  // The chord gives a distance of 3 first, then the curved side improves it to 3 - 1 = 2. Here the
  // nearest point is unique, so the whole start point is checked.
  const DistanceSegment above = upper.GetDistanceSegmentTo(Arc(Point(-1, 3), Point(1, 3)), none);
  EXPECT_NEAR(above.GetLength().GetValue(), 2.0, 1e-12);
  EXPECT_TRUE(above.GetSegment().GetStart().IsEqualTo(Point(0, 1), 1e-12));
}

}  // namespace
}  // namespace geom
