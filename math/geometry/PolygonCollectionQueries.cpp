// The questions a polygon collection answers about other geometry: box
// pre-tests, then mode-1 walks over the shape's box, polygon by polygon.
#include <algorithm>
#include <optional>

#include "math/geometry/PolygonCollection.h"
#include "math/geometry/PolygonSetDetail.h"

namespace geom {

template <class G>
bool PolygonCollection::IntersectsWith(const G& g, const Unit& a) const {
  // The helper chooses the polygons to visit, and the lambda decides for a single one.
  return detail::SetIntersectsShape(*this, g, a, [&](const Polygon& e) { return detail::PolygonMeets(e, g, a); });
}

template <class G>
DistanceSegment PolygonCollection::GetDistanceSegmentTo(const G& g, const DistanceSegment& s) const {
  // The lambda must use the bound it is handed, not s: the bound falls during the walk, and s
  // would bring back the starting limit for each polygon.
  return detail::SetDistanceSegmentToShape(*this, g, s, [&](const Polygon& e, const DistanceSegment& bound) {
    return detail::PolygonDistanceSegment(e, g, bound);
  });
}

template <class G>
Unit PolygonCollection::GetDistanceTo(const G& g, const Unit& b) const {
  return detail::SetDistanceToShape(*this, g, b);
}

template <class G>
IntersectionType PolygonCollection::GetRelationTo(const G& g, const Unit& a) const {
  // No box means that the pre-test has already ruled out contact, so no polygon is visited.
  const std::optional<Box> exact = detail::SetRelationWalkBox(*this, g, a);
  if (!exact) return k_NoIntersection;
  return detail::SetWalkRelation(*this, *exact, [&](const Polygon& e) { return e.GetRelationTo(g, a); });
}

// The template bodies are in this source file, so other files can link only against the shapes
// instantiated here. A new shape needs an entry in the lists below. The relation has its own macro
// because Line is offered for the other queries but not for this one.
#define KESSEL_PC_FAMILY(G)                                                                                     \
  template bool PolygonCollection::IntersectsWith<G>(const G&, const Unit&) const;                            \
  template DistanceSegment PolygonCollection::GetDistanceSegmentTo<G>(const G&, const DistanceSegment&) const; \
  template Unit PolygonCollection::GetDistanceTo<G>(const G&, const Unit&) const;
#define KESSEL_PC_RELATION(G) \
  template IntersectionType PolygonCollection::GetRelationTo<G>(const G&, const Unit&) const;

KESSEL_SET_QUERY_SHAPES(KESSEL_PC_FAMILY)
KESSEL_PC_RELATION(Point)
KESSEL_PC_RELATION(Segment)
KESSEL_PC_RELATION(Box)
KESSEL_PC_RELATION(Triangle)
KESSEL_PC_RELATION(Arc)
KESSEL_PC_RELATION(Circle)
KESSEL_PC_RELATION(Circumference)
KESSEL_PC_RELATION(CircleSlice)
KESSEL_PC_RELATION(PolyArc)
KESSEL_PC_RELATION(Polygon)
#undef KESSEL_PC_FAMILY
#undef KESSEL_PC_RELATION

// Collection against collection

bool PolygonCollection::IntersectsWith(const PolygonCollection& o, const Unit& a) const {
  // For a collection argument this plain overload is preferred to the template, which has no
  // instantiation for collections.
  return detail::SetIntersectsSet(*this, o, a);
}

IntersectionType PolygonCollection::GetRelationTo(const PolygonCollection& o, const Unit& a) const {
  return detail::SetRelationToSet(*this, o, a);
}

Unit PolygonCollection::GetDistanceTo(const PolygonCollection& o, const Unit& b) const {
  return detail::SetDistanceToSet(*this, o, b);
}

DistanceSegment PolygonCollection::GetDistanceSegmentTo(const PolygonCollection& o, const DistanceSegment& s) const {
  return detail::SetDistanceSegmentToSet(*this, o, s);
}

// Points

PolygonCollection::Iterator PolygonCollection::FindNearest(const Point& p) const {
  return detail::SetFindNearest(*this, p);
}

Point PolygonCollection::GetNearestPointTo(const Point& p) const {
  return detail::SetNearestPointTo(*this, p);
}

PolygonCollection::Iterator PolygonCollection::FindPolygonContaining(const Point& p, const Unit& a) const {
  // An empty collection trips the assertion and is still answered with end().
  if (!QUO_ASSERT(!empty())) return end();
  // Growing the point's box keeps polygons just beside it in the walk: with accuracy 0.1, a point
  // at x = 5.05 reaches a polygon ending at 5. IsPointInside then decides, and the first hit in
  // collection order wins.
  for (Iterator it = BeginInBox(1, p.GetBBox().GetExpanded(a)); it != end(); ++it) {
    if (it->IsPointInside(p, a)) return it;
  }
  return end();
}

int PolygonCollection::ClassifyPointExcept(Iterator except, const Point& p, const Unit& a) const {
  return detail::SetClassifyPointExcept(*this, except, p, a, [&](const Polygon& e) { return e.GetRelationTo(p, a); });
}

std::vector<Point> PolygonCollection::GetIntersectionPoints(const PolygonCollection& o, const Unit& a) const {
  std::vector<Point> ret;
  if (!IntersectsWith(o, a)) return ret;
  // The inner walk is limited to the polygons of o near q, so far pairs cost nothing. Several
  // pairs can report the same point, for example at a shared corner, hence the sort and removal of
  // duplicates at the end.
  for (Iterator q = BeginInBox(1, o.GetBBox().GetExpanded(a)); q != end(); ++q) {
    for (Iterator p = o.BeginInBox(1, q->GetBBox().GetExpanded(a)); p != o.end(); ++p) {
      const std::vector<Point> pts = q->GetIntersectionPoints(*p, a);
      ret.insert(ret.end(), pts.begin(), pts.end());
    }
  }
  SortUniquePoints_G(ret);
  return ret;
}

std::vector<Point> PolygonCollection::GetIntersectionPoints(const Unit& a) const {
  std::vector<Point> ret;
  for (Iterator r = begin(); r != end(); ++r) {
    const std::vector<Point> own = r->GetSelfIntersectionPoints(a);
    ret.insert(ret.end(), own.begin(), own.end());
    // The polygons after r near it: a mode-1 walk from r's place, so each
    // pair is met once without visiting far polygons.
    Iterator p = r.Refiltered(1, r->GetBBox().GetExpanded(a));
    // The walk starts on r itself, so it is stepped on first; otherwise r would be crossed with
    // its own contour. With three polygons the pairs are 1-2, 1-3 and 2-3.
    for (++p; p != end(); ++p) {
      const std::vector<Point> pts = r->GetIntersectionPoints(*p, a);
      ret.insert(ret.end(), pts.begin(), pts.end());
    }
  }
  // Exact duplicates go first, then points that coincide within the accuracy are merged. The
  // second sort makes the result ordered and distinct whatever order the merge leaves.
  SortUniquePoints_G(ret);
  ret = MergeCoincidentPoints_G(ret, a);
  SortUniquePoints_G(ret);
  return ret;
}

std::vector<Point> PolygonCollection::GetIntersectionPoints(const Point& p, const Unit& a) const {
  // The list holds p as given, not a point moved onto a contour.
  if (IntersectsWith(p, a)) return {p};
  return {};
}

bool PolygonCollection::IsSelfIntersecting(const Unit& a) const {
  QUO_ASSERT_TEXT(a >= GetEpsilon(), "accuracy >= GetEpsilon()");
  // Holds the polygons already passed, so each one is tested only against those before it: B
  // against A, then C against A and B. Adding a polygon before its own test would make it meet
  // itself and the answer would be true at once.
  PolygonCollection scratch;
  for (const Polygon& p : *this) {
    if (p.IsSelfIntersecting(a) || scratch.IntersectsWith(p, a)) return true;
    scratch.AddPolygon(p);
  }
  return false;
}

}  // namespace geom
