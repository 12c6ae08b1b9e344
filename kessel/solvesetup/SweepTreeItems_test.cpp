/*
 * Checks the sweep items against a real desktop object, reading results back from its project
 * window and property editor. A bench builds one setup with two sweeps, makes its own desktop the
 * global one and puts the setup's item at the top of the tree. The first test follows items
 * through the container, with attention to who owns them at each step; the second selects and
 * deselects an item and looks at the editor's tab, properties and owner.
 */
#include "kessel/solvesetup/SweepTreeItems.h"

#include <gtest/gtest.h>

#include "host/viewkit/Desktop.h"
#include "kessel/solvesetup/SetupPropertyAdapters.h"
#include "kessel/solvesetup/testing/SetupTestProduct.h"

namespace {

using setuptest::SetupTestBench;

class TreeUISweep : public CUISolutionSweep {
public:
  using CUISolutionSweep::CUISolutionSweep;
  // Open to change, so that a test can empty it and reach the early return of OnSelectItem.
  AString title = L"Sweep";
  AString GetPropTabName() const override { return title; }
  int GetPropTabID(int) const override { return 5; }
};

class TreeUISetup : public UIEMSolveSetup {
public:
  using UIEMSolveSetup::UIEMSolveSetup;
  // Differs from the sweeps' 5, so a lookup of tab 5 cannot find the setup's.
  int GetPropTabID(int) const override { return 4; }
};

// A desktop of the test's own, with its tree and property editor.
struct TreeBench : SetupTestBench {
  QuorraDesktop desktop;
  // Members are built in this order and lean on it: the sweeps need the setup, the UI objects need
  // both, and the setup's item needs its UI setup.
  setuptest::TestSetup* setup = AddSetup(L"Setup1");
  CFrequencySweep* sweep1 = AddSweep(setup, L"Sweep1");
  CFrequencySweep* sweep2 = AddSweep(setup, L"Sweep2");
  TreeUISetup uiSetup{setup};
  CSolveSetupItem setupItem{&uiSetup, Module(), instance};
  TreeUISweep ui1{sweep1, Module()};
  TreeUISweep ui2{sweep2, Module()};
  TreeBench() {
    SetGlobalIDesktop(&desktop);
    desktop.GetProjectWindow()->InsertItem(&setupItem, nullptr, 1);
  }
  // Runs before the members and the base are destroyed, so the global pointer is cleared while the
  // desktop still exists.
  ~TreeBench() { SetGlobalIDesktop(nullptr); }
  CProjectWindow& Window() { return *static_cast<CProjectWindow*>(desktop.GetProjectWindow()); }
};

TEST(CSweepItemContainer, InsertRemoveAndDeleteAll) {
  TreeBench b;
  {
    // The inner scope ends the container before the last check, while the bench and its desktop
    // are still alive.
    CSweepItemContainer items;
    items.InsertItem(new CSolutionSweepItem(&b.ui1, b.Module(), b.instance), &b.setupItem);
    auto* second = new CSolutionSweepItem(&b.ui2, b.Module(), b.instance);
    items.InsertItem(second, &b.setupItem);
    EXPECT_EQ(b.Window().Dump(), (std::vector<AString>{L"Setup1", L"  Sweep1", L"  Sweep2"}));
    EXPECT_EQ(items.GetSweepItem(&b.ui2), second);
    EXPECT_EQ(b.Window().GetInsertFlags(second), 1);

    // A null setup item adds nothing.
    auto stray = std::make_unique<CSolutionSweepItem>(&b.ui1, b.Module(), b.instance);
    // The refused item stays with its unique_ptr; had the container listed it too, it would be
    // deleted twice.
    items.InsertItem(stray.get(), nullptr);
    EXPECT_EQ(items.size(), 2u);

    // Removed: out of the tree and the list, alive and the caller's.
    items.RemoveItem(&b.ui2);
    // Taken over only after RemoveItem; before that the container would delete it as well.
    std::unique_ptr<CSolutionSweepItem> mine(second);
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(b.Window().Dump(), (std::vector<AString>{L"Setup1", L"  Sweep1"}));
    items.RemoveItem(&b.ui2);  // none left for it: nothing happens
    items.DeleteAllItems();
    EXPECT_EQ(items.size(), 0u);
    EXPECT_EQ(b.Window().Dump(), std::vector<AString>{L"Setup1"});
    // The removed item outlives DeleteAllItems and still reads its name through the bench's UI
    // sweep.
    EXPECT_EQ(mine->GetItemText(), L"Sweep2");
    // Leaves one item listed, so that the destructor has something to take out of the tree.
    items.InsertItem(new CSolutionSweepItem(&b.ui1, b.Module(), b.instance), &b.setupItem);
  }  // the container's items go with it
  EXPECT_EQ(b.Window().Dump(), std::vector<AString>{L"Setup1"});
}

TEST(CSolutionSweepItem, SelectingShowsTheSweepsProperties) {
  TreeBench b;
  // Declared after the bench and so destroyed before it, as its destructor needs the global
  // desktop.
  CSweepItemContainer items;
  auto* item = new CSolutionSweepItem(&b.ui1, b.Module(), b.instance);
  items.InsertItem(item, &b.setupItem);
  EXPECT_TRUE(item->CanRenameItem());
  EXPECT_TRUE(item->CanDeleteItem());
  IPropEditor* editor = b.desktop.GetPropEditor();

  b.ui1.title.clear();  // no tab title: the editor is left alone
  ASSERT_TRUE(b.Window().UserSelect(item));
  EXPECT_TRUE(editor->GetPropServers(5).empty());
  EXPECT_EQ(editor->GetPropOwner(), nullptr);
  EXPECT_EQ(b.desktop.GetPropEditor() ? static_cast<CPropEditor*>(editor)->GetPropTab(5) : nullptr, nullptr);

  b.ui1.title = L"Sweep";
  // Deselected first, so that the next UserSelect is a new selection and runs with the title
  // restored.
  b.Window().DeselectAll();
  ASSERT_TRUE(b.Window().UserSelect(item));
  EXPECT_EQ(editor->GetPropServers(5), std::vector<IPropServer*>{&b.ui1});
  // A standard tab of the sweep's id: base property kinds, no title.
  const NewStandardPropTab* tab = static_cast<CPropEditor*>(editor)->GetPropTab(5);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->GetPropTypes(), PropTypeFlags::GetBasePropTypes());
  EXPECT_TRUE(tab->GetTitle().empty());
  // The test module leaves the dataset setting at its base's value, which the tab takes over.
  EXPECT_FALSE(tab->GetVariableNameSpace().m_DatasetsAllowed);
  EXPECT_EQ(editor->GetPropOwner(), b.Module()->GetPropOwner());
  b.Window().DeselectAll();
  // The module's owner still held the editor, so deselecting the item cleared it.
  EXPECT_EQ(editor->GetPropOwner(), nullptr);

  item->Refresh(&b.Window());
  EXPECT_EQ(b.Window().GetRefreshCount(item), 1);
  EXPECT_EQ(b.Window().GetTextRefreshCount(item), 1);
}

}  // namespace
