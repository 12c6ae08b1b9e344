// Helpers shared by the two polygon set types, PolygonCollection and
// PolygonWithHolesCollection (internal): one walk serves both.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "math/geometry/Arc.h"
#include "math/geometry/Circle.h"
#include "math/geometry/CircleSlice.h"
#include "math/geometry/Circumference.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/GeomException.h"
#include "math/geometry/Line.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/Transformation.h"
#include "math/geometry/Triangle.h"

namespace geom {
class PolygonCollection;
class PolygonWithHoles;
class PolygonWithHolesCollection;
}  // namespace geom

// The shapes both set types answer the intersection and distance questions
// for: each set's queries file instantiates its member templates with X(G).
#define KESSEL_SET_QUERY_SHAPES(X)                                                                           \
  X(Point) X(Segment) X(Line) X(Box) X(Triangle) X(Arc) X(Circle) X(Circumference) X(CircleSlice) X(PolyArc) \
  X(Polygon)

namespace geom::detail {

// The source a check in these shared walks reports: the set type it serves.
template <class C>
inline constexpr const char* k_SetSource = "math/geometry/PolygonCollection.cpp";
template <>
inline constexpr const char* k_SetSource<PolygonWithHolesCollection> = "math/geometry/PolygonWithHolesCollection.cpp";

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

// Operands that meet nothing: empty shapes, regions and polygon sets.
template <class G>
bool IsEmptyOperand(const G& g) {
  if constexpr (std::is_same_v<G, PolygonWithHoles> || std::is_same_v<G, PolygonCollection>) return g.empty();
  else return IsEmptyShape(g);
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

// The walks of both set types over a shape's box: a line's box is its part
// within the big box, any other shape's its exact box.
template <class G>
Box ShapeBox(const G& g) {
  if constexpr (std::is_same_v<G, Line>) return GetBox_G(g);
  else return ExactBox(g);
}

template <class G>
Box GrownShapeBox(const G& g, const Unit& by) {
  Box b = ShapeBox(g);
  if (!b.IsEmpty()) b.Expand(by);
  return b;
}

// Whether the shape can meet the set at all: a line only when it passes the
// set's box, any other shape unless it is empty.
template <class C, class G>
bool SetMayMeetShape(const C& set, const G& g, const Unit& a) {
  if constexpr (std::is_same_v<G, Line>) return set.GetBBox().IntersectsWith(g, a);
  else return !IsEmptyOperand(g);
}

// The elements near the shape's box grown by the accuracy, until one meets
// the shape (meets(element)).
template <class C, class G, class Meets>
bool SetIntersectsShape(const C& set, const G& g, const Unit& a, Meets meets) {
  if (set.empty() || !SetMayMeetShape(set, g, a)) return false;
  const Box gb = GrownShapeBox(g, a);
  if (!set.GetBBox().OverlapsWith(gb)) return false;
  for (auto it = set.BeginInBox(1, gb); it != set.end(); ++it) {
    if (meets(*it)) return true;
  }
  return false;
}

// The shortest of the elements' segments to the shape (segment(element,
// bound)); the walk's box shrinks with every shorter one.
template <class C, class G, class ElementSegment>
DistanceSegment SetDistanceSegmentToShape(const C& set, const G& g, const DistanceSegment& s, ElementSegment segment) {
  const Unit len = s.GetLength();
  QUO_ASSERT_TEXT_AT(k_SetSource<C>, len >= k_NullUnit, "cur_len >= k_NullUnit");
  if (set.empty() || len == k_NullUnit || !set.GetBBox().GetExpanded(len).OverlapsWith(ShapeBox(g))) return s;
  DistanceSegment best = s;
  for (auto it = set.BeginInBox(1, GrownShapeBox(g, len)); it != set.end(); ++it) {
    const DistanceSegment d = segment(*it, best);
    QUO_ASSERT_TEXT_AT(k_SetSource<C>, d <= best && d.GetLength() >= Unit(0), "new_dist <= sdist && new_dist.GetLength() >= Unit (0)");
    if (d == best) continue;
    best = d;
    if (best.GetLength() == k_NullUnit) break;
    it.SetQueryBox(GrownShapeBox(g, best.GetLength()));
  }
  return best;
}

template <class C, class G>
Unit SetDistanceToShape(const C& set, const G& g, const Unit& b) {
  QUO_ASSERT_TEXT_AT(k_SetSource<C>, b >= k_NullUnit, "cur_distance >= k_NullUnit");
  if (set.empty() || b == k_NullUnit || !set.GetBBox().GetExpanded(b).OverlapsWith(ShapeBox(g))) return b;
  Unit dist = b;
  for (auto it = set.BeginInBox(1, GrownShapeBox(g, dist)); it != set.end(); ++it) {
    const Unit d = it->GetDistanceTo(g, dist);
    QUO_ASSERT_TEXT_AT(k_SetSource<C>, d <= dist && d >= Unit(0), "new_dist <= dist && new_dist >= Unit (0)");
    if (d == dist) continue;
    dist = d;
    if (dist == k_NullUnit) break;
    it.SetQueryBox(GrownShapeBox(g, dist));
  }
  return dist;
}

// The box of a set's relation walk: the shape's exact box grown by the
// accuracy, or none when the set or the shape is empty or the set's box
// meets the shape's quick or exact grown box not at all.
template <class C, class G>
std::optional<Box> SetRelationWalkBox(const C& set, const G& g, const Unit& a) {
  if (set.empty() || IsEmptyOperand(g)) return std::nullopt;
  const Box box = set.GetBBox();
  const Box exact = GetExpandedBBox_T(g, a);
  if (!box.OverlapsWith(GetExpandedBoundingBox_T(g, a)) || !box.OverlapsWith(exact)) return std::nullopt;
  return exact;
}

// The mode-1 walk over the box: each element that meets it answers
// (relation(element)).
template <class C, class Relation>
IntersectionType SetWalkRelation(const C& set, const Box& exact, Relation relation) {
  RelationFold fold;
  for (auto it = set.BeginInBox(1, exact); it != set.end(); ++it) {
    const IntersectionType r = relation(*it);
    if (fold.Settles(r)) return r;
  }
  return fold.Result(set.size());
}

// The element nearest to the point, the first of equally near ones.
template <class C>
typename C::Iterator SetFindNearest(const C& set, const Point& p) {
  if (!QUO_ASSERT_TEXT_AT(k_SetSource<C>, !set.empty(), "!empty()")) return set.end();
  Unit dist = k_InfiniteUnit;
  auto best = set.begin();
  for (auto it = set.BeginInBox(1, k_BigBox); it != set.end(); ++it) {
    const Unit d = it->GetDistanceTo(p, dist);
    QUO_ASSERT_TEXT_AT(k_SetSource<C>, d <= dist && d >= Unit(0), "new_dist <= dist && new_dist >= Unit (0)");
    if (d == dist) continue;
    dist = d;
    best = it;
    if (dist == k_NullUnit) break;
    it.SetQueryBox(p.GetBBox().GetExpanded(dist));
  }
  return best;
}

template <class C>
Point SetNearestPointTo(const C& set, const Point& p) {
  const DistanceSegment start(k_InfiniteUnit);
  if (!QUO_ASSERT_TEXT_AT(k_SetSource<C>, !set.empty(), "!empty()")) return start.GetSegment().GetStart();
  return set.GetDistanceSegmentTo(p, start).GetSegment().GetStart();
}

// The point against every element but the one under `except`
// (relation(element)): inside one settles it, on a contour only counts.
template <class C, class Relation>
int SetClassifyPointExcept(const C& set, typename C::Iterator except, const Point& p, const Unit& a,
                           Relation relation) {
  if (!set.GetBBox().Contains(p)) return k_NoIntersection;
  bool on_contour = false;
  for (auto it = set.BeginInBox(1, p.GetBBox().GetExpanded(a)); it != set.end(); ++it) {
    if (it == except) continue;
    switch (relation(*it)) {
      case k_OtherInsideThis: return k_OtherInsideThis;
      case k_Intersecting: on_contour = true; break;
      case k_NoIntersection: break;
      default: QUO_ASSERT_TEXT_AT(k_SetSource<C>, false, "!\"There is something to do here!\""); return k_NoIntersection;
    }
  }
  return on_contour ? k_Intersecting : k_NoIntersection;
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
  QUO_ASSERT_TEXT_AT(k_SetSource<C>, b >= k_NullUnit, "cur_distance >= k_NullUnit");
  if (self.empty() || o.empty() || b == k_NullUnit || !self.GetBBox().GetExpanded(b).OverlapsWith(o.GetBBox())) return b;
  Unit dist = b;
  for (auto it = self.BeginInBox(1, o.GetBBox().GetExpanded(dist)); it != self.end(); ++it) {
    const Unit d = o.GetDistanceTo(*it, dist);
    QUO_ASSERT_TEXT_AT(k_SetSource<C>, d <= dist && d >= Unit(0), "new_dist <= dist && new_dist >= Unit (0)");
    if (d == dist) continue;
    dist = d;
    if (dist == k_NullUnit) break;
    it.SetQueryBox(o.GetBBox().GetExpanded(dist));
  }
  return dist;
}

// The shortest segment from this set to the elements of the other, element
// by element in the other's order; the bound when nothing is shorter.
template <class C>
DistanceSegment SetDistanceSegmentToSet(const C& self, const C& o, const DistanceSegment& s) {
  const Unit len = s.GetLength();
  QUO_ASSERT_TEXT_AT(k_SetSource<C>, len >= k_NullUnit, "cur_len >= k_NullUnit");
  if (self.empty() || o.empty() || len == k_NullUnit || !self.GetBBox().GetExpanded(len).OverlapsWith(o.GetBBox())) {
    return s;
  }
  DistanceSegment best = s;
  for (const auto& q : o) {
    const DistanceSegment d = self.GetDistanceSegmentTo(q, best);
    QUO_ASSERT_TEXT_AT(k_SetSource<C>, d <= best, "new_dist <= dist");
    if (d == best) continue;
    best = d;
    if (best.GetLength() == k_NullUnit) break;
  }
  return best;
}

// Measures and element lists

// The element type of a set: Polygon or PolygonWithHoles.
template <class C>
using SetElement = typename decltype(std::declval<const C&>().GetElements())::value_type;

// The sum of f(element) over the elements, from `sum`, in walk order.
template <class C, class T, class F>
T SumOverSet(const C& set, T sum, F f) {
  for (const auto& e : set) sum += f(e);
  return sum;
}

template <class C>
int SetVertexCount(const C& set) {
  return SumOverSet(set, 0, [](const auto& e) { return e.GetVertexCount(); });
}

template <class C>
int SetArcEdgeCount(const C& set) {
  return SumOverSet(set, 0, [](const auto& e) { return e.GetArcEdgeCount(); });
}

template <class C>
Area SetArea(const C& set) {
  return SumOverSet(set, k_Area_0, [](const auto& e) { return e.GetArea(); });
}

// The first element's first vertex; the origin for an empty set.
template <class C>
Point SetFirstVertex(const C& set) {
  if (!QUO_ASSERT_TEXT_AT(k_SetSource<C>, !set.empty(), "!empty()")) return k_Origin;
  return set.begin()->GetFirstVertex();
}

// Every element's edges, element after element.
template <class C>
std::vector<Arc> SetEdges(const C& set) {
  std::vector<Arc> ret;
  ret.reserve(static_cast<size_t>(set.GetVertexCount()));
  for (const auto& e : set) {
    const std::vector<Arc> own = e.GetEdges();
    ret.insert(ret.end(), own.begin(), own.end());
  }
  return ret;
}

// Element-wise forms

// Whether a transform leaves every element as it is.
inline bool ChangesNothing(const Vector& v) { return v.IsNull(); }
inline bool ChangesNothing(const Rotation& r) { return r.m_Angle.IsNull(); }
inline bool ChangesNothing(const Scaling& s) { return s.m_Factor == 1.0; }
inline bool ChangesNothing(const Transformation& t) { return t.IsIdentity(); }
inline bool ChangesNothing(const Line&) { return false; }
// Rounding to the grid step: step 0 keeps the values.
inline bool ChangesNothing(const Unit& step) { return step == k_NullUnit; }

// Every element through its transform `op` with t, in order; the set itself
// (sharing its store) when t changes nothing or the set is empty.
template <class C, class T, class Op>
C SetTransformed(const C& set, const T& t, Op op) {
  if (ChangesNothing(t) || set.empty()) return set;
  auto all = set.GetElements();
  for (auto& e : all) e = (e.*op)(t);
  return C(all);
}

template <class C, class Op>
C SetRounded(const C& set, const Unit& c, Op op) {
  QUO_ASSERT_TEXT_AT(k_SetSource<C>, c >= k_NullUnit, "c >= k_NullUnit");
  return SetTransformed(set, c, op);
}

// Each element through `edit` (an OptionalValue_T of the element); success
// when any changed. Unchanged: the set itself, sharing its store.
template <class C, class F>
OptionalValue_T<C> EditEachElement(const C& set, const F& edit) {
  std::vector<SetElement<C>> out;
  out.reserve(set.size());
  bool changed = false;
  for (const auto& e : set) {
    const auto r = edit(e);
    changed = changed || r.m_Success;
    out.push_back(r.m_Value);
  }
  if (!changed) return OptionalValue_T<C>(false, set);
  return OptionalValue_T<C>(true, C(out));
}

// Stored form

// The set from the items of a stored list, each a block named `item_key`
// (any case) holding one element; k_BadValue, the set unchanged, for any
// other item, a bad element or too many items.
template <class C>
int ReadSetItems(C& set, const io::CBlock& list, const AString& item_key) {
  // A tree holds fewer nodes than this; more items cannot be a stored set.
  if (list.size() > static_cast<size_t>(AvlNode::k_MaxSubTreeCount)) return io::k_BadValue;
  std::vector<SetElement<C>> elements;
  elements.reserve(list.size());
  for (const auto& item : list) {
    const io::CBlock* sub = item->AsBlock();
    if (!sub || item->GetName().CompareNoCase(item_key) != 0) return io::k_BadValue;
    SetElement<C> e;
    if (e.ReadFromBlock(*sub) != io::k_Read) return io::k_BadValue;
    elements.push_back(e);
  }
  try {
    set = C(elements);
  } catch (Exception e) {
    if (e == k_InvalidData) return io::k_BadValue;
    throw;
  }
  return io::k_Read;
}

}  // namespace geom::detail
