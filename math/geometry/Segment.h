// Segment: the straight edge of the geometry library, two end points with a
// direction from the start to the end. A segment whose ends coincide is a
// point segment; it is legal everywhere and the common result of intersection
// queries that find a single point.
//
//   Segment s(Point(0, 0), Point(4, 0));
//   Unit len = s.GetLength();                          // exactly 4
//   bool on = s.IntersectsWith(Point(2, 1e-9), 1e-6);  // within the accuracy
//   OptionalValue_T<Segment> x = s.GetIntersectionWith(t, accuracy);
//   if (x.m_Success && x.m_Value.IsPoint(0)) ...       // a crossing point
//
// Equality (==) is exact on all four coordinates; operator< is lexicographic on
// start x, start y, end x, end y. Tolerant tests take an explicit accuracy and
// are square tests of Point::IsEqualTo unless marked Euclidean. Intersections
// answer with one segment whose ends lie within 0.8 times the accuracy of both
// inputs.
//
// Stored form: a function item named by the caller with x1, y1, x2, y2; reading
// answers 0, 2 (missing) or -1 (damaged) and changes nothing unless 0.
#pragma once

#include <utility>
#include <vector>

#include "math/geometry/OptionalValue.h"
#include "math/geometry/Point.h"
#include "plinthutils/Range_T.h"

namespace geom {

class Box;
class Line;
class Transformation;
class DistanceSegment;
class Arc;

class Segment {
public:
  constexpr Segment() = default;
  constexpr Segment(const Point& start, const Point& end) : m_Start(start), m_End(end) {}
  // The point segment at p.
  constexpr explicit Segment(const Point& p) : m_Start(p), m_End(p) {}
  // A diagonal of the box dx x dy: corner code 1 from (xmin, ymin) to (xmax,
  // ymax), 2 from (xmax, ymin) to (xmin, ymax), 3 from (xmax, ymax) to (xmin,
  // ymin), 4 from (xmin, ymax) to (xmax, ymin); other codes give the zero segment.
  Segment(const Range_T<double>& dx, const Range_T<double>& dy, int corner);

  constexpr const Point& GetStart() const { return m_Start; }
  constexpr const Point& GetEnd() const { return m_End; }
  constexpr Vector GetVector() const { return m_End - m_Start; }
  constexpr Segment GetReversed() const { return Segment(m_End, m_Start); }

  friend constexpr bool operator==(const Segment& a, const Segment& b) {
    return a.m_Start == b.m_Start && a.m_End == b.m_End;
  }
  friend constexpr bool operator!=(const Segment& a, const Segment& b) { return !(a == b); }
  friend bool operator<(const Segment& a, const Segment& b);

  // Start and end equal within the accuracy (square test); hands out the start.
  bool IsPoint(const Unit& accuracy, Point* point = nullptr) const;
  // Euclidean: p within the accuracy of the start or of the end.
  bool IsEndPoint(const Point& p, const Unit& accuracy) const;
  // Start with start and end with end within the accuracy.
  bool IsEqualTo(const Segment& s, const Unit& accuracy) const;

  constexpr Area GetLengthSquare() const { return m_Start.GetDistanceSquareTo(m_End); }
  // Exact for axis-parallel segments.
  Unit GetLength() const;
  // Bit-identical for a segment and its reverse.
  Point GetMidPoint() const;
  Box GetBBox() const;
  Box GetBoundingBox() const;
  Range_T<double> GetXRange() const { return Range_T<double>(m_Start.m_X, m_End.m_X); }
  Range_T<double> GetYRange() const { return Range_T<double>(m_Start.m_Y, m_End.m_Y); }
  Unit GetEpsilon() const;
  bool IsParallelTo(const Segment& s, const Unit& accuracy) const;
  bool IsParallelTo(const Segment& s, const Angle& accuracy) const;
  bool IsPerpendicularTo(const Segment& s, const Unit& accuracy) const;
  bool IsPerpendicularTo(const Segment& s, const Angle& accuracy) const;
  // Scalar product of the directions strictly positive.
  bool HasSameDirectionAs(const Segment& s) const;

  // Transforms.
  friend Segment operator+(const Segment& s, const Vector& v) { return Segment(s.m_Start + v, s.m_End + v); }
  friend Segment operator-(const Segment& s, const Vector& v) { return Segment(s.m_Start - v, s.m_End - v); }
  Segment& operator+=(const Vector& v) { m_Start += v; m_End += v; return *this; }
  Segment GetRotated(const Point& centre, const Angle& angle) const;
  Segment GetRotated(const Rotation& r) const { return GetRotated(r.m_Center, r.m_Angle); }
  void Rotate(const Point& centre, const Angle& angle) { *this = GetRotated(centre, angle); }
  Segment GetScaled(const Point& centre, double factor) const;
  Segment GetScaled(const Point& centre, double sx, double sy) const;
  Segment GetTransformed(const Transformation& t) const;
  // Both ends mirrored; the direction is not reversed.
  Segment GetMirrored(const Line& line) const;
  Segment GetSwappedXY() const { return Segment(m_Start.GetSwappedXY(), m_End.GetSwappedXY()); }
  // Checks "c >= 0".
  Segment RoundTo(const Unit& c) const;
  // (1 - t) * this + t * other, coordinate-wise.
  Segment Interpolate(const Segment& other, double t) const;

  // Lines and parameters.
  Line GetLine() const;
  Line GetBisector() const;
  // Parameter of the projection of p (0 for a point segment).
  double GetOffsetOf(const Point& p) const;
  // Exact at 0, 0.5 and 1.
  Point GetPointAt(double t) const;
  Segment GetSubSegment(double a, double b) const { return Segment(GetPointAt(a), GetPointAt(b)); }
  // Appends count points from the start (the end too when last_point_too).
  void DiscretizeByCount(int count, bool last_point_too, std::vector<Point>& points) const;

  // Point queries.
  bool IntersectsWith(const Point& p, const Unit& accuracy) const;
  bool ContainsProjectionOf(const Point& p, const Unit& accuracy) const;
  Area GetDistanceSquareTo(const Point& p) const;
  Point GetNearestPointTo(const Point& p) const;
  // A compromise point between p and the segment (not the foot of the perpendicular).
  OptionalValue_T<Point> GetProjectionOf(const Point& p, const Unit& accuracy) const;
  Unit GetDistanceTo(const Point& p, const Unit& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Point& p, const DistanceSegment& cur_distance) const;
  OptionalValue_T<Point> GetEndPointMatch(const Point& p, const Unit& accuracy) const;
  // Signed quarter turns of the segment seen from p (0, +-1, +-2).
  OptionalValue_T<int> GetQuadrantCrossings(const Point& p, const Unit& accuracy) const;
  // Whether some point of the tree lies on the segment within the accuracy;
  // only the tree's subtrees that meet the segment's box grown by the
  // accuracy are walked, and the walk stops at the first hit.
  bool IntersectsWithAny(const ::RangeAvlTree<Point>& tree, const Unit& accuracy) const;

  // Distances to segments (bounded by the current best).
  Unit GetDistanceTo(const Segment& s, const Unit& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Segment& s, const DistanceSegment& cur_distance) const;

  // Snapping the ends.
  Segment SnapToPoint(const Point& p, const Unit& accuracy, bool* changed = nullptr) const;
  Segment SnapToPoints(const std::vector<Point>& points, const Unit& accuracy, bool* changed = nullptr) const;
  // Each end moved to the nearest tree point within the accuracy, when there
  // is one. Success when at least one end found a point (even the point it
  // already was), with the new segment; else failure with this segment.
  OptionalValue_T<Segment> SnapToPoints(const ::RangeAvlTree<Point>& tree, const Unit& accuracy) const;
  // Each end moved to the arc end point nearest to it within the accuracy
  // (Point::FindNearestOnArcTree); success only when the segment changed,
  // else failure carrying the segment itself.
  OptionalValue_T<Segment> SnapToArcs(const ::RangeAvlTree<Arc>& arcs, const Unit& accuracy) const;

  // Segment against segment.
  bool IntersectsWith(const Segment& s, const Unit& accuracy) const;
  bool CrossesProperly(const Segment& s, const Unit& accuracy) const;
  // The crossing point of segments that meet exactly.
  Point GetIntersectionPointWith(const Segment& s) const;
  std::pair<OptionalValue_T<Point>, OptionalValue_T<Point>> GetCommonEndPoints(const Segment& s,
                                                                                const Unit& accuracy) const;
  // The common piece (a point segment for a single point); failure (the zero
  // segment) only when the segments do not meet within the accuracy.
  OptionalValue_T<Segment> GetIntersectionWith(const Segment& s, const Unit& accuracy) const;
  // The piece of two segments that meet without crossing properly, as their
  // ends and common line give it (GetIntersectionWith fits it onto both).
  Segment GetTouchingPiece(const Segment& s, const Unit& accuracy) const;
  Segment GetCollinearOverlap(const Segment& s, const Unit& accuracy) const;

  // Splitting at points (SegmentChains.cpp). The points that project onto the
  // segment (and, with an accuracy, lie on it within it) become vertices as
  // they are, in order along the segment; no cut gives the segment itself.
  std::vector<Segment> Split(const std::vector<Point>& points) const;
  std::vector<Segment> Split(const std::vector<Point>& points, const Unit& accuracy) const;
  // Cut at the tree points that lie on the segment within the accuracy, other
  // than its ends; failure with an empty vector when nothing cuts it.
  OptionalValue_T<std::vector<Segment>> SplitAtPoints(const ::RangeAvlTree<Point>& tree,
                                                      const Unit& accuracy) const;

  bool WriteToBlock(io::CBlock& block, const AString& name) const;
  io::ReadError ReadFromBlock(const io::CBlock& block, const AString& name);

private:
  Point m_Start;
  Point m_End;
};

// Sorts points along a segment by the scalar product with its direction.
struct SegmentPointOrder {
  explicit SegmentPointOrder(const Segment& s) : m_Start(s.GetStart()), m_Direction(s.GetVector()) {}
  bool operator()(const Point& a, const Point& b) const {
    return m_Direction.GetScalarProductWith(b - m_Start) > m_Direction.GetScalarProductWith(a - m_Start);
  }
  Point m_Start;
  Vector m_Direction;
};

}  // namespace geom
