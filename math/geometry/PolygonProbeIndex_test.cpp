#include "math/geometry/PolygonProbeIndex.h"

#include <gtest/gtest.h>

#include <random>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcPolygonSamples.h"
#include "math/geometry/ArcSet.h"
#include "plinthutils/Random.h"

namespace geom {
namespace {

// Where the flat search is most likely to go wrong: on and next to the
// contour, level with vertices (the winding walk's undecided cases), at the
// accuracy's distance, and anywhere around.
std::vector<Point> Probes(const Polygon& polygon, double accuracy, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const Box box = polygon.GetBBox().GetExpanded(1.0);
  std::vector<Point> ret;
  const double steps[] = {0.0, accuracy * 0.5, accuracy, accuracy * 2.0, 1e-3, 0.3};
  const std::vector<Arc> edges = polygon.GetEdges();
  // Forty edges or so, spread over the contour.
  const size_t stride = edges.size() / 40 + 1;
  for (size_t k = 0; k < edges.size(); k += stride) {
    const Arc& e = edges[k];
    for (const Point& at : {e.GetStart(), e.GetMidPoint()}) {
      for (double d : steps) {
        ret.push_back(at + Vector(d, 0));
        ret.push_back(at + Vector(0, -d));
        ret.push_back(at + Vector(-d, d));
      }
    }
    // Level with the vertex, on either axis.
    ret.emplace_back(e.GetStart().m_X, box.GetMinY() + u(rng) * box.GetHeight());
    ret.emplace_back(box.GetMinX() + u(rng) * box.GetWidth(), e.GetStart().m_Y);
  }
  for (int i = 0; i < 100; ++i)
    ret.emplace_back(box.GetMinX() + u(rng) * box.GetWidth(), box.GetMinY() + u(rng) * box.GetHeight());
  return ret;
}

TEST(PolygonProbeIndex, AnswersExactlyAsThePolygon) {
  AssertRecorder rec;
  std::mt19937 rng(20261214);
  struct Case {
    int edges;
    double built, asked;  // the index's accuracy and the questions'
  };
  const Case cases[] = {{5, 1e-9, 1e-9}, {8, 1e-4, 1e-4},   {40, 1e-2, 1e-2}, {300, 1e-4, 1e-4},
                        {300, 1e-4, 0.0}, {300, 1e-6, 1e-3}, {300, 0.0, 0.0},  {600, 0.05, 0.05}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edges << " edges, built " << c.built << ", asked " << c.asked);
    const Polygon polygon = samples::StarArcPolygon(rng, Point(0, 0), 10.0, c.edges, 0.2, 0.15, 0.1);
    const std::vector<Arc> edges = polygon.GetEdges();
    const PolygonProbeIndex index(polygon, edges, GetArcBoxes_G(edges), c.built);
    const PolyArc& contour = polygon.GetPolyArc();
    const Unit asked(c.asked);
    int inside = 0, on = 0;
    for (const Point& p : Probes(polygon, c.asked, rng)) {
      SCOPED_TRACE(testing::Message() << p.m_X << ", " << p.m_Y);
      const bool on_contour = contour.IsPointOnContour(p, asked);
      EXPECT_EQ(index.IsPointOnContour(p, asked), on_contour);
      const OptionalValue_T<int> count = contour.GetQuadrantCount(p, asked);
      const OptionalValue_T<int> flat = index.GetQuadrantCount(p, asked);
      EXPECT_EQ(flat.m_Success, count.m_Success);
      if (count.m_Success) {
        EXPECT_EQ(flat.m_Value, count.m_Value);
      }
      // The polygon settles unclear points by random trials: both start
      // from the same seed.
      base::SetRandomSeed_G(99);
      const IntersectionType expected = polygon.GetRelationTo(p, asked);
      base::SetRandomSeed_G(99);
      EXPECT_EQ(index.GetRelationTo(p, asked), expected);
      if (!on_contour) {
        base::SetRandomSeed_G(99);
        EXPECT_EQ(index.GetRelationOffContour(p, asked), expected);
      }
      inside += expected == k_OtherInsideThis;
      on += expected == k_Intersecting;
    }
    // The probes reach every kind of answer.
    EXPECT_GT(inside, 0);
    EXPECT_GT(on, 0);
  }
}

TEST(PolygonProbeIndex, EdgesThatAreNotThePolygonsLeaveItToThePolygon) {
  const Polygon square(std::vector<Point>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
  const std::vector<Arc> edges = square.GetEdges();
  const std::vector<Arc> shifted = {edges[1], edges[2], edges[3], edges[0]};
  for (const PolygonProbeIndex& index :
       {PolygonProbeIndex(square, shifted, GetArcBoxes_G(shifted), 1e-6),
        PolygonProbeIndex(square, {edges[0]}, {edges[0].GetBBox()}, 1e-6)}) {
    EXPECT_EQ(index.GetRelationTo(Point(2, 2), 1e-6), k_OtherInsideThis);
    EXPECT_EQ(index.GetRelationTo(Point(4, 2), 1e-6), k_Intersecting);
    EXPECT_EQ(index.GetRelationTo(Point(5, 2), 1e-6), k_NoIntersection);
    EXPECT_EQ(index.GetQuadrantCount(Point(1, 1), 1e-6).m_Value, 4);
  }
}

// A polygon asked many point questions answers them through a probe of its
// own, built at the k-th question for that question's accuracy: every answer
// equals the one of a fresh copy of the contour (which has no probe yet),
// also for questions at other accuracies than the probe's.
TEST(PolygonProbeIndex, APolygonsOwnProbeAnswersAsTheContour) {
  AssertRecorder rec;
  std::mt19937 rng(20261215);
  struct Case {
    int edges;
    double first, later;  // the accuracy of the first questions, then of the rest
  };
  const Case cases[] = {{4, 1e-9, 1e-9}, {40, 1e-4, 1e-4}, {300, 1e-4, 0.0}, {300, 1e-6, 1e-3}, {300, 0.0, 1e-5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edges << " edges, first " << c.first << ", later " << c.later);
    const Polygon polygon = samples::StarArcPolygon(rng, Point(0, 0), 10.0, c.edges, 0.2, 0.15, 0.1);
    const std::vector<Arc> edges = polygon.GetEdges();
    // Never asked: a copy of the edges in a store of its own.
    auto fresh = [&] { return Polygon(PolyArc(k_Closed, edges), false); };
    for (int i = 0; i < AvlPolyArcImplementation::k_ProbeAfterQuestions; ++i)
      polygon.IsPointInside(Point(0, 0), Unit(c.first));
    ASSERT_NE(polygon.GetPolyArc().GetImplementation()->GetPointProbe(Unit(c.first)), nullptr);
    EXPECT_EQ(fresh().GetPolyArc().GetImplementation()->GetPointProbe(Unit(c.first)), nullptr);
    int inside = 0, on = 0;
    for (const Point& p : Probes(polygon, c.later, rng)) {
      SCOPED_TRACE(testing::Message() << p.m_X << ", " << p.m_Y);
      const Unit asked(c.later);
      base::SetRandomSeed_G(7);
      const IntersectionType expected = fresh().GetRelationTo(p, asked);
      base::SetRandomSeed_G(7);
      EXPECT_EQ(polygon.GetRelationTo(p, asked), expected);
      base::SetRandomSeed_G(7);
      const bool expected_inside = fresh().IsPointInside(p, asked);
      base::SetRandomSeed_G(7);
      EXPECT_EQ(polygon.IsPointInside(p, asked), expected_inside);
      inside += expected == k_OtherInsideThis;
      on += expected == k_Intersecting;
    }
    EXPECT_GT(inside, 0);
    EXPECT_GT(on, 0);
  }
}

// Open contours and empty ones get no probe; a copy of a store starts
// without one.
// The questions the flat search settles never build the polygon's own edge
// tree (for its box) or its own probe: for a large contour, built for every
// Boolean, those would cost more than the questions. Each answer is still a
// fresh polygon's (one with no tree, index or probe of its own yet).
TEST(PolygonProbeIndex, SettledQuestionsLeaveThePolygonsOwnIndexesUnbuilt) {
  std::mt19937 rng(20261216);
  const Polygon polygon = samples::StarArcPolygon(rng, Point(0, 0), 10.0, 400, 0.2, 0.15, 0.1);
  const std::vector<Arc> edges = polygon.GetEdges();
  const PolygonProbeIndex index(polygon, edges, GetArcBoxes_G(edges), 1e-4);
  const AvlPolyArcImplementation& store = *polygon.GetPolyArc().GetImplementation();
  ASSERT_FALSE(store.IsTreeBuilt());
  const Box box = Polygon(edges, false).GetBBox();
  EXPECT_TRUE(index.IsInGrownBox(Point(box.GetMaxX() + 0.5e-4, box.GetMaxY()), 1e-4));
  EXPECT_FALSE(index.IsInGrownBox(Point(box.GetMaxX() + 2e-4, box.GetMaxY()), 1e-4));
  std::uniform_real_distribution<double> u(-12.0, 12.0);
  int inside = 0;
  for (int i = 0; i < 50; ++i) {
    const Point p(u(rng), u(rng));
    SCOPED_TRACE(testing::Message() << p.m_X << ", " << p.m_Y);
    const IntersectionType expected = Polygon(edges, false).GetRelationTo(p, 1e-4);
    EXPECT_EQ(index.GetRelationTo(p, 1e-4), expected);
    if (expected != k_Intersecting) {
      EXPECT_EQ(index.GetRelationOffContour(p, 1e-4), expected);
    }
    inside += expected == k_OtherInsideThis;
  }
  EXPECT_GT(inside, 0);
  EXPECT_FALSE(store.IsTreeBuilt());
  // Past the question count that builds a polygon's own probe.
  EXPECT_EQ(store.GetPointProbe(Unit(1e-4)), nullptr);
}

TEST(PolygonProbeIndex, OnlyClosedContoursAskedOftenGetAProbe) {
  const PolyArc open(k_Open, std::vector<Point>{{0, 0}, {1, 0}, {1, 1}});
  const PolyArc empty(k_Closed);
  for (int i = 0; i < 2 * AvlPolyArcImplementation::k_ProbeAfterQuestions; ++i) {
    EXPECT_EQ(open.GetImplementation()->GetPointProbe(Unit(1e-6)), nullptr);
    EXPECT_EQ(empty.GetImplementation()->GetPointProbe(Unit(1e-6)), nullptr);
  }
  const Polygon square(std::vector<Point>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
  for (int i = 0; i < AvlPolyArcImplementation::k_ProbeAfterQuestions; ++i)
    EXPECT_EQ(square.GetRelationTo(Point(2, 2), 1e-6), k_OtherInsideThis);
  const AvlPolyArcImplementation& store = *square.GetPolyArc().GetImplementation();
  ASSERT_NE(store.GetPointProbe(Unit(1e-6)), nullptr);
  // Built for 1e-6: serves smaller accuracies, not larger ones.
  EXPECT_NE(store.GetPointProbe(Unit(0.0)), nullptr);
  EXPECT_EQ(store.GetPointProbe(Unit(1e-3)), nullptr);
  EXPECT_EQ(square.GetRelationTo(Point(4, 2), 1e-3), k_Intersecting);
  const AvlPolyArcImplementation copy(store);
  EXPECT_EQ(copy.GetPointProbe(Unit(1e-6)), nullptr);
}

}  // namespace
}  // namespace geom
