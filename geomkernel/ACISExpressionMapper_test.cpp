#include "geomkernel/ACISExpressionMapper.h"

#include <gtest/gtest.h>

#include "host/plinth/Assert.h"
#include "host/plinth/Value.h"

namespace {

struct Mapped {
  AString text;
  std::vector<AString> errors;
};

Mapped Map(int kind, const wchar_t* expression) {
  ACISExpressionMapper mapper(kind);
  Value v(expression, Units::kNoUnits);
  EXPECT_TRUE(v.IsValid()) << AString(expression).ToUtf8();
  Mapped m;
  m.text = ValueTextGenerator(v, mapper).GetNewValueText();
  mapper.GetErrors(m.errors);
  return m;
}

TEST(ACISExpressionMapper, RenamesVariablesAndFunctions) {
  struct Case {
    int kind;
    const wchar_t* in;
    const wchar_t* out;
  };
  const Case cases[] = {
      {0, L"sin(_t)*2", L"sin(t)*2"},
      {0, L"_T+PI", L"t+PI"},                      // any case
      {1, L"_u*_v+pi", L"u*v+PI"},
      {0, L"acos(_t)", L"arccos(t)"},
      {0, L"ATANH(_t)+asinh(_t)", L"arctanh(t)+arcsinh(t)"},
      {0, L"log10(_t)", L"log(t,10)"},
      {0, L"log20(_t+1)", L"log(t+1,20)"},
      {0, L"w*cos(_t)", L"w*cos(t)"},              // other names and functions pass
      {0, L"2mm*_t", L"0.002*t"},                  // numbers in SI without units
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.in).ToUtf8());
    const Mapped m = Map(c.kind, c.in);
    EXPECT_EQ(m.text, AString(c.out));
    EXPECT_TRUE(m.errors.empty());
  }
}

TEST(ACISExpressionMapper, RecordsWhatTheKernelCannotTake) {
  struct Case {
    int kind;
    const wchar_t* in;
    std::vector<AString> errors;
  };
  const Case cases[] = {
      {0, L"_u+_v", {L"For curve equations [u, v] are not allowed."}},  // once, not twice
      {1, L"PI*_t", {L"For surface equations [t] is not allowed."}},
      {1, L"_t*PI+_t", {L"For surface equations [t] is not allowed."}},
      {0, L"dB(_t)", {L"dB: Function not supported."}},
      {0, L"max(_t,1)+MOD(_t,2)", {L"max: Function not supported.", L"MOD: Function not supported."}},
      {1, L"pow(_u,2)+_t", {L"pow: Function not supported.", L"For surface equations [t] is not allowed."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.in).ToUtf8());
    EXPECT_EQ(Map(c.kind, c.in).errors, c.errors);
  }
  // An unsupported call is still written as it was.
  EXPECT_EQ(Map(0, L"dB(_t)").text, AString(L"dB(t)"));
}

TEST(ACISExpressionMapper, StrategyEdges) {
  ACISExpressionMapper mapper(ACISExpressionMapper::kCurve);
  EXPECT_TRUE(mapper.WriteNumbersInSI());
  EXPECT_EQ(mapper.GetOutputUnits(), 90);
  // The extra argument of log10 comes first in a reversed call: written back
  // last argument first, it ends the call.
  AString out;
  mapper.FunctionCallToString(out, L"log10", {L"x"}, true);
  EXPECT_EQ(out, AString(L"log(x,10)"));
  mapper.FunctionCallToString(out, L"log10", {L"x"}, false);
  EXPECT_EQ(out, AString(L"log(x,10)"));
  // Complex numbers are recorded.
  mapper.ComplexValueToString(out, 1, -2);
  std::vector<AString> errors;
  EXPECT_EQ(mapper.GetErrors(errors), 1);
  EXPECT_EQ(errors, (std::vector<AString>{L"Complex numbers are not supported."}));
  // A list that already holds texts is reported and counted whole.
  AssertRecorder asserts;
  EXPECT_EQ(mapper.GetErrors(errors), 2);
  EXPECT_TRUE(asserts.Has("noOfErrors == m_errors.size()"));
  mapper.ResetErrors();
  errors.clear();
  EXPECT_EQ(mapper.GetErrors(errors), 0);
  // Another equation kind is a caller's mistake.
  ACISExpressionMapper odd(5);
  asserts.Reset();
  odd.LabelValueToString(out, L"_t");
  EXPECT_EQ(out, AString(L"t"));
  EXPECT_TRUE(asserts.Has("0"));
}

}  // namespace
