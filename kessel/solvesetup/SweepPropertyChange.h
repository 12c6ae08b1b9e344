// How one property of the property grid changes a sweep: the rules the
// sweep's property server (CUISolutionSweep) applies to each changed entry.
//
//   "Enabled"             the check box's value
//   "Start", "Stop"       the text read as a value (a bare number in plain
//                         units); the points are made again for the sweep's
//                         type (SinglePoints: only the value changes)
//   "Step Size"           the text as the step: the sweep becomes LinearStep
//   "Count"               the number, truncated towards zero: LinearCount
//   "Samples Per Decade"  the number, truncated towards zero: LogScale
//
//   SweepPropertyResult r = ApplySweepPropertyChange(sweep, L"Count", L"2.9", 2.9, false);
//   // kChanged: a linear-count sweep of 2 points
//
// A text that does not read, or a number that is NaN, is refused and the
// sweep is left as it was. Counts beyond the int range saturate.
#pragma once

#include <optional>

#include "host/plinth/AString.h"

class CSolutionSweep;

enum class SweepPropertyResult { kChanged, kIgnored, kRefused };

// A count from a property number: truncated towards zero and saturated to
// the int range; nothing for NaN.
std::optional<int> PropertyCountFromNumber(double number);

// Applies the change of property `name` (compared exactly) with its text, its
// number and its check-box state; kIgnored for a name the sweep has no rule for.
SweepPropertyResult ApplySweepPropertyChange(CSolutionSweep& sweep, const AString& name, const AString& text,
                                             double number, bool checked);
