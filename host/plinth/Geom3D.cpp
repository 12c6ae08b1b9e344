/*
 * Implements axis-aligned boxes, rigid transforms and planes, and prints them as text. A box may
 * be empty, and its corners then carry no meaning, so the box methods test for that before using
 * them. A transform maps p to R p + t, with R held by rows in r00 to r22 and t in tx, ty, tz.
 * Inversion uses the transpose of R, which is right only while R is a pure rotation, so entries
 * written through Set must keep it one.
 */
#include "host/plinth/Geom3D.h"

#include "host/plinth/AString.h"

#include <algorithm>
#include <ostream>

// The corners may come in any order, as each axis is sorted by itself: (1, 5, 0) and (3, 2, 4)
// give min (1, 2, 0) and max (3, 5, 4).
CBox3D::CBox3D(const CPos3D& a, const CPos3D& b)
    : m_Min(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
      m_Max(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)) {}

// An empty box takes the point as both corners; mixing its old corners in would stretch it to
// places nobody added.
void CBox3D::Extend(const CPos3D& p) {
  if (IsEmpty()) {
    m_Min = m_Max = p;
    return;
  }
  for (int i = 0; i < 3; ++i) {
    m_Min[i] = std::min(m_Min[i], p[i]);
    m_Max[i] = std::max(m_Max[i], p[i]);
  }
}

// The two extreme corners are enough to cover all of b. An empty b is skipped, since its corners
// are not real points.
void CBox3D::Extend(const CBox3D& b) {
  if (b.IsEmpty()) return;
  Extend(b.m_Min);
  Extend(b.m_Max);
}

// Every edge grows by 2d. A negative d shrinks the box, and past half an edge it puts min above
// max on that axis.
void CBox3D::Inflate(double d) {
  if (IsEmpty()) return;
  for (int i = 0; i < 3; ++i) {
    m_Min[i] -= d;
    m_Max[i] += d;
  }
}

// An empty box gives the default position, so a caller who must tell that from a real center
// checks IsEmpty first.
CPos3D CBox3D::Center() const {
  if (IsEmpty()) return {};
  return {(m_Min.x + m_Max.x) / 2, (m_Min.y + m_Max.y) / 2, (m_Min.z + m_Max.z) / 2};
}

CVec3D CBox3D::Size() const {
  if (IsEmpty()) return {};
  return m_Max - m_Min;
}

bool CBox3D::Contains(const CPos3D& p, double tol) const {
  if (IsEmpty()) return false;
  for (int i = 0; i < 3; ++i)
    if (p[i] < m_Min[i] - tol || p[i] > m_Max[i] + tol) return false;
  return true;
}

CBox3D::Relation CBox3D::GetRelation(const CBox3D& o, double tol) const {
  if (IsEmpty() || o.IsEmpty()) return k_Separate;
  // Touching on one axis is only remembered, because a later axis may still show a gap. With tol
  // 0, [0, 2] and [2, 5] have depth 2 - 2 = 0 and touch; [0, 2] and [3, 5] have depth -1 and are
  // separate.
  bool touching = false;
  for (int i = 0; i < 3; ++i) {
    // Overlap depth on this axis: negative when there is a gap.
    const double depth = std::min(m_Max[i], o.m_Max[i]) - std::max(m_Min[i], o.m_Min[i]);
    if (depth < -tol) return k_Separate;
    if (depth <= tol) touching = true;
  }
  return touching ? k_Touching : k_Overlapping;
}

// Two empty boxes are equal whatever their corners hold.
bool operator==(const CBox3D& a, const CBox3D& b) {
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  return a.m_Min == b.m_Min && a.m_Max == b.m_Max;
}

// ---- CTransf3D

CTransf3D CTransf3D::Rotation(int axis, double angle) {
  // The branches below write only the four entries of the turning plane and rely on the default
  // transform for the rest. An axis outside 0 to 2 returns that default unchanged.
  CTransf3D t;
  if (axis < 0 || axis > 2) return t;
  const double c = std::cos(angle), s = std::sin(angle);
  // Exact values at multiples of a quarter turn keep axis-aligned models exact.
  const double q = angle / (M_PI / 2);
  double cc = c, ss = s;
  if (std::fabs(q - std::round(q)) < 1e-15 * std::max(1.0, std::fabs(q))) {
    // The remainder keeps its sign in C++, so 4 is added: a quarter turn back has q = -1, then -1
    // + 4 = 3, which selects cosine 0 and sine -1.
    const long k = ((static_cast<long>(std::llround(q)) % 4) + 4) % 4;
    static const double kc[4] = {1, 0, -1, 0};
    static const double ks[4] = {0, 1, 0, -1};
    cc = kc[k];
    ss = ks[k];
  }
  if (axis == 0) {
    t.r11 = cc; t.r12 = -ss;
    t.r21 = ss; t.r22 = cc;
  } else if (axis == 1) {
    // The minus sign sits on the other side than for x and z, because a positive turn about y
    // carries +z to +x.
    t.r00 = cc; t.r02 = ss;
    t.r20 = -ss; t.r22 = cc;
  } else {
    t.r00 = cc; t.r01 = -ss;
    t.r10 = ss; t.r11 = cc;
  }
  return t;
}

// Rodrigues' formula for a turn about a line through origin. An axis that cannot be normalized
// yields the default transform.
CTransf3D CTransf3D::Rotation(const CPos3D& origin, const CVec3D& axisDir, double angle) {
  CVec3D k = axisDir;
  if (!k.Normalize()) return {};
  const double c = std::cos(angle), s = std::sin(angle), v = 1 - c;
  CTransf3D t;
  t.r00 = k.x * k.x * v + c;       t.r01 = k.x * k.y * v - k.z * s; t.r02 = k.x * k.z * v + k.y * s;
  t.r10 = k.y * k.x * v + k.z * s; t.r11 = k.y * k.y * v + c;       t.r12 = k.y * k.z * v - k.x * s;
  t.r20 = k.z * k.x * v - k.y * s; t.r21 = k.z * k.y * v + k.x * s; t.r22 = k.z * k.z * v + c;
  // Keep the origin fixed: t = o - R o.
  const CVec3D o(origin.x, origin.y, origin.z);
  const CVec3D ro = t.TransformVector(o);
  t.SetTranslation(o - ro);
  return t;
}

CTransf3D CTransf3D::Translation(const CVec3D& v) {
  CTransf3D t;
  t.SetTranslation(v);
  return t;
}

// Builds the frame by Gram-Schmidt: x keeps its direction, y loses its part along x, and z is
// their cross product, so the result is right-handed. With x (1, 0, 0) and y (1, 1, 0), y becomes
// (0, 1, 0). On failure out is left as the default transform.
bool CTransf3D::FromFrame(const CPos3D& origin, const CVec3D& xDir, const CVec3D& yDir, CTransf3D& out) {
  out = CTransf3D();
  CVec3D x = xDir;
  if (!x.Normalize()) return false;
  CVec3D y = yDir - x * yDir.Dot(x);
  // A tiny remainder means that yDir was nearly parallel to x, and normalizing it would only
  // magnify rounding noise. The limit scales with yDir's squared length once that exceeds 1.
  if (y.Length2() < 1e-20 * std::max(1.0, yDir.Length2()) || !y.Normalize()) return false;
  const CVec3D z = x.Cross(y);
  // The axes become the columns, so the local point (1, 0, 0) lands at origin + x.
  out.r00 = x.x; out.r01 = y.x; out.r02 = z.x;
  out.r10 = x.y; out.r11 = y.y; out.r12 = z.y;
  out.r20 = x.z; out.r21 = y.z; out.r22 = z.z;
  out.SetTranslation({origin.x, origin.y, origin.z});
  return true;
}

CPos3D CTransf3D::Transform(const CPos3D& p) const {
  return {r00 * p.x + r01 * p.y + r02 * p.z + tx,
          r10 * p.x + r11 * p.y + r12 * p.z + ty,
          r20 * p.x + r21 * p.y + r22 * p.z + tz};
}

CVec3D CTransf3D::TransformVector(const CVec3D& v) const {
  return {r00 * v.x + r01 * v.y + r02 * v.z,
          r10 * v.x + r11 * v.y + r12 * v.z,
          r20 * v.x + r21 * v.y + r22 * v.z};
}

// Undoes the steps in reverse: the translation comes off first, then the transpose of R turns the
// point back.
CPos3D CTransf3D::TransformInverse(const CPos3D& p) const {
  const double x = p.x - tx, y = p.y - ty, z = p.z - tz;
  return {r00 * x + r10 * y + r20 * z,
          r01 * x + r11 * y + r21 * z,
          r02 * x + r12 * y + r22 * z};
}

// Solving q = R p + t for p gives the transposed R and the translation -(transposed R) t.
CTransf3D CTransf3D::Inverse() const {
  CTransf3D r;
  r.r00 = r00; r.r01 = r10; r.r02 = r20;
  r.r10 = r01; r.r11 = r11; r.r12 = r21;
  r.r20 = r02; r.r21 = r12; r.r22 = r22;
  const CVec3D t = r.TransformVector({tx, ty, tz});
  r.SetTranslation(-t);
  return r;
}

double CTransf3D::Get(int row, int col) const {
  const double* m[3][3] = {{&r00, &r01, &r02}, {&r10, &r11, &r12}, {&r20, &r21, &r22}};
  if (row < 0 || row > 2 || col < 0 || col > 2) return 0;
  return *m[row][col];
}

void CTransf3D::Set(int row, int col, double v) {
  double* m[3][3] = {{&r00, &r01, &r02}, {&r10, &r11, &r12}, {&r20, &r21, &r22}};
  if (row < 0 || row > 2 || col < 0 || col > 2) return;
  *m[row][col] = v;
}

// The product applies b first: Ra (Rb p + tb) + ta, hence b's translation is rotated before this
// one's is added.
CTransf3D CTransf3D::operator*(const CTransf3D& b) const {
  CTransf3D r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += Get(i, k) * b.Get(k, j);
      r.Set(i, j, s);
    }
  const CVec3D bt = TransformVector(b.GetTranslation());
  r.SetTranslation(bt + GetTranslation());
  return r;
}

bool CTransf3D::IsIdentity(double tol) const {
  return !HasRotation(tol) && std::fabs(tx) <= tol && std::fabs(ty) <= tol && std::fabs(tz) <= tol;
}

// The tolerance bounds each matrix entry's distance from the identity; it is not an angle.
bool CTransf3D::HasRotation(double tol) const {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::fabs(Get(i, j) - (i == j ? 1.0 : 0.0)) > tol) return true;
  return false;
}

void CTransf3D::GetRotationAngles(double& ax, double& ay, double& az) const {
  // R = Rz(az) Ry(ay) Rx(ax) gives r20 = -sin(ay), r21 = cos(ay) sin(ax),
  // r22 = cos(ay) cos(ax), r10 = cos(ay) sin(az), r00 = cos(ay) cos(az).
  const double s = std::clamp(-r20, -1.0, 1.0);
  ay = std::asin(s);
  if (std::fabs(std::fabs(s) - 1.0) < 1e-12) {
    // Gimbal lock: only az + ax (or az - ax) is defined; put it all into az.
    ay = s > 0 ? M_PI / 2 : -M_PI / 2;
    ax = 0;
    // Angles of 30, 90 and 50 degrees come back as 0, 90 and 20: a different triple for the same
    // rotation.
    az = std::atan2(-r01, r11);
    return;
  }
  ax = std::atan2(r21, r22);
  az = std::atan2(r10, r00);
}

void CTransf3D::SetRotationAngles(double ax, double ay, double az) {
  // The assignment below overwrites the whole transform, so the translation is saved and put back.
  // The product turns about x first, then y, then z, the order that GetRotationAngles takes apart.
  const CVec3D t = GetTranslation();
  *this = Rotation(2, az) * Rotation(1, ay) * Rotation(0, ax);
  SetTranslation(t);
}

bool CTransf3D::IsEqual(const CTransf3D& o, double tol) const {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::fabs(Get(i, j) - o.Get(i, j)) > tol) return false;
  return GetTranslation().IsEqual(o.GetTranslation(), tol);
}

bool operator==(const CTransf3D& a, const CTransf3D& b) { return a.IsEqual(b, 0); }

// ---- CPlane3D

CPlane3D::CPlane3D(const CPos3D& point, const CVec3D& normal) : m_Point(point), m_Normal(normal) {}

// The point moves with the full transform, while the normal is a direction and only rotates.
CPlane3D CPlane3D::Transformed(const CTransf3D& t) const {
  return CPlane3D(t.Transform(m_Point), t.TransformVector(m_Normal));
}

// ---- text

namespace {
std::string D(double v) { return ShortestDoubleText_G(v); }
}  // namespace

std::ostream& operator<<(std::ostream& os, const CPos3D& p) {
  return os << "(" << D(p.x) << ", " << D(p.y) << ", " << D(p.z) << ")";
}

std::ostream& operator<<(std::ostream& os, const CVec3D& v) {
  return os << "<" << D(v.x) << ", " << D(v.y) << ", " << D(v.z) << ">";
}

std::ostream& operator<<(std::ostream& os, const CBox3D& b) {
  if (b.IsEmpty()) return os << "[empty]";
  return os << "[" << b.GetMin() << " " << b.GetMax() << "]";
}

// Prints the rows of R separated by semicolons, then the translation after a bar.
std::ostream& operator<<(std::ostream& os, const CTransf3D& t) {
  return os << "[" << D(t.r00) << " " << D(t.r01) << " " << D(t.r02) << "; " << D(t.r10) << " " << D(t.r11)
            << " " << D(t.r12) << "; " << D(t.r20) << " " << D(t.r21) << " " << D(t.r22) << " | " << D(t.tx)
            << " " << D(t.ty) << " " << D(t.tz) << "]";
}
