// Point (a position) and Vector (a displacement): the two-coordinate value
// types of the 2-D geometry library, plus the operations on lists of points
// that snapping, merging and joining use.
//
// Comparisons are exact; IsEqualTo takes an explicit accuracy and is a square
// test (|dx| and |dy| both within it). Distances come from squared distances
// through Area::GetSqrt, and distance queries take the best distance found so
// far as a bound that they return unchanged unless they find a shorter one:
//
//   Unit best = k_InfiniteUnit;
//   for (const Point& q : pts) best = p.GetDistanceTo(q, best);
//   Vector v = b - a;
//   Azimuth dir = v.GetAzimuth();          // exact for axis-parallel vectors
//   Vector n = v.GetNormalWithLength(2.0); // turned 90 degrees to the left
//
// Stored form: a block function named by the caller with x then y; reading
// answers 0, 2 (missing) or -1 (damaged), leaving the object alone unless 0.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "math/geometry/OptionalValue.h"
#include "math/geometry/Scalars.h"

template <class T>
class RangeAvlTree;

namespace geom {

class Box;
class Segment;
class Line;
class Transformation;
class DistanceSegment;
class Point;
struct Rotation;
struct Scaling;

// A displacement.
class Vector {
public:
  constexpr Vector() = default;
  constexpr Vector(double x, double y) : m_X(x), m_Y(y) {}
  constexpr Vector(Unit x, Unit y) : m_X(x.GetValue()), m_Y(y.GetValue()) {}
  // to - from.
  Vector(const Point& from, const Point& to);
  // end - start.
  explicit Vector(const Segment& s);
  // (cos * length, sin * length), exact along the axes.
  Vector(const Azimuth& az, const Unit& length);

  constexpr double GetX() const { return m_X; }
  constexpr double GetY() const { return m_Y; }
  Point ToPoint() const;

  friend constexpr bool operator==(const Vector& a, const Vector& b) { return a.m_X == b.m_X && a.m_Y == b.m_Y; }
  friend constexpr bool operator!=(const Vector& a, const Vector& b) { return !(a == b); }
  constexpr bool IsNull() const { return m_X == 0 && m_Y == 0; }
  constexpr bool operator!() const { return IsNull(); }

  friend constexpr Vector operator+(const Vector& a, const Vector& b) { return Vector(a.m_X + b.m_X, a.m_Y + b.m_Y); }
  friend constexpr Vector operator-(const Vector& a, const Vector& b) { return Vector(a.m_X - b.m_X, a.m_Y - b.m_Y); }
  constexpr Vector operator-() const { return Vector(-m_X, -m_Y); }
  friend constexpr Vector operator*(const Vector& a, double k) { return Vector(a.m_X * k, a.m_Y * k); }
  friend constexpr Vector operator*(double k, const Vector& a) { return Vector(k * a.m_X, k * a.m_Y); }
  // Checks "div"; halves exactly for 2, else multiplies by the reciprocal.
  friend Vector operator/(const Vector& a, double div);
  Vector& operator+=(const Vector& b) { m_X += b.m_X; m_Y += b.m_Y; return *this; }
  Vector& operator-=(const Vector& b) { m_X -= b.m_X; m_Y -= b.m_Y; return *this; }
  Vector& operator*=(double k) { m_X *= k; m_Y *= k; return *this; }
  // Scalar product.
  friend constexpr Area operator*(const Vector& a, const Vector& b) { return Area(a.m_X * b.m_X + a.m_Y * b.m_Y); }

  constexpr Area GetCrossProduct(const Vector& v) const { return Area(m_X * v.m_Y - m_Y * v.m_X); }
  constexpr Area GetScalarProductWith(const Vector& v) const { return Area(m_X * v.m_X + m_Y * v.m_Y); }
  constexpr Area GetScalarProduct(const Vector& v) const { return GetScalarProductWith(v); }
  constexpr Area GetLengthSquare() const { return Area(m_X * m_X + m_Y * m_Y); }
  // Exact for axis-parallel vectors.
  Unit GetLength() const;
  // Exact multiples of 90 degrees along the axes; checks "!IsNull()".
  Azimuth GetAzimuth() const;
  // The turn from this vector's direction to v's; checks "!IsNull() && !v.IsNull()".
  Angle GetAngleTo(const Vector& v, int direction) const;
  Vector GetRotatedCCW(const Angle& angle) const;
  Vector GetRotatedCW(const Angle& angle) const { return GetRotatedCCW(-angle); }
  void RotateCCW(const Angle& angle) { *this = GetRotatedCCW(angle); }
  void RotateCW(const Angle& angle) { *this = GetRotatedCW(angle); }
  constexpr Vector GetSwappedXY() const { return Vector(m_Y, m_X); }
  // The same direction with the given length (exact along the axes); checks
  // "*this != k_NullVector".
  Vector GetWithLength(const Unit& length) const;
  // Turned 90 degrees counter-clockwise, with the given length.
  Vector GetNormalWithLength(const Unit& length) const;

  // Quadrants 1..4 by exact signs; the null vector is in 1.
  int GetQuadrant() const;
  // 1..4, or -1 when a component is within the accuracy of 0.
  int GetStrictQuadrant(const Unit& accuracy) const;
  // Octants 1..8 counter-clockwise from +x, each including its clockwise edge.
  int GetOctant() const;

  // Parallel or antiparallel within an angle (>= 90 degrees: always).
  bool IsParallel(const Vector& v, const Angle& accuracy) const;
  // Parallel within a distance: the angle accuracy is accuracy/|this| + accuracy/|v|.
  bool IsParallel(const Vector& v, const Unit& accuracy) const;
  bool IsPerpendicular(const Vector& v, const Angle& accuracy) const { return IsParallel(Vector(-v.m_Y, v.m_X), accuracy); }
  bool IsPerpendicular(const Vector& v, const Unit& accuracy) const { return IsParallel(Vector(-v.m_Y, v.m_X), accuracy); }
  constexpr bool IsExactlyParallel(const Vector& v) const { return m_Y * v.m_X == v.m_Y * m_X; }
  constexpr bool IsAxisParallel() const { return m_X == 0 || m_Y == 0; }
  constexpr bool IsXDominant() const { return (m_X < 0 ? -m_X : m_X) > (m_Y < 0 ? -m_Y : m_Y); }
  // Scalar product strictly positive.
  bool PointsSameWayAs(const Vector& v) const { return GetScalarProductWith(v) > k_NullArea; }
  bool IsEqualTo(const Vector& v, const Unit& accuracy) const;
  Unit GetEpsilon() const;
  Vector RoundTo(const Unit& c) const;
  // y / x and x / y, 0 when the divisor is exactly 0.
  double GetDyByDx() const { return m_X == 0 ? 0.0 : m_Y / m_X; }
  double GetDxByDy() const { return m_Y == 0 ? 0.0 : m_X / m_Y; }
  // Direction cosines, exact along the axes; check "!IsNull()".
  double GetCos() const;
  double GetSin() const;
  // Bisector of a small angle between this and v (zero vector for angles more
  // than a radian from parallel), no longer than the shorter vector nor bound / turn.
  Vector GetBisector(const Vector& v, const Unit& bound) const;

  bool WriteToBlock(io::CBlock& block, const AString& name) const;
  io::ReadError ReadFromBlock(const io::CBlock& block, const AString& name);

  double m_X = 0.0;
  double m_Y = 0.0;
};

// A position.
class Point {
public:
  constexpr Point() = default;
  constexpr Point(double x, double y) : m_X(x), m_Y(y) {}
  constexpr Point(Unit x, Unit y) : m_X(x.GetValue()), m_Y(y.GetValue()) {}

  constexpr double GetX() const { return m_X; }
  constexpr double GetY() const { return m_Y; }

  friend constexpr bool operator==(const Point& a, const Point& b) { return a.m_X == b.m_X && a.m_Y == b.m_Y; }
  friend constexpr bool operator!=(const Point& a, const Point& b) { return !(a == b); }
  // x first, then y.
  friend constexpr bool operator<(const Point& a, const Point& b) {
    return a.m_X < b.m_X || (a.m_X == b.m_X && a.m_Y < b.m_Y);
  }
  friend constexpr Point operator+(const Point& p, const Vector& v) { return Point(p.m_X + v.m_X, p.m_Y + v.m_Y); }
  friend constexpr Point operator-(const Point& p, const Vector& v) { return Point(p.m_X - v.m_X, p.m_Y - v.m_Y); }
  friend constexpr Vector operator-(const Point& a, const Point& b) { return Vector(a.m_X - b.m_X, a.m_Y - b.m_Y); }
  Point& operator+=(const Vector& v) { m_X += v.m_X; m_Y += v.m_Y; return *this; }
  Point& operator-=(const Vector& v) { m_X -= v.m_X; m_Y -= v.m_Y; return *this; }
  constexpr Vector ToVector() const { return Vector(m_X, m_Y); }

  // The degenerate box [x, x] x [y, y].
  Box GetBBox() const;
  constexpr Area GetDistanceSquareTo(const Point& p) const {
    return Area((p.m_X - m_X) * (p.m_X - m_X) + (p.m_Y - m_Y) * (p.m_Y - m_Y));
  }
  // The distance when shorter than cur_distance, else cur_distance.
  Unit GetDistanceTo(const Point& p, const Unit& cur_distance) const;
  // The DistanceSegment from this point to p when it orders before cur_distance.
  DistanceSegment GetDistanceSegmentTo(const Point& p, const DistanceSegment& cur_distance) const;
  // |dx| <= accuracy and |dy| <= accuracy.
  bool IsEqualTo(const Point& p, const Unit& accuracy) const;
  // radius^2 >= squared distance to the centre.
  bool IsInsideCircle(const Point& centre, const Unit& radius) const;
  Unit GetEpsilon() const;
  Point RoundTo(const Unit& c) const;
  Point Interpolate(const Point& p, double t) const;
  Point GetScaled(const Point& centre, double factor) const;
  Point GetScaled(const Point& centre, double sx, double sy) const;
  Point GetScaled(const Scaling& s) const;
  // Rotated counter-clockwise about the centre; GetRotatedCW by minus the angle.
  Point GetRotated(const Point& centre, const Angle& angle) const;
  Point GetRotatedCW(const Point& centre, const Angle& angle) const;
  Point GetRotated(const Rotation& r) const;
  Point GetTransformed(const Transformation& t) const;
  Point GetMirrored(const Line& line) const;
  constexpr Point GetSwappedXY() const { return Point(m_Y, m_X); }
  int GetQuadrant() const { return ToVector().GetQuadrant(); }
  int GetStrictQuadrant(const Unit& accuracy) const { return ToVector().GetStrictQuadrant(accuracy); }
  int GetOctant() const { return ToVector().GetOctant(); }
  // The middle point when IsEqualTo within the accuracy.
  OptionalValue_T<Point> MergeWith(const Point& p, const Unit& accuracy) const;
  // Each coordinate carried linearly from the ranges of `from` to those of `to`.
  Point GetMapped(const Box& from, const Box& to) const;
  // Orders points by their azimuth about this centre (the centre first; equal
  // azimuths by operator<).
  bool AngularLess(const Point& a, const Point& b) const;

  // The list point nearest to the query within distance (bound included, widened
  // by its epsilon); ties go to the point whose segment orders first.
  static OptionalValue_T<Point> FindNearestInList(const Point& query, const std::vector<Point>& list,
                                                  const Unit& distance);
  // The same over a point tree and over the end points of a range tree of
  // arcs; defined with the range trees in math/geometry/PointSearch.h.
  static OptionalValue_T<Point> FindNearestInTree(const Point& query, const ::RangeAvlTree<Point>& tree,
                                                  const Unit& distance);
  template <class ArcT>
  static OptionalValue_T<Point> FindNearestOnArcTree(const Point& query, const ::RangeAvlTree<ArcT>& tree,
                                                     const Unit& distance);

  bool WriteToBlock(io::CBlock& block, const AString& name) const;
  io::ReadError ReadFromBlock(const io::CBlock& block, const AString& name);

  double m_X = 0.0;
  double m_Y = 0.0;
};

// A rotation about a centre by an angle (counter-clockwise for positive angles).
struct Rotation {
  Point m_Center;
  Angle m_Angle;
};
// A uniform scaling about a centre.
struct Scaling {
  Point m_Center;
  double m_Factor = 1.0;
};

inline constexpr Point k_Origin{0.0, 0.0};
inline constexpr Vector k_NullVector{0.0, 0.0};
inline constexpr Vector k_UnitVectorX{1.0, 0.0};
inline constexpr Vector k_UnitVectorY{0.0, 1.0};
inline constexpr Vector k_InfiniteVector{k_InfiniteUnit, k_InfiniteUnit};

inline Vector::Vector(const Point& from, const Point& to) : m_X(to.m_X - from.m_X), m_Y(to.m_Y - from.m_Y) {}
inline Point Vector::ToPoint() const { return Point(m_X, m_Y); }

// (k_NullVector + a + b) * 0.5, summed in that order; likewise for three
// (times 0.3333333333333333) and four (times 0.25) points.
Point GetMiddlePoint_G(const Point& a, const Point& b);
Point GetMiddlePoint_G(const Point& a, const Point& b, const Point& c);
Point GetMiddlePoint_G(const Point& a, const Point& b, const Point& c, const Point& d);

// Meeting points of the pairs within the accuracy (Euclidean, bound included).
std::vector<Point> GetCoincidentPoints_G(const std::vector<Point>& pts, const Unit& accuracy);
std::vector<Point> GetCoincidentPoints_G(const std::vector<Point>& pts1, const std::vector<Point>& pts2,
                                         const Unit& accuracy);
// Merges close points into their middles until nothing merges.
std::vector<Point> MergeCoincidentPoints_G(const std::vector<Point>& pts, const Unit& accuracy);
// Sorted by x, then y, exact duplicates removed, in place.
void SortUniquePoints_G(std::vector<Point>& points);
// Positions (in list1, in list2) of the first closest pair; failure when a list is empty.
OptionalValue_T<std::pair<size_t, size_t>> GetClosestPair_G(const std::vector<Point>& list1,
                                                            const std::vector<Point>& list2);
// The list read cyclically from position.
std::vector<Point> GetRotatedList_G(const std::vector<Point>& list, size_t position);
// One loop through a bridge between the closest points of the two loops.
std::vector<Point> JoinPointLoops_G(const std::vector<Point>& loop1, const std::vector<Point>& loop2);
std::vector<Point> JoinAllPointLoops_G(const std::vector<std::vector<Point>>& loops);

// Appends every element of `from` to `to`, in order.
template <class T>
void AppendTo_T(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}
// The same after reserving room for both.
template <class T>
void AppendToReserved_T(std::vector<T>& to, const std::vector<T>& from) {
  to.reserve(to.size() + from.size());
  to.insert(to.end(), from.begin(), from.end());
}

// Prints the title (when not empty) and " ( x, y)" through QuoDebug while the
// geometry dump switch is on.
void DumpPoint_G(const AString& title, const Point& p);

}  // namespace geom
