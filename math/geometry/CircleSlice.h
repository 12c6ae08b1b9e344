// CircleSlice: the region between an arc and its chord, the part of the arc's
// disk on the arc's side of the chord (for an arc of more than a half circle
// the disk minus the cap beyond the chord). Always convex. Its signed area is
// what a curved edge adds to the area of a contour.
//
//   CircleSlice half(Arc(Segment(Point(1, 0), Point(-1, 0)), -1.0));   // upper half disk
//   half.GetArea();                                  // +pi/2 (counter-clockwise)
//   half.IntersectsWith(Point(0, 0.5), 0);           // true
//
// A slice of a full circle is the whole disk; a slice of a straight arc is
// empty (a degenerate region on the chord). Transforms map the arc.
#pragma once

#include <vector>

#include "math/geometry/Arc.h"
#include "math/geometry/Box.h"

namespace geom {

class Circle;
class Line;
class Transformation;

class CircleSlice {
public:
  CircleSlice() = default;
  explicit CircleSlice(const Arc& arc) : m_Arc(arc) {}

  const Arc& GetArc() const { return m_Arc; }
  bool IsSegment(const Unit& accuracy, Segment* out = nullptr) const { return m_Arc.IsSegment(accuracy, out); }
  const Segment& GetStartEndSegment() const { return m_Arc.GetStartEndSegment(); }
  // k_CCW 0, k_CW 1, 2 for a straight arc.
  int GetOrientation() const { return m_Arc.GetOrientation(); }
  Box GetBBox() const { return m_Arc.GetBBox(); }
  // The chord's box grown by |height|.
  Box GetBoundingBox() const { return m_Arc.GetBoundingBox(); }
  Unit GetEpsilon() const { return m_Arc.GetEpsilon(); }

  CircleSlice GetReversed() const { return CircleSlice(m_Arc.GetReversed()); }
  CircleSlice GetComplement() const { return CircleSlice(m_Arc.GetComplement()); }
  friend CircleSlice operator+(const CircleSlice& s, const Vector& v) { return CircleSlice(s.m_Arc + v); }
  friend CircleSlice operator-(const CircleSlice& s, const Vector& v) { return CircleSlice(s.m_Arc - v); }
  CircleSlice GetRotated(const Rotation& r) const { return CircleSlice(m_Arc.GetRotated(r)); }
  CircleSlice GetRotatedInverse(const Rotation& r) const { return CircleSlice(m_Arc.GetRotatedInverse(r)); }
  CircleSlice GetScaled(const Scaling& s) const { return CircleSlice(m_Arc.GetScaled(s)); }
  CircleSlice GetTransformed(const Transformation& t) const { return CircleSlice(m_Arc.GetTransformed(t)); }
  CircleSlice GetMirrored(const Line& line) const { return CircleSlice(m_Arc.GetMirrored(line)); }
  // Checks "c >= k_NullUnit".
  CircleSlice RoundTo(const Unit& c) const;

  // The disk of the arc's circle; checks "!IsSegment(0, NULL)".
  Circle GetCircle() const;
  bool IsCircle(Circle* out = nullptr) const;
  // Signed: positive for a counter-clockwise arc.
  Area GetArea() const;
  Area GetAbsArea() const { return GetArea().GetAbs(); }
  // The arc, then the chord back from its end to its start.
  std::vector<Arc> GetEdges() const;

  bool IntersectsWith(const Point& p, const Unit& accuracy) const;
  bool IntersectsWith(const Arc& b, const Unit& accuracy) const;
  // k_NoIntersection, k_OtherInsideThis or k_Intersecting.
  IntersectionType GetRelationTo(const Arc& b, const Unit& accuracy) const;
  Unit GetDistanceTo(const Point& p, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Arc& b, const Unit& cur_distance) const;
  // From the slice to the arc (zero at the arc's start when it lies inside);
  // the bound when nothing is shorter.
  DistanceSegment GetDistanceSegmentTo(const Arc& b, const DistanceSegment& cur_distance) const;
  // The part of the segment in the slice (a point where it only touches);
  // failure with the zero segment when it misses.
  OptionalValue_T<Segment> GetIntersectionWith(const Segment& s, const Unit& accuracy) const;
  // Not computed: reports "There is something to do here!" and answers nothing.
  std::vector<Arc> GetIntersectionsWith(const Arc& b, const Unit& accuracy) const;

  bool WriteToBlock(io::CBlock& block, const AString& name) const { return m_Arc.WriteToBlock(block, name); }
  io::ReadError ReadFromBlock(const io::CBlock& block, const AString& name) { return m_Arc.ReadFromBlock(block, name); }

  friend bool operator==(const CircleSlice& a, const CircleSlice& b) { return a.m_Arc == b.m_Arc; }
  friend bool operator!=(const CircleSlice& a, const CircleSlice& b) { return !(a == b); }

private:
  Arc m_Arc;
};

// Signed areas of closed contours of two and of three arcs.
Area GetArcContourArea_G(const Arc& a1, const Arc& a2);
Area GetArcContourArea_G(const Arc& a1, const Arc& a2, const Arc& a3);

}  // namespace geom
