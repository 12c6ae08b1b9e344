// FloatValue: a plain number in SI with the unit it is shown in.
//
//   FloatValue f(1e9, Units::kGigaHertz);    // shown as "1GHz"
//   f.SetValueText(L"2.5GHz");               // f.GetValue() == 2.5e9
//   f += 1e6;                                 // adds 1 MHz (SI)
//
// Unlike Value, a FloatValue holds no expression: its number is the SI value
// itself, answered to the last bit, and its unit only says how it is shown.
// Texts may be constant expressions ("2*pi", "1GHz+1MHz") but not variables.
#pragma once

#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/Units.h"

class FloatValue {
public:
  FloatValue() = default;
  // `si` in SI, shown in `units` (a full unit type; 90: no unit).
  FloatValue(double si, int units = Units::kNoUnits) : m_Value(si), m_Units(units) {}

  // The number in SI.
  double GetValue() const { return m_Value; }
  void SetValue(double si) { m_Value = si; }
  FloatValue& operator=(double si) { m_Value = si; return *this; }
  // Adds an SI number or another value's SI number.
  FloatValue& operator+=(double si) { m_Value += si; return *this; }
  FloatValue& operator+=(const FloatValue& o) { m_Value += o.m_Value; return *this; }

  int GetUnits() const { return m_Units; }
  // Shows the same SI number in another unit.
  void SetUnits(int units) { m_Units = units; }
  int GetUnitType() const { return Units::GetUnitKind(m_Units); }
  // The number in its own unit (2.5 for 2.5GHz).
  double GetNumberInUnits() const { return Units::ConvertFromSI(m_Value, m_Units); }
  // A FloatValue has no expression: always true.
  bool IsConstant() const { return true; }

  // Reads a number with an optional unit, or a constant expression. A text
  // that names its unit takes it ("1mm" gives mm); a bare number is taken in
  // `units` (the one-argument form keeps the current unit). An expression
  // whose result has a unit kind that `units` lacks is shown in that kind's
  // default unit. False (unchanged, `error` set) when the text does not parse,
  // uses variables or gives no finite number.
  bool SetValueText(const AString& text, AString* error = nullptr);
  bool SetValueText(const AString& text, int units, AString* error = nullptr);
  // The number in its unit, shortest digits that read back to the same SI
  // number when there are such, followed by the unit when `withUnits`
  // ("2.5GHz"). A number that overflows in its unit is written with the SI
  // unit of its kind instead ("1e306meter" for 1e306 m shown in mm). The
  // no-argument form follows Units::GetMustWriteUnits().
  AString GetValueText() const { return GetValueText(Units::GetMustWriteUnits()); }
  AString GetValueText(bool withUnits) const;
  // The number in its unit formatted by a printf format ("%g", "%-g"), then
  // the unit: "1e-06um"... "%g" of 1 um gives "1um".
  AString GetValueText(const AString& numberFormat, bool withUnits = true) const;

  // SI numbers equal and unit kinds that agree (or one plain): 1GHz equals
  // 1000MHz, 0GHz equals a plain 0, 1meter is not 1GHz.
  // Inline and numbers first: sweeps compare long runs of neighbours, and
  // looking up the unit kinds costs far more than comparing two numbers.
  friend bool operator==(const FloatValue& a, const FloatValue& b) {
    return a.m_Value == b.m_Value && HaveAgreeingUnitKinds(a, b);
  }

private:
  static bool HaveAgreeingUnitKinds(const FloatValue& a, const FloatValue& b);

  double m_Value = 0.0;
  int m_Units = Units::kNoUnits;
};

namespace io {
// Stores the value's text with its unit ("2.5GHz"); a non-finite number is
// refused (-1, nothing written). Reading parses it keeping the value's unit
// for a bare number. 0 read, 2 missing and -1 for a text that does not read,
// both leaving the value untouched.
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, FloatValue& value, TExcRq rq = k_NoThrow);
// A list-form key: a function item whose positional values are the texts.
// Reading makes each element a FloatValue of type 90 before reading its text;
// any text that does not read gives -1 and leaves the list untouched. Writing
// refuses (-1, nothing written) a list holding a non-finite number.
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, std::vector<FloatValue>& value,
                         TExcRq rq = k_NoThrow);
}  // namespace io
