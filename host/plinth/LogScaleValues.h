// Logarithmic point sets: the points of a range spaced evenly on a log scale,
// shared by the desktop's sweeps and the solver's, so both make the same points.
//
//   std::vector<double> f;
//   core::GetLogScaleValues(f, 10.0, 1e6, 1e9, 2, 0);   // 1e6, 3.16e6, ... 1e9 (7 points)
//   core::GetLogScaleValues(f, 2.0, 1.0, 8.0, 1, 0);    // appends 1, 2, 4, 8
//
// The rule, with a = log_base(start) and b = log_base(stop):
//   n = (b - a) * samplesPerBase + 0.5, cut to an integer toward zero;
//   n == 0: no points;
//   n > 0:  base^(a + i * (b - a) / n) for i = 0 .. n - 1, then base^b;
//           from 4096 intervals on a point is made as the product of two
//           such powers, within a few ulps of the single power;
//   n < 0:  (stop below start) base^b alone.
// So a range of d whole powers of the base at s samples each gives d * s + 1
// points, both ends included.
//
// Ranges that have no logarithm give no points at all: start or stop not
// above 0 (a DC start, say) or not finite, a base not above 0, equal to 1 or
// not finite, or a count that does not fit the integers. Callers that must
// bound memory ask GetLogScaleCount first; it never allocates.
#pragma once

#include <cstdint>
#include <vector>

namespace core {

// The number of points GetLogScaleValues would append (0 for every range that
// gives none); counts beyond INT64_MAX saturate there. Never allocates.
std::int64_t GetLogScaleCount(double base, double start, double stop, int samplesPerBase);

// Appends the points of the rule above to `values`, answering how many were
// appended. Start and stop are numbers in the full unit type `units`, and the
// points come back in the same unit; the unit does not change the spacing.
// Appends nothing when the count is above `maxCount` (and answers 0).
std::int64_t GetLogScaleValues(std::vector<double>& values, double base, double start, double stop,
                               int samplesPerBase, int units, std::int64_t maxCount = INT32_MAX);

}  // namespace core
