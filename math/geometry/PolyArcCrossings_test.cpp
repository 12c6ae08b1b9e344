#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/geometry/PolyArcIntersection.h"

namespace geom {
namespace {

const Unit kAcc = 1e-9;

PolyArc Contour(std::vector<Point> vertices, int mode = k_Closed) { return PolyArc(mode, vertices); }

PolyArc Square(double x, double y, double s) {
  return Contour({Point(x, y), Point(x + s, y), Point(x + s, y + s), Point(x, y + s)});
}

PolyArc FigureEight() { return Contour({Point(0, 0), Point(2, 2), Point(2, 0), Point(0, 2)}); }

// The pieces as (first vertex, last vertex, edge count), every piece open.
struct PieceShape {
  Point first, last;
  int edges;
};

void ExpectPieces(const std::vector<PolyArc>& pieces, const std::vector<PieceShape>& expected) {
  ASSERT_EQ(pieces.size(), expected.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pieces[i].GetOpenClosed(), k_Open);
    ASSERT_FALSE(pieces[i].empty());
    EXPECT_EQ(pieces[i].GetFirstVertex(), expected[i].first);
    EXPECT_EQ(pieces[i].GetLastVertex(), expected[i].last);
    EXPECT_EQ(pieces[i].size(), expected[i].edges);
  }
}

Unit TotalLength(const std::vector<PolyArc>& contours) {
  Unit len;
  for (const PolyArc& c : contours) len += c.GetLength();
  return len;
}

TEST(PolyArcCrossings, SplitPointMaps) {
  const PolyArc a = Square(0, 0, 2);
  const PolyArc b = Square(2, 0, 2);  // shares a's right side, run the other way
  const auto records = a.GetIntersections(b, kAcc);
  // Every common point is a corner of both squares: without end points
  // nothing is left to cut.
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    SplitPointMap first, second;
    MakeSplitPointMaps_G(records, false, first, second, keep);
    EXPECT_EQ(first.size(), keep ? 3u : 0u);
    EXPECT_EQ(second.size(), keep ? 3u : 0u);
  }
  // A crossing inside both edges is kept either way.
  const PolyArc c = Square(1, 1, 2);
  const auto crossing = a.GetIntersections(c, kAcc);
  SplitPointMap first, second;
  MakeSplitPointMaps_G(crossing, false, first, second, false);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 2u);
  for (const auto& [edge, points] : first) EXPECT_EQ(points, std::vector<Point>{edge.GetIndex() == 1 ? Point(2, 1) : Point(1, 2)});
  // One map for both edges of the records of a contour with itself.
  const PolyArc eight = FigureEight();
  SplitPointMap one, unused;
  MakeSplitPointMaps_G(eight.GetSelfIntersections(kAcc), true, one, unused, false);
  EXPECT_TRUE(unused.empty());
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one.begin()->first.GetIndex(), 0);
  EXPECT_EQ(one.rbegin()->first.GetIndex(), 2);
}

TEST(PolyArcCrossings, SplitIntoPieces) {
  const PolyArc sq = Square(0, 0, 2);
  PolyArc::EdgeIterator first = sq.GetEdgesBegin(0, k_BigBox);
  PolyArc::EdgeIterator third = first.GetNext().GetNext();
  struct Case {
    const char* name;
    SplitPointMap map;
    std::vector<PieceShape> pieces;
  };
  const Case cases[] = {
      {"no cut", {}, {}},
      {"inside the first and third sides",
       {{first, {Point(1, 0)}}, {third, {Point(1, 2)}}},
       {{Point(0, 0), Point(1, 0), 1}, {Point(1, 0), Point(1, 2), 3}, {Point(1, 2), Point(0, 0), 2}}},
      // A cut at an edge's start closes the run before it, even an empty one.
      {"at the first vertex", {{first, {Point(0, 0)}}}, {{Point(), Point(), 0}, {Point(0, 0), Point(0, 0), 4}}},
      {"at a corner", {{first, {Point(2, 0)}}}, {{Point(0, 0), Point(2, 0), 1}, {Point(2, 0), Point(0, 0), 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PolyArc> pieces;
    sq.SplitIntoPieces(c.map, pieces);
    if (c.pieces.empty()) {
      ASSERT_EQ(pieces.size(), 1u);
      EXPECT_EQ(pieces[0], sq);
      continue;
    }
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(pieces[i].GetOpenClosed(), k_Open);
      EXPECT_EQ(pieces[i].size(), c.pieces[i].edges);
      if (!pieces[i].empty()) {
        EXPECT_EQ(pieces[i].GetFirstVertex(), c.pieces[i].first);
        EXPECT_EQ(pieces[i].GetLastVertex(), c.pieces[i].last);
      }
    }
    EXPECT_EQ(TotalLength(pieces), sq.GetLength());
  }
}

TEST(PolyArcCrossings, SplitAtSelfCrossings) {
  std::vector<PolyArc> pieces;
  // Before the crossing, the loop between the two visits, after the second
  // visit: the first and last meet at the contour's start.
  EXPECT_TRUE(FigureEight().SplitAtSelfCrossings(kAcc, pieces));
  ExpectPieces(pieces, {{Point(0, 0), Point(1, 1), 1}, {Point(1, 1), Point(1, 1), 3}, {Point(1, 1), Point(0, 0), 2}});

  pieces.clear();
  const PolyArc sq = Square(0, 0, 1);
  EXPECT_FALSE(sq.SplitAtSelfCrossings(kAcc, pieces));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0], sq);
}

TEST(PolyArcCrossings, SplitTwoContours) {
  // The sides cross at (2, 1) and (1, 2), neither at a contour's start: the
  // stretch through each start stays cut in two.
  std::vector<PolyArc> out1, out2;
  EXPECT_TRUE(SplitPolyArcsMutually_G(Square(0, 0, 2), Square(1, 1, 2), kAcc, out1, out2));
  ExpectPieces(out1, {{Point(0, 0), Point(2, 1), 2}, {Point(2, 1), Point(1, 2), 2}, {Point(1, 2), Point(0, 0), 2}});
  ExpectPieces(out2, {{Point(1, 1), Point(2, 1), 1}, {Point(2, 1), Point(1, 2), 4}, {Point(1, 2), Point(1, 1), 1}});

  out1.clear();
  out2.clear();
  EXPECT_FALSE(SplitPolyArcsMutually_G(Square(0, 0, 1), Square(3, 0, 1), kAcc, out1, out2));
  EXPECT_EQ(out1, std::vector<PolyArc>{Square(0, 0, 1)});
  EXPECT_EQ(out2, std::vector<PolyArc>{Square(3, 0, 1)});
}

TEST(PolyArcCrossings, SplitLists) {
  const std::vector<PolyArc> left{Square(0, 0, 2), Square(10, 0, 2)};
  const std::vector<PolyArc> right{Square(1, 1, 2), Square(1, -1, 2)};
  std::vector<PolyArc> out1, out2;
  EXPECT_TRUE(SplitPolyArcListsMutually_G(left, right, kAcc, out1, out2));
  // The first square is cut by both right squares; the far one stays whole.
  EXPECT_GT(out1.size(), 3u);
  EXPECT_EQ(out1.back(), Square(10, 0, 2));
  // Pieces that meet a piece's end give empty pieces too; six are not.
  int non_empty = 0;
  for (const PolyArc& p : out2) non_empty += p.empty() ? 0 : 1;
  EXPECT_EQ(non_empty, 6);
  EXPECT_DOUBLE_EQ(TotalLength(out1).GetValue(), TotalLength(left).GetValue());
  EXPECT_DOUBLE_EQ(TotalLength(out2).GetValue(), TotalLength(right).GetValue());
  for (const PolyArc& p : out1) {
    if (p.GetOpenClosed() == k_Open) {
      EXPECT_FALSE(p.IsSelfIntersecting(kAcc));
    }
  }

  EXPECT_FALSE(SplitPolyArcListsMutually_G({}, right, kAcc, out1, out2));
  EXPECT_TRUE(out1.empty());
  EXPECT_EQ(out2, right);
}

TEST(PolyArcCrossings, SplitList) {
  std::vector<PolyArc> out;
  const std::vector<PolyArc> apart{Square(0, 0, 1), Square(3, 0, 1)};
  EXPECT_FALSE(SplitPolyArcList_G(apart, kAcc, out));
  EXPECT_EQ(out, apart);
  EXPECT_FALSE(SplitPolyArcList_G({}, kAcc, out));

  // A figure-eight, a square crossing another, and one far away: each cut
  // contour leaves an empty closed contour in its place, its pieces after.
  const std::vector<PolyArc> mixed{FigureEight().GetTranslated(Vector(20, 0)), Square(0, 0, 2), Square(1, 1, 2),
                                   Square(50, 50, 1)};
  EXPECT_TRUE(SplitPolyArcList_G(mixed, kAcc, out));
  ASSERT_EQ(out.size(), 4u + 3 + 3 + 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(out[i].empty());
    EXPECT_EQ(out[i].GetOpenClosed(), k_Closed);
  }
  EXPECT_EQ(out[3], mixed[3]);
  for (size_t i = 4; i < out.size(); ++i) EXPECT_EQ(out[i].GetOpenClosed(), k_Open);
  EXPECT_DOUBLE_EQ(TotalLength(out).GetValue(), TotalLength(mixed).GetValue());
  // In place: the output may be the input.
  std::vector<PolyArc> same = mixed;
  EXPECT_TRUE(SplitPolyArcList_G(same, kAcc, same));
  EXPECT_EQ(same.size(), out.size());
}

TEST(PolyArcCrossings, Join) {
  std::vector<PolyArc> out;
  EXPECT_FALSE(JoinPolyArcs_G({}, kAcc, out));

  const PolyArc almost = Contour({Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 0.0005)}, k_Open);
  const PolyArc lower = Contour({Point(0, 1), Point(0, 0), Point(2, 0), Point(2, 1)}, k_Open);
  auto upper = [](double gap) {
    return Contour({Point(2, 1 + gap), Point(2, 2), Point(0, 2), Point(0, 1 + gap)}, k_Open);
  };
  const PolyArc arc_almost_closed(k_Open, std::vector<Arc>{Arc(Circumference(Point(0, 0), 1), Azimuth(k_Degrees, 0),
                                                                Azimuth(k_Degrees, 359.99), k_CCW)});
  struct Case {
    const char* name;
    std::vector<PolyArc> input;
    Unit accuracy;
    bool changed;
    int closed, open;  // non-empty contours; closed < 0: not checked
    double area;       // of the closed ones, in magnitude; < 0: not checked
  };
  const Case cases[] = {
      // The ends touch within the accuracy, so the first edge is cut at the
      // touching point: the sliver before it is too short to join.
      {"ends within the accuracy", {almost}, 0.001, true, 1, 1, 0.5},
      {"ends apart", {almost}, 0.0001, false, 0, 1, 0},
      {"one arc nearly a circle", {arc_almost_closed}, 0.001, true, 1, 0, k_Pi},
      {"halves, gap 0.0005", {lower, upper(0.0005)}, 0.001, true, 1, 0, 4},
      {"halves, gap 0.002", {lower, upper(0.002)}, 0.001, false, 0, 2, 0},
      {"figure-eight", {FigureEight()}, kAcc, true, 2, 0, 2},
      // Loops over the six pieces, however the graph pairs them.
      {"squares crossing", {Square(0, 0, 2), Square(1, 1, 2)}, kAcc, true, -1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JoinPolyArcs_G(c.input, c.accuracy, out), c.changed);
    int closed = 0, open = 0;
    double area = 0;
    for (const PolyArc& p : out) {
      if (p.empty()) continue;
      if (p.GetOpenClosed() == k_Closed) {
        ++closed;
        area += std::fabs(p.GetSignedArea().GetValue());
      } else {
        ++open;
      }
    }
    if (c.closed >= 0) {
      EXPECT_EQ(closed, c.closed);
    }
    EXPECT_EQ(open, c.open);
    if (c.area >= 0) {
      EXPECT_NEAR(area, c.area, 0.01);
    }
    Unit in_length;
    for (const PolyArc& p : c.input) in_length += p.GetLength();
    EXPECT_NEAR(TotalLength(out).GetValue(), in_length.GetValue(), 0.01);
  }
}

}  // namespace
}  // namespace geom
