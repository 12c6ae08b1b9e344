// PolyArcIntersectionGraph2: the union of all elements of one set, as a set
// of regions that do not overlap. All elements enter one graph after one
// normalisation of the whole set (consecutive arcs merged, edges cleaned,
// boundaries cut at the set's crossings and end points snapped together);
// each piece of a boundary is classified against every other element of the
// set. Pieces inside another element are dropped; pieces outside all others
// and pieces along another's boundary become edges. Coinciding edges are made
// identical; two running opposite ways cancel, of several running the same
// way one stays. The loops walked forward over what is left are the union's
// outlines (counter-clockwise) and holes (clockwise).
//
//   PolyArcIntersectionGraph2 graph(set, accuracy);
//   PolygonWithHolesCollection merged = graph.Extract();
//
// A set of more than k_FlatBuildAbove elements takes a flat build that stays
// near-linear in edges plus crossings: all edges in one list, cut at the
// list's own crossings (a sort and sweep over their boxes), each piece
// classified against the elements whose boxes hold it (a grid of element
// boxes). A piece lies on its own element's boundary, so it runs along
// another's where two or more elements have it on their boundary.
//
// So overlapping elements fuse, an element inside another vanishes,
// identical ones come out once, elements sharing a stretch of boundary are
// joined across it, a gap enclosed by several elements becomes a hole, and a
// hole stays only where no other element covers it.
//
// Like PolyArcIntersectionGraph, edges and vertices refer to each other by
// address; the graph is a temporary and is not copied.
#pragma once

#include <memory_resource>
#include <vector>

#include "math/geometry/PolyArcIntersectionGraph.h"

namespace geom {

class PolyArcIntersectionGraph2 {
public:
  // The two-operand graph's edge record; m_Operand is always 0 here and
  // m_InsideOther only k_EdgeOutside or k_CommonEdge.
  using Edge = PolyArcIntersectionGraphEdge;
  using Vertex = PolyArcIntersectionGraphVertex;
  using Loop = PolyArcIntersectionGraphLoop;

  static constexpr size_t k_FlatBuildAbove = 32;

  PolyArcIntersectionGraph2(const PolygonCollection& set, const Unit& accuracy);
  // A set whose elements have no holes takes the polygon set's build.
  PolyArcIntersectionGraph2(const PolygonWithHolesCollection& set, const Unit& accuracy);
  PolyArcIntersectionGraph2(const PolyArcIntersectionGraph2&) = delete;
  PolyArcIntersectionGraph2& operator=(const PolyArcIntersectionGraph2&) = delete;

  // The union of the set's elements.
  PolygonWithHolesCollection Extract();

  const std::pmr::vector<Edge>& GetEdges() const { return m_Edges; }
  const std::pmr::vector<Vertex>& GetVertices() const { return m_Vertices; }

  // Steps of the build and of the extraction, open for inspection.
  Vertex* FindVertex(const Point& p);
  void AverageCommonEdges();
  void ClearVisited();
  void ResolveCommonEdges();
  Loop TraceLoop(Vertex* start);
  std::vector<PolyArc> TraceLoops();

private:
  // The empty graph with its memory, which the public constructors build.
  explicit PolyArcIntersectionGraph2(const Unit& accuracy);
  void Build(const PolygonCollection& set);
  void Build(const PolygonWithHolesCollection& set);
  // Edges and vertices from the walk over a normalised set: `edges_of` gives
  // an element's arcs, `classify` the side of an arc (2 dropped, 3 common).
  template <class Set, class EdgesOf, class Classify>
  void MakeGraph(const Set& set, const EdgesOf& edges_of, const Classify& classify);
  // The flat build over the elements: `relation` gives an element's relation
  // to a point; with `ends_first` a piece whose midpoint lies on two
  // boundaries is classified by its start, else by its end.
  template <class Set, class Relation>
  void BuildFlat(const Set& elements, const Relation& relation, bool ends_first);
  // Vertices for the edges' end points, and the edges linked to them.
  void LinkEdges();
  // The edges leaving vertex a and ending at b (in a's order), then those
  // leaving b and ending at a when the two differ; common ones only when asked.
  void EdgesBetween(size_t a, size_t b, bool common_only, std::vector<Edge*>& from_a, std::vector<Edge*>& from_b);

  std::pmr::monotonic_buffer_resource m_ListMemory;
  std::pmr::vector<Edge> m_Edges;
  std::pmr::vector<Vertex> m_Vertices;
  Unit m_CalcAccuracy;
};

}  // namespace geom
