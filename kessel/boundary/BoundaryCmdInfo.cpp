/*
 * Collects the IDs of reassigned boundaries without repeats and folds one change record into
 * another, so that merging loses neither an ID nor a flag.
 */
#include "kessel/boundary/BoundaryCmdInfo.h"

#include <algorithm>

void CBoundaryCmdInfo::AddReassignedElement(int id) {
  if (std::find(m_Reassigned.begin(), m_Reassigned.end(), id) == m_Reassigned.end()) m_Reassigned.push_back(id);
}

bool CBoundaryCmdInfo::IsReassignedElement(int id) const {
  // k_AllElements in the list stands for every boundary, so its presence answers true for any ID.
  return std::find(m_Reassigned.begin(), m_Reassigned.end(), id) != m_Reassigned.end() ||
         std::find(m_Reassigned.begin(), m_Reassigned.end(), k_AllElements) != m_Reassigned.end();
}

void CBoundaryCmdInfo::MergeInfo(const QuorraCommandInfo& other) {
  if (&other == this) return;
  QuorraCommandInfo::MergeInfo(other);
  if (auto b = dynamic_cast<const CBoundaryCmdInfo*>(&other)) {
    // Goes through the adder to keep IDs unique: 3, 5 merged with 5, 9 gives 3, 5, 9. The flags
    // below are or-ed, so a merge can set but not clear them.
    for (int id : b->m_Reassigned) AddReassignedElement(id);
    mSpecialChange = mSpecialChange || b->mSpecialChange;
    mPortChanged = mPortChanged || b->mPortChanged;
    mOtherChange = mOtherChange || b->mOtherChange;
  }
}

std::unique_ptr<QuorraCommandInfo> CBoundaryCmdInfo::CloneInfo() const {
  return std::unique_ptr<QuorraCommandInfo>(new CBoundaryCmdInfo(*this));
}
