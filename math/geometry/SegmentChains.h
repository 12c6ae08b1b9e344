// Chains of segments, the straight counterpart of arc sequences: a chain is a
// vector of Segments in which each end equals the next start exactly; open
// (`open_closed` 0, k_Open) or closed (1, k_Closed: the last end is also the
// first start; any other value counts as open).
// Also the chord that cuts a corner off, straight offset chains with square
// caps, the outline of a thick polyline and the polygon of a tapered thick
// segment.
//
//   std::vector<Segment> s = ToSegmentVector_G({p0, p1, p2});   // p0-p1, p1-p2
//   OptionalValue_T<std::vector<Segment>> m = SimplifySegmentSequence_G(s, k_Open, 1e-9);
//   std::vector<Segment> outline = GetThickPolySegmentOutline_G(s, 2.0, 0.0, false);
//
// Shape conditions (a chain that is not one, "s1.GetEnd() == s2.GetStart()")
// are reported through the assertion service and the computation goes on with
// the values at hand. Failures are unsuccessful results carrying an empty
// vector for the splitting and simplifying functions.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "math/geometry/OptionalValue.h"
#include "math/geometry/Point.h"
#include "math/geometry/Segment.h"

namespace geom {

class Polygon;

// The segments between consecutive points: none for no points, one point
// segment for a single point.
std::vector<Segment> ToSegmentVector_G(const std::vector<Point>& points);
// The segments in reverse order, each one reversed.
std::vector<Segment> ReversePolySegmentSequence_G(const std::vector<Segment>& segments);

// Whether the segments form a chain of that kind (exact end equality); an
// empty vector is a chain of both kinds.
bool IsPolySegmentSequence_G(const std::vector<Segment>& segments, int open_closed);
// The segments whose ends differ, in order; `removed` tells whether any went.
std::vector<Segment> RemovePointSegments_G(const std::vector<Segment>& segments, bool* removed = nullptr);

// s1 followed by s2 (checks "s1.GetEnd() == s2.GetStart()") replaced by the
// segment from s1's start to s2's end, when the joint lies within the accuracy
// of it or either segment is no larger than the accuracy.
OptionalValue_T<Segment> MergeSegments_G(const Segment& s1, const Segment& s2, const Unit& accuracy);
// Consecutive segments merged while the run's total deviation stays within
// the accuracy; success when anything merged. Fewer than two segments: failure
// with an empty vector.
OptionalValue_T<std::vector<Segment>> SimplifySegmentSequence_G(const std::vector<Segment>& segments,
                                                                int open_closed, const Unit& accuracy);
// The end points of s1 and of s2, each list with the ends of their common
// piece added, sorted (x, then y) and freed of neighbours equal within the
// accuracy.
std::pair<std::vector<Point>, std::vector<Point>> GetSplitPoints_G(const Segment& s1, const Segment& s2,
                                                                   const Unit& accuracy);
// The chord that cuts the corner at b off the path a -> b -> c, of about the
// given length (`accuracy`) where the legs allow; mirror-image corners get
// mirror-image chords. Ends within the accuracy of b give Segment(a, c).
Segment GetCornerChord_G(const Point& a, const Point& b, const Point& c, const Unit& accuracy);

// The open chain moved sideways by `distance` (positive: to the right of
// travel), neighbouring pieces cut at their crossing or, where they miss,
// extended to it or bridged (always bridged when `bridge` is set). Point
// segments drop out; a distance of exactly 0 returns the chain.
std::vector<Segment> OffsetPolySegmentSequence_G(const std::vector<Segment>& segments, const Unit& distance,
                                                 bool bridge);
// The square cap behind the segment's start, from its left side to its right
// side: up to three segments (none of zero length for a zero extension or width).
std::vector<Segment> GetSegmentEndCap_G(const Segment& segment, const Unit& width, const Unit& extension);
// The closed counter-clockwise outline of the polyline of that width, ends
// extended by `extension`: across the start from left to right, along the
// right side, across the end, back along the left side.
std::vector<Segment> GetThickPolySegmentOutline_G(const std::vector<Segment>& segments, const Unit& width,
                                                  const Unit& extension, bool bridge);

// The polygon of a tapered thick segment: width w1 at the start, w2 at the
// end, each end flat or rounded (a half circle through the end pushed out by
// half its width); counter-clockwise for positive widths. A segment whose ends
// coincide (checks "!center_segment.IsPoint(0, NULL)") gives the disk of
// radius w1 / 2.
Polygon GetThickSegmentPolygon_G(const Segment& center_segment, const Unit& start_width, bool start_flat,
                                 const Unit& end_width, bool end_flat);

// Adjacent points removed when exactly equal, or equal within the accuracy
// (square test); the first of each run stays and the vector shrinks.
template <class PointVector>
void EraseAdjacentDuplicatePoints_T(PointVector& points) {
  points.erase(std::unique(points.begin(), points.end()), points.end());
}
template <class PointVector>
void EraseAdjacentEqualPoints_T(PointVector& points, const Unit& accuracy) {
  points.erase(std::unique(points.begin(), points.end(),
                           [&](const Point& a, const Point& b) { return a.IsEqualTo(b, accuracy); }),
               points.end());
}

}  // namespace geom
