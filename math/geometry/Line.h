// Line: the oriented infinite straight line in normal form a*x + b*y + c = 0,
// with (a, b) a unit normal pointing to the left of the direction (b, -a). The
// value f(p) = a*px + b*py + c is the signed distance of p from the line,
// positive on its left.
//
//   Line l(Point(0, 0), Point(0, 5));   // exactly (-1, 0, 0), directed along +y
//   double f = l.GetValueAt(p);          // > 0 left of the line
//   Point foot = l.GetProjection(p);
//   OptionalValue_T<Segment> x = l.GetIntersectionWith(m, size, accuracy);
//
// The default line is the x axis directed along +x: (0, 1, 0). Comparison (==)
// is exact; IsEqualTo takes an accuracy on c. Exactly parallel lines meet at
// the far point (k_InfiniteUnit, k_InfiniteUnit).
//
// Stored form: a function item with a, b and c; reading answers 0, 2 (missing)
// or -1 (damaged, or a normal whose squared length is outside [0.999, 1.001]).
#pragma once

#include <vector>

#include "math/geometry/Box.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/OptionalValue.h"
#include "math/geometry/Point.h"
#include "math/geometry/Segment.h"

namespace geom {

class Transformation;

class Line {
public:
  // The x axis, directed along +x.
  constexpr Line() = default;
  // Through pa and pb, directed from pa to pb; exact for axis-parallel lines.
  Line(const Point& pa, const Point& pb);
  // Through the point along the azimuth (along = false: turned clockwise by 90 degrees).
  Line(const Point& point, const Azimuth& azimuth, bool along);
  // Mode 1: along the vector; any other mode: the vector turned clockwise by 90 degrees.
  Line(const Point& point, const Vector& vector, int mode);
  explicit Line(const Segment& s) : Line(s.GetStart(), s.GetEnd()) {}

  constexpr double GetA() const { return m_A; }
  constexpr double GetB() const { return m_B; }
  constexpr double GetC() const { return m_C; }

  friend constexpr bool operator==(const Line& l, const Line& m) {
    return l.m_A == m.m_A && l.m_B == m.m_B && l.m_C == m.m_C;
  }
  friend constexpr bool operator!=(const Line& l, const Line& m) { return !(l == m); }

  // Signed distance f(p), positive on the left.
  constexpr double GetValueAt(const Point& p) const { return m_A * p.m_X + m_B * p.m_Y + m_C; }
  constexpr Vector GetNormal() const { return Vector(m_A, m_B); }
  constexpr Vector GetDirection() const { return Vector(m_B, -m_A); }
  Azimuth GetNormalAzimuth() const;
  Azimuth GetDirectionAzimuth() const;
  bool PointsSameWayAs(const Line& other) const { return GetNormal().PointsSameWayAs(other.GetNormal()); }
  Line GetReversed() const { return Line(-m_A, -m_B, -m_C); }
  // The parallel whose points have f = d.
  Line GetShifted(double d) const { return Line(m_A, m_B, m_C - d); }
  // The same line in coordinates whose origin is p.
  Line GetRelativeTo(const Point& p) const { return Line(m_A, m_B, m_C + m_A * p.m_X + m_B * p.m_Y); }
  // The line through pa and pb, directed from pa to pb, in coordinates whose
  // origin is `origin`: through the moved ends, unless they come within the
  // rounding of that frame's scale (a segment far shorter than its distance
  // from `origin`), where they have lost its direction; then from pb - pa
  // itself and the offset of origin - pa.
  static Line ThroughRelativeTo(const Point& pa, const Point& pb, const Point& origin);
  // The foot of the perpendicular from the origin.
  Point GetBasePoint() const { return Point(-m_A * m_C, -m_B * m_C); }
  Point GetProjection(const Point& p) const;
  OptionalValue_T<Point> GetProjectionOf(const Point& p, const Unit& accuracy) const;
  Line GetPerpendicularAt(const Point& p) const { return Line(p, GetNormal(), 1); }
  Point GetMirroredPoint(const Point& p) const;
  Azimuth GetMirroredAzimuth(const Azimuth& az) const { return az.GetMirrored(GetDirectionAzimuth()); }
  // Check "m_A" / "m_B" (not 0).
  double GetXAtY(double y) const;
  double GetYAtX(double x) const;
  // Infinite in x for a horizontal line, in y for a vertical one, else k_BigBox.
  Box GetBBox() const;
  Unit GetEpsilon() const { return Unit(m_C).GetEpsilon(); }
  bool Contains(const Point& p, const Unit& accuracy) const;
  // Equal normals with c within the accuracy, or opposite ones with -c.
  bool IsEqualTo(const Line& other, const Unit& accuracy) const;
  // Equal over the square of half-side accuracy + size about the origin.
  bool IsEqualTo(const Line& other, const Unit& accuracy, const Unit& size) const;
  // f of both ends has the same exact sign; hands out both values.
  bool AreOnSameSide(const Segment& s, double* f0 = nullptr, double* f1 = nullptr) const;
  bool IntersectsWith(const Segment& s, const Unit& accuracy) const;
  bool IntersectsWith(const Line& other, const Unit& accuracy) const;
  Point GetIntersectionPoint(const Line& other) const;
  Point GetIntersectionPoint(const Segment& s) const;
  // Where two lines agree within the accuracy, over the square of side 2 * size.
  OptionalValue_T<Segment> GetIntersectionWith(const Line& other, const Unit& size, const Unit& accuracy) const;
  OptionalValue_T<Segment> GetIntersectionWith(const Segment& s, const Unit& accuracy) const;
  Unit GetDistanceTo(const Point& p, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Segment& s, const Unit& cur_distance) const;
  Unit GetDistanceTo(const Line& other, const Unit& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Point& p, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Segment& s, const DistanceSegment& cur_distance) const;
  DistanceSegment GetDistanceSegmentTo(const Line& other, const DistanceSegment& cur_distance) const;
  // The piece of the line well across the box, along the line's direction.
  Segment GetSegmentInBox(const Box& box) const;
  // The part of the segment on the side f >= 0 (empty, or one segment).
  std::vector<Segment> ClipSegment(const Segment& s) const;
  Line GetTransformed(const Transformation& t) const;
  Line GetRotated(const Rotation& r) const;
  Line GetScaled(const Scaling& s) const;
  Line GetMirrored(const Line& mirror) const;
  Line RoundTo(const Unit& c) const;

  bool WriteToBlock(io::CBlock& block, const AString& name) const;
  io::ReadError ReadFromBlock(const io::CBlock& block, const AString& name);

private:
  constexpr Line(double a, double b, double c) : m_A(a), m_B(b), m_C(c) {}

  double m_A = 0.0;
  double m_B = 1.0;
  double m_C = 0.0;
};

inline Box GetBox_G(const Line& l) { return l.GetBBox() & k_BigBox; }

// The centre of the circle of that radius tangent to both lines, on the left
// of each line (right flag false) or on its right.
Point GetFilletCenter_G(const Line& line1, bool right1, const Line& line2, bool right2, const Unit& radius);

}  // namespace geom
