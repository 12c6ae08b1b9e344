#include "plinthutils/Random.h"

#include <random>

namespace base {
namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 gen(5489u);
  return gen;
}
}  // namespace

double GetRandomDouble_G() {
  // The top 53 bits scaled by 2^-53: exact, and the same on every platform.
  return static_cast<double>(Generator()() >> 11) * 0x1.0p-53;
}

void SetRandomSeed_G(std::uint64_t seed) { Generator().seed(seed); }
}  // namespace base
