// SolutionCmdInfo: the change record of the solutions (info number 6) that a
// design's solution module keeps in a command: which setups were added,
// deleted or edited in ways that touch their solutions.
//
//   auto* info = module.GetOrCreateCmdInfo(cmd);     // made on first use
//   info->SetInfoTypeFlags(1);                        // affects solutions
//   info->SetInfoSubTypeFlags(0x10);                  // setups added
//   info->AddNewElement(setupID);
#pragma once

#include <memory>

#include "host/viewkit/QuorraCommandInfo.h"

class SolutionCmdInfo : public QuorraCommandInfo {
public:
  static constexpr int k_InfoNumber = 6;

  SolutionCmdInfo() = default;
  SolutionCmdInfo(int infoType, int infoSubType) : QuorraCommandInfo(infoType, infoSubType) {}

  std::unique_ptr<QuorraCommandInfo> CloneInfo() const override {
    return std::unique_ptr<QuorraCommandInfo>(new SolutionCmdInfo(*this));
  }

protected:
  SolutionCmdInfo(const SolutionCmdInfo&) = default;
};
