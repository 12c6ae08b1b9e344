// Validity of a polygon with holes and splitting two of them at their
// crossings.
#include "host/plinth/Assert.h"
#include "math/geometry/PolyArcIntersection.h"
#include "math/geometry/PolygonWithHoles.h"

namespace geom {

bool PolygonWithHoles::IsSelfIntersecting(const Unit& accuracy) const {
  if (m_Polygon.IsSelfIntersecting(accuracy)) return true;
  if (!HasHoles()) return false;
  if (m_Holes.IsSelfIntersecting(accuracy)) return true;
  for (const Polygon& h : m_Holes) {
    if (m_Polygon.GetRelationTo(h, accuracy) != k_OtherInsideThis) return true;
  }
  return false;
}

std::vector<Point> PolygonWithHoles::GetSelfIntersectionPoints(const Unit& accuracy) const {
  if (!HasHoles()) return m_Polygon.GetSelfIntersectionPoints(accuracy);
  return m_Holes.GetWith(m_Polygon).GetIntersectionPoints(accuracy);
}

std::vector<Point> PolygonWithHoles::GetIntersectionPoints(const PolygonWithHoles& o, const Unit& accuracy) const {
  if (!HasHoles() && !o.HasHoles()) return m_Polygon.GetIntersectionPoints(o.m_Polygon, accuracy);
  return m_Holes.GetWith(m_Polygon).GetIntersectionPoints(o.m_Holes.GetWith(o.m_Polygon), accuracy);
}

std::vector<Point> PolygonWithHoles::GetIntersectionPoints(const Point& p, const Unit& accuracy) const {
  if (IntersectsWith(p, accuracy)) return {p};
  return {};
}

bool SplitPolygonsWithHolesAtCrossings_G(PolygonWithHoles& a, PolygonWithHoles& b, const Unit& accuracy) {
  if (a.GetRelationTo(b, accuracy) != k_Intersecting) return false;
  Polygon pa = a.GetPolygonCopy(), pb = b.GetPolygonCopy();
  PolygonCollection ha = a.GetHolesCopy(), hb = b.GetHolesCopy();
  bool split = SplitPolygonsAtCrossings_G(pa, pb, accuracy);
  split = ha.SplitAtCrossings(pb, accuracy) || split;
  split = hb.SplitAtCrossings(pa, accuracy) || split;
  split = hb.SplitAtCrossings(ha, accuracy) || split;
  if (!split) return false;
  a = PolygonWithHoles(pa, ha);
  b = PolygonWithHoles(pb, hb);
  return true;
}

}  // namespace geom
