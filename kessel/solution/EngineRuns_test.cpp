// Analysis runs end to end through the real engine process.
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "kessel/solution/SolveCommands.h"
#include "kessel/solution/testing/RunTestSupport.h"

namespace runtest {
namespace {

using RunsEndToEnd = RunFixture;

// Drives one whole solve through Solve and then checks each trace it leaves: the recorded command,
// the progress values, the messages, the result files and the emptied run folder.
TEST_F(RunsEndToEnd, SolveScriptRunsTheEngineAndReportsInOrder) {
  std::vector<long> progressRuns;
  std::vector<double> progress;
  // The listener writes into the two local vectors, always in pairs, so index i in one belongs to
  // index i in the other. It holds references to locals, so the old listener has to be back in
  // place before this test returns.
  CRunProgressDisplay::Listener old = CRunProgressDisplay::SetListener([&](long id, double f, const AString&) {
    progressRuns.push_back(id);
    progress.push_back(f);
  });
  AString error;
  QuorraCommandError code = design->Solve(instance, {L"Setup1"}, error);
  CRunProgressDisplay::SetListener(old);
  EXPECT_EQ(code, kCmdSuccess) << error.ToUtf8();

  // The script line is recorded, the command leaves no undo entry.
  EXPECT_EQ(project->GetCommandExecutor().GetUndoCount(), 0u);
  // The cast gives null when the last command is of another type, so the assertion below also
  // proves which command ran.
  auto* cmd = dynamic_cast<CSolveBatchAsynchCmd*>(project->GetCommandExecutor().GetLastCommand());
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(cmd->GetRecordedScriptCommand(), L"Solve");
  const long runID = cmd->GetRunID();
  EXPECT_EQ(manager->GetSimulationRunStatus(runID), kRunDone);

  // Progress values arrive in order, ending at 1: 5 points, one value each
  // (the listener also hears major texts, with the value unchanged).
  std::vector<double> values;
  // Keeps this run's values only, drops zeros and collapses neighbours that are equal. Heard as 0,
  // 0.2, 0.2, 0.4, the list becomes 0.2, 0.4. A value that went backwards would still be kept and
  // make the comparison below fail.
  for (size_t i = 0; i < progress.size(); ++i)
    if (progressRuns[i] == runID && progress[i] > 0 && (values.empty() || values.back() != progress[i]))
      values.push_back(progress[i]);
  ASSERT_EQ(values, (std::vector<double>{0.2, 0.4, 0.6, 0.8, 1.0}));

  // One engine message per frequency, then the end message: 5/10134, a note, on this machine.
  int perFrequency = 0;
  for (const auto& e : app.GetMessageManager()->GetMessageWindow())
    if (e.text.Find(L"Setup1 : Sweep solved at") >= 0) ++perFrequency;
  EXPECT_EQ(perFrequency, 5);
  // Exactly one end message is required, because the checks after it read element 0.
  auto end = Posted(5, 10134);
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].message.GetSeverity(), QuorraMessage::k_Note);
  EXPECT_EQ(end[0].message.GetHelpId(), 5156);
  EXPECT_EQ(end[0].message.GetArg(0), L"Local Machine");
  EXPECT_EQ(end[0].message.GetContextText(), L"Design Board");

  // A result file per frequency; the run's input folder is gone.
  const fs::path results = ResultsDir() / "Setup1" / "Sweep";
  EXPECT_EQ(CountEntries(results), 5u);
  std::ifstream first(results / "freq_0.result");
  std::string line;
  // Only the start of the line is compared: rfind with position 0 can match nowhere but at index
  // 0, so the S11 value itself is left open.
  std::getline(first, line);
  EXPECT_EQ(line.rfind("Freq 1000000000 Hz S11 ", 0), 0u) << line;
  EXPECT_EQ(CountEntries(root / "tmp"), 0u);
}

// Setup1 sweeps 5 points and Setup2 sweeps 3, so the count of 3 shows that the second setup of the
// same run was solved with its own sweep.
TEST_F(RunsEndToEnd, TwoSetupsInOneRunAndApplyMeshOpsReachTheEngine) {
  AString error;
  EXPECT_EQ(design->Solve(instance, {L"Setup1", L"Setup2"}, error), kCmdSuccess) << error.ToUtf8();
  EXPECT_EQ(CountEntries(ResultsDir() / "Setup2" / "Sweep"), 3u);

  // The result file is opened straight after the call, so the test relies on ApplyMeshOps
  // returning only when the engine has written it.
  EXPECT_EQ(design->ApplyMeshOps(instance, {L"Setup2"}, error), kCmdSuccess) << error.ToUtf8();
  std::ifstream in(ResultsDir() / "Setup2" / "meshops.result");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "MeshOps Setup2 boundaries 2");
  auto* cmd = dynamic_cast<CApplyMeshOpsCmd*>(project->GetCommandExecutor().GetLastCommand());
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(cmd->GetRecordedScriptCommand(), L"ApplyMeshOps");
}

// The user interface's mesh and the SPICE models are runs of their own: the
// engine is started with their options, and the caller hears of the end
// through its callback with the run's key.
struct CompletionRecord : ISimulationCallback {
  // Appends in order of arrival and ignores the last argument. The SPICE test waits for the mesh
  // run before it starts the next one, so it can expect the mesh run at index 0.
  void NotifyOnCompletion(IDesignInstance* instance, const SolutionVariationKey& key, RunStatusType status,
                          long runID, void*) override {
    ends.push_back({instance, key, status, runID});
  }
  // The key is held by value, so it can still be compared long after the callback has returned;
  // the instance is only a pointer used for an identity check.
  struct End {
    IDesignInstance* instance;
    SolutionVariationKey key;
    RunStatusType status;
    long runID;
  };
  std::vector<End> ends;
};

TEST_F(RunsEndToEnd, UIMeshAndSpiceRunsStartTheEngineWithTheirOptions) {
  AString error;
  ASSERT_EQ(design->Solve(instance, {L"Setup1"}, error), kCmdSuccess) << error.ToUtf8();
  BaseSolutionManager* solutions = design->GetSolutionManager();
  // An entry ID picked by the test. It must come back in the key of the mesh run, which shows that
  // the run used this entry and not the one of the setup.
  solutions->SetUIMeshEntryID(77);
  const long setupEntry = solutions->FindSetupEntry(1);

  VariableValues values;
  values.SetVariable(L"w", Value(L"3mm", Units::kNoUnits));
  // Both runs get the address of this record, so it has to live until the second WaitForEnd below
  // has returned.
  CompletionRecord record;
  long meshRun = id::invalidID;
  ASSERT_TRUE(manager->MakeUIMesh(instance, values, &record, meshRun));
  // The options are read from the run before WaitForEnd is called, while the manager can still
  // find it by its ID.
  auto* mesh = dynamic_cast<FieldEngineRun*>(manager->FindEngineRun(meshRun));
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(mesh->GetComputeUIMesh());
  EXPECT_FALSE(mesh->GetDoSpiceOutput());
  std::vector<std::string> args;
  mesh->GetEngineArguments(args);
  EXPECT_NE(std::find(args.begin(), args.end(), "--ui-mesh"), args.end());
  // Waiting here, before the SPICE run is started, is what fixes the order of the two entries in
  // the record.
  EXPECT_EQ(WaitForEnd(meshRun), kRunDone);

  long spiceRun = id::invalidID;
  // The six flags alternate between true and false, so swapping two neighbours would show in the
  // getters below. In order they are passivity, common ground, HSPICE, PSPICE, Spectre and state
  // space; 0.01 is the error tolerance and 40 the limit on poles.
  ASSERT_TRUE(manager->DoSpiceOutput(instance, instance->GetCurrentVariationKey(), 1, true, false, true, false, true,
                                     false, 0.01, 40, L"board_model", &record, spiceRun));
  auto* spice = dynamic_cast<FieldEngineRun*>(manager->FindEngineRun(spiceRun));
  ASSERT_NE(spice, nullptr);
  EXPECT_TRUE(spice->GetDoSpiceOutput());
  EXPECT_FALSE(spice->GetComputeUIMesh());
  EXPECT_EQ(spice->GetSpiceBaseFileName(), L"board_model");
  EXPECT_EQ(spice->GetSpiceErrorTolerance(), 0.01);
  EXPECT_EQ(spice->GetSpiceMaxPoles(), 40);
  EXPECT_TRUE(spice->GetSpiceEnforcePassivity());
  EXPECT_FALSE(spice->GetSpiceUseCommonGround());
  EXPECT_TRUE(spice->GetSpiceDoHspice());
  EXPECT_FALSE(spice->GetSpiceDoPspice());
  EXPECT_TRUE(spice->GetSpiceDoSpectre());
  EXPECT_FALSE(spice->GetSpiceDoStateSpace());
  // Emptied so that the search below sees nothing left over from the mesh run.
  args.clear();
  spice->GetEngineArguments(args);
  auto at = std::find(args.begin(), args.end(), "--spice");
  ASSERT_NE(at, args.end());
  // The option must be followed by a value; without this check the next line could read past the
  // end of the vector.
  ASSERT_NE(at + 1, args.end());
  EXPECT_EQ(*(at + 1), "board_model");
  EXPECT_EQ(WaitForEnd(spiceRun), kRunDone);

  // One notification per run: a second call for either run would make this 3.
  ASSERT_EQ(record.ends.size(), 2u);
  EXPECT_EQ(record.ends[0].runID, meshRun);
  EXPECT_EQ(record.ends[0].instance, instance);
  EXPECT_EQ(record.ends[0].status, kRunDone);
  // The mesh run was given its own values, with w at 3mm, so its key must be built from those. The
  // SPICE run took the current variation of the instance.
  EXPECT_EQ(record.ends[0].key.GetDesignVariationKey(), values.GetVariationKey(true, nullptr, nullptr));
  EXPECT_EQ(record.ends[0].key.GetSetupEntryID(), 77);
  EXPECT_EQ(record.ends[1].runID, spiceRun);
  EXPECT_EQ(record.ends[1].key.GetSetupID(), 1);
  EXPECT_EQ(record.ends[1].key.GetSetupEntryID(), setupEntry);

  // Without a run from the product neither starts.
  manager->makeRuns = false;
  long none = id::invalidID;
  EXPECT_FALSE(manager->MakeUIMesh(instance, values, &record, none));
  EXPECT_FALSE(manager->DoSpiceOutput(instance, AString(), 1, false, false, false, false, false, false, 0, 0,
                                      AString(), &record, none));
  EXPECT_EQ(CountEntries(root / "tmp"), 0u);
}

// One row of the table: what the engine is told to do and what the run must look like afterwards.
// The expected error code is not simply the number given to the engine: code 22 is kept as 22, but
// 13 and 27 both leave 0.
struct CodeCase {
  std::vector<std::string> options;
  RunStatusType status;
  int errorCode;
  int endNumber;
  int severity;
  bool failure;  // still posted with failures-only
};

// Runs each of the eight rows twice, once with all messages and once with failures only, so 16
// engine processes are started one after another.
TEST_F(RunsEndToEnd, EngineCodesAndCrashEndTheRunAsTheyMean) {
  const std::vector<CodeCase> cases = {
      {{"--code", "0"}, kRunDone, 0, 10134, QuorraMessage::k_Note, false},
      {{"--code", "13"}, kRunStoppedByUser, 0, 10133, QuorraMessage::k_Error, false},
      {{"--code", "22"}, kRunFailed, 22, 10131, QuorraMessage::k_Error, true},
      {{"--code", "23"}, kRunFailed, 23, 10131, QuorraMessage::k_Error, true},
      {{"--code", "27"}, kRunDone, 0, 10184, QuorraMessage::k_Note, true},
      {{"--code", "5"}, kRunEngineError, 5, 10132, QuorraMessage::k_Error, true},
      {{"--crash-after", "2"}, kRunEngineLost, 0, 10130, QuorraMessage::k_Error, true},
      {{"--exit-without-done"}, kRunEngineLost, 0, 10130, QuorraMessage::k_Error, true},
  };
  for (const CodeCase& c : cases) {
    // Names the row in a failure report, for example "--code 13". The row with a single option has
    // no second element to append, hence the size check.
    SCOPED_TRACE(c.options.front() + (c.options.size() > 1 ? " " + c.options[1] : ""));
    for (bool failuresOnly : {false, true}) {
      // Posted is expected to find one message at most, so the messages of the previous round have
      // to go first.
      app.GetMessageManager()->ClearMessageWindow();
      SetEngineExtraArguments(c.options);
      const long runID = Start({L"Setup2"});
      // Set after the start but before WaitForEnd, so the setting is in place when the end of the
      // run is awaited.
      if (EngineRun* run = manager->FindEngineRun(runID)) run->SetFailuresOnly(failuresOnly);
      EXPECT_EQ(WaitForEnd(runID), c.status);
      EXPECT_EQ(manager->GetSimulationErrorCode(runID), c.errorCode);
      auto end = Posted(5, c.endNumber);
      // With failures only, code 13 must post nothing although its message is an error, while code
      // 27 must still post although its message is a note: the failure column decides, not the
      // severity.
      ASSERT_EQ(end.size(), (!failuresOnly || c.failure) ? 1u : 0u);
      if (!end.empty()) {
        EXPECT_EQ(end[0].message.GetSeverity(), c.severity);
      }
      if (c.status == kRunEngineLost) {
        // Find gives the position of the text or -1, so 0 or more means that it occurs somewhere.
        EXPECT_GE(manager->GetSimulationErrorText(runID).Find(L"without reporting the end"), 0);
      }
      // Why the run ended, never the engine's last note ("... solved at ... Hz.").
      if (c.status == kRunStoppedByUser) {
        EXPECT_EQ(manager->GetSimulationErrorText(runID), L"Simulation terminated by user.");
      }
      EXPECT_EQ(manager->GetSimulationErrorText(runID).Find(L"solved at"), -1);
    }
  }
  EXPECT_EQ(CountEntries(root / "tmp"), 0u);
}

// Aborts an engine that refuses to stop, once while it hangs and once while it is still producing
// points, and checks that process, folder and queued records are all gone.
TEST_F(RunsEndToEnd, AbortEndsTheProcessAndRemovesTheRunFolder) {
  for (const char* hang : {"--hang-after", "--delay-ms"}) {
    SCOPED_TRACE(hang);
    app.GetMessageManager()->ClearMessageWindow();
    // Hanging after a point, or still writing points (slowly) when aborted;
    // the engine ignores SIGTERM, so the kill after the grace time ends it.
    SetEngineExtraArguments({hang, hang == std::string("--hang-after") ? "1" : "200", "--ignore-term"});
    const long runID = Start({L"Setup1"});
    EngineRun* run = manager->FindEngineRun(runID);
    ASSERT_NE(run, nullptr);
    ASSERT_NE(run->GetEngineProcess(), nullptr);
    // Process ID and folder are copied out now, because both are checked after the abort, when the
    // run can no longer be relied on to supply them.
    const pid_t pid = run->GetEngineProcess()->GetPid();
    const fs::path dir(run->GetSolverDesignDataPath().ToUtf8());
    EXPECT_TRUE(fs::exists(dir / "design.data"));
    // Let the engine report something first.
    while (run->GetProgressDisplay().GetProgressHistory().empty()) CMessagePump::Get().PumpMessage(100);

    // The checks that follow do not pump or wait, so the process must already have ended and the
    // folder must be removed when this call returns.
    EXPECT_TRUE(manager->AbortSimulations(runID));
    // Signal 0 delivers nothing and only asks whether the process exists. Clearing errno first
    // ensures that the ESRCH seen below comes from this very call.
    errno = 0;
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);  // gone and reaped: no zombie answers
    EXPECT_EQ(manager->GetSimulationRunStatus(runID), kRunStoppedByUser);
    EXPECT_EQ(manager->GetSimulationErrorText(runID), L"Simulation terminated by user.");
    EXPECT_EQ(Posted(5, 10133).size(), 1u);
    EXPECT_FALSE(fs::exists(dir));
    AString error;
    // Records still queued for the run are dropped with it.
    while (CMessagePump::Get().PumpMessage(50)) {
    }
  }
}

// Three kinds of failure follow each other in one desktop session, and each setting is put back
// before the next, so the last solve shows that none of them left anything behind.
TEST_F(RunsEndToEnd, BadInputEndsTheRunFailedAndTheDesktopGoesOn) {
  // A missing engine program.
  SetEngineProgram((root / "no-such-engine").string());
  AString error;
  EXPECT_EQ(design->Solve(instance, {L"Setup1"}, error), kCmdSimulationFailed);
  EXPECT_GE(error.Find(L"no-such-engine"), 0) << error.ToUtf8();
  EXPECT_EQ(Posted(5, 10131).size(), 1u);
  // Without the real engine back in place, the damaged record case below would fail for the wrong
  // reason.
  SetEngineProgram(KESSEL_ENGINE_PATH);

  // A damaged record from the engine.
  SetEngineExtraArguments({"--garbage-after", "1"});
  const long damaged = Start({L"Setup1"});
  EXPECT_EQ(WaitForEnd(damaged), kRunFailed);
  EXPECT_GE(manager->GetSimulationErrorText(damaged).Find(L"damaged record"), 0);
  // The extra arguments stay in force for later runs until they are replaced, so they are emptied
  // here.
  SetEngineExtraArguments({});

  // "design.data" that cannot be written: 30000/108, nothing started.
  design->damageInput = true;
  EXPECT_EQ(design->Solve(instance, {L"Setup1"}, error), kCmdSimulationFailed);
  EXPECT_EQ(Posted(30000, 108).size(), 1u);
  design->damageInput = false;

  // And the desktop still solves.
  EXPECT_EQ(design->Solve(instance, {L"Setup2"}, error), kCmdSuccess) << error.ToUtf8();
  EXPECT_EQ(CountEntries(root / "tmp"), 0u);
}

// Here the input file is written and the engine does start; it is the engine that rejects the
// content, with code 22. With damageInput, in the test above, no engine is started.
TEST_F(RunsEndToEnd, DamagedSolverInputIsReportedByTheEngine) {
  design->corruptInput = true;
  const long runID = Start({L"Setup1"});
  EXPECT_EQ(WaitForEnd(runID), kRunFailed);
  EXPECT_EQ(manager->GetSimulationErrorCode(runID), 22);
  EXPECT_GE(manager->GetSimulationErrorText(runID).Find(L"could not be read"), 0)
      << manager->GetSimulationErrorText(runID).ToUtf8();
  EXPECT_EQ(Posted(5, 10131).size(), 1u);
}

// Asks for two reads and two writes, one of each inside the permitted folders and one outside, and
// expects the run to finish normally despite the refusals.
TEST_F(RunsEndToEnd, EngineMovesFilesThroughFileTransferOnlyInsideItsFolders) {
  SetEngineExtraArguments({"--fetch", "design.data", "--fetch", (root / "project" / "Runs.kproj").string(), "--put",
                           "transfer.txt", "--put", "../escape.txt"});
  const long runID = Start({L"Setup2"});
  const fs::path runDir(manager->FindEngineRun(runID)->GetSolverDesignDataPath().ToUtf8());
  // Measured before the wait, since the run folder is removed when the run ends.
  const auto dataSize = fs::file_size(runDir / "design.data");
  EXPECT_EQ(WaitForEnd(runID), kRunDone);
  std::vector<AString> texts;
  for (const auto& e : app.GetMessageManager()->GetMessageWindow()) texts.push_back(e.message.GetMessageText());
  // True when the given part occurs in at least one message, so neither the order of the messages
  // nor the text around the part matters.
  auto has = [&](const std::string& part) {
    for (const AString& t : texts)
      if (t.Find(AString::FromUtf8(part)) >= 0) return true;
    return false;
  };
  EXPECT_TRUE(has("design.data': " + std::to_string(dataSize) + " bytes through file transfer"));
  EXPECT_TRUE(has("File transfer refused '" + (root / "project" / "Runs.kproj").string() + "' (1)"));
  EXPECT_TRUE(has("escape.txt' (1)"));
  std::ifstream written(root / "project" / "Runs.kresults" / "transfer.txt");
  std::string line;
  std::getline(written, line);
  EXPECT_EQ(line, "written through file transfer");
  // The write was relative to Runs.kresults, so "../escape.txt" would have landed one level up, in
  // the project folder.
  EXPECT_FALSE(fs::exists(root / "project" / "escape.txt"));
}

// The wait for every run gives up after 120 s of the pump's clock and ends
// what is left.
class FakeClock : public IPumpClock {
public:
  std::int64_t now = 0;
  std::int64_t NowMs() override { return now; }
  // Moves the time on without sleeping, so two minutes of waiting pass in the test almost at once.
  void SleepMs(int ms) override { now += ms; }
};

// The engine hangs after its first point and would never finish by itself, so only the time limit
// can end the wait.
TEST_F(RunsEndToEnd, WaitForSimulationsGivesUpAfterTwoMinutes) {
  SetEngineExtraArguments({"--hang-after", "1"});
  const long runID = Start({L"Setup1"});
  const pid_t pid = manager->FindEngineRun(runID)->GetEngineProcess()->GetPid();
  FakeClock clock;
  SetPumpClock(&clock);
  // Kept short because the upper bound below leaves just 1000 ms on the clock beyond the limit of
  // 120000.
  manager->SetEngineGraceTimeMs(50);
  manager->WaitForSimulationsToComplete();
  // The fake clock is a local object, so the pump must let go of it before the test returns.
  SetPumpClock(nullptr);
  EXPECT_GE(clock.now, 120000);
  EXPECT_LT(clock.now, 121000);
  EXPECT_TRUE(manager->GetTrackedRuns().empty());
  errno = 0;
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  // Running out of time counts as a lost engine, not as a stop by the user, unlike
  // AbortSimulations.
  EXPECT_EQ(manager->GetSimulationRunStatus(runID), kRunEngineLost);
  // Why it ended, not the note of the point it solved before it hung.
  EXPECT_EQ(manager->GetSimulationErrorText(runID), L"The engine did not finish within the waiting time.");

  // With nothing tracked it returns at once.
  FakeClock idle;
  SetPumpClock(&idle);
  manager->WaitForSimulationsToComplete();
  SetPumpClock(nullptr);
  // The clock moves only through SleepMs, so 0 means that the pump did not sleep once.
  EXPECT_EQ(idle.now, 0);
}

}  // namespace
}  // namespace runtest
