// LinkableDesignData: design data that can carry data links (a solve setup
// with a mesh link, a boundary that takes its values from another design).
// It lists its links; each link belongs to a solve setup (a setup's links are
// its own).
//
//   class CMySetup : public CAdaptiveSetup, public LinkableDesignData {
//     void GetLinks(std::vector<DataLink*>& links) override {
//       if (HasMeshLink()) links.push_back(&GetMeshLinkData().m_Link);
//     }
//     std::int32_t GetSetupIDOfLink(std::int32_t) const override { return GetID(); }
//   };
//
// RecordLinkChanges compares the links of two states of one object (the data
// before an edit and the edited copy) and writes what changed into the
// command's data-link record (DataLinkCmdInfo under 45500):
//   - a link of the old data whose ID the new data lacks: deleted (sub-type 8);
//   - a link both hold that differs (the links' own comparison, or the old data
//     reporting a change of its link settings against the new): edited (4);
//   - a link of the new data without an ID: it gets one from the manager and
//     is new (16).
// Each recorded link also gets its pair (link ID, setup ID): deleted and edited
// ones with the setup the old data names, new ones with the setup the new data
// names. The record is made (type 1, sub-type 0) when the first change is
// found. Answers whether the command carries a data-link record afterwards.
// Without a manager (null) new links get no ID and are not recorded.
#pragma once

#include <cstdint>
#include <vector>

#include "host/servicekit/DataLink.h"

class DataLinkCmdHelper;
class DataLinkCmdInfo;
class IDesignInstance;
class ILinkedDataManager;
class QuorraCommand;
class QuorraCommandInfo;

class LinkableDesignData {
public:
  virtual ~LinkableDesignData() = default;

  // The data's links (not owned), in order.
  virtual void GetLinks(std::vector<DataLink*>& links) = 0;
  // The ID of the solve setup a link of this data belongs to.
  virtual std::int32_t GetSetupIDOfLink(std::int32_t linkID) const = 0;
  // Whether this data's link settings (beyond the links themselves) differ
  // from `other`'s; none by default.
  virtual bool LinkSettingsDiffer(const LinkableDesignData& other) const { return false; }

  // See the header. `cmd` null: false, nothing done.
  bool RecordLinkChanges(QuorraCommand* cmd, LinkableDesignData& newData, ILinkedDataManager* mgr);

  // Marks the boundary `boundaryID` edited because a setup its links belong
  // to changed: when the command's data-link record lists as edited every
  // element (QuorraCommandInfo::k_AllElements) or one of this data's links,
  // sets type bit 1 and sub-type bit 4 of `boundaryInfo`, lists the boundary
  // as edited (once) and answers true. False, nothing changed, without a
  // command, a data-link record or a boundary record, or when no link of this
  // data is listed.
  bool MarkEditedBySetupChange(QuorraCommand* cmd, QuorraCommandInfo* boundaryInfo, std::int32_t boundaryID);

  // The command's record under 45500 when it is a DataLinkCmdInfo; otherwise
  // a new one (type 1, `subType`) added under 45500. Null for a null command.
  static DataLinkCmdInfo* GetOrCreateDataLinkCmdInfo(QuorraCommand* cmd, int subType);

protected:
  LinkableDesignData() = default;
  LinkableDesignData(const LinkableDesignData&) = default;
  LinkableDesignData& operator=(const LinkableDesignData&) = default;
};

// A module whose data can carry links. A module that supports data links
// gives the helper that sets up the link partner of pasted data.
class LinkableModule {
public:
  virtual ~LinkableModule() = default;
  // The helper for `data` of `instance`; none here.
  virtual DataLinkCmdHelper* GetDataLinkCmdHelper(LinkableDesignData* data, IDesignInstance* instance) const {
    return nullptr;
  }

protected:
  LinkableModule() = default;
  LinkableModule(const LinkableModule&) = default;
  LinkableModule& operator=(const LinkableModule&) = default;
};
