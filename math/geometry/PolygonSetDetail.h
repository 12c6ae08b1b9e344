// Helpers shared by the queries of the polygon sets (internal).
#pragma once

#include <type_traits>

#include "math/geometry/Arc.h"
#include "math/geometry/Circle.h"
#include "math/geometry/CircleSlice.h"
#include "math/geometry/Circumference.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/Line.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/Triangle.h"

namespace geom::detail {

// The point of a shape that tells which hole, if any, holds the shape.
inline Point SetRefPoint(const Point& p) { return p; }
inline Point SetRefPoint(const Segment& s) { return s.GetStart(); }
inline Point SetRefPoint(const Box& b) { return b.GetMinPoint(); }
inline Point SetRefPoint(const Triangle& t) { return t.GetFirstVertex(); }
inline Point SetRefPoint(const Arc& a) { return a.GetStart(); }
inline Point SetRefPoint(const Circle& c) { return c.GetCenter(); }
// The leftmost point: a circle line's centre may lie in a hole it leaves.
inline Point SetRefPoint(const Circumference& c) {
  return Point(c.GetCenter().GetX() - c.GetRadius().GetValue(), c.GetCenter().GetY());
}
inline Point SetRefPoint(const CircleSlice& s) { return s.GetArc().GetStart(); }
inline Point SetRefPoint(const PolyArc& p) { return p.GetReferenceVertex(); }
inline Point SetRefPoint(const Polygon& p) { return p.GetFirstVertex(); }

// Shapes that meet nothing.
template <class G>
bool IsEmptyShape(const G& g) {
  if constexpr (std::is_same_v<G, Box>) return g.IsEmpty();
  else if constexpr (std::is_same_v<G, PolyArc> || std::is_same_v<G, Polygon>) return g.empty();
  else return false;
}

// The polygon region meets the shape (a point: lies inside within the accuracy).
template <class G>
bool PolygonMeets(const Polygon& pg, const G& g, const Unit& a) {
  if constexpr (std::is_same_v<G, Point>) return pg.IsPointInside(g, a);
  else return pg.IntersectsWith(g, a);
}

// The contour line's distance segment to a shape.
template <class G>
DistanceSegment ContourDistanceSegment(const PolyArc& contour, const G& g, const DistanceSegment& s) {
  if constexpr (std::is_same_v<G, Polygon>) return contour.GetDistanceSegmentTo(g.GetPolyArc(), s);
  else return contour.GetDistanceSegmentTo(g, s);
}

// The shortest segment from the polygon region to the shape, of length 0
// where they meet; the bound itself when nothing is shorter.
template <class G>
DistanceSegment PolygonDistanceSegment(const Polygon& pg, const G& g, const DistanceSegment& s) {
  if constexpr (std::is_same_v<G, Point>) {
    return pg.GetDistanceSegmentTo(g, s);
  } else {
    const Unit len = s.GetLength();
    if (pg.empty() || IsEmptyShape(g) || len == k_NullUnit) return s;
    if (!QuickBox(g).OverlapsWith(pg.GetBBox().GetExpanded(len))) return s;
    Unit eps = pg.GetEpsilon();
    if constexpr (!std::is_same_v<G, Line>) {
      if (g.GetEpsilon() > eps) eps = g.GetEpsilon();
    }
    if (pg.IntersectsWith(g, eps)) {
      // A point where they meet: on both contours, or the shape's reference
      // point inside the polygon, or the polygon inside the shape.
      const DistanceSegment c = ContourDistanceSegment(pg.GetPolyArc(), g, DistanceSegment(k_InfiniteUnit));
      if (c.GetLength() <= eps) return DistanceSegment(c.GetSegment().GetStart());
      if constexpr (!std::is_same_v<G, Line>) {
        if (pg.IsPointInside(SetRefPoint(g), eps)) return DistanceSegment(SetRefPoint(g));
      }
      return DistanceSegment(pg.GetFirstVertex());
    }
    return ContourDistanceSegment(pg.GetPolyArc(), g, s);
  }
}

}  // namespace geom::detail
