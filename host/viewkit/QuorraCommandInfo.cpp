#include "host/viewkit/QuorraCommandInfo.h"

#include <algorithm>

namespace {
// The bits may take 8 bytes per listed ID plus this many words, so a short
// list of small numbers needs no hash set at all.
constexpr std::size_t k_SpareWords = 64;
}  // namespace

bool QuorraCommandInfo::IDList::Has(int id) const {
  if (id >= 0 && static_cast<std::size_t>(id) / 64 < bits.size())
    return (bits[static_cast<std::size_t>(id) / 64] >> (id % 64)) & 1u;
  return others.Contains(id);
}

// Widens the bits to cover `id` when that stays within their allowance, and
// moves the IDs they then cover out of the hash set. False when `id` stays
// beyond them.
bool QuorraCommandInfo::IDList::CoverWithBits(int id) {
  if (id < 0) return false;
  const std::size_t need = static_cast<std::size_t>(id) / 64 + 1;
  const std::size_t allowance = ids.size() + k_SpareWords;
  if (need > allowance) return false;
  const std::size_t words = std::max(need, std::min(allowance, 2 * bits.size()));
  if (others.empty()) {
    bits.resize(words, 0);
    return true;
  }
  // Sifting the hash set is paid for only by a doubling, so that a run of
  // small widenings does not sift it again and again.
  if (words < 2 * bits.size()) return false;
  std::vector<std::uint64_t> wider(words, 0);
  std::copy(bits.begin(), bits.end(), wider.begin());
  FlatHashSet<int> rest;
  others.ForEach([&](int listed) {
    if (listed >= 0 && static_cast<std::size_t>(listed) / 64 < words)
      wider[static_cast<std::size_t>(listed) / 64] |= std::uint64_t{1} << (listed % 64);
    else
      rest.Insert(listed);
  });
  bits.swap(wider);
  others = std::move(rest);
  return true;
}

void QuorraCommandInfo::IDList::Mark(int id) {
  if (id >= 0 && (static_cast<std::size_t>(id) / 64 < bits.size() || CoverWithBits(id)))
    bits[static_cast<std::size_t>(id) / 64] |= std::uint64_t{1} << (id % 64);
  else
    others.Insert(id);
}

void QuorraCommandInfo::IDList::Unmark(int id) {
  if (id >= 0 && static_cast<std::size_t>(id) / 64 < bits.size())
    bits[static_cast<std::size_t>(id) / 64] &= ~(std::uint64_t{1} << (id % 64));
  else
    others.Erase(id);
}

void QuorraCommandInfo::IDList::AddOnce(int id) {
  if (Has(id)) return;
  Mark(id);
  try {
    ids.push_back(id);
  } catch (...) {
    Unmark(id);
    throw;
  }
}

void QuorraCommandInfo::IDList::AddAll(const IDList& other) {
  // Room for all of them at once, still growing geometrically so that many
  // small merges stay linear.
  const std::size_t most = ids.size() + other.ids.size();
  if (most > ids.capacity()) ids.reserve(std::max(most, 2 * ids.capacity()));
  for (int id : other.ids) AddOnce(id);
}

bool QuorraCommandInfo::IDList::Lists(int id) const {
  return Has(id) || others.Contains(k_AllElements);
}

void QuorraCommandInfo::MergeInfo(const QuorraCommandInfo& other) {
  if (&other == this) return;
  m_InfoType |= other.m_InfoType;
  m_InfoSubType |= other.m_InfoSubType;
  m_New.AddAll(other.m_New);
  m_Deleted.AddAll(other.m_Deleted);
  m_Edited.AddAll(other.m_Edited);
}
