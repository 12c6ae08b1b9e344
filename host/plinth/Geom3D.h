// 3-D value types of the host: points, vectors, unit vectors, axis-aligned
// boxes, rigid transforms and planes, in the model's length unit.
//
//   CPos3D_T<double> p(1, 2, 3);
//   CTransf3D t = CTransf3D::Rotation(2, M_PI / 2) * CTransf3D::Translation({1, 0, 0});
//   CPos3D_T<double> q = t.Transform(p);       // translate first, then rotate
//   CBox3D a(p, q);
//   if (a.Relation(b, 1e-6) != CBox3D::k_Separate) { ... }
//
// Comparisons with `==` are exact; the tolerant forms (`IsEqual`, `Relation`,
// `IsOnPlane`) take their tolerance as an argument, in model length units.
#pragma once

#include <cmath>
#include <iosfwd>

template <class T>
class CVec3D_T;

// A point.
template <class T>
class CPos3D_T {
public:
  T x{}, y{}, z{};

  constexpr CPos3D_T() = default;
  constexpr CPos3D_T(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

  T operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  T& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  CPos3D_T operator+(const CVec3D_T<T>& v) const { return {x + v.x, y + v.y, z + v.z}; }
  CPos3D_T operator-(const CVec3D_T<T>& v) const { return {x - v.x, y - v.y, z - v.z}; }
  CPos3D_T& operator+=(const CVec3D_T<T>& v) { x += v.x; y += v.y; z += v.z; return *this; }
  CVec3D_T<T> operator-(const CPos3D_T& o) const { return {x - o.x, y - o.y, z - o.z}; }
  // Point arithmetic for mid-points and weighted averages.
  CPos3D_T operator*(T s) const { return {x * s, y * s, z * s}; }
  CPos3D_T AddCoords(const CPos3D_T& o) const { return {x + o.x, y + o.y, z + o.z}; }

  T Distance(const CPos3D_T& o) const { return std::sqrt(Distance2(o)); }
  T Distance2(const CPos3D_T& o) const {
    const T dx = x - o.x, dy = y - o.y, dz = z - o.z;
    return dx * dx + dy * dy + dz * dz;
  }
  // Tolerant comparison: every coordinate within `tol`.
  bool IsEqual(const CPos3D_T& o, T tol) const {
    return std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol && std::fabs(z - o.z) <= tol;
  }
  friend bool operator==(const CPos3D_T& a, const CPos3D_T& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

// A free vector.
template <class T>
class CVec3D_T {
public:
  T x{}, y{}, z{};

  constexpr CVec3D_T() = default;
  constexpr CVec3D_T(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

  T operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  T& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  CVec3D_T operator+(const CVec3D_T& o) const { return {x + o.x, y + o.y, z + o.z}; }
  CVec3D_T operator-(const CVec3D_T& o) const { return {x - o.x, y - o.y, z - o.z}; }
  CVec3D_T operator-() const { return {-x, -y, -z}; }
  CVec3D_T operator*(T s) const { return {x * s, y * s, z * s}; }
  CVec3D_T operator/(T s) const { return {x / s, y / s, z / s}; }
  CVec3D_T& operator+=(const CVec3D_T& o) { x += o.x; y += o.y; z += o.z; return *this; }
  CVec3D_T& operator*=(T s) { x *= s; y *= s; z *= s; return *this; }

  T Dot(const CVec3D_T& o) const { return x * o.x + y * o.y + z * o.z; }
  CVec3D_T Cross(const CVec3D_T& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  T Length() const { return std::sqrt(Length2()); }
  T Length2() const { return x * x + y * y + z * z; }
  // Scales to length 1; a zero vector stays zero and the answer is false.
  bool Normalize() {
    const T l = Length();
    if (l == T(0)) return false;
    x /= l; y /= l; z /= l;
    return true;
  }
  CVec3D_T Normalized() const { CVec3D_T v = *this; v.Normalize(); return v; }
  bool IsZero() const { return x == T(0) && y == T(0) && z == T(0); }
  bool IsEqual(const CVec3D_T& o, T tol) const {
    return std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol && std::fabs(z - o.z) <= tol;
  }
  friend bool operator==(const CVec3D_T& a, const CVec3D_T& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  friend CVec3D_T operator*(T s, const CVec3D_T& v) { return v * s; }
};

// A vector of length 1 (normalised when built). A zero input gives (0, 0, 1).
template <class T>
class CUnitVector3D_T : public CVec3D_T<T> {
public:
  CUnitVector3D_T() : CVec3D_T<T>(0, 0, 1) {}
  CUnitVector3D_T(T x_, T y_, T z_) : CUnitVector3D_T(CVec3D_T<T>(x_, y_, z_)) {}
  CUnitVector3D_T(const CVec3D_T<T>& v) : CVec3D_T<T>(v) {  // NOLINT: implicit on purpose
    if (!this->Normalize()) *static_cast<CVec3D_T<T>*>(this) = CVec3D_T<T>(0, 0, 1);
  }
};

using CPos3D = CPos3D_T<double>;
using CVec3D = CVec3D_T<double>;
using CUnitVector3D = CUnitVector3D_T<double>;

// An axis-aligned box, closed: it holds both corners. The default box is empty
// (it holds no point); extending an empty box by a point gives that point.
class CBox3D {
public:
  // How two boxes lie, at a tolerance t:
  //  k_Separate    on some axis the gap between them is larger than t;
  //  k_Touching    not separate, and on some axis they overlap by at most t
  //                (they meet at a face, an edge or a corner, within t);
  //  k_Overlapping they overlap by more than t on every axis.
  // An empty box is separate from every box.
  enum Relation { k_Separate = 0, k_Touching = 1, k_Overlapping = 2 };

  CBox3D() = default;
  // The box spanned by two corners (any order per axis).
  CBox3D(const CPos3D& a, const CPos3D& b);

  bool IsEmpty() const { return m_Min.x > m_Max.x || m_Min.y > m_Max.y || m_Min.z > m_Max.z; }
  const CPos3D& GetMin() const { return m_Min; }
  const CPos3D& GetMax() const { return m_Max; }
  void Set(const CPos3D& a, const CPos3D& b) { *this = CBox3D(a, b); }
  void SetEmpty() { *this = CBox3D(); }
  void Extend(const CPos3D& p);
  void Extend(const CBox3D& b);
  // Grows every side by d (shrinks for negative d; an empty box stays empty).
  void Inflate(double d);

  CPos3D Center() const;
  CVec3D Size() const;  // (0, 0, 0) for an empty box

  bool Contains(const CPos3D& p, double tol = 0) const;
  Relation GetRelation(const CBox3D& o, double tol) const;
  bool IsSeparate(const CBox3D& o, double tol) const { return GetRelation(o, tol) == k_Separate; }

  friend bool operator==(const CBox3D& a, const CBox3D& b);

private:
  CPos3D m_Min{1, 1, 1};
  CPos3D m_Max{-1, -1, -1};
};

// A rigid transform p' = R p + t: a 3 x 3 rotation R stored row by row
// (r00 ... r22) and a translation (tx, ty, tz). Composition `a * b` applies b
// first, then a. The default transform is the identity.
class CTransf3D {
public:
  double r00 = 1, r01 = 0, r02 = 0;
  double r10 = 0, r11 = 1, r12 = 0;
  double r20 = 0, r21 = 0, r22 = 1;
  double tx = 0, ty = 0, tz = 0;

  CTransf3D() = default;
  // A rotation by `angle` radians about the axis 0 X, 1 Y or 2 Z (right-handed),
  // through the origin. Any other axis gives the identity.
  static CTransf3D Rotation(int axis, double angle);
  // A rotation by `angle` radians about `axisDir` through `origin`.
  static CTransf3D Rotation(const CPos3D& origin, const CVec3D& axisDir, double angle);
  static CTransf3D Translation(const CVec3D& v);
  // The transform that maps the global axes onto a frame: local (1, 0, 0) goes
  // to xDir, (0, 1, 0) to the part of yDir orthogonal to xDir, the origin to
  // `origin`. False (and the identity) when the axes are zero or parallel.
  static bool FromFrame(const CPos3D& origin, const CVec3D& xDir, const CVec3D& yDir, CTransf3D& out);

  CPos3D Transform(const CPos3D& p) const;
  CVec3D TransformVector(const CVec3D& v) const;  // rotation only
  // The inverse mapping (R^T (p - t)), without building the inverse.
  CPos3D TransformInverse(const CPos3D& p) const;
  CTransf3D Inverse() const;
  CTransf3D operator*(const CTransf3D& b) const;

  CVec3D GetTranslation() const { return {tx, ty, tz}; }
  void SetTranslation(const CVec3D& v) { tx = v.x; ty = v.y; tz = v.z; }
  double Get(int row, int col) const;
  void Set(int row, int col, double v);
  bool IsIdentity(double tol = 0) const;
  // True when R differs from the identity by more than `tol` in any entry.
  bool HasRotation(double tol = 1e-12) const;
  // Angles (radians) with R = Rz(az) * Ry(ay) * Rx(ax): rotating by -az about
  // Z, then -ay about Y, then -ax about X undoes the rotation. ay lies in
  // [-pi/2, pi/2]; at ay = +-pi/2 the angle ax is 0.
  void GetRotationAngles(double& ax, double& ay, double& az) const;
  // R = Rz(az) * Ry(ay) * Rx(ax), translation kept.
  void SetRotationAngles(double ax, double ay, double az);

  bool IsEqual(const CTransf3D& o, double tol) const;
  friend bool operator==(const CTransf3D& a, const CTransf3D& b);
};

// A plane: a point on it and its unit normal.
class CPlane3D {
public:
  CPlane3D() = default;  // the XY plane through the origin
  // The plane through `point` with normal `normal` (normalised; zero gives +Z).
  CPlane3D(const CPos3D& point, const CVec3D& normal);

  const CPos3D& GetPoint() const { return m_Point; }
  const CUnitVector3D& GetNormal() const { return m_Normal; }
  // Distance along the normal (positive on the normal's side).
  double SignedDistance(const CPos3D& p) const { return (p - m_Point).Dot(m_Normal); }
  double Distance(const CPos3D& p) const { return std::fabs(SignedDistance(p)); }
  bool IsOnPlane(const CPos3D& p, double tol) const { return Distance(p) <= tol; }
  CPos3D Project(const CPos3D& p) const { return p - m_Normal * SignedDistance(p); }
  CPlane3D Transformed(const CTransf3D& t) const;

private:
  CPos3D m_Point{0, 0, 0};
  CUnitVector3D m_Normal{0, 0, 1};
};

// Shortest round-trip text, for test failure messages.
std::ostream& operator<<(std::ostream& os, const CPos3D& p);
std::ostream& operator<<(std::ostream& os, const CVec3D& v);
std::ostream& operator<<(std::ostream& os, const CBox3D& b);
std::ostream& operator<<(std::ostream& os, const CTransf3D& t);
