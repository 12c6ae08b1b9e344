// Circumference: measures, transforms, tests, crossings, distances, points.
#include "math/geometry/Circumference.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "math/geometry/Arc.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Transformation.h"
#include "math/geometry/Triangle.h"

namespace geom {

// The assertion does not replace a negative radius; the value is stored as given.
Circumference::Circumference(const Point& center, const Unit& radius) : m_Center(center), m_Radius(radius) {
  QUO_ASSERT(radius >= k_NullUnit);
}

Circumference::Circumference(const Segment& diameter)
    : m_Center(diameter.GetMidPoint()), m_Radius(diameter.GetLength() * 0.5) {}

// Compares the sides of the bounding boxes, so a shift of the centre and a change of radius add
// up: a centre moved right by 0.6 with a radius grown by 0.6 leaves the left side in place but
// moves the right one by 1.2.
bool Circumference::IsEqualTo(const Circumference& other, const Unit& accuracy) const {
  return GetBBox().IsEqualTo(other.GetBBox(), accuracy);
}

// The centre is written only on success, and the caller may pass null when it isn't wanted.
bool Circumference::IsPoint(const Unit& accuracy, Point* center) const {
  if (!(m_Radius <= accuracy)) return false;
  if (center) *center = m_Center;
  return true;
}

Circle Circumference::GetCircle() const { return Circle(m_Center, m_Radius); }

Point Circumference::GetPointAt(const Azimuth& az) const { return m_Center + Vector(az, m_Radius); }

Azimuth Circumference::GetAzimuthOf(const Point& p) const {
  // The centre has no direction to itself, so a fixed azimuth stands in for that of a null vector.
  if (p == m_Center) return k_Azimuth_0;
  return (p - m_Center).GetAzimuth();
}

Line Circumference::GetTangentAt(const Azimuth& az) const {
  const Point p = GetPointAt(az);
  // The vector runs from the centre through p, so it is perpendicular to the tangent, not along
  // it.
  return Line(p, Vector(az, k_UnitOne), 0);
}

// Runs from the point opposite az through the centre to the point at az.
Segment Circumference::GetDiameter(const Azimuth& az) const {
  QUO_ASSERT(m_Radius >= k_NullUnit);
  const Vector v(az, m_Radius);
  return Segment(m_Center - v, m_Center + v);
}

Segment Circumference::GetDiameter(int direction_code) const {
  // A point circle is answered before the code is looked at, so here even a code outside 0 to 3
  // gives the centre. Codes 2 and 3 are 0 and 1 run backwards.
  if (IsPoint(k_NullUnit)) return Segment(m_Center);
  switch (direction_code) {
    case 0: return Segment(GetLeftPoint(), GetRightPoint());
    case 1: return Segment(GetBottomPoint(), GetTopPoint());
    case 2: return Segment(GetRightPoint(), GetLeftPoint());
    case 3: return Segment(GetTopPoint(), GetBottomPoint());
  }
  QUO_ASSERT(!"This should never happen!");
  return Segment();
}

Box Circumference::GetBBox() const {
  const double r = m_Radius.GetValue();
  return Box(Range_T<double>(m_Center.m_X - r, m_Center.m_X + r), Range_T<double>(m_Center.m_Y).GetExpanded(r));
}

// Negative inside, zero on the circle, positive outside: with radius 1, a point 0.25 from the
// centre gives -0.75. The segment queries rely on this sign to tell the sides apart.
Unit Circumference::GetSignedDistanceTo(const Point& p) const { return (p - m_Center).GetLength() - m_Radius; }

Point Circumference::GetNearestPointTo(const Point& p) const {
  if (IsPoint(k_NullUnit)) return m_Center;
  // All points of the circle are equally near to its centre, and a null vector cannot be stretched
  // to the radius, so the right point is taken by convention.
  if (p == m_Center) return GetRightPoint();
  return m_Center + (p - m_Center).GetWithLength(m_Radius);
}

// Gives the point halfway between p and the circle, so neither is more than half the accuracy
// away: with radius 1 and accuracy 0.2, a point at 1.2 yields 1.1. Empty if p is farther off than
// the accuracy.
OptionalValue_T<Point> Circumference::GetProjectionOf(const Point& p, const Unit& accuracy) const {
  if (!IntersectsWith(p, accuracy)) return {};
  return GetMiddlePoint_G(p, GetNearestPointTo(p));
}

// Transforms

Circumference Circumference::GetRotated(const Rotation& r) const {
  return Circumference(m_Center.GetRotated(r), m_Radius);
}

Circumference Circumference::GetRotatedCW(const Rotation& r) const {
  return Circumference(m_Center.GetRotatedCW(r.m_Center, r.m_Angle), m_Radius);
}

Circumference Circumference::GetTransformed(const Transformation& t) const {
  return Circumference(m_Center.GetTransformed(t), m_Radius * t.GetScaling());
}

Circumference Circumference::GetMirrored(const Line& line) const {
  return Circumference(m_Center.GetMirrored(line), m_Radius);
}

Circumference Circumference::GetScaled(const Point& center, double factor) const {
  // A negative factor carries the centre through to the other side, but the radius must not turn
  // negative: a factor of -2 makes radius 3 into 6.
  return Circumference(m_Center.GetScaled(center, factor), m_Radius * std::fabs(factor));
}

Circumference Circumference::RoundTo(const Unit& c) const {
  QUO_ASSERT(c >= k_NullUnit);
  // Centre and radius are rounded independently, so points that lay on the circle need not lie on
  // the rounded one.
  return Circumference(m_Center.RoundTo(c), m_Radius.RoundTo(c));
}

// t = 0 gives this circle and t = 1 the other. t is not clamped, and going beyond that range can
// push the radius below zero: radii 1 and 3 at t = -1 give 2 - 3 = -1, which trips the
// constructor's assertion.
Circumference Circumference::Interpolate(const Circumference& other, double t) const {
  return Circumference(Point((1 - t) * m_Center.m_X + t * other.m_Center.m_X,
                             (1 - t) * m_Center.m_Y + t * other.m_Center.m_Y),
                       m_Radius * (1 - t) + other.m_Radius * t);
}

Circumference Circumference::GetTangentCircle(const Azimuth& a, const Unit& radius, int side) const {
  QUO_ASSERT(radius >= 0);
  // Touching from outside puts the centres at the sum of the radii, from inside at their
  // difference: radii 5 and 2 give 7 or 3. The difference is signed and is negative when the new
  // circle is the larger.
  const Unit d = side == 1 ? m_Radius + radius : m_Radius - radius;
  return Circumference(m_Center + Vector(a, d), radius);
}

// Tests

bool Circumference::IntersectsWith(const Point& p, const Unit& accuracy) const {
  // Works with squares to spare the root: p must lie in the ring between radius - accuracy and
  // radius + accuracy, both rims included.
  const Area d2 = p.GetDistanceSquareTo(m_Center);
  if (d2 > (m_Radius + accuracy).GetSquare()) return false;
  // The inner bound stops at zero because squaring would lose its sign: radius 1 with accuracy 3
  // gives -2, whose square 4 would refuse the centre, although it is only 1 from the circle.
  const Unit i = m_Radius - accuracy > k_NullUnit ? m_Radius - accuracy : k_NullUnit;
  return d2 >= i.GetSquare();
}

bool Circumference::IntersectsWith(const Line& l, const Unit& accuracy) const {
  const Unit bound = m_Radius + accuracy;
  // No inner bound is needed as it is for points: a line has no ends, so one that passes through
  // the disk must cut the circle.
  return l.GetDistanceTo(m_Center, bound * 2.0) <= bound;
}

bool Circumference::IntersectsWith(const Segment& s, const Unit& accuracy) const {
  if (!GetBBox().OverlapsWith(GetExpandedBBox_T(s, accuracy))) return false;
  // A segment no longer than the accuracy is judged by its start alone, before anything below
  // needs its direction.
  if (s.IsPoint(accuracy)) return IntersectsWith(s.GetStart(), accuracy);
  if (IntersectsWith(s.GetStart(), accuracy) || IntersectsWith(s.GetEnd(), accuracy)) return true;
  const Unit ds = GetSignedDistanceTo(s.GetStart());
  const Unit de = GetSignedDistanceTo(s.GetEnd());
  // An end on the circle by its signed distance meets it, whichever end it
  // is: its square may miss the point test above by a rounding, and the
  // distance queries take such an end as touching.
  if ((ds < k_NullUnit && de > k_NullUnit) || (ds > k_NullUnit && de < k_NullUnit) || ds == k_NullUnit ||
      de == k_NullUnit)
    return true;
  // Both ends are strictly inside and farther from the circle than the accuracy. Distance from the
  // centre is greatest at an end of a segment, so nothing between them comes nearer to the circle.
  if (ds < k_NullUnit) return false;
  // Both ends are outside now, so the segment meets the circle exactly when its point nearest to
  // the centre is within radius + accuracy.
  const Area d2 = s.GetDistanceSquareTo(m_Center);
  if (std::isfinite(d2.GetValue())) return d2 <= (m_Radius + accuracy).GetSquare();
  // Squares of a segment reaching past about 1e154 overflow: measure along
  // the unit direction instead, without squaring the long lengths.
  const Vector v = s.GetVector();
  const double len = std::hypot(v.GetX(), v.GetY());
  const double ux = v.GetX() / len, uy = v.GetY() / len;
  const Point& a = s.GetStart();
  // Position of the centre's foot along the segment, held between its ends, so that a foot beyond
  // an end is replaced by that end.
  const double t = std::clamp((m_Center.m_X - a.m_X) * ux + (m_Center.m_Y - a.m_Y) * uy, 0.0, len);
  const double dist = std::hypot(m_Center.m_X - (a.m_X + ux * t), m_Center.m_Y - (a.m_Y + uy * t));
  return dist <= (m_Radius + accuracy).GetValue();
}

bool Circumference::IntersectsWith(const Box& b, const Unit& accuracy) const {
  if (b.IsEmpty() || !b.OverlapsWith(GetExpandedBBox_T(*this, accuracy))) return false;
  // If no side meets the circle, the circle is wholly in the box or wholly out of it, so one of
  // its points settles which. A box lying inside the circle without reaching it fails both this
  // test and the sides, and the answer is false.
  if (b.GetExpanded(accuracy).Contains(GetLeftPoint())) return true;
  for (int side : {0, 2, 1, 3})
    if (IntersectsWith(b.GetSide(side), accuracy)) return true;
  return false;
}

bool Circumference::IntersectsWith(const Triangle& t, const Unit& accuracy) const {
  if (!GetBBox().OverlapsWith(GetExpandedBBox_T(t, accuracy))) return false;
  // The same reasoning as for the box: one point of the circle covers the case where the triangle
  // surrounds it.
  if (t.IntersectsWith(GetLeftPoint(), accuracy)) return true;
  for (int e = 1; e <= 3; ++e)
    if (IntersectsWith(t.GetEdge(e), accuracy)) return true;
  return false;
}

bool Circumference::IntersectsWith(const Circumference& o, const Unit& accuracy) const {
  // Two circles meet when the distance of their centres lies between the difference and the sum of
  // the radii, widened by the accuracy at both ends: radii 3 and 5 meet from 2 to 8.
  const Area d2 = m_Center.GetDistanceSquareTo(o.m_Center);
  if (d2 > (m_Radius + o.m_Radius + accuracy).GetSquare()) return false;
  const Unit x0 = (o.m_Radius - m_Radius).GetAbs() - accuracy;
  // Equal radii with accuracy 0.1 give x0 = -0.1; squared without this clamp it would be 0.01 and
  // refuse two identical circles, whose d2 is 0.
  const Unit x = x0 > k_NullUnit ? x0 : k_NullUnit;
  return x.GetSquare() <= d2;
}

bool Circumference::IntersectsWith(const Circle& disk, const Unit& accuracy) const {
  const IntersectionType t = GetCircle().GetRelationTo(disk, accuracy);
  // A circle lying wholly in the disk meets it, since the disk is filled. A disk lying within the
  // circle without reaching it does not.
  return t == k_ThisInsideOther || t == k_Intersecting;
}

namespace {
// For points, lines, segments and other circles, which enclose no area here, the relation is only
// whether they meet.
IntersectionType FromBool(bool b) { return b ? k_Intersecting : k_NoIntersection; }
// The disk's relation is reused for the bare circle: what lies inside the disk without reaching
// its rim doesn't touch the circle. The other results pass through, so a surrounding box still
// reports k_ThisInsideOther.
IntersectionType LineOnly(IntersectionType t) { return t == k_OtherInsideThis ? k_NoIntersection : t; }
}  // namespace

IntersectionType Circumference::GetRelationTo(const Point& p, const Unit& a) const { return FromBool(IntersectsWith(p, a)); }
IntersectionType Circumference::GetRelationTo(const Line& l, const Unit& a) const { return FromBool(IntersectsWith(l, a)); }
IntersectionType Circumference::GetRelationTo(const Segment& s, const Unit& a) const { return FromBool(IntersectsWith(s, a)); }
IntersectionType Circumference::GetRelationTo(const Circumference& o, const Unit& a) const {
  return FromBool(IntersectsWith(o, a));
}
IntersectionType Circumference::GetRelationTo(const Box& b, const Unit& a) const {
  return LineOnly(GetCircle().GetRelationTo(b, a));
}
IntersectionType Circumference::GetRelationTo(const Circle& disk, const Unit& a) const {
  return LineOnly(GetCircle().GetRelationTo(disk, a));
}
IntersectionType Circumference::GetRelationTo(const Triangle& t, const Unit& a) const {
  return t.GetRelationTo(GetCircle(), a) == k_Intersecting ? k_Intersecting : k_NoIntersection;
}

// Crossings

std::pair<OptionalValue_T<Point>, OptionalValue_T<Point>> Circumference::GetIntersectionsWith(
    const Line& l, const Unit& accuracy) const {
  if (!IntersectsWith(l, accuracy)) return {};
  const OptionalValue_T<Segment> cross = GetCircle().IntersectWithLine(l, accuracy);
  // The test above and the chord are computed separately; should they disagree, the assertion
  // reports it and the result is empty instead of read from an unset value.
  if (!QUO_ASSERT(cross.m_Success)) return {};
  const Segment& chord = cross.m_Value;
  // A tangent, or a chord shorter than the accuracy, counts as one crossing. Otherwise the points
  // keep the order of the chord.
  if (chord.GetStart().IsEqualTo(chord.GetEnd(), accuracy)) return {chord.GetStart(), {}};
  return {chord.GetStart(), chord.GetEnd()};
}

std::pair<OptionalValue_T<Point>, OptionalValue_T<Point>> Circumference::GetIntersectionsWith(
    const Segment& s, const Unit& accuracy) const {
  // The fallback further down takes it for granted that the two meet, so nothing may pass this
  // line without IntersectsWith holding.
  if (!GetBBox().OverlapsWith(GetExpandedBBox_T(s, accuracy)) || !IntersectsWith(s, accuracy)) return {};
  // A segment or circle shrunk to a point within the accuracy gives no reliable chord, so each is
  // answered by a projection: the first of the segment's start on the circle, the second of the
  // centre on the segment.
  if (s.IsPoint(accuracy)) return {GetProjectionOf(s.GetStart(), accuracy), {}};
  if (IsPoint(accuracy)) return {s.GetProjectionOf(m_Center, accuracy), {}};
  // The crossings of the segment's line, as the line's crossings (one where
  // they are the same within the accuracy).
  std::pair<OptionalValue_T<Point>, OptionalValue_T<Point>> line_cross;
  const OptionalValue_T<Segment> chord = GetCircle().IntersectWithLineOf(s, accuracy);
  if (chord.m_Success) {
    line_cross.first = chord.m_Value.GetStart();
    const Segment& c = chord.m_Value;
    if (!c.GetStart().IsEqualTo(c.GetEnd(), accuracy)) line_cross.second = c.GetEnd();
  }
  std::pair<OptionalValue_T<Point>, OptionalValue_T<Point>> ret;
  // Crossings move up as they are accepted, so second is never set without first. For the unit
  // circle and the segment from (0, 0) to (2, 0), the line crosses at -1 and 1; only 1 lies on the
  // segment and it becomes first.
  for (const OptionalValue_T<Point>* x : {&line_cross.first, &line_cross.second}) {
    if (!x->m_Success || !s.ContainsProjectionOf(x->m_Value, accuracy)) continue;
    if (!ret.first.m_Success) ret.first = *x;
    else ret.second = *x;
  }
  if (!ret.first.m_Success) {
    // They meet (IntersectsWith holds), but the line's crossings fell a
    // rounding outside the segment: an end lies on the circle by its signed
    // distance while the crossing computed from the line lands just past
    // that end, or a tangent's crossing was lost. They meet at the point of
    // the segment nearest to the circle: an end or the foot of the centre.
    const Point foot = s.GetNearestPointTo(m_Center);
    Point meet = s.GetStart();
    Unit least = GetSignedDistanceTo(meet).GetAbs();
    for (const Point& q : {s.GetEnd(), foot}) {
      const Unit d = GetSignedDistanceTo(q).GetAbs();
      // The strict comparison keeps the earlier candidate on a tie, in the order start, end, foot.
      if (d < least) {
        least = d;
        meet = q;
      }
    }
    ret.first = meet;
  }
  if (ret.second.m_Success && ret.first.m_Value.IsEqualTo(ret.second.m_Value, accuracy)) {
    ret.first = GetMiddlePoint_G(ret.first.m_Value, ret.second.m_Value);
    ret.second = {};
  }
  return ret;
}

std::pair<OptionalValue_T<Arc>, OptionalValue_T<Arc>> Circumference::GetIntersectionsWith(
    const Circumference& o, const Unit& accuracy) const {
  if (!IntersectsWith(o, accuracy)) return {};
  // Circles that agree within half the accuracy share their whole length, so the answer is one
  // full-circle arc of their mean. Callers that want a point take its start.
  if (IsEqualTo(o, accuracy * 0.5)) {
    const Circumference mean(GetMiddlePoint_G(m_Center, o.m_Center), (m_Radius + o.m_Radius) * 0.5);
    return {Arc(mean, k_Azimuth_0, k_CCW), {}};
  }
  // Concentric circles have no crossing points (equal ones were handled above).
  const Vector v = o.m_Center - m_Center;
  if (v.IsNull()) return {};
  // The crossings are found about the smaller circle: their half-chord is
  // the root of a difference of squares of a circle's radius, and about a
  // circle far larger than the chord that difference cancels (an arc of
  // radius 94 put its crossing with one of 0.014 1e-12 off the small one).
  // Their order is this circle's all the same: the first lies to the left
  // of the way from this centre to the common point f.
  const bool this_small = !(o.m_Radius < m_Radius);
  const Circumference& small = this_small ? *this : o;
  const Circumference& large = this_small ? o : *this;
  // One circle inside the other, meeting only within the accuracy: the
  // disks' common point lies inside the smaller disk, on neither circle, and
  // the chord through it would give two points far off both. They come
  // nearest on the line of centres, and meet once, halfway between.
  if (!IntersectsWith(o, k_NullUnit) && GetCircle().IntersectsWith(o.GetCircle(), k_NullUnit)) {
    // This doesn't come back here: the distance query asks for crossings only when the circles
    // meet at zero accuracy, which the condition above has ruled out.
    const DistanceSegment nearest = small.GetDistanceSegmentTo(large, DistanceSegment(k_InfiniteUnit));
    return {Arc(nearest.GetSegment().GetMidPoint()), {}};
  }
  const Point f = small.GetCircle().GetCommonPoint(large.GetCircle());
  // Pythagoras about the small centre: radii 1.5 with centres at (0, 0) and (2, 0) have f = (1,
  // 0), so h2 = 2.25 - 1 = 1.25 and the crossings are about 1.118 above and below f.
  const Area h2 = small.m_Radius.GetSquare() - (f - small.m_Center).GetLengthSquare();
  // For touching circles a rounding can push h2 just below zero, where no root exists.
  Unit h = h2 > k_Area_0 ? h2.GetSqrt() : k_NullUnit;
  if (accuracy > h) h = k_NullUnit;
  // The crossings lie across the line of centres from f. Its direction is
  // taken from the centres, not from f - c: f may fall on this centre while
  // the circles plainly cross (r 3 at the origin, r 5 four units away).
  const Vector dir = (f - m_Center).GetScalarProductWith(v) < k_NullArea ? -v : v;
  const Vector q = h == k_NullUnit ? k_NullVector : dir.GetNormalWithLength(h);
  const Point p1 = f + q, p2 = f - q;
  if (p1.IsEqualTo(p2, accuracy)) return {Arc(GetMiddlePoint_G(p1, p2)), {}};
  // Single crossings are returned as arcs of one point, to share a type with the full-circle
  // answer; read them with GetStart.
  return {Arc(p1), Arc(p2)};
}

// Distances

Unit Circumference::GetDistanceTo(const Point& p, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  // cur_distance is the best distance found so far and comes back when nothing nearer is found. A
  // point outside the box grown by it cannot be nearer: with radius 1 and a bound of 1.5, a point
  // at x = 3 is beyond 2.5.
  if (!GetExpandedBBox_T(*this, cur_distance).Contains(p)) return cur_distance;
  const Unit d = GetSignedDistanceTo(p).GetAbs();
  return d < cur_distance ? d : cur_distance;
}

// Stores both signed distances and tells whether the ends are on the same side of the circle, or
// both on it.
bool CalcDistancesToSegEnds_F(const Circumference& c, const Segment& s, Unit& ds, Unit& de) {
  ds = c.GetSignedDistanceTo(s.GetStart());
  de = c.GetSignedDistanceTo(s.GetEnd());
  return ds.GetValue() * de.GetValue() > 0 || (ds == k_NullUnit && de == k_NullUnit);
}

Unit Circumference::GetDistanceTo(const Segment& s, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (!GetExpandedBBox_T(*this, cur_distance).OverlapsWith(s.GetBBox())) return cur_distance;
  if (s.GetStart() == s.GetEnd()) return GetDistanceTo(s.GetStart(), cur_distance);
  if (IntersectsWith(s, k_NullUnit)) return k_NullUnit;
  Unit ds, de;
  // ds and de receive their values inside this assertion, so its argument has to be evaluated in
  // every build. Since the segment doesn't meet the circle, its ends must be on the same side.
  QUO_ASSERT_TEXT(CalcDistancesToSegEnds_F(*this, s, ds, de), "CalcDistancesToSegEnds_F (*this, s, ds, de)");
  QUO_ASSERT(ds != k_NullUnit && de != k_NullUnit);
  // Seen from outside, the circle and its disk are equally far away.
  if (ds > k_NullUnit) return GetCircle().GetDistanceTo(s, cur_distance);
  QUO_ASSERT(de < k_NullUnit);
  // From inside, the nearest point of the segment is the end farther from the centre, hence the
  // smaller of the two negated distances.
  return base::GetMinOf_T(-ds, -de, cur_distance);
}

Unit Circumference::GetDistanceTo(const Line& l, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  const Unit d = l.GetDistanceTo(m_Center, k_InfiniteUnit) - m_Radius;
  if (d <= k_NullUnit) return k_NullUnit;
  return d < cur_distance ? d : cur_distance;
}

Unit Circumference::GetDistanceTo(const Box& b, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (b.IsEmpty() || !GetExpandedBBox_T(*this, cur_distance).OverlapsWith(b)) return cur_distance;
  // Contact includes a circle wholly inside the box. A bound of zero can't be improved, so it ends
  // the search as well.
  if (cur_distance == k_NullUnit || IntersectsWith(b, k_NullUnit)) return k_NullUnit;
  Unit d = cur_distance;
  // Each side gets the best distance so far as its bound, so d can only shrink and far sides drop
  // out at their box test.
  for (int side = 0; side < 4; ++side) d = GetDistanceTo(b.GetSide(side), d);
  return d;
}

Unit Circumference::GetDistanceTo(const Triangle& t, const Unit& cur_distance) const {
  QUO_ASSERT_TEXT(cur_distance >= k_NullUnit, "cur_distance>= k_NullUnit");
  if (!GetExpandedBBox_T(*this, cur_distance).OverlapsWith(t.GetBBox())) return cur_distance;
  if (cur_distance == k_NullUnit || IntersectsWith(t, k_NullUnit)) return k_NullUnit;
  Unit d = cur_distance;
  // Within the disk, the triangle's points farthest from the centre are vertices, so the three
  // vertices are enough. Otherwise the edges have to be measured.
  if (t.GetRelationTo(GetCircle(), k_NullUnit) == k_ThisInsideOther) {
    for (int i = 0; i < 3; ++i) d = GetDistanceTo(t.GetVertex(i), d);
  } else {
    for (int e = 1; e <= 3; ++e) d = GetDistanceTo(t.GetEdge(e), d);
  }
  return d;
}

Unit Circumference::GetDistanceTo(const Circumference& o, const Unit& cur_distance) const {
  QUO_ASSERT_TEXT(cur_distance >= k_NullUnit, "cur_distance>= k_NullUnit");
  if (!GetExpandedBBox_T(*this, cur_distance).OverlapsWith(o.GetBBox())) return cur_distance;
  if (cur_distance == k_NullUnit || IntersectsWith(o, k_NullUnit)) return k_NullUnit;
  const Unit L = (o.m_Center - m_Center).GetLength();
  Unit d;
  // Apart, the gap is what the radii leave of the distance: radii 1 and 1 with centres 4 apart
  // leave 2. Nested, it is the difference of the radii less the distance: 5 and 1 with centres 2
  // apart also leave 2.
  if (L >= m_Radius + o.m_Radius) {
    d = L - (m_Radius + o.m_Radius);
  } else if (L <= (o.m_Radius - m_Radius).GetAbs()) {
    d = (o.m_Radius - m_Radius).GetAbs() - L;
  } else {
    // Between those two bounds circles cross, and that case has returned above.
    QUO_ASSERT(!"This should never happen!");
    return k_NullUnit;
  }
  return d < cur_distance ? d : cur_distance;
}

Unit Circumference::GetDistanceTo(const Circle& disk, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (!GetExpandedBBox_T(*this, cur_distance).OverlapsWith(disk.GetBBox())) return cur_distance;
  if (cur_distance == k_NullUnit || IntersectsWith(disk, k_NullUnit)) return k_NullUnit;
  // A disk that doesn't meet the circle is nearest to it at its own rim.
  return GetDistanceTo(disk.GetCircumference(), cur_distance);
}

namespace {
bool CheckBound(const DistanceSegment& cur_distance) {
  return QUO_ASSERT_TEXT(cur_distance.GetLength() >= k_NullUnit, "cur_distance.GetLength() >= k_NullUnit");
}
DistanceSegment Better(const DistanceSegment& candidate, const DistanceSegment& cur_distance) {
  // On a tie the segment found earlier stays.
  return candidate < cur_distance ? candidate : cur_distance;
}
}  // namespace

DistanceSegment Circumference::GetDistanceSegmentTo(const Point& p, const DistanceSegment& cur_distance) const {
  CheckBound(cur_distance);
  if (cur_distance.GetLength() == k_NullUnit) return cur_distance;
  if (!GetExpandedBBox_T(*this, cur_distance.GetLength()).Contains(p)) return cur_distance;
  if (IntersectsWith(p, k_NullUnit)) return DistanceSegment(p);
  // The segment starts on this circle and ends on p. The overloads that pass their work on to this
  // one inherit that direction.
  return Better(DistanceSegment(GetNearestPointTo(p), p), cur_distance);
}

DistanceSegment Circumference::GetDistanceSegmentTo(const Segment& s, const DistanceSegment& cur_distance) const {
  CheckBound(cur_distance);
  if (cur_distance.GetLength() == k_NullUnit) return cur_distance;
  if (!GetExpandedBBox_T(*this, cur_distance.GetLength()).OverlapsWith(s.GetBBox())) return cur_distance;
  if (s.GetStart() == s.GetEnd()) return GetDistanceSegmentTo(s.GetStart(), cur_distance);
  if (IntersectsWith(s, k_NullUnit)) {
    const auto cross = GetIntersectionsWith(s, k_NullUnit);
    if (QUO_ASSERT(cross.first.m_Success)) return DistanceSegment(cross.first.m_Value);
    return cur_distance;
  }
  // The circle itself isn't met, so if the disk is, the segment must lie entirely inside.
  if (GetCircle().IntersectsWith(s, k_NullUnit)) {
    // Wholly inside: one of the ends is nearest to the line.
    DistanceSegment best(GetNearestPointTo(s.GetStart()), s.GetStart());
    const DistanceSegment at_end(GetNearestPointTo(s.GetEnd()), s.GetEnd());
    // Equal distances go to the end of the segment here, and to cur_distance in the next step.
    if (!(best < at_end)) best = at_end;
    if (!(best < cur_distance)) best = cur_distance;
    return best;
  }
  // From outside, the segment's point nearest to the centre is also its point nearest to the
  // circle, so one point query settles it.
  const Point q = s.GetNearestPointTo(m_Center);
  return Better(DistanceSegment(GetNearestPointTo(q), q), cur_distance);
}

DistanceSegment Circumference::GetDistanceSegmentTo(const Line& l, const DistanceSegment& cur_distance) const {
  CheckBound(cur_distance);
  if (cur_distance.GetLength() == k_NullUnit) return cur_distance;
  // A line that misses the circle is nearest to it at the foot of the centre, so the point version
  // finishes the work.
  if (!IntersectsWith(l, k_NullUnit)) return GetDistanceSegmentTo(l.GetProjection(m_Center), cur_distance);
  const OptionalValue_T<Segment> cross = GetCircle().IntersectWithLine(l, k_NullUnit);
  if (!QUO_ASSERT(cross.m_Success)) return cur_distance;
  // Any crossing is at distance zero; the one the line reaches first is given.
  return DistanceSegment(cross.m_Value.GetStart());
}

DistanceSegment Circumference::GetDistanceSegmentTo(const Box& b, const DistanceSegment& cur_distance) const {
  CheckBound(cur_distance);
  if (cur_distance.GetLength() == k_NullUnit || b.IsEmpty()) return cur_distance;
  if (!GetExpandedBBox_T(*this, cur_distance.GetLength()).OverlapsWith(b)) return cur_distance;
  // The box is filled, so a circle inside it is in contact. Without this the loop would measure to
  // the sides and report a gap.
  if (b.Contains(GetLeftPoint())) return DistanceSegment(GetLeftPoint());
  DistanceSegment best = cur_distance;
  // Stops at contact, since no later side can be nearer.
  for (int side = 0; side < 4 && best.GetLength() != k_NullUnit; ++side)
    best = GetDistanceSegmentTo(b.GetSide(side), best);
  return best;
}

DistanceSegment Circumference::GetDistanceSegmentTo(const Triangle& t, const DistanceSegment& cur_distance) const {
  CheckBound(cur_distance);
  if (cur_distance.GetLength() == k_NullUnit) return cur_distance;
  if (!GetExpandedBBox_T(*this, cur_distance.GetLength()).OverlapsWith(t.GetBBox())) return cur_distance;
  DistanceSegment ret = cur_distance;
  for (int e = 1; e <= 3; ++e) ret = GetDistanceSegmentTo(t.GetEdge(e), ret);
  QUO_ASSERT(ret <= cur_distance);
  return ret;
}

DistanceSegment Circumference::GetDistanceSegmentTo(const Circumference& o,
                                                    const DistanceSegment& cur_distance) const {
  CheckBound(cur_distance);
  if (cur_distance.GetLength() == k_NullUnit) return cur_distance;
  if (!GetExpandedBBox_T(*this, cur_distance.GetLength()).OverlapsWith(o.GetBBox())) return cur_distance;
  // Equal circles touch everywhere, so one fixed point is given without computing crossings.
  if (*this == o) return DistanceSegment(GetLeftPoint());
  if (IntersectsWith(o, k_NullUnit)) {
    const auto crosses = GetIntersectionsWith(o, k_NullUnit);
    if (QUO_ASSERT(crosses.first.m_Success)) return DistanceSegment(crosses.first.m_Value.GetStart());
    return cur_distance;
  }
  const Vector v = o.m_Center - m_Center;
  // Concentric circles have no line of centres, but their gap is the same in all directions, so
  // the two left points will do.
  if (v.IsNull()) return Better(DistanceSegment(GetLeftPoint(), o.GetLeftPoint()), cur_distance);
  const Unit L = v.GetLength();
  const Vector u = v.GetWithLength(k_UnitOne);
  const Unit r = m_Radius, ro = o.m_Radius;
  DistanceSegment candidate;
  // The circles don't meet here, so centres at least both radii apart mean separate circles, with
  // the facing sides nearest. Otherwise one holds the other, and the gap is narrowest on the side
  // towards which the inner one is shifted: with r = 5, ro = 1 and L = 2 the points are 5 and 3
  // along u, with r = 1 and ro = 5 they are -1 and -3.
  if (L >= r && L >= ro) candidate = DistanceSegment(m_Center + u * r.GetValue(), o.m_Center - u * ro.GetValue());
  else if (r > ro) candidate = DistanceSegment(m_Center + u * r.GetValue(), o.m_Center + u * ro.GetValue());
  else candidate = DistanceSegment(m_Center - u * r.GetValue(), o.m_Center - u * ro.GetValue());
  return candidate.GetLength() < cur_distance.GetLength() ? candidate : cur_distance;
}

DistanceSegment Circumference::GetDistanceSegmentTo(const Circle& disk, const DistanceSegment& cur_distance) const {
  return GetDistanceSegmentTo(disk.GetCircumference(), cur_distance);
}

// Tangent circles

OptionalValue_T<Point> ComputeTangentCircle_G(const Circumference& c, bool circle_side, const Line& l,
                                              bool line_side, int choice, const Unit& radius) {
  QUO_ASSERT(radius >= 0);
  // Centres of circles of this radius touching c lie on a circle about its centre, with the radii
  // added outside and subtracted inside. Those touching the line lie on a parallel to it. The
  // answer is a crossing of the two, or empty if they have none.
  const Unit d = circle_side ? c.GetRadius() + radius : c.GetRadius() - radius;
  // A circle larger than c has no place on its inner side.
  if (d < k_NullUnit) return {};
  const double shift = line_side ? radius.GetValue() : -radius.GetValue();
  // The parallel whose points have f = -shift (c0 + shift = 0 on it).
  const Line shifted = l.GetShifted(-shift);
  const auto cross = Circumference(c.GetCenter(), d).GetIntersectionsWith(shifted, k_NullUnit);
  if (!cross.first.m_Success) return {};
  // With a single crossing the choice doesn't matter.
  if (choice == 1 || !cross.second.m_Success) return cross.first;
  return cross.second;
}

OptionalValue_T<Point> ComputeTangentCircle_G(const Circumference& c1, int side1, const Circumference& c2, int side2,
                                              const Unit& radius, int choice) {
  // Each given circle is grown or shrunk by the wanted radius, and the centres sought lie where
  // the two results cross: unit circles 4 apart and radius 1.5 outside both give 2.5 and 2.5,
  // which cross 1.5 to either side of the middle.
  const Unit d1 = side1 == 1 ? c1.GetRadius() + radius : c1.GetRadius() - radius;
  const Unit d2 = side2 == 1 ? c2.GetRadius() + radius : c2.GetRadius() - radius;
  if (d1 < k_NullUnit || d2 < k_NullUnit) return {};
  const auto cross = Circumference(c1.GetCenter(), d1).GetIntersectionsWith(Circumference(c2.GetCenter(), d2), k_NullUnit);
  if (!cross.first.m_Success) return {};
  const Point p1 = cross.first.m_Value.GetStart();
  if (!cross.second.m_Success) return p1;
  const Point p2 = cross.second.m_Value.GetStart();
  if (choice != 0 && choice != 1) return p1;
  const int wanted = choice == 1 ? k_CW : k_CCW;
  // The two crossings lie on opposite sides of the line through the centres, so the orientation of
  // p1 alone decides between them.
  const int o = GetOrientation_G(c1.GetCenter(), c2.GetCenter(), p1);
  return (o == wanted || o == 2) ? p1 : p2;
}

// Points around the circle

std::vector<Point> Circumference::DiscretizeByAngle(int direction, const Azimuth& start, bool closing,
                                                    const Angle& max_step) const {
  // A step that is not positive (or NaN) gives no usable count.
  if (!QUO_ASSERT(max_step > k_Degree_0) || !(max_step.GetValue() > 0)) return {};
  if (m_Radius == k_NullUnit) return {m_Center};
  const double two_pi = k_Degree_360.GetValue();
  const double ratio = two_pi / max_step.GetValue();
  // The cast to int is undefined for a value out of range, so a tiny step has to be refused first.
  if (!QUO_ASSERT_TEXT(ratio < INT_MAX, "max_step > 2pi / INT_MAX")) return {};
  int n = static_cast<int>(ratio);
  // The cast cuts off the fraction, so a step is added when n steps fall short of the full turn: a
  // limit of 100 degrees gives 3, then 4 steps of 90. The actual step thus doesn't exceed
  // max_step.
  if (two_pi > n * max_step.GetValue()) ++n;
  if (n < 1) n = 1;
  double step = n == 2 ? two_pi * 0.5 : two_pi / n;
  if (direction == k_CW) step = -step;
  std::vector<Point> points;
  points.reserve(static_cast<size_t>(n) + 1);
  // Each angle is computed from the start and not from the point before, so rounding errors don't
  // pile up around the circle.
  for (int i = 0; i < n; ++i) points.push_back(GetPointAt(Azimuth(k_Radians, start.GetValue() + i * step)));
  // The first point is repeated exactly, not computed again at a full turn. A single point already
  // equals itself and isn't doubled.
  if (closing && points.back() != points.front()) points.push_back(points.front());
  return points;
}

// Finds the widest step whose chord stays within error of the arc. A chord over angle a leaves the
// arc by radius * (1 - cos(a / 2)), so radius 2 and error 1 give x = 0.5, a step of 120 degrees
// and three points.
std::vector<Point> Circumference::DiscretizeByError(int direction, const Azimuth& start, bool closing,
                                                    const Unit& error) const {
  if (!QUO_ASSERT(error > k_NullUnit)) return {};
  if (m_Radius == k_NullUnit) return {m_Center};
  double x = error / m_Radius;
  // An error of the diameter or more allows a single point.
  if (x >= 2) x = 2;
  // In 1 - x a small x loses its last digits, so the direct formula is kept for x of 1 and more.
  // At x = 2 it gives a full turn, hence one point.
  const Angle max_step = x < 1 ? GetArcAngleFromRelativeHeight_G(x) : Angle(k_Radians, 2.0 * std::acos(1.0 - x));
  return DiscretizeByAngle(direction, start, closing, max_step);
}

// Stored form

bool Circumference::WriteToBlock(io::CBlock& block, const AString& name) const {
  io::CBlock_func f(name);
  // The order x, y, radius is the stored format and must match the order in which ReadFromBlock
  // takes them.
  f << io::CBlock_value(m_Center.m_X) << io::CBlock_value(m_Center.m_Y) << io::CBlock_value(m_Radius.GetValue());
  block << f;
  return true;
}

io::ReadError Circumference::ReadFromBlock(const io::CBlock& block, const AString& name) {
  const io::CBlock_func* f = io::FindFuncInBlock_G(block, name);
  if (!f) return io::k_BadValue;
  double x = 0, y = 0, r = 0;
  if (!io::ReadFuncArgs_T(*f, x, y, r)) return io::k_BadValue;
  // The finite test is needed besides the sign test, because NaN compares false with zero and
  // would pass as a radius.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r) || r < 0) return io::k_BadValue;
  // Members are set only after all checks have passed, so a failed read leaves the circle as it
  // was.
  m_Center = Point(x, y);
  m_Radius = r;
  return io::k_Read;
}

}  // namespace geom
