// The distributed solve manager and its frequency solve against an
// in-process job service (job runs without engines; the test plays the
// engines). The same paths through real mpirun ranks are in
// DistributedMpirun_test.cpp.
#include "kessel/solution/DistributedSolveMgr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "kessel/solution/DistributedFreqSolveMgr.h"
#include "kessel/solution/testing/DistribTestSupport.h"

namespace {

using namespace distribtest;
namespace fs = std::filesystem;

std::vector<double> Freqs(int n) {
  std::vector<double> f;
  for (int i = 0; i < n; ++i) f.push_back((i + 1) * 1e9);
  return f;
}

class DistribMgr : public DistribFixture {
protected:
  // The 30000/`number` messages' texts in the message window.
  std::vector<AString> Texts(int number) {
    std::vector<AString> out;
    // The window's line is the severity, then the text.
    for (const auto& e : Posted(30000, number)) {
      const int colon = e.text.Find(L": ");
      out.push_back(colon >= 0 ? e.text.Mid(colon + 2) : e.text);
    }
    return out;
  }
  FakeJobRun* RunOf(CDistributedSolveMgr& mgr, long jobID) { return jobs.RunOfJob(*distrib, jobID); }
  std::vector<long> JobIDs(const CDistributedSolveMgr& mgr) {
    std::vector<long> ids;
    for (const auto& [id, job] : mgr.GetJobInfoMap()) ids.push_back(id);
    return ids;
  }
  // The profile items' names in issue order.
  std::vector<AString> ProfileNames() {
    std::vector<AString> out;
    for (const auto& [u, t] : distrib->profile) out.push_back(u.GetTask().GetName());
    return out;
  }
};

TEST_F(DistribMgr, OneJobPerMachineNeverMoreThanTasks) {
  auto two = MakeFreqMgr(Freqs(2), true, MakeTempDir());
  ASSERT_TRUE(two->StartSolve());
  ASSERT_EQ(two->GetJobInfoMap().size(), 2u);
  std::vector<AString> names;
  for (long id : JobIDs(*two)) names.push_back(jobs.FindJob(id)->GetName());
  EXPECT_EQ(names, (std::vector<AString>{L"Distributed Runs : Board : Setup1 : 0", L"Distributed Runs : Board : Setup1 : 1"}));
  EXPECT_EQ(two->GetNumQueuedTasks(), 0);
  EXPECT_EQ(two->GetNumBusyJobs(), 2);

  auto ten = MakeFreqMgr(Freqs(10), true, MakeTempDir());
  ASSERT_TRUE(ten->StartSolve());
  EXPECT_EQ(ten->GetJobInfoMap().size(), 4u);
  EXPECT_EQ(ten->GetNumQueuedTasks(), 6);
  EXPECT_EQ(ten->GetQueuedTasknames().front(), L"Freq_4");
  // The job's task reaches its run's engine.
  FakeJobRun* run = RunOf(*ten, JobIDs(*ten).front());
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->tasks, std::vector<std::string>{"0"});
}

TEST_F(DistribMgr, NoMachineNoJobAndTheFailureIsToldOnce) {
  SetMachines(0);
  auto mgr = MakeFreqMgr(Freqs(3), true, MakeTempDir());
  EXPECT_FALSE(mgr->StartSolve());
  EXPECT_TRUE(mgr->GetJobInfoMap().empty());
  EXPECT_EQ(primary->releases, std::vector<bool>{false});
  EXPECT_EQ(Texts(152), std::vector<AString>{L"The distributed simulation could not be started."});
}

TEST_F(DistribMgr, AllAtOnceSweepEachResultOnceAndTheFinalStatusOnce) {
  auto mgr = MakeFreqMgr(Freqs(5), true, MakeTempDir());
  ASSERT_TRUE(mgr->StartSolve());
  const std::vector<long> ids = JobIDs(*mgr);
  ASSERT_EQ(ids.size(), 4u);
  RunOf(*mgr, ids[0])->Finish(0);
  EXPECT_EQ(mgr->GetJobStatus(ids[0]), kRunRunning);  // took the queued Freq_4
  EXPECT_EQ(RunOf(*mgr, ids[0])->tasks, (std::vector<std::string>{"0", "4"}));
  RunOf(*mgr, ids[1])->Finish(0);
  EXPECT_DOUBLE_EQ(primary->GetProgressDisplay().GetProgressValue(), 40.0);
  EXPECT_EQ(mgr->GetJobStatus(ids[1]), kRunWaiting);
  EXPECT_EQ(RunOf(*mgr, ids[1])->GetProgressDisplay().GetMajorText().Find(L"Waiting for next distributed solve request") >= 0, true);
  for (long id : {ids[2], ids[3], ids[0]}) RunOf(*mgr, id)->Finish(0);
  EXPECT_EQ(mgr->GetTasksLeft(), 0);
  EXPECT_EQ(primary->releases, std::vector<bool>{true});
  // A late end notice of a job changes nothing.
  mgr->NotifySimulationDoneComplete(ids[1]);
  EXPECT_EQ(primary->releases, std::vector<bool>{true});
  // One heading per frequency, numbered by step.
  std::vector<AString> headings;
  for (const auto& [u, t] : distrib->profile)
    if (u.GetTask().GetName().StartsWith(L"Distributed Frequency")) headings.push_back(u.GetTask().GetName() + L" / " + u.GetTask().GetInfo());
  ASSERT_EQ(headings.size(), 5u);
  EXPECT_EQ(headings[0], L"Distributed Frequency: 1 GHz / Step # 1");
  EXPECT_EQ(headings[4], L"Distributed Frequency: 5 GHz / Step # 5");
  EXPECT_TRUE(Texts(152).empty());
}

// However the sweep ends, the primary run hears its outcome once
// (NotifyDistributedSolveCompletion) and is told once that it may release
// the manager; a step-wise sweep hears each batch's outcome once.
TEST_F(DistribMgr, ThePrimaryRunHearsTheOutcomeOnce) {
  struct Case {
    const char* what;
    int machines;
    std::vector<double> freqs;
    bool allAtOnce;
    std::function<void(CDistributedFreqSolveMgr&, const std::vector<long>&)> drive;
    std::vector<bool> told;  // the outcomes heard, in order
  };
  auto finishAll = [&](CDistributedFreqSolveMgr& mgr, const std::vector<long>& ids) {
    for (long id : ids) RunOf(mgr, id)->Finish(0);
  };
  const Case cases[] = {
      {"every point solved", 4, Freqs(3), true, finishAll, {true}},
      {"two batches solved", 2, {2e9, 3e9}, false,
       [&](CDistributedFreqSolveMgr& mgr, const std::vector<long>& ids) {
         finishAll(mgr, ids);
         ASSERT_TRUE(mgr.AddFreqs({4e9}));
         RunOf(mgr, ids[0])->Finish(0);
       },
       {true, true}},
      {"a required point fails twice", 2, Freqs(2), true,
       [&](CDistributedFreqSolveMgr& mgr, const std::vector<long>& ids) {
         RunOf(mgr, ids[1])->Finish(0);
         RunOf(mgr, ids[0])->Finish(22);
         RunOf(mgr, ids[1])->Finish(22);
       },
       {false}},
      {"the user aborts", 4, Freqs(6), true,
       [&](CDistributedFreqSolveMgr& mgr, const std::vector<long>&) { mgr.NotifyOnAbortRequest(); }, {false}},
      {"every machine lost", 2, {1e9, 2e9, 3e9, 4e9}, false,
       [&](CDistributedFreqSolveMgr& mgr, const std::vector<long>& ids) {
         RunOf(mgr, ids[1])->Lose();
         RunOf(mgr, ids[0])->Finish(0);
         RunOf(mgr, ids[0])->Lose();
       },
       {false}},
      {"stopped with points left", 4, Freqs(6), true,
       [&](CDistributedFreqSolveMgr& mgr, const std::vector<long>& ids) {
         mgr.NotifyOnCleanStopRequest();
         finishAll(mgr, ids);
       },
       {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetMachines(c.machines);
    primary->completions.clear();
    primary->releases.clear();
    auto mgr = MakeFreqMgr(c.freqs, c.allAtOnce, MakeTempDir());
    ASSERT_TRUE(mgr->StartSolve());
    c.drive(*mgr, JobIDs(*mgr));
    // Late end notices of every job change nothing.
    for (long id : JobIDs(*mgr)) mgr->NotifySimulationDoneComplete(id);
    EXPECT_EQ(primary->completions, c.told);
    EXPECT_EQ(primary->releases, c.told);
  }
}

TEST_F(DistribMgr, FailedTaskIsRetriedOnceOnAnotherMachineThenAbortsWhenRequired) {
  auto mgr = MakeFreqMgr(Freqs(2), true, MakeTempDir());
  ASSERT_TRUE(mgr->StartSolve());
  const std::vector<long> ids = JobIDs(*mgr);
  RunOf(*mgr, ids[1])->Finish(0);  // job 1 waits
  RunOf(*mgr, ids[0])->Finish(22);  // Freq_0 fails: retried on job 1
  EXPECT_EQ(Texts(155), std::vector<AString>{L"A distributed solve task failed on machine host0."});
  EXPECT_EQ(mgr->GetJobStatus(ids[0]), kRunFailed);
  EXPECT_EQ(mgr->GetJobTaskName(ids[1]), L"Freq_0");
  EXPECT_EQ(RunOf(*mgr, ids[1])->tasks, (std::vector<std::string>{"1", "0"}));
  RunOf(*mgr, ids[1])->Finish(22);  // the retry fails too
  EXPECT_EQ(Texts(152).front(), L"Retry of required task failed on machine 'host1'.  Aborting distributed solve");
  EXPECT_TRUE(mgr->IsAborting());
  EXPECT_EQ(primary->releases, std::vector<bool>{false});
  EXPECT_EQ(primary->completions.front(), false);
}

TEST_F(DistribMgr, StepModeDropsNonRequiredTasksAndAddsFrequenciesForIdleJobs) {
  SetMachines(3);
  auto mgr = MakeFreqMgr({2e9, 3e9, 4e9}, false, MakeTempDir());
  EXPECT_TRUE(mgr->IsTaskRequired(L"Freq_0"));
  EXPECT_TRUE(mgr->IsTaskRetryDesired(L"Freq_0"));
  EXPECT_FALSE(mgr->IsTaskRequired(L"Freq_1"));
  EXPECT_FALSE(mgr->IsTaskRetryDesired(L"Freq_2"));
  ASSERT_TRUE(mgr->StartSolve());
  const std::vector<long> ids = JobIDs(*mgr);
  RunOf(*mgr, ids[1])->Finish(22);  // Freq_1 is not required: dropped with its machine
  EXPECT_EQ(Texts(152).back(), L"Failure simulating non required task on machine 'host1'.  Dropping use of machine");
  EXPECT_EQ(mgr->GetTasksLeft(), 2);
  EXPECT_FALSE(mgr->IsAborting());
  RunOf(*mgr, ids[0])->Finish(0);
  RunOf(*mgr, ids[2])->Finish(0);
  EXPECT_EQ(mgr->GetNumIdleJobs(), 2);
  EXPECT_TRUE(mgr->AddFreqs({5e9, 6e9, 7e9}));  // two idle jobs: two added
  EXPECT_EQ(mgr->GetSweepFreqs().size(), 5u);
  EXPECT_EQ(mgr->GetRequiredFreq(), 5e9);
  EXPECT_TRUE(mgr->IsTaskRequired(L"Freq_3"));
  EXPECT_FALSE(mgr->IsTaskRequired(L"Freq_4"));
  EXPECT_EQ(mgr->GetSolveNumber(), 2);
  EXPECT_EQ(mgr->GetNumBusyJobs(), 2);
  EXPECT_EQ(RunOf(*mgr, ids[0])->tasks, (std::vector<std::string>{"0", "3"}));
}

TEST_F(DistribMgr, AddFreqsWithoutAnIdleJobFails) {
  auto mgr = MakeFreqMgr({2e9, 3e9}, false, MakeTempDir());
  ASSERT_TRUE(mgr->StartSolve());
  EXPECT_FALSE(mgr->AddFreqs({4e9}));
  EXPECT_EQ(Texts(152), std::vector<AString>{L"The distributed simulation could not be started."});
}

// A stopped sweep starts no further point: the next step's frequencies are
// refused, and the sweep's end is not reopened.
TEST_F(DistribMgr, AStoppedStepSweepTakesNoFurtherFrequencies) {
  SetMachines(2);
  auto mgr = MakeFreqMgr({2e9, 3e9}, false, MakeTempDir());
  ASSERT_TRUE(mgr->StartSolve());
  mgr->NotifyOnCleanStopRequest();
  const std::vector<long> ids = JobIDs(*mgr);
  RunOf(*mgr, ids[0])->Finish(0);
  EXPECT_EQ(mgr->GetNumIdleJobs(), 1);
  EXPECT_FALSE(mgr->AddFreqs({4e9}));
  EXPECT_EQ(mgr->GetSweepFreqs().size(), 2u);
  EXPECT_EQ(mgr->GetNumBusyJobs(), 1);
  RunOf(*mgr, ids[1])->Finish(0);
  // Both points were on hand: all solved.
  EXPECT_EQ(primary->releases, std::vector<bool>{true});
  EXPECT_TRUE(Texts(152).empty());
}

TEST_F(DistribMgr, StepResultsAreReadFromTheTempFolderOnlyAndMatchedWithinTolerance) {
  const AString temp = MakeTempDir();
  auto mgr = MakeFreqMgr({1e9, 2e9}, false, temp);
  const fs::path matrix = fs::path(temp.ToUtf8()) / "matrix_0.dat";
  std::ofstream(matrix) << "$begin 'soln'\n\tS11Re=0.25\n$end 'soln'\n";
  mgr->NotifyDistribFreqResult(1.0000000001e9, AString::FromUtf8(matrix.string()), 0);
  EXPECT_FALSE(fs::exists(matrix));  // read and deleted
  ASSERT_EQ(primary->results.size(), 1u);
  EXPECT_EQ(std::get<0>(primary->results[0]), 1.0000000001e9);
  EXPECT_GE(std::get<1>(primary->results[0]).Find(L"S11Re=0.25"), 0);
  EXPECT_TRUE(std::get<2>(primary->results[0]));  // one more to come
  EXPECT_EQ(distrib->profile.back().first.GetTask().GetName(), L"Distributed Frequency: 1 GHz");
  EXPECT_EQ(distrib->profile.back().first.GetTask().GetInfo(), L"Solve # 1, Step # 2");

  // A path the engine side names outside the folder is neither read nor deleted.
  const fs::path outside = root / "precious.dat";
  std::ofstream(outside) << "$begin 'soln'\n$end 'soln'\n";
  {
    AssertRecorder capture;
    mgr->NotifyDistribFreqResult(2e9, AString::FromUtf8((fs::path(temp.ToUtf8()) / ".." / ".." / "precious.dat").string()), 0);
  }
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_FALSE(std::get<2>(primary->results[1]));
  EXPECT_TRUE(std::get<1>(primary->results[1]).empty());
}

TEST_F(DistribMgr, TheSolutionLockPassesInRequestOrder) {
  auto mgr = MakeFreqMgr({1e9, 2e9}, true, MakeTempDir());
  PrimaryRun a(distrib.get()), b(distrib.get()), c(distrib.get());
  EXPECT_TRUE(mgr->LockSolutionData(&a));
  EXPECT_FALSE(mgr->LockSolutionData(&b));
  EXPECT_FALSE(mgr->LockSolutionData(&c));
  mgr->UnlockSolutionData();
  EXPECT_EQ(std::make_tuple(a.unlocked, b.unlocked, c.unlocked), std::make_tuple(0, 1, 0));
  EXPECT_TRUE(mgr->IsSolutionDataLocked());
  mgr->UnlockSolutionData();
  EXPECT_EQ(c.unlocked, 1);
  mgr->UnlockSolutionData();
  EXPECT_FALSE(mgr->IsSolutionDataLocked());
}

TEST_F(DistribMgr, ProfileUpdatesAreCollectedPerTaskUntilIssued) {
  auto mgr = MakeFreqMgr({2.45e9, 3e9}, true, MakeTempDir());
  ASSERT_TRUE(mgr->StartSolve());
  FakeJobRun* run = RunOf(*mgr, JobIDs(*mgr).front());
  CProfileUpdate start(L"", CProfileTask(L"Freq_0", L"go"), CProfileUpdate::k_TaskStarted);
  CProfileUpdate line(L"", CProfileTask(L"Matrix", 1.5, 1.0, 100, L"info"), CProfileUpdate::k_Progress);
  CProfileUpdate end(L"", CProfileTask(L"Freq_0", L"done"), CProfileUpdate::k_TaskCompleted);
  mgr->PutProfileItem(run->GetRunID(), start, 0);
  mgr->PutProfileItem(run->GetRunID(), start, 0);  // a second start is not stored
  mgr->PutProfileItem(run->GetRunID(), line, 0);
  mgr->PutProfileItem(run->GetRunID(), end, 0);    // a completion is never stored
  mgr->PutProfileItem(987654, line, 0);             // no such run: ignored
  ASSERT_EQ(mgr->GetTaskProfileItems().at(L"Freq_0").at(0).size(), 2u);
  design->GetDisplayItemsManager().ClearRecords();
  run->Finish(0);
  EXPECT_TRUE(mgr->IsProfileAlreadyIssued(L"Freq_0", 0));
  EXPECT_EQ(ProfileNames(), (std::vector<AString>{L"Distributed Frequency: 2.45 GHz", L"Freq_0", L"Matrix"}));
  EXPECT_EQ(distrib->profile[0].first.GetTask().GetInfo(), L"Step # 1");
  EXPECT_FALSE(design->GetDisplayItemsManager().GetRefreshes().empty());
  mgr->PutProfileItem(run->GetRunID(), line, 0);  // its job's task is issued: ignored
  EXPECT_EQ(mgr->GetTaskProfileItems().at(L"Freq_0").at(0).size(), 2u);
  std::set<int> types;
  mgr->GetProbTypeSet(types);
  EXPECT_EQ(types, std::set<int>{0});
}

TEST_F(DistribMgr, BadListsAndBadTaskNamesGiveNoTasks) {
  AssertRecorder capture;
  std::vector<bool> flags{true}, save{false, false};
  CDistributedFreqSolveMgr bad(instance, primary.get(), MakeTempDir(), AString(), {1e9, 2e9}, flags, save, 0, 0,
                               L"Setup1", 1, 7, L"", 42, 0, L"var", true, 0);
  EXPECT_FALSE(capture.Reports().empty());
  EXPECT_FALSE(bad.StartSolve());
  EXPECT_EQ(CDistributedFreqSolveMgr::TaskIndex(L"Freq_12"), 12);
  for (const wchar_t* name : {L"Freq_", L"Freq_x", L"Freq_-1", L"Frequency_1", L"Freq_99999999999"})
    EXPECT_EQ(CDistributedFreqSolveMgr::TaskIndex(name), -1) << AString(name).ToUtf8();
  auto mgr = MakeFreqMgr({1e9, 2e9}, true, MakeTempDir());
  AString temp, matrix, shared, text;
  double f = 0;
  bool flag = false, saveFields = false, all = false;
  EXPECT_FALSE(mgr->GetEngineArguments(primary.get(), temp, matrix, f, flag, saveFields, shared, text, all));
}

// Lists the manager takes no tasks from are the caller's mistake: its check
// reports them, and the solve fails at once saying why (a distributed sweep
// needs two or more points; the lists must match), never without a reason.
TEST_F(DistribMgr, ASweepWithoutTasksFailsToStartSayingWhy) {
  struct Case {
    std::vector<double> freqs;
    size_t saveFlags, engineFlags;
    const wchar_t* reason;
  };
  const Case cases[] = {
      {{2.45e9}, 1, 1, L"A distributed sweep needs two or more frequencies; this one has 1."},
      {{}, 0, 0, L"A distributed sweep needs two or more frequencies; this one has 0."},
      {{1e9, 2e9}, 2, 1, L"The sweep's lists do not match: 2 frequencies, 2 save-fields flags and 1 engine flags."},
      {{1e9, 2e9, 3e9}, 2, 3, L"The sweep's lists do not match: 3 frequencies, 2 save-fields flags and 3 engine flags."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.reason).ToUtf8());
    primary->releases.clear();
    AssertRecorder capture;
    CDistributedFreqSolveMgr mgr(instance, primary.get(), MakeTempDir(), AString(), c.freqs,
                                 std::vector<bool>(c.engineFlags, true), std::vector<bool>(c.saveFlags, false), 0, 0,
                                 L"Setup1", 1, 7, L"", 42, 0, L"var", true, 0);
    EXPECT_FALSE(capture.Reports().empty());
    EXPECT_FALSE(mgr.StartSolve());
    EXPECT_TRUE(mgr.GetJobInfoMap().empty());
    EXPECT_EQ(mgr.GetTasksLeft(), 0);
    EXPECT_EQ(primary->releases, std::vector<bool>{false});
    EXPECT_EQ(Texts(152).back(), AString(L"The distributed simulation could not be started. ") + c.reason);
  }
}

TEST_F(DistribMgr, ReleaseUnregistersRemovesTheFolderAndReleasesTheJobs) {
  const AString temp = MakeTempDir();
  auto mgr = MakeFreqMgr(Freqs(3), true, temp);
  ASSERT_TRUE(mgr->StartSolve());
  const std::vector<long> ids = JobIDs(*mgr);
  const CDistributedSolveMgr* raw = mgr.get();
  mgr.reset();
  EXPECT_FALSE(distrib->HaveRegisteredCallbackFor(raw));
  EXPECT_FALSE(fs::exists(temp.ToUtf8()));
  EXPECT_EQ(jobs.released, ids);
  EXPECT_TRUE(distrib->GetTrackedRuns().empty());

  // A folder outside the desktop's temporary folder is never deleted.
  const fs::path foreign = root / "foreign";
  fs::create_directories(foreign);
  {
    AssertRecorder capture;
    auto other = MakeFreqMgr(Freqs(2), true, AString::FromUtf8(foreign.string()));
    other.reset();
    ASSERT_FALSE(capture.Reports().empty());
    EXPECT_EQ(capture.Reports().back().condition, "Distrib solve mgr temp dir string is invalid, can't clean up!");
  }
  EXPECT_TRUE(fs::exists(foreign));
}

TEST_F(DistribMgr, APrimaryErrorIsAFailureAndTheForgottenPrimaryIsNotCalled) {
  auto mgr = MakeFreqMgr(Freqs(2), true, MakeTempDir());
  ASSERT_TRUE(mgr->StartSolve());
  const std::vector<long> ids = JobIDs(*mgr);
  primary->SetRunStatus(kRunEngineError);
  mgr->NotifyOnPrimaryEngineError();
  EXPECT_TRUE(mgr->IsAborting());
  EXPECT_EQ(mgr->GetPrimaryRun(), nullptr);
  // Its running jobs were aborted; nothing reaches the forgotten run.
  EXPECT_EQ(mgr->GetNumBusyJobs(), 0);
  for (long id : ids) EXPECT_EQ(RunOf(*mgr, id), nullptr);
  EXPECT_TRUE(primary->releases.empty());
  EXPECT_TRUE(primary->completions.empty());
}

// An error of the primary run while it still runs aborts the machines' runs
// as part of that failure: their ends are no user's abort, so the primary's
// own analysis is not aborted and it is not forgotten.
TEST_F(DistribMgr, APrimaryErrorWhileItRunsIsNoUsersAbort) {
  auto mgr = MakeFreqMgr(Freqs(6), true, MakeTempDir());
  ASSERT_TRUE(mgr->StartSolve());
  primary->SetRunStatus(kRunRunning);
  mgr->NotifyOnPrimaryEngineError();
  EXPECT_TRUE(mgr->IsAborting());
  EXPECT_EQ(mgr->GetNumBusyJobs(), 0);
  EXPECT_EQ(mgr->GetNumQueuedTasks(), 2);  // no abort request emptied the queue
  EXPECT_EQ(primary->aborted, 0);
  EXPECT_EQ(mgr->GetPrimaryRun(), primary.get());
  EXPECT_EQ(primary->releases, std::vector<bool>{false});
  primary->SetRunStatus(kRunCompleted);
}

TEST_F(DistribMgr, AMachineLostBetweenTasksDoesNotRunItsFinishedTaskAgain) {
  auto mgr = MakeFreqMgr(Freqs(2), true, MakeTempDir());
  ASSERT_TRUE(mgr->StartSolve());
  const std::vector<long> ids = JobIDs(*mgr);
  RunOf(*mgr, ids[0])->Finish(0);
  RunOf(*mgr, ids[0])->Lose();
  EXPECT_EQ(mgr->GetJobStatus(ids[0]), kRunEngineLost);
  EXPECT_EQ(mgr->GetNumQueuedTasks(), 0);
  EXPECT_TRUE(Texts(155).empty());
  RunOf(*mgr, ids[1])->Finish(0);
  EXPECT_EQ(primary->releases, std::vector<bool>{true});
}

TEST_F(DistribMgr, AJobThatDoesNotStartHandsItsTaskOn) {
  jobs.codes[1] = k_JobNotConnected;
  auto mgr = MakeFreqMgr(Freqs(3), true, MakeTempDir());
  ASSERT_TRUE(mgr->StartSolve());
  const std::vector<long> ids = JobIDs(*mgr);
  EXPECT_EQ(mgr->GetJobStatus(ids[1]), kRunEngineLost);
  EXPECT_EQ(mgr->GetQueuedTasknames(), std::vector<AString>{L"Freq_1"});
  RunOf(*mgr, ids[0])->Finish(0);
  EXPECT_EQ(RunOf(*mgr, ids[0])->tasks, (std::vector<std::string>{"0", "1"}));
  RunOf(*mgr, ids[2])->Finish(0);
  RunOf(*mgr, ids[0])->Finish(0);
  EXPECT_EQ(primary->releases, std::vector<bool>{true});
}

// No job started: the user's setup, not a fault of the program. The failure
// says why, as the job service says it, and asserts nothing.
TEST_F(DistribMgr, NoJobStartsTheSolveFailsAtOnceAndSaysWhy) {
  SetMachines(2);
  jobs.codes = {{0, k_JobLaunchFailed}, {1, k_JobNotConnected}};
  jobs.lastError = L"The launcher 'mpirun' was not found on the PATH (/nowhere).";
  auto mgr = MakeFreqMgr(Freqs(3), true, MakeTempDir());
  AssertRecorder capture;
  EXPECT_FALSE(mgr->StartSolve());
  EXPECT_EQ(primary->releases, std::vector<bool>{false});
  EXPECT_EQ(Texts(152), std::vector<AString>{L"The distributed simulation could not be started. The launcher "
                                             L"'mpirun' was not found on the PATH (/nowhere)."});
  EXPECT_EQ(capture.Count(), 0u);
}

// Each frequency's result counts once: a duplicate neither counts down a
// task still out (which would end the sweep early) nor reaches the primary
// run again; the same frequency added again is a task of its own.
TEST_F(DistribMgr, EachResultCountsItsTaskOnce) {
  const AString temp = MakeTempDir();
  auto mgr = MakeFreqMgr({1e9, 2e9, 3e9}, false, temp);
  const fs::path matrix = fs::path(temp.ToUtf8()) / "matrix_0.dat";
  for (int i = 0; i < 2; ++i) {
    std::ofstream(matrix) << "$begin 'soln'\n\tS11Re=0.25\n$end 'soln'\n";
    mgr->NotifyDistribFreqResult(1e9, AString::FromUtf8(matrix.string()), 0);
    EXPECT_FALSE(fs::exists(matrix));  // read (or dropped) and deleted either way
  }
  EXPECT_EQ(mgr->GetTasksLeft(), 2);
  ASSERT_EQ(primary->results.size(), 1u);
  EXPECT_TRUE(std::get<2>(primary->results[0]));
  mgr->NotifyNonRequiredTaskDropped(L"Freq_0");  // its result is in: nothing to wait for
  EXPECT_EQ(mgr->GetTasksLeft(), 2);
  mgr->NotifyNonRequiredTaskDropped(L"Freq_2");
  mgr->NotifyNonRequiredTaskDropped(L"Freq_2");
  EXPECT_EQ(mgr->GetTasksLeft(), 1);
  {
    // A step result without a file is no file of the solve's folder: reported,
    // and the result counts without data.
    AssertRecorder rec;
    mgr->NotifyDistribFreqResult(2e9, AString(), 0);
    EXPECT_EQ(rec.Conditions(), std::vector<std::string>{"result file outside the distributed solve's folder"});
  }
  EXPECT_EQ(mgr->GetTasksLeft(), 0);
  ASSERT_EQ(primary->results.size(), 2u);
  EXPECT_FALSE(std::get<2>(primary->results[1]));

  // All at once: the same frequency twice in the list is two tasks.
  auto twice = MakeFreqMgr({1e9, 1e9, 2e9}, true, MakeTempDir());
  for (int i = 0; i < 3; ++i) twice->NotifyDistribFreqResult(1e9, AString(), 0);
  EXPECT_EQ(twice->GetTasksLeft(), 1);
  size_t headings = 0;
  for (const auto& [u, t] : distrib->profile) headings += u.GetTask().GetName() == L"Distributed Frequency: 1 GHz";
  EXPECT_EQ(headings, 1u + 2u);
}

// "ref.data" that cannot be copied for the machines is said, with which file
// and why, and answered false.
TEST_F(DistribMgr, ARefDataCopyThatFailsSaysWhy) {
  const fs::path input = root / "primary-input";
  fs::create_directories(input);
  primary->SetSolverDesignDataPath(AString::FromUtf8(input.string()));
  const AString temp = MakeTempDir();
  auto mgr = MakeFreqMgr(Freqs(2), true, temp);
  EXPECT_FALSE(mgr->CopyRefDataFileForNonPrimaryDistribSolve());
  const std::string from = (input / "ref.data").string();
  const std::string to = (fs::path(temp.ToUtf8()) / "ref.data").string();
  EXPECT_EQ(Texts(152), std::vector<AString>{AString::FromUtf8("The referenced-files list '" + from +
                                                               "' could not be copied to '" + to +
                                                               "': No such file or directory.")});
  std::ofstream(input / "ref.data") << "$begin 'RefFiles'\n$end 'RefFiles'\n";
  EXPECT_TRUE(mgr->CopyRefDataFileForNonPrimaryDistribSolve());
  EXPECT_TRUE(fs::exists(to));
}

TEST_F(DistribMgr, AllMachinesLostWithTasksQueued) {
  SetMachines(2);
  auto mgr = MakeFreqMgr({1e9, 2e9, 3e9, 4e9}, false, MakeTempDir());
  ASSERT_TRUE(mgr->StartSolve());
  const std::vector<long> ids = JobIDs(*mgr);
  RunOf(*mgr, ids[1])->Lose();  // Freq_1 is not required: dropped with its machine
  EXPECT_EQ(Posted(30000, 137).size(), 1u);  // two machines to one with tasks queued
  RunOf(*mgr, ids[0])->Finish(0);
  RunOf(*mgr, ids[0])->Lose();  // Freq_2 dropped too: no machine left, Freq_3 queued
  EXPECT_EQ(primary->releases, std::vector<bool>{false});
  EXPECT_EQ(Texts(152).back(), L"Simulation errors have eliminated all distributed solve machines");
}

TEST_F(DistribMgr, UnknownRunsAndJobsAreReportedNotFollowed) {
  auto mgr = MakeFreqMgr(Freqs(2), true, MakeTempDir());
  ASSERT_TRUE(mgr->StartSolve());
  mgr->NotifyOnCompletion(instance, SolutionVariationKey(), kRunDone, 424242, nullptr);
  AssertRecorder capture;
  mgr->NotifySimulationDoneComplete(777);
  EXPECT_EQ(capture.Count(), 1u);
  EXPECT_EQ(mgr->GetJobTaskName(777), L"");
  EXPECT_EQ(mgr->GetJobTaskID(777), id::invalidID);
  EXPECT_EQ(mgr->GetJobDuration(777), 0);
  EXPECT_EQ(mgr->GetJobEngineRun(777), nullptr);
  EXPECT_EQ(mgr->GetNumBusyJobs(), 2);
  EXPECT_TRUE(primary->releases.empty());
}

TEST_F(DistribMgr, UserAbortEndsRunningJobsAndReportsOnce) {
  auto mgr = MakeFreqMgr(Freqs(6), true, MakeTempDir());
  ASSERT_TRUE(mgr->StartSolve());
  mgr->NotifyOnAbortRequest();
  EXPECT_TRUE(mgr->IsAborting());
  EXPECT_EQ(mgr->GetNumQueuedTasks(), 0);
  EXPECT_EQ(mgr->GetNumBusyJobs(), 0);
  EXPECT_EQ(primary->aborted, 1);
  EXPECT_EQ(primary->releases, std::vector<bool>{false});
  EXPECT_EQ(Texts(152), std::vector<AString>{L"Distributed solve run aborted by user or failed due to unsuccessful solve."});
  EXPECT_TRUE(distrib->GetTrackedRuns().empty() || distrib->GetTrackedRuns().size() <= 4u);
}

// The user's abort through the engine manager (every run, or one job's
// run) aborts the sweep and says so once: not as machines lost one by one.
TEST_F(DistribMgr, AUsersAbortOfTheRunsIsAnAbortOnce) {
  for (const bool everyRun : {true, false}) {
    SCOPED_TRACE(everyRun);
    SetMachines(3);
    primary->releases.clear();
    primary->aborted = 0;
    const size_t before = Texts(152).size();
    auto mgr = MakeFreqMgr(Freqs(9), true, MakeTempDir());
    ASSERT_TRUE(mgr->StartSolve());
    const std::vector<long> ids = JobIDs(*mgr);
    RunOf(*mgr, ids[0])->Finish(0);
    RunOf(*mgr, ids[1])->Finish(0);
    if (everyRun) {
      distrib->AbortSimulations();
    } else {
      ASSERT_TRUE(distrib->AbortSimulations(RunOf(*mgr, ids[2])->GetRunID()));
    }
    EXPECT_TRUE(mgr->IsAborting());
    EXPECT_EQ(mgr->GetNumBusyJobs(), 0);
    EXPECT_EQ(primary->aborted, 1);
    EXPECT_EQ(primary->releases, std::vector<bool>{false});
    const std::vector<AString> texts = Texts(152);
    EXPECT_EQ(std::vector<AString>(texts.begin() + static_cast<long>(before), texts.end()),
              std::vector<AString>{L"Distributed solve run aborted by user or failed due to unsuccessful solve."});
    EXPECT_TRUE(Posted(30000, 137).empty());
    EXPECT_TRUE(Posted(30000, 155).empty());
  }
}

// A clean stop lets the four points on hand finish. With points still
// queued the sweep ends as stopped (no success, one warning naming them, a
// long list by its first 20 and a count of the rest); with none queued every
// point was solved and it is a success.
TEST_F(DistribMgr, CleanStopEmptiesTheQueueAndLetsRunningTasksFinish) {
  struct Case {
    int freqs;
    std::vector<AString> unsolved;
    bool success;
    AString text;  // the warning
  };
  // 30 points: Freq_4 to Freq_29 not solved, the first 20 of them named.
  std::vector<AString> long_unsolved;
  AString long_text = L"The distributed solve was stopped before all its tasks were solved; 26 tasks were not solved: ";
  for (int k = 4; k < 30; ++k) {
    long_unsolved.push_back(AString::Formatted(L"Freq_%d", static_cast<long>(k)));
    if (k < 24)
      long_text += AString::Formatted(L"%sFreq_%d (%d GHz)", AString(k > 4 ? L", " : L""), static_cast<long>(k),
                                      static_cast<long>(k + 1));
  }
  long_text += L" and 6 more.";
  const Case cases[] = {{6,
                         {L"Freq_4", L"Freq_5"},
                         false,
                         L"The distributed solve was stopped before all its tasks were solved; 2 tasks were not "
                         L"solved: Freq_4 (5 GHz), Freq_5 (6 GHz)."},
                        {4, {}, true, AString()},
                        {30, long_unsolved, false, long_text}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freqs);
    primary->releases.clear();
    primary->completions.clear();
    primary->cleanStopped = 0;
    const size_t before = Texts(152).size();
    auto mgr = MakeFreqMgr(Freqs(c.freqs), true, MakeTempDir());
    ASSERT_TRUE(mgr->StartSolve());
    mgr->NotifyOnCleanStopRequest();
    EXPECT_EQ(primary->cleanStopped, 1);
    EXPECT_EQ(mgr->GetNumQueuedTasks(), 0);
    EXPECT_EQ(mgr->GetTasksLeft(), 4);
    for (long id : JobIDs(*mgr)) RunOf(*mgr, id)->Finish(0);
    EXPECT_EQ(mgr->GetTasksLeft(), 0);
    EXPECT_EQ(primary->releases, std::vector<bool>{c.success});
    if (!c.success) {
      EXPECT_EQ(std::count(primary->completions.begin(), primary->completions.end(), true), 0);
    }
    EXPECT_EQ(mgr->GetUnsolvedTasknames(), c.unsolved);
    const std::vector<AString> texts = Texts(152);
    if (c.success) {
      EXPECT_EQ(texts.size(), before);
    } else {
      ASSERT_EQ(texts.size(), before + 1);
      EXPECT_EQ(texts.back(), c.text);
    }
  }
}

}  // namespace
