// A result of ours against CGAL's answer for the same operands: the area
// within a bound, and at seeded points away from every boundary of the
// operands exactly one element of ours holding a point that CGAL's region
// holds, and none holding any other (so our elements do not overlap). Our
// result is read back through its arcs' end points and heights and asked
// through the winding reference (ArcRegionReference_test.h);
// CGAL answers for its own region exactly. Include after CgalArcPolygons.h.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "math/geometry/ArcRegionReference_test.h"
#include "math/geometry/testing/CgalArcPolygons.h"

namespace geom::cgal {

// The largest coordinate of two sets, for accuracies and margins relative
// to it.
inline double Magnitude(const PolygonWithHolesCollection& a, const PolygonWithHolesCollection& b) {
  const Box box = a.GetBBox().GetUnion(b.GetBBox());
  return std::max(
      {std::fabs(box.GetMinX()), std::fabs(box.GetMaxX()), std::fabs(box.GetMinY()), std::fabs(box.GetMaxY())});
}

inline double Perimeter(const PolygonWithHolesCollection& c) {
  double p = 0;
  for (const Arc& e : c.GetEdges()) p += e.GetLength().GetValue();
  return p;
}

// CGAL's answer for one operation, with its verdict at seeded points of
// the operands' box (grown a little) away from every boundary of the
// operands (`operands`: the reference's shapes of both), found once for
// every form of ours it is compared with. `region` is the answer moved by
// -origin (ToCgal), the operands, box and points are not.
struct CgalAnswer {
  CgalAnswer(const CSet& region, const arc_reference::Set& operands, const Box& box, double magnitude, int samples,
             unsigned seed, const Point& origin = Point(0, 0))
      : m_Summary(Summarise(region)) {
    const double margin = 1e-4 * magnitude;
    const arc_reference::PiecedSet boundaries(arc_reference::CurvedSet(operands));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> ux(box.GetMinX() - margin * 10, box.GetMaxX() + margin * 10);
    std::uniform_real_distribution<double> uy(box.GetMinY() - margin * 10, box.GetMaxY() + margin * 10);
    for (int k = 0; k < samples; ++k) {
      const double x = ux(rng), y = uy(rng);
      if (boundaries.DistanceToBoundary(x, y) < margin) continue;
      m_Points.push_back({x, y, Contains(region, x, y, origin)});
    }
  }
  struct Sample {
    double x, y;
    bool inside;
  };
  Summary m_Summary;
  std::vector<Sample> m_Points;
};

// Our result against CGAL's answer: the area within the accuracy times the
// operands' perimeters (and a rounding), every outline counter-clockwise,
// and at every sample exactly one element holding a point inside CGAL's
// region, none holding any other.
inline void ExpectAgreesWithCgal(const CgalAnswer& expected, const PolygonWithHolesCollection& got,
                                 const Unit& accuracy, double perimeters, double magnitude) {
  const double bound = accuracy.GetValue() * perimeters + 1e-11 * magnitude * magnitude;
  EXPECT_NEAR(got.GetArea().GetValue(), expected.m_Summary.area, bound);
  for (const PolygonWithHoles& e : got) EXPECT_GT(e.GetOutline().GetPolyArc().GetSignedArea().GetValue(), 0);
  const arc_reference::PiecedSet ours(arc_reference::CurvedSet(arc_reference::SetOf(got)));
  int wrong = 0;
  for (const CgalAnswer::Sample& p : expected.m_Points) {
    const int holding = ours.Holding(p.x, p.y);
    const int want = p.inside ? 1 : 0;
    if (holding != want && ++wrong <= 3)
      ADD_FAILURE() << holding << " elements hold (" << p.x << ", " << p.y << "), CGAL's region " << want;
  }
  EXPECT_EQ(wrong, 0) << "of " << expected.m_Points.size() << " points";
}

}  // namespace geom::cgal
