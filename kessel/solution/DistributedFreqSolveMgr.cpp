/*
 * Splits a frequency sweep into tasks that remote jobs solve, and gathers their results. A task's
 * name carries an index into three parallel lists (frequencies, engine flags, save-field flags),
 * so entries are appended and not reordered. When a task starts, the job run fetches its arguments
 * from the manager through GetEngineArguments. When it ends well, SimulationDone looks them up
 * again and passes the frequency to NotifyDistribFreqResult, which counts down mTasksLeft and, in
 * step mode, hands the solution text to the primary run. Results and dropped tasks share
 * mCountedTasks, so a point lowers the count once whichever comes first.
 */
#include "kessel/solution/DistributedFreqSolveMgr.h"

#include <cmath>
#include <filesystem>

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/FactoryBase.h"
#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "host/plinth/FileNames.h"
#include "host/plinth/TokenStream.h"
#include "kessel/KesselInit.h"
#include "kessel/solution/EMEngineRun.h"
#include "kessel/solution/EMEngineManager.h"
#include "kessel/solution/EMProgressCBInterface.h"
#include "kessel/solution/FieldEngineManager.h"

namespace {

namespace fs = std::filesystem;

// Inverse of TaskIndex for indexes of up to nine digits; the prefix must change in both together.
AString TaskName(size_t index) { return AString::Formatted(L"Freq_%d", static_cast<long>(index)); }

}  // namespace

// The lists are copied because AddFreqs extends them later. The unnamed int and long are ignored,
// and firstStep takes effect in all-at-once mode, since step mode starts its numbering at 1.
CDistributedFreqSolveMgr::CDistributedFreqSolveMgr(
    DesignInstanceBase* instance, EMEngineRun* primaryRun, const AString& tempDir, const AString& sharedPath,
    const std::vector<double>& sweepFreqs, const std::vector<bool>& engineFlags, const std::vector<bool>& saveFields,
    int firstStep, int, const AString& setupName, long setupID, long variationID, const AString& engineText,
    long solutionID, long, const AString& variation, bool allAtOnce, int probType)
    : CDistributedSolveMgr(instance, primaryRun, tempDir, setupName, setupID, variationID, variation),
      mSharedPath(sharedPath),
      mAllAtOnce(allAtOnce),
      mTasksLeft(static_cast<int>(sweepFreqs.size())),
      mProbType(probType),
      mSweepFreqs(sweepFreqs),
      mEngineFlags(engineFlags),
      mSaveFields(saveFields),
      mStepNumber(firstStep),
      mEngineText(engineText),
      mSolutionID(solutionID) {
  QUO_ASSERT_TEXT((sweepFreqs.size() == saveFields.size()) && (sweepFreqs.size() > 1),
                  "(sweepFreqs.size() == saveFields.size()) && (sweepFreqs.size() > 1)");
  // The engine flags are read per frequency as well: a list that does not
  // match would be read past its end.
  QUO_ASSERT_TEXT(engineFlags.size() == sweepFreqs.size(), "engineFlags.size() == sweepFreqs.size()");
  // Such a manager has no tasks; its solve fails saying why.
  if (sweepFreqs.size() < k_MinDistributedFreqs)
    mInvalidReason = AString::Formatted(L"A distributed sweep needs two or more frequencies; this one has %d.",
                                        static_cast<long>(sweepFreqs.size()));
  else if (saveFields.size() != sweepFreqs.size() || engineFlags.size() != sweepFreqs.size())
    mInvalidReason = AString::Formatted(
        L"The sweep's lists do not match: %d frequencies, %d save-fields flags and %d engine flags.",
        static_cast<long>(sweepFreqs.size()), static_cast<long>(saveFields.size()),
        static_cast<long>(engineFlags.size()));
  // Derived from the reason text, so the flag and the message StartSolve shows cannot disagree.
  mValid = mInvalidReason.empty();
  if (!mValid) mTasksLeft = 0;
  if (primaryRun) mProgress = primaryRun->GetProgressInterface();
  if (!mAllAtOnce) {
    // Construction goes on after refused lists, so the sweep may be empty here and front() needs
    // the guard.
    mRequiredFreq = sweepFreqs.empty() ? 0 : sweepFreqs.front();
    mStepNumber = 1;
  }
}

// The manager owns the shared folder and removes the whole tree. The error_code overload keeps a
// failed removal from throwing out of the destructor.
CDistributedFreqSolveMgr::~CDistributedFreqSolveMgr() {
  if (!mSharedPath.empty()) {
    std::error_code ec;
    fs::remove_all(fs::path(mSharedPath.ToUtf8()), ec);
    mSharedPath.clear();
  }
}

// Accepts the five-character prefix followed by digits: "Freq_12" goes through 1 to 12, while
// "Freq_" and "Freq_1a" give -1. Callers must still compare the index with the sweep's size.
int CDistributedFreqSolveMgr::TaskIndex(const AString& taskName) {
  const std::string s = taskName.ToUtf8();
  // Nine digits at most: 999999999 fits in an int, so the multiplication below cannot overflow.
  if (s.size() <= 5 || s.compare(0, 5, "Freq_") != 0 || s.size() > 5 + 9) return -1;
  int v = 0;
  for (size_t i = 5; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// A name that is not a point of this sweep comes back unchanged, so messages can use the result
// for whatever task name they hold.
AString CDistributedFreqSolveMgr::DescribeTask(const AString& taskName) const {
  const int n = TaskIndex(taskName);
  if (n < 0 || static_cast<size_t>(n) >= mSweepFreqs.size()) return taskName;
  return AString::Formatted(L"%s (%.8G GHz)", taskName, mSweepFreqs[static_cast<size_t>(n)] / 1e9);
}

bool CDistributedFreqSolveMgr::StartSolve() {
  if (!mValid) {
    // Lists the constructor's check refused: no task, and the failure says
    // why instead of leaving the user to guess.
    FinalCompletionStatus(false, LoadEMString(18088) + L" " + mInvalidReason);
    return false;
  }
  const bool ok = Solve();
  // An abort requested by the time Solve returns turns its success into a failure.
  return IsAborting() ? false : ok;
}

// Appends in index order without clearing `names`; a refused sweep adds nothing.
void CDistributedFreqSolveMgr::GetTasknames(std::vector<AString>& names) const {
  if (!mValid) return;
  for (size_t i = 0; i < mSweepFreqs.size(); ++i) names.push_back(TaskName(i));
}

// Marks the point as counted, so a late result for it is taken as a duplicate in
// NotifyDistribFreqResult and does not lower the count again.
void CDistributedFreqSolveMgr::NotifyNonRequiredTaskDropped(const AString& taskName) {
  const int n = TaskIndex(taskName);
  // A task whose result is in is not waited for anyway.
  if (n >= 0 && !mCountedTasks.insert(static_cast<size_t>(n)).second) return;
  --mTasksLeft;
}

bool CDistributedFreqSolveMgr::IsTaskRequired(const AString& taskName) const {
  if (mAllAtOnce) return true;
  const int n = TaskIndex(taskName);
  // Exact comparison of doubles works because mRequiredFreq is a copy of the value stored in the
  // list. Equal frequencies in one sweep are therefore all required.
  return n >= 0 && static_cast<size_t>(n) < mSweepFreqs.size() && mSweepFreqs[static_cast<size_t>(n)] == mRequiredFreq;
}

bool CDistributedFreqSolveMgr::IsTaskRetryDesired(const AString& taskName) const { return IsTaskRequired(taskName); }

void CDistributedFreqSolveMgr::AbortPrimaryEngine() {
  if (mPrimaryRun) mPrimaryRun->AbortAnalysisForDistributedSolve();
}

void CDistributedFreqSolveMgr::CleanStopPrimaryEngine() {
  if (mPrimaryRun) mPrimaryRun->CleanStopAnalysisForDistributedSolve();
}

// Progress counts runs that ended as done: the third of four points gives 75. The base class gets
// the notification for other statuses and for step mode too.
void CDistributedFreqSolveMgr::NotifyOnCompletion(IDesignInstance* instance, const SolutionVariationKey& key,
                                                  RunStatusType status, long engineRunID, void* data) {
  if (mAllAtOnce && status == kRunDone) {
    ++mCompleted;
    // The progress interface is the primary run's: not used once that run is forgotten.
    if (!IsAborting() && mPrimaryRun && mProgress && !mSweepFreqs.empty())
      mProgress->DoSetProgress(mCompleted * 100.0 / static_cast<double>(mSweepFreqs.size()));
  }
  CDistributedSolveMgr::NotifyOnCompletion(instance, key, status, engineRunID, data);
}

bool CDistributedFreqSolveMgr::AddFreqs(const std::vector<double>& freqs) {
  // A stopped sweep starts no further point (and its end, once told, stays).
  if (IsCleanStopRequested()) return false;
  // Placed after the clean-stop test, so a stopped sweep keeps its final status, and before the
  // idle test, so the failure reported there follows the clear.
  ClearFinalStatusIssued();
  const int idle = GetNumIdleJobs();
  if (idle == 0) {
    FinalCompletionStatus(false, LoadEMString(18088));
    return false;
  }
  // Frequencies beyond the idle jobs are not taken. With four points in the sweep, three offered
  // and two jobs idle, Freq_4 and Freq_5 are added and the third is left to the caller.
  const size_t n = std::min(freqs.size(), static_cast<size_t>(idle));
  const size_t k = mSweepFreqs.size();
  // The first added frequency is the required one of the new batch before
  // any of its tasks can start.
  mRequiredFreq = (!mAllAtOnce && n >= 1) ? freqs.front() : 0;
  // Raised for the whole batch before the first AddTask, so a result that arrives early still sees
  // that more are to come.
  mTasksLeft += static_cast<int>(n);
  ++mSolveNumber;
  mStepNumber = 1;
  for (size_t i = 0; i < n; ++i) {
    // All three lists grow before AddTask, because GetEngineArguments looks the new index up in
    // them once the task runs.
    mSweepFreqs.push_back(freqs[i]);
    mSaveFields.push_back(false);
    mEngineFlags.push_back(true);
    AddTask(TaskName(k + i));
  }
  return true;
}

bool CDistributedFreqSolveMgr::GetEngineArguments(EMEngineRun* run, AString& tempDir, AString& matrixFile,
                                                  double& freq, bool& engineFlag, bool& saveFields,
                                                  AString& sharedPath, AString& engineText, bool& allAtOnce) {
  if (!run) return false;
  // The point is found through the job's running task, so this works while the job still has that
  // task. SimulationDone relies on this.
  const int n = TaskIndex(GetRunningTaskname(run->GetJobID()));
  if (n < 0 || static_cast<size_t>(n) >= mSweepFreqs.size()) return false;
  const size_t i = static_cast<size_t>(n);
  tempDir = mTempDir;
  freq = mSweepFreqs[i];
  sharedPath = mSharedPath;
  engineText = mEngineText;
  allAtOnce = mAllAtOnce;
  if (mAllAtOnce) {
    engineFlag = i < mEngineFlags.size() ? mEngineFlags[i] : true;
    saveFields = i < mSaveFields.size() ? mSaveFields[i] : false;
  } else {
    // Step mode uses fixed flags and ignores the lists; matrixFile is set in this branch alone and
    // otherwise keeps the caller's value.
    engineFlag = true;
    saveFields = false;
    matrixFile = AString::Formatted(L"matrix_%d.dat", n);
  }
  return true;
}

// The file is read and deleted before the duplicate check, so a repeated report leaves no file
// behind. If no "soln" block can be read, the text stays empty and the point is still counted.
void CDistributedFreqSolveMgr::NotifyDistribFreqResult(double freq, const AString& resultFile, int probType) {
  AString text;
  if (!mAllAtOnce) {
    // Only a result file of our own temporary folder is read and deleted:
    // the name comes from the engine's side.
    const AString inside = LFN_ResolvedInside(resultFile, mTempDir);
    if (inside.empty()) {
      QUO_ASSERT_TEXT(false, "result file outside the distributed solve's folder");
    } else {
      io::CToken_istream in(inside, 1);
      in.Scientific(4096);
      io::CBlock block(L"soln");
      if (in.is_open() && in.ReadBlock(block) >= 0) {
        io::CToken_ostring out;
        out << block;
        text = out.str();
      }
      // Closed before the removal so that no open handle stands in its way; a failed removal is
      // ignored.
      in.close();
      std::error_code ec;
      fs::remove(fs::path(inside.ToUtf8()), ec);
    }
  }
  // Each task counts once: the result goes to the first frequency within the
  // tolerance that has no result yet. One for a frequency whose results are
  // all in is a duplicate (an engine that reported twice): it must not count
  // down a task still running, which would end the sweep early.
  size_t index = mSweepFreqs.size();
  bool matched = false;
  for (size_t i = 0; i < mSweepFreqs.size(); ++i) {
    // The tolerance is relative: at 3.5 GHz it is 35 Hz. The negated test also skips an entry when
    // the quotient is not a number.
    if (!(std::fabs(freq / mSweepFreqs[i] - 1.0) < 1e-8)) continue;
    matched = true;
    // An entry already counted does not end the search. If 1 GHz is listed twice, the first report
    // takes index 0, the second index 1, and a third is dropped below.
    if (mCountedTasks.insert(i).second) {
      index = i;
      break;
    }
  }
  if (matched && index == mSweepFreqs.size()) return;
  if (matched) --mTasksLeft;
  // Read after the countdown, so the last outstanding result reports false.
  const bool moreToCome = mTasksLeft > 0;
  // Comes before the primary run is told: if that run answers with AddFreqs, the solve and step
  // numbers used in this heading change.
  PutProfileOnDistribFreqCompletion(freq, TaskName(index), probType);
  if (!mAllAtOnce && mPrimaryRun) mPrimaryRun->NotifyDistributedFreqCompletion(freq, text, moreToCome);
}

void CDistributedFreqSolveMgr::PutProfileOnDistribFreqCompletion(double freq, const AString& taskName, int probType) {
  DesignBase* design = GetDesignInstance() ? GetDesignInstance()->GetDesignBase() : nullptr;
  CFactoryModuleStateScope state(design ? design->GetFactory() : nullptr);
  const AString name = AString::Formatted(L"Distributed Frequency: %.8G GHz", freq / 1e9);
  // Raised before it is printed: a first step of 0 gives "Step # 1" for the first result, while
  // step mode, starting at 1, gives "Step # 2".
  ++mStepNumber;
  const AString info = mAllAtOnce ? AString::Formatted(L"Step # %d", mStepNumber)
                                  : AString::Formatted(L"Solve # %d, Step # %d", mSolveNumber, mStepNumber);
  CProfileUpdateTask item(AString(), name, info);
  if (GetEngineMgr())
    GetEngineMgr()->AddProfileItem(GetDesignInstance(), GetSetupID(), GetVariationID(), GetVariation(), item, probType,
                                   nullptr);
  // Issued after the heading, so the task's own items follow it.
  IssueTaskProfileItems(taskName, true, false, false, probType, false, nullptr, nullptr);
}

// True means the caller holds the lock. False means the run was queued and will hear
// NotifyDistributedSolveDataUnlocked. The holder is not recorded, so a second request from the
// same run queues as well.
bool CDistributedFreqSolveMgr::LockSolutionData(EMEngineRun* run) {
  if (!mSolutionDataLocked) {
    mSolutionDataLocked = true;
    return true;
  }
  mLockWaiters.push_back(run);
  return false;
}

// Hands the lock to the longest-waiting run. That run already holds it when notified, so it must
// call UnlockSolutionData later without locking first.
void CDistributedFreqSolveMgr::UnlockSolutionData() {
  mSolutionDataLocked = false;
  if (mLockWaiters.empty()) return;
  mSolutionDataLocked = true;
  EMEngineRun* next = mLockWaiters.front();
  // Removed before the call below, since the notified run may lock or unlock from inside it and
  // change the queue.
  mLockWaiters.erase(mLockWaiters.begin());
  if (next) next->NotifyDistributedSolveDataUnlocked();
}

// ---- the job run ---------------------------------------------------------------------

CDistributedFreqJobRun::CDistributedFreqJobRun(FieldEngineManager* manager, FactoryBase* factory)
    : FieldEngineRun(manager, SolutionVariationKey()), mCallbacks(this, factory) {}

CDistributedFreqJobRun::Callbacks::Callbacks(CDistributedFreqJobRun* run, FactoryBase* factory)
    : EMEngineCallbacks(run), mRun(run), mFactory(factory) {}

AFX_MODULE_STATE* CDistributedFreqJobRun::Callbacks::GetModuleState() {
  return mFactory ? mFactory->GetModuleState() : nullptr;
}

// The result is reported before DoSimulationDone, while the job's running task can still be looked
// up. A nonzero code, or a run no longer marked running, reports no result.
int CDistributedFreqJobRun::Callbacks::SimulationDone(int code) {
  if (code == 0 && mRun->GetRunStatus() == kRunRunning) {
    if (CDistributedFreqSolveMgr* mgr = mRun->GetDistribManager()) {
      AString tempDir, matrix, shared, text;
      double freq = 0;
      bool flag = false, save = false, all = true;
      if (mgr->GetEngineArguments(mRun, tempDir, matrix, freq, flag, save, shared, text, all))
        mgr->NotifyDistribFreqResult(freq, all ? AString() : LongFileName::MakeItDirectory(tempDir) + matrix,
                                     mgr->GetProbType());
    }
  }
  return DoSimulationDone(code);
}

// Looked up through the job and task on each call instead of being stored. The cast gives null
// when the registered callback is some other kind of object.
CDistributedFreqSolveMgr* CDistributedFreqJobRun::GetDistribManager() const {
  EMEngineManager* m = GetEMManager();
  return m ? dynamic_cast<CDistributedFreqSolveMgr*>(m->GetAnalyzeCallback(GetJobID(), GetTaskID())) : nullptr;
}

void CDistributedFreqJobRun::GetTaskArguments(std::vector<std::pair<std::string, std::string>>& args) const {
  FieldEngineRun::GetTaskArguments(args);
  CDistributedFreqSolveMgr* mgr = GetDistribManager();
  if (!mgr) return;
  AString tempDir, matrix, shared, text;
  double freq = 0;
  bool flag = false, save = false, all = true;
  // GetEngineArguments takes a non-const run but just reads its job ID, so the cast changes
  // nothing.
  auto* self = const_cast<CDistributedFreqJobRun*>(this);
  if (!mgr->GetEngineArguments(self, tempDir, matrix, freq, flag, save, shared, text, all)) return;
  char f[64];
  // Seventeen significant digits bring a double back to exactly the same value when parsed.
  std::snprintf(f, sizeof f, "%.17g", freq);
  args.emplace_back("task", std::to_string(CDistributedFreqSolveMgr::TaskIndex(mgr->GetRunningTaskname(GetJobID()))));
  args.emplace_back("freq", f);
  if (!all) args.emplace_back("matrix", matrix.ToUtf8());
  args.emplace_back("allatonce", all ? "1" : "0");
  args.emplace_back("engineflag", flag ? "1" : "0");
  args.emplace_back("savefields", save ? "1" : "0");
}

void CDistributedFreqJobRun::HandleProfileUpdate(const CProfileUpdate& update) {
  if (CDistributedFreqSolveMgr* mgr = GetDistribManager()) mgr->PutProfileItem(GetRunID(), update, mgr->GetProbType());
}

// Aborts by this run's own ID, so the request names no other job's run.
void CDistributedFreqJobRun::AbortAnalysisForDistributedSolve() {
  if (GetEngineManager()) GetEngineManager()->AbortSimulations(GetRunID());
}
