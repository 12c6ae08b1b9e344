// Script solves through EMDesignComBase against the real engine process.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "kessel/design/EMDesignComBase.h"
#include "kessel/solution/testing/RunTestSupport.h"

namespace runtest {
namespace {

using ScriptSolve = RunFixture;

Variant Names(std::initializer_list<const wchar_t*> names) {
  Variant::ArrayType a;
  for (const wchar_t* n : names) a.emplace_back(n);
  return Variant::MakeArray(std::move(a));
}

double ThreadCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool ProcessGone(pid_t pid) {
  errno = 0;
  return kill(pid, 0) == -1 && errno == ESRCH;
}

TEST_F(ScriptSolve, TwoSetupsSolveAndTheEngineFailureIsReportedWithItsText) {
  long status = 7;
  EXPECT_EQ(EMDesignComBase::Solve(instance, Names({L"Setup1", L"Setup2"}), &status), kCmdSuccess)
      << desktop.GetLastScriptErrorText().ToUtf8();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::exists(ResultsDir() / "Setup1"));
  EXPECT_TRUE(fs::exists(ResultsDir() / "Setup2"));

  // The engine's run profile, summed: the mesh task and one pass per point.
  const fs::path csv = root / "profile.csv";
  ASSERT_EQ(EMDesignComBase::ExportProfileFields(instance, L"Nominal:Setup1", AString::FromUtf8(csv.string()), 1, 1,
                                                 AString()),
            kCmdSuccess)
      << desktop.GetLastScriptErrorText().ToUtf8();
  std::ifstream in(csv);
  std::string header, row;
  std::getline(in, header);
  std::getline(in, row);
  EXPECT_EQ(header, "Real Time (s),CPU Time (s),Peak Memory (KB),Number of Passes,Mesh Size");
  EXPECT_EQ(row, "1,1,45056,5,12345");

  // The engine ends with an error code: 539 and the run's own text.
  SetEngineExtraArguments({"--code", "5"});
  EXPECT_EQ(EMDesignComBase::Solve(instance, Names({L"Setup2"}), &status), kCmdSimulationFailed);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(desktop.GetLastScriptErrorCode(), kCmdSimulationFailed);
  EXPECT_FALSE(desktop.GetLastScriptErrorText().empty());

  // Mesh operations go the same way.
  SetEngineExtraArguments({});
  EXPECT_EQ(EMDesignComBase::ApplyMeshOps(instance, Names({L"Setup1"}), &status), kCmdSuccess);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::exists(ResultsDir() / "Setup1" / "meshops.result"));
  EXPECT_TRUE(manager->GetTrackedRuns().empty());
}

// Stops the run from inside the wait, once a point is solved and its note
// ("Setup1 : Sweep solved at 1e+09 Hz.") has been handled: a timer's tick
// (handled by the pump the script call waits on) aborts it, or kills its
// engine. The error text says why the run ended, not what the engine last
// said.
TEST_F(ScriptSolve, AbortAndKillDuringTheWaitGive539WithTheReasonAndLeaveNoProcess) {
  struct Case {
    const char* what;
    bool abort;
    bool meshOps;
    const char* reason;
  };
  const Case cases[] = {
      {"StopSimLink abort during Solve", true, false, "Simulation terminated by user."},
      {"StopSimLink abort during ApplyMeshOps", true, true, "Simulation terminated by user."},
      {"engine killed during Solve", false, false, "signal 9"},
      {"engine killed during ApplyMeshOps", false, true, "signal 9"},
  };
  auto noteHandled = [&] {
    for (const auto& e : app.GetMessageManager()->GetMessageWindow())
      if (e.text.Find(L"solved at") >= 0 || e.text.Find(L"Mesh operations applied") >= 0) return true;
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.GetMessageManager()->ClearMessageWindow();
    SetEngineExtraArguments({"--delay-ms", "300"});
    pid_t pid = 0;
    long runID = id::invalidID;
    CMessagePump& pump = CMessagePump::Get();
    unsigned timer = 0;
    timer = pump.SetTimer(20, [&] {
      std::vector<EngineRun*> runs = manager->GetTrackedRuns();
      if (runs.empty() || !runs[0]->GetEngineProcess() || !noteHandled()) return;
      pid = runs[0]->GetEngineProcess()->GetPid();
      runID = runs[0]->GetRunID();
      pump.KillTimer(timer);
      if (c.abort)
        EMDesignComBase::StopSimLink(instance, runID, 1);
      else
        kill(pid, SIGKILL);
    });
    long status = 0;
    const QuorraCommandError code = c.meshOps
                                        ? EMDesignComBase::ApplyMeshOps(instance, Names({L"Setup1", L"Setup2"}), &status)
                                        : EMDesignComBase::Solve(instance, Names({L"Setup1"}), &status);
    pump.KillTimer(timer);
    EXPECT_EQ(code, kCmdSimulationFailed);
    EXPECT_EQ(status, -1);
    ASSERT_NE(pid, 0);
    EXPECT_TRUE(ProcessGone(pid));
    const AString runText = manager->GetSimulationErrorText(runID);
    EXPECT_NE(runText.ToUtf8().find(c.reason), std::string::npos) << runText.ToUtf8();
    EXPECT_EQ(desktop.GetLastScriptErrorText(), runText);
    EXPECT_EQ(manager->GetSimulationRunStatus(runID), c.abort ? kRunStoppedByUser : kRunEngineLost);
  }
}

// A project is saved once it has a folder: one whose results folder is
// missing (its file copied alone to another folder, or the folder deleted)
// is solved, and the solve makes the folder. A folder that cannot be made
// (a file in its place) stops the solve, naming the folder and the reason.
TEST_F(ScriptSolve, ASavedProjectWithoutItsResultsFolderIsSolved) {
  AString text;
  fs::remove_all(root / "project" / "Runs.kresults");
  EXPECT_EQ(design->Solve(instance, {L"Setup2"}, text), kCmdSuccess) << text.ToUtf8();
  EXPECT_TRUE(fs::is_regular_file(ResultsDir() / "Setup2" / "Sweep" / "freq_2.result"));

  const fs::path moved = root / "moved";
  fs::create_directories(moved);
  fs::copy_file(root / "project" / "Runs.kproj", moved / "Runs.kproj");
  project->SetDirectory(AString::FromUtf8(moved.string()));
  EXPECT_EQ(design->Solve(instance, {L"Setup2"}, text), kCmdSuccess) << text.ToUtf8();
  EXPECT_TRUE(fs::is_regular_file(moved / "Runs.kresults" / "Board" / "Setup2" / "Sweep" / "freq_2.result"));
  EXPECT_EQ(design->ApplyMeshOps(instance, {L"Setup2"}, text), kCmdSuccess) << text.ToUtf8();

  const fs::path blocked = root / "blocked";
  fs::create_directories(blocked);
  std::ofstream(blocked / "Runs.kresults") << "not a folder";
  project->SetDirectory(AString::FromUtf8(blocked.string()));
  const int made = manager->created;
  for (bool meshOps : {false, true}) {
    SCOPED_TRACE(meshOps ? "ApplyMeshOps" : "Solve");
    text.clear();
    app.GetMessageManager()->ClearMessageWindow();
    // The library says it in its answer and in the message window, not on
    // the host program's standard error.
    ::testing::internal::CaptureStderr();
    const QuorraCommandError code = meshOps ? design->ApplyMeshOps(instance, {L"Setup2"}, text)
                                            : design->Solve(instance, {L"Setup2"}, text);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(code, kCmdSimulationNotStarted);
    const std::string start = "The results folder '" + (blocked / "Runs.kresults").string() + "' cannot be made: ";
    EXPECT_EQ(text.ToUtf8().rfind(start, 0), 0u) << text.ToUtf8();
    EXPECT_GT(text.size(), 60u) << "no reason: " << text.ToUtf8();
    const auto posted = Posted(30000, 150);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message.GetSeverity(), QuorraMessage::k_Error);
    EXPECT_EQ(posted[0].message.GetArg(0).ToUtf8(), (blocked / "Runs.kresults").string());
    // The reason, as the answer gives it.
    const std::string why = text.ToUtf8().substr(std::min(start.size(), text.ToUtf8().size()));
    ASSERT_GT(why.size(), 1u);
    EXPECT_NE(posted[0].text.ToUtf8().find(why.substr(0, why.size() - 1)), std::string::npos)
        << posted[0].text.ToUtf8();
  }
  EXPECT_EQ(manager->created, made);
  EXPECT_TRUE(fs::is_regular_file(blocked / "Runs.kresults"));
  project->SetDirectory(AString::FromUtf8((root / "project").string()));
}

// A project file copied alone to another folder and opened there is a saved
// project: it is solved, into a results folder made beside it.
TEST_F(ScriptSolve, AProjectOpenedFromAFileCopiedAloneIsSolved) {
  desktop.AddFactory(&factory);
  AString text;
  {
    QuorraProject first(L"Moved", AString(), &desktop);
    ASSERT_NE(first.GetDesignManager().InsertDesign(L"Test 3D"), nullptr);
    fs::create_directories(root / "first");
    ASSERT_TRUE(first.Save(AString::FromUtf8((root / "first" / "Moved.kproj").string()), &text)) << text.ToUtf8();
  }
  const fs::path moved = root / "moved";
  fs::create_directories(moved);
  fs::copy_file(root / "first" / "Moved.kproj", moved / "Moved.kproj");
  QuorraProject opened(L"", AString(), &desktop);
  ASSERT_EQ(opened.Open(AString::FromUtf8((moved / "Moved.kproj").string()), &text), io::k_Read) << text.ToUtf8();
  auto* board = dynamic_cast<RunDesign*>(opened.GetDesignMgr()->FindDesign(L"Design"));
  ASSERT_NE(board, nullptr);
  board->AddSetup(L"Setup2", 2, 3);  // the test product's setups are not stored
  board->manager->SetEngineGraceTimeMs(500);
  std::vector<DesignInstanceBase*> instances;
  board->GetDesignInstances(instances);
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_FALSE(fs::exists(moved / "Moved.kresults"));
  EXPECT_EQ(board->Solve(instances[0], {L"Setup2"}, text), kCmdSuccess) << text.ToUtf8();
  EXPECT_TRUE(fs::is_regular_file(moved / "Moved.kresults" / "Design" / "Setup2" / "Sweep" / "freq_2.result"));
  desktop.RemoveFactory(&factory);
}

// A user's case: orig.kproj, whose project is "MyProj", solved (5
// points), saved under copy.kproj and solved with 2 points. The copy is named
// after its file and solves into copy.kresults, which the save filled with
// orig's results; orig's five stay in MyProj.kresults, and orig still
// solves there.
TEST_F(ScriptSolve, ASaveUnderANewFileNameSolvesIntoResultsOfItsOwn) {
  desktop.AddFactory(&factory);
  const fs::path dir = root / "two";
  WriteRunProject(desktop, dir / "orig.kproj", "MyProj");
  const fs::path origSweep = dir / "MyProj.kresults" / "Design" / "Setup1" / "Sweep";
  const fs::path copySweep = dir / "copy.kresults" / "Design" / "Setup1" / "Sweep";
  AString text;
  {
    OpenedProject p = OpenRunProject(desktop, dir / "orig.kproj", 5);
    ASSERT_NE(p.instance, nullptr);
    EXPECT_EQ(p.project->GetName(), AString(L"MyProj"));
    ASSERT_EQ(p.design->Solve(p.instance, {L"Setup1"}, text), kCmdSuccess) << text.ToUtf8();
    ASSERT_EQ(CountEntries(origSweep), 5u);

    ASSERT_TRUE(p.project->Save(AString::FromUtf8((dir / "copy.kproj").string()), &text)) << text.ToUtf8();
    EXPECT_EQ(p.project->GetName(), AString(L"copy"));
    EXPECT_EQ(CountEntries(copySweep), 5u) << "the save carries the results along";
    p.design->setups[1].sweeps[0].SetLinearCount(1e9, 9e9, 2);
    ASSERT_EQ(p.design->Solve(p.instance, {L"Setup1"}, text), kCmdSuccess) << text.ToUtf8();
    EXPECT_EQ(CountEntries(copySweep), 2u);
    EXPECT_EQ(CountEntries(origSweep), 5u) << "orig's results were replaced";
  }
  // Each file opens with its own name, and orig solves into its own folder.
  EXPECT_EQ(OpenRunProject(desktop, dir / "copy.kproj", 2).project->GetName(), AString(L"copy"));
  OpenedProject orig = OpenRunProject(desktop, dir / "orig.kproj", 3);
  ASSERT_NE(orig.instance, nullptr);
  EXPECT_EQ(orig.project->GetName(), AString(L"MyProj"));
  EXPECT_EQ(orig.design->Solve(orig.instance, {L"Setup1"}, text), kCmdSuccess) << text.ToUtf8();
  EXPECT_EQ(CountEntries(origSweep), 3u);
  EXPECT_EQ(CountEntries(copySweep), 2u);
  desktop.RemoveFactory(&factory);
}

// A file copied with cp beside its original names the same project, so the
// same results folder: no solve of the copy (script, mesh operations or the
// desktop's Analyze, also of a copy with unsaved edits, which is saved first)
// touches the original's results, and the refusal says whose they are and
// what to do. Saved under a new file name, the copy solves into
// a folder of its own. The original moved with its results folder is still
// theirs. Renamed by hand, the original no longer owns the folder, nor does
// anyone else: a save under a new name carries its results along.
TEST_F(ScriptSolve, AFileCopiedBesideItsOriginalNeverSolvesOverItsResults) {
  desktop.AddFactory(&factory);
  const fs::path dir = root / "copied";
  WriteRunProject(desktop, dir / "orig.kproj", "MyProj");
  AString text;
  {
    OpenedProject orig = OpenRunProject(desktop, dir / "orig.kproj", 5);
    ASSERT_NE(orig.instance, nullptr);
    ASSERT_EQ(orig.design->Solve(orig.instance, {L"Setup1"}, text), kCmdSuccess) << text.ToUtf8();
  }
  const fs::path origSweep = dir / "MyProj.kresults" / "Design" / "Setup1" / "Sweep";
  ASSERT_EQ(CountEntries(origSweep), 5u);
  fs::copy_file(dir / "orig.kproj", dir / "copy.kproj");

  OpenedProject copy = OpenRunProject(desktop, dir / "copy.kproj", 2);
  ASSERT_NE(copy.instance, nullptr);
  EXPECT_EQ(copy.project->GetName(), AString(L"MyProj"));
  for (bool meshOps : {false, true}) {
    SCOPED_TRACE(meshOps ? "ApplyMeshOps" : "Solve");
    text.clear();
    const QuorraCommandError code = meshOps ? copy.design->ApplyMeshOps(copy.instance, {L"Setup1"}, text)
                                            : copy.design->Solve(copy.instance, {L"Setup1"}, text);
    EXPECT_EQ(code, kCmdSimulationNotStarted);
    EXPECT_NE(text.ToUtf8().find("holds the results of the project file '" + (dir / "orig.kproj").string() + "'"),
              std::string::npos)
        << text.ToUtf8();
    EXPECT_NE(text.Find(L"Save this project under a new file name"), -1) << text.ToUtf8();
  }
  // The desktop's way (Analyze: the engine manager's Simulate for the
  // setup's key) is refused as well, with the same text in the message
  // window and as the run id's answer; also for a copy with unsaved edits,
  // which is saved first (over its own file, as "SaveBeforeSolving" asks).
  // The original's results stay as they were, byte for byte, and no run is
  // prepared.
  const std::map<std::string, std::string> origResults = FolderSnapshot(dir / "MyProj.kresults");
  ASSERT_EQ(origResults.count("Design/Setup1/Sweep/freq_4.result"), 1u);
  const std::set<std::string> runFolders = EntryNames(root / "tmp");
  for (bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "an edited copy" : "an unchanged copy");
    if (edited) {
      // Sweep made 1-2 GHz with 2 points, and a value the file stores
      // changed: the project needs saving (the test product's setups are
      // not stored, its values are).
      copy.design->setups[1].sweeps[0].SetLinearCount(1e9, 2e9, 2);
      copy.design->values->value = 42;
      copy.project->SetModified(true);
    }
    app.GetMessageManager()->ClearMessageWindow();
    long runID = id::invalidID;
    EXPECT_FALSE(copy.design->manager->Simulate(
        copy.instance, {SolutionVariationKey(1, copy.instance->GetCurrentVariationKey(), -1, -1)}, false, false, runID,
        false, 0, AString(), -1, -1));
    ASSERT_EQ(app.GetMessageManager()->GetMessageWindow().size(), 1u);
    EXPECT_NE(app.GetMessageManager()->GetMessageWindow()[0].text.Find(text), -1)
        << app.GetMessageManager()->GetMessageWindow()[0].text.ToUtf8();
    EXPECT_EQ(copy.design->manager->GetSimulationRunStatus(runID), kRunFailed);
    EXPECT_EQ(copy.design->manager->GetSimulationErrorText(runID), text);
    EXPECT_TRUE(copy.design->manager->GetTrackedRuns().empty());
    EXPECT_EQ(EntryNames(root / "tmp"), runFolders) << "a run was prepared";
    EXPECT_TRUE(FolderSnapshot(dir / "MyProj.kresults") == origResults) << "the original's results were written";
    EXPECT_FALSE(copy.project->IsModified());
  }
  {
    // The edited copy was saved over its own file, under the name it stores.
    OpenedProject saved = OpenRunProject(desktop, dir / "copy.kproj", 2);
    ASSERT_NE(saved.design, nullptr);
    EXPECT_EQ(saved.design->values->value, 42);
    EXPECT_EQ(saved.project->GetName(), AString(L"MyProj"));
  }

  // Saved under a new file name, the copy has a results folder of its own.
  ASSERT_TRUE(copy.project->Save(AString::FromUtf8((dir / "copy2.kproj").string()), &text)) << text.ToUtf8();
  EXPECT_EQ(copy.project->GetName(), AString(L"copy2"));
  EXPECT_FALSE(fs::exists(dir / "copy2.kresults" / "Design")) << "another file's results were carried along";
  EXPECT_EQ(copy.design->Solve(copy.instance, {L"Setup1"}, text), kCmdSuccess) << text.ToUtf8();
  EXPECT_EQ(CountEntries(dir / "copy2.kresults" / "Design" / "Setup1" / "Sweep"), 2u);
  EXPECT_EQ(CountEntries(origSweep), 5u);
  copy = OpenedProject();

  // The folder moved whole: the original still solves into its results.
  const fs::path moved = root / "moved-whole";
  fs::rename(dir, moved);
  {
    OpenedProject orig = OpenRunProject(desktop, moved / "orig.kproj", 4);
    ASSERT_NE(orig.instance, nullptr);
    EXPECT_EQ(orig.design->Solve(orig.instance, {L"Setup1"}, text), kCmdSuccess) << text.ToUtf8();
    EXPECT_EQ(CountEntries(moved / "MyProj.kresults" / "Design" / "Setup1" / "Sweep"), 4u);
  }
  // The original renamed by hand: neither it nor the copy may take the
  // folder over; saved under a new name, it takes its results along.
  fs::rename(moved / "orig.kproj", moved / "renamed.kproj");
  for (const char* file : {"copy.kproj", "renamed.kproj"}) {
    SCOPED_TRACE(file);
    OpenedProject p = OpenRunProject(desktop, moved / file, 3);
    ASSERT_NE(p.instance, nullptr);
    EXPECT_EQ(p.design->Solve(p.instance, {L"Setup1"}, text), kCmdSimulationNotStarted);
    EXPECT_NE(text.ToUtf8().find((moved / "orig.kproj").string() + "' (no longer there)"), std::string::npos)
        << text.ToUtf8();
  }
  EXPECT_EQ(CountEntries(moved / "MyProj.kresults" / "Design" / "Setup1" / "Sweep"), 4u);
  OpenedProject renamed = OpenRunProject(desktop, moved / "renamed.kproj", 3);
  ASSERT_NE(renamed.instance, nullptr);
  ASSERT_TRUE(renamed.project->Save(AString::FromUtf8((moved / "final.kproj").string()), &text)) << text.ToUtf8();
  EXPECT_EQ(CountEntries(moved / "final.kresults" / "Design" / "Setup1" / "Sweep"), 4u);
  EXPECT_EQ(renamed.design->Solve(renamed.instance, {L"Setup1"}, text), kCmdSuccess) << text.ToUtf8();
  EXPECT_EQ(CountEntries(moved / "final.kresults" / "Design" / "Setup1" / "Sweep"), 3u);
  desktop.RemoveFactory(&factory);
}

TEST_F(ScriptSolve, RefusalsComeBackUnchangedAndStartNothing) {
  AString text;
  // An unsaved project with "SaveBeforeSolving": 544, no run made.
  project->SetDirectory(AString());
  const int made = manager->created;
  EXPECT_EQ(design->Solve(instance, {L"Setup1"}, text), kCmdProjectNotSaved);
  EXPECT_EQ(text, AString(L"Solving from script is only supported for projects that have already been saved."));
  EXPECT_EQ(design->ApplyMeshOps(instance, {L"Setup1"}, text), kCmdProjectNotSaved);
  EXPECT_EQ(manager->created, made);
  project->SetDirectory(AString::FromUtf8((root / "project").string()));

  // A setup already being simulated: 540 with the command's text.
  SetEngineExtraArguments({"--hang-after", "1"});
  const long runID = Start({L"Setup1"});
  long status = 0;
  EXPECT_EQ(EMDesignComBase::Solve(instance, Names({L"Setup1"}), &status), kCmdSetupBeingSimulated);
  EXPECT_EQ(desktop.GetLastScriptErrorText(), AString(L"Solve setup Setup1  is already being simulated."));
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(manager->AbortSimulations(runID));

  // A wrong argument kind: 515, nothing started.
  const int before = manager->created;
  EXPECT_EQ(EMDesignComBase::Solve(instance, Variant(3), &status), kCmdFailure);
  EXPECT_EQ(EMDesignComBase::Solve(instance, Names({L"Setup1"}), nullptr), kCmdFailure);
  EXPECT_EQ(EMDesignComBase::Solve(nullptr, Names({L"Setup1"}), &status), kCmdFailure);
  EXPECT_EQ(manager->created, before);

  // No engine manager: 538 with the command's text.
  design->SetEngineManager(nullptr);
  manager = nullptr;
  EXPECT_EQ(EMDesignComBase::Solve(instance, Names({L"Setup1"}), &status), kCmdSolutionMgrMissing);
  EXPECT_EQ(desktop.GetLastScriptErrorText(), AString(L"Solution manager is missing."));
  EXPECT_EQ(EMDesignComBase::ApplyMeshOps(instance, Names({L"Setup1"}), &status), kCmdSolutionMgrMissing);
}

// A run whose status is 0 as soon as it starts.
class InstantRun : public TestRun {
public:
  using TestRun::TestRun;
  bool StartAnalysis() override {
    SetRunStatus(kRunCompleted);
    return true;
  }
};
class InstantManager : public TestManager {
public:
  using TestManager::TestManager;
  EngineRun* CreateEngineRun() override { return new InstantRun(this); }
};

TEST_F(ScriptSolve, StatusZeroAtOnceReturnsWithoutPumping) {
  auto m = std::make_unique<InstantManager>(&factory);
  InstantManager* instant = m.get();
  design->SetEngineManager(std::move(m));
  manager = instant;
  int dispatched = 0;
  CMessagePump::Get().PostMessage(WM_PAINT, [&] { ++dispatched; }, this);
  AString text;
  EXPECT_EQ(design->Solve(instance, {L"Setup1"}, text), kCmdSuccess);
  EXPECT_EQ(design->ApplyMeshOps(instance, {L"Setup2"}, text), kCmdSuccess);
  EXPECT_EQ(dispatched, 0);
  CMessagePump::Get().RemoveMessagesOf(this);
  instant->AbortSimulations();
}

// The waiting thread sleeps in the pump. The engine is held (paused) as
// soon as the wait has begun; over the next second the waiting thread takes
// almost no processor time, then the engine is let go and the call ends
// with the run, for both calls.
TEST_F(ScriptSolve, WaitingTakesNoProcessorTime) {
  struct HeldWait {
    double cpu = -1, wall = 0;
  };
  CMessagePump& pump = CMessagePump::Get();
  auto holdDuringCall = [&](const std::function<QuorraCommandError()>& call) {
    HeldWait held;
    double cpuAtHold = 0;
    auto heldAt = std::chrono::steady_clock::now();
    unsigned release = 0;
    unsigned hold = pump.SetTimer(5, [&] {
      if (release != 0 || !manager->SuspendSimulations()) return;
      pump.KillTimer(hold);
      hold = 0;
      cpuAtHold = ThreadCpuSeconds();
      heldAt = std::chrono::steady_clock::now();
      release = pump.SetTimer(1000, [&] {
        held.cpu = ThreadCpuSeconds() - cpuAtHold;
        held.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - heldAt).count();
        pump.KillTimer(release);
        EXPECT_TRUE(manager->ResumeSimulations());
      });
    });
    EXPECT_EQ(call(), kCmdSuccess);
    if (hold) pump.KillTimer(hold);
    return held;
  };
  SetEngineExtraArguments({"--delay-ms", "100"});
  AString text;
  HeldWait solve = holdDuringCall([&] { return design->Solve(instance, {L"Setup1"}, text); });  // 5 points
  EXPECT_GE(solve.wall, 0.9);
  EXPECT_GE(solve.cpu, 0.0) << "the engine was never held";
  EXPECT_LT(solve.cpu, 0.05 * solve.wall) << "CPU " << solve.cpu << " s over " << solve.wall << " s";

  HeldWait mesh = holdDuringCall([&] { return design->ApplyMeshOps(instance, {L"Setup1", L"Setup2"}, text); });
  EXPECT_GE(mesh.wall, 0.9);
  EXPECT_GE(mesh.cpu, 0.0) << "the engine was never held";
  EXPECT_LT(mesh.cpu, 0.05 * mesh.wall) << "CPU " << mesh.cpu << " s over " << mesh.wall << " s";
}

}  // namespace
}  // namespace runtest
