#include "math/geometry/PolyArcGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"

namespace geom {
namespace {

constexpr double kTol = 0.001;

PolyArc Open(std::vector<Point> v) { return PolyArc(k_Open, v); }

// The passes in the order the joining of cut contours runs them.
bool RunAll(std::vector<PolyArc>& pieces, double tol = kTol) {
  bool closed = false;
  PolyArcGraph graph(pieces, tol, true, closed);
  bool joined = graph.BuildNodes(true);
  joined = graph.CloseLoops() || joined;
  joined = graph.JoinChains() || joined;
  return joined || closed;
}

TEST(PolyArcGraph, NodePassJoinsPairsOfEndsThatMeet) {
  // Two pieces meeting at (1, 0): one open contour, the second slot emptied.
  std::vector<PolyArc> two{Open({Point(0, 0), Point(1, 0)}), Open({Point(1, 0.0004), Point(1, 1)})};
  bool closed = true;
  PolyArcGraph graph(two, kTol, true, closed);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(graph.BuildNodes(true));
  EXPECT_EQ(two[0].GetOpenClosed(), k_Open);
  EXPECT_EQ(two[0].GetFirstVertex(), Point(0, 0));
  EXPECT_EQ(two[0].GetLastVertex(), Point(1, 1));
  EXPECT_EQ(two[0].size(), 2);
  EXPECT_TRUE(two[1].empty());
  EXPECT_EQ(two[1].GetOpenClosed(), k_Open);

  // Three pieces of a triangle, some reversed: one closed contour.
  std::vector<PolyArc> tri{Open({Point(0, 0), Point(4, 0)}), Open({Point(0, 3), Point(4, 0)}),
                           Open({Point(0, 3), Point(0, 0)})};
  EXPECT_TRUE(RunAll(tri));
  EXPECT_EQ(tri[0].GetOpenClosed(), k_Closed);
  EXPECT_NEAR(std::fabs(tri[0].GetSignedArea().GetValue()), 6, 1e-12);
  EXPECT_TRUE(tri[1].empty());
  EXPECT_TRUE(tri[2].empty());
}

TEST(PolyArcGraph, GapsWithinTheToleranceCloseAndWiderOnesStayOpen) {
  // Ends 0.0005 apart: closed by the constructor, which says so.
  std::vector<PolyArc> near{Open({Point(0, 0), Point(1, 0), Point(1, 1), Point(0.0005, 0)})};
  bool closed = false;
  {
    PolyArcGraph graph(near, kTol, true, closed);
    EXPECT_TRUE(graph.GetEdges().empty());
  }
  EXPECT_TRUE(closed);
  EXPECT_EQ(near[0].GetOpenClosed(), k_Closed);
  EXPECT_EQ(near[0].GetLastVertex(), Point(0, 0));

  // An end 0.002 from another's start, and a point-sized contour: untouched.
  const std::vector<PolyArc> before{Open({Point(0, 0), Point(1, 0)}), Open({Point(1.002, 0), Point(2, 1)}),
                                    Open({Point(5, 5), Point(5.0002, 5)})};
  std::vector<PolyArc> far = before;
  EXPECT_FALSE(RunAll(far));
  for (size_t i = 0; i < far.size(); ++i) EXPECT_EQ(far[i], before[i]) << i;
}

TEST(PolyArcGraph, LoopPassClosesThroughJunctions) {
  // A square cut into a side and the rest, with a spur at both cuts: no pair
  // of ends meets alone, so only the loop search closes it.
  const std::vector<PolyArc> before{Open({Point(0, 0), Point(1, 0)}),
                                    Open({Point(1, 0), Point(1, 1), Point(0, 1), Point(0, 0)}),
                                    Open({Point(0, 0), Point(-1, 0)}), Open({Point(1, 0), Point(2, 0)})};
  std::vector<PolyArc> pieces = before;
  bool closed = false;
  PolyArcGraph graph(pieces, kTol, true, closed);
  EXPECT_FALSE(graph.BuildNodes(true));
  EXPECT_TRUE(graph.CloseLoops());
  EXPECT_FALSE(graph.JoinChains());  // the spurs meet only the closed square
  EXPECT_EQ(pieces[0].GetOpenClosed(), k_Closed);
  EXPECT_NEAR(pieces[0].GetSignedArea().GetValue(), 1, 1e-12);
  EXPECT_TRUE(pieces[1].empty());
  EXPECT_EQ(pieces[2], before[2]);
  EXPECT_EQ(pieces[3], before[3]);
}

TEST(PolyArcGraph, ChainPassAtFourEndsTakesTheSmallestTurnFirst) {
  // Four starts at the origin, leaving at 0, 200, 100 and 300 degrees.
  auto leg = [](double deg) {
    const Angle a(k_Degrees, deg);
    return Open({Point(0, 0), Point(a.GetCos(), a.GetSin())});
  };
  std::vector<PolyArc> pieces{leg(0), leg(200), leg(100), leg(300)};
  const std::vector<PolyArc> before = pieces;
  bool closed = false;
  PolyArcGraph graph(pieces, kTol, true, closed);
  EXPECT_FALSE(graph.BuildNodes(true));
  EXPECT_FALSE(graph.CloseLoops());
  EXPECT_TRUE(graph.JoinChains());
  // The first with the one at 100 degrees (reversed in front of it), then the
  // remaining two.
  EXPECT_EQ(pieces[0], before[2].GetReversed().Append(before[0]));
  EXPECT_TRUE(pieces[2].empty());
  EXPECT_EQ(pieces[1], before[3].GetReversed().Append(before[1]));
  EXPECT_TRUE(pieces[3].empty());
}

TEST(PolyArcGraph, RefusedJoinAtTwoEndsStillGetsANode) {
  // The first two pieces close into a loop while the nodes are built; the
  // loop's remaining end at (1, 0) then meets the third piece's start alone.
  // That join is refused (the loop is closed), and the point must get a node
  // rather than be asked about again and again.
  std::vector<PolyArc> pieces{Open({Point(0, 0), Point(1, 0)}), Open({Point(1, 0), Point(0, 1), Point(0, 0)}),
                              Open({Point(1, 0), Point(2, 0)})};
  const PolyArc spur = pieces[2];
  bool closed = false;
  PolyArcGraph graph(pieces, kTol, true, closed);
  EXPECT_TRUE(graph.BuildNodes(true));
  EXPECT_EQ(pieces[0].GetOpenClosed(), k_Closed);
  EXPECT_TRUE(pieces[1].empty());
  EXPECT_EQ(pieces[2], spur);
  const PolyArcGraphEdge& e2 = graph.GetEdges()[2];
  ASSERT_NE(e2.m_StartNode, nullptr);
  EXPECT_NE(e2.m_EndNode, nullptr);
  EXPECT_EQ(e2.m_StartNode->m_Location, Point(1, 0));
  EXPECT_EQ(e2.m_StartNode->m_Edges.size(), 2u);
  EXPECT_FALSE(graph.CloseLoops());
  EXPECT_FALSE(graph.JoinChains());
  EXPECT_EQ(pieces[2], spur);
}

TEST(PolyArcGraph, NearestEntriesKeepTiesAndDropFartherOnes) {
  // Ties are within a thousandth of the tolerance on squared distances.
  std::vector<PolyArc> pieces{Open({Point(0.4, 0), Point(10, 0)}), Open({Point(-0.4, 0), Point(-10, 0)}),
                              Open({Point(0, 0.9), Point(0, 10)})};
  bool closed = false;
  PolyArcGraph graph(pieces, 1.0, true, closed);
  std::vector<PolyArcGraphEntry*> found;
  ASSERT_TRUE(graph.FindNearestEntries(Point(0, 0), found));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NE(found[0]->m_Attrib, found[1]->m_Attrib);
  for (const PolyArcGraphEntry* e : found) EXPECT_DOUBLE_EQ(std::fabs(e->m_Geometry.m_X), 0.4);
  EXPECT_FALSE(graph.FindNearestEntries(Point(5, 5), found));
  EXPECT_TRUE(found.empty());
}

TEST(PolyArcGraph, LeavingDirectionPointsIntoTheContour) {
  const PolyArc quarter(k_Open, std::vector<Arc>{Arc(Segment(Point(1, 0), Point(0, 1)), k_CCW, Point(0, 0))});
  EXPECT_TRUE(PolyArcGraph::GetLeavingDirection(quarter, kTol, Point(1, 0)).IsEqualTo(Vector(0, 1), Unit(1e-12)));
  EXPECT_TRUE(PolyArcGraph::GetLeavingDirection(quarter, kTol, Point(0, 1)).IsEqualTo(Vector(1, 0), Unit(1e-12)));
  AssertRecorder rec;
  PolyArcGraph::GetLeavingDirection(quarter, kTol, Point(5, 5));
  EXPECT_TRUE(rec.Has("equals_start || p.IsEqualTo(polyarc.GetLastVertex(), tol)"));
}

TEST(PolyArcGraph, CutPolygonsComeBackWhole) {
  // Star-shaped polygons far apart, each cut into open pieces whose cut ends
  // are jittered within the tolerance, some reversed, all shuffled: joining
  // gives back one closed contour per polygon with its area.
  std::mt19937 rng(19);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<PolyArc> pieces;
    double want_area = 0;
    const int polygons = 3;
    for (int k = 0; k < polygons; ++k) {
      const int n = 5 + static_cast<int>(unit(rng) * 5);
      std::vector<Point> v;
      for (int i = 0; i < n; ++i) {
        const double r = 1 + unit(rng);
        const double t = 2 * k_Pi * i / n;
        v.emplace_back(10 * k + r * std::cos(t), r * std::sin(t));
      }
      want_area += std::fabs(PolyArc(k_Closed, v).GetSignedArea().GetValue());
      std::vector<int> cuts{0};
      for (int i = 1; i < n; ++i) {
        if (unit(rng) < 0.4) cuts.push_back(i);
      }
      if (cuts.size() < 2) cuts.push_back(n / 2);
      for (size_t c = 0; c < cuts.size(); ++c) {
        const int from = cuts[c];
        const int to = c + 1 < cuts.size() ? cuts[c + 1] : n;
        std::vector<Point> piece;
        for (int i = from; i <= to; ++i) piece.push_back(v[i % n]);
        piece.back() = piece.back() + Vector((unit(rng) - 0.5) * 4e-4, (unit(rng) - 0.5) * 4e-4);
        PolyArc pa(k_Open, piece);
        pieces.push_back(unit(rng) < 0.5 ? pa.GetReversed() : pa);
      }
    }
    std::shuffle(pieces.begin(), pieces.end(), rng);
    AssertRecorder rec;
    EXPECT_TRUE(RunAll(pieces));
    EXPECT_EQ(rec.Count(), 0u);
    int closed = 0;
    double area = 0;
    for (const PolyArc& pa : pieces) {
      if (pa.empty()) continue;
      EXPECT_EQ(pa.GetOpenClosed(), k_Closed);
      ++closed;
      area += std::fabs(pa.GetSignedArea().GetValue());
    }
    EXPECT_EQ(closed, polygons);
    EXPECT_NEAR(area, want_area, 0.01);
  }
}

}  // namespace
}  // namespace geom
