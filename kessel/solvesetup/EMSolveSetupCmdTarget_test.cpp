// The setup menu target: which command each handler builds, for the selected
// setup or all of them, and when each update handler enables its entry.
#include "kessel/solvesetup/EMSolveSetupCmdTarget.h"

#include <gtest/gtest.h>

#include "host/mfc/Dialog.h"
#include "host/plinth/Assert.h"
#include "host/plugframe/UISolveSetup.h"
#include "host/viewassets/ItemBase.h"
#include "host/viewkit/Desktop.h"
#include "kessel/design/ClearLinkedDataCommand.h"
#include "kessel/solution/SolutionCmdTarget.h"
#include "kessel/solution/SolutionModule.h"
#include "kessel/solution/SolveCommands.h"
#include "kessel/solvesetup/LinkableSetupCommands.h"
#include "kessel/solvesetup/RestartRevertCommands.h"
#include "kessel/solvesetup/testing/SetupTestProduct.h"

namespace {

using setuptest::SetupTestBench;

// Answers tab id 7 whatever it is asked. No expectation in these tests rests on that value.
class MenuUISetup : public CUISolveSetup {
public:
  using CUISolveSetup::CUISolveSetup;
  int GetPropTabID(int) const override { return 7; }
};

// Matches on the variation text alone and ignores the second argument. The two ids are given per
// entry so that a test can tell from a key which solution was picked.
struct FakeSolution : ISetupSolution {
  AString variation;
  long id = -1, sub = -1;
  FakeSolution(AString v, long i, long s) : variation(std::move(v)), id(i), sub(s) {}
  bool MatchesVariation(const AString& v, long) const override { return v == variation; }
  long GetKeySolutionID() const override { return id; }
  long GetKeySubID() const override { return sub; }
};

// Counts as solved for the target once `solutions` holds an entry. The pointers are borrowed, so
// the solutions must outlive their use here. The default sub id 9 differs from every sub id
// expected in a key below, so a key built from it would fail the comparison.
struct FakeSimSetup : ISimulationSetup {
  AString name;
  long id = -1;
  std::vector<const ISetupSolution*> solutions;
  AString GetName() const override { return name; }
  long GetID() const override { return id; }
  long GetDefaultSubID() const override { return 9; }
  void GetSolutions(std::vector<const ISetupSolution*>& out) const override { out = solutions; }
};

// Stands in for the design's solution manager with answers the test can change between calls. The
// setups are borrowed pointers, and `asked` keeps the two flags of each query in call order
// without filtering by them.
class FakeSolutionMgr : public BaseSolutionManager {
public:
  bool hasData = false;
  std::vector<const ISimulationSetup*> setups;
  std::vector<std::pair<bool, bool>> asked;
  bool HasSolutionData() const override { return hasData; }
  int GetSimulationSetups(std::vector<const ISimulationSetup*>& out, bool a, bool b) const override {
    // The query is const but has to be logged. Casting the const away is legal because the tests
    // create the manager as a non-const object.
    const_cast<FakeSolutionMgr*>(this)->asked.emplace_back(a, b);
    out = setups;
    return static_cast<int>(setups.size());
  }
};

// Answers each of the three thermal questions by membership of the setup's pointer in a set, so a
// test can switch one condition on for one setup and leave the others off.
class ThermalModule : public CSolutionModule {
public:
  using CSolutionModule::CSolutionModule;
  IItem* GetFolder(IDesignInstance*) override { return nullptr; }
  std::unique_ptr<CSolutionCmdTarget> CreateCmdTarget() override { return nullptr; }
  void UpdateDefinition(int, long) override {}
  std::set<const ISimulationSetup*> canApply, dropBox, applied;
  bool CanThermalFeedbackBeApplied(const ISimulationSetup* s) const override { return canApply.count(s) != 0; }
  bool HasTemperatureInThermalFeedbackDropBox(const ISimulationSetup* s) const override { return dropBox.count(s) != 0; }
  bool HasAppliedThermalFeedback(const ISimulationSetup* s) const override { return applied.count(s) != 0; }
};

// The product's target: its handlers made public for the test, and the
// selected simulation setup as the test sets it.
class ProductTarget : public EMSolveSetupCmdTarget {
public:
  // Independent of the tree: setting it selects no item, and selecting an item does not change it.
  // Tests that need both kinds of selection must set both.
  const ISimulationSetup* selectedSim = nullptr;
  const ISimulationSetup* GetSelectedSimulationSetup() const override { return selectedSim; }
  using EMSolveSetupCmdTarget::EnableClearLinkedData;
  using EMSolveSetupCmdTarget::EnableConvergence;
  using EMSolveSetupCmdTarget::EnableCreateQuickReport;
  using EMSolveSetupCmdTarget::OnApplyMeshOps;
  using EMSolveSetupCmdTarget::OnClearLinkedData;
  using EMSolveSetupCmdTarget::OnListAnalysis;
  using EMSolveSetupCmdTarget::OnRestartTransientSolve;
  using EMSolveSetupCmdTarget::OnRevertToInitialTemperature;
  using EMSolveSetupCmdTarget::OnSolveSetupDisable;
  using EMSolveSetupCmdTarget::OnSolveSetupEnable;
  using EMSolveSetupCmdTarget::OnUpdateProfileOrSolutionData;
  using EMSolveSetupCmdTarget::OnUpdateRevertToInitialTemperature;
  using EMSolveSetupCmdTarget::OnUpdateSetupForAnalyze;
  using EMSolveSetupCmdTarget::OnViewSolnIndependentDisplay;
  using EMSolveSetupCmdTarget::OnViewSolution;
};

// A design with two setups shown as items in a project window, and a target bound to the same
// module. The member order matters: each item points to its UI setup and each UI setup to its
// setup, so they are built in that order. Members are destroyed in reverse, which lets the items
// go before the desktop they were inserted in.
struct MenuBench : SetupTestBench {
  QuorraDesktop desktop;
  setuptest::TestSetup* setup1 = AddSetup(L"Setup1");
  setuptest::TestSetup* setup2 = AddSetup(L"Setup2");
  MenuUISetup ui1{setup1}, ui2{setup2};
  CSolveSetupItem item1{&ui1, Module(), instance}, item2{&ui2, Module(), instance};
  ProductTarget target;
  MenuBench() {
    // The global keeps the address of a member, so the destructor has to reset it before that
    // member is gone.
    SetGlobalIDesktop(&desktop);
    desktop.GetProjectWindow()->InsertItem(&item1, nullptr, 1);
    desktop.GetProjectWindow()->InsertItem(&item2, nullptr, 1);
    target.Init(Module(), instance);
    // The shown boxes are kept outside the bench. Emptying the list here lets a test count only
    // the boxes its own commands raise.
    ClearShownMessageBoxes();
  }
  ~MenuBench() {
    // The destructor body runs before any member is destroyed, so the selection is dropped while
    // both items still exist.
    desktop.GetProjectWindow()->DeselectAll();
    SetGlobalIDesktop(nullptr);
  }
  // Replaces the selection instead of extending it; null leaves nothing selected.
  void Select(IItem* item) {
    desktop.GetProjectWindow()->DeselectAll();
    if (item) desktop.GetProjectWindow()->SelectItem(item);
  }
  // The command the last ExecCommand ran or refused.
  QuorraCommand* Last() {
    // The executor keeps the last command that ran apart from the last one refused, so the error
    // code has to decide between them. After a refusal, GetLastCommand alone would not give the
    // refused command.
    return Executor().GetLastErrorCode() == 0 ? Executor().GetLastCommand() : Executor().GetLastFailedCommand();
  }
  // Flattens the script arguments to plain texts, opening lists one level deep: a single list
  // argument of Setup1 and Setup2 gives the same two texts as two separate arguments would. A null
  // command gives an empty result.
  std::vector<AString> ArgsOf(QuorraCommand* c) {
    std::vector<ScriptArgInfo> args;
    if (c) c->GetScriptArguments(args);
    std::vector<AString> out;
    for (const ScriptArgInfo& a : args) {
      AString text;
      if (!a.IsList()) {
        a.GetValue(text);
        out.push_back(text);
        continue;
      }
      for (const ScriptArgInfo& e : a.GetElements()) {
        e.GetValue(text);
        out.push_back(text);
      }
    }
    return out;
  }
};

// Runs the same four handlers twice, first without a selection and then with Setup2 selected.
// Restart and revert express "all" as an empty name, mesh operations spell out every name, and
// clearing linked data switches to a different command class.
TEST(EMSolveSetupCmdTarget, CommandsNameTheSelectedSetupOrEverySetup) {
  MenuBench b;
  IgnoreAllAsserts_G(true);  // the plain engine manager is reported ("0") and the command still runs

  // Nothing selected: every setup, or the empty name that means all.
  b.target.OnRestartTransientSolve();
  // The cast gives null both when there is no command and when it is of another class, so the
  // check that follows covers both before the pointer is used.
  auto* restart = dynamic_cast<RestartTransientSolveCmd*>(b.Last());
  ASSERT_NE(restart, nullptr);
  EXPECT_EQ(restart->GetSetupName(), L"");
  b.target.OnRevertToInitialTemperature();
  auto* revert = dynamic_cast<RevertToInitialTemperatureCommand*>(b.Last());
  ASSERT_NE(revert, nullptr);
  EXPECT_EQ(revert->GetSetupName(), L"");
  b.target.OnClearLinkedData();
  EXPECT_NE(dynamic_cast<ClearLinkedDataCommand*>(b.Last()), nullptr);
  b.target.OnApplyMeshOps();
  ASSERT_NE(dynamic_cast<CApplyMeshOpsCmd*>(b.Last()), nullptr);
  EXPECT_EQ(b.ArgsOf(b.Last()), (std::vector<AString>{L"Setup1", L"Setup2"}));
  // Refused (no engine manager): its text in a box.
  ASSERT_EQ(GetShownMessageBoxes().size(), 1u);
  // One box after four commands also shows that restart, revert and clear raised none.
  EXPECT_EQ(GetShownMessageBoxes()[0].text, L"Solution manager is missing.");

  // Setup2 selected.
  b.Select(&b.item2);
  b.target.OnRestartTransientSolve();
  EXPECT_EQ(dynamic_cast<RestartTransientSolveCmd*>(b.Last())->GetSetupName(), L"Setup2");
  b.target.OnRevertToInitialTemperature();
  EXPECT_EQ(dynamic_cast<RevertToInitialTemperatureCommand*>(b.Last())->GetSetupName(), L"Setup2");
  b.target.OnClearLinkedData();
  // With a selection the command is the one that takes setup names, not the ClearLinkedDataCommand
  // seen above.
  auto* clear = dynamic_cast<ClearSolveSetupLinkedDataCommand*>(b.Last());
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->GetSetupNames(), std::vector<AString>{L"Setup2"});
  b.target.OnApplyMeshOps();
  EXPECT_EQ(b.ArgsOf(b.Last()), std::vector<AString>{L"Setup2"});

  // The list dialog opens on page 4.
  b.target.OnListAnalysis();
  ASSERT_EQ(b.design->GetListDialogs().size(), 1u);
  EXPECT_EQ(b.design->GetListDialogs()[0].startPage, 4);
  // The switch is not part of the bench and would stay on for later tests.
  IgnoreAllAsserts_G(false);
}

TEST(EMSolveSetupCmdTarget, ToggleEnableEditsTheSelectedSetupUndoably) {
  MenuBench b;
  CCmdUI ui;
  b.target.OnUpdateSetupForAnalyze(&ui);  // nothing selected
  EXPECT_FALSE(ui.IsEnabled());
  // Taken as a baseline, so whatever the bench itself put on the undo stack does not affect the
  // comparison.
  const size_t undo = b.Executor().GetUndoCount();
  b.target.OnSolveSetupDisable();  // nothing selected: nothing done
  EXPECT_EQ(b.Executor().GetUndoCount(), undo);

  b.Select(&b.item1);
  b.target.OnUpdateSetupForAnalyze(&ui);
  EXPECT_TRUE(ui.IsEnabled());
  // The stored text is compared as a whole, so undo must restore everything that is stored about
  // the setups, not just the enabled flag.
  const AString before = b.Stored();
  b.target.OnSolveSetupDisable();
  EXPECT_FALSE(b.Setup(L"Setup1")->IsEnabled());
  const AString after = b.Stored();
  // A fresh object is needed: `ui` has already been through two updates, so its call count could
  // not show that this one calls Enable exactly once.
  CCmdUI ui2;
  b.target.OnUpdateSetupForAnalyze(&ui2);
  EXPECT_FALSE(ui2.IsEnabled());
  EXPECT_EQ(ui2.GetEnableCallCount(), 1);
  ASSERT_TRUE(b.Executor().Undo());
  EXPECT_EQ(b.Stored(), before);
  ASSERT_TRUE(b.Executor().Redo());
  EXPECT_EQ(b.Stored(), after);
  EXPECT_TRUE(b.target.HaveAnyEnabledSetups());  // Setup2 still is
  // Item 1 is still selected, so this acts on Setup1, which the redo left disabled.
  b.target.OnSolveSetupEnable();
  EXPECT_TRUE(b.Setup(L"Setup1")->IsEnabled());
}

TEST(EMSolveSetupCmdTarget, UpdateHandlersFollowTheSolutionsAndLinks) {
  MenuBench b;
  auto owned = std::make_unique<FakeSolutionMgr>();
  // Ownership moves to the design on the next line; the raw pointer stays usable while the design
  // keeps the manager.
  FakeSolutionMgr* mgr = owned.get();
  b.design->SetSolutionManager(std::move(owned));
  // Gives each handler a new CCmdUI and checks that it calls Enable exactly once, so every
  // expectation below tests that rule along with the resulting state.
  auto enabled = [](auto handler) {
    CCmdUI ui;
    handler(&ui);
    EXPECT_EQ(ui.GetEnableCallCount(), 1);
    return ui.IsEnabled();
  };
  auto convergence = [&] { return enabled([&](CCmdUI* u) { b.target.EnableConvergence(u); }); };
  auto profile = [&] { return enabled([&](CCmdUI* u) { b.target.OnUpdateProfileOrSolutionData(u); }); };
  auto quick = [&] { return enabled([&](CCmdUI* u) { b.target.EnableCreateQuickReport(u, 123); }); };
  auto links = [&] { return enabled([&](CCmdUI* u) { b.target.EnableClearLinkedData(u); }); };
  auto revert = [&] { return enabled([&](CCmdUI* u) { b.target.OnUpdateRevertToInitialTemperature(u); }); };

  EXPECT_FALSE(convergence());
  FakeSimSetup s1, s2;
  s1.name = L"Setup1", s1.id = 1;
  s2.name = L"Setup2", s2.id = 2;
  mgr->setups = {&s1, &s2};
  EXPECT_TRUE(quick());     // any setup: enabled whatever the id
  EXPECT_FALSE(profile());  // no solution data yet
  mgr->hasData = true;
  // Drops the queries made so far, leaving only those of the next two calls. They differ in the
  // second flag: convergence asks with (false, false), profile with (false, true).
  mgr->asked.clear();
  EXPECT_TRUE(convergence());
  EXPECT_TRUE(profile());
  EXPECT_EQ(mgr->asked, (std::vector<std::pair<bool, bool>>{{false, false}, {false, true}}));

  // Linked data: no manager disables; otherwise any link, or the selected setup's.
  b.design->linkedData = nullptr;
  EXPECT_FALSE(links());
  b.design->linkedData = &b.links;
  EXPECT_FALSE(links());
  // Entries are pairs of link id and setup id. With nothing selected, the one pair (100, Setup2)
  // is enough.
  b.links.withData.insert({100, b.setup2->GetID()});
  EXPECT_TRUE(links());
  b.target.selectedSim = &s1;
  // Now only Setup1's links count. It has none yet, so the data held for Setup2 no longer enables
  // the entry.
  b.Module()->SetSelectedSolveSetup(b.setup1);
  EXPECT_FALSE(links());
  // Data is looked up per link and setup. Setup1 owns links 100 and 101, but (100, Setup1) and
  // (101, Setup1) are both absent until the second is added below; one link with data then
  // suffices.
  b.links.linksOfSetup[b.setup1->GetID()] = {100, 101};
  EXPECT_FALSE(links());  // 100 has data for Setup2 only
  b.links.withData.insert({101, b.setup1->GetID()});
  EXPECT_TRUE(links());
  b.target.selectedSim = nullptr;

  // Revert: no solution module disables; a setup qualifies by (can apply and
  // drop box) or applied.
  CSolutionModule* original = b.design->GetSolutionModule();
  b.design->SetSolutionModule(nullptr);
  EXPECT_FALSE(revert());
  ThermalModule thermal(b.design, b.Mgr(), 0);
  b.design->SetSolutionModule(&thermal);
  EXPECT_FALSE(revert());
  // With nothing selected, one qualifying setup is enough, even the second in the list. Being able
  // to apply feedback does not qualify s2 until the drop box condition holds too.
  thermal.canApply.insert(&s2);
  EXPECT_FALSE(revert());
  thermal.dropBox.insert(&s2);
  EXPECT_TRUE(revert());
  // With s1 selected, s2's qualification stops counting. Applied feedback then qualifies s1
  // without either of the other two conditions.
  b.target.selectedSim = &s1;
  EXPECT_FALSE(revert());
  thermal.applied.insert(&s1);
  EXPECT_TRUE(revert());
  // `thermal` is a local declared after the bench and is destroyed first, so the design must stop
  // pointing to it before the test ends.
  b.design->SetSolutionModule(original);
}

TEST(EMSolveSetupCmdTarget, ViewSolutionPrefersTheLatestOfTheCurrentVariation) {
  MenuBench b;
  auto owned = std::make_unique<FakeSolutionMgr>();
  FakeSolutionMgr* mgr = owned.get();
  b.design->SetSolutionManager(std::move(owned));
  const AString current = b.instance->GetCurrentVariationKey();
  // Two entries carry the current variation and two carry other texts. Each has its own pair of
  // ids, so the expected key identifies exactly one of them.
  FakeSolution a(current, 11, 1), other(L"w='9mm'", 12, 2), c(current, 13, 3), last(L"w='7mm'", 14, 4);
  FakeSimSetup empty, solved;
  empty.id = 1;
  solved.id = 2;
  mgr->setups = {&empty, &solved};

  // The selected setup without solutions is skipped; none solved: null.
  b.target.selectedSim = &empty;
  EXPECT_EQ(b.target.GetDefaultSimulationSetup(), nullptr);
  // The list holds a null entry, which has to be skipped. Both `a` and `c` match the current
  // variation and the later one, `c`, wins with ids 13 and 3; `other` comes last but does not
  // match. The leading 2 in the key is the id of `solved`.
  solved.solutions = {&a, nullptr, &c, &other};
  EXPECT_EQ(b.target.GetDefaultSimulationSetup(), &solved);

  DisplayItemsManager& items = b.design->GetDisplayItemsManager();
  b.target.OnViewSolution(501);
  ASSERT_EQ(items.GetViewDialogs().size(), 1u);
  EXPECT_EQ(items.GetViewDialogs()[0].key, SolutionVariationKey(2, current, 13, 3));
  EXPECT_EQ(items.GetViewDialogs()[0].id, 501);
  EXPECT_TRUE(items.GetViewDialogs()[0].modeless);

  // No entry of the current variation: the last entry.
  solved.solutions = {&other, &last};
  b.target.OnViewSolution(502);
  // The ids are those of `last`, but the variation in the key stays the current one, not the
  // w='7mm' of the entry.
  EXPECT_EQ(items.GetViewDialogs()[1].key, SolutionVariationKey(2, current, 14, 4));

  b.target.OnViewSolnIndependentDisplay(503);
  ASSERT_EQ(items.GetDisplayItemsDialogs().size(), 1u);
  // This dialog's key names the setup and variation only: both solution ids are -1 although
  // `solved` has solutions.
  EXPECT_EQ(items.GetDisplayItemsDialogs()[0].key, SolutionVariationKey(2, current, -1, -1));

  // Nothing solved: reported, nothing opened.
  solved.solutions.clear();
  b.target.selectedSim = nullptr;
  IgnoreAllAsserts_G(true);
  b.target.OnViewSolution(504);
  IgnoreAllAsserts_G(false);
  // The two dialogs are those opened by ids 501 and 502.
  EXPECT_EQ(items.GetViewDialogs().size(), 2u);
}

}  // namespace
