/*
 * Pins down the edge behaviour of the small numeric helpers: ties, signed zeros, rounding of
 * halves, wrap-around, and tolerant comparison of doubles. The expected values are literals, so a
 * changed rule shows up as a failed line. The comparison table runs through both entry points,
 * which must give the same verdict when the scale is the larger magnitude. The tests share no
 * fixture; the random one works on process-wide generator state and therefore seeds it first.
 */
#include "plinthutils/BaseMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plinthutils/Random.h"

namespace {

// The two zeros compare equal, so the sign bit is what reveals which argument came back.
TEST(BaseMath, MinMaxTakeTheSecondOnTies) {
  const double pz = 0.0, nz = -0.0;
  EXPECT_TRUE(std::signbit(base::GetMinOf_T(pz, nz)));
  EXPECT_TRUE(std::signbit(base::GetMaxOf_T(pz, nz)));
  EXPECT_FALSE(std::signbit(base::GetMaxOf_T(nz, pz)));
  EXPECT_EQ(base::GetMinOf_T(3, 1, 2), 1);
  EXPECT_EQ(base::GetMaxOf_T(3, 1, 2, 7), 7);
  EXPECT_EQ(base::GetAbsOf_T(-2.5), 2.5);
  EXPECT_EQ(Abs_T(-3.0), 3.0);
}

TEST(BaseMath, RoundDivideAndModulo) {
  EXPECT_EQ(base::RoundDivide_T(7.3, 2.5), 3.0);
  EXPECT_EQ(base::RoundDivide_T(-7.3, 2.5), -3.0);
  // Quotient 3, remainder 1: twice the remainder reaches the divisor 2, so the half moves away
  // from zero to 4.
  EXPECT_EQ(base::RoundDivide_T(7, 2), 4);
  // Integer division truncates to -3 with remainder -1; the signs differ, so the step is -1 and
  // gives -4.
  EXPECT_EQ(base::RoundDivide_T(-7, 2), -4);
  EXPECT_EQ(base::RoundDivide_T(5, 3), 2);
  EXPECT_EQ(base::GetModulo_T(-1.0, 6.0), 5.0);
  EXPECT_EQ(base::GetModulo_T(13.0, 6.0), 1.0);
  // The % operator leaves -1 here, and adding 3 brings it into range.
  EXPECT_EQ(base::GetModulo_T(-7, 3), 2);
  // Always in [0, m): a tiny negative value that would round up to m gives 0.
  EXPECT_EQ(base::GetModulo_T(-1e-20, 6.0), 0.0);
  // EXPECT_EQ would accept -0.0, hence the sign bit; fmod returns -0.0 for both of these inputs.
  EXPECT_FALSE(std::signbit(base::GetModulo_T(-0.0, 6.0)));
  EXPECT_FALSE(std::signbit(base::GetModulo_T(-6.0, 6.0)));
}

TEST(BaseMath, DoublesEqualWithinTolerances) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(AreDoublesEqual_G(inf, inf, 1e-10, 0));
  // Without the early finiteness check this would pass as equal: the difference and relTol * scale
  // are both infinite.
  EXPECT_FALSE(AreDoublesEqual_G(inf, 1e300, 1, 1));
  EXPECT_FALSE(AreDoublesEqual_G(std::nan(""), std::nan(""), 1, 1));
  EXPECT_TRUE(AreDoublesEqual_G(1e-12, -1e-12, 0, 1e-11));
  EXPECT_TRUE(AreDoublesEqual_G(1.0, 1.0 + 1e-11, 1e-10, 0));
  EXPECT_FALSE(AreDoublesEqual_G(1.0, 1.0 + 1e-9, 1e-10, 0));
  EXPECT_FALSE(AreDoublesEqual_G(1.0, 1.0 + 1e-9, 0, 0));
}

// The five steps of the rule on edge values: each row names the step that
// decides it.
TEST(BaseMath, DoublesEqualScaledFollowsItsFiveStepsOnEdgeValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double big = std::numeric_limits<double>::max();
  const double sub = std::numeric_limits<double>::denorm_min();
  // Far enough from sub that their opposite-signed difference, 5 * sub, exceeds an absTol of sub2,
  // so step 2 and not step 3 accepts that row.
  const double sub2 = 4 * sub;
  const double tiny = std::numeric_limits<double>::min();  // smallest normal
  struct Case {
    const char* what;
    double a, b, relTol, absTol;
    bool equal;
  };
  // The two numbers after a and b are relTol, then absTol; both are doubles, so swapping them
  // still compiles.
  const Case cases[] = {
      // 1. not finite: exact equality only
      {"+inf, +inf", inf, inf, 0, 0, true},
      {"-inf, -inf", -inf, -inf, 1e-14, 0, true},
      {"+inf, -inf", inf, -inf, 1, 1, false},
      {"inf, DBL_MAX", inf, big, 1, 1, false},
      {"NaN, NaN", nan, nan, 1, 1, false},
      {"NaN, 0 with huge tolerances", nan, 0.0, 1e300, 1e300, false},
      // 2. both within absTol
      {"+0, -0 with tolerances 0", 0.0, -0.0, 0, 0, true},
      {"-0, +0 with absTol", -0.0, 0.0, 0, 1e-300, true},
      {"subnormals within absTol", sub, -sub2, 0, sub2, true},
      // 3. difference within absTol
      {"1, 1+1e-9 with absTol 1e-8", 1.0, 1.0 + 1e-9, 0, 1e-8, true},
      // 4. relTol 0: exact equality
      {"both tolerances 0, equal", 0.1, 0.1, 0, 0, true},
      {"both tolerances 0, one ulp apart", 1.0, std::nextafter(1.0, 2.0), 0, 0, false},
      {"subnormal against 0, both tolerances 0", sub, 0.0, 0, 0, false},
      // 5. relative to the larger magnitude
      {"1, 1+5e-15", 1.0, 1.0 + 5e-15, 1e-14, 0, true},
      {"1, 1+2e-14", 1.0, 1.0 + 2e-14, 1e-14, 0, false},
      {"0, 1e-300: only an exact zero equals zero", 0.0, 1e-300, 1e-14, 0, false},
      {"subnormal against 0 with relTol", sub, 0.0, 1e-14, 0, false},
      {"subnormals against each other", sub, sub2, 1e-14, 0, false},
      {"subnormals, relTol 1", sub, sub2, 1.0, 0, true},
      {"smallest normal and its neighbour: one ulp is 2e-16 relative", tiny, std::nextafter(tiny, 1.0), 1e-14, 0, true},
      {"DBL_MAX against itself", big, big, 1e-14, 0, true},
      {"DBL_MAX and its neighbour", big, std::nextafter(big, 0.0), 1e-14, 0, true},
      {"+DBL_MAX, -DBL_MAX: the difference overflows", big, -big, 1e-14, 0, false},
      {"-DBL_MAX, -DBL_MAX", -big, -big, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AreDoublesEqual_G(c.a, c.b, c.relTol, c.absTol), c.equal);
    EXPECT_EQ(AreDoublesEqual_G(c.b, c.a, c.relTol, c.absTol), c.equal) << "symmetric";
    // Unlike std::max, fmax drops a NaN operand, but step 1 settles the NaN rows before the scale
    // is read.
    const double scale = std::fmax(std::fabs(c.a), std::fabs(c.b));
    EXPECT_EQ(AreDoublesEqualScaled_G(c.a, c.b, scale, c.relTol, c.absTol), c.equal);
  }
  // The scale is the caller's: against a scale of 1 two values near 0 that
  // differ by 1e-15 are equal, against their own magnitude they are not.
  EXPECT_TRUE(AreDoublesEqualScaled_G(1e-15, 2e-15, 1.0, 1e-14, 0));
  // The limit is 1e-14 * 2e-15 = 2e-29, far below the difference of 1e-15.
  EXPECT_FALSE(AreDoublesEqual_G(1e-15, 2e-15, 1e-14, 0));
  // A scale that is NaN or 0 makes step 5 false.
  EXPECT_FALSE(AreDoublesEqualScaled_G(1.0, 1.0 + 1e-15, nan, 1e-14, 0));
  EXPECT_FALSE(AreDoublesEqualScaled_G(1.0, 1.0 + 1e-15, 0.0, 1e-14, 0));
}

TEST(Random, SeededSequencesRepeatAndStayInTheUnitInterval) {
  base::SetRandomSeed_G(123);
  double first[5];
  for (double& d : first) d = base::GetRandomDouble_G();
  // Reseeding restarts the sequence; otherwise the next loop would compare against draws six to
  // ten.
  base::SetRandomSeed_G(123);
  for (double d : first) EXPECT_EQ(base::GetRandomDouble_G(), d);
  for (int i = 0; i < 1000; ++i) {
    const double d = base::GetRandomDouble_G();
    ASSERT_GE(d, 0.0);
    // The largest possible draw is (2^53 - 1) * 2^-53, just under 1.
    ASSERT_LT(d, 1.0);
  }
}

}  // namespace
