#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <random>

#include "containers/RangeAvlTree.h"
#include "host/plinth/Assert.h"
#include "math/geometry/ArcPolygonSamples.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Circumference.h"
#include "math/geometry/PolygonOffset.h"

namespace geom {
namespace {

// Straight edges through the points, closed back to the first.
std::vector<Arc> Closed(const std::vector<Point>& pts) {
  std::vector<Arc> arcs;
  for (size_t i = 0; i < pts.size(); ++i) arcs.emplace_back(pts[i], pts[(i + 1) % pts.size()]);
  return arcs;
}

// Straight edges through the points, open.
std::vector<Arc> Chain(const std::vector<Point>& pts) {
  std::vector<Arc> arcs;
  for (size_t i = 0; i + 1 < pts.size(); ++i) arcs.emplace_back(pts[i], pts[i + 1]);
  return arcs;
}

std::list<Arc> ToList(const std::vector<std::vector<Arc>>& parts) {
  std::list<Arc> list;
  for (const auto& part : parts) list.insert(list.end(), part.begin(), part.end());
  return list;
}

// Runs the re-link on the pieces with the crossing points; every stored loop
// must be a closed sequence.
std::vector<PolyArc> Relink(std::list<Arc> pieces, const std::vector<Point>& crossings, bool expect_ok = true) {
  const PointTree tree(crossings, false);
  std::vector<PolyArc> loops;
  const int count = static_cast<int>(pieces.size());
  EXPECT_EQ(Polygon::RemoveSelfIntersections(pieces, count, tree, 1e-9, loops), expect_ok);
  for (const PolyArc& loop : loops) EXPECT_TRUE(IsPolyArcSequence_G(loop.GetEdges(), k_Closed));
  return loops;
}

Arc CcwArc(const Point& c, double r, double a, double b) {
  return Arc(Circumference(c, r), Azimuth(k_Degrees, a), Azimuth(k_Degrees, b), k_CCW);
}

Polygon Square(double x0, double y0, double side) {
  return Polygon(std::vector<Point>{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}, true);
}

TEST(PolygonOffset, ArcCurvature) {
  struct Case {
    const char* name;
    Arc arc;
    double accuracy;
    double expected;
  } cases[] = {
      {"straight", Arc(Point(0, 0), Point(3, 4)), 0, 0},
      {"ccw radius 2", CcwArc(Point(0, 0), 2, 0, 90), 0, -0.5},
      {"cw radius 2", CcwArc(Point(0, 0), 2, 0, 90).GetReversed(), 0, 0.5},
      {"ccw full circle radius 1", Arc(Circumference(Point(0, 0), 1), k_Azimuth_0, k_CCW), 0, -1},
      {"smaller than the accuracy", CcwArc(Point(0, 0), 1e-3, 0, 90), 1e-2, 0},
      {"point", Arc(Point(1, 1)), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(GetArcCurvature_G(c.arc, c.accuracy), c.expected, 1e-12);
  }
}

TEST(PolygonOffset, ArcInCcwSector) {
  const Point o(0, 0);
  const Arc east(o, Point(1, 0)), north(o, Point(0, 1)), west(o, Point(-1, 0)), south(o, Point(0, -1));
  // Leaving east, bending left (curvature -1) or right (+1, and +2 sharper).
  // Rebuilt over a chord from exactly o.
  auto from_o = [&o](const Arc& a) { return Arc(Segment(o, a.GetEnd()), a.GetHeight()); };
  const Arc east_left = from_o(CcwArc(Point(0, 1), 1, 270, 300));
  const Arc east_right_cw = from_o(CcwArc(Point(0, -1), 1, 60, 90).GetReversed());
  const Arc east_sharp_right = from_o(CcwArc(Point(0, -0.5), 0.5, 60, 90).GetReversed());
  for (const Arc& a : {east_left, east_right_cw, east_sharp_right}) {
    ASSERT_TRUE(a.GetStart().IsEqualTo(o, 1e-12));
    ASSERT_TRUE(a.GetStartTangent().PointsSameWayAs(Vector(1, 0)));
  }
  struct Case {
    const char* name;
    Arc a1, a2, a3;
    bool expected;
  } cases[] = {
      {"north before west", east, north, west, true},
      {"west after north", east, west, north, false},
      {"south last", west, south, east, true},
      {"same direction: left bend is met first", east, east_left, east_right_cw, true},
      {"same direction: right bends, sharper first", east, east_sharp_right, east_right_cw, true},
      {"same direction: right before left is false", east, east_right_cw, east_left, false},
      {"a2 and a3 along one tangent", north, east_sharp_right, east_right_cw, true},
      {"a3 along a1, bending right", east, south, east_right_cw, true},
      {"a2 along a1, bending left", east, east_left, north, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsArcInCcwSector_G(c.a1, c.a2, c.a3, 1e-9), c.expected);
  }
}

TEST(PolygonOffset, StartTurnAngle) {
  const Azimuth down(k_Degrees, 270);
  EXPECT_NEAR(GetStartTurnAngle_G(Arc(Point(0, 0), Point(1, 0)), down).GetDegrees(), 90, 1e-12);
  EXPECT_NEAR(GetStartTurnAngle_G(Arc(Point(0, 0), Point(0, 1)), down).GetDegrees(), 180, 1e-12);
  EXPECT_NEAR(GetStartTurnAngle_G(Arc(Point(0, 0), Point(0, -1)), down).GetDegrees(), 0, 1e-12);
  AssertRecorder rec;
  GetStartTurnAngle_G(Arc(Point(1, 1)), down);
  EXPECT_TRUE(rec.Has("!arc.IsPoint(0, NULL)"));
}

TEST(PolygonOffset, SelectStartAndNextArc) {
  // A clockwise square: the start is its lowest-left corner, leaving east.
  std::vector<Arc> set = ReversePolyArcSequence_G(Closed({{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
  const Arc start = SelectStartArc_G(set);
  EXPECT_EQ(start, Arc(Point(0, 0), Point(2, 0)));
  EXPECT_EQ(set.size(), 3u);
  // At (2, 0), looking back west: the only arc there is taken reversed.
  const OptionalValue_T<Arc> next = SelectNextArc_G(Point(2, 0), k_Azimuth_180, set);
  ASSERT_TRUE(next.m_Success);
  EXPECT_EQ(next.m_Value, Arc(Point(2, 0), Point(2, 2)));
  EXPECT_FALSE(SelectNextArc_G(Point(5, 5), k_Azimuth_0, set).m_Success);
  EXPECT_EQ(set.size(), 2u);
  // A full circle is tried both ways round: counter-clockwise leaves east.
  std::vector<Arc> circle{Arc(Circumference(Point(0, 1), 1), k_Azimuth_270, k_CW)};
  const Arc c = SelectStartArc_G(circle);
  EXPECT_TRUE(c.IsCCW());
  EXPECT_TRUE(circle.empty());
}

TEST(PolygonOffset, GoodContourOfSquareWithAntenna) {
  struct Case {
    const char* name;
    std::vector<Arc> sequence;
  } cases[] = {
      // A spike from the right side into the square and back.
      {"inward antenna", Closed({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {4, 2}, {4, 4}, {0, 4}})},
      {"clockwise with inward antenna",
       ReversePolyArcSequence_G(Closed({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {4, 2}, {4, 4}, {0, 4}}))},
      {"started elsewhere", Closed({{4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 2}, {1, 2}, {4, 2}})},
  };
  const std::vector<Arc> expected = Closed({{0, 0}, {4, 0}, {4, 2}, {4, 4}, {0, 4}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Arc> got = MakeGoodPolygonContour_G(c.sequence, 1e-9);
    EXPECT_EQ(got, expected);
  }
}

TEST(PolygonOffset, GoodContourOfFigureEightIsOneLobe) {
  // The walk takes the sharpest right turn at the crossing and so stays on
  // the outer boundary; it ends where it cannot go on.
  const std::vector<Arc> eight = Closed({{0, 0}, {2, 2}, {2, 0}, {0, 2}});
  const std::vector<Arc> got = MakeGoodPolygonContour_G(eight, 1e-9);
  ASSERT_TRUE(IsPolyArcSequence_G(got, k_Closed));
  EXPECT_EQ(got.front().GetStart(), Point(0, 0));
  // Both lobes counter-clockwise: the outline of the union, touching itself.
  EXPECT_DOUBLE_EQ(PolyArc(k_Closed, got).GetSignedArea().GetValue(), 2.0);
}

TEST(PolygonOffset, FigureEightGivesTwoLoopsOneClockwise) {
  // (0,0)-(2,2) crosses (2,0)-(0,2) at (1,1); the pieces in contour order.
  const std::list<Arc> pieces = ToList({Chain({{0, 0}, {1, 1}, {2, 2}, {2, 0}, {1, 1}, {0, 2}, {0, 0}})});
  const std::vector<PolyArc> loops = Relink(pieces, {Point(1, 1)});
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_EQ(loops[0].GetVertices(), (std::vector<Point>{{0, 0}, {1, 1}, {0, 2}}));
  EXPECT_DOUBLE_EQ(loops[0].GetSignedArea().GetValue(), 1.0);
  EXPECT_DOUBLE_EQ(loops[1].GetSignedArea().GetValue(), -1.0);
  // The clockwise loop becomes a hole; no outline takes it.
  std::vector<Polygon> outlines, holes;
  SplitLoopsByOrientation_G(loops, 1e-9, outlines, holes);
  ASSERT_EQ(outlines.size(), 1u);
  ASSERT_EQ(holes.size(), 1u);
  EXPECT_DOUBLE_EQ(holes[0].GetArea().GetValue(), 1.0);
}

TEST(PolygonOffset, PathsThatOnlyTouchKeepTheirOwnSuccessor) {
  // Two rectangles traced as one contour through (0,0): the first pass turns
  // right there, the second turns left inside the first's corner, so the
  // passes only touch. The loop keeps its own successor at (0,0) and turns
  // at the real crossing (-1,0): the outline of the union, plus the part
  // covered twice.
  const std::list<Arc> pieces = ToList({Chain({{2, 0}, {0, 0}, {0, 2}, {-1, 2}, {-1, 0}, {-1, -2}, {0, -2},
                                              {0, 0}, {-1, 0}, {-2, 0}, {-2, -3}, {2, -3}, {2, 0}})});
  const std::vector<PolyArc> loops = Relink(pieces, {Point(0, 0), Point(-1, 0)});
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_EQ(loops[0].GetVertices(),
            (std::vector<Point>{{2, 0}, {0, 0}, {0, 2}, {-1, 2}, {-1, 0}, {-2, 0}, {-2, -3}, {2, -3}}));
  EXPECT_DOUBLE_EQ(loops[0].GetSignedArea().GetValue(), 14.0);
  EXPECT_DOUBLE_EQ(loops[1].GetSignedArea().GetValue(), 2.0);
  // The doubly covered square lies in the union outline and is dropped.
  std::vector<Polygon> outlines, holes;
  SplitLoopsByOrientation_G(loops, 1e-9, outlines, holes);
  std::vector<PolygonWithHoles> out;
  MakeOuterPolygons_G(outlines, 1e-9, false, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_DOUBLE_EQ(out[0].GetOutline().GetArea().GetValue(), 14.0);
}

TEST(PolygonOffset, OverlappingPathsAreDecidedWhereTheyDiverge) {
  // Two passes arrive at D = (0,0) from (-2, 1) and (-2,-1), both run along
  // D -> E = (1,0), and leave E towards (3, 1) and (3,-1). At E alone the two
  // arriving edges are the same; only at D can crossing be told from
  // touching.
  const Point a(-2, 1), b(-2, -1), d(0, 0), e(1, 0), up(3, 1), down(3, -1);
  struct Case {
    const char* name;
    std::list<Arc> pieces;
    std::vector<Point> crossings;
    Arc third_edge;  // of the first loop
  } cases[] = {
      // a -> D -> E -> down crosses b -> D -> E -> up: the loop turns at E.
      {"crossing",
       ToList({Chain({a, d, e, down, {3, -3}, {-2, -3}, b}), Chain({b, d, e, up, {3, 3}, {-2, 3}, a})}),
       {d, e},
       Arc(e, up)},
      // a -> D -> E -> up only touches b -> D -> E -> down: it goes on. The
      // far sides cross once, at (4,1).
      {"touching",
       ToList({Chain({a, d, e, up, {4, 1}, {5, 1}, {5, -4}, {-2, -4}, b}),
               Chain({b, d, e, down, {4, -1}, {4, 1}, {4, 3}, {-2, 3}, a})}),
       {d, e, Point(4, 1)},
       Arc(e, up)},
  };
  // In both cases the first loop leaves E upwards: when crossing, along the
  // other pass; when touching, along its own.
  const size_t first_loop_size[] = {6, 7};
  for (size_t i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::vector<PolyArc> loops = Relink(c.pieces, c.crossings);
    ASSERT_EQ(loops.size(), 2u);
    const std::vector<Arc> edges = loops[0].GetEdges();
    ASSERT_EQ(edges.size(), first_loop_size[i]);
    EXPECT_EQ(edges[2], c.third_edge);
    EXPECT_EQ(edges[0], Arc(a, d));
  }
}

TEST(PolygonOffset, RelinkFailuresReportAndStop) {
  struct Case {
    const char* name;
    std::list<Arc> pieces;
  } cases[] = {
      // Nothing starts where the first piece ends.
      {"no follower", ToList({{Arc(Point(0, 0), Point(1, 0)), Arc(Point(2, 0), Point(0, 0))}})},
      // The chain runs out before it is back at its start.
      {"never closes", ToList({Chain({{0, 0}, {1, 0}, {1, 1}})})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder rec;
    Relink(c.pieces, {}, false);
    EXPECT_TRUE(rec.Has("!\"Failed to re-link in Polygon::RemoveSelfIntersections\""));
  }
}

TEST(PolygonOffset, RelinkOfAnyPiecesEnds) {
  // Random straight pieces between a few grid points, in random order, with
  // random crossing points: the re-link always returns, and what it stores
  // is closed.
  std::mt19937 rng(19);
  std::uniform_int_distribution<int> coord(0, 3), count(1, 12);
  IgnoreAllAsserts_G(true);
  for (int trial = 0; trial < 300; ++trial) {
    std::list<Arc> pieces;
    std::vector<Point> crossings;
    const int n = count(rng);
    Point p(coord(rng), coord(rng));
    for (int i = 0; i < n; ++i) {
      const Point q(coord(rng), coord(rng));
      pieces.emplace_back(p, q);
      if (rng() % 3 == 0) crossings.push_back(q);
      p = rng() % 4 == 0 ? Point(coord(rng), coord(rng)) : q;
    }
    std::vector<PolyArc> loops;
    const PointTree tree(crossings, false);
    Polygon::RemoveSelfIntersections(pieces, n, tree, 1e-9, loops);
    for (const PolyArc& loop : loops) EXPECT_TRUE(IsPolyArcSequence_G(loop.GetEdges(), k_Closed));
  }
  IgnoreAllAsserts_G(false);
}

TEST(PolygonOffset, LoopsNearAccuracySquared) {
  const double acc = 0.5;  // accuracy^2 = 0.25, exactly representable
  struct Case {
    const char* name;
    double side;
    size_t outlines;
  } cases[] = {
      {"below accuracy^2", 0.49, 0},
      {"exactly accuracy^2", 0.5, 1},
      {"above", 0.51, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PolyArc loop(k_Closed, std::vector<Point>{{0, 0}, {c.side, 0}, {c.side, c.side}, {0, c.side}});
    std::vector<Polygon> outlines, holes;
    SplitLoopsByOrientation_G({loop, loop.GetReversed()}, Unit(acc), outlines, holes);
    EXPECT_EQ(outlines.size(), c.outlines);
    EXPECT_EQ(holes.size(), c.outlines);
    for (const Polygon& h : holes) EXPECT_GT(h.GetPolyArc().GetSignedArea(), k_Area_0);
  }
}

TEST(PolygonOffset, OuterPolygons) {
  const Polygon big(std::vector<Point>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  const Polygon inner(std::vector<Point>{{2, 2}, {4, 2}, {4, 4}, {2, 4}}, true);
  const Polygon apart(std::vector<Point>{{20, 0}, {21, 0}, {21, 1}, {20, 1}}, true);
  // A thin diagonal sliver: a box of area 100, a polygon area of 10.
  const Polygon sliver(std::vector<Point>{{0, 0}, {1, 0}, {10, 10}, {9, 10}}, true);
  // Area 16: more than the sliver, far less than the sliver's box.
  const Polygon square4(std::vector<Point>{{30, 0}, {34, 0}, {34, 4}, {30, 4}}, true);
  struct Case {
    const char* name;
    std::vector<Polygon> outlines;
    bool largest_only;
    std::vector<Polygon> expected;
  } cases[] = {
      {"none", {}, false, {}},
      {"one", {inner}, true, {inner}},
      {"nested outline dropped", {inner, big, apart}, false, {big, apart}},
      {"largest", {apart, big, inner}, true, {big}},
      {"ties keep the first", {inner, inner.GetTranslated(Vector(10, 0))}, true, {inner}},
      // The first outline's own area is the value to beat, not its box's.
      {"larger than the first's area, smaller than its box", {sliver, square4}, true, {square4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PolygonWithHoles> out;
    MakeOuterPolygons_G(c.outlines, 1e-9, c.largest_only, out);
    ASSERT_EQ(out.size(), c.expected.size());
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].GetOutline(), c.expected[i]);
      EXPECT_TRUE(out[i].GetHoles().empty());
    }
  }
}

TEST(PolygonOffset, AttachHoles) {
  const std::vector<PolygonWithHoles> outlines{PolygonWithHoles(Square(0, 0, 10), PolygonCollection()),
                                               PolygonWithHoles(Square(20, 0, 10), PolygonCollection())};
  struct Case {
    const char* name;
    Polygon hole;
    int taker;  // -1: dropped
  } cases[] = {
      {"in the first", Square(2, 2, 2), 0},
      {"in the second", Square(22, 2, 2), 1},
      {"in none", Square(12, 2, 2), -1},
      {"crossing an outline", Square(9, 2, 2), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PolygonWithHoles> polygons = outlines;
    AttachHoles_G(polygons, {c.hole}, 1e-9);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(polygons[i].GetHoles().size(), i == c.taker ? 1u : 0u);
  }
  // A hole inside a hole's region is not inside the polygon.
  std::vector<PolygonWithHoles> ring = outlines;
  ring[0].AddHole(Square(1, 1, 8));
  AttachHoles_G(ring, {Square(4, 4, 1)}, 1e-9);
  EXPECT_EQ(ring[0].GetHoles().size(), 1u);
}

double RegionArea(const PolygonWithHoles& p) {
  double a = p.GetOutline().GetArea().GetValue();
  for (const Polygon& h : p.GetHoles().GetPolygons()) a -= h.GetArea().GetValue();
  return a;
}

double RegionArea(const PolygonWithHolesCollection& c) {
  double a = 0;
  for (size_t i = 0; i < c.size(); ++i) a += RegionArea(c[i]);
  return a;
}

// What two round corners of radius 1, one unit apart, leave uncovered of
// the unit square beside them: 1 - sqrt(3)/4 - pi/6.
const double k_Notch = 1 - std::sqrt(3.0) / 4 - k_Pi / 6;

// A square ring [0,10]^2 around [2,8]^2 cut through on the right between
// y = 4.5 and 5.5: a C whose gap is 1 wide.
Polygon RingWithGap() {
  return Polygon(std::vector<Point>{{0, 0}, {10, 0}, {10, 4.5}, {8, 4.5}, {8, 2}, {2, 2}, {2, 8}, {8, 8}, {8, 5.5},
                                    {10, 5.5}, {10, 10}, {0, 10}},
                 true);
}

TEST(PolygonOffset, OffsetOutward) {
  const double acc = 1e-9;
  const Polygon square = Square(0, 0, 2);
  // by 0 and the empty polygon: unchanged.
  EXPECT_EQ(square.OffsetOutward(0, acc, true, false, 0, 0).GetOutline(), square);
  EXPECT_TRUE(Polygon().OffsetOutward(1, acc, true, false, 0, 0).empty());
  // A negative or not-a-number distance is reported; nothing moves.
  for (const double bad : {-1.0, std::nan("")}) {
    AssertRecorder rec;
    EXPECT_EQ(square.OffsetOutward(bad, acc, true, false, 0, 0).GetOutline(), square);
    const PolygonWithHolesCollection inward = square.OffsetInward(bad, acc, true, 0, 0);
    ASSERT_EQ(inward.size(), 1u);
    EXPECT_EQ(inward[0].GetOutline(), square);
    EXPECT_EQ(rec.Count(), 2u);
    EXPECT_TRUE(rec.Has("by >= 0 && accuracy >= 0"));
  }
  // A point grows into the disc of radius by.
  const Polygon point(std::vector<Point>{{3, 4}}, false);
  const PolygonWithHoles disc = point.OffsetOutward(2, acc, true, false, 0, 0);
  EXPECT_EQ(disc.GetOutline(), Polygon(Circle(Point(3, 4), 2)));
  // Round corners: side 2 grown by 1 has area 4 + 8 + pi, with or without
  // the clean-up.
  for (const bool valid : {true, false}) {
    SCOPED_TRACE(valid);
    const PolygonWithHoles grown = square.OffsetOutward(1, acc, valid, false, 0, 0);
    EXPECT_NEAR(grown.GetOutline().GetArea().GetValue(), 12 + k_Pi, 1e-9);
    EXPECT_TRUE(grown.GetHoles().empty());
  }
}

TEST(PolygonOffset, OffsetOutwardClosesAGapIntoAHole) {
  // Grown by 1 the gap of the C closes; what is left of its inside is a hole
  // of [3,7]^2 with a notch where the gap's inner corners round off. The
  // outer corners of the gap leave a notch in the outline.
  const Polygon c = RingWithGap();
  const PolygonWithHoles grown = c.OffsetOutward(1, 1e-9, true, false, 0, 0);
  EXPECT_NEAR(grown.GetOutline().GetArea().GetValue(), 140 + k_Pi - k_Notch, 1e-9);
  ASSERT_EQ(grown.GetHoles().size(), 1u);
  EXPECT_NEAR(grown.GetHoles()[0].GetArea().GetValue(), 16 + k_Notch, 1e-9);
  EXPECT_TRUE(grown.GetOutline().IsGood(1e-9));
  // With the no-holes flag the hole is left out.
  EXPECT_TRUE(c.OffsetOutward(1, 1e-9, true, true, 0, 0).GetHoles().empty());
}

// The square ring of RingWithGap with a gap only 2 g high, grown almost far
// enough to fill its inside: a hole ten accuracies high is left between the
// left side and where the discs round the gap's corners reach, some fifteen
// accuracies long. Every point of it lies beyond the discs round the
// contour: a true hole of the round offset, however small.
TEST(PolygonOffset, ASmallHoleOfARoundOffsetIsKept) {
  const double acc = 1e-6, width = 10 * acc, d = (6 - width) / 2, g = 0.0055;
  const Polygon c(std::vector<Point>{{0, 0},
                                     {10, 0},
                                     {10, 5 - g},
                                     {8, 5 - g},
                                     {8, 2},
                                     {2, 2},
                                     {2, 8},
                                     {8, 8},
                                     {8, 5 + g},
                                     {10, 5 + g},
                                     {10, 10},
                                     {0, 10}},
                  true);
  const PolygonWithHoles grown = c.OffsetOutward(d, acc, true, false, 0, 0);
  ASSERT_EQ(grown.GetHoles().size(), 1u);
  // The box from the left side (x = 2 + d) to where the corners' discs
  // reach on the middle line (x = 8 - sqrt(d^2 - g^2)), less slivers.
  const double box = width * (6 - d - std::sqrt(d * d - g * g));
  EXPECT_GT(box, 1.3 * width * width);
  EXPECT_NEAR(grown.GetHoles()[0].GetArea().GetValue(), box, 0.01 * box);
}

TEST(PolygonOffset, OffsetInward) {
  const double acc = 1e-9;
  const Polygon square = Square(0, 0, 4);
  struct Case {
    const char* name;
    Polygon polygon;
    double by;
    size_t count;
    double area;
  } cases[] = {
      {"by 0", square, 0, 1, 16},
      {"empty", Polygon(), 1, 0, 0},
      {"shrunk", square, 1, 1, 4},
      // Past half the size the offset runs inside out: a clockwise loop
      // that is dropped.
      {"past half the size", square, 3, 0, 0},
      {"past the size", square, 4.5, 0, 0},
      // A circle is one edge with no chord; shrunk within its radius it is
      // the smaller circle, with every point beyond the distance.
      {"circle within its radius", Polygon(Circle(Point(8, 1), 1.5)), 0.5, 1, k_Pi},
      // Every edge of a circle vanishes past its radius: nothing is left.
      {"circle past its radius", Polygon(Circle(Point(0, 0), 1)), 1.2, 0, 0},
      // A dumbbell falls apart where its bridge is narrower than twice by;
      // each half keeps a notch's worth where the bridge left it.
      {"dumbbell",
       Polygon(std::vector<Point>{{0, 0},
                                  {4, 0},
                                  {4, 1.5},
                                  {6, 1.5},
                                  {6, 0},
                                  {10, 0},
                                  {10, 4},
                                  {6, 4},
                                  {6, 2.5},
                                  {4, 2.5},
                                  {4, 4},
                                  {0, 4}},
               true),
       1, 2, 8 + 2 * k_Notch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PolygonWithHolesCollection got = c.polygon.OffsetInward(c.by, acc, true, 0, 0);
    ASSERT_EQ(got.size(), c.count);
    EXPECT_NEAR(RegionArea(got), c.area, 1e-9);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i].GetOutline().IsGood(acc));
  }
  // Without the clean-up the offset contour is returned as it is, oriented.
  const PolygonWithHolesCollection raw = square.OffsetInward(1, acc, false, 0, 0);
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_NEAR(raw[0].GetOutline().GetArea().GetValue(), 4, 1e-9);
}

// Area plus perimeter times d plus pi d^2: the round offset of a convex
// polygon by d.
double A_Plus_P_d_Plus_pi_d2(const Polygon& p, double d) {
  return p.GetArea().GetValue() + p.GetPolyArc().GetLength().GetValue() * d + k_Pi * d * d;
}

// A ring of radii 1 and 0.6 around c with a slit of half-width 0.05 on +x.
Polygon SlitRing(const Point& c) {
  const double ao = std::asin(0.05 / 1.0) * 180 / k_Pi, ai = std::asin(0.05 / 0.6) * 180 / k_Pi;
  const Arc outer(Circumference(c, 1.0), Azimuth(k_Degrees, ao), Azimuth(k_Degrees, 360 - ao), k_CCW);
  const Arc inner(Circumference(c, 0.6), Azimuth(k_Degrees, 360 - ai), Azimuth(k_Degrees, ai), k_CW);
  return Polygon(std::vector<Arc>{outer, Arc(outer.GetEnd(), inner.GetStart()), inner, Arc(inner.GetEnd(), outer.GetStart())},
                 true);
}

TEST(PolygonOffset, InwardPastHalfARingsWidthLeavesNothing) {
  // Shrunk by more than half its width (0.2) the ring's offset runs inside
  // out: its loops wind round nothing, so nothing is left. Just short of it
  // a thin ring of width 0.4 - 2 by remains.
  for (const Point& c : {Point(0, 0), Point(1000, 1000)}) {
    const Polygon ring = SlitRing(c);
    const PolygonWithHoles shape(ring, PolygonCollection());
    for (const double by : {0.21, 0.25, 0.28}) {
      SCOPED_TRACE(testing::Message() << "at (" << c.m_X << ", " << c.m_Y << ") by " << by);
      bool ok = false;
      EXPECT_NEAR(RegionArea(ring.OffsetInward(by, 1e-9, true, 0, 0, &ok)), 0, 1e-9);
      EXPECT_TRUE(ok);
      EXPECT_NEAR(RegionArea(shape.OffsetInward(by, 1e-9, 0, 0, &ok)), 0, 1e-9);
      EXPECT_TRUE(ok);
    }
    // By 0.15: what is left lies between radii 0.75 and 0.85, less the
    // slit grown to half-width 0.2 with rounded ends.
    const double left = RegionArea(ring.OffsetInward(0.15, 1e-9, true, 0, 0));
    EXPECT_GT(left, 0.8 * k_Pi * (0.85 * 0.85 - 0.75 * 0.75));
    EXPECT_LT(left, k_Pi * (0.85 * 0.85 - 0.75 * 0.75));
  }
}

TEST(PolygonOffset, RoundOffsetAtANearStraightInnerCornerTakesNoWholeCircle) {
  // An edge 7.3e-9 long turns 0.045 rad to the right before the long edge:
  // the offset pieces of the two do not meet, and a tangent bridge between
  // them would run once round the corner (area pi d^2 too large).
  const double d = 0.574;
  for (const Vector shift : {Vector(0, 0), Vector(-3000, 700)}) {
    SCOPED_TRACE(shift.GetX());
    std::vector<Point> pts{{0.4695, 0}, {0.4695 + 7.3e-9, 3.3e-10}, {6.103, 0}, {5.634, 0.4695}, {3.756, 2.817}};
    for (Point& q : pts) q = q + shift;
    const Polygon p(pts, true);
    const double grown = A_Plus_P_d_Plus_pi_d2(p, d);
    bool ok = false;
    const PolygonWithHoles got = p.OffsetOutward(d, p.GetEpsilon(), true, false, 0, 0, &ok);
    EXPECT_TRUE(ok);
    // The corner is concave by 3.3e-10 only: the area of a convex shape's
    // round offset within a few 1e-5.
    EXPECT_NEAR(RegionArea(got), grown, 5e-5);
  }
}

TEST(PolygonOffset, OffsetsOfAPolygonWithHolesAtItsOwnEpsilon) {
  // The grown outline reaches beyond the shape: taking the shrunk hole
  // away from it runs at no finer accuracy than the operands' noise, so no
  // check fires. 10 x 10 with a 4 x 4 hole: by 1 the outline gains 40 + pi,
  // the hole shrinks to 2 x 2; inward the outline shrinks to 8 x 8 and the
  // hole grows to 32 + pi.
  for (const double at : {0.0, 1000.0, -3000.0}) {
    SCOPED_TRACE(at);
    const PolygonWithHoles shape(Square(at, at, 10), PolygonCollection(std::vector<Polygon>{Square(at + 3, at + 3, 4)}));
    const Unit eps = shape.GetEpsilon();
    bool ok = false;
    EXPECT_NEAR(RegionArea(shape.OffsetOutward(1, eps, 0, 0, &ok)), 140 + k_Pi - 4, 1e-9);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(RegionArea(shape.OffsetInward(1, eps, 0, 0, &ok)), 64 - 32 - k_Pi, 1e-9);
    EXPECT_TRUE(ok);
  }
}

// Round offsets against exact distances: a point lies in the round offset of
// p by d exactly when its distance to p (0 inside) is at most d, and in the
// inward one when it lies in p at least d from its contour. Points of an
// n x n grid over p's box grown by d that lie farther than `margin` from
// that boundary decide it.
void ExpectRoundOffsetRegion(const Polygon& p, double d, bool outward, const PolygonWithHolesCollection& got,
                             double margin, int n) {
  const Box box = p.GetBBox().GetExpanded(Unit(d));
  const double x0 = box.GetXRange().GetMin(), y0 = box.GetYRange().GetMin();
  const double w = box.GetXRange().GetLength(), h = box.GetYRange().GetLength();
  int wrong = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const Point q(x0 + w * (i + 0.5) / n, y0 + h * (j + 0.5) / n);
      const double to_contour = p.GetPolyArc().GetDistanceTo(q, Unit(2 * d + 1)).GetValue();
      if (std::fabs(to_contour - d) <= margin) continue;
      const bool inside = p.GetRelationTo(q, k_NullUnit) == k_OtherInsideThis;
      const bool sound = outward ? inside || to_contour < d : inside && to_contour > d;
      bool ours = false;
      for (const PolygonWithHoles& e : got) ours = ours || e.ClassifyPoint(q, k_NullUnit) == k_OtherInsideThis;
      if (ours != sound && ++wrong <= 3)
        ADD_FAILURE() << "(" << q.m_X << ", " << q.m_Y << ") is " << (ours ? "in" : "out of") << " the offset, "
                      << to_contour << " from the contour";
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A disc of radius 1 cut into 120 concave arcs of radius 0.04 round c.
Polygon ScallopedDisc(const Point& c) {
  std::vector<Point> v;
  for (int i = 0; i < 120; ++i) v.push_back(c + Vector(std::cos(2 * k_Pi * i / 120), std::sin(2 * k_Pi * i / 120)));
  std::vector<Arc> arcs;
  for (int i = 0; i < 120; ++i) arcs.emplace_back(Segment(v[i], v[(i + 1) % 120]), 0.04, k_CW, false);
  return Polygon(arcs, true);
}

TEST(PolygonOffset, AContourWhoseEveryEdgeIsConsumedGrows) {
  // Past 0.04 every scallop is consumed: the offset is the fans of their
  // normals and the discs round the vertices, not the disc itself (area
  // 3.098). Just short of it (0.039) nothing is consumed.
  for (const Point& c : {Point(0, 0), Point(1000, 1000)}) {
    const Polygon disc = ScallopedDisc(c);
    const Unit acc = c.m_X == 0 ? Unit(1e-9) : disc.GetEpsilon();
    for (const double d : {0.039, 0.041, 0.06, 0.1, 0.3}) {
      SCOPED_TRACE(testing::Message() << "at (" << c.m_X << ", " << c.m_Y << ") by " << d);
      bool ok = false;
      const PolygonWithHoles grown = disc.OffsetOutward(d, acc, true, false, 0, 0, &ok);
      EXPECT_TRUE(ok);
      ExpectRoundOffsetRegion(disc, d, true, PolygonWithHolesCollection(grown), 1e-6, 120);
    }
  }
}

TEST(PolygonOffset, AContourWhoseEveryEdgeIsConsumedShrinks) {
  // A flower of 120 convex petals of radius 0.04 round a unit circle: shrunk
  // past 0.04 every petal is consumed, and what lies beyond the discs round
  // the cusps is left (about a disc of radius 0.96 by 0.041), not nothing.
  // A bevel's triangles take less than the discs' sectors, a mitre's more.
  for (const Point& c : {Point(0, 0), Point(1000, 1000)}) {
    std::vector<Point> v;
    for (int i = 0; i < 120; ++i) v.push_back(c + Vector(std::cos(2 * k_Pi * i / 120), std::sin(2 * k_Pi * i / 120)));
    std::vector<Arc> petals;
    for (int i = 0; i < 120; ++i) petals.emplace_back(Segment(v[i], v[(i + 1) % 120]), 0.04, k_CCW, false);
    const Polygon flower(petals, true);
    const Unit acc = c.m_X == 0 ? Unit(1e-9) : flower.GetEpsilon();
    for (const double d : {0.041, 0.1, 0.3}) {
      SCOPED_TRACE(testing::Message() << "at (" << c.m_X << ", " << c.m_Y << ") by " << d);
      bool ok = false;
      const PolygonWithHolesCollection round = flower.OffsetInward(d, acc, true, 0, 0, &ok);
      EXPECT_TRUE(ok);
      ExpectRoundOffsetRegion(flower, d, false, round, 1e-6, 120);
      const double bevel = flower.OffsetInward(d, acc, true, 1, 0, &ok).GetArea().GetValue();
      EXPECT_TRUE(ok);
      const double mitre = flower.OffsetInward(d, acc, true, 2, -1.0, &ok).GetArea().GetValue();
      EXPECT_TRUE(ok);
      EXPECT_GT(bevel, round.GetArea().GetValue());
      EXPECT_GT(round.GetArea().GetValue(), mitre);
      EXPECT_GT(mitre, 0);
    }
    // A circle cut into four arcs has no corner: shrunk past its radius it
    // is used up.
    const Point q[] = {c + Vector(1, 0), c + Vector(0, 1), c + Vector(-1, 0), c + Vector(0, -1)};
    std::vector<Arc> quarters;
    for (int i = 0; i < 4; ++i) quarters.emplace_back(Segment(q[i], q[(i + 1) % 4]), 1.0, k_CCW, false);
    bool ok = false;
    EXPECT_TRUE(Polygon(quarters, true).OffsetInward(1.2, acc, true, 0, 0, &ok).empty());
    EXPECT_TRUE(ok);
  }
}

TEST(PolygonOffset, ARoundInwardOffsetKeepsNoLonePieceInsideTheDiscs) {
  // A crescent thinner than twice the distance everywhere: no point of it
  // lies farther than the distance from its contour, so nothing is left,
  // though the raw contour winds a lone sliver positively.
  const Point a(4.386474298591412e-07, 5.8215496633924265e-07), b(5.1853478809921951e-07, 4.0306508568204139e-07);
  for (const Vector shift : {Vector(0, 0), Vector(1, 1)}) {
    SCOPED_TRACE(shift.m_X);
    const Polygon crescent(std::vector<Arc>{Arc(Segment(a + shift, b + shift), 2.566144977079773e-08),
                                            Arc(Segment(b + shift, a + shift), -5.2697591196286603e-08)},
                           true);
    for (const double acc : {2.22e-13, crescent.GetEpsilon().GetValue()}) {
      bool ok = false;
      const PolygonWithHolesCollection shrunk = crescent.OffsetInward(1.5625e-07, acc, true, 0, 0, &ok);
      EXPECT_TRUE(ok);
      EXPECT_TRUE(shrunk.empty()) << RegionArea(shrunk);
    }
  }
}

TEST(PolygonOffset, AnOffsetThatIsNotBuiltIsFlagged) {
  // The input handed back in place of an offset is flagged; an offset that
  // comes back unflagged is a grown region.
  const Polygon triangle(std::vector<Point>{{0.31, 0.77}, {-0.3, -0.02}, {0.86, -0.35}}, true);
  const double area = triangle.GetArea().GetValue();
  for (const int joint : {0, 1, 2, 3}) {
    SCOPED_TRACE(joint);
    bool ok = false;
    const PolygonWithHoles grown = triangle.OffsetOutward(0.04, 1e-9, true, false, joint, 0.12, &ok);
    if (ok) {
      EXPECT_GT(RegionArea(grown), area + 0.04 * triangle.GetPolyArc().GetLength().GetValue() * 0.9);
    } else {
      EXPECT_EQ(grown.GetOutline(), triangle);
    }
    bool in_ok = false;
    const PolygonWithHolesCollection shrunk = triangle.OffsetInward(0.04, 1e-9, true, joint, 0.12, &in_ok);
    if (in_ok) {
      EXPECT_LT(RegionArea(shrunk), area - 0.04 * triangle.GetPolyArc().GetLength().GetValue() * 0.9);
    }
  }
  // A contour whose every edge is a point grows into a disc: built.
  bool ok = false;
  const Polygon point(std::vector<Point>{{3, 4}}, false);
  EXPECT_NEAR(RegionArea(point.OffsetOutward(2, 1e-9, true, false, 0, 0, &ok)), 4 * k_Pi, 1e-9);
  EXPECT_TRUE(ok);
}

TEST(PolygonOffset, OffsetsThatCannotBeBuiltAreFlagged) {
  // At an accuracy coarser than the whole square every piece of its offset
  // is a point: nothing is left to join.
  const Polygon square = Square(0, 0, 1);
  for (const int joint : {0, 1, 2, 3}) {
    SCOPED_TRACE(joint);
    bool ok = true;
    EXPECT_EQ(square.OffsetOutward(0.1, 2, true, false, joint, 0.6, &ok).GetOutline(), square);
    EXPECT_FALSE(ok);
  }
  // Four convex arcs near (1000, 1000) shrunk at an accuracy a quarter of
  // their size: the pieces left do not close.
  const Polygon bulgy = samples::BulgySquare();
  for (const int joint : {0, 1, 2, 3}) {
    SCOPED_TRACE(joint);
    bool ok = true;
    const PolygonWithHolesCollection shrunk = bulgy.OffsetInward(0.365648, 0.545554, true, joint, 0.6, &ok);
    ASSERT_EQ(shrunk.size(), 1u);
    EXPECT_EQ(shrunk[0].GetOutline(), bulgy);
    EXPECT_FALSE(ok);
  }
}

TEST(PolygonOffset, MakePolygonsWithHoles) {
  const double acc = 1e-9;
  struct Case {
    const char* name;
    PolyArc contour;
    bool largest_only;
    size_t count;
    double area;
    size_t holes;
    bool changed;
  } cases[] = {
      {"empty", PolyArc(k_Closed), false, 0, 0, 0, false},
      {"plain square", PolyArc(k_Closed, std::vector<Point>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}), false, 1, 1, 0, false},
      // The clockwise lobe of the figure-eight is a hole no outline takes: a
      // region of its own, unless only the largest is asked for.
      {"figure-eight", PolyArc(k_Closed, std::vector<Point>{{0, 0}, {2, 2}, {2, 0}, {0, 2}}), false, 2, 2, 0, true},
      {"figure-eight, largest only", PolyArc(k_Closed, std::vector<Point>{{0, 0}, {2, 2}, {2, 0}, {0, 2}}), true, 1, 1,
       0, true},
      // Run clockwise, a square still encloses itself (turned round, so
      // changed).
      {"clockwise square", PolyArc(k_Closed, std::vector<Point>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}), false, 1, 1, 0, true},
      // A clockwise loop round a counter-clockwise one that crosses it at a
      // corner: the inner loop is a hole of the outer one's region.
      {"clockwise frame round a square",
       PolyArc(k_Closed, std::vector<Point>{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}, {1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}}),
       false, 1, 12, 1, true},
      // Two squares touching at a corner, traced through it: two polygons.
      {"corner-touching squares",
       PolyArc(k_Closed, std::vector<Point>{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}), false,
       2, 2, 0, true},
      {"corner-touching squares, largest only",
       PolyArc(k_Closed, std::vector<Point>{{0, 0}, {1, 0}, {1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}, {0, 1}}), true, 1,
       4, 0, true},
      // A square with a triangular hole that touches its top side (a
      // keyhole): the square with the triangle as its hole.
      {"keyhole", PolyArc(k_Closed, std::vector<Point>{{0, 0}, {4, 0}, {4, 4}, {2, 4}, {3, 2}, {1, 2}, {2, 4}, {0, 4}}),
       false, 1, 14, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool changed = !c.changed;
    const PolygonWithHolesCollection got = MakePolygonsWithHoles_G(c.contour, acc, c.largest_only, false, &changed);
    ASSERT_EQ(got.size(), c.count);
    EXPECT_NEAR(RegionArea(got), c.area, 1e-12);
    size_t holes = 0;
    for (size_t i = 0; i < got.size(); ++i) holes += got[i].GetHoles().size();
    EXPECT_EQ(holes, c.holes);
    EXPECT_EQ(changed, c.changed);
    if (!c.contour.empty()) {
      EXPECT_EQ(Polygon(c.contour, false).MakePolygonsWithHoles(acc, c.largest_only, false).size(), c.count);
    }
  }
}

// Two whole circles, one traced after the other from a point they share,
// pass that point twice without crossing anywhere: no simple loop. The
// offsets keep where the contour winds positively, so a circle inside the
// other counts once, and one run clockwise beside it not at all.
TEST(PolygonOffset, AContourThroughAVertexTwiceIsNoSimpleLoop) {
  const Arc big(Circumference(Point(0, 0), 2), Azimuth(k_Degrees, 0), k_CCW);
  const struct {
    const char* name;
    Arc second;
  } cases[] = {
      {"inside, counter-clockwise", Arc(Circumference(Point(1.5, 0), 0.5), Azimuth(k_Degrees, 0), k_CCW)},
      {"beside, clockwise", Arc(Circumference(Point(2.5, 0), 0.5), Azimuth(k_Degrees, 180), k_CW)},
  };
  for (const auto& c : cases) {
    const PolyArc contour(k_Closed, std::vector<Arc>{big, c.second});
    for (const bool largest_only : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (largest_only ? ", largest only" : ", no holes"));
      const PolygonWithHolesCollection got = MakePolygonsWithHoles_G(contour, 1e-9, largest_only, !largest_only);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_NEAR(RegionArea(got), 4 * k_Pi, 1e-9);
    }
  }
}

TEST(PolygonOffset, IsGood) {
  const double acc = 1e-9;
  struct Case {
    const char* name;
    Polygon polygon;
    bool good;
  } cases[] = {
      {"empty", Polygon(), true},
      {"ccw square", Square(0, 0, 1), true},
      {"cw square", Polygon(std::vector<Point>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, false), false},
      {"figure-eight", Polygon(std::vector<Point>{{0, 0}, {2, 2}, {2, 0}, {0, 2}}, false), false},
      {"corner-touching squares",
       Polygon(std::vector<Point>{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}, false), true},
      // Two passes through a common vertex that cross there.
      {"crossing at a common vertex",
       Polygon(std::vector<Point>{{0, 0}, {2, 2}, {4, 2}, {4, 0}, {2, 2}, {2, 4}, {0, 4}}, false), false},
      {"keyhole", Polygon(std::vector<Point>{{0, 0}, {4, 0}, {4, 4}, {2, 4}, {3, 2}, {1, 2}, {2, 4}, {0, 4}}, false),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.polygon.IsGood(acc), c.good);
  }
}

}  // namespace
}  // namespace geom
