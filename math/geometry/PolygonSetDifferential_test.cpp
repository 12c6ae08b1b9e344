// Relations of arc regions with holes to arc polygons against CGAL's
// General_polygon_set_2 over circle-segment curves (do_intersect and empty
// differences), on seeded random regions and query polygons (some straddling
// holes, some inside them) and points (oriented_side). CGAL is given each
// edge as the exact arc through our start, GetMidPoint and end. Cases within
// 1e-6 of a contour are ties and skipped.
#if defined(KESSEL_HAVE_CGAL)

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <random>

#include "math/geometry/PolygonWithHolesCollection.h"
#include "math/geometry/testing/CgalArcPolygons.h"

namespace geom {
namespace {

using namespace cgal;

// Subtracts the holes one after another from the filled outline, so the reference set is right by
// construction and does not rest on how PolygonWithHoles itself treats holes.
CSet ToCgalDifference(const PolygonWithHoles& pwh) {
  CSet set(ToCgal(pwh.GetPolygon()));
  for (const Polygon& h : pwh.GetHoles()) set.difference(ToCgal(h));
  return set;
}

// A closed contour of four arcs through points of a wobbly circle.
Polygon Blob(const Point& c, double r, std::mt19937& rng) {
  std::uniform_real_distribution<double> wobble(0.85, 1.15);
  std::vector<Point> pts;
  // Eight points 45 degrees apart, each with its own radius of 0.85 r to 1.15 r.
  for (int k = 0; k < 8; ++k) {
    const double a = M_PI / 4 * k;
    const double rr = r * wobble(rng);
    pts.emplace_back(c.GetX() + rr * std::cos(a), c.GetY() + rr * std::sin(a));
  }
  std::vector<Arc> arcs;
  // Even points are the ends of arcs and odd ones their middles. The wrap makes the last arc run
  // 6, 7, 0, so the contour closes on exactly the same point.
  for (int k = 0; k < 8; k += 2) arcs.emplace_back(pts[k], pts[k + 1], pts[(k + 2) % 8]);
  return Polygon(arcs, true);
}

// A square whose sides are arcs: each side's midpoint moves away from c by bulge, or towards it
// when bulge is negative. About the origin with half 1 and bulge 0.1, the lower midpoint (0, -1)
// becomes (0, -1.1). half must not be 0, as the midpoint's distance from c is a divisor.
Polygon ArcSquare(const Point& c, double half, double bulge) {
  const Point p[4] = {c + Vector(-half, -half), c + Vector(half, -half), c + Vector(half, half),
                      c + Vector(-half, half)};
  std::vector<Arc> arcs;
  for (int k = 0; k < 4; ++k) {
    const Point m = Point((p[k].GetX() + p[(k + 1) % 4].GetX()) / 2, (p[k].GetY() + p[(k + 1) % 4].GetY()) / 2);
    const Vector out = m - c;
    arcs.emplace_back(p[k], m + out * (bulge / out.GetLength().GetValue()), p[(k + 1) % 4]);
  }
  return Polygon(arcs, true);
}

PolygonWithHoles RandomRegion(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  PolygonWithHoles pwh(Blob(Point(0, 0), 10, rng), PolygonCollection());
  // Hole points reach at most 2.2 * 1.15 = 2.53 from their centre. Neighbouring centres are about
  // 6.02 apart and outline points at least 8.5 from the origin, which leaves room between the
  // contours.
  for (const Point& c : {Point(-4, 0), Point(4, 0), Point(0, 4.5), Point(0, -4.5)}) {
    if (unit(rng) < 0.8) pwh.AddHole(Blob(c, 1 + 1.2 * unit(rng), rng));
  }
  return pwh;
}

// Measures to the contours and not to the filled polygons, so a point deep inside the region or a
// hole is not mistaken for a tie.
Unit ContourDistance(const PolygonWithHoles& pwh, const Point& p) {
  Unit d = pwh.GetPolygon().GetPolyArc().GetDistanceTo(p, k_InfiniteUnit);
  for (const Polygon& h : pwh.GetHoles()) d = h.GetPolyArc().GetDistanceTo(p, d);
  return d;
}

Unit ContourDistance(const PolygonWithHoles& pwh, const Polygon& q) {
  Unit d = pwh.GetPolygon().GetPolyArc().GetDistanceTo(q.GetPolyArc(), k_InfiniteUnit);
  for (const Polygon& h : pwh.GetHoles()) d = h.GetPolyArc().GetDistanceTo(q.GetPolyArc(), d);
  return d;
}

TEST(PolygonSetDifferential, ClassifyPointAndRelationsAgreeWithCgal) {
  std::mt19937 rng(3202);
  std::uniform_real_distribution<double> pos(-12, 12), unit(0, 1);
  const Unit accuracy = 1e-9;
  // A thousand times the accuracy, so the tolerance cannot by itself turn an answer away from
  // CGAL's exact one.
  const Unit tie = 1e-6;
  int compared_points = 0, compared_shapes = 0;
  for (int round = 0; round < 6; ++round) {
    const PolygonWithHoles pwh = RandomRegion(rng);
    // The comparison only means something for a valid region, so a bad one ends the test here.
    ASSERT_FALSE(pwh.IsSelfIntersecting(1e-9)) << round;
    const CSet set = ToCgalDifference(pwh);
    for (int i = 0; i < 300; ++i) {
      const Point p(pos(rng), pos(rng));
      if (ContourDistance(pwh, p) < tie) continue;
      const bool inside = set.oriented_side(Traits::Point_2(Traits::CoordNT(K::FT(p.m_X)), Traits::CoordNT(K::FT(p.m_Y)))) ==
                          CGAL::ON_POSITIVE_SIDE;
      EXPECT_EQ(pwh.ClassifyPoint(p, accuracy) == k_OtherInsideThis, inside) << round << " " << p.GetX() << " " << p.GetY();
      EXPECT_EQ(pwh.IntersectsWith(p, accuracy), inside);
      ++compared_points;
    }
    for (int i = 0; i < 40; ++i) {
      const Polygon q = ArcSquare(Point(pos(rng), pos(rng)), 0.3 + 2 * unit(rng), 0.2 * (unit(rng) - 0.5));
      if (ContourDistance(pwh, q) < tie) continue;
      const CPolygon cq = ToCgal(q);
      const bool meets = set.do_intersect(cq);
      EXPECT_EQ(pwh.IntersectsWith(q, accuracy), meets) << round << " " << i;
      CSet q_less(cq);
      q_less.difference(set);
      // difference changes its set in place; the copy keeps set whole for the next query.
      CSet set_less = set;
      set_less.difference(cq);
      IntersectionType expected = k_Intersecting;
      // Must come first: shapes that lie apart leave both differences non-empty, just as
      // k_Intersecting does.
      if (!meets) expected = k_NoIntersection;
      else if (q_less.is_empty()) expected = k_OtherInsideThis;
      else if (set_less.is_empty()) expected = k_ThisInsideOther;
      EXPECT_EQ(pwh.GetRelationTo(q, accuracy), expected) << round << " " << i;
      // As a set of one region: the same answers.
      const PolygonWithHolesCollection one(pwh);
      EXPECT_EQ(one.GetRelationTo(q, accuracy), expected) << round << " " << i;
      ++compared_shapes;
    }
  }
  // Guards against a run that skips nearly everything as ties: at most 1800 points and 240 shapes
  // are tried.
  EXPECT_GT(compared_points, 1000);
  EXPECT_GT(compared_shapes, 100);
}

}  // namespace
}  // namespace geom

#endif  // KESSEL_HAVE_CGAL
