// The results folder of each instance, its command target's enabling, and
// the solved variations the module lists.
#include "kessel/solution/SolutionFolder.h"

#include <gtest/gtest.h>

#include "host/appframe/QuorraApp.h"
#include "host/plinth/Assert.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"
#include "kessel/design/testing/DesignTestSupport.h"
#include "kessel/solution/SolutionCmdTarget.h"

namespace {

class FolderModule : public CSolutionModule {
public:
  explicit FolderModule(DesignBase* d) : CSolutionModule(d, nullptr, 0) { SetManager(d->GetSolutionManager()); }
  int syncs = 0;
  std::unique_ptr<CSolutionCmdTarget> CreateCmdTarget() override { return std::make_unique<CSolutionCmdTarget>(); }
  void UpdateDefinition(int, long) override {}
  bool SyncSolutionState(QuorraCommand*) override {
    ++syncs;
    return false;
  }
};

class ResultsFolder : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    desktop = dynamic_cast<QuorraDesktop*>(GetGlobalIDesktop());
    ASSERT_NE(desktop, nullptr);
    desktop->SetSupportsNewReports(false);
    design = static_cast<designtest::TestDesign*>(
        project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D")));
    instance = design->AddInstance(design->CreateDesignInstance(L"D"));
    module = std::make_unique<FolderModule>(design);
    module->SetResultsFolderOrderNum(7);
  }
  void TearDown() override {
    module.reset();
    desktop->SetSupportsNewReports(true);
    InitializeKessel(nullptr);
  }

  QuorraApp app;
  QuorraDesktop* desktop = nullptr;
  designtest::TestFactory factory;
  QuorraProject project{L"P"};
  designtest::TestDesign* design = nullptr;
  DesignInstanceBase* instance = nullptr;
  std::unique_ptr<FolderModule> module;
};

TEST_F(ResultsFolder, MadePerInstanceAndRemoved) {
  module->OnAddInstance(instance);
  module->OnAddInstance(instance);  // once per instance
  ASSERT_EQ(module->GetNumFolders(), 1u);
  auto* folder = dynamic_cast<CSolutionFolder*>(module->GetFolder(instance));
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->GetItemText(), L"Results");
  EXPECT_EQ(GetIconResourceID(folder->GetItemIcon()), 18014u);
  EXPECT_EQ(folder->GetOrderNumber(), 7);
  EXPECT_EQ(module->syncs, 1);
  std::vector<IItem*> children;
  instance->GetChildItems(children);
  EXPECT_EQ(children, std::vector<IItem*>{folder});

  CSolutionCmdTarget* target = folder->GetCmdTarget();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetDesignInstance(), instance);
  EXPECT_EQ(target->GetFolder(), folder);
  EXPECT_EQ(target->GetModule(), module.get());
  std::vector<CCmdTarget*> targets;
  EXPECT_TRUE(module->GetCommandTargets(instance, targets));
  EXPECT_EQ(targets, std::vector<CCmdTarget*>{target});

  module->OnRemoveInstance(instance);
  EXPECT_EQ(module->GetFolder(instance), nullptr);
  children.clear();
  instance->GetChildItems(children);
  EXPECT_TRUE(children.empty());
  targets.clear();
  EXPECT_FALSE(module->GetCommandTargets(instance, targets));

  // A desktop that shows reports its newer way gets no folder.
  desktop->SetSupportsNewReports(true);
  module->OnAddInstance(instance);
  EXPECT_EQ(module->GetNumFolders(), 0u);
}

TEST_F(ResultsFolder, ReportCommandsFollowTheReports) {
  module->OnAddInstance(instance);
  CSolutionCmdTarget* target = static_cast<CSolutionFolder*>(module->GetFolder(instance))->GetCmdTarget();
  CCmdUI create, del, open, update;
  target->OnUpdateCreateReport(&create);
  target->OnUpdateDeleteAllReports(&del);
  target->OnUpdateOpenAllReports(&open);
  target->OnUpdateUpdateReports(&update);
  EXPECT_FALSE(create.IsEnabled());
  EXPECT_FALSE(del.IsEnabled());
  EXPECT_FALSE(open.IsEnabled());
  EXPECT_FALSE(update.IsEnabled());

  design->GetSolutionManager()->AddSolution(L"Setup1 : LastAdaptive", 26, 1);
  target->OnUpdateCreateReport(&create);
  EXPECT_TRUE(create.IsEnabled());
  target->OnCreateReport();
  ASSERT_EQ(instance->GetReports().size(), 1u);
  target->OnUpdateDeleteAllReports(&del);
  target->OnUpdateOpenAllReports(&open);
  EXPECT_TRUE(del.IsEnabled());
  EXPECT_TRUE(open.IsEnabled());
  target->OnDeleteAllReports();
  EXPECT_TRUE(instance->GetReports().empty());
}

TEST_F(ResultsFolder, SolvedVariationsListedOnce) {
  BaseSolutionManager* mgr = design->GetSolutionManager();
  mgr->AddSimulationSetup(L"Setup1", 1);
  mgr->AddSimulationSetup(L"Setup2", 2);
  const long a = mgr->AddSolution(L"Setup1 : LastAdaptive", 26, 1);
  const long b = mgr->AddSolution(L"Setup2 : Sweep", 26, 2);
  mgr->AddVariation(b, L"w='2mm'");
  mgr->AddVariation(a, L"w='1mm'");
  mgr->AddVariation(a, L"w='2mm'");
  std::list<AString> solved{L"stale"};
  module->GetAllSolvedVariationsInDesign(solved);
  EXPECT_EQ(solved, (std::list<AString>{L"w='1mm'", L"w='2mm'"}));
}

TEST_F(ResultsFolder, ThermalLinkQueriesGoByExactLinkType) {
  class LinkModule : public FolderModule {
  public:
    using FolderModule::FolderModule;
    int GetSweepsForThalmThermalLink(const ISolution*, std::list<double>& sweeps, AString& text) const override {
      sweeps = {1e9};
      text = L"GHz";
      return 1;
    }
    void GetModelObjectsForThalmThermalLink(std::list<AString>& a, std::list<AString>& b) const override {
      a = {L"Box1"};
      b = {L"Box2"};
    }
  };
  LinkModule m(design);
  std::list<double> sweeps;
  AString text;
  m.GetSweepsForThalmLink(nullptr, L"ThalmThermal", sweeps, text);
  EXPECT_TRUE(sweeps.empty());
  m.GetSweepsForThalmLink(nullptr, L"thalmThermal", sweeps, text);
  EXPECT_EQ(sweeps, std::list<double>{1e9});
  std::list<AString> a, b;
  m.GetModelObjectsForThalmLink(L"other", a, b);
  EXPECT_TRUE(a.empty());
  m.GetModelObjectsForThalmLink(L"thalmThermal", a, b);
  EXPECT_EQ(b, std::list<AString>{L"Box2"});
}

}  // namespace
