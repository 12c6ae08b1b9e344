// Arc sets: vectors of arcs in no particular order, and the operations that
// prepare two such sets for a Boolean combination. Before two contours can be
// combined their edges must meet only at common end points: every crossing
// becomes a vertex of both sets, and end points or heights that differ only by
// rounding become identical.
//
//   std::vector<Arc> a = ..., b = ...;
//   bool changed = false;
//   SplitArcSetsMutually_G(a, b, accuracy, &changed);
//   // now an arc of a and an arc of b meet, if at all, at an end point that
//   // is exactly the same Point in both sets
//
// Also here: the parity test of a point against a closed set of arcs, the box
// of a set, the intersections of one arc with a set, and chaining an unordered
// set into an arc sequence.
//
// Every operation that compares pairs (SplitArcSetsMutually_G and what it
// calls, HasInnerCrossings_G, GetSelfIntersections_G, SplitArcsAtPoints_G)
// finds its candidate pairs by a sort and sweep over the boxes, so sets of
// 10^4 arcs cost about n log n plus the pairs that really lie close; results
// are the same as comparing every pair in order.
//
// Operations that may change a set return the new vector and set the optional
// `changed` flag when anything moved or was cut (they never clear it).
#pragma once

#include <utility>
#include <vector>

#include "containers/RangeAvlTree.h"
#include "math/geometry/Arc.h"
#include "math/geometry/Box.h"
#include "math/geometry/OptionalValue.h"
#include "math/geometry/Point.h"

namespace geom {

// The range tree of arcs: node boxes are the arcs' exact boxes.
using ArcTree = ::RangeAvlTree<Arc>;

// The common parts of two arcs a1 and a2 that lie on (nearly) the same circle,
// projected onto `circle`: none, one or (when together they cover more than
// the circle) two arcs, in a1's direction; a part shorter than the accuracy
// is the point arc at its middle.
std::pair<OptionalValue_T<Arc>, OptionalValue_T<Arc>> GetArcOverlap_G(const Arc& a1, const Arc& a2,
                                                                      const Circumference& circle,
                                                                      const Unit& accuracy);

// Whether some element of the container meets the object within the accuracy.
template <class Container, class Object>
bool IntersectStlAndObject_T(const Container& items, const Object& object, const Unit& accuracy) {
  for (const auto& item : items)
    if (item.IntersectsWith(object, accuracy)) return true;
  return false;
}

// The union of the arcs' exact boxes (the empty box for no arcs).
Box GetBox_G(const std::vector<Arc>& arcs);

// Whether p lies inside the closed contour of the arcs (p must not lie on it:
// checked "!IntersectStlAndObject_T (arcs, p, accuracy)"). Decided by the
// parity of crossings with random probe segments; when no probe decides, by
// the winding number from the arcs' quadrant counts around p.
bool IsPointInsideArcContour_G(const std::vector<Arc>& arcs, const Point& p, const Unit& accuracy);

// For each point, whether it may lie within the accuracy of one of the arcs:
// false only where no arc's exact box, grown by twice the accuracy and its
// rounding, comes near the point, so that every tolerant point-on-arc test
// of that point fails for certain.
std::vector<bool> GetPointsNearArcs_G(const std::vector<Point>& points, const std::vector<Arc>& arcs,
                                      const Unit& accuracy);
// The same given the arcs' exact boxes (GetArcBoxes_G).
std::vector<bool> GetPointsNearArcs_G(const std::vector<Point>& points, const std::vector<Box>& arc_boxes,
                                      const Unit& accuracy);
// The exact box (Arc::GetBBox) of each arc, in order.
std::vector<Box> GetArcBoxes_G(const std::vector<Arc>& arcs);

// Start and end of every arc (two per arc, in order), or with `unique` the
// sorted distinct ones.
std::vector<Point> GetArcEndPoints_G(const std::vector<Arc>& arcs, bool unique);
std::vector<Point> GetSortedArcEndPoints_G(const std::vector<Arc>& arcs);

// Snapping. Each returns a new set and sets `changed` when an arc changed.
// Ends moved onto the nearest point within the accuracy.
std::vector<Arc> SnapArcsToPoints_G(const std::vector<Arc>& arcs, const std::vector<Point>& points,
                                    const Unit& accuracy, bool* changed = nullptr);
// Each arc replaced by the arc of `others` over the same chord (or the reversed
// chord) whose height is nearest, when it differs by less than the accuracy.
std::vector<Arc> SnapArcsToArcs_G(const std::vector<Arc>& arcs, const std::vector<Arc>& others,
                                  const Unit& accuracy, bool* changed = nullptr);
// The same, each arc against the arcs placed before it.
std::vector<Arc> SnapArcsToEachOther_G(const std::vector<Arc>& arcs, const Unit& accuracy, bool* changed = nullptr);
// End points closer than the accuracy made equal (their middle), then heights
// of arcs over one chord made equal.
std::vector<Arc> NormalizeArcSet_G(const std::vector<Arc>& arcs, const Unit& accuracy, bool* changed = nullptr);
// a snapped to b's end points, then to b's arcs.
std::vector<Arc> SnapArcSetToArcSet_G(const std::vector<Arc>& a, const std::vector<Arc>& b, const Unit& accuracy,
                                      bool* changed = nullptr);
// End points of a and b closer than the accuracy made equal in both; then a
// snapped to b's arcs.
void SnapArcSetsMutually_G(std::vector<Arc>& a, std::vector<Arc>& b, const Unit& accuracy, bool* changed = nullptr);

// Crossings.
// Every intersection part of the arc with each arc of the set, in set order.
std::vector<Arc> GetIntersectionsWithSet_G(const Arc& arc, const std::vector<Arc>& arcs, const Unit& accuracy);
// Whether two arcs of the set meet other than at an exactly common end point.
bool HasInnerCrossings_G(const std::vector<Arc>& arcs, const Unit& accuracy);
// The intersection parts of every pair (i < j) in order; empty when the set
// has no inner crossing.
std::vector<Arc> GetSelfIntersections_G(const std::vector<Arc>& arcs, const Unit& accuracy);

// Splitting.
// Each arc near the points cut at those within the accuracy of it.
std::vector<Arc> SplitArcsAtPoints_G(const std::vector<Arc>& arcs, const std::vector<Point>& points,
                                     const Unit& accuracy, bool* changed = nullptr);
// The set cut at its own crossings.
std::vector<Arc> SplitArcSetAtCrossings_G(const std::vector<Arc>& arcs, const Unit& accuracy, bool* changed = nullptr);
// The contours of one operand (elements of a set, a hole and its outline)
// cut where they touch or cross each other other than at common ends: both
// arcs then end at exactly the same Point there, and a boundary made of
// their pieces passes that point as a vertex. Arcs that follow each other
// (one's end the other's start) are not compared, and with `groups` (one
// per arc) only arcs of the same group, a group of -1 with none; the arcs of
// a group other than 0 follow each other.
void SplitArcSetAtTouches_G(std::vector<Arc>& arcs, const Unit& accuracy, const std::vector<int>* groups = nullptr,
                            bool* changed = nullptr);
// Both sets cut at their mutual crossings, nearby end points and equal-chord
// heights made identical, point arcs removed. Afterwards an arc of a and an
// arc of b meet only at end points that are exactly equal.
void SplitArcSetsMutually_G(std::vector<Arc>& a, std::vector<Arc>& b, const Unit& accuracy, bool* changed = nullptr);
// The same given the exact boxes of a's and b's arcs (GetArcBoxes_G), which
// it uses up.
void SplitArcSetsMutually_G(std::vector<Arc>& a, std::vector<Arc>& b, std::vector<Box> boxes_a,
                            std::vector<Box> boxes_b, const Unit& accuracy, bool* changed = nullptr);
// The split points of each arc at the intersections of the two (its ends and
// the parts' starts, in order along it).
std::pair<std::vector<Point>, std::vector<Point>> GetMutualSplitPoints_G(const Arc& a1, const Arc& a2,
                                                                         const Unit& accuracy);

// The arcs linked end to end (reversing arcs as needed) into one open or
// closed arc sequence; failure when they do not form one.
OptionalValue_T<std::vector<Arc>> ChainArcs_G(const std::vector<Arc>& arcs, int open_closed, const Unit& accuracy);

}  // namespace geom
