// CBoundaryCmdInfo: the change record that boundary commands and boundary
// updates leave in the running command, under info number 3
// (kBoundaryInfoNumber). The solution module reads it after the command to
// decide which solutions the change affects.
//
//   CBoundaryCmdInfo* info = CBoundaryMgr::GetBoundaryCmdInfo(cmd);
//   info->SetInfoTypeFlags(1);        // affects solutions (2: does not)
//   info->SetInfoSubTypeFlags(0x10);  // 0x10 added, 8 deleted, 4 edited, 2 renamed/same-type
//   info->AddNewElement(boundary->GetID());
//
// Besides the host record's bits and ID lists it keeps the IDs of boundaries
// whose assignment changed and three flags: mSpecialChange (the store's
// IsSpecialChange held for an affected boundary, or the design settings
// changed), mPortChanged (an affected boundary is a port) and a third flag that
// nothing in the library sets.
#pragma once

#include <memory>
#include <vector>

#include "host/viewkit/QuorraCommandInfo.h"

// The info number of boundary change records (the boundary module's kind).
inline constexpr int kBoundaryInfoNumber = 3;

class CBoundaryCmdInfo : public QuorraCommandInfo {
public:
  CBoundaryCmdInfo() = default;
  CBoundaryCmdInfo(int infoType, int infoSubType) : QuorraCommandInfo(infoType, infoSubType) {}
  ~CBoundaryCmdInfo() override = default;

  // Each ID once, in the order first added.
  void AddReassignedElement(int id);
  bool IsReassignedElement(int id) const;
  const std::vector<int>& GetReassignedElements() const { return m_Reassigned; }

  // The host's merge, plus the reassigned IDs and the flags of another
  // boundary record (two records of one command must not lose a port change).
  void MergeInfo(const QuorraCommandInfo& other) override;
  std::unique_ptr<QuorraCommandInfo> CloneInfo() const override;

  bool mSpecialChange = false;
  bool mPortChanged = false;
  bool mOtherChange = false;  // the third flag

private:
  std::vector<int> m_Reassigned;
};
