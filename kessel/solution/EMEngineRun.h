// Engine runs of EM designs.
//
// EMEngineRun: one analysis run; it posts the end-of-run message (library 5,
// 10130..10184 by status), updates reports when the run completes as the
// design's report-update option says, keeps the data-link requests (sim
// links) the run serves and reports the outcome to them, and offers the
// hooks that distributed solves call.
// FieldEngineRun: adds the options of field-solver runs (mesh operations
// only, UI mesh, SPICE output), passes them to the engine, and deletes its
// solver-input folder when it goes (only inside the desktop's temporary
// folder).
// NonBlockSimLinkCmd: serves a data-link request without waiting, by joining
// a run of the setup or starting one.
//
//   class CMyRun : public FieldEngineRun {             // the product's run
//   public:
//     CMyRun(CMyManager* m, const SolutionVariationKey& k) : FieldEngineRun(m, k), m_Callbacks(this) {}
//     bool PrepareAnalysis() override;                 // PrepareSolverData
//     IEngineCallbacks* GetEngineCallbacks() override { return &m_Callbacks; }
//     EMProgressCBInterface* GetProgressInterface() override { return &m_Callbacks; }
//   };
//
// Runs own their engine and pipes and are not copied.
#pragma once

#include <vector>

#include "host/viewkit/QuorraCommand.h"
#include "kessel/solution/FileXferCBInterface.h"

class DataLinkCBPipe;
class EMEngineManager;
class EMProgressCBInterface;
class FieldEngineManager;
class ISimulationSetup;
class IDesignInstance;

class EMEngineRun : public EngineRunWFileXfer {
public:
  EMEngineRun(EngineManager* manager, DesignInstanceBase* instance, IDesktop* desktop, const SolutionVariationKey& key);
  EMEngineRun(EngineManager* manager, const SolutionVariationKey& key);
  ~EMEngineRun() override;

  // The manager as an EMEngineManager, or null.
  EMEngineManager* GetEMManager() const;
  AString GetSolverDesignData() const { return GetSolverDesignDataPath(); }
  AString GetCurrentVariation() const { return GetKey().GetDesignVariationKey(); }
  void SetAbortedStatus() { SetRunStatus(kRunStoppedByUser); }
  void SetStatus(RunStatusType status) { SetRunStatus(status); }
  bool HavePendingAbort() const { return mPendingAbort; }
  void SetPendingAbort(bool p) { mPendingAbort = p; }
  // Whether the named solution belongs to a setup this run solves.
  bool IsSolutionPartOfRun(const AString& solutionName) const;

  // ---- data-link requests served by the run (pipes owned by the run)
  void AddSimLinkCB(DataLinkCBPipe* pipe) { mSimLinkCBs.push_back(pipe); }
  void GetSimLinkCBs(std::vector<DataLinkCBPipe*>& out) const { out = mSimLinkCBs; }
  bool HasSimLinkCB() const { return !mSimLinkCBs.empty(); }
  bool AllowSimulationToComplete() const { return mSimLinkCBs.empty() || mLinkRequestReturned; }
  void SetSimLinkRequestReturnedToTarget(bool returned = true) { mLinkRequestReturned = returned; }
  bool IsSimLinkRequestReturnedToTarget() const { return mLinkRequestReturned; }
  // A further request for this run: false when it holds more than one pipe.
  bool SimulateLink(AString& text, DataLinkCBPipe* pipe);
  // Returned requests: their pipes are deleted; the others are told that the
  // request failed (with the run's error text). The list is emptied.
  void UnsetSimLinkCBs();
  // Gives the pipes back to the caller untouched (a run that was refused).
  std::vector<DataLinkCBPipe*> TakeSimLinkCBs();

  bool AllowEngineTimeoutCheck() const override { return mAllowEngineTimeoutCheck; }
  void SetAllowEngineTimeoutCheck(bool a) { mAllowEngineTimeoutCheck = a; }
  bool GetNeedEndOfRunMessage() const { return mNeedEndOfRunMessage; }
  void SetNeedEndOfRunMessage(bool n) { mNeedEndOfRunMessage = n; }

  // The host's start; a failed one takes the solver input's reason as the
  // run's error text.
  bool StartAnalysis() override;
  void NotifyClientsOnCompletion() override;
  // A run the user stopped cleanly (status 10) is not an abort: its error
  // text says so and names what it did not solve (DescribeCleanStop), and a
  // warning (30000/152) in the message window says the same. A job run's
  // stop is its sweep's to report.
  void OnAnalysisEnd() override;
  // The text of a clean stop, naming the points not solved: "Simulation
  // stopped cleanly by the user before all its points were solved; 3 points
  // were not solved: Setup1 : Sweep at 5e+09 Hz, 7e+09 Hz, 9e+09 Hz." (a
  // setup of which nothing was solved: "Setup2 (all its 3 points)"). The
  // points are those of kessel-engine's input ("design.data" in the run's
  // folder) without a result the engine reported and wrote; a run whose
  // input is another engine's names its setups only.
  AString DescribeCleanStop() const;
  // A failed run's message carries its error text as the detail.
  void PostEndOfRunMessage() override;
  virtual void UpdateReportsOnCompletion();
  // The product's callback interface; null here.
  virtual EMProgressCBInterface* GetProgressInterface() { return nullptr; }
  // A job run of a distributed solve stops cleanly with its sweep: the
  // sweep's manager hands out no more points and the points on hand finish
  // with their results kept (CDistributedSolveMgr::NotifyOnCleanStopRequest);
  // any other run as the host's.
  bool HasCleanStop() const override;
  void OnCleanStop() override;
  // Hooks of distributed solves; nothing here.
  virtual void AbortAnalysisForDistributedSolve() {}
  virtual void CleanStopAnalysisForDistributedSolve() {}
  virtual void NotifyOnRequiredDistributedTaskFailure() {}
  virtual void NotifyDistributedSolveCompletion(bool success) {}
  virtual void NotifyReadyToReleaseDistribSolveMgr(bool success) {}
  virtual void NotifyDistributedFreqCompletion(double freq, const AString& path, bool success) {}
  virtual void NotifyDistributedSolveDataUnlocked() {}
  virtual bool NeedEndOfRunMessage() const { return true; }
  // Forwards a data-link request to the engine; false here.
  virtual bool NotifyEngineSimLinkRequest() { return false; }

private:
  bool mPendingAbort = false;
  std::vector<DataLinkCBPipe*> mSimLinkCBs;
  bool mLinkRequestReturned = false;
  bool mAllowEngineTimeoutCheck = true;
  bool mNeedEndOfRunMessage = true;
};

class FieldEngineRun : public EMEngineRun {
public:
  FieldEngineRun(FieldEngineManager* manager, DesignInstanceBase* instance, IDesktop* desktop,
                 const SolutionVariationKey& key);
  FieldEngineRun(FieldEngineManager* manager, const SolutionVariationKey& key);
  // Ends the engine, then deletes the solver-input folder (guarded).
  ~FieldEngineRun() override;

  ISimulationCallback* GetSimulationCallback() const override { return mSimulationCallback; }
  void SetSimulationCallback(ISimulationCallback* cb) { mSimulationCallback = cb; }
  virtual bool ConvergenceWriteDelayed(const ISimulationSetup* setup) const { return false; }
  // The base arguments, then "--mesh-ops-only", "--ui-mesh" and the SPICE
  // options for the options set.
  void GetEngineArguments(std::vector<std::string>& args) const override;

#define KESSEL_FIELD_RUN_OPTION(type, name, init) \
public:                                            \
  type Get##name() const { return m##name; }       \
  void Set##name(type v) { m##name = v; }          \
                                                   \
private:                                           \
  type m##name = init;
  KESSEL_FIELD_RUN_OPTION(bool, ComputeUIMesh, false)
  KESSEL_FIELD_RUN_OPTION(bool, ApplyMeshOpsOnly, false)
  KESSEL_FIELD_RUN_OPTION(bool, DoSpiceOutput, false)
  KESSEL_FIELD_RUN_OPTION(bool, SpiceDoHspice, false)
  KESSEL_FIELD_RUN_OPTION(bool, SpiceDoPspice, false)
  KESSEL_FIELD_RUN_OPTION(bool, SpiceDoSpectre, false)
  KESSEL_FIELD_RUN_OPTION(bool, SpiceDoStateSpace, false)
  KESSEL_FIELD_RUN_OPTION(bool, SpiceEnforcePassivity, false)
  KESSEL_FIELD_RUN_OPTION(bool, SpiceUseCommonGround, false)
  KESSEL_FIELD_RUN_OPTION(int, SpiceMaxPoles, 0)
  KESSEL_FIELD_RUN_OPTION(double, SpiceErrorTolerance, 0.0)
#undef KESSEL_FIELD_RUN_OPTION
public:
  const AString& GetSpiceBaseFileName() const { return mSpiceBaseFileName; }
  void SetSpiceBaseFileName(const AString& name) { mSpiceBaseFileName = name; }

private:
  ISimulationCallback* mSimulationCallback = nullptr;
  AString mSpiceBaseFileName;
};

// Serves a data-link request: joins the run that simulates the setup, or
// starts a new one, and does not wait. Not undoable; records no script.
class NonBlockSimLinkCmd : public NonUndoableCommand {
public:
  // `name` names a setup (bySetupName) or a solution. The pipe is owned by
  // the command until a run takes it; `runID` is written by DoIt.
  NonBlockSimLinkCmd(IDesignInstance* instance, const AString& name, DataLinkCBPipe* pipe, long& runID,
                     bool bySetupName);
  ~NonBlockSimLinkCmd() override;
  NonBlockSimLinkCmd(const NonBlockSimLinkCmd&) = delete;
  NonBlockSimLinkCmd& operator=(const NonBlockSimLinkCmd&) = delete;

  // False with 547 and message 30000/197 (design name, reason) when no run
  // could take the request; the pipe is then deleted. The reason: why the
  // new run was refused at its start (its project's results folder is
  // another project file's), else the pipe's, else "Failed to start
  // simulation.".
  bool DoIt() override;
  bool PostDoIt() override;
  AString GetScriptCommand() const override { return AString(); }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override {}

  long GetSetupID() const { return mSetupID; }
  long GetKeyID() const { return mKeyID; }

private:
  IDesignInstance* mInstance;
  long& mRunID;
  DataLinkCBPipe* mPipe;
  long mSetupID = id::invalidID;
  long mKeyID = id::invalidID;
};
