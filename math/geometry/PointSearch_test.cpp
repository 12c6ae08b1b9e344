/*
 * Holds the two tree searches to a brute-force scan and to hand-placed points, covering the
 * inclusive bound, an empty tree and a query outside the tree's box. Both the free functions and
 * the members of Point are called.
 */
#include "math/geometry/PointSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "math/geometry/Segment.h"

namespace geom {
namespace {

TEST(FindNearestInTree, MatchesBruteForce) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> d(0, 100);
  std::vector<Point> pts;
  for (int i = 0; i < 400; ++i) pts.emplace_back(d(rng), d(rng));
  const PointTree tree(pts, false);
  for (int q = 0; q < 300; ++q) {
    const Point query(d(rng), d(rng));
    const Unit distance(std::uniform_real_distribution<double>(0, 10)(rng));
    double best = 1e300;
    for (const Point& p : pts) best = std::min(best, p.GetDistanceTo(query, k_InfiniteUnit).GetValue());
    const OptionalValue_T<Point> found = FindNearestInTree(query, tree, distance);
    SCOPED_TRACE(q);
    // The random bound runs from 0 to 10, so the search must also agree with the scan on when
    // there is nothing to find.
    ASSERT_EQ(found.m_Success, best <= distance.GetValue());
    if (found.m_Success) {
      // Distances are compared, not points, since two points may be equally near. Exact equality
      // holds because both sides come from the same distance call.
      EXPECT_EQ(found.m_Value.GetDistanceTo(query, k_InfiniteUnit).GetValue(), best);
    }
  }
}

TEST(FindNearestInTree, BoundIsInclusive) {
  const PointTree tree(std::vector<Point>{Point(3, 4), Point(10, 0)}, true);
  // (3, 4) lies exactly 5 from the origin, so 5 finds it and 4.999 does not.
  const OptionalValue_T<Point> at_bound = FindNearestInTree(Point(0, 0), tree, Unit(5));
  ASSERT_TRUE(at_bound.m_Success);
  EXPECT_EQ(at_bound.m_Value, Point(3, 4));
  EXPECT_FALSE(Point::FindNearestInTree(Point(0, 0), tree, Unit(4.999)).m_Success);
  EXPECT_FALSE(FindNearestInTree(Point(0, 0), PointTree(), Unit(100)).m_Success);
}

// Straight segments stand in for arcs: same accessors and distance.
TEST(FindNearestOnArcTree, FindsEndOfNearestEdge) {
  RangeAvlTree<Segment> edges;
  edges.InsertBefore(edges.End(), Segment(Point(0, 0), Point(10, 0)));
  edges.InsertBefore(edges.End(), Segment(Point(10, 0), Point(10, 10)));
  edges.InsertBefore(edges.End(), Segment(Point(20, 20), Point(30, 20)));
  // Near (10, 0.5): the shared corner (10, 0) is the nearest end.
  const OptionalValue_T<Point> p = FindNearestOnArcTree(Point(10.2, 0.5), edges, Unit(1));
  ASSERT_TRUE(p.m_Success);
  // The corner is at square distance 0.04 + 0.25 = 0.29, within 1, and both edges that meet there
  // offer it.
  EXPECT_EQ(p.m_Value, Point(10, 0));
  // Far from every end within the bound.
  EXPECT_FALSE(Point::FindNearestOnArcTree(Point(5, 0.1), edges, Unit(1)).m_Success);
  // Outside the tree's box altogether.
  EXPECT_FALSE(FindNearestOnArcTree(Point(100, 100), edges, Unit(1)).m_Success);
}

}  // namespace
}  // namespace geom
