#include "geomkernel/ValueUnits.h"

#include <gtest/gtest.h>

#include "host/plinth/Value.h"

namespace {

TEST(ChangeValueUnits, ScalingKeepsTheSizeOfConstantsInTheOldUnit) {
  Value v(L"2", Units::kMeter);
  ChangeValueUnits(Units::kMeter, Units::kMillimeter, true, v, 1000.0);
  EXPECT_EQ(v.GetUnits(), Units::kMillimeter);
  EXPECT_EQ(v.GetNumberInUnits(), 2000.0);
  EXPECT_EQ(v.GetValue(), 2.0);

  // A constant in another unit has its number scaled in that unit.
  Value inch(L"2in", Units::kNoUnits);
  ChangeValueUnits(Units::kMeter, Units::kMillimeter, true, inch, 1000.0);
  EXPECT_EQ(inch.GetUnits(), Units::kInch);
  EXPECT_EQ(inch.GetNumberInUnits(), 2000.0);

  // Expressions get the factor, with 14 significant digits.
  Value e(L"a+b", Units::kNoUnits);
  ChangeValueUnits(Units::kMeter, Units::kMillimeter, true, e, 1000.0);
  EXPECT_EQ(e.GetValueText(false), AString(L"(a+b)*1000"));
  EXPECT_EQ(e.GetUnits(), Units::kNoUnits);
  Value third(L"w", Units::kNoUnits);
  ChangeValueUnits(Units::kMeter, Units::kMillimeter, true, third, 1.0 / 3.0);
  EXPECT_EQ(third.GetValueText(false), AString(L"(w)*0.33333333333333"));
}

TEST(ChangeValueUnits, WithoutScalingOnlyTheUnitChanges) {
  Value v(L"2", Units::kMeter);
  ChangeValueUnits(Units::kMeter, Units::kMillimeter, false, v, 1000.0);
  EXPECT_EQ(v.GetUnits(), Units::kMillimeter);
  EXPECT_EQ(v.GetNumberInUnits(), 2.0);

  Value other(L"2", Units::kInch);
  ChangeValueUnits(Units::kMeter, Units::kMillimeter, false, other, 1000.0);
  EXPECT_EQ(other.GetUnits(), Units::kInch);
  EXPECT_EQ(other.GetNumberInUnits(), 2.0);

  Value e(L"a+b", Units::kNoUnits);
  ChangeValueUnits(Units::kMeter, Units::kMillimeter, false, e, 1000.0);
  EXPECT_EQ(e.GetValueText(false), AString(L"a+b"));

  Value empty(Units::kMeter);
  ChangeValueUnits(Units::kMeter, Units::kMillimeter, true, empty, 1000.0);
  EXPECT_TRUE(empty.IsEmpty());
}

}  // namespace
