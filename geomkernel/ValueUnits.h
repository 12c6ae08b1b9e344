// ChangeValueUnits: follows a change of the model's length unit in one value.
//
// Kernel-operation parameters and geometry positions hold their lengths as
// values; when the model's length unit changes from `oldUnit` to `newUnit`
// each such value goes through this function. With `scaleNumbers` the
// geometry keeps its physical size (numbers are multiplied by `factor`, the
// number of new units per old unit); without it the numbers stay and only
// their unit changes.
//
//   Value v(L"2", Units::kMeter);
//   ChangeValueUnits(Units::kMeter, Units::kMillimeter, true, v, 1000.0);   // "2000mm"
//   Value e(L"a+b", Units::kNoUnits);
//   ChangeValueUnits(Units::kMeter, Units::kMillimeter, true, e, 1000.0);   // "(a+b)*1000"
//
// Rules:
// - scaling, constant: its number times factor; in the new unit when it was
//   in the old one, else in its own unit;
// - scaling, expression with no explicit unit or another one: "(text)*factor";
//   an expression in the old unit takes the new unit, text unchanged;
// - not scaling, constant in the old unit: same number, new unit; otherwise
//   untouched;
// - not scaling, expression in the old unit: "(text)*(1/factor)" in the new
//   unit; otherwise untouched.
// Factors are written with 14 significant digits.
#pragma once

class Value;

void ChangeValueUnits(int oldUnit, int newUnit, bool scaleNumbers, Value& value, double factor);
