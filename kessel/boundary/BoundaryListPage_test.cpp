/*
 * Runs the boundary list page against a module fixture and compares three things that have to
 * agree: the page's grid, the selection in the module's view, and the store of boundaries. Each
 * test assigns boundaries through the script call, builds a page on the module and calls
 * OnInitDialog, which fills the grid, before it plays the user. The tests that delete rows or open
 * the properties also hand the page the instance first. Undo then shows that the edits went
 * through the command executor.
 */
#include "kessel/boundary/BoundaryListPage.h"

#include <gtest/gtest.h>

#include "host/viewassets/PropServer.h"
#include "kessel/boundary/testing/SettingsFile.h"
#include "kessel/boundary/testing/TestBoundaryModule.h"
#include "kessel/boundary/testing/TestMessages.h"

using namespace bndtest;

namespace {

struct ListPage : ::testing::Test {
  // Declared before the module fixture, so it is constructed first and destroyed last, and covers
  // the fixture's own set-up and tear-down.
  MessageCapture messages;
  CModuleFixture f;
  QuorraCommandExecutor& Ex() { return f.project.GetCommandExecutor(); }
  // The face is an index into the substrate's faces, so different numbers put boundaries on
  // different faces. A failed ASSERT leaves only this helper; the calling test goes on.
  void Assign(int type, const wchar_t* name, size_t face) {
    AString e;
    ScriptArgInfo arg = f.Arg(type, name, CModuleFixture::FacesList({f.Faces(f.board.substrate)[face]}));
    ASSERT_EQ(f.script.DoAssignBoundary(type, arg, e), kCmdSuccess) << e.ToUtf8();
  }
  // The store does not keep this order: the port Feed stays behind the others, so the list becomes
  // Ground, Alpha, Beta, Feed.
  void AssignFour() {
    Assign(kPerfE, L"Ground", 0);
    Assign(kImpedance, L"Alpha", 1);
    Assign(kWavePort, L"Feed", 2);
    Assign(kPerfE, L"Beta", 3);
  }
  static std::vector<std::string> Column(CQuorraGrid& grid, int col) {
    std::vector<std::string> out;
    for (long r = 0; r < grid.GetNumRows(); ++r) out.push_back(grid.GetCellText(r, col).ToUtf8());
    return out;
  }
  // Names come in the order of the module's UI boundaries, not in the order of selection or of the
  // grid's rows.
  std::vector<std::string> SelectedInView() {
    std::vector<std::string> out;
    for (auto it = f.module->GetFirstUIBoundary(); it != f.module->GetLastUIBoundary(); ++it)
      if ((*it)->GetIsSelected()) out.push_back((*it)->GetName().ToUtf8());
    return out;
  }
};

TEST_F(ListPage, RowsInPriorityOrderOfOneKind) {
  AssignFour();
  CBoundaryListPage page(f.module, false, 3);
  page.SetListDlgInstance(f.instance);
  EXPECT_EQ(page.GetPageNumber(), 1);
  EXPECT_EQ(page.GetTitle().ToUtf8(), "Boundaries");
  page.OnInitDialog();
  CQuorraGrid& grid = page.GetGrid();
  EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"Ground", "Alpha", "Beta"}));
  EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"Perfect E", "Impedance", "Perfect E"}));
  // The row data holds the boundary's ID, which ties a row to its boundary wherever sorting moves
  // it.
  EXPECT_EQ(grid.GetRowData(1), f.Store().FindBoundaryByName(L"Alpha")->GetID());
  EXPECT_EQ(grid.GetSelectedRows(), std::vector<long>{0});
  EXPECT_TRUE(grid.IsReadOnly());
  EXPECT_FALSE(page.GetGrid().IsColumnSortable(2));
  std::vector<AString> names;
  page.GetAllNames(names);
  // Feed is missing from the count because it belongs to the excitations page below.
  EXPECT_EQ(names.size(), 3u);
  EXPECT_TRUE(page.IsFindEnabled());

  CBoundaryListPage excitations(f.module, true, 3);
  EXPECT_EQ(excitations.GetPageNumber(), 2);
  EXPECT_EQ(excitations.GetTitle().ToUtf8(), "Excitations");
  excitations.OnInitDialog();
  EXPECT_EQ(Column(excitations.GetGrid(), 0), std::vector<std::string>{"Feed"});
}

TEST_F(ListPage, AnExcitationsPageWithoutExcitationsIsEmpty) {
  Assign(kPerfE, L"Ground", 0);
  CBoundaryListPage page(f.module, true, 3);
  page.OnInitDialog();
  EXPECT_EQ(page.GetGrid().GetNumRows(), 0);
  EXPECT_FALSE(page.AnyItemSelected());
  EXPECT_FALSE(page.IsFindEnabled());
}

TEST_F(ListPage, SortedRowsKeepTheirBoundariesAndDeleteRemovesExactlyThose) {
  AssignFour();
  CBoundaryListPage page(f.module, false, 3);
  page.SetListDlgInstance(f.instance);
  page.OnInitDialog();
  CQuorraSortableGridCtrl& grid = page.GetGrid();
  ASSERT_TRUE(grid.UserClickHeader(0));  // by name: Alpha, Beta, Ground
  EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"Alpha", "Beta", "Ground"}));
  // Ground moved from row 0 to row 2 and its ID moved with it.
  EXPECT_EQ(grid.GetRowData(2), f.Store().FindBoundaryByName(L"Ground")->GetID());
  ASSERT_TRUE(grid.UserClickHeader(2));  // the description does not sort
  EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"Alpha", "Beta", "Ground"}));

  // In the sorted grid rows 0 and 2 are Alpha and Ground; taken as unsorted rows they would be
  // Ground and Beta.
  ASSERT_TRUE(grid.UserSelectRows({0, 2}));
  EXPECT_EQ(SelectedInView(), (std::vector<std::string>{"Ground", "Alpha"}));
  EXPECT_TRUE(page.GetLastSelectionNotice());
  page.OnDeleteButton();
  EXPECT_EQ(Column(grid, 0), std::vector<std::string>{"Beta"});
  EXPECT_EQ(BoundaryNames(f.Store()), (std::vector<std::string>{"Beta", "Feed"}));
  // One Undo brings the store from two boundaries back to four, so both deletions belong to a
  // single command.
  ASSERT_TRUE(Ex().Undo());
  EXPECT_EQ(f.Store().GetNumberOfBoundaries(), 4u);

  // Nothing selected: no row goes.
  CBoundaryListPage again(f.module, false, 3);
  again.SetListDlgInstance(f.instance);
  again.OnInitDialog();
  // Needed because OnInitDialog leaves the first row selected, which the button would otherwise
  // delete.
  again.GetGrid().ClearHighlight();
  again.OnDeleteButton();
  EXPECT_EQ(again.GetGrid().GetNumRows(), 3);
}

TEST_F(ListPage, SelectByNamesAndOkPutsTheViewSelectionBack) {
  AssignFour();
  // Has to come before the page is built, since the constructor is what notes the view's selection
  // and clears it.
  f.module->GetUIBoundaryByNameForEdit(L"Beta")->SetIsSelected(true, true);
  CBoundaryListPage page(f.module, false, 3);
  EXPECT_TRUE(SelectedInView().empty());  // taken away while the page lives
  EXPECT_EQ(page.GetPreviouslySelected(), f.module->GetUIBoundaryByName(L"Beta"));
  page.OnInitDialog();
  // A name without a row is passed over and does not disturb the others.
  page.SelectItemByNames({L"Alpha", L"Ground", L"Nobody"});
  EXPECT_EQ(page.GetGrid().GetSelectedRows(), (std::vector<long>{0, 1}));
  EXPECT_EQ(SelectedInView(), (std::vector<std::string>{"Ground", "Alpha"}));
  page.SelectItemByNames({});
  EXPECT_FALSE(page.AnyItemSelected());
  page.OnOK();
  EXPECT_EQ(SelectedInView(), std::vector<std::string>{"Beta"});
}

TEST_F(ListPage, ResizingMovesTheGridEdgesAndWidensTheDescription) {
  Assign(kPerfE, L"Ground", 0);
  CBoundaryListPage page(f.module, false, 3);
  page.OnInitDialog();
  page.OnSize(0, 500, 300);  // the first size only remembers
  CRect before;
  page.GetGrid().GetWindowRect(&before);
  // The grid grows by the difference to the remembered size: 540 - 500 = 40 across and 320 - 300 =
  // 20 down.
  page.OnSize(0, 540, 320);
  CRect after;
  page.GetGrid().GetWindowRect(&after);
  EXPECT_EQ(after.Width() - before.Width(), 40);
  EXPECT_EQ(after.Height() - before.Height(), 20);
  EXPECT_EQ(page.GetGrid().GetColumnWidth(2), 240);
}

// A property editor shown modally: the user renames the boundary on it.
class CRenamingPage : public CBoundaryListPage {
public:
  using CBoundaryListPage::CBoundaryListPage;
  AString m_NewName;

protected:
  bool ShowPropEditor(IPropEditor& editor, int tab) override {
    return static_cast<CPropEditor&>(editor).UserChangeProp(tab, L"Name", m_NewName);
  }
};

TEST_F(ListPage, PropertiesPutTheSelectedRowsOnTheEditorAndRefreshThem) {
  SettingsFile desktop;  // a desktop with a property editor
  AssignFour();
  auto* editor = static_cast<CPropEditor*>(desktop.Desktop()->GetPropEditor());
  ASSERT_NE(editor, nullptr);
  // The editor needs the executor before the page shows it, so that the rename runs as a command
  // the Undo below can take back.
  editor->SetExecutor(&Ex(), &f.project);
  CRenamingPage page(f.module, false, 3);
  page.SetListDlgInstance(f.instance);
  page.m_NewName = L"Earth";
  page.OnInitDialog();
  page.SelectItemByNames({L"Ground"});
  page.OnPropertiesButton();
  // 3 is the tab number given to the page's constructor.
  EXPECT_EQ(editor->GetPropServers(3).size(), 1u);
  EXPECT_EQ(editor->GetPropOwner(), f.module->GetPropOwner());
  EXPECT_EQ(page.GetGrid().GetCellText(0, 0).ToUtf8(), "Earth");
  EXPECT_NE(f.Store().FindBoundaryByName(L"Earth"), nullptr);
  ASSERT_TRUE(Ex().Undo());
  EXPECT_NE(f.Store().FindBoundaryByName(L"Ground"), nullptr);
}

}  // namespace
