/*
 * Checks the Boolean operations of two polygons by outline count, hole count and net area, using
 * squares whose results can be worked out by hand. Further tests cover nearly coinciding round
 * caps, empty operands, a too fine accuracy and clipping to a box. An AssertRecorder placed before
 * the calls collects the assertion reports, so a test can demand that none or a particular one was
 * raised.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/plinth/Assert.h"
#include "math/geometry/Circle.h"
#include "math/geometry/PolyArcIntersectionGraph.h"

namespace geom {
namespace {

const Unit kAcc = 1e-9;

Polygon Square(double x0, double y0, double side) {
  return Polygon(std::vector<Point>{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}, true);
}

// The expected result of one operation; the area is net of holes, so a side 4 square with a unit
// hole counts 15.
struct Shape {
  size_t outlines;
  int holes;
  double area;
};

void ExpectShape(const PolygonWithHolesCollection& c, const Shape& s) {
  EXPECT_EQ(c.size(), s.outlines);
  EXPECT_EQ(c.GetHoleCount(), s.holes);
  EXPECT_NEAR(c.GetArea().GetValue(), s.area, 1e-9);
}

TEST(PolygonBoolean, RelationDecidesTheSimpleCases) {
  const Polygon a = Square(0, 0, 4);
  struct Case {
    const char* name;
    Polygon b;
    Shape unite, intersect, symmetric, subtract;
  };
  // In the crossing row the squares share a 2 by 2 corner: union 16 + 16 - 4 = 28, symmetric
  // difference 28 - 4 = 24 with the shared square as a hole, difference 16 - 4 = 12. In the last
  // row b shares part of a's left side, so removing it cuts a notch: area 15 and no hole, unlike
  // the strictly nested row.
  const Case cases[] = {
      {"disjoint", Square(10, 0, 1), {2, 0, 17}, {0, 0, 0}, {2, 0, 17}, {1, 0, 16}},
      {"b inside a", Square(1, 1, 1), {1, 0, 16}, {1, 0, 1}, {1, 1, 15}, {1, 1, 15}},
      {"a inside b", Square(-1, -1, 6), {1, 0, 36}, {1, 0, 16}, {1, 1, 20}, {0, 0, 0}},
      {"crossing", Square(2, 2, 4), {1, 0, 28}, {1, 0, 4}, {1, 1, 24}, {1, 0, 12}},
      {"touching at a corner", Square(4, 4, 1), {2, 0, 17}, {0, 0, 0}, {2, 0, 17}, {1, 0, 16}},
      {"inside touching a side", Square(0, 1, 1), {1, 0, 16}, {1, 0, 1}, {1, 0, 15}, {1, 0, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so the count checked at the end covers just this case's four
    // operations.
    AssertRecorder rec;
    {
      SCOPED_TRACE("unite");
      ExpectShape(a.Unite(c.b, kAcc), c.unite);
    }
    {
      SCOPED_TRACE("intersect");
      ExpectShape(a.Intersect(c.b, kAcc), c.intersect);
    }
    {
      SCOPED_TRACE("symmetric difference");
      ExpectShape(a.SymmetricDifference(c.b, kAcc), c.symmetric);
    }
    {
      SCOPED_TRACE("subtract");
      ExpectShape(a.Subtract(c.b, kAcc), c.subtract);
    }
    // The condition text is read only when something was reported, as indexing an empty report
    // list would be out of bounds.
    EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Reports()[0].condition : "");
  }
  // The nested results keep the operands themselves.
  const PolygonWithHolesCollection holed = a.Subtract(Square(1, 1, 1), kAcc);
  // Compares contours rather than areas, so a nested result rebuilt with different edges would
  // fail here.
  EXPECT_EQ(holed[0].GetOutline(), a);
  EXPECT_EQ(holed[0].GetHoles()[0], Square(1, 1, 1));
}

// Round caps that nearly meet: crossing points found within the accuracy lie
// a little off the cap circles, and the caps cut there must stay arcs of their
// circles (nothing reported, the areas add up).
TEST(PolygonBoolean, ThickTracesWithRoundCapsNearlyMeeting) {
  const Polygon a(Segment(Point(2.5, 3), Point(2.5, 1.5)), Unit(0.25));
  // The upper ends lie about 5.8e-10 apart, less than kAcc, so two cap circles of radius 0.125
  // almost coincide. The lower ends are well apart, so neither trace contains the other.
  const Polygon b(Segment(Point(2.5000000005808185, 3), Point(1.5, 0.5)), Unit(0.25));
  struct Case {
    const char* name;
    const Polygon& first;
    const Polygon& second;
  };
  const Case cases[] = {{"a with b", a, b}, {"b with a", b, a}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder asserts;
    const PolygonWithHolesCollection u = c.first.Unite(c.second, kAcc);
    const PolygonWithHolesCollection x = c.first.Intersect(c.second, kAcc);
    EXPECT_EQ(asserts.Count(), 0u);
    ASSERT_EQ(u.size(), 1u);
    // Union and intersection areas together must equal the sum of both operands' areas, whatever
    // the shapes; a piece lost or counted twice breaks the balance.
    EXPECT_NEAR((u.GetArea() + x.GetArea()).GetValue(), (a.GetArea() + b.GetArea()).GetValue(), 1e-9);
  }
}

TEST(PolygonBoolean, EmptyOperands) {
  const Polygon a = Square(0, 0, 1);
  const Polygon none;
  EXPECT_EQ(a.Unite(none, kAcc).size(), 1u);
  EXPECT_EQ(none.Unite(a, kAcc)[0].GetOutline(), a);
  EXPECT_TRUE(none.Unite(none, kAcc).empty());
  EXPECT_TRUE(a.Intersect(none, kAcc).empty());
  EXPECT_TRUE(none.Intersect(a, kAcc).empty());
  EXPECT_TRUE(none.Subtract(a, kAcc).empty());
  EXPECT_EQ(a.Subtract(none, kAcc)[0].GetOutline(), a);
  // Passes through Unite with the empty polygon as the calling object, while the next line takes
  // the other early exit.
  EXPECT_EQ(none.SymmetricDifference(a, kAcc)[0].GetOutline(), a);
  EXPECT_EQ(a.SymmetricDifference(none, kAcc)[0].GetOutline(), a);
}

TEST(PolygonBoolean, AccuracyBelowTheEpsilonsIsReported) {
  const Polygon a = Square(0, 0, 1e9);
  AssertRecorder rec;
  // An accuracy of 0 is below the epsilon of coordinates near 1e9. The result is ignored because
  // only the report matters.
  a.Intersect(Square(1, 1, 1), 0.0);
  EXPECT_TRUE(rec.Has("accuracy >= base::GetMaxOf_T (GetEpsilon(), poly.GetEpsilon())"));
}

TEST(PolygonBoolean, ClipToBox) {
  const Polygon disc(Circle(Point(0, 0), 1.0));
  // A box holding the polygon's box gives the polygon unchanged.
  const PolygonWithHolesCollection whole = disc.ClipToBox(Box(-2, -2, 2, 2), kAcc);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].GetOutline(), disc);
  EXPECT_TRUE(disc.ClipToBox(Box(5, 5, 6, 6), kAcc).empty());
  // The upper right quarter.
  const PolygonWithHolesCollection quarter = disc.ClipToBox(Box(0, 0, 2, 2), kAcc);
  ASSERT_EQ(quarter.size(), 1u);
  EXPECT_NEAR(quarter.GetArea().GetValue(), M_PI / 4, 1e-12);
  // The quarter is bounded by two straight sides and one curved edge, so the circle's part must
  // come back as a single arc, not split up.
  EXPECT_EQ(quarter[0].GetOutline().GetArcEdgeCount(), 1);
}

}  // namespace
}  // namespace geom
