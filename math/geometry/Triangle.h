// Triangle: the region bounded by three points, and the orientation and area
// formulas that every other type uses.
//
//   int o = GetOrientation_G(p, q, r);     // k_CCW, k_CW, or 2 when collinear
//   Angle t = GetAngleFromSides_G(a, b, c); // the angle opposite side a
//   Triangle tri(Point(0, 0), Point(2, 0), Point(0, 2));
//   tri.GetRelationTo(Point(0.5, 0.5), 0);  // k_OtherInsideThis
//
// No invariant: the vertices may be collinear or equal and either turning
// direction is allowed. Edges are numbered 1 (a to b), 2 (b to c), 3 (c to a).
//
// Stored form: a function item of a.x, a.y, b.x, b.y, c.x, c.y; reading answers
// 0, 2 (missing) or -1 (damaged) and changes nothing unless 0.
#pragma once

#include <vector>

#include "math/geometry/Box.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/Line.h"
#include "math/geometry/OptionalValue.h"
#include "math/geometry/Point.h"
#include "math/geometry/Segment.h"

namespace geom {

class Circle;

// The turn p -> q -> r by the exact sign of (q - p) x (r - p): k_CCW, k_CW, or
// 2 for three collinear points.
int GetOrientation_G(const Point& p, const Point& q, const Point& r);
inline bool IsCollinear_G(const Point& p, const Point& q, const Point& r) { return GetOrientation_G(p, q, r) == 2; }
inline bool IsCCW_G(const Point& p, const Point& q, const Point& r) { return GetOrientation_G(p, q, r) == k_CCW; }
// The opposite turn (2 stays 2).
int GetOppositeOrientation_G(int orientation);
// The angle opposite side a in a triangle of sides a, b, c (law of cosines,
// clamped to [0, 180] degrees; 0 when a side is 0).
Angle GetAngleFromSides_G(const Unit& a, const Unit& b, const Unit& c);
// The point at distance d from s's start toward the apex of the isosceles
// triangle over s with legs p, on the k_CCW or k_CW side.
Point GetPointTowardApex_G(const Segment& s, const Unit& d, const Unit& p, int ccw);

class Triangle {
public:
  Triangle() = default;
  Triangle(const Point& a, const Point& b, const Point& c) : m_A(a), m_B(b), m_C(c) {}

  const Point& GetFirstVertex() const { return m_A; }
  const Point& GetVertex(int i) const { return i == 0 ? m_A : (i == 1 ? m_B : m_C); }
  // Edge 1, 2 or 3; any other index gives the zero segment.
  Segment GetEdge(int index) const;
  std::vector<Segment> GetEdges() const { return {GetEdge(1), GetEdge(2), GetEdge(3)}; }
  // The line through an edge, reversed for a clockwise triangle when orient is set.
  Line GetEdgeLine(int index, bool orient) const;
  // Positive for counter-clockwise vertices.
  Area GetSignedArea() const;
  Area GetArea() const { return GetSignedArea().GetAbs(); }
  int GetOrientation() const { return GetOrientation_G(m_A, m_B, m_C); }
  Point GetCentroid() const;
  bool IsPoint(const Unit& accuracy, Point* point = nullptr) const;
  // Height over the longest edge within the accuracy; hands out that edge.
  bool IsSegment(const Unit& accuracy, Segment* edge = nullptr) const;
  Box GetBBox() const;
  Box GetBoundingBox() const { return GetBBox(); }
  Unit GetEpsilon() const { return GetBBox().GetEpsilon(); }
  Triangle RoundTo(const Unit& c) const { return Triangle(m_A.RoundTo(c), m_B.RoundTo(c), m_C.RoundTo(c)); }
  // The circle through the three vertices; a flat triangle gives the circle on
  // its longest edge.
  Circle GetCircumCircle() const;

  bool IntersectsWith(const Point& p, const Unit& accuracy) const;
  bool IntersectsWith(const Line& l, const Unit& accuracy) const;
  bool IntersectsWith(const Segment& s, const Unit& accuracy) const;
  bool IntersectsWith(const Box& b, const Unit& accuracy) const;
  bool IntersectsWith(const Triangle& t, const Unit& accuracy) const;
  bool IntersectsWith(const Circle& o, const Unit& accuracy) const;
  OptionalValue_T<Point> GetProjectionOf(const Point& p, const Unit& accuracy) const;
  // The piece of the line inside the triangle.
  OptionalValue_T<Segment> GetIntersectionWith(const Line& l, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Point& p, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Line& l, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Segment& s, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Box& b, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Triangle& t, const Unit& accuracy) const;
  // A disk holding every vertex gives k_ThisInsideOther.
  IntersectionType GetRelationTo(const Circle& o, const Unit& accuracy) const;
  Unit GetDistanceTo(const Point& p, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Line& l, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Segment& s, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Box& b, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Triangle& t, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Circle& o, const Unit& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Point& p, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Line& l, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Segment& s, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Box& b, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Triangle& t, const DistanceSegment& cur_distance) const;

  bool WriteToBlock(io::CBlock& block, const AString& name) const;
  io::ReadError ReadFromBlock(const io::CBlock& block, const AString& name);

  friend bool operator==(const Triangle& x, const Triangle& y) {
    return x.m_A == y.m_A && x.m_B == y.m_B && x.m_C == y.m_C;
  }

private:
  Point m_A;
  Point m_B;
  Point m_C;
};

}  // namespace geom
