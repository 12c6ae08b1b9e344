// Segment: snapping onto the end points of a tree of arcs.
#include "math/geometry/Arc.h"
#include "math/geometry/PointSearch.h"
#include "math/geometry/Segment.h"

namespace geom {

OptionalValue_T<Segment> Segment::SnapToArcs(const ::RangeAvlTree<Arc>& arcs, const Unit& accuracy) const {
  Segment snapped = *this;
  const OptionalValue_T<Point> s = Point::FindNearestOnArcTree(m_Start, arcs, accuracy);
  if (s.m_Success) snapped.m_Start = s.m_Value;
  const OptionalValue_T<Point> e = Point::FindNearestOnArcTree(m_End, arcs, accuracy);
  if (e.m_Success) snapped.m_End = e.m_Value;
  if (snapped == *this) return OptionalValue_T<Segment>(false, *this);
  return snapped;
}

}  // namespace geom
