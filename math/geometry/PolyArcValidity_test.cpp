#include <gtest/gtest.h>

#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/ContourShapes_test.h"
#include "math/geometry/PolyArcIntersection.h"

namespace geom {
namespace {

using namespace contour_shapes;

const Unit kAcc = 1e-9;

// The corner-touching squares with the first square's bottom side cut into
// `pieces` edges.
PolyArc CornerSquaresCut(int pieces) {
  std::vector<Point> v;
  for (int i = 0; i < pieces; ++i) v.emplace_back(double(i) / pieces, 0);
  for (const Point& p : {Point(1, 0), Point(1, 1), Point(2, 1), Point(2, 2), Point(1, 2), Point(1, 1), Point(0, 1)})
    v.push_back(p);
  return Contour(v);
}

TEST(PolyArcValidity, GoodPolygonContour) {
  ASSERT_EQ(CornerSquaresCut(14).size(), 21);
  struct Case {
    const char* name;
    PolyArc contour;
    bool good;
  };
  const Case cases[] = {
      {"counter-clockwise square", Square(0, 0, 1), true},
      {"clockwise square", Square(0, 0, 1).GetReversed(), false},
      {"figure-eight", FigureEight(), false},
      {"squares touching at a corner", CornerSquares(), true},
      {"the same, clockwise", CornerSquares().GetReversed(), false},
      {"a loop inside touching the outline",
       Contour({Point(0, 0), Point(4, 0), Point(4, 4), Point(2, 2), Point(3, 2), Point(3, 3), Point(2, 2), Point(0, 4)}),
       false},
      {"open", Contour({Point(0, 0), Point(1, 0), Point(1, 1)}, k_Open), false},
      {"empty", PolyArc(), true},
      {"20 edges, crossings checked", CornerSquaresCut(13), true},
      {"21 edges, crossings not checked", CornerSquaresCut(14), true},
      // Long contours used to pass whatever they were; only the crossing
      // checks are skipped now.
      {"21 edges, clockwise", CornerSquaresCut(14).GetReversed(), false},
      {"21 edges, open", PolyArc(k_Open, CornerSquaresCut(14).GetEdges()), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsGoodPolygonContour_G(c.contour, kAcc), c.good);
    if (c.contour.GetOpenClosed() == k_Closed) {
      EXPECT_EQ(IsGoodPolygonContour_G(c.contour.GetEdges(), kAcc), c.good);
    }
  }
  // Edges that do not close.
  EXPECT_FALSE(IsGoodPolygonContour_G(Contour({Point(0, 0), Point(1, 0), Point(1, 1)}, k_Open).GetEdges(), kAcc));
}

TEST(PolyArcValidity, SimpleTouchingPoint) {
  struct Case {
    const char* name;
    PolyArc contour;
    Point point;
    bool simple;
  };
  const Case cases[] = {
      {"squares touching at a corner", CornerSquares(), Point(1, 1), true},
      // Diagonal edges: the bisectors of the sectors run level with the
      // crossing, where the winding count is undecided; other rays decide.
      {"figure-eight crossing (one lobe clockwise)", SplitFigureEight(), Point(1, 1), false},
      {"an ordinary corner", Square(0, 0, 1), Point(1, 0), true},
      // The crossing is no vertex: no edge starts or ends there.
      {"figure-eight not split", FigureEight(), Point(1, 1), true},
      // The inner square runs the same way inside the outer one: the sector
      // between them is covered twice.
      {"a loop inside touching the outline",
       Contour({Point(0, 0), Point(4, 0), Point(4, 4), Point(2, 2), Point(3, 2), Point(3, 3), Point(2, 2), Point(0, 4)}),
       Point(2, 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsSimpleTouchingPoint_G(c.point, c.contour, kAcc), c.simple);
  }
}

// Accuracy 0 used to double a probe of length 0 for ever; it now starts from
// a positive length, and the bad accuracy is only reported.
TEST(PolyArcValidity, SimpleTouchingPointAtAccuracyZero) {
  AssertRecorder asserts;
  EXPECT_TRUE(IsSimpleTouchingPoint_G(Point(1, 1), CornerSquares(), 0));
  EXPECT_FALSE(IsSimpleTouchingPoint_G(Point(1, 1), SplitFigureEight(), 0));
  // A contour of one point: no size to take a length from.
  EXPECT_TRUE(IsSimpleTouchingPoint_G(Point(0, 0), PolyArc(k_Closed, Point(0, 0)), 0));
  EXPECT_TRUE(IsSimpleTouchingPoint_G(Point(0, 0), PolyArc(), 0));
  EXPECT_TRUE(asserts.Has("accuracy > Unit (0) && accuracy >= eps"));
}

// Degenerate contours and accuracies end with an answer.
TEST(PolyArcValidity, DegenerateInputEnds) {
  AssertRecorder asserts;  // some of these are reported as misuse
  const std::vector<PolyArc> contours{
      PolyArc(k_Closed, Point(1, 1)),
      Contour({Point(0, 0), Point(0, 0), Point(1, 0), Point(1, 0), Point(1, 1)}),
      Contour({Point(0, 0), Point(1e6, 0), Point(1e6, 1e6)}),
      Contour({Point(0, 0), Point(1e-300, 0), Point(0, 1e-300)}),
      CornerSquares(),
      FigureEight(),
  };
  for (const PolyArc& c : contours) {
    for (double accuracy : {0.0, -1.0, 1e-9, 1e300}) {
      SCOPED_TRACE(accuracy);
      IsGoodPolygonContour_G(c, accuracy);
      c.IsSelfIntersecting(accuracy);
      c.GetSelfIntersectionPoints(accuracy);
      PolyArc copy = c;
      copy.SplitAtSelfIntersections(accuracy);
      std::vector<PolyArc> out;
      JoinPolyArcs_G({c, c.GetTranslated(Vector(0.5, 0.5))}, accuracy, out);
    }
  }
  SUCCEED();
}

// Winding counts of the corner-touching squares; the plain cases of a square
// are in Polygon_test.
TEST(PolyArcValidity, QuadrantCountAroundTouchingSquares) {
  const PolyArc squares = CornerSquares();
  struct Case {
    const char* name;
    Point p;
    Unit accuracy;
    bool success;
    int value;
  };
  const Case cases[] = {
      {"inside the first square", Point(0.5, 0.5), kAcc, true, 4},
      {"inside the second square", Point(1.5, 1.5), kAcc, true, 4},
      {"in the empty corner", Point(1.5, 0.5), kAcc, true, 0},
      {"at the touching point", Point(1, 1), kAcc, false, 0},
      {"on an edge within the accuracy", Point(2 + 1e-10, 1.5), kAcc, false, 0},
      {"level with the first vertex within the accuracy", Point(3, 1e-10), kAcc, false, 0},
      {"the same point at accuracy 0", Point(3, 1e-10), 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OptionalValue_T<int> q = squares.GetQuadrantCount(c.p, c.accuracy);
    EXPECT_EQ(q.m_Success, c.success);
    EXPECT_EQ(q.m_Value, c.value);
  }
}

}  // namespace
}  // namespace geom
