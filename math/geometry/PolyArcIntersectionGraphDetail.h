// Steps that the two-operand graph (PolyArcIntersectionGraph) and the graph
// of one set (PolyArcIntersectionGraph2) take alike on their edges and
// vertices. For the two graphs' sources only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory_resource>
#include <utility>
#include <vector>

#include "math/geometry/PolyArcIntersectionGraph.h"

namespace geom::graph_detail {

// A graph's first block of memory: enough for small operands.
inline constexpr std::size_t k_FirstListBytes = std::size_t{16} << 10;

// The vertex at p in vertices sorted by location; null when there is none.
inline PolyArcIntersectionGraphVertex* FindVertexAt(std::pmr::vector<PolyArcIntersectionGraphVertex>& vertices,
                                                    const Point& p) {
  auto it = std::lower_bound(vertices.begin(), vertices.end(), p,
                             [](const PolyArcIntersectionGraphVertex& v, const Point& q) { return v.m_Location < q; });
  if (it == vertices.end() || it->m_Location != p) return nullptr;
  return &*it;
}

// The pairs of vertex indices joined by at least one linked k_CommonEdge
// edge, lower index first, sorted, each once.
std::vector<std::pair<size_t, size_t>> CollectCommonPairs(
    const std::pmr::vector<PolyArcIntersectionGraphEdge>& edges,
    const std::pmr::vector<PolyArcIntersectionGraphVertex>& vertices);

// visit(edge, false) for every edge leaving a and ending at b, in a's order;
// then, unless a is b, visit(edge, true) for every edge leaving b and ending
// at a, in b's order.
template <class Visit>
void ForEachEdgeBetween(PolyArcIntersectionGraphVertex& a, PolyArcIntersectionGraphVertex& b, Visit&& visit) {
  for (PolyArcIntersectionGraphEdge* e : a.m_LeavingEdges) {
    if (e->m_EndVertex == &b) visit(e, false);
  }
  if (&a == &b) return;
  for (PolyArcIntersectionGraphEdge* e : b.m_LeavingEdges) {
    if (e->m_EndVertex == &a) visit(e, true);
  }
}

// Two coinciding common edges given one arc (the mean of the two), the
// second reversed when it runs the other way, and both marked k_CommonEdge;
// false when they do not coincide (chords not equal, or heights apart by more
// than the accuracy). With keep_identical, edges whose arcs are already one
// (the same way or reversed) keep them as they are.
bool AverageCoincidingEdges(PolyArcIntersectionGraphEdge& e1, PolyArcIntersectionGraphEdge& e2, const Unit& accuracy,
                            bool keep_identical);

}  // namespace geom::graph_detail
