/*
 * Turns one edited property, given as text, number and check state, into a setter call on a sweep.
 * The name decides which of the three inputs counts, and input that cannot be converted is refused
 * before any setter runs. Start and Stop keep the sweep's type, while a step, count or
 * samples-per-decade edit switches to the matching type and keeps the current start and stop.
 */
#include "kessel/solvesetup/SweepPropertyChange.h"

#include <cmath>
#include <limits>

#include "host/plinth/FloatValue.h"
#include "host/plinth/Units.h"
#include "kessel/solvesetup/SolutionSweep.h"

std::optional<int> PropertyCountFromNumber(double number) {
  if (std::isnan(number)) return std::nullopt;
  const double t = std::trunc(number);
  // The limits are tested before the cast because converting an out-of-range double to int is
  // undefined; infinities survive trunc and end here too, so 1e300 gives the largest int.
  if (t >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (t <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

namespace {

// Makes the points again for the sweep's type with a new start and stop.
void Regenerate(CSolutionSweep& s, const FloatValue& start, const FloatValue& stop) {
  switch (s.GetSetupType()) {
    case LinearStep:
      s.SetLinearStep(start, stop, s.GetStepSize());
      break;
    case LinearCount:
      s.SetLinearCount(start, stop, s.GetCount());
      break;
    case LogScale:
      s.SetLogScale(start, stop, s.GetSamplesPerDecade());
      break;
    case SinglePoints:
      break;
  }
}

// Parses into a local, so `out` is assigned only when the whole reading succeeds.
bool ReadValue(const AString& text, FloatValue& out) {
  FloatValue v(0.0, Units::kNoUnits);
  if (!v.SetValueText(text, Units::kNoUnits)) return false;
  out = v;
  return true;
}

}  // namespace

SweepPropertyResult ApplySweepPropertyChange(CSolutionSweep& sweep, const AString& name, const AString& text,
                                             double number, bool checked) {
  if (name == L"Enabled") {
    sweep.SetEnabled(checked);
    return SweepPropertyResult::kChanged;
  }
  if (name == L"Start" || name == L"Stop") {
    FloatValue v;
    if (!ReadValue(text, v)) return SweepPropertyResult::kRefused;
    // The text is read before the type is looked at, so unreadable text is refused even for a
    // sweep of single points.
    if (sweep.GetSetupType() == SinglePoints) return SweepPropertyResult::kChanged;
    if (name == L"Start") Regenerate(sweep, v, sweep.GetStopValue());
    else Regenerate(sweep, sweep.GetStartValue(), v);
    return SweepPropertyResult::kChanged;
  }
  if (name == L"Step Size") {
    FloatValue step;
    if (!ReadValue(text, step)) return SweepPropertyResult::kRefused;
    sweep.SetLinearStep(sweep.GetStartValue(), sweep.GetStopValue(), step);
    return SweepPropertyResult::kChanged;
  }
  if (name == L"Count" || name == L"Samples Per Decade") {
    const std::optional<int> n = PropertyCountFromNumber(number);
    // Only NaN is refused here; zero and negative counts go on to the setter as they are.
    if (!n) return SweepPropertyResult::kRefused;
    if (name == L"Count") sweep.SetLinearCount(sweep.GetStartValue(), sweep.GetStopValue(), *n);
    else sweep.SetLogScale(sweep.GetStartValue(), sweep.GetStopValue(), *n);
    return SweepPropertyResult::kChanged;
  }
  return SweepPropertyResult::kIgnored;
}
