#include "host/plinth/DenseIntSet.h"

#include <algorithm>

namespace {
// The bits may take two words per member, about what a hash table of the
// members would take, plus these.
constexpr std::size_t k_SpareWords = 64;
}  // namespace

void DenseIntSet::clear() {
  m_Bits.clear();
  m_Others.clear();
  m_Count = 0;
}

// Widens the bits to cover `v` when that stays within their allowance, and
// moves the members they then cover out of the hash set. False when `v`
// stays beyond them.
bool DenseIntSet::CoverWithBits(int v) {
  if (v < 0) return false;
  const std::size_t need = Word(v) + 1;
  const std::size_t allowance = 2 * (m_Count + 1) + k_SpareWords;
  if (need > allowance) return false;
  const std::size_t words = std::max(need, std::min(allowance, 2 * m_Bits.size()));
  if (m_Others.empty()) {
    m_Bits.resize(words, 0);
    return true;
  }
  // Sifting the hash set is paid for only by a doubling, so that a run of
  // small widenings does not sift it again and again.
  if (words < 2 * m_Bits.size()) return false;
  std::vector<std::uint64_t> wider(words, 0);
  std::copy(m_Bits.begin(), m_Bits.end(), wider.begin());
  FlatHashSet<int> rest;
  rest.reserve(m_Others.size());
  m_Others.ForEach([&](int member) {
    if (member >= 0 && Word(member) < words)
      wider[Word(member)] |= std::uint64_t{1} << (member % 64);
    else
      rest.Insert(member);
  });
  m_Bits.swap(wider);
  m_Others = std::move(rest);
  return true;
}

bool DenseIntSet::Insert(int v) {
  if (InBits(v) || CoverWithBits(v)) {
    std::uint64_t& word = m_Bits[Word(v)];
    const std::uint64_t bit = std::uint64_t{1} << (v % 64);
    if (word & bit) return false;
    word |= bit;
  } else if (!m_Others.Insert(v)) {
    return false;
  }
  ++m_Count;
  return true;
}

bool DenseIntSet::Erase(int v) {
  if (InBits(v)) {
    std::uint64_t& word = m_Bits[Word(v)];
    const std::uint64_t bit = std::uint64_t{1} << (v % 64);
    if (!(word & bit)) return false;
    word &= ~bit;
  } else if (!m_Others.Erase(v)) {
    return false;
  }
  --m_Count;
  return true;
}

bool DenseIntSet::IsSubsetOf(const DenseIntSet& other) const {
  if (m_Count > other.m_Count) return false;
  bool all = true;
  m_Others.ForEach([&](int member) {
    if (all && !other.Contains(member)) all = false;
  });
  if (!all) return false;
  for (std::size_t w = 0; w < m_Bits.size(); ++w) {
    const bool covered = w < other.m_Bits.size();
    const std::uint64_t missing = m_Bits[w] & ~(covered ? other.m_Bits[w] : 0);
    if (!missing) continue;
    // Where the other has bits, a missing bit is a missing member; beyond
    // them, the other keeps those numbers in its hash set.
    if (covered) return false;
    for (std::uint64_t rest = missing; rest; rest &= rest - 1) {
      const int v = static_cast<int>(64 * w + static_cast<std::size_t>(__builtin_ctzll(rest)));
      if (!other.m_Others.Contains(v)) return false;
    }
  }
  return true;
}
