// Our arc polygons as CGAL's general polygons over circle-segment curves, for
// the differential tests and the benchmarks that measure against CGAL.
//
// Each edge goes to CGAL as the exact arc through our start, GetMidPoint and
// end (doubles), so CGAL's edges differ from ours by rounding only; a full
// circle has no three distinct points and goes as its circle, in its own
// direction. Include this from one source per program: CGAL's templates are
// heavy to compile.
#pragma once

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/General_polygon_set_2.h>
#include <CGAL/Gps_circle_segment_traits_2.h>

#include <cmath>
#include <iterator>
#include <list>
#include <vector>

#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom::cgal {

using K = CGAL::Exact_predicates_exact_constructions_kernel;
using Traits = CGAL::Gps_circle_segment_traits_2<K>;
using CPolygon = Traits::General_polygon_2;
using CPolygonWithHoles = Traits::General_polygon_with_holes_2;
using CSet = CGAL::General_polygon_set_2<Traits>;
using CCurve = Traits::Curve_2;
using CXCurve = Traits::X_monotone_curve_2;

// Every conversion may take the shapes moved by -origin, exactly (CGAL's
// numbers are exact): small shapes far from the origin then keep their
// digits when CGAL's answer is summed up in doubles.
inline K::Point_2 ToCgal(const Point& p, const Point& origin = Point(0, 0)) {
  if (origin.m_X == 0 && origin.m_Y == 0) return K::Point_2(p.m_X, p.m_Y);
  return K::Point_2(K::FT(p.m_X) - K::FT(origin.m_X), K::FT(p.m_Y) - K::FT(origin.m_Y));
}

inline CPolygon ToCgal(const Polygon& pg, const Point& origin = Point(0, 0)) {
  Traits traits;
  std::vector<CXCurve> curves;
  for (const Arc& e : pg.GetEdges()) {
    CCurve curve;
    if (e.GetHeight() == k_NullUnit) {
      curve = CCurve(K::Segment_2(ToCgal(e.GetStart(), origin), ToCgal(e.GetEnd(), origin)));
    } else if (e.IsFullCircle()) {
      const double r = e.GetRadius().GetValue();
      curve = CCurve(K::Circle_2(ToCgal(e.GetCenter(), origin), K::FT(r) * K::FT(r),
                                 e.GetOrientation() == k_CCW ? CGAL::COUNTERCLOCKWISE : CGAL::CLOCKWISE));
    } else {
      curve = CCurve(ToCgal(e.GetStart(), origin), ToCgal(e.GetMidPoint(), origin), ToCgal(e.GetEnd(), origin));
    }
    std::list<boost::variant<Traits::Point_2, CXCurve>> parts;
    traits.make_x_monotone_2_object()(curve, std::back_inserter(parts));
    for (const auto& part : parts) {
      if (const CXCurve* x = boost::get<CXCurve>(&part)) curves.push_back(*x);
    }
  }
  return CPolygon(curves.begin(), curves.end());
}

// A region as CGAL's polygon with holes: the outline counter-clockwise, the
// holes clockwise.
inline CPolygonWithHoles ToCgalRegion(const PolygonWithHoles& region, const Point& origin = Point(0, 0)) {
  std::vector<CPolygon> holes;
  holes.reserve(region.GetHoles().size());
  for (const Polygon& h : region.GetHoles()) {
    holes.push_back(ToCgal(h, origin));
    holes.back().reverse_orientation();
  }
  return CPolygonWithHoles(ToCgal(region.GetPolygon(), origin), holes.begin(), holes.end());
}

inline std::vector<CPolygonWithHoles> ToCgalRegions(const PolygonWithHolesCollection& set,
                                                    const Point& origin = Point(0, 0)) {
  std::vector<CPolygonWithHoles> out;
  out.reserve(set.size());
  for (const PolygonWithHoles& e : set) out.push_back(ToCgalRegion(e, origin));
  return out;
}

// The union of a set's regions.
inline CSet ToCgalSet(const PolygonWithHolesCollection& set, const Point& origin = Point(0, 0)) {
  const std::vector<CPolygonWithHoles> regions = ToCgalRegions(set, origin);
  CSet out;
  out.join(regions.begin(), regions.end());
  return out;
}

// A number of CGAL's as the double nearest it, within a few roundings.
// CGAL's own to_double takes a lazy number's interval as soon as that is
// within 1e-5 of itself, and a coordinate a0 + a1 sqrt(root) (where curves
// meet) as the doubles' sum, which loses every digit when the two terms
// nearly cancel, as they do where two circles a rounding apart cross: the
// crossing points of a sliver between them then stray by far more than the
// sliver's width. Here the exact values are rounded, and a cancelling sum
// is taken as (a0^2 - a1^2 root) / (a0 - a1 sqrt(root)), whose numerator is
// exact and whose denominator does not cancel.
inline double ToDouble(const K::FT& x) { return CGAL::to_double(CGAL::exact(x)); }

template <class Root>
double ToDouble(const Root& x) {
  if (!x.is_extended()) return ToDouble(x.a0());
  const auto a0 = CGAL::exact(x.a0()), a1 = CGAL::exact(x.a1()), root = CGAL::exact(x.root());
  const double d0 = CGAL::to_double(a0), t = CGAL::to_double(a1) * std::sqrt(CGAL::to_double(root));
  if (CGAL::sign(a0) == CGAL::ZERO || CGAL::sign(a1) == CGAL::ZERO || CGAL::sign(a0) == CGAL::sign(a1)) return d0 + t;
  return CGAL::to_double(a0 * a0 - a1 * a1 * root) / (d0 - t);
}

// The signed area: the chords' shoelace sum plus, for every arc, the circular
// segment between chord and arc (added for a counter-clockwise arc, which
// bulges to the right of its chord). The chords are taken from the first
// vertex, so that small shapes far from the origin keep their digits.
inline double SignedArea(const CPolygon& pg) {
  double twice = 0, segments = 0;
  double x0 = 0, y0 = 0;
  if (pg.curves_begin() != pg.curves_end()) {
    x0 = ToDouble(pg.curves_begin()->source().x());
    y0 = ToDouble(pg.curves_begin()->source().y());
  }
  for (auto it = pg.curves_begin(); it != pg.curves_end(); ++it) {
    const double sx = ToDouble(it->source().x()) - x0, sy = ToDouble(it->source().y()) - y0;
    const double tx = ToDouble(it->target().x()) - x0, ty = ToDouble(it->target().y()) - y0;
    twice += sx * ty - tx * sy;
    if (it->is_linear()) continue;
    const auto& circle = it->supporting_circle();
    const double cx = ToDouble(circle.center().x()) - x0, cy = ToDouble(circle.center().y()) - y0;
    const double r2 = ToDouble(circle.squared_radius());
    const bool ccw = it->orientation() == CGAL::COUNTERCLOCKWISE;
    double sweep = std::atan2(ty - cy, tx - cx) - std::atan2(sy - cy, sx - cx);
    // A piece of an arc so short that the rounding of its end points turns
    // its sweep the wrong way sweeps nothing, not a whole circle.
    if (std::fabs(sweep) < 1e-9) sweep = 0;
    if (ccw && sweep < 0) sweep += 2 * k_Pi;
    if (!ccw && sweep > 0) sweep -= 2 * k_Pi;
    const double theta = std::fabs(sweep);
    segments += (ccw ? 1 : -1) * 0.5 * r2 * (theta - std::sin(theta));
  }
  return twice / 2 + segments;
}

// Area and counts of CGAL's answer, in the form our collections report them.
struct Summary {
  double area = 0;
  size_t outlines = 0;
  int holes = 0;
};

inline Summary Summarise(const std::list<CPolygonWithHoles>& pieces) {
  Summary s;
  for (const CPolygonWithHoles& p : pieces) {
    ++s.outlines;
    s.area += std::fabs(SignedArea(p.outer_boundary()));
    for (auto h = p.holes_begin(); h != p.holes_end(); ++h) {
      ++s.holes;
      s.area -= std::fabs(SignedArea(*h));
    }
  }
  return s;
}

// A Boolean of two sets, as our operation codes number them.
inline CSet Boolean(const CSet& a, const CSet& b, int op) {
  CSet set = a;
  switch (op) {
    case 0: set.join(b); break;
    case 1: set.intersection(b); break;
    case 2: set.symmetric_difference(b); break;
    default: set.difference(b); break;
  }
  return set;
}

// Whether the set's region (moved by -origin) holds (x, y) strictly (a point
// on its boundary does not count), exactly.
inline bool Contains(const CSet& set, double x, double y, const Point& origin = Point(0, 0)) {
  return set.oriented_side(Traits::Point_2(K::FT(x) - K::FT(origin.m_X), K::FT(y) - K::FT(origin.m_Y))) ==
         CGAL::ON_POSITIVE_SIDE;
}

inline Summary Summarise(const CSet& set) {
  std::list<CPolygonWithHoles> pieces;
  set.polygons_with_holes(std::back_inserter(pieces));
  return Summarise(pieces);
}

}  // namespace geom::cgal
