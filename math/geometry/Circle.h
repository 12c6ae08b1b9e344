// Circle: the closed disk, every point at most the radius from the centre. It
// is the region counterpart of Circumference (same members; GetCircumference
// and Circumference::GetCircle convert), asked by the arc queries whether it
// holds points and how far away things are.
//
//   Circle d(Point(0, 0), Point(2, 0));          // centre (1, 0), radius 1
//   d.IsPointInside(Point(1, 1), 0);             // true: on the rim
//   OptionalValue_T<Segment> ch = d.IntersectWithLine(line, 0);
//   IntersectionType t = d.GetRelationTo(Box(0.5, -0.1, 1.5, 0.1), 0);  // k_OtherInsideThis
//
// Comparisons are exact; tolerances enter through accuracy arguments (a >= 0,
// bounds included) and distances through the current bound, which comes back
// unchanged unless something strictly shorter is found. Radius 0 is a point.
//
// Stored form: one function item of x, y, radius. Reading answers 0, or -1
// (missing, short, non-finite or a negative radius: nothing changes).
#pragma once

#include "math/geometry/Box.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/Line.h"
#include "math/geometry/OptionalValue.h"
#include "math/geometry/Point.h"
#include "math/geometry/Segment.h"

namespace geom {

class Circumference;
class Polygon;
class Transformation;

class Circle {
public:
  Circle() = default;
  // Checks "m_Radius >= k_Unit_0".
  Circle(const Point& center, const Unit& radius);
  // The disk on a diameter.
  explicit Circle(const Segment& diameter);
  Circle(const Point& a, const Point& b) : Circle(Segment(a, b)) {}

  const Point& GetCenter() const { return m_Center; }
  const Unit& GetRadius() const { return m_Radius; }
  Area GetArea() const { return m_Radius.GetSquare() * 3.141592653589793; }
  Circumference GetCircumference() const;
  Point GetPointAt(const Azimuth& z) const;
  Segment GetDiameterAt(const Azimuth& z) const;
  Line GetTangentAt(const Azimuth& z) const;
  Point GetRimPointTowards(const Point& p) const;
  Point GetRightPoint() const { return Point(m_Center.m_X + m_Radius.GetValue(), m_Center.m_Y); }
  Point GetTopPoint() const { return Point(m_Center.m_X, m_Center.m_Y + m_Radius.GetValue()); }
  Point GetLeftPoint() const { return Point(m_Center.m_X - m_Radius.GetValue(), m_Center.m_Y); }
  Point GetBottomPoint() const { return Point(m_Center.m_X, m_Center.m_Y - m_Radius.GetValue()); }
  // 0 left to right, 1 bottom to top, 2 right to left, 3 top to bottom.
  Segment GetAxisDiameter(int k) const;
  bool IsPoint(const Unit& accuracy, Point* center = nullptr) const;
  Range_T<double> GetXRange() const;
  Range_T<double> GetYRange() const;
  Box GetBBox() const { return Box(GetXRange(), GetYRange()); }
  Box GetBoundingBox() const { return GetBBox(); }
  Unit GetEpsilon() const { return GetBBox().GetEpsilon(); }
  bool IsEqualTo(const Circle& o, const Unit& accuracy) const;
  // False for a point strictly inside; else the box quadrant about p.
  bool GetQuadrantFromPoint(const Point& p, int* quadrant = nullptr) const;

  friend bool operator==(const Circle& a, const Circle& b) {
    return a.m_Center == b.m_Center && a.m_Radius == b.m_Radius;
  }
  friend bool operator!=(const Circle& a, const Circle& b) { return !(a == b); }

  // Transforms.
  Circle GetExpanded(const Unit& d) const { return Circle(m_Center, m_Radius + d); }
  friend Circle operator+(const Circle& c, const Vector& v) { return Circle(c.m_Center + v, c.m_Radius); }
  Circle GetRotated(const Rotation& r) const { return Circle(m_Center.GetRotated(r), m_Radius); }
  Circle GetTransformed(const Transformation& t) const;
  Circle GetMirrored(const Line& line) const { return Circle(m_Center.GetMirrored(line), m_Radius); }
  Circle GetScaled(const Scaling& s) const;
  // The disk scaled by x_scale along x and y_scale along y about o: equal
  // factors the scaled circle; unequal non-zero ones the counter-clockwise
  // ellipse within the tolerance (EllipticPolyArc.h); one zero factor the
  // there-and-back diameter along the other axis, both (or radius 0) the
  // centre's point. A zero factor checks "x_scale != 0.0 && y_scale != 0.0".
  Polygon GetScaledNonUniform(const Point& o, double x_scale, double y_scale, double tolerance) const;
  Circle RoundTo(const Unit& c) const;
  Circle GetInterpolated(const Circle& o, double t) const;
  Circle GetSwappedXY() const { return Circle(m_Center.GetSwappedXY(), m_Radius); }

  // Tests and relations.
  bool IsPointInside(const Point& p, const Unit& accuracy) const;
  bool IntersectsWith(const Circle& o, const Unit& accuracy) const;
  bool IntersectsWith(const Line& l, const Unit& accuracy) const;
  bool IntersectsWith(const Segment& s, const Unit& accuracy) const;
  bool IntersectsWith(const Box& b, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Point& p, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Circle& o, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Line& l, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Segment& s, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Box& b, const Unit& accuracy) const;

  // Intersections.
  OptionalValue_T<Point> GetIntersection(const Point& p, const Unit& accuracy) const;
  // The chord of the line, directed like the line.
  OptionalValue_T<Segment> IntersectWithLine(const Line& l, const Unit& accuracy) const;
  // The chord of the line through the segment's ends, directed like the
  // segment, found in the disk's own frame: a line's offset carries the
  // rounding of whole coordinates, which far from the origin dwarfs a small
  // disk's own digits.
  OptionalValue_T<Segment> IntersectWithLineOf(const Segment& s, const Unit& accuracy) const;
  // The part of the segment in the disk.
  OptionalValue_T<Segment> IntersectWithSegment(const Segment& s, const Unit& accuracy) const;
  // A point of both disks: for crossing rims the middle of the common chord.
  Point GetCommonPoint(const Circle& o) const;
  // The smallest disk holding both.
  Circle GetUnion(const Circle& o) const;

  // Distances, bounded by the current best.
  Unit GetDistanceTo(const Point& p, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Segment& s, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Box& b, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Circle& o, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Line& l, const Unit& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Point& p, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Segment& s, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Line& l, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Box& b, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Circle& o, const DistanceSegment& cur_distance) const;

  bool WriteToBlock(io::CBlock& block, const AString& name) const;
  io::ReadError ReadFromBlock(const io::CBlock& block, const AString& name);

private:
  Point m_Center;
  Unit m_Radius;
};

inline const Circle k_NullCircle{k_Origin, k_NullUnit};
inline const Circle k_InfiniteCircle{k_Origin, k_InfiniteUnit};

inline Box GetBox_G(const Circle& c) { return c.GetBBox(); }

}  // namespace geom
