#include <gtest/gtest.h>

#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/PolyArcIntersection.h"

namespace geom {
namespace {

const Unit kAcc = 1e-9;

PolyArc Contour(std::vector<Point> vertices, int mode = k_Closed) { return PolyArc(mode, vertices); }

PolyArc Square(double x, double y, double s) {
  return Contour({Point(x, y), Point(x + s, y), Point(x + s, y + s), Point(x, y + s)});
}

PolyArc FigureEight() { return Contour({Point(0, 0), Point(2, 2), Point(2, 0), Point(0, 2)}); }

// The same with the crossing as a vertex of both crossing edges.
PolyArc SplitFigureEight() {
  return Contour({Point(0, 0), Point(1, 1), Point(2, 2), Point(2, 0), Point(1, 1), Point(0, 2)});
}

PolyArc CornerSquares() {
  return Contour({Point(0, 0), Point(1, 0), Point(1, 1), Point(2, 1), Point(2, 2), Point(1, 2), Point(1, 1),
                  Point(0, 1)});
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

}  // namespace
}  // namespace geom
