#include "host/viewkit/QuorraCommandInfo.h"

void QuorraCommandInfo::IDList::AddOnce(int id) {
  if (!seen.Insert(id)) return;
  try {
    ids.push_back(id);
  } catch (...) {
    seen.Erase(id);
    throw;
  }
}

bool QuorraCommandInfo::IDList::Lists(int id) const {
  return seen.Contains(id) || seen.Contains(k_AllElements);
}

void QuorraCommandInfo::MergeInfo(const QuorraCommandInfo& other) {
  if (&other == this) return;
  m_InfoType |= other.m_InfoType;
  m_InfoSubType |= other.m_InfoSubType;
  for (int id : other.m_New.ids) m_New.AddOnce(id);
  for (int id : other.m_Deleted.ids) m_Deleted.AddOnce(id);
  for (int id : other.m_Edited.ids) m_Edited.AddOnce(id);
}
