#include "math/geometry/CircleSlice.h"

#include <cmath>

#include "host/plinth/Assert.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Triangle.h"

namespace geom {

CircleSlice CircleSlice::RoundTo(const Unit& c) const {
  if (!QUO_ASSERT(c >= k_NullUnit)) return *this;
  return CircleSlice(m_Arc.RoundTo(c));
}

Circle CircleSlice::GetCircle() const {
  QUO_ASSERT(!IsSegment(0, NULL));
  return m_Arc.GetCircumference().GetCircle();
}

bool CircleSlice::IsCircle(Circle* out) const {
  Circumference c;
  if (!m_Arc.IsCircumference(&c)) return false;
  if (out) *out = c.GetCircle();
  return true;
}

namespace {

// Whether the arc's height clearly exceeds its epsilon (that of its exact
// box, which lies in the chord's box grown by the height), so that the exact
// box need not be found to tell that the arc is curved.
bool IsClearlyCurved(const Arc& a) {
  const Point& s = a.GetStart();
  const Point& e = a.GetEnd();
  const double h = a.GetHeight().GetAbs().GetValue();
  const double size = 2 * (std::fabs(s.m_X) + std::fabs(e.m_X) + std::fabs(s.m_Y) + std::fabs(e.m_Y)) + 4 * h;
  return h > size * 1e-12 + 1e-290;
}

}  // namespace

Area CircleSlice::GetArea() const {
  Area ret;
  if (!IsClearlyCurved(m_Arc) && IsSegment(GetEpsilon())) {
    ret = Triangle(m_Arc.GetStart(), m_Arc.GetMidPoint(), m_Arc.GetEnd()).GetSignedArea();
  } else {
    ret = m_Arc.GetSectorArea() - Triangle(m_Arc.GetStart(), m_Arc.GetEnd(), m_Arc.GetCenter()).GetSignedArea();
  }
  if (!m_Arc.IsBig())
    QUO_ASSERT(m_Arc.IsBig() || ret.GetAbs() <= m_Arc.GetStartEndSegment().GetLengthSquare());
  return ret;
}

std::vector<Arc> CircleSlice::GetEdges() const {
  return {m_Arc, Arc(Segment(m_Arc.GetEnd(), m_Arc.GetStart()), k_NullUnit)};
}

bool CircleSlice::IntersectsWith(const Point& p, const Unit& accuracy) const {
  QUO_ASSERT(accuracy >= 0);
  if (!GetExpandedBoundingBox_T(*this, accuracy).Contains(p)) return false;
  if (GetStartEndSegment().IntersectsWith(p, accuracy)) return true;
  if (IsSegment(accuracy)) return false;
  if (!GetCircle().IsPointInside(p, accuracy)) return false;
  if (IsCircle()) return true;
  return GetOrientation_G(m_Arc.GetStart(), p, m_Arc.GetEnd()) == GetOrientation();
}

bool CircleSlice::IntersectsWith(const Arc& b, const Unit& accuracy) const {
  if (!GetBoundingBox().OverlapsWith(GetExpandedBoundingBox_T(b, accuracy))) return false;
  if (b.IntersectsWith(GetStartEndSegment(), accuracy) || b.IntersectsWith(m_Arc, accuracy)) return true;
  return IntersectsWith(b.GetStart(), k_NullUnit);
}

IntersectionType CircleSlice::GetRelationTo(const Arc& b, const Unit& accuracy) const {
  if (!GetBoundingBox().OverlapsWith(GetExpandedBoundingBox_T(b, accuracy))) return k_NoIntersection;
  if (!GetBBox().OverlapsWith(GetExpandedBBox_T(b, accuracy))) return k_NoIntersection;
  if (b.IntersectsWith(GetStartEndSegment(), accuracy) || b.IntersectsWith(m_Arc, accuracy)) return k_Intersecting;
  return IntersectsWith(b.GetStart(), k_NullUnit) ? k_OtherInsideThis : k_NoIntersection;
}

Unit CircleSlice::GetDistanceTo(const Point& p, const Unit& cur_distance) const {
  if (!GetExpandedBoundingBox_T(*this, cur_distance).Contains(p)) return cur_distance;
  if (cur_distance == k_NullUnit || IntersectsWith(p, k_NullUnit)) return k_NullUnit;
  const Unit d = GetStartEndSegment().GetDistanceTo(p, cur_distance);
  return m_Arc.GetDistanceTo(p, d);
}

Unit CircleSlice::GetDistanceTo(const Arc& b, const Unit& cur_distance) const {
  if (!GetExpandedBoundingBox_T(*this, cur_distance).OverlapsWith(b.GetBoundingBox())) return cur_distance;
  if (cur_distance == k_NullUnit || IntersectsWith(b, k_NullUnit)) return k_NullUnit;
  const Unit d = b.GetDistanceTo(GetStartEndSegment(), cur_distance);
  return m_Arc.GetDistanceTo(b, d);
}

std::vector<Arc> CircleSlice::GetIntersectionsWith(const Arc&, const Unit&) const {
  QUO_ASSERT(!"There is something to do here!");
  return {};
}

Area GetArcContourArea_G(const Arc& a1, const Arc& a2) {
  QUO_ASSERT(a1.GetEnd() == a2.GetStart() && a2.GetEnd() == a1.GetStart());
  return CircleSlice(a1).GetArea() + CircleSlice(a2).GetArea();
}

Area GetArcContourArea_G(const Arc& a1, const Arc& a2, const Arc& a3) {
  QUO_ASSERT(a1.GetEnd() == a2.GetStart() && a2.GetEnd() == a3.GetStart() && a3.GetEnd() == a1.GetStart());
  return Triangle(a1.GetStart(), a2.GetStart(), a3.GetStart()).GetSignedArea() + CircleSlice(a1).GetArea() +
         CircleSlice(a2).GetArea() + CircleSlice(a3).GetArea();
}

}  // namespace geom
