// EMSolveSetupCmdInfo: the change record of EM setup commands: the host's
// CSolveSetupCmdInfo with two flags for EM-specific changes, read by the
// product's solution hooks.
//
//   auto info = std::make_unique<EMSolveSetupCmdInfo>(1, 2);
//   info->mResetFlag = 1;
//   info->mInitialTemperatureFlag = true;
//   info->AddEditedElement(setup->GetID());
//   command.AddInfo(setupInfoKey, std::move(info));
//
// Merging two records (MergeInfo) does not merge the two EM flags.
#pragma once

#include <memory>

#include "host/servicekit/SolveSetup.h"

class EMSolveSetupCmdInfo : public CSolveSetupCmdInfo {
public:
  EMSolveSetupCmdInfo() = default;
  EMSolveSetupCmdInfo(int infoType, int infoSubType) : CSolveSetupCmdInfo(infoType, infoSubType) {}
  ~EMSolveSetupCmdInfo() override = default;

  std::unique_ptr<QuorraCommandInfo> CloneInfo() const override {
    return std::unique_ptr<QuorraCommandInfo>(new EMSolveSetupCmdInfo(*this));
  }

  // An EM-specific change (no command of the library sets it).
  bool mEMFlag = false;
  // The setup was reverted to its initial temperature.
  bool mInitialTemperatureFlag = false;

protected:
  EMSolveSetupCmdInfo(const EMSolveSetupCmdInfo&) = default;
};
