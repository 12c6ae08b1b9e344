#include "host/viewkit/QuorraCommandInfo.h"

#include <algorithm>

void QuorraCommandInfo::AddOnce(std::vector<int>& list, int id) {
  if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

bool QuorraCommandInfo::Lists(const std::vector<int>& list, int id) {
  for (int x : list)
    if (x == id || x == k_AllElements) return true;
  return false;
}

void QuorraCommandInfo::MergeInfo(const QuorraCommandInfo& other) {
  if (&other == this) return;
  m_InfoType |= other.m_InfoType;
  m_InfoSubType |= other.m_InfoSubType;
  for (int id : other.m_New) AddOnce(m_New, id);
  for (int id : other.m_Deleted) AddOnce(m_Deleted, id);
  for (int id : other.m_Edited) AddOnce(m_Edited, id);
}
