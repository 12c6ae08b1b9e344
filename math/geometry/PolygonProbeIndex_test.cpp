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

}  // namespace
}  // namespace geom
