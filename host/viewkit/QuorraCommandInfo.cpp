/*
 * Keeps each ID list as a vector for order beside a set for lookup; merging adds through AddOnce,
 * so an ID both records hold stays listed once.
 */
#include "host/viewkit/QuorraCommandInfo.h"

#include <algorithm>

void QuorraCommandInfo::IDList::AddOnce(int id) {
  if (!seen.Insert(id)) return;
  try {
    ids.push_back(id);
  } catch (...) {
    // Keeps the set from claiming an ID the vector lacks.
    seen.Erase(id);
    throw;
  }
}

void QuorraCommandInfo::IDList::AddAll(const IDList& other) {
  // Room for all of them at once, still growing geometrically so that many
  // small merges stay linear.
  const std::size_t most = ids.size() + other.ids.size();
  // With 8 IDs in a capacity of 8, merging one more reserves 16, not 9.
  if (most > ids.capacity()) ids.reserve(std::max(most, 2 * ids.capacity()));
  for (int id : other.ids) AddOnce(id);
}

bool QuorraCommandInfo::IDList::Lists(int id) const {
  return seen.Contains(id) || seen.Contains(k_AllElements);
}

void QuorraCommandInfo::MergeInfo(const QuorraCommandInfo& other) {
  if (&other == this) return;
  m_InfoType |= other.m_InfoType;
  m_InfoSubType |= other.m_InfoSubType;
  m_New.AddAll(other.m_New);
  m_Deleted.AddAll(other.m_Deleted);
  m_Edited.AddAll(other.m_Edited);
}
