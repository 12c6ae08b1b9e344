/*
 * Translates between problem type names and their indexes, and appends each requested refresh or
 * dialog to a list that callers can read back.
 */
#include "host/appframe/DisplayItemsManager.h"


int DisplayItemsManager::GetProblemType(const AString& name) const {
  for (size_t i = 0; i < m_ProblemTypes.size(); ++i)
    if (m_ProblemTypes[i].CompareNoCase(name) == 0) return static_cast<int>(i);
  return -1;
}

AString DisplayItemsManager::GetProblemTypeStr(int type) const {
  // The -1 that GetProblemType answers for an unknown name comes back as an empty name, so the two
  // calls can be chained.
  if (type < 0 || static_cast<size_t>(type) >= m_ProblemTypes.size()) return AString();
  return m_ProblemTypes[static_cast<size_t>(type)];
}

void DisplayItemsManager::RefreshDisplayItem(const AString& label, const SolutionVariationKey& key, long id) {
  m_Refreshes.push_back({label, key, id});
}

bool DisplayItemsManager::CreateViewDialog(DesignInstanceBase* instance, const SolutionVariationKey& key, long id,
                                           bool modeless) {
  if (!instance) return false;
  m_ViewDialogs.push_back({instance, key, id, modeless});
  return true;
}

bool DisplayItemsManager::ShowDisplayItemsDlg(DesignInstanceBase* instance, const SolutionVariationKey& key, long id) {
  if (!instance) return false;
  // Recorded as modeless in every case, since the caller has no say in it here.
  m_ItemsDialogs.push_back({instance, key, id, true});
  return true;
}
