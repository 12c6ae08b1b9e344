// Tolerant comparison of doubles.
//
// Two numbers are equal when they lie within an absolute tolerance of each other,
// or within a relative tolerance of a scale (for AreDoublesEqual_G, the larger
// magnitude of the two). Non-finite numbers compare exactly, so NaN equals nothing.
//
//   AreDoublesEqual_G(1.0, 1.0 + 5e-15, 1e-14, 0.0);   // true
//   AreDoublesEqual_G(0.0, 1e-300, 1e-14, 0.0);        // false: absTol 0 keeps zero exact
#pragma once

// True when |a - b| <= absTol, both magnitudes are <= absTol, or
// |a - b| <= relTol * scale (only when relTol is not 0).
bool AreDoublesEqualScaled_G(double a, double b, double scale, double relTol, double absTol);

// AreDoublesEqualScaled_G with the larger magnitude of a and b as the scale.
bool AreDoublesEqual_G(double a, double b, double relTol, double absTol);
