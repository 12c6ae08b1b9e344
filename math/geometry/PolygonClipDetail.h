// Steps that the clips of polygons (PolygonClip.cpp) and of regions with
// holes (PolygonWithHolesScanLines.cpp) take alike. `inside(p)` is the
// shape's test of a point (on the boundary counts as inside). For those two
// sources only.
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "math/geometry/Arc.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/Box.h"
#include "math/geometry/Line.h"
#include "math/geometry/Segment.h"
#include "math/geometry/SegmentChains.h"

namespace geom::clip_detail {

// The ends of the shape that lie inside, followed by the given cut points;
// none at all when neither an end nor a cut point is given.
template <class Inside, class Shape>
std::vector<Point> CutPoints(const Inside& inside, const Shape& shape, const std::vector<Point>& points) {
  std::vector<Point> p;
  if (inside(shape.GetStart())) p.push_back(shape.GetStart());
  if (shape.GetEnd() != shape.GetStart() && inside(shape.GetEnd())) p.push_back(shape.GetEnd());
  if (p.empty() && points.empty()) return p;
  p.insert(p.end(), points.begin(), points.end());
  return p;
}

// Walks the sorted cut points: the pieces whose midpoint is inside, and
// zero-length pieces at cut points that start no inside piece and end none.
// `piece` builds the piece between two points, `point` the zero-length one.
template <class T, class Inside, class PieceF, class PointF>
std::vector<T> WalkCuts(const Inside& inside, const std::vector<Point>& p, PieceF piece, PointF point) {
  std::vector<T> out;
  bool added = false;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    const T part = piece(p[i], p[i + 1]);
    if (inside(part.GetMidPoint())) {
      out.push_back(part);
      added = true;
      continue;
    }
    if (!added) out.push_back(point(p[i]));
    added = false;
  }
  if (!added && !p.empty()) out.push_back(point(p.back()));
  return out;
}

// The pieces of segment s inside the shape, cut at `points` (and at its ends
// where they lie inside), in the segment's direction.
template <class Inside>
std::vector<Segment> ClipSegmentAtCuts(const Inside& inside, const Segment& s, const std::vector<Point>& points,
                                       const Unit& accuracy) {
  std::vector<Point> p = CutPoints(inside, s, points);
  if (p.empty()) return {};
  std::stable_sort(p.begin(), p.end(), SegmentPointOrder(s));
  EraseAdjacentEqualPoints_T(p, accuracy);
  return WalkCuts<Segment>(
      inside, p, [](const Point& a, const Point& b) { return Segment(a, b); },
      [](const Point& a) { return Segment(a, a); });
}

// A clipped piece's start as a cut point, and its end unless it is the start
// within the accuracy.
inline void AppendCutEnds(const Segment& piece, const Unit& accuracy, std::vector<Point>& cuts) {
  cuts.push_back(piece.GetStart());
  if (!piece.GetEnd().IsEqualTo(piece.GetStart(), accuracy)) cuts.push_back(piece.GetEnd());
}

// The clip of a line: the clip of its stretch across the shape's box grown by
// the accuracy.
template <class Shape>
std::vector<Segment> ClipLineInBox(const Shape& shape, const Line& line, const Unit& accuracy) {
  if (shape.empty()) return {};
  const Box box = shape.GetBBox().GetExpanded(accuracy);
  if (!box.IntersectsWith(line, k_NullUnit)) return {};
  return shape.ClipSegment(line.GetSegmentInBox(box), accuracy);
}

// The clip of an arc where it needs no cut points of its own: nothing when
// the arc's boxes (grown by the accuracy) miss the shape's box, the clip of
// its chord when it is straight within the accuracy; none otherwise.
template <class Shape>
std::optional<std::vector<Arc>> ClipArcWithoutCuts(const Shape& shape, const Arc& a, const Unit& accuracy) {
  if (shape.empty()) return std::vector<Arc>();
  const Box box = shape.GetBBox();
  if (!box.OverlapsWith(GetExpandedBoundingBox_T(a, accuracy)) || !box.OverlapsWith(GetExpandedBBox_T(a, accuracy)))
    return std::vector<Arc>();
  Segment chord;
  if (a.IsSegment(accuracy, &chord)) return ToArcSequence_G(shape.ClipSegment(chord, accuracy));
  return std::nullopt;
}

}  // namespace geom::clip_detail
