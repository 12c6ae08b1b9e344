// DataLinkCmdInfo: the change record of the data-link layer, attached under
// info number 45500 by commands that change linked data. The data-link layer
// and a design's solution module read it after the command; the element ID
// QuorraCommandInfo::k_AllElements (-2) stands for every element.
//
//   auto info = std::make_unique<DataLinkCmdInfo>(1, 4);
//   info->AddEditedElement(QuorraCommandInfo::k_AllElements);
//   cmd.AddInfo(DataLinkCmdInfo::k_InfoNumber, std::move(info));
#pragma once

#include <memory>

#include "host/viewkit/QuorraCommandInfo.h"

class DataLinkCmdInfo : public QuorraCommandInfo {
public:
  static constexpr int k_InfoNumber = 45500;

  DataLinkCmdInfo(int infoType, int infoSubType) : QuorraCommandInfo(infoType, infoSubType) {}

  std::unique_ptr<QuorraCommandInfo> CloneInfo() const override {
    return std::unique_ptr<QuorraCommandInfo>(new DataLinkCmdInfo(*this));
  }

protected:
  DataLinkCmdInfo(const DataLinkCmdInfo&) = default;
};
