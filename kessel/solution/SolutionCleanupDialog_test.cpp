// "Clean Up Solutions": the controls each choice enables, what "Do
// Deletions" hands to the module, and the refusals; "Select Variations".
#include "kessel/solution/SolutionCleanupDialog.h"

#include <gtest/gtest.h>

#include "host/appframe/DesignEditor.h"
#include "host/appframe/QuorraApp.h"
#include "host/plinth/Units.h"
#include "host/testing/ScopedModalDriver.h"
#include "kessel/KesselInit.h"
#include "kessel/design/VariationDataToDelete.h"
#include "kessel/design/testing/DesignTestSupport.h"
#include "kessel/solution/SelectSweepPointsDlg.h"

namespace {

// Stands in for the real solution module: deletion requests are recorded instead of carried out,
// and the lists the dialog asks for come from plain members. Tests change solved, points and
// sweeps between runs to steer what the next dialog finds.
class CleanupModule : public CSolutionModule {
public:
  explicit CleanupModule(DesignBase* d) : CSolutionModule(d, nullptr, 0) {}
  // Grows over all runs of one test, so index 0 is the first confirmed deletion and index 1 the
  // second. A cancelled or refused run adds nothing.
  std::vector<VariationDataToDelete> deleted;
  std::vector<AString> solved{L"w='1mm'", L"w='2mm'", L"w='3mm'"};
  std::vector<double> points{1e9, 2e9, 3e9};
  bool sweeps = true;
  IItem* GetFolder(IDesignInstance*) override { return nullptr; }
  std::unique_ptr<CSolutionCmdTarget> CreateCmdTarget() override { return nullptr; }
  void UpdateDefinition(int, long) override {}
  void DeleteVariationData(const VariationDataToDelete& d) override { deleted.push_back(d); }
  // The first entry plays the current variation, whatever the design's variables say: with the
  // default list, excludeCurrent leaves w='2mm' and w='3mm'. The empty check is needed because
  // erasing begin() of an empty vector is undefined.
  void GetSolvedVariations(bool excludeCurrent, std::vector<AString>& out) override {
    out = solved;
    if (excludeCurrent && !out.empty()) out.erase(out.begin());
  }
  bool SupportDeleteVariationsOfSpecificSweepPoint() const override { return sweeps; }
  // Answers the same points for any variations asked about. The values are in hertz, so 3e9 here
  // is what a command in gigahertz carries as 3.
  void ListSweepPoints(bool, const std::vector<AString>&, AString& name, std::vector<double>& out) const override {
    name = L"Freq";
    out = points;
  }
};

// Member order matters: module is declared after project, so it is destroyed first, while the
// design it was built on can still be there. The dialog is built anew in each Run, so choices made
// in one run do not reach the next.
class Cleanup : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    design = static_cast<designtest::TestDesign*>(
        project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D")));
    // The command refuses a design without instances, as the last test shows, so the deletions
    // expected in the other tests depend on this one.
    design->AddInstance(design->CreateDesignInstance(L"D"));
    module = std::make_unique<CleanupModule>(design);
  }
  // TearDown runs before the fixture's members are destroyed, so app still exists when it is
  // unregistered.
  void TearDown() override { InitializeKessel(nullptr); }
  // Runs the dialog with `action` and answers what it opens from `driver`.
  void Run(const std::function<void(CDialog&)>& action) {
    // The action has to be registered first, because DoModal returns only once the dialog has
    // closed. Each action therefore ends with a click that closes it.
    driver.OnDialog(CSolutionCleanupDialog::k_TemplateID, action);
    CSolutionCleanupDialog dlg(design, module.get());
    dlg.DoModal();
  }
  static bool Enabled(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }

  QuorraApp app;
  designtest::TestFactory factory;
  QuorraProject project{L"P"};
  designtest::TestDesign* design = nullptr;
  std::unique_ptr<CleanupModule> module;
  ScopedModalDriver driver;
};

using D = CSolutionCleanupDialog;

// The first run walks through the enabling rules and cancels; the second changes the design and
// the module, then confirms, to check what reaches the module.
TEST_F(Cleanup, ControlsPerSolutionChoice) {
  struct Row {
    int radio;
    bool includeLinked, sweepRadios;
  };
  // Sweep points can be chosen only where fields are deleted but the solutions stay. The
  // linked-data box is off for "Linked Data Only", since that choice already implies it.
  const std::vector<Row> table = {
      {D::k_LinkedDataOnly, false, false},
      {D::k_FieldsOnly, true, true},
      {D::k_FieldsAndMeshes, true, true},
      {D::k_AllSolutions, true, false},
  };
  Run([&](CDialog& d) {
    // Opening: all solutions, all variations, no variables (so no "all except current").
    EXPECT_EQ(d.GetCheck(D::k_AllSolutions), 1);
    EXPECT_EQ(d.GetCheck(D::k_AllVariations), 1);
    EXPECT_FALSE(Enabled(d, D::k_AllExceptCurrent));
    EXPECT_FALSE(Enabled(d, D::k_VariationsButton));
    EXPECT_TRUE(d.GetDlgItem(D::k_SweepGroup)->IsWindowVisible());
    for (const Row& r : table) {
      SCOPED_TRACE(r.radio);
      // All rows run in one open dialog, so controls also have to come back on: the linked-data
      // box goes off with the first row and on again with the second.
      d.UserClick(r.radio);
      EXPECT_EQ(Enabled(d, D::k_IncludeLinkedData), r.includeLinked);
      EXPECT_EQ(Enabled(d, D::k_AllSweepPoints), r.sweepRadios);
      EXPECT_EQ(Enabled(d, D::k_SelectSweepPoints), r.sweepRadios);
      // Off in every row because the sweep choice is still "All Sweep Points"; the button needs
      // "Select" as well as a solution choice that allows points.
      EXPECT_FALSE(Enabled(d, D::k_SweepPointsButton));
    }
    d.UserClick(D::k_SelectVariations);
    EXPECT_TRUE(Enabled(d, D::k_VariationsButton));
    d.UserClick(D::k_AllVariations);
    EXPECT_FALSE(Enabled(d, D::k_VariationsButton));
    d.UserClick(IDCANCEL);
  });
  EXPECT_TRUE(module->deleted.empty());

  // With a variable "all except current" is offered; without sweep support
  // the sweep controls are hidden.
  design->GetIDesignEditor()->GetLocalVariables().SetVariable(L"w", Value(L"1mm", Units::kNoUnits));
  // Set before Run, since the dialog that reads it is constructed there.
  module->sweeps = false;
  Run([&](CDialog& d) {
    EXPECT_TRUE(Enabled(d, D::k_AllExceptCurrent));
    EXPECT_FALSE(d.GetDlgItem(D::k_SweepGroup)->IsWindowVisible());
    EXPECT_FALSE(d.GetDlgItem(D::k_SweepPointsButton)->IsWindowVisible());
    d.UserClick(D::k_AllExceptCurrent);
    d.UserClick(IDOK);
  });
  ASSERT_EQ(module->deleted.size(), 1u);
  // Of three solved variations the stub drops the first as current, which leaves two. The extra
  // parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(module->deleted[0].m_Variations, (std::list<AString>{L"w='2mm'", L"w='3mm'"}));
  // The solution radios were not touched, so this is the opening choice.
  EXPECT_TRUE(module->deleted[0].m_AllSolutions);
}

TEST_F(Cleanup, SweepPointsAreDroppedUnlessFieldsAreDeleted) {
  // Picks the first and third of the three points, 1e9 and 3e9. The cast holds because this is
  // registered only under the template id of SelectSweepPointsDlg.
  auto pickTwo = [](CDialog& d) {
    auto& s = static_cast<SelectSweepPointsDlg&>(d);
    s.GetAvailableGrid().UserSelectRows({0, 2});
    d.UserClick(SelectSweepPointsDlg::k_Add);
    d.UserClick(IDOK);
  };
  // Fields only with two points: the points go with the command.
  Run([&](CDialog& d) {
    d.UserClick(D::k_FieldsOnly);
    // Registered inside the outer action and before the click, because that click opens the nested
    // dialog and does not return until it is closed.
    driver.OnDialog(SelectSweepPointsDlg::k_TemplateID, pickTwo);
    d.UserClick(D::k_SelectSweepPoints);  // no point yet: the sweep dialog opens at once
    EXPECT_TRUE(Enabled(d, D::k_SweepPointsButton));
    // The comparison is sensitive to order: the points come back as 3e9 then 1e9, not ascending.
    EXPECT_EQ(static_cast<D&>(d).GetSelectedSweepPoints(), (std::vector<double>{3e9, 1e9}));
    d.UserClick(IDOK);
  });
  ASSERT_EQ(module->deleted.size(), 1u);
  // Refers into the vector: the next confirmed run pushes another entry and may move the storage,
  // so it must not be used past the checks that follow.
  const VariationDataToDelete& fields = module->deleted[0];
  EXPECT_TRUE(fields.m_FieldsOnly);
  EXPECT_FALSE(fields.m_LinkedData);
  EXPECT_EQ(fields.m_Unit, Units::kGigaHertz);
  // The dialog holds 3e9 and 1e9 in SI; the command carries them in the unit checked above, so
  // they become 3 and 1 in the same order.
  EXPECT_EQ(fields.m_SweepValues, (std::vector<double>{3, 1}));

  // The same, then "All Solutions": the points are dropped.
  Run([&](CDialog& d) {
    d.UserClick(D::k_FieldsOnly);
    driver.OnDialog(SelectSweepPointsDlg::k_TemplateID, pickTwo);
    d.UserClick(D::k_SelectSweepPoints);
    // The only step that differs from the first run, so the empty sweep list checked below comes
    // from this late change of choice.
    d.UserClick(D::k_AllSolutions);
    d.UserClick(IDOK);
  });
  ASSERT_EQ(module->deleted.size(), 2u);
  EXPECT_TRUE(module->deleted[1].m_AllSolutions);
  EXPECT_TRUE(module->deleted[1].m_SweepValues.empty());

  // Cancelling the sweep dialog with nothing chosen returns to "All Sweep Points".
  Run([&](CDialog& d) {
    d.UserClick(D::k_FieldsAndMeshes);
    driver.OnDialog(SelectSweepPointsDlg::k_TemplateID, [](CDialog& s) { s.OnCancel(); });
    d.UserClick(D::k_SelectSweepPoints);
    // With no point chosen, "Select" would stand for an empty list, so the radio has to fall back.
    EXPECT_EQ(d.GetCheck(D::k_AllSweepPoints), 1);
    EXPECT_FALSE(Enabled(d, D::k_SweepPointsButton));
    d.UserClick(IDCANCEL);
  });

  // No points to offer: 18067, and the sweep dialog does not open.
  module->points.clear();
  Run([&](CDialog& d) {
    d.UserClick(D::k_FieldsOnly);
    driver.AnswerMessageBox(IDOK, L"Individual field/mesh per sweep point is not availble for selection.");
    d.UserClick(D::k_SelectSweepPoints);
    EXPECT_EQ(d.GetCheck(D::k_AllSweepPoints), 1);
    d.UserClick(IDCANCEL);
  });
  // Still the two deletions from the first two runs; both later runs were cancelled.
  EXPECT_EQ(module->deleted.size(), 2u);
}

// Covers how the linked-data flag is derived, the refusal of an empty selection, and the case
// where there is nothing to delete.
TEST_F(Cleanup, LinkedDataSelectionAndRefusals) {
  // "Linked Data Only" sets the linked-data flag, whatever the box shows.
  Run([&](CDialog& d) {
    d.UserClick(D::k_LinkedDataOnly);
    // The box reads 0 while the command below carries the flag as true: for this choice the flag
    // comes from the radio.
    EXPECT_EQ(d.GetCheck(D::k_IncludeLinkedData), 0);
    d.UserClick(IDOK);
  });
  ASSERT_EQ(module->deleted.size(), 1u);
  EXPECT_TRUE(module->deleted[0].m_LinkedData);
  EXPECT_FALSE(module->deleted[0].m_AllSolutions);

  // "Select" with nothing chosen: 18047, the dialog stays open; then two
  // variations chosen in "Select Variations" (an earlier pick preselected).
  Run([&](CDialog& d) {
    d.UserClick(D::k_SelectVariations);
    // The expected answer must be in place before the click on OK, which raises the message.
    driver.AnswerMessageBox(IDOK, L"Please select at least one variation to delete.");
    d.UserClick(IDOK);
    EXPECT_TRUE(static_cast<CDialog&>(d).IsOpen());
    driver.OnDialog(CSelectVariationsDlg::k_TemplateID, [](CDialog& v) {
      auto& s = static_cast<CSelectVariationsDlg&>(v);
      EXPECT_EQ(s.GetGrid().GetNumRows(), 3);
      EXPECT_EQ(s.GetGrid().GetRowSelectionCount(), 0);
      // Clicked in the order 2, 0, so that row order and selection order differ.
      s.GetGrid().UserSelectRows({2, 0});
      v.UserClick(IDOK);
    });
    d.UserClick(D::k_VariationsButton);
    // Serves the second opening, which must show rows 0 and 2 selected from the first. It confirms
    // without touching the grid, so the preselection alone has to carry the picks over.
    driver.OnDialog(CSelectVariationsDlg::k_TemplateID, [](CDialog& v) {
      auto& s = static_cast<CSelectVariationsDlg&>(v);
      EXPECT_TRUE(s.GetGrid().IsRowSelected(0));
      EXPECT_FALSE(s.GetGrid().IsRowSelected(1));
      EXPECT_TRUE(s.GetGrid().IsRowSelected(2));
      v.UserClick(IDOK);
    });
    d.UserClick(D::k_VariationsButton);
    d.UserClick(D::k_FieldsAndMeshes);
    // Clicked after a choice that enables the box; it goes from 0 to 1 and sets the flag next to
    // m_FieldsAndMeshes.
    d.UserClick(D::k_IncludeLinkedData);
    d.UserClick(IDOK);
  });
  ASSERT_EQ(module->deleted.size(), 2u);
  // Rows were picked as 2 then 0, but after the second OK the command gets w='1mm' before w='3mm'.
  EXPECT_EQ(module->deleted[1].m_Variations, (std::list<AString>{L"w='1mm'", L"w='3mm'"}));
  EXPECT_TRUE(module->deleted[1].m_FieldsAndMeshes);
  EXPECT_TRUE(module->deleted[1].m_LinkedData);

  // No solved variation: nothing runs, the dialog closes.
  module->solved.clear();
  Run([&](CDialog& d) { d.UserClick(IDOK); });
  EXPECT_EQ(module->deleted.size(), 2u);
  // The count spans the whole test, so zero also shows that the two deletions above left no undo
  // step.
  EXPECT_EQ(project.GetCommandExecutor().GetUndoCount(), 0u);
}

// Run is bound to the fixture's design and module, so this test builds its own module and dialog
// around the bare design.
TEST_F(Cleanup, AFailedCommandShowsItsText) {
  // A design without instances: the command refuses with a text.
  designtest::TestDesign* bare = static_cast<designtest::TestDesign*>(
      project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Bare")));
  CleanupModule m(bare);
  driver.OnDialog(CSolutionCleanupDialog::k_TemplateID, [&](CDialog& d) {
    driver.AnswerMessageBox(IDOK, L"The design Bare has no instance.");
    d.UserClick(IDOK);
  });
  CSolutionCleanupDialog dlg(bare, &m);
  // A failed command still closes the dialog with IDOK, unlike an empty selection, which keeps it
  // open.
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(m.deleted.empty());
}

}  // namespace
