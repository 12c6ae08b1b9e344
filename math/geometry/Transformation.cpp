/*
 * Builds, combines, inverts, applies and stores maps of the plane that scale, turn or mirror, and
 * then translate. Scale, angle and mirror flag define the linear part; the 2x2 matrix is derived
 * from them and must be refreshed with UpdateMatrix whenever they change. The translation is
 * worked out last, because it usually needs the finished matrix. Reads gather values in locals or
 * a copy and commit them only after they pass their checks, so a failed read leaves the object as
 * it was. Rotations and scalings about a centre have their own stored form of three numbers.
 */
#include "math/geometry/Transformation.h"

#include <cmath>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "math/geometry/Line.h"

namespace geom {

// A mirroring map flips y first and then turns by m_Rotation, which negates the second column.
// With m_Rotation at 90 degrees and scale 1, (1, 0) goes to (0, 1) and back again: a reflection in
// the 45 degree line.
void Transformation::UpdateMatrix() {
  const Angle r(k_Radians, m_Rotation);
  const double c = r.GetCos();
  const double s = r.GetSin();
  const double k = m_Scaling;
  if (!m_IsMirroring) {
    m_A11 = c * k;
    m_A12 = -s * k;
    m_A21 = s * k;
    m_A22 = c * k;
  } else {
    m_A11 = c * k;
    m_A12 = s * k;
    m_A21 = s * k;
    m_A22 = -c * k;
  }
}

// Leaves m_Translation alone, so callers must set it themselves. Taking the matrix along with its
// parameters keeps the two in step without new rounding.
void Transformation::CopyLinear(const Transformation& t) {
  m_A11 = t.m_A11;
  m_A12 = t.m_A12;
  m_A21 = t.m_A21;
  m_A22 = t.m_A22;
  m_Scaling = t.m_Scaling;
  m_Rotation = t.m_Rotation;
  m_IsMirroring = t.m_IsMirroring;
}

Transformation::Transformation(double factor, const Point& centre) {
  m_Scaling = factor;
  QUO_ASSERT(m_Scaling > 0.0);
  m_A11 = factor;
  m_A22 = factor;
  // Centre minus its own image keeps the centre fixed. Factor 2 about (1, 0) gives (1, 0) - (2, 0)
  // = (-1, 0), and the centre maps to 2 - 1 = 1 again.
  m_Translation = centre.ToVector() + TransformVector(-centre.ToVector());
}

Transformation::Transformation(const Angle& angle, const Point& centre) {
  m_Rotation = angle.GetValue();
  UpdateMatrix();
  m_Translation = centre.ToVector() + TransformVector(-centre.ToVector());
}

Transformation::Transformation(const Line& line) {
  CopyLinear(LinearMirroring(line.GetDirectionAzimuth()));
  // Relies on the base point being the line's point nearest the origin, which the linear mirror
  // sends to its negative. For the line y = 3 with base (0, 3), the translation is (0, 6) and the
  // origin lands on (0, 6).
  m_Translation = line.GetBasePoint().ToVector() * 2.0;
}

Transformation Transformation::LinearRotation(const Azimuth& azimuth) {
  Transformation t;
  t.m_Rotation = azimuth.GetValue();
  t.UpdateMatrix();
  return t;
}

Transformation Transformation::LinearMirroring(const Azimuth& axis) {
  Transformation t;
  // A mirror in an axis at angle x sends direction a to 2x - a, hence the doubled angle: with the
  // axis at 30 degrees, 10 goes to 50.
  t.m_Rotation = 2 * axis.GetValue();
  t.m_IsMirroring = true;
  t.UpdateMatrix();
  return t;
}

Vector Transformation::TransformVector(const Vector& v) const {
  // With no scale, turn or mirror the vector comes back unchanged, bit for bit.
  if (m_Scaling == 1 && !m_IsMirroring && m_Rotation == 0) return v;
  return Vector(m_A11 * v.m_X + m_A12 * v.m_Y, m_A21 * v.m_X + m_A22 * v.m_Y);
}

// The scale is positive and cannot change a direction, so only the mirror or the turn counts.
Azimuth Transformation::TransformAzimuth(const Azimuth& az) const {
  if (m_Scaling == 1) {
    if (m_IsMirroring) return az.GetMirrored(GetMirrorAxis());
    if (m_Rotation == 0) return az;
  }
  if (m_IsMirroring) return az.GetMirrored(GetMirrorAxis());
  return Azimuth(k_Radians, az.GetValue() + m_Rotation);
}

double Transformation::GetRotation() const {
  // For a mirroring map m_Rotation is twice the axis angle, not a turn.
  QUO_ASSERT(!m_IsMirroring);
  return m_Rotation;
}

Azimuth Transformation::GetMirrorAxis() const {
  QUO_ASSERT(m_IsMirroring);
  return Azimuth(k_Radians, m_Rotation / 2);
}

Transformation Transformation::GetInverse() const {
  Transformation inv(*this);
  if (!IsLinearIdentity()) {
    // A mirror undoes itself, so its angle stays; only a plain turn is negated.
    if (!m_IsMirroring) inv.m_Rotation = -m_Rotation;
    if (m_Scaling != 1) inv.m_Scaling = 1 / m_Scaling;
    inv.UpdateMatrix();
  }
  // Needs the inverse matrix, so it follows UpdateMatrix. Scale 2 with translation (4, 0) inverts
  // to scale 0.5 with translation (-2, 0).
  inv.m_Translation = inv.TransformVector(-m_Translation);
  return inv;
}

// The result applies this map first and next second. When either linear part is the identity the
// other is copied exactly, without going through the angle again.
Transformation Transformation::GetAppended(const Transformation& next) const {
  Transformation out;
  if (IsLinearIdentity()) {
    out.CopyLinear(next);
  } else if (next.IsLinearIdentity()) {
    out.CopyLinear(*this);
  } else {
    out.m_Scaling = next.m_Scaling * m_Scaling;
    out.m_IsMirroring = next.m_IsMirroring != m_IsMirroring;
    // A following mirror reverses the sense of the earlier turn. A 30 degree turn and then a
    // mirror with m_Rotation 90 gives a mirror with 60; two mirrors cancel into a turn by the
    // difference.
    const double r = next.m_IsMirroring ? next.m_Rotation - m_Rotation : next.m_Rotation + m_Rotation;
    out.m_Rotation = Angle(k_Radians, r).GetNormalized(k_Degree_0).GetValue();
    out.UpdateMatrix();
  }
  out.m_Translation = next.TransformVector(m_Translation) + next.m_Translation;
  return out;
}

// Column after column, for column vectors (x, y, 1), so the translation sits in m[6] and m[7].
void Transformation::GetMatrix3x3(double m[9]) const {
  m[0] = m_A11;
  m[1] = m_A21;
  m[2] = 0;
  m[3] = m_A12;
  m[4] = m_A22;
  m[5] = 0;
  m[6] = m_Translation.m_X;
  m[7] = m_Translation.m_Y;
  m[8] = 1;
}

// Stored forms

namespace {
// A scale the map can be built from: positive and finite (its inverse exists).
bool IsUsableScale(double s) { return std::isfinite(s) && s > 0; }

// One named value of a function item: 0 read, 2 missing, -1 of the wrong kind.
template <class T>
io::ReadError ReadFuncValue(const io::CBlock_func& func, const AString& name, T& out) {
  io::CNamed_value_manip<T> m(name, &out);
  func >> m;
  return m.GetStatus();
}
}  // namespace

// The translation is not part of this form, and ReadFromBlock leaves the object's own in place.
bool Transformation::WriteToBlock(io::CBlock& block) const {
  block << io::CNamed_value_manip<double>(L"scale", m_Scaling);
  block << io::CNamed_value_manip<bool>(L"mirror", m_IsMirroring);
  Angle(k_Radians, m_Rotation).WriteToBlock(block, L"angle");
  return true;
}

// A missing value counts as k_BadValue here, just like one of the wrong kind.
io::ReadError Transformation::ReadFromBlock(const io::CBlock& block) {
  double scale = 0;
  bool mirror = false;
  Angle angle;
  {
    io::CNamed_value_manip<double> m(L"scale", &scale);
    block >> m;
    if (m.GetStatus() != io::k_Read) return io::k_BadValue;
  }
  {
    io::CNamed_value_manip<bool> m(L"mirror", &mirror);
    block >> m;
    if (m.GetStatus() != io::k_Read) return io::k_BadValue;
  }
  if (angle.ReadFromBlock(block, L"angle") != io::k_Read) return io::k_BadValue;
  // A scale of zero, a negative or a non-finite one has no inverse: damaged.
  if (!IsUsableScale(scale) || !std::isfinite(angle.GetValue())) return io::k_BadValue;
  m_Scaling = scale;
  m_IsMirroring = mirror;
  m_Rotation = angle.GetValue();
  UpdateMatrix();
  return io::k_Read;
}

bool Transformation::WriteLinearToFunc(io::CBlock_func& func) const {
  func.AddNamed(L"s", io::CBlock_value(m_Scaling));
  func.AddNamed(L"m", io::CBlock_value(m_IsMirroring));
  Angle(k_Radians, m_Rotation).WriteToBlock(func, L"a");
  return true;
}

bool Transformation::WriteToFunc(io::CBlock_func& func) const {
  WriteLinearToFunc(func);
  func.AddNamed(L"tx", io::CBlock_value(m_Translation.m_X));
  func.AddNamed(L"ty", io::CBlock_value(m_Translation.m_Y));
  return true;
}

io::ReadError Transformation::ReadLinearFromFunc(const io::CBlock_func& func) {
  double scale = 0;
  bool mirror = false;
  Angle angle;
  io::CReadError err;
  err += ReadFuncValue(func, L"s", scale);
  err += ReadFuncValue(func, L"m", mirror);
  err += angle.ReadFromBlock(func, L"a");
  if (!err.IsOK()) return err;
  if (!IsUsableScale(scale) || !std::isfinite(angle.GetValue())) return io::k_BadValue;
  m_Scaling = scale;
  m_IsMirroring = mirror;
  m_Rotation = angle.GetValue();
  UpdateMatrix();
  return io::k_Read;
}

io::ReadError Transformation::ReadFromFunc(const io::CBlock_func& func) {
  // Works on a copy, so a good linear part followed by a bad tx or ty does not leave a half-read
  // map.
  Transformation t(*this);
  const io::ReadError linear = t.ReadLinearFromFunc(func);
  if (linear != io::k_Read) return linear;
  double tx = 0;
  double ty = 0;
  io::CReadError err;
  err += ReadFuncValue(func, L"tx", tx);
  err += ReadFuncValue(func, L"ty", ty);
  if (!err.IsOK()) return err;
  if (!std::isfinite(tx) || !std::isfinite(ty)) return io::k_BadValue;
  t.m_Translation = Vector(tx, ty);
  *this = t;
  return io::k_Read;
}

namespace {
// The three values have no names, so their order is the format and must match ReadTriple.
bool WriteTriple(io::CBlock& block, const AString& name, double a, double b, double c) {
  io::CBlock_func f(name);
  f << io::CBlock_value(a) << io::CBlock_value(b) << io::CBlock_value(c);
  block << f;
  return true;
}

io::ReadError ReadTriple(const io::CBlock& block, const AString& name, double& a, double& b, double& c) {
  const io::CBlock_func* f = io::FindFuncInBlock_G(block, name);
  // Absent and damaged items are told apart, so a caller can treat the item as optional.
  if (!f) return io::k_Missing;
  if (!io::ReadFuncArgs_T(*f, a, b, c)) return io::k_BadValue;
  return io::k_Read;
}
}  // namespace

bool WriteRotationToBlock_G(io::CBlock& block, const AString& name, const Rotation& r) {
  // The angle is stored in degrees and must be read back as degrees.
  return WriteTriple(block, name, r.m_Center.m_X, r.m_Center.m_Y, detail::StorageDegrees(r.m_Angle.GetValue()));
}

io::ReadError ReadRotationFromBlock_G(const io::CBlock& block, const AString& name, Rotation& r) {
  double x = 0, y = 0, deg = 0;
  const io::ReadError e = ReadTriple(block, name, x, y, deg);
  if (e != io::k_Read) return e;
  r.m_Center = Point(x, y);
  r.m_Angle = Angle(k_Degrees, deg);
  return io::k_Read;
}

bool WriteScalingToBlock_G(io::CBlock& block, const AString& name, const Scaling& s) {
  return WriteTriple(block, name, s.m_Center.m_X, s.m_Center.m_Y, s.m_Factor);
}

io::ReadError ReadScalingFromBlock_G(const io::CBlock& block, const AString& name, Scaling& s) {
  double x = 0, y = 0, f = 0;
  const io::ReadError e = ReadTriple(block, name, x, y, f);
  if (e != io::k_Read) return e;
  // Checked before s is touched, so a zero, negative or non-finite factor changes nothing.
  if (!IsUsableScale(f)) return io::k_BadValue;
  s.m_Center = Point(x, y);
  s.m_Factor = f;
  return io::k_Read;
}

}  // namespace geom
