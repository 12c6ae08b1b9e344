// Polygons with holes: an outline Polygon and a collection of hole Polygons,
// the result type of thick outlines (rings) and of Boolean operations.
//
//   PolygonWithHoles ring(Polygon(Circle(c, 12.0)), PolygonCollection());
//   ring.AddHole(Polygon(Circle(c, 8.0)));
//   ring.GetHoles().size();                   // 1
//
// A PolygonCollection is an immutable, shared list of polygons: copies share
// one implementation (copy-on-write by replacement), and an empty collection
// holds none.
#pragma once

#include <memory>
#include <vector>

#include "math/geometry/Box.h"
#include "math/geometry/OptionalValue.h"
#include "math/geometry/Point.h"
#include "math/geometry/Polygon.h"

namespace geom {

class PolygonCollection {
public:
  PolygonCollection() = default;
  // An empty vector gives an empty collection without an implementation.
  explicit PolygonCollection(const std::vector<Polygon>& polygons);

  bool empty() const { return !m_Impl || m_Impl->empty(); }
  size_t size() const { return m_Impl ? m_Impl->size() : 0; }
  const Polygon& operator[](size_t i) const { return (*m_Impl)[i]; }
  std::vector<Polygon> GetPolygons() const { return m_Impl ? *m_Impl : std::vector<Polygon>(); }
  // A new collection with the polygon added (this one is left as it is).
  PolygonCollection GetWith(const Polygon& polygon) const;
  // Whether two copies share one implementation.
  bool SharesWith(const PolygonCollection& o) const { return m_Impl && m_Impl == o.m_Impl; }

  // Region queries and merging used by the Boolean operations: the relation
  // of the collection to a shape (k_OtherInsideThis when it lies inside one
  // polygon, k_ThisInsideOther when every polygon lies inside it), the box of
  // all polygons, and every polygon's consecutive arcs merged.
  Box GetBBox() const;
  Unit GetEpsilon() const { return GetBBox().GetEpsilon(); }
  IntersectionType GetRelationTo(const Point& p, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Box& b, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Polygon& p, const Unit& accuracy) const;
  OptionalValue_T<PolygonCollection> MergeConsecutiveArcs(const Unit& accuracy) const;

private:
  std::shared_ptr<const std::vector<Polygon>> m_Impl;
};

class PolygonWithHoles {
public:
  PolygonWithHoles() = default;
  PolygonWithHoles(const Polygon& outline, const PolygonCollection& holes) : m_Polygon(outline), m_Holes(holes) {}

  // Ignores an empty polygon; the outline must be set first ("!m_Polygon.empty()").
  void AddHole(const Polygon& hole);

  const Polygon& GetOutline() const { return m_Polygon; }
  const PolygonCollection& GetHoles() const { return m_Holes; }
  bool empty() const { return m_Polygon.empty(); }
  Box GetBBox() const { return m_Polygon.GetBBox(); }

  // Boolean-operation support: queries treat the region as inside the
  // outline and outside every hole. GetEdges gives the outline's edges, then
  // every hole edge reversed on its own (hole order kept), so the holes run
  // against the outline. ClassifyPoint answers k_NoIntersection (outside or
  // in a hole), k_OtherInsideThis (inside the region) or k_Intersecting (on
  // the outline or a hole's contour within the accuracy).
  const Polygon& GetPolygon() const { return m_Polygon; }
  bool HasHoles() const { return !m_Holes.empty(); }
  int GetHoleCount() const { return static_cast<int>(m_Holes.size()); }
  int GetVertexCount() const;
  Unit GetEpsilon() const { return GetBBox().GetEpsilon(); }
  // Outline area minus the holes' areas.
  Area GetArea() const;
  std::vector<Arc> GetEdges() const;
  IntersectionType ClassifyPoint(const Point& p, const Unit& accuracy) const;
  bool IntersectsWith(const Point& p, const Unit& accuracy) const;
  bool IntersectsWith(const Box& b, const Unit& accuracy) const;
  bool IntersectsWith(const Polygon& p, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Polygon& p, const Unit& accuracy) const;
  OptionalValue_T<PolygonWithHoles> MergeConsecutiveArcs(const Unit& accuracy) const;
  friend bool operator==(const PolygonWithHoles& a, const PolygonWithHoles& b);
  friend bool operator!=(const PolygonWithHoles& a, const PolygonWithHoles& b) { return !(a == b); }

  Polygon m_Polygon;

private:
  PolygonCollection m_Holes;
};

}  // namespace geom
