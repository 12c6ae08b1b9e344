// ILinkedDataManager: a design's store of linked data (fields or solutions
// that the design takes from other designs). Each link has an ID and belongs to
// one solve setup; the store hands out new link IDs, answers which links a
// setup has and whether data was taken for a link, and acts on a command that
// carries a data-link record (DataLinkCmdInfo under 45500).
//
//   std::set<std::int32_t> ids;
//   mgr->GetLinkIDsOfSetup(ids, setup->GetID());
//   for (std::int32_t id : ids)
//     if (mgr->HasLinkedData(id, setup->GetID())) ...
//
// Designs that keep no linked data have no manager (null); callers then skip
// the bookkeeping.
#pragma once

#include <cstdint>
#include <set>

#include "host/plinth/Id.h"

class QuorraCommand;

class ILinkedDataManager {
public:
  virtual ~ILinkedDataManager() = default;
  // A link ID not handed out before.
  virtual std::int32_t GetNewLinkID() = 0;
  // Adds the IDs of the links of a setup to `ids`.
  virtual void GetLinkIDsOfSetup(std::set<std::int32_t>& ids, std::int32_t setupID) const = 0;
  // Whether data is held for the link of a setup; (id::invalidID,
  // id::invalidID) asks about any link of any setup.
  virtual bool HasLinkedData(std::int32_t linkID, std::int32_t setupID) const = 0;
  // Acts on a finished command that carries a data-link record (clears or
  // drops the data of the links it names).
  virtual void ProcessCommand(QuorraCommand* cmd) = 0;
};
