// DenseIntSet: a set of element numbers (face, body or change-record IDs).
//
// Such numbers are mostly small and dense, so those are kept as bits: ten
// thousand of them take about a kilobyte and stay in the first-level cache,
// where a hash table of them would not, and two sets compare word by word.
// Numbers beyond the bits (negative ones, or ones far larger than the set is
// big) go to a hash set. The bits grow only while they take at most 16 bytes
// per member (about what a hash table of them takes) plus half a kilobyte.
//
//   DenseIntSet s;
//   s.Insert(12);              // true: new
//   s.Contains(12);            // true
//   s.IsSubsetOf(other);       // every member also in other
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/plinth/FlatHashMap.h"

class DenseIntSet {
public:
  std::size_t size() const { return m_Count; }
  bool empty() const { return m_Count == 0; }
  void clear();

  bool Contains(int v) const {
    if (InBits(v)) return (m_Bits[Word(v)] >> (v % 64)) & 1u;
    return m_Others.Contains(v);
  }
  // True when `v` was not a member. Throws std::bad_alloc with the set unchanged.
  bool Insert(int v);
  // True when `v` was a member.
  bool Erase(int v);
  // Every member is also a member of `other`.
  bool IsSubsetOf(const DenseIntSet& other) const;

private:
  static std::size_t Word(int v) { return static_cast<std::size_t>(v) / 64; }
  bool InBits(int v) const { return v >= 0 && Word(v) < m_Bits.size(); }
  bool CoverWithBits(int v);

  std::vector<std::uint64_t> m_Bits;  // bit v: v is a member (for v < 64 * m_Bits.size())
  FlatHashSet<int> m_Others;          // members beyond the bits
  std::size_t m_Count = 0;
};
