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

// An expression's plain result is a number in the value's own unit, like a
// constant's: an expression in the old unit follows the same rule as a
// constant in it (scaling multiplies, otherwise only the unit changes), so a
// constant and an expression of the same number stay equal.
TEST(ChangeValueUnits, ExpressionsInTheOldUnitFollowTheConstants) {
  for (bool scale : {true, false}) {
    SCOPED_TRACE(scale ? "scaling" : "not scaling");
    Value constant(L"2", Units::kMeter);
    Value expression(L"1+1", Units::kMeter);
    ASSERT_EQ(constant.GetValue(), expression.GetValue());
    ChangeValueUnits(Units::kMeter, Units::kMillimeter, scale, constant, 1000.0);
    ChangeValueUnits(Units::kMeter, Units::kMillimeter, scale, expression, 1000.0);
    EXPECT_EQ(expression.GetUnits(), Units::kMillimeter);
    EXPECT_EQ(expression.GetValueText(false), AString(scale ? L"(1+1)*1000" : L"1+1"));
    EXPECT_DOUBLE_EQ(expression.GetValue(), constant.GetValue());
    // Scaling keeps the physical size (2 m), not scaling keeps the number (2 mm).
    EXPECT_DOUBLE_EQ(expression.GetValue(), scale ? 2.0 : 0.002);
  }
  // An expression in another unit keeps its unit: scaled, or left alone.
  Value inch(L"w*2", Units::kInch);
  ChangeValueUnits(Units::kMeter, Units::kMillimeter, true, inch, 1000.0);
  EXPECT_EQ(inch.GetValueText(false), AString(L"(w*2)*1000"));
  EXPECT_EQ(inch.GetUnits(), Units::kInch);
  Value untouched(L"w*2", Units::kInch);
  ChangeValueUnits(Units::kMeter, Units::kMillimeter, false, untouched, 1000.0);
  EXPECT_EQ(untouched.GetValueText(false), AString(L"w*2"));
  EXPECT_EQ(untouched.GetUnits(), Units::kInch);
}

}  // namespace
