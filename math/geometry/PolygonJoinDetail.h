// Steps of joining contours into one through cuts (internal), shared with the
// tests' reference join, which searches the nearest contour the slow way.
#pragma once

#include <span>
#include <vector>

#include "math/geometry/Arc.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/PolyArc.h"
#include "math/geometry/Polygon.h"

namespace geom::detail {

// A contour waiting to be joined, and its nearest pair so far.
struct JoinWaiting {
  std::vector<Arc> m_Edges;
  PolyArc m_Contour;
  DistanceSegment m_Best{k_InfiniteUnit};  // from the contour built so far to it
};

// The nearest pair from what a join added (a joined contour or a straight
// cut) to a waiting contour when shorter than the bound, else the bound.
DistanceSegment NearestPair(const PolyArc& added, const PolyArc& waiting, const DistanceSegment& bound);
DistanceSegment NearestPair(const Segment& cut, const PolyArc& waiting, const DistanceSegment& bound);
DistanceSegment NearestPair(const Arc& edge, const PolyArc& waiting, const DistanceSegment& bound);

// Improves the waiting contour's nearest pair against what a join added: a
// joined contour or a straight cut.
void Improve(JoinWaiting& w, const PolyArc& added);
void Improve(JoinWaiting& w, const Segment& cut);

// JoinVoids_G (reversed) or JoinPolygons_G, always the general way: every
// piece of the contour built so far keeps its nearest waiting contour in a
// queue. The one-contour way must make the same cut.
Polygon JoinQueued(const Polygon& contour, std::vector<Polygon>& others, bool reversed);

// Splits `e` at `p` into two arcs; false (reported) when that fails.
bool SplitAt(const Arc& e, const Point& p, Arc& first, Arc& second);

// The joined contour run from V round to V: reversed for a hole, in its own
// direction for a polygon. Empty (reported) when V is on no edge.
std::vector<Arc> RunFrom(std::span<const Arc> w, const Point& v, const Unit& eps, bool reversed, Point& v_at);
// The same into `run` (its storage reused); false (reported, `run`
// left empty) when V is on no edge.
bool RunFrom(std::span<const Arc> w, const Point& v, const Unit& eps, bool reversed, Point& v_at, std::vector<Arc>& run);

}  // namespace geom::detail
