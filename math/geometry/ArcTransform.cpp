// Arc: maps of the whole plane and rounding to a grid.
#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/Line.h"
#include "math/geometry/Transformation.h"

namespace geom {

Arc Arc::GetScaled(const Point& centre, double factor) const {
  Azimuth az = m_CenterAzimuth;
  // The centre of a full circle lies at its azimuth from the start; a point
  // reflection puts it on the other side of the (moved) start.
  if (factor < 0 && IsFullCircle()) az = az.GetOpposite();
  return Arc(m_Chord.GetScaled(centre, factor), m_Height * (factor < 0 ? -factor : factor), az);
}

Arc Arc::GetRotated(const Point& centre, const Angle& angle) const {
  Azimuth az = m_CenterAzimuth;
  if (!IsPoint(k_NullUnit) && GetStart() == GetEnd()) az = az + angle;
  return Arc(m_Chord.GetRotated(centre, angle), m_Height, az);
}

Arc Arc::GetMirrored(const Line& line) const {
  Azimuth az = m_CenterAzimuth;
  if (IsFullCircle()) az = line.GetMirroredAzimuth(az);
  return Arc(m_Chord.GetMirrored(line), -m_Height, az);
}

Arc Arc::GetTransformed(const Transformation& t) const {
  Azimuth az = m_CenterAzimuth;
  if (IsFullCircle()) az = t.TransformAzimuth(az);
  Unit h = m_Height * t.GetScaling();
  if (t.IsMirroring()) h = -h;
  return Arc(m_Chord.GetTransformed(t), h, az);
}

Arc Arc::GetSwappedXY() const {
  // Exchanging x and y is a reflection: the turning direction flips.
  Azimuth az = m_CenterAzimuth;
  if (IsFullCircle()) az = az.GetSwappedXY();
  return Arc(m_Chord.GetSwappedXY(), -m_Height, az);
}

Arc Arc::RoundTo(const Unit& c) const {
  if (!QUO_ASSERT(c >= k_NullUnit)) return *this;
  const Unit h = m_Height.RoundTo(c);
  Azimuth az = m_CenterAzimuth;
  if (h != k_NullUnit && az != k_Azimuth_0) {
    // One grid step seen from the centre of a circle of radius |h| / 2.
    az = az.RoundTo(Angle(k_Radians, 2.0 * c.GetValue() / h.GetAbs().GetValue()));
  }
  return Arc(m_Chord.RoundTo(c), h, az);
}

}  // namespace geom
