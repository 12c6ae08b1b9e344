#include "host/plinth/LogScaleValues.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// Point counts from which the points are made a block at a time.
constexpr std::int64_t kBlockedFrom = 4096;
constexpr int kBlock = 512;

// log_base(x), exact for the bases that have their own logarithm.
double LogOfBase(double x, double base) {
  if (base == 10.0) return std::log10(x);
  if (base == 2.0) return std::log2(x);
  return std::log(x) / std::log(base);
}

// The n of the rule, or false when the range gives no points.
bool GetIntervalCount(double base, double start, double stop, int samplesPerBase, double& a, double& b,
                      std::int64_t& n) {
  if (!(base > 0) || base == 1.0 || !std::isfinite(base)) return false;
  if (!(start > 0) || !(stop > 0) || !std::isfinite(start) || !std::isfinite(stop)) return false;
  a = LogOfBase(start, base);
  b = LogOfBase(stop, base);
  const double q = (b - a) * samplesPerBase + 0.5;
  // 2^62 keeps n + 1 and the loop index well inside 64 bits.
  constexpr double kLimit = 4611686018427387904.0;
  if (!std::isfinite(q) || q >= kLimit || q <= -kLimit) return false;
  n = static_cast<std::int64_t>(q);
  return n != 0;
}

}  // namespace

std::int64_t GetLogScaleCount(double base, double start, double stop, int samplesPerBase) {
  double a = 0, b = 0;
  std::int64_t n = 0;
  if (!GetIntervalCount(base, start, stop, samplesPerBase, a, b, n)) return 0;
  return n > 0 ? n + 1 : 1;
}

std::int64_t GetLogScaleValues(std::vector<double>& values, double base, double start, double stop,
                               int samplesPerBase, int /*units*/, std::int64_t maxCount) {
  double a = 0, b = 0;
  std::int64_t n = 0;
  if (!GetIntervalCount(base, start, stop, samplesPerBase, a, b, n)) return 0;
  const std::int64_t count = n > 0 ? n + 1 : 1;
  if (count > maxCount) return 0;
  values.reserve(values.size() + static_cast<size_t>(count));
  const double span = b - a;
  const double dn = static_cast<double>(n);
  if (n < kBlockedFrom) {
    for (std::int64_t i = 0; i < n; ++i) values.push_back(std::pow(base, a + static_cast<double>(i) * span / dn));
  } else {
    // One power per point dominates long sweeps. base^(a + (k + j) d) is
    // base^(a + k d) * base^(j d): a table of kBlock steps and one power per
    // block give every point within a few ulps of the direct power, and the
    // first point of every block (the start among them) exactly.
    double steps[kBlock];
    for (int j = 0; j < kBlock; ++j) steps[j] = std::pow(base, static_cast<double>(j) * span / dn);
    for (std::int64_t k = 0; k < n; k += kBlock) {
      const double head = std::pow(base, a + static_cast<double>(k) * span / dn);
      const std::int64_t m = std::min<std::int64_t>(kBlock, n - k);
      for (std::int64_t j = 0; j < m; ++j) values.push_back(head * steps[j]);
    }
  }
  values.push_back(std::pow(base, b));
  return count;
}

}  // namespace core
