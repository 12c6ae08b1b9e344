// PolygonWithHolesCollection: a set of polygons with holes, the result of the
// Boolean operations of polygons.
//
//   PolygonWithHolesCollection set = a.Unite(b, accuracy);
//   for (const PolygonWithHoles& pwh : set) Use(pwh.GetOutline(), pwh.GetHoles());
//   set.GetArea();                               // outlines minus holes
//
// A value type: copies share one store, and a change copies a shared store
// first. Elements keep the order in which they were added. An empty
// collection holds no store.
#pragma once

#include <memory>
#include <vector>

#include "math/geometry/PolygonWithHoles.h"

namespace geom {

class PolygonWithHolesCollection {
public:
  using Iterator = std::vector<PolygonWithHoles>::const_iterator;
  using const_iterator = Iterator;

  PolygonWithHolesCollection() = default;
  // Empty when the outline is empty.
  explicit PolygonWithHolesCollection(const PolygonWithHoles& pwh);
  // Empty for an empty polygon; otherwise the polygon without holes.
  explicit PolygonWithHolesCollection(const Polygon& polygon);
  // The elements in vector order, taken as they are.
  explicit PolygonWithHolesCollection(const std::vector<PolygonWithHoles>& elements);

  // Appends after the last element; checks "!new_polygon.empty()" (the
  // element is added all the same). Always true.
  bool AddPolygonWithHoles(const PolygonWithHoles& new_polygon);
  // Replaces the element under the iterator, which keeps its place (the
  // iterator stays valid when this collection owned its store alone).
  bool ModifyPolygonWithHoles(const Iterator& it, const PolygonWithHoles& new_poly);

  bool empty() const { return !m_Impl || m_Impl->m_Elements.empty(); }
  size_t size() const { return m_Impl ? m_Impl->m_Elements.size() : 0; }
  Iterator begin() const;
  Iterator end() const;
  const PolygonWithHoles& front() const { return m_Impl->m_Elements.front(); }
  const PolygonWithHoles& operator[](size_t i) const { return m_Impl->m_Elements[i]; }

  // The union of the outlines' boxes; the empty box when empty.
  Box GetBBox() const { return m_Impl ? m_Impl->m_Box : Box(); }
  Unit GetEpsilon() const { return GetBBox().GetEpsilon(); }
  Area GetArea() const;
  int GetHoleCount() const;
  int GetVertexCount() const;
  std::vector<PolygonWithHoles> GetPolygonsWithHoles() const;
  // Every element's GetEdges, in element order.
  std::vector<Arc> GetEdges() const;

  // The innermost element whose outline holds the polygon, or end(). With
  // boxes_only the outline boxes grown by 100 x eps decide (eps of the union
  // of this box and the polygon's box); otherwise the outline's relation to
  // the polygon within eps must be k_OtherInsideThis too. Of nested
  // candidates the one whose box lies within the other's wins; among equal
  // boxes the later one.
  Iterator FindInnermostContaining(const Polygon& polygon, bool boxes_only) const;

  friend bool operator==(const PolygonWithHolesCollection& a, const PolygonWithHolesCollection& b);
  friend bool operator!=(const PolygonWithHolesCollection& a, const PolygonWithHolesCollection& b) {
    return !(a == b);
  }

private:
  struct Impl {
    std::vector<PolygonWithHoles> m_Elements;
    Box m_Box;
  };
  void MakeUnique();

  std::shared_ptr<Impl> m_Impl;
};

}  // namespace geom
