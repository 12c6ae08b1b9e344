// EMEngineManager: the engine manager of every EM design. On top of the
// host's engine framework it prepares a solve (the save question), writes a
// run's solver input ("design.data" and "ref.data" in a fresh folder inside
// the desktop's temporary folder), keeps the analyze callbacks of
// distributed tasks by (job, task), serves data-link requests, and waits for
// its runs with a bounded message pump.
//
//   class CMyManager : public FieldEngineManager {     // a product's manager
//   protected:
//     EngineRun* CreateEngineRun() override { return new CMyRun(this, SolutionVariationKey()); }
//   };
//   // in the product's run, before the engine starts:
//   AString dir;
//   CMySimData data;
//   if (!GetEMManager()->PrepareSolverData(GetDesignInstance(), data, dir)) return false;
//
// Not copyable: the host base owns the runs and their engines.
#pragma once

#include <map>
#include <utility>

#include "kessel/solution/FileXferCBInterface.h"

class CProfileUpdate;
class DataLinkCBPipe;
class IDesign;
class IDesignInstance;
class SimulationDataBase;

class EMEngineManager : public EngineManagerWFileXfer {
public:
  explicit EMEngineManager(FactoryBase* factory);
  ~EMEngineManager() override;

  // A design that is not an EM design passes. With "SaveBeforeSolving" on
  // and unsaved edits: saves at once when the project needs no confirmation
  // (a save that fails answers false), else asks 5/10204 and answers false
  // unless Yes. Then initialises the solution-file manager and answers true.
  // Whether the run may write into the project's results folder is decided
  // after this, where every run starts (EngineManager::Simulate).
  bool PrepareToSolve(IDesign* design) override;
  // "NumberOfProcessors" (or "...Distributed") of the design options,
  // replaced by $QUORRA_NUM_PROCESSORS (or $QUORRA_NUM_PROCESSORS_DISTRIBUTED)
  // when set; at least 1. A design that is not an EM design gives 1.
  int GetNumProcessorsSpecifiedForSolve(const IDesign* design, bool distributed) const;
  // Writes the solver input of a run into a new unique folder inside the
  // desktop's temporary folder, whose path goes to `tempDir` (a directory
  // path, also on later failures): the design instance fills `data`, which is
  // written as "design.data"; an empty "ref.data" then takes the referenced
  // files of the "ref" folder. False with message 30000/150 (a folder that
  // cannot be made) or 30000/108 ("design.data" not written), or without a
  // message when the instance does not fill the data.
  // The root is this user's own folder (owner and mode checked); the
  // messages carry the system's reason as their detail, and a failure after
  // the run folder was made removes it again. "ref.data" must be written
  // whole with the referenced files, or the run does not start (30000/108).
  bool PrepareSolverData(const IDesignInstance* instance, SimulationDataBase& data, AString& tempDir) const;
  // Why the last PrepareSolverData failed (empty after a success or a
  // refused fill); a run's error text.
  const AString& GetLastSolverInputError() const { return mLastSolverInputError; }
  // Machines of the distributed pool: the machine count when the mode (the
  // active override's, else the product's) is 2; otherwise 0.
  int GetNumDistribMachines() const;
  // Pumps (restricted as the desktop says) every 10 ms until no run is
  // tracked or 120 s have passed, then ends and cleans up every run left.
  void WaitForSimulationsToComplete() override;

  virtual bool AddProfileItem(DesignInstanceBase* instance, long jobID, long taskID, const AString& taskName,
                              const CProfileUpdate& update, int kind, long* itemID) {
    return true;
  }
  virtual long GetSolutionID(DesignInstanceBase* instance, long setupID, const AString& name) { return id::invalidID; }

  // Analyze callbacks of distributed tasks (not owned). The first one
  // registered for a key stays.
  void RegisterAnalyzeCallback(long jobID, long taskID, ISimulationCallback* cb);
  void ClearAnalyzeCallback(long jobID, long taskID);
  ISimulationCallback* GetAnalyzeCallback(long jobID, long taskID) const;
  bool HaveRegisteredCallbackFor(const ISimulationCallback* cb) const;

  // A data-link request for a running run (by id): false when no such run.
  bool SimulateLink(long runID, AString& text, DataLinkCBPipe* pipe);
  // A new run for a data-link request. On true the run holds the pipe; on
  // false the caller still owns it (the refused run gives it back).
  bool SimulateLink(long setupID, long keyID, IDesignInstance* instance, DataLinkCBPipe* pipe, long& runID);

  bool GetIsStartingDistribSolve() const { return mStartingDistribSolve; }
  void SetIsStartingDistribSolve(bool s) { mStartingDistribSolve = s; }
  AString GetDistribSolveVariation() const { return mDistribSolveVariation; }
  void SetDistribSolveVariation(const AString& v) { mDistribSolveVariation = v; }

  using EngineManager::AbortSimulations;

  // The root of the solver-input folders: the desktop's temporary folder.
  static AString GetSolverDataRoot(const IDesignInstance* instance);

protected:
  // Aborts a run (no COM layer here: `ok` is left as it is).
  bool AbortSimulations(bool& ok, long runID);
  // One restricted or full pass over the pending window messages.
  void HandleWindowMessages();
  // The product's run; the base reports check "0" and makes none.
  EngineRun* CreateEngineRun() override;

private:
  // Posts the message and keeps the reason for the run's error text.
  void FailSolverInput(int number, int helpID, const AString& path, const AString& reason) const;

  mutable AString mLastSolverInputError;
  bool mStartingDistribSolve = false;
  AString mDistribSolveVariation;
  std::map<std::pair<long, long>, ISimulationCallback*> mAnalyzeCallbacks;
};
