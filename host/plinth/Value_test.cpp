#include "host/plinth/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/plinth/QuorraApplication.h"
#include "host/plinth/VariableValues.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class NullApp : public IQuorraApplication {
public:
  QuorraMessageManager* GetMessageManager() override { return nullptr; }
};

// The texts the system writes as constants, parsed as values of type 90 (the
// text carries its own unit), with their SI numbers.
TEST(Value, SystemConstantsParseAndEvaluate) {
  struct {
    const wchar_t* text;
    int units;          // the unit the value is made with
    double si;          // golden SI number
    int unitsAfter;     // the unit the value has afterwards
    int kind;
    const wchar_t* shown;  // GetValueText(true)
  } cases[] = {
      {L"22cel", 90, 295.15, Units::kCelsius, Units::kTemperature, L"22cel"},  // 22 + 273.15 K
      {L"90deg", 90, kPi / 2, Units::kDegree, Units::kAngle, L"90deg"},       // 90 * pi / 180
      {L"-90deg", 90, -kPi / 2, Units::kDegree, Units::kAngle, L"-90deg"},
      {L"0meter", 90, 0.0, Units::kMeter, Units::kLength, L"0meter"},
      {L"1mm", 90, 0.001, Units::kMillimeter, Units::kLength, L"1mm"},       // 1 / 1000
      {L"2.5GHz", 90, 2.5e9, Units::kGigaHertz, Units::kFrequency, L"2.5GHz"},
      {L" 1 mm ", 90, 0.001, Units::kMillimeter, Units::kLength, L"1mm"},
      {L"-10cel", 90, 263.15, Units::kCelsius, Units::kTemperature, L"-10cel"},  // not -(10 + 273.15)
      {L"2", Units::kMillimeter, 0.002, Units::kMillimeter, Units::kLength, L"2mm"},  // bare: the value's unit
      {L"22", Units::kCelsius, 295.15, Units::kCelsius, Units::kTemperature, L"22cel"},
      {L"2", 90, 2.0, 90, Units::kNoUnit, L"2"},
      {L"90deg", Units::kMillimeter, kPi / 2, Units::kDegree, Units::kAngle, L"90deg"},  // the text's unit wins
      {L"1e-3", Units::kLengthNoName, 0.001, Units::kLengthNoName, Units::kLength, L"1e-3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(AString(c.text).ToUtf8());
    Value v(c.text, c.units);
    ASSERT_TRUE(v.IsValid()) << v.GetParseError();
    EXPECT_TRUE(v.IsConstant());
    EXPECT_EQ(v.GetParameterType(), val::k_RealParameter);
    double si = -1;
    AString err;
    ASSERT_TRUE(v.Evaluate(si, nullptr, &err)) << err;
    EXPECT_EQ(si, c.si);
    EXPECT_EQ(v.GetUnits(), c.unitsAfter);
    EXPECT_EQ(v.GetUnitType(), c.kind);
    EXPECT_EQ(v.GetValueText(true), AString(c.shown));
    EXPECT_EQ(static_cast<double>(v), c.si);
  }
}

TEST(Value, ExpressionOverProjectVariable) {
  VariableValues vars;
  vars.SetVariable(L"$w", Value(L"2mm", Units::kNoUnits));
  Value v(L"$w*2+1mm", Units::kNoUnits);
  ASSERT_TRUE(v.IsValid());
  EXPECT_FALSE(v.IsConstant());
  EXPECT_EQ(v.GetExplicitUnits(), Units::kNoUnits);
  EXPECT_EQ(v.GetVariableNames(), std::vector<AString>{L"$w"});
  double si = 0;
  int kind = -1;
  AString err;
  ASSERT_TRUE(v.Evaluate(si, &vars, &err, &kind)) << err;
  EXPECT_EQ(si, 0.005);  // 2 * 0.002 + 0.001
  EXPECT_EQ(kind, Units::kLength);
  EXPECT_EQ(v.GetValueText(), AString(L"$w*2+1mm"));  // an expression is written as typed

  // A variable given as a bare number in millimetres counts the same.
  vars.SetVariable(L"$w", Value(L"2", Units::kMillimeter));
  ASSERT_TRUE(v.Evaluate(si, &vars, &err)) << err;
  EXPECT_EQ(si, 0.005);

  // Without the variable: a clear error, the out value untouched.
  si = -7;
  EXPECT_FALSE(v.Evaluate(si, nullptr, &err));
  EXPECT_EQ(err, AString(L"Undefined variable '$w'"));
  EXPECT_EQ(si, -7);
  EXPECT_EQ(v.GetValue(), 0.0);

  // Evaluated into a constant: in the default unit of its kind (mm).
  ASSERT_TRUE(v.ReplaceWithEvaluatedValueBase(&vars));
  EXPECT_TRUE(v.IsConstant());
  EXPECT_EQ(v.GetValueText(true), AString(L"5mm"));
  EXPECT_EQ(v.GetValue(), 0.005);
}

TEST(Value, CircularDefinitionsAreErrors) {
  VariableValues vars;
  vars.SetVariable(L"a", Value(L"b+1", Units::kMillimeter));
  vars.SetVariable(L"b", Value(L"c*2", Units::kMillimeter));
  vars.SetVariable(L"c", Value(L"a", Units::kMillimeter));
  vars.SetVariable(L"self", Value(L"self", Units::kNoUnits));
  vars.SetVariable(L"ok", Value(L"3mm", Units::kNoUnits));
  double si = 0;
  AString err;
  EXPECT_FALSE(Value(L"ok+a", 90).Evaluate(si, &vars, &err));
  EXPECT_EQ(err, AString(L"Circular definition: a -> b -> c -> a"));
  EXPECT_FALSE(vars.Evaluate(L"self", si, &err));
  EXPECT_EQ(err, AString(L"Circular definition: self -> self"));
  EXPECT_TRUE(vars.Evaluate(L"ok", si, &err));
  EXPECT_FALSE(vars.CheckAll(&err));

  // A variable used twice is no cycle, and a long doubling chain stays fast:
  // each variable is evaluated once (2^60 walks otherwise).
  VariableValues chain;
  chain.SetVariable(L"x0", Value(L"1", 90));
  for (int i = 1; i <= 60; ++i)
    chain.SetVariable(AString::Formatted(L"x%d", i), Value(AString::Formatted(L"x%d+x%d", i - 1, i - 1), 90));
  ASSERT_TRUE(chain.Evaluate(L"x60", si, &err)) << err;
  EXPECT_EQ(si, std::ldexp(1.0, 60));

  // Very long chains are refused, not overflowed.
  VariableValues deep;
  deep.SetVariable(L"v0", Value(L"1", 90));
  for (int i = 1; i <= 1000; ++i)
    deep.SetVariable(AString::Formatted(L"v%d", i), Value(AString::Formatted(L"v%d+1", i - 1), 90));
  EXPECT_FALSE(deep.Evaluate(L"v1000", si, &err));
  EXPECT_NE(err.Find(L"nested too deeply"), -1) << err;
}

TEST(Value, BadTextsAndEmptyValues) {
  Value empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty.GetParameterType(), val::k_InvalidParameter);
  double si = -1;
  AString err;
  EXPECT_FALSE(empty.Evaluate(si, nullptr, &err));
  EXPECT_EQ(err, AString(L"The value is empty"));
  EXPECT_EQ(empty.GetValue(), 0.0);
  EXPECT_EQ(Value(Units::kDegree).GetUnits(), Units::kDegree);

  // A text that does not parse is kept for display, and says why it fails.
  Value bad(L"2*", Units::kMillimeter);
  EXPECT_FALSE(bad.IsEmpty());
  EXPECT_FALSE(bad.IsValid());
  EXPECT_EQ(bad.GetValueText(), AString(L"2*"));
  EXPECT_FALSE(bad.Evaluate(si, nullptr, &err));
  EXPECT_TRUE(err.StartsWith(L"Syntax error at position 3")) << err;
  // "Error" is a name: it parses, and converts to 0 as it cannot be evaluated.
  EXPECT_EQ(static_cast<double>(Value(L"Error", 90)), 0.0);

  // A failed SetValueText leaves the value as it was.
  Value v(L"1mm", 90);
  EXPECT_FALSE(v.SetValueText(L"1Mm", &err));
  EXPECT_NE(err.Find(L"unknown unit 'Mm'"), -1) << err;
  EXPECT_EQ(v.GetValueText(), AString(L"1mm"));
  EXPECT_TRUE(v.SetValueText(L"3"));  // keeps mm
  EXPECT_EQ(v.GetValue(), 0.003);
  EXPECT_TRUE(v.SetValueText(L"3", 90));
  EXPECT_EQ(v.GetValue(), 3.0);
  EXPECT_TRUE(v.SetValueText(L"  "));
  EXPECT_TRUE(v.IsEmpty());

  // Non-finite numbers make no valid constant.
  EXPECT_FALSE(Value(HUGE_VAL, Units::kMeter).IsValid());
  EXPECT_FALSE(Value(L"1e308*10", 90).Evaluate(si, nullptr, &err));
}

TEST(Value, ConstantsFromNumbersKeepTheirBits) {
  struct {
    double si;
    int units;
    const wchar_t* shown;
  } cases[] = {
      {0.1, Units::kMillimeter, L"100mm"},
      {0.005, Units::kMillimeter, L"5mm"},
      {1.0 / 3.0, Units::kInch, nullptr},
      {2.5e9, Units::kGigaHertz, L"2.5GHz"},
      {295.15, Units::kCelsius, L"22cel"},
      {-1e-9, Units::kNanometer, L"-1nm"},
      {0.7, Units::kDegree, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.si);
    Value v(c.si, c.units);
    EXPECT_EQ(v.GetValue(), c.si);
    if (c.shown) {
      EXPECT_EQ(v.GetValueText(), AString(c.shown));
    }
    // Written and read back: the text gives the same SI number.
    EXPECT_EQ(Value(v.GetValueText(), Units::kNoUnits).GetValue(), c.si) << v.GetValueText();
  }
}

TEST(Value, UnitsAndTextsWithoutUnits) {
  Value v(L"2mm", 90);
  EXPECT_EQ(v.GetExplicitUnits(), Units::kMillimeter);
  EXPECT_EQ(v.GetValueText(false), AString(L"2"));
  EXPECT_EQ(v.GetNumberInUnits(), 2.0);
  {
    const bool prev = Units::SetMustWriteUnits(false);
    EXPECT_EQ(v.GetValueText(), AString(L"2"));
    Units::SetMustWriteUnits(prev);
  }
  EXPECT_EQ(v.GetValueText(), AString(L"2mm"));

  Value re = v;
  re.SetUnits(Units::kMicrometer);  // same number, other unit
  EXPECT_EQ(re.GetValueText(), AString(L"2um"));
  EXPECT_EQ(re.GetExplicitUnits(), Units::kMicrometer);
  Value bare(L"2", Units::kMillimeter);
  bare.SetUnits(Units::kMicrometer);
  EXPECT_EQ(bare.GetText(), AString(L"2"));
  EXPECT_EQ(bare.GetValue(), 2e-6);
  // A constant made from a number names its unit in its text.
  EXPECT_EQ(Value(0.002, Units::kMillimeter).GetText(), AString(L"2mm"));
  EXPECT_EQ(Value(0.002, Units::kMillimeter).GetExplicitUnits(), Units::kMillimeter);
  EXPECT_EQ(Value(0, Units::kMeter).GetValueText(), AString(L"0meter"));
  EXPECT_EQ(re.GetValue(), 2e-6);

  Value conv = v;
  ASSERT_TRUE(conv.ConvertToUnits(Units::kMicrometer));  // same SI, other number
  EXPECT_EQ(conv.GetValueText(), AString(L"2000um"));
  EXPECT_EQ(conv.GetValue(), 0.002);
  EXPECT_FALSE(conv.ConvertToUnits(Units::kDegree));
  EXPECT_EQ(conv.GetValueText(), AString(L"2000um"));

  Value expr(L"a+b", Units::kMillimeter);
  EXPECT_FALSE(expr.ConvertToUnits(Units::kMeter));
  expr.SetUnits(Units::kMeter);
  EXPECT_EQ(expr.GetUnits(), Units::kMeter);
  EXPECT_EQ(expr.GetValueText(), AString(L"a+b"));
}

TEST(Value, Equality) {
  EXPECT_EQ(Value(L"2mm", 90), Value(0.002, Units::kMillimeter));
  EXPECT_EQ(Value(L"2mm", 90), Value(L"0.002meter", 90));
  EXPECT_EQ(Value(L"1GHz", 90), Value(L"1000MHz", 90));
  EXPECT_EQ(Value(L"0GHz", 90), Value(L"0", 90));  // a plain number matches any kind
  EXPECT_FALSE(Value(L"1meter", 90) == Value(L"1Hz", 90));
  EXPECT_FALSE(Value(L"2mm", 90) == Value(L"2um", 90));
  EXPECT_EQ(Value(L"a+b", Units::kMillimeter), Value(L"a+b", Units::kMillimeter));
  EXPECT_FALSE(Value(L"a+b", Units::kMillimeter) == Value(L"a+b", Units::kMicrometer));
  EXPECT_FALSE(Value(L"a+b", 90) == Value(L"a + b", 90));
  EXPECT_EQ(Value(), Value());
}

TEST(Value, ValueParserSeesAndMayRefuseTexts) {
  class Parser : public IValueParser {
  public:
    bool AcceptParsedValue(const Value& parsed, AString& error) override {
      seen = parsed.GetValueText();
      for (const AString& n : parsed.GetVariableNames())
        if (n == L"forbidden") { error = L"no such variable may be made"; return false; }
      return true;
    }
    AString seen;
  } parser;
  IValueParser* prev = Value::SetValueParser(&parser);
  EXPECT_EQ(Value::GetValueParser(), &parser);
  Value v(L"1mm", 90);
  AString err;
  EXPECT_TRUE(v.SetValueText(L"w+1mm", &err));
  EXPECT_EQ(parser.seen, AString(L"w+1mm"));
  EXPECT_FALSE(v.SetValueText(L"forbidden*2", &err));
  EXPECT_EQ(err, AString(L"no such variable may be made"));
  EXPECT_EQ(v.GetValueText(), AString(L"w+1mm"));
  EXPECT_EQ(Value::SetValueParser(prev), &parser);
}

TEST(Value, BlockExchangeRoundTrip) {
  const Value values[] = {
      Value(L"22cel", 90), Value(L"90deg", 90), Value(L"$w*2+1mm", 90), Value(L"2", Units::kMillimeter),
      Value(1.0 / 3.0, Units::kInch), Value(Units::kDegree),
  };
  io::CBlock b(L"Values");
  for (size_t i = 0; i < std::size(values); ++i) {
    Value v = values[i];
    EXPECT_EQ(io::DoDataExchange(b, false, AString::Formatted(L"V%d", static_cast<int>(i)), v), io::k_Read);
  }
  // Through the text form and back.
  io::CBlock back;
  ASSERT_EQ(io::CBlock::Unpack(b.Pack(), back), 0);
  for (size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(i);
    Value v(values[i].GetUnits());
    EXPECT_EQ(io::DoDataExchange(back, true, AString::Formatted(L"V%d", static_cast<int>(i)), v), io::k_Read);
    EXPECT_EQ(v, values[i]);
    EXPECT_EQ(v.GetValueText(), values[i].GetValueText());
    EXPECT_EQ(v.GetValue(), values[i].GetValue());
  }
  // Writing does not depend on the must-write-units setting.
  {
    const bool prev = Units::SetMustWriteUnits(false);
    io::CBlock c;
    Value v(L"2mm", 90);
    io::DoDataExchange(c, false, L"K", v);
    Units::SetMustWriteUnits(prev);
    AString t;
    io::DoDataExchange(c, true, L"K", t);
    EXPECT_EQ(t, AString(L"2mm"));
  }
  // Missing (2) and bad (-1) leave the value untouched.
  io::CBlock bad;
  bad << io::CBlock_named_value(L"Bad", io::CBlock_value(AString(L"2*(")));
  bad << io::CBlock_named_value(L"Number", io::CBlock_value(0.5));
  Value v(L"7mm", 90);
  EXPECT_EQ(io::DoDataExchange(bad, true, L"Missing", v), io::k_Missing);
  EXPECT_EQ(io::DoDataExchange(bad, true, L"Bad", v), io::k_BadValue);
  EXPECT_EQ(v.GetValueText(), AString(L"7mm"));
  EXPECT_THROW(io::DoDataExchange(bad, true, L"Missing", v, io::k_Demand), io::ReadError);
  // A number stored as a number reads as that number in the value's unit.
  EXPECT_EQ(io::DoDataExchange(bad, true, L"Number", v), io::k_Read);
  EXPECT_EQ(v.GetValueText(), AString(L"0.5mm"));
}

// Constants at the edges of the number range and of the sign: the text a
// value writes reads back to the same SI number (sign of zero included), and a
// value that cannot be written so is refused rather than written wrongly.
TEST(Value, StoredConstantsReadBackAtTheEdges) {
  struct Case {
    const char* what;
    Value value;
    double si;
  };
  const Case cases[] = {
      // 1e306 m is no finite number of mm: written in metres instead.
      {"overflow in the unit", Value(1e306, Units::kMillimeter), 1e306},
      {"overflow negative", Value(-1e306, Units::kNanometer), -1e306},
      {"largest double", Value(1.7976931348623157e308, Units::kMicrometer), 1.7976931348623157e308},
      {"minus zero with a unit", Value(-0.0, Units::kMillimeter), -0.0},
      {"minus zero in GHz", Value(-0.0, Units::kGigaHertz), -0.0},
      {"minus zero typed", Value(L"-0mm", Units::kNoUnits), -0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.value.IsValid()) << c.value.GetParseError().ToUtf8();
    io::CBlock b;
    Value v = c.value;
    ASSERT_EQ(io::DoDataExchange(b, false, L"V", v), io::k_Read);
    io::CBlock back;
    ASSERT_EQ(io::CBlock::Unpack(b.Pack(), back), 0);
    Value r(Units::kMillimeter);
    ASSERT_EQ(io::DoDataExchange(back, true, L"V", r), io::k_Read);
    ASSERT_TRUE(r.IsConstant()) << r.GetText().ToUtf8();
    double si = 1.0;
    ASSERT_TRUE(r.Evaluate(si));
    EXPECT_EQ(si, c.si);
    EXPECT_EQ(std::signbit(si), std::signbit(c.si));
    EXPECT_EQ(r.GetUnitType(), c.value.GetUnitType());
  }
  // A conversion whose number overflows is refused; the value stays as it was.
  Value big(L"1e306meter", Units::kNoUnits);
  EXPECT_FALSE(big.ConvertToUnits(Units::kMillimeter));
  EXPECT_EQ(big.GetValueText(), AString(L"1e306meter"));
  EXPECT_TRUE(big.ConvertToUnits(Units::kKilometer));
  EXPECT_EQ(big.GetValueText(), AString(L"1e+303km"));
  // A value whose text does not parse would not read back: writing refuses it.
  Value broken(L"2*(", Units::kMillimeter);
  io::CBlock b;
  EXPECT_EQ(io::DoDataExchange(b, false, L"V", broken), io::k_BadValue);
  EXPECT_TRUE(b.empty());
  Value notFinite(std::numeric_limits<double>::infinity(), Units::kMillimeter);
  EXPECT_FALSE(notFinite.IsValid());
  EXPECT_EQ(io::DoDataExchange(b, false, L"V", notFinite), io::k_BadValue);
  EXPECT_TRUE(b.empty());
}

TEST(Value, InitializeAndIntrinsics) {
  NullApp app;
  EXPECT_FALSE(Value::InitializeValues(nullptr));
  EXPECT_TRUE(Value::InitializeValues(&app));
  int units = -1;
  ASSERT_TRUE(Value::GetIntrinsicVariable(L"freq", units));
  EXPECT_EQ(units, Units::kGigaHertz);
  EXPECT_FALSE(Value::GetIntrinsicVariable(L"NoSuch", units));
  Value::RegisterIntrinsicVariable(L"Temp", Units::kCelsius);
  ASSERT_TRUE(Value::GetIntrinsicVariable(L"Temp", units));
  EXPECT_EQ(units, Units::kCelsius);
}

}  // namespace
