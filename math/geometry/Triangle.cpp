/*
 * Answers geometric questions about a triangle: its measures, whether and how it meets points,
 * lines, segments, boxes and other triangles, and how far it is from them. Queries mostly start
 * with a cheap bounding box test, then work on the vertices and on the three edges from GetEdge. A
 * triangle flatter than the accuracy is handled as its longest edge in several intersection tests.
 * Distance methods take the best distance so far and hand it from edge to edge, so a result never
 * needs to exceed that bound. Relations and distances build on the IntersectsWith overloads, so a
 * change there reaches them too.
 */
#include "math/geometry/Triangle.h"

#include <algorithm>
#include <cmath>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"

namespace geom {

// The sign of the cross product decides, with no tolerance: (0, 0), (1, 0), (0, 1) gives 1 and so
// k_CCW. Collinear or coincident points give 2, which is neither orientation.
int GetOrientation_G(const Point& p, const Point& q, const Point& r) {
  const double x = (q - p).GetCrossProduct(r - p).GetValue();
  if (x < 0) return k_CW;
  if (x > 0) return k_CCW;
  return 2;
}

// The collinear answer 2 has no opposite and is passed through unchanged.
int GetOppositeOrientation_G(int orientation) {
  if (orientation == k_CCW) return k_CW;
  if (orientation == k_CW) return k_CCW;
  return orientation;
}

// Gives the angle opposite side a by the law of cosines. For a = 5, b = 3, c = 4 the numerator is
// 9 + 16 - 25 = 0, so the angle is 90 degrees. The sides must satisfy the triangle inequality.
Angle GetAngleFromSides_G(const Unit& a, const Unit& b, const Unit& c) {
  QUO_ASSERT(a >= 0.0 && b >= 0.0 && c >= 0);
  QUO_ASSERT(a + b >= c && a + c >= b && b + c >= a);
  // A zero b or c would make the denominator zero, so these cases leave before the division.
  if (a.GetValue() == 0 || b.GetValue() == 0 || c.GetValue() == 0) return k_Degree_0;
  const Area num = b * b + c * c - a * a;
  const Area den = c * (b * 2.0);
  const double x = num.GetRatio(den);
  // Rounding can push the cosine of a flat triangle slightly past 1 or -1, where acos would return
  // NaN. Sides a = 3, b = 1, c = 2 give -4 / 4 = -1 and so 180 degrees.
  if (x >= 1) return k_Degree_0;
  if (x <= -1) return k_Degree_180;
  return Angle(k_Radians, std::acos(x));
}

// Takes s as the base of an isosceles triangle with legs of length p, and walks the distance d
// from its start along the leg. With a base from (0, 0) to (2, 0), p = 2 and d = 2, the
// counterclockwise answer is the apex (1, 1.732). The distance d is not limited to p.
Point GetPointTowardApex_G(const Segment& s, const Unit& d, const Unit& p, int ccw) {
  QUO_ASSERT(ccw == k_CCW || ccw == k_CW);
  if (d.GetValue() == 0) return s.GetStart();
  if (p.GetValue() == 0) return s.GetEnd();
  const Unit len = s.GetLength();
  if (len.GetValue() == 0) return s.GetStart();
  // The leg opposite the start is passed first, so the result is the angle at the start between
  // base and leg. The base may be at most 2 * p long, or the side check fails.
  const Angle theta = GetAngleFromSides_G(p, len, p);
  const Vector v = s.GetVector();
  const Vector dir = ccw == k_CW ? v.GetRotatedCW(theta) : v.GetRotatedCCW(theta);
  return s.GetStart() + dir.GetWithLength(d);
}

// Edges are numbered from 1, whereas the loops here pass 0 to 2 to GetVertex. They follow the
// vertex order A, B, C, and edge 3 closes the loop back to A.
Segment Triangle::GetEdge(int index) const {
  switch (index) {
    case 1: return Segment(m_A, m_B);
    case 2: return Segment(m_B, m_C);
    case 3: return Segment(m_C, m_A);
  }
  QUO_ASSERT(!"This should never happen!");
  return Segment();
}

Line Triangle::GetEdgeLine(int index, bool orient) const {
  const Segment edge = GetEdge(index);
  QUO_ASSERT_TEXT(!edge.IsPoint(0, nullptr), "!edge.IsPoint(0, NULL)");
  const Line line(edge);
  // Edges of a counterclockwise triangle have the interior on their left. Reversing the line
  // otherwise gives callers that same side for clockwise vertices; a collinear triangle is
  // reversed too.
  if (orient && GetOrientation() != k_CCW) return line.GetReversed();
  return line;
}

// Positive for counterclockwise vertices and negative for clockwise ones: (0, 0), (2, 0), (0, 2)
// gives 4 * 0.5 = 2.
Area Triangle::GetSignedArea() const { return (m_B - m_A).GetCrossProduct(m_C - m_A) * 0.5; }

Point Triangle::GetCentroid() const {
  // Three equal vertices are returned as they are, because summing and multiplying by a rounded
  // third could shift the point slightly.
  if (m_A == m_B && m_B == m_C) return m_A;
  return ((m_A.ToVector() + m_B.ToVector() + m_C.ToVector()) * 0.3333333333333333).ToPoint();
}

bool Triangle::IsPoint(const Unit& accuracy, Point* point) const {
  // Equality within a tolerance does not carry over: A and C can each be close to B and still be
  // almost twice the accuracy apart. Hence the third comparison.
  if (!(m_A.IsEqualTo(m_B, accuracy) && m_B.IsEqualTo(m_C, accuracy) && m_C.IsEqualTo(m_A, accuracy))) return false;
  if (point) *point = m_A;
  return true;
}

bool Triangle::IsSegment(const Unit& accuracy, Segment* edge) const {
  int longest = 1;
  Unit len = GetEdge(1).GetLength();
  const Unit l2 = GetEdge(2).GetLength();
  if (l2 > len) {
    longest = 2;
    len = l2;
  }
  const Unit l3 = GetEdge(3).GetLength();
  if (l3 > len) {
    longest = 3;
    len = l3;
  }
  // Twice the area divided by the longest edge is the height over that edge. Multiplying instead
  // of dividing also works for a length of 0. For (0, 0), (10, 0), (5, 0.1) and accuracy 0.2 the
  // test is 1 <= 2, so the triangle counts as a segment.
  if (!(GetArea().GetValue() * 2 <= (accuracy * len).GetValue())) return false;
  if (edge) *edge = GetEdge(longest);
  return true;
}

Box Triangle::GetBBox() const { return Box().GetUnion(m_A).GetUnion(m_B).GetUnion(m_C); }

// Intersection tests

bool Triangle::IntersectsWith(const Point& p, const Unit& accuracy) const {
  if (!GetExpandedBBox_T(*this, accuracy).Contains(p)) return false;
  Segment longest;
  // A nearly flat triangle has no dependable inside, so its longest edge stands in for it before
  // orientations are used.
  if (IsSegment(accuracy, &longest)) return longest.IntersectsWith(p, accuracy);
  // Points just outside the border are accepted here. At accuracy 0 this can be skipped, since the
  // orientation tests below already accept border points.
  if (accuracy.GetValue() != 0)
    for (int i = 1; i <= 3; ++i)
      if (GetEdge(i).IntersectsWith(p, accuracy)) return true;
  // A point is outside as soon as one edge sees it on the side opposite to the triangle's own
  // orientation. A point collinear with an edge yields 2, which differs from o and does not
  // exclude it.
  const int o = GetOppositeOrientation_G(GetOrientation());
  if (GetOrientation_G(m_A, m_B, p) == o) return false;
  if (GetOrientation_G(m_B, m_C, p) == o) return false;
  if (GetOrientation_G(m_C, m_A, p) == o) return false;
  return true;
}

// The line hits when a vertex is within the accuracy of it or when two vertices lie on different
// sides. Values 3, 5 and -1 pass the first tests and are caught by the last sign comparison.
bool Triangle::IntersectsWith(const Line& l, const Unit& accuracy) const {
  const double acc = accuracy.GetValue();
  const double da = l.GetValueAt(m_A);
  const double db = l.GetValueAt(m_B);
  const double dc = l.GetValueAt(m_C);
  auto sign = [](double v) { return Area(v).GetSign(); };
  if (std::fabs(da) <= acc || std::fabs(db) <= acc) return true;
  if (sign(db) != sign(da)) return true;
  if (std::fabs(dc) <= acc) return true;
  return sign(dc) != sign(da);
}

bool Triangle::IntersectsWith(const Segment& s, const Unit& accuracy) const {
  if (!GetBBox().OverlapsWith(GetExpandedBBox_T(s, accuracy))) return false;
  if (s.IsPoint(accuracy)) return IntersectsWith(s.GetStart(), accuracy);
  Segment longest;
  if (IsSegment(accuracy, &longest)) return longest.IntersectsWith(s, accuracy);
  if (IntersectsWith(s.GetStart(), accuracy) || IntersectsWith(s.GetEnd(), accuracy)) return true;
  // A segment can cut through the triangle with both ends outside, which only the edges reveal.
  for (int i = 1; i <= 3; ++i)
    if (GetEdge(i).IntersectsWith(s, accuracy)) return true;
  return false;
}

bool Triangle::IntersectsWith(const Box& b, const Unit& accuracy) const {
  if (!GetExpandedBBox_T(*this, accuracy).OverlapsWith(b)) return false;
  const Box grown = GetExpandedBBox_T(b, accuracy);
  if (grown.Contains(m_A) || grown.Contains(m_B) || grown.Contains(m_C)) return true;
  // A box lying wholly inside the triangle contains no vertex and meets no edge, so its centre is
  // tested. The edge loop below then finds overlaps where neither shape holds the tested points of
  // the other.
  if (IntersectsWith(b.GetCenter(), accuracy)) return true;
  for (int i = 1; i <= 3; ++i)
    if (b.IntersectsWith(GetEdge(i), accuracy)) return true;
  return false;
}

bool Triangle::IntersectsWith(const Triangle& t, const Unit& accuracy) const {
  if (!GetBBox().OverlapsWith(GetExpandedBBox_T(t, accuracy))) return false;
  for (int i = 0; i < 3; ++i)
    if (IntersectsWith(t.GetVertex(i), accuracy)) return true;
  // Vertices are tested both ways because either triangle may contain the other. Two triangles
  // crossed like a star can have no vertex inside each other, which leaves the edge pairs to
  // decide.
  for (int i = 0; i < 3; ++i)
    if (t.IntersectsWith(GetVertex(i), accuracy)) return true;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (GetEdge(i).IntersectsWith(t.GetEdge(j), accuracy)) return true;
  return false;
}

// The result is p itself, not the nearest point of the triangle, so within the accuracy it may lie
// slightly outside.
OptionalValue_T<Point> Triangle::GetProjectionOf(const Point& p, const Unit& accuracy) const {
  if (IntersectsWith(p, accuracy)) return p;
  return {};
}

OptionalValue_T<Segment> Triangle::GetIntersectionWith(const Line& l, const Unit& accuracy) const {
  if (!IntersectsWith(l, accuracy)) return {};
  Segment longest;
  if (IsSegment(accuracy, &longest)) return l.GetIntersectionWith(longest, accuracy);
  // The triangle is convex: the piece runs between the extreme points, along
  // the line, of the line's common parts with the edges.
  const Vector dir = l.GetDirection();
  bool found = false;
  Point lo, hi;
  double tlo = 0, thi = 0;
  for (int i = 1; i <= 3; ++i) {
    const OptionalValue_T<Segment> r = l.GetIntersectionWith(GetEdge(i), accuracy);
    if (!r.m_Success) continue;
    for (const Point& p : {r.m_Value.GetStart(), r.m_Value.GetEnd()}) {
      // The scalar product with the line's direction orders the points along the line. Only the
      // order is used, so the direction's length does not matter.
      const double t = dir.GetScalarProductWith(p.ToVector()).GetValue();
      if (!found || t < tlo) { tlo = t; lo = p; }
      if (!found || t > thi) { thi = t; hi = p; }
      found = true;
    }
  }
  if (!found) return {};
  // When the line only touches a corner, the extremes nearly coincide and are merged into a
  // segment of zero length at their middle.
  if (lo.IsEqualTo(hi, accuracy)) return Segment(GetMiddlePoint_G(lo, hi));
  return Segment(lo, hi);
}

// Relations

IntersectionType Triangle::GetRelationTo(const Point& p, const Unit& accuracy) const {
  if (!GetExpandedBBox_T(*this, accuracy).Contains(p) || !IntersectsWith(p, accuracy)) return k_NoIntersection;
  // The border is tested before answering inside, so k_OtherInsideThis means farther from the
  // edges than the accuracy.
  for (int i = 1; i <= 3; ++i)
    if (GetEdge(i).IntersectsWith(p, accuracy)) return k_Intersecting;
  return k_OtherInsideThis;
}

IntersectionType Triangle::GetRelationTo(const Line& l, const Unit& accuracy) const {
  return IntersectsWith(l, accuracy) ? k_Intersecting : k_NoIntersection;
}

IntersectionType Triangle::GetRelationTo(const Segment& s, const Unit& accuracy) const {
  if (!GetBBox().OverlapsWith(GetExpandedBBox_T(s, accuracy))) return k_NoIntersection;
  const IntersectionType t1 = GetRelationTo(s.GetStart(), accuracy);
  const IntersectionType t2 = GetRelationTo(s.GetEnd(), accuracy);
  // The triangle is convex, so two inner ends put the whole segment inside. Two outer ends settle
  // nothing, since the segment may still pass through; that case goes to the full test at the end.
  if (t1 == k_OtherInsideThis && t2 == k_OtherInsideThis) return k_OtherInsideThis;
  if (t1 != t2 || t1 == k_Intersecting) return k_Intersecting;
  QUO_ASSERT(t1 == t2 && t1 == k_NoIntersection);
  return IntersectsWith(s, accuracy) ? k_Intersecting : k_NoIntersection;
}

IntersectionType Triangle::GetRelationTo(const Box& b, const Unit& accuracy) const {
  const IntersectionType r = GetBBox().GetRelationTo(b, accuracy);
  // The triangle lies within its bounding box, so these two answers hold for it as well. Other
  // answers do not: a box may overlap only the empty corner of the bounding box.
  if (r == k_NoIntersection || r == k_ThisInsideOther) return r;
  return IntersectsWith(b, accuracy) ? k_Intersecting : k_NoIntersection;
}

IntersectionType Triangle::GetRelationTo(const Triangle& t, const Unit& accuracy) const {
  if (!GetBBox().OverlapsWith(GetExpandedBBox_T(t, accuracy))) return k_NoIntersection;
  const IntersectionType i1 = t.GetRelationTo(m_A, accuracy);
  const IntersectionType i2 = t.GetRelationTo(m_B, accuracy);
  const IntersectionType i3 = t.GetRelationTo(m_C, accuracy);
  if (i1 != i2 || i2 != i3 || i1 == k_Intersecting) return k_Intersecting;
  // The vertices were classified from the point of view of t, so its "other inside this" becomes
  // "this inside other" here.
  if (i1 == k_OtherInsideThis) return k_ThisInsideOther;
  QUO_ASSERT(i1 == k_NoIntersection);
  return IntersectsWith(t, accuracy) ? k_Intersecting : k_NoIntersection;
}

// Distances

Unit Triangle::GetDistanceTo(const Point& p, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  // The bound is also the answer when nothing nearer exists: a point outside the box grown by it
  // cannot be closer.
  if (cur_distance.GetValue() == 0 || !GetExpandedBBox_T(*this, cur_distance).Contains(p)) return cur_distance;
  if (IntersectsWith(p, 0)) return k_NullUnit;
  Unit d = cur_distance;
  for (int i = 1; i <= 3 && d.GetValue() != 0; ++i) d = GetEdge(i).GetDistanceTo(p, d);
  return d;
}

Unit Triangle::GetDistanceTo(const Line& l, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (cur_distance.GetValue() == 0) return cur_distance;
  if (!GetExpandedBBox_T(*this, cur_distance).IntersectsWith(l, 0)) return cur_distance;
  if (IntersectsWith(l, 0)) return k_NullUnit;
  // When the line misses the triangle, the nearest point is at a vertex, so three vertex distances
  // suffice.
  Unit d = l.GetDistanceTo(m_A, cur_distance);
  d = l.GetDistanceTo(m_B, d);
  return l.GetDistanceTo(m_C, d);
}

namespace {
// The one rule for segments, boxes and triangles: the other object's distance
// to each edge, folded into the bound.
template <class T>
Unit EdgeDistance(const Triangle& tri, const T& other, const Unit& cur_distance) {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (cur_distance.GetValue() == 0 || !GetExpandedBBox_T(tri, cur_distance).OverlapsWith(GetExpandedBBox_T(other, 0)))
    return cur_distance;
  // Overlap must be settled first, because an object lying inside the triangle would otherwise get
  // its distance to the border.
  if (tri.IntersectsWith(other, 0)) return k_NullUnit;
  Unit d = cur_distance;
  for (int i = 1; i <= 3 && d.GetValue() != 0; ++i) d = other.GetDistanceTo(tri.GetEdge(i), d);
  return d;
}

template <class T>
DistanceSegment EdgeDistanceSegment(const Triangle& tri, const T& other, const DistanceSegment& cur_distance) {
  // The other object does the measuring, so segments come out running from it to the triangle.
  // Reversing the bound before the loop and the result after it keeps the caller's direction, even
  // when no edge improves on the bound.
  DistanceSegment d = cur_distance.GetReversed();
  for (int i = 1; i <= 3 && d.GetLength().GetValue() != 0; ++i) d = other.GetDistanceSegmentTo(tri.GetEdge(i), d);
  return d.GetReversed();
}

bool IsLengthZeroOrApart(const Triangle& tri, const Box& other, const DistanceSegment& cur_distance) {
  const Unit len = cur_distance.GetLength();
  QUO_ASSERT(len >= k_NullUnit);
  return len.GetValue() == 0 || !GetExpandedBBox_T(tri, len).OverlapsWith(other);
}
}  // namespace

Unit Triangle::GetDistanceTo(const Segment& s, const Unit& cur_distance) const {
  return EdgeDistance(*this, s, cur_distance);
}
Unit Triangle::GetDistanceTo(const Box& b, const Unit& cur_distance) const {
  return EdgeDistance(*this, b, cur_distance);
}
Unit Triangle::GetDistanceTo(const Triangle& t, const Unit& cur_distance) const {
  return EdgeDistance(*this, t, cur_distance);
}

DistanceSegment Triangle::GetDistanceSegmentTo(const Point& p, const DistanceSegment& cur_distance) const {
  const Unit len = cur_distance.GetLength();
  QUO_ASSERT(len >= k_NullUnit);
  if (len.GetValue() == 0 || !GetExpandedBBox_T(*this, len).Contains(p)) return cur_distance;
  if (IntersectsWith(p, 0)) return DistanceSegment(p);
  DistanceSegment d = cur_distance;
  for (int i = 1; i <= 3 && d.GetLength().GetValue() != 0; ++i) d = GetEdge(i).GetDistanceSegmentTo(p, d);
  return d;
}

DistanceSegment Triangle::GetDistanceSegmentTo(const Line& l, const DistanceSegment& cur_distance) const {
  QUO_ASSERT(cur_distance.GetLength() >= k_NullUnit);
  if (!IntersectsWith(l, 0)) {
    DistanceSegment d = cur_distance.GetReversed();
    d = l.GetDistanceSegmentTo(m_A, d);
    d = l.GetDistanceSegmentTo(m_B, d);
    d = l.GetDistanceSegmentTo(m_C, d);
    return d.GetReversed();
  }
  // Two edges are enough: a line through edge 3 also crosses edge 1 or 2, or runs along edge 3 and
  // so meets A and C, which belong to them.
  for (int i = 1; i <= 2; ++i) {
    const Segment e = GetEdge(i);
    if (l.IntersectsWith(e, 0)) return DistanceSegment(l.GetIntersectionPoint(e));
  }
  QUO_ASSERT(!"This should never happen!");
  return cur_distance;
}

DistanceSegment Triangle::GetDistanceSegmentTo(const Segment& s, const DistanceSegment& cur_distance) const {
  if (IsLengthZeroOrApart(*this, s.GetBBox(), cur_distance)) return cur_distance;
  // With the segment strictly inside, measuring to the edges would report the gap to the border
  // instead of 0.
  if (GetRelationTo(s, 0) == k_OtherInsideThis) return DistanceSegment(s.GetStart());
  return EdgeDistanceSegment(*this, s, cur_distance);
}

DistanceSegment Triangle::GetDistanceSegmentTo(const Box& b, const DistanceSegment& cur_distance) const {
  if (IsLengthZeroOrApart(*this, b, cur_distance)) return cur_distance;
  // A box inside the triangle (every corner strictly inside) is at distance 0.
  bool inside = !b.IsEmpty();
  for (int i = 1; i <= 4 && inside; ++i) inside = GetRelationTo(b.GetCorner(i), 0) == k_OtherInsideThis;
  if (inside) return DistanceSegment(b.GetMinPoint());
  return EdgeDistanceSegment(*this, b, cur_distance);
}

DistanceSegment Triangle::GetDistanceSegmentTo(const Triangle& t, const DistanceSegment& cur_distance) const {
  if (IsLengthZeroOrApart(*this, t.GetBBox(), cur_distance)) return cur_distance;
  // A triangle inside this one (every vertex strictly inside) is at distance 0.
  bool inside = true;
  for (int i = 0; i < 3 && inside; ++i) inside = GetRelationTo(t.GetVertex(i), 0) == k_OtherInsideThis;
  if (inside) return DistanceSegment(t.GetFirstVertex());
  // The opposite case, this triangle strictly inside t, needs no test of its own: t's segment
  // overload finds each edge inside and returns a zero length.
  return EdgeDistanceSegment(*this, t, cur_distance);
}

bool Triangle::WriteToBlock(io::CBlock& block, const AString& name) const {
  io::CBlock_func f(name);
  // Six numbers are written, x before y for A, B and C; ReadFromBlock relies on this order.
  for (const Point* p : {&m_A, &m_B, &m_C}) f << io::CBlock_value(p->m_X) << io::CBlock_value(p->m_Y);
  block << f;
  return true;
}

io::ReadError Triangle::ReadFromBlock(const io::CBlock& block, const AString& name) {
  const io::CBlock_func* f = io::FindFuncInBlock_G(block, name);
  if (!f) return io::k_Missing;
  double v[6] = {};
  // The values go into a local array first, so a failed read leaves the triangle unchanged.
  if (!io::ReadFuncArgs_T(*f, v[0], v[1], v[2], v[3], v[4], v[5])) return io::k_BadValue;
  *this = Triangle(Point(v[0], v[1]), Point(v[2], v[3]), Point(v[4], v[5]));
  return io::k_Read;
}

}  // namespace geom
