// ValueTextGenerator: writes a value's expression back out as text, letting a
// strategy decide how numbers, names and function calls are written (to hand
// an expression to another program in that program's spelling).
//
//   class Renamer : public SimpleValueTextGeneratorStrategy {
//     void LabelValueToString(AString& out, const AString& label) override { out = label.Upper(); }
//   } r;
//   ValueTextGenerator gen(Value(L"sin(x)*2", Units::kNoUnits), r);
//   AString t = gen.GetNewValueText();   // "sin(X)*2"
//
// The generator walks the tree (Expression.h): operators and parentheses are
// written as parsed, without spaces; each number, name and call goes through
// the strategy.
#pragma once

#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Value.h"

class IValueTextGeneratorStrategy {
public:
  virtual ~IValueTextGeneratorStrategy() = default;
  // A number literal (Expression.h: its digits, unit and SI value).
  virtual void NumberValueToString(AString& out, const val::ExprNode& number) = 0;
  // A complex constant. The value language has no complex literals, so the
  // generator never calls it; it completes the interface for strategies that
  // are shared with other writers.
  virtual void ComplexValueToString(AString& out, double re, double im) = 0;
  // A name: a variable, a project variable ("$w") or a constant ("pi").
  virtual void LabelValueToString(AString& out, const AString& label) = 0;
  // A call of `function` with its arguments already written. When
  // `reversedArguments` is true the texts come last argument first. The
  // generator always passes false.
  virtual void FunctionCallToString(AString& out, const AString& function, const std::vector<AString>& args,
                                    bool reversedArguments) = 0;
  // True: numbers are written as their SI numbers without units.
  virtual bool WriteNumbersInSI() = 0;
  // The unit the written text stands in (90: SI / no unit); for the caller.
  virtual int GetOutputUnits() = 0;
};

// Writes everything as parsed: numbers with their digits and units (or their
// SI numbers when `writeNumbersInSI`), names and calls unchanged. With
// `writeUnits` false numbers lose their unit names.
class SimpleValueTextGeneratorStrategy : public IValueTextGeneratorStrategy {
public:
  SimpleValueTextGeneratorStrategy(bool writeNumbersInSI = false, bool writeUnits = true)
      : m_WriteNumbersInSI(writeNumbersInSI), m_WriteUnits(writeUnits) {}
  void NumberValueToString(AString& out, const val::ExprNode& number) override;
  void ComplexValueToString(AString& out, double re, double im) override;
  void LabelValueToString(AString& out, const AString& label) override { out = label; }
  void FunctionCallToString(AString& out, const AString& function, const std::vector<AString>& args,
                            bool reversedArguments) override;
  bool WriteNumbersInSI() override { return m_WriteNumbersInSI; }
  int GetOutputUnits() override { return Units::kNoUnits; }

private:
  bool m_WriteNumbersInSI;
  bool m_WriteUnits;
};

class ValueTextGenerator {
public:
  // Keeps references: both must outlive the generator.
  ValueTextGenerator(const Value& value, IValueTextGeneratorStrategy& strategy)
      : m_Value(value), m_Strategy(strategy) {}
  // The expression written through the strategy; the value's text as it is
  // when it is empty or did not parse.
  AString GetNewValueText();

private:
  AString Write(const val::ExprNode& n);
  const Value& m_Value;
  IValueTextGeneratorStrategy& m_Strategy;
};
