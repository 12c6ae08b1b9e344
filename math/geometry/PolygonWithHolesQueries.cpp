// Queries and merging of polygons with holes and of hole collections that the
// Boolean operations of polygons rely on: the region is the inside of the
// outline less the inside of every hole.
#include "host/plinth/Assert.h"
#include "math/geometry/PolygonWithHoles.h"

namespace geom {

namespace {

// The relation of a collection of polygons to one shape: the first polygon
// that holds the shape, or crosses it, decides; otherwise how many polygons
// lie inside the shape.
template <class G>
IntersectionType CollectionRelation(const PolygonCollection& pc, const G& g, const Unit& a) {
  if (pc.empty()) return k_NoIntersection;
  const Box box = pc.GetBBox();
  const Box quick = GetExpandedBoundingBox_T(g, a);
  const Box exact = GetExpandedBBox_T(g, a);
  if (!box.OverlapsWith(quick) || !box.OverlapsWith(exact)) return k_NoIntersection;
  size_t inside = 0;
  for (size_t i = 0; i < pc.size(); ++i) {
    const Polygon& p = pc[i];
    if (!p.GetBBox().OverlapsWith(exact)) continue;
    switch (p.GetRelationTo(g, a)) {
      case k_ThisInsideOther: ++inside; break;
      case k_OtherInsideThis: return k_OtherInsideThis;
      case k_Intersecting: return k_Intersecting;
      default: break;
    }
  }
  if (inside == 0) return k_NoIntersection;
  return inside == pc.size() ? k_ThisInsideOther : k_Intersecting;
}

// How the holes' relation to a shape inside the outline changes the answer.
IntersectionType RegionFromHoles(IntersectionType holes) {
  switch (holes) {
    case k_NoIntersection: return k_OtherInsideThis;
    case k_ThisInsideOther:
    case k_Intersecting: return k_Intersecting;
    case k_OtherInsideThis: return k_NoIntersection;
    default:
      QUO_ASSERT(!"This should never happen!");
      return static_cast<IntersectionType>(4);
  }
}

template <class G>
IntersectionType RegionRelation(const PolygonWithHoles& pwh, const G& g, const Unit& a) {
  const Box box = pwh.GetBBox().GetExpanded(a);
  if (pwh.empty() || !box.OverlapsWith(GetExpandedBoundingBox_T(g, k_NullUnit)) ||
      !box.OverlapsWith(GetExpandedBBox_T(g, k_NullUnit)))
    return k_NoIntersection;
  const IntersectionType r = pwh.GetOutline().GetRelationTo(g, a);
  if (r != k_OtherInsideThis || !pwh.HasHoles()) return r;
  return RegionFromHoles(pwh.GetHoles().GetRelationTo(g, a));
}

template <class G>
bool RegionMeets(const PolygonWithHoles& pwh, const G& g, const Unit& a) {
  if (pwh.empty()) return false;
  const Box box = pwh.GetBBox();
  if (!box.OverlapsWith(GetExpandedBoundingBox_T(g, a)) || !box.OverlapsWith(GetExpandedBBox_T(g, a))) return false;
  bool meets;
  if constexpr (std::is_same_v<G, Point>) meets = pwh.GetOutline().IsPointInside(g, a);
  else meets = pwh.GetOutline().IntersectsWith(g, a);
  if (!meets) return false;
  return !pwh.HasHoles() || pwh.GetHoles().GetRelationTo(g, a) != k_OtherInsideThis;
}

}  // namespace

Box PolygonCollection::GetBBox() const {
  Box b;
  for (size_t i = 0; i < size(); ++i) b.Unite((*this)[i].GetBBox());
  return b;
}

IntersectionType PolygonCollection::GetRelationTo(const Point& p, const Unit& a) const {
  return CollectionRelation(*this, p, a);
}
IntersectionType PolygonCollection::GetRelationTo(const Box& b, const Unit& a) const {
  if (b.IsEmpty()) return k_NoIntersection;
  return CollectionRelation(*this, b, a);
}
IntersectionType PolygonCollection::GetRelationTo(const Polygon& p, const Unit& a) const {
  if (p.empty()) return k_NoIntersection;
  return CollectionRelation(*this, p, a);
}

OptionalValue_T<PolygonCollection> PolygonCollection::MergeConsecutiveArcs(const Unit& accuracy) const {
  bool changed = false;
  std::vector<Polygon> merged;
  for (size_t i = 0; i < size(); ++i) {
    const OptionalValue_T<Polygon> m = (*this)[i].MergeConsecutiveArcs(accuracy);
    changed = changed || m.m_Success;
    merged.push_back(m.m_Value);
  }
  if (!changed) return OptionalValue_T<PolygonCollection>(false, *this);
  return OptionalValue_T<PolygonCollection>(true, PolygonCollection(merged));
}

OptionalValue_T<Polygon> Polygon::MergeConsecutiveArcs(const Unit& accuracy) const {
  const OptionalValue_T<PolyArc> m = m_PolyArc.GetMergedArcs(accuracy);
  if (!m.m_Success) return OptionalValue_T<Polygon>(false, *this);
  return OptionalValue_T<Polygon>(true, Polygon(m.m_Value, false));
}

int PolygonWithHoles::GetVertexCount() const {
  int n = m_Polygon.GetVertexCount();
  for (size_t i = 0; i < m_Holes.size(); ++i) n += m_Holes[i].GetVertexCount();
  return n;
}

Area PolygonWithHoles::GetArea() const {
  Area a = m_Polygon.GetArea();
  for (size_t i = 0; i < m_Holes.size(); ++i) a = a - m_Holes[i].GetArea();
  return a;
}

std::vector<Arc> PolygonWithHoles::GetEdges() const {
  std::vector<Arc> edges = m_Polygon.GetEdges();
  for (size_t i = 0; i < m_Holes.size(); ++i) {
    for (const Arc& e : m_Holes[i].GetEdges()) edges.push_back(e.GetReversed());
  }
  return edges;
}

IntersectionType PolygonWithHoles::ClassifyPoint(const Point& p, const Unit& accuracy) const {
  return RegionRelation(*this, p, accuracy);
}
IntersectionType PolygonWithHoles::GetRelationTo(const Polygon& p, const Unit& accuracy) const {
  if (p.empty()) return k_NoIntersection;
  return RegionRelation(*this, p, accuracy);
}
bool PolygonWithHoles::IntersectsWith(const Point& p, const Unit& accuracy) const {
  return RegionMeets(*this, p, accuracy);
}
bool PolygonWithHoles::IntersectsWith(const Box& b, const Unit& accuracy) const {
  if (b.IsEmpty()) return false;
  return RegionMeets(*this, b, accuracy);
}
bool PolygonWithHoles::IntersectsWith(const Polygon& p, const Unit& accuracy) const {
  if (p.empty()) return false;
  return RegionMeets(*this, p, accuracy);
}

OptionalValue_T<PolygonWithHoles> PolygonWithHoles::MergeConsecutiveArcs(const Unit& accuracy) const {
  const OptionalValue_T<Polygon> outline = m_Polygon.MergeConsecutiveArcs(accuracy);
  const OptionalValue_T<PolygonCollection> holes = m_Holes.MergeConsecutiveArcs(accuracy);
  if (!outline.m_Success && !holes.m_Success) return OptionalValue_T<PolygonWithHoles>(false, *this);
  return OptionalValue_T<PolygonWithHoles>(true, PolygonWithHoles(outline.m_Value, holes.m_Value));
}

bool operator==(const PolygonWithHoles& a, const PolygonWithHoles& b) {
  if (a.m_Polygon != b.m_Polygon || a.m_Holes.size() != b.m_Holes.size()) return false;
  for (size_t i = 0; i < a.m_Holes.size(); ++i) {
    if (a.m_Holes[i] != b.m_Holes[i]) return false;
  }
  return true;
}

}  // namespace geom
