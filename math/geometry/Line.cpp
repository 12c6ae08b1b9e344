/*
 * Builds oriented lines and works out projections, crossings, clippings and distances against
 * points, segments and other lines. Nearly all of it rests on the signed value f, which is a true
 * distance because the two-point constructor gives (a, b) unit length; the transforms rebuild
 * their result through that constructor. Tolerant crossings answer with a segment, since shapes
 * within an accuracy of each other agree over a stretch. Distance queries take the best distance
 * so far and return the smaller, so results can be chained over many shapes.
 */
#include "math/geometry/Line.h"

#include <cmath>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "math/geometry/Transformation.h"

namespace geom {

Line::Line(const Point& pa, const Point& pb) {
  QUO_ASSERT_TEXT(!pa.IsEqualTo(pb, GetCombinedEpsilon_T(pa, pb)), "!pa.IsEqualTo (pb, GetCombinedEpsilon_T (pa, pb))");
  // Horizontal and vertical lines get a normal of literal 0, 1 and -1, so exact tests such as m_A
  // == 0 in GetBBox hold for them. From (5, 1) to (0, 1) the result is (0, -1, 1).
  if (pa.m_Y == pb.m_Y) {
    m_A = 0;
    m_B = pa.m_X < pb.m_X ? 1 : -1;
    m_C = m_B == 1 ? -pa.m_Y : pa.m_Y;
  } else if (pa.m_X == pb.m_X) {
    m_B = 0;
    m_A = pa.m_Y < pb.m_Y ? -1 : 1;
    m_C = m_A == -1 ? pa.m_X : -pa.m_X;
  } else {
    const Vector d = pb - pa;
    const Vector u = d.GetWithLength(k_UnitOne);
    m_A = -u.m_Y;
    m_B = u.m_X;
    // The cross product of pa with the unit direction is the c that makes f(pa) = 0. Through (1,
    // 0) and (4, 4), d is (3, 4), the normal (-0.8, 0.6) and c = 4 / 5 = 0.8.
    m_C = pa.ToVector().GetCrossProduct(d).GetValue() / d.GetLength().GetValue();
  }
}

Line Line::ThroughRelativeTo(const Point& pa, const Point& pb, const Point& origin) {
  const Point a = pa - origin.ToVector(), b = pb - origin.ToVector();
  // Both moved ends are as good as the ends themselves, and put the line
  // through either alike, whichever way it runs.
  if (!a.IsEqualTo(b, GetCombinedEpsilon_T(a, b))) return Line(a, b);
  return Line(k_Origin, k_Origin + (pb - pa)).GetRelativeTo(k_Origin + (origin - pa));
}

Line::Line(const Point& point, const Azimuth& azimuth, bool along) {
  Vector v(azimuth, 1.0);
  if (!along) v = v.GetRotatedCW(k_Degree_90);
  *this = Line(point, point + v);
}

Line::Line(const Point& point, const Vector& vector, int mode) {
  if (mode == 1) *this = Line(point, point + vector);
  else *this = Line(point, point + vector.GetRotatedCW(k_Degree_90));
}

Azimuth Line::GetNormalAzimuth() const { return GetNormal().GetAzimuth(); }
Azimuth Line::GetDirectionAzimuth() const { return GetDirection().GetAzimuth(); }

Point Line::GetProjection(const Point& p) const { return p - GetNormal() * GetValueAt(p); }

OptionalValue_T<Point> Line::GetProjectionOf(const Point& p, const Unit& accuracy) const {
  if (!Contains(p, accuracy)) return {};
  return GetMiddlePoint_G(p, GetProjection(p));
}

Point Line::GetMirroredPoint(const Point& p) const {
  const Point proj = GetProjection(p);
  return proj + (proj - p);
}

double Line::GetXAtY(double y) const {
  QUO_ASSERT(m_A);
  return -(m_B * y + m_C) / m_A;
}

double Line::GetYAtX(double x) const {
  QUO_ASSERT(m_B);
  return -(m_A * x + m_C) / m_B;
}

Box Line::GetBBox() const {
  const double k = k_InfiniteUnit.GetValue();
  const Point base = GetBasePoint();
  if (m_A == 0) return Box(Range_T<double>(-k, k), Range_T<double>(base.m_Y));
  if (m_B == 0) return Box(Range_T<double>(base.m_X), Range_T<double>(-k, k));
  return k_BigBox;
}

bool Line::Contains(const Point& p, const Unit& accuracy) const {
  return std::fabs(GetValueAt(p)) <= accuracy.GetValue();
}

bool Line::IsEqualTo(const Line& o, const Unit& accuracy) const {
  // The normals are compared exactly, so the least turn makes lines unequal here whatever the
  // accuracy; the overload with a size tolerates one.
  if (m_A == o.m_A && m_B == o.m_B && std::fabs(o.m_C - m_C) <= accuracy.GetValue()) return true;
  return m_A == -o.m_A && m_B == -o.m_B && std::fabs(-o.m_C - m_C) <= accuracy.GetValue();
}

bool Line::IsEqualTo(const Line& o, const Unit& accuracy, const Unit& size) const {
  if (std::fabs(o.m_C - m_C) > accuracy.GetValue()) return false;
  // A small turn counts by the gap it opens at the edge of this square: a slope of 0.001 with size
  // 10 gives about 0.01.
  const Box square(k_Origin, accuracy * 2 + size * 2);
  const OptionalValue_T<Segment> p1 = square.GetIntersection(*this, 0);
  const OptionalValue_T<Segment> p2 = square.GetIntersection(o, 0);
  return p1.m_Success && p2.m_Success && p1.m_Value.IsEqualTo(p2.m_Value, accuracy);
}

bool Line::AreOnSameSide(const Segment& s, double* f0, double* f1) const {
  const double a = GetValueAt(s.GetStart());
  const double b = GetValueAt(s.GetEnd());
  if (f0) *f0 = a;
  if (f1) *f1 = b;
  // Zero is a sign of its own: ends with f = 0 and f = 1 are on different sides, two ends with f =
  // 0 on the same one.
  return Area(a).GetSign() == Area(b).GetSign();
}

bool Line::IntersectsWith(const Segment& s, const Unit& accuracy) const {
  if (Contains(s.GetStart(), accuracy)) return true;
  if (!s.GetStart().IsEqualTo(s.GetEnd(), accuracy) && Contains(s.GetEnd(), accuracy)) return true;
  return !AreOnSameSide(s);
}

bool Line::IntersectsWith(const Line& o, const Unit& accuracy) const {
  if (IsEqualTo(o, accuracy)) return true;
  if (m_B * o.m_A == o.m_B * m_A) return false;
  return k_BigBox.Contains(GetIntersectionPoint(o));
}

Point Line::GetIntersectionPoint(const Line& o) const {
  const double det = m_A * o.m_B - m_B * o.m_A;
  if (std::fabs(det) < 9.999999999999999e-51) return Point(k_InfiniteUnit, k_InfiniteUnit);
  const double inv = 1 / det;
  const double x = inv * (m_B * o.m_C - o.m_B * m_C);
  const double y = inv * (o.m_A * m_C - o.m_C * m_A);
  const Point p(x, y);
  // Rounding leaves p slightly off both lines, so half of each residual is taken back along that
  // line's normal. Full steps would overshoot for nearly equal normals, where both move p the same
  // way.
  const double r1 = GetValueAt(p);
  const double r2 = o.GetValueAt(p);
  return p - GetNormal() * (r1 / 2) - o.GetNormal() * (r2 / 2);
}

Point Line::GetIntersectionPoint(const Segment& s) const {
  QUO_ASSERT_TEXT(IntersectsWith(s, 0), "IntersectsWith (s, 0)");
  const Point& s0 = s.GetStart();
  const Point& s1 = s.GetEnd();
  const Vector d = s1 - s0;
  // The crossing is taken along the segment from the end nearer the line, by
  // that end's value over the change of the value along the segment: the
  // cross product of the ends' position vectors cancels away from the
  // origin and lost the point for short segments there.
  const double den = -(m_A * d.m_X + m_B * d.m_Y);
  const double f0 = GetValueAt(s0);
  const double f1 = GetValueAt(s1);
  // den equals f0 - f1, so the ends need different values. From (1, -1) to (1, 1) across the x
  // axis, f0 = -1 and den = -2, giving s0 + d * 0.5 = (1, 0). An end with f = 0 gets the factor 0.
  if (std::fabs(f0) <= std::fabs(f1)) return s0 + d * (f0 / den);
  return s1 + d * (f1 / den);
}

OptionalValue_T<Segment> Line::GetIntersectionWith(const Line& other, const Unit& size, const Unit& accuracy) const {
  // The pieces are compared end to end and a bisector is taken below, so both lines must run the
  // same way.
  const Line o = PointsSameWayAs(other) ? other : other.GetReversed();
  const Box box(k_Origin, size * 2);
  const OptionalValue_T<Segment> s1 = box.GetIntersection(GetSegmentInBox(box), accuracy);
  const OptionalValue_T<Segment> s2 = box.GetIntersection(o.GetSegmentInBox(box), accuracy);
  const bool clipped = QUO_ASSERT(s1.m_Success && s2.m_Success);
  if (clipped && s1.m_Value.IsEqualTo(s2.m_Value, accuracy)) return s1.m_Value.Interpolate(s2.m_Value, 0.5);
  if (!IntersectsWith(o, accuracy)) return {};
  const Point x = GetIntersectionPoint(o);
  const Angle turn = GetDirectionAzimuth().GetMinAngleTo(o.GetDirectionAzimuth());
  const double t = std::fabs(turn.GetValue());
  if (t >= 0.1) return Segment(x);
  // Nearly parallel: the lines stay within the accuracy of each other along
  // the bisector for about accuracy / angle either side of the crossing.
  const Azimuth bisector = GetDirectionAzimuth() + turn / 2;
  // The comparison keeps a turn of 0, and quotients beyond k_InfiniteUnit, away from the division.
  // Accuracy 0.001 and t = 0.01 give h = 0.1.
  Unit h = t * k_InfiniteUnit.GetValue() <= accuracy.GetValue() ? k_InfiniteUnit : accuracy / t;
  h = base::GetMinOf_T(h, size);
  const Vector v(bisector, h);
  const Point e1 = x - v;
  const Point e2 = x + v;
  // Both lines are t / 2 off the bisector, so at distance h their values are about h * t / 2, at
  // most half the accuracy. The bound of 0.8 leaves room for rounding; accuracy 0 leaves none,
  // hence the exemption.
  const Unit d3(GetValueAt(e1)), d4(GetValueAt(e2)), d5(o.GetValueAt(e1)), d6(o.GetValueAt(e2));
  QUO_ASSERT(accuracy == 0 || d3.GetAbs() <= accuracy * 0.8);
  QUO_ASSERT(accuracy == 0 || d4.GetAbs() <= accuracy * 0.8);
  QUO_ASSERT(accuracy == 0 || d5.GetAbs() <= accuracy * 0.8);
  QUO_ASSERT(accuracy == 0 || d6.GetAbs() <= accuracy * 0.8);
  if (e1.IsEqualTo(e2, accuracy)) return Segment(x);
  return Segment(e1, e2);
}

OptionalValue_T<Segment> Line::GetIntersectionWith(const Segment& s, const Unit& accuracy) const {
  if (!IntersectsWith(s, accuracy)) return {};
  const Point& a = s.GetStart();
  const Point& b = s.GetEnd();
  if (a.IsEqualTo(b, accuracy)) return Segment(GetMiddlePoint_G(a, GetProjection(a)));
  const Point ms = GetMiddlePoint_G(a, GetProjection(a));
  const Point me = GetMiddlePoint_G(b, GetProjection(b));
  if (Contains(a, accuracy)) return Contains(b, accuracy) ? Segment(ms, me) : Segment(ms);
  if (Contains(b, accuracy)) return Segment(me);
  const OptionalValue_T<Segment> r0 = GetIntersectionWith(Line(s), s.GetBBox().GetMagnitude(), accuracy);
  QUO_ASSERT(r0.m_Success);
  const Segment& piece = r0.m_Value;
  if (piece.GetStart().IsEqualTo(piece.GetEnd(), accuracy)) return piece;
  // The piece runs along this line, perhaps against the segment; the nearest points to a and b put
  // it in the segment's own direction.
  return Segment(piece.GetNearestPointTo(a), piece.GetNearestPointTo(b));
}

Unit Line::GetDistanceTo(const Point& p, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  const Unit d(std::fabs(GetValueAt(p)));
  return d < cur_distance ? d : cur_distance;
}

Unit Line::GetDistanceTo(const Segment& s, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (s.GetStart() == s.GetEnd()) return GetDistanceTo(s.GetStart(), cur_distance);
  double f0 = 0;
  double f1 = 0;
  if (!AreOnSameSide(s, &f0, &f1)) return k_NullUnit;
  const Unit d(base::GetMinOf_T(std::fabs(f0), std::fabs(f1)));
  return d < cur_distance ? d : cur_distance;
}

Unit Line::GetDistanceTo(const Line& o, const Unit& cur_distance) const {
  QUO_ASSERT(cur_distance >= k_NullUnit);
  if (IntersectsWith(o, 0) || IsEqualTo(o, 0)) return k_NullUnit;
  // Opposite normals carry c with opposite signs: y = 1 is (0, 1, -1), y = -2 directed along -x is
  // (0, -1, -2), so c2 = 2 and the distance is 3.
  const double c2 = PointsSameWayAs(o) ? o.m_C : -o.m_C;
  const Unit d(std::fabs(m_C - c2));
  return d < cur_distance ? d : cur_distance;
}

DistanceSegment Line::GetDistanceSegmentTo(const Point& p, const DistanceSegment& cur_distance) const {
  QUO_ASSERT(cur_distance.GetLength() >= k_NullUnit);
  if (GetValueAt(p) == 0) return DistanceSegment(p);
  const DistanceSegment ds(GetProjection(p), p);
  return ds < cur_distance ? ds : cur_distance;
}

DistanceSegment Line::GetDistanceSegmentTo(const Segment& s, const DistanceSegment& cur_distance) const {
  QUO_ASSERT(cur_distance.GetLength() >= k_NullUnit);
  if (s.GetStart() == s.GetEnd()) return GetDistanceSegmentTo(s.GetStart(), cur_distance);
  const Unit len = cur_distance.GetLength();
  // The box is at most as far from the line as the segment inside it, so a box no nearer than the
  // current best ends the search early.
  if (!(s.GetBBox().GetDistanceTo(*this, len) < len)) return cur_distance;
  double f0 = 0;
  double f1 = 0;
  if (!AreOnSameSide(s, &f0, &f1)) return DistanceSegment(GetIntersectionPoint(s));
  const Point& e = std::fabs(f0) < std::fabs(f1) ? s.GetStart() : s.GetEnd();
  const DistanceSegment ds(GetProjection(e), e);
  return ds < cur_distance ? ds : cur_distance;
}

DistanceSegment Line::GetDistanceSegmentTo(const Line& o, const DistanceSegment& cur_distance) const {
  QUO_ASSERT(cur_distance.GetLength() >= k_NullUnit);
  DistanceSegment ds;
  // Equality comes first because IntersectsWith is also true for equal lines, whose computed
  // crossing would be the far point.
  if (IsEqualTo(o, 0)) ds = DistanceSegment(GetBasePoint());
  else if (IntersectsWith(o, 0)) ds = DistanceSegment(GetIntersectionPoint(o));
  else ds = DistanceSegment(GetProjection(o.GetBasePoint()), o.GetBasePoint());
  return ds < cur_distance ? ds : cur_distance;
}

Segment Line::GetSegmentInBox(const Box& box) const {
  if (!QUO_ASSERT(!box.IsEmpty())) return Segment();
  const double r = 2 * box.GetMaxDimension();
  Point p1, p2;
  // Dividing by the larger component of the unit normal, at least about 0.7, keeps steep and flat
  // lines alike away from a zero divisor.
  if (std::fabs(m_A) > std::fabs(m_B)) {
    const double y1 = box.GetYRange().GetRawMin() - r;
    const double y2 = box.GetYRange().GetRawMax() + r;
    p1 = Point(GetXAtY(y1), y1);
    p2 = Point(GetXAtY(y2), y2);
  } else {
    const double x1 = box.GetXRange().GetRawMin() - r;
    const double x2 = box.GetXRange().GetRawMax() + r;
    p1 = Point(x1, GetYAtX(x1));
    p2 = Point(x2, GetYAtX(x2));
  }
  QUO_ASSERT(p1 != p2);
  if ((p2 - p1).GetScalarProductWith(GetDirection()) < k_NullArea) return Segment(p2, p1);
  return Segment(p1, p2);
}

std::vector<Segment> Line::ClipSegment(const Segment& s) const {
  const double f0 = GetValueAt(s.GetStart());
  const double f1 = GetValueAt(s.GetEnd());
  if (f0 < 0 && f1 < 0) return {};
  if (f0 >= 0 && f1 >= 0) return {s};
  // One end is negative and the other not, so the signs differ as GetIntersectionPoint needs; an
  // end with f = 0 counts as inside.
  const Point x = GetIntersectionPoint(s);
  if (f0 >= 0) return {Segment(s.GetStart(), x)};
  const Unit end_dist(f1);
  QUO_ASSERT(end_dist >= k_NullUnit);
  return {Segment(x, s.GetEnd())};
}

Line Line::GetTransformed(const Transformation& t) const {
  return Line(t.TransformPoint(GetBasePoint()), t.TransformVector(GetDirection()), 1);
}

Line Line::GetRotated(const Rotation& r) const { return GetTransformed(Transformation(r)); }

Line Line::GetScaled(const Scaling& s) const {
  return Line(GetBasePoint().GetScaled(s.m_Center, s.m_Factor), GetDirection() * s.m_Factor, 1);
}

Line Line::GetMirrored(const Line& mirror) const {
  // The direction is mirrored and the normal rebuilt from it, so sides swap: the x axis mirrored
  // in y = 2 becomes (0, 1, -4), and (0, 1) with f = 1 maps to (0, 3) with f = -1.
  const Vector dir = Transformation::LinearMirroring(mirror.GetDirectionAzimuth()).TransformVector(GetDirection());
  return Line(mirror.GetMirroredPoint(GetBasePoint()), dir, 1);
}

Line Line::RoundTo(const Unit& c) const {
  QUO_ASSERT(c >= k_NullUnit);
  if (c.GetValue() == 0) return *this;
  const double k = m_C > c.GetValue() ? std::fabs(m_C) : 1.0;
  return Line(GetBasePoint().RoundTo(c), (GetDirection() * k).RoundTo(c), 1);
}

bool Line::WriteToBlock(io::CBlock& block, const AString& name) const {
  io::CBlock_func f(name);
  f << io::CBlock_value(m_A) << io::CBlock_value(m_B) << io::CBlock_value(m_C);
  block << f;
  return true;
}

io::ReadError Line::ReadFromBlock(const io::CBlock& block, const AString& name) {
  const io::CBlock_func* f = io::FindFuncInBlock_G(block, name);
  if (!f) return io::k_Missing;
  double a = 0, b = 0, c = 0;
  if (!io::ReadFuncArgs_T(*f, a, b, c)) return io::k_BadValue;
  const double n = a * a + b * b;
  // Written so that NaN fails the range test. The members are set after the last check, so a
  // refused read leaves the line unchanged, and without renormalising, so a stored line reads back
  // equal.
  if (!(n >= 0.999 && n <= 1.001) || !std::isfinite(c)) return io::k_BadValue;
  m_A = a;
  m_B = b;
  m_C = c;
  return io::k_Read;
}

Point GetFilletCenter_G(const Line& line1, bool right1, const Line& line2, bool right2, const Unit& radius) {
  QUO_ASSERT(radius >= 0);
  QUO_ASSERT_TEXT(line1.IntersectsWith(line2, 0), "line1.IntersectsWith (line2, 0)");
  // Points at f = radius form a parallel, and the centre lies where the two parallels cross. Left
  // of the x axis and right of the upward y axis, radius 2 gives y = 2 and x = 2.
  const Line l1 = line1.GetShifted(right1 ? -radius.GetValue() : radius.GetValue());
  const Line l2 = line2.GetShifted(right2 ? -radius.GetValue() : radius.GetValue());
  return l1.GetIntersectionPoint(l2);
}

}  // namespace geom
