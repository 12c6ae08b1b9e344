// CDistributedSolveMgr: spreads the tasks of one analysis over the machines
// of the distributed pool. One job per machine (never more jobs than tasks),
// one task per job at a time; queued tasks go to jobs that come free; a
// failed task is retried once on another machine; a required task that
// fails for good aborts the solve, one that is not required is dropped with
// its machine. The primary run hears the outcome once
// (NotifyDistributedSolveCompletion: a failure as soon as it is known, a
// success with the final status; a step-wise sweep once per batch) and when
// the manager may be released (NotifyReadyToReleaseDistribSolveMgr). Task
// profiles are collected per task and problem type and issued when the
// task's result is accepted.
//
// How a solve ends, as the primary run hears it and the desktop shows it:
//   - every task solved: success, no message;
//   - a clean stop (NotifyOnCleanStopRequest, or the engine manager's clean
//     stop of a job run): the points on hand finish with their results kept
//     and no further task starts. When tasks were left unsolved the solve is
//     no success: the primary run hears false, GetUnsolvedTasknames() names
//     them, and one warning 30000/152 says which;
//   - the user's abort (NotifyOnAbortRequest, or the engine manager's abort
//     of a job run): failure with error 30000/152 "Distributed solve run
//     aborted by user or failed due to unsuccessful solve.", once, and no
//     message about machines lost;
//   - machines failing: the messages of the failure table (retries 155, the
//     last machine 137, the final error 152).
//
//   class CMySolveMgr : public CDistributedSolveMgr { ... task policy ... };
//   CMySolveMgr mgr(instance, primaryRun, tempDir, L"Setup1", setupID, variationID, variation);
//   if (!mgr.Solve()) ...;                         // jobs start through the job service
//   // completions arrive through the engine manager (NotifyOnCompletion) and
//   // the engine callback (NotifySimulationDoneComplete); the primary run
//   // releases the manager after NotifyReadyToReleaseDistribSolveMgr.
//
// The manager owns its temporary folder (removed when it goes, only inside
// the desktop's temporary folder) and its jobs (released with it): it is not
// copied. Its destructor unregisters every (job, task) it registered.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "host/appframe/EngineManager.h"
#include "host/plinth/AString.h"
#include "host/plinth/ProfileUpdate.h"
#include "kessel/solution/EMProgressCBInterface.h"

class DesignInstanceBase;
class EMEngineManager;
class EMEngineRun;
class SimulationJobService;
namespace io {
class CStreamio_block_object;
}

enum DistributedSolveTypes : int { k_DistribNone = 0, k_DistribGeneric = 1, k_DistribFrequency = 2 };

class CDistributedSolveMgr : public ISimulationCallback, public IDistributedSimulationDone {
public:
  struct CJobInfo {
    long mJobID = id::invalidID;
    bool mAvailable = false;
    long mTaskID = id::invalidID;
    long mEngineRunID = id::invalidID;
    AString mTaskName;
    long mStartTime = 0;
    long mStopTime = 0;
    RunStatusType mStatus = kRunCompleted;
    bool mDoneProcessed = false;
    bool mErrorDone = false;
  };

  CDistributedSolveMgr(DesignInstanceBase* instance, EMEngineRun* primaryRun, const AString& tempDir,
                       const AString& setupName, long setupID, long variationID, const AString& variation);
  ~CDistributedSolveMgr() override;
  CDistributedSolveMgr(const CDistributedSolveMgr&) = delete;
  CDistributedSolveMgr& operator=(const CDistributedSolveMgr&) = delete;

  // ---- the task policy of a derived manager
  virtual DistributedSolveTypes GetDistributedSolveType() const = 0;
  virtual bool GetSolverData(EMEngineRun* run, io::CStreamio_block_object& block) = 0;
  virtual AString GetDesignDataFile() { return AString(); }
  virtual void PutProfileItem(long engineRunID, const CProfileUpdate& update, int probType);
  virtual void AbortPrimaryEngine() {}
  virtual bool IsTaskRetryDesired(const AString& taskName) const = 0;
  virtual bool IsTaskRequired(const AString& taskName) const = 0;
  virtual void NotifyNonRequiredTaskDropped(const AString& taskName) {}
  virtual void GetTasknames(std::vector<AString>& names) const = 0;
  virtual long GetSolutionIDForTaskname(const AString& taskName) const = 0;
  virtual void CleanStopPrimaryEngine() {}
  virtual void ProcessProfileOnTaskCompletion(long jobID, const AString& taskName, int probType) {}
  virtual void DecrementTaskCount(int count) {}

  // Starts the distributed solve; false when no job could be started.
  bool Solve();
  // A task of a job completed (the engine manager's analyze callback).
  void NotifyOnCompletion(IDesignInstance* instance, const SolutionVariationKey& key, RunStatusType status,
                          long engineRunID, void* data) override;
  // The engine callback finished the end of a run of job `jobID`.
  void NotifySimulationDoneComplete(long jobID) override;
  // The user aborts the solve: running tasks are ended, queued ones dropped.
  void NotifyOnAbortRequest();
  // The user stops the solve cleanly: queued tasks are dropped (and kept as
  // unsolved), the points on hand finish.
  void NotifyOnCleanStopRequest();
  void NotifyOnPrimaryEngineError();
  void AbortDistributedEngines();
  void AbortNonResponsiveEngineUIs();
  // Copies "ref.data" of the primary run's solver input into the temporary
  // folder, where the machines fetch it; false (error 30000/152 saying which
  // file and why) when it cannot be copied.
  bool CopyRefDataFileForNonPrimaryDistribSolve() const;
  bool IsAborting() const { return mAborting; }
  bool IsCleanStopRequested() const { return mCleanStopRequested; }
  // The tasks a clean stop left unsolved (dropped from the queue, or whose
  // run was ended by the stop), in order; empty while no clean stop did.
  const std::vector<AString>& GetUnsolvedTasknames() const { return mUnsolvedTasknames; }
  // How a task is named to the user in messages; its name here.
  virtual AString DescribeTask(const AString& taskName) const { return taskName; }

  // ---- the job table, by job id
  AString GetJobTaskName(long jobID) const;
  AString GetRunningTaskname(long jobID) const { return GetJobTaskName(jobID); }
  long GetJobTaskID(long jobID) const;
  EMEngineRun* GetJobEngineRun(long jobID) const;
  long GetJobDuration(long jobID) const;
  RunStatusType GetJobStatus(long jobID) const;
  void SetJobStartTime(long jobID);
  void SetJobStopTime(long jobID);
  CJobInfo* GetJobByJobID(long jobID);
  CJobInfo* GetJobByEngineRunID(long engineRunID);
  CJobInfo* GetJobByTaskName(const AString& taskName);
  CJobInfo* GetIdleJob();
  int GetNumActiveJobs() const;
  int GetNumDistribMachines() const { return GetNumActiveJobs(); }
  int GetNumIdleJobs() const;
  int GetNumBusyJobs() const;
  int GetNumQueuedTasks() const { return static_cast<int>(mQueuedTasknames.size()); }
  const std::map<long, CJobInfo>& GetJobInfoMap() const { return mJobInfoMap; }
  const std::vector<AString>& GetQueuedTasknames() const { return mQueuedTasknames; }
  const AString& GetTempDir() const { return mTempDir; }
  const AString& GetJobBaseName() const { return mJobBaseName; }
  EMEngineRun* GetPrimaryRun() const { return mPrimaryRun; }
  EMEngineManager* GetEngineMgr() const { return mEngineMgr; }

  // ---- profile
  bool IsProfileAlreadyIssued(const AString& taskName, int probType) const;
  void GetProbTypeSet(std::set<int>& out) const { out = mProbTypes; }
  const std::map<AString, std::map<int, std::vector<CProfileUpdate>>>& GetTaskProfileItems() const {
    return mTaskProfileItems;
  }

  // The clock of job times [s since 1970]; tests may replace it.
  static void SetClockForTesting(long (*clock)());

protected:
  void AddTask(const AString& taskName);
  void OnFatalError(const AString& text);
  void FinalCompletionStatus(bool success, const AString& message);
  // A new batch of tasks: its final status, and its outcome, are told anew.
  void ClearFinalStatusIssued() {
    mFinalStatusIssued = false;
    mOutcomeTold = false;
  }
  DesignInstanceBase* GetDesignInstance() const { return mDesignInstance; }
  long GetSetupID() const { return mSetupID; }
  long GetVariationID() const { return mVariationID; }
  const AString& GetVariation() const { return mVariation; }
  // Posts a host message (30000/`id`) with arguments to the design's desktop.
  void PostMessage(int severity, int id, const std::vector<AString>& args) const;

  // ---- profile
  void ClearAlreadyIssuedProfileFlags() { mIssuedProfiles.clear(); }
  void RemoveTaskProfileItemsForProbType(const AString& taskName, int probType);
  void UpdateProfileDisplay();
  void IssueTaskProfileItems(const AString& taskName, bool issueAsStored, bool keepStartItems, bool removeAfterIssue,
                             int probType, bool sumTimes, long* totalCpuTime, long* peakMemory);

  EMEngineRun* mPrimaryRun;
  AString mTempDir;

private:
  bool ManageSolves(long engineRunID);
  void StartIdleEngine();
  void DoAbort();
  void ClearAllTracking();
  bool IsClearToRelease() const;
  void NotifyFinalCompletionStatus(bool success, const AString& message);
  // Tells the primary run the outcome (NotifyDistributedSolveCompletion),
  // once until a new batch of tasks is added.
  void TellOutcome(bool success);
  // A clean stop that left tasks unsolved.
  bool IsStoppedShort() const { return mCleanStopRequested && !mUnsolvedTasknames.empty(); }
  // "The distributed solve was stopped ...; N tasks were not solved: ..."
  AString StoppedShortText() const;
  void SetEngineMgrStartSimulationFlags();
  void ClearEngineMgrStartSimulationFlags();
  void AddTaskProfileItem(const AString& taskName, const CProfileUpdate& update, bool isStart, int probType);
  void HandTaskToRun(CJobInfo& job, const AString& taskName);
  static long Now();

  DesignInstanceBase* mDesignInstance;
  EMEngineManager* mEngineMgr = nullptr;
  SimulationJobService* mJobService = nullptr;
  AString mSetupName;
  long mSetupID;
  long mVariationID;
  AString mVariation;
  bool mAborting = false;
  bool mTaskSucceeded = false;
  bool mFatalError = false;
  bool mAbortRequestPending = false;
  AString mFinalMessage;
  bool mFinalStatusIssued = false;
  bool mOutcomeTold = false;
  std::map<AString, std::map<int, std::vector<CProfileUpdate>>> mTaskProfileItems;
  bool mSimulationsStarting = false;
  bool mCleanStopRequested = false;
  std::map<long, CJobInfo> mJobInfoMap;
  AString mJobBaseName;
  std::vector<AString> mQueuedTasknames;
  std::map<AString, int> mRetriedTasks;
  std::vector<AString> mUnsolvedTasknames;
  std::set<std::pair<AString, int>> mIssuedProfiles;
  std::set<int> mProbTypes;
  // Every (job, task) registered with the engine manager, and every job
  // created at the job service: both are given back when the manager goes.
  std::vector<std::pair<long, long>> mRegistered;
  std::vector<long> mCreatedJobs;
};
