// PolygonWithHolesCollection: a set of polygons with holes kept as a sequence
// in a box-indexed balanced tree, shared copy-on-write between copies; the
// result of the Boolean operations, offsets and clips.
//
//   PolygonWithHolesCollection set = a.Unite(b, accuracy);
//   for (const PolygonWithHoles& pwh : set) Use(pwh.GetOutline(), pwh.GetHoles());
//   set.GetArea();                                  // outlines minus holes
//   auto it = set.BeginInBox(query);                // the elements meeting the box
//
// Walks, filter modes and iterator lifetime: AvlCollectionImplementation_T.h
// (a mode-1 walk skips an element when the query box lies inside one of its
// holes). No move operations: an rvalue is copied, sharing the store.
//
// Stored form: the named block holds "polygon_with_holes", which holds one
// "pwh" block (outline and holes) per element in order. ReadFromNamedBlock
// answers 0, 2 (named block missing) or -1 (damaged) and changes nothing
// unless it answers 0.
#pragma once

#include <string>
#include <vector>

#include "math/geometry/PolygonWithHoles.h"

namespace geom {

class PolygonWithHolesCollection;
using AvlPolygonWithHolesCollectionImplementation = AvlCollectionImplementation_T<PolygonWithHoles>;

class PolygonWithHolesCollection : public AvlCollection_T<PolygonWithHoles, PolygonWithHolesCollection> {
public:
  using Base = AvlCollection_T<PolygonWithHoles, PolygonWithHolesCollection>;

  PolygonWithHolesCollection() = default;
  // Empty when the outline is empty.
  explicit PolygonWithHolesCollection(const PolygonWithHoles& pwh);
  // Empty for an empty polygon; otherwise the polygon without holes.
  explicit PolygonWithHolesCollection(const Polygon& polygon);
  // The elements in vector order, taken as they are (empty outlines too).
  explicit PolygonWithHolesCollection(const std::vector<PolygonWithHoles>& elements) : Base(elements) {}

  // Appends after the last element; checks "!new_polygon.empty()" (the
  // element is added all the same). Always true.
  bool AddPolygonWithHoles(const PolygonWithHoles& new_polygon);
  // Replaces the element under `it`, which keeps its place; the collection
  // must be the unique owner and `it` one of its own iterators. True.
  bool ModifyPolygonWithHoles(const Iterator& it, const PolygonWithHoles& new_poly);

  const PolygonWithHoles& front() const { return *begin(); }
  int GetVertexCount() const;
  int GetArcEdgeCount() const;
  int GetHoleCount() const;
  Area GetArea() const;
  Point GetFirstVertex() const;
  std::vector<PolygonWithHoles> GetPolygonsWithHoles() const { return GetElements(); }
  std::vector<Point> GetVertices() const;
  // Every element's GetEdges (holes reversed), in element order.
  std::vector<Arc> GetEdges() const;

  // Element-wise transforms; an unchanged copy sharing the store when the
  // transform changes nothing.
  PolygonWithHolesCollection GetTranslated(const Vector& v) const;
  PolygonWithHolesCollection GetRotated(const Rotation& r) const;
  PolygonWithHolesCollection GetScaled(const Scaling& s) const;
  PolygonWithHolesCollection GetTransformed(const Transformation& t) const;
  PolygonWithHolesCollection GetMirrored(const Line& line) const;
  PolygonWithHolesCollection GetRounded(const Unit& c) const;

  // Stored form and dump.
  bool WriteToBlock(io::CBlock& parent, const AString& name) const;
  bool WriteItemsToBlock(io::CBlock& block) const;
  int ReadFromNamedBlock(const io::CBlock& parent, const AString& name);
  int ReadFromBlock(const io::CBlock& block);
  // Prints every element whatever the dump switch says (and restores it).
  void Dump(const AString& title) const;
  void Dump() const { Dump(L"anonymous"); }

  // --- Queries (PolygonWithHolesCollectionQueries.cpp) -----------------------
  // G for the intersection and distance families: Point, Segment, Line, Box,
  // Triangle, Arc, Circle, Circumference, CircleSlice, PolyArc, Polygon or
  // PolygonWithHoles; for GetRelationTo: Point, Box, Arc, Circumference,
  // PolyArc, Polygon, PolygonCollection or PolygonWithHoles (which checks
  // "accuracy >= pc.GetEpsilon() * 0.999").
  template <class G>
  bool IntersectsWith(const G& g, const Unit& accuracy) const;
  template <class G>
  DistanceSegment GetDistanceSegmentTo(const G& g, const DistanceSegment& cur_distance) const;
  template <class G>
  Unit GetDistanceTo(const G& g, const Unit& cur_distance) const;
  template <class G>
  IntersectionType GetRelationTo(const G& g, const Unit& accuracy) const;

  bool IntersectsWith(const PolygonWithHolesCollection& o, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const PolygonWithHolesCollection& o, const Unit& accuracy) const;
  Unit GetDistanceTo(const PolygonWithHolesCollection& o, const Unit& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const PolygonWithHolesCollection& o,
                                       const DistanceSegment& cur_distance) const;

  // The element nearest to the point (the first of equally near ones).
  Iterator FindNearest(const Point& p) const;
  Point GetNearestPointTo(const Point& p) const;
  // The first element meeting the point (walked over the point's own box).
  Iterator FindPolygonWithHolesContaining(const Point& p, const Unit& accuracy) const;
  // The innermost element whose outline holds the polygon, or end(). With
  // boxes_only the outline boxes grown by 100 x eps decide (eps of the union
  // of this box and the polygon's box); otherwise the outline's relation to
  // the polygon within eps must be k_OtherInsideThis too. Of nested
  // candidates the one whose box lies within the other's wins; among equal
  // boxes the later one.
  Iterator FindInnermostContaining(const Polygon& polygon, bool boxes_only) const;
  // 0 outside every element but the one under `except` (holes are outside),
  // 2 strictly inside one, 3 on a contour and inside none.
  int ClassifyPointExcept(Iterator except, const Point& p, const Unit& accuracy) const;
  std::vector<Point> GetIntersectionPoints(const Point& p, const Unit& accuracy) const;
};

inline Box GetBox_G(const PolygonWithHolesCollection& c) { return c.GetBBox(); }

}  // namespace geom
