// Circumference: the circle as a curve, the points at one distance from a
// centre. It supports every curved Arc, bounds the disk Circle (same two
// members, other meaning: a point near the centre of a large circle misses the
// Circumference but lies in the Circle), and is turned into points for export.
//
//   Circumference c(Point(0, 0), 1);
//   c.IntersectsWith(Point(0, 0.5), 0.5);     // true: within 0.5 of the line
//   auto x = c.GetIntersectionsWith(Circumference(Point(1, 0), 1), 0);
//   std::vector<Point> pts = c.DiscretizeByAngle(k_CCW, k_Azimuth_0, true, k_Degree_90);
//
// The radius is never negative (the constructor checks "radius >= k_NullUnit");
// radius 0 is a point. Tolerant tests take an accuracy a >= 0 and own the
// closed band of half-width a about the line. Distances follow the library's
// bound rule: the bound comes back unchanged unless something strictly shorter
// is found, and a DistanceSegment runs from this circle to the other object.
//
// Stored form: one function item of centre x, centre y, radius. Reading answers
// 0, or -1 (missing, short, non-finite or a negative radius: nothing changes).
#pragma once

#include <utility>
#include <vector>

#include "math/geometry/Box.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/Line.h"
#include "math/geometry/OptionalValue.h"
#include "math/geometry/Point.h"
#include "math/geometry/Segment.h"

namespace geom {

class Arc;
class Circle;
class Triangle;
class Transformation;

class Circumference {
public:
  // The point circle at the origin.
  Circumference() = default;
  // Checks "radius >= k_NullUnit".
  Circumference(const Point& center, const Unit& radius);
  // The circle on a diameter.
  explicit Circumference(const Segment& diameter);

  const Point& GetCenter() const { return m_Center; }
  const Unit& GetRadius() const { return m_Radius; }

  friend bool operator==(const Circumference& a, const Circumference& b) {
    return a.m_Radius == b.m_Radius && a.m_Center.m_X == b.m_Center.m_X && a.m_Center.m_Y == b.m_Center.m_Y;
  }
  friend bool operator!=(const Circumference& a, const Circumference& b) { return !(a == b); }
  // The two boxes equal within the accuracy.
  bool IsEqualTo(const Circumference& other, const Unit& accuracy) const;
  // Radius within the accuracy; hands out the centre.
  bool IsPoint(const Unit& accuracy, Point* center = nullptr) const;
  Circle GetCircle() const;

  Point GetPointAt(const Azimuth& az) const;
  // The zero azimuth for the centre itself.
  Azimuth GetAzimuthOf(const Point& p) const;
  Line GetTangentAt(const Azimuth& az) const;
  Segment GetDiameter(const Azimuth& az) const;
  // 0 left to right, 1 bottom to top, 2 right to left, 3 top to bottom.
  Segment GetDiameter(int direction_code) const;
  Point GetLeftPoint() const { return Point(m_Center.m_X - m_Radius.GetValue(), m_Center.m_Y); }
  Point GetRightPoint() const { return Point(m_Center.m_X + m_Radius.GetValue(), m_Center.m_Y); }
  Point GetTopPoint() const { return Point(m_Center.m_X, m_Center.m_Y + m_Radius.GetValue()); }
  Point GetBottomPoint() const { return Point(m_Center.m_X, m_Center.m_Y - m_Radius.GetValue()); }
  Unit GetLength() const { return m_Radius * 6.283185307179586; }
  Box GetBBox() const;
  Box GetBoundingBox() const { return GetBBox(); }
  Unit GetEpsilon() const { return GetBBox().GetEpsilon(); }
  // Negative inside, 0 on the line, positive outside.
  Unit GetSignedDistanceTo(const Point& p) const;
  // The centre itself gives the right point.
  Point GetNearestPointTo(const Point& p) const;
  // The middle of p and its nearest circle point, when p is on the line within the accuracy.
  OptionalValue_T<Point> GetProjectionOf(const Point& p, const Unit& accuracy) const;

  // Transforms.
  friend Circumference operator+(const Circumference& c, const Vector& v) {
    return Circumference(c.m_Center + v, c.m_Radius);
  }
  friend Circumference operator-(const Circumference& c, const Vector& v) {
    return Circumference(c.m_Center - v, c.m_Radius);
  }
  Circumference GetRotated(const Rotation& r) const;
  Circumference GetRotatedCW(const Rotation& r) const;
  Circumference GetTransformed(const Transformation& t) const;
  Circumference GetMirrored(const Line& line) const;
  Circumference GetScaled(const Point& center, double factor) const;
  Circumference RoundTo(const Unit& c) const;
  Circumference Interpolate(const Circumference& other, double t) const;
  // Side 1: the tangent circle outside (centre distance r + r2), else inside (r - r2).
  Circumference GetTangentCircle(const Azimuth& a, const Unit& radius, int side) const;

  // Tests and relations.
  bool IntersectsWith(const Point& p, const Unit& accuracy) const;
  bool IntersectsWith(const Line& l, const Unit& accuracy) const;
  bool IntersectsWith(const Segment& s, const Unit& accuracy) const;
  bool IntersectsWith(const Box& b, const Unit& accuracy) const;
  bool IntersectsWith(const Triangle& t, const Unit& accuracy) const;
  bool IntersectsWith(const Circumference& o, const Unit& accuracy) const;
  bool IntersectsWith(const Circle& disk, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Point& p, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Line& l, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Segment& s, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Circumference& o, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Box& b, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Circle& disk, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Triangle& t, const Unit& accuracy) const;

  // Crossings: a lone crossing comes first; the second is then a failure.
  std::pair<OptionalValue_T<Point>, OptionalValue_T<Point>> GetIntersectionsWith(const Line& l,
                                                                                 const Unit& accuracy) const;
  std::pair<OptionalValue_T<Point>, OptionalValue_T<Point>> GetIntersectionsWith(const Segment& s,
                                                                                 const Unit& accuracy) const;
  // Point arcs at the crossings, or one full-circle arc for equal circles.
  std::pair<OptionalValue_T<Arc>, OptionalValue_T<Arc>> GetIntersectionsWith(const Circumference& o,
                                                                             const Unit& accuracy) const;

  // Distances, bounded by the current best.
  Unit GetDistanceTo(const Point& p, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Segment& s, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Line& l, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Box& b, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Triangle& t, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Circumference& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Circle& disk, const Unit& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Point& p, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Segment& s, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Line& l, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Box& b, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Triangle& t, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Circumference& o, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Circle& disk, const DistanceSegment& cur_distance) const;

  // Points around the circle from the start azimuth, k_CW (1) clockwise and any
  // other direction counter-clockwise, in the fewest equal steps of at most
  // max_step; closing repeats the first point. Radius 0 gives the centre once.
  // A max_step that is not positive, or so small that the count would not fit
  // an int, is reported and gives the empty vector.
  std::vector<Point> DiscretizeByAngle(int direction, const Azimuth& start, bool closing,
                                       const Angle& max_step) const;
  // The same with the step whose chord lies within `error` of the circle; an
  // error of 2r or more gives one point, a non-positive one the empty vector.
  std::vector<Point> DiscretizeByError(int direction, const Azimuth& start, bool closing,
                                       const Unit& error) const;

  bool WriteToBlock(io::CBlock& block, const AString& name) const;
  io::ReadError ReadFromBlock(const io::CBlock& block, const AString& name);

private:
  Point m_Center;
  Unit m_Radius;
};

inline Box GetBox_G(const Circumference& c) { return c.GetBBox(); }

// The signed distances of the segment's ends; true when they have one sign.
bool CalcDistancesToSegEnds_F(const Circumference& c, const Segment& s, Unit& ds, Unit& de);
// The centre of a circle of the given radius tangent to the circle (outside it
// when circle_side is set) and to the line (on its right when line_side is set).
OptionalValue_T<Point> ComputeTangentCircle_G(const Circumference& c, bool circle_side, const Line& l,
                                              bool line_side, int choice, const Unit& radius);
// The centre of a circle of the given radius tangent to both circles (side 1:
// outside that circle); choice 1 the one right of the centre line, 0 left.
OptionalValue_T<Point> ComputeTangentCircle_G(const Circumference& c1, int side1, const Circumference& c2, int side2,
                                              const Unit& radius, int choice);

}  // namespace geom
