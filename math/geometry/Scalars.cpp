/*
 * Does the out-of-line arithmetic, tolerance and storage work of the length, area, angle and
 * direction values, each a single double. Trigonometry goes both ways through the shared degree
 * constants: the forward functions test for them and the inverse ones return them, so results at
 * quarter turns stay exact. Directed turns all derive from one modulo reduction, on which the
 * shortest-turn, mirror, interpolation and between tests build. Angles are held in radians but
 * stored in degrees, and a failed read leaves the value as it was.
 */
#include "math/geometry/Scalars.h"

#include <cmath>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"

namespace geom {

namespace {
// 1001 times k_InfiniteUnit, so the "no bound" length still passes the range check in GetEpsilon.
constexpr double k_EpsilonRange = DBL_MAX / 1000000 * 1001;
constexpr double k_Ulp1 = 2.220446049250313e-16;  // 2^-52
// How far past +-1 an inverse cosine or sine argument may lie and still count
// as rounding noise of a computed cosine.
constexpr double k_TrigNoise = 0x1.0p-40;

// The product is 0 for v = 0 and also for a v so small that it underflows; DBL_MIN then keeps the
// tolerance above 0. For v = 1 the result is about 2.2e-13.
double EpsilonOf(double v) {
  double e = std::fabs(v) * k_Ulp1;
  if (e == 0) e = DBL_MIN;
  return e * 1000;
}

}  // namespace

// Degrees and radians do not map one to one in doubles: search the few
// doubles around the product for one that converts back exactly.
double detail::StorageDegrees(double radians) {
  double deg = radians * 57.29577951308232;
  if (!std::isfinite(deg) || deg * 0.017453292519943295 == radians) return deg;
  double up = deg;
  double down = deg;
  // Tries at most eight neighbours, nearest first and upward before downward. The test uses the
  // same factor as ToRadians, so a hit means that an angle written and read back compares equal
  // under the exact operators. Without a hit the plain product is stored.
  for (int i = 0; i < 4; ++i) {
    up = std::nextafter(up, HUGE_VAL);
    if (up * 0.017453292519943295 == radians) return up;
    down = std::nextafter(down, -HUGE_VAL);
    if (down * 0.017453292519943295 == radians) return down;
  }
  return deg;
}

namespace {
bool WriteNamedDouble(io::CBlock& block, const AString& name, double v) {
  block << io::CNamed_value_manip<double>(name, v);
  return true;
}


// Parses into a local, so out changes only on k_Read; callers pass their own member directly and
// rely on that.
io::ReadError ReadNamedDouble(const io::CBlock_named_value* item, double& out) {
  if (!item) return io::k_Missing;
  double v = 0;
  if (!item->GetValue().GetDouble(v)) return io::k_BadValue;
  out = v;
  return io::k_Read;
}
}  // namespace

// A negated string literal is false, so this reports on every call. The conversion that called it
// then returns 0.0.
void detail::ReportBadAngleUnit_G() { QUO_ASSERT(!"This should never happen!"); }

// The early return avoids dividing by 0. With value 7.3 and step 0.5 the quotient 14.6 rounds to
// 15, giving 7.5.
double RoundToStep_G(double value, double step) {
  if (step == 0) return value;
  return base::RoundDivide_T(value, step) * step;
}

// Unit

bool Unit::IsEqualTo(const Unit& other, const Unit& accuracy) const {
  // The bound is inclusive, so an accuracy of 0 demands equality. Two equal infinities do not
  // match, because their difference is NaN.
  return (other - *this).GetAbs() <= accuracy;
}

Unit Unit::GetEpsilon() const {
  QUO_ASSERT_TEXT(base::GetAbsOf_T(*this) <= k_EpsilonRange, "base::GetAbsOf_T (*this) <= DBL_MAX / 1000000 * 1001");
  return Unit(EpsilonOf(m_Value));
}

Unit Unit::RoundTo(const Unit& c) const {
  QUO_ASSERT(c >= k_NullUnit);
  if (c.m_Value == 0) return *this;
  return Unit(RoundToStep_G(m_Value, c.m_Value));
}

bool Unit::WriteToBlock(io::CBlock& block, const AString& name) const { return WriteNamedDouble(block, name, m_Value); }

io::ReadError Unit::ReadFromBlock(const io::CBlock& block, const AString& name) {
  return ReadNamedDouble(io::FindNamedValueInBlock_G(block, name), m_Value);
}

// A zero leg skips the squaring, so (1e200, 0) gives 1e200 although its square would overflow.
Unit GetHypot_G(double dx, double dy) {
  if (dx == 0) return Unit(std::fabs(dy));
  if (dy == 0) return Unit(std::fabs(dx));
  return Area(dx * dx + dy * dy).GetSqrt();
}

// Area

Unit Area::GetSqrt() const {
  QUO_ASSERT(m_Value >= 0);
  if (m_Value <= 0) return Unit(0.0);
  if (m_Value == 1) return Unit(1.0);
  if (m_Value == 4) return Unit(2.0);
  return Unit(std::sqrt(m_Value));
}

Area Area::GetEpsilon() const {
  QUO_ASSERT(GetAbs() <= k_InfiniteArea);
  return Area(EpsilonOf(m_Value));
}

bool Area::WriteToBlock(io::CBlock& block, const AString& name) const { return WriteNamedDouble(block, name, m_Value); }

io::ReadError Area::ReadFromBlock(const io::CBlock& block, const AString& name) {
  return ReadNamedDouble(io::FindNamedValueInBlock_G(block, name), m_Value);
}

// Angle

double Angle::GetRatio(const Angle& b) const {
  QUO_ASSERT(b.m_Value);
  return m_Value / b.m_Value;
}

// The comparisons are exact because std::cos of the double nearest 90 degrees gives about 6e-17,
// not 0. An angle even one ulp away from a constant takes the library path.
double Angle::GetCos() const {
  const double v = m_Value;
  if (v == k_Degree_0.m_Value) return 1;
  if (v == k_Degree_360.m_Value) return 1;
  if (v == k_Degree_90.m_Value) return 0;
  if (v == k_Degree_270.m_Value) return 0;
  if (v == -k_Degree_90.m_Value) return 0;
  if (v == -k_Degree_270.m_Value) return 0;
  if (v == k_Degree_180.m_Value) return -1;
  if (v == -k_Degree_180.m_Value) return -1;
  return std::cos(v);
}

double Angle::GetSin() const {
  const double v = m_Value;
  if (v == k_Degree_0.m_Value) return 0;
  if (v == k_Degree_360.m_Value) return 0;
  if (v == k_Degree_180.m_Value) return 0;
  if (v == -k_Degree_180.m_Value) return 0;
  if (v == k_Degree_90.m_Value) return 1;
  if (v == -k_Degree_270.m_Value) return 1;
  if (v == -k_Degree_90.m_Value) return -1;
  if (v == k_Degree_270.m_Value) return -1;
  return std::sin(v);
}

// The pole check works only because GetCos returns a true 0 at +-90 and +-270 degrees; std::tan
// there gives a huge finite number instead.
double Angle::GetTan() const {
  if (m_Value == k_Degree_0.m_Value || m_Value == k_Degree_180.m_Value) return 0;
  QUO_ASSERT(GetCos() != 0);
  return std::tan(m_Value);
}

double Angle::GetCot() const {
  if (m_Value == k_Degree_90.m_Value || m_Value == k_Degree_270.m_Value) return 0;
  QUO_ASSERT(GetSin() != 0.0);
  return 1 / std::tan(m_Value);
}

// With start at -180 degrees, 270 becomes -180 + (450 mod 360) = -90.
Angle Angle::GetNormalized(const Angle& start) const {
  return FromRad(start.m_Value + base::GetModulo_T(m_Value - start.m_Value, detail::k_TwoPi));
}

Azimuth Angle::ToAzimuth() const { return Azimuth(k_Radians, base::GetModulo_T(m_Value, detail::k_TwoPi)); }

Angle Angle::GetEpsilon() const {
  QUO_ASSERT_TEXT(base::GetAbsOf_T(m_Value) <= k_EpsilonRange, "base::GetAbsOf_T (m_Value) <= DBL_MAX / 1000000 * 1001");
  return FromRad(EpsilonOf(m_Value));
}

bool Angle::WriteToBlock(io::CBlock& block, const AString& name) const {
  return WriteNamedDouble(block, name, detail::StorageDegrees(m_Value));
}

bool Angle::WriteToBlock(io::CBlock_func& func, const AString& name) const {
  func.AddNamed(name, io::CBlock_value(detail::StorageDegrees(m_Value)));
  return true;
}

// Goes through a local so that a missing or bad value leaves the angle alone. Nothing is reduced:
// a stored 720 stays two turns.
io::ReadError Angle::ReadFromBlock(const io::CBlock& block, const AString& name) {
  double deg = 0;
  io::ReadError r = ReadNamedDouble(io::FindNamedValueInBlock_G(block, name), deg);
  if (r == io::k_Read) *this = Angle(k_Degrees, deg);
  return r;
}

io::ReadError Angle::ReadFromBlock(const io::CBlock_func& func, const AString& name) {
  double deg = 0;
  io::ReadError r = ReadNamedDouble(io::FindNamedValueInFunc_G(func, name), deg);
  if (r == io::k_Read) *this = Angle(k_Degrees, deg);
  return r;
}

namespace {
// Inverse cosine and sine arguments: rounding noise past +-1 is taken as +-1
// silently; anything further reports and is clamped as well, so the result is
// never NaN.
double ClampTrigArgument(double d) {
  // Inside the if the asserted condition is false, so the assertion serves purely to report. The
  // margin is about 9e-13: 1.0000000000000002 passes silently, 1.01 reports, and both become 1.
  if (std::fabs(d) > 1.0 + k_TrigNoise) QUO_ASSERT_TEXT(base::GetAbsOf_T(d) <= 1.0, "base::GetAbsOf_T (d) <= 1.0");
  if (std::isnan(d)) return d;
  if (d > 1.0) return 1.0;
  if (d < -1.0) return -1.0;
  return d;
}
}  // namespace

// Clamping must come first so that noise past an end meets the exact comparisons. The constants
// returned are those GetCos tests for, so the cosine of the result is again exactly 1, 0 or -1.
Angle ArcCos_G(double d) {
  d = ClampTrigArgument(d);
  if (d == 1) return k_Degree_0;
  if (d == 0) return k_Degree_90;
  if (d == -1) return k_Degree_180;
  return Angle(k_Radians, std::acos(d));
}

Angle ArcSin_G(double d) {
  d = ClampTrigArgument(d);
  if (d == 0) return k_Degree_0;
  if (d == 1) return k_Degree_90;
  if (d == -1) return -k_Degree_90;
  return Angle(k_Radians, std::asin(d));
}

Angle ArcTan_G(double d) { return Angle(k_Radians, std::atan(d)); }

// Azimuth

Azimuth Azimuth::GetOpposite() const {
  // One subtraction is enough, since the sum stays below two turns: 270 + 180 = 450 gives 90, and
  // 180 gives exactly 0.
  Azimuth out;
  double v = m_Value + 3.141592653589793;
  if (v >= detail::k_TwoPi) v -= detail::k_TwoPi;
  out.m_Value = v;
  return out;
}

// From 90 to 0 degrees the difference -90 normalises to 270 counter-clockwise, and taking off a
// turn gives -90 clockwise. Equal directions give 0 both ways, hence the test for d > 0.
Angle Azimuth::GetAngleTo(const Azimuth& other, int direction) const {
  QUO_ASSERT(direction == k_CW || direction == k_CCW);
  Angle d = Angle(k_Radians, other.m_Value - m_Value).GetNormalized(k_Degree_0);
  if (direction == k_CW && d > k_Degree_0) d = d - k_Degree_360;
  return d;
}

// From 10 to 350 degrees the turns are 340 and -20, so -20 is returned. The strict comparison
// sends a tie to the clockwise side.
Angle Azimuth::GetMinAngleTo(const Azimuth& other) const {
  Angle ccw = GetAngleTo(other, k_CCW);
  Angle cw = GetAngleTo(other, k_CW);
  Angle mcw = -cw;
  QUO_ASSERT_TEXT(ccw >= k_Angle_0 && mcw >= k_Angle_0, "ccw >= k_Angle_0 && cw >= k_Angle_0");
  return mcw > ccw ? ccw : cw;
}

Angle Azimuth::GetMinAbsAngleTo(const Azimuth& other) const {
  Angle ccw = GetAngleTo(other, k_CCW);
  Angle cw = GetAngleTo(other, k_CW);
  return -cw < ccw ? -cw : ccw;
}

// Goes as far past the axis as this direction lies before it: 30 degrees about 45 gives 45 + 15 =
// 60.
Azimuth Azimuth::GetMirrored(const Azimuth& axis) const { return axis + GetAngleTo(axis, k_CCW); }

Azimuth Azimuth::GetSwappedXY() const { return GetMirrored(k_Azimuth_45); }

// Turns of 180 degrees or more become negative, so d lies in [-180, 180). From 350 to 10 with t =
// 0.25, d is 20 and 350 + 0.75 * 20 = 365, which the constructor wraps to 5.
Azimuth Azimuth::Interpolate(const Azimuth& other, double t) const {
  Angle d = GetAngleTo(other, k_CCW);
  if (d >= k_Angle_180) d = d - k_Angle_360;
  return Azimuth(k_Radians, m_Value + (1 - t) * d.GetValue());
}

// Lacks the factor 1000 of EpsilonOf, so this tolerance is a thousand times tighter than that of
// an Angle with the same radians.
Angle Azimuth::GetEpsilon() const {
  double e = std::fabs(m_Value) * k_Ulp1;
  if (e == 0) e = DBL_MIN;
  return Angle(k_Radians, e);
}

bool Azimuth::WriteToBlock(io::CBlock& block, const AString& name) const {
  return WriteNamedDouble(block, name, detail::StorageDegrees(m_Value));
}

io::ReadError Azimuth::ReadFromBlock(const io::CBlock& block, const AString& name) {
  double deg = 0;
  io::ReadError r = ReadNamedDouble(io::FindNamedValueInBlock_G(block, name), deg);
  if (r != io::k_Read) return r;
  // Must precede the fmod, which would turn an infinity into NaN.
  if (!std::isfinite(deg)) return io::k_BadValue;
  // Beyond a turn, reduce in degrees (fmod is exact) before converting, so a
  // huge number cannot overflow into an infinite angle.
  if (std::fabs(deg) >= 360.0) deg = std::fmod(deg, 360.0);
  *this = Azimuth(k_Degrees, deg);
  // The constructor leaves a tiny negative number at 2pi, which would be
  // written as 360 and read back as 0: a stored direction reads as 0 at once.
  if (m_Value >= detail::k_TwoPi) m_Value = 0.0;
  return r;
}

// Compares two sweeps from the same start, which handles ranges across 0: from 350 to 10,
// direction 0 gives 10 <= 20 and is inside, while 180 gives 190 and is not. Equal ends mean an
// empty sweep, not a full turn.
bool IsAzimuthBetween_G(const Azimuth& az, const Azimuth& from, const Azimuth& to, bool swap) {
  if (az == from || az == to) return true;
  const Azimuth& a = swap ? to : from;
  const Azimuth& b = swap ? from : to;
  return a.GetAngleTo(az, k_CCW) <= a.GetAngleTo(b, k_CCW);
}

}  // namespace geom
