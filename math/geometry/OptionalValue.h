// OptionalValue_T<T>: the result of a geometry query that may find nothing.
// m_Success tells whether m_Value means anything; a failed result carries a
// zero-filled value or a copy of the input, as each query documents.
//
//   OptionalValue_T<Point> p = box.GetIntersection(q, accuracy);
//   if (p.m_Success) Use(p.m_Value);
#pragma once

#include <utility>

namespace geom {

template <class T>
struct OptionalValue_T {
  OptionalValue_T() = default;
  OptionalValue_T(const T& value) : m_Success(true), m_Value(value) {}
  // A result with an explicit flag (failures that carry a value).
  OptionalValue_T(bool success, const T& value) : m_Success(success), m_Value(value) {}
  void SetValue(const T& value) {
    m_Success = true;
    m_Value = value;
  }

  bool m_Success = false;
  T m_Value{};
};

}  // namespace geom
