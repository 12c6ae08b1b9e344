// The contour clean-up operations (PolyArcCleanUp.cpp) on a polygon's outline.

#include "math/geometry/Polygon.h"

namespace geom {

namespace {

// Turns a contour result into a polygon result. On failure it hands back the polygon itself with a
// false flag, so m_Value is usable whether or not the operation succeeded; AdjustToArcTree depends
// on that.
OptionalValue_T<Polygon> Wrap(const Polygon& self, const OptionalValue_T<PolyArc>& r, bool orient) {
  if (!r.m_Success) return OptionalValue_T<Polygon>(false, self);
  return Polygon(r.m_Value, orient);
}

// The tree forms skip a tree that lies away from the polygon.
bool TreeIsNear(const Polygon& self, const Box& tree_box, const Unit& accuracy) {
  // The emptiness checks come first, so boxes are compared only when both sides have one. Growing
  // by the accuracy keeps a tree just outside: with a right side at x = 2 and accuracy 0.01, a
  // tree box starting at x = 2.005 still counts as near.
  return !self.empty() && !tree_box.IsEmpty() && tree_box.OverlapsWith(self.GetBBox().GetExpanded(accuracy));
}

}  // namespace

OptionalValue_T<Polygon> Polygon::MergeAdjacentEdges(const Unit& accuracy, const std::vector<Arc>* listed,
                                                    const Unit& listing_accuracy) const {
  return Wrap(*this, m_PolyArc.MergeAdjacentEdges(accuracy, listed, listing_accuracy), false);
}

OptionalValue_T<Polygon> Polygon::CleanUpEdges(const Unit& accuracy) const {
  return Wrap(*this, m_PolyArc.CleanUpEdges(accuracy), false);
}

OptionalValue_T<Polygon> Polygon::SplitAtPoints(const PointTree& tree, const Unit& accuracy) const {
  // No box test comes first here, and this is the one operation that passes true for orient.
  return Wrap(*this, m_PolyArc.SplitAtPoints(tree, accuracy), true);
}

OptionalValue_T<Polygon> Polygon::SnapToPoints(const PointTree& tree, const Unit& accuracy) const {
  if (!TreeIsNear(*this, tree.GetBBox(), accuracy)) return OptionalValue_T<Polygon>(false, *this);
  return Wrap(*this, m_PolyArc.SnapToPoints(tree, accuracy), false);
}

OptionalValue_T<Polygon> Polygon::SnapToArcTree(const ::RangeAvlTree<Arc>& tree, const Unit& accuracy) const {
  if (!TreeIsNear(*this, tree.GetBBox(), accuracy)) return OptionalValue_T<Polygon>(false, *this);
  return Wrap(*this, m_PolyArc.SnapToArcTree(tree, accuracy), false);
}

OptionalValue_T<Polygon> Polygon::ReplaceEdgesFromArcTree(const ::RangeAvlTree<Arc>& tree,
                                                         const Unit& accuracy) const {
  if (!TreeIsNear(*this, tree.GetBBox(), accuracy)) return OptionalValue_T<Polygon>(false, *this);
  return Wrap(*this, m_PolyArc.ReplaceEdgesFromArcTree(tree, accuracy), false);
}

OptionalValue_T<Polygon> Polygon::AdjustToArcTree(const ::RangeAvlTree<Arc>& tree, const Unit& accuracy) const {
  const OptionalValue_T<Polygon> snapped = SnapToArcTree(tree, accuracy);
  // Works on the snapped outline, or on the original one if snapping failed, and repeats the box
  // test with that outline's box.
  const OptionalValue_T<Polygon> replaced = snapped.m_Value.ReplaceEdgesFromArcTree(tree, accuracy);
  // Either step's success counts. If only the snap succeeded, replaced.m_Value still holds the
  // snapped polygon, so its result is not lost.
  return OptionalValue_T<Polygon>(snapped.m_Success || replaced.m_Success, replaced.m_Value);
}

}  // namespace geom
