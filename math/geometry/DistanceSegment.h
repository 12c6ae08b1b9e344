// DistanceSegment: the shortest connection found so far between two objects,
// a length and the segment that realises it (running from the object asked to
// the object given). Distance searches fold many objects into one of these:
//
//   DistanceSegment best(k_InfiniteUnit);   // the starting bound
//   for (const Segment& s : edges) best = s.GetDistanceSegmentTo(p, best);
//
// Ordering: by length, then (on exactly equal lengths) by the segment order.
#pragma once

#include "math/geometry/Segment.h"

namespace geom {

class DistanceSegment {
public:
  // Length 0 at the origin.
  DistanceSegment() = default;
  explicit DistanceSegment(const Segment& s) : m_Length(s.GetLength()), m_Segment(s) {}
  DistanceSegment(const Point& a, const Point& b) : DistanceSegment(Segment(a, b)) {}
  // Length 0 at the point.
  explicit DistanceSegment(const Point& p) : m_Length(k_NullUnit), m_Segment(p) {}
  // The starting bound of a search: that length, the segment (0, 0)-(0, length).
  explicit DistanceSegment(const Unit& length)
      : m_Length(length), m_Segment(k_Origin, Point(0.0, length.GetValue())) {}

  const Unit& GetLength() const { return m_Length; }
  const Segment& GetSegment() const { return m_Segment; }
  DistanceSegment GetReversed() const {
    DistanceSegment r(*this);
    r.m_Segment = m_Segment.GetReversed();
    return r;
  }

  friend bool operator==(const DistanceSegment& a, const DistanceSegment& b) {
    return a.m_Length == b.m_Length && a.m_Segment == b.m_Segment;
  }
  friend bool operator!=(const DistanceSegment& a, const DistanceSegment& b) { return !(a == b); }
  friend bool operator<(const DistanceSegment& a, const DistanceSegment& b) {
    if (a.m_Length < b.m_Length) return true;
    if (b.m_Length < a.m_Length) return false;
    return a.m_Length == b.m_Length && a.m_Segment < b.m_Segment;
  }
  friend bool operator>(const DistanceSegment& a, const DistanceSegment& b) { return b < a; }
  friend bool operator<=(const DistanceSegment& a, const DistanceSegment& b) { return !(b < a); }
  friend bool operator>=(const DistanceSegment& a, const DistanceSegment& b) { return !(a < b); }

private:
  Unit m_Length;
  Segment m_Segment;
};

}  // namespace geom
