// Arc: span tests, positions, intersection tests and distances.
#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Line.h"
#include "math/geometry/Triangle.h"

namespace geom {

// Span

bool IsInAngularSpan_G(const Point& p, const Point& c, const Point& s, const Point& e, int dir) {
  const int ccw = dir;
  QUO_ASSERT(ccw == k_CW || ccw == k_CCW);
  // The value 2 means that the three points are in line. The tests work on orientations around c
  // alone, so the distance of p from c plays no part: p anywhere on the ray through a point of the
  // span counts as inside.
  const int b = GetOrientation_G(c, s, p);
  const int f = GetOrientation_G(c, p, e);
  const int k = GetOrientation_G(c, s, e);
  // The turn from s to e is under half a circle when it runs the same way as the triangle c, s, e,
  // and over half when it runs the other way.
  const bool short_turn = dir == k;
  if (b != 2 && f != 2) {
    // With s and e on one line through c the span is a half turn, and the side of that line on
    // which p lies decides.
    if (k == 2) return dir == b;
    // When all three agree, p is in the wedge narrower than a half turn. With c = (0, 0), s = (1,
    // 0), e = (0, 1), the point (1, 1) passes for a counter-clockwise span and fails for a
    // clockwise one; (-1, -1) does the opposite.
    if (b == f && f == k) return short_turn;
    return !short_turn;
  }
  if (b != 2) {
    // Here p is on the line through c and e. A span of a half turn or more that ends at e also
    // holds the direction opposite e, so both sides of c count.
    if (!short_turn || k == 2) return true;
    // A short span holds only e's own ray; the scalar product rejects the ray on the far side of
    // c.
    return (e - c).GetScalarProductWith(p - c) > k_NullArea;
  }
  // If p is in line with both s and e, it is at c or on the diameter that bounds a half turn, and
  // counts as inside.
  if (f == 2 || !short_turn || k == 2) return true;
  return (s - c).GetScalarProductWith(p - c) > k_NullArea;
}

// For a curved arc this tests the sector seen from the centre, not closeness to the curve, so
// callers must check the distance separately. For an arc that is straight within the accuracy it
// tests the projection onto the chord instead.
bool Arc::IsInSpan(const Point& p, const Unit& accuracy) const {
  if (IsCircumference()) return true;
  if (IsSegment(accuracy)) return m_Chord.ContainsProjectionOf(p, accuracy);
  if (IsEndPoint(p, accuracy)) return true;
  const Point c = GetCenter();
  // A point this near the centre has no dependable direction, so it is taken to be in the span of
  // any arc.
  if (p.IsInsideCircle(c, accuracy)) return true;
  const int dir = GetOrientation();
  if (IsInAngularSpan_G(p, c, GetStart(), GetEnd(), dir)) return true;
  if (accuracy == k_NullUnit) return false;
  // The slack is a shift of p across its radius, one accuracy to either side. It is a length at
  // p's own distance from the centre, so its angle shrinks farther out: 0.01 is about 0.01 radians
  // at distance 1 but 0.001 at distance 10.
  const Vector n = (p - c).GetNormalWithLength(accuracy);
  return IsInAngularSpan_G(p + n, c, GetStart(), GetEnd(), dir) ||
         IsInAngularSpan_G(p - n, c, GetStart(), GetEnd(), dir);
}

bool Arc::IsAzimuthInside(const Azimuth& az) const {
  if (IsFullCircle()) return true;
  // A straight arc has no centre to measure an azimuth from, so the query answers false there.
  if (!QUO_ASSERT(!IsSegment(0, NULL))) return false;
  // Any distance from the centre would do, as the span test looks at direction; a unit vector
  // stands for the azimuth.
  return IsInSpan(GetCenter() + Vector(az, k_UnitOne), k_NullUnit);
}

// Positions

double Arc::GetRateAtAzimuth(const Azimuth& az) const {
  if (!QUO_ASSERT_TEXT(!IsSegment(k_NullUnit), "!IsSegment (0, NULL)")) return 0.0;
  // Measuring in the arc's own orientation makes the rate grow from start to end for both
  // orientations. On a quarter circle, 45 degrees past the start gives 45 / 90 = 0.5, and 180
  // degrees gives 2, so a rate above 1 means beyond the end.
  const Angle turn = GetStartRadiusAzimuth().GetAngleTo(az, GetOrientation());
  return turn.GetRatio(GetAngle());
}

// The start is tested before the end, so on a closed arc the common point gets rate 0, not 1.
double Arc::GetRateOf(const Point& p, const Unit& accuracy) const {
  if (p.IsEqualTo(GetStart(), accuracy)) return 0.0;
  if (p.IsEqualTo(GetEnd(), accuracy)) return 1.0;
  if (IsSegment(accuracy)) return m_Chord.GetOffsetOf(p);
  const Point c = GetCenter();
  // The centre has no azimuth; 0 is the agreed answer for it.
  if (p.IsEqualTo(c, accuracy)) return 0.0;
  // Points on the radius through an end are snapped to that end. Without this, rounding that puts
  // p 0.1 degrees before the start of a 90 degree arc would be measured as a turn of 359.9
  // degrees, a rate of about 4 instead of 0. The scalar product keeps out points across the
  // centre.
  if (GetStart() != c && Line(c, GetStart()).Contains(p, accuracy) &&
      (p - c).GetScalarProductWith(GetStart() - c) > k_NullArea)
    return 0.0;
  if (GetEnd() != c && Line(c, GetEnd()).Contains(p, accuracy) &&
      (p - c).GetScalarProductWith(GetEnd() - c) > k_NullArea)
    return 1.0;
  return GetRateAtAzimuth((p - c).GetAzimuth());
}

// Rates 0, 0.5 and 1 bypass the circle, so the ends come back exactly and neighbouring parts join
// without a rounding gap. The rate is not clamped: on a curved arc, values outside 0 to 1 run on
// along the circle.
Point Arc::GetPointAtRate(double rate) const {
  if (IsSegment(k_NullUnit)) return m_Chord.GetPointAt(rate);
  if (rate == 0) return GetStart();
  if (rate == 1) return GetEnd();
  if (rate == 0.5) return GetMidPoint();
  const Circumference circle = GetCircumference();
  return circle.GetPointAt(GetStartRadiusAzimuth() + GetAngle() * rate);
}

// The part runs from rate a to rate b, so a > b gives a piece travelled backwards: GetPart(0.75,
// 0.25) of a counter-clockwise arc is clockwise.
Arc Arc::GetPart(double a, double b) const {
  if (IsSegment(k_NullUnit)) return Arc(m_Chord.GetSubSegment(a, b), k_NullUnit);
  // These two cases must precede the p1 == p2 test: on a full circle both ends coincide, and the
  // whole arc would shrink to a point.
  if (a == 0 && b == 1) return *this;
  if (a == 1 && b == 0) return GetReversed();
  const Point p1 = GetPointAtRate(a);
  const Point p2 = GetPointAtRate(b);
  if (p1 == p2) return Arc(p1);
  const int o = a > b ? GetOppositeOrientation_G(GetOrientation()) : GetOrientation();
  return Arc(Segment(p1, p2), o, GetCenter());
}

Point Arc::GetNearestPointTo(const Point& p) const {
  if (p == GetStart() || p == GetEnd() || p == GetMidPoint()) return p;
  // The infinite bound keeps the search from being cut short and handing back the bound itself.
  // The distance segment runs from the arc to p, so its start is the point on the arc.
  return GetDistanceSegmentTo(p, DistanceSegment(k_InfiniteUnit)).GetSegment().GetStart();
}

// On success the result is p itself, not the end it matched, so it may differ from that end by up
// to the accuracy.
OptionalValue_T<Point> Arc::FindEndPoint(const Point& p, const Unit& accuracy) const {
  if (IsEndPoint(p, accuracy)) return p;
  return {};
}

// Orders points by their rate along the arc, from its start to its end. Points with the same rate,
// such as two on one radius of a curved arc, count as equivalent in a sorted container.
bool ArcPointOrder::operator()(const Point& p1, const Point& p2) const {
  const double ra1 = m_Arc.GetRateOf(p1, k_NullUnit);
  const double ra2 = m_Arc.GetRateOf(p2, k_NullUnit);
  QUO_ASSERT(0.0 <= ra1);
  QUO_ASSERT(0.0 <= ra2);
  return ra1 < ra2;
}

// Intersection tests

namespace {

// Whether an end of either curve lies within the accuracy of the other.
// Where a curve ends beside the other at a flat angle, the crossing of
// their lines or circles lies beyond that end by far more than the
// accuracy, and the span tests alone miss the touch.
template <class Other>
bool EndsMeet(const Arc& arc, const Other& other, const Unit& accuracy) {
  // Both directions are needed, since an end of the shorter curve may touch the middle of the
  // longer one without any end of the longer being near.
  return other.IntersectsWith(arc.GetStart(), accuracy) || other.IntersectsWith(arc.GetEnd(), accuracy) ||
         arc.IntersectsWith(other.GetStart(), accuracy) || arc.IntersectsWith(other.GetEnd(), accuracy);
}

}  // namespace

bool Arc::IntersectsWith(const Point& p, const Unit& accuracy) const {
  if (IsSegment(accuracy)) return m_Chord.IntersectsWith(p, accuracy);
  if (IsEndPoint(p, accuracy)) return true;
  if (!GetExpandedBoundingBox_T(*this, accuracy).Contains(p) || !GetExpandedBBox_T(*this, accuracy).Contains(p))
    return false;
  // Measured in the chord's frame: through the centre, the rounding of a
  // nearly straight arc's far centre would exceed the distance.
  const ArcCircleOffset o = GetArcCircleOffset_G(*this, p);
  if (o.m_Distance.GetAbs() > accuracy) return false;
  // No slack is needed here, because points within the accuracy of an end have already been
  // accepted.
  if (!IsInSpan(p, k_NullUnit)) return false;
  // The offset is signed along the outward direction, so subtracting it from p gives the foot q on
  // the circle from either side. Without an outward direction the circle itself has to supply the
  // nearest point.
  const Point q = o.m_Outward.IsNull() ? GetCircumference().GetNearestPointTo(p)
                                       : p - o.m_Outward * o.m_Distance.GetValue();
  // The foot is what must lie on the arc, so it is tested as well as p.
  if (!IsInSpan(q, k_NullUnit)) return false;
  return q.IsEqualTo(p, accuracy);
}

bool Arc::IntersectsWith(const Segment& s, const Unit& accuracy) const {
  if (IsSegment(accuracy)) return m_Chord.IntersectsWith(s, accuracy);
  // This cheap test catches end-to-end contact first, before the box test and the circle can lose
  // it to rounding.
  if (IsEndPoint(s.GetStart(), accuracy) || IsEndPoint(s.GetEnd(), accuracy)) return true;
  if (!GetBoundingBox().OverlapsWith(GetExpandedBBox_T(s, accuracy))) return false;
  const Circumference circle = GetCircumference();
  if (IsFullCircle()) return circle.IntersectsWith(s, accuracy);
  const auto x = circle.GetIntersectionsWith(s, accuracy);
  if (x.first.m_Success && IsInSpan(x.first.m_Value, accuracy)) return true;
  if (x.second.m_Success && IsInSpan(x.second.m_Value, accuracy)) return true;
  if (EndsMeet(*this, s, accuracy)) return true;
  // A flat arc's circle is known only to the rounding of its far centre (6e7
  // off for a chord of 2.5e-3 bowed by 1.3e-14), and its crossings with the
  // segment's line can be lost altogether: the crossing found in the chord's
  // frame tells.
  const OptionalValue_T<std::vector<Point>> flat =
      GetFlatArcLineCrossings_G(*this, s.GetStart(), s.GetEnd() - s.GetStart());
  // The crossings belong to the segment's whole line, so each must still lie on s itself.
  for (const Point& p : flat.m_Value)
    if (s.IntersectsWith(p, accuracy)) return true;
  return false;
}

bool Arc::IntersectsWith(const Line& l, const Unit& accuracy) const {
  if (IsSegment(accuracy)) return l.IntersectsWith(m_Chord, accuracy);
  if (l.Contains(GetStart(), accuracy) || l.Contains(GetEnd(), accuracy)) return true;
  if (!GetBoundingBox().IntersectsWith(l, accuracy)) return false;
  const Circumference circle = GetCircumference();
  if (IsFullCircle()) return circle.IntersectsWith(l, accuracy);
  const auto x = circle.GetIntersectionsWith(l, accuracy);
  // The second crossing is looked at only when there is a first one.
  if (!x.first.m_Success) return false;
  if (IsInSpan(x.first.m_Value, accuracy)) return true;
  return x.second.m_Success && IsInSpan(x.second.m_Value, accuracy);
}

bool Arc::IntersectsWith(const Arc& a, const Unit& accuracy) const {
  // Straight arcs are handed over as chords and full circles as circumferences, so the code below
  // deals with two curved, open arcs. Each hand-over goes to another overload and cannot loop back
  // here.
  if (IsSegment(accuracy)) return a.IntersectsWith(m_Chord, accuracy);
  if (a.IsSegment(accuracy)) return IntersectsWith(a.m_Chord, accuracy);
  if (IsFullCircle()) return a.IntersectsWith(GetCircumference(), accuracy);
  if (a.IsFullCircle()) return IntersectsWith(a.GetCircumference(), accuracy);
  if (IsEndPoint(a.GetStart(), accuracy) || IsEndPoint(a.GetEnd(), accuracy)) return true;
  if (!GetBoundingBox().OverlapsWith(GetExpandedBoundingBox_T(a, accuracy))) return false;
  const Circumference c1 = GetCircumference();
  const Circumference c2 = a.GetCircumference();
  // On a common circle there are no separate crossings to test, and the arcs meet exactly when an
  // end of one is in the span of the other. All four tests are needed: for 0 to 90 and 30 to 60
  // degrees, only the ends of the inner arc are inside the other.
  if (c1.IsEqualTo(c2, accuracy))
    return IsInSpan(a.GetStart(), accuracy) || IsInSpan(a.GetEnd(), accuracy) || a.IsInSpan(GetStart(), accuracy) ||
           a.IsInSpan(GetEnd(), accuracy);
  const auto intersections = c1.GetIntersectionsWith(c2, accuracy);
  Point p;
  if (intersections.first.m_Success) {
    QUO_ASSERT_TEXT(intersections.first.m_Value.IsPoint(accuracy, &p),
                    "intersections.first.m_Value.IsPoint (accuracy, &p)");
    p = intersections.first.m_Value.GetStart();
    // A crossing of the two circles counts only if both arcs reach it.
    if (IsInSpan(p, accuracy) && a.IsInSpan(p, accuracy)) return true;
  }
  if (intersections.second.m_Success) {
    QUO_ASSERT_TEXT(intersections.second.m_Value.IsPoint(accuracy, &p),
                    "intersections.second.m_Value.IsPoint (accuracy, &p)");
    p = intersections.second.m_Value.GetStart();
    if (IsInSpan(p, accuracy) && a.IsInSpan(p, accuracy)) return true;
  }
  return EndsMeet(*this, a, accuracy);
}

bool Arc::IntersectsWith(const Circumference& c, const Unit& accuracy) const {
  if (IsSegment(accuracy)) return c.IntersectsWith(m_Chord, accuracy);
  if (c.IntersectsWith(GetStart(), accuracy) || c.IntersectsWith(GetEnd(), accuracy)) return true;
  if (!GetBoundingBox().OverlapsWith(GetExpandedBBox_T(c, accuracy))) return false;
  const Circumference circle = GetCircumference();
  // Coincident circles have no isolated crossings, and the whole arc then lies on c.
  if (circle.IsEqualTo(c, accuracy)) return true;
  if (IsFullCircle()) return circle.IntersectsWith(c, accuracy);
  const auto intersections = circle.GetIntersectionsWith(c, accuracy);
  Point p;
  if (intersections.first.m_Success) {
    QUO_ASSERT_TEXT(intersections.first.m_Value.IsPoint(accuracy, &p),
                    "intersections.first.m_Value.IsPoint (accuracy, &p)");
    // The other curve is a whole circle, so only this arc's span restricts the crossing.
    if (IsInSpan(intersections.first.m_Value.GetStart(), accuracy)) return true;
  }
  if (intersections.second.m_Success) {
    QUO_ASSERT_TEXT(intersections.second.m_Value.IsPoint(accuracy, &p),
                    "intersections.second.m_Value.IsPoint (accuracy, &p)");
    if (IsInSpan(intersections.second.m_Value.GetStart(), accuracy)) return true;
  }
  return false;
}

bool Arc::IntersectsWith(const Circle& disk, const Unit& accuracy) const {
  if (IsSegment(accuracy)) return disk.IntersectsWith(m_Chord, accuracy);
  if (!GetBoundingBox().OverlapsWith(GetExpandedBBox_T(disk, accuracy))) return false;
  const Circumference circle = GetCircumference();
  if (!circle.IntersectsWith(disk, accuracy)) return false;
  if (IsFullCircle()) return true;
  if (disk.IsPointInside(GetStart(), accuracy) || disk.IsPointInside(GetEnd(), accuracy)) return true;
  // With both ends outside the disk, the stretch of the circle that the disk covers is wholly on
  // the arc or wholly off it. That stretch is centred on the direction of the disk's centre, so
  // this direction decides. For the upper half of a unit circle, a disk of radius 1 at (0, 1.5)
  // meets the arc and one at (0, -1.5) does not.
  return IsInSpan(disk.GetCenter(), accuracy);
}

bool Arc::IntersectsWith(const Box& b, const Unit& accuracy) const {
  if (b.IsEmpty()) return false;
  if (IsSegment(accuracy)) return b.IntersectsWith(m_Chord, accuracy);
  const Box grown = b.GetExpanded(accuracy);
  if (grown.Contains(GetStart()) || grown.Contains(GetEnd())) return true;
  if (!GetBoundingBox().OverlapsWith(grown)) return false;
  // The arc comes within |h| of every chord point, so a chord deep enough in
  // the box puts the arc in it.
  const Box shrunk = b.GetExpanded(-(m_Height.GetAbs() + accuracy));
  if (!shrunk.IsEmpty() && shrunk.IntersectsWith(m_Chord, k_NullUnit)) return true;
  // The point of the arc nearest the box's centre, found in the chord's
  // frame, in the box: the tests through the circle below are no better than
  // the centre's rounding, which for a nearly straight arc far exceeds a box
  // of the accuracy's size around a point on the arc.
  if (GetStart() != GetEnd()) {
    const Point m((b.GetMinX() + b.GetMaxX()) * 0.5, (b.GetMinY() + b.GetMaxY()) * 0.5);
    const ArcCircleOffset o = GetArcCircleOffset_G(*this, m);
    if (!o.m_Outward.IsNull()) {
      const Point q = m - o.m_Outward * o.m_Distance.GetValue();
      if (grown.Contains(q) && IsInSpan(q, k_NullUnit)) return true;
    }
  }
  const Circumference circle = GetCircumference();
  if (!circle.IntersectsWith(b, accuracy)) return false;
  if (IsFullCircle()) return true;
  // Both ends are outside the grown box by now, so an arc that enters the box has to cross a side.
  // The circle test first spares the costlier arc test on sides out of reach.
  for (int side = 0; side < 4; ++side) {
    const Segment s = b.GetSide(side);
    if (circle.IntersectsWith(s, accuracy) && IntersectsWith(s, accuracy)) return true;
  }
  return false;
}

bool Arc::IntersectsWith(const Triangle& t, const Unit& accuracy) const {
  const Box tb = GetExpandedBBox_T(t, accuracy);
  if (!GetBoundingBox().OverlapsWith(tb) || !GetBBox().OverlapsWith(tb)) return false;
  for (int e = 1; e <= 3; ++e)
    if (IntersectsWith(t.GetEdge(e), accuracy)) return true;
  // If no edge is met, the arc is wholly inside or wholly outside the triangle, and one end tells
  // which.
  return t.IntersectsWith(GetStart(), accuracy);
}

// Distances

namespace {
Unit Least(const Unit& a, const Unit& b) { return a < b ? a : b; }
}  // namespace

// In all the distance methods cur_distance is the best distance so far: the result is the smaller
// of it and the true distance. Calls can thus be chained, and a shape outside the box grown by the
// bound is dismissed early. For the upper half of a unit circle and p = (0, 3) the distance is 2,
// but a bound of 1.5 comes back as 1.5.
Unit Arc::GetDistanceTo(const Point& p, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (cur_distance == k_NullUnit) return cur_distance;
  if (IsSegment(k_NullUnit)) return m_Chord.GetDistanceTo(p, cur_distance);
  if (IsEndPoint(p, k_NullUnit)) return k_NullUnit;
  if (!GetExpandedBoundingBox_T(*this, cur_distance).Contains(p)) return cur_distance;
  if (IsInSpan(p, k_NullUnit)) {
    const Unit d = GetArcCircleOffset_G(*this, p).m_Distance.GetAbs();
    return d < cur_distance ? d : cur_distance;
  }
  // Outside the span the nearest arc point is an end. The inner call's result is the bound of the
  // outer one, which yields the minimum of both.
  return GetEnd().GetDistanceTo(p, GetStart().GetDistanceTo(p, cur_distance));
}

// The same bounding as for plain distances, but the result also tells where: it starts on the arc
// and ends at p. Callers rely on that direction.
DistanceSegment Arc::GetDistanceSegmentTo(const Point& p, const DistanceSegment& cur_distance) const {
  QUO_ASSERT(cur_distance.GetLength() >= k_NullUnit);
  if (cur_distance.GetLength() == k_NullUnit) return cur_distance;
  if (m_Height == k_NullUnit) return m_Chord.GetDistanceSegmentTo(p, cur_distance);
  if (!GetExpandedBoundingBox_T(*this, cur_distance.GetLength()).Contains(p)) return cur_distance;
  const Circumference circle = GetCircumference();
  if (IsFullCircle()) return circle.GetDistanceSegmentTo(p, cur_distance);
  if (IsEndPoint(p, k_NullUnit)) return DistanceSegment(p);
  if (IsInSpan(p, k_NullUnit)) {
    // Every arc point is nearest to the centre; the circle's own answer there
    // (its right point) need not lie on the arc.
    if (p == circle.GetCenter()) return GetStart().GetDistanceSegmentTo(p, cur_distance);
    const ArcCircleOffset o = GetArcCircleOffset_G(*this, p);
    if (o.m_Distance == k_NullUnit) return DistanceSegment(p);
    if (o.m_Outward.IsNull()) return circle.GetDistanceSegmentTo(p, cur_distance);
    const DistanceSegment ds(p - o.m_Outward * o.m_Distance.GetValue(), p);
    // On a tie the caller's segment is kept.
    return ds < cur_distance ? ds : cur_distance;
  }
  return GetEnd().GetDistanceSegmentTo(p, GetStart().GetDistanceSegmentTo(p, cur_distance));
}

Unit Arc::GetDistanceTo(const Segment& s, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (cur_distance == k_NullUnit) return cur_distance;
  if (IsSegment(k_NullUnit)) return s.GetDistanceTo(m_Chord, cur_distance);
  if (IntersectsWith(s, k_NullUnit)) return k_NullUnit;
  if (!GetExpandedBoundingBox_T(*this, cur_distance).OverlapsWith(s.GetBBox())) return cur_distance;
  // Each result becomes the bound of the next call, so d ends as the least distance that involves
  // an end of either curve.
  Unit d = s.GetDistanceTo(GetStart(), cur_distance);
  d = s.GetDistanceTo(GetEnd(), d);
  d = GetDistanceTo(s.GetStart(), d);
  d = GetDistanceTo(s.GetEnd(), d);
  if (d == k_NullUnit) return d;
  const Circle disk = GetCircumference().GetCircle();
  // What is left is a nearest pair between the ends of both curves, which exists only where the
  // segment passes outside the disk: inside it, the gap to the circle is least at an end of the
  // segment.
  if (!disk.IntersectsWith(s, k_NullUnit)) {
    // For the upper half of a unit circle and a segment from (-5, 3) to (5, 3), the ends give d =
    // 3. The disk is 2 away at (0, 1), which is in the span, so d becomes 2. At height -3 the
    // nearest point (0, -1) is off the arc and d stays 3.
    const DistanceSegment ds = disk.GetDistanceSegmentTo(s, DistanceSegment(d * 2.0));
    if (ds.GetLength() < d && IsInSpan(ds.GetSegment().GetStart(), k_NullUnit)) d = ds.GetLength();
  }
  return d;
}

Unit Arc::GetDistanceTo(const Line& l, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (cur_distance == k_NullUnit) return cur_distance;
  if (IsSegment(k_NullUnit)) return l.GetDistanceTo(m_Chord, cur_distance);
  if (IntersectsWith(l, k_NullUnit)) return k_NullUnit;
  if (!GetExpandedBoundingBox_T(*this, cur_distance).IntersectsWith(l, k_NullUnit)) return cur_distance;
  // A line has no ends, so only the arc's two ends are tried before the disk.
  Unit d = l.GetDistanceTo(GetStart(), cur_distance);
  d = l.GetDistanceTo(GetEnd(), d);
  const Circle disk = GetCircumference().GetCircle();
  if (!disk.IntersectsWith(l, k_NullUnit)) {
    const DistanceSegment ds = disk.GetDistanceSegmentTo(l, DistanceSegment(d * 2.0));
    if (ds.GetLength() < d && IsInSpan(ds.GetSegment().GetStart(), k_NullUnit)) d = ds.GetLength();
  }
  return d;
}

Unit Arc::GetDistanceTo(const Arc& a, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (cur_distance == k_NullUnit) return cur_distance;
  if (IsSegment(k_NullUnit)) return a.GetDistanceTo(m_Chord, cur_distance);
  if (a.IsSegment(k_NullUnit)) return GetDistanceTo(a.m_Chord, cur_distance);
  if (IsFullCircle()) return a.GetDistanceTo(GetCircumference(), cur_distance);
  if (a.IsFullCircle()) return GetDistanceTo(a.GetCircumference(), cur_distance);
  if (IntersectsWith(a, k_NullUnit)) return k_NullUnit;
  if (!GetExpandedBoundingBox_T(*this, cur_distance).OverlapsWith(a.GetBoundingBox())) return cur_distance;
  Unit d = a.GetDistanceTo(GetStart(), cur_distance);
  d = a.GetDistanceTo(GetEnd(), d);
  d = GetDistanceTo(a.GetStart(), d);
  d = GetDistanceTo(a.GetEnd(), d);
  const Circumference c1 = GetCircumference();
  const Circumference c2 = a.GetCircumference();
  if (d != k_NullUnit && !c1.IntersectsWith(c2, k_NullUnit)) {
    const DistanceSegment ds = c1.GetDistanceSegmentTo(c2, DistanceSegment(d * 2.0));
    // The shortest link between the circles counts only if its start is on this arc and its end on
    // the other; otherwise the ends already measured decide.
    if (ds.GetLength() < d && IsInSpan(ds.GetSegment().GetStart(), k_NullUnit) &&
        a.IsInSpan(ds.GetSegment().GetEnd(), k_NullUnit))
      d = ds.GetLength();
  }
  return d;
}

Unit Arc::GetDistanceTo(const Circumference& c, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (cur_distance == k_NullUnit) return cur_distance;
  if (IsSegment(k_NullUnit)) return c.GetDistanceTo(m_Chord, cur_distance);
  if (IntersectsWith(c, k_NullUnit)) return k_NullUnit;
  if (!GetExpandedBoundingBox_T(*this, cur_distance).OverlapsWith(c.GetBBox())) return cur_distance;
  // Not meeting the line, the arc lies wholly outside the disk or wholly in it.
  if (!c.GetCircle().IsPointInside(GetStart(), k_NullUnit)) return GetDistanceTo(c.GetCircle(), cur_distance);
  // The arc is inside the disk here. If the nearest point of its own circle is off the arc, the
  // distance falls back to the two ends.
  const DistanceSegment ds = GetCircumference().GetDistanceSegmentTo(c, DistanceSegment(cur_distance));
  if (ds.GetLength() < cur_distance && IsInSpan(ds.GetSegment().GetStart(), k_NullUnit)) return ds.GetLength();
  return c.GetDistanceTo(GetEnd(), c.GetDistanceTo(GetStart(), cur_distance));
}

Unit Arc::GetDistanceTo(const Circle& disk, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (cur_distance == k_NullUnit) return cur_distance;
  if (IsSegment(k_NullUnit)) return disk.GetDistanceTo(m_Chord, cur_distance);
  if (IntersectsWith(disk, k_NullUnit)) return k_NullUnit;
  if (!GetExpandedBoundingBox_T(*this, cur_distance).OverlapsWith(disk.GetBBox())) return cur_distance;
  // The shortest link from the circle to the disk lies on the line through both centres, so it
  // touches the arc only if the disk's centre is in the span. Otherwise an end is nearest.
  if (IsInSpan(disk.GetCenter(), k_NullUnit)) return GetCircumference().GetDistanceTo(disk, cur_distance);
  return disk.GetDistanceTo(GetEnd(), disk.GetDistanceTo(GetStart(), cur_distance));
}

Unit Arc::GetDistanceTo(const Box& b, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  // An empty box has no distance and leaves the bound unchanged.
  if (cur_distance == k_NullUnit || b.IsEmpty()) return cur_distance;
  if (IsSegment(k_NullUnit)) return b.GetDistanceTo(m_Chord, cur_distance);
  if (IntersectsWith(b, k_NullUnit)) return k_NullUnit;
  if (!GetExpandedBoundingBox_T(*this, cur_distance).OverlapsWith(b)) return cur_distance;
  if (IsFullCircle()) return GetCircumference().GetDistanceTo(b, cur_distance);
  Unit d = cur_distance;
  // The box counts as filled, but an arc that does not meet it is wholly outside, so the nearest
  // point of the box is on a side. Passing d on lets later sides be dismissed early.
  for (const Segment& side : b.GetSides(k_CCW)) d = Least(d, GetDistanceTo(side, d));
  return d;
}

Unit Arc::GetDistanceTo(const Triangle& t, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (cur_distance == k_NullUnit) return cur_distance;
  if (IsSegment(k_NullUnit)) return t.GetDistanceTo(m_Chord, cur_distance);
  if (IntersectsWith(t, k_NullUnit)) return k_NullUnit;
  if (!GetExpandedBoundingBox_T(*this, cur_distance).OverlapsWith(t.GetBBox())) return cur_distance;
  // As with the box, an arc inside the triangle was already answered with 0, so the edges are
  // enough.
  Unit d = cur_distance;
  for (const Segment& e : t.GetEdges()) d = Least(d, GetDistanceTo(e, d));
  return d;
}

}  // namespace geom
