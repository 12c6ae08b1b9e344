#include "plinthutils/BaseMath.h"

#include <algorithm>
#include <cmath>

bool AreDoublesEqualScaled_G(double a, double b, double scale, double relTol, double absTol) {
  if (!std::isfinite(a) || !std::isfinite(b)) return a == b;
  if (std::fabs(a) <= absTol && std::fabs(b) <= absTol) return true;
  // |a - b| overflows to infinity for opposite values near DBL_MAX, which then
  // compares above any finite tolerance: such values are never equal.
  const double d = std::fabs(a - b);
  if (d <= absTol) return true;
  if (relTol == 0) return false;
  return d <= relTol * scale;
}

bool AreDoublesEqual_G(double a, double b, double relTol, double absTol) {
  return AreDoublesEqualScaled_G(a, b, std::max(std::fabs(a), std::fabs(b)), relTol, absTol);
}
