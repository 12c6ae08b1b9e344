// Collections derived from a polygon collection: transforms, clips of curves,
// splits at crossings and the repairs, polygon by polygon.
#include <algorithm>

#include "math/geometry/Line.h"
#include "math/geometry/PolyArcIntersection.h"
#include "math/geometry/PolygonCollection.h"
#include "math/geometry/PolygonSetDetail.h"
#include "math/geometry/PolygonWithHolesCollection.h"
#include "math/geometry/Transformation.h"

namespace geom {

namespace {

// Some polygon near the tree holds one of its points (meets one of its arcs).
bool TreeTouches(const PolygonCollection& pc, const PointTree& tree, const Unit& a) {
  // Both walks use boxes grown by the accuracy, so a near miss is still tested. With accuracy 0.1,
  // a polygon box ending at x = 10 and a point at 10.05, the polygon's box grows to 10.1 and the
  // point is visited. A true result only says that a repair is worth trying, not that it will
  // change something.
  if (tree.IsEmpty()) return false;
  for (auto it = pc.BeginInBox(1, tree.GetBBox().GetExpanded(a)); it != pc.end(); ++it) {
    for (auto t = tree.BeginInBox(it->GetBBox().GetExpanded(a), 1); t != tree.End(); ++t) {
      if (it->IsPointInside(*t, a)) return true;
    }
  }
  return false;
}
bool TreeTouches(const PolygonCollection& pc, const RangeAvlTree<Arc>& tree, const Unit& a) {
  // Same scheme as for points, but an arc counts when it meets the polygon, even if neither of its
  // ends lies near it.
  if (tree.IsEmpty()) return false;
  for (auto it = pc.BeginInBox(1, tree.GetBBox().GetExpanded(a)); it != pc.end(); ++it) {
    for (auto t = tree.BeginInBox(it->GetBBox().GetExpanded(a), 1); t != tree.End(); ++t) {
      if (it->IntersectsWith(*t, a)) return true;
    }
  }
  return false;
}

// The ends of the tree's arcs near a polygon, as a point tree.
PointTree ArcEndsNear(const RangeAvlTree<Arc>& tree, const Box& box) {
  // Both ends of a visited arc are taken, also one far outside the box: for a box from 0 to 10, an
  // arc running from x = 5 to x = 100 gives both points. Arcs that join share an end, so
  // duplicates are removed before the point tree is built.
  std::vector<Point> pts;
  for (auto t = tree.BeginInBox(box, 1); t != tree.End(); ++t) {
    pts.push_back(t->GetStart());
    pts.push_back(t->GetEnd());
  }
  SortUniquePoints_G(pts);
  return PointTree(pts, true);
}

OptionalValue_T<Polygon> SplitAtArcEnds(const Polygon& p, const RangeAvlTree<Arc>& tree, const Unit& a) {
  // Only the ends of arcs can become new vertices here; an arc that passes through the contour
  // with its ends elsewhere adds none. With no ends near, the polygon itself is returned as the
  // value with success false, so callers can use m_Value without looking at the flag.
  const PointTree pts = ArcEndsNear(tree, p.GetBBox().GetExpanded(a));
  if (pts.IsEmpty()) return OptionalValue_T<Polygon>(false, p);
  return p.SplitAtPoints(pts, a);
}

}  // namespace

// Transforms

PolygonCollection PolygonCollection::GetTranslated(const Vector& v) const {
  // The transforms by vector, rotation, scaling, transformation and line differ only in the
  // argument and the Polygon member passed on, so a change in how a set is rebuilt belongs in
  // SetTransformed.
  return detail::SetTransformed(*this, v, &Polygon::GetTranslated);
}

PolygonCollection PolygonCollection::GetRotated(const Rotation& r) const {
  return detail::SetTransformed(*this, r, &Polygon::GetRotated);
}

PolygonCollection PolygonCollection::GetScaled(const Scaling& s) const {
  return detail::SetTransformed(*this, s, &Polygon::GetScaled);
}

PolygonCollection PolygonCollection::GetTransformed(const Transformation& t) const {
  return detail::SetTransformed(*this, t, &Polygon::GetTransformed);
}

PolygonCollection PolygonCollection::GetMirrored(const Line& line) const {
  return detail::SetTransformed(*this, line, &Polygon::GetMirrored);
}

PolygonCollection PolygonCollection::GetRounded(const Unit& c) const {
  return detail::SetRounded(*this, c, &Polygon::GetRounded);
}

// Clips. The pieces of overlapping polygons overlap: a set whose polygons
// meet is first united by the Boolean layer (PolygonWithHolesCollection).

// Overlapping polygons are united first (as a set of regions), so that no
// piece comes twice.
std::vector<Segment> PolygonCollection::ClipSegment(const Segment& s, const Unit& accuracy) const {
  const Box sb = GetExpandedBBox_T(s, accuracy);
  std::vector<Segment> ret;
  // A segment whose grown box misses the whole collection is dismissed before the costly test for
  // overlaps below.
  if (!GetBBox().OverlapsWith(sb)) return ret;
  // Take two polygons covering x from 0 to 6 and from 4 to 10, and a segment from 0 to 10: clipped
  // one by one they would give 0 to 6 and 4 to 10, while their union gives one piece. A lone
  // polygon skips the test, even if its contour crosses itself. The test also brings in the
  // accuracy check of IsSelfIntersecting.
  if (size() > 1 && IsSelfIntersecting(accuracy))
    return PolygonWithHolesCollection().UnitePolygons(*this, accuracy).ClipSegment(s, accuracy);
  for (auto it = BeginInBox(1, sb); it != end(); ++it) {
    const std::vector<Segment> pieces = it->ClipSegment(s, accuracy);
    ret.insert(ret.end(), pieces.begin(), pieces.end());
  }
  // Pieces arrive in the order of the polygon walk, not along s. If the first polygon gives 6 to 8
  // and the second 1 to 3, a segment running from 0 to 10 must list 1 to 3 first. The stable sort
  // keeps walk order for equal starts.
  const SegmentPointOrder order(s);
  std::stable_sort(ret.begin(), ret.end(),
                   [&](const Segment& x, const Segment& y) { return order(x.GetStart(), y.GetStart()); });
  return ret;
}

std::vector<Segment> PolygonCollection::ClipLine(const Line& line, const Unit& accuracy) const {
  if (empty()) return {};
  const Box grown = GetBBox().GetExpanded(accuracy);
  if (!grown.IntersectsWith(line, accuracy)) return {};
  // The endless line is cut to the grown box, which reaches past every polygon: a box from 0 to 10
  // with accuracy 0.1 gives a horizontal segment from -0.1 to 10.1. From there the union and
  // ordering rules of ClipSegment apply.
  return ClipSegment(line.GetSegmentInBox(grown), accuracy);
}

std::vector<Arc> PolygonCollection::ClipArc(const Arc& arc, const Unit& accuracy) const {
  std::vector<Arc> ret;
  const Box exact = GetExpandedBBox_T(arc, accuracy);
  // Both boxes of the arc must overlap the collection; only the second one, exact, then guides the
  // walk.
  if (!GetBBox().OverlapsWith(GetExpandedBoundingBox_T(arc, accuracy)) || !GetBBox().OverlapsWith(exact)) return ret;
  if (size() > 1 && IsSelfIntersecting(accuracy))
    return PolygonWithHolesCollection().UnitePolygons(*this, accuracy).ClipArc(arc, accuracy);
  for (auto it = BeginInBox(1, exact); it != end(); ++it) {
    const std::vector<Arc> pieces = it->ClipArc(arc, accuracy);
    ret.insert(ret.end(), pieces.begin(), pieces.end());
  }
  // Sorted by the position of each piece's start along the arc, for the same reason as in
  // ClipSegment.
  const ArcPointOrder order(arc);
  std::stable_sort(ret.begin(), ret.end(), [&](const Arc& x, const Arc& y) { return order(x.GetStart(), y.GetStart()); });
  return ret;
}

std::vector<ArcOrCircumference> PolygonCollection::ClipCircumference(const Circumference& c,
                                                                     const Unit& accuracy) const {
  std::vector<ArcOrCircumference> ret;
  const Box cb = GetExpandedBBox_T(c, accuracy);
  if (!cb.OverlapsWith(GetBBox())) return ret;
  if (size() > 1 && IsSelfIntersecting(accuracy))
    return PolygonWithHolesCollection().UnitePolygons(*this, accuracy).ClipCircumference(c, accuracy);
  // The pieces are left in walk order, since a closed circle has no start from which to sort them.
  for (auto it = BeginInBox(1, cb); it != end(); ++it) {
    const std::vector<ArcOrCircumference> pieces = it->ClipCircumference(c, accuracy);
    ret.insert(ret.end(), pieces.begin(), pieces.end());
  }
  return ret;
}

// Splits at crossings

bool PolygonCollection::SplitAtCrossings(Polygon& p, const Unit& accuracy) {
  if (empty() || p.empty()) return false;
  // The work is done on a private copy, and the iterator is taken after MakeUnique, as
  // ModifyPolygon requires. Other collections sharing the old store do not see the changes.
  PolygonCollection s(*this);
  s.MakeUnique();
  bool split = false;
  for (Iterator it = s.BeginInBox(1, p.GetBBox()); it != s.end(); ++it) {
    // The split changes both arguments, so it works on a copy of the stored polygon, which goes
    // back through ModifyPolygon to keep the tree's boxes right. p carries its new vertices on to
    // the next polygon.
    Polygon q = *it;
    if (SplitPolygonsAtCrossings_G(q, p, accuracy)) {
      s.ModifyPolygon(it, q);
      split = true;
    }
  }
  // Assigned only after a split, so an untouched collection keeps its shared store.
  if (split) *this = s;
  return split;
}

bool PolygonCollection::SplitAtCrossings(PolygonCollection& o, const Unit& accuracy) {
  if (empty() || o.empty()) return false;
  // The outer loop runs over the smaller collection. Equal sizes do not swap, so this call is at
  // most one level deep: 2 against 5 turns into 5 against 2 and goes on.
  if (size() < o.size()) return o.SplitAtCrossings(*this, accuracy);
  PolygonCollection r(*this), s(o);
  r.MakeUnique();
  s.MakeUnique();
  bool split = false;
  for (Iterator it = s.BeginInBox(1, r.GetBBox().GetExpanded(accuracy)); it != s.end(); ++it) {
    Polygon p = *it;
    // This call puts the new vertices into r as well as p, so later polygons of s meet contours
    // that already hold the earlier splits. Both results must be stored, or the two sides would no
    // longer share the crossing points.
    if (r.SplitAtCrossings(p, accuracy)) {
      split = true;
      s.ModifyPolygon(it, p);
    }
  }
  if (split) {
    *this = r;
    o = s;
  }
  return split;
}

// Repairs

OptionalValue_T<PolygonCollection> PolygonCollection::MergeAdjacentEdges(const Unit& accuracy,
                                                                         const std::vector<Arc>* listed,
                                                                         int /*mode*/) const {
  return detail::EditEachElement(*this, [&](const Polygon& p) { return p.MergeAdjacentEdges(accuracy, listed); });
}

OptionalValue_T<PolygonCollection> PolygonCollection::SnapToPoints(const PointTree& tree, const Unit& accuracy) const {
  // When nothing touches the tree, the answer is a copy sharing the store, and no polygon is
  // edited.
  if (!TreeTouches(*this, tree, accuracy)) return OptionalValue_T<PolygonCollection>(false, *this);
  return detail::EditEachElement(*this, [&](const Polygon& p) { return p.SnapToPoints(tree, accuracy); });
}

OptionalValue_T<PolygonCollection> PolygonCollection::SplitAtPoints(const PointTree& tree, const Unit& accuracy) const {
  if (!TreeTouches(*this, tree, accuracy)) return OptionalValue_T<PolygonCollection>(false, *this);
  return detail::EditEachElement(*this, [&](const Polygon& p) { return p.SplitAtPoints(tree, accuracy); });
}

OptionalValue_T<PolygonCollection> PolygonCollection::SnapToPoints(const RangeAvlTree<Arc>& tree,
                                                                   const Unit& accuracy) const {
  if (!TreeTouches(*this, tree, accuracy)) return OptionalValue_T<PolygonCollection>(false, *this);
  return detail::EditEachElement(*this, [&](const Polygon& p) { return p.SnapToArcTree(tree, accuracy); });
}

OptionalValue_T<PolygonCollection> PolygonCollection::SplitAtPoints(const RangeAvlTree<Arc>& tree,
                                                                    const Unit& accuracy) const {
  if (!TreeTouches(*this, tree, accuracy)) return OptionalValue_T<PolygonCollection>(false, *this);
  return detail::EditEachElement(*this, [&](const Polygon& p) { return SplitAtArcEnds(p, tree, accuracy); });
}

OptionalValue_T<PolygonCollection> PolygonCollection::SnapAndSplitAtPoints(const RangeAvlTree<Arc>& tree,
                                                                           const Unit& accuracy) const {
  if (!TreeTouches(*this, tree, accuracy)) return OptionalValue_T<PolygonCollection>(false, *this);
  PolygonCollection out;
  bool changed = false;
  for (const Polygon& p : *this) {
    // Snapping comes before splitting because it can move the contour, and the arc ends must be
    // matched with the moved one. The split takes m_Value whether or not the snap succeeded.
    const OptionalValue_T<Polygon> snapped = p.SnapToArcTree(tree, accuracy);
    const OptionalValue_T<Polygon> split = SplitAtArcEnds(snapped.m_Value, tree, accuracy);
    changed = changed || snapped.m_Success || split.m_Success;
    // Unchanged polygons are appended too, so number and order stay the same. If none changed, out
    // is dropped in favour of a copy that shares the store.
    out.AddPolygon(split.m_Value);
  }
  if (!changed) return OptionalValue_T<PolygonCollection>(false, *this);
  return OptionalValue_T<PolygonCollection>(true, out);
}

OptionalValue_T<PolygonCollection> PolygonCollection::CleanUpEdges(const Unit& accuracy) const {
  PolygonCollection out;
  // Holds the final edges of the polygons already handled. The first polygon meets an empty tree
  // and is only cleaned; the third is fitted to the results of the first two, so the outcome
  // depends on the order of the polygons.
  RangeAvlTree<Arc> arcs;
  bool changed = false;
  for (const Polygon& p : *this) {
    const OptionalValue_T<Polygon> cleaned = p.CleanUpEdges(accuracy);
    const OptionalValue_T<Polygon> snapped = cleaned.m_Value.SnapToArcTree(arcs, accuracy);
    const OptionalValue_T<Polygon> split = SplitAtArcEnds(snapped.m_Value, arcs, accuracy);
    changed = changed || cleaned.m_Success || snapped.m_Success || split.m_Success;
    out.AddPolygon(split.m_Value);
    // Inserted only after the polygon's own snap and split, otherwise it would be fitted to its
    // own edges.
    for (const Arc& e : split.m_Value.GetEdges()) arcs.Insert(e);
  }
  if (!changed) return OptionalValue_T<PolygonCollection>(false, *this);
  return OptionalValue_T<PolygonCollection>(true, out);
}

OptionalValue_T<PolygonCollection> PolygonCollection::MergeConsecutiveArcs(const Unit& accuracy) const {
  return detail::EditEachElement(*this, [&](const Polygon& p) { return p.MergeConsecutiveArcs(accuracy); });
}

}  // namespace geom
