// Helpers shared by the queries of the polygon sets (internal).
#pragma once

#include <type_traits>

#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/Circle.h"
#include "math/geometry/CircleSlice.h"
#include "math/geometry/Circumference.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/Line.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/Triangle.h"

namespace geom::detail {

// Folds the element answers of a set's relation walk: an element holding the
// operand, or crossing it, settles the answer at once; otherwise the count of
// elements inside the operand decides it.
struct RelationFold {
  size_t inside = 0;
  // True when `r` settles the set's answer (which is then `r`).
  bool Settles(IntersectionType r) {
    if (r == k_ThisInsideOther) ++inside;
    return r == k_OtherInsideThis || r == k_Intersecting;
  }
  IntersectionType Result(size_t elements) const {
    if (inside == 0) return k_NoIntersection;
    return inside == elements ? k_ThisInsideOther : k_Intersecting;
  }
};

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

// Collection against collection, for both set types: the elements of `self`
// near the other set's box are asked against the whole other set.
template <class C>
bool SetIntersectsSet(const C& self, const C& o, const Unit& a) {
  if (self.empty() || o.empty()) return false;
  const Box ob = o.GetBBox().GetExpanded(a);
  if (!self.GetBBox().OverlapsWith(ob)) return false;
  for (auto it = self.BeginInBox(1, ob); it != self.end(); ++it) {
    if (o.IntersectsWith(*it, a)) return true;
  }
  return false;
}

template <class C>
IntersectionType SetRelationToSet(const C& self, const C& o, const Unit& a) {
  if (self.empty() || o.empty()) return k_NoIntersection;
  const Box ob = o.GetBBox().GetExpanded(a);
  if (!self.GetBBox().OverlapsWith(ob)) return k_NoIntersection;
  size_t inside = 0;
  for (auto it = self.BeginInBox(1, ob); it != self.end(); ++it) {
    switch (o.GetRelationTo(*it, a)) {
      case k_ThisInsideOther: return k_OtherInsideThis;
      case k_OtherInsideThis: ++inside; break;
      case k_Intersecting: return k_Intersecting;
      default: break;
    }
  }
  if (inside == 0) return k_NoIntersection;
  return inside == self.size() ? k_ThisInsideOther : k_Intersecting;
}

// The bound b is returned when nothing is nearer; the walk's box shrinks
// with every nearer element.
template <class C>
Unit SetDistanceToSet(const C& self, const C& o, const Unit& b) {
  QUO_ASSERT_TEXT(b >= k_NullUnit, "cur_distance >= k_NullUnit");
  if (self.empty() || o.empty() || b == k_NullUnit || !self.GetBBox().GetExpanded(b).OverlapsWith(o.GetBBox())) return b;
  Unit dist = b;
  for (auto it = self.BeginInBox(1, o.GetBBox().GetExpanded(dist)); it != self.end(); ++it) {
    const Unit d = o.GetDistanceTo(*it, dist);
    QUO_ASSERT_TEXT(d <= dist && d >= Unit(0), "new_dist <= dist && new_dist >= Unit (0)");
    if (d == dist) continue;
    dist = d;
    if (dist == k_NullUnit) break;
    it.SetQueryBox(o.GetBBox().GetExpanded(dist));
  }
  return dist;
}

}  // namespace geom::detail
