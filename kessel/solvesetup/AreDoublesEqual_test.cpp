/*
 * Checks the tolerant comparisons with a table of number pairs and tolerances, then checks that
 * the scaled form takes its scale from the caller.
 */
#include "kessel/solvesetup/AreDoublesEqual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(AreDoublesEqual, RelativeAndAbsoluteTolerances) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double a, b, rel, abs;
    bool equal;
  } cases[] = {
      {1.0, 1.0 + 5e-15, 1e-14, 0, true},
      {1.0, 1.0 + 2e-14, 1e-14, 0, false},
      {0.0, 1e-300, 1e-14, 0, false},  // absTol 0: only an exact zero equals zero
      {0.0, -0.0, 0, 0, true},
      {inf, inf, 1e-14, 0, true},
      {inf, -inf, 1e-14, 0, false},
      {inf, 1e308, 1e-14, 1e300, false},
      {nan, nan, 1e-14, 1, false},
      {2.0, 2.0, 0, 0, true},
      {2.0, std::nextafter(2.0, 3.0), 0, 0, false},
      {1e-13, -1e-13, 0, 1e-12, true},  // both within absTol of zero
      {5.0, 5.5, 0, 0.5, true},
      {-100.0, -100.0 - 1e-13, 1e-14, 0, true},
  };
  // For 1.0 the relative tolerance 1e-14 allows a gap of about 1e-14, so 5e-15 passes and 2e-14
  // does not.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " vs " << c.b << " rel " << c.rel << " abs " << c.abs);
    EXPECT_EQ(AreDoublesEqual_G(c.a, c.b, c.rel, c.abs), c.equal);
    // The order of the arguments must not matter, since the scale is the larger magnitude of the
    // two.
    EXPECT_EQ(AreDoublesEqual_G(c.b, c.a, c.rel, c.abs), c.equal);
  }
}

TEST(AreDoublesEqual, ScaledUsesTheGivenScale) {
  // The gap is just under 0.001. Scale 1000 allows 1000 * 1e-6 = 0.001, scale 1 only 0.000001.
  EXPECT_TRUE(AreDoublesEqualScaled_G(1.0, 1.001, 1000.0, 1e-6, 0));
  EXPECT_FALSE(AreDoublesEqualScaled_G(1.0, 1.001, 1.0, 1e-6, 0));
}
