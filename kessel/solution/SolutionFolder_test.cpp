// The results folder of each instance, its command target's enabling, and
// the solved variations the module lists.
#include "kessel/solution/SolutionFolder.h"

#include <gtest/gtest.h>

#include <optional>

#include "host/appframe/ParvVariable.h"
#include "host/appframe/QuorraApp.h"
#include "host/appframe/ReportView.h"
#include "host/appframe/SolutionDialogs.h"
#include "host/mfc/ModalDriver.h"
#include "host/resultstore/SolutionManager.h"
#include "host/plinth/Assert.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"
#include "kessel/design/testing/DesignTestSupport.h"
#include "kessel/solution/SolutionCmdTarget.h"

namespace {

// A concrete module with plain hooks, so the tests exercise the base class's folder and variation
// handling. It has no setup manager, and it counts the calls to SyncSolutionState.
class FolderModule : public CSolutionModule {
public:
  // SetManager asserts that no manager is set yet, so the tests must not set one again on this
  // module.
  explicit FolderModule(DesignBase* d) : CSolutionModule(d, nullptr, 0) { SetManager(d->GetSolutionManager()); }
  int syncs = 0;
  std::unique_ptr<CSolutionCmdTarget> CreateCmdTarget() override { return std::make_unique<CSolutionCmdTarget>(); }
  void UpdateDefinition(int, long) override {}
  // Returning false reports no change of state; the count is what the tests look at.
  bool SyncSolutionState(QuorraCommand*) override {
    ++syncs;
    return false;
  }
};

// Sets up a desktop with the older report style, a design with one instance, and a module that has
// no folders yet. Tests add the instance to the module themselves, so they can see the effect of
// that call.
class ResultsFolder : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    desktop = dynamic_cast<QuorraDesktop*>(GetGlobalIDesktop());
    ASSERT_NE(desktop, nullptr);
    // OnAddInstance returns without making a folder when the desktop supports the new reports, so
    // this has to be off before any instance is added.
    desktop->SetSupportsNewReports(false);
    design = static_cast<designtest::TestDesign*>(
        project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D")));
    instance = design->AddInstance(design->CreateDesignInstance(L"D"));
    module = std::make_unique<FolderModule>(design);
    // Must come before the first OnAddInstance, because a folder copies the order number when it
    // is constructed.
    module->SetResultsFolderOrderNum(7);
  }
  void TearDown() override {
    // The module goes while the design it was built on still exists. The desktop is not owned by
    // the fixture, so its report flag is turned on again for whatever runs next.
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

// Follows one folder from creation to removal, checking that the module, the folder, its command
// target and the instance's child list agree at both ends.
TEST_F(ResultsFolder, MadePerInstanceAndRemoved) {
  module->OnAddInstance(instance);
  module->OnAddInstance(instance);  // once per instance
  ASSERT_EQ(module->GetNumFolders(), 1u);
  auto* folder = dynamic_cast<CSolutionFolder*>(module->GetFolder(instance));
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->GetItemText(), L"Results");
  EXPECT_EQ(GetIconResourceID(folder->GetItemIcon()), 18014u);
  EXPECT_EQ(folder->GetOrderNumber(), 7);
  // The state is synchronized once per folder made: the second OnAddInstance finds the instance in
  // the map and returns before it gets that far.
  EXPECT_EQ(module->syncs, 1);
  std::vector<IItem*> children;
  instance->GetChildItems(children);
  // The folder must hang below the instance as its one child, although the module and not the
  // instance owns it.
  EXPECT_EQ(children, std::vector<IItem*>{folder});

  CSolutionCmdTarget* target = folder->GetCmdTarget();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetDesignInstance(), instance);
  EXPECT_EQ(target->GetFolder(), folder);
  // The target is made before the folder and gets its instance, folder and module afterwards
  // through Init, so these three checks cover that second step.
  EXPECT_EQ(target->GetModule(), module.get());
  std::vector<CCmdTarget*> targets;
  EXPECT_TRUE(module->GetCommandTargets(instance, targets));
  EXPECT_EQ(targets, std::vector<CCmdTarget*>{target});

  // Removal has to take the folder out of the instance's children as well as out of the module's
  // map, or the tree would keep a pointer to a destroyed item.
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

// The enabling follows the data: creating a report needs a solution, while deleting and opening
// need a report. The same CCmdUI objects are passed again, so the later checks see them turn from
// disabled to enabled.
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

  // A solution without any variation is enough to enable report creation.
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

// The result is ordered by setup and then by solution, not by when a key was stored. Setup 1 gives
// w='1mm' and w='2mm' from a; setup 2 gives w='2mm' from b, which is already listed and is
// skipped.
TEST_F(ResultsFolder, SolvedVariationsListedOnce) {
  BaseSolutionManager* mgr = design->GetSolutionManager();
  mgr->AddSimulationSetup(L"Setup1", 1);
  mgr->AddSimulationSetup(L"Setup2", 2);
  const long a = mgr->AddSolution(L"Setup1 : LastAdaptive", 26, 1);
  const long b = mgr->AddSolution(L"Setup2 : Sweep", 26, 2);
  // Stored first on purpose: a walk in order of storing would put w='2mm' at the front.
  mgr->AddVariation(b, L"w='2mm'");
  mgr->AddVariation(a, L"w='1mm'");
  mgr->AddVariation(a, L"w='2mm'");
  // Old content must be cleared, not added to.
  std::list<AString> solved{L"stale"};
  module->GetAllSolvedVariationsInDesign(solved);
  EXPECT_EQ(solved, (std::list<AString>{L"w='1mm'", L"w='2mm'"}));
}

TEST_F(ResultsFolder, ThermalLinkQueriesGoByExactLinkType) {
  // Returns fixed values from the two overridden queries, so a list that stays empty proves that
  // the call was not passed on.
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
  // Differs from the accepted link type just in the case of its first letter, and that is enough
  // to leave the outputs alone.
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

// ---- output variables, solution browsing, report views ---------------------

CSolutionCmdTarget* TargetOf(CSolutionModule& module, IDesignInstance* instance) {
  // Has no effect for an instance that already has a folder. The result is null when the desktop
  // setting kept the folder from being made.
  module.OnAddInstance(instance);
  auto* folder = static_cast<CSolutionFolder*>(module.GetFolder(instance));
  return folder ? folder->GetCmdTarget() : nullptr;
}

TEST_F(ResultsFolder, OutputVariablesEditedInTheirDialog) {
  CSolutionCmdTarget* target = TargetOf(*module, instance);
  ASSERT_NE(target, nullptr);
  // The existing variable has id 4, which is why the one added through the dialog is expected to
  // get 5.
  design->GetOutputVariables().emplace_back(4, L"Gain", L"dB(S(1,1))");
  std::vector<AString> listed;
  CModalDriver driver;
  // Runs while OnCreateOutputVariables has the dialog open, so checks on the unfinished state
  // belong in here. The locals it captures must outlive that call.
  driver.OnDialog(COutputVariablesDlg::k_TemplateID, [&](CDialog& d) {
    auto& dlg = static_cast<COutputVariablesDlg&>(d);
    EXPECT_EQ(dlg.GetSolution(), nullptr);
    // Refused: a taken name (other case), a name that is no plain name, no expression.
    for (auto [name, expr] : std::vector<std::pair<const wchar_t*, const wchar_t*>>{
             {L"gain", L"1"}, {L"2x", L"1"}, {L"a b", L"1"}, {L"Loss", L""}}) {
      dlg.SetDlgItemText(COutputVariablesDlg::k_NameEdit, name);
      dlg.SetDlgItemText(COutputVariablesDlg::k_ExpressionEdit, expr);
      EXPECT_FALSE(dlg.OnAdd()) << name;
    }
    // The same name was refused above for its empty expression. It is accepted now, so a refused
    // entry must not have reserved the name.
    dlg.SetDlgItemText(COutputVariablesDlg::k_NameEdit, L"Loss");
    dlg.SetDlgItemText(COutputVariablesDlg::k_ExpressionEdit, L"1-mag(S(1,1))^2");
    dlg.UserClick(COutputVariablesDlg::k_AddButton);
    for (int i = 0; i < dlg.GetList().GetCount(); ++i) {
      AString t;
      dlg.GetList().GetText(i, t);
      listed.push_back(t);
    }
    // The dialog edits its own list. The design still holds Gain alone and gets the second
    // variable after OK.
    EXPECT_EQ(design->GetOutputVariables().size(), 1u);  // not before OK
    dlg.UserClick(IDOK);
  });
  // One answer for each of the four refused entries. They are queued before the command runs,
  // because the boxes come up inside the dialog handler.
  for (int i = 0; i < 4; ++i) driver.AnswerMessageBox(IDOK);
  target->OnCreateOutputVariables();
  EXPECT_EQ(listed, (std::vector<AString>{L"Gain = dB(S(1,1))", L"Loss = 1-mag(S(1,1))^2"}));
  ASSERT_EQ(design->GetOutputVariables().size(), 2u);
  EXPECT_EQ(design->GetOutputVariables()[1].GetName(), L"Loss");
  EXPECT_EQ(design->GetOutputVariables()[1].GetID(), 5);

  // Delete, then Cancel: the design keeps its list.
  driver.OnDialog(COutputVariablesDlg::k_TemplateID, [&](CDialog& d) {
    auto& dlg = static_cast<COutputVariablesDlg&>(d);
    // Removes Gain from the dialog's list of two, leaving one there, while the design must still
    // have two after Cancel.
    dlg.GetList().SetCurSel(0);
    dlg.UserClick(COutputVariablesDlg::k_DeleteButton);
    EXPECT_EQ(dlg.GetVariables().size(), 1u);
    dlg.UserClick(IDCANCEL);
  });
  target->OnCreateOutputVariables();
  EXPECT_EQ(design->GetOutputVariables().size(), 2u);
  AString report;
  EXPECT_TRUE(driver.Verify(&report)) << report;
}

TEST_F(ResultsFolder, BrowseSolutionsListsSolvedVariations) {
  CSolutionCmdTarget* target = TargetOf(*module, instance);
  BaseSolutionManager* mgr = design->GetSolutionManager();
  // No simulation setup is added here, yet the dialog lists the keys. This differs from
  // GetAllSolvedVariationsInDesign, which reaches solutions through their setups.
  const long a = mgr->AddSolution(L"Setup1 : LastAdaptive", 26, 1);
  mgr->AddVariation(a, L"w='1mm'");
  mgr->AddVariation(a, L"w='2mm'");
  std::vector<AString> listed;
  CModalDriver driver;
  driver.OnDialog(CBrowseSolutionsDlg::k_TemplateID, [&](CDialog& d) {
    auto& dlg = static_cast<CBrowseSolutionsDlg&>(d);
    EXPECT_EQ(dlg.GetInstance(), instance);
    EXPECT_EQ(dlg.GetModuleName(), L"Solutions");
    for (int i = 0; i < dlg.GetList().GetCount(); ++i) {
      AString t;
      dlg.GetList().GetText(i, t);
      listed.push_back(t);
    }
    dlg.UserClick(IDCANCEL);
  });
  target->OnBrowseSolutions();
  // A row is the solution name, a colon and the key, so a solution with two variations takes two
  // rows.
  EXPECT_EQ(listed, (std::vector<AString>{L"Setup1 : LastAdaptive: w='1mm'", L"Setup1 : LastAdaptive: w='2mm'"}));
  AString report;
  EXPECT_TRUE(driver.Verify(&report)) << report;

  // An instance without a design opens nothing (no dialog is scripted).
  class Orphan : public DesignInstanceBase {
  public:
    // Has no design behind it, the case in which a command target must return before it opens a
    // dialog or touches a report.
    Orphan() : DesignInstanceBase(L"O", L"O", nullptr, 9) {}
    DesignBase* GetDesignBase() const override { return nullptr; }
    AString GetInstanceBlockName() const override { return L"O"; }
  } orphan;
  CSolutionCmdTarget lone;
  // Init is called directly because no folder is needed: the folder and the setup manager may both
  // be null for these commands.
  lone.Init(&orphan, nullptr, module.get(), nullptr);
  CModalDriver strict;
  lone.OnBrowseSolutions();
  lone.OnCreateOutputVariables();
  lone.OnOpenAllReports();
  EXPECT_TRUE(strict.Verify(&report)) << report;
}

// Three reports cover the cases: one view already open, one report without a view, and one view
// still closed.
TEST_F(ResultsFolder, OpenAllReportsOpensClosedViewsThenUpdates) {
  CSolutionCmdTarget* target = TargetOf(*module, instance);
  CDesignDerivedDataManager& derived = design->GetDerivedDataManager();
  // Counts are compared with this starting value, so updates made during the setup do not matter.
  const int before = derived.GetFullUpdates();
  target->OnOpenAllReports();  // no reports: nothing opened, no update
  EXPECT_EQ(derived.GetFullUpdates(), before);

  IReport* r1 = instance->DoCreateNewReport(nullptr);
  // Sits between the two reports with views, so a loop that stopped here instead of skipping it
  // would leave v3 closed.
  instance->AddReportToList(std::make_unique<CReport>(L"NoView", 0));  // a report without a view
  IReport* r3 = instance->DoCreateNewReport(nullptr);
  CReportView* v1 = dynamic_cast<IReportWithView*>(r1)->GetReportView();
  CReportView* v3 = dynamic_cast<IReportWithView*>(r3)->GetReportView();
  v1->OpenFor(instance);
  target->OnOpenAllReports();
  EXPECT_TRUE(v3->IsOpenFor(instance));
  // Still 1 from the direct OpenFor above: a view that is open is not opened again.
  EXPECT_EQ(v1->GetOpenCount(), 1);
  EXPECT_EQ(v3->GetOpenCount(), 1);
  // One full update for the whole command, after the opening, and not one for each view.
  EXPECT_EQ(derived.GetFullUpdates(), before + 1);

  // Every view open already: nothing opens and nothing updates.
  target->OnOpenAllReports();
  EXPECT_EQ(derived.GetFullUpdates(), before + 1);
  // Unlike opening, the explicit update command runs even when no view changed, which takes the
  // count to before + 2.
  target->OnUpdateReports();
  EXPECT_EQ(derived.GetFullUpdates(), before + 2);
  // A desktop that shows reports its newer way updates through its own framework.
  desktop->SetSupportsNewReports(true);
  target->OnUpdateReports();
  EXPECT_EQ(derived.GetFullUpdates(), before + 2);
  desktop->SetSupportsNewReports(false);
}

// ---- applying a solved variation -------------------------------------------

class ChooserInstance : public designtest::TestInstance {
public:
  using designtest::TestInstance::TestInstance;
  // Answers from the test instead of asking the user. An empty answer acts as Cancel; otherwise
  // the answer becomes the variation, and isCurrent tells whether it equals the instance's present
  // key.
  bool ChooseSolvedVariation(bool& isCurrent, AString& variation, const std::list<AString>& solved) override {
    ++asked;
    // Taken before variation is overwritten, since the argument brings in the current key and
    // carries out the chosen one.
    shown = variation;
    offered = solved;
    if (!answer) return false;
    variation = *answer;
    isCurrent = variation == GetCurrentVariationKey();
    return true;
  }
  std::optional<AString> answer;
  AString shown;
  std::list<AString> offered;
  int asked = 0;
};

// Adds three variables that differ in whether an instance may set them: w is a plain value, h is
// an expression of w, and t is read-only.
class ApplyVariation : public ResultsFolder {
protected:
  void SetUp() override {
    ResultsFolder::SetUp();
    CVariableList& vars = design->GetDesignEditor().GetLocalVariables();
    vars.SetVariable(L"w", Value(L"1mm", Units::kNoUnits));
    vars.SetVariable(L"h", Value(L"w/2", Units::kNoUnits));  // follows w
    vars.SetVariable(L"t", Value(L"5um", Units::kNoUnits), CVariableList::k_ReadOnlyFlag);
    // A second instance of the same design, so that a test can check that applying a variation to
    // one leaves the other alone. The design owns it; this pointer is for access.
    chooser = static_cast<ChooserInstance*>(
        design->AddInstance(std::make_unique<ChooserInstance>(design, L"D2")));
    desktop->GetMessageManager()->ClearQueue();
  }
  // Stores the keys in the order given and does not remove repeats, which lets a test see the
  // module do that.
  void Solve(const std::vector<AString>& keys) {
    BaseSolutionManager* mgr = design->GetSolutionManager();
    mgr->AddSimulationSetup(L"Setup1", 1);
    const long s = mgr->AddSolution(L"Setup1 : LastAdaptive", 26, 1);
    for (const AString& k : keys) mgr->AddVariation(s, k);
  }
  // Questions are read from the desktop's message manager, so tests compare counts before and
  // after a call.
  size_t Questions() { return desktop->GetMessageManager()->GetQuestions().size(); }
  ChooserInstance* chooser = nullptr;
};

TEST_F(ApplyVariation, NothingSolvedSaysSoInABox) {
  const size_t before = Questions();
  module->DoApplySolvedVariation(chooser);
  ASSERT_EQ(Questions(), before + 1);
  const auto& q = desktop->GetMessageManager()->GetQuestions().back();
  EXPECT_EQ(q.message.GetLibrary(), 30000);
  EXPECT_EQ(q.message.GetNumber(), 156);
  EXPECT_EQ(q.message.GetHelpId(), 30022);
  EXPECT_EQ(q.message.GetSeverity(), QuorraMessage::k_Error);
  // The low four bits hold the button choice of a message box. The error icon is 0x10, outside the
  // mask, so this looks at the buttons alone.
  EXPECT_EQ(q.style & 0xF, MB_OK);
  // With nothing to offer, the chooser must not come up at all.
  EXPECT_EQ(chooser->asked, 0);
}

TEST_F(ApplyVariation, ChosenVariationSetsTheApplicableVariables) {
  const AString current = chooser->GetCurrentVariationKey();
  // The first key is stored twice and must be offered once, at its first position.
  Solve({L"h='w/2' t='5um' w='3mm'", current, L"h='w/2' t='5um' w='3mm'"});
  // Cancelled, or the instance's own chosen: nothing changes.
  module->DoApplySolvedVariation(chooser);
  // The call above had no answer and so was cancelled. This one accepts the current key, which
  // ends in the same way through isCurrent.
  chooser->answer = current;
  module->DoApplySolvedVariation(chooser);
  EXPECT_EQ(chooser->GetCurrentVariationKey(), current);
  EXPECT_EQ(chooser->shown, current);
  EXPECT_EQ(chooser->offered, (std::list<AString>{L"h='w/2' t='5um' w='3mm'", current}));

  // Another one: w is set; h follows w; the read-only t is not set.
  chooser->answer = AString(L"h='7mm' t='9um' w='3mm'");
  // The key names all three variables, but only the applicable one is handed to the instance. So w
  // becomes 3mm, while 7mm for h and 9um for t are dropped and the resulting key still shows w/2
  // and 5um.
  module->DoApplySolvedVariation(chooser);
  EXPECT_EQ(chooser->asked, 3);
  const VariableValues& own = chooser->GetInstanceVariation();
  ASSERT_NE(own.GetVariable(L"w"), nullptr);
  EXPECT_EQ(own.GetVariable(L"w")->GetText(), L"3mm");
  // Null means that the instance has no value of its own and goes on using the design's.
  EXPECT_EQ(own.GetVariable(L"h"), nullptr);
  EXPECT_EQ(own.GetVariable(L"t"), nullptr);
  EXPECT_EQ(chooser->GetCurrentVariationKey(), L"h='w/2' t='5um' w='3mm'");
  EXPECT_EQ(instance->GetCurrentVariationKey(), current);  // the other instance keeps its values

  // A chosen key that does not resolve changes nothing.
  chooser->answer = AString(L"w='3mm");
  // The closing quote is missing, so resolving the key fails and the module returns before it
  // builds a property list.
  module->DoApplySolvedVariation(chooser);
  EXPECT_EQ(chooser->GetCurrentVariationKey(), L"h='w/2' t='5um' w='3mm'");
}

// Checks the two steps behind applying a variation separately: which variables are marked as
// applicable, and that a set of values is taken as a whole or not at all.
TEST_F(ApplyVariation, ParavexVarsAndApplyRefuseWhatTheyCannotSet) {
  PropList list(1);
  chooser->GetParavexVars(list, 1, true);
  ASSERT_EQ(list.GetNames(), (std::vector<AString>{L"w", L"h", L"t"}));
  EXPECT_TRUE(ParvVariable::IsApplicable(list[0]));
  EXPECT_FALSE(ParvVariable::IsApplicable(list[1]));
  // A read-only variable is listed and still counts as a variable; it just cannot be applied.
  EXPECT_FALSE(ParvVariable::IsApplicable(list[2]));
  EXPECT_TRUE(ParvVariable::IsParvVariable(list[2]));
  // The first names no variable of the design and the second has a text that ends in an operator.
  // Either one must make the whole call fail.
  Property unknown(L"nope", PropKind::k_Text, L"1mm", PropFlagSet{});
  Property bad(L"w", PropKind::k_Text, L"3mm+", PropFlagSet{});
  Property good(L"w", PropKind::k_Text, L"4mm", PropFlagSet{});
  // The good value comes first in both lists, so a version that set values while still checking
  // would leave w at 4mm behind.
  EXPECT_FALSE(chooser->ApplyDesignVariation({&good, &unknown}));
  EXPECT_FALSE(chooser->ApplyDesignVariation({&good, &bad}));
  EXPECT_EQ(chooser->GetInstanceVariation().GetVariable(L"w"), nullptr);  // nothing half-set
  EXPECT_TRUE(chooser->ApplyDesignVariation({&good}));
  EXPECT_EQ(chooser->GetInstanceVariation().GetVariable(L"w")->GetText(), L"4mm");
}

}  // namespace
