// Arc: common parts with other shapes, distance segments, relations and
// containment, and the arc-tree lookups.
#include <algorithm>
#include <cmath>
#include <utility>

#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/ArcFillet.h"
#include "math/geometry/ArcSet.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Line.h"
#include "math/geometry/PointSearch.h"
#include "math/geometry/SegmentChains.h"
#include "math/geometry/Triangle.h"

namespace geom {

namespace {

using ArcPair = Arc::ArcPair;
using SegmentPair = Arc::SegmentPair;

ArcPair ToArcPair(const SegmentPair& s) { return {s.first, s.second}; }

// Keeps the crossings (point arcs) that lie in the arc's span; a kept second
// moves to the first place.
ArcPair KeepInSpan(const Arc& arc, const ArcPair& crossings, const Unit& accuracy, bool check_points) {
  ArcPair ret;
  Point p;
  for (const OptionalValue_T<Arc>* x : {&crossings.first, &crossings.second}) {
    if (!x->m_Success) continue;
    if (check_points) {
      if (x == &crossings.first)
        QUO_ASSERT_TEXT(x->m_Value.IsPoint(accuracy, &p), "intersections.first.m_Value.IsPoint (accuracy, &p)");
      else
        QUO_ASSERT_TEXT(x->m_Value.IsPoint(accuracy, &p), "intersections.second.m_Value.IsPoint (accuracy, &p)");
    }
    if (!arc.IsInSpan(x->m_Value.GetStart(), accuracy)) continue;
    if (!ret.first.m_Success) ret.first = *x;
    else ret.second = *x;
  }
  return ret;
}

// Two edges that share exactly one end meet there: that end comes first, as
// it is (a crossing computed near it would differ by rounding), then a
// crossing that lies elsewhere (two circles, or a circle and a line, meet
// twice, so edges that touch only at the shared end may still cross once more).
// A crossing along the stretch where the two run within the accuracy of
// each other from the common end is that end again.
template <class Part>
std::pair<OptionalValue_T<Part>, OptionalValue_T<Part>> KeepCommonFirst(
    const Point& common, const std::pair<OptionalValue_T<Part>, OptionalValue_T<Part>>& others, const Arc& a,
    const Arc& b, const Unit& accuracy) {
  std::pair<OptionalValue_T<Part>, OptionalValue_T<Part>> ret{Part(common), {}};
  for (const OptionalValue_T<Part>* x : {&others.first, &others.second}) {
    if (!x->m_Success) continue;
    if (x->m_Value.IsPoint(accuracy)) {
      const Point& p = x->m_Value.GetStart();
      if (p.IsEqualTo(common, accuracy) || MeetAsOneBetween_G(a, b, common, p, accuracy)) continue;
    }
    ret.second = *x;
    break;
  }
  return ret;
}

bool HasPiece(const ArcPair& parts, const Unit& accuracy) {
  return (parts.first.m_Success && !parts.first.m_Value.IsPoint(accuracy)) ||
         (parts.second.m_Success && !parts.second.m_Value.IsPoint(accuracy));
}

DistanceSegment Better(const DistanceSegment& candidate, const DistanceSegment& cur) {
  return candidate < cur ? candidate : cur;
}

// Where an arc and a shape that meet exactly give no crossing point (an end
// of one lies on the other, found by the meeting test's own end check, while
// the crossings of the curves' circles or lines came out a rounding off the
// spans): an end of either that lies on the other, else nothing.
template <class Other>
OptionalValue_T<Point> FindMeetingEnd(const Arc& arc, const Other& other) {
  for (const Point& e : {arc.GetStart(), arc.GetEnd()})
    if (other.IntersectsWith(e, k_NullUnit)) return e;
  for (const Point& e : {other.GetStart(), other.GetEnd()})
    if (arc.IntersectsWith(e, k_NullUnit)) return e;
  return {};
}

bool CheckBound(const DistanceSegment& cur_distance) {
  return QUO_ASSERT_TEXT(cur_distance.GetLength() >= k_NullUnit, "cur_distance >= k_NullUnit");
}

// Whether two circles touch within the accuracy: the sliver where they
// come nearest (the gap between them, or the lens they overlap in) is no
// wider than the accuracy.
bool AreTangentWithin(const Circumference& c1, const Circumference& c2, const Unit& accuracy) {
  const Unit d = (c2.GetCenter() - c1.GetCenter()).GetLength();
  const Unit r1 = c1.GetRadius(), r2 = c2.GetRadius();
  return (d - (r1 + r2)).GetAbs() <= accuracy || (d - (r1 - r2).GetAbs()).GetAbs() <= accuracy;
}

// Tangent curves meet once. Rounding of a circle's centre and radius moves
// the touch along the tangent by far more than the accuracy (by the root of
// the rounding times the radius, some 1e-8 of the coordinates), or splits
// it into two crossings that far apart with a sliver of no width between: a
// contour with a cusp then seemed to cross itself beside the cusp, and two
// tangent discs were cut at different points. The touch is an end of
// either edge that lies on the other (the one nearest the crossing found),
// else the middle of the crossings found.
template <class Other, class Pair>
Point OneTouch(const Arc& a, const Other& other, const Pair& crossings, const Unit& accuracy) {
  const Point found = crossings.second.m_Success
                          ? GetMiddlePoint_G(crossings.first.m_Value.GetStart(), crossings.second.m_Value.GetStart())
                          : crossings.first.m_Value.GetStart();
  OptionalValue_T<Point> end;
  for (const Point& e : {a.GetStart(), a.GetEnd(), other.GetStart(), other.GetEnd()}) {
    if (!a.IntersectsWith(e, accuracy) || !other.IntersectsWith(e, accuracy)) continue;
    if (!end.m_Success || e.GetDistanceSquareTo(found) < end.m_Value.GetDistanceSquareTo(found)) end = e;
  }
  return end.m_Success ? end.m_Value : found;
}

// The crossings found, or the one touch when the curves are tangent within
// the accuracy.
ArcPair TouchOnceIfTangent(const Arc& a, const Arc& other, const Circumference& c1, const Circumference& c2,
                           const ArcPair& crossings, const Unit& accuracy) {
  if (!crossings.first.m_Success || HasPiece(crossings, accuracy)) return crossings;
  if (c1.IsEqualTo(c2, accuracy) || !AreTangentWithin(c1, c2, accuracy)) return crossings;
  return {Arc(OneTouch(a, other, crossings, accuracy)), {}};
}

SegmentPair TouchOnceIfTangent(const Arc& a, const Segment& s, const SegmentPair& crossings, const Unit& accuracy) {
  if (!crossings.first.m_Success || !crossings.first.m_Value.IsPoint(accuracy)) return crossings;
  if (crossings.second.m_Success && !crossings.second.m_Value.IsPoint(accuracy)) return crossings;
  const Circumference c = a.GetCircumference();
  const Unit d = Line(s.GetStart(), s.GetEnd()).GetDistanceTo(c.GetCenter(), k_InfiniteUnit);
  if ((d - c.GetRadius()).GetAbs() > accuracy) return crossings;
  return {Segment(OneTouch(a, s, crossings, accuracy)), {}};
}

// A crossing of a curved arc's circle with a line, moved onto both. The
// circle's crossings are found from its centre and radius; a nearly
// straight arc's centre lies far off (c^2 / 8h), and its rounding puts the
// crossing several times the accuracy off the arc itself, where the split
// of the arc no longer takes it while the line's split still does: the two
// boundaries were cut at different points and a Boolean's walk ran into a
// dead end. One step of Newton's method on the offsets from the line and
// from the arc (measured in the chord's frame) settles it; a crossing at a
// glancing angle, where the step is ill-conditioned, stays as found, and so
// does any crossing the step would not bring nearer to both.
Point OntoArcAndLine(const Arc& arc, const Point& from, const Vector& along, const Point& p) {
  const double len = along.GetLength().GetValue();
  if (!(len > 0) || !std::isfinite(p.m_X) || !std::isfinite(p.m_Y)) return p;
  const double nx = -along.m_Y / len, ny = along.m_X / len;
  auto residuals = [&](const Point& q, ArcCircleOffset* off) {
    *off = GetArcCircleOffset_G(arc, q);
    const double dl = (q.m_X - from.m_X) * nx + (q.m_Y - from.m_Y) * ny;
    return std::pair<double, double>(dl, off->m_Distance.GetValue());
  };
  ArcCircleOffset off;
  const auto [dl, da] = residuals(p, &off);
  const double ax = off.m_Outward.m_X, ay = off.m_Outward.m_Y;
  const double det = nx * ay - ny * ax;
  if (!(std::fabs(det) > 1e-3)) return p;
  // nl . d = -dl and na . d = -da, by Cramer's rule.
  const double dx = (-dl * ay + ny * da) / det;
  const double dy = (-nx * da + dl * ax) / det;
  const Point q(p.m_X + dx, p.m_Y + dy);
  ArcCircleOffset unused;
  const auto [ql, qa] = residuals(q, &unused);
  if (!std::isfinite(q.m_X) || !std::isfinite(q.m_Y) ||
      std::max(std::fabs(ql), std::fabs(qa)) >= std::max(std::fabs(dl), std::fabs(da)))
    return p;
  return q;
}

}  // namespace

// Intersections

bool MeetAsOneBetween_G(const Arc& a, const Arc& b, const Point& p, const Point& q, const Unit& accuracy) {
  const Point m = GetMiddlePoint_G(p, q);
  const Unit bound = accuracy * 2.0;
  return a.GetDistanceTo(m, bound) <= accuracy && b.GetDistanceTo(m, bound) <= accuracy;
}

SegmentPair Arc::GetIntersectionsWith(const Segment& s, const Unit& accuracy) const {
  if (!GetBoundingBox().OverlapsWith(GetExpandedBBox_T(s, accuracy))) return {};
  if (IsSegment(accuracy)) return {m_Chord.GetIntersectionWith(s, accuracy), {}};
  if (!IntersectsWith(s, k_NullUnit)) {
    const DistanceSegment ds = GetDistanceSegmentTo(s, DistanceSegment(k_InfiniteUnit));
    if (ds.GetLength() > accuracy) return {};
    return {Segment(ds.GetSegment().GetMidPoint()), {}};
  }
  const Circumference circle = GetCircumference();
  if (IsFullCircle()) {
    const auto x = circle.GetIntersectionsWith(s, accuracy);
    SegmentPair ret;
    if (x.first.m_Success) ret.first = Segment(x.first.m_Value);
    if (x.second.m_Success) ret.second = Segment(x.second.m_Value);
    return TouchOnceIfTangent(*this, s, ret, accuracy);
  }
  Point sp;
  if (s.IsPoint(accuracy, &sp)) {
    const OptionalValue_T<Point> q = GetProjectionOf(sp, accuracy);
    if (!q.m_Success) return {};
    return {Segment(q.m_Value), {}};
  }
  const auto common = m_Chord.GetCommonEndPoints(s, k_NullUnit);
  if (common.first.m_Success && common.second.m_Success)
    return {Segment(common.first.m_Value), Segment(common.second.m_Value)};
  auto x = circle.GetIntersectionsWith(s, k_NullUnit);
  if (!x.first.m_Success) x = circle.GetIntersectionsWith(s, accuracy);
  // The circle of a flat arc (its centre 6e7 off for a chord of 2.5e-3 bowed
  // by 1.3e-14) is known only to the rounding of that centre: its crossings
  // with a line can be lost altogether, or, where the arc runs nearly along
  // the line, lie far from where the arc crosses it. The crossings found in
  // the chord's frame that lie on the segment stand for the circle's.
  const OptionalValue_T<std::vector<Point>> flat =
      GetFlatArcLineCrossings_G(*this, s.GetStart(), s.GetEnd() - s.GetStart());
  std::vector<Point> on_segment;
  for (const Point& p : flat.m_Value)
    if (s.IntersectsWith(p, accuracy)) on_segment.push_back(p);
  if (!on_segment.empty()) {
    x.first = on_segment.front();
    x.second = on_segment.size() > 1 ? OptionalValue_T<Point>(on_segment.back()) : OptionalValue_T<Point>();
  }
  // Two crossings found so are two unless the arc reaches past the line by
  // no more than the accuracy between them (the tangency test, round the far
  // centre, took two crossings 6e-8 apart for one touch between them).
  const bool two_apart = on_segment.size() == 2 &&
                         GetDistanceTo(GetMiddlePoint_G(on_segment[0], on_segment[1]), accuracy * 2.0) > accuracy;
  for (OptionalValue_T<Point>* p : {&x.first, &x.second})
    if (p->m_Success) p->m_Value = OntoArcAndLine(*this, s.GetStart(), s.GetEnd() - s.GetStart(), p->m_Value);
  SegmentPair ret;
  for (const OptionalValue_T<Point>* p : {&x.first, &x.second}) {
    if (!p->m_Success || !IsInSpan(p->m_Value, accuracy)) continue;
    if (!ret.first.m_Success) ret.first = Segment(p->m_Value);
    else ret.second = Segment(p->m_Value);
  }
  if (!two_apart) ret = TouchOnceIfTangent(*this, s, ret, accuracy);
  if (common.first.m_Success) return KeepCommonFirst<Segment>(common.first.m_Value, ret, *this, Arc(s), accuracy);
  return ret;
}

SegmentPair Arc::GetIntersectionsWith(const Line& l, const Unit& accuracy) const {
  if (IsSegment(accuracy)) return {l.GetIntersectionWith(m_Chord, accuracy), {}};
  if (!GetBoundingBox().IntersectsWith(l, accuracy)) return {};
  const auto x = GetCircumference().GetIntersectionsWith(l, accuracy);
  SegmentPair ret;
  for (const OptionalValue_T<Point>* p : {&x.first, &x.second}) {
    if (!p->m_Success || !IsInSpan(p->m_Value, accuracy)) continue;
    if (!ret.first.m_Success) ret.first = Segment(p->m_Value);
    else ret.second = Segment(p->m_Value);
  }
  return ret;
}

ArcPair Arc::GetIntersectionsWith(const Circumference& c, const Unit& accuracy) const {
  const Box cb = GetExpandedBBox_T(c, accuracy);
  if (!GetBoundingBox().OverlapsWith(cb) || !GetBBox().OverlapsWith(cb)) return {};
  if (IsSegment(accuracy)) {
    const auto x = c.GetIntersectionsWith(m_Chord, accuracy);
    ArcPair ret;
    if (x.first.m_Success) ret.first = Arc(x.first.m_Value);
    if (x.second.m_Success) ret.second = Arc(x.second.m_Value);
    return ret;
  }
  const Circumference circle = GetCircumference();
  if (circle.IsEqualTo(c, accuracy)) return {*this, {}};
  return KeepInSpan(*this, circle.GetIntersectionsWith(c, accuracy), accuracy, true);
}

namespace {

// The crossings of two curved arcs that meet: a full circle's circumference
// crossings, the overlaps of arcs of one circle, or the crossings of the two
// circles that lie in both spans.
ArcPair GetCrossingsOfCurved(const Arc& a, const Arc& other, const Unit& accuracy) {
  const Circumference c1 = a.GetCircumference();
  const Circumference c2 = other.GetCircumference();
  if (a.IsFullCircle()) return TouchOnceIfTangent(a, other, c1, c2, other.GetIntersectionsWith(c1, accuracy), accuracy);
  if (other.IsFullCircle()) return TouchOnceIfTangent(a, other, c1, c2, a.GetIntersectionsWith(c2, accuracy), accuracy);
  if (c1.IsEqualTo(c2, accuracy)) return GetArcOverlap_G(a, other, c1.Interpolate(c2, 0.5), accuracy);
  const auto near_common = a.GetStartEndSegment().GetCommonEndPoints(other.GetStartEndSegment(), accuracy);
  if (near_common.first.m_Success && near_common.second.m_Success)
    return {Arc(near_common.first.m_Value), Arc(near_common.second.m_Value)};
  const auto crossings = c1.GetIntersectionsWith(c2, accuracy);
  ArcPair ret;
  Point p;
  for (const OptionalValue_T<Arc>* x : {&crossings.first, &crossings.second}) {
    if (!x->m_Success) continue;
    if (x == &crossings.first)
      QUO_ASSERT_TEXT(x->m_Value.IsPoint(accuracy, &p), "intersections.first.m_Value.IsPoint (accuracy, &p)");
    else
      QUO_ASSERT_TEXT(x->m_Value.IsPoint(accuracy, &p), "intersections.second.m_Value.IsPoint (accuracy, &p)");
    const Point q = x->m_Value.GetStart();
    if (!a.IsInSpan(q, accuracy) || !other.IsInSpan(q, accuracy)) continue;
    if (!ret.first.m_Success) ret.first = *x;
    else ret.second = *x;
  }
  return TouchOnceIfTangent(a, other, c1, c2, ret, accuracy);
}

}  // namespace

ArcPair Arc::GetIntersectionsWith(const Arc& other, const Unit& accuracy) const {
  if (!IntersectsWith(other, accuracy)) return {};
  if (IsEqualTo(other, accuracy)) return {Interpolate(other, 0.5), {}};
  const Arc reversed = other.GetReversed();
  if (IsEqualTo(reversed, accuracy)) return {Interpolate(reversed, 0.5), {}};
  if (other.IsSegment(accuracy)) return ToArcPair(GetIntersectionsWith(other.m_Chord, accuracy));
  if (IsSegment(accuracy)) return ToArcPair(other.GetIntersectionsWith(m_Chord, accuracy));
  // Arcs of one circle (within the accuracy) share what they overlap even
  // where they do not meet exactly: drawn from different points, one circle
  // may come out a rounding inside the other, and the nearest points alone
  // would lose the common part.
  if (IntersectsWith(other, k_NullUnit) || GetCircumference().IsEqualTo(other.GetCircumference(), accuracy)) {
    const auto common = m_Chord.GetCommonEndPoints(other.m_Chord, k_NullUnit);
    if (common.first.m_Success && common.second.m_Success)
      return {Arc(common.first.m_Value), Arc(common.second.m_Value)};
    const ArcPair crossings = GetCrossingsOfCurved(*this, other, accuracy);
    if (common.first.m_Success &&
        (TouchOnlyAtJoint_G(*this, other) || !HasPiece(crossings, accuracy)))
      return KeepCommonFirst<Arc>(common.first.m_Value, crossings, *this, other, accuracy);
    return crossings;
  }
  // Within the accuracy only: where they come nearest, unless that is the
  // end they share again (tangent circles that miss each other by a
  // rounding, one starting where the other ends).
  const DistanceSegment ds = GetDistanceSegmentTo(other, DistanceSegment(k_InfiniteUnit));
  const ArcPair nearest{Arc(ds.GetSegment().GetMidPoint()), {}};
  const auto common = m_Chord.GetCommonEndPoints(other.m_Chord, k_NullUnit);
  if (common.first.m_Success) return KeepCommonFirst<Arc>(common.first.m_Value, nearest, *this, other, accuracy);
  return nearest;
}

std::pair<OptionalValue_T<Arc>, OptionalValue_T<Arc>> GetArcOverlap_G(const Arc& arc1, const Arc& arc2,
                                                                      const Circumference& circle,
                                                                      const Unit& accuracy) {
  Arc a1 = arc1;
  Arc a2 = arc1.HasSameOrientationAs(arc2) ? arc2 : arc2.GetReversed();
  for (const Point e : {arc1.GetStart(), arc1.GetEnd()}) {
    if (e.IsEqualTo(a2.GetStart(), accuracy) || e.IsEqualTo(a2.GetEnd(), accuracy)) {
      a1 = a1.SnapToPoint(e, accuracy);
      a2 = a2.SnapToPoint(e, accuracy);
    }
  }
  a1 = a1.ProjectOnto(circle);
  a2 = a2.ProjectOnto(circle);
  const double h = a1.GetRateOf(a2.GetStart(), accuracy);
  const double m = a1.GetRateOf(a2.GetEnd(), accuracy);
  const int dir = a1.GetOrientation();
  const Point center = circle.GetCenter();
  const Unit la1 = a1.GetLength(), la2 = a2.GetLength();
  auto make_part = [&](const Point& from, const Point& to, bool strict) -> Arc {
    if (from.IsEqualTo(to, accuracy)) return Arc(GetMiddlePoint_G(from, to));
    const Arc part(Segment(from, to), dir, center);
    const Unit la = part.GetLength();
    if (strict) QUO_ASSERT_TEXT(la <= la1 && la <= la2, "la <= la1 && la <= la2");
    QUO_ASSERT_TEXT(la <= la1 * 1.01 && la <= la2 * 1.01, "la <= la1 * 1.01 && la <= la2 * 1.01");
    return part;
  };
  if (m >= h) {
    if (h > 1) return {};
    if (m <= 1) return {a2, {}};
    // A rate of 0 takes the second start for the first within the accuracy
    // in each coordinate, which may still lie before it by more than the
    // accuracy (up to its diagonal), where the snapping above (by distance)
    // left it: the common part then starts at the first arc's start.
    const bool before = h == 0 && !a1.IsInSpan(a2.GetStart(), k_NullUnit);
    return {make_part(before ? a1.GetStart() : a2.GetStart(), a1.GetEnd(), true), {}};
  }
  std::pair<OptionalValue_T<Arc>, OptionalValue_T<Arc>> ret;
  auto add = [&](const Arc& a) {
    if (!ret.first.m_Success) ret.first = a;
    else ret.second = a;
  };
  if (h <= 1) add(make_part(a2.GetStart(), a1.GetEnd(), false));
  if (m <= 1) add(make_part(a1.GetStart(), a2.GetEnd(), false));
  return ret;
}

ArcPair Arc::GetIntersectionsWith(const Circle& disk, const Unit& accuracy) const {
  const IntersectionType relation = GetRelationTo(disk, accuracy);
  if (relation == k_NoIntersection) return {};
  if (relation == k_ThisInsideOther) return {*this, {}};
  if (IsSegment(accuracy)) {
    const OptionalValue_T<Segment> s = disk.IntersectWithSegment(m_Chord, accuracy);
    if (!s.m_Success) return {};
    return {Arc(s.m_Value), {}};
  }
  const ArcPair rim = GetIntersectionsWith(disk.GetCircumference(), accuracy);
  if (rim.first.m_Success && !rim.first.m_Value.IsPoint(accuracy)) return {*this, {}};  // on the rim
  std::vector<Point> points;
  for (const OptionalValue_T<Arc>* x : {&rim.first, &rim.second})
    if (x->m_Success) points.push_back(x->m_Value.GetStart());
  const bool full = IsFullCircle();
  if (!full) {
    if (disk.IsPointInside(GetStart(), accuracy)) points.push_back(GetStart());
    if (disk.IsPointInside(GetEnd(), accuracy)) points.push_back(GetEnd());
  }
  std::sort(points.begin(), points.end(), ArcPointOrder(*this));
  if (full) {
    points.insert(points.begin(), GetStart());
    points.push_back(GetStart());
  }
  EraseAdjacentEqualPoints_T(points, accuracy);
  if (full && points.size() == 1) points.push_back(GetStart());
  const int dir = GetOrientation();
  const Point center = GetCenter();
  std::vector<Arc> parts;
  bool previous_taken = false;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Arc piece = points[i] == points[i + 1] ? *this : Arc(Segment(points[i], points[i + 1]), dir, center);
    const bool taken = disk.IsPointInside(piece.GetMidPoint(), accuracy);
    if (taken) parts.push_back(piece);
    else if (!previous_taken) parts.push_back(Arc(points[i]));
    previous_taken = taken;
  }
  if (!points.empty() && (points.size() == 1 || !previous_taken)) parts.push_back(Arc(points.back()));
  ArcPair ret;
  if (!parts.empty()) ret.first = parts[0];
  if (parts.size() > 1) ret.second = parts[1];
  return ret;
}

ArcPair Arc::GetIntersectionsWith(const Triangle&, const Unit&) const {
  QUO_ASSERT_TEXT(false, "There is something to do here!");
  return {};
}

OptionalValue_T<Point> Arc::GetProjectionOf(const Point& p, const Unit& accuracy) const {
  if (!IntersectsWith(p, accuracy)) return {};
  return GetMiddlePoint_G(p, GetNearestPointTo(p));
}

// Distance segments. Each runs from this arc to the other shape.

DistanceSegment Arc::GetDistanceSegmentTo(const Segment& s, const DistanceSegment& cur_distance) const {
  CheckBound(cur_distance);
  if (cur_distance.GetLength() == k_NullUnit) return cur_distance;
  if (m_Height == k_NullUnit) return m_Chord.GetDistanceSegmentTo(s, cur_distance);
  if (!GetExpandedBoundingBox_T(*this, cur_distance.GetLength()).OverlapsWith(s.GetBBox())) return cur_distance;
  const Circumference circle = GetCircumference();
  if (IsFullCircle()) return circle.GetDistanceSegmentTo(s, cur_distance);
  if (IntersectsWith(s, k_NullUnit)) {
    const SegmentPair x = GetIntersectionsWith(s, k_NullUnit);
    if (x.first.m_Success) {
      QUO_ASSERT_TEXT(x.first.m_Value.IsPoint(k_NullUnit), "ss.IsPoint(0, NULL)");
      return DistanceSegment(x.first.m_Value.GetStart());
    }
    const OptionalValue_T<Point> end = FindMeetingEnd(*this, s);
    if (end.m_Success) return DistanceSegment(end.m_Value);
  }
  DistanceSegment best = cur_distance;
  best = s.GetDistanceSegmentTo(GetStart(), best.GetReversed()).GetReversed();
  best = s.GetDistanceSegmentTo(GetEnd(), best.GetReversed()).GetReversed();
  best = GetDistanceSegmentTo(s.GetStart(), best);
  best = GetDistanceSegmentTo(s.GetEnd(), best);
  if (best.GetLength() == k_NullUnit) return best;
  const Circle disk = circle.GetCircle();
  if (!disk.IntersectsWith(s, k_NullUnit)) {
    const DistanceSegment ds = circle.GetDistanceSegmentTo(s, best);
    if (ds != best && IsInSpan(ds.GetSegment().GetStart(), k_NullUnit)) best = Better(ds, best);
  }
  return best;
}

DistanceSegment Arc::GetDistanceSegmentTo(const Line& l, const DistanceSegment& cur_distance) const {
  CheckBound(cur_distance);
  if (cur_distance.GetLength() == k_NullUnit) return cur_distance;
  if (m_Height == k_NullUnit) return l.GetDistanceSegmentTo(m_Chord, cur_distance.GetReversed()).GetReversed();
  if (!GetExpandedBoundingBox_T(*this, cur_distance.GetLength()).IntersectsWith(l, k_NullUnit)) return cur_distance;
  const Circumference circle = GetCircumference();
  if (IsFullCircle()) return circle.GetDistanceSegmentTo(l, cur_distance);
  if (IntersectsWith(l, k_NullUnit)) {
    const SegmentPair x = GetIntersectionsWith(l, k_NullUnit);
    if (x.first.m_Success) {
      QUO_ASSERT_TEXT(x.first.m_Value.IsPoint(k_NullUnit), "ss.IsPoint(0, NULL)");
      return DistanceSegment(x.first.m_Value.GetStart());
    }
    // An end on the line is where they meet.
    for (const Point& e : {GetStart(), GetEnd()})
      if (l.Contains(e, k_NullUnit)) return DistanceSegment(e);
  }
  DistanceSegment best = cur_distance;
  best = l.GetDistanceSegmentTo(GetStart(), best.GetReversed()).GetReversed();
  best = l.GetDistanceSegmentTo(GetEnd(), best.GetReversed()).GetReversed();
  const DistanceSegment ds = circle.GetDistanceSegmentTo(l, best);
  if (ds != best && IsInSpan(ds.GetSegment().GetStart(), k_NullUnit)) best = Better(ds, best);
  return best;
}

DistanceSegment Arc::GetDistanceSegmentTo(const Circumference& c, const DistanceSegment& cur_distance) const {
  CheckBound(cur_distance);
  if (cur_distance.GetLength() == k_NullUnit) return cur_distance;
  if (m_Height == k_NullUnit) return c.GetDistanceSegmentTo(m_Chord, cur_distance.GetReversed()).GetReversed();
  if (!GetExpandedBoundingBox_T(*this, cur_distance.GetLength()).OverlapsWith(c.GetBBox())) return cur_distance;
  const Circumference circle = GetCircumference();
  if (IsFullCircle()) return circle.GetDistanceSegmentTo(c, cur_distance);
  if (IntersectsWith(c, k_NullUnit)) {
    const ArcPair x = GetIntersectionsWith(c, k_NullUnit);
    if (x.first.m_Success) return DistanceSegment(x.first.m_Value.GetStart());
    for (const Point& e : {GetStart(), GetEnd()})
      if (c.IntersectsWith(e, k_NullUnit)) return DistanceSegment(e);
  }
  const DistanceSegment ds = circle.GetDistanceSegmentTo(c, cur_distance);
  if (ds != cur_distance && IsInSpan(ds.GetSegment().GetStart(), k_NullUnit)) return ds;
  DistanceSegment best = c.GetDistanceSegmentTo(GetStart(), cur_distance.GetReversed()).GetReversed();
  return c.GetDistanceSegmentTo(GetEnd(), best.GetReversed()).GetReversed();
}

DistanceSegment Arc::GetDistanceSegmentTo(const Arc& a, const DistanceSegment& cur_distance) const {
  CheckBound(cur_distance);
  if (cur_distance.GetLength() == k_NullUnit) return cur_distance;
  if (m_Height == k_NullUnit) return a.GetDistanceSegmentTo(m_Chord, cur_distance.GetReversed()).GetReversed();
  if (a.m_Height == k_NullUnit) return GetDistanceSegmentTo(a.m_Chord, cur_distance);
  if (!GetExpandedBoundingBox_T(*this, cur_distance.GetLength()).OverlapsWith(a.GetBoundingBox()))
    return cur_distance;
  if (IsFullCircle())
    return a.GetDistanceSegmentTo(GetCircumference(), cur_distance.GetReversed()).GetReversed();
  if (a.IsFullCircle()) return GetDistanceSegmentTo(a.GetCircumference(), cur_distance);
  if (IntersectsWith(a, k_NullUnit)) {
    const ArcPair x = GetIntersectionsWith(a, k_NullUnit);
    if (x.first.m_Success) return DistanceSegment(x.first.m_Value.GetStart());
    const OptionalValue_T<Point> end = FindMeetingEnd(*this, a);
    if (end.m_Success) return DistanceSegment(end.m_Value);
  }
  DistanceSegment best = cur_distance;
  best = a.GetDistanceSegmentTo(GetStart(), best.GetReversed()).GetReversed();
  best = a.GetDistanceSegmentTo(GetEnd(), best.GetReversed()).GetReversed();
  best = GetDistanceSegmentTo(a.GetStart(), best);
  best = GetDistanceSegmentTo(a.GetEnd(), best);
  const Circumference c1 = GetCircumference();
  const Circumference c2 = a.GetCircumference();
  if (best.GetLength() != k_NullUnit && !c1.IntersectsWith(c2, k_NullUnit)) {
    const DistanceSegment ds = c1.GetDistanceSegmentTo(c2, DistanceSegment(best.GetLength() * 2.0));
    if (ds < best && IsInSpan(ds.GetSegment().GetStart(), k_NullUnit) &&
        a.IsInSpan(ds.GetSegment().GetEnd(), k_NullUnit))
      best = ds;
  }
  return best;
}

DistanceSegment Arc::GetDistanceSegmentTo(const Circle& disk, const DistanceSegment& cur_distance) const {
  CheckBound(cur_distance);
  if (cur_distance.GetLength() == k_NullUnit) return cur_distance;
  if (m_Height == k_NullUnit) return disk.GetDistanceSegmentTo(m_Chord, cur_distance.GetReversed()).GetReversed();
  if (!GetExpandedBoundingBox_T(*this, cur_distance.GetLength()).OverlapsWith(disk.GetBBox())) return cur_distance;
  const ArcPair x = GetIntersectionsWith(disk, k_NullUnit);
  if (x.first.m_Success) return DistanceSegment(x.first.m_Value.GetStart());
  const DistanceSegment ds = GetCircumference().GetDistanceSegmentTo(disk.GetCircumference(), cur_distance);
  if (ds != cur_distance && IsInSpan(ds.GetSegment().GetStart(), k_NullUnit)) return ds;
  DistanceSegment best = disk.GetDistanceSegmentTo(GetStart(), cur_distance.GetReversed()).GetReversed();
  return disk.GetDistanceSegmentTo(GetEnd(), best.GetReversed()).GetReversed();
}

DistanceSegment Arc::GetDistanceSegmentTo(const Box& b, const DistanceSegment& cur_distance) const {
  CheckBound(cur_distance);
  if (cur_distance.GetLength() == k_NullUnit || b.IsEmpty()) return cur_distance;
  if (m_Height == k_NullUnit) return b.GetDistanceSegmentTo(m_Chord, cur_distance.GetReversed()).GetReversed();
  if (!GetExpandedBoundingBox_T(*this, cur_distance.GetLength()).OverlapsWith(b)) return cur_distance;
  if (IsFullCircle()) return GetCircumference().GetDistanceSegmentTo(b, cur_distance);
  if (b.Contains(GetStart())) return DistanceSegment(GetStart());
  if (b.Contains(GetEnd())) return DistanceSegment(GetEnd());
  DistanceSegment best = cur_distance;
  for (const Segment& side : b.GetSides(k_CCW)) {
    best = GetDistanceSegmentTo(side, best);
    if (best.GetLength() == k_NullUnit) break;
  }
  return best;
}

DistanceSegment Arc::GetDistanceSegmentTo(const Triangle& t, const DistanceSegment& cur_distance) const {
  CheckBound(cur_distance);
  if (cur_distance.GetLength() == k_NullUnit) return cur_distance;
  if (m_Height == k_NullUnit) return t.GetDistanceSegmentTo(m_Chord, cur_distance.GetReversed()).GetReversed();
  if (!GetExpandedBoundingBox_T(*this, cur_distance.GetLength()).OverlapsWith(t.GetBBox())) return cur_distance;
  if (t.IntersectsWith(GetStart(), k_NullUnit)) return DistanceSegment(GetStart());
  if (t.IntersectsWith(GetEnd(), k_NullUnit)) return DistanceSegment(GetEnd());
  DistanceSegment best = cur_distance;
  for (const Segment& e : t.GetEdges()) {
    best = GetDistanceSegmentTo(e, best);
    if (best.GetLength() == k_NullUnit) break;
  }
  return best;
}

// Relations

namespace {
IntersectionType FromBool(bool b) { return b ? k_Intersecting : k_NoIntersection; }
IntersectionType Exchanged(IntersectionType t) {
  if (t == k_ThisInsideOther) return k_OtherInsideThis;
  if (t == k_OtherInsideThis) return k_ThisInsideOther;
  return t;
}
}  // namespace

IntersectionType Arc::GetRelationTo(const Point& p, const Unit& a) const { return FromBool(IntersectsWith(p, a)); }
IntersectionType Arc::GetRelationTo(const Segment& s, const Unit& a) const { return FromBool(IntersectsWith(s, a)); }
IntersectionType Arc::GetRelationTo(const Line& l, const Unit& a) const { return FromBool(IntersectsWith(l, a)); }
IntersectionType Arc::GetRelationTo(const Arc& o, const Unit& a) const { return FromBool(IntersectsWith(o, a)); }
IntersectionType Arc::GetRelationTo(const Circumference& c, const Unit& a) const {
  return FromBool(IntersectsWith(c, a));
}

IntersectionType Arc::GetRelationTo(const Box& b, const Unit& accuracy) const {
  if (!IntersectsWith(b, accuracy)) return k_NoIntersection;
  if (GetBBox().GetRelationTo(b, accuracy) == k_ThisInsideOther) return k_ThisInsideOther;
  return k_Intersecting;
}

IntersectionType Arc::GetRelationTo(const Circle& disk, const Unit& accuracy) const {
  const Box db = disk.GetBBox();
  if (!db.OverlapsWith(GetBoundingBox()) || !db.OverlapsWith(GetBBox())) return k_NoIntersection;
  if (IntersectsWith(disk.GetCircumference(), accuracy)) return k_Intersecting;
  return Exchanged(disk.GetRelationTo(GetStart(), k_NullUnit));
}

IntersectionType Arc::GetRelationTo(const Triangle& t, const Unit& accuracy) const {
  const Box tb = t.GetBBox();
  if (!tb.OverlapsWith(GetBoundingBox()) || !tb.OverlapsWith(GetBBox())) return k_NoIntersection;
  for (int e = 1; e <= 3; ++e)
    if (IntersectsWith(t.GetEdge(e), accuracy)) return k_Intersecting;
  return Exchanged(t.GetRelationTo(GetStart(), k_NullUnit));
}

bool Arc::Contains(const Arc& other, const Unit& accuracy) const {
  const bool straight = IsSegment(accuracy);
  if (straight != other.IsSegment(accuracy)) return false;
  if (!IntersectsWith(other.GetStart(), accuracy)) return false;
  if (other.IsPoint(accuracy)) return true;
  if (!IntersectsWith(other.GetEnd(), accuracy)) return false;
  if (straight) return true;
  if (!IntersectsWith(other.GetMidPoint(), accuracy)) return false;
  if (IsFullCircle()) return true;
  // Start, end and middle on this arc, yet other may still run the long way
  // round through the gap: then it passes over this arc's start. Meeting the
  // start at one of its own ends is fine.
  return other.IsEndPoint(GetStart(), accuracy) || !other.IntersectsWith(GetStart(), accuracy);
}

// Trees

OptionalValue_T<Arc> Arc::FindInTree(const ArcTree& tree, const Unit& accuracy) const {
  const Box query = GetBBox().GetExpanded(accuracy);
  for (auto it = tree.BeginInBox(query, 1); it != tree.End(); ++it) {
    const Arc& stored = *it;
    if (stored.m_Chord != m_Chord) continue;
    if (stored.IsEqualTo(*this, accuracy)) return stored;
    const Arc back = stored.GetReversed();
    if (back.IsEqualTo(*this, accuracy)) return back;
  }
  return {};
}

OptionalValue_T<Arc> Arc::FindEqualInTree(const ArcTree& tree, const Unit& accuracy) const {
  const Box query = GetBBox().GetExpanded(accuracy);
  for (auto it = tree.BeginInBox(query, 1); it != tree.End(); ++it) {
    const Arc& stored = *it;
    if (stored.IsEqualTo(*this, accuracy)) return stored;
    const Arc back = stored.GetReversed();
    if (back.IsEqualTo(*this, accuracy)) return back;
  }
  return {};
}

bool Arc::IntersectsAnyPointOf(const PointTree& tree, const Unit& accuracy) const {
  const Box query = GetBBox().GetExpanded(accuracy);
  for (auto it = tree.BeginInBox(query, 1); it != tree.End(); ++it)
    if (query.Contains(*it) && IntersectsWith(*it, accuracy)) return true;
  return false;
}

}  // namespace geom
