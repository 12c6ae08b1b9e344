/*
 * Drives the menu handlers, the visualisation options and the list dialog against a real module,
 * store and project, with scripted answers in place of a user. CTestUIBoundary::s_Dialogs supplies
 * what the boundary dialog does and returns, while ScopedModalDriver runs callbacks inside modal
 * dialogs and sheets. Answers have to be in place before the handler is called, because the
 * handler returns only after its dialog has ended. The checks then read the store, the module's UI
 * boundaries, the edit state and the undo text. The fixtures build on each other: the tree and
 * visualisation tests start from the plain menu fixture.
 */
#include "kessel/boundary/BoundaryCmdTarget.h"

#include <gtest/gtest.h>

#include "host/appframe/VariableList.h"
#include "host/plinth/Assert.h"
#include "host/testing/ScopedModalDriver.h"
#include "host/viewassets/ItemBase.h"
#include "kessel/boundary/BoundaryFolder.h"
#include "kessel/boundary/VisOptionsDlg.h"
#include "kessel/design/SmallDialogs.h"
#include "kessel/boundary/testing/SettingsFile.h"
#include "kessel/boundary/testing/TestBoundaryModule.h"
#include "kessel/boundary/testing/TestMessages.h"

using namespace bndtest;

namespace {

// Design-wide settings with one value.
class CTestGlobalData : public CGlobalBoundData {
public:
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override {
    return io::DoDataExchange(block, reading, L"Frequency", m_Frequency);
  }
  // The dialog works on a clone, so values typed there reach the store only through the command.
  std::unique_ptr<CGlobalBoundData> Clone() const override { return std::make_unique<CTestGlobalData>(*this); }
  // The starting value that undo has to bring back in the global data test.
  AString m_Frequency = L"1GHz";
};

// Common ground for the tests: a module with geometry and a project, and a target bound directly
// to the instance without a folder. Because messages is declared before f, it is built first and
// destroyed last, so it is still there while the module is torn down.
struct MenuTarget : ::testing::Test {
  MessageCapture messages;
  CModuleFixture f;
  BoundaryCmdTarget target;
  QuorraCommandExecutor& Ex() { return f.project.GetCommandExecutor(); }
  void SetUp() override {
    target.SetModule(f.module);
    target.SetDesignInstance(f.instance);
    f.Store().SetGlobalBoundData(std::make_unique<CTestGlobalData>());
    // The answers are static and would otherwise carry over from one test into the next, so they
    // are cleared here and again in TearDown.
    CTestUIBoundary::s_Dialogs.clear();
  }
  void TearDown() override { CTestUIBoundary::s_Dialogs.clear(); }
  // Puts the given faces into the 3-D selection, which is where AssignBoundary and
  // DoBoundaryReassign take their assignment from.
  void Select(std::vector<std::int32_t> faces) {
    Geometry3DSelection s;
    for (std::int32_t id : faces) s.push_back({kFaceEntityID, id});
    f.geometry.SelectEntities(s, true, false);
  }
  // An answer that ends the dialog with the code and leaves the boundary as it was offered.
  static std::function<int(CTestUIBoundary&)> Answer(int code) {
    return [code](CTestUIBoundary&) { return code; };
  }
};

TEST_F(MenuTarget, OkAddsAndUndoRemovesCancelLeavesNothing) {
  Select({f.Faces(f.board.substrate)[0]});
  CTestUIBoundary::s_Dialogs = {Answer(2)};
  // Created minus destroyed is the number of live UI boundaries. Comparing it before and after the
  // cancelled dialog shows that the temporary one was freed, however many existed earlier.
  int uiBefore = CTestUIBoundary::s_Created - CTestUIBoundary::s_Destroyed;
  target.AssignBoundary(kWavePort, -1);
  EXPECT_EQ(f.Store().GetNumberOfBoundaries(), 0u);
  EXPECT_FALSE(f.module->GetSavedBoundaryEditState().GetSavedStateIsValid());
  EXPECT_EQ(CTestUIBoundary::s_Created - CTestUIBoundary::s_Destroyed, uiBefore);

  CTestUIBoundary::s_Dialogs = {Answer(1)};
  target.AssignBoundary(kWavePort, -1);
  ASSERT_EQ(BoundaryNames(f.Store()), std::vector<std::string>{"Port"});  // the base name while free
  EXPECT_EQ(Ex().GetUndoString().ToUtf8(), "Assign Wave Port");
  // Undo has to empty both the store and the module's UI list; a UI boundary left behind would
  // refer to a boundary that is no longer stored.
  ASSERT_TRUE(Ex().Undo());
  EXPECT_EQ(f.Store().GetNumberOfBoundaries(), 0u);
  EXPECT_EQ(f.module->GetNumUIBoundaries(), 0u);
}

TEST_F(MenuTarget, APickKeepsTheEditStateAndTheDialogOpensAgain) {
  Select({f.Faces(f.board.substrate)[0]});
  // Stands for a dialog that closes for a pick: it notes page 1 in the edit state, then ends with
  // the continue code instead of OK or Cancel.
  CTestUIBoundary::s_Dialogs = {[](CTestUIBoundary& ui) {
    ui.GetBoundaryModule()->GetSavedBoundaryEditState().SetActiveDlgPage(1);
    return CBoundaryModule::k_RETCONTINUE;
  }};
  target.AssignBoundary(kPerfE, -1);
  // The same state object is read through this reference after both openings: valid while the pick
  // is pending, invalid once the add command has run.
  CBoundaryEditState& state = f.module->GetSavedBoundaryEditState();
  ASSERT_TRUE(state.GetSavedStateIsValid());
  EXPECT_EQ(state.GetActiveDlgPage(), 1);
  EXPECT_EQ(f.Store().GetNumberOfBoundaries(), 0u);
  // The pick adds a face; the dialog is shown again and confirmed.
  state.GetSavedBoundary()->GetEntityIDListForEdit().AddFaceID(f.Faces(f.board.substrate)[1]);
  CTestUIBoundary::s_Dialogs = {Answer(12325)};
  // The static call needs no target, since the boundary under edit is taken from the module. The
  // stored result has two faces, one from the first selection and one from the pick.
  EXPECT_EQ(BoundaryCmdTarget::ShowDialogAndEditBoundary(f.module, f.instance), 12325);
  ASSERT_EQ(f.Store().GetNumberOfBoundaries(), 1u);
  EXPECT_EQ(f.Store().GetBoundaries()[0]->GetEntityIDList().GetCount(), 2u);
  EXPECT_FALSE(state.GetSavedStateIsValid());
}

TEST_F(MenuTarget, TheDialogRunsInsideAVariableNameSpaceOfTheDesign) {
  Select({f.Faces(f.board.substrate)[0]});
  const VariableNameSpace* during = nullptr;
  CTestUIBoundary::s_Dialogs = {[&](CTestUIBoundary&) {
    during = VariableNameSpace::GetCurrent();
    // Only EXPECT can be used here, because ASSERT returns without a value and this lambda returns
    // an int. The if below therefore guards the pointer itself.
    EXPECT_NE(during, nullptr);
    if (during) {
      EXPECT_EQ(during->GetDesignVarsKind(), 1);
      EXPECT_EQ(during->GetProjectVarsKind(), 1);
      EXPECT_EQ(during->GetIndexedVarsKind(), 0);
      EXPECT_FALSE(during->GetVariableServers().empty());  // filled by the design
    }
    return 2;
  }};
  target.AssignBoundary(kPerfE, -1);
  // The name space has been destroyed by now, so the pointer may only be compared with null, not
  // followed.
  EXPECT_NE(during, nullptr);
  EXPECT_EQ(VariableNameSpace::GetCurrent(), nullptr);  // gone with the dialog
}

// Follows one value through the command: 1GHz becomes 5GHz on OK, 1GHz on undo and 5GHz on redo.
// The 9GHz of the cancelled dialog must not show up.
TEST_F(MenuTarget, EditedGlobalDataTravelsInTheCommand) {
  Select({f.Faces(f.board.substrate)[0]});
  CTestUIBoundary::s_Dialogs = {[](CTestUIBoundary& ui) {
    dynamic_cast<CTestGlobalData*>(ui.GetGlobalBoundData())->m_Frequency = L"5GHz";
    return 1;
  }};
  target.AssignBoundary(kPerfE, -1);
  // Fetched once and read again after undo and redo, so this relies on the commands changing the
  // stored object's contents and not replacing the object.
  auto* global = dynamic_cast<CTestGlobalData*>(f.Store().GetGlobalBoundData());
  EXPECT_EQ(global->m_Frequency.ToUtf8(), "5GHz");
  ASSERT_TRUE(Ex().Undo());
  EXPECT_EQ(global->m_Frequency.ToUtf8(), "1GHz");
  ASSERT_TRUE(Ex().Redo());
  EXPECT_EQ(global->m_Frequency.ToUtf8(), "5GHz");
  // A cancelled dialog changes nothing, whatever it did to its copy.
  CTestUIBoundary::s_Dialogs = {[](CTestUIBoundary& ui) {
    dynamic_cast<CTestGlobalData*>(ui.GetGlobalBoundData())->m_Frequency = L"9GHz";
    return 2;
  }};
  target.AssignBoundary(kPerfE, -1);
  EXPECT_EQ(global->m_Frequency.ToUtf8(), "5GHz");
}

TEST_F(MenuTarget, AnEditOfAnExistingBoundaryRunsTheEditCommand) {
  Select({f.Faces(f.board.substrate)[0]});
  CTestUIBoundary::s_Dialogs = {Answer(1)};
  target.AssignBoundary(kImpedance, -1);
  ASSERT_EQ(f.Store().GetNumberOfBoundaries(), 1u);
  CBoundary* stored = f.Store().GetBoundaries()[0];
  // The edit is made on a clone. Changing the stored boundary directly would make the final check
  // pass without any command having run.
  std::unique_ptr<CBoundary> copy = stored->CloneBoundary();
  dynamic_cast<CTestBoundData*>(copy->GetBoundDataForEdit())->m_Resistance = Value(L"10", 90);
  // The edit state takes over the released clone. The false marks it as a boundary that already
  // exists, which leads to the edit command instead of the add command.
  f.module->GetSavedBoundaryEditState().SetSavedBoundary(copy.release(), false);
  CTestUIBoundary::s_Dialogs = {Answer(1)};
  BoundaryCmdTarget::ShowDialogAndEditBoundary(f.module, f.instance);
  // stored was fetched before the edit, so finding 10 through it shows that the command updates
  // the boundary in place.
  EXPECT_EQ(dynamic_cast<CTestBoundData*>(stored->GetBoundDataForEdit())->m_Resistance.GetText().ToUtf8(), "10");
  EXPECT_EQ(Ex().GetUndoString().ToUtf8(), "Edit Impedance");
}

TEST_F(MenuTarget, ARefusedReassignKeepsTheOldAssignment) {
  auto faces = f.Faces(f.board.substrate);
  Select({faces[0]});
  CTestUIBoundary::s_Dialogs = {Answer(1)};
  target.AssignBoundary(kPerfE, -1);
  // The UI boundary is kept across both reassignments, so a reassign has to leave this object
  // alive and change only its assignment.
  CUIBoundary* ui = f.module->GetUIBoundaryByIDForEdit(f.Store().GetBoundaries()[0]->GetID());
  f.geometry.SelectEntities({}, true, false);  // nothing selected: refused
  target.DoBoundaryReassign(ui);
  EXPECT_TRUE(ui->GetBoundary()->GetEntityIDList().ContainsFaceID(faces[0]));
  Select({faces[1]});
  target.DoBoundaryReassign(ui);
  EXPECT_TRUE(ui->GetBoundary()->GetEntityIDList().ContainsFaceID(faces[1]));
  EXPECT_EQ(Ex().GetUndoString().ToUtf8(), "Reassign Perfect E");
  // Perfect E is not an excitation, so deleting all with false covers it and the store ends up
  // empty.
  target.OnDeleteAll(false);
  EXPECT_EQ(f.Store().GetNumberOfBoundaries(), 0u);
}

TEST_F(MenuTarget, ARelatedTypeGivesItsSharedSettingsOnlyWhenAsked) {
  CBoundary* imped = AddNamed(f.Store(), kImpedance, L"Skin");
  // Written straight into the stored boundary without a command. DoSynchronize then lets the
  // module catch up with the store.
  dynamic_cast<CTestBoundData*>(imped->GetBoundDataForEdit())->m_Shared = 7;
  f.module->DoSynchronize(nullptr);
  Select({f.Faces(f.board.substrate)[0]});
  // Neither expected result is -1, so a dialog that never ran cannot pass for one that showed 0 or
  // 7.
  int shared = -1;
  auto look = [&](CTestUIBoundary& ui) {
    shared = dynamic_cast<const CTestBoundData*>(ui.GetBoundData())->m_Shared;
    // Cancelling matters here: the related settings are taken over only while no boundary of the
    // new type exists, so an OK in the first round would spoil the second.
    return 2;
  };
  CTestUIBoundary::s_Dialogs = {look};
  target.AssignBoundary(kPerfE, -1);
  EXPECT_EQ(shared, 0);
  CTestUIBoundary::s_Dialogs = {look};
  target.AssignBoundary(kPerfE, kImpedance);
  EXPECT_EQ(shared, 7);
}

// The folder's commands on the selected tree item.
struct TreeTarget : MenuTarget {
  // Adds a project tree to the menu fixture and binds the target to the module's boundary folder,
  // so that the handlers working on the selected tree item have something to find.
  SettingsFile desktop;  // a desktop with a project tree
  BoundaryFolder* folder = nullptr;
  IProjectWindow* Window() { return desktop.Desktop()->GetProjectWindow(); }
  void SetUp() override {
    MenuTarget::SetUp();
    // Has to be set before OnAddInstance, which is the call that makes the folder looked up below.
    f.module->m_MakeFolders = true;
    f.module->OnAddInstance(f.instance);
    folder = f.module->FindBoundaryFolder(f.instance);
    ASSERT_NE(folder, nullptr);
    target.SetFolder(folder);
    ASSERT_TRUE(Window()->InsertItem(folder, nullptr));
  }
  // Returns the folder's item for the named boundary and puts it into the tree window first if it
  // is not there yet, since the tests go on to select it. Null when the folder has no such item.
  BoundaryItem* Shown(const wchar_t* name) {
    BoundaryItem* item = folder->FindItem(f.module->GetUIBoundaryByName(name));
    if (item && !Window()->ContainsItem(item)) Window()->InsertItem(item, folder);
    return item;
  }
};

TEST_F(TreeTarget, ZoomAndSelectActOnTheSelectedItemsBoundary) {
  auto faces = f.Faces(f.board.substrate);
  // Two boundaries on different faces, so that acting on the wrong one shows: Ground gets faces[0]
  // and Top gets faces[1].
  for (auto [name, face] : {std::pair{L"Ground", faces[0]}, std::pair{L"Top", faces[1]}}) {
    AString e;
    ScriptArgInfo arg = f.Arg(kPerfE, name, CModuleFixture::FacesList({face}));
    ASSERT_EQ(f.script.DoAssignBoundary(kPerfE, arg, e), kCmdSuccess) << e.ToUtf8();
  }
  BoundaryItem* top = Shown(L"Top");
  ASSERT_NE(top, nullptr);
  ASSERT_TRUE(Window()->SelectItem(top));
  EXPECT_EQ(target.GetSelectedItem(), top);

  CEditor3D& editor = f.geometry.GetEditor();
  EXPECT_TRUE(target.OnUpdateZoomToBoundaryItem());
  CCmdUI zoomUI(1);
  target.OnUpdateZoomToBoundaryItem(&zoomUI);
  target.OnZoomToBoundaryItem();
  ASSERT_EQ(editor.GetLastZoom().size(), 1u);
  EXPECT_EQ(editor.GetLastZoom()[0], f.module->GetUIBoundaryByName(L"Top"));

  // Clears the view first, so the single face found afterwards can only come from OnRclickSelect.
  f.geometry.SelectEntities({}, true, false);
  target.OnRclickSelect();
  Geometry3DSelection selected;
  f.geometry.GetSelectedEntities(selected);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].id, faces[1]);

  // The folder itself selected: reported, nothing happens.
  AssertRecorder asserts;
  ASSERT_TRUE(Window()->SelectItem(folder));
  EXPECT_EQ(target.GetSelectedItem(), nullptr);
  target.OnZoomToBoundaryItem();
  // The last zoom still names Top, which shows that the call with the folder selected did not
  // reach the editor.
  EXPECT_EQ(editor.GetLastZoom()[0], f.module->GetUIBoundaryByName(L"Top"));
  EXPECT_TRUE(asserts.Has("selectedItem"));
}

// ---- visualisation options

struct VisOptions : MenuTarget {
  // Assigns one boundary and two excitations through the script interface, each on its own face.
  // The tests rely on the resulting grid rows: 0 is Ground, 1 is Feed and 2 is Lumped.
  void AssignThree() {
    auto faces = f.Faces(f.board.substrate);
    struct {
      int type;
      const wchar_t* name;
    } rows[] = {{kPerfE, L"Ground"}, {kWavePort, L"Feed"}, {kLumpedPort, L"Lumped"}};
    int i = 0;
    for (auto r : rows) {
      AString e;
      ScriptArgInfo arg = f.Arg(r.type, r.name, CModuleFixture::FacesList({faces[i++]}));
      ASSERT_EQ(f.script.DoAssignBoundary(r.type, arg, e), kCmdSuccess) << e.ToUtf8();
    }
  }
  CUIBoundary* UI(const wchar_t* name) { return f.module->GetUIBoundaryByNameForEdit(name); }
  // Names of the UI boundaries marked as selected, in the module's order. The expected lists
  // depend on that order.
  std::vector<std::string> SelectedInView() {
    std::vector<std::string> out;
    for (auto it = f.module->GetFirstUIBoundary(); it != f.module->GetLastUIBoundary(); ++it)
      if ((*it)->GetIsSelected()) out.push_back((*it)->GetName().ToUtf8());
    return out;
  }
  // The cast is unchecked, so this may be used only in callbacks registered for this dialog's
  // template.
  static CAssignableVisOptionsDlg& Dlg(CDialog& d) { return static_cast<CAssignableVisOptionsDlg&>(d); }
};

// In the grid, column 0 holds the name, and columns 1, 2 and 3 the ticks for geometry, name and
// vectors. The steps build on each other, so moving one changes the state the later ones expect.
TEST_F(VisOptions, TicksApplyToTheSelectedRowsOrToTheClickedRowAlone) {
  AssignThree();
  // A selection made before opening, so that the check after closing can tell whether the dialog
  // puts it back.
  UI(L"Lumped")->SetIsSelected(true, true);
  const size_t undos = Ex().GetUndoCount();
  ScopedModalDriver driver;
  driver.OnDialog(CAssignableVisOptionsDlg::k_TemplateID, [&](CDialog& d) {
    CQuorraGrid& grid = Dlg(d).GetGrid();
    ASSERT_EQ(grid.GetNumRows(), 3);
    EXPECT_EQ(grid.GetCellText(1, 0).ToUtf8(), "Feed");
    EXPECT_EQ(grid.GetCheckValue(0, 1), 1);
    // Two rows selected; a tick in one of them changes both.
    ASSERT_TRUE(grid.UserSelectRows({0, 1}));
    EXPECT_EQ(SelectedInView(), (std::vector<std::string>{"Ground", "Feed"}));
    ASSERT_TRUE(grid.UserToggleCheck(1, 2));
    EXPECT_FALSE(UI(L"Ground")->GetVisualizeName());
    EXPECT_FALSE(UI(L"Feed")->GetVisualizeName());
    EXPECT_TRUE(UI(L"Lumped")->GetVisualizeName());
    EXPECT_EQ(grid.GetCheckValue(0, 2), 0);
    // A tick in an unselected row changes that row alone and selects it.
    ASSERT_TRUE(grid.UserToggleCheck(2, 3));
    EXPECT_FALSE(UI(L"Lumped")->GetVisualizeVectors());
    EXPECT_TRUE(UI(L"Feed")->GetVisualizeVectors());
    EXPECT_EQ(SelectedInView(), (std::vector<std::string>{"Lumped"}));
    // Geometry off only hides; on again rebuilds the display list.
    CAssignableVisDataCache& cache = UI(L"Lumped")->GetVisCache(f.instance);
    // Brings the cache up to date first. Otherwise it could already be asking for a refresh, and
    // the two geometry toggles could not be told apart.
    UI(L"Lumped")->RefreshVisCache(cache, nullptr);
    ASSERT_FALSE(cache.NeedsRefresh());
    ASSERT_TRUE(grid.UserToggleCheck(2, 1));
    EXPECT_FALSE(UI(L"Lumped")->GetVisualizeGeometry());
    EXPECT_FALSE(cache.NeedsRefresh());
    ASSERT_TRUE(grid.UserToggleCheck(2, 1));
    EXPECT_TRUE(UI(L"Lumped")->GetVisualizeGeometry());
    EXPECT_TRUE(cache.NeedsRefresh());
    // A header click gives the first row's state to every row.
    ASSERT_TRUE(grid.UserClickHeader(2));
    EXPECT_FALSE(UI(L"Lumped")->GetVisualizeName());
    d.UserClick(IDOK);
  });
  target.OnVisOptions();
  // The view selection of the opening is back; view flags are no edit.
  EXPECT_EQ(SelectedInView(), (std::vector<std::string>{"Lumped"}));
  EXPECT_EQ(Ex().GetUndoCount(), undos);
}

TEST_F(VisOptions, SelectMenuByKind) {
  AssignThree();
  ScopedModalDriver driver;
  driver.OnDialog(CAssignableVisOptionsDlg::k_TemplateID, [&](CDialog& d) {
    CAssignableVisOptionsDlg& dlg = Dlg(d);
    ASSERT_NE(dlg.GetSelectMenu(), nullptr);
    // Opened by the menu target: no "All Ports" entry.
    EXPECT_FALSE(dlg.UserChooseSelectMenu(CAssignableVisOptionsDlg::k_SelectAllPorts));
    EXPECT_TRUE(dlg.UserChooseSelectMenu(CAssignableVisOptionsDlg::k_SelectAllExcitations));
    EXPECT_EQ(SelectedInView(), (std::vector<std::string>{"Feed", "Lumped"}));
    // The menu has to select the grid rows as well as the boundaries in the view: Feed is row 1
    // and Lumped is row 2.
    EXPECT_EQ(dlg.GetGrid().GetSelectedRows(), (std::vector<long>{1, 2}));
    EXPECT_TRUE(dlg.UserChooseSelectMenu(CAssignableVisOptionsDlg::k_SelectAllBoundaries));
    EXPECT_EQ(SelectedInView(), (std::vector<std::string>{"Ground"}));
    EXPECT_TRUE(dlg.UserChooseSelectMenu(CAssignableVisOptionsDlg::k_SelectAll));
    EXPECT_EQ(SelectedInView().size(), 3u);
    d.UserClick(CAssignableVisOptionsDlg::k_DeselectAllID);
    EXPECT_TRUE(SelectedInView().empty());
    d.UserClick(IDOK);
  });
  // The failure of choosing a missing entry is expected here.
  driver.SetFailureHandler([](const AString&) {});
  // The false leaves out the ports entry. The one failure counted below is the refused attempt to
  // choose it.
  CBoundVisOptionsDlg dlg(f.module, false, nullptr);
  dlg.DoModal();
  EXPECT_EQ(driver.GetFailures().size(), 1u);
}

TEST_F(VisOptions, PortsEntryWithThePortsFlagAndSelectByName) {
  AssignThree();
  ScopedModalDriver driver;
  driver.OnDialog(CAssignableVisOptionsDlg::k_TemplateID, [&](CDialog& d) {
    EXPECT_TRUE(Dlg(d).UserChooseSelectMenu(CAssignableVisOptionsDlg::k_SelectAllPorts));
    // Only the wave port counts for this entry; Lumped is an excitation but is not taken.
    EXPECT_EQ(SelectedInView(), (std::vector<std::string>{"Feed"}));
    EXPECT_TRUE(Dlg(d).UserChooseSelectMenu(CAssignableVisOptionsDlg::k_SelectByName));
    EXPECT_EQ(SelectedInView(), (std::vector<std::string>{"Feed", "Lumped"}));
    d.UserClick(IDOK);
  });
  // The name dialog opens from inside the options dialog, so its callback has to be registered
  // before DoModal as well.
  driver.OnDialog(CSelectByNameDlg::k_TemplateID, [](CDialog& d) {
    // The pattern matches names with an "e" somewhere: Feed and Lumped have one, Ground does not.
    d.UserType(CSelectByNameDlg::k_NameEditID, L"*e*");
    d.UserClick(IDOK);
  });
  CBoundVisOptionsDlg dlg(f.module, true, nullptr);
  dlg.DoModal();
}

}  // namespace

namespace {

// The list dialog from the menu and from a folder's double click: every
// module's pages, opened on the folder's page, acting on the design.
TEST_F(MenuTarget, ListOpensTheDesignsListDialogOnTheFoldersPage) {
  auto assign = [&](int type, const wchar_t* name, size_t face) {
    AString e;
    ScriptArgInfo arg = f.Arg(type, name, CModuleFixture::FacesList({f.Faces(f.board.substrate)[face]}));
    ASSERT_EQ(f.script.DoAssignBoundary(type, arg, e), kCmdSuccess) << e.ToUtf8();
  };
  assign(kPerfE, L"Ground", 0);
  assign(kWavePort, L"Feed", 1);
  assign(kLumpedPort, L"Probe", 2);
  // The design keeps a plain pointer to this page, so it has to outlive both openings of the
  // sheet.
  CModuleListDlgPage modelPage;  // a product's model page comes first
  f.design->m_LeadingListPages = {&modelPage};

  ScopedModalDriver driver;
  driver.OnSheet([&](CPropertySheet& sheet) {
    auto* dialog = dynamic_cast<CModuleListDlg*>(&sheet);
    ASSERT_NE(dialog, nullptr);
    // One model page plus the module's two: the model page is at index 0, boundaries at 1 and
    // excitations at 2.
    ASSERT_EQ(sheet.GetPageCount(), 3);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    auto* page = dynamic_cast<CBoundaryListPage*>(dialog->GetActiveListPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsExcitationsPage());
    EXPECT_EQ(page->GetListDlgInstance(), f.instance);
    std::vector<AString> names;
    page->GetAllNames(names);
    EXPECT_EQ(names, (std::vector<AString>{L"Probe", L"Feed"}));
    // Row 0 is highlighted when the page opens: Delete takes it, undoably.
    ASSERT_TRUE(dialog->UserDelete());
    names.clear();
    page->GetAllNames(names);
    EXPECT_EQ(names, (std::vector<AString>{L"Feed"}));
    // Cancel does not bring Probe back. The delete already ran as a command of its own, and the
    // Undo after the sheet is what restores it.
    sheet.PressButton(PSBTN_CANCEL);
  });
  // The true makes this the excitations folder, so its double click has to open page 2.
  BoundaryFolder folder(f.module, new BoundaryCmdTarget, f.instance, 0, true);
  folder.OnDoubleClickItem();
  EXPECT_EQ(BoundaryNames(f.Store()), (std::vector<std::string>{"Ground", "Feed"}));
  EXPECT_TRUE(driver.Verify());
  ASSERT_TRUE(Ex().Undo());
  EXPECT_EQ(BoundaryNames(f.Store()), (std::vector<std::string>{"Ground", "Probe", "Feed"}));

  driver.OnSheet([&](CPropertySheet& sheet) {
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    auto* page = dynamic_cast<CBoundaryListPage*>(sheet.GetActivePage());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->IsExcitationsPage());
    EXPECT_EQ(page->GetGrid().GetNumRows(), 1);
    sheet.PressButton(PSBTN_CANCEL);
  });
  target.OnList(1);
  EXPECT_TRUE(driver.Verify());

  // Without a design: reported, nothing opens.
  AssertRecorder asserts;
  // A target with no module, folder or instance, and so no way to reach a design.
  BoundaryCmdTarget orphan;
  orphan.OnList(1);
  EXPECT_TRUE(asserts.Has("design != 0"));
}

}  // namespace
