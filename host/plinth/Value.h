// Value: a number with a unit, or an expression over design variables, as the
// user typed it ("1mm", "90deg", "22cel", "$w*2+1mm").
//
//   Value v(L"$w*2+1mm", Units::kNoUnits);
//   VariableValues vars;
//   vars.SetVariable(L"$w", Value(L"2mm", Units::kNoUnits));
//   double si = 0; AString err;
//   if (v.Evaluate(si, &vars, &err)) { /* si == 0.005 [m] */ }
//
// A value holds its text and its unit (a full unit type, Units.h):
// - A constant that names its unit ("90deg") takes that unit, whatever unit
//   the value had: this is how a value of type 90 gets its unit from its text.
// - A text that names no unit of its own ("2", "w*2") keeps the value's unit,
//   and its plain result is a number in that unit: "2" in a value of
//   millimetres is 0.002 m; in a value of type 90 it is the plain number 2.
// - Numbers written with a unit inside an expression are SI after evaluation,
//   so "1mm+1in" is 0.0264 m whatever the value's unit (Expression.h has the
//   rules for mixing plain numbers and units).
// Evaluation never throws: undefined variables, circular definitions, syntax
// errors and division by zero give false and a message.
//
// Copies are cheap (the parsed tree is shared and never changed).
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/Expression.h"
#include "host/plinth/Units.h"

class IQuorraApplication;
class Value;
class VariableValues;

namespace val {
// What a value holds, as the kernel checks see it.
enum ParameterType : int {
  k_InvalidParameter = 0,  // empty, or a text that does not parse
  k_RealParameter = 1,     // a real number or a real-valued expression
};
}  // namespace val

// Installed while a dialog lets the user type expressions: it sees every text
// that parsed before the value takes it, and may refuse it or act on the names
// it uses (for example create the variables it mentions).
class IValueParser {
public:
  virtual ~IValueParser() = default;
  // False (with `error` set) refuses the text; the value then stays as it was.
  virtual bool AcceptParsedValue(const Value& parsed, AString& error) = 0;
};

class Value {
public:
  // An empty value of type 90.
  Value() = default;
  // An empty value of the given unit.
  explicit Value(int units) : m_Units(units) {}
  // A constant: `si` (in SI) written in `units`, the text naming the unit
  // ("2mm" for 0.002 and mm). GetValue() answers `si` to the last bit. A
  // number that overflows in `units` is written in the SI unit of its kind
  // (Units::GetWritableUnits), which then becomes the value's unit. A
  // non-finite `si` gives an invalid value.
  Value(double si, int units);
  Value(int number, int units) : Value(static_cast<double>(number), units) {}
  // A text in `units` (see above). A text that does not parse is kept as it
  // is: IsValid() is false and GetParseError() says why.
  Value(const AString& text, int units);
  Value(const wchar_t* text, int units) : Value(AString(text), units) {}

  // Prepares the value system for the application; answers whether it is ready.
  static bool InitializeValues(IQuorraApplication* app);

  // Parses `text` and takes it, with `units` for a text that names no unit of
  // its own (the one-argument form keeps the value's unit). An empty text
  // makes the value empty. False (value unchanged, `error` set) for a syntax
  // error, an unknown unit or a text the installed value parser refuses.
  bool SetValueText(const AString& text, AString* error = nullptr);
  bool SetValueText(const AString& text, int units, AString* error = nullptr);
  // Makes the value the constant `si` (SI) in its own unit.
  void SetValue(double si);

  // The text for display and storage: a constant with its unit ("2mm", also
  // for a bare "2" in a value of millimetres), an expression as typed. The
  // one-argument form writes units only when asked; the other follows
  // Units::GetMustWriteUnits(). Without units a constant gives its number in
  // its unit ("2" for "2mm").
  AString GetValueText() const { return GetValueText(Units::GetMustWriteUnits()); }
  AString GetValueText(bool withUnits) const;
  // The text exactly as it was set (trimmed).
  const AString& GetText() const { return m_Text; }

  // The value's unit (full unit type) and its unit kind.
  int GetUnits() const { return m_Units; }
  int GetUnitType() const { return Units::GetUnitKind(m_Units); }
  // The unit the text itself names: "90deg" gives deg; any text that names no
  // unit of its own ("2", "w*2", "$w+1mm") gives 90.
  int GetExplicitUnits() const;
  // Gives the value another unit. A constant keeps its number: "2mm" becomes
  // "2um" (and a bare "2" stays bare); an expression keeps its text.
  void SetUnits(int units);
  // Writes a constant in another unit of the same kind, keeping its SI value
  // ("2mm" becomes "2000um"). False (nothing changed) for an expression, an
  // empty value, a unit of another kind or a number that overflows in the new
  // unit (1e306meter in mm).
  bool ConvertToUnits(int units);

  bool IsEmpty() const { return m_Text.empty(); }
  // Not empty and parsed.
  bool IsValid() const { return m_Expr != nullptr; }
  const AString& GetParseError() const { return m_ParseError; }
  // A single number with an optional sign and unit: needs no variables.
  bool IsConstant() const { return m_Expr && m_Expr->IsConstant(); }
  val::ParameterType GetParameterType() const { return m_Expr ? val::k_RealParameter : val::k_InvalidParameter; }
  // The parsed tree; null when the value is empty or did not parse.
  const val::Expression* GetExpression() const { return m_Expr.get(); }
  // The variable names the text uses, each once, in order of first use.
  std::vector<AString> GetVariableNames() const;
  // The datasets the text refers to: the first argument of every dataset
  // function (pwl, pwlx, pwl_periodic, cpwl, cpwlx), at any depth.
  void GetReferencedDatasets(std::set<AString>& datasets) const;

  // Evaluates the value in SI against `vars` (may be null: then only pi is a
  // name). `unitKind` (may be null) gets the unit kind of the result. False
  // (`si` untouched, `error` set) for an empty or unparsed value, an undefined
  // variable, a circular definition, a division by zero or a non-finite result.
  bool Evaluate(double& si, const VariableValues* vars = nullptr, AString* error = nullptr,
                int* unitKind = nullptr) const;
  // The SI number, or 0 when the value cannot be evaluated.
  double GetValue(const VariableValues* vars = nullptr) const;
  explicit operator double() const { return GetValue(); }
  // The evaluated number in the value's own unit (2 for "2mm"); 0 when the
  // value cannot be evaluated.
  double GetNumberInUnits(const VariableValues* vars = nullptr) const;
  // Replaces an expression by the constant it evaluates to, written in the
  // value's unit (or, for a value of type 90 whose result has a unit kind, in
  // that kind's default unit). False (nothing changed) when it does not
  // evaluate.
  bool ReplaceWithEvaluatedValueBase(const VariableValues* vars = nullptr, AString* error = nullptr);

  // Equality: two constants are equal when their SI numbers are equal and
  // their unit kinds agree (or one of them is a plain number: 0 GHz equals 0);
  // otherwise the texts and the units must be equal.
  friend bool operator==(const Value& a, const Value& b);

  // The parser hook (see IValueParser); answers the previous one. Null removes it.
  static IValueParser* SetValueParser(IValueParser* parser);
  static IValueParser* GetValueParser();

  // Intrinsic variables of solutions ("Freq", "Phase", "Time") and their units.
  static bool GetIntrinsicVariable(const AString& name, int& units);
  static void RegisterIntrinsicVariable(const AString& name, int units);

private:
  AString m_Text;
  int m_Units = Units::kNoUnits;
  std::shared_ptr<const val::Expression> m_Expr;
  AString m_ParseError;
  // The exact SI number a constant was made from, kept so that GetValue
  // answers it to the last bit; dropped when the text changes.
  bool m_HasExactSI = false;
  double m_ExactSI = 0.0;
};

// The text of a number in `units` that reads back to exactly `si` when one is
// found a few ulps away, else the nearest; shortest round-trip digits.
AString NumberTextInUnits_G(double si, int units);

namespace io {
// Stores the value's text with its units (whatever Units::GetMustWriteUnits
// says); a value whose text does not parse is refused (-1, nothing written),
// since it would not read back. Reading parses the text keeping the value's
// unit for a text that names none: 0 read, 2 missing and -1 for a text that
// does not parse, both leaving the value untouched.
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, Value& value, TExcRq rq = k_NoThrow);
}  // namespace io
