// Elliptic contours: the geometry has no ellipse type, so an ellipse or an
// elliptic arc (the image of a circle or an arc under unequal x and y scaling)
// becomes a contour of straight edges whose vertices lie on the ellipse and
// whose chords stay within a tolerance of it.
//
//   // The ellipse with half-axes 2 (along x) and 1 around the origin:
//   PolyArc e = MakeEllipticPolyArc_G(Point(0, 0), Vector(2, 0), 0.5,
//                                     Angle(k_Degrees, 0), Angle(k_Degrees, 360), 0.001);
//
// The ellipse is P(t) = C + A cos t + B sin t, A the major-axis vector and
// B = ratio x (A turned a quarter turn counter-clockwise). The vertices are found
// by bisecting the parameter range until every chord is within the tolerance; a
// full ellipse is refined in its first quadrant and mirrored, so it has 4k + 4
// vertices and both axes of symmetry. Nothing here throws.
#pragma once

#include <set>

#include "math/geometry/Point.h"
#include "math/geometry/PolyArc.h"
#include "math/geometry/Scalars.h"

namespace geom {

// One parameter of the working set, with its cosine and sine.
struct EllipseParam {
  double m_T = 0.0;
  double m_Cos = 1.0;
  double m_Sin = 0.0;
};

struct EllipseParamLess {
  bool operator()(const EllipseParam& a, const EllipseParam& b) const { return a.m_T < b.m_T; }
};

// Ordered by the parameter, unique by it. Elements never move, so entries can
// be held by reference while others are inserted.
using EllipseParamSet = std::set<EllipseParam, EllipseParamLess>;

// The ellipse (or the elliptic arc from start to end, counter-clockwise in the
// parameter) approximated within the tolerance (<= 0: 0.015 x the minor
// half-axis). start > end runs on to end + 2 pi; a span above 2 pi - 0.001 is
// the full ellipse (k_Closed, from parameter 0), any other span an open
// contour. A zero axis or ratio, or start and end within 0.001, report and give
// the empty k_Closed contour. A negative ratio mirrors the minor axis (the
// contour runs the other way round). A tolerance below 1e-10 of the larger
// half-axis is raised to it: finer chords are below what doubles resolve.
PolyArc MakeEllipticPolyArc_G(const Point& centre, const Vector& axis, double ratio, const Angle& start,
                              const Angle& end, double tolerance);

// Refines the interval first..second of the set (half-axes a and b) until each
// chord is within the tolerance; symmetric adds the three mirror parameters of
// every new one (first quadrant of a full ellipse). True when the interval was
// split. A tolerance below 1e-10 of the larger half-axis is raised to it, so
// that the refinement always ends. prev_error, the error of the interval this
// one was split from, does not bound the refinement: near the sharp end of a
// thin ellipse a half may well stray further from its own chord than the
// whole did.
bool FitEllipseArcs_G(double a, double b, double tolerance, const EllipseParam& first,
                      const EllipseParam& second, EllipseParamSet& set, bool symmetric, double prev_error);

// Inserts t with cos_sin = (cos t, sin t) (and, symmetric, its mirrors 2pi - t,
// pi - t, pi + t; checks "angle > 0 && angle < k_Pi/2.0"). Returns the entry for
// t, the existing one when t was there.
const EllipseParam& AddEllipsePoint_G(double t, bool symmetric, const Point& cos_sin, EllipseParamSet& set);

// Signed distance of the ellipse piece from parameter u1 = (cos t1, sin t1) to
// u2 to its chord: positive for increasing parameter. -1 after a report for a
// half-axis that is not positive or for a zero chord.
double GetEllipseArcError_G(double a, double b, const Point& u1, const Point& u2);

namespace detail {
// The elliptic image of a curved arc under unequal non-zero factors, for
// Arc::GetScaledNonUniform: in the arc's own direction, from exactly its
// scaled start to exactly its scaled end (a full circle: the closed ellipse
// from and back to its start).
PolyArc GetEllipticImage(const Arc& arc, const Point& centre, double x_scale, double y_scale, double tolerance);
}  // namespace detail

}  // namespace geom
