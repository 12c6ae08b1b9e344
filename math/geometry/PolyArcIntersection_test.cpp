#include <gtest/gtest.h>

#include <vector>

#include "math/geometry/Circle.h"
#include "math/geometry/CircleSlice.h"
#include "math/geometry/Line.h"
#include "math/geometry/ContourShapes_test.h"
#include "math/geometry/PolyArcIntersection.h"
#include "math/geometry/Polygon.h"

namespace geom {
namespace {

using namespace contour_shapes;

const Unit kAcc = 1e-9;

TEST(PolyArcIntersection, RecordsAgainstPrimitives) {
  const PolyArc sq = Square(0, 0, 2);
  {
    SCOPED_TRACE("a segment across two sides");
    const auto r = sq.GetIntersections(Segment(Point(-1, 1), Point(3, 1)), kAcc);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].m_Arc, Arc(Point(2, 1)));
    EXPECT_EQ(r[0].m_Edge.GetIndex(), 1);
    EXPECT_EQ(r[1].m_Arc, Arc(Point(0, 1)));
    EXPECT_EQ(r[1].m_Edge.GetIndex(), 3);
    for (const PolyArcIntersection& x : r) {
      EXPECT_TRUE(x.m_SameOrientation);
      EXPECT_TRUE(x.m_OtherEdge.m_ImplRefCounter.IsNull());
    }
  }
  {
    SCOPED_TRACE("a segment inside one side");
    const auto r = sq.GetIntersections(Segment(Point(0.5, 0), Point(1.5, 0)), kAcc);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].m_Edge.GetIndex(), 0);
    EXPECT_FALSE(r[0].m_Arc.IsPoint(kAcc));
    EXPECT_EQ(r[0].m_Arc.GetHeight(), k_NullUnit);
    EXPECT_TRUE(r[0].m_Arc.GetStartEndSegment().IsEqualTo(Segment(Point(0.5, 0), Point(1.5, 0)), kAcc) ||
                r[0].m_Arc.GetStartEndSegment().IsEqualTo(Segment(Point(1.5, 0), Point(0.5, 0)), kAcc));
  }
  struct Case {
    const char* name;
    std::vector<PolyArcIntersection> records;
    std::vector<Point> points;
  };
  const Case cases[] = {
      {"a point on a side", sq.GetIntersections(Point(2, 0.5), kAcc), {Point(2, 0.5)}},
      {"a point off the contour", sq.GetIntersections(Point(1, 1), kAcc), {}},
      {"a line across two sides", sq.GetIntersections(Line(Point(-1, 0.5), Point(3, 0.5)), kAcc),
       {Point(0, 0.5), Point(2, 0.5)}},
      {"a line far away", sq.GetIntersections(Line(Point(5, 0), Point(5, 1)), kAcc), {}},
      {"a circle on a side", sq.GetIntersections(Circle(Point(1, -1), 1), kAcc), {Point(1, 0)}},
      {"a circumference across a corner", sq.GetIntersections(Circumference(Point(2, 2), 1), kAcc),
       {Point(1, 2), Point(2, 1)}},
      {"an arc across a side", sq.GetIntersections(Arc(Point(1, -1), Point(1, 1)), kAcc), {Point(1, 0)}},
      {"a circle slice (not computed)", sq.GetIntersections(CircleSlice(Arc(Segment(Point(1, -1), Point(1, 1)), 0.5)), kAcc),
       {}},
      {"an empty contour", PolyArc().GetIntersections(Point(0, 0), kAcc), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetIntersectionPoints_G(c.records), c.points);
    for (const PolyArcIntersection& x : c.records) {
      EXPECT_TRUE(x.m_Edge->IntersectsWith(x.m_Arc.GetStart(), kAcc));
    }
  }
}

TEST(PolyArcIntersection, RecordsBetweenContours) {
  const PolyArc a = Square(0, 0, 2);
  const PolyArc b = Square(1, 1, 2);
  const auto r = a.GetIntersections(b, kAcc);
  // The sides cross at (2, 1) and (1, 2).
  EXPECT_EQ(GetIntersectionPoints_G(r), (std::vector<Point>{Point(1, 2), Point(2, 1)}));
  ASSERT_EQ(r.size(), 2u);
  for (const PolyArcIntersection& x : r) {
    EXPECT_TRUE(x.m_Edge->IntersectsWith(x.m_Arc.GetStart(), kAcc));
    EXPECT_TRUE(x.m_OtherEdge->IntersectsWith(x.m_Arc.GetStart(), kAcc));
    EXPECT_EQ(x.m_SameOrientation, x.m_Edge->HasSameOrientationAs(*x.m_OtherEdge));
  }
  EXPECT_EQ(a.GetIntersectionPoints(b, kAcc), GetIntersectionPoints_G(r));
  EXPECT_TRUE(a.GetIntersections(Square(5, 5, 1), kAcc).empty());
  EXPECT_TRUE(a.GetIntersections(PolyArc(), kAcc).empty());

  // A shared side run the other way: the piece follows this contour's edge,
  // and the swapped view follows the other's.
  const PolyArc right = Square(2, 0, 2);
  std::vector<PolyArcIntersection> overlap;
  for (const PolyArcIntersection& x : a.GetIntersections(right, kAcc))
    if (!x.m_Arc.IsPoint(kAcc)) overlap.push_back(x);
  ASSERT_EQ(overlap.size(), 1u);
  const PolyArcIntersection& x = overlap[0];
  EXPECT_FALSE(x.m_SameOrientation);
  EXPECT_TRUE(x.m_Arc.HasSameOrientationAs(*x.m_Edge));
  const PolyArcIntersection s = x.GetSwapped();
  EXPECT_EQ(s.m_Edge, x.m_OtherEdge);
  EXPECT_EQ(s.m_OtherEdge, x.m_Edge);
  EXPECT_EQ(s.m_Arc, x.m_Arc.GetReversed());
}

TEST(PolyArcIntersection, SelfIntersections) {
  struct Case {
    const char* name;
    PolyArc contour;
    size_t records;
    std::vector<Point> points;
    bool self_intersecting;
  };
  const Case cases[] = {
      {"counter-clockwise square", Square(0, 0, 1), 0, {}, false},
      {"clockwise square", Square(0, 0, 1).GetReversed(), 0, {}, false},
      {"figure-eight", FigureEight(), 1, {Point(1, 1)}, true},
      // Edges 1 and 2 leave, 5 and 6 arrive: four pairs, the two joints of
      // neighbours dropped.
      {"squares touching at a corner", CornerSquares(), 4, {Point(1, 1)}, true},
      {"a vertex on another edge", Contour({Point(0, 0), Point(4, 0), Point(4, 2), Point(2, 0), Point(0, 2)}), 2,
       {Point(2, 0)}, true},
      {"open, ends apart", Contour({Point(0, 0), Point(1, 0), Point(1, 1)}, k_Open), 0, {}, false},
      // The first and last edges count as neighbours in either mode.
      {"open, ends meeting", Contour({Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 0)}, k_Open), 1, {Point(0, 0)},
       false},
      {"arc there and back", PolyArc(k_Closed, Arc(Segment(Point(0, 0), Point(2, 0)), 0.5)), 1,
       {Point(0, 0), Point(2, 0)}, true},
      {"two half circles",
       PolyArc(k_Closed, std::vector<Arc>{Arc(Segment(Point(1, 0), Point(-1, 0)), -1),
                                          Arc(Segment(Point(-1, 0), Point(1, 0)), -1)}),
       0, {}, false},
      {"one edge", Contour({Point(3, 3)}), 0, {}, false},
      {"empty", PolyArc(), 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = c.contour.GetSelfIntersections(kAcc);
    EXPECT_EQ(r.size(), c.records);
    for (const PolyArcIntersection& x : r) EXPECT_LT(x.m_Edge, x.m_OtherEdge);
    EXPECT_EQ(GetIntersectionPoints_G(r), c.points);
    EXPECT_EQ(c.contour.IsSelfIntersecting(kAcc), c.self_intersecting);
    EXPECT_EQ(c.contour.GetSelfIntersectionPoints(kAcc),
              c.self_intersecting ? c.points : std::vector<Point>());
  }
  // The figure-eight's one record: the crossing of edges 0 and 2.
  const PolyArc eight = FigureEight();
  const auto r = eight.GetSelfIntersections(kAcc);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].m_Edge.GetIndex(), 0);
  EXPECT_EQ(r[0].m_OtherEdge.GetIndex(), 2);
  EXPECT_TRUE(r[0].m_Arc.IsPoint(k_NullUnit));
}

// Near misses count only within the accuracy; nearby crossing points merge.
TEST(PolyArcIntersection, AccuracyDecides) {
  // Vertex (2, 1e-6) lies just above the bottom edge.
  const PolyArc dent = Contour({Point(0, 0), Point(4, 0), Point(4, 2), Point(2, 1e-6), Point(0, 2)});
  EXPECT_FALSE(dent.IsSelfIntersecting(1e-9));
  EXPECT_TRUE(dent.IsSelfIntersecting(1e-5));
  EXPECT_TRUE(dent.GetSelfIntersectionPoints(1e-9).empty());
  const std::vector<Point> merged = dent.GetSelfIntersectionPoints(1e-5);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_TRUE(merged[0].IsEqualTo(Point(2, 0), 1e-5));
}

// Neighbours that cross at a very flat angle run within the accuracy of
// each other for a stretch past their joint, and the crossing found may lie
// anywhere along it: that is the joint again. Neighbours that part and meet
// again cross.
TEST(PolyArcIntersection, NeighboursJoinedAtAFlatAngle) {
  // A union's outline: the triangle's side from (7,0) leaves the circle
  // about 5e-6 rad off its tangent at the last vertex, and the side and the
  // arc before it meet again 3e-11 from there, 12 accuracies away.
  const PolyArc flat(
      k_Closed, std::vector<Arc>{Arc(Segment(Point(2, 1), Point(3, 0)), 0), Arc(Segment(Point(3, 0), Point(7, 0)), 0),
                                 Arc(Segment(Point(7, 0), Point(6.9999807692203966, 3.8461559208613494e-06)),
                                     Unit(-7.9999497729553086)),
                                 Arc(Segment(Point(6.9999807692203966, 3.8461559208613494e-06), Point(2, 1)), 0)});
  EXPECT_FALSE(flat.IsSelfIntersecting(2.6166679681879718e-12));
  // Nor is any crossing of theirs recorded beyond the joint.
  EXPECT_TRUE(flat.GetSelfIntersections(2.6166679681879718e-12).empty());
  // An arc bulging through (2,-1) and a side from its end that cuts back
  // through it.
  const PolyArc back(k_Closed, std::vector<Arc>{Arc(Segment(Point(0, 0), Point(4, 0)), -1),
                                                Arc(Segment(Point(4, 0), Point(-1, -2)), 0),
                                                Arc(Segment(Point(-1, -2), Point(0, 0)), 0)});
  EXPECT_TRUE(back.IsSelfIntersecting(kAcc));
  EXPECT_TRUE(back.IsSelfIntersecting(1e-3));
}

TEST(PolyArcIntersection, PolygonForwards) {
  const Polygon eight(FigureEight(), false);
  EXPECT_TRUE(eight.IsSelfIntersecting(kAcc));
  EXPECT_EQ(eight.GetSelfIntersectionPoints(kAcc), std::vector<Point>{Point(1, 1)});
  const Polygon a(Square(0, 0, 2), false), b(Square(1, 1, 2), false);
  EXPECT_FALSE(a.IsSelfIntersecting(kAcc));
  EXPECT_TRUE(a.GetSelfIntersectionPoints(kAcc).empty());
  EXPECT_EQ(a.GetIntersectionPoints(b, kAcc), (std::vector<Point>{Point(1, 2), Point(2, 1)}));
  EXPECT_TRUE(a.GetIntersectionPoints(Polygon(), kAcc).empty());
}

TEST(PolyArcIntersection, SortUniquePoints) {
  std::vector<Point> p{Point(1, 2), Point(0, 5), Point(1, 1), Point(0, 5), Point(1, 2 + 1e-15)};
  SortUniquePoints_G(p);
  EXPECT_EQ(p, (std::vector<Point>{Point(0, 5), Point(1, 1), Point(1, 2), Point(1, 2 + 1e-15)}));
  std::vector<Point> none;
  SortUniquePoints_G(none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace geom
