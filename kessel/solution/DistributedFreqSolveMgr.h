// CDistributedFreqSolveMgr: a distributed solve of a frequency sweep, one
// task ("Freq_%d", the index into the sweep list) per frequency.
//
// All-at-once mode: every frequency is a required task from the start, each
// retried once; progress is the share of frequencies done. Step mode: the
// primary engine drives the sweep in batches; the first frequency of a batch
// is required (and retried), the others may be dropped; each remote engine
// writes its solution for frequency n to "matrix_%d.dat" in the manager's
// temporary folder, which NotifyDistribFreqResult reads (one "soln" block),
// deletes and hands to the primary run; AddFreqs opens the next batch.
//
//   CDistributedFreqSolveMgr mgr(instance, primary, tempDir, sharedPath, freqs, flags, saveFields, 0, 0,
//                                L"Setup1", setupID, variationID, L"", solutionID, 0, variation, true, 0);
//   mgr.StartSolve();
//   // for each remote run: mgr.GetEngineArguments(run, ...) before its task,
//   // mgr.NotifyDistribFreqResult(freq, tempDir + "matrix_3.dat", probType) after it.
//
// Not copied: the manager owns its temporary folder and the shared path.
#pragma once

#include "kessel/solution/DistributedSolveMgr.h"
#include "kessel/solution/EMEngineRun.h"

class FactoryBase;
class FieldEngineManager;

class EMProgressCBInterface;

class CDistributedFreqSolveMgr : public CDistributedSolveMgr {
public:
  // The fewest frequencies a distributed sweep takes: one point has nothing
  // to spread over machines. The caller decides what becomes of a shorter
  // sweep (the product's primary run solves it locally, or says that a
  // distributed sweep needs two or more points) and never hands it here.
  static constexpr size_t k_MinDistributedFreqs = 2;

  // Lists of different lengths, fewer than two frequencies, or engine flags
  // that do not match the frequencies fail the consistency check (the
  // caller's mistake); such a manager has no tasks, and StartSolve fails
  // with 18088 followed by the reason.
  CDistributedFreqSolveMgr(DesignInstanceBase* instance, EMEngineRun* primaryRun, const AString& tempDir,
                           const AString& sharedPath, const std::vector<double>& sweepFreqs,
                           const std::vector<bool>& engineFlags, const std::vector<bool>& saveFields, int firstStep,
                           int, const AString& setupName, long setupID, long variationID, const AString& engineText,
                           long solutionID, long, const AString& variation, bool allAtOnce, int probType);
  ~CDistributedFreqSolveMgr() override;

  void NotifyOnCompletion(IDesignInstance* instance, const SolutionVariationKey& key, RunStatusType status,
                          long engineRunID, void* data) override;
  DistributedSolveTypes GetDistributedSolveType() const override { return k_DistribFrequency; }
  bool GetSolverData(EMEngineRun*, io::CStreamio_block_object&) override { return true; }
  void AbortPrimaryEngine() override;
  bool IsTaskRetryDesired(const AString& taskName) const override;
  bool IsTaskRequired(const AString& taskName) const override;
  void NotifyNonRequiredTaskDropped(const AString& taskName) override;
  void GetTasknames(std::vector<AString>& names) const override;
  long GetSolutionIDForTaskname(const AString&) const override { return mSolutionID; }
  void CleanStopPrimaryEngine() override;
  void ProcessProfileOnTaskCompletion(long, const AString&, int) override { UpdateProfileDisplay(); }
  void DecrementTaskCount(int count) override { mTasksLeft -= count; }
  // "Freq_3 (3.5 GHz)": the task and its frequency.
  AString DescribeTask(const AString& taskName) const override;

  bool StartSolve();
  int GetProbType() const { return mProbType; }
  // The next step's frequencies, as many as jobs are idle; false (nothing
  // added) without an idle job (the final status says so) or after a clean
  // stop.
  bool AddFreqs(const std::vector<double>& freqs);
  // The arguments of the engine of `run` for its current task; false (the
  // outputs untouched) when the run has no task of this manager.
  bool GetEngineArguments(EMEngineRun* run, AString& tempDir, AString& matrixFile, double& freq, bool& engineFlag,
                          bool& saveFields, AString& sharedPath, AString& engineText, bool& allAtOnce);
  // A frequency's result. In step mode `resultFile` must name a file inside
  // the manager's temporary folder (anything else is refused and left alone).
  // Each frequency's result counts once: a second one for a frequency whose
  // results are all in is dropped (its file still deleted).
  void NotifyDistribFreqResult(double freq, const AString& resultFile, int probType);
  bool LockSolutionData(EMEngineRun* run);
  void UnlockSolutionData();

  // The index a task name "Freq_%d" names; -1 for any other name.
  static int TaskIndex(const AString& taskName);

  int GetTasksLeft() const { return mTasksLeft; }
  const std::vector<double>& GetSweepFreqs() const { return mSweepFreqs; }
  double GetRequiredFreq() const { return mRequiredFreq; }
  int GetSolveNumber() const { return mSolveNumber; }
  int GetStepNumber() const { return mStepNumber; }
  int GetCompleted() const { return mCompleted; }
  bool IsSolutionDataLocked() const { return mSolutionDataLocked; }

private:
  void PutProfileOnDistribFreqCompletion(double freq, const AString& taskName, int probType);

  EMProgressCBInterface* mProgress = nullptr;
  AString mSharedPath;
  bool mAllAtOnce;
  int mTasksLeft;
  int mProbType;
  std::vector<double> mSweepFreqs;
  std::vector<bool> mEngineFlags;
  std::vector<bool> mSaveFields;
  double mRequiredFreq = 0;
  int mSolveNumber = 1;
  int mStepNumber;
  int mCompleted = 0;
  AString mEngineText;
  long mSolutionID;
  bool mSolutionDataLocked = false;
  std::vector<EMEngineRun*> mLockWaiters;
  bool mValid = true;
  // Why the lists given at construction make no tasks; empty when they do.
  AString mInvalidReason;
  // The sweep indexes whose result has been counted (or that were dropped).
  std::set<size_t> mCountedTasks;
};

// The run of one job of a distributed frequency solve, as a product makes it
// from its engine manager's CreateEngineRun for the job service: it hands
// its engine the arguments of each task (GetEngineArguments of the manager
// registered for its job), reports each frequency result and each profile
// update to that manager, and ends its engine on an abort of the solve.
//
//   EngineRun* CMyManager::CreateEngineRun(DesignInstanceBase* instance, const BaseSimulationSetup*) {
//     return new CDistributedFreqJobRun(this, factory);   // for job runs
//   }
//
// Task arguments: "task" (the index), "freq" (Hz, exact), "matrix" (step
// mode: the result file's name in the run folder), "allatonce" (0/1),
// "engineflag", "savefields" (0/1), after those of EngineRun.
class CDistributedFreqJobRun : public FieldEngineRun {
public:
  CDistributedFreqJobRun(FieldEngineManager* manager, FactoryBase* factory);

  // The manager that registered the run's job; null when none.
  CDistributedFreqSolveMgr* GetDistribManager() const;
  void GetTaskArguments(std::vector<std::pair<std::string, std::string>>& args) const override;
  void HandleProfileUpdate(const CProfileUpdate& update) override;
  void AbortAnalysisForDistributedSolve() override;
  bool NeedEndOfRunMessage() const override { return false; }
  IEngineCallbacks* GetEngineCallbacks() override { return &mCallbacks; }
  EMProgressCBInterface* GetProgressInterface() override { return &mCallbacks; }

private:
  class Callbacks : public EMEngineCallbacks {
  public:
    Callbacks(CDistributedFreqJobRun* run, FactoryBase* factory);
    AFX_MODULE_STATE* GetModuleState() override;
    // A finished task first reports its frequency's result to the manager.
    int SimulationDone(int code) override;

  private:
    CDistributedFreqJobRun* mRun;
    FactoryBase* mFactory;
  };
  Callbacks mCallbacks;
};
