// OptionalValue_T<T>: the result of a geometry query that may find nothing.
// m_Success tells whether m_Value means anything; a failed result carries a
// zero-filled value or a copy of the input, as each query documents.
//
//   OptionalValue_T<Point> p = box.GetIntersection(q, accuracy);
//   if (p.m_Success) Use(p.m_Value);
//
// A result of one part type converts to another where the types declare it
// (OptionalValueConversion_T): an OptionalValue_T<Segment> becomes an
// OptionalValue_T<Arc> with the same flag and the straight arc over the segment.
#pragma once

#include <type_traits>
#include <utility>

namespace geom {

// Specialised to true_type for the pairs of part types that convert.
template <class To, class From>
struct OptionalValueConversion_T : std::false_type {};

template <class T>
struct OptionalValue_T {
  OptionalValue_T() = default;
  OptionalValue_T(const T& value) : m_Success(true), m_Value(value) {}
  // A result with an explicit flag (failures that carry a value).
  OptionalValue_T(bool success, const T& value) : m_Success(success), m_Value(value) {}
  template <class U>
    requires OptionalValueConversion_T<T, U>::value
  OptionalValue_T(const OptionalValue_T<U>& other) : m_Success(other.m_Success), m_Value(other.m_Value) {}
  void SetValue(const T& value) {
    m_Success = true;
    m_Value = value;
  }

  bool m_Success = false;
  T m_Value{};
};

}  // namespace geom
