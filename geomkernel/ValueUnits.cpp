#include "geomkernel/ValueUnits.h"

#include "host/plinth/Units.h"
#include "host/plinth/Value.h"

namespace {

AString ScaledExpression(const AString& text, double factor) {
  return AString(L"(") + text + AString(L")*") + AString::Formatted(L"%.14g", factor);
}

}  // namespace

void ChangeValueUnits(int oldUnit, int newUnit, bool scaleNumbers, Value& value, double factor) {
  if (value.IsEmpty()) return;
  // An expression's plain result is a number in the value's own unit, as a
  // constant's is: both are decided by that unit, so that an expression and
  // a constant of the same number stay equal through the change.
  const bool inOldUnit = value.GetUnits() == oldUnit;
  if (value.IsConstant()) {
    if (scaleNumbers) {
      const double n = value.GetNumberInUnits() * factor;
      value.SetValueText(AString::FromDouble(n), inOldUnit ? newUnit : value.GetUnits());
    } else if (inOldUnit) {
      value.SetUnits(newUnit);
    }
    return;
  }
  if (scaleNumbers)
    value.SetValueText(ScaledExpression(value.GetValueText(false), factor), inOldUnit ? newUnit : value.GetUnits());
  else if (inOldUnit)
    value.SetUnits(newUnit);  // the text stays
}
