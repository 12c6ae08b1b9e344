/*
 * Turns a parsed value expression back into text by a recursive walk of its tree. Each node's text
 * is built from its children's texts, so results flow upwards. Numbers, names and calls go to the
 * strategy, while operators and parentheses are put together here.
 */
#include "host/plinth/ValueTextGenerator.h"
#include <cmath>

void SimpleValueTextGeneratorStrategy::NumberValueToString(AString& out, const val::ExprNode& number) {
  // Asked through the virtual method, so an override counts here too. The SI form wins over
  // m_WriteUnits: 1mm becomes 0.001 with no unit.
  if (WriteNumbersInSI()) {
    out = AString::FromDouble(number.GetSIValue());
    return;
  }
  out = number.GetNumberText();
  if (m_WriteUnits) out += Units::GetUnitString(number.GetUnits());
}

void SimpleValueTextGeneratorStrategy::ComplexValueToString(AString& out, double re, double im) {
  out = AString::FromDouble(re);
  out += im < 0 || (im == 0 && std::signbit(im)) ? L"-" : L"+";
  out += AString::FromDouble(im < 0 ? -im : im) + L"i";
}

void SimpleValueTextGeneratorStrategy::FunctionCallToString(AString& out, const AString& function,
                                                            const std::vector<AString>& args,
                                                            bool reversedArguments) {
  out = function + L"(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += L",";
    // With {b, a} reversed, i = 0 takes args[1], giving f(a,b).
    out += reversedArguments ? args[args.size() - 1 - i] : args[i];
  }
  out += L")";
}

AString ValueTextGenerator::GetNewValueText() {
  const val::Expression* e = m_Value.GetExpression();
  if (!e) return m_Value.GetText();
  return Write(e->GetRoot());
}

AString ValueTextGenerator::Write(const val::ExprNode& n) {
  AString out;
  switch (n.GetKind()) {
    case val::NodeKind::kNumber: m_Strategy.NumberValueToString(out, n); break;
    case val::NodeKind::kVariable: m_Strategy.LabelValueToString(out, n.GetName()); break;
    case val::NodeKind::kUnary: out = AString(1, n.GetOperator()) + Write(n.GetChild(0)); break;
    case val::NodeKind::kBinary: {
      // Left before right: the strategy sees the expression in reading order.
      const AString left = Write(n.GetChild(0));
      const AString right = Write(n.GetChild(1));
      // No parentheses are added for precedence, since those in the expression are nodes of their
      // own.
      out = left + AString(1, n.GetOperator()) + right;
      break;
    }
    case val::NodeKind::kParentheses: out = L"(" + Write(n.GetChild(0)) + L")"; break;
    case val::NodeKind::kFunction: {
      std::vector<AString> args;
      // Arguments are written before their call, so for f(d) the strategy meets d first, then f.
      for (size_t i = 0; i < n.GetNumChildren(); ++i) args.push_back(Write(n.GetChild(i)));
      m_Strategy.FunctionCallToString(out, n.GetName(), args, false);
      break;
    }
  }
  return out;
}
