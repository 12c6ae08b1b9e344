// EMProgressCBInterface: what an EM run does with its engine's reports. The
// product's engine callback object derives from it (supplying its module
// state) and forwards each engine call here; EMEngineCallbacks below is that
// object with the host's IEngineCallbacks forwarded:
//
//   class CMyCallbacks : public EMEngineCallbacks {
//   public:
//     AFX_MODULE_STATE* GetModuleState() override { return m_Factory->GetModuleState(); }
//   };
//
// Effects: the run's progress display and major text, the messages of the
// desktop (prefixed with the machine when the engine runs elsewhere), the
// run's error text and status at the end, and the data-link requests that
// wait for the run.
#pragma once

#include <vector>

#include "host/appframe/EngineManager.h"
#include "host/plinth/AString.h"

class AFX_MODULE_STATE;
class DataLinkCBPipe;
class EMEngineRun;

// What a distributed solve manager hears once the end of one of its runs
// has been processed.
class IDistributedSimulationDone {
public:
  virtual ~IDistributedSimulationDone() = default;
  virtual void NotifySimulationDoneComplete(long jobID) = 0;
};

class EMProgressCBInterface {
public:
  EMProgressCBInterface() = default;
  explicit EMProgressCBInterface(EMEngineRun* run) : mEngineRun(run) {}
  EMProgressCBInterface(const EMProgressCBInterface&) = default;
  EMProgressCBInterface& operator=(const EMProgressCBInterface&) = default;
  virtual ~EMProgressCBInterface() = default;

  // The product's module state, switched to during each callback.
  virtual AFX_MODULE_STATE* GetModuleState() = 0;

  void SetEngineRun(EMEngineRun* run) { mEngineRun = run; }

  // The progress value (0..1) on the run's display and every waiting
  // request of another application.
  void DoSetProgress(double fraction);
  // "<project> - <design> - <text>" as the major text, likewise.
  void DoSetMajorMessage(const AString& text);
  // The engine's end: maps the engine code to the run's status and error,
  // finishes the run and tells a distributed solve. 1 (nothing done) while a
  // data-link request of the run has not returned to its requester.
  int DoSimulationDone(int engineCode);

protected:
  EMEngineRun* GetEngineRun() const { return mEngineRun; }
  // A packed QuorraMessage from the engine: posted (from another machine as
  // 30000/130 naming it) and, when it is an error (or fatal) with a text,
  // kept as the run's error text. Notes and warnings are posted only: the
  // error text of a run says why it failed, never what it last reported.
  void DoSendQuorraMessage(const AString& packedMessage);
  // Puts the message's formatted text into the packed message.
  void DoGetQuorraMessageText(AString& packedMessage);
  // False for a link from this running simulation to itself; otherwise every
  // waiting request must accept the caller.
  void DoValidateLink(const AString& packedLink, bool& valid);

private:
  int GetCBPipeForProgressReport(std::vector<DataLinkCBPipe*>& pipes) const;
  bool IsPipeOfSameApplication(const DataLinkCBPipe* pipe) const;

  EMEngineRun* mEngineRun = nullptr;
};

// The engine's callback object of a run: each engine record goes straight to
// the progress interface. The product supplies its module state; a run that
// acts on the end first overrides SimulationDone and then calls
// DoSimulationDone.
class EMEngineCallbacks : public EMProgressCBInterface, public IEngineCallbacks {
public:
  using EMProgressCBInterface::EMProgressCBInterface;
  void SetProgress(double f) override { DoSetProgress(f); }
  void SetMajorMessage(const AString& t) override { DoSetMajorMessage(t); }
  void SendQuorraMessage(const AString& p) override { DoSendQuorraMessage(p); }
  void GetQuorraMessageText(AString& p) override { DoGetQuorraMessageText(p); }
  void ValidateLink(const AString& p, bool& v) override { DoValidateLink(p, v); }
  int SimulationDone(int code) override { return DoSimulationDone(code); }
};
