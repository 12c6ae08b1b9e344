#include "plinthutils/BaseMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plinthutils/Random.h"

namespace {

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
  EXPECT_EQ(base::RoundDivide_T(7, 2), 4);
  EXPECT_EQ(base::RoundDivide_T(-7, 2), -4);
  EXPECT_EQ(base::RoundDivide_T(5, 3), 2);
  EXPECT_EQ(base::GetModulo_T(-1.0, 6.0), 5.0);
  EXPECT_EQ(base::GetModulo_T(13.0, 6.0), 1.0);
  EXPECT_EQ(base::GetModulo_T(-7, 3), 2);
  // Always in [0, m): a tiny negative value that would round up to m gives 0.
  EXPECT_EQ(base::GetModulo_T(-1e-20, 6.0), 0.0);
  EXPECT_FALSE(std::signbit(base::GetModulo_T(-0.0, 6.0)));
  EXPECT_FALSE(std::signbit(base::GetModulo_T(-6.0, 6.0)));
}

TEST(BaseMath, DoublesEqualWithinTolerances) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(AreDoublesEqual_G(inf, inf, 1e-10, 0));
  EXPECT_FALSE(AreDoublesEqual_G(inf, 1e300, 1, 1));
  EXPECT_FALSE(AreDoublesEqual_G(std::nan(""), std::nan(""), 1, 1));
  EXPECT_TRUE(AreDoublesEqual_G(1e-12, -1e-12, 0, 1e-11));
  EXPECT_TRUE(AreDoublesEqual_G(1.0, 1.0 + 1e-11, 1e-10, 0));
  EXPECT_FALSE(AreDoublesEqual_G(1.0, 1.0 + 1e-9, 1e-10, 0));
  EXPECT_FALSE(AreDoublesEqual_G(1.0, 1.0 + 1e-9, 0, 0));
}

TEST(Random, SeededSequencesRepeatAndStayInTheUnitInterval) {
  base::SetRandomSeed_G(123);
  double first[5];
  for (double& d : first) d = base::GetRandomDouble_G();
  base::SetRandomSeed_G(123);
  for (double d : first) EXPECT_EQ(base::GetRandomDouble_G(), d);
  for (int i = 0; i < 1000; ++i) {
    const double d = base::GetRandomDouble_G();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
  }
}

}  // namespace
