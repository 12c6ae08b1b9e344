#include <gtest/gtest.h>

#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/Circle.h"
#include "math/geometry/PolygonWithHoles.h"

namespace geom {
namespace {

Polygon Square(double x0, double y0, double side) {
  return Polygon(std::vector<Point>{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}, true);
}

// One contour with every hole reached through a cut there and back: closed,
// counter-clockwise, the area of the outline less the holes, and every cut
// edge present twice, once each way.
TEST(PolygonWithHolesJoin, HolesJoinedThroughCuts) {
  struct Case {
    const char* name;
    Polygon outline;
    std::vector<Polygon> holes;
    double area;
  };
  const Case cases[] = {
      {"no holes", Square(0, 0, 10), {}, 100},
      {"one square hole", Square(0, 0, 10), {Square(4, 1, 2)}, 96},
      {"two holes", Square(0, 0, 10), {Square(2, 2, 2), Square(6, 5, 3)}, 87},
      {"a hole behind a hole", Square(0, 0, 10), {Square(4, 4, 2), Square(4, 1, 2)}, 92},
      {"a round hole", Polygon(Circle(Point(0, 0), 5)), {Polygon(Circle(Point(1, 0), 2))}, 21 * k_Pi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder asserts;
    PolygonWithHoles pwh(c.outline, PolygonCollection());
    for (const Polygon& h : c.holes) pwh.AddHole(h);
    const Polygon joined = pwh.ToPolygon();
    EXPECT_EQ(asserts.Count(), 0u);
    EXPECT_TRUE(IsPolyArcSequence_G(joined.GetEdges(), k_Closed));
    EXPECT_NEAR(joined.GetArea().GetValue(), c.area, 1e-9);
    if (c.holes.empty()) {
      EXPECT_EQ(joined, c.outline);
      continue;
    }
    int cut_edges = 0;
    const std::vector<Arc> edges = joined.GetEdges();
    for (const Arc& e : edges)
      for (const Arc& f : edges)
        if (e.GetHeight() == k_NullUnit && f == e.GetReversed() && e.GetStart() != e.GetEnd()) ++cut_edges;
    EXPECT_EQ(cut_edges, 2 * static_cast<int>(c.holes.size()));
  }
}

TEST(PolygonWithHolesJoin, NoVoidsIsReported) {
  AssertRecorder asserts;
  std::vector<Polygon> none;
  EXPECT_EQ(JoinVoids_G(Square(0, 0, 1), none), Square(0, 0, 1));
  EXPECT_TRUE(asserts.Has("!voidsvector.empty()"));
}

}  // namespace
}  // namespace geom
