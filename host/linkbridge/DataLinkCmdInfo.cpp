/*
 * Keeps the (link ID, setup ID) pairs of a change record free of duplicates, also when another
 * record's pairs are merged in.
 */
#include "host/linkbridge/DataLinkCmdInfo.h"

#include <algorithm>

void DataLinkCmdInfo::AddSolveSetup(std::int32_t linkID, std::int32_t setupID) {
  const LinkSetupPair pair(linkID, setupID);
  if (std::find(m_Setups.begin(), m_Setups.end(), pair) == m_Setups.end()) m_Setups.push_back(pair);
}

void DataLinkCmdInfo::MergeInfo(const QuorraCommandInfo& other) {
  if (&other == this) return;
  QuorraCommandInfo::MergeInfo(other);
  // Other record types have no pairs; only their base part merges.
  if (const auto* o = dynamic_cast<const DataLinkCmdInfo*>(&other))
    for (const LinkSetupPair& p : o->m_Setups) AddSolveSetup(p.first, p.second);
}
