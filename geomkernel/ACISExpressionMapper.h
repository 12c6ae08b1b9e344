// ACISExpressionMapper: writes a design expression in the equation syntax of
// the geometry kernel, as a strategy of the host's ValueTextGenerator.
//
// While the generator writes the expression out, the mapper renames the
// equation variables ("_t" -> "t", "_u" -> "u", "_v" -> "v"; "PI" stays) and
// the functions the kernel spells differently ("acos" -> "arccos", "log10(x)"
// -> "log(x,10)"), and records every construct the kernel cannot take:
//
//   ACISExpressionMapper mapper(ACISExpressionMapper::kCurve);
//   AString text = ValueTextGenerator(value, mapper).GetNewValueText();
//   std::vector<AString> errors;
//   if (mapper.GetErrors(errors) > 0) ...   // "dB: Function not supported."
//
// Names compare without regard to case. Numbers are written as their SI
// numbers without units. A curve equation (kind 0) takes only t, a surface
// equation (kind 1) only u and v; the first misuse is recorded once.
#pragma once

#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/ValueTextGenerator.h"

class IACISExpressionMapperErrors {
public:
  // Empties the error list and clears the variable flags.
  virtual void ResetErrors() = 0;
  // Appends one text per recorded error, in order ("<text>: <kind's text>",
  // or the kind's text alone); answers the list's size afterwards, and
  // reports "noOfErrors == m_errors.size()" when the list was not empty.
  virtual int GetErrors(std::vector<AString>& errors) = 0;

protected:
  ~IACISExpressionMapperErrors() = default;
};

class ACISExpressionMapper : public IACISExpressionMapperErrors, public SimpleValueTextGeneratorStrategy {
public:
  enum EquationKind : int { kCurve = 0, kSurface = 1 };
  enum ErrorKind : int {
    kComplexNumber = 0,      // "Complex numbers are not supported."
    kFunctionNotSupported,   // "Function not supported."
    kCurveUsesUV,            // "For curve equations [u, v] are not allowed."
    kSurfaceUsesT,           // "For surface equations [t] is not allowed."
  };

  explicit ACISExpressionMapper(int equationKind);
  virtual ~ACISExpressionMapper() = default;

  void ResetErrors() override;
  int GetErrors(std::vector<AString>& errors) override;

  // Strategy overrides.
  void ComplexValueToString(AString& out, double re, double im) override;
  void LabelValueToString(AString& out, const AString& label) override;
  void FunctionCallToString(AString& out, const AString& function, const std::vector<AString>& args,
                            bool reversedArguments) override;
  bool WriteNumbersInSI() override { return true; }
  int GetOutputUnits() override { return 90; }

  // The text of an error kind.
  static AString ErrorKindText(int kind);

private:
  struct Error {
    int kind;
    AString text;
  };
  void MarkVariable(int flagIndex);
  void Record(int kind, const AString& text) { m_errors.push_back({kind, text}); }

  std::vector<Error> m_errors;
  bool m_usedT = false, m_usedU = false, m_usedV = false;
  bool m_variableErrorReported = false;
  int m_equationKind;
};
