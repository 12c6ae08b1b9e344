// The engine's callback object of a test or benchmark run: every engine
// callback goes straight to the run's progress interface, and the protected
// operations are reachable for in-process tests. Free of any test framework,
// so benchmarks use it too.
#pragma once

#include "kessel/solution/EMProgressCBInterface.h"
#include "kessel/solution/EMEngineRun.h"

namespace runtest {

class TestCallbacks : public EMProgressCBInterface, public IEngineCallbacks {
public:
  explicit TestCallbacks(EMEngineRun* run) : EMProgressCBInterface(run) {}
  AFX_MODULE_STATE* GetModuleState() override { return nullptr; }
  void SetProgress(double f) override { DoSetProgress(f); }
  void SetMajorMessage(const AString& t) override { DoSetMajorMessage(t); }
  void SendQuorraMessage(const AString& p) override { DoSendQuorraMessage(p); }
  void GetQuorraMessageText(AString& p) override { DoGetQuorraMessageText(p); }
  void ValidateLink(const AString& p, bool& v) override { DoValidateLink(p, v); }
  int SimulationDone(int code) override { return DoSimulationDone(code); }
  using EMProgressCBInterface::DoGetQuorraMessageText;
  using EMProgressCBInterface::DoSendQuorraMessage;
  using EMProgressCBInterface::DoValidateLink;
};

}  // namespace runtest
