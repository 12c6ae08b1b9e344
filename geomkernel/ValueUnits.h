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
// Rules (a value is "in the old unit" when its own unit, GetUnits, is; an
// expression's plain result is a number in that unit, just as a constant's):
// - scaling: the number times factor, for a constant its number, for an
//   expression "(text)*factor"; in the new unit when the value was in the old
//   one, else in its own unit;
// - not scaling: a value in the old unit takes the new unit with the same
//   number or text; any other value is untouched.
// So a constant and an expression of the same number stay equal. Factors are
// written with 14 significant digits. An empty value is left alone.
#pragma once

class Value;

void ChangeValueUnits(int oldUnit, int newUnit, bool scaleNumbers, Value& value, double factor);
