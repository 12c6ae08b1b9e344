/*
 * Checks that a FloatValue's number survives parsing, arithmetic and storage exactly, and that
 * failures change nothing. Numbers are compared with exact equality rather than a tolerance,
 * because the stored text is meant to restore every bit. The storage tests write into a block,
 * pack and unpack it, then read into targets preset to other values, so that a read which did
 * nothing would show. Refused writes are checked by the block staying empty.
 */
#include "host/plinth/FloatValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FloatValue, ReadsTextsWithAndWithoutUnits) {
  struct {
    const wchar_t* text;
    // The unit a bare number is taken in; a unit named in the text wins over it.
    int units;
    double si;
    int unitsAfter;
  } cases[] = {
      {L"2.5GHz", Units::kNoUnits, 2.5e9, Units::kGigaHertz},
      {L"3", Units::kGigaHertz, 3e9, Units::kGigaHertz},  // bare: the given unit
      {L"3", Units::kNoUnits, 3.0, Units::kNoUnits},
      {L"1mm", Units::kGigaHertz, 0.001, Units::kMillimeter},  // the caller checks a change of kind
      {L"1GHz+1MHz", Units::kNoUnits, 1.001e9, Units::kGigaHertz},  // an expression: default unit of its kind
      {L"2*pi", Units::kNoUnits, 6.283185307179586, Units::kNoUnits},
      {L"0.5", Units::kLengthNoName, 0.5, Units::kLengthNoName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(AString(c.text).ToUtf8());
    FloatValue f(0.0, c.units);
    AString err;
    ASSERT_TRUE(f.SetValueText(c.text, c.units, &err)) << err;
    EXPECT_EQ(f.GetValue(), c.si);
    EXPECT_EQ(f.GetUnits(), c.unitsAfter);
  }
  // Failures leave the value as it was.
  FloatValue f(1e9, Units::kGigaHertz);
  // The value starts as 1GHz, so a failure that had already stored a number or a unit would be
  // caught. The texts cover an empty string, a variable, an unfinished expression, an unreadable
  // unit and a division with no finite result.
  for (const wchar_t* bad : {L"", L"w", L"2*(", L"1Mm", L"1/0"}) {
    SCOPED_TRACE(AString(bad).ToUtf8());
    AString err;
    EXPECT_FALSE(f.SetValueText(bad, &err));
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(f.GetValue(), 1e9);
    EXPECT_EQ(f.GetUnits(), Units::kGigaHertz);
  }
}

TEST(FloatValue, TextsArithmeticAndEquality) {
  FloatValue f(1e9, Units::kGigaHertz);
  EXPECT_EQ(f.GetValueText(), AString(L"1GHz"));
  EXPECT_EQ(f.GetValueText(false), AString(L"1"));
  EXPECT_EQ(f.GetNumberInUnits(), 1.0);
  // The operand contributes its SI number, not the 250 it shows in MHz: 1e9 + 2.5e8 + 0.5e8 =
  // 1.3e9, still shown in GHz.
  f += FloatValue(2.5e8, Units::kMegaHertz);
  f += 0.5e8;
  EXPECT_EQ(f.GetValue(), 1.3e9);
  EXPECT_EQ(f.GetValueText(), AString(L"1.3GHz"));
  EXPECT_EQ(FloatValue(1e-6, Units::kMeter).GetValueText(L"%g"), AString(L"1e-06meter"));
  EXPECT_EQ(FloatValue(1e-6, Units::kMicrometer).GetValueText(L"%-g"), AString(L"1um"));
  EXPECT_EQ(FloatValue(3.0).GetValueText(L"%g"), AString(L"3"));
  // Assigning a double replaces only the SI number, so this is 2 Hz shown in GHz, not 2 GHz.
  f = 2.0;
  EXPECT_EQ(f.GetValue(), 2.0);
  EXPECT_EQ(f.GetUnits(), Units::kGigaHertz);

  EXPECT_EQ(FloatValue(1e9, Units::kGigaHertz), FloatValue(1e9, Units::kMegaHertz));
  EXPECT_EQ(FloatValue(0.0, Units::kGigaHertz), FloatValue(0.0, Units::kNoUnits));  // the zero step check
  EXPECT_FALSE(FloatValue(1.0, Units::kMeter) == FloatValue(1.0, Units::kHertz));
  EXPECT_FALSE(FloatValue(1.0, Units::kMeter) == FloatValue(2.0, Units::kMeter));
  EXPECT_EQ(FloatValue(1.0, 825).GetUnitType(), Units::kFrequency);
}

TEST(FloatValue, BlockExchangeRoundTripsEveryBit) {
  // 1e9 / 3 and 0.1 + 0.2 need nearly all their digits to come back exactly, and Celsius converts
  // with an offset as well as a factor, so rounding in either direction would show here.
  std::vector<FloatValue> list = {
      FloatValue(1e9, Units::kGigaHertz), FloatValue(2.5e9, Units::kGigaHertz), FloatValue(3.0),
      FloatValue(1e9 / 3.0, Units::kGigaHertz), FloatValue(0.1 + 0.2, Units::kMillimeter),
      FloatValue(295.15, Units::kCelsius), FloatValue(-7.5e-12, Units::kPicosecond),
  };
  FloatValue single(1.1e9 / 7.0, Units::kMegaHertz);
  io::CBlock b(L"Sweep");
  ASSERT_EQ(io::DoDataExchange(b, false, L"ValueList", list), io::k_Read);
  ASSERT_EQ(io::DoDataExchange(b, false, L"StartValue", single), io::k_Read);
  io::CBlock back;
  ASSERT_EQ(io::CBlock::Unpack(b.Pack(), back), 0);

  // Starts with one element, so a read that appended instead of replacing would fail the size
  // check.
  std::vector<FloatValue> read = {FloatValue(99.0)};
  ASSERT_EQ(io::DoDataExchange(back, true, L"ValueList", read), io::k_Read);
  ASSERT_EQ(read.size(), list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].GetValue(), list[i].GetValue());
    EXPECT_EQ(read[i].GetUnits(), list[i].GetUnits());
  }
  // Starts without a unit, so the MHz expected below can only come from the stored text.
  FloatValue s;
  ASSERT_EQ(io::DoDataExchange(back, true, L"StartValue", s), io::k_Read);
  EXPECT_EQ(s.GetValue(), single.GetValue());
  EXPECT_EQ(s.GetUnits(), Units::kMegaHertz);

  // Missing and bad keys leave the targets untouched.
  io::CBlock bad;
  io::CBlock_func f(L"ValueList");
  // The first text is good and the second is not, so an element parsed before the failure must not
  // reach the caller's list.
  f << io::CBlock_value(AString(L"1GHz")) << io::CBlock_value(AString(L"oops("));
  bad << f;
  bad << io::CBlock_named_value(L"StartValue", io::CBlock_value(AString(L"x")));
  std::vector<FloatValue> keep = {FloatValue(5.0)};
  EXPECT_EQ(io::DoDataExchange(bad, true, L"ValueList", keep), io::k_BadValue);
  EXPECT_EQ(io::DoDataExchange(bad, true, L"FrequencyList", keep), io::k_Missing);
  ASSERT_EQ(keep.size(), 1u);
  EXPECT_EQ(keep[0].GetValue(), 5.0);
  FloatValue one(5.0);
  EXPECT_EQ(io::DoDataExchange(bad, true, L"StartValue", one), io::k_BadValue);
  EXPECT_EQ(one.GetValue(), 5.0);
}

}  // namespace

// The text a FloatValue writes reads back to the same SI number, whatever its
// display unit: a number that overflows there is written in SI, -0 keeps its
// sign, and a non-finite number is refused rather than written as "inf".
TEST(FloatValue, StoredTextReadsBackAtTheEdges) {
  struct Case {
    const char* what;
    FloatValue value;
    const wchar_t* text;
  };
  // 1e306 m would be 1e309 mm, beyond the largest double of about 1.8e308, so the text falls back
  // to meters. In hertz the number is already SI and the unit stays.
  const Case cases[] = {
      {"overflow in mm", FloatValue(1e306, Units::kMillimeter), L"1e+306meter"},
      {"overflow in Hz stays", FloatValue(1e306, Units::kHertz), L"1e+306Hz"},
      {"overflow in fs", FloatValue(-1e300, Units::kFemtosecond), L"-1e+300s"},
      {"minus zero", FloatValue(-0.0, Units::kMillimeter), L"-0mm"},
      {"minus zero in kel", FloatValue(-0.0, Units::kKelvin), L"-0kel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.value.GetValueText(true), AString(c.text));
    io::CBlock b;
    FloatValue w = c.value;
    ASSERT_EQ(io::DoDataExchange(b, false, L"F", w), io::k_Read);
    io::CBlock back;
    ASSERT_EQ(io::CBlock::Unpack(b.Pack(), back), 0);
    // Has the same unit as the case but another number, so the read must really replace it.
    FloatValue r(7.0, c.value.GetUnits());
    ASSERT_EQ(io::DoDataExchange(back, true, L"F", r), io::k_Read);
    EXPECT_EQ(r.GetValue(), c.value.GetValue());
    // -0.0 == 0.0 is true, so the lost sign of a zero would pass the comparison above.
    EXPECT_EQ(std::signbit(r.GetValue()), std::signbit(c.value.GetValue()));
    // Only the kind can be compared: a length written as 1e+306meter comes back in meters, not in
    // mm.
    EXPECT_EQ(r.GetUnitType(), c.value.GetUnitType());
  }
  for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    SCOPED_TRACE(bad);
    io::CBlock b;
    FloatValue f(bad, Units::kMillimeter);
    EXPECT_EQ(io::DoDataExchange(b, false, L"F", f), io::k_BadValue);
    // The finite element comes first, so this also checks that nothing is written before the bad
    // one is found.
    std::vector<FloatValue> list{FloatValue(1.0), f};
    EXPECT_EQ(io::DoDataExchange(b, false, L"L", list), io::k_BadValue);
    EXPECT_TRUE(b.empty());
  }
}
