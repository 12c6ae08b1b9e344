// UnitDefinition: one unit of the host's unit table and its conversion to and
// from SI.
//
//   const UnitDefinition* mm = Units::GetUnitDef(Units::kMillimeter);
//   double si = mm->ConvertToSI(2.0);      // 0.002 [m]
//   double n = mm->ConvertFromSI(0.0254);  // 25.4 [mm]
//
// A unit converts as  si = (n + offset) * mul / div  and back as
// n = si * div / mul - offset. Decimal scales keep mul and div as exact
// integers so that 1mm is exactly the double nearest 0.001 and 2.5GHz exactly
// 2.5e9. Only temperatures have an offset (celsius, fahrenheit); their
// differences convert without it (ConvertDeltaToSI).
#pragma once

#include <vector>

#include "host/plinth/AString.h"

class UnitDefinition {
public:
  UnitDefinition(int fullUnitType, int unitKind, AString name, double mul, double div, double offset = 0.0,
                 std::vector<AString> aliases = {})
      : m_FullUnitType(fullUnitType), m_UnitKind(unitKind), m_Name(std::move(name)), m_Aliases(std::move(aliases)),
        m_Mul(mul), m_Div(div), m_Offset(offset) {}

  // The unit's number in the table (Units::FullUnitType).
  int GetFullUnitType() const { return m_FullUnitType; }
  // The quantity it measures (Units::UnitType: kFrequency, kLength...).
  int GetUnitKind() const { return m_UnitKind; }
  // The text written after a number ("mm", "meter", "GHz"); empty for the
  // entries that name no unit (no unit, 90; length without a unit, 827).
  const AString& GetUnitString() const { return m_Name; }
  // Further names that read as this unit ("m" for "meter").
  const std::vector<AString>& GetAliases() const { return m_Aliases; }

  // The offset is added only when there is one: -0 + 0 would be +0, and -0
  // must keep its sign through a round trip.
  double ConvertToSI(double n) const { return (m_Offset != 0.0 ? n + m_Offset : n) * m_Mul / m_Div; }
  double ConvertFromSI(double si) const { return m_Offset != 0.0 ? si * m_Div / m_Mul - m_Offset : si * m_Div / m_Mul; }
  // A difference of two values in this unit, to SI and back (no offset).
  double ConvertDeltaToSI(double d) const { return d * m_Mul / m_Div; }
  double ConvertDeltaFromSI(double d) const { return d * m_Div / m_Mul; }
  // ConvertFromSI, nudged by a few ulps when that finds a number that converts
  // back to exactly `si`; false (out = ConvertFromSI(si)) when none does.
  bool ConvertFromSIExact(double si, double& out) const;

  bool HasOffset() const { return m_Offset != 0.0; }
  // SI per unit, for display and diagnostics (mul / div).
  double GetScale() const { return m_Mul / m_Div; }

private:
  int m_FullUnitType;
  int m_UnitKind;
  AString m_Name;
  std::vector<AString> m_Aliases;
  double m_Mul;
  double m_Div;
  double m_Offset;
};
