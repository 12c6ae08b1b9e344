// The scalar value types of the 2-D geometry library: Unit (a length), Area (a
// squared length: areas, squared distances, cross and scalar products), Angle
// (a signed angle in radians, not reduced) and Azimuth (a direction in [0, 2pi),
// counter-clockwise from +x).
//
// Each holds one double. Every comparison operator is exact; every tolerance is
// an explicit argument, and the numeric noise of one value is its GetEpsilon:
//
//   Unit d = p.GetDistanceTo(q, k_InfiniteUnit);
//   if (d.IsEqualTo(r, d.GetEpsilon())) ...
//   Azimuth a(k_Degrees, -90);          // 270 degrees
//   Angle t = a.GetAngleTo(k_North, k_CCW);
//   double c = k_Degree_90.GetCos();    // exactly 0
//
// The trigonometry of an Angle is exact at the multiples of 90 degrees that
// the constants below hold, so axis-parallel geometry stays exact. Consistency
// checks report through the host assertion service and the computation goes on.
#pragma once

#include <cfloat>
#include <cmath>
#include <compare>

#include "host/plinth/AString.h"
#include "plinthutils/BaseMath.h"

namespace io {
class CBlock;
class CBlock_func;
using ReadError = int;
}  // namespace io

namespace geom {

// Unit argument of the Angle and Azimuth constructors and of GetValue.
enum AngleUnit { k_Degrees = 0, k_Radians = 1, k_RightAngles = 2, k_HalfRightAngles = 3 };

// Turn direction. Classifiers that can also find a straight or collinear case
// answer 2 for it.
enum CwCcw { k_CCW = 0, k_CW = 1 };

inline constexpr double k_Pi = 3.141592653589793;

namespace detail {
inline constexpr double k_TwoPi = 6.283185307179586;
// Reports the check for an AngleUnit outside 0..3.
void ReportBadAngleUnit_G();

constexpr double ToRadians(AngleUnit unit, double v) {
  switch (unit) {
    case k_Degrees: return v * 0.017453292519943295;
    case k_Radians: return v;
    case k_RightAngles: return v * 1.5707963267948966;
    case k_HalfRightAngles: return v * 0.7853981633974483;
  }
  ReportBadAngleUnit_G();
  return 0.0;
}

constexpr double FromRadians(AngleUnit unit, double r) {
  switch (unit) {
    case k_Degrees: return r * 57.29577951308232;
    case k_Radians: return r;
    case k_RightAngles: return r * 0.6366197723675814;
    case k_HalfRightAngles: return r * 1.2732395447351628;
  }
  ReportBadAngleUnit_G();
  return 0.0;
}
}  // namespace detail

namespace detail {
// The degrees to store for an angle of these radians: the double nearest to
// radians * 180/pi that converts back to the same radians, when there is one.
double StorageDegrees(double radians);
}  // namespace detail

// Rounds a value to a whole multiple of the step; a step of exactly 0 returns
// the value unchanged.
double RoundToStep_G(double value, double step);

class Area;

// A length or distance, in the caller's length unit.
class Unit {
public:
  constexpr Unit() = default;
  constexpr Unit(double v) : m_Value(v) {}

  constexpr double GetValue() const { return m_Value; }

  friend constexpr bool operator==(const Unit&, const Unit&) = default;
  friend constexpr auto operator<=>(const Unit&, const Unit&) = default;

  constexpr Unit operator-() const { return Unit(-m_Value); }
  friend constexpr Unit operator+(const Unit& a, const Unit& b) { return Unit(a.m_Value + b.m_Value); }
  friend constexpr Unit operator-(const Unit& a, const Unit& b) { return Unit(a.m_Value - b.m_Value); }
  friend constexpr Unit operator*(const Unit& a, double k) { return Unit(a.m_Value * k); }
  friend constexpr Unit operator*(double k, const Unit& a) { return Unit(k * a.m_Value); }
  friend constexpr Unit operator/(const Unit& a, double k) { return Unit(a.m_Value / k); }
  friend constexpr double operator/(const Unit& a, const Unit& b) { return a.m_Value / b.m_Value; }
  friend constexpr Area operator*(const Unit& a, const Unit& b);
  Unit& operator+=(const Unit& b) { m_Value += b.m_Value; return *this; }
  Unit& operator-=(const Unit& b) { m_Value -= b.m_Value; return *this; }
  Unit& operator*=(double k) { m_Value *= k; return *this; }

  constexpr Area GetSquare() const;
  constexpr Unit GetAbs() const { return Unit(m_Value < 0 ? -m_Value : m_Value); }
  constexpr bool IsNull() const { return m_Value == 0; }
  // |other - this| <= accuracy.
  bool IsEqualTo(const Unit& other, const Unit& accuracy) const;
  // The numeric noise of this value: |v| * 2^-52 (DBL_MIN for 0), times 1000.
  Unit GetEpsilon() const;
  // Checks "c >= k_NullUnit"; a step of 0 leaves the value unchanged.
  Unit RoundTo(const Unit& c) const;
  Unit GetModulo(const Unit& m) const { return Unit(base::GetModulo_T(m_Value, m.m_Value)); }

  // One named double. The reader answers 0, 2 (missing, unchanged) or -1.
  bool WriteToBlock(io::CBlock& block, const AString& name) const;
  io::ReadError ReadFromBlock(const io::CBlock& block, const AString& name);

private:
  double m_Value = 0.0;
};

// A squared length: areas, squared distances, scalar and cross products.
class Area {
public:
  constexpr Area() = default;
  constexpr Area(double v) : m_Value(v) {}

  constexpr double GetValue() const { return m_Value; }

  friend constexpr bool operator==(const Area&, const Area&) = default;
  friend constexpr auto operator<=>(const Area&, const Area&) = default;
  constexpr bool operator!() const { return m_Value == 0; }

  constexpr Area operator-() const { return Area(-m_Value); }
  friend constexpr Area operator+(const Area& a, const Area& b) { return Area(a.m_Value + b.m_Value); }
  friend constexpr Area operator-(const Area& a, const Area& b) { return Area(a.m_Value - b.m_Value); }
  friend constexpr Area operator*(const Area& a, double k) { return Area(a.m_Value * k); }
  friend constexpr Area operator*(double k, const Area& a) { return Area(k * a.m_Value); }
  friend constexpr Area operator/(const Area& a, double k) { return Area(a.m_Value / k); }
  friend constexpr Unit operator/(const Area& a, const Unit& b) { return Unit(a.m_Value / b.GetValue()); }
  Area& operator+=(const Area& b) { m_Value += b.m_Value; return *this; }
  Area& operator-=(const Area& b) { m_Value -= b.m_Value; return *this; }

  // this / other as a plain double.
  constexpr double GetRatio(const Area& other) const { return m_Value / other.m_Value; }
  constexpr Area GetAbs() const { return Area(m_Value < 0 ? -m_Value : m_Value); }
  // Square root, exact for 0, 1 and 4; a negative area reports "m_Value >= 0"
  // and gives 0.
  Unit GetSqrt() const;
  base::Sign GetSign() const { return m_Value < 0 ? base::k_Minus : (m_Value > 0 ? base::k_Plus : base::k_Zero); }
  Area GetEpsilon() const;
  Area RoundTo(const Area& c) const { return Area(RoundToStep_G(m_Value, c.m_Value)); }

  bool WriteToBlock(io::CBlock& block, const AString& name) const;
  io::ReadError ReadFromBlock(const io::CBlock& block, const AString& name);

private:
  double m_Value = 0.0;
};

constexpr Area operator*(const Unit& a, const Unit& b) { return Area(a.m_Value * b.m_Value); }
constexpr Area Unit::GetSquare() const { return Area(m_Value * m_Value); }

// The hypotenuse of dx and dy, exact when either is 0.
Unit GetHypot_G(double dx, double dy);

class Azimuth;

// A signed angle in radians, any size.
class Angle {
public:
  constexpr Angle() = default;
  constexpr Angle(AngleUnit unit, double value) : m_Value(detail::ToRadians(unit, value)) {}

  constexpr double GetValue(AngleUnit unit = k_Radians) const { return detail::FromRadians(unit, m_Value); }
  constexpr double GetDegrees() const { return detail::FromRadians(k_Degrees, m_Value); }

  friend constexpr bool operator==(const Angle&, const Angle&) = default;
  friend constexpr auto operator<=>(const Angle&, const Angle&) = default;

  constexpr Angle operator-() const { return FromRad(-m_Value); }
  friend constexpr Angle operator+(const Angle& a, const Angle& b) { return FromRad(a.m_Value + b.m_Value); }
  friend constexpr Angle operator-(const Angle& a, const Angle& b) { return FromRad(a.m_Value - b.m_Value); }
  friend constexpr Angle operator*(const Angle& a, double k) { return FromRad(a.m_Value * k); }
  friend constexpr Angle operator*(double k, const Angle& a) { return FromRad(k * a.m_Value); }
  friend constexpr Angle operator/(const Angle& a, double k) { return FromRad(a.m_Value / k); }
  Angle& operator+=(const Angle& b) { m_Value += b.m_Value; return *this; }
  Angle& operator-=(const Angle& b) { m_Value -= b.m_Value; return *this; }

  constexpr Angle GetAbs() const { return FromRad(m_Value < 0 ? -m_Value : m_Value); }
  constexpr bool IsNull() const { return m_Value == 0; }
  // this / b; checks "b.m_Value".
  double GetRatio(const Angle& b) const;

  // Exact at 0, +-90, +-180, +-270 and 360 degrees; the runtime functions
  // elsewhere. GetTan checks "GetCos() != 0", GetCot "GetSin() != 0.0".
  double GetCos() const;
  double GetSin() const;
  double GetTan() const;
  double GetCot() const;

  // start + (this - start) reduced to [0, 2pi).
  Angle GetNormalized(const Angle& start) const;
  Azimuth ToAzimuth() const;
  Angle RoundTo(const Angle& step) const { return FromRad(RoundToStep_G(m_Value, step.m_Value)); }
  Angle GetEpsilon() const;

  // Stored in degrees, in a block or among the named values of a function.
  bool WriteToBlock(io::CBlock& block, const AString& name) const;
  bool WriteToBlock(io::CBlock_func& func, const AString& name) const;
  io::ReadError ReadFromBlock(const io::CBlock& block, const AString& name);
  io::ReadError ReadFromBlock(const io::CBlock_func& func, const AString& name);

private:
  static constexpr Angle FromRad(double r) { return Angle(k_Radians, r); }
  double m_Value = 0.0;
};

// Inverse trigonometry, exact at the ends and the middle of [-1, 1]. A value
// outside [-1, 1] reports "base::GetAbsOf_T (d) <= 1.0"; one that lies outside
// only by rounding noise is taken as the nearest end.
Angle ArcCos_G(double d);
Angle ArcSin_G(double d);
Angle ArcTan_G(double d);

// A direction in [0, 2pi), counter-clockwise from the +x axis.
class Azimuth {
public:
  constexpr Azimuth() = default;
  // Any value is brought into [0, 2pi); exactly 0 (and -0.0) gives +0.
  constexpr Azimuth(AngleUnit unit, double value) : m_Value(Normalize(unit, value)) {}

  constexpr double GetValue(AngleUnit unit = k_Radians) const { return detail::FromRadians(unit, m_Value); }
  constexpr double GetDegrees() const { return m_Value * 57.29577951308232; }
  constexpr Angle ToAngle() const { return Angle(k_Radians, m_Value); }

  friend constexpr bool operator==(const Azimuth&, const Azimuth&) = default;
  friend constexpr auto operator<=>(const Azimuth&, const Azimuth&) = default;

  double GetCos() const { return ToAngle().GetCos(); }
  double GetSin() const { return ToAngle().GetSin(); }
  double GetTan() const { return ToAngle().GetTan(); }
  double GetCot() const { return ToAngle().GetCot(); }

  Azimuth GetOpposite() const;
  friend Azimuth operator+(const Azimuth& az, const Angle& a) { return Azimuth(k_Radians, az.m_Value + a.GetValue()); }
  friend Azimuth operator-(const Azimuth& az, const Angle& a) { return Azimuth(k_Radians, az.m_Value - a.GetValue()); }
  Azimuth& operator+=(const Angle& a) { return *this = *this + a; }
  Azimuth& operator-=(const Angle& a) { return *this = *this - a; }

  // The turn from this direction to other: [0, 2pi) for k_CCW, (-2pi, 0] for
  // k_CW. Checks "direction == k_CW || direction == k_CCW".
  Angle GetAngleTo(const Azimuth& other, int direction) const;
  // The signed shortest turn (a half turn goes clockwise: -pi).
  Angle GetMinAngleTo(const Azimuth& other) const;
  // The unsigned shortest turn.
  Angle GetMinAbsAngleTo(const Azimuth& other) const;
  // Reflected about the direction axis.
  Azimuth GetMirrored(const Azimuth& axis) const;
  // The direction of the same vector with x and y exchanged.
  Azimuth GetSwappedXY() const;
  // Along the shorter turn; t = 1 gives this, t = 0 gives other.
  Azimuth Interpolate(const Azimuth& other, double t) const;
  Azimuth RoundTo(const Angle& step) const { return Azimuth(k_Radians, RoundToStep_G(m_Value, step.GetValue())); }
  // |v| * 2^-52 radians, DBL_MIN for 0.
  Angle GetEpsilon() const;

  // Stored in degrees; reading normalises any finite number into [0, 2pi)
  // (huge ones reduced in degrees first, exactly; a tiny negative one that the
  // constructor would leave at 2pi gives 0) and answers -1 for inf and NaN,
  // leaving the azimuth as it was.
  bool WriteToBlock(io::CBlock& block, const AString& name) const;
  io::ReadError ReadFromBlock(const io::CBlock& block, const AString& name);

private:
  static constexpr double Normalize(AngleUnit unit, double value) {
    if (value == 0) return 0.0;
    double r = detail::ToRadians(unit, value);
    if (!(r >= 0 && r < detail::k_TwoPi)) {
      r = std::fmod(r, detail::k_TwoPi);
      if (r < 0) r += detail::k_TwoPi;
    }
    return r == 0 ? 0.0 : r;
  }
  double m_Value = 0.0;
};

// Whether az lies on the counter-clockwise sweep from `from` to `to` (both
// ends included); swap exchanges from and to.
bool IsAzimuthBetween_G(const Azimuth& az, const Azimuth& from, const Azimuth& to, bool swap);

// Constants.
inline constexpr Unit k_NullUnit{0.0};
inline constexpr Unit k_Unit_0{0.0};
inline constexpr Unit k_UnitOne{1.0};
// The length that stands for no bound.
inline constexpr Unit k_InfiniteUnit{DBL_MAX / 1000000};

inline constexpr Angle k_Degree_0{k_Degrees, 0};
inline constexpr Angle k_Degree_22_5{k_Degrees, 22.5};
inline constexpr Angle k_Degree_30{k_Degrees, 30};
inline constexpr Angle k_Degree_45{k_Degrees, 45};
inline constexpr Angle k_Degree_60{k_Degrees, 60};
inline constexpr Angle k_Degree_90{k_Degrees, 90};
inline constexpr Angle k_Degree_135{k_Degrees, 135};
inline constexpr Angle k_Degree_180{k_Degrees, 180};
inline constexpr Angle k_Degree_270{k_Degrees, 270};
inline constexpr Angle k_Degree_360{k_Degrees, 360};
inline constexpr Angle k_Angle_0{k_Degrees, 0};
inline constexpr Angle k_Angle_22_5{k_Degrees, 22.5};
inline constexpr Angle k_Angle_30{k_Degrees, 30};
inline constexpr Angle k_Angle_45{k_Degrees, 45};
inline constexpr Angle k_Angle_60{k_Degrees, 60};
inline constexpr Angle k_Angle_90{k_Degrees, 90};
inline constexpr Angle k_Angle_135{k_Degrees, 135};
inline constexpr Angle k_Angle_180{k_Degrees, 180};
inline constexpr Angle k_Angle_270{k_Degrees, 270};
inline constexpr Angle k_Angle_360{k_Degrees, 360};
inline constexpr Angle k_Radian_1{k_Radians, 1};
inline constexpr Angle k_SmallAngle{k_Radians, 9.999999999999999e-51};

inline constexpr Azimuth k_Azimuth_0{k_Degrees, 0};
inline constexpr Azimuth k_Azimuth_22_5{k_Degrees, 22.5};
inline constexpr Azimuth k_Azimuth_30{k_Degrees, 30};
inline constexpr Azimuth k_Azimuth_45{k_Degrees, 45};
inline constexpr Azimuth k_Azimuth_60{k_Degrees, 60};
inline constexpr Azimuth k_Azimuth_90{k_Degrees, 90};
inline constexpr Azimuth k_Azimuth_180{k_Degrees, 180};
inline constexpr Azimuth k_Azimuth_270{k_Degrees, 270};
inline constexpr Azimuth k_East = k_Azimuth_0;
inline constexpr Azimuth k_North = k_Azimuth_90;
inline constexpr Azimuth k_West = k_Azimuth_180;
inline constexpr Azimuth k_South = k_Azimuth_270;
inline constexpr Azimuth k_NorthEast{k_Degrees, 45};
inline constexpr Azimuth k_NorthWest{k_Degrees, 135};
inline constexpr Azimuth k_SouthWest{k_Degrees, 225};
inline constexpr Azimuth k_SouthEast{k_Degrees, 315};

inline constexpr Area k_Area_0{0.0};
inline constexpr Area k_NullArea{0.0};
// The same number as k_InfiniteUnit (not its square).
inline constexpr Area k_InfiniteArea{DBL_MAX / 1000000};

}  // namespace geom
