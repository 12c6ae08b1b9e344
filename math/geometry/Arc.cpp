// Arc: construction, kinds and measures.
#include "math/geometry/Arc.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Line.h"
#include "math/geometry/Triangle.h"

namespace geom {

namespace {
bool CheckDirection(int cw_ccw) { return QUO_ASSERT(cw_ccw == k_CCW || cw_ccw == k_CW); }

// c^2 / (4 a): the other part of the diameter through the chord's midpoint.
Unit GetOtherHeight(const Area& chord_square, const Unit& a) { return chord_square / (a * 4.0); }
}  // namespace

// Constructors

Arc::Arc(const Circumference& circle, const Azimuth& azimuth, int cw_ccw) {
  CheckDirection(cw_ccw);
  if (circle.IsPoint(k_NullUnit)) {
    *this = Arc(circle.GetCenter());
    return;
  }
  const Point p = circle.GetPointAt(azimuth);
  m_Chord = Segment(p, p);
  m_CenterAzimuth = azimuth.GetOpposite();
  m_Height = circle.GetRadius() * 2.0;
  if (cw_ccw == k_CCW) m_Height = -m_Height;
}

Arc::Arc(const Circumference& circle, const Azimuth& start, const Azimuth& end, int cw_ccw) {
  CheckDirection(cw_ccw);
  QUO_ASSERT(start != end);
  if (circle.IsPoint(k_NullUnit)) {
    *this = Arc(circle.GetCenter());
    return;
  }
  const Point start_point = circle.GetPointAt(start);
  const Point end_point = circle.GetPointAt(end);
  QUO_ASSERT(start_point != end_point);
  m_Chord = Segment(start_point, end_point);
  const Unit r = circle.GetRadius();
  const Point& c = circle.GetCenter();
  const int o = GetOrientation_G(start_point, end_point, c);
  Unit height;
  if (o != 2) {
    const Unit d = m_Chord.GetMidPoint().GetDistanceTo(c, k_InfiniteUnit);
    const bool big = (o == k_CW && cw_ccw == k_CCW) || (o == k_CCW && cw_ccw == k_CW);
    height = big ? r + d : r - d;
    QUO_ASSERT(height > k_NullUnit);
    if (!(height > k_NullUnit)) height = k_NullUnit;
  } else {
    height = r;
  }
  m_Height = cw_ccw == k_CCW ? -height : height;
}

Arc::Arc(const Segment& chord, const Unit& radius, int cw_ccw, bool big) : m_Chord(chord) {
  CheckDirection(cw_ccw);
  if (chord.GetStart() != chord.GetEnd()) {
    const Area q = chord.GetLengthSquare() * 0.25;
    const Area d = radius.GetSquare() - q;
    const Unit s = (d > k_Area_0 ? d : k_Area_0).GetSqrt();
    const Unit height = big ? radius + s : radius - s;
    m_Height = cw_ccw == k_CCW ? -height : height;
  } else {
    QUO_ASSERT(!big);
  }
}

Arc::Arc(const Segment& chord, int cw_ccw, const Point& center) : m_Chord(chord) {
  CheckDirection(cw_ccw);
  const Point& s = chord.GetStart();
  const Point& e = chord.GetEnd();
  if (s == e) {
    QUO_ASSERT_TEXT(false, "!\"We haven't expected full circles here in the past - code untested\"");
    const Unit r = s.GetDistanceTo(center, k_InfiniteUnit);
    m_Height = cw_ccw == k_CW ? r * 2.0 : -(r * 2.0);
    if (m_Height != k_NullUnit) m_CenterAzimuth = (center - s).GetAzimuth();
    return;
  }
  const Unit r1 = center.GetDistanceTo(s, k_InfiniteUnit);
  const Unit r2 = center.GetDistanceTo(e, k_InfiniteUnit);
  if (!AreDoublesEqual_G(r1.GetValue(), r2.GetValue(), 1e-10, 0.0)) {
    const double L = chord.GetLength().GetValue();
    const double r1v = r1.GetValue(), r2v = r2.GetValue();
    if (L != 0 && 0.1 * L < std::fabs((r1v + r2v) * (r1v - r2v)) / (2 * L)) {
      QUO_ASSERT(L < .00001);
      m_Height = k_NullUnit;
      return;
    }
  }
  // The radius is the arithmetic mean of the two distances, and the height
  // follows from it and the chord: r -+ sqrt(r^2 - c^2/4). As r1 + r2 >= c,
  // raising r to c/2 mends a rounding only.
  Unit r = (r1 + r2) * 0.5;
  const Area q = chord.GetLengthSquare() * 0.25;
  if (q > r.GetSquare()) r = chord.GetLength() * 0.5;
  // With d the centre's distance from the chord's midpoint, r1^2 + r2^2 =
  // 2 d^2 + c^2/2, so for the mean r: r^2 - c^2/4 = d^2 - ((r1 - r2)/2)^2
  // exactly. Taken as that product it keeps its digits; the difference
  // r^2 - c^2/4 is a rounding near a half circle, and its square root kept
  // only half of them (the halves of a circle cut in two came out with radii
  // some 1e-8 off). d alone is the value only for a centre equally far from
  // both ends. d is measured from the start by differences: the midpoint's
  // own coordinates round at the size of the chord's place, which far from
  // the origin is more than a centre near the chord's line can bear (a
  // height 1e-6 off near (1e5, 1e5)).
  const Unit d = ((center - s) - chord.GetVector() * 0.5).GetLength();
  const Unit half_gap = (r1 - r2).GetAbs() * 0.5;
  const Area sq2 = (d - half_gap) * (d + half_gap);
  const Unit sq = (sq2 > k_Area_0 ? sq2 : k_Area_0).GetSqrt();
  const int side = GetOrientation_G(s, e, center);
  const bool short_side = cw_ccw == k_CCW ? side == k_CCW : side != k_CCW;
  const Unit height = short_side ? r - sq : r + sq;
  m_Height = cw_ccw == k_CCW ? -height : height;
}

Arc::Arc(const Segment& chord, const Azimuth& start_azimuth) : m_Chord(chord) {
  QUO_ASSERT_TEXT(!chord.IsPoint(k_NullUnit), "!start_end_seg.IsPoint (0, NULL)");
  QUO_ASSERT_TEXT(chord.GetLength() >= chord.GetEpsilon(), "start_end_seg.GetLength() >= start_end_seg.GetEpsilon()");
  const Point& s = chord.GetStart();
  const int ccw = GetOrientation_G(s, s + Vector(start_azimuth, k_UnitOne), chord.GetEnd());
  QUO_ASSERT(ccw == k_CW || ccw == k_CCW);
  const Point mid = chord.GetMidPoint();
  const Vector v = chord.GetVector();
  const Line across(s, start_azimuth, false);
  const Line bisector(mid, mid + Vector(-v.m_Y, v.m_X));
  Point center = mid;
  if (across.IntersectsWith(bisector, k_NullUnit)) center = across.GetIntersectionPoint(bisector);
  *this = Arc(chord, ccw, center);
}

Arc::Arc(const Point& start, const Point& middle, const Point& end) : m_Chord(start, end) {
  const int o = GetOrientation_G(start, middle, end);
  if (o == 2) return;
  const Point center = Triangle(start, middle, end).GetCircumCircle().GetCenter();
  *this = Arc(Segment(start, end), o, center);
}

// Kinds

bool Arc::IsSegment(const Unit& accuracy, Segment* out) const {
  if (!(m_Height.GetAbs() <= accuracy)) return false;
  if (out) *out = m_Chord;
  return true;
}

bool Arc::IsPoint(const Unit& accuracy, Point* out) const {
  if (!IsSegment(accuracy)) return false;
  if (!GetStart().IsEqualTo(GetEnd(), accuracy)) return false;
  if (out) *out = GetStart();
  return true;
}

bool Arc::IsCircumference(Circumference* out) const {
  if (GetStart() != GetEnd()) return false;
  if (out) *out = GetCircumference();
  return true;
}

bool Arc::IsBig() const { return m_Height.GetSquare() * 4.0 > m_Chord.GetLengthSquare(); }

bool Arc::IsHalfCircle(const Unit& accuracy, Circumference* out) const {
  Point p;
  if (IsPoint(accuracy, &p)) {
    if (out) *out = Circumference(p, k_NullUnit);
    return true;
  }
  if (IsSegment(accuracy) || IsFullCircle()) return false;
  const Unit r = GetRadius();
  if (!((m_Height.GetAbs() - r).GetAbs() <= accuracy)) return false;
  if (out) *out = Circumference(m_Chord.GetMidPoint(), r);
  return true;
}

bool Arc::IsCCW() const {
  QUO_ASSERT(m_Height != k_Unit_0);
  return m_Height < k_NullUnit;
}

int Arc::GetOrientation() const {
  if (m_Height < k_NullUnit) return k_CCW;
  if (m_Height > k_NullUnit) return k_CW;
  return 2;
}

bool Arc::IsEndPoint(const Point& p, const Unit& accuracy) const {
  const Area a2 = accuracy.GetSquare();
  return p.GetDistanceSquareTo(GetStart()) <= a2 || p.GetDistanceSquareTo(GetEnd()) <= a2;
}

// Measures

Unit Arc::GetRadius() const {
  const Unit a = m_Height.GetAbs();
  if (GetStart() == GetEnd()) return a * 0.5;
  if (!QUO_ASSERT_TEXT(a > k_NullUnit, "height > 0")) return k_InfiniteUnit;
  const Area c2 = m_Chord.GetLengthSquare();
  if (a.GetSquare() * 4.0 == c2) return a;
  return (a + GetOtherHeight(c2, a)) * 0.5;
}

Circumference Arc::GetCircumference() const {
  const Unit a = m_Height.GetAbs();
  if (GetStart() == GetEnd()) {
    if (m_Height == k_NullUnit) return Circumference(GetStart(), k_NullUnit);
    const Unit r = a * 0.5;
    return Circumference(GetStart() + Vector(m_CenterAzimuth, r), r);
  }
  const Point m = m_Chord.GetMidPoint();
  // A straight arc has no circle; the misuse is reported and the circle at
  // infinity about the midpoint stands for the line.
  if (!QUO_ASSERT(m_Height != k_NullUnit)) return Circumference(m, k_InfiniteUnit);
  const Area c2 = m_Chord.GetLengthSquare();
  if (a.GetSquare() * 4.0 == c2) return Circumference(m, a);
  const Unit r = (GetOtherHeight(c2, a) + a) * 0.5;
  const Unit d = (r - a).GetAbs();
  if (d == k_NullUnit) return Circumference(m, r);
  const Vector v = m_Chord.GetVector().GetWithLength(d);
  const bool ccw_turn = IsBig() == (m_Height > k_NullUnit);
  const Vector n = ccw_turn ? Vector(-v.m_Y, v.m_X) : Vector(v.m_Y, -v.m_X);
  return Circumference(m + n, r);
}

Point Arc::GetCenter() const { return GetCircumference().GetCenter(); }

ArcCircleOffset GetArcCircleOffset_G(const Arc& arc, const Point& p) {
  const Point& s = arc.GetStart();
  const Point& e = arc.GetEnd();
  if (arc.GetHeight() == k_NullUnit) return {arc.GetStartEndSegment().GetDistanceTo(p, k_InfiniteUnit), Vector()};
  if (s == e) {
    const Circumference circle = arc.GetCircumference();
    const Vector v = p - circle.GetCenter();
    const double len = v.GetLength().GetValue();
    return {circle.GetSignedDistanceTo(p), len > 0 ? Vector(v.m_X / len, v.m_Y / len) : Vector()};
  }
  // x along the chord from its midpoint, y along the chord turned
  // counter-clockwise; the arc's midpoint lies at (0, h), the centre at
  // (0, yc) with yc = h - sign(h) r, and yc^2 - r^2 = -c^2/4 exactly. The
  // point's power x^2 + (y - yc)^2 - r^2 then is
  // (x - c/2)(x + c/2) + y (y - 2h) + 2 sign(h) r y, whose terms are of the
  // chord's size, and the distance is the power over (|p - centre| + r).
  const Vector v = e - s;
  const double c = v.GetLength().GetValue();
  const double ux = v.m_X / c, uy = v.m_Y / c;
  const Point m = arc.GetStartEndSegment().GetMidPoint();
  const double dx = p.m_X - m.m_X, dy = p.m_Y - m.m_Y;
  const double x = dx * ux + dy * uy;
  const double y = dy * ux - dx * uy;
  const double h = arc.GetHeight().GetValue();
  const double side = h > 0 ? 1.0 : -1.0;
  const double r = arc.GetRadius().GetValue();
  const double half = c * 0.5;
  const double power = (x - half) * (x + half) + y * (y - 2.0 * h) + 2.0 * side * r * y;
  const double over = (y - h) + side * r;  // the point's height over the centre
  const double to_centre = std::hypot(x, over);
  const Vector out = to_centre > 0 ? Vector((x * ux - over * uy) / to_centre, (x * uy + over * ux) / to_centre)
                                   : Vector();
  return {Unit(power / (to_centre + r)), out};
}

OptionalValue_T<std::vector<Point>> GetFlatArcLineCrossings_G(const Arc& arc, const Point& from, const Vector& along) {
  OptionalValue_T<std::vector<Point>> ret(false, std::vector<Point>());
  const Point& s = arc.GetStart();
  const Point& e = arc.GetEnd();
  const double h = arc.GetHeight().GetValue();
  const Vector v = e - s;
  const double c = v.GetLength().GetValue();
  if (s == e || arc.IsBig() || !(std::fabs(h) * 64 <= c) || !(c > 0)) return ret;
  const auto side = [&](const Point& q) { return along.m_X * (q.m_Y - from.m_Y) - along.m_Y * (q.m_X - from.m_X); };
  const double f0 = side(s), f1 = side(e);
  if (!(f0 != 0 && f1 != 0 && std::isfinite(f0) && std::isfinite(f1))) return ret;
  // The point of the arc at x along the chord from its middle: its height
  // over the chord is h - sign(h) x^2 / (r + sqrt(r^2 - x^2)), which keeps
  // its digits however far off the centre lies (GetArcCircleOffset_G's frame).
  const double ux = v.m_X / c, uy = v.m_Y / c;
  const Point m = arc.GetStartEndSegment().GetMidPoint();
  const double r = arc.GetRadius().GetValue();
  const double sign = h > 0 ? 1.0 : -1.0;
  const auto at = [&](double x) {
    const double y = h == 0 ? 0.0 : h - sign * x * x / (r + std::sqrt(std::max(0.0, r * r - x * x)));
    return Point(m.m_X + ux * x - uy * y, m.m_Y + uy * x + ux * y);
  };
  // The crossing between a point on the side of `a` and one on the other.
  const auto halve = [&](double a, double b) {
    const bool neg = side(at(a)) < 0;
    for (int i = 0; i < 200; ++i) {
      const double mid = (a + b) / 2;
      if (!(mid != a && mid != b)) break;
      const double f = side(at(mid));
      if (f == 0) return at(mid);
      ((f < 0) == neg ? a : b) = mid;
    }
    return at((a + b) / 2);
  };
  ret.m_Success = true;
  if ((f0 < 0) != (f1 < 0)) {
    // Ends on either side: one crossing (a circle meets a line twice at
    // most, and the count is odd).
    ret.m_Value.push_back(halve(-c / 2, c / 2));
    return ret;
  }
  // Ends on one side, both farther from the line than the arc strays from
  // its chord (by its height): no crossing, and no search (the common case
  // of a box test that passes near a flat arc).
  if (std::min(std::fabs(f0), std::fabs(f1)) > 2 * std::fabs(h) * along.GetLength().GetValue()) return ret;
  // Ends on one side: the arc's distance from the line along it rises and
  // falls once (an arc of less than half a circle), so its farthest reach
  // towards the other side is found by golden sections; beyond the line it
  // crosses twice, once on either side of that point.
  const double way = f0 < 0 ? 1.0 : -1.0;
  const auto reach = [&](double x) { return way * side(at(x)); };
  const double g = (std::sqrt(5.0) - 1) / 2;
  double a = -c / 2, b = c / 2;
  double x1 = b - g * (b - a), x2 = a + g * (b - a);
  double r1 = reach(x1), r2 = reach(x2);
  for (int i = 0; i < 200 && x1 < x2; ++i) {
    if (r1 < r2) {
      a = x1;
      x1 = x2;
      r1 = r2;
      x2 = a + g * (b - a);
      r2 = reach(x2);
    } else {
      b = x2;
      x2 = x1;
      r2 = r1;
      x1 = b - g * (b - a);
      r1 = reach(x1);
    }
  }
  const double top = (a + b) / 2;
  const double most = reach(top);
  if (most < 0) return ret;
  if (most == 0) {
    ret.m_Value.push_back(at(top));
    return ret;
  }
  ret.m_Value.push_back(halve(-c / 2, top));
  ret.m_Value.push_back(halve(c / 2, top));
  return ret;
}

Angle Arc::GetAngle() const {
  if (m_Height == k_NullUnit) return k_Degree_0;
  const bool ccw = m_Height < k_NullUnit;
  if (GetStart() == GetEnd()) return ccw ? k_Degree_360 : -k_Degree_360;
  const Area c2 = m_Chord.GetLengthSquare();
  if (m_Height.GetSquare() * 4.0 == c2) return ccw ? k_Degree_180 : -k_Degree_180;
  // tan(angle / 4) = h / (c / 2) for small and big arcs alike. The cosine
  // form for a big arc, 2 acos(1 - h / r), loses the angle of an arc that is
  // nearly a whole circle (its argument lies within roundings of -1, where a
  // rounding of the argument moves the angle by 1e-8), and with it the
  // sector areas of contours that hold such arcs.
  const double half = c2.GetSqrt().GetValue() * 0.5;
  return Angle(k_Radians, -4.0 * std::atan(m_Height.GetValue() / half));
}

Unit Arc::GetLength() const {
  if (IsSegment(k_NullUnit)) return m_Chord.GetLength();
  const Unit ret = GetRadius() * GetAngle().GetAbs().GetValue();
  QUO_ASSERT(ret >= 0);
  return ret;
}

Point Arc::GetMidPoint() const {
  const Point& s = GetStart();
  const Point& e = GetEnd();
  if (e.m_X < s.m_X || (e.m_X == s.m_X && e.m_Y < s.m_Y)) return GetReversed().GetMidPoint();
  if (IsSegment(k_NullUnit)) return m_Chord.GetMidPoint();
  if (s == e) {
    const Point c = GetCenter();
    return c + (c - s);
  }
  const Vector w = m_Chord.GetVector().GetWithLength(m_Height);
  return m_Chord.GetMidPoint() + Vector(-w.m_Y, w.m_X);
}

Area Arc::GetSectorArea() const {
  if (IsPoint(k_NullUnit)) return k_Area_0;
  if (IsSegment(k_NullUnit)) return k_InfiniteArea;
  return GetRadius().GetSquare() * (GetAngle().GetValue() * 0.5);
}

Arc Arc::GetComplement() const {
  QUO_ASSERT(!IsSegment(0, NULL));
  if (GetStart() == GetEnd()) return Arc(GetStart());
  if (m_Height == k_NullUnit) return Arc(m_Chord.GetReversed());
  const Area c2 = m_Chord.GetLengthSquare();
  const Unit other = GetOtherHeight(c2, m_Height.GetAbs());
  return Arc(m_Chord.GetReversed(), m_Height < k_NullUnit ? -other : other);
}

Azimuth Arc::GetStartRadiusAzimuth() const {
  QUO_ASSERT(!IsSegment(0, NULL));
  if (IsFullCircle()) return m_CenterAzimuth.GetOpposite();
  if (IsSegment(k_NullUnit)) return k_Azimuth_0;
  return (GetStart() - GetCenter()).GetAzimuth();
}

Azimuth Arc::GetEndRadiusAzimuth() const {
  QUO_ASSERT(!IsSegment(0, NULL));
  if (IsFullCircle()) return m_CenterAzimuth.GetOpposite();
  if (IsSegment(k_NullUnit)) return k_Azimuth_0;
  return (GetEnd() - GetCenter()).GetAzimuth();
}

void Arc::GetCircumferenceAndAzimuths(Circumference& circle, Azimuth& start, Azimuth& end) const {
  QUO_ASSERT(!IsSegment(0, NULL));
  circle = GetCircumference();
  if (IsFullCircle()) {
    start = end = m_CenterAzimuth.GetOpposite();
  } else if (IsSegment(k_NullUnit)) {
    start = end = k_Azimuth_0;
  } else {
    start = (GetStart() - circle.GetCenter()).GetAzimuth();
    end = (GetEnd() - circle.GetCenter()).GetAzimuth();
  }
}

Azimuth Arc::GetStartAzimuth() const {
  if (IsSegment(k_NullUnit)) return m_Chord.GetVector().IsNull() ? k_Azimuth_0 : m_Chord.GetVector().GetAzimuth();
  return m_Height < k_NullUnit ? GetStartRadiusAzimuth() + k_Degree_90 : GetStartRadiusAzimuth() - k_Degree_90;
}

Azimuth Arc::GetEndAzimuth() const {
  if (IsSegment(k_NullUnit)) return m_Chord.GetVector().IsNull() ? k_Azimuth_0 : m_Chord.GetVector().GetAzimuth();
  return m_Height < k_NullUnit ? GetEndRadiusAzimuth() + k_Degree_90 : GetEndRadiusAzimuth() - k_Degree_90;
}

namespace {
Vector Tangent(const Point& end, const Point& center, bool ccw) {
  const Vector v = end - center;
  return ccw ? Vector(-v.m_Y, v.m_X) : Vector(v.m_Y, -v.m_X);
}
}  // namespace

Vector Arc::GetStartTangent() const {
  if (IsSegment(k_NullUnit)) return m_Chord.GetVector();
  return Tangent(GetStart(), GetCenter(), m_Height < k_NullUnit);
}

Vector Arc::GetEndTangent() const {
  if (IsSegment(k_NullUnit)) return m_Chord.GetVector();
  return Tangent(GetEnd(), GetCenter(), m_Height < k_NullUnit);
}

bool Arc::HasSameOrientationAs(const Arc& other) const {
  if (IsSegment(k_NullUnit) || other.IsSegment(k_NullUnit))
    return m_Chord.GetVector().GetScalarProductWith(other.m_Chord.GetVector()) > k_NullArea;
  return (m_Height < k_NullUnit) == (other.m_Height < k_NullUnit);
}

bool operator<(const Arc& a, const Arc& b) {
  if (a.m_Chord < b.m_Chord) return true;
  if (b.m_Chord < a.m_Chord) return false;
  if (a.m_Height < b.m_Height) return true;
  if (b.m_Height < a.m_Height) return false;
  return a.m_CenterAzimuth < b.m_CenterAzimuth;
}

bool Arc::IsEqualTo(const Arc& other, const Unit& accuracy) const {
  return m_Chord.IsEqualTo(other.m_Chord, accuracy) && (m_Height - other.m_Height).GetAbs() <= accuracy &&
         m_CenterAzimuth == other.m_CenterAzimuth;
}

// Free functions

Angle GetArcAngleFromRelativeHeight_G(double x) {
  if (x == 0) return k_Degree_0;
  if (x == 1) return k_Degree_180;
  const double height = x;
  QUO_ASSERT(0.0 < height && height < 1.0);
  return Angle(k_Radians, 2.0 * std::acos(1.0 - x));
}

Unit GetRadiusFromChordAndAngle_G(const Angle& angle, const Unit& chord) {
  QUO_ASSERT(angle >= k_SmallAngle);
  QUO_ASSERT(angle <= k_Degree_180);
  const double d = 2.0 * (1.0 - angle.GetCos());
  if (!QUO_ASSERT(d > 0)) return k_InfiniteUnit;
  const Unit ret(std::sqrt(chord.GetSquare().GetValue() / d));
  QUO_ASSERT(ret < k_InfiniteUnit);
  return ret;
}

Arc ComputeFilletArc_G(const Line& line1, bool right1, const Line& line2, bool right2, const Unit& radius, bool flag) {
  const Point center = GetFilletCenter_G(line1, right1, line2, right2, radius);
  const Point t1 = line1.GetProjection(center);
  const Point t2 = line2.GetProjection(center);
  const Point corner = line1.GetIntersectionPoint(line2);
  int ccw = GetOrientation_G(t1, t2, corner);
  QUO_ASSERT(ccw == k_CCW || ccw == k_CW);
  if (!flag) ccw = GetOppositeOrientation_G(ccw);
  return Arc(Segment(t1, t2), ccw, center);
}

// ArcOrCircumference

bool ArcOrCircumference::IsPoint(const Unit& accuracy, Point* out) const {
  return m_IsArc ? m_Arc.IsPoint(accuracy, out) : m_Circumference.IsPoint(accuracy, out);
}

bool ArcOrCircumference::IsArc(const Unit& accuracy, Arc* out) const {
  if (m_IsArc) {
    if (out) *out = m_Arc;
    return true;
  }
  Point c;
  if (!m_Circumference.IsPoint(accuracy, &c)) return false;
  if (out) *out = Arc(c);
  return true;
}

Point ArcOrCircumference::GetStart() const {
  if (m_IsArc) return m_Arc.GetStart();
  return Point(m_Circumference.GetCenter().m_X + m_Circumference.GetRadius().GetValue(),
               m_Circumference.GetCenter().m_Y);
}

}  // namespace geom
