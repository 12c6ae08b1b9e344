// Offsets, repair and validity of a polygon with holes, and splitting two of
// them at their crossings.
#include <algorithm>

#include "host/plinth/Assert.h"
#include "math/geometry/PolyArcIntersection.h"
#include "math/geometry/PolygonOffset.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {

namespace {
double MinSide(const Box& b) { return std::min(b.GetWidth(), b.GetHeight()); }
}  // namespace

// The holes that survive are taken away all at once: they lie apart (shrunk
// holes of a valid region) or are united first (grown holes may overlap), so
// one difference does what one difference per hole would. The offset
// outline reaches farther than the shape, so its numeric noise is larger:
// the Booleans that take the holes away run no finer than their operands'.
PolygonWithHolesCollection PolygonWithHoles::OffsetOutward(const Unit& by, const Unit& accuracy, int joint_type,
                                                           double joint_parameter, bool* ok) const {
  if (ok) *ok = true;
  QUO_ASSERT_TEXT(by >= k_NullUnit && accuracy >= k_NullUnit, "by >= 0 && accuracy >= 0");
  if (by == k_NullUnit || empty()) return PolygonWithHolesCollection(*this);
  bool built = true;
  PolygonWithHolesCollection ret(
      m_Polygon.OffsetOutward(by, accuracy, true, false, joint_type, joint_parameter, &built));
  std::vector<PolygonWithHoles> shrunk;
  for (const Polygon& h : m_Holes) {
    // A hole narrower than twice the distance closes up.
    if (!(2 * by.GetValue() < MinSide(h.GetBBox().GetExpanded(accuracy)))) continue;
    bool hole_built = true;
    for (const PolygonWithHoles& s : h.OffsetInward(by, accuracy, true, joint_type, joint_parameter, &hole_built))
      shrunk.push_back(s);
    built = built && hole_built;
  }
  if (ok) *ok = built;
  if (shrunk.empty()) return ret;
  const PolygonWithHolesCollection holes(shrunk);
  return ret.Difference(holes, GetAccuracyAboveNoise_G(accuracy, {ret.GetEpsilon(), holes.GetEpsilon()}));
}

PolygonWithHolesCollection PolygonWithHoles::OffsetInward(const Unit& by, const Unit& accuracy, int joint_type,
                                                          double joint_parameter, bool* ok) const {
  if (ok) *ok = true;
  QUO_ASSERT_TEXT(by >= k_NullUnit && accuracy >= k_NullUnit, "by >= 0 && accuracy >= 0");
  if (by == k_NullUnit) return PolygonWithHolesCollection(*this);
  if (empty()) return PolygonWithHolesCollection();
  // Too thin for the distance: nothing is left (at exactly half the smaller
  // side the offset still runs).
  if (2 * by.GetValue() > MinSide(GetBBox().GetExpanded(accuracy))) return PolygonWithHolesCollection();
  bool built = true;
  PolygonWithHolesCollection ret = m_Polygon.OffsetInward(by, accuracy, true, joint_type, joint_parameter, &built);
  if (!HasHoles() || ret.empty()) {
    if (ok) *ok = built;
    return ret;
  }
  std::vector<PolygonWithHoles> grown;
  grown.reserve(m_Holes.size());
  for (const Polygon& h : m_Holes) {
    bool hole_built = true;
    grown.push_back(h.OffsetOutward(by, accuracy, true, false, joint_type, joint_parameter, &hole_built));
    built = built && hole_built;
  }
  if (ok) *ok = built;
  Unit fine = GetAccuracyAboveNoise_G(accuracy, {ret.GetEpsilon()});
  for (const PolygonWithHoles& g : grown) fine = GetAccuracyAboveNoise_G(fine, {g.GetEpsilon()});
  return ret.Difference(PolygonWithHolesCollection().UniteEach(grown, fine), fine);
}

// The region where the outline winds round a point and no hole does. A
// repaired hole is added straight to a one-element region when it is one
// simple contour that the outline holds and that meets no hole added before;
// anything else (a hole across the outline, over another hole, or crossing
// itself) takes the whole shape at once, every contour cut at every
// crossing: subtracting the holes' regions one by one would go through
// operands whose parts touch, which the Boolean graph does not always settle.
PolygonWithHolesCollection PolygonWithHoles::MakePolygonsWithHoles(const Unit& accuracy) const {
  QUO_ASSERT_TEXT(accuracy >= k_NullUnit, "accuracy >= 0");
  PolygonWithHolesCollection ret = m_Polygon.MakePolygonsWithHoles(accuracy, false, false);
  if (!HasHoles() || ret.empty()) return ret;
  bool direct = ret.size() == 1;
  PolygonWithHoles with = direct ? ret.front() : PolygonWithHoles();
  for (const Polygon& h : m_Holes) {
    if (!direct) break;
    const PolygonWithHolesCollection repaired = h.MakePolygonsWithHoles(accuracy, false, false);
    if (repaired.empty()) continue;
    direct = repaired.size() == 1 && !repaired.front().HasHoles();
    if (!direct) break;
    const Polygon& hole = repaired.front().GetPolygon();
    direct = with.GetPolygon().GetRelationTo(hole, accuracy) == k_OtherInsideThis &&
             !with.GetHoles().IntersectsWith(hole, accuracy);
    if (direct) with.AddHole(hole);
  }
  if (direct) return PolygonWithHolesCollection(with);
  std::vector<PolyArc> contours{m_Polygon.GetPolyArc()};
  std::vector<WindingShapeContour> roles{{0, false}};
  for (const Polygon& h : m_Holes) {
    contours.push_back(h.GetPolyArc());
    roles.push_back({0, true});
  }
  const OptionalValue_T<PolygonWithHolesCollection> region = MakeWindingRegion_G(contours, roles, accuracy);
  if (region.m_Success) return region.m_Value;
  // Not settled: the holes' regions taken away one by one.
  for (const Polygon& h : m_Holes) {
    if (ret.empty()) break;
    const PolygonWithHolesCollection repaired = h.MakePolygonsWithHoles(accuracy, false, false);
    if (!repaired.empty()) ret = ret.Difference(repaired, accuracy);
  }
  return ret;
}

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
