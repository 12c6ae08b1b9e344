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

// The area between an arc of at most a half circle and its chord, from the
// chord c and the height's magnitude a alone. With t = 2a/c (the tangent of
// a quarter of the central angle) it is c^2 (t/3 + t^3/15 - t^5/105 + ...),
// the k-th term (-1)^k t^(2k-1) / ((2k+1)(2k-1)(2k-3)); in closed form
// c^2 ((1+t^2)^2 atan(t) - t (1-t^2)) / (8 t^2). The sector minus the
// triangle (start, end, centre) loses every digit of a nearly straight arc,
// whose huge radius makes both some c^3/h while their difference is 2ch/3;
// the series keeps them where the closed form would cancel.
double GetSmallSliceArea(double c, double a) {
  const double t = 2.0 * a / c;
  const double t2 = t * t;
  double sum;
  if (t < 0.25) {
    sum = t / 3.0 + t * t2 / 15.0;
    double power = t * t2;
    for (int k = 3; k < 40; ++k) {
      power *= t2;
      const double term = power / ((2.0 * k + 1) * (2.0 * k - 1) * (2.0 * k - 3));
      sum += k % 2 ? -term : term;
      if (term < sum * 1e-18) break;
    }
  } else {
    sum = ((1 + t2) * (1 + t2) * std::atan(t) - t * (1 - t2)) / (8.0 * t2);
  }
  return c * c * sum;
}

}  // namespace

Area CircleSlice::GetArea() const {
  Area ret;
  const Unit h = m_Arc.GetHeight();
  const double c = m_Arc.GetStartEndSegment().GetLength().GetValue();
  if (h == k_NullUnit || !(c > 0)) {
    // Straight (no area), or a full circle: the sector is the whole disk.
    if (h != k_NullUnit) ret = m_Arc.GetSectorArea();
  } else if (!m_Arc.IsBig()) {
    // Counter-clockwise (negative height) counts positive.
    const double a = GetSmallSliceArea(c, h.GetAbs().GetValue());
    ret = Area(h < k_NullUnit ? a : -a);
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
  // The disk test from the chord and the height: a nearly straight arc's
  // centre lies so far out that its rounding exceeds the bulge.
  if (GetArcCircleOffset_G(m_Arc, p).m_Distance > accuracy) return false;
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
