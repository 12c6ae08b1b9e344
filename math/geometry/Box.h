// Box: the axis-parallel rectangle of the geometry library, an x range and a
// y range (Range_T<double>). Every shape has a box, and every query starts with
// a box pre-test; the range trees and the R-tree keep boxes per node.
//
// Empty means either range is empty (the default box is empty). All bound
// comparisons are exact; tolerances enter only through accuracy and distance
// arguments. Touching boxes overlap:
//
//   Box a(0, 0, 2, 1), b(2, 0, 3, 1);
//   a.OverlapsWith(b);                  // true: they touch at x = 2
//   a.GetRelationTo(b, 0);              // k_Intersecting
//   Box g = a.GetExpanded(0.5);         // [-0.5, 2.5] x [-0.5, 1.5]
//   Box u = a.GetUnion(Point(5, 5));    // [0, 5] x [0, 5]
//
// Corners are numbered 1..4 counter-clockwise from the top right, sides 0..3
// counter-clockwise from the right side. k_BigBox stands for the whole plane.
//
// Stored form: one function item with xmin, ymin, xmax, ymax; an empty box is
// the same item with no arguments. Reading answers 0, 2 (missing) or -1.
#pragma once

#include <type_traits>
#include <vector>

#include "math/geometry/OptionalValue.h"
#include "math/geometry/Point.h"
#include "math/geometry/Segment.h"
#include "plinthutils/Range_T.h"

namespace geom {

class Line;
class Transformation;
class DistanceSegment;

// Relation of two objects.
enum IntersectionType { k_NoIntersection = 0, k_ThisInsideOther = 1, k_OtherInsideThis = 2, k_Intersecting = 3 };
// The relation seen from the other object (1 and 2 exchange).
IntersectionType InvertIntersectionType_G(IntersectionType t);

class Box {
public:
  // Empty.
  constexpr Box() = default;
  constexpr Box(const Range_T<double>& x, const Range_T<double>& y) : m_XRange(x), m_YRange(y) {}
  // Each coordinate pair ordered.
  constexpr Box(double x1, double y1, double x2, double y2) : m_XRange(x1, x2), m_YRange(y1, y2) {}
  // Width x height around the centre (a negative size still orders the range).
  Box(const Point& centre, const Unit& width, const Unit& height);
  // The square of that side around the centre.
  Box(const Point& centre, const Unit& side);
  explicit Box(const Segment& s) : m_XRange(s.GetXRange()), m_YRange(s.GetYRange()) {}
  // The quadrant region (Vector::GetQuadrant convention) at p, out to k_InfiniteUnit.
  Box(int quadrant, const Point& p);

  const Range_T<double>& GetXRange() const { return m_XRange; }
  const Range_T<double>& GetYRange() const { return m_YRange; }
  double GetMinX() const { return m_XRange.GetMin(); }
  double GetMaxX() const { return m_XRange.GetMax(); }
  double GetMinY() const { return m_YRange.GetMin(); }
  double GetMaxY() const { return m_YRange.GetMax(); }

  constexpr bool IsEmpty() const { return m_XRange.IsEmpty() || m_YRange.IsEmpty(); }
  double GetWidth() const;
  double GetHeight() const;
  double GetMaxDimension() const;
  Area GetArea() const;
  Point GetCenter() const;
  Point GetMinPoint() const;
  Point GetCorner(int i) const;
  Segment GetSide(int i) const;
  Segment GetDiagonal(int corner) const;
  std::vector<Point> GetCorners(int direction) const;
  std::vector<Segment> GetSides(int direction) const;
  // The largest of |xmin|, |xmax|, |ymin|, |ymax|, the width and the height.
  double GetMagnitude() const;
  // 0 when empty, else the Unit epsilon of GetMagnitude: the numeric tolerance
  // of every primitive is the epsilon of its box.
  Unit GetEpsilon() const;
  bool IsPoint(const Unit& accuracy, Point* centre = nullptr) const;
  // Width or height within the accuracy; hands out the diagonal of corner 1.
  bool IsSegment(const Unit& accuracy, Segment* diagonal = nullptr) const;
  // Uniform in the box, from base::GetRandomDouble_G.
  Point GetRandomPoint() const;

  friend bool operator==(const Box& a, const Box& b) { return a.m_XRange == b.m_XRange && a.m_YRange == b.m_YRange; }
  friend bool operator!=(const Box& a, const Box& b) { return !(a == b); }
  // By x range, then y range: the key order of box-keyed collections.
  friend bool operator<(const Box& a, const Box& b) {
    if (a.m_XRange < b.m_XRange) return true;
    if (b.m_XRange < a.m_XRange) return false;
    return a.m_YRange < b.m_YRange;
  }
  bool IsEqualTo(const Box& b, const Unit& accuracy) const;

  // Relations. Touching counts; an empty box meets nothing.
  bool OverlapsWith(const Box& b) const { return m_XRange.Overlaps(b.m_XRange) && m_YRange.Overlaps(b.m_YRange); }
  bool Contains(const Point& p) const { return m_XRange.Contains(p.m_X) && m_YRange.Contains(p.m_Y); }
  bool IntersectsWith(const Point& p, const Unit& accuracy) const;
  bool IntersectsWith(const Box& b, const Unit& accuracy) const;
  bool IntersectsWith(const Line& line, const Unit& accuracy) const;
  bool IntersectsWith(const Segment& s, const Unit& accuracy) const;
  IntersectionType GetRelationTo(const Box& b, const Unit& accuracy) const;
  // The single quadrant about p that holds the whole box; false when the box
  // holds p or straddles an axis through it.
  bool GetQuadrantFromPoint(const Point& p, int* quadrant) const;
  bool HasCornerOnPositiveSide(const Line& line) const;
  // The side (0..3) facing a point outside the box.
  int GetSideFacingPoint(const Point& p) const;

  // Combination.
  Box GetUnion(const Box& b) const { return Box(m_XRange.GetUnion(b.m_XRange), m_YRange.GetUnion(b.m_YRange)); }
  Box& Unite(const Box& b) { return *this = GetUnion(b); }
  Box GetUnion(const Point& p) const { return Box(m_XRange.GetUnion(p.m_X), m_YRange.GetUnion(p.m_Y)); }
  Box& Unite(const Point& p) { return *this = GetUnion(p); }
  Box operator&(const Box& b) const {
    return Box(m_XRange.GetIntersection(b.m_XRange), m_YRange.GetIntersection(b.m_YRange));
  }
  // Grown by d on every side; a shrink past zero width or height gives the empty box.
  Box GetExpanded(const Unit& d) const;
  Box& Expand(const Unit& d) { return *this = GetExpanded(d); }
  Box GetScaledAboutCenter(double factor) const;
  Box operator+(const Vector& v) const;
  Box operator-(const Vector& v) const { return *this + (-v); }
  // The box of the transformed corners; `still_box` tells whether the image is
  // itself an axis-parallel rectangle.
  Box GetTransformed(const Transformation& t, bool* still_box) const;
  Box GetTransformed(const Transformation& t) const { return GetTransformed(t, nullptr); }
  Box RoundTo(const Unit& c) const;
  Point GetNearestPoint(const Point& p) const;
  OptionalValue_T<Point> GetIntersection(const Point& p, const Unit& accuracy) const;

  // Clipping.
  OptionalValue_T<Segment> GetIntersection(const Segment& s, const Unit& accuracy) const;
  OptionalValue_T<Segment> GetIntersection(const Line& line, const Unit& accuracy) const;

  // Distances, bounded by the current best.
  Unit GetDistanceTo(const Point& p, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Segment& s, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Line& line, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Box& to, const Unit& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Point& p, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Segment& s, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Line& line, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Box& to, const DistanceSegment& cur_distance) const;

  bool WriteToBlock(io::CBlock& block, const AString& name) const;
  io::ReadError ReadFromBlock(const io::CBlock& block, const AString& name);

private:
  Range_T<double> m_XRange;
  Range_T<double> m_YRange;
};

// The whole plane.
inline constexpr Box k_BigBox{-k_InfiniteUnit.GetValue(), -k_InfiniteUnit.GetValue(), k_InfiniteUnit.GetValue(),
                              k_InfiniteUnit.GetValue()};

// A box, or the whole plane (state 1), or the third state 2 that only matters
// as an argument of Add.
class BoxOrPlane {
public:
  explicit BoxOrPlane(const Box& box) : m_Box(box), m_State(0) {}
  explicit BoxOrPlane(int state) : m_State(state) {}
  void SetWholePlane() { m_State = 1; m_Box = Box(); }
  bool IsWholePlane() const { return m_State == 1; }
  Box GetBox() const { return m_State == 1 ? k_BigBox : m_Box; }
  int GetState() const { return m_State; }
  // Grows by the other; answers whether this is now the whole plane.
  bool Add(const BoxOrPlane& other);

private:
  Box m_Box;
  int m_State = 0;
};

// Boxes of any shape: GetBox_G gives the quick box, GetBBox the exact one.
inline Box GetBox_G(const Point& p) { return p.GetBBox(); }
inline Box GetBox_G(const Box& b) { return b; }
Box GetBox_G(const std::vector<Point>& pts);
template <class T>
  requires requires(const T& t) { t.GetBBox(); }
Box GetBox_G(const T& t) {
  if constexpr (requires { t.GetBoundingBox(); }) return t.GetBoundingBox();
  else return t.GetBBox();
}

namespace detail {
template <class T>
Box ExactBox(const T& t) {
  if constexpr (std::is_same_v<T, Box>) return t;
  else if constexpr (requires { t.GetBBox(); }) return t.GetBBox();
  else return GetBox_G(t);
}
template <class T>
Box QuickBox(const T& t) {
  if constexpr (std::is_same_v<T, Box>) return t;
  else if constexpr (requires { t.GetBoundingBox(); }) return t.GetBoundingBox();
  else return GetBox_G(t);
}
void CheckExpansion(const Unit& expansion);
}  // namespace detail

// The exact box grown by a non-negative expansion (checks "expansion >= k_NullUnit").
template <class T>
Box GetExpandedBBox_T(const T& object, const Unit& expansion) {
  detail::CheckExpansion(expansion);
  Box b = detail::ExactBox(object);
  if (!b.IsEmpty()) b.Expand(expansion);
  return b;
}
// The quick box grown by a non-negative expansion.
template <class T>
Box GetExpandedBoundingBox_T(const T& object, const Unit& expansion) {
  detail::CheckExpansion(expansion);
  Box b = detail::QuickBox(object);
  if (!b.IsEmpty()) b.Expand(expansion);
  return b;
}
// The numeric noise of two objects compared with each other: the epsilon of
// the union of their boxes.
template <class A, class B>
Unit GetCombinedEpsilon_T(const A& a, const B& b) {
  return detail::ExactBox(a).GetUnion(detail::ExactBox(b)).GetEpsilon();
}

}  // namespace geom
