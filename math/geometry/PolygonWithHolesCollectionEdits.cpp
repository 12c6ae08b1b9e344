// Element-wise edits of a set of polygons with holes, the preparation of a
// set for the single-set graph, and the set's crossing points.
#include "containers/RangeAvlTree.h"
#include "host/plinth/Assert.h"
#include "math/geometry/PolygonSetDetail.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {

// The outline is cleaned first and the holes on their own. The cleaned outline's edges then become
// the targets to which the holes are snapped and split. The holes follow the outline, never the
// reverse, so the outline's result is final before the tree is filled.
OptionalValue_T<PolygonWithHoles> PolygonWithHoles::CleanUpEdges(const Unit& accuracy) const {
  const OptionalValue_T<Polygon> a = m_Polygon.CleanUpEdges(accuracy);
  const OptionalValue_T<PolygonCollection> b = m_Holes.CleanUpEdges(accuracy);
  RangeAvlTree<Arc> tree;
  for (const Arc& e : a.m_Value.GetEdges()) tree.Insert(e);
  const OptionalValue_T<PolygonCollection> c = b.m_Value.SnapAndSplitAtPoints(tree, accuracy);
  // The values are read whatever the flags say, so an edit that changes nothing must still carry
  // its input in m_Value. One success among the three is enough: if only the outline changed, the
  // holes still come from c.
  if (!a.m_Success && !b.m_Success && !c.m_Success) return OptionalValue_T<PolygonWithHoles>(false, *this);
  return OptionalValue_T<PolygonWithHoles>(true, PolygonWithHoles(a.m_Value, c.m_Value));
}

OptionalValue_T<PolygonWithHolesCollection> PolygonWithHolesCollection::MergeConsecutiveArcs(
    const Unit& accuracy) const {
  return detail::EditEachElement(*this, [&](const PolygonWithHoles& e) { return e.MergeConsecutiveArcs(accuracy); });
}

OptionalValue_T<PolygonWithHolesCollection> PolygonWithHolesCollection::SnapToPoints(const PointTree& tree,
                                                                                    const Unit& accuracy) const {
  // The test over the whole set lets a tree that touches nothing return early, with the false flag
  // and the set as it was, before any element is edited.
  if (!IntersectsWithAnyPoint(tree, accuracy)) return OptionalValue_T<PolygonWithHolesCollection>(false, *this);
  return detail::EditEachElement(*this, [&](const PolygonWithHoles& e) { return e.SnapToPoints(tree, accuracy); });
}

OptionalValue_T<PolygonWithHolesCollection> PolygonWithHolesCollection::SplitAtPoints(const PointTree& tree,
                                                                                     const Unit& accuracy) const {
  if (!IntersectsWithAnyPoint(tree, accuracy)) return OptionalValue_T<PolygonWithHolesCollection>(false, *this);
  return detail::EditEachElement(*this, [&](const PolygonWithHoles& e) { return e.SplitAtPoints(tree, accuracy); });
}

OptionalValue_T<PolygonWithHolesCollection> PolygonWithHolesCollection::MergeAdjacentEdges(
    const Unit& accuracy, const std::vector<Arc>* listed, int mode) const {
  return detail::EditEachElement(*this, [&](const PolygonWithHoles& e) { return e.MergeAdjacentEdges(accuracy, listed, mode); });
}

OptionalValue_T<PolygonWithHolesCollection> PolygonWithHolesCollection::SnapToPoints(const RangeAvlTree<Arc>& tree,
                                                                                    const Unit& accuracy) const {
  if (!IntersectsWithAnyArc(tree, accuracy)) return OptionalValue_T<PolygonWithHolesCollection>(false, *this);
  return detail::EditEachElement(*this, [&](const PolygonWithHoles& e) { return e.SnapToPoints(tree, accuracy); });
}

OptionalValue_T<PolygonWithHolesCollection> PolygonWithHolesCollection::SplitAtPoints(const RangeAvlTree<Arc>& tree,
                                                                                     const Unit& accuracy) const {
  // Same guard as for points, but asked with arcs: no edge of the tree meeting an element means no
  // split is tried.
  if (!IntersectsWithAnyArc(tree, accuracy)) return OptionalValue_T<PolygonWithHolesCollection>(false, *this);
  return detail::EditEachElement(*this, [&](const PolygonWithHoles& e) { return e.SplitAtPoints(tree, accuracy); });
}

OptionalValue_T<PolygonWithHolesCollection> PolygonWithHolesCollection::SnapAndSplitAtPoints(
    const RangeAvlTree<Arc>& tree, const Unit& accuracy) const {
  if (!IntersectsWithAnyArc(tree, accuracy)) return OptionalValue_T<PolygonWithHolesCollection>(false, *this);
  PolygonWithHolesCollection out;
  bool changed = false;
  for (const PolygonWithHoles& e : *this) {
    // The edit runs before the flag is combined, so a change in an early element does not stop
    // later ones from being edited.
    const OptionalValue_T<PolygonWithHoles> r = e.SnapAndSplitAtPoints(tree, accuracy);
    changed = changed || r.m_Success;
    // Unchanged elements are added too, since the result replaces the whole set. With three
    // elements of which only the second changes, out still receives three.
    out.AddPolygonWithHoles(r.m_Value);
  }
  if (!changed) return OptionalValue_T<PolygonWithHolesCollection>(false, *this);
  return OptionalValue_T<PolygonWithHolesCollection>(true, out);
}

// The tree's entries near each element (within the element's grown box) are
// asked against the element; elements away from the tree's box are not
// visited at all.
bool PolygonWithHolesCollection::IntersectsWithAnyPoint(const PointTree& tree, const Unit& accuracy) const {
  if (empty() || tree.IsEmpty()) return false;
  for (Iterator e = BeginInBox(1, tree.GetBBox().GetExpanded(accuracy)); e != end(); ++e) {
    // Both boxes are grown by the accuracy because the exact test below accepts near misses. With
    // accuracy 0.5, a point at x = 10.3 beside a box ending at x = 10 would otherwise be filtered
    // out unasked.
    for (auto p = tree.BeginInBox(e->GetBBox().GetExpanded(accuracy), 1); p != tree.End(); ++p) {
      if (e->IntersectsWith(*p, accuracy)) return true;
    }
  }
  return false;
}

// The arc overloads of snapping and splitting rely on this answer to skip their work, so a wrong
// false would silently lose an edit. It stops at the first arc that meets an element.
bool PolygonWithHolesCollection::IntersectsWithAnyArc(const RangeAvlTree<Arc>& tree, const Unit& accuracy) const {
  if (empty() || tree.IsEmpty()) return false;
  for (Iterator e = BeginInBox(1, tree.GetBBox().GetExpanded(accuracy)); e != end(); ++e) {
    for (auto a = tree.BeginInBox(e->GetBBox().GetExpanded(accuracy), 1); a != tree.End(); ++a) {
      if (e->IntersectsWith(*a, accuracy)) return true;
    }
  }
  return false;
}

PolygonWithHolesCollection::PolygonWithHolesCollection(const PolygonCollection& polygons) {
  if (polygons.empty()) return;
  std::vector<PolygonWithHoles> v;
  v.reserve(polygons.size());
  // Each polygon becomes an element with no holes; nothing is united here, so overlapping polygons
  // are not merged by this loop.
  for (const Polygon& p : polygons) v.emplace_back(p, PolygonCollection());
  *this = PolygonWithHolesCollection(v);
}

// Each hole goes to the innermost outline that holds it; a hole that no
// outline holds is reported and dropped.
PolygonWithHolesCollection::PolygonWithHolesCollection(const std::vector<Polygon>& outlines,
                                                       const std::vector<Polygon>& holes)
    : PolygonWithHolesCollection(PolygonCollection(outlines)) {
  // The delegated constructor has already stored the outlines, so without holes the set is
  // complete.
  if (holes.empty()) return;
  // Done before any iterator is taken, as in SplitAtCrossings, because the loop modifies the set
  // through its iterators.
  MakeUnique();
  for (const Polygon& h : holes) {
    const Iterator i = FindInnermostContaining(h, false);
    if (!QUO_ASSERT_TEXT(i != end(), "i != ret.end()")) continue;
    // The hole is added to a copy, which is then written back through the set. The iterator is
    // looked up afresh for each hole, so none is kept across a modification.
    PolygonWithHoles with = *i;
    with.AddHole(h);
    ModifyPolygonWithHoles(i, with);
  }
}

// The result depends on element order: each element is cleaned, then snapped to the edges of those
// before it. The first meets an empty tree, the second the edges of the first, the third those of
// both. Earlier elements are not revisited.
OptionalValue_T<PolygonWithHolesCollection> PolygonWithHolesCollection::CleanUpEdges(const Unit& accuracy) const {
  PolygonWithHolesCollection out;
  RangeAvlTree<Arc> arcs;
  bool changed = false;
  for (const PolygonWithHoles& e : *this) {
    const OptionalValue_T<PolygonWithHoles> a = e.CleanUpEdges(accuracy);
    const OptionalValue_T<PolygonWithHoles> b = a.m_Value.SnapAndSplitAtPoints(arcs, accuracy);
    changed = changed || a.m_Success || b.m_Success;
    out.AddPolygonWithHoles(b.m_Value);
    // Inserted only after the element's own snapping, so it is not matched against itself. The
    // edges come from b, the final shape, so later elements snap to what is really in the result.
    for (const Arc& edge : b.m_Value.GetEdges()) arcs.Insert(edge);
  }
  if (!changed) return OptionalValue_T<PolygonWithHolesCollection>(false, *this);
  return OptionalValue_T<PolygonWithHolesCollection>(true, out);
}

std::vector<Point> PolygonWithHolesCollection::GetIntersectionPoints(const Unit& a) const {
  std::vector<Point> ret;
  for (Iterator r = begin(); r != end(); ++r) {
    const std::vector<Point> own = r->GetSelfIntersectionPoints(a);
    ret.insert(ret.end(), own.begin(), own.end());
    // The elements after r near it, each pair met once.
    Iterator q = r.Refiltered(1, r->GetBBox().GetExpanded(a));
    // The refiltered iterator still stands on r, so the first increment steps past it. For three
    // elements close together the pairs are 1-2, 1-3 and 2-3.
    for (++q; q != end(); ++q) {
      const std::vector<Point> pts = r->GetIntersectionPoints(*q, a);
      ret.insert(ret.end(), pts.begin(), pts.end());
    }
  }
  // Points shared by several pairs are collected more than once. Exact repeats go first, then
  // points within the accuracy are merged; the second sort makes the returned list ordered and
  // unique whatever order the merge leaves.
  SortUniquePoints_G(ret);
  ret = MergeCoincidentPoints_G(ret, a);
  SortUniquePoints_G(ret);
  return ret;
}

}  // namespace geom
