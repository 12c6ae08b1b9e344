// Pausing, resuming and stopping runs cleanly, the results a run reports,
// the run folder of the user and failed starts, with the real engine.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>

#include "host/linkbridge/DataLinkCBPipe.h"
#include "host/plinth/FileNames.h"
#include "host/testing/ProcessState.h"
#include "kessel/design/EMDesignComBase.h"
#include "kessel/solution/testing/RunTestSupport.h"

namespace runtest {
namespace {

using RunControl = RunFixture;

using hosttest::ProcessState;

bool WindowHas(QuorraApp& app, const std::string& part) {
  for (const auto& e : app.GetMessageManager()->GetMessageWindow())
    if (e.text.Find(AString::FromUtf8(part)) >= 0) return true;
  return false;
}

std::vector<std::string> ResultFiles(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); ++it)
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Pumps until `done` holds (at most `ms` of the real clock).
template <class Pred>
bool PumpUntil(Pred done, int ms = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    CMessagePump::Get().PumpMessage(20);
  }
  return true;
}

// Solves `setups` while a timer stops the first tracked run, through
// `stop`, once two of its points are in; answers the run's id (invalid when
// the stop never came) and leaves the solve's answer in `answer`.
template <class Stop>
long SolveStoppedAfterTwoPoints(RunDesign* design, RunInstance* instance, TestManager* manager,
                                const std::vector<AString>& setups, Stop stop, AString& text,
                                QuorraCommandError& answer) {
  CMessagePump& pump = CMessagePump::Get();
  long runID = id::invalidID;
  unsigned timer = 0;
  timer = pump.SetTimer(20, [&] {
    std::vector<EngineRun*> runs = manager->GetTrackedRuns();
    if (runs.empty() || runs[0]->GetReportedResults().size() < 2) return;
    pump.KillTimer(timer);
    runID = runs[0]->GetRunID();
    stop(runID);
  });
  answer = design->Solve(instance, setups, text);
  pump.KillTimer(timer);
  return runID;
}

TEST_F(RunControl, PauseHoldsTheEngineAndResumeLetsItFinish) {
  SetEngineExtraArguments({"--delay-ms", "60"});
  const long runID = Start({L"Setup1"});
  EngineRun* run = manager->FindEngineRun(runID);
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->HasPauseResume());
  const pid_t pid = run->GetEngineProcess()->GetPid();
  ASSERT_TRUE(PumpUntil([&] { return !run->GetProgressDisplay().GetProgressHistory().empty(); }));

  EXPECT_TRUE(manager->SuspendSimulations(runID));
  EXPECT_TRUE(run->IsPaused());
  ASSERT_TRUE(PumpUntil([&] { return ProcessState(pid) == 'T'; }, 5000));
  // Whatever was under way has arrived; after that nothing comes while it is held.
  PumpUntil([] { return false; }, 150);
  const size_t seen = run->GetProgressDisplay().GetProgressHistory().size();
  PumpUntil([] { return false; }, 400);  // several points' worth of time
  EXPECT_EQ(run->GetProgressDisplay().GetProgressHistory().size(), seen);
  EXPECT_LT(seen, 5u);
  EXPECT_EQ(manager->GetSimulationRunStatus(runID), kRunRunning);

  EXPECT_TRUE(manager->ResumeSimulations());
  EXPECT_FALSE(run->IsPaused());
  EXPECT_EQ(WaitForEnd(runID), kRunDone);
  EXPECT_EQ(ResultFiles(ResultsDir() / "Setup1" / "Sweep").size(), 5u);
  EXPECT_EQ(Posted(5, 10134).size(), 1u);
  // Nothing left to pause or resume.
  EXPECT_FALSE(manager->SuspendSimulations());
  EXPECT_FALSE(manager->ResumeSimulations(runID));
}

TEST_F(RunControl, CleanStopEndsAfterThePointOnHandAndKeepsItsResult) {
  SetEngineExtraArguments({"--delay-ms", "150"});
  const long runID = Start({L"Setup1"});
  EngineRun* run = manager->FindEngineRun(runID);
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->HasCleanStop());
  const pid_t pid = run->GetEngineProcess()->GetPid();
  ASSERT_TRUE(PumpUntil([&] { return !run->GetProgressDisplay().GetProgressHistory().empty(); }));
  // Asked while paused: the engine is continued so that it hears it.
  EXPECT_TRUE(manager->SuspendSimulations(runID));
  EXPECT_TRUE(manager->CleanStopSimulations(instance, 1));
  EXPECT_EQ(WaitForEnd(runID), kRunStoppedByUser);
  EXPECT_EQ(manager->GetSimulationErrorCode(runID), 0);
  EXPECT_TRUE(WindowHas(app, "Stopped cleanly"));
  EXPECT_EQ(Posted(5, 10133).size(), 1u);
  errno = 0;
  EXPECT_EQ(kill(pid, 0), -1);

  // The points solved are there whole, the rest never started, and the
  // sweep says it is incomplete.
  const std::vector<std::string> files = ResultFiles(ResultsDir() / "Setup1" / "Sweep");
  ASSERT_GE(files.size(), 2u);
  EXPECT_LT(files.size(), 6u);
  EXPECT_EQ(files.back(), "freq_" + std::to_string(files.size() - 2) + ".result");
  EXPECT_EQ(files.front(), "INCOMPLETE");
  std::ifstream first(ResultsDir() / "Setup1" / "Sweep" / "freq_0.result");
  std::string line;
  std::getline(first, line);
  EXPECT_EQ(line.rfind("Freq 1000000000 Hz S11 ", 0), 0u) << line;
}

// The user's stop reaches the manager while the run is still being prepared
// (from a message pumped meanwhile): the run ends there, as the user asked
// and with its reason, no engine starts, nothing of it stays, and the run
// object outlives its own start.
TEST_F(RunControl, AStopWhileTheRunIsPreparedEndsItThereAndStartsNoEngine) {
  struct Case {
    const char* what;
    std::function<void(long)> stop;
    const char* reason;
  };
  const Case cases[] = {
      {"abort", [&](long id) { EXPECT_TRUE(manager->AbortSimulations(id)); }, "Simulation terminated by user."},
      {"script abort", [&](long id) { EMDesignComBase::StopSimLink(instance, id, 1); }, "Simulation terminated by user."},
      {"stop", [&](long id) { EXPECT_TRUE(manager->StopSimulation(id)); }, "Simulation terminated by user."},
      {"clean stop", [&](long id) { EXPECT_TRUE(manager->CleanStopSimulation(id)); },
       "Simulation stopped cleanly by the user before all its points were solved; 8 points were not solved: "
       "Setup1 (all its 5 points); Setup2 (all its 3 points)."},
      {"script clean stop", [&](long id) { EMDesignComBase::StopSimLink(instance, id, 0); },
       "Simulation stopped cleanly by the user before all its points were solved; 8 points were not solved: "
       "Setup1 (all its 5 points); Setup2 (all its 3 points)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.GetMessageManager()->ClearMessageWindow();
    long stopped = id::invalidID;
    design->engineStarts = 0;
    design->whilePreparing = [&](EngineRun& run) {
      auto* testRun = dynamic_cast<TestRun*>(&run);
      ASSERT_NE(testRun, nullptr);
      const std::weak_ptr<int> alive = testRun->lifetime;
      stopped = run.GetRunID();
      c.stop(stopped);
      // Its start is still under way: the object must not be gone.
      ASSERT_FALSE(alive.expired()) << "the run was deleted while it was being started";
      EXPECT_TRUE(run.IsFinished());
    };
    AString text;
    EXPECT_EQ(design->Solve(instance, {L"Setup1", L"Setup2"}, text), kCmdSimulationFailed);
    design->whilePreparing = nullptr;
    EXPECT_EQ(design->engineStarts, 0) << "an engine was started for the stopped run";
    EXPECT_EQ(text, AString::FromUtf8(c.reason));
    ASSERT_NE(stopped, id::invalidID);
    EXPECT_EQ(manager->GetSimulationRunStatus(stopped), kRunStoppedByUser);
    EXPECT_EQ(manager->GetSimulationErrorText(stopped), text);
    EXPECT_TRUE(manager->GetTrackedRuns().empty());
    EXPECT_EQ(Posted(5, 10133).size(), 1u);
    EXPECT_EQ(Posted(5, 10131).size(), 0u) << "no failure to start";
    // No engine wrote anything, and the run's input went with the run.
    EXPECT_FALSE(fs::exists(ResultsDir()));
    EXPECT_EQ(CountEntries(root / "tmp"), 0u);
  }
  // The design still solves, with its engine.
  design->engineStarts = 0;
  AString text;
  EXPECT_EQ(design->Solve(instance, {L"Setup2"}, text), kCmdSuccess) << text.ToUtf8();
  EXPECT_EQ(design->engineStarts, 1);
}

// A local run stopped cleanly is no abort and no success: its text and a
// warning in the message window name what it did not solve (a setup of
// which nothing was solved by its name), the points it solved are whole and
// named nowhere. The result files an earlier run left of a setup this run
// never reached are none of its results: their points are named as not
// solved. An abort keeps its own text.
TEST_F(RunControl, ACleanStopIsNoAbortAndNamesWhatWasNotSolved) {
  struct Case {
    const char* what;
    std::vector<AString> setups;
    bool clean;
    bool earlierResults = false;  // Setup2 solved by an earlier run first
  };
  const Case cases[] = {
      {"clean stop of one setup", {L"Setup1"}, true},
      {"clean stop of two setups", {L"Setup1", L"Setup2"}, true},
      {"clean stop of two setups, the second's results of an earlier run there", {L"Setup1", L"Setup2"}, true, true},
      {"abort", {L"Setup1", L"Setup2"}, false},
  };
  const std::vector<std::string> earlierFiles{"freq_0.result", "freq_1.result", "freq_2.result"};
  const char* const freqs[] = {"1e+09", "3e+09", "5e+09", "7e+09", "9e+09"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.GetMessageManager()->ClearMessageWindow();
    fs::remove_all(ResultsDir());
    SetEngineExtraArguments({"--delay-ms", "150"});
    if (c.earlierResults) {
      AString earlier;
      ASSERT_EQ(design->Solve(instance, {L"Setup2"}, earlier), kCmdSuccess) << earlier.ToUtf8();
      ASSERT_EQ(ResultFiles(ResultsDir() / "Setup2" / "Sweep"), earlierFiles);
      app.GetMessageManager()->ClearMessageWindow();
    }
    // Once two points of Setup1 are solved (40 %), from the script's wait.
    AString text;
    QuorraCommandError answer = kCmdSuccess;
    const long runID = SolveStoppedAfterTwoPoints(
        design, instance, manager, c.setups,
        [&](long id) { EMDesignComBase::StopSimLink(instance, id, c.clean ? 0 : 1); }, text, answer);
    EXPECT_EQ(answer, kCmdSimulationFailed);
    ASSERT_NE(runID, id::invalidID);
    EXPECT_EQ(manager->GetSimulationRunStatus(runID), kRunStoppedByUser);
    EXPECT_EQ(manager->GetSimulationErrorText(runID), text);
    EXPECT_EQ(Posted(5, 10133).size(), 1u);
    const auto warnings = Posted(30000, 152);
    if (!c.clean) {
      EXPECT_EQ(text, AString(L"Simulation terminated by user."));
      EXPECT_TRUE(warnings.empty());
      continue;
    }
    // What the folder holds is what was solved; the rest is named, in order.
    const std::vector<std::string> files = ResultFiles(ResultsDir() / "Setup1" / "Sweep");
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files.front(), "INCOMPLETE");
    const size_t solved = files.size() - 1;
    ASSERT_GE(solved, 2u);
    ASSERT_LT(solved, 5u);
    std::string expected = "Setup1 : Sweep at ";
    for (size_t i = solved; i < 5; ++i) expected += std::string(i > solved ? ", " : "") + freqs[i] + " Hz";
    size_t left = 5 - solved;
    if (c.setups.size() == 2) {
      expected += "; Setup2 (all its 3 points)";
      left += 3;
      // Never reached by this run: what is there is the earlier run's.
      if (c.earlierResults)
        EXPECT_EQ(ResultFiles(ResultsDir() / "Setup2" / "Sweep"), earlierFiles);
      else
        EXPECT_FALSE(fs::exists(ResultsDir() / "Setup2"));
    }
    EXPECT_EQ(text.ToUtf8(), "Simulation stopped cleanly by the user before all its points were solved; " +
                                 std::to_string(left) + " points were not solved: " + expected + ".");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message.GetSeverity(), QuorraMessage::k_Warning);
    EXPECT_EQ(warnings[0].message.GetArg(0), text);
  }
}

// A clean stop that leaves a long list names its first 20 points (a setup
// of which nothing was solved names all its points at once) and counts the
// points it does not name: none when the list names them all.
TEST_F(RunControl, ACleanStopNamesTwentyPointsAndCountsTheRest) {
  design->AddSetup(L"Long", 3, 33);  // 1 GHz to 9 GHz in steps of 0.25 GHz
  design->AddSetup(L"Whole", 4, 25);
  struct Case {
    const char* what;
    std::vector<AString> setups;  // the first is stopped after two of its points
    std::string rest;             // what the list ends with after its first setup
  };
  const Case cases[] = {
      {"one long sweep", {L"Long"}, ""},
      {"a setup named whole", {L"Setup1", L"Whole"}, "; Whole (all its 25 points)"},
      {"a setup named whole, then one not named",
       {L"Setup1", L"Whole", L"Setup2"},
       "; Whole (all its 25 points) and 3 more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.GetMessageManager()->ClearMessageWindow();
    fs::remove_all(ResultsDir());
    SetEngineExtraArguments({"--delay-ms", "150"});
    AString text;
    QuorraCommandError answer = kCmdSuccess;
    const long runID = SolveStoppedAfterTwoPoints(
        design, instance, manager, c.setups, [&](long id) { EXPECT_TRUE(manager->CleanStopSimulation(id)); }, text,
        answer);
    EXPECT_EQ(answer, kCmdSimulationFailed);
    ASSERT_NE(runID, id::invalidID);
    EXPECT_EQ(manager->GetSimulationRunStatus(runID), kRunStoppedByUser);
    const std::string first = c.setups[0].ToUtf8();
    const std::vector<std::string> files = ResultFiles(ResultsDir() / first / "Sweep");
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files.front(), "INCOMPLETE");
    const size_t solved = files.size() - 1;
    ASSERT_GE(solved, 2u);
    // The first setup's points left, in order, at most 20 of them named.
    const size_t points = first == "Long" ? 33 : 5;
    if (first == "Long") {
      ASSERT_GT(points - solved, 20u) << "too few points left for a long list";
    }
    const double step = first == "Long" ? 0.25e9 : 2e9;
    size_t left = points - solved;
    std::string expected = first + " : Sweep at ";
    for (size_t i = solved; i < points && i < solved + 20; ++i)
      expected += std::string(i > solved ? ", " : "") + AString::FromDouble(1e9 + step * i).ToUtf8() + " Hz";
    if (left > 20) expected += " and " + std::to_string(left - 20) + " more";
    expected += c.rest;
    for (size_t k = 1; k < c.setups.size(); ++k) left += c.setups[k] == L"Whole" ? 25 : 3;
    EXPECT_EQ(text.ToUtf8(), "Simulation stopped cleanly by the user before all its points were solved; " +
                                 std::to_string(left) + " points were not solved: " + expected + ".");
  }
}

// An abort (or stop) that comes after the engine's last point, its results
// all written and its end reported but not yet handled: the run ends as the
// engine reported, a success whose folder is complete, and the abort answers
// that there was nothing left to stop.
TEST_F(RunControl, AStopAfterTheLastPointEndsTheRunAsTheEngineReported) {
  for (bool kill : {true, false}) {
    SCOPED_TRACE(kill ? "abort" : "stop");
    app.GetMessageManager()->ClearMessageWindow();
    fs::remove_all(ResultsDir());
    const long runID = Start({L"Setup2"});
    EngineRun* run = manager->FindEngineRun(runID);
    ASSERT_NE(run, nullptr);
    const pid_t pid = run->GetEngineProcess()->GetPid();
    // Nothing is pumped: the engine's records wait in its pipe. Its results
    // are whole once the mark is gone; then it tells its end and waits.
    const fs::path sweep = ResultsDir() / "Setup2" / "Sweep";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(ResultFiles(sweep).size() == 3 && !fs::exists(sweep / "INCOMPLETE") &&
             fs::exists(ResultsDir() / "Setup2" / "profile.kprof")) &&
           std::chrono::steady_clock::now() < end)
      usleep(10000);
    ASSERT_EQ(ResultFiles(sweep), (std::vector<std::string>{"freq_0.result", "freq_1.result", "freq_2.result"}));
    usleep(300000);  // the profile written, the end told
    EXPECT_EQ(ProcessState(pid), 'S');
    EXPECT_FALSE(kill ? manager->AbortSimulations(runID) : manager->StopSimulation(runID));
    EXPECT_EQ(manager->GetSimulationRunStatus(runID), kRunDone);
    EXPECT_EQ(manager->GetSimulationErrorText(runID), AString());
    EXPECT_EQ(Posted(5, 10134).size(), 1u);
    EXPECT_EQ(Posted(5, 10133).size(), 0u);
    EXPECT_TRUE(manager->GetTrackedRuns().empty());
    EXPECT_EQ(ResultFiles(sweep), (std::vector<std::string>{"freq_0.result", "freq_1.result", "freq_2.result"}));
  }
}

TEST_F(RunControl, AnEngineThatEndsWithoutTellingItsEndLeavesItsLastSweepMarked) {
  // Every point written, then the engine is gone before it says it is done
  // (as when it is killed while it writes the setup's profile): the run did
  // not finish, so the folder must not look finished either.
  fs::remove_all(ResultsDir());
  SetEngineExtraArguments({"--exit-without-done"});
  const long runID = Start({L"Setup2"});
  EXPECT_EQ(WaitForEnd(runID), kRunEngineLost);
  const fs::path sweep = ResultsDir() / "Setup2" / "Sweep";
  EXPECT_EQ(ResultFiles(sweep),
            (std::vector<std::string>{"INCOMPLETE", "freq_0.result", "freq_1.result", "freq_2.result"}));
}

TEST_F(RunControl, CleanStopOfAnEngineThatDoesNotAnswerEndsItAfterTheWait) {
  // Hanging after its first point (and deaf to SIGTERM): the request goes
  // unheard, the wait runs out, and the grace time and the kill end it.
  SetEngineExtraArguments({"--hang-after", "1", "--ignore-term"});
  manager->SetCleanStopWaitMs(300);
  manager->SetEngineGraceTimeMs(100);
  const long runID = Start({L"Setup1"});
  EngineRun* run = manager->FindEngineRun(runID);
  ASSERT_NE(run, nullptr);
  const pid_t pid = run->GetEngineProcess()->GetPid();
  ASSERT_TRUE(PumpUntil([&] { return !run->GetProgressDisplay().GetProgressHistory().empty(); }));
  EXPECT_TRUE(manager->CleanStopSimulation(runID));
  EXPECT_EQ(manager->GetSimulationRunStatus(runID), kRunRunning);
  EXPECT_EQ(WaitForEnd(runID, 10), kRunStoppedByUser);
  errno = 0;
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_FALSE(manager->CleanStopSimulation(runID));
}

TEST_F(RunControl, ManagerAnswersWhereItsRunsAreAndRunsThemToTheEnd) {
  EXPECT_FALSE(manager->IsSimulatingOnServer(AString()));
  SetEngineExtraArguments({"--delay-ms", "50"});
  const long runID = Start({L"Setup2"});
  EXPECT_TRUE(manager->IsSimulatingOnServer(AString()));
  EXPECT_TRUE(manager->IsSimulatingOnServer(L"Local Machine"));
  EXPECT_TRUE(manager->IsSimulatingOnServer(instance, AString()));
  EXPECT_FALSE(manager->IsSimulatingOnServer(L"farm-07"));
  EXPECT_FALSE(manager->HaveQueuedSimulation());
  EXPECT_EQ(WaitForEnd(runID), kRunDone);
  EXPECT_FALSE(manager->IsSimulatingOnServer(AString()));

  std::vector<SolutionVariationKey> keys;
  ASSERT_TRUE(MakeSolveKeysFor({L"Setup1", L"Setup2"}, keys));
  AString error;
  EXPECT_EQ(manager->AnalyzeBlocking(instance, keys, error), kRunDone) << error.ToUtf8();
  SetEngineExtraArguments({"--code", "22"});
  EXPECT_EQ(manager->AnalyzeBlockingAllKeys(instance, keys, error), kRunFailed);
  SetEngineProgram((root / "no-such-engine").string());
  EXPECT_EQ(manager->AnalyzeBlocking(instance, keys.front(), error), kRunFailed);
  EXPECT_GE(error.Find(L"no-such-engine"), 0) << error.ToUtf8();
}

// ---- results ------------------------------------------------------------------------

using RunResults = RunFixture;

TEST_F(RunResults, ResultsThatCannotBeWrittenFailThePointAndTheRun) {
  // A file where the design's results folder belongs: no folder can be made
  // there (whoever runs the test).
  fs::create_directories(ResultsDir().parent_path());
  std::ofstream(ResultsDir()) << "in the way";
  AString error;
  EXPECT_EQ(design->Solve(instance, {L"Setup1"}, error), kCmdSimulationFailed);
  EXPECT_GE(error.Find(L"Setup1 : Sweep failed"), 0) << error.ToUtf8();
  EXPECT_GE(error.Find(AString::FromUtf8(ResultsDir().string())), 0) << error.ToUtf8();
  EXPECT_GE(error.Find(L"Not a directory"), 0) << error.ToUtf8();
  EXPECT_FALSE(WindowHas(app, "solved at"));
  EXPECT_FALSE(WindowHas(app, "Simulation completed"));
  auto end = Posted(5, 10131);
  ASSERT_EQ(end.size(), 1u);
  // The end message says why.
  EXPECT_GE(end[0].text.Find(L"Not a directory"), 0) << end[0].text.ToUtf8();
}

TEST_F(RunResults, ReportedResultsMustBeThereAndInsideTheResultsFolder) {
  struct Case {
    std::string reported;
    std::string why;
  } cases[] = {
      {"Board/Setup2/Sweep/freq_9.result", "which is not there"},
      {"../Runs.kproj", "outside its results folder"},
      {"/etc/passwd", "outside its results folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported);
    app.GetMessageManager()->ClearMessageWindow();
    SetEngineExtraArguments({"--report-result", c.reported});
    const long runID = Start({L"Setup2"});
    EXPECT_EQ(WaitForEnd(runID), kRunFailed);
    EXPECT_GE(manager->GetSimulationErrorText(runID).Find(AString::FromUtf8(c.why)), 0)
        << manager->GetSimulationErrorText(runID).ToUtf8();
    EXPECT_EQ(Posted(5, 10134).size(), 0u);
  }
  // What the engine wrote and reported is there: success.
  SetEngineExtraArguments({});
  const long good = Start({L"Setup2"});
  EXPECT_EQ(WaitForEnd(good), kRunDone);
  EngineRun* none = manager->FindEngineRun(good);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(ResultFiles(ResultsDir() / "Setup2" / "Sweep"),
            (std::vector<std::string>{"freq_0.result", "freq_1.result", "freq_2.result"}));
}

TEST_F(RunResults, ARunKilledHalfWayLeavesItsResultsMarkedIncomplete) {
  for (bool crash : {true, false}) {
    SCOPED_TRACE(crash ? "engine crashed" : "aborted");
    fs::remove_all(ResultsDir());
    SetEngineExtraArguments(crash ? std::vector<std::string>{"--crash-after", "2"}
                                  : std::vector<std::string>{"--delay-ms", "100"});
    const long runID = Start({L"Setup1"});
    if (!crash) {
      EngineRun* run = manager->FindEngineRun(runID);
      ASSERT_NE(run, nullptr);
      ASSERT_TRUE(PumpUntil([&] { return run->GetProgressDisplay().GetProgressHistory().size() >= 2; }));
      EXPECT_TRUE(manager->AbortSimulations(runID));
    }
    EXPECT_TRUE(IsEndStatus(WaitForEnd(runID)));
    const std::vector<std::string> files = ResultFiles(ResultsDir() / "Setup1" / "Sweep");
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files.front(), "INCOMPLETE");
    EXPECT_LT(files.size(), 6u);
    // No work file of a write is left: only the mark and whole results.
    for (const std::string& f : files) EXPECT_TRUE(f == "INCOMPLETE" || f.rfind("freq_", 0) == 0) << f;
  }
  // A whole run leaves no mark.
  SetEngineExtraArguments({});
  AString error;
  EXPECT_EQ(design->Solve(instance, {L"Setup1"}, error), kCmdSuccess) << error.ToUtf8();
  EXPECT_EQ(ResultFiles(ResultsDir() / "Setup1" / "Sweep").size(), 5u);
  EXPECT_FALSE(fs::exists(ResultsDir() / "Setup1" / "Sweep" / "INCOMPLETE"));
}

// A sweep solved again with fewer points: its folder holds the new results
// only, never old ones of points the sweep no longer has (nor what a killed
// run left half written).
TEST_F(RunResults, ASweepSolvedAgainHoldsOnlyTheNewResults) {
  AString error;
  ASSERT_EQ(design->Solve(instance, {L"Setup1"}, error), kCmdSuccess) << error.ToUtf8();
  ASSERT_EQ(ResultFiles(ResultsDir() / "Setup1" / "Sweep").size(), 5u);
  // The work file of a write that a killed run left goes as well.
  std::ofstream(ResultsDir() / "Setup1" / "Sweep" / ".freq_4.result.Ab12Cd") << "Freq 9";
  design->setups[1].sweeps[0].SetLinearCount(2e9, 4e9, 3);
  ASSERT_EQ(design->Solve(instance, {L"Setup1"}, error), kCmdSuccess) << error.ToUtf8();
  EXPECT_EQ(ResultFiles(ResultsDir() / "Setup1" / "Sweep"),
            (std::vector<std::string>{"freq_0.result", "freq_1.result", "freq_2.result"}));
  std::ifstream last(ResultsDir() / "Setup1" / "Sweep" / "freq_2.result");
  std::string line;
  std::getline(last, line);
  EXPECT_EQ(line.rfind("Freq 4000000000 Hz", 0), 0u) << line;
}

// A sweep named like a file the engine writes in its setup's folder gets a
// folder of its own (its dots written "%2E"), whichever comes first: the
// setup's files stay files and the sweep's results are whole.
TEST_F(RunResults, ASweepNamedLikeASetupFileNeverHitsIt) {
  AString error;
  // The setup's files are there first (the profile, the convergence data,
  // the mesh operations' result).
  ASSERT_EQ(design->Solve(instance, {L"Setup1"}, error), kCmdSuccess) << error.ToUtf8();
  ASSERT_EQ(design->ApplyMeshOps(instance, {L"Setup1"}, error), kCmdSuccess) << error.ToUtf8();
  const fs::path setup = ResultsDir() / "Setup1";
  const struct {
    const wchar_t* sweep;
    const char* folder;
  } cases[] = {
      {L"profile.kprof", "profile%2Ekprof"},
      {L"convergence.kconv", "convergence%2Ekconv"},
      {L"meshops.result", "meshops%2Eresult"},
      {L"profile%2Ekprof", "profile%252Ekprof"},  // the escaped name is no other sweep's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    design->setups[1].sweeps[0].SetName(c.sweep);
    ASSERT_EQ(design->Solve(instance, {L"Setup1"}, error), kCmdSuccess) << error.ToUtf8();
    EXPECT_EQ(ResultFiles(setup / c.folder).size(), 5u);
    EXPECT_FALSE(fs::exists(setup / c.folder / "INCOMPLETE"));
  }
  for (const char* file : {"profile.kprof", "convergence.kconv", "meshops.result"})
    EXPECT_TRUE(fs::is_regular_file(setup / file)) << file;
  // A fresh setup folder: the sweep's folder comes first, the setup's files
  // are still written beside it.
  fs::remove_all(setup);
  design->setups[1].sweeps[0].SetName(L"profile.kprof");
  ASSERT_EQ(design->Solve(instance, {L"Setup1"}, error), kCmdSuccess) << error.ToUtf8();
  EXPECT_TRUE(fs::is_regular_file(setup / "profile.kprof"));
  EXPECT_EQ(ResultFiles(setup / "profile%2Ekprof").size(), 5u);
  EXPECT_FALSE(WindowHas(app, "was not written"));
}

// ---- the engine run by hand -------------------------------------------------------------

using EngineByHand = RunFixture;

// Runs the engine as a user would from a shell: no record pipe on
// descriptors 3 and 4, standard error caught. Its exit code and what it said.
std::pair<int, std::string> RunEngineByHand(const std::vector<std::string>& args) {
  std::vector<std::string> all{KESSEL_ENGINE_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return {-1, "no pipe"};
  const pid_t pid = fork();
  if (pid < 0) return {-1, "no fork"};
  if (pid == 0) {
    dup2(err[1], 2);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(err[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
    if (n > 0) text.append(buf, static_cast<size_t>(n));
  close(err[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), text};
}

// With no desktop to report to, the engine says on standard error what is
// wrong (its usage, or the reason with the path: one line) and exits with
// code 3. That it has no desktop it says once, and only when nothing else
// said why it stops.
TEST_F(EngineByHand, SaysWhatIsWrongOnStandardError) {
  const std::string nowhere = (root / "nowhere").string();
  fs::create_directories(root / "damaged");
  std::ofstream(root / "damaged" / "design.data") << "SimData\n{ 'unterminated\n";
  const std::string damaged = (root / "damaged" / "design.data").string();
  const std::string results = (root / "results").string();
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> said;
    size_t lines;  // of the engine's own ("kessel-engine: ...")
  } cases[] = {
      {"no arguments", {}, {"usage: kessel-engine --run-dir DIR"}, 0},
      {"an unknown argument", {"--bogus"}, {"'--bogus'", "usage: kessel-engine"}, 1},
      {"no run folder given", {"--results", results}, {"--run-dir", "usage: kessel-engine"}, 1},
      {"a missing run folder",
       {"--run-dir", nowhere, "--results", results, "--run-id", "1"},
       {"'" + nowhere + "'", std::strerror(ENOENT)},
       1},
      {"damaged solver input",
       {"--run-dir", (root / "damaged").string(), "--results", results, "--run-id", "1"},
       {"'" + damaged + "' could not be read"},
       1},
      {"nothing wrong but the missing desktop", {"--flood", "3"}, {"kessel-engine: no desktop to report to"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [code, said] = RunEngineByHand(c.args);
    EXPECT_EQ(code, 3) << said;
    for (const std::string& part : c.said) EXPECT_NE(said.find(part), std::string::npos) << part << " in: " << said;
    size_t lines = 0;
    for (size_t at = said.find("kessel-engine: "); at != std::string::npos; at = said.find("kessel-engine: ", at + 1))
      lines += at == 0 || said[at - 1] == '\n' ? 1 : 0;
    EXPECT_EQ(lines, c.lines) << said;
  }
  EXPECT_FALSE(fs::exists(results));
}

// ---- the run folder and failed starts -------------------------------------------------

using RunFolder = RunFixture;

// Sets an environment variable for the scope (unset: null).
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : m_Name(name) {
    if (const char* old = std::getenv(name)) m_Old = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_Old) setenv(m_Name, m_Old->c_str(), 1);
    else unsetenv(m_Name);
  }

private:
  const char* m_Name;
  std::optional<std::string> m_Old;
};

TEST_F(RunFolder, EveryUserHasARunFolderOfHisOwn) {
  QuorraDesktop plain;
  const std::string uid = std::to_string(geteuid());
  {
    ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/4242");
    EXPECT_EQ(plain.GetTempDirectory(), L"/run/user/4242/kessel");
  }
  {
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv tmp("TMPDIR", (root / "t").string().c_str());
    EXPECT_EQ(plain.GetTempDirectory().ToUtf8(), (root / "t").string() + "/kessel-" + uid);
    ScopedEnv none("TMPDIR", nullptr);
    EXPECT_EQ(plain.GetTempDirectory().ToUtf8(), "/tmp/kessel-" + uid);
  }

  // Made 0700 with its parents; one of ours that others may enter is narrowed.
  AString error;
  const fs::path mine = root / "a" / "b" / "kessel";
  ASSERT_TRUE(LFN_MakePrivateDirectory(AString::FromUtf8(mine.string()), error)) << error.ToUtf8();
  struct stat st{};
  ASSERT_EQ(stat(mine.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  chmod(mine.c_str(), 0755);
  ASSERT_TRUE(LFN_MakePrivateDirectory(AString::FromUtf8(mine.string() + "/"), error)) << error.ToUtf8();
  ASSERT_EQ(stat(mine.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Refused, each with the path and the reason.
  fs::create_directories(root / "other");
  fs::create_symlink(root / "other", root / "link");
  std::ofstream(root / "file") << "x";
  struct Case {
    fs::path dir;
    std::string why;
  } cases[] = {
      {root / "link", "is not a folder"},
      {root / "file", "is not a folder"},
      {root / "file" / "kessel", "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir.string());
    EXPECT_FALSE(LFN_MakePrivateDirectory(AString::FromUtf8(c.dir.string()), error));
    EXPECT_GE(error.Find(AString::FromUtf8(c.why)), 0) << error.ToUtf8();
  }
  // Another user's folder (only the superuser can make one here).
  if (geteuid() == 0) {
    fs::create_directories(root / "theirs");
    ASSERT_EQ(chown((root / "theirs").c_str(), 4242, 4242), 0);
    chmod((root / "theirs").c_str(), 0755);
    EXPECT_FALSE(LFN_MakePrivateDirectory(AString::FromUtf8((root / "theirs").string()), error));
    EXPECT_GE(error.Find(L"belongs to user 4242"), 0) << error.ToUtf8();
    ASSERT_EQ(stat((root / "theirs").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);  // not ours to change

    // A solve whose run folder is another user's says where and why, not a template.
    desktop.SetTempDirectory(AString::FromUtf8((root / "theirs").string()));
    EXPECT_EQ(design->Solve(instance, {L"Setup1"}, error), kCmdSimulationFailed);
    EXPECT_GE(error.Find(L"belongs to user 4242"), 0) << error.ToUtf8();
    auto posted = Posted(30000, 150);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message.GetArg(0).ToUtf8(), (root / "theirs").string() + "/");
    EXPECT_GE(posted[0].text.Find(L"belongs to user 4242"), 0) << posted[0].text.ToUtf8();
    EXPECT_LT(posted[0].text.Find(L"XXXXXX"), 0);
    EXPECT_TRUE(fs::is_empty(root / "theirs"));
  }
}

TEST_F(RunFolder, AFailedStartLeavesNothingAndSaysWhy) {
  // The instance refuses to fill the solver input: no run folder stays.
  design->refuseFill = true;
  AString error;
  EXPECT_EQ(design->Solve(instance, {L"Setup1"}, error), kCmdSimulationFailed);
  EXPECT_EQ(CountEntries(root / "tmp"), 0u);
  design->refuseFill = false;
  app.GetMessageManager()->ClearMessageWindow();

  // The referenced files cannot be appended to "ref.data" (the file size
  // limit stops the write): refused, with the file and the reason, the
  // engine never starts and the run folder is gone.
  design->refFileBytes = 256 * 1024;
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int created = manager->created;
  const RunStatusType status = [&] {
    std::vector<SolutionVariationKey> keys;
    EXPECT_TRUE(MakeSolveKeysFor({L"Setup1"}, keys));
    long runID = id::invalidID;
    EXPECT_TRUE(manager->Simulate(instance, keys, false, false, runID, false, 0, AString(), -1, -1));
    return manager->GetSimulationRunStatus(runID);
  }();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(manager->created, created + 1);
  EXPECT_EQ(status, kRunFailed);
  auto posted = Posted(30000, 108);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_GE(posted[0].message.GetArg(0).Find(L"ref.data"), 0);
  EXPECT_GE(posted[0].text.Find(L"File too large"), 0) << posted[0].text.ToUtf8();
  auto end = Posted(5, 10131);
  ASSERT_EQ(end.size(), 1u);
  EXPECT_GE(end[0].text.Find(L"File too large"), 0) << end[0].text.ToUtf8();
  EXPECT_EQ(CountEntries(root / "tmp"), 0u);
  EXPECT_FALSE(fs::exists(ResultsDir()));  // no engine wrote anything

  // Without the limit the same design solves, its file carried along.
  EXPECT_EQ(design->Solve(instance, {L"Setup1"}, error), kCmdSuccess) << error.ToUtf8();
}

TEST_F(RunFolder, TheEndMessageOfARunThatCouldNotStartSaysWhy) {
  SetEngineProgram((root / "no-such-engine").string());
  AString error;
  EXPECT_EQ(design->Solve(instance, {L"Setup1"}, error), kCmdSimulationFailed);
  auto end = Posted(5, 10131);
  ASSERT_EQ(end.size(), 1u);
  EXPECT_GE(end[0].text.Find(L"Simulation terminated abnormally on Local Machine."), 0) << end[0].text.ToUtf8();
  EXPECT_GE(end[0].text.Find(L"cannot start the engine program"), 0) << end[0].text.ToUtf8();
  EXPECT_GE(end[0].text.Find(L"No such file or directory"), 0) << end[0].text.ToUtf8();
}

// ---- the protocol's guards --------------------------------------------------------------

// A pipe whose request never returns to its target: the run holds the end back.
class HeldPipe : public DataLinkCBPipe {
public:
  const DataLinkRequest* GetLinkRequest() const override { return &request; }
  void SimLinkDone(int, const AString&) override {}
  void SimLinkRequestFailed(const AString&) override { ++failed; }
  void SetProgress(double) override {}
  void SetMinorMessage(const AString&) override {}
  bool ValidateCaller(const AString&) override { return true; }
  AString GetErrorMsgForSimLinkRequest() const override { return AString(); }
  DataLinkRequest request;
  int failed = 0;
};

// The pipe outlives every run of the test, also one that never ended.
class RunProtocol : public RunFixture {
protected:
  HeldPipe pipe;
};

// The desktop holds the engine's end back (answer 1); this engine leaves
// instead of asking again. Its end was never taken, so the run ends as an
// engine that was lost, and it does end.
TEST_F(RunProtocol, AnEngineThatLeavesAfterAHeldEndIsLost) {
  SetEngineExtraArguments({"--leave-when-held"});
  const long runID = Start({L"Setup2"});
  auto* run = dynamic_cast<EMEngineRun*>(manager->FindEngineRun(runID));
  ASSERT_NE(run, nullptr);
  run->AddSimLinkCB(&pipe);
  EXPECT_EQ(WaitForEnd(runID, 10), kRunEngineLost);
  EXPECT_GE(manager->GetSimulationErrorText(runID).Find(L"without reporting the end"), 0);
  manager->DeleteRetiredRuns();
  EXPECT_EQ(pipe.failed, 1);
}

// A line feed inside a task argument would make a line of its own (a
// forged "setup=99"): the argument never reaches the engine.
TEST_F(RunProtocol, ALineFeedInATaskArgumentForgesNoLine) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  auto* run = static_cast<TestRun*>(manager->CreateEngineRun());
  run->SetJobID(1);
  run->SetTaskID(1);
  run->AdoptEngine(CEngineProcess::Adopt(sv[0], getpid()));
  const std::vector<SolutionVariationKey> keys{SolutionVariationKey(1, L"w='1mm'\nsetup=99", -1, -1)};
  ASSERT_TRUE(manager->Simulate(run, instance, keys, false, false, false, false, 0, AString(), -1, -1));
  const long runID = run->GetRunID();

  engine::RecordReader reader;
  engine::Record task;
  std::string error;
  bool got = false;
  for (int i = 0; i < 100 && !got; ++i) {
    pollfd p{sv[1], POLLIN, 0};
    if (poll(&p, 1, 50) > 0) {
      char buf[4096];
      const ssize_t n = read(sv[1], buf, sizeof buf);
      if (n > 0) reader.Feed(buf, static_cast<size_t>(n));
    }
    got = reader.Next(task, error) == engine::RecordReader::k_Record;
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(task.kind, engine::k_Task);
  std::vector<std::string> lines;
  for (size_t pos = 0, end; pos < task.payload.size(); pos = end + 1) {
    end = task.payload.find('\n', pos);
    if (end == std::string::npos) end = task.payload.size();
    lines.push_back(task.payload.substr(pos, end - pos));
  }
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "setup=1"), 1) << task.payload;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "setup=99"), 0) << task.payload;
  for (const std::string& l : lines) EXPECT_EQ(l.rfind("variation=", 0), std::string::npos) << l;
  EXPECT_TRUE(manager->AbortSimulations(runID));
  close(sv[1]);
}

}  // namespace
}  // namespace runtest
