// Editing matrix orders: the one-group dialog (modes, moves, OK) and the
// sheet of groups (tabs, titles, one undoable command for every group).
#include "kessel/solution/SortMatrixOrderDialog.h"

#include <gtest/gtest.h>

#include "host/appframe/QuorraApp.h"
#include "host/plinth/Assert.h"
#include "host/testing/ScopedModalDriver.h"
#include "kessel/KesselInit.h"
#include "kessel/design/testing/DesignTestSupport.h"
#include "kessel/solution/SortMatrixOrderSheet.h"
#include "kessel/solution/SortOrderMgr.h"

namespace {

// Groups of five ports named P10, P2, P33, P4, P5 (ids 1..5), and modes.
class PortOrder : public SortOrderMgr {
public:
  PortOrder() : SortOrderMgr(L"S") {}
  // The id is the index into the table; slot 0 is a filler because ids start at 1.
  bool GetIDName(long id, AString& name) override {
    static const wchar_t* names[] = {L"", L"P10", L"P2", L"P33", L"P4", L"P5"};
    if (id < 1 || id > 5) return false;
    name = names[id];
    return true;
  }
  // Every group gets the same five ids, whatever its name.
  void GetGroupIDs(std::vector<long>& ids, const AString&) override { ids = {1, 2, 3, 4, 5}; }
  void OnSortOrderChanged(QuorraCommand*) override {}
};

class SortDialogs : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeKessel(&app);
    design = project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D"));
    instance = design->AddInstance(design->CreateDesignInstance(L"D"));
  }
  // Runs before the fixture's members are destroyed, so the registration with app is undone while
  // app still exists.
  void TearDown() override { InitializeKessel(nullptr); }
  // Reads the first column from top to bottom, so that a whole arrangement can be compared at
  // once.
  static std::vector<std::string> Names(CQuorraGrid& g) {
    std::vector<std::string> out;
    for (long r = 0; r < g.GetNumRows(); ++r) out.push_back(g.GetCellText(r, 0).ToUtf8());
    return out;
  }
  static std::vector<long> Selected(CQuorraGrid& g) { return g.GetSelectedRows(); }
  std::vector<AString> Script() { return project.GetCommandExecutor().GetScriptRecorder().GetTexts(); }

  QuorraApp app;
  designtest::TestFactory factory;
  QuorraProject project{L"P"};
  DesignBase* design = nullptr;
  DesignInstanceBase* instance = nullptr;
  PortOrder order;
  ScopedModalDriver driver;
};

using D = SortMatrixOrderDialog;

TEST_F(SortDialogs, AlphanumericModeSwitchAndBack) {
  order.SetSortOrder(SortOrderMgr::GetAlphaNumericMarker(), L"Ports");
  // The callback runs while DoModal is active, so it has to be registered before the dialog is
  // opened. It plays the user and must end by closing the dialog.
  driver.OnDialog(D::k_TemplateID, [&](CDialog& d) {
    auto& dlg = static_cast<D&>(d);
    CQuorraSortableGridCtrl& g = dlg.GetGrid();
    EXPECT_EQ(d.GetCheck(D::k_AlphaNumeric), 1);
    EXPECT_EQ(g.GetColumnTitle(0), L"Port");
    EXPECT_EQ(Names(g), (std::vector<std::string>{"P10", "P2", "P33", "P4", "P5"}));  // the grid's own text sort
    EXPECT_FALSE(g.IsWindowEnabled());
    EXPECT_EQ(g.GetColumnBkColor(0), 0xC0C0C0u);
    EXPECT_FALSE(d.GetDlgItem(D::k_Up)->IsWindowEnabled());
    EXPECT_FALSE(d.GetDlgItem(D::k_Down)->IsWindowEnabled());

    // User order keeps the rows shown, now movable.
    d.UserClick(D::k_UserOrder);
    // No rows have been saved yet at this first switch, so the grid keeps the sorted rows as they
    // are.
    EXPECT_EQ(dlg.GetHandler().GetMode(), 1);
    EXPECT_TRUE(g.IsWindowEnabled());
    EXPECT_TRUE(g.GetCanMoveRows());
    EXPECT_EQ(Names(g), (std::vector<std::string>{"P10", "P2", "P33", "P4", "P5"}));
    // Row numbers start at 0, so 3 is the fourth row, P4.
    g.UserSelectRows({3});
    EXPECT_TRUE(d.GetDlgItem(D::k_Up)->IsWindowEnabled());
    d.UserClick(D::k_Up);
    // P4 moves to the top and the other rows keep their order among themselves.
    EXPECT_EQ(Names(g), (std::vector<std::string>{"P4", "P10", "P2", "P33", "P5"}));

    // Back to alphanumeric: sorted ascending, buttons off; then user order
    // again restores the arrangement and the selection.
    d.UserClick(D::k_AlphaNumeric);
    EXPECT_EQ(dlg.GetHandler().GetMode(), 0);
    EXPECT_EQ(Names(g), (std::vector<std::string>{"P10", "P2", "P33", "P4", "P5"}));
    EXPECT_FALSE(d.GetDlgItem(D::k_Up)->IsWindowEnabled());
    g.FireEvent(GRID_EVENT_HEADER_CLICKED, {0});  // ignored in alphanumeric mode
    EXPECT_EQ(Names(g), (std::vector<std::string>{"P10", "P2", "P33", "P4", "P5"}));
    d.UserClick(D::k_UserOrder);
    EXPECT_EQ(Names(g), (std::vector<std::string>{"P4", "P10", "P2", "P33", "P5"}));
    // The selection follows the item: P4 was selected when the mode was left, and it is in row 0
    // again.
    EXPECT_EQ(Selected(g), std::vector<long>{0});
    EXPECT_TRUE(d.GetDlgItem(D::k_Up)->IsWindowEnabled());
    d.UserClick(IDOK);
  });
  D dlg(&order, instance, L"Port", L"Ports", L"Reorder Matrix", nullptr);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // The part before the dot is the command text given to the dialog; the rest is the command's
  // script line.
  EXPECT_EQ(Script().back(), L"Reorder Matrix.ReorderMatrix(\"S\", [\"P4\", \"P10\", \"P2\", \"P33\", \"P5\"])");
  std::vector<long> stored;
  ASSERT_TRUE(order.GetSortOrder(stored, L"ports"));
  // These are the ids behind P4, P10, P2, P33 and P5, stored under "Ports" and read back as
  // "ports".
  EXPECT_EQ(stored, (std::vector<long>{4, 1, 2, 3, 5}));

  // Opening on that user order and choosing alphanumeric records it so.
  driver.OnDialog(D::k_TemplateID, [&](CDialog& d) {
    EXPECT_EQ(d.GetCheck(D::k_UserOrder), 1);
    EXPECT_EQ(Names(static_cast<D&>(d).GetGrid()), (std::vector<std::string>{"P4", "P10", "P2", "P33", "P5"}));
    d.UserClick(D::k_AlphaNumeric);
    d.UserClick(IDOK);
  });
  D again(&order, instance, L"Port", L"Ports", L"Reorder Matrix", nullptr);
  ASSERT_EQ(again.DoModal(), IDOK);
  EXPECT_EQ(Script().back(), L"Reorder Matrix.AlphaNumericMatrix(\"S\")");
  EXPECT_TRUE(order.IsSortInAlphaNumeric(L"Ports"));
  ASSERT_TRUE(project.Undo());
  // Undo brings back the user order that the first dialog had stored.
  EXPECT_FALSE(order.IsSortInAlphaNumeric(L"Ports"));
}

TEST_F(SortDialogs, MovesToTopAndBottom) {
  // Both passes of the loop start from this order, because each one leaves the dialog with Cancel.
  order.SetSortOrder({1, 2, 3, 4, 5}, L"Ports");
  for (bool top : {true, false}) {
    SCOPED_TRACE(top ? "top" : "bottom");
    driver.OnDialog(D::k_TemplateID, [&](CDialog& d) {
      CQuorraSortableGridCtrl& g = static_cast<D&>(d).GetGrid();
      // Rows 2 and 4 of 5 (P2 and P4).
      g.UserSelectRows({1, 3});
      d.UserClick(top ? D::k_Up : D::k_Down);
      if (top) {
        // P2 and P4 move up together and keep their order: row 1 goes to 0, then row 3 goes to 1.
        EXPECT_EQ(Names(g), (std::vector<std::string>{"P2", "P4", "P10", "P33", "P5"}));
        EXPECT_EQ(Selected(g), (std::vector<long>{0, 1}));
      } else {
        // Towards the bottom P4 goes first, to row 4, then P2 to row 3, so here too P2 stays above
        // P4.
        EXPECT_EQ(Names(g), (std::vector<std::string>{"P10", "P33", "P5", "P2", "P4"}));
        EXPECT_EQ(Selected(g), (std::vector<long>{3, 4}));
      }
      d.UserClick(IDCANCEL);
    });
    D dlg(&order, instance, L"Port", L"Ports", L"Reorder Matrix", nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
  EXPECT_EQ(project.GetCommandExecutor().GetUndoCount(), 0u);  // Cancel records nothing
}

TEST_F(SortDialogs, SheetTabsTitlesAndOneUndoForAllGroups) {
  // The four groups start in different states: two partial orders, an alphanumeric one and a
  // complete reversed one. Undo has to bring back each of them.
  order.SetSortOrder({3, 1}, L"Modes");
  order.SetSortOrder(SortOrderMgr::GetAlphaNumericMarker(), L"ports");
  order.SetSortOrder({5, 4, 3, 2, 1}, L"Terminals");
  order.SetSortOrder({2, 1}, L"Extra");
  // The column title is keyed "extra" while the group is "Extra"; the tab map below uses the
  // group's own spelling.
  const std::map<AString, AString> columns{
      {L"Modes", L"Mode"}, {L"ports", L"Port"}, {L"Terminals", L"Terminal"}, {L"extra", L"X"}};
  const std::map<AString, AString> tabs{
      {L"Modes", L"Modes Tab"}, {L"ports", L"Ports Tab"}, {L"Terminals", L"Terminals Tab"}, {L"Extra", L"X"}};
  io::CBlock before;
  order.Write(before);
  std::vector<AString> groups;
  order.GetGroupNames(groups);
  std::map<AString, std::vector<long>> beforeGroups;
  // The orders are kept per group as well as in packed form, so that a failed undo names the group
  // at fault.
  for (const AString& g : groups) order.GetSortOrder(beforeGroups[g], g);

  // Has to be in place before the sheet is built, because the assertion about the group without a
  // page is raised in the constructor.
  AssertRecorder asserts;
  SortMatrixOrderSheet sheet(&order, instance, columns, tabs, L"Reorder Matrix", 0);
  // "Extra" differs in case from its column title key: no page.
  EXPECT_EQ(asserts.Reports().size(), 1u);
  ASSERT_EQ(sheet.GetPageCount(), 3);
  EXPECT_EQ(sheet.GetTitle(), L"Reorder Matrix");
  EXPECT_EQ(sheet.GetPage(0)->GetTitle(), L"Modes Tab");
  // "ports" comes between "Modes" and "Terminals" although it is lower case: the groups are
  // ordered without regard to case. A plain character comparison would put it last.
  EXPECT_EQ(sheet.GetPage(1)->GetTitle(), L"Ports Tab");
  EXPECT_EQ(sheet.GetPage(2)->GetTitle(), L"Terminals Tab");

  driver.OnSheet([&](CPropertySheet& s) {
    // Only the ports page is opened: user order, P4 to the top.
    s.SetActivePage(1);
    // The page reuses the control ids of the one-group dialog, so the same constants drive both
    // windows.
    auto* page = static_cast<SortMatrixOrderPage*>(s.GetActivePage());
    page->UserClick(D::k_UserOrder);
    page->GetGrid().UserSelectRows({3});
    page->UserClick(D::k_Up);
    s.PressButton(PSBTN_OK);
  });
  ASSERT_EQ(sheet.DoModal(), IDOK);
  // All three pages contribute their group, including the two that were never opened. "Extra" is
  // absent because it has no page.
  EXPECT_EQ(Script().back(),
            L"Reorder Matrix.ReorderMatrix(\"S\", [\"Modes:=\", [\"P33\", \"P10\"], \"ports:=\", [\"P4\", \"P10\", \"P2\", \"P33\", "
            L"\"P5\"], \"Terminals:=\", [\"P5\", \"P4\", \"P33\", \"P2\", \"P10\"]])");
  io::CBlock after;
  order.Write(after);
  // Pages never shown kept their group's user order.
  std::vector<long> terminals;
  ASSERT_TRUE(order.GetSortOrder(terminals, L"Terminals"));
  EXPECT_EQ(terminals, (std::vector<long>{5, 4, 3, 2, 1}));

  // One undo restores every group, compared group by group.
  ASSERT_TRUE(project.Undo());
  // The loop runs over the group names taken before the sheet was opened, so "Extra" is checked
  // too, although the command did not touch it.
  for (const AString& g : groups) {
    SCOPED_TRACE(g.ToUtf8());
    std::vector<long> now;
    ASSERT_TRUE(order.GetSortOrder(now, g));
    EXPECT_EQ(now, beforeGroups[g]);
  }
  io::CBlock undone;
  order.Write(undone);
  EXPECT_EQ(undone.Pack(), before.Pack());
  // The upper-case name finds the group that was set as "ports".
  EXPECT_TRUE(order.IsSortInAlphaNumeric(L"Ports"));
  ASSERT_TRUE(project.Redo());
  io::CBlock redone;
  order.Write(redone);
  // Redo must reach the same packed state as the first execution, not just the same order on the
  // edited page.
  EXPECT_EQ(redone.Pack(), after.Pack());
}

}  // namespace
