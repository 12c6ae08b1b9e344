/*
 * Walks the tree with a box about the query and tightens both the best distance and the box at
 * every closer point; the member of Point forwards to this function.
 */
#include "math/geometry/PointSearch.h"

namespace geom {

OptionalValue_T<Point> FindNearestInTree(const Point& query, const PointTree& tree, const Unit& distance) {
  OptionalValue_T<Point> result;
  Unit best = k_InfiniteUnit;
  for (PointTree::Iterator it = tree.BeginInBox(Box(query, distance * 2.0), 1); it != tree.End(); ++it) {
    const Point& p = *it;
    if (!(p.GetDistanceSquareTo(query) < best.GetSquare())) continue;
    const Unit d = p.GetDistanceTo(query, best);
    // The box is square: at distance 5, (4, 4) from the query is inside it but 5.66 away.
    if (d < best && d <= distance) {
      result.SetValue(p);
      best = d;
      it.SetQueryBox(Box(query, d * 2.0));
    }
  }
  return result;
}

OptionalValue_T<Point> Point::FindNearestInTree(const Point& query, const ::RangeAvlTree<Point>& tree,
                                                const Unit& distance) {
  return geom::FindNearestInTree(query, tree, distance);
}

}  // namespace geom
