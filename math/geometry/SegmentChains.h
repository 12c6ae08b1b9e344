// Chains of segments: the straight pieces that writers of straight edges use.
//
//   std::vector<Segment> s = ToSegmentVector_G({p0, p1, p2});   // p0-p1, p1-p2
#pragma once

#include <vector>

#include "math/geometry/Point.h"
#include "math/geometry/Segment.h"

namespace geom {

// The segments between consecutive points: none for no points, one point
// segment for a single point.
std::vector<Segment> ToSegmentVector_G(const std::vector<Point>& points);
// The segments in reverse order, each one reversed.
std::vector<Segment> ReversePolySegmentSequence_G(const std::vector<Segment>& segments);

}  // namespace geom
