// The EM engine manager's own operations, in process.
#include "host/linkbridge/DataLinkCBPipe.h"
#include "host/plinth/SettingsStore.h"
#include "kessel/solution/testing/RunTestSupport.h"

namespace runtest {
namespace {

using EMEngineManagerOps = RunFixture;

TEST_F(EMEngineManagerOps, PrepareToSolveAsksToSaveAsTheOptionsSay) {
  BaseSolutionManager* solutions = design->GetSolutionManager();
  std::vector<QuorraMessage> asked;
  std::vector<unsigned> styles;
  int answer = 7;
  app.GetMessageManager()->SetAskUserHandler([&](const QuorraMessage& m, const AString&, unsigned style) {
    asked.push_back(m);
    styles.push_back(style);
    return answer;
  });
  // Saved project: no question, the solution files are prepared.
  int inits = solutions->GetFileManagerInitCount();
  EXPECT_TRUE(manager->PrepareToSolve(design));
  EXPECT_EQ(solutions->GetFileManagerInitCount(), inits + 1);
  EXPECT_TRUE(asked.empty());

  // Unsaved edits in a project with a folder: saved without asking, and the
  // solve is prepared as after no save (whether it may write into the
  // results folder is decided where the run starts).
  project->SetModified(true);
  EXPECT_TRUE(manager->PrepareToSolve(design));
  EXPECT_FALSE(project->IsModified());
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(solutions->GetFileManagerInitCount(), inits + 2);

  // A project never saved must confirm: 5/10204, Yes/No with a warning icon.
  QuorraProject fresh(L"Fresh", AString(), &desktop);
  RunDesign other(&factory, &fresh, L"Other");
  fresh.SetModified(true);
  inits = other.GetSolutionManager()->GetFileManagerInitCount();
  EXPECT_FALSE(manager->PrepareToSolve(&other));  // No
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].GetLibrary(), 5);
  EXPECT_EQ(asked[0].GetNumber(), 10204);
  EXPECT_EQ(asked[0].GetHelpId(), 5290);
  EXPECT_EQ(styles[0], 52u);
  EXPECT_EQ(other.GetSolutionManager()->GetFileManagerInitCount(), inits);
  answer = 6;  // Yes
  EXPECT_TRUE(manager->PrepareToSolve(&other));
  EXPECT_EQ(other.GetSolutionManager()->GetFileManagerInitCount(), inits + 1);

  // The option off: nothing asked.
  other.options.SetSaveBeforeSolving(false);
  asked.clear();
  EXPECT_TRUE(manager->PrepareToSolve(&other));
  EXPECT_TRUE(asked.empty());
  app.GetMessageManager()->SetAskUserHandler(nullptr);
}

TEST_F(EMEngineManagerOps, AnalyzeCallbacksByJobAndTask) {
  struct Cb : ISimulationCallback {
    void NotifyOnCompletion(IDesignInstance*, const SolutionVariationKey&, RunStatusType, long, void*) override {}
  } first, second;
  manager->RegisterAnalyzeCallback(2, 0, &second);
  manager->RegisterAnalyzeCallback(1, 5, &first);
  manager->RegisterAnalyzeCallback(1, 5, &second);  // the first one stays
  EXPECT_EQ(manager->GetAnalyzeCallback(1, 5), &first);
  EXPECT_EQ(manager->GetAnalyzeCallback(3, 3), nullptr);
  EXPECT_TRUE(manager->HaveRegisteredCallbackFor(&second));
  manager->ClearAnalyzeCallback(2, 0);
  EXPECT_FALSE(manager->HaveRegisteredCallbackFor(&second));
}

TEST_F(EMEngineManagerOps, DistributedMachinesFromTheMachineConfiguration) {
  SettingsStore& store = desktop.GetSettingsStore();
  const AString section = L"MachineConfiguration";
  store.DeleteSection(0, section);
  EXPECT_EQ(manager->GetNumDistribMachines(), 0);
  store.WriteInt(0, section, L"MachineCount", 4);
  store.WriteInt(0, section, L"Mode_RunProduct", 2);
  EXPECT_EQ(manager->GetNumDistribMachines(), 4);
  store.WriteBool(0, section, L"OverrideActive", true);
  store.WriteInt(0, section, L"OverrideMode", 0);
  EXPECT_EQ(manager->GetNumDistribMachines(), 0);
  store.WriteInt(0, section, L"OverrideMode", -1);  // -1: the product's mode holds
  EXPECT_EQ(manager->GetNumDistribMachines(), 4);
  store.DeleteSection(0, section);
}

TEST_F(EMEngineManagerOps, SimulateLinkToARunningRunById) {
  AString text;
  EXPECT_FALSE(manager->SimulateLink(12345, text, nullptr));
  SetEngineExtraArguments({"--hang-after", "1"});
  const long runID = Start({L"Setup1"});

  // The base run does not forward requests to its engine: false, but the
  // run keeps the pipe and the request counts as returned.
  EXPECT_FALSE(manager->SimulateLink(runID, text, new PartnerPipe));
  auto* run = dynamic_cast<EMEngineRun*>(manager->FindEngineRun(runID));
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->HasSimLinkCB());
  EXPECT_TRUE(run->IsSimLinkRequestReturnedToTarget());
  manager->AbortSimulations(runID);
}

TEST_F(EMEngineManagerOps, ReportsUpdateAsTheOptionSays) {
  struct Derived : IDesignDerivedDataManager2 {
    void CentralizedUpdate(QuorraCommand*) override { ++updates; }
    int updates = 0;
  };
  class ReportingDesign : public RunDesign {
  public:
    using RunDesign::RunDesign;
    IDesignDerivedDataManager2* GetIDesignDerivedDataManager2() override { return &derived; }
    Derived derived;
  };
  ReportingDesign rd(&factory, project.get(), L"Reports");
  rd.options.SetDesktop(&desktop);
  RunInstance ri(&rd, L"Reports");
  SettingsStore& store = desktop.GetSettingsStore();
  const AString key = rd.options.GetKeyPath();
  struct Case {
    const wchar_t* option;
    RunStatusType status;
    int updates;
  } cases[] = {{L"After Each Variation", kRunDone, 1}, {L"On Completion", kRunDone, 1},
               {L"On Completion", kRunWaiting, 0},   {L"Never", kRunDone, 0},
               {L"Automatically", kRunDone, 0},      {L"no such mode", kRunDone, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.option).ToUtf8());
    store.WriteString(0, key, rd.GetProductName(), c.option);
    rd.derived.updates = 0;
    TestRun run(rd.manager);
    run.SetDesignInstance(&ri);
    run.SetRunStatus(c.status);
    run.UpdateReportsOnCompletion();
    EXPECT_EQ(rd.derived.updates, c.updates);
  }
  store.DeleteValue(0, key, rd.GetProductName());
}

}  // namespace
}  // namespace runtest
