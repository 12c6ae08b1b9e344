// Circle: the closed disk.
#include "math/geometry/Circle.h"

#include <cmath>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "math/geometry/Circumference.h"
#include "math/geometry/Transformation.h"

namespace geom {

// A zero radius passes the check and makes a point; a negative one is reported, because the tests
// below square radius sums and a square loses the sign.
Circle::Circle(const Point& center, const Unit& radius) : m_Center(center), m_Radius(radius) {
  QUO_ASSERT(m_Radius >= k_Unit_0);
}

// The radius is half the length of the segment, so a segment whose ends coincide gives a disk of
// radius 0 at that point.
Circle::Circle(const Segment& diameter) : m_Center(diameter.GetMidPoint()), m_Radius(diameter.GetLength() * 0.5) {
  QUO_ASSERT(m_Radius >= k_NullUnit);
}

Circumference Circle::GetCircumference() const { return Circumference(m_Center, m_Radius); }

// The rim point is reached by a vector of length radius in direction z, so at radius 0 it is the
// centre for every azimuth.
Point Circle::GetPointAt(const Azimuth& z) const { return m_Center + Vector(z, m_Radius); }

// The diameter runs from the rim point opposite z to the rim point at z, so adding a half turn to
// z swaps its ends.
Segment Circle::GetDiameterAt(const Azimuth& z) const {
  QUO_ASSERT(m_Radius >= k_NullUnit);
  const Vector v(z, m_Radius);
  return Segment(m_Center - v, m_Center + v);
}

Line Circle::GetTangentAt(const Azimuth& z) const {
  // At radius 0 the rim point equals the centre and p - m_Center would be the zero vector, which
  // has no direction, so a vector of length one along z takes its place.
  if (m_Radius == k_NullUnit) return Line(m_Center, Vector(z, k_UnitOne), 0);
  const Point p = GetPointAt(z);
  return Line(p, p - m_Center, 0);
}

Point Circle::GetRimPointTowards(const Point& p) const {
  // The centre itself points nowhere, so the right-hand rim point is the agreed answer for it.
  if (p == m_Center) return GetRightPoint();
  return m_Center + (p - m_Center).GetWithLength(m_Radius);
}

Segment Circle::GetAxisDiameter(int k) const { return GetCircumference().GetDiameter(k); }

bool Circle::IsPoint(const Unit& accuracy, Point* center) const {
  // The centre is written on success alone; after a false answer the caller's point keeps its old
  // value.
  if (!(m_Radius <= accuracy)) return false;
  if (center) *center = m_Center;
  return true;
}

Range_T<double> Circle::GetXRange() const {
  return Range_T<double>(m_Center.m_X - m_Radius.GetValue(), m_Center.m_X + m_Radius.GetValue());
}

Range_T<double> Circle::GetYRange() const {
  return Range_T<double>(m_Center.m_Y - m_Radius.GetValue(), m_Center.m_Y + m_Radius.GetValue());
}

// The comparison is made on the boxes, whose sides are centre plus or minus radius, so a shift of
// the centre and a change of radius can add up on one side.
bool Circle::IsEqualTo(const Circle& o, const Unit& accuracy) const { return GetBBox().IsEqualTo(o.GetBBox(), accuracy); }

bool Circle::GetQuadrantFromPoint(const Point& p, int* quadrant) const {
  // The strict comparison lets a point exactly on the rim go on to the box quadrant.
  if (p.GetDistanceSquareTo(m_Center) < m_Radius.GetSquare()) return false;
  return GetBBox().GetQuadrantFromPoint(p, quadrant);
}

// Transforms

Circle Circle::GetTransformed(const Transformation& t) const {
  return Circle(m_Center.GetTransformed(t), m_Radius * t.GetScaling());
}

Circle Circle::GetScaled(const Scaling& s) const {
  // A negative factor carries the centre through to the other side of s.m_Center, but the radius
  // must stay non-negative: factor -2 turns radius 3 into 6.
  return Circle(m_Center.GetScaled(s.m_Center, s.m_Factor), m_Radius * std::fabs(s.m_Factor));
}

Circle Circle::RoundTo(const Unit& c) const {
  QUO_ASSERT(c >= k_NullUnit);
  return Circle(m_Center.RoundTo(c), m_Radius.RoundTo(c));
}

Circle Circle::GetInterpolated(const Circle& o, double t) const {
  // Centre and radius are blended with the same weights: radii 2 and 6 at t = 0.25 give 1.5 + 1.5
  // = 3. A t outside 0 to 1 extrapolates and may drive the radius below zero, which the
  // constructor reports.
  return Circle(Point((1 - t) * m_Center.m_X + t * o.m_Center.m_X, (1 - t) * m_Center.m_Y + t * o.m_Center.m_Y),
                Unit((1 - t) * m_Radius.GetValue() + t * o.m_Radius.GetValue()));
}

// Tests

bool Circle::IsPointInside(const Point& p, const Unit& accuracy) const {
  // Comparing squares saves the root but needs radius plus accuracy to be non-negative, as a
  // negative sum would square to a positive reach.
  return p.GetDistanceSquareTo(m_Center) <= (m_Radius + accuracy).GetSquare();
}

bool Circle::IntersectsWith(const Circle& o, const Unit& accuracy) const {
  return m_Center.GetDistanceSquareTo(o.m_Center) <= (m_Radius + o.m_Radius + accuracy).GetSquare();
}

bool Circle::IntersectsWith(const Line& l, const Unit& accuracy) const {
  // The infinite bound asks for the full distance, so that no cap can make a far line look near.
  return l.GetDistanceTo(m_Center, k_InfiniteUnit) <= m_Radius + accuracy;
}

bool Circle::IntersectsWith(const Segment& s, const Unit& accuracy) const {
  if (!GetBBox().OverlapsWith(GetExpandedBBox_T(s, accuracy))) return false;
  // A segment no longer than the accuracy is judged by its start point, before any step that
  // relies on its direction.
  if (s.GetStart().IsEqualTo(s.GetEnd(), accuracy)) return IsPointInside(s.GetStart(), accuracy);
  if (m_Radius == k_NullUnit) return s.IntersectsWith(m_Center, accuracy);
  if (IsPointInside(s.GetStart(), accuracy) || IsPointInside(s.GetEnd(), accuracy)) return true;
  // With both ends outside, the disk can still be crossed in the middle, so the nearest distance
  // from the whole segment to the centre decides.
  return s.GetDistanceSquareTo(m_Center) <= (m_Radius + accuracy).GetSquare();
}

bool Circle::IntersectsWith(const Box& b, const Unit& accuracy) const {
  if (b.IsEmpty() || !GetBBox().OverlapsWith(b.GetExpanded(accuracy))) return false;
  const bool in_x = b.GetXRange().Contains(m_Center.m_X);
  const bool in_y = b.GetYRange().Contains(m_Center.m_Y);
  if (in_x && in_y) return true;
  const double R = (m_Radius + accuracy).GetValue();
  // The centre is level with the box here, so the nearest box point lies straight across in x and
  // a one-dimensional test against the widened range is exact.
  if (in_y) return b.GetXRange().GetExpanded(R).Contains(m_Center.m_X);
  if (in_x) return b.GetYRange().GetExpanded(R).Contains(m_Center.m_Y);
  // The centre is outside both ranges, so the nearest box point is a corner, picked by the
  // quadrant in which the centre lies as seen from the box's middle. For a box from (0, 0) to (2,
  // 2) and a disk at (5, 6) of radius 5, the corner (2, 2) has squared distance 9 + 16 = 25, which
  // just touches.
  const Point corner = b.GetCorner((m_Center - b.GetCenter()).GetQuadrant());
  return corner.GetDistanceSquareTo(m_Center) <= Unit(R).GetSquare();
}

IntersectionType Circle::GetRelationTo(const Point& p, const Unit& accuracy) const {
  const Area d2 = p.GetDistanceSquareTo(m_Center);
  // The rim is treated as a band of accuracy to either side. With radius 5 and accuracy 1, a
  // squared distance above 36 is outside, below 16 is inside, and 16 to 36 counts as intersecting.
  if (d2 > (m_Radius + accuracy).GetSquare()) return k_NoIntersection;
  Unit i = m_Radius - accuracy;
  // An accuracy larger than the radius would make the inner limit negative and its square positive
  // again; at zero no point can count as inside.
  if (i < k_NullUnit) i = k_NullUnit;
  return i.GetSquare() > d2 ? k_OtherInsideThis : k_Intersecting;
}

IntersectionType Circle::GetRelationTo(const Circle& o, const Unit& accuracy) const {
  const Area d2 = m_Center.GetDistanceSquareTo(o.m_Center);
  if (d2 > (m_Radius + o.m_Radius + accuracy).GetSquare()) return k_NoIntersection;
  // One disk lies strictly within the other when the centres are closer than the difference of the
  // radii. Radii 5 and 2 with accuracy 0 give x = 3: centres 2 apart pass (9 > 4), while centres 3
  // apart touch from within (9 > 9 fails) and count as intersecting.
  Unit x = (m_Radius - o.m_Radius).GetAbs() - accuracy;
  if (!(x > k_NullUnit)) x = k_NullUnit;
  if (!(x.GetSquare() > d2)) return k_Intersecting;
  if (o.m_Radius < m_Radius) return k_OtherInsideThis;
  if (o.m_Radius > m_Radius) return k_ThisInsideOther;
  return k_Intersecting;
}

IntersectionType Circle::GetRelationTo(const Line& l, const Unit& accuracy) const {
  // A line has no ends and cannot lie inside a disk, so two answers are enough.
  return IntersectsWith(l, accuracy) ? k_Intersecting : k_NoIntersection;
}

IntersectionType Circle::GetRelationTo(const Segment& s, const Unit& accuracy) const {
  const IntersectionType a = GetRelationTo(s.GetStart(), accuracy);
  const IntersectionType b = GetRelationTo(s.GetEnd(), accuracy);
  // Different answers for the ends mean that the segment crosses the rim or has an end on it.
  if (a != b || a == k_Intersecting) return k_Intersecting;
  // A disk is convex, so two inner ends put the whole segment inside. Two outer ends prove
  // nothing, and the last step must look at the middle.
  if (a == k_OtherInsideThis) return k_OtherInsideThis;
  return IntersectsWith(s, accuracy) ? k_Intersecting : k_NoIntersection;
}

IntersectionType Circle::GetRelationTo(const Box& b, const Unit& accuracy) const {
  const IntersectionType r = GetBBox().GetRelationTo(b, accuracy);
  // These two answers carry over from the disk's box to the disk, which lies within it. The others
  // do not, since the corners of the box stick out beyond the rim.
  if (r == k_NoIntersection || r == k_ThisInsideOther) return r;
  if (!IntersectsWith(b, accuracy)) return k_NoIntersection;
  // By convexity the box is inside as soon as its four sides are; one side that touches or leaves
  // the rim band settles the answer.
  for (int side = 0; side < 4; ++side)
    if (GetRelationTo(b.GetSide(side), accuracy) != k_OtherInsideThis) return k_Intersecting;
  return k_OtherInsideThis;
}

// Intersections

OptionalValue_T<Point> Circle::GetIntersection(const Point& p, const Unit& accuracy) const {
  if (!IsPointInside(p, accuracy)) return {};
  if (IsPointInside(p, k_NullUnit)) return p;
  // The point is outside by at most the accuracy, and the answer splits the error between it and
  // the rim: at distance 6 from the centre of a disk of radius 5, the result is at 5.5.
  return GetMiddlePoint_G(p, GetCircumference().GetNearestPointTo(p));
}

namespace {
// The chord of the line a x + b y + c = 0 (unit normal, |a| >= |b|) through
// the circle of radius r about `center`, from the first to the second point.
Segment ChordOfLine(double na, double nb, double c, const Point& center, double r) {
  // The line in the centre's frame.
  const double cc = c + na * center.m_X + nb * center.m_Y;
  const double nx = na, ny = nb;
  // This stops the division by nx further down when the normal has no x part. The caller's swap of
  // the axes keeps |nx| at least as large as |ny|, so a unit normal stays well away from it.
  if (ny * ny - 1 == 0) {
    QUO_ASSERT(false);
    return Segment(center, center);
  }
  // For a unit normal ny * ny - 1 is -nx * nx, so v is nx^2 (r^2 - cc^2). For the line x = 3 and
  // radius 5 about the origin, cc = -3, v = 25 - 9 = 16 and s = 4, which gives (3, 4) and (3, -4).
  const double v = nx * nx * r * r + cc * cc * (ny * ny - 1);
  // Rounding can leave v slightly negative for a line that just touches; zero then makes both
  // points the foot of the centre on the line.
  const double s = v > 0 ? std::sqrt(v) : 0.0;
  const double y1 = s - ny * cc;
  const double x1 = (cc * (ny * ny - 1) - s * ny) / nx;
  const double y2 = -(s + ny * cc);
  const double x2 = (cc * (ny * ny - 1) + s * ny) / nx;
  return Segment(Point(center.m_X + x1, center.m_Y + y1), Point(center.m_X + x2, center.m_Y + y2));
}

OptionalValue_T<Segment> IntersectLine(const Circle& circle, double na, double nb, double c, const Unit& accuracy) {
  const Point& center = circle.GetCenter();
  const Unit r = circle.GetRadius();
  const Vector direction(nb, -na);
  if (Abs_T(nb) > Abs_T(na)) {
    // Steep line: solve the mirrored problem, where the normal's x part dominates.
    const OptionalValue_T<Segment> m = IntersectLine(circle.GetSwappedXY(), nb, na, c, accuracy);
    if (!m.m_Success) return {};
    // Swapping x and y turns the mirrored direction (na, -nb) into (-nb, na), the opposite of this
    // line's direction, so the chord must be reversed as well. The recursion is one level deep,
    // because after the swap the first coefficient is the larger.
    const Segment chord = m.m_Value.GetSwappedXY().GetReversed();
    const Vector tang_l = direction, tang_s = chord.GetVector();
    QUO_ASSERT(tang_l.GetScalarProductWith (tang_s) >= k_NullArea);
    return chord;
  }
  // With a unit normal f is the signed distance of the centre from the line, and stepping back by
  // f along the normal reaches the foot.
  const double f = na * center.m_X + nb * center.m_Y + c;
  if (r == k_NullUnit) {
    // The line against the point segment at the centre: the middle of the
    // centre and its foot on the line.
    if (!(Abs_T(f) <= accuracy.GetValue())) return {};
    return Segment(GetMiddlePoint_G(center, Point(center.m_X - na * f, center.m_Y - nb * f)));
  }
  const Unit R = r + accuracy;
  const Unit d(Abs_T(f));
  if (R < d) return {};
  // A line about as far away as the radius is taken as a tangent, and its foot stands for the
  // whole chord.
  if (d.IsEqualTo(r, accuracy)) {
    const Point foot(center.m_X - na * f, center.m_Y - nb * f);
    return Segment(foot, foot);
  }
  Segment chord = ChordOfLine(na, nb, c, center, r.GetValue());
  // ChordOfLine puts the point with the larger y first whatever the signs of the normal, so the
  // direction is settled here.
  if (chord.GetVector().GetScalarProductWith(direction) < k_NullArea) chord = chord.GetReversed();
  return chord;
}
}  // namespace

OptionalValue_T<Segment> Circle::IntersectWithLine(const Line& l, const Unit& accuracy) const {
  QUO_ASSERT(accuracy >= 0);
  if (!IntersectsWith(l, accuracy)) return {};
  // The exact pass goes first because the tangent rule in IntersectLine would shrink real chords
  // to a point. With radius 5, accuracy 0.1 and a line at distance 4.95, the chord is about 1.41
  // long, yet the distance is within 0.1 of the radius. The tolerance is thus left to lines that
  // fail the exact pass.
  if (accuracy > k_NullUnit) {
    const OptionalValue_T<Segment> exact = IntersectWithLine(l, k_NullUnit);
    if (exact.m_Success) return exact;
  }
  return IntersectLine(*this, l.GetA(), l.GetB(), l.GetC(), accuracy);
}

OptionalValue_T<Segment> Circle::IntersectWithLineOf(const Segment& s, const Unit& accuracy) const {
  const Line line = Line::ThroughRelativeTo(s.GetStart(), s.GetEnd(), m_Center);
  // The line is already expressed relative to m_Center, so the disk must sit at the origin here,
  // and both ends are moved back afterwards.
  const OptionalValue_T<Segment> local = Circle(k_Origin, m_Radius).IntersectWithLine(line, accuracy);
  if (!local.m_Success) return {};
  const Vector shift = m_Center.ToVector();
  return Segment(local.m_Value.GetStart() + shift, local.m_Value.GetEnd() + shift);
}

OptionalValue_T<Segment> Circle::IntersectWithSegment(const Segment& s, const Unit& accuracy) const {
  if (!IntersectsWith(s, accuracy)) return {};
  if (s.GetStart().IsEqualTo(s.GetEnd(), accuracy)) {
    const OptionalValue_T<Point> p = GetIntersection(s.GetStart(), accuracy);
    if (!p.m_Success) return {};
    return Segment(p.m_Value);
  }
  // A disk this small has no useful chord, so the answer is a single point taken from the
  // segment's projection of the centre.
  if (IsPoint(accuracy)) {
    const OptionalValue_T<Point> p = s.GetProjectionOf(m_Center, accuracy);
    if (!p.m_Success) return {};
    return Segment(p.m_Value);
  }
  const bool start_in = IsPointInside(s.GetStart(), k_NullUnit);
  const bool end_in = IsPointInside(s.GetEnd(), k_NullUnit);
  // Both ends lie in a convex disk, so the segment is returned unchanged and free of chord
  // rounding.
  if (start_in && end_in) return s;
  const OptionalValue_T<Segment> chord = IntersectWithLineOf(s, accuracy);
  if (!chord.m_Success) {
    // An end exactly inside guarantees that its line meets the disk, so a missing chord is
    // acceptable only when both ends are outside.
    QUO_ASSERT(!start_in && !end_in);
    return {};
  }
  // An inner end is kept and an outer one is replaced by the nearest chord point, which preserves
  // the direction of s. For radius 5 about the origin, (0, 0) to (10, 0) becomes (0, 0) to (5, 0).
  const Point P = start_in ? s.GetStart() : chord.m_Value.GetNearestPointTo(s.GetStart());
  const Point Q = end_in ? s.GetEnd() : chord.m_Value.GetNearestPointTo(s.GetEnd());
  if (P.IsEqualTo(Q, accuracy)) return Segment(GetMiddlePoint_G(P, Q));
  return Segment(P, Q);
}

Point Circle::GetCommonPoint(const Circle& o) const {
  // Equal centres leave v without a direction, and the shared centre is in both disks anyway.
  if (m_Center == o.m_Center) return m_Center;
  const Vector v = o.m_Center - m_Center;
  // Disks that meet while their rims do not are nested, so there is no common chord to aim for.
  if (IntersectsWith(o, k_NullUnit) && !GetCircumference().IntersectsWith(o.GetCircumference(), k_NullUnit)) {
    const bool this_small = m_Radius <= o.m_Radius;
    const Point& ps = this_small ? m_Center : o.m_Center;
    const Point& pl = this_small ? o.m_Center : m_Center;
    const Unit rs = this_small ? m_Radius : o.m_Radius;
    const Unit rl = this_small ? o.m_Radius : m_Radius;
    // The step is the centre distance scaled by the ratio of the radii, which stays within the
    // smaller disk because the centres are at most rl apart. Radii 1 and 4 with centres 2 apart
    // give 0.5 from the small centre and 1.5 from the large one.
    return ps + (pl - ps).GetWithLength(v.GetLength() * (rs / rl));
  }
  const Area center_dist_square = v.GetLengthSquare();
  QUO_ASSERT(center_dist_square != k_Area_0);
  const Unit d = center_dist_square.GetSqrt();
  // This is the distance from m_Center to the common chord along v. Radii 4 and 3 with centres 5
  // apart give (25 + 16 - 9) / 5 * 0.5 = 3.2. The disks must meet: for separate ones the point may
  // lie in neither.
  const double x =
      (center_dist_square + m_Radius.GetSquare() - o.m_Radius.GetSquare()).GetValue() / d.GetValue() * 0.5;
  if (x == 0) return m_Center;
  return m_Center + v.GetWithLength(Unit(x));
}

Circle Circle::GetUnion(const Circle& o) const {
  if (m_Center == o.m_Center) return Circle(m_Center, base::GetMaxOf_T(m_Radius, o.m_Radius));
  // A disk that holds the other is the union; the diameter rule below only
  // fits disks of which neither holds the other.
  const Unit L = (o.m_Center - m_Center).GetLength();
  if (L + o.m_Radius <= m_Radius) return *this;
  if (L + m_Radius <= o.m_Radius) return o;
  const Vector v = o.m_Center - m_Center;
  // The diameter joins the two far rim points on the line of centres. Centres at 0 and 6 with
  // radii 2 and 3 span -2 to 9, a disk of radius 5.5 about 3.5.
  return Circle(Segment(m_Center - v.GetWithLength(m_Radius), o.m_Center + v.GetWithLength(o.m_Radius)));
}

// Distances

Unit Circle::GetDistanceTo(const Point& p, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  // A point outside the box grown by the bound is at least that far from the disk, so the bound
  // stands without taking a root.
  if (!GetExpandedBBox_T(*this, cur_distance).IntersectsWith(p, k_NullUnit)) return cur_distance;
  if (m_Radius == k_NullUnit) return m_Center.GetDistanceTo(p, cur_distance);
  if (IsPointInside(p, k_NullUnit)) return k_NullUnit;
  return base::GetMinOf_T((p - m_Center).GetLength() - m_Radius, cur_distance);
}

Unit Circle::GetDistanceTo(const Segment& s, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (cur_distance == k_NullUnit || !GetExpandedBBox_T(*this, cur_distance).OverlapsWith(s.GetBBox()))
    return cur_distance;
  if (s.GetStart() == s.GetEnd()) return GetDistanceTo(s.GetStart(), cur_distance);
  if (m_Radius == k_NullUnit) return s.GetDistanceTo(m_Center, cur_distance);
  // The boxes contain the shapes, so their distance is a lower limit; if it does not beat the
  // bound, the shapes cannot either.
  if (GetBBox().GetDistanceTo(s.GetBBox(), cur_distance) == cur_distance) return cur_distance;
  if (IntersectsWith(s, k_NullUnit)) return k_NullUnit;
  const Point n = s.GetNearestPointTo(m_Center);
  // Subtracting the radius is valid because the segment is known to miss the disk, which puts n
  // outside the rim.
  return base::GetMinOf_T((n - m_Center).GetLength() - m_Radius, cur_distance);
}

Unit Circle::GetDistanceTo(const Box& b, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (b.IsEmpty() || cur_distance == k_NullUnit || !GetExpandedBBox_T(*this, cur_distance).OverlapsWith(b))
    return cur_distance;
  Segment diagonal;
  if (b.IsSegment(k_NullUnit, &diagonal)) return GetDistanceTo(diagonal, cur_distance);
  if (m_Radius == k_NullUnit) return b.GetDistanceTo(m_Center, cur_distance);
  if (IntersectsWith(b, k_NullUnit)) return k_NullUnit;
  // The disk is clear of the box at this point, so the centre is outside and one side is enough to
  // measure.
  return GetDistanceTo(b.GetSide(b.GetSideFacingPoint(m_Center)), cur_distance);
}

Unit Circle::GetDistanceTo(const Circle& o, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (m_Radius != k_NullUnit && o.m_Radius != k_NullUnit) {
    if (IntersectsWith(o, k_NullUnit)) return k_NullUnit;
    // Centres 10 apart with radii 2 and 3 leave a gap of 5; a current bound of 4 would be returned
    // instead.
    return base::GetMinOf_T((m_Center - o.m_Center).GetLength() - m_Radius - o.m_Radius, cur_distance);
  }
  if (o.m_Radius == k_NullUnit) return GetDistanceTo(o.m_Center, cur_distance);
  return o.GetDistanceTo(m_Center, cur_distance);
}

Unit Circle::GetDistanceTo(const Line& l, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  // The distance must not be capped by cur_distance. With radius 5, bound 2 and a line at distance
  // 6, a capped value of 2 would pass for a hit, whereas the true gap is 1.
  const Unit d = l.GetDistanceTo(m_Center, k_InfiniteUnit);
  if (d <= m_Radius) return k_NullUnit;
  return base::GetMinOf_T(d - m_Radius, cur_distance);
}

namespace {
bool CheckLen(const DistanceSegment& cur_distance) {
  const Unit len = cur_distance.GetLength();
  return QUO_ASSERT(len >= k_NullUnit);
}
}  // namespace

DistanceSegment Circle::GetDistanceSegmentTo(const Point& p, const DistanceSegment& cur_distance) const {
  CheckLen(cur_distance);
  const Unit b = cur_distance.GetLength();
  if (b == k_NullUnit || !GetExpandedBBox_T(*this, b).IntersectsWith(p, k_NullUnit)) return cur_distance;
  // A point in the disk gives a segment of length zero at the point itself.
  if (IsPointInside(p, k_NullUnit)) return DistanceSegment(p);
  const DistanceSegment candidate(GetRimPointTowards(p), p);
  return candidate < cur_distance ? candidate : cur_distance;
}

DistanceSegment Circle::GetDistanceSegmentTo(const Segment& s, const DistanceSegment& cur_distance) const {
  CheckLen(cur_distance);
  const Unit b = cur_distance.GetLength();
  if (b == k_NullUnit || !GetExpandedBBox_T(*this, b).OverlapsWith(s.GetBBox())) return cur_distance;
  if (s.GetStart() == s.GetEnd()) return GetDistanceSegmentTo(s.GetStart(), cur_distance);
  // The other shape measures from itself to the centre, so the bound goes in reversed and the
  // result is turned back to run from the disk.
  if (m_Radius == k_NullUnit) return s.GetDistanceSegmentTo(m_Center, cur_distance.GetReversed()).GetReversed();
  if (IntersectsWith(s, k_NullUnit)) {
    const OptionalValue_T<Segment> cross = IntersectWithSegment(s, k_NullUnit);
    if (!QUO_ASSERT(cross.m_Success)) return cur_distance;
    // Where the shapes meet, the start of the shared part serves as the zero-length answer.
    return DistanceSegment(cross.m_Value.GetStart());
  }
  const Point n = s.GetNearestPointTo(m_Center);
  return base::GetMinOf_T(DistanceSegment(GetRimPointTowards(n), n), cur_distance);
}

DistanceSegment Circle::GetDistanceSegmentTo(const Line& l, const DistanceSegment& cur_distance) const {
  QUO_ASSERT(cur_distance.GetLength() >= k_NullUnit);
  if (m_Radius == k_NullUnit) return l.GetDistanceSegmentTo(m_Center, cur_distance.GetReversed()).GetReversed();
  const Point p = l.GetProjection(m_Center);
  // The foot of the centre is the point of the line nearest to the disk, and it lies in the disk
  // whenever the line meets it. Otherwise the point overload measures to that same foot.
  if (IntersectsWith(l, k_NullUnit)) return DistanceSegment(p);
  return GetDistanceSegmentTo(p, cur_distance);
}

DistanceSegment Circle::GetDistanceSegmentTo(const Box& b, const DistanceSegment& cur_distance) const {
  CheckLen(cur_distance);
  const Unit len = cur_distance.GetLength();
  if (b.IsEmpty() || len == k_NullUnit || !GetExpandedBBox_T(*this, len).OverlapsWith(b)) return cur_distance;
  Segment diagonal;
  if (b.IsSegment(k_NullUnit, &diagonal)) return GetDistanceSegmentTo(diagonal, cur_distance);
  if (m_Radius == k_NullUnit) return b.GetDistanceSegmentTo(m_Center, cur_distance.GetReversed()).GetReversed();
  if (b.Contains(m_Center)) return DistanceSegment(m_Center);
  // A disk that overlaps the box with its centre outside is handled here too: the segment overload
  // finds the crossing on the facing side.
  return GetDistanceSegmentTo(b.GetSide(b.GetSideFacingPoint(m_Center)), cur_distance);
}

DistanceSegment Circle::GetDistanceSegmentTo(const Circle& o, const DistanceSegment& cur_distance) const {
  CheckLen(cur_distance);
  const Unit len = cur_distance.GetLength();
  if (len == k_NullUnit || !GetExpandedBBox_T(*this, len).OverlapsWith(o.GetBBox())) return cur_distance;
  if (o.m_Radius == k_NullUnit) return GetDistanceSegmentTo(o.m_Center, cur_distance);
  if (m_Radius == k_NullUnit) return o.GetDistanceSegmentTo(m_Center, cur_distance.GetReversed()).GetReversed();
  if (IntersectsWith(o, k_NullUnit)) return DistanceSegment(GetCommonPoint(o));
  const Vector v = o.m_Center - m_Center;
  // Both ends lie on the line of centres. Disks at (0, 0) and (10, 0) with radii 2 and 3 give the
  // segment from (2, 0) to (7, 0).
  const DistanceSegment candidate(m_Center + v.GetWithLength(m_Radius), o.m_Center - v.GetWithLength(o.m_Radius));
  return candidate < cur_distance ? candidate : cur_distance;
}

// Stored form

// The same function item as the circle line's.
bool Circle::WriteToBlock(io::CBlock& block, const AString& name) const {
  return GetCircumference().WriteToBlock(block, name);
}

io::ReadError Circle::ReadFromBlock(const io::CBlock& block, const AString& name) {
  Circumference c;
  const io::ReadError r = c.ReadFromBlock(block, name);
  // Reading goes into a temporary, so a failed read leaves this disk as it was.
  if (r == io::k_Read) *this = c.GetCircle();
  return r;
}

}  // namespace geom
