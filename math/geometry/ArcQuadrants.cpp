// Arc: signed quarter turns around a point, the building block of the
// point-in-contour test.
#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/CircleSlice.h"

namespace geom {

OptionalValue_T<int> Arc::GetQuadrantCrossings(const Unit& accuracy) const {
  QUO_ASSERT(accuracy >= 0);
  const OptionalValue_T<int> undecided(false, 0);
  if (IntersectsWith(k_Origin, accuracy)) return undecided;
  const int q1 = GetStart().GetStrictQuadrant(accuracy);
  const int q2 = GetEnd().GetStrictQuadrant(accuracy);
  if (q1 == -1 || q2 == -1) return undecided;
  if (q1 == q2 && accuracy > k_NullUnit && GetBBox().GetExpanded(accuracy).GetQuadrantFromPoint(k_Origin, nullptr))
    return OptionalValue_T<int>(0);
  if (m_Chord.IntersectsWith(k_Origin, accuracy)) return OptionalValue_T<int>(GetOrientation() == k_CW ? -2 : 2);
  const OptionalValue_T<int> as_segment = m_Chord.GetQuadrantCrossings(k_Origin, accuracy);
  QUO_ASSERT(as_segment.m_Success);
  int ret = as_segment.m_Value;
  // The chord misses the quarter turns that the bulge makes around the origin.
  if (!IsSegment(accuracy) && CircleSlice(*this).IntersectsWith(k_Origin, k_NullUnit)) {
    ret += IsCCW() ? 4 : -4;
    QUO_ASSERT(-4 <= ret && ret <= 4);
  }
  return OptionalValue_T<int>(ret);
}

OptionalValue_T<int> Arc::GetQuadrantCrossingsAround(const Point& p, const Unit& accuracy) const {
  if (IntersectsWith(p, accuracy)) return OptionalValue_T<int>(false, 0);
  return (*this - p.ToVector()).GetQuadrantCrossings(accuracy);
}

}  // namespace geom
