#include "math/geometry/PolygonWithHolesCollection.h"

#include <gtest/gtest.h>

#include "host/plinth/Assert.h"
#include "math/geometry/Circle.h"

namespace geom {
namespace {

Polygon Square(double x0, double y0, double side) {
  return Polygon(std::vector<Point>{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}, true);
}

// The square [0, 10]^2 with the square hole [2, 4]^2.
PolygonWithHoles Frame() {
  PolygonWithHoles pwh(Square(0, 0, 10), PolygonCollection());
  pwh.AddHole(Square(2, 2, 2));
  return pwh;
}

TEST(PolygonWithHolesQueries, ClassifyPointAndIntersectsWithCountHolesAsOutside) {
  const PolygonWithHoles pwh = Frame();
  struct Case {
    const char* name;
    Point p;
    IntersectionType expected;
  };
  const Case cases[] = {
      {"outside", Point(11, 5), k_NoIntersection},       {"inside the hole", Point(3, 3), k_NoIntersection},
      {"on the hole", Point(2, 3), k_Intersecting},       {"in the region", Point(7, 7), k_OtherInsideThis},
      {"on the outline", Point(10, 5), k_Intersecting},   {"within accuracy of the hole", Point(3, 4.0005), k_Intersecting},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pwh.ClassifyPoint(c.p, 0.001), c.expected);
    EXPECT_EQ(pwh.IntersectsWith(c.p, 0.001), c.expected != k_NoIntersection);
  }
  EXPECT_EQ(PolygonWithHoles().ClassifyPoint(Point(0, 0), 1.0), k_NoIntersection);
}

TEST(PolygonWithHolesQueries, PolygonInsideAHoleDoesNotMeetTheRegion) {
  const PolygonWithHoles pwh = Frame();
  EXPECT_FALSE(pwh.IntersectsWith(Square(2.5, 2.5, 1), 1e-9));
  EXPECT_TRUE(pwh.IntersectsWith(Square(3, 3, 2), 1e-9));      // crosses the hole
  EXPECT_TRUE(pwh.IntersectsWith(Square(6, 6, 1), 1e-9));      // in the region
  EXPECT_TRUE(pwh.IntersectsWith(Square(1, 1, 4), 1e-9));      // holds the hole
  EXPECT_FALSE(pwh.IntersectsWith(Square(20, 20, 1), 1e-9));
  EXPECT_FALSE(pwh.IntersectsWith(Polygon(), 1e-9));
  EXPECT_EQ(pwh.GetRelationTo(Square(6, 6, 1), 1e-9), k_OtherInsideThis);
  EXPECT_EQ(pwh.GetRelationTo(Square(1, 1, 4), 1e-9), k_Intersecting);
  EXPECT_EQ(pwh.GetRelationTo(Square(2.5, 2.5, 1), 1e-9), k_NoIntersection);
}

TEST(PolygonWithHolesQueries, EdgesReverseEveryHoleEdgeOnItsOwn) {
  const PolygonWithHoles pwh = Frame();
  const std::vector<Arc> edges = pwh.GetEdges();
  const std::vector<Arc> hole = pwh.GetHoles()[0].GetEdges();
  ASSERT_EQ(edges.size(), 8u);
  EXPECT_EQ(edges[4], hole[0].GetReversed());
  EXPECT_EQ(edges[7], hole[3].GetReversed());
  EXPECT_EQ(pwh.GetArea().GetValue(), 96.0);
  EXPECT_EQ(pwh.GetEpsilon(), Square(0, 0, 10).GetEpsilon());
  EXPECT_EQ(pwh.GetVertexCount(), 8);
}

TEST(PolygonWithHolesQueries, MergeConsecutiveArcsJoinsSplitEdgesOfOutlineAndHoles) {
  // A circle cut into two half arcs, and a square with one side cut in two.
  const Point c(5, 5);
  const Arc upper(Circumference(c, 4.0), Azimuth(k_Radians, 0.0), Azimuth(k_Radians, M_PI), k_CCW);
  const Arc lower(Circumference(c, 4.0), Azimuth(k_Radians, M_PI), Azimuth(k_Radians, 0.0), k_CCW);
  const Polygon halves(std::vector<Arc>{upper, lower}, false);
  const OptionalValue_T<Polygon> merged = halves.MergeConsecutiveArcs(1e-9);
  EXPECT_TRUE(merged.m_Success);
  EXPECT_EQ(merged.m_Value.size(), 1);
  EXPECT_NEAR(merged.m_Value.GetArea().GetValue(), halves.GetArea().GetValue(), 1e-9);

  const Polygon square = Square(0, 0, 1);
  const OptionalValue_T<Polygon> same = square.MergeConsecutiveArcs(1e-9);
  EXPECT_FALSE(same.m_Success);
  EXPECT_EQ(same.m_Value, square);

  // A clockwise contour stays clockwise: merging never re-orients.
  const Polygon cw(PolyArc(k_Closed, std::vector<Point>{{0, 0}, {0, 1}, {0, 2}, {2, 2}, {2, 0}}), false);
  const OptionalValue_T<Polygon> cw_merged = cw.MergeConsecutiveArcs(1e-9);
  EXPECT_TRUE(cw_merged.m_Success);
  EXPECT_EQ(cw_merged.m_Value.size(), 4);
  EXPECT_LT(cw_merged.m_Value.GetPolyArc().GetSignedArea().GetValue(), 0.0);

  PolygonWithHoles pwh(square.GetScaled(Scaling{Point(0, 0), 20.0}), PolygonCollection());
  pwh.AddHole(halves);
  const OptionalValue_T<PolygonWithHoles> pm = pwh.MergeConsecutiveArcs(1e-9);
  EXPECT_TRUE(pm.m_Success);
  EXPECT_EQ(pm.m_Value.GetOutline(), pwh.GetOutline());
  EXPECT_EQ(pm.m_Value.GetHoles()[0].size(), 1);
  EXPECT_FALSE(pm.m_Value.MergeConsecutiveArcs(1e-9).m_Success);
}

TEST(PolygonWithHolesCollection, BuildsAddsAndSharesCopyOnWrite) {
  EXPECT_TRUE(PolygonWithHolesCollection(Polygon()).empty());
  EXPECT_TRUE(PolygonWithHolesCollection(PolygonWithHoles()).empty());
  EXPECT_TRUE(PolygonWithHolesCollection().GetBBox().IsEmpty());
  EXPECT_EQ(PolygonWithHolesCollection().begin(), PolygonWithHolesCollection().end());

  PolygonWithHolesCollection set(Frame());
  const PolygonWithHolesCollection copy = set;
  EXPECT_TRUE(set.AddPolygonWithHoles(PolygonWithHoles(Square(-5, -5, 1), PolygonCollection())));
  EXPECT_EQ(copy.size(), 1u);
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set[1].GetOutline(), Square(-5, -5, 1));  // appended last, whatever its place
  EXPECT_EQ(set.GetArea().GetValue(), 97.0);
  EXPECT_EQ(set.GetHoleCount(), 1);
  EXPECT_EQ(set.GetBBox(), Box(-5, -5, 10, 10));
  EXPECT_EQ(set.GetEpsilon(), Box(-5, -5, 10, 10).GetEpsilon());
  EXPECT_EQ(set.GetEdges().size(), 12u);
  size_t n = 0;
  for (const PolygonWithHoles& e : set) n += e.empty() ? 0 : 1;
  EXPECT_EQ(n, 2u);

  PolygonWithHolesCollection edited = set;
  edited.MakeUnique();
  EXPECT_TRUE(edited.ModifyPolygonWithHoles(edited.begin().GetNext(),
                                            PolygonWithHoles(Square(-50, -5, 1), PolygonCollection())));
  EXPECT_EQ(edited.GetBBox(), Box(-50, -5, 10, 10));
  EXPECT_EQ(set[1].GetOutline(), Square(-5, -5, 1));
  EXPECT_NE(edited, set);

  AssertRecorder rec;
  PolygonWithHolesCollection with_empty;
  with_empty.AddPolygonWithHoles(PolygonWithHoles());
  EXPECT_TRUE(rec.Has("!new_polygon.empty()"));
  EXPECT_EQ(with_empty.size(), 1u);
}

TEST(PolygonWithHolesCollection, FindInnermostContainingPicksTheSmallestNestedOutline) {
  PolygonWithHolesCollection set;
  set.AddPolygonWithHoles(PolygonWithHoles(Square(0, 0, 100), PolygonCollection()));
  set.AddPolygonWithHoles(PolygonWithHoles(Square(10, 10, 50), PolygonCollection()));
  set.AddPolygonWithHoles(PolygonWithHoles(Square(70, 70, 10), PolygonCollection()));
  EXPECT_EQ(set.FindInnermostContaining(Square(20, 20, 5), false), set.begin().GetNext());
  EXPECT_EQ(set.FindInnermostContaining(Square(65, 65, 2), false), set.begin());
  EXPECT_EQ(set.FindInnermostContaining(Square(200, 0, 2), false), set.end());
  // A polygon touching the outline is no candidate by the polygon relation,
  // but is by the grown boxes.
  const Polygon touching = Square(10, 20, 5);
  EXPECT_EQ(set.FindInnermostContaining(touching, false), set.begin());
  EXPECT_EQ(set.FindInnermostContaining(touching, true), set.begin().GetNext());
  // A polygon inside the hole of an element is not inside that element.
  PolygonWithHolesCollection framed(Frame());
  EXPECT_EQ(framed.FindInnermostContaining(Square(2.5, 2.5, 1), false), framed.end());
}

}  // namespace
}  // namespace geom
