// Nearest-point searches over range trees.
//
// Both searches walk the tree with a square query box of side 2 * distance
// about the query and shrink the square in place whenever they find a closer
// point, so later subtrees are pruned by their boxes.
//
//   PointTree snap_points(points, false);
//   OptionalValue_T<Point> p = FindNearestInTree(q, snap_points, accuracy);
//   if (p.m_Success) q = p.m_Value;
//
// The bound is inclusive: a point at exactly `distance` is found. The same
// searches are Point::FindNearestInTree and Point::FindNearestOnArcTree.
#pragma once

#include "containers/RangeAvlTree.h"
#include "math/geometry/OptionalValue.h"
#include "math/geometry/Point.h"

namespace geom {

// The tree point nearest to `query` within `distance`; on equal distances the
// first found in walk order.
OptionalValue_T<Point> FindNearestInTree(const Point& query, const PointTree& tree, const Unit& distance);

// The arc end point (start before end) of the arc nearest to `query` within
// `distance`, over a range tree of arcs. An arc type offers GetStart, GetEnd
// and GetDistanceTo (point, bound).
template <class ArcT>
OptionalValue_T<Point> FindNearestOnArcTree(const Point& query, const RangeAvlTree<ArcT>& tree,
                                            const Unit& distance) {
  OptionalValue_T<Point> result;
  if (!tree.GetBBox().OverlapsWith(Box(query, distance * 2.0))) return result;
  Unit best = k_InfiniteUnit;
  const Area max_square = distance.GetSquare() + distance.GetSquare().GetEpsilon();
  for (auto it = tree.BeginInBox(Box(query, distance * 2.0), 1); it != tree.End(); ++it) {
    const ArcT& arc = *it;
    for (const Point& e : {arc.GetStart(), arc.GetEnd()}) {
      const Area square = e.GetDistanceSquareTo(query);
      if (!(square < best.GetSquare()) || !(square <= max_square)) continue;
      const Unit g = arc.GetDistanceTo(query, best);
      if (g < best && g <= distance) {
        result.SetValue(e);
        best = g;
        it.SetQueryBox(Box(query, g * 2.0));
      }
      if (g == k_NullUnit) break;
    }
  }
  return result;
}

template <class ArcT>
OptionalValue_T<Point> Point::FindNearestOnArcTree(const Point& query, const ::RangeAvlTree<ArcT>& tree,
                                                   const Unit& distance) {
  return geom::FindNearestOnArcTree(query, tree, distance);
}

}  // namespace geom
