// Range_T<T>: a closed interval [min, max] of the geometry library.
//
// A range is empty when min > max; every operation that makes an empty range
// makes the canonical one (min 1, max 0). A range with min == max holds one
// value ("single"). All comparisons are exact; tolerances enter only through
// explicit arguments such as GetExpanded.
//
//   Range_T<double> r(3.0, 1.0);      // [1, 3]
//   r.Contains(3.0);                        // true: bounds included
//   r.GetUnion(5.0).GetLength();            // 4
//   r.Overlaps(Range_T<double>(3, 4)) // true: touching bounds overlap
//
// Accessors of the bounds check "!IsEmpty()" and still answer the raw bound.
#pragma once

#include "host/plinth/Assert.h"

template <class T>
class Range_T {
public:
  // The canonical empty range.
  constexpr Range_T() : m_Min(T(1)), m_Max(T(0)) {}
  // [min(a, b), max(a, b)].
  constexpr Range_T(const T& a, const T& b) : m_Min(b < a ? b : a), m_Max(b < a ? a : b) {}
  // The single range [v, v].
  constexpr explicit Range_T(const T& v) : m_Min(v), m_Max(v) {}

  constexpr bool IsEmpty() const { return m_Max < m_Min; }
  // min == max (false for an empty range); hands out the value when asked.
  bool IsSingle(T* value = nullptr) const {
    if (!(m_Min == m_Max)) return false;
    if (value) *value = m_Min;
    return true;
  }

  const T& GetMin() const { QUO_ASSERT(!IsEmpty()); return m_Min; }
  const T& GetMax() const { QUO_ASSERT(!IsEmpty()); return m_Max; }
  // The bounds without the emptiness check.
  constexpr const T& GetRawMin() const { return m_Min; }
  constexpr const T& GetRawMax() const { return m_Max; }

  T GetLength() const { QUO_ASSERT(!IsEmpty()); return m_Max - m_Min; }
  T GetCenter() const {
    QUO_ASSERT(!IsEmpty());
    if (m_Min == m_Max) return m_Min;
    return (m_Min + m_Max) * 0.5;
  }
  bool Contains(const T& v) const { return !IsEmpty() && !(v < m_Min) && !(m_Max < v); }
  // -1 below, +1 above, 0 inside (bounds included).
  int Compare(const T& v) const {
    QUO_ASSERT(!IsEmpty());
    if (v < m_Min) return -1;
    if (m_Max < v) return 1;
    return 0;
  }
  bool Overlaps(const Range_T& r) const {
    return !IsEmpty() && !r.IsEmpty() && !(r.m_Max < m_Min) && !(m_Max < r.m_Min);
  }
  Range_T GetIntersection(const Range_T& r) const {
    if (!Overlaps(r)) return Range_T();
    Range_T out;
    out.m_Min = m_Min < r.m_Min ? r.m_Min : m_Min;
    out.m_Max = r.m_Max < m_Max ? r.m_Max : m_Max;
    return out;
  }
  Range_T GetUnion(const Range_T& r) const {
    if (IsEmpty()) return r;
    if (r.IsEmpty()) return *this;
    Range_T out;
    out.m_Min = r.m_Min < m_Min ? r.m_Min : m_Min;
    out.m_Max = m_Max < r.m_Max ? r.m_Max : m_Max;
    return out;
  }
  Range_T GetUnion(const T& v) const { return GetUnion(Range_T(v)); }
  // [min - d, max + d], reordered when a negative d makes the bounds cross.
  Range_T GetExpanded(const T& d) const {
    QUO_ASSERT(!IsEmpty());
    return Range_T(m_Min - d, m_Max + d);
  }
  // The interval between two disjoint ranges: a single range when they touch,
  // the canonical empty range when they overlap further.
  Range_T GetGap(const Range_T& v) const {
    QUO_ASSERT(!IsEmpty() && !v.IsEmpty());
    const T& smallerMax = v.m_Max < m_Max ? v.m_Max : m_Max;
    const T& largerMin = m_Min < v.m_Min ? v.m_Min : m_Min;
    if (largerMin < smallerMax) return Range_T();
    Range_T out;
    out.m_Min = smallerMax;
    out.m_Max = largerMin;
    return out;
  }
  // (v - min) / (max - min). A single range has no parameter: after the check
  // it answers 0 instead of dividing by zero.
  double GetParameter(const T& v) const {
    if (!QUO_ASSERT(!IsEmpty() && !IsSingle())) {
      if (m_Min == m_Max) return 0.0;
    }
    return (v - m_Min) / (m_Max - m_Min);
  }
  T GetValueAt(double t) const {
    QUO_ASSERT(!IsEmpty());
    if (m_Min == m_Max) return m_Min;
    return m_Min + t * (m_Max - m_Min);
  }
  // The value carried linearly from this range into the target range.
  T GetMappedValue(const T& v, const Range_T& target) const { return target.GetValueAt(GetParameter(v)); }
  // A length carried from this range's scale into the target's. A source of
  // zero length has no scale: after the check the length comes back unchanged.
  T GetScaledLength(const T& length, const Range_T& target) const {
    T from = GetLength();
    T to = target.GetLength();
    if (!QUO_ASSERT(from != T(0))) return length;
    return length * to / from;
  }

  friend bool operator==(const Range_T& a, const Range_T& b) {
    bool ea = a.IsEmpty();
    bool eb = b.IsEmpty();
    if (ea || eb) return ea && eb;
    return a.m_Min == b.m_Min && a.m_Max == b.m_Max;
  }
  friend bool operator!=(const Range_T& a, const Range_T& b) { return !(a == b); }
  // Non-empty before empty; then by min, then by max. Empty ranges are not ordered.
  friend bool operator<(const Range_T& a, const Range_T& b) {
    bool ea = a.IsEmpty();
    bool eb = b.IsEmpty();
    if (ea || eb) return !ea && eb;
    if (a.m_Min < b.m_Min) return true;
    if (b.m_Min < a.m_Min) return false;
    return a.m_Max < b.m_Max;
  }

private:
  T m_Min;
  T m_Max;
};
