// Arc polygons against Boost.Geometry on their straight-edge forms: random
// contours of arcs bulging both ways, and full circles, discretised with a
// chord error e well below the accuracy. Where the two can disagree only by
// the discretisation (points farther than e + accuracy from the contour,
// areas within e x perimeter, distances within e) they must agree.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <cmath>
#include <random>

#include "math/geometry/Circle.h"
#include "math/geometry/Polygon.h"
#include "plinthutils/Random.h"

namespace geom {
namespace {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, false>;  // counter-clockwise rings
using BLine = bg::model::linestring<BPoint>;

// A convex base polygon around (cx, cy) with jittered vertices, each side an
// arc bulging out or in by up to 15% of its chord: small enough that the
// contour stays simple.
Polygon RandomArcPolygon(std::mt19937& rng, double cx, double cy, double r) {
  std::uniform_int_distribution<int> count(3, 12);
  std::uniform_real_distribution<double> u(0, 1);
  const int n = count(rng);
  std::vector<Point> v;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * (i + 0.4 * u(rng)) / n;
    const double rr = r * (0.8 + 0.2 * u(rng));
    v.emplace_back(cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  std::vector<Arc> edges;
  for (int i = 0; i < n; ++i) {
    const Segment chord(v[i], v[(i + 1) % n]);
    const double h = (u(rng) * 2 - 1) * 0.15 * chord.GetLength().GetValue();
    edges.emplace_back(chord, Unit(h));
  }
  return Polygon(edges, true);
}

struct Reference {
  BPolygon polygon;
  BLine boundary;
};

Reference Discretise(const Polygon& pg, double e) {
  Reference ref;
  for (const Point& p : pg.GetPolyArc().DiscretizeByError(e, true, 10000000)) {
    bg::append(ref.polygon.outer(), BPoint(p.m_X, p.m_Y));
    bg::append(ref.boundary, BPoint(p.m_X, p.m_Y));
  }
  return ref;
}

TEST(PolygonDifferential, AgreesWithBoostGeometry) {
  std::mt19937 rng(20261214);
  base::SetRandomSeed_G(99);
  std::uniform_real_distribution<double> u(-1, 1);
  const double accuracy = 1e-4, e = accuracy / 10;
  int compared = 0;
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    const double cx = u(rng) * 100, cy = u(rng) * 100, r = 1 + (u(rng) + 1) * 2;
    Polygon pg = k % 6 == 5 ? Polygon(Circle(Point(cx, cy), r)) : RandomArcPolygon(rng, cx, cy, r);
    const Reference ref = Discretise(pg, e);
    const double perimeter = pg.GetPolyArc().GetLength().GetValue();

    // Areas and orientation, also of the reversed contour.
    const double area = pg.GetArea().GetValue();
    EXPECT_NEAR(area, bg::area(ref.polygon), e * perimeter);
    EXPECT_EQ(pg.GetPolyArc().GetOrientation(), bg::area(ref.polygon) > 0 ? k_CCW : k_CW);
    const PolyArc rev = pg.GetPolyArc().GetReversed();
    EXPECT_EQ(rev.GetOrientation(), k_CW);
    EXPECT_NEAR(rev.GetSignedArea().GetValue(), -area, 1e-12 * area);

    // Points around the contour, many of them close to it.
    const Box box = pg.GetBBox().GetExpanded(r * 0.2);
    std::uniform_real_distribution<double> px(box.GetMinX(), box.GetMaxX()), py(box.GetMinY(), box.GetMaxY());
    for (int i = 0; i < 120; ++i) {
      const Point p(px(rng), py(rng));
      const BPoint bp(p.m_X, p.m_Y);
      const double dist = bg::distance(bp, ref.boundary);
      EXPECT_NEAR(pg.GetPolyArc().GetDistanceTo(p, k_InfiniteUnit).GetValue(), dist, e);
      if (dist <= e + accuracy) continue;
      ++compared;
      const bool inside = bg::covered_by(bp, ref.polygon);
      EXPECT_EQ(pg.IsPointInside(p, accuracy), inside) << p.m_X << ", " << p.m_Y;
      EXPECT_EQ(pg.IsPointInside(p, 0), inside);
      EXPECT_EQ(Polygon(rev, false).IsPointInside(p, accuracy), inside);
    }
  }
  EXPECT_GT(compared, 16 * 80);
}

}  // namespace
}  // namespace geom
