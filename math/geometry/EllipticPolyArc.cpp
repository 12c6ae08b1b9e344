// Elliptic contours, and the non-uniform scaling of arcs, contours, circles
// and polygons that needs them.
#include "math/geometry/EllipticPolyArc.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Polygon.h"

namespace geom {

namespace {

constexpr double k_TwoPi = 6.283185307179586;
constexpr double k_HalfPi = 1.5707963267948966;
constexpr double k_ThreeHalfPi = 4.71238898038469;
// Spans above this are the whole ellipse.
constexpr double k_FullSpan = 6.282185307179586;
// Parameters closer than this are the same.
constexpr double k_SameParam = 0.001;
constexpr double k_DefaultToleranceFactor = 0.015;
// Chord errors below this fraction of the ellipse's size drown in rounding
// noise; asking for them only multiplies vertices.
constexpr double k_MinToleranceFactor = 1e-10;

bool IsFinite(double v) { return std::isfinite(v); }

// The tolerance to refine to for half-axes a and b (b > 0): the default when
// none is given, never below what doubles can tell apart.
double EffectiveTolerance(double a, double b, double tolerance) {
  if (tolerance <= 0) tolerance = k_DefaultToleranceFactor * std::min(a, b);
  return std::max(tolerance, k_MinToleranceFactor * std::max(a, b));
}

// The first quadrant refined and mirrored: the whole ellipse.
void FitFullEllipse(double a, double b, double tolerance, EllipseParamSet& set) {
  const EllipseParam& first = *set.insert({0.0, 1.0, 0.0}).first;
  const EllipseParam& second = *set.insert({k_HalfPi, 0.0, 1.0}).first;
  set.insert({k_Pi, -1.0, 0.0});
  set.insert({k_ThreeHalfPi, 0.0, -1.0});
  // The largest chord error any piece can have is below the ellipse's
  // diameter, so the first refinement is always an improvement.
  FitEllipseArcs_G(a, b, tolerance, first, second, set, true, 2.0 * std::max(a, b));
}

// The open piece from t0 to t1 > t0, refined without symmetry.
void FitEllipsePiece(double a, double b, double tolerance, double t0, double t1, EllipseParamSet& set) {
  const EllipseParam& first = *set.insert({t0, std::cos(t0), std::sin(t0)}).first;
  const EllipseParam& second = *set.insert({t1, std::cos(t1), std::sin(t1)}).first;
  FitEllipseArcs_G(a, b, tolerance, first, second, set, false, 2.0 * std::max(a, b));
}

Point EllipsePoint(const Point& centre, const Vector& axis, const Vector& minor, const EllipseParam& e) {
  return centre + axis * e.m_Cos + minor * e.m_Sin;
}

// The minor-axis vector: the axis turned a quarter turn counter-clockwise and
// scaled by the ratio.
Vector MinorAxis(const Vector& axis, double ratio) { return Vector(-axis.m_Y, axis.m_X) * ratio; }

}  // namespace

double GetEllipseArcError_G(double a, double b, const Point& u1, const Point& u2) {
  const double major_len = a;
  const double minor_len = b;
  if (!QUO_ASSERT(major_len > 0 && minor_len > 0)) return -1.0;
  const Point p1(a * u1.m_X, b * u1.m_Y);
  const Point p2(a * u2.m_X, b * u2.m_Y);
  const Vector d = p2 - p1;
  // The ellipse point whose tangent is parallel to the chord.
  const double l = -d.m_X / a;
  const double m = d.m_Y / b;
  const double norm_factor = std::sqrt(l * l + m * m);
  if (!QUO_ASSERT(norm_factor > 0)) return -1.0;
  const Point e(a * m / norm_factor, b * l / norm_factor);
  const double chord = std::sqrt(d.m_X * d.m_X + d.m_Y * d.m_Y);
  return (e - p1).GetCrossProduct(d).GetValue() / chord;
}

const EllipseParam& AddEllipsePoint_G(double t, bool symmetric, const Point& cos_sin, EllipseParamSet& set) {
  const double c = cos_sin.m_X;
  const double s = cos_sin.m_Y;
  if (symmetric) {
    const double angle = t;
    QUO_ASSERT_TEXT(angle > 0 && angle < k_Pi / 2.0, "angle > 0 && angle < k_Pi/2.0");
    set.insert({k_TwoPi - t, c, -s});
    set.insert({k_Pi - t, -c, s});
    set.insert({k_Pi + t, -c, -s});
  }
  return *set.insert({t, c, s}).first;
}

bool FitEllipseArcs_G(double a, double b, double tolerance, const EllipseParam& first,
                      const EllipseParam& second, EllipseParamSet& set, bool symmetric, double /*prev_error*/) {
  const double err =
      GetEllipseArcError_G(a, b, Point(first.m_Cos, first.m_Sin), Point(second.m_Cos, second.m_Sin));
  // A piece of parameter span d strays at most max(a, b) d^2 / 8 from its
  // chord, so above this floor the halving ends within some twenty levels.
  // The error need not fall from one level to the next (a half that holds
  // the sharp end of a thin ellipse strays further from its short chord than
  // the whole from its long one): stopping there left chords many times the
  // tolerance off the ellipse.
  tolerance = std::max(tolerance, k_MinToleranceFactor * std::max(a, b));
  // Written so that a NaN error also ends the refinement.
  if (!(err > tolerance)) return false;
  const double t = (first.m_T + second.m_T) / 2.0;
  // Parameters next to each other in doubles cannot be split any further.
  if (!(t > first.m_T && t < second.m_T)) return false;
  const EllipseParam& mid = AddEllipsePoint_G(t, symmetric, Point(std::cos(t), std::sin(t)), set);
  FitEllipseArcs_G(a, b, tolerance, first, mid, set, symmetric, err);
  FitEllipseArcs_G(a, b, tolerance, mid, second, set, symmetric, err);
  return true;
}

PolyArc MakeEllipticPolyArc_G(const Point& centre, const Vector& axis, double ratio, const Angle& start,
                              const Angle& end, double tolerance) {
  double s = start.GetValue();
  double e = end.GetValue();
  const bool finite = IsFinite(centre.m_X) && IsFinite(centre.m_Y) && IsFinite(axis.m_X) && IsFinite(axis.m_Y) &&
                      IsFinite(ratio) && IsFinite(s) && IsFinite(e) && !std::isnan(tolerance);
  if (!finite || axis.IsNull() || ratio == 0.0) {
    QUO_ASSERT(!"Ellipse has bad form");
    return PolyArc(k_Closed);
  }
  if (s > e) e += k_TwoPi;
  const bool full = std::fabs(e - s) > k_FullSpan;
  if (!full && std::fabs(s - e) < k_SameParam) {
    QUO_ASSERT(!"Ellipse has same start and end params");
    return PolyArc(k_Closed);
  }
  const double a = axis.GetLength().GetValue();
  // A negative ratio only mirrors the minor axis; the chord errors are those
  // of the mirror image.
  const double b = std::fabs(ratio) * a;
  if (!IsFinite(a) || !(b > 0) || !IsFinite(b)) {
    QUO_ASSERT(!"Ellipse has bad form");
    return PolyArc(k_Closed);
  }
  const double tol = EffectiveTolerance(a, b, tolerance);
  EllipseParamSet set;
  if (full) {
    FitFullEllipse(a, b, tol, set);
  } else {
    FitEllipsePiece(a, b, tol, s, e, set);
  }
  const Vector minor = MinorAxis(axis, ratio);
  std::vector<Point> vertices;
  vertices.reserve(set.size() + 1);
  for (const EllipseParam& p : set) vertices.push_back(EllipsePoint(centre, axis, minor, p));
  if (full) {
    vertices.push_back(vertices.front());
    return PolyArc(k_Closed, vertices);
  }
  return PolyArc(k_Open, vertices);
}

PolyArc detail::GetEllipticImage(const Arc& arc, const Point& centre, double x_scale, double y_scale,
                                  double tolerance) {
  const Segment chord = arc.GetStartEndSegment().GetScaled(centre, x_scale, y_scale);
  const double r = arc.GetRadius().GetValue();
  const Point c = arc.GetCenter().GetScaled(centre, x_scale, y_scale);
  const Vector axis(x_scale * r, 0.0);
  const double ratio = y_scale / x_scale;
  const double a = std::fabs(x_scale) * r;
  const double b = std::fabs(y_scale) * r;
  if (!(a > 0 && b > 0) || !IsFinite(a) || !IsFinite(b) || !IsFinite(ratio)) {
    QUO_ASSERT(!"Ellipse has bad form");
    return PolyArc(k_Closed);
  }
  const double tol = EffectiveTolerance(a, b, tolerance);
  const Vector minor = MinorAxis(axis, ratio);
  // The image of the circle point at azimuth t is the ellipse point at
  // parameter t, so the arc's own azimuths are the parameters. A clockwise arc
  // runs backwards through them: fit the counter-clockwise piece from its end
  // and reverse it, or it would come out as the complementary piece.
  const bool ccw = arc.GetHeight() < k_NullUnit;
  EllipseParamSet set;
  std::vector<Point> vertices;
  if (arc.IsFullCircle()) {
    // The whole ellipse, from and back to the arc's start.
    FitFullEllipse(a, b, tol, set);
    const double s = arc.GetStartRadiusAzimuth().GetValue();
    const EllipseParam& first = *set.insert({s, std::cos(s), std::sin(s)}).first;
    auto it = set.find(first);
    for (auto i = it; i != set.end(); ++i) vertices.push_back(EllipsePoint(c, axis, minor, *i));
    for (auto i = set.begin(); i != it; ++i) vertices.push_back(EllipsePoint(c, axis, minor, *i));
    vertices.push_back(vertices.front());
    if (!ccw) std::reverse(vertices.begin(), vertices.end());
    vertices.front() = chord.GetStart();
    vertices.back() = chord.GetStart();
    return PolyArc(k_Closed, vertices);
  }
  const double t0 = (ccw ? arc.GetStartRadiusAzimuth() : arc.GetEndRadiusAzimuth()).GetValue();
  const double span = std::fabs(arc.GetAngle().GetValue());
  FitEllipsePiece(a, b, tol, t0, t0 + span, set);
  for (const EllipseParam& e : set) vertices.push_back(EllipsePoint(c, axis, minor, e));
  if (!ccw) std::reverse(vertices.begin(), vertices.end());
  // The ends exactly where the chord's ends go, so neighbouring images join.
  vertices.front() = chord.GetStart();
  vertices.back() = chord.GetEnd();
  return PolyArc(k_Open, vertices);
}

PolyArc PolyArc::GetScaledNonUniform(const Point& centre, double x_scale, double y_scale, double tolerance) const {
  if (empty()) return *this;
  // Factors this close scale uniformly, edge by edge; a curved edge must stay
  // an arc rather than end up as its chord.
  if (x_scale == y_scale || (x_scale != 0.0 && y_scale != 0.0 && std::fabs(x_scale - y_scale) < 1e-12))
    return GetScaled(Scaling{centre, x_scale});
  std::vector<Point> points;
  for (const Arc& edge : GetEdges()) {
    const PolyArc image = edge.GetScaledNonUniform(centre, x_scale, y_scale, tolerance);
    if (image.empty()) continue;
    std::vector<Point> v = image.GetVertices();
    // A closed image (a full circle's ellipse) returns to its start.
    if (image.GetOpenClosed() == k_Closed) v.push_back(v.front());
    // Each image starts where the previous one ended: keep that point once.
    if (!points.empty()) points.pop_back();
    for (const Point& q : v) {
      if (points.empty() || points.back() != q) points.push_back(q);
    }
  }
  if (points.empty()) return PolyArc(GetOpenClosed());
  return PolyArc(GetOpenClosed(), points);
}

Polygon Polygon::GetScaledNonUniform(const Point& centre, double x_scale, double y_scale, double tolerance) const {
  const PolyArc pa = m_PolyArc.GetScaledNonUniform(centre, x_scale, y_scale, tolerance);
  return Polygon(x_scale * y_scale < 0 && !pa.empty() ? pa.GetReversed() : pa, Adopt{});
}

Polygon Circle::GetScaledNonUniform(const Point& o, double x_scale, double y_scale, double tolerance) const {
  const Point c = m_Center.GetScaled(o, x_scale, y_scale);
  QUO_ASSERT(x_scale != 0.0 && y_scale != 0.0);
  const double r = m_Radius.GetValue();
  if (r == 0 || (x_scale == 0 && y_scale == 0)) return Polygon(PolyArc(k_Closed, c), false);
  if (y_scale == 0) return Polygon(Arc(c - Vector(x_scale * r, 0), c + Vector(x_scale * r, 0)));
  if (x_scale == 0) return Polygon(Arc(c - Vector(0, y_scale * r), c + Vector(0, y_scale * r)));
  if (x_scale == y_scale) return Polygon(GetScaled(Scaling{o, x_scale}));
  return Polygon(MakeEllipticPolyArc_G(c, Vector(x_scale * r, 0), y_scale / x_scale, k_Degree_0, k_Degree_360,
                                       tolerance),
                 true);
}

}  // namespace geom
