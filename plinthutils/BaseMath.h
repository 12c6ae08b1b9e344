// Small numeric helpers of the host's base library: minimum, maximum, absolute
// value, rounding division and a modulo that always lands in [0, m).
//
//   double a = base::GetMaxOf_T(x, y, z);
//   double r = base::GetModulo_T(-1.0, 6.0);   // 5.0
//   double q = base::RoundDivide_T(7.3, 2.5);  // 3.0
//
// The templates work for any type with < and unary minus, so the geometry's
// scalar types (geom::Unit, geom::Area...) use them as well as doubles.
#pragma once

#include <cmath>
#include <type_traits>

namespace base {

// Sign of a value by exact comparison with zero.
enum Sign { k_Minus = -1, k_Zero = 0, k_Plus = 1 };

// The smaller value; the second argument when they are equal.
template <class T>
constexpr T GetMinOf_T(const T& a, const T& b) {
  return a < b ? a : b;
}
// The larger value; the second argument when they are equal.
template <class T>
constexpr T GetMaxOf_T(const T& a, const T& b) {
  return b < a ? a : b;
}
template <class T>
constexpr T GetMinOf_T(const T& a, const T& b, const T& c) {
  return GetMinOf_T(GetMinOf_T(a, b), c);
}
template <class T>
constexpr T GetMaxOf_T(const T& a, const T& b, const T& c) {
  return GetMaxOf_T(GetMaxOf_T(a, b), c);
}
template <class T>
constexpr T GetMinOf_T(const T& a, const T& b, const T& c, const T& d) {
  return GetMinOf_T(GetMinOf_T(a, b, c), d);
}
template <class T>
constexpr T GetMaxOf_T(const T& a, const T& b, const T& c, const T& d) {
  return GetMaxOf_T(GetMaxOf_T(a, b, c), d);
}

// |a|: -a when a < 0, else a itself (so -0.0 stays -0.0).
template <class T>
constexpr T GetAbsOf_T(const T& a) {
  return a < T{} ? -a : a;
}

// a / b rounded to the nearest whole number, halves away from zero. For
// integers b must not be 0; for doubles a zero b gives the IEEE quotient.
template <class T>
T RoundDivide_T(const T& a, const T& b) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::round(a / b);
  } else {
    T q = a / b;
    T r = a % b;
    // Round the remainder's half away from zero.
    T twice = GetAbsOf_T(r) * 2;
    if (twice >= GetAbsOf_T(b)) q += ((a < 0) != (b < 0)) ? T(-1) : T(1);
    return q;
  }
}

// a modulo m in [0, m) for m > 0. For doubles the remainder of fmod is brought
// up by m when negative; should that round up to m itself the result is 0, and
// a zero result is always +0.
template <class T>
T GetModulo_T(const T& a, const T& m) {
  if constexpr (std::is_floating_point_v<T>) {
    T r = std::fmod(a, m);
    if (r < 0) r += m;
    if (r >= m) r = 0;
    return r == 0 ? T(0) : r;
  } else {
    T r = a % m;
    return r < 0 ? r + m : r;
  }
}

}  // namespace base

// Absolute value of a double: x when x >= 0, else -x.
template <class T>
constexpr T Abs_T(const T& x) {
  return x >= T{} ? x : -x;
}

// Tolerant comparison of two doubles against a scale, in this order:
//   1. a or b not finite: a == b (same-signed infinities are equal, NaN equals
//      nothing, itself included);
//   2. |a| <= absTol and |b| <= absTol: equal;
//   3. |a - b| <= absTol: equal;
//   4. relTol == 0: not equal;
//   5. otherwise equal when |a - b| <= relTol * scale.
// With both tolerances 0 this is exact equality (-0.0 equals +0.0). With
// absTol 0 only an exact zero equals zero, whatever the relative tolerance.
bool AreDoublesEqualScaled_G(double a, double b, double scale, double relTol, double absTol);

// AreDoublesEqualScaled_G with the larger magnitude max(|a|, |b|) as the scale:
// the one rule for every caller (sweep points use relTol 1e-14, absTol 0).
bool AreDoublesEqual_G(double a, double b, double relTol, double absTol);
