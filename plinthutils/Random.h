// The host's uniform random generator: a seedable Mersenne twister shared by
// the process. Geometry that must break a tie at random (a random point in a
// box, the perturbation of undecidable point-in-polygon tests) draws from it, so
// tests seed it first and get the same draws on every machine.
//
//   base::SetRandomSeed_G(42);
//   double r = base::GetRandomDouble_G();   // in [0, 1)
#pragma once

#include <cstdint>

namespace base {
// A double in [0, 1) with 53 random bits.
double GetRandomDouble_G();
// Restarts the sequence from a seed (the process starts as if seeded with 5489).
void SetRandomSeed_G(std::uint64_t seed);
}  // namespace base
