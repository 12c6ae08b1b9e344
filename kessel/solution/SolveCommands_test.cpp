// The solve and mesh-operation commands and the field engine manager's interface.
#include "kessel/solution/SolveCommands.h"

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kessel/solvesetup/testing/SetupTestProduct.h"
#include "kessel/solution/testing/RunTestSupport.h"

namespace runtest {
namespace {

// A manager that records what it was asked and starts nothing.
class RecordingManager : public FieldEngineManager {
public:
  explicit RecordingManager(FactoryBase* f) : FieldEngineManager(f) {}
  // Records the keys and answers run id 77 where ApplyMeshOps answers 78, so the id a command ends
  // up with tells which of the two calls it made.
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

// Puts a RecordingManager in place as the design's engine manager before each test. The design
// owns it and `recording` merely borrows it, so a test that sets another engine manager must not
// use `recording` afterwards.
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

// The three lists cover no names, an order other than that of the ids, and a repeated name.
// {Setup2, Setup1} has to give keys with ids 2 and 1 in that order, {Setup1, Setup1} two equal
// keys, and an empty list still reaches the manager with no keys.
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
  // Setup1 exists and stands first, so the empty `simulated` list below shows that one unknown
  // name refuses the whole request instead of solving the names found before it.
  raw = unknown.get();
  EXPECT_FALSE(project->ExecuteCommand(std::move(unknown)));
  EXPECT_EQ(raw->GetErrorCode(), kCmdFailure);
  EXPECT_GE(raw->GetErrorText().Find(L"Nope"), 0);
  EXPECT_TRUE(recording->simulated.empty());
}

// Setup2 is kept busy by an engine that hangs, then both commands ask for Setup1 and Setup2.
// Setup1 is free, so the refusal has to come from looking past the first name, and the text has to
// name Setup2.
TEST_F(Commands, SecondSetupBeingSimulatedGives540) {
  design->SetEngineManager(nullptr);
  auto mgr = std::make_unique<TestManager>(&factory);
  TestManager* real = mgr.get();
  real->SetEngineGraceTimeMs(200);
  // The mesh command is given no manager of its own and reaches one through the instance, so
  // `real` has to be the design's manager and not just an argument of the solve command.
  design->SetEngineManager(std::move(mgr));
  SetEngineExtraArguments({"--hang-after", "1"});
  long running = id::invalidID;
  std::vector<SolutionVariationKey> keys{SolutionVariationKey(2, instance->GetCurrentVariationKey(), -1, -1)};
  ASSERT_TRUE(real->Simulate(instance, keys, false, false, running, false, 0, AString(), -1, -1));
  // Taken after the hanging run has started, so that an unchanged count at the end means that
  // neither command made a further run.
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
  // Replaces the recording manager, so the checks on `recording` have to stand before this line.
  // The design does have an engine manager now, yet the command gives the same error as without
  // one.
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
  // The interface travels as a void pointer, so it has to be the address of the
  // IFieldEngineManager part of the object. With several base classes that can differ from the
  // address of the object itself, and a caller casting it back would then get a wrong pointer.
  EXPECT_EQ(fem.GetInterface(32), static_cast<void*>(static_cast<IFieldEngineManager*>(&fem)));

  // Without a run from the product: false, nothing written.
  fem.makeRuns = false;
  // A start value that a refused call has to leave alone; any write to the id would show.
  long runID = 5;
  EXPECT_FALSE(fem.ApplyMeshOps(instance, {}, runID));
  EXPECT_EQ(runID, 5);
  IgnoreAllAsserts_G(true);
  EMEngineManager base(&factory);
  EXPECT_FALSE(base.SimulateLink(1, -1, instance, nullptr, runID));  // the base makes no run
  IgnoreAllAsserts_G(false);
}

// Turning on the Pspice option leaves the Hspice, Spectre and state space options off, and it is
// still on after the arguments were built. Restricting the run to mesh operations shows up as an
// engine argument.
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

TEST(MakeSolveKeys, FindsTheSetupsOfTheDesignsSetupModule) {
  using namespace setuptest;
  SetupTestBench bench;
  TestSetup* s1 = bench.AddSetup(L"Setup1");
  TestSetup* s2 = bench.AddSetup(L"Setup2");
  std::vector<SolutionVariationKey> keys;
  AString missing;
  // The names are given in the reverse order of creation, so the ids checked below prove that the
  // keys follow the request and not the setup module.
  ASSERT_TRUE(MakeSolveKeys(bench.instance, {L"Setup2", L"Setup1"}, keys, missing));
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].GetSetupID(), s2->GetID());
  EXPECT_EQ(keys[1].GetSetupID(), s1->GetID());
  // `keys` still holds two entries from the call before, and Setup1 would be found; the list has
  // to come back empty all the same, with `missing` spelled as it was asked for.
  EXPECT_FALSE(MakeSolveKeys(bench.instance, {L"Setup1", L"setup3"}, keys, missing));
  EXPECT_EQ(missing, L"setup3");
  EXPECT_TRUE(keys.empty());
}

// A project file whose setup block does not read: the setup module's block
// is kept as it was read and its setups are not in the design. Solving one of
// them says that it could not be read, where and why (515); a name that no
// setup of the file has still "does not exist".
TEST(SolveCommandsOnAFileRead, ASetupKeptUnreadFromTheFileIsSaidToBeUnreadable) {
  // The process id keeps test processes running at the same time apart, and the removal clears
  // what an earlier run with the same id may have left.
  const fs::path dir = fs::temp_directory_path() / ("kessel-solve-kept-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  setuptest::SetupTestBench b;
  b.AddSweep(b.AddSetup(L"Setup1"), L"Sweep1")
      ->SetLinearCount(FloatValue(1e9, Units::kGigaHertz), FloatValue(3e9, Units::kGigaHertz), 21, true, false);
  b.AddSweep(b.AddSetup(L"Setup2"), L"Other");
  const AString file((dir / "kept.kproj").string());
  AString error;
  ASSERT_TRUE(b.project.Save(file, &error)) << error.ToUtf8();
  std::string text;
  {
    std::ifstream in(file.ToUtf8(), std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Damages one value: the 8 characters of Count=21, written for the sweep of Setup1, become a
  // quoted text where a number belongs. The check that follows matters because replacing at npos
  // would throw.
  const size_t at = text.find("Count=21");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 8, "Count='many'");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the project is opened from the file.
  std::ofstream(file.ToUtf8(), std::ios::binary) << text;

  QuorraProject back(L"Back");
  ASSERT_EQ(back.Open(file, &error), 1) << error.ToUtf8();
  auto* design = dynamic_cast<DesignBase*>(back.GetDesignMgr()->FindDesign(L"D1"));
  ASSERT_NE(design, nullptr);
  std::vector<DesignInstanceBase*> instances;
  design->GetDesignInstances(instances);
  ASSERT_EQ(instances.size(), 1u);
  RecordingManager manager(&b.factory);
  const std::string unreadable =
      "could not be read from the project file (design 'D1', block 'AnalysisSetup'): The setup block 'Setup1' is "
      "damaged. Its sweep 'Sweep1' could not be read. The block is kept as it was read; no setup in it can be "
      "solved until it can be read.";
  // Nothing in Setup2 itself was damaged, but it shares the block with Setup1 and is lost with it,
  // so its message names the sweep of Setup1 as the reason.
  const std::vector<std::pair<AString, std::string>> cases = {
      {L"Setup1", "Solve setup Setup1 " + unreadable},
      {L"Setup2", "Solve setup Setup2 " + unreadable},  // held by the same block
      {L"Nope", "Solve setup Nope does not exist."},
  };
  for (const auto& [name, said] : cases) {
    SCOPED_TRACE(name.ToUtf8());
    auto cmd = std::make_unique<CSolveBatchAsynchCmd>(instances[0], &manager, std::vector<AString>{name});
    CSolveBatchAsynchCmd* raw = cmd.get();
    EXPECT_FALSE(back.ExecuteCommand(std::move(cmd)));
    EXPECT_EQ(raw->GetErrorCode(), kCmdFailure);
    EXPECT_EQ(raw->GetErrorText().ToUtf8(), said);
  }
  EXPECT_TRUE(manager.simulated.empty());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace runtest
