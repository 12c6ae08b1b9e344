/*
 * Turns differences between two states of linkable data into entries of the command's data-link
 * record, and uses that record to mark a boundary as edited. Links are matched by ID rather than
 * by position. Old links are checked first for deletion or change, then new links without an ID
 * are numbered and recorded. The record is created on the first change, so an unchanged edit adds
 * none.
 */
#include "host/linkbridge/LinkableDesignData.h"

#include <algorithm>
#include <memory>

#include "host/linkbridge/DataLinkCmdInfo.h"
#include "host/linkbridge/LinkedDataManager.h"
#include "host/viewkit/QuorraCommand.h"

DataLinkCmdInfo* LinkableDesignData::GetOrCreateDataLinkCmdInfo(QuorraCommand* cmd, int subType) {
  if (!cmd) return nullptr;
  // An existing record is returned as it is; subType counts only when a new one is made.
  if (auto* held = dynamic_cast<DataLinkCmdInfo*>(cmd->GetInfo(DataLinkCmdInfo::k_InfoNumber))) return held;
  // A plain record under the number is folded into the new one.
  return static_cast<DataLinkCmdInfo*>(
      cmd->ReplaceInfo(DataLinkCmdInfo::k_InfoNumber, std::make_unique<DataLinkCmdInfo>(1, subType)));
}

bool LinkableDesignData::RecordLinkChanges(QuorraCommand* cmd, LinkableDesignData& newData, ILinkedDataManager* mgr) {
  if (!cmd) return false;
  std::vector<DataLink*> oldLinks, newLinks;
  GetLinks(oldLinks);
  newData.GetLinks(newLinks);
  auto findNew = [&](std::int32_t id) -> DataLink* {
    for (DataLink* l : newLinks)
      if (l && l->GetLinkID() == id) return l;
    return nullptr;
  };
  // Asked once for the whole data: a difference marks every numbered link that both states hold as
  // edited, even if the links compare equal.
  const bool settingsDiffer = LinkSettingsDiffer(newData);
  for (DataLink* old : oldLinks) {
    // A link without an ID cannot be matched against the new data.
    if (!old || old->GetLinkID() == id::invalidID) continue;
    const std::int32_t id = old->GetLinkID();
    DataLink* now = findNew(id);
    if (!now) {
      DataLinkCmdInfo* info = GetOrCreateDataLinkCmdInfo(cmd, 0);
      info->SetInfoSubTypeFlags(8);
      info->AddDeletedElement(id);
      // The setup comes from the old data, because the new data no longer holds this link.
      info->AddSolveSetup(id, GetSetupIDOfLink(id));
    } else if (!(*now == *old) || settingsDiffer) {
      DataLinkCmdInfo* info = GetOrCreateDataLinkCmdInfo(cmd, 0);
      info->SetInfoSubTypeFlags(4);
      info->AddEditedElement(id);
      info->AddSolveSetup(id, GetSetupIDOfLink(id));
    }
  }
  std::vector<std::int32_t> made;
  if (mgr) {
    for (DataLink* l : newLinks) {
      if (!l || l->GetLinkID() != id::invalidID) continue;
      // The ID is written into the new data's own link, so the edited copy carries it from here
      // on.
      l->SetLinkID(mgr->GetNewLinkID());
      DataLinkCmdInfo* info = GetOrCreateDataLinkCmdInfo(cmd, 0);
      info->SetInfoSubTypeFlags(16);
      info->AddNewElement(l->GetLinkID());
      made.push_back(l->GetLinkID());
    }
  }
  if (!made.empty()) {
    DataLinkCmdInfo* info = GetOrCreateDataLinkCmdInfo(cmd, 0);
    // Setups are looked up only after all new links have their IDs, so the new data can be asked
    // by ID.
    for (std::int32_t id : info->GetNewElements()) info->AddSolveSetup(id, newData.GetSetupIDOfLink(id));
  }
  // Also true when the command already held such a record before this call, even if nothing
  // changed now.
  return dynamic_cast<DataLinkCmdInfo*>(cmd->GetInfo(DataLinkCmdInfo::k_InfoNumber)) != nullptr;
}

bool LinkableDesignData::MarkEditedBySetupChange(QuorraCommand* cmd, QuorraCommandInfo* boundaryInfo,
                                                 std::int32_t boundaryID) {
  const QuorraCommandInfo* links = cmd ? cmd->GetInfo(DataLinkCmdInfo::k_InfoNumber) : nullptr;
  if (!links || !boundaryInfo) return false;
  // IsEditedElement answers true for any ID once k_AllElements is listed.
  bool edited = links->IsEditedElement(QuorraCommandInfo::k_AllElements);
  if (!edited) {
    std::vector<DataLink*> own;
    GetLinks(own);
    for (const DataLink* l : own)
      if (l && l->GetLinkID() != id::invalidID && links->IsEditedElement(l->GetLinkID())) {
        edited = true;
        break;
      }
  }
  if (!edited) return false;
  // The flags are added to those already set: type 2 becomes 3, and sub-type 0x10 becomes 0x14.
  boundaryInfo->SetInfoTypeFlags(1);
  boundaryInfo->SetInfoSubTypeFlags(4);
  boundaryInfo->AddEditedElement(boundaryID);
  return true;
}
