// cmat: the host's dense matrix of complex values (two doubles per element),
// rows by columns in one block, with a table of row pointers so that m[i][j]
// reads as in C.
//
//   cmat m(3, 3);
//   m[0][2] = {1.0, -0.5};
//   cmat copy(m);               // a deep copy
//   m.GetNumRows();             // 3
//
// A default-made matrix is 0 by 0.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

template <class T>
class CMatrix_T {
public:
  CMatrix_T() = default;
  CMatrix_T(std::size_t rows, std::size_t cols, const T& value = T()) : m_Rows(rows), m_Cols(cols), m_Data(rows * cols, value) {
    MakeRows();
  }
  CMatrix_T(const CMatrix_T& o) : m_Rows(o.m_Rows), m_Cols(o.m_Cols), m_Data(o.m_Data) { MakeRows(); }
  CMatrix_T& operator=(const CMatrix_T& o) {
    if (this == &o) return *this;
    m_Rows = o.m_Rows;
    m_Cols = o.m_Cols;
    m_Data = o.m_Data;
    MakeRows();
    return *this;
  }
  CMatrix_T(CMatrix_T&& o) noexcept = default;
  CMatrix_T& operator=(CMatrix_T&& o) noexcept = default;

  std::size_t GetNumRows() const { return m_Rows; }
  std::size_t GetNumCols() const { return m_Cols; }
  T* operator[](std::size_t row) { return m_RowPtrs[row]; }
  const T* operator[](std::size_t row) const { return m_RowPtrs[row]; }
  T& at(std::size_t row, std::size_t col) { return m_Data.at(row * m_Cols + col); }
  const T& at(std::size_t row, std::size_t col) const { return m_Data.at(row * m_Cols + col); }
  friend bool operator==(const CMatrix_T& a, const CMatrix_T& b) {
    return a.m_Rows == b.m_Rows && a.m_Cols == b.m_Cols && a.m_Data == b.m_Data;
  }

private:
  void MakeRows() {
    m_RowPtrs.resize(m_Rows);
    for (std::size_t i = 0; i < m_Rows; ++i) m_RowPtrs[i] = m_Data.data() + i * m_Cols;
  }

  std::size_t m_Rows = 0;
  std::size_t m_Cols = 0;
  std::vector<T> m_Data;
  std::vector<T*> m_RowPtrs;
};

using cmat = CMatrix_T<std::complex<double>>;
