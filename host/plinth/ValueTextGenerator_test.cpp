#include "host/plinth/ValueTextGenerator.h"

#include <gtest/gtest.h>

namespace {

TEST(ValueTextGenerator, SimpleStrategyWritesAsParsed) {
  for (const wchar_t* t : {L"$w*2+1mm", L"-(a+b)^2/c", L"max(1GHz,f,2.5e9Hz)", L"sin(x)", L"f()"}) {
    SCOPED_TRACE(AString(t).ToUtf8());
    Value v(t, 90);
    SimpleValueTextGeneratorStrategy s;
    EXPECT_EQ(ValueTextGenerator(v, s).GetNewValueText(), v.GetExpression()->ToText());
  }
  // SI numbers without units (for writers that take plain SI expressions).
  SimpleValueTextGeneratorStrategy si(true);
  EXPECT_EQ(ValueTextGenerator(Value(L"2*w + 1mm - 90deg", 90), si).GetNewValueText(),
            AString(L"2*w+0.001-1.5707963267948966"));
  SimpleValueTextGeneratorStrategy noUnits(false, false);
  EXPECT_EQ(ValueTextGenerator(Value(L"1mm+w", 90), noUnits).GetNewValueText(), AString(L"1+w"));
  // A value that did not parse comes back as typed.
  SimpleValueTextGeneratorStrategy s;
  EXPECT_EQ(ValueTextGenerator(Value(L"2*(", 90), s).GetNewValueText(), AString(L"2*("));
}

TEST(ValueTextGenerator, StrategyRenamesLabelsAndCalls) {
  // Renames _t to t and writes log10(x) as log(x,10), the way a kernel
  // expression writer does.
  class Mapper : public SimpleValueTextGeneratorStrategy {
  public:
    Mapper() : SimpleValueTextGeneratorStrategy(false, true) {}
    void LabelValueToString(AString& out, const AString& label) override {
      out = label.EqualsNoCase(L"_t") ? AString(L"t") : label;
    }
    void FunctionCallToString(AString& out, const AString& f, const std::vector<AString>& args,
                              bool reversed) override {
      if (!f.EqualsNoCase(L"log10")) return SimpleValueTextGeneratorStrategy::FunctionCallToString(out, f, args, reversed);
      std::vector<AString> a = args;
      a.push_back(L"10");
      SimpleValueTextGeneratorStrategy::FunctionCallToString(out, L"log", a, reversed);
    }
    bool WriteNumbersInSI() override { return true; }
  } m;
  EXPECT_EQ(ValueTextGenerator(Value(L"sin(_T)*2 + log10(_t)", 90), m).GetNewValueText(),
            AString(L"sin(t)*2+log(t,10)"));
  EXPECT_EQ(m.GetOutputUnits(), Units::kNoUnits);
  AString c;
  m.ComplexValueToString(c, 1.0, -2.0);
  EXPECT_EQ(c, AString(L"1-2i"));
  // Reversed argument texts are written back in call order.
  m.SimpleValueTextGeneratorStrategy::FunctionCallToString(c, L"f", {L"b", L"a"}, true);
  EXPECT_EQ(c, AString(L"f(a,b)"));
}

// Strategies that record what they see (the kernel's mapper lists errors in
// order) must meet names and calls in reading order, left to right.
TEST(ValueTextGenerator, StrategySeesTheExpressionInReadingOrder) {
  struct Recorder : SimpleValueTextGeneratorStrategy {
    std::vector<AString> seen;
    void LabelValueToString(AString& out, const AString& label) override {
      seen.push_back(label);
      out = label;
    }
    void FunctionCallToString(AString& out, const AString& f, const std::vector<AString>& args,
                              bool reversed) override {
      seen.push_back(f);
      SimpleValueTextGeneratorStrategy::FunctionCallToString(out, f, args, reversed);
    }
  } r;
  EXPECT_EQ(ValueTextGenerator(Value(L"a+b*c-f(d)^g(e)", 90), r).GetNewValueText(), AString(L"a+b*c-f(d)^g(e)"));
  EXPECT_EQ(r.seen, (std::vector<AString>{L"a", L"b", L"c", L"d", L"f", L"e", L"g"}));
}

}  // namespace
