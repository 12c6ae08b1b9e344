// Transformation: a similarity of the plane, an optional mirroring, a rotation,
// a positive uniform scaling and a translation. It is held both as its 2 x 2
// matrix (for applying it) and as its parameters (for identity tests,
// inversion, composition, directions and storage); the matrix is always
// derived from the parameters, with exact cosines and sines at multiples of
// 90 degrees.
//
//   Transformation r(k_Degree_90, Point(1, 1));  // rotation about (1, 1)
//   Point q = r.TransformPoint(Point(2, 1));      // exactly (1, 2)
//   Transformation s(2.0, k_Origin);              // scaling by 2
//   Transformation rs = r.GetAppended(s);         // r first, then s
//   Transformation back = rs.GetInverse();
//
// The identity takes a no-arithmetic path, so it maps its inputs bit for bit.
//
// Stored forms (offered to users; the library does not store transformations
// itself): a block of "scale", "mirror" and "angle" (degrees) for the linear
// part, and named values "s", "m", "a" (and "tx", "ty" for a whole map) inside
// a function item. A scale that is not a positive finite number, or a
// non-finite angle or translation, is a damaged entry.
#pragma once

#include "math/geometry/Point.h"
#include "math/geometry/Scalars.h"

namespace geom {

class Line;

class Transformation {
public:
  // The identity.
  constexpr Transformation() = default;
  // Scaling about a centre; checks "m_Scaling > 0.0".
  Transformation(double factor, const Point& centre);
  explicit Transformation(const Scaling& s) : Transformation(s.m_Factor, s.m_Center) {}
  // Translation.
  explicit Transformation(const Vector& translation) : m_Translation(translation) {}
  // Rotation about a centre by the angle (not reduced).
  Transformation(const Angle& angle, const Point& centre);
  explicit Transformation(const Rotation& r) : Transformation(r.m_Angle, r.m_Center) {}
  // Mirroring across a line.
  explicit Transformation(const Line& line);
  // The linear rotation by an azimuth.
  static Transformation LinearRotation(const Azimuth& azimuth);
  // The linear reflection across the line through the origin in the axis direction.
  static Transformation LinearMirroring(const Azimuth& axis);

  // The rotation about the origin by a multiple of 90 degrees, from its exact
  // cosine and sine: the same map as Transformation(angle, k_Origin), built at
  // compile time for the constants below.
  static constexpr Transformation QuarterTurn(double c, double s, double radians) {
    Transformation t;
    t.m_Rotation = radians;
    t.m_A11 = c * 1.0;
    t.m_A12 = -s * 1.0;
    t.m_A21 = s * 1.0;
    t.m_A22 = c * 1.0;
    return t;
  }

  Vector TransformVector(const Vector& v) const;
  Point TransformPoint(const Point& p) const { return (TransformVector(p.ToVector()) + m_Translation).ToPoint(); }
  Azimuth TransformAzimuth(const Azimuth& az) const;
  double GetScaling() const { return m_Scaling; }
  bool IsMirroring() const { return m_IsMirroring; }
  const Vector& GetTranslation() const { return m_Translation; }
  // The rotation (radians, not always reduced); checks "!m_IsMirroring".
  double GetRotation() const;
  // The mirror axis (rotation / 2); checks "m_IsMirroring".
  Azimuth GetMirrorAxis() const;
  bool IsIdentity() const { return IsLinearIdentity() && m_Translation.m_X == 0 && m_Translation.m_Y == 0; }
  bool IsLinearIdentity() const { return m_Scaling == 1 && !m_IsMirroring && m_Rotation == 0; }
  Transformation GetInverse() const;
  // This map first, then next.
  Transformation GetAppended(const Transformation& next) const;
  Transformation& Append(const Transformation& next) { return *this = GetAppended(next); }
  Transformation operator+(const Vector& v) const {
    Transformation t(*this);
    t.m_Translation += v;
    return t;
  }
  Transformation& operator+=(const Vector& v) { m_Translation += v; return *this; }
  // Column order: (a11, a21, 0), (a12, a22, 0), (tx, ty, 1).
  void GetMatrix3x3(double m[9]) const;
  double GetA11() const { return m_A11; }
  double GetA12() const { return m_A12; }
  double GetA21() const { return m_A21; }
  double GetA22() const { return m_A22; }

  // Block form of the linear part: "scale", "mirror", "angle".
  bool WriteToBlock(io::CBlock& block) const;
  io::ReadError ReadFromBlock(const io::CBlock& block);
  // Function form: "s", "m", "a" and, for the whole map, "tx", "ty".
  bool WriteLinearToFunc(io::CBlock_func& func) const;
  bool WriteToFunc(io::CBlock_func& func) const;
  io::ReadError ReadLinearFromFunc(const io::CBlock_func& func);
  io::ReadError ReadFromFunc(const io::CBlock_func& func);

  friend bool operator==(const Transformation& a, const Transformation& b) {
    return a.m_A11 == b.m_A11 && a.m_A12 == b.m_A12 && a.m_A21 == b.m_A21 && a.m_A22 == b.m_A22 &&
           a.m_Scaling == b.m_Scaling && a.m_Rotation == b.m_Rotation && a.m_IsMirroring == b.m_IsMirroring &&
           a.m_Translation == b.m_Translation;
  }

private:
  // Recomputes the matrix from scaling, rotation and mirroring.
  void UpdateMatrix();
  // The linear part of another map.
  void CopyLinear(const Transformation& t);

  double m_A11 = 1.0;
  double m_A12 = 0.0;
  double m_A21 = 0.0;
  double m_A22 = 1.0;
  double m_Scaling = 1.0;
  double m_Rotation = 0.0;
  bool m_IsMirroring = false;
  Vector m_Translation;
};

// Stored forms of the rotation and scaling records: a function item of three
// numbers (centre x, centre y, angle in degrees or factor). Reading answers
// 0, 2 (missing) or -1 (damaged; for a scaling also a factor that is not a
// positive finite number).
bool WriteRotationToBlock_G(io::CBlock& block, const AString& name, const Rotation& r);
io::ReadError ReadRotationFromBlock_G(const io::CBlock& block, const AString& name, Rotation& r);
bool WriteScalingToBlock_G(io::CBlock& block, const AString& name, const Scaling& s);
io::ReadError ReadScalingFromBlock_G(const io::CBlock& block, const AString& name, Scaling& s);

inline constexpr Transformation k_Identity{};
inline constexpr Transformation k_Rotation_90 = Transformation::QuarterTurn(0.0, 1.0, 1.5707963267948966);
inline constexpr Transformation k_Rotation_270 = Transformation::QuarterTurn(0.0, -1.0, -1.5707963267948966);
inline constexpr Transformation k_Rotation_180 = Transformation::QuarterTurn(-1.0, 0.0, 3.141592653589793);

}  // namespace geom
