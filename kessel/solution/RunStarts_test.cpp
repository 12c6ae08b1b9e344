// Every way the engine manager offers to start a run, on a copy of a project
// file whose results folder holds the original's results: each one is
// refused where every run starts, says why, and neither prepares a run nor
// writes into the folder. Real files, the real engine for the original's
// results.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "host/linkbridge/DataLinkCBPipe.h"
#include "host/plinth/VariableValues.h"
#include "kessel/solution/testing/RunTestSupport.h"

namespace runtest {
namespace {

using RunStarts = RunFixture;

TEST_F(RunStarts, EveryStartRefusesAResultsFolderOfAnotherProjectFileAndWritesNothing) {
  desktop.AddFactory(&factory);
  const fs::path dir = root / "copied";
  WriteRunProject(desktop, dir / "orig.kproj", "MyProj");
  AString text;
  {
    OpenedProject orig = OpenRunProject(desktop, dir / "orig.kproj", 3);
    ASSERT_NE(orig.instance, nullptr);
    ASSERT_EQ(orig.design->Solve(orig.instance, {L"Setup1"}, text), kCmdSuccess) << text.ToUtf8();
  }
  const fs::path results = dir / "MyProj.kresults";
  const std::map<std::string, std::string> before = FolderSnapshot(results);
  ASSERT_EQ(before.count("Design/Setup1/Sweep/freq_2.result"), 1u);
  fs::copy_file(dir / "orig.kproj", dir / "copy.kproj");
  OpenedProject copy = OpenRunProject(desktop, dir / "copy.kproj", 2);
  ASSERT_NE(copy.instance, nullptr);
  TestManager& m = *copy.design->manager;
  DesignInstanceBase* inst = copy.instance;
  const std::vector<SolutionVariationKey> keys{SolutionVariationKey(1, inst->GetCurrentVariationKey(), -1, -1)};
  const std::set<std::string> runFolders = EntryNames(root / "tmp");
  const std::string whose = "holds the results of the project file '" + (dir / "orig.kproj").string() + "'";

  // Each start answers what its caller hears of the refusal; one whose
  // caller hears only that it failed has the message window say why.
  struct Start {
    const char* name;
    std::function<AString()> start;
    bool hearsWhy = true;
  };
  auto byID = [&](bool started, long runID) {
    EXPECT_FALSE(started);
    EXPECT_EQ(m.GetSimulationRunStatus(runID), kRunFailed);
    return m.GetSimulationErrorText(runID);
  };
  const Start starts[] = {
      {"Simulate with keys (the desktop's Analyze)",
       [&] {
         long id = id::invalidID;
         const bool ok = m.Simulate(inst, keys, false, false, id, false, 0, AString(), -1, -1);
         return byID(ok, id);
       }},
      {"Simulate with a run",
       [&] {
         std::unique_ptr<EngineRun> run(m.CreateEngineRun());
         const bool ok = m.Simulate(run.get(), inst, keys, false, false, true, false, 0, AString(), -1, -1);
         const long id = run->GetRunID();
         if (ok) run.release();  // the manager's now
         return byID(ok, id);
       }},
      {"AnalyzeBlocking with keys",
       [&] {
         AString heard;
         EXPECT_EQ(m.AnalyzeBlocking(inst, keys, heard), kRunFailed);
         return heard;
       }},
      {"AnalyzeBlocking with a key",
       [&] {
         AString heard;
         EXPECT_EQ(m.AnalyzeBlocking(inst, keys.front(), heard), kRunFailed);
         return heard;
       }},
      {"AnalyzeBlockingAllKeys",
       [&] {
         AString heard;
         EXPECT_EQ(m.AnalyzeBlockingAllKeys(inst, keys, heard), kRunFailed);
         return heard;
       }},
      {"SimulateLink for a setup",
       [&] {
         auto pipe = std::make_unique<PartnerPipe>();  // a refused run gives the pipe back
         long id = id::invalidID;
         const bool ok = m.SimulateLink(1, -1, inst, pipe.get(), id);
         if (ok) pipe.release();  // the run's now
         return byID(ok, id);
       }},
      {"ApplyMeshOps",
       [&] {
         long id = id::invalidID;
         const bool ok = m.ApplyMeshOps(inst, keys, id);
         return byID(ok, id);
       }},
      {"MakeUIMesh",
       [&] {
         long id = id::invalidID;
         const bool ok = m.MakeUIMesh(inst, VariableValues(), nullptr, id);
         return byID(ok, id);
       }},
      {"DoSpiceOutput",
       [&] {
         long id = id::invalidID;
         const bool ok = m.DoSpiceOutput(inst, inst->GetCurrentVariationKey(), 1, false, false, true, false, false,
                                         false, 0.01, 10, L"model", nullptr, id);
         return byID(ok, id);
       }},
      {"the instance's single setup (the design's Analyze menu)",
       [&] {
         EXPECT_FALSE(inst->SimulateSingleNominalSetup(1, nullptr, nullptr, false));
         return AString();
       },
       false},
      {"the script's Solve",
       [&] {
         AString heard;
         EXPECT_EQ(copy.design->Solve(inst, {L"Setup1"}, heard), kCmdSimulationNotStarted);
         return heard;
       }},
      {"the script's ApplyMeshOps",
       [&] {
         AString heard;
         EXPECT_EQ(copy.design->ApplyMeshOps(inst, {L"Setup1"}, heard), kCmdSimulationNotStarted);
         return heard;
       }},
      {"a data-link request",
       [&] {
         long id = 12345;
         auto cmd = std::make_unique<NonBlockSimLinkCmd>(inst, L"Setup1", new PartnerPipe, id, true);
         NonBlockSimLinkCmd* raw = cmd.get();
         EXPECT_FALSE(copy.project->ExecuteCommand(std::move(cmd)));
         EXPECT_EQ(raw->GetErrorCode(), kCmdSimulationNotStarted);
         EXPECT_EQ(id, id::invalidID);
         EXPECT_EQ(raw->GetErrorText().Find(L"The simulation of Design could not be started: "), 0)
             << raw->GetErrorText().ToUtf8();
         return raw->GetErrorText();
       }},
  };
  for (const Start& s : starts) {
    SCOPED_TRACE(s.name);
    app.GetMessageManager()->ClearMessageWindow();
    const std::map<std::string, std::string> rowBefore = FolderSnapshot(results);
    const AString heard = s.start();
    if (s.hearsWhy) {
      EXPECT_NE(heard.ToUtf8().find(whose), std::string::npos) << heard.ToUtf8();
    }
    const auto& window = app.GetMessageManager()->GetMessageWindow();
    EXPECT_EQ(window.size(), 1u);
    for (const auto& line : window) EXPECT_NE(line.text.ToUtf8().find(whose), std::string::npos) << line.text.ToUtf8();
    EXPECT_TRUE(m.GetTrackedRuns().empty()) << "a run was started";
    // One that was started anyway ends before the folder is looked at.
    const std::int64_t end = GetPumpClock().NowMs() + 10000;
    while (!m.GetTrackedRuns().empty() && GetPumpClock().NowMs() < end) CMessagePump::Get().PumpMessage(100);
    EXPECT_EQ(EntryNames(root / "tmp"), runFolders) << "a run was prepared";
    EXPECT_TRUE(FolderSnapshot(results) == rowBefore) << "the original's results were written";
  }
  EXPECT_TRUE(FolderSnapshot(results) == before);
  copy = OpenedProject();
  desktop.RemoveFactory(&factory);
}

}  // namespace
}  // namespace runtest
