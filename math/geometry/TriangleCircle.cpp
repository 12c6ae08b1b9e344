// Triangle: the members that involve disks.
#include "host/plinth/Assert.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Triangle.h"

namespace geom {

Circle Triangle::GetCircumCircle() const {
  Segment longest;
  if (IsSegment(k_NullUnit, &longest)) return Circle(longest);
  // The centre about the first corner, from the other two corners' offsets:
  // the crossing of the two sides' bisectors as lines carries the rounding
  // of the corners' whole coordinates, divided by the sine of the angle
  // between the bisectors, which lost the centre of a flat arc far from the
  // origin.
  const Vector b = m_B - m_A;
  const Vector c = m_C - m_A;
  const double d = 2 * b.GetCrossProduct(c).GetValue();
  const double bb = b.GetScalarProductWith(b).GetValue();
  const double cc = c.GetScalarProductWith(c).GetValue();
  const Vector u((c.m_Y * bb - b.m_Y * cc) / d, (b.m_X * cc - c.m_X * bb) / d);
  const Point center = m_A + u;
  return Circle(center, u.GetLength());
}

bool Triangle::IntersectsWith(const Circle& o, const Unit& accuracy) const {
  if (!GetBBox().OverlapsWith(GetExpandedBBox_T(o, accuracy))) return false;
  if (IntersectsWith(o.GetCenter(), accuracy)) return true;
  for (int e = 1; e <= 3; ++e)
    if (o.IntersectsWith(GetEdge(e), accuracy)) return true;
  return false;
}

IntersectionType Triangle::GetRelationTo(const Circle& o, const Unit& accuracy) const {
  if (!GetBBox().OverlapsWith(GetExpandedBBox_T(o, accuracy))) return k_NoIntersection;
  const IntersectionType i1 = o.GetRelationTo(m_A, accuracy);
  const IntersectionType i2 = o.GetRelationTo(m_B, accuracy);
  const IntersectionType i3 = o.GetRelationTo(m_C, accuracy);
  if (i1 != i2 || i2 != i3 || i1 == k_Intersecting) return k_Intersecting;
  if (i1 == k_OtherInsideThis) return k_ThisInsideOther;
  QUO_ASSERT(i1 == k_NoIntersection);
  return IntersectsWith(o, accuracy) ? k_Intersecting : k_NoIntersection;
}

Unit Triangle::GetDistanceTo(const Circle& o, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (cur_distance == k_NullUnit || !GetExpandedBBox_T(*this, cur_distance).OverlapsWith(o.GetBBox()))
    return cur_distance;
  if (IntersectsWith(o, k_NullUnit)) return k_NullUnit;
  Unit d = cur_distance;
  for (int e = 1; e <= 3 && d != k_NullUnit; ++e) d = o.GetDistanceTo(GetEdge(e), d);
  return d;
}

}  // namespace geom
