/*
 * Pins the arithmetic of the scalar geometry types, mostly to the last bit: doubles are compared
 * with EXPECT_EQ, and EXPECT_NEAR appears where degrees have been through radians and back. An
 * AssertRecorder on the stack collects the checks that fail while it lives. Several tests run
 * legal inputs first and expect a count of 0, then break a rule and look up the reported text, so
 * a statement that reports must stay below the count. The later tests write values into a CBlock
 * and read them back, checking both the result code and what the object holds afterwards.
 */
#include "math/geometry/Scalars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"

namespace geom {
namespace {

TEST(Scalars, EpsilonRule) {
  AssertRecorder rec;
  // At zero a purely relative epsilon would vanish, so it falls back to DBL_MIN * 1000. Elsewhere
  // it is the magnitude times DBL_EPSILON * 1000, which is why 1 and -1 agree and 4 gives four
  // times as much.
  EXPECT_EQ(k_NullUnit.GetEpsilon().GetValue(), 2.2250738585072014e-305);
  EXPECT_EQ(Unit(1.0).GetEpsilon().GetValue(), 2.220446049250313e-13);
  EXPECT_EQ(Unit(-1.0).GetEpsilon().GetValue(), 2.220446049250313e-13);
  EXPECT_EQ(Area(4.0).GetEpsilon().GetValue(), 4 * 2.220446049250313e-13);
  EXPECT_EQ(Angle(k_Radians, 0).GetEpsilon().GetValue(), 2.2250738585072014e-305);
  EXPECT_EQ(rec.Count(), 0u);
  // Out of range: reported, and the epsilon still comes back.
  EXPECT_EQ(Unit(2e305).GetEpsilon().GetValue(), 2e305 * 2.220446049250313e-16 * 1000);
  // The limit works out at about 1.7995e305, so 2e305 lies just past it.
  EXPECT_TRUE(rec.Has("base::GetAbsOf_T (*this) <= DBL_MAX / 1000000 * 1001"));
  // The azimuth's epsilon has no factor 1000.
  EXPECT_EQ(k_Azimuth_0.GetEpsilon().GetValue(), DBL_MIN);
  EXPECT_EQ(Azimuth(k_Radians, 2.0).GetEpsilon().GetValue(), 2 * 2.220446049250313e-16);
}

TEST(Scalars, ConstantsHoldTheirExactValues) {
  // The infinite unit is a finite number, DBL_MAX / 1000000, which leaves headroom for sums and
  // small factors. The infinite area holds the same number and not its square, which would
  // overflow a double.
  EXPECT_EQ(k_InfiniteUnit.GetValue(), 1.797693134862316e302);
  EXPECT_EQ(k_InfiniteArea.GetValue(), k_InfiniteUnit.GetValue());
  EXPECT_EQ(k_Degree_180.GetValue(), k_Pi);
  EXPECT_EQ(k_Degree_360.GetValue(), 6.283185307179586);
  EXPECT_EQ(k_Degree_90.GetValue(), 1.5707963267948966);
  EXPECT_EQ(k_SmallAngle.GetValue(), 9.999999999999999e-51);
  EXPECT_EQ(k_Angle_135, k_Degree_135);
  // Directions count counter-clockwise in the mathematical sense, so south is 270 and south east
  // 315; they are not compass bearings clockwise from north.
  EXPECT_EQ(k_South, k_Azimuth_270);
  EXPECT_EQ(k_SouthEast.GetValue(), 315 * 0.017453292519943295);
  EXPECT_EQ(Angle(k_RightAngles, 2), k_Degree_180);
  EXPECT_EQ(Angle(k_HalfRightAngles, 1), k_Degree_45);
  EXPECT_EQ(k_Degree_180.GetValue(k_RightAngles), 2.0);
}

TEST(Scalars, BadAngleUnitReportsAndGivesZero) {
  AssertRecorder rec;
  // The 10 must not slip through unscaled: an unknown unit code is reported and the angle becomes
  // 0.
  EXPECT_EQ(Angle(static_cast<AngleUnit>(7), 10).GetValue(), 0.0);
  EXPECT_TRUE(rec.Has("!\"This should never happen!\""));
}

TEST(Scalars, RoundingToAStep) {
  AssertRecorder rec;
  // 7.3 / 2.5 = 2.92 rounds to 3 steps, giving 7.5; the negative case mirrors it to -7.5. A step
  // of 0 means no rounding and is legal, so it must not divide or report.
  EXPECT_EQ(Unit(7.3).RoundTo(2.5).GetValue(), 7.5);
  EXPECT_EQ(Unit(7.3).RoundTo(0.0).GetValue(), 7.3);
  EXPECT_EQ(Unit(-7.3).RoundTo(2.5).GetValue(), -7.5);
  EXPECT_EQ(RoundToStep_G(7.3, 0), 7.3);
  EXPECT_EQ(rec.Count(), 0u);
  Unit(1).RoundTo(-1);
  EXPECT_TRUE(rec.Has("c >= k_NullUnit"));
}

TEST(Scalars, SquareRootIsExactForZeroOneAndFour) {
  AssertRecorder rec;
  EXPECT_EQ(Area(4).GetSqrt().GetValue(), 2.0);
  EXPECT_EQ(Area(1).GetSqrt().GetValue(), 1.0);
  EXPECT_EQ(Area(0).GetSqrt().GetValue(), 0.0);
  EXPECT_EQ(Area(2).GetSqrt().GetValue(), std::sqrt(2.0));
  EXPECT_EQ(rec.Count(), 0u);
  // A negative area is reported and yields 0, so no NaN from the square root reaches the caller.
  EXPECT_EQ(Area(-1).GetSqrt().GetValue(), 0.0);
  EXPECT_TRUE(rec.Has("m_Value >= 0"));
  // With one leg zero the result is the absolute value of the other leg.
  EXPECT_EQ(GetHypot_G(0, -3).GetValue(), 3.0);
  EXPECT_EQ(GetHypot_G(-4, 0).GetValue(), 4.0);
  EXPECT_EQ(GetHypot_G(3, 4).GetValue(), 5.0);
}

TEST(Scalars, TrigonometryIsExactAtQuarterTurns) {
  struct Case {
    double deg, cos, sin;
  };
  // These eight angles must give exact zeros and ones. The library call alone would not: std::cos
  // of the double nearest to pi / 2 is about 6.1e-17.
  const Case cases[] = {{0, 1, 0},   {90, 0, 1},   {180, -1, 0},  {270, 0, -1}, {360, 1, 0},
                        {-90, 0, -1}, {-180, -1, 0}, {-270, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deg);
    const Angle a(k_Degrees, c.deg);
    EXPECT_EQ(a.GetCos(), c.cos);
    EXPECT_EQ(a.GetSin(), c.sin);
    // The azimuth of the same direction agrees.
    EXPECT_EQ(a.ToAzimuth().GetCos(), Angle(k_Radians, a.ToAzimuth().GetValue()).GetCos());
  }
  // Other multiples take the runtime path.
  const Angle a450(k_Degrees, 450);
  // 450 degrees points the same way as 90, but the exact cases match the angle's value and not its
  // direction, so the cosine here is the tiny nonzero library result.
  EXPECT_EQ(a450.GetCos(), std::cos(a450.GetValue()));
  EXPECT_NE(a450.GetCos(), 0.0);
  const Angle am360(k_Degrees, -360);
  EXPECT_EQ(am360.GetSin(), std::sin(am360.GetValue()));
}

TEST(Scalars, TangentAndCotangentAtPoles) {
  AssertRecorder rec;
  EXPECT_EQ(k_Degree_0.GetTan(), 0.0);
  // Follows from the exact sine of 0 at 180 degrees; std::tan of the double nearest to pi gives
  // about -1.2e-16.
  EXPECT_EQ(k_Degree_180.GetTan(), 0.0);
  EXPECT_EQ(k_Degree_90.GetCot(), 0.0);
  EXPECT_EQ(k_Degree_270.GetCot(), 0.0);
  EXPECT_EQ(k_Degree_45.GetTan(), std::tan(k_Degree_45.GetValue()));
  EXPECT_EQ(rec.Count(), 0u);
  // The cosine is exactly 0 here, so the check fires. The returned value is ignored because the
  // report alone is under test.
  k_Degree_90.GetTan();
  EXPECT_TRUE(rec.Has("GetCos() != 0"));
  k_Degree_0.GetCot();
  EXPECT_TRUE(rec.Has("GetSin() != 0.0"));
}

TEST(Scalars, InverseTrigonometry) {
  AssertRecorder rec;
  // The arguments -1, 0 and 1 must land exactly on the angle constants, since the comparison has
  // no tolerance; 0.5 below goes by the library value.
  EXPECT_EQ(ArcCos_G(0), k_Degree_90);
  EXPECT_EQ(ArcCos_G(1), k_Degree_0);
  EXPECT_EQ(ArcCos_G(-1), k_Degree_180);
  EXPECT_EQ(ArcSin_G(-1), -k_Degree_90);
  EXPECT_EQ(ArcSin_G(1), k_Degree_90);
  EXPECT_EQ(ArcSin_G(0), k_Degree_0);
  EXPECT_EQ(ArcCos_G(0.5).GetValue(), std::acos(0.5));
  EXPECT_EQ(ArcTan_G(1).GetValue(), std::atan(1.0));
  // A computed cosine that rounding pushed just past 1 is taken as 1: no NaN,
  // no report.
  const double justOver = std::nextafter(1.0, 2.0);
  EXPECT_EQ(ArcCos_G(justOver), k_Degree_0);
  EXPECT_EQ(ArcCos_G(-justOver), k_Degree_180);
  EXPECT_EQ(ArcSin_G(justOver), k_Degree_90);
  EXPECT_EQ(ArcSin_G(-justOver), -k_Degree_90);
  EXPECT_EQ(rec.Count(), 0u);
  // Far outside: reported, and still clamped rather than NaN.
  EXPECT_EQ(ArcCos_G(1.5), k_Degree_0);
  EXPECT_EQ(ArcSin_G(-3), -k_Degree_90);
  // Exactly two reports: one for 1.5 and one for -3. The four arguments that were a single
  // rounding step past 1 added none.
  EXPECT_EQ(rec.Count(), 2u);
  EXPECT_TRUE(rec.Has("base::GetAbsOf_T (d) <= 1.0"));
}

TEST(Scalars, AzimuthNormalisation) {
  struct Case {
    AngleUnit unit;
    double in;
    double outRadians;
  };
  const Case cases[] = {
      {k_Degrees, -90, k_Azimuth_270.GetValue()},
      {k_Degrees, 720, 0.0},
      {k_Degrees, 360, 0.0},
      {k_Degrees, -0.0, 0.0},
      {k_Degrees, 450, std::fmod(450 * 0.017453292519943295, 6.283185307179586)},
      {k_Radians, -6.283185307179586, 0.0},
      // A negative remainder too small to survive adding 2pi leaves 2pi.
      {k_Radians, -1e-17, 6.283185307179586},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const Azimuth az(c.unit, c.in);
    EXPECT_EQ(az.GetValue(), c.outRadians);
    // -0.0 == 0.0 holds, so the comparison above cannot see a negative zero. The remainder of -2pi
    // by 2pi is -0.0, and the sign has to be removed.
    EXPECT_FALSE(std::signbit(az.GetValue()));
  }
  EXPECT_EQ(Angle(k_Degrees, -90).ToAzimuth(), k_Azimuth_270);
  // 270 + 180 = 450 wraps to 90, while 90 + 180 stays below a full turn and is the plain sum in
  // radians.
  EXPECT_EQ(k_Azimuth_270.GetOpposite(), k_Azimuth_90);
  EXPECT_EQ(k_Azimuth_90.GetOpposite().GetValue(), 1.5707963267948966 + 3.141592653589793);
}

TEST(Scalars, AzimuthTurns) {
  AssertRecorder rec;
  const Azimuth a0 = k_Azimuth_0, a180 = k_Azimuth_180;
  EXPECT_EQ(a0.GetAngleTo(a180, k_CCW).GetValue(), k_Pi);
  EXPECT_EQ(a0.GetAngleTo(a180, k_CW).GetValue(), -k_Pi);
  // At exactly half a turn both ways are equally short; the tie goes clockwise, giving -pi. The
  // absolute form drops the sign.
  EXPECT_EQ(a0.GetMinAngleTo(a180).GetValue(), -k_Pi);
  EXPECT_EQ(a0.GetMinAbsAngleTo(a180).GetValue(), k_Pi);
  const Azimuth a10(k_Degrees, 10);
  // Equal azimuths are a turn of 0 in either direction, not a full turn.
  EXPECT_EQ(a10.GetAngleTo(a10, k_CCW).GetValue(), 0.0);
  EXPECT_EQ(a10.GetAngleTo(a10, k_CW).GetValue(), 0.0);
  EXPECT_EQ(a10.GetMinAngleTo(a10).GetValue(), 0.0);
  EXPECT_EQ(a10.GetMinAbsAngleTo(a10).GetValue(), 0.0);
  // Short ways across 0.
  const Azimuth a350(k_Degrees, 350);
  // The way from 350 to 10 passes through 0, so it is +20 and not -340. The tolerance covers the
  // rounding of both azimuths to radians.
  EXPECT_NEAR(a350.GetMinAngleTo(a10).GetDegrees(), 20, 1e-12);
  EXPECT_NEAR(a10.GetMinAngleTo(a350).GetDegrees(), -20, 1e-12);
  EXPECT_EQ(rec.Count(), 0u);
  a0.GetAngleTo(a180, 5);
  EXPECT_TRUE(rec.Has("direction == k_CW || direction == k_CCW"));
}

TEST(Scalars, AzimuthInterpolationAndMirroring) {
  const Azimuth a350(k_Degrees, 350), a30(k_Degrees, 30);
  // The factor is the weight of the object itself: 1 gives 350, 0 gives the argument 30, and 0.5
  // gives 10, halfway along the 40 degree arc through 0. Segment::Interpolate counts the other way
  // round.
  EXPECT_NEAR(a350.Interpolate(a30, 0.5).GetDegrees(), 10, 1e-12);
  EXPECT_EQ(a350.Interpolate(a30, 1), a350);
  EXPECT_NEAR(a350.Interpolate(a30, 0).GetDegrees(), 30, 1e-12);
  // Mirroring doubles the axis and subtracts: 2 * 90 - 10 = 170. Swapping x and y is the same with
  // a 45 degree axis, so 0 becomes 90 and 30 becomes 60.
  EXPECT_NEAR(Azimuth(k_Degrees, 10).GetMirrored(k_Azimuth_90).GetDegrees(), 170, 1e-12);
  EXPECT_EQ(k_Azimuth_0.GetSwappedXY(), k_Azimuth_90);
  EXPECT_NEAR(Azimuth(k_Degrees, 30).GetSwappedXY().GetDegrees(), 60, 1e-12);
}

TEST(Scalars, AzimuthBetween) {
  const Azimuth from(k_Degrees, 300), to(k_Degrees, 30);
  // With false the sweep runs counter-clockwise from 300 through 0 to 30, 90 degrees wide. With
  // true it runs clockwise from 300 down to 30 and covers the remaining 270, so 0 and 90 swap
  // their answers.
  EXPECT_TRUE(IsAzimuthBetween_G(k_Azimuth_0, from, to, false));
  EXPECT_FALSE(IsAzimuthBetween_G(k_Azimuth_90, from, to, false));
  EXPECT_FALSE(IsAzimuthBetween_G(k_Azimuth_0, from, to, true));
  EXPECT_TRUE(IsAzimuthBetween_G(k_Azimuth_90, from, to, true));
  // The ends belong to both sweeps.
  EXPECT_TRUE(IsAzimuthBetween_G(from, from, to, true));
  EXPECT_TRUE(IsAzimuthBetween_G(to, from, to, false));
}

TEST(Scalars, StoredFormsRoundTrip) {
  io::CBlock b(L"s");
  // The sum is 0.30000000000000004, which differs from 0.3 in the last bit and so shows up a
  // writer that drops digits.
  const Unit u(0.1 + 0.2);
  const Area ar(-1e-300);
  const Angle an(k_Degrees, 33.3);
  const Azimuth az(k_Degrees, 123.456);
  EXPECT_TRUE(u.WriteToBlock(b, L"u"));
  EXPECT_TRUE(ar.WriteToBlock(b, L"a"));
  EXPECT_TRUE(an.WriteToBlock(b, L"an"));
  EXPECT_TRUE(az.WriteToBlock(b, L"az"));
  // Angles can be stored in a function item as well as in a block; both carriers must return the
  // same bits.
  io::CBlock_func f(L"f");
  EXPECT_TRUE(an.WriteToBlock(f, L"an"));

  Unit u2;
  Area ar2;
  Angle an2, an3;
  Azimuth az2;
  EXPECT_EQ(u2.ReadFromBlock(b, L"u"), 0);
  EXPECT_EQ(ar2.ReadFromBlock(b, L"a"), 0);
  EXPECT_EQ(an2.ReadFromBlock(b, L"an"), 0);
  EXPECT_EQ(az2.ReadFromBlock(b, L"az"), 0);
  EXPECT_EQ(an3.ReadFromBlock(f, L"an"), 0);
  EXPECT_EQ(u2, u);
  EXPECT_EQ(ar2, ar);
  EXPECT_EQ(an2, an);
  EXPECT_EQ(an3, an);
  EXPECT_EQ(az2, az);

  // The text form reads back the same bits.
  io::CBlock back;
  ASSERT_EQ(io::CBlock::Unpack(b.Pack(), back), 0);
  Angle an4;
  EXPECT_EQ(an4.ReadFromBlock(back, L"an"), 0);
  EXPECT_EQ(an4, an);
}

TEST(Scalars, AnglesBuiltFromDegreesReadBackExactly) {
  // Radians converted to degrees do not always convert back; the writer picks
  // the stored degrees so that the angle reads back bit for bit.
  for (int i = -720; i <= 720; ++i) {
    // Steps of 0.37 cover -266.4 to 266.4 degrees with values that mostly have no exact binary
    // form. A fresh block per round keeps an earlier entry named a from being found.
    const Angle a(k_Degrees, i * 0.37);
    io::CBlock b;
    a.WriteToBlock(b, L"a");
    Angle r;
    ASSERT_EQ(r.ReadFromBlock(b, L"a"), 0);
    ASSERT_EQ(r, a) << i;
  }
}

TEST(Scalars, ReadersReportMissingAndDamagedEntries) {
  io::CBlock b;
  // This entry exists but holds no number, so readers must answer -1, which keeps damaged data
  // apart from the 2 for a missing name.
  b << io::CBlock_named_value(L"text", io::CBlock_value(L"abc"));
  b << io::CBlock_named_value(L"neg", io::CBlock_value(-90.0));
  Azimuth az(k_Degrees, 10);
  // After a failed read the old 10 degrees must still be there, so callers can preset a default
  // before reading.
  EXPECT_EQ(az.ReadFromBlock(b, L"missing"), 2);
  EXPECT_EQ(az.GetDegrees(), Azimuth(k_Degrees, 10).GetDegrees());
  EXPECT_EQ(az.ReadFromBlock(b, L"text"), -1);
  EXPECT_EQ(az, Azimuth(k_Degrees, 10));
  // A number outside one turn is not damage: -90 is accepted and normalised to 270.
  EXPECT_EQ(az.ReadFromBlock(b, L"neg"), 0);
  EXPECT_EQ(az, k_Azimuth_270);
  Unit u(5);
  EXPECT_EQ(u.ReadFromBlock(b, L"text"), -1);
  EXPECT_EQ(u.GetValue(), 5.0);
  EXPECT_EQ(u.ReadFromBlock(b, L"missing"), 2);
  io::CBlock_func f(L"f");
  Angle a(k_Degrees, 1);
  EXPECT_EQ(a.ReadFromBlock(f, L"a"), 2);
  EXPECT_EQ(a, Angle(k_Degrees, 1));
}

TEST(Scalars, AzimuthReaderNormalisesAndRefusesNonFiniteNumbers) {
  struct Case {
    const char* what;
    double stored;
    int result;
    double radians;  // expected value when read
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      // The constructor leaves this at 2pi (written 360, read back as 0): the reader gives 0 at once.
      {"tiny negative", -1e-300, 0, 0.0},
      {"minus one turn", -360.0, 0, 0.0},
      {"just below a turn", 359.5, 0, Azimuth(k_Degrees, 359.5).GetValue()},
      // Radians of 1e308 degrees overflow; reduced in degrees first: 1e308 mod 360 is exact.
      {"huge", 1e308, 0, Azimuth(k_Degrees, std::fmod(1e308, 360.0)).GetValue()},
      {"huge negative", -1e308, 0, Azimuth(k_Degrees, std::fmod(-1e308, 360.0)).GetValue()},
      {"inf", inf, -1, Azimuth(k_Degrees, 10).GetValue()},
      {"-inf", -inf, -1, Azimuth(k_Degrees, 10).GetValue()},
      {"nan", std::nan(""), -1, Azimuth(k_Degrees, 10).GetValue()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    io::CBlock b;
    b << io::CBlock_named_value(L"az", io::CBlock_value(c.stored));
    Azimuth az(k_Degrees, 10);
    ASSERT_EQ(az.ReadFromBlock(b, L"az"), c.result);
    // For refused input the expected radians are those of the 10 degrees set before the read, so
    // this one comparison also proves that the object was left alone.
    EXPECT_EQ(az.GetValue(), c.radians);
    EXPECT_GE(az.GetValue(), 0.0);
    // The reader keeps to the half-open turn from 0 up to but excluding 2pi, which is stricter
    // than the constructor.
    EXPECT_LT(az.GetValue(), 6.283185307179586);
    // What was read is written and reads back to the same bits.
    io::CBlock again;
    az.WriteToBlock(again, L"az");
    Azimuth back;
    ASSERT_EQ(back.ReadFromBlock(again, L"az"), 0);
    EXPECT_EQ(back, az);
  }
}

TEST(Scalars, NormalizedAngles) {
  // The argument is the lower end of the turn that the result must fall in. From 0, -90 becomes
  // 270; from -180, 90 already fits and stays.
  EXPECT_EQ(Angle(k_Degrees, -90).GetNormalized(k_Degree_0), Angle(k_Radians, k_Azimuth_270.GetValue()));
  EXPECT_EQ(Angle(k_Degrees, 90).GetNormalized(-k_Degree_180), k_Degree_90);
  AssertRecorder rec;
  EXPECT_EQ(k_Degree_90.GetRatio(k_Degree_45), 2.0);
  // Dividing by a zero angle trips the check on the divisor; the result is of no interest.
  k_Degree_90.GetRatio(k_Degree_0);
  EXPECT_TRUE(rec.Has("b.m_Value"));
}

}  // namespace
}  // namespace geom
