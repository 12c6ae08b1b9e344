/*
 * Measures, moves, snaps and stores a straight segment given by two end points. Point queries
 * combine a tolerance test, IntersectsWith, with the squared side lengths of the triangle that the
 * point forms with the ends. Distances between segments reduce to four such point queries once a
 * crossing is ruled out. The distance methods take the best result so far and hand it back when
 * they cannot beat it, so calls can be chained. Segments with equal ends are handled ahead of
 * divisions by the length.
 */
#include "math/geometry/Segment.h"

#include <cmath>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "math/geometry/Box.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/Line.h"
#include "math/geometry/PointSearch.h"
#include "math/geometry/Transformation.h"
#include "math/geometry/Triangle.h"

namespace geom {

Segment::Segment(const Range_T<double>& dx, const Range_T<double>& dy, int corner) {
  // With an empty range there is no corner to read, so the ends keep their default values.
  if (!QUO_ASSERT(!dx.IsEmpty() && !dy.IsEmpty())) return;
  const double x0 = dx.GetRawMin(), x1 = dx.GetRawMax();
  const double y0 = dy.GetRawMin(), y1 = dy.GetRawMax();
  // The code picks the start corner and the end is the one diagonally opposite, so 1 and 3 are
  // reverses of each other, as are 2 and 4.
  switch (corner) {
    case 1: *this = Segment(Point(x0, y0), Point(x1, y1)); break;
    case 2: *this = Segment(Point(x1, y0), Point(x0, y1)); break;
    case 3: *this = Segment(Point(x1, y1), Point(x0, y0)); break;
    case 4: *this = Segment(Point(x0, y1), Point(x1, y0)); break;
    default: QUO_ASSERT(!"This should never happen!"); break;
  }
}

bool operator<(const Segment& a, const Segment& b) {
  // Comparisons are exact on purpose: a tolerance would make the order non-transitive and unfit
  // for sorting or ordered containers.
  if (a.m_Start.m_X != b.m_Start.m_X) return a.m_Start.m_X < b.m_Start.m_X;
  if (a.m_Start.m_Y != b.m_Start.m_Y) return a.m_Start.m_Y < b.m_Start.m_Y;
  if (a.m_End.m_X != b.m_End.m_X) return a.m_End.m_X < b.m_End.m_X;
  return a.m_End.m_Y < b.m_End.m_Y;
}

bool Segment::IsPoint(const Unit& accuracy, Point* point) const {
  if (!m_Start.IsEqualTo(m_End, accuracy)) return false;
  // The output is written on success alone; otherwise the caller's point keeps its value.
  if (point) *point = m_Start;
  return true;
}

bool Segment::IsEndPoint(const Point& p, const Unit& accuracy) const {
  const Area acc2 = accuracy.GetSquare();
  // Comparing squares saves two roots, and the limit itself counts as inside: an offset of (3, 4)
  // with accuracy 5 gives 25 >= 25.
  return acc2 >= p.GetDistanceSquareTo(m_Start) || acc2 >= p.GetDistanceSquareTo(m_End);
}

bool Segment::IsEqualTo(const Segment& s, const Unit& accuracy) const {
  // Ends are paired in order, so a segment does not equal its reverse unless it is short enough
  // for the accuracy.
  return m_Start.IsEqualTo(s.m_Start, accuracy) && m_End.IsEqualTo(s.m_End, accuracy);
}

Unit Segment::GetLength() const {
  const bool sameX = m_Start.m_X == m_End.m_X;
  const bool sameY = m_Start.m_Y == m_End.m_Y;
  if (sameX && sameY) return k_NullUnit;
  // The root is taken for slanted segments only. Axis-parallel ones use the plain difference,
  // which avoids the rounding of square and root and also works for a length such as 1e200, whose
  // square overflows.
  if (!sameX && !sameY) return GetLengthSquare().GetSqrt();
  if (sameY) return Unit(std::fabs(m_End.m_X - m_Start.m_X));
  return Unit(std::fabs(m_End.m_Y - m_Start.m_Y));
}

Point Segment::GetMidPoint() const {
  // Putting the lexicographically smaller end first makes both directions run the same arithmetic.
  // The reversed segment fails this test, so the recursion is one level deep.
  if (m_Start.m_X > m_End.m_X || (m_Start.m_X == m_End.m_X && m_Start.m_Y > m_End.m_Y))
    return GetReversed().GetMidPoint();
  // A shared coordinate is copied, so the midpoint of a vertical segment lies on its x exactly,
  // even where the sum would overflow.
  const double x = m_Start.m_X == m_End.m_X ? m_Start.m_X : (m_Start.m_X + m_End.m_X) * 0.5;
  const double y = m_Start.m_Y == m_End.m_Y ? m_Start.m_Y : (m_Start.m_Y + m_End.m_Y) * 0.5;
  return Point(x, y);
}

Box Segment::GetBBox() const { return Box(*this); }
Box Segment::GetBoundingBox() const { return Box(*this); }
Unit Segment::GetEpsilon() const { return GetBBox().GetEpsilon(); }

bool Segment::IsParallelTo(const Segment& s, const Unit& accuracy) const {
  return GetVector().IsParallel(s.GetVector(), accuracy);
}
bool Segment::IsParallelTo(const Segment& s, const Angle& accuracy) const {
  return GetVector().IsParallel(s.GetVector(), accuracy);
}
bool Segment::IsPerpendicularTo(const Segment& s, const Unit& accuracy) const {
  return GetVector().IsPerpendicular(s.GetVector(), accuracy);
}
bool Segment::IsPerpendicularTo(const Segment& s, const Angle& accuracy) const {
  return GetVector().IsPerpendicular(s.GetVector(), accuracy);
}
bool Segment::HasSameDirectionAs(const Segment& s) const {
  // Perpendicular segments and point segments have a product of 0 and so count as not having the
  // same direction.
  return GetVector().GetScalarProductWith(s.GetVector()) > k_NullArea;
}

Segment Segment::GetRotated(const Point& centre, const Angle& angle) const {
  const Transformation t(angle, centre);
  const Point a = t.TransformPoint(m_Start);
  if (m_Start == m_End) return Segment(a);
  return Segment(a, t.TransformPoint(m_End));
}

Segment Segment::GetScaled(const Point& centre, double factor) const {
  return Segment(m_Start.GetScaled(centre, factor), m_End.GetScaled(centre, factor));
}

Segment Segment::GetScaled(const Point& centre, double sx, double sy) const {
  return Segment(m_Start.GetScaled(centre, sx, sy), m_End.GetScaled(centre, sx, sy));
}

Segment Segment::GetTransformed(const Transformation& t) const {
  return Segment(t.TransformPoint(m_Start), t.TransformPoint(m_End));
}

Segment Segment::GetMirrored(const Line& line) const {
  return Segment(line.GetMirroredPoint(m_Start), line.GetMirroredPoint(m_End));
}

Segment Segment::RoundTo(const Unit& c) const {
  // The outcome is not tested, so a negative step is reported and then still passed on to the
  // points.
  QUO_ASSERT(c >= 0);
  return Segment(m_Start.RoundTo(c), m_End.RoundTo(c));
}

Segment Segment::Interpolate(const Segment& o, double t) const {
  return Segment(Point((1 - t) * m_Start.m_X + t * o.m_Start.m_X, (1 - t) * m_Start.m_Y + t * o.m_Start.m_Y),
                 Point((1 - t) * m_End.m_X + t * o.m_End.m_X, (1 - t) * m_End.m_Y + t * o.m_End.m_Y));
}

Line Segment::GetLine() const { return Line(GetMidPoint(), GetVector(), 1); }

Line Segment::GetBisector() const { return Line(GetMidPoint(), GetVector(), 0); }

double Segment::GetOffsetOf(const Point& p) const {
  if (m_Start == m_End) return 0.0;
  const Vector v = GetVector();
  // The result is not clamped. For (0, 0) to (4, 0), the point (1, 3) gives 4 / 16 = 0.25 and (6,
  // 0) gives 24 / 16 = 1.5. The early return above keeps the divisor from being 0.
  return v.GetScalarProductWith(p - m_Start).GetRatio(v.GetScalarProductWith(v));
}

Point Segment::GetPointAt(double t) const {
  // The fixed parameters return stored or shared points because start + vector * t may miss them
  // by a rounding. Values outside 0 to 1 extend the segment along its line.
  if (t == 0) return m_Start;
  if (t == 1) return m_End;
  if (t == 0.5) return GetMidPoint();
  if (m_Start == m_End) return m_Start;
  return m_Start + GetVector() * t;
}

void Segment::DiscretizeByCount(int count, bool last_point_too, std::vector<Point>& points) const {
  // One point is enough without the end, but two are needed with it, or the step below would
  // divide by zero. On failure nothing is appended.
  if (!QUO_ASSERT(count > (last_point_too ? 1 : 0))) return;
  points.reserve(points.size() + static_cast<size_t>(count) + 1);
  if (m_Start == m_End || (count == 1 && !last_point_too)) {
    // A point segment still yields count points, all equal, so the caller gets the number it asked
    // for.
    for (int i = 0; i < count; ++i) points.push_back(m_Start);
    return;
  }
  points.push_back(m_Start);
  // The number of steps, not of points. On (0, 0) to (4, 0), count 5 with the end gives n = 4 and
  // x = 0, 1, 2, 3, 4; count 4 without it gives the same step and stops at 3.
  const int n = last_point_too ? count - 1 : count;
  const Vector step = GetVector() / static_cast<double>(n);
  // Multiplying from the start keeps rounding errors from adding up along the segment.
  for (int i = 1; i < n; ++i) points.push_back(m_Start + step * static_cast<double>(i));
  if (last_point_too) points.push_back(m_End);
}

bool Segment::IntersectsWith(const Point& p, const Unit& accuracy) const {
  if (IsPoint(accuracy)) return accuracy.GetSquare() >= (p - m_Start).GetLengthSquare();
  // More than a shortcut: the last test measures the distance to the endless line, and this box is
  // what rejects points far beyond the ends.
  if (!GetExpandedBBox_T(*this, accuracy).Contains(p)) return false;
  if (IsEndPoint(p, accuracy)) return true;
  // The cross product is the length times the distance from the line, so comparing it with
  // accuracy * length needs no division. For (0, 0) to (4, 0), point (2, 0.5) and accuracy 1 this
  // is 2 <= 4.
  return GetVector().GetCrossProduct(p - m_Start).GetAbs().GetValue() <= (accuracy * GetLength()).GetValue();
}

namespace {
// Squared distances from the point to the start and to the end, and the squared length: the three
// sides of a triangle.
struct Sides {
  Area d1, d2, len;
};
Sides GetSides(const Segment& s, const Point& p) {
  return {p.GetDistanceSquareTo(s.GetStart()), p.GetDistanceSquareTo(s.GetEnd()), s.GetLengthSquare()};
}
}  // namespace

bool Segment::ContainsProjectionOf(const Point& p, const Unit& accuracy) const {
  // A point close to an end is accepted here even when its foot falls slightly outside the
  // segment.
  if (accuracy > k_NullUnit && IntersectsWith(p, accuracy)) return true;
  const Sides t = GetSides(*this, p);
  // By Pythagoras, a side whose square exceeds the sum of the others faces an obtuse angle, and
  // the foot then lies beyond that end. For (0, 0) to (4, 0) and (5, 1), 26 > 16 + 2 means no.
  return !(t.d1 > t.len + t.d2 || t.d2 > t.d1 + t.len);
}

Area Segment::GetDistanceSquareTo(const Point& p) const {
  const Sides t = GetSides(*this, p);
  // Beyond the end, the end itself is nearest. A point segment also leaves here, since its d1
  // equals d2 and its length is 0, so the division below never sees that zero.
  if (t.d1 >= t.len + t.d2) return t.d2;
  if (t.d2 >= t.d1 + t.len) return t.d1;
  const Area tri = Triangle(p, m_Start, m_End).GetArea();
  // The height is twice the area over the length, so its square is 4 * area * area / len. For (0,
  // 0) to (4, 0) and (1, 3) the area is 6, and 6 / 16 * 24 = 9.
  return Area(tri.GetRatio(t.len) * (4 * tri.GetValue()));
}

Point Segment::GetNearestPointTo(const Point& p) const {
  if (m_Start == m_End) return m_Start;
  if (IntersectsWith(p, 0)) return p;
  // The side of each end by the scalar products themselves: the same test
  // as d1 >= d2 + L (and the other way round), but the difference of the
  // squared distances drowns in their rounding for a segment far shorter
  // than its distance from the point, and the offset then falls anywhere.
  const Vector v = GetVector();
  if (v.GetScalarProductWith(p - m_End) >= k_Area_0) return m_End;
  if (v.GetScalarProductWith(p - m_Start) <= k_Area_0) return m_Start;
  const double offset = GetOffsetOf(p);
  // Both end cases are already gone, so an offset outside 0 to 1 can come only from rounding.
  // Small excesses are clamped below; more than 0.1 is reported first.
  QUO_ASSERT(offset >= -0.1 && offset <= 1.1);
  if (offset <= 0) return m_Start;
  if (offset >= 1) return m_End;
  return m_Start + GetVector() * offset;
}

OptionalValue_T<Point> Segment::GetProjectionOf(const Point& p, const Unit& accuracy) const {
  // A point farther away than the accuracy gets an empty result, so this cannot serve as a general
  // projection.
  if (!IntersectsWith(p, accuracy)) return {};
  if (IsPoint(accuracy)) return GetMiddlePoint_G(m_Start, m_End, p);
  return GetMiddlePoint_G(p, GetNearestPointTo(p));
}

Unit Segment::GetDistanceTo(const Point& p, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_Unit_0);
  if (m_Start == m_End) return m_Start.GetDistanceTo(p, cur_distance);
  // If the box grown by the best distance misses the point, the segment cannot be nearer, and the
  // costlier steps are skipped.
  if (!GetExpandedBBox_T(*this, cur_distance).OverlapsWith(p.GetBBox())) return cur_distance;
  if (IntersectsWith(p, 0)) return k_NullUnit;
  const Area d = GetDistanceSquareTo(p);
  // The root is taken only for an improvement. With a distance square of 9, a current 5 becomes 3;
  // a tie returns the current value.
  if (d < cur_distance.GetSquare()) return d.GetSqrt();
  return cur_distance;
}

DistanceSegment Segment::GetDistanceSegmentTo(const Point& p, const DistanceSegment& cur_distance) const {
  const Unit len = cur_distance.GetLength();
  QUO_ASSERT(len >= k_NullUnit);
  // Nothing can beat a distance of zero, so the existing answer stands.
  if (len.GetValue() == 0) return cur_distance;
  if (!GetExpandedBBox_T(*this, len).Contains(p)) return cur_distance;
  if (m_Start == m_End) return m_Start.GetDistanceSegmentTo(p, cur_distance);
  if (IntersectsWith(p, 0)) return DistanceSegment(p);
  // Runs from this segment to p. The overload for segments relies on that direction when it
  // reverses results.
  const DistanceSegment ds(GetNearestPointTo(p), p);
  return ds < cur_distance ? ds : cur_distance;
}

OptionalValue_T<Point> Segment::GetEndPointMatch(const Point& p, const Unit& accuracy) const {
  if (IsEndPoint(p, accuracy)) return p;
  return {};
}

OptionalValue_T<int> Segment::GetQuadrantCrossings(const Point& p, const Unit& accuracy) const {
  if (IntersectsWith(p, accuracy)) return {};
  const int qa = (m_Start - p).GetStrictQuadrant(accuracy);
  const int qb = (m_End - p).GetStrictQuadrant(accuracy);
  // A negative quadrant means that an end has no clear quadrant as seen from p, so no count can be
  // given.
  if (qa < 0 || qb < 0) return {};
  if (m_Start == m_End) return 0;
  int k = qb - qa;
  // Brings the difference into 0 to 3, so passing from the last quadrant to the first, -3, becomes
  // 1, and 3 stands for one quadrant backwards.
  if (k < 0) k += 4;
  switch (k) {
    case 0: return 0;
    case 1: return 1;
    case 3: return -1;
    default: break;
  }
  // Opposite quadrants can be reached either way round, so the side on which p lies decides the
  // sign. A p in line with such ends would be on the segment and was turned away at the top.
  const int o = GetOrientation_G(m_Start, m_End, p);
  if (o == k_CCW) return 2;
  if (o == k_CW) return -2;
  QUO_ASSERT(!"This should never happen!");
  return {};
}

Unit Segment::GetDistanceTo(const Segment& s, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_Unit_0);
  if (!GetExpandedBBox_T(*this, cur_distance).OverlapsWith(s.GetBBox())) return cur_distance;
  const bool thisPoint = m_Start == m_End;
  const bool sPoint = s.m_Start == s.m_End;
  if (thisPoint && sPoint) return m_Start.GetDistanceTo(s.m_Start, cur_distance);
  if (thisPoint) return s.GetDistanceTo(m_Start, cur_distance);
  if (sPoint) return GetDistanceTo(s.m_Start, cur_distance);
  // Has to come before the end distances: (0, 0) to (4, 0) and (2, -1) to (2, 1) cross, yet the
  // nearest end is 1 away.
  if (IntersectsWith(s, 0)) return k_NullUnit;
  // Without a crossing the shortest distance starts at an end of one of the segments, so four
  // queries suffice. Passing d along lets later ones give up early.
  Unit d = GetDistanceTo(s.m_Start, cur_distance);
  d = GetDistanceTo(s.m_End, d);
  d = s.GetDistanceTo(m_Start, d);
  d = s.GetDistanceTo(m_End, d);
  return d;
}

DistanceSegment Segment::GetDistanceSegmentTo(const Segment& s, const DistanceSegment& cur_distance) const {
  const Unit len = cur_distance.GetLength();
  QUO_ASSERT(len >= k_NullUnit);
  if (len.GetValue() == 0) return cur_distance;
  if (!GetExpandedBBox_T(*this, len).OverlapsWith(s.GetBBox())) return cur_distance;
  // The query on s answers from s towards this segment. Reversing the bound going in and the
  // result coming out keeps the direction from this segment to s.
  if (m_Start == m_End) return s.GetDistanceSegmentTo(m_Start, cur_distance.GetReversed()).GetReversed();
  if (s.m_Start == s.m_End) return GetDistanceSegmentTo(s.m_Start, cur_distance);
  if (IntersectsWith(s, 0)) return DistanceSegment(GetIntersectionPointWith(s));
  DistanceSegment d = GetDistanceSegmentTo(s.m_Start, cur_distance);
  d = GetDistanceSegmentTo(s.m_End, d);
  d = s.GetDistanceSegmentTo(m_Start, d.GetReversed()).GetReversed();
  d = s.GetDistanceSegmentTo(m_End, d.GetReversed()).GetReversed();
  return d;
}

Segment Segment::SnapToPoint(const Point& p, const Unit& accuracy, bool* changed) const {
  if (!IsEndPoint(p, accuracy)) {
    if (changed) *changed = false;
    return *this;
  }
  Segment out = *this;
  // Both ends are tested, so a segment shorter than the accuracy may collapse onto p. The change
  // flag is set even if the end already was p.
  if (out.m_Start.IsEqualTo(p, accuracy)) out.m_Start = p;
  if (out.m_End.IsEqualTo(p, accuracy)) out.m_End = p;
  if (changed) *changed = true;
  return out;
}

Segment Segment::SnapToPoints(const std::vector<Point>& points, const Unit& accuracy, bool* changed) const {
  Segment out = *this;
  bool moved = false;
  // Lookups use the original ends, so the first snap cannot affect the second. Unlike SnapToPoint,
  // the flag is raised only when a coordinate really differs.
  const OptionalValue_T<Point> a = Point::FindNearestInList(m_Start, points, accuracy);
  if (a.m_Success) {
    moved = moved || a.m_Value != m_Start;
    out.m_Start = a.m_Value;
  }
  const OptionalValue_T<Point> b = Point::FindNearestInList(m_End, points, accuracy);
  if (b.m_Success) {
    moved = moved || b.m_Value != m_End;
    out.m_End = b.m_Value;
  }
  if (changed) *changed = moved;
  return out;
}

OptionalValue_T<Segment> Segment::SnapToPoints(const PointTree& tree, const Unit& accuracy) const {
  const OptionalValue_T<Point> a = FindNearestInTree(m_Start, tree, accuracy);
  const OptionalValue_T<Point> b = FindNearestInTree(m_End, tree, accuracy);
  if (!a.m_Success && !b.m_Success) return OptionalValue_T<Segment>(false, *this);
  return Segment(a.m_Success ? a.m_Value : m_Start, b.m_Success ? b.m_Value : m_End);
}

bool Segment::IntersectsWithAny(const PointTree& tree, const Unit& accuracy) const {
  // The box merely preselects: for (0, 0) to (4, 4) it also holds (4, 0), so the candidates still
  // need the tolerance test.
  for (PointTree::Iterator it = tree.BeginInBox(GetExpandedBBox_T(*this, accuracy), 1); it != tree.End(); ++it)
    if (IntersectsWith(*it, accuracy)) return true;
  return false;
}

bool Segment::WriteToBlock(io::CBlock& block, const AString& name) const {
  io::CBlock_func f(name);
  // The values carry no names, so this order must match the one in ReadFromBlock.
  f << io::CBlock_value(m_Start.m_X) << io::CBlock_value(m_Start.m_Y) << io::CBlock_value(m_End.m_X)
    << io::CBlock_value(m_End.m_Y);
  block << f;
  return true;
}

io::ReadError Segment::ReadFromBlock(const io::CBlock& block, const AString& name) {
  const io::CBlock_func* f = io::FindFuncInBlock_G(block, name);
  if (!f) return io::k_Missing;
  // Reading into locals keeps the segment unchanged when an argument turns out to be bad.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!io::ReadFuncArgs_T(*f, x1, y1, x2, y2)) return io::k_BadValue;
  *this = Segment(Point(x1, y1), Point(x2, y2));
  return io::k_Read;
}

}  // namespace geom
