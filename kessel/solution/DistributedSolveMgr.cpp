/*
 * Spreads the tasks of one sweep over several machines, one simulation job per machine, and tells
 * an optional primary run how it ended. Solve fills a queue of task names and starts the jobs;
 * from then on completions drive the work, as a run that finishes takes the next queued task. Job
 * records and the queue are the shared state: lost machines, aborts and clean stops change both,
 * and the counting methods read them. The final status goes out once the starting phase is over
 * and no job has work or end processing left. Profile updates are collected by task and problem
 * type and issued separately.
 */
#include "kessel/solution/DistributedSolveMgr.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/DisplayItemsManager.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/Project.h"
#include "host/engine/SimulationJobService.h"
#include "host/mfc/ResourceModule.h"
#include "host/plinth/Assert.h"
#include "host/plinth/FileNames.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"
#include "kessel/solution/EMEngineManager.h"
#include "kessel/solution/EMEngineRun.h"

namespace {

// The time is reduced to its low 32 bits before it becomes a long, so the value does not depend on
// how wide time_t is.
long SystemClock() { return static_cast<long>(static_cast<std::uint32_t>(std::time(nullptr))); }
long (*s_Clock)() = &SystemClock;

// Active is idle plus kRunRunning, so GetNumActiveJobs equals GetNumIdleJobs plus GetNumBusyJobs.
// Keep the two lists in step when a status is added.
bool IsActive(RunStatusType s) { return s == kRunCompleted || s == kRunRunning || s == kRunWaiting || s == kRunDone; }
bool IsIdle(RunStatusType s) { return s == kRunCompleted || s == kRunWaiting || s == kRunDone; }

// A null instance or design gives a null factory, so callers need no checks of their own before
// they open a module state scope.
FactoryBase* FactoryOf(const DesignInstanceBase* instance) {
  DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
  return design ? design->GetFactory() : nullptr;
}

// The label of the profile display item.
const wchar_t* const k_ProfileItemLabel = L"Profile";

}  // namespace

// The clock is shared by all managers in the process, and passing null puts the system clock back.
void CDistributedSolveMgr::SetClockForTesting(long (*clock)()) { s_Clock = clock ? clock : &SystemClock; }
long CDistributedSolveMgr::Now() { return s_Clock(); }

CDistributedSolveMgr::CDistributedSolveMgr(DesignInstanceBase* instance, EMEngineRun* primaryRun,
                                           const AString& tempDir, const AString& setupName, long setupID,
                                           long variationID, const AString& variation)
    : mPrimaryRun(primaryRun),
      mTempDir(tempDir),
      mDesignInstance(instance),
      mSetupName(setupName),
      mSetupID(setupID),
      mVariationID(variationID),
      mVariation(variation) {
  // The primary run's engine manager is preferred. The design's own is only a fallback, and the
  // cast leaves mEngineMgr null when that manager is of another type, which is why later uses test
  // it.
  if (primaryRun) mEngineMgr = primaryRun->GetEMManager();
  if (!mEngineMgr && instance && instance->GetDesignBase())
    mEngineMgr = dynamic_cast<EMEngineManager*>(instance->GetDesignBase()->GetIEngineManager());
  IDesktop* desktop = instance ? instance->GetIDesktop() : GetGlobalIDesktop();
  mJobService = (desktop ? desktop : GetGlobalIDesktop())->GetSimulationJobManager();
  const IProject* project = instance ? instance->GetIProject() : nullptr;
  // The index of the machine is appended when a job is created, so project P, design D and setup S
  // give "Distributed P : D : S : 0" for the first job.
  mJobBaseName = (project ? project->GetName() : AString()) + L" : " + (instance ? instance->GetName() : AString()) +
                 L" : " + setupName + L" : ";
}

CDistributedSolveMgr::~CDistributedSolveMgr() {
  // Nothing may call into a manager that is gone: every (job, task) it
  // registered is given back, then its jobs (their runs, ranks and launch).
  if (mEngineMgr)
    for (const auto& [job, task] : mRegistered) mEngineMgr->ClearAnalyzeCallback(job, task);
  if (mJobService && !mCreatedJobs.empty()) {
    // An aborted solve ends its launches at once; otherwise the ranks are
    // told to leave and given a grace time.
    if (mAborting)
      for (long job : mCreatedJobs) mJobService->AbortLaunch(job);
    mJobService->ReleaseJobs(mCreatedJobs);
  }

  // The directory is deleted only when it sits directly under the desktop's temp root. With root
  // "/tmp/", the path "/tmp/ds1/" loses its last slash, its parent is "/tmp/" and it goes.
  // "/tmp/a/b" has the parent "/tmp/a/", so it stays and the assert fires. This keeps a wrong
  // mTempDir from wiping an unrelated directory.
  if (!mTempDir.empty()) {
    IDesktop* desktop = mDesignInstance ? mDesignInstance->GetIDesktop() : GetGlobalIDesktop();
    const AString root = LongFileName::MakeItDirectory(desktop ? desktop->GetTempDirectory() : AString());
    AString dir = mTempDir;
    while (dir.size() > 1 && dir.EndsWith(L"/")) dir = dir.Left(static_cast<int>(dir.size()) - 1);
    // A path without a slash gets an empty parent, which can never equal the non-empty root, so it
    // is refused too.
    const int slash = dir.ReverseFind(L'/');
    const AString parent = slash >= 0 ? dir.Left(slash + 1) : AString();
    if (!root.empty() && parent == root) {
      if (LFN_Exists(dir)) LFN_DeleteDirectoryInside(dir, root);
    } else {
      QUO_ASSERT_TEXT(false, "Distrib solve mgr temp dir string is invalid, can't clean up!");
    }
  }
}

// ---- messages ------------------------------------------------------------------------

void CDistributedSolveMgr::PostMessage(int severity, int id, const std::vector<AString>& args) const {
  QuorraMessage msg(severity, 30000, id, 0, 4, AString(), AString(), false);
  for (size_t i = 0; i < args.size(); ++i) msg.AddArg(args[i], static_cast<int>(i));
  DesktopMessage dm;
  // The desktop gets a pointer to a message on this stack frame, which is valid only until this
  // method returns.
  dm.message = &msg;
  // The global desktop serves when there is no instance or the instance has no desktop. Without an
  // instance the message carries no project or editor.
  IDesktop* desktop = GetGlobalIDesktop();
  if (mDesignInstance) {
    dm.project = mDesignInstance->GetIProject();
    dm.editorInstance = mDesignInstance->GetIDesignEditorInstance();
    if (mDesignInstance->GetIDesktop()) desktop = mDesignInstance->GetIDesktop();
  }
  desktop->AddDesktopMessage(dm);
}

// ---- starting ------------------------------------------------------------------------

bool CDistributedSolveMgr::Solve() {
  // An invalid run ID tells ManageSolves that this is the first start. When no job is tracked
  // afterwards, no completion can ever arrive to end the solve, so the failure has to be told from
  // here.
  CFactoryModuleStateScope state(FactoryOf(mDesignInstance));
  GetTasknames(mQueuedTasknames);
  const bool ok = ManageSolves(id::invalidID);
  if (mJobInfoMap.empty()) {
    FinalCompletionStatus(false, LoadEMString(18088));
    return false;
  }
  return ok;
}

// Replaces the run's list of variations with the single solution of this task. The task name is
// recorded even when the job has no run. Status and times are left to the caller, because a handed
// task may be running or still waiting.
void CDistributedSolveMgr::HandTaskToRun(CJobInfo& job, const AString& taskName) {
  EMEngineRun* run = GetJobEngineRun(job.mJobID);
  if (run)
    run->SetRemoteEngineVariations(
        {SolutionVariationKey(mSetupID, mVariation, GetSolutionIDForTaskname(taskName), id::invalidID)});
  job.mTaskName = taskName;
}

// Works in two ways. With a valid run ID it gives that run the next queued task, or parks its job
// as waiting when the queue is empty. With the invalid ID it creates and starts the jobs. False
// comes back only from the first start, so a completion can rely on true.
bool CDistributedSolveMgr::ManageSolves(long engineRunID) {
  CFactoryModuleStateScope state(FactoryOf(mDesignInstance));
  if (mQueuedTasknames.empty()) {
    if (engineRunID == id::invalidID) return true;
    CJobInfo* job = GetJobByEngineRunID(engineRunID);
    if (!QUO_ASSERT_TEXT(job != 0, "jobInfo != 0")) return true;
    job->mStatus = kRunWaiting;
    EMEngineRun* run = GetJobEngineRun(job->mJobID);
    if (QUO_ASSERT_TEXT(run != nullptr, "run != 0"))
      if (EMProgressCBInterface* p = run->GetProgressInterface()) p->DoSetMajorMessage(LoadEMString(18093));
    return true;
  }
  if (engineRunID != id::invalidID) {
    CJobInfo* job = GetJobByEngineRunID(engineRunID);
    if (!QUO_ASSERT_TEXT(job != 0, "jobInfo != 0")) return true;
    const AString name = mQueuedTasknames.front();
    // The name leaves the queue before it is handed over, so no second machine can take the same
    // task.
    mQueuedTasknames.erase(mQueuedTasknames.begin());
    HandTaskToRun(*job, name);
    job->mStatus = kRunRunning;
    job->mStartTime = Now();
    job->mStopTime = 0;
    job->mDoneProcessed = false;
    job->mErrorDone = false;
    // A new task reopens the solve: without this reset, a final status issued earlier would
    // silence the one that belongs to this task.
    mFinalStatusIssued = false;
    return true;
  }

  // First start: one job per machine, each with one task.
  std::vector<SimulationJob*> jobs;
  const int machines = mEngineMgr ? mEngineMgr->GetNumDistribMachines() : 0;
  AString projectPath;
  if (mDesignInstance && mDesignInstance->GetIProject()) projectPath = ProjectFilePath_G(*mDesignInstance->GetIProject());
  // Machines beyond the number of tasks get no job. With 3 machines and 5 tasks, three jobs take
  // the first three tasks and two names stay queued for whichever runs finish first.
  for (int i = 0; i < machines && !mQueuedTasknames.empty(); ++i) {
    if (!QUO_ASSERT_TEXT(mJobService != nullptr, "simJob")) break;
    SimulationJob* simJob = mJobService->CreateJob(AString::Formatted(L"Distributed %s%d", mJobBaseName, i));
    if (!QUO_ASSERT_TEXT(simJob != nullptr, "simJob")) break;
    // Recorded before anything else can fail, so the destructor releases the job even if it never
    // gets a task.
    mCreatedJobs.push_back(simJob->GetJobID());
    simJob->SetLaunch(mEngineMgr, mDesignInstance, mTempDir);
    SimulationTask* simTask = simJob->GetNewTask();
    if (!QUO_ASSERT_TEXT(simTask != nullptr, "simTask")) break;
    const AString name = mQueuedTasknames.front();
    mQueuedTasknames.erase(mQueuedTasknames.begin());
    std::vector<long> solutions;
    const long solution = GetSolutionIDForTaskname(name);
    if (solution != id::invalidID) solutions.push_back(solution);
    simTask->AddTaskInfo(projectPath, mDesignInstance ? static_cast<long>(mDesignInstance->GetInstanceID()) : -1,
                         mSetupID, L"Nominal", solutions, false, false, false);
    CJobInfo info;
    info.mJobID = simJob->GetJobID();
    info.mTaskID = simTask->GetTaskID();
    info.mTaskName = name;
    mJobInfoMap[info.mJobID] = info;
    // Registered before the start, so that a completion reported while the jobs are still starting
    // already reaches this manager. The pair is also kept in mRegistered so that it can be given
    // back later.
    mEngineMgr->RegisterAnalyzeCallback(info.mJobID, info.mTaskID, this);
    mRegistered.emplace_back(info.mJobID, info.mTaskID);
    jobs.push_back(simJob);
  }
  // Past this point mEngineMgr and mJobService are not null: without either of them no job would
  // have been created.
  if (jobs.empty()) return false;

  // While this flag is set, completions may come in but cannot end the solve: IsClearToRelease
  // answers false, and an abort request leaves the actual aborting to the code after the start.
  mSimulationsStarting = true;
  SetEngineMgrStartSimulationFlags();
  for (auto& [id, job] : mJobInfoMap) job.mStartTime = Now();
  std::map<long, long> results;
  const bool allStarted = mJobService->StartJobs(jobs, results);
  ClearEngineMgrStartSimulationFlags();
  mSimulationsStarting = false;

  bool anyRun = false;
  // Run IDs exist only once the engines are started, so jobs are matched to their runs here by job
  // and task ID. Until then NotifyOnCompletion finds a job through the run's job ID.
  for (auto& [id, job] : mJobInfoMap) {
    if (EngineRun* run = mEngineMgr->FindEngineRunByJobAndTaskID(job.mJobID, job.mTaskID)) {
      job.mEngineRunID = run->GetRunID();
      job.mStatus = run->GetRunStatus();
      anyRun = true;
    }
  }
  // Carries out an abort that was asked for during the start. If no job has a run, no completion
  // will follow, so the primary run is told directly that it may release the manager.
  if (mAborting) {
    DoAbort();
    if (!anyRun && mPrimaryRun) mPrimaryRun->NotifyReadyToReleaseDistribSolveMgr(false);
    return true;
  }
  if (allStarted) return true;
  // An empty result map means nothing was started at all. The callbacks are given back before the
  // records go, and with no records left the count of active jobs below is zero, which leads to
  // the failure message.
  if (results.empty()) {
    for (const auto& [job, task] : mRegistered) mEngineMgr->ClearAnalyzeCallback(job, task);
    mRegistered.clear();
    ClearAllTracking();
  }
  // Jobs that did not start are given up before anything is counted: a job
  // still in its created state without a run would otherwise count as a
  // machine and its task would wait for it forever.
  std::vector<long> failed;
  for (auto& [id, job] : mJobInfoMap) {
    auto r = results.find(id);
    // A job that is missing from the results is treated like one that failed to start.
    if (r != results.end() && r->second == k_JobStarted) continue;
    job.mStatus = kRunEngineLost;
    job.mDoneProcessed = true;
    failed.push_back(id);
  }
  if (GetNumActiveJobs() == 0) {
    // The user's setup (a missing launcher, engines that never connect), not
    // a fault of the program: the failure says why.
    const AString why = mJobService->GetLastStartError();
    FinalCompletionStatus(false, why.empty() ? LoadEMString(18088) : LoadEMString(18088) + L" " + why);
    return false;
  }
  if (mCleanStopRequested) {
    // A stopped solve starts no further task: the tasks of the jobs that did
    // not start are not solved, and no result of them is waited for.
    for (long id : failed) {
      mUnsolvedTasknames.push_back(mJobInfoMap[id].mTaskName);
      DecrementTaskCount(1);
    }
    return true;
  }
  // The task of a failed job goes to an idle machine if there is one, else back to the queue if a
  // retry is wanted. Failing both, a required task ends the whole solve, and any other task is
  // dropped, with the count of expected tasks lowered by one.
  for (long id : failed) {
    const AString task = mJobInfoMap[id].mTaskName;
    if (CJobInfo* idle = GetIdleJob()) {
      HandTaskToRun(*idle, task);
      idle->mStatus = kRunWaiting;
      // GetIdleJob skips jobs that are not available, so the next failed task in this loop cannot
      // overwrite the one just handed to this job.
      idle->mAvailable = false;
      idle->mStartTime = Now();
      idle->mDoneProcessed = false;
      mFinalStatusIssued = false;
    } else if (IsTaskRetryDesired(task)) {
      mQueuedTasknames.push_back(task);
    } else if (IsTaskRequired(task)) {
      TellOutcome(false);
      NotifyOnAbortRequest();
      return false;
    } else {
      DecrementTaskCount(1);
    }
  }
  return true;
}

// The duplicate check looks at the queue only. A name that is already running or finished is
// queued again.
void CDistributedSolveMgr::AddTask(const AString& taskName) {
  if (std::find(mQueuedTasknames.begin(), mQueuedTasknames.end(), taskName) != mQueuedTasknames.end()) return;
  mQueuedTasknames.push_back(taskName);
  StartIdleEngine();
}

// Starts at most one task per call, on the first idle job that has a run. If every machine is busy
// the task stays queued, and the next run to finish picks it up through ManageSolves.
void CDistributedSolveMgr::StartIdleEngine() {
  if (mAborting) return;
  for (auto& [id, job] : mJobInfoMap) {
    if (!IsIdle(job.mStatus)) continue;
    EMEngineRun* run = GetJobEngineRun(id);
    // During the start a job can look idle before its run exists. At any other time an idle job
    // without a run is unexpected.
    if (!run) {
      QUO_ASSERT_TEXT(mSimulationsStarting, "mSimulationsStarting || (run != 0)");
      continue;
    }
    if (!QUO_ASSERT_TEXT(!mQueuedTasknames.empty(), "!mQueuedTasknames.empty()")) return;
    const AString name = mQueuedTasknames.front();
    mQueuedTasknames.erase(mQueuedTasknames.begin());
    HandTaskToRun(job, name);
    job.mStatus = kRunRunning;
    job.mStartTime = Now();
    job.mStopTime = 0;
    job.mDoneProcessed = false;
    job.mErrorDone = false;
    mFinalStatusIssued = false;
    if (mJobService) run->SetRemoteEngineName(mJobService->GetJobMachineName(id));
    // Comes after all the bookkeeping, so that a completion reported from within this call finds
    // the job running with its new task.
    run->StartNextRun();
    return;
  }
}

// ---- completions ---------------------------------------------------------------------

void CDistributedSolveMgr::NotifyOnCompletion(IDesignInstance*, const SolutionVariationKey&, RunStatusType status,
                                              long engineRunID, void*) {
  // Records the new status, then decides what becomes of the task: hand out the next one, retry,
  // fail the solve or drop the task. After that it checks whether the solve as a whole has ended.
  // The status before the change is kept, because it tells whether the machine was working on a
  // task.
  CFactoryModuleStateScope state(FactoryOf(mDesignInstance));
  const int activeBefore = GetNumActiveJobs();
  // A completion can arrive during the start, before the run ID is stored in the job. The job is
  // then found through the run's job ID, and the run ID is filled in for later calls.
  CJobInfo* job = GetJobByEngineRunID(engineRunID);
  EngineRun* hostRun = mEngineMgr ? mEngineMgr->FindEngineRun(engineRunID) : nullptr;
  if (!job && hostRun) {
    job = GetJobByJobID(hostRun->GetJobID());
    if (job) job->mEngineRunID = engineRunID;
  }
  if (!job) return;  // not a run of ours: nothing to decide
  const long jobID = job->mJobID;
  const RunStatusType before = job->mStatus;
  const bool engineEnded = hostRun && hostRun->GetEngineReportedEnd();
  const bool special = hostRun && hostRun->GetSpecialCompletion();
  job->mStatus = status;
  if (status == kRunEngineError && !engineEnded) job->mDoneProcessed = job->mErrorDone = true;
  // A run whose engine did not report its end gets no end processing from
  // the engine callback: its end is processed here.
  const bool noDoneCallback = !engineEnded;

  // These reports come from the runs that NotifyOnAbortRequest is ending. They are parked as
  // waiting, and no decision is made here, since that method issues the final status itself once
  // all of them have reported.
  if (mAbortRequestPending) {
    job->mStatus = kRunWaiting;
    if (hostRun && !hostRun->IsFinished()) hostRun->SetRunStatus(kRunWaiting);
    job->mStopTime = Now();
    if (noDoneCallback) job->mDoneProcessed = true;
    return;
  }

  const AString task = job->mTaskName;
  // A run of the solve stopped by the user, not by the manager's own abort
  // nor as the end of a clean stop of that run: the user aborts the solve.
  // It is told as an abort, once, never as machines lost one by one.
  if (status == kRunStoppedByUser && !mAborting && !(hostRun && hostRun->IsCleanStopRequested())) {
    job->mStopTime = Now();
    if (noDoneCallback) job->mDoneProcessed = true;
    NotifyOnAbortRequest();
    return;
  }
  const AString machine = mJobService ? mJobService->GetJobMachineName(jobID) : AString();
  if (status != kRunDone && before != kRunRunning && before != kRunCompleted) {
    // The machine went away between tasks: its last task was finished, so
    // there is nothing to retry or drop; the machine is simply gone.
    job->mStopTime = Now();
    job->mDoneProcessed = true;
  } else {
    // An engine error counts as a failure of the machine only if the engine did not report its
    // end.
    const bool failed = status == kRunEngineLost || status == kRunFailed || (status == kRunEngineError && !engineEnded);
    // A task is retried once at most, and only while another machine is left. The job's status is
    // already updated, so with two active machines and one lost the count is 1 and a retry is
    // possible; with a single machine it is 0 and the task is treated as lost.
    const bool retry = failed && !special && !mAborting && IsTaskRetryDesired(task) && GetNumActiveJobs() > 0 &&
                       mRetriedTasks.find(task) == mRetriedTasks.end();
    if (status == kRunStoppedByUser || special) {
      job->mStopTime = Now();
      // A clean stop that ended the point on hand (its engine outlasted the
      // wait): that point is not solved either.
      if (status == kRunStoppedByUser && mCleanStopRequested && before == kRunRunning && !task.empty() &&
          std::find(mUnsolvedTasknames.begin(), mUnsolvedTasknames.end(), task) == mUnsolvedTasknames.end()) {
        mUnsolvedTasknames.push_back(task);
        DecrementTaskCount(1);
      }
    } else if (status == kRunDone) {
      job->mStopTime = Now();
      mTaskSucceeded = true;
      // Gives the run its next task or sets its job to waiting, so the job's status is no longer
      // kRunDone after this call.
      const bool ret = ManageSolves(engineRunID);
      QUO_ASSERT_TEXT(ret == true, "ret == true");
    } else if (retry) {
      PostMessage(QuorraMessage::k_Warning, 155, {machine});
      mRetriedTasks[task] = 1;
      // A copy that is already queued is removed first, so the task stands in the queue once, at
      // its end.
      auto it = std::find(mQueuedTasknames.begin(), mQueuedTasknames.end(), task);
      if (it != mQueuedTasknames.end()) mQueuedTasknames.erase(it);
      mQueuedTasknames.push_back(task);
      StartIdleEngine();
    } else if (IsTaskRequired(task)) {
      job->mStopTime = Now();
      // Several machines may fail on required tasks; only the first failure is reported and starts
      // the abort. The text differs when the task had already been retried.
      if (!mFatalError) {
        mFatalError = true;
        const bool retried = mRetriedTasks.find(task) != mRetriedTasks.end();
        const AString text = AString::Formatted(LoadEMString(retried ? 18112 : 18089), machine);
        PostMessage(QuorraMessage::k_Error, 152, {text});
        OnFatalError(text);
      }
    } else {
      NotifyNonRequiredTaskDropped(task);
      job->mStopTime = Now();
      PostMessage(QuorraMessage::k_Warning, 155, {machine});
      PostMessage(QuorraMessage::k_Error, 152, {AString::Formatted(LoadEMString(18090), machine)});
    }
  }
  // Warns at the moment the solve falls from two machines to one with tasks still queued. The
  // counts from before and after this completion must both be used, or the warning would repeat.
  if (activeBefore == 2 && GetNumActiveJobs() == 1 && !mQueuedTasknames.empty())
    PostMessage(QuorraMessage::k_Warning, 137, {});

  // Nothing is running any more. Tasks still in the queue then have no machine to take them, so
  // the solve ends as a failure. After an abort or a fatal error, the status waits until the ends
  // of all jobs are processed.
  if (!mSimulationsStarting && GetNumBusyJobs() == 0) {
    if (!mAborting && !mFatalError) {
      if (!mQueuedTasknames.empty()) {
        mFinalMessage = LoadEMString(18092);
        // The primary run hears the outcome once: through the final status.
        FinalCompletionStatus(false, mFinalMessage);
      }
      // Every task solved (or a clean stop's end): the primary run hears it
      // with the final status, once, when the last job's end is processed.
    } else {
      if (mAborting) mFinalMessage = LoadEMString(18108);
      if (IsClearToRelease()) FinalCompletionStatus(false, mFinalMessage);
    }
  }
  // The job is looked up again by its ID, because the calls above may have changed the job table.
  if (noDoneCallback && GetJobByJobID(jobID)) NotifySimulationDoneComplete(jobID);
}

// Runs once a job's end is processed, and issues the final status if that was the last thing
// outstanding. A job that already has its next task is running again and is not marked as
// processed, so the end of its earlier task cannot close the solve.
void CDistributedSolveMgr::NotifySimulationDoneComplete(long jobID) {
  CJobInfo* job = GetJobByJobID(jobID);
  if (!QUO_ASSERT_TEXT(job != 0, "jobInfo != 0")) return;
  if (job->mStatus != kRunRunning) job->mDoneProcessed = true;
  if (mSimulationsStarting || !IsClearToRelease()) return;
  if (!mFatalError) {
    if (GetNumBusyJobs() > 0) return;
    if (!mQueuedTasknames.empty() && GetNumActiveJobs() > 0) return;
  }
  // Success needs at least one solved task, no fatal error, no abort, an empty queue and no tasks
  // left unsolved by a clean stop.
  FinalCompletionStatus(mTaskSucceeded && !mFatalError && !mAborting && mQueuedTasknames.empty() && !IsStoppedShort(),
                        mFinalMessage);
}

// ---- aborts and stops ----------------------------------------------------------------

void CDistributedSolveMgr::AbortDistributedEngines() {
  // Running jobs are aborted. Waiting ones have nothing to abort and are marked as stopped only
  // when there is no primary run.
  for (auto& [id, job] : mJobInfoMap) {
    EMEngineRun* run = GetJobEngineRun(id);
    if (!run) continue;
    if (job.mStatus == kRunRunning) {
      job.mStopTime = Now();
      run->AbortAnalysisForDistributedSolve();
    } else if (job.mStatus == kRunWaiting && !mPrimaryRun) {
      run->SetRunStatus(kRunStoppedByUser);
    }
  }
}

void CDistributedSolveMgr::DoAbort() {
  AbortDistributedEngines();
  AbortPrimaryEngine();
}

// The primary run hears of the failure before the machines are ended. mAborting is set before the
// runs are aborted, so their stopped status is not taken for an abort by the user. A second call
// only replaces the message.
void CDistributedSolveMgr::OnFatalError(const AString& text) {
  if (!text.empty()) mFinalMessage = text;
  if (!mAborting) {
    TellOutcome(false);
    mAborting = true;
    AbortDistributedEngines();
  }
}

// The count is lowered while the queue still has its size, then the queue is emptied so that no
// run picks up another task. mAbortRequestPending covers only the time in which the runs are being
// ended, and has to be cleared before the release check, which refuses waiting jobs while it is
// set.
void CDistributedSolveMgr::NotifyOnAbortRequest() {
  mAborting = true;
  mAbortRequestPending = true;
  DecrementTaskCount(static_cast<int>(mQueuedTasknames.size()));
  mQueuedTasknames.clear();
  if (!mSimulationsStarting) DoAbort();
  mAbortRequestPending = false;
  if (IsClearToRelease()) FinalCompletionStatus(false, LoadEMString(18108));
}

void CDistributedSolveMgr::NotifyOnCleanStopRequest() {
  // Asked once per sweep, whichever of its runs was stopped first.
  if (mCleanStopRequested) return;
  // The queued tasks will not be solved: no result of them is waited for,
  // and the end of the solve names them.
  DecrementTaskCount(static_cast<int>(mQueuedTasknames.size()));
  // Names are copied before the queue is cleared, as the final message is built from this list.
  // Tasks already running are left to finish.
  mUnsolvedTasknames.insert(mUnsolvedTasknames.end(), mQueuedTasknames.begin(), mQueuedTasknames.end());
  mQueuedTasknames.clear();
  mCleanStopRequested = true;
  // A paused machine could not finish the point it has on hand.
  for (const auto& [id, job] : mJobInfoMap)
    if (EMEngineRun* run = GetJobEngineRun(id); run && run->IsPaused()) run->Resume();
  CleanStopPrimaryEngine();
}

void CDistributedSolveMgr::NotifyOnPrimaryEngineError() {
  // A failed primary run is forgotten; either way the distributed solve has
  // failed and is being aborted, so no later completion reports success.
  if (mPrimaryRun && (mPrimaryRun->GetRunStatus() == kRunEngineError ||
                      mPrimaryRun->GetRunStatus() == kRunStoppedByUser)) {
    // With the pointer cleared, the final status and the outcome are no longer sent to the failed
    // run.
    mPrimaryRun = nullptr;
    mFatalError = true;
    if (!mAborting) {
      mAborting = true;
      AbortDistributedEngines();
    }
    return;
  }
  QUO_ASSERT_TEXT(GetNumActiveJobs() > 0, "GetNumActiveJobs() > 0");
  mFatalError = true;
  if (!mAborting) {
    // Set first: the runs it ends report back at once, as parts of this
    // abort and not as the user's.
    mAborting = true;
    AbortDistributedEngines();
  }
}

void CDistributedSolveMgr::AbortNonResponsiveEngineUIs() {
  for (auto& [id, job] : mJobInfoMap) {
    // Lost and stopped jobs, and runs whose engine has reported its end, need no forced end.
    if (job.mStatus == kRunEngineLost || job.mStatus == kRunStoppedByUser) continue;
    EMEngineRun* run = GetJobEngineRun(id);
    if (!run || run->GetEngineReportedEnd()) continue;
    if (EMProgressCBInterface* p = run->GetProgressInterface()) p->DoSimulationDone(10);
  }
  if (mPrimaryRun && !mPrimaryRun->GetEngineReportedEnd()) {
    EMEngineRun* primary = mPrimaryRun;
    if (EMProgressCBInterface* p = primary->GetProgressInterface()) {
      p->DoSimulationDone(10);
      // The product owns the manager: it is told it may release it.
      if (mPrimaryRun) mPrimaryRun->NotifyReadyToReleaseDistribSolveMgr(false);
    }
  }
}

// Without a primary run there is nothing to copy, which counts as success. An older ref.data in
// the temp directory is overwritten.
bool CDistributedSolveMgr::CopyRefDataFileForNonPrimaryDistribSolve() const {
  if (!mPrimaryRun) return true;
  const AString from = LongFileName::MakeItDirectory(mPrimaryRun->GetSolverDesignData()) + L"ref.data";
  const AString to = LongFileName::MakeItDirectory(mTempDir) + L"ref.data";
  std::error_code ec;
  std::filesystem::copy_file(std::filesystem::path(from.ToUtf8()), std::filesystem::path(to.ToUtf8()),
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) return true;
  // The machines would solve without the referenced files: said, not hidden.
  PostMessage(QuorraMessage::k_Error, 152,
              {L"The referenced-files list '" + from + L"' could not be copied to '" + to + L"': " +
               AString::FromUtf8(ec.message()) + L"."});
  return false;
}

// ---- final status --------------------------------------------------------------------

bool CDistributedSolveMgr::IsClearToRelease() const {
  // True when no job has work or end processing outstanding. A lost machine never holds the
  // release back; a waiting one does only while tasks are queued or an abort is under way. With
  // one job lost and one waiting, the answer is true for an empty queue and false with one task
  // queued. Running jobs, and any status not listed, give false.
  if (mSimulationsStarting) return false;
  for (const auto& [id, job] : mJobInfoMap) {
    switch (job.mStatus) {
      case kRunEngineLost: break;
      case kRunStoppedByUser:
      case kRunFailed:
        if (!job.mDoneProcessed) return false;
        break;
      case kRunEngineError:
        if (!job.mErrorDone && !job.mDoneProcessed) return false;
        break;
      case kRunCompleted:
        if (!mQueuedTasknames.empty()) return false;
        break;
      case kRunWaiting:
        if (!mQueuedTasknames.empty() || mAbortRequestPending) return false;
        break;
      case kRunDone:
        // A finished task whose end has been processed, with nothing left
        // for the job to do.
        if (!job.mDoneProcessed || !mQueuedTasknames.empty()) return false;
        break;
      default: return false;
    }
  }
  return true;
}

void CDistributedSolveMgr::FinalCompletionStatus(bool success, const AString& message) {
  if (mFinalStatusIssued) return;
  // Set before the notification, so that a call made from within it returns at once. Handing out a
  // new task clears it again.
  mFinalStatusIssued = true;
  NotifyFinalCompletionStatus(success, message);
}

void CDistributedSolveMgr::NotifyFinalCompletionStatus(bool success, const AString& message) {
  CFactoryModuleStateScope state(FactoryOf(mDesignInstance));
  // The caller's message wins; the stored one is used only when none is given.
  const AString text = message.empty() ? mFinalMessage : message;
  // A clean stop is the user's wish, not a fault: a warning names what was
  // not solved. A failure beside it still has its error.
  const bool stopped = IsStoppedShort() && !mAborting && !mFatalError;
  if (IsStoppedShort()) PostMessage(QuorraMessage::k_Warning, 152, {StoppedShortText()});
  // A clean stop without a text posts just the warning. A text is posted as an error in every
  // case, and a failure that is not a clean stop posts one even if the text is empty.
  if ((!success && !stopped) || !text.empty()) PostMessage(QuorraMessage::k_Error, 152, {text});
  EMEngineRun* primary = mPrimaryRun;
  TellOutcome(success);
  // The primary run may release the manager now: nothing of it is used after.
  if (primary) primary->NotifyReadyToReleaseDistribSolveMgr(success);
}

void CDistributedSolveMgr::TellOutcome(bool success) {
  // A failure told as soon as it is known is not told again with the final
  // status.
  if (!mPrimaryRun || mOutcomeTold) return;
  mOutcomeTold = true;
  mPrimaryRun->NotifyDistributedSolveCompletion(success);
}

AString CDistributedSolveMgr::StoppedShortText() const {
  // A long sweep is named by its first tasks and a count of the rest.
  constexpr size_t k_Named = 20;
  const size_t n = mUnsolvedTasknames.size();
  AString list;
  for (size_t i = 0; i < n && i < k_Named; ++i) list += (i ? L", " : L"") + DescribeTask(mUnsolvedTasknames[i]);
  // With 23 unsolved tasks the list holds 20 names followed by " and 3 more", while the sentence
  // still gives the full count of 23.
  if (n > k_Named) list += AString::Formatted(L" and %d more", static_cast<long>(n - k_Named));
  return AString::Formatted(L"The distributed solve was stopped before all its tasks were solved; %d %s not solved: %s.",
                            static_cast<long>(n), AString(n == 1 ? L"task was" : L"tasks were"), list);
}

void CDistributedSolveMgr::SetEngineMgrStartSimulationFlags() {
  if (!mEngineMgr) return;
  // Both settings are for the time of StartJobs only. The matching clear method resets the flag
  // but leaves the variation as it was set.
  mEngineMgr->SetIsStartingDistribSolve(true);
  mEngineMgr->SetDistribSolveVariation(mVariation);
}

void CDistributedSolveMgr::ClearEngineMgrStartSimulationFlags() {
  if (mEngineMgr) mEngineMgr->SetIsStartingDistribSolve(false);
}

// The lists of registered callbacks and created jobs are not touched, so the destructor can still
// release the jobs.
void CDistributedSolveMgr::ClearAllTracking() {
  mQueuedTasknames.clear();
  mJobInfoMap.clear();
}

// ---- the job table -------------------------------------------------------------------

AString CDistributedSolveMgr::GetJobTaskName(long jobID) const {
  auto it = mJobInfoMap.find(jobID);
  return it == mJobInfoMap.end() ? AString() : it->second.mTaskName;
}

long CDistributedSolveMgr::GetJobTaskID(long jobID) const {
  auto it = mJobInfoMap.find(jobID);
  return it == mJobInfoMap.end() ? id::invalidID : it->second.mTaskID;
}

// Finds the run by the pair of job and task ID, so it also works before the run ID is known. Null
// means an unknown job, no engine manager, no run yet, or a run of another type.
EMEngineRun* CDistributedSolveMgr::GetJobEngineRun(long jobID) const {
  auto it = mJobInfoMap.find(jobID);
  if (it == mJobInfoMap.end() || !mEngineMgr) return nullptr;
  return dynamic_cast<EMEngineRun*>(mEngineMgr->FindEngineRunByJobAndTaskID(jobID, it->second.mTaskID));
}

long CDistributedSolveMgr::GetJobDuration(long jobID) const {
  auto it = mJobInfoMap.find(jobID);
  // Meaningful only once the job has stopped, since the stop time is set to 0 when a new task is
  // handed out. A start at 1000 and a stop at 1045 give 45 seconds.
  return it == mJobInfoMap.end() ? 0 : it->second.mStopTime - it->second.mStartTime;
}

RunStatusType CDistributedSolveMgr::GetJobStatus(long jobID) const {
  auto iter = mJobInfoMap.find(jobID);
  // An unknown job asserts and is then reported as completed, a status that counts as both active
  // and idle.
  if (!QUO_ASSERT_TEXT(iter != mJobInfoMap.end(), "iter != mJobInfoMap.end()")) return kRunCompleted;
  return iter->second.mStatus;
}

void CDistributedSolveMgr::SetJobStartTime(long jobID) {
  auto iter = mJobInfoMap.find(jobID);
  if (QUO_ASSERT_TEXT(iter != mJobInfoMap.end(), "iter != mJobInfoMap.end()")) iter->second.mStartTime = Now();
}

void CDistributedSolveMgr::SetJobStopTime(long jobID) {
  auto iter = mJobInfoMap.find(jobID);
  if (QUO_ASSERT_TEXT(iter != mJobInfoMap.end(), "iter != mJobInfoMap.end()")) iter->second.mStopTime = Now();
}

CDistributedSolveMgr::CJobInfo* CDistributedSolveMgr::GetJobByJobID(long jobID) {
  auto it = mJobInfoMap.find(jobID);
  return it == mJobInfoMap.end() ? nullptr : &it->second;
}

CDistributedSolveMgr::CJobInfo* CDistributedSolveMgr::GetJobByEngineRunID(long engineRunID) {
  // Without this check, a search for the invalid ID could match a job that has no run yet.
  if (engineRunID == id::invalidID) return nullptr;
  for (auto& [id, job] : mJobInfoMap)
    if (job.mEngineRunID == engineRunID) return &job;
  return nullptr;
}

CDistributedSolveMgr::CJobInfo* CDistributedSolveMgr::GetJobByTaskName(const AString& taskName) {
  for (auto& [id, job] : mJobInfoMap)
    if (job.mTaskName == taskName) return &job;
  return nullptr;
}

CDistributedSolveMgr::CJobInfo* CDistributedSolveMgr::GetIdleJob() {
  // Stricter than GetNumIdleJobs: the job must also be available, so the count can be above zero
  // while this returns null.
  for (auto& [id, job] : mJobInfoMap)
    if (job.mAvailable && IsIdle(job.mStatus)) return &job;
  return nullptr;
}

int CDistributedSolveMgr::GetNumActiveJobs() const {
  return static_cast<int>(std::count_if(mJobInfoMap.begin(), mJobInfoMap.end(),
                                        [](const auto& j) { return IsActive(j.second.mStatus); }));
}

int CDistributedSolveMgr::GetNumIdleJobs() const {
  return static_cast<int>(std::count_if(mJobInfoMap.begin(), mJobInfoMap.end(),
                                        [](const auto& j) { return IsIdle(j.second.mStatus); }));
}

int CDistributedSolveMgr::GetNumBusyJobs() const {
  return static_cast<int>(std::count_if(mJobInfoMap.begin(), mJobInfoMap.end(),
                                        [](const auto& j) { return j.second.mStatus == kRunRunning; }));
}

// ---- profile -------------------------------------------------------------------------

void CDistributedSolveMgr::PutProfileItem(long engineRunID, const CProfileUpdate& update, int probType) {
  // Files an update under the task its job is running. The problem type is noted even if the
  // profile of that task was already issued, but the update itself is then ignored. A completion
  // update is not stored; it triggers the processing of what was collected. A start update also
  // resets the job's start time, so the duration leaves out the launch.
  EngineRun* run = mEngineMgr ? mEngineMgr->FindEngineRun(engineRunID) : nullptr;
  // An update of a run that is none of ours has no task to go under.
  if (!run || !GetJobByJobID(run->GetJobID())) return;
  const long jobID = run->GetJobID();
  const AString task = GetRunningTaskname(jobID);
  mProbTypes.insert(probType);
  if (IsProfileAlreadyIssued(task, probType)) return;
  if (update.GetKind() == CProfileUpdate::k_TaskCompleted) {
    ProcessProfileOnTaskCompletion(jobID, task, probType);
    return;
  }
  const bool isStart = update.GetKind() == CProfileUpdate::k_TaskStarted;
  AddTaskProfileItem(task, update, isStart, probType);
  if (isStart) SetJobStartTime(jobID);
}

void CDistributedSolveMgr::AddTaskProfileItem(const AString& taskName, const CProfileUpdate& update, bool isStart,
                                              int probType) {
  auto& byType = mTaskProfileItems[taskName];
  auto it = byType.find(probType);
  // The first update opens the list, whatever its kind. Later start updates are dropped, so start,
  // A, start, B is kept as start, A, B.
  if (it == byType.end()) {
    byType[probType].push_back(update);
  } else if (!isStart) {
    it->second.push_back(update);
  }
}

bool CDistributedSolveMgr::IsProfileAlreadyIssued(const AString& taskName, int probType) const {
  return mIssuedProfiles.count({taskName, probType}) != 0;
}

void CDistributedSolveMgr::RemoveTaskProfileItemsForProbType(const AString& taskName, int probType) {
  auto it = mTaskProfileItems.find(taskName);
  if (it == mTaskProfileItems.end()) return;
  it->second.erase(probType);
  // The task's entry goes with its last problem type, so no empty entries pile up.
  if (it->second.empty()) mTaskProfileItems.erase(it);
}

void CDistributedSolveMgr::UpdateProfileDisplay() {
  DesignBase* design = mDesignInstance ? mDesignInstance->GetDesignBase() : nullptr;
  if (!design) return;
  design->GetDisplayItemsManager().RefreshDisplayItem(
      k_ProfileItemLabel, SolutionVariationKey(mSetupID, mVariation, id::invalidID, id::invalidID), -1);
}

// Sends the collected updates of one task and problem type to the engine manager. As stored, they
// go out unchanged, except that start items become plain ones unless they are to be kept.
// Otherwise each is rebuilt, with times and memory where it has them. On an early return for
// missing or already issued items the two output values are left untouched.
void CDistributedSolveMgr::IssueTaskProfileItems(const AString& taskName, bool issueAsStored, bool keepStartItems,
                                                 bool removeAfterIssue, int probType, bool sumTimes,
                                                 long* totalCpuTime, long* peakMemory) {
  if (IsProfileAlreadyIssued(taskName, probType)) return;
  auto t = mTaskProfileItems.find(taskName);
  if (t == mTaskProfileItems.end()) return;
  auto l = t->second.find(probType);
  if (l == t->second.end()) return;
  if (sumTimes) {
    if (!QUO_ASSERT_TEXT(totalCpuTime != nullptr, "totalCpuTime != 0")) return;
    *totalCpuTime = 0;
  }
  if (peakMemory) *peakMemory = 0;
  for (const CProfileUpdate& u : l->second) {
    const CProfileTask& task = u.GetTask();
    if (issueAsStored) {
      if (u.GetKind() == CProfileUpdate::k_TaskStarted && !keepStartItems) {
        CProfileUpdateTask item(u.GetId(), task.GetName(), task.GetInfo());
        if (mEngineMgr) mEngineMgr->AddProfileItem(mDesignInstance, mSetupID, mVariationID, mVariation, item, probType, nullptr);
      } else if (mEngineMgr) {
        mEngineMgr->AddProfileItem(mDesignInstance, mSetupID, mVariationID, mVariation, u, probType, nullptr);
      }
    } else {
      if (task.HasTimes()) {
        CProfileUpdateTask item(u.GetId(), task.GetName(), task.GetRealTime(), task.GetCpuTime(), task.GetMemory(),
                                task.GetInfo(), false);
        if (mEngineMgr) mEngineMgr->AddProfileItem(mDesignInstance, mSetupID, mVariationID, mVariation, item, probType, nullptr);
      } else {
        CProfileUpdateTask item(u.GetId(), task.GetName(), task.GetInfo());
        if (mEngineMgr) mEngineMgr->AddProfileItem(mDesignInstance, mSetupID, mVariationID, mVariation, item, probType, nullptr);
      }
      // Totals are built only in the rebuilding mode; when issuing as stored they stay 0. CPU
      // times of 10 and 20 with memory of 500 and 300 give a total of 30 and a peak of 500.
      if (sumTimes) *totalCpuTime += static_cast<long>(task.GetCpuTime());
      if (peakMemory) *peakMemory = std::max(*peakMemory, task.GetMemory());
    }
  }
  // Removed items leave no mark, so the same task and problem type can be collected and issued
  // again. Items that are kept are marked as issued, which blocks both a second issue and further
  // updates.
  if (removeAfterIssue) RemoveTaskProfileItemsForProbType(taskName, probType);
  else mIssuedProfiles.insert({taskName, probType});
  UpdateProfileDisplay();
}
