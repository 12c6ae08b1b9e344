// DataLinkCmdInfo: the change record of the data-link layer, attached under
// info number 45500 by commands that change linked data. The data-link layer
// and a design's solution module read it after the command; the element ID
// QuorraCommandInfo::k_AllElements (-2) stands for every element.
//
//   auto info = std::make_unique<DataLinkCmdInfo>(1, 4);
//   info->AddEditedElement(QuorraCommandInfo::k_AllElements);
//   info->AddSolveSetup(QuorraCommandInfo::k_AllElements, setupID);   // every link of that setup
//   cmd.AddInfo(DataLinkCmdInfo::k_InfoNumber, std::move(info));
//
// Besides the element lists it keeps pairs (link ID, solve-setup ID): which
// setup a recorded link belongs to. Each pair is kept once, in the order first
// added; merging two records unites their pairs.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "host/viewkit/QuorraCommandInfo.h"

class DataLinkCmdInfo : public QuorraCommandInfo {
public:
  static constexpr int k_InfoNumber = 45500;
  using LinkSetupPair = std::pair<std::int32_t, std::int32_t>;

  DataLinkCmdInfo(int infoType, int infoSubType) : QuorraCommandInfo(infoType, infoSubType) {}

  // Adds the pair (link ID, setup ID) unless it is held already.
  void AddSolveSetup(std::int32_t linkID, std::int32_t setupID);
  const std::vector<LinkSetupPair>& GetSolveSetups() const { return m_Setups; }

  void MergeInfo(const QuorraCommandInfo& other) override;
  std::unique_ptr<QuorraCommandInfo> CloneInfo() const override {
    return std::unique_ptr<QuorraCommandInfo>(new DataLinkCmdInfo(*this));
  }

protected:
  DataLinkCmdInfo(const DataLinkCmdInfo&) = default;

private:
  std::vector<LinkSetupPair> m_Setups;
};
