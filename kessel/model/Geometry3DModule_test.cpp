// The model module, its "Model" tree items and menu, and the "Model" page of
// the list dialog, on a real kernel model and the headless tree and grid.
#include "kessel/model/Geometry3DModule.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/appframe/Geometry3D.h"
#include "host/appframe/QuorraApp.h"
#include "host/kernel/TestModels.h"
#include "host/mfc/Menu.h"
#include "host/plinth/Assert.h"
#include "host/testing/ScopedModalDriver.h"
#include "host/viewassets/PropServer.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"
#include "kessel/model/GeometryListPage.h"
#include "kessel/model/testing/ModelTestSupport.h"

namespace {

using modeltest::ModelDesign;

// Builds a design with four parts that differ in what the module makes of them: a solid without a
// material, a sheet, a coloured copper solid and a non-model solid. The module under test is built
// around the design but not added to it, so the test alone decides when it gets instances and when
// it ends. A test that needs the design's own list dialog adds a second module to the design.
class ModelModule : public ::testing::Test {
protected:
  void SetUp() override {
    // Pairs with the null call that ends TearDown; the work on the tree and the module falls
    // between the two.
    InitializeKessel(&app);
    design = static_cast<ModelDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Board")));
    instance = design->AddInstance(design->CreateDesignInstance(L"Board"));
    tree = GetGlobalIDesktop()->GetProjectWindow();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->InsertItem(instance, nullptr, 1));
    // The fixture owns this wrapper and the module only borrows it. It is declared before
    // `module`, so it also outlives it when the members are destroyed.
    geometry = std::make_unique<CGeometry3D>(design->geometry.get());
    module = std::make_unique<CGeometry3DModule>(design, geometry.get());
    IGeometryManager& g = *design->geometry;
    solid = testmodels::MakeBox(g, L"Substrate", {0, 0, 0}, {4, 2, 1});
    sheet = testmodels::MakeRectangle(g, L"Pad", {0, 0, 1}, 1, 1);
    painted = testmodels::MakeBox(g, L"Lid", {0, 0, 2}, {4, 2, 1});
    g.GetPartCollection()->GetPart(painted)->SetMaterialName(L"copper");
    // Three different values, so the colour cell also proves their order: 1, 2, 3 gives 197121,
    // while 3, 2, 1 would give 66051.
    g.GetPartCollection()->GetPart(painted)->SetColor(1, 2, 3);
    ghost = testmodels::MakeBox(g, L"Ghost", {0, 0, 4}, {1, 1, 1});
    IPart* p = g.GetPartCollection()->GetPart(ghost);
    // Added to the flags the part already has. The row test sees the outcome as a part that is not
    // in the model, is drawn as wireframe and is not visible.
    p->SetFlags(p->GetFlags() | k_PartNonModel | 0x02 | 0x10);
  }
  void TearDown() override {
    // The module goes first, because its destructor takes its items out from under the instance;
    // only then does the instance leave the tree.
    module.reset();
    tree->RemoveItem(instance);
    InitializeKessel(nullptr);
  }
  std::vector<IItem*> Children() const { return tree->GetChildren(instance); }
  // Asks for the command's state through the targets the module reports for the instance. With no
  // item added that list is empty and nothing answers.
  CCmdUIState MaterialCommand() {
    std::vector<CCmdTarget*> targets;
    module->GetCommandTargets(instance, targets);
    return QueryCommandUI(targets, CModelCmdTarget::k_MaterialCommand);
  }

  QuorraApp app;
  modeltest::ModelFactory factory;
  QuorraProject project{L"Model"};
  ModelDesign* design = nullptr;
  DesignInstanceBase* instance = nullptr;
  IProjectWindow* tree = nullptr;
  std::unique_ptr<CGeometry3D> geometry;
  std::unique_ptr<CGeometry3DModule> module;
  // Body IDs, used as part IDs too; -1 until SetUp has made the bodies.
  std::int32_t solid = -1, sheet = -1, painted = -1, ghost = -1;
};

TEST_F(ModelModule, OneItemPerInstanceAndItemsGoWithInstanceOrModule) {
  EXPECT_EQ(module->GetModuleName(), AString(L"ModelSetup"));
  EXPECT_EQ(module->GetModuleID(), 2);
  module->OnAddInstance(nullptr);
  module->OnAddInstance(instance);
  // The same instance again: OnAddInstance finds it in the map and returns, so the map and the
  // tree both stay at one item.
  module->OnAddInstance(instance);
  ASSERT_EQ(module->GetNumItems(), 1u);
  ASSERT_EQ(Children().size(), 1u);
  CModelItem* item = module->GetModelItem(instance);
  EXPECT_EQ(Children()[0], item);
  EXPECT_EQ(item->GetItemText(), AString(L"Model"));
  EXPECT_EQ(GetIconResourceID(item->GetItemIcon()), 18013u);
  ASSERT_NE(item->GetCmdTarget(), nullptr);
  EXPECT_EQ(item->GetCmdTarget()->GetFolder(), item);
  EXPECT_EQ(item->GetCmdTarget()->GetModule(), module.get());

  DesignInstanceBase* other = design->AddInstance(design->CreateDesignInstance(L"Other"));
  // `other` was never passed to OnAddInstance, so the look-up misses and the first instance keeps
  // its item.
  module->OnRemoveInstance(other);  // unknown: nothing happens
  EXPECT_EQ(module->GetNumItems(), 1u);
  module->OnRemoveInstance(instance);
  EXPECT_EQ(module->GetNumItems(), 0u);
  EXPECT_TRUE(Children().empty());

  // The module's end takes its items out of the tree: nothing points at it.
  module->OnAddInstance(instance);
  ASSERT_EQ(Children().size(), 1u);
  // TearDown resets the pointer once more, which does nothing when it is already empty.
  module.reset();
  EXPECT_TRUE(Children().empty());
}

TEST_F(ModelModule, SupersededFormsReportAndFail) {
  // Has to exist before the first call. Its count is a running total: one report from the read,
  // then one more from the write, makes 2.
  AssertRecorder asserts;
  io::CBlock block(L"ModelSetup");
  EXPECT_EQ(module->ReadData(block, kReadMethodProject, nullptr), -1);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_FALSE(module->WriteData(block, kReadMethodProject));
  EXPECT_EQ(asserts.Count(), 2u);
  // The current forms pass through to the geometry (which stores nothing).
  EXPECT_EQ(module->ReadData(block, CDataExchangeContext(), nullptr), io::k_Read);
  EXPECT_TRUE(module->WriteData(block, CDataExchangeContext()));
  AString caption;
  EXPECT_TRUE(module->DoesValidate(caption));
  EXPECT_EQ(caption, AString(L"3D Model"));
}

TEST_F(ModelModule, RightClickMenuSelectAndDoubleClick) {
  // The design's own model module (the list dialog asks the design's modules).
  auto* owned = static_cast<CGeometry3DModule*>(
      design->AddModule(std::make_unique<CGeometry3DModule>(design, geometry.get())));
  // Only `owned` is told of the instance in this test; the fixture's module has no item, so the
  // menu and the clicks below concern this one alone.
  owned->OnAddInstance(instance);
  CModelItem* item = owned->GetModelItem(instance);
  CMenu menu;
  // `menu` starts empty, so its two entries are those merged from the item's menu resource, and
  // their IDs are the ones CModelCmdTarget maps.
  ASSERT_TRUE(static_cast<CProjectWindow*>(tree)->UserRightClick(item, menu));
  ASSERT_EQ(menu.GetMenuItemCount(), 2);
  EXPECT_EQ(menu.GetMenuString(0), AString(L"&List..."));
  EXPECT_EQ(menu.GetMenuItemID(0), 52007u);
  EXPECT_EQ(menu.GetMenuString(1), AString(L"&Assign Material..."));
  EXPECT_EQ(menu.GetMenuItemID(1), 52008u);

  ASSERT_TRUE(static_cast<CProjectWindow*>(tree)->UserSelect(item));
  EXPECT_EQ(geometry->GetItemSelections(), 1);

  // A double click opens the list dialog on the model page.
  ScopedModalDriver driver;
  // Set before the double click, because the modal dialog runs inside that call. The handler ends
  // it by pressing Cancel.
  driver.OnSheet([&](CPropertySheet& sheet) {
    // One page, although two modules could supply one: the design was never given the fixture's
    // module.
    ASSERT_EQ(sheet.GetPageCount(), 1);
    auto* page = dynamic_cast<CGeometryPropertyListPage*>(sheet.GetActivePage());
    ASSERT_NE(page, nullptr);
    // One row for each part of the fixture, the non-model one included.
    EXPECT_EQ(page->GetGrid().GetNumRows(), 4);
    sheet.PressButton(PSBTN_CANCEL);
  });
  ASSERT_TRUE(static_cast<CProjectWindow*>(tree)->UserDoubleClick(item));
  // `owned` lives on with the design, past the point where TearDown takes the instance out of the
  // tree, so its item is removed by hand first.
  owned->OnRemoveInstance(instance);
}

// "&Assign Material..." is enabled as soon as one selected body's part can
// take a material (a model solid in a 3-D design).
TEST_F(ModelModule, AssignMaterialEnabling) {
  // Without an item there would be no target, and the command would go unanswered instead of
  // disabled.
  module->OnAddInstance(instance);
  std::vector<std::int32_t> faces;
  // Any face of the solid will do; `at` below throws if the body should have none.
  design->geometry->GetGeometryModel(nullptr)->GetBody(solid)->GetFaceIDs(faces);
  // The first number of a pair is the entity kind, 1 with a body ID and 2 with a face ID. The last
  // row mixes a part that cannot take a material with one that can, to show that a single fitting
  // part is enough.
  const struct {
    const char* what;
    Geometry3DSelection selection;
    bool enabled;
  } cases[] = {
      {"nothing selected", {}, false},
      {"a sheet", {{1, sheet}}, false},
      {"a non-model solid", {{1, ghost}}, false},
      {"a solid", {{1, solid}}, true},
      {"a face of a solid", {{2, faces.at(0)}}, true},
      {"a sheet and a solid", {{1, sheet}, {1, painted}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Goes through the geometry, since that is where the update handler reads the selection back.
    geometry->SelectEntities(c.selection, true, false);
    const CCmdUIState state = MaterialCommand();
    // Holds for the disabled rows too: the target answers and says no, which is not the same as a
    // command no target knows.
    EXPECT_TRUE(state.handled);
    EXPECT_EQ(state.enabled, c.enabled);
  }

  // The command gives the picked material to the selected solids.
  geometry->SelectEntities({{1, solid}, {1, sheet}}, true, false);
  ScopedModalDriver driver;
  // The answer must be ready before the command is routed, as the material is picked inside that
  // call.
  driver.PickMaterial(L"FR4");
  std::vector<CCmdTarget*> targets;
  module->GetCommandTargets(instance, targets);
  ASSERT_TRUE(RouteCommand(targets, CModelCmdTarget::k_MaterialCommand));
  // Read from the kernel's part, so the material has reached the model. The sheet selected beside
  // the solid does not keep the solid from getting it.
  EXPECT_EQ(design->geometry->GetPartCollection()->GetPart(solid)->GetMaterialName(), AString(L"FR4"));
}

// The status bar shows a command's prompt while its menu item is highlighted:
// the item's targets answer it with the command's state.
TEST_F(ModelModule, CommandsOfTheModelItemCarryTheirStatusBarPrompts) {
  InitKesselDLL();  // the library's string table joins the resource chain
  module->OnAddInstance(instance);  // the instance's "Model" item and its target
  std::vector<CCmdTarget*> targets;
  module->GetCommandTargets(instance, targets);
  struct Case {
    unsigned id;
    const char* prompt;
  } cases[] = {
      {CModelCmdTarget::k_ListCommand, "List model objects and properties"},
      {CModelCmdTarget::k_MaterialCommand, "Assign a material to the selected objects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The list command has no update handler, yet it counts as handled because its command handler
    // is mapped.
    const CCmdUIState state = QueryCommandUI(targets, c.id);
    EXPECT_TRUE(state.handled);
    EXPECT_EQ(state.prompt.ToUtf8(), c.prompt);
  }
  // A command the item does not know has no prompt of the item's.
  EXPECT_TRUE(QueryCommandUI(targets, 52009).prompt.empty());
}

// Adds the list dialog, opened modeless so that a test can work on the grid and the buttons
// between its checks. Dialog and module share the page by plain pointer, which fixes the order in
// which they may go.
class ModelListPage : public ModelModule {
protected:
  // The dialog has to go before the base runs, whose first step deletes the module and the page
  // with it.
  void TearDown() override {
    dialog.reset();  // the sheet holds the module's page
    ModelModule::TearDown();
  }
  // Opens the list dialog modeless on the module's page.
  CGeometryPropertyListPage* Open() {
    std::vector<CModuleListDlgPage*> pages;
    module->GetListDlgPages(pages);
    dialog = std::make_unique<CModuleListDlg>(instance, pages, 0);
    // EXPECT and not ASSERT, because a fatal gtest check cannot stand in a function that returns a
    // value.
    EXPECT_TRUE(dialog->Create());
    // GetListDlgPages has already filled the page. The module keeps it, so the pointer lasts no
    // longer than the module.
    return module->GetListPage();
  }
  // The names come in the grid's current row order, so they also show how it is sorted.
  std::vector<AString> Names(CGeometryPropertyListPage* page) {
    std::vector<AString> names;
    page->GetAllNames(names);
    return names;
  }
  Geometry3DSelection Selected() {
    Geometry3DSelection s;
    geometry->GetSelectedEntities(s);
    // Sorted by ID, so a comparison does not depend on the order of selecting. Expected lists must
    // therefore name the lower ID first: `solid` before `painted`.
    std::sort(s.begin(), s.end(), [](auto& a, auto& b) { return a.id < b.id; });
    return s;
  }
  std::unique_ptr<CModuleListDlg> dialog;
};

TEST_F(ModelListPage, RowsShowEachPart) {
  // Selected before the page opens, so the row found selected below can only come from the page
  // reading the geometry's selection.
  geometry->SelectEntities({{1, sheet}}, true, false);
  CGeometryPropertyListPage* page = Open();
  CQuorraGrid& grid = page->GetGrid();
  ASSERT_EQ(grid.GetNumRows(), 4);
  EXPECT_EQ(grid.GetColumnTitle(6), AString(L"Type"));
  // A null colour leaves that cell unchecked, as only Lid was given a known one. "Not Assigned" is
  // expected just for Substrate, which can take a material and has none; the sheet and the
  // non-model solid show an empty cell.
  const struct {
    const wchar_t* name;
    const wchar_t* color;
    int model, wireframe, visible;
    const wchar_t* material;
    const wchar_t* type;
  } rows[] = {
      {L"Substrate", nullptr, 1, 0, 1, L"Not Assigned", L"Solid"},
      {L"Pad", nullptr, 1, 0, 1, L"", L"Sheet"},
      {L"Lid", L"197121", 1, 0, 1, L"copper", L"Solid"},  // 1 + 256*2 + 65536*3
      {L"Ghost", nullptr, 0, 1, 0, L"", L"Solid"},
  };
  // The row number doubles as the table index: the unsorted grid lists the parts in the order
  // SetUp made them.
  for (long r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(grid.GetCellText(r, 0), AString(rows[r].name));
    if (rows[r].color) {
      EXPECT_EQ(grid.GetCellText(r, 1), AString(rows[r].color));
    }
    EXPECT_EQ(grid.GetCheckValue(r, 2), rows[r].model);
    EXPECT_EQ(grid.GetCheckValue(r, 3), rows[r].wireframe);
    EXPECT_EQ(grid.GetCheckValue(r, 4), rows[r].visible);
    EXPECT_EQ(grid.GetCellText(r, 5), AString(rows[r].material));
    EXPECT_EQ(grid.GetCellText(r, 6), AString(rows[r].type));
  }
  // Pad was made second, which is row 1 counted from 0.
  EXPECT_EQ(grid.GetSelectedRows(), std::vector<long>{1}) << "the 3-D selection shows";
  EXPECT_TRUE(page->IsFindEnabled());
  EXPECT_EQ(Names(page), (std::vector<AString>{L"Substrate", L"Pad", L"Lid", L"Ghost"}));

  // The same page on the next request, with a fresh list.
  testmodels::MakeBox(*design->geometry, L"Cap", {0, 0, 9}, {1, 1, 1});
  // The first dialog ends before the page goes into the next one, as both work on the same page
  // object.
  dialog->EndDialog(IDCANCEL);
  std::vector<CModuleListDlgPage*> pages;
  module->GetListDlgPages(pages);
  EXPECT_EQ(pages, std::vector<CModuleListDlgPage*>{page});
  dialog = std::make_unique<CModuleListDlg>(instance, pages, 0);
  ASSERT_TRUE(dialog->Create());
  // The four parts of SetUp and Cap.
  EXPECT_EQ(page->GetGrid().GetNumRows(), 5);
}

TEST_F(ModelListPage, SelectionFollowsTheGridAndSurvivesSorting) {
  CGeometryPropertyListPage* page = Open();
  CQuorraGrid& grid = page->GetGrid();
  // Rows 0 and 2 are Substrate and Lid while the grid is unsorted.
  ASSERT_TRUE(grid.UserSelectRows({0, 2}));
  EXPECT_EQ(Selected(), (Geometry3DSelection{{1, solid}, {1, painted}}));
  EXPECT_TRUE(page->GetLastSelectionNotice());
  // Sorting by name keeps the same parts selected.
  ASSERT_TRUE(grid.UserClickHeader(0));
  EXPECT_EQ(Names(page), (std::vector<AString>{L"Ghost", L"Lid", L"Pad", L"Substrate"}));
  // Substrate has moved from row 0 to 3 and Lid from row 2 to 1, so the selection follows the
  // parts and not the row numbers.
  EXPECT_EQ(Selected(), (Geometry3DSelection{{1, solid}, {1, painted}}));
  // Find by name; a name without a body is left out silently.
  page->SelectItemByNames({L"Pad", L"Nobody"});
  // Pad is third in the sorted order. It replaces the earlier selection and does not add to it.
  EXPECT_EQ(grid.GetSelectedRows(), std::vector<long>{2});
  EXPECT_EQ(Selected(), (Geometry3DSelection{{1, sheet}}));
}

TEST_F(ModelListPage, DeleteTwoAdjacentRows) {
  CGeometryPropertyListPage* page = Open();
  // Neighbours are the hard case, because removing one row shifts the next: with Pad gone, Lid
  // moves up to row 1, and deleting row 2 after that would hit Ghost.
  ASSERT_TRUE(page->GetGrid().UserSelectRows({1, 2}));
  ASSERT_TRUE(dialog->UserDelete());
  EXPECT_EQ(Names(page), (std::vector<AString>{L"Substrate", L"Ghost"}));
  // The parts must be gone from the model as well, not just from the grid.
  EXPECT_EQ(design->geometry->GetPartCollection()->FindPartByName(L"Pad"), nullptr);
  EXPECT_EQ(design->geometry->GetPartCollection()->FindPartByName(L"Lid"), nullptr);
  EXPECT_EQ(design->geometry->GetPartCollection()->GetNumParts(), 2);
  EXPECT_FALSE(page->AnyItemSelected());
}

TEST_F(ModelListPage, WideningWidensColorAndMaterialByHalf) {
  CGeometryPropertyListPage* page = Open();
  page->OnSize(0, 300, 200);  // first size seen: from 0
  CQuorraGrid& grid = page->GetGrid();
  // Taken after the first size, so only the growth of the next one is measured.
  const int color = grid.GetColumnWidth(1), material = grid.GetColumnWidth(5);
  CRect before;
  grid.GetWindowRect(&before);
  // 7 wider: half of that in whole numbers is 3 for each of the two columns, while the grid's
  // window takes all 7.
  page->OnSize(0, 307, 200);
  EXPECT_EQ(grid.GetColumnWidth(1), color + 3);
  EXPECT_EQ(grid.GetColumnWidth(5), material + 3);
  CRect after;
  grid.GetWindowRect(&after);
  EXPECT_EQ(after.Width(), before.Width() + 7);
}

TEST_F(ModelListPage, NoPartsGiveAnEmptyGridThatIgnoresSelection) {
  // Loops over a separate vector of the parts, because DeletePart changes the collection itself.
  for (IPart* p : [&] {
         std::vector<IPart*> all;
         design->geometry->GetPartCollection()->GetAllParts(all);
         return all;
       }())
    design->geometry->GetOperationsManager()->DeletePart(p->GetID());
  CGeometryPropertyListPage* page = Open();
  EXPECT_EQ(page->GetGrid().GetNumRows(), 0);
  EXPECT_FALSE(page->IsInitialized());
  EXPECT_FALSE(page->IsFindEnabled());
  // No part stands behind a selection in an empty grid, so the call must leave the notice count at
  // 0.
  page->OnGeometrySelectionChanged(0, 0);
  EXPECT_EQ(page->GetSelectionNotices(), 0);
}

// Properties: the selected parts' servers on one "Attribute" tab (19); the
// user's changes run as property commands; after OK the rows show them, after
// Cancel the rows are left as they were.
TEST_F(ModelListPage, PropertiesEditTheSelectedPartsAndRefreshTheirRowsAfterOK) {
  auto* editor = dynamic_cast<CPropEditor*>(GetGlobalIDesktop()->GetPropEditor());
  ASSERT_NE(editor, nullptr);
  // Makes the editor's changes run as commands of this project, which the Undo and Redo steps
  // below rely on.
  editor->SetExecutor(&project.GetCommandExecutor(), &project);
  CGeometryPropertyListPage* page = Open();
  CQuorraGrid& grid = page->GetGrid();
  EXPECT_FALSE(dialog->UserProperties()) << "nothing selected: the button is off";
  ASSERT_TRUE(grid.UserSelectRows({0, 2}));  // Substrate (no material) and Lid (copper)
  int shows = 0;
  // Plays the user while UserProperties runs: returning true stands for OK, false for Cancel.
  // `shows` proves that it ran, since its checks would otherwise be skipped unnoticed.
  editor->SetShowHandler([&](CPropEditor& e, int tab) {
    ++shows;
    EXPECT_EQ(tab, 19);
    EXPECT_EQ(e.GetTabName(19), AString(L"Attribute"));
    EXPECT_EQ(e.GetPropServers(19).size(), 2u);
    const PropList shown = e.GetProps(19);
    const Property* material = shown.Find(L"Material");
    // Substrate has no material and Lid has copper, so the shared property is marked as differing.
    EXPECT_TRUE(material && material->GetFlags().Contains(PropFlag::k_Differs));
    // A refused change makes no command, so only the two changes after it have to be undone.
    EXPECT_FALSE(e.UserChangeProp(19, L"Name", L"Pad")) << "a name another part has";
    EXPECT_TRUE(e.UserChangeProp(19, L"Material", L"FR4"));
    EXPECT_TRUE(e.UserChangeProp(19, L"Display Wireframe", L"True"));
    return true;
  });
  ASSERT_TRUE(dialog->UserProperties());
  EXPECT_EQ(shows, 1);
  IPartCollection& parts = *design->geometry->GetPartCollection();
  for (long row : {0L, 2L}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(grid.GetCellText(row, 5), AString(L"FR4"));
    EXPECT_EQ(grid.GetCheckValue(row, 3), 1);
  }
  EXPECT_EQ(grid.GetCellText(1, 0), AString(L"Pad")) << "rows not selected are left alone";
  EXPECT_EQ(parts.GetPart(painted)->GetMaterialName(), AString(L"FR4"));
  // Each change is one command: undone, the parts are as before.
  ASSERT_TRUE(project.Undo());
  // The step before took back the wireframe change, the later of the two; this one takes back the
  // material on both parts at once.
  ASSERT_TRUE(project.Undo());
  EXPECT_EQ(parts.GetPart(solid)->GetMaterialName(), AString());
  EXPECT_EQ(parts.GetPart(painted)->GetMaterialName(), AString(L"copper"));
  EXPECT_EQ(parts.GetPart(painted)->GetFlags() & 0x02, 0);
  // Redo runs in the original order, so one step brings back the material and leaves the wireframe
  // change undone.
  ASSERT_TRUE(project.Redo());
  EXPECT_EQ(parts.GetPart(painted)->GetMaterialName(), AString(L"FR4"));

  // Cancel: the rename happened in the model, the row keeps its text.
  ASSERT_TRUE(grid.UserSelectRows({1}));
  editor->SetShowHandler([&](CPropEditor& e, int) {
    EXPECT_TRUE(e.UserChangeProp(19, L"Name", L"Pad2"));
    // Cancel does not take back a command that has already run; it only keeps the row from being
    // refreshed.
    return false;
  });
  ASSERT_TRUE(dialog->UserProperties());
  EXPECT_NE(parts.FindPartByName(L"Pad2"), nullptr);
  EXPECT_EQ(grid.GetCellText(1, 0), AString(L"Pad"));
  // The editor belongs to the global desktop and outlasts this test, so it must let go of the
  // handler, the parts' servers and the project's executor.
  editor->SetShowHandler(nullptr);
  editor->RemoveAllPropServers();
  editor->SetExecutor(nullptr);
}

}  // namespace
