// "Select Sweep Point": the split at opening, moves both ways, the buttons,
// the order OK hands back, and Cancel.
#include "kessel/solution/SelectSweepPointsDlg.h"

#include <gtest/gtest.h>

#include "host/appframe/QuorraApp.h"
#include "host/plinth/Assert.h"
#include "host/testing/ScopedModalDriver.h"
#include "kessel/KesselInit.h"
#include "kessel/design/testing/DesignTestSupport.h"

namespace {

// A module whose ListSweepPoints serves the points and name set by the test and records what it
// was asked: the variations, followed by "fields" or "meshes".
class PointsModule : public CSolutionModule {
public:
  explicit PointsModule(DesignBase* d) : CSolutionModule(d, nullptr, 0) {}
  std::vector<double> points;
  AString intrinsic = L"Freq";
  // Mutable because ListSweepPoints is const yet has to record its arguments.
  mutable std::vector<AString> asked;
  IItem* GetFolder(IDesignInstance*) override { return nullptr; }
  std::unique_ptr<CSolutionCmdTarget> CreateCmdTarget() override { return nullptr; }
  void UpdateDefinition(int, long) override {}
  void ListSweepPoints(bool fieldsOnly, const std::vector<AString>& variations, AString& name,
                       std::vector<double>& out) const override {
    asked = variations;
    asked.push_back(fieldsOnly ? L"fields" : L"meshes");
    name = intrinsic;
    out = points;
  }
};

class SweepPoints : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    design = static_cast<designtest::TestDesign*>(
        project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D")));
    module = std::make_unique<PointsModule>(design);
    // 2 GHz listed twice (two identities).
    module->points = {1e9, 2e9, 2e9, 3.5e9};
  }
  void TearDown() override { InitializeKessel(nullptr); }
  // Reads column 0 from top to bottom, so the tests check row order as well as content.
  static std::vector<std::string> Texts(CQuorraGrid& g) {
    std::vector<std::string> out;
    for (long r = 0; r < g.GetNumRows(); ++r) out.push_back(g.GetCellText(r, 0).ToUtf8());
    return out;
  }

  // Members are destroyed in reverse order, so module goes before the project that holds the
  // design it was built on.
  QuorraApp app;
  designtest::TestFactory factory;
  QuorraProject project{L"P"};
  designtest::TestDesign* design = nullptr;
  std::unique_ptr<PointsModule> module;
};

TEST_F(SweepPoints, SplitMovesAndOkOrder) {
  // 7 GHz is not listed: dropped on OK.
  SelectSweepPointsDlg dlg(module.get(), true, {L"a"}, {3.5e9, 7e9});
  // The constructor alone has already queried the module; DoModal has not run yet.
  EXPECT_EQ(module->asked, (std::vector<AString>{L"a", L"fields"}));
  EXPECT_EQ(dlg.GetSweepPoints().size(), 4u);
  ScopedModalDriver driver;
  // The checks and clicks run while DoModal below has the dialog open, so the handler must be
  // registered first.
  driver.OnDialog(SelectSweepPointsDlg::k_TemplateID, [&](CDialog& d) {
    auto& s = static_cast<SelectSweepPointsDlg&>(d);
    CQuorraSortableGridCtrl& avail = s.GetAvailableGrid();
    CQuorraSortableGridCtrl& del = s.GetToDeleteGrid();
    EXPECT_EQ(s.GetUnits(), Units::kGigaHertz);
    // Index 3 (3.5 GHz) matched the selection and opened in the other grid; 7e9 matched no point
    // and made no row.
    EXPECT_EQ(Texts(avail), (std::vector<std::string>{"1GHz", "2GHz", "2GHz"}));
    EXPECT_EQ(Texts(del), std::vector<std::string>{"3.5GHz"});
    EXPECT_TRUE(avail.IsReadOnly());
    EXPECT_FALSE(d.GetDlgItem(SelectSweepPointsDlg::k_Add)->IsWindowEnabled());
    EXPECT_FALSE(d.GetDlgItem(SelectSweepPointsDlg::k_Remove)->IsWindowEnabled());
    EXPECT_NE(d.GetStyle() & WS_THICKFRAME, 0u);

    // Select rows 0 and 2 of "Available": ">>" only.
    avail.UserSelectRows({0, 2});
    EXPECT_TRUE(d.GetDlgItem(SelectSweepPointsDlg::k_Add)->IsWindowEnabled());
    EXPECT_FALSE(d.GetDlgItem(SelectSweepPointsDlg::k_Remove)->IsWindowEnabled());
    d.UserClick(SelectSweepPointsDlg::k_Add);
    // Handled from the last selected row to the first.
    EXPECT_EQ(Texts(avail), std::vector<std::string>{"2GHz"});
    // Row 2 (the second 2 GHz) moves before row 0 (1 GHz), and each is added below 3.5 GHz.
    EXPECT_EQ(Texts(del), (std::vector<std::string>{"3.5GHz", "2GHz", "1GHz"}));
    EXPECT_FALSE(d.GetDlgItem(SelectSweepPointsDlg::k_Add)->IsWindowEnabled());

    // A selection in "To Delete" clears the other grid's and enables "<<".
    avail.UserSelectRows({0});
    del.UserSelectRows({0});
    EXPECT_EQ(avail.GetRowSelectionCount(), 0);
    EXPECT_FALSE(d.GetDlgItem(SelectSweepPointsDlg::k_Add)->IsWindowEnabled());
    EXPECT_TRUE(d.GetDlgItem(SelectSweepPointsDlg::k_Remove)->IsWindowEnabled());
    d.UserClick(SelectSweepPointsDlg::k_Remove);
    // 3.5 GHz lands at the bottom here; Move does not ask the grid to sort again.
    EXPECT_EQ(Texts(avail), (std::vector<std::string>{"2GHz", "3.5GHz"}));
    d.UserClick(IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // With 3.5 GHz moved back, 2 GHz and 1 GHz remain, and OK returns them in that row order rather
  // than ascending.
  EXPECT_EQ(dlg.GetPointsToDelete(), (std::vector<double>{2e9, 1e9}));
  EXPECT_EQ(dlg.GetUnits(), Units::kGigaHertz);
}

TEST_F(SweepPoints, CancelKeepsTheSelectionAndUnknownIntrinsicIsReported) {
  // Set before the dialog is built, since the constructor reads the name.
  module->intrinsic = L"NoSuchVariable";
  SelectSweepPointsDlg dlg(module.get(), false, {}, {2e9});
  ScopedModalDriver driver;
  AssertRecorder asserts;
  driver.OnDialog(SelectSweepPointsDlg::k_TemplateID, [](CDialog& d) {
    auto& s = static_cast<SelectSweepPointsDlg&>(d);
    // Both 2 GHz rows match the selection.
    EXPECT_EQ(s.GetToDeleteGrid().GetNumRows(), 2);
    s.GetToDeleteGrid().UserSelectRows({0, 1});
    d.UserClick(SelectSweepPointsDlg::k_Remove);
    d.OnCancel();  // the dialog has no Cancel button: Escape
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // OnOK never ran, so the list is still the one passed in, with 2e9 once, although both matching
  // rows had been moved out of "To Delete".
  EXPECT_EQ(dlg.GetPointsToDelete(), std::vector<double>{2e9});
  // The one report comes from the failed lookup of the variable in OnInitDialog, which then falls
  // back to units 90.
  EXPECT_EQ(asserts.Reports().size(), 1u);
  EXPECT_EQ(dlg.GetUnits(), 90);
}

}  // namespace
