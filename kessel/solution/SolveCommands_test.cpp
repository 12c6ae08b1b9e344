// The solve and mesh-operation commands and the field engine manager's interface.
#include "kessel/solution/SolveCommands.h"
#include "kessel/solution/testing/RunTestSupport.h"

namespace runtest {
namespace {

// A manager that records what it was asked and starts nothing.
class RecordingManager : public FieldEngineManager {
public:
  explicit RecordingManager(FactoryBase* f) : FieldEngineManager(f) {}
  bool Simulate(IDesignInstance* i, const std::vector<SolutionVariationKey>& keys, bool, bool, long& runID, bool,
                id::Experiment, const AString&, long, long) override {
    simulated.push_back(keys);
    runID = 77;
    return true;
  }
  using FieldEngineManager::Simulate;
  bool ApplyMeshOps(IDesignInstance*, const std::vector<SolutionVariationKey>& keys, long& runID) override {
    meshOps.push_back(keys);
    runID = 78;
    return true;
  }
  EngineRun* CreateEngineRun() override { return new TestRun(this); }
  std::vector<std::vector<SolutionVariationKey>> simulated, meshOps;
};

class Commands : public RunFixture {
protected:
  void SetUp() override {
    RunFixture::SetUp();
    auto m = std::make_unique<RecordingManager>(&factory);
    recording = m.get();
    design->SetEngineManager(std::move(m));
  }
  RecordingManager* recording = nullptr;
};

TEST_F(Commands, SolveBuildsOneKeyPerNameAndLeavesNoUndo) {
  const std::vector<std::vector<AString>> lists = {{}, {L"Setup2", L"Setup1"}, {L"Setup1", L"Setup1"}};
  for (const auto& names : lists) {
    auto cmd = std::make_unique<CSolveBatchAsynchCmd>(instance, recording, names);
    CSolveBatchAsynchCmd* raw = cmd.get();
    std::vector<ScriptArgInfo> args;
    raw->GetScriptArguments(args);
    ASSERT_EQ(args.size(), 1u);  // one list argument, also for no names
    EXPECT_EQ(args[0].GetName(), L"");
    ASSERT_TRUE(project->ExecuteCommand(std::move(cmd)));
    EXPECT_EQ(raw->GetRunID(), 77);
    ASSERT_FALSE(recording->simulated.empty());
    const auto& keys = recording->simulated.back();
    ASSERT_EQ(keys.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(keys[i], SolutionVariationKey(names[i] == L"Setup1" ? 1 : 2, instance->GetCurrentVariationKey(), -1, -1));
    }
  }
  EXPECT_EQ(project->GetCommandExecutor().GetUndoCount(), 0u);
  EXPECT_FALSE(project->IsModified());
}

TEST_F(Commands, RefusalsStartNothing) {
  // No engine manager: 538.
  auto none = std::make_unique<CSolveBatchAsynchCmd>(instance, nullptr, std::vector<AString>{L"Setup1"});
  CSolveBatchAsynchCmd* raw = none.get();
  EXPECT_FALSE(project->ExecuteCommand(std::move(none)));
  EXPECT_EQ(raw->GetErrorCode(), kCmdSolutionMgrMissing);
  EXPECT_EQ(raw->GetErrorText(), L"Solution manager is missing.");

  // A name that names no setup: 515 naming it.
  auto unknown = std::make_unique<CSolveBatchAsynchCmd>(instance, recording, std::vector<AString>{L"Setup1", L"Nope"});
  raw = unknown.get();
  EXPECT_FALSE(project->ExecuteCommand(std::move(unknown)));
  EXPECT_EQ(raw->GetErrorCode(), kCmdFailure);
  EXPECT_GE(raw->GetErrorText().Find(L"Nope"), 0);
  EXPECT_TRUE(recording->simulated.empty());
}

TEST_F(Commands, SecondSetupBeingSimulatedGives540) {
  design->SetEngineManager(nullptr);
  auto mgr = std::make_unique<TestManager>(&factory);
  TestManager* real = mgr.get();
  real->SetEngineGraceTimeMs(200);
  design->SetEngineManager(std::move(mgr));
  SetEngineExtraArguments({"--hang-after", "1"});
  long running = id::invalidID;
  std::vector<SolutionVariationKey> keys{SolutionVariationKey(2, instance->GetCurrentVariationKey(), -1, -1)};
  ASSERT_TRUE(real->Simulate(instance, keys, false, false, running, false, 0, AString(), -1, -1));
  const int created = real->created;

  for (bool meshOps : {false, true}) {
    std::unique_ptr<QuorraCommand> cmd;
    if (meshOps) cmd = std::make_unique<CApplyMeshOpsCmd>(instance, std::vector<AString>{L"Setup1", L"Setup2"});
    else cmd = std::make_unique<CSolveBatchAsynchCmd>(instance, real, std::vector<AString>{L"Setup1", L"Setup2"});
    QuorraCommand* raw = cmd.get();
    EXPECT_FALSE(project->ExecuteCommand(std::move(cmd)));
    EXPECT_EQ(raw->GetErrorCode(), kCmdSetupBeingSimulated);
    EXPECT_EQ(raw->GetErrorText(), L"Solve setup Setup2  is already being simulated.");
  }
  EXPECT_EQ(real->created, created);  // nothing started
  real->AbortSimulations(running);
}

TEST_F(Commands, ApplyMeshOpsGoesToTheFieldInterface) {
  auto cmd = std::make_unique<CApplyMeshOpsCmd>(instance, std::vector<AString>{L"Setup2"});
  CApplyMeshOpsCmd* raw = cmd.get();
  ASSERT_TRUE(project->ExecuteCommand(std::move(cmd)));
  EXPECT_EQ(raw->GetRunID(), 78);
  ASSERT_EQ(recording->meshOps.size(), 1u);
  EXPECT_EQ(recording->meshOps[0].front().GetSetupID(), 2);
  std::vector<ScriptArgInfo> args;
  raw->GetScriptArguments(args);
  EXPECT_EQ(args.size(), 1u);

  // An engine manager without the field interface: 538, nothing reached.
  class PlainManager : public EMEngineManager {
  public:
    using EMEngineManager::EMEngineManager;
  };
  design->SetEngineManager(std::make_unique<PlainManager>(&factory));
  auto again = std::make_unique<CApplyMeshOpsCmd>(instance, std::vector<AString>{L"Setup2"});
  raw = again.get();
  EXPECT_FALSE(project->ExecuteCommand(std::move(again)));
  EXPECT_EQ(raw->GetErrorCode(), kCmdSolutionMgrMissing);
}

TEST_F(Commands, FieldEngineManagerInterfaceAndRuns) {
  TestManager fem(&factory);
  EXPECT_EQ(fem.GetInterface(6), nullptr);
  EXPECT_NE(fem.GetInterface(31), nullptr);
  EXPECT_EQ(fem.GetInterface(31), fem.GetInterface(32));
  EXPECT_EQ(fem.GetInterface(32), static_cast<void*>(static_cast<IFieldEngineManager*>(&fem)));

  // Without a run from the product: false, nothing written.
  fem.makeRuns = false;
  long runID = 5;
  EXPECT_FALSE(fem.ApplyMeshOps(instance, {}, runID));
  EXPECT_EQ(runID, 5);
  IgnoreAllAsserts_G(true);
  EMEngineManager base(&factory);
  EXPECT_FALSE(base.SimulateLink(1, -1, instance, nullptr, runID));  // the base makes no run
  IgnoreAllAsserts_G(false);
}

TEST_F(Commands, SpiceOptionsAreSetFromTheArguments) {
  FieldEngineRun run(nullptr, SolutionVariationKey());
  EXPECT_FALSE(run.GetSpiceDoPspice());
  run.SetSpiceDoPspice(true);
  std::vector<std::string> args;
  run.SetApplyMeshOpsOnly(true);
  run.GetEngineArguments(args);
  EXPECT_NE(std::find(args.begin(), args.end(), "--mesh-ops-only"), args.end());
  EXPECT_TRUE(run.GetSpiceDoPspice());
  EXPECT_FALSE(run.GetSpiceDoHspice() || run.GetSpiceDoSpectre() || run.GetSpiceDoStateSpace());
}

}  // namespace
}  // namespace runtest
