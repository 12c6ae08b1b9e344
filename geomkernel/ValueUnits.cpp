#include "geomkernel/ValueUnits.h"

#include "host/plinth/Units.h"
#include "host/plinth/Value.h"

namespace {

AString ScaledExpression(const AString& text, double factor) {
  return AString(L"(") + text + AString(L")*") + AString::Formatted(L"%.14g", factor);
}

}  // namespace

void ChangeValueUnits(int oldUnit, int newUnit, bool scaleNumbers, Value& value, double factor) {
  if (value.IsConstant()) {
    const bool inOldUnit = value.GetUnits() == oldUnit;
    if (scaleNumbers) {
      const double n = value.GetNumberInUnits() * factor;
      value.SetValueText(AString::FromDouble(n), inOldUnit ? newUnit : value.GetUnits());
    } else if (inOldUnit) {
      value.SetUnits(newUnit);
    }
    return;
  }
  if (value.IsEmpty()) return;
  const AString text = value.GetValueText(false);
  const int explicitUnit = value.GetExplicitUnits();
  const bool inOldUnit = explicitUnit != Units::kNoUnits && explicitUnit == oldUnit;
  if (scaleNumbers) {
    if (inOldUnit)
      value.SetValueText(text, newUnit);
    else if (explicitUnit == Units::kNoUnits)
      value.SetValueText(ScaledExpression(text, factor));  // keeps the value's own unit
    else
      value.SetValueText(ScaledExpression(text, factor), explicitUnit);
  } else if (inOldUnit) {
    value.SetValueText(ScaledExpression(text, 1.0 / factor), newUnit);
  }
}
