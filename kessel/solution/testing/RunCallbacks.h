// The engine's callback object of a test or benchmark run, with no module
// state and the protected operations reachable for in-process tests. Free of any test framework,
// so benchmarks use it too.
#pragma once

#include "kessel/solution/EMProgressCBInterface.h"
#include "kessel/solution/EMEngineRun.h"

namespace runtest {

class TestCallbacks : public EMEngineCallbacks {
public:
  explicit TestCallbacks(EMEngineRun* run) : EMEngineCallbacks(run) {}
  AFX_MODULE_STATE* GetModuleState() override { return nullptr; }
  using EMProgressCBInterface::DoGetQuorraMessageText;
  using EMProgressCBInterface::DoSendQuorraMessage;
  using EMProgressCBInterface::DoValidateLink;
};

}  // namespace runtest
