#include "plinthutils/BaseMath.h"

#include <algorithm>
#include <cmath>

bool AreDoublesEqual_G(double a, double b, double relTol, double absTol) {
  if (!std::isfinite(a) || !std::isfinite(b)) return a == b;
  double fa = std::fabs(a);
  double fb = std::fabs(b);
  if (fa <= absTol && fb <= absTol) return true;
  double diff = std::fabs(a - b);
  if (diff <= absTol) return true;
  return relTol != 0 && diff <= relTol * std::max(fa, fb);
}
