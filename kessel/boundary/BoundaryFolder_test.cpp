/*
 * Checks that the folders mirror the module's UI boundaries in content and order, through scripted
 * commands, undo and redo, and through the actions of single items. The fixture adds a second
 * design instance with folder making switched on, and the tests compare the folders' item names
 * with the module's own iteration. Group nesting needs items that can hold others, so two small
 * classes supply them to a folder built by the test itself. The edit test puts a function in place
 * of the dialog.
 */
#include "kessel/boundary/BoundaryFolder.h"

#include <random>

#include <gtest/gtest.h>

#include "kessel/boundary/testing/TestBoundaryModule.h"
#include "kessel/boundary/testing/TestMessages.h"

using namespace bndtest;

namespace {

struct Folders : ::testing::Test {
  MessageCapture messages;
  CModuleFixture f;
  CTestInstance second{f.design, L"Design1b"};
  BoundaryFolder* boundaries = nullptr;
  BoundaryFolder* excitations = nullptr;
  QuorraCommandExecutor& Ex() { return f.project.GetCommandExecutor(); }
  void SetUp() override {
    // Must be set before OnAddInstance, as the folders are made when the instance is added.
    f.module->m_MakeFolders = true;
    f.module->OnAddInstance(&second);
    boundaries = f.module->FindBoundaryFolder(&second);
    excitations = f.module->FindExcitationFolder(&second);
    ASSERT_TRUE(boundaries && excitations);
  }
  void TearDown() override { f.module->OnRemoveInstance(&second); }
  // Lists direct sub-items, not members inside group items; ModuleOrder skips UI boundaries with a
  // parent to match.
  static std::vector<std::string> Names(const BoundaryFolder* folder) {
    std::vector<AString> names;
    folder->GetSubItemNames(names);
    std::vector<std::string> out;
    for (const AString& n : names) out.push_back(n.ToUtf8());
    return out;
  }
  // The module's UI boundaries of a kind, in its order.
  std::vector<std::string> ModuleOrder(bool excitation) {
    std::vector<std::string> out;
    for (auto it = f.module->GetFirstUIBoundary(); it != f.module->GetLastUIBoundary(); ++it)
      if ((*it)->GetBoundData()->IsExcitation() == excitation && !(*it)->GetParent()) out.push_back((*it)->GetName().ToUtf8());
    return out;
  }
  // Each call uses the same substrate face. The ASSERT leaves only this helper, so after a failure
  // the calling test runs on.
  void Assign(int type, const AString& name) {
    AString e;
    ScriptArgInfo arg = f.Arg(type, name, CModuleFixture::FacesList({f.Faces(f.board.substrate)[0]}));
    ASSERT_EQ(f.script.DoAssignBoundary(type, arg, e), kCmdSuccess) << e.ToUtf8();
  }
};

TEST_F(Folders, CommandTargetsAreTheInstancesTwoFolders) {
  std::vector<CCmdTarget*> targets;
  EXPECT_TRUE(f.module->GetCommandTargets(&second, targets));
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0], boundaries->GetCmdTarget());
  EXPECT_EQ(targets[1], excitations->GetCmdTarget());
  // The fixture's own instance got no folders (made before they were on):
  // nothing is added, and the answer is still true.
  targets.clear();
  EXPECT_TRUE(f.module->GetCommandTargets(f.instance, targets));
  EXPECT_TRUE(targets.empty());
  // TearDown repeats this removal, so OnRemoveInstance must accept an instance that is already
  // gone.
  f.module->OnRemoveInstance(&second);
  EXPECT_TRUE(f.module->GetCommandTargets(&second, targets));
  EXPECT_TRUE(targets.empty());
}

TEST_F(Folders, ItemsFollowTheModuleThroughCommandsAndUndo) {
  // The fixed seed makes each run draw the same numbers. Values 0 to 3 pick undo, redo, delete and
  // rename when possible; 4, 5 and whatever is not possible fall through to an assignment, so a
  // draw of 2 with an empty store assigns. B and N names share the counter n, so no new name is
  // asked for twice.
  std::mt19937 rng(7);
  int n = 0;
  for (int step = 0; step < 120; ++step) {
    SCOPED_TRACE(step);
    int what = static_cast<int>(rng() % 6);
    AString e;
    const auto& all = f.Store().GetBoundaries();
    if (what == 0 && Ex().CanUndo()) Ex().Undo();
    else if (what == 1 && Ex().CanRedo()) Ex().Redo();
    else if (what == 2 && !all.empty()) {
      ScriptArgInfo names(std::vector<AString>{all[rng() % all.size()]->GetName()}, L"");
      f.script.DoDeleteBoundaries(names, e);
    } else if (what == 3 && !all.empty()) {
      f.script.DoRenameBoundary(all[rng() % all.size()]->GetName(), AString::Formatted(L"N%d", ++n), e);
    } else {
      Assign(1 + static_cast<int>(rng() % 4), AString::Formatted(L"B%d", ++n));
    }
    // Compared as sequences, so an item in the wrong place fails just like a missing one. The
    // trace names the step that failed.
    ASSERT_EQ(Names(boundaries), ModuleOrder(false));
    ASSERT_EQ(Names(excitations), ModuleOrder(true));
  }
}

TEST_F(Folders, RenameAndDeleteFromAnItemAreUndoable) {
  Assign(kPerfE, L"Ground");
  Assign(kPerfE, L"Other");
  BoundaryItem* item = boundaries->FindItem(f.module->GetUIBoundaryByName(L"Ground"));
  ASSERT_NE(item, nullptr);
  // The name differs from the existing one only in case, so the check must ignore case.
  EXPECT_FALSE(item->OnRenameItem(L"OTHER"));  // taken: refused, text kept
  EXPECT_EQ(item->GetItemName().ToUtf8(), "Ground");
  ASSERT_TRUE(item->OnRenameItem(L"Earth"));
  const auto& args = Ex().GetLastCommand()->GetRecordedScriptArguments();
  AString first;
  args[0].GetValue(first);
  EXPECT_EQ(first.ToUtf8(), "Ground");  // (old, new)
  EXPECT_EQ(Names(boundaries), (std::vector<std::string>{"Earth", "Other"}));
  ASSERT_TRUE(Ex().Undo());
  EXPECT_EQ(Names(boundaries), (std::vector<std::string>{"Ground", "Other"}));
  ASSERT_TRUE(Ex().Redo());
  // Looked up afresh, because undo and redo may have replaced the item.
  item = boundaries->FindItem(f.module->GetUIBoundaryByName(L"Earth"));
  ASSERT_TRUE(item->OnDeleteItem());
  EXPECT_EQ(Names(boundaries), std::vector<std::string>{"Other"});
  // Earth stood first before the delete. Its item is made anew and appended, so it now comes after
  // Other.
  ASSERT_TRUE(Ex().Undo());
  EXPECT_EQ(Names(boundaries), (std::vector<std::string>{"Other", "Earth"}));  // the module's order
  EXPECT_EQ(ModuleOrder(false), (std::vector<std::string>{"Other", "Earth"}));
}

// A folder whose items can hold the items of a group's members.
class CGroupItem : public BoundaryItem, public CBoundaryFolderUtil {
public:
  // The level comes from the UI boundary; InsertItem compares it with a new boundary's level when
  // this item is passed as the parent.
  CGroupItem(CUIBoundary* ui, CBoundaryModule* m, IDesignInstance* i)
      : BoundaryItem(ui, m, i), CBoundaryFolderUtil(i, ui->GetLevel()) {}
  // Runs while AsTreeItem still resolves to this class. After RemoveItem has emptied the item,
  // this second call finds nothing to do.
  ~CGroupItem() override { RemoveAllSubItems(); }
  BoundaryItem* CreateItem(CUIBoundary* ui) override { return new CGroupItem(ui, GetBoundaryModule(), GetDesignInstance()); }
  // Compares with the current parent, so an item already made becomes invalid once its boundary's
  // parent changes.
  bool IsMyChild(CUIBoundary* ui) const override { return ui->GetParent() == GetUIBoundary(); }

protected:
  IItem* AsTreeItem() override { return this; }
};
class CGroupFolder : public BoundaryFolder {
public:
  using BoundaryFolder::BoundaryFolder;
  // The folder makes group items, and these make more of their own kind, so nesting can go deeper
  // than one level.
  BoundaryItem* CreateItem(CUIBoundary* ui) override { return new CGroupItem(ui, GetModule(), GetDesignInstance()); }
};

TEST_F(Folders, AGroupMemberBringsItsGroupItemFirst) {
  Assign(kPerfE, L"Group");
  Assign(kPerfE, L"Member");
  CBoundary* group = f.Store().FindBoundaryByName(L"Group");
  CBoundary* member = f.Store().FindBoundaryByName(L"Member");
  // The parent is set on the stored data without running a command; the folder below is then
  // synchronized by hand.
  member->GetBoundDataForEdit()->SetParentBndID(group->GetID());
  CGroupFolder fresh(f.module, new BoundaryCmdTarget, &second, 0, false);
  CUIBoundary* memberUI = f.module->GetUIBoundaryByNameForEdit(L"Member");
  // Only the member is passed in. InsertItem makes Group under the folder and then Member under
  // Group, which is why the folder lists one name.
  fresh.SynchronizeFolder(memberUI);
  EXPECT_EQ(Names(&fresh), std::vector<std::string>{"Group"});
  auto* groupItem = dynamic_cast<CGroupItem*>(fresh.FindItem(f.module->GetUIBoundaryByName(L"Group")));
  ASSERT_NE(groupItem, nullptr);
  std::vector<AString> inGroup;
  groupItem->GetSubItemNames(inGroup);
  ASSERT_EQ(inGroup.size(), 1u);
  EXPECT_EQ(inGroup[0].ToUtf8(), "Member");
  // Moved to the top level: the member's item leaves the group.
  member->GetBoundDataForEdit()->SetParentBndID(id::invalidID);
  // The search goes past the folder into Group's item, where Member is a direct child whose parent
  // no longer matches. It is removed and not inserted at the top, so FindItem gives null.
  EXPECT_TRUE(fresh.RemoveInvalidChildItem(memberUI));
  EXPECT_EQ(fresh.FindItem(memberUI), nullptr);
  // Deleting the group's boundary removes its item with everything below.
  member->GetBoundDataForEdit()->SetParentBndID(group->GetID());
  // Group's item is found and reused; only Member's is made again.
  fresh.SynchronizeFolder(memberUI);
  EXPECT_TRUE(fresh.RemoveItem(f.module->GetUIBoundaryByNameForEdit(L"Group")));
  EXPECT_EQ(fresh.FindItem(memberUI), nullptr);
}

TEST_F(Folders, DoubleClickEditsACopy) {
  Assign(kImpedance, L"Skin");
  BoundaryItem* item = boundaries->FindItem(f.module->GetUIBoundaryByName(L"Skin"));
  CBoundary* stored = f.Store().FindBoundaryByName(L"Skin");
  // The function captures locals by reference while the list is static, so the list must be
  // cleared before the test ends.
  CTestUIBoundary::s_Dialogs = {[&](CTestUIBoundary& ui) {
    EXPECT_NE(ui.GetBoundary(), stored);
    dynamic_cast<CTestBoundData*>(ui.GetBoundDataForEdit())->m_Resistance = Value(L"20", 90);
    // The stored value still reads 50 while the copy already holds 20.
    EXPECT_EQ(dynamic_cast<CTestBoundData*>(stored->GetBoundDataForEdit())->m_Resistance.GetText().ToUtf8(), "50");
    return 1;
  }};
  item->OnDoubleClickItem();
  CTestUIBoundary::s_Dialogs.clear();
  // Read through the pointer taken before the edit, so the test also relies on the stored object
  // being changed in place.
  EXPECT_EQ(dynamic_cast<CTestBoundData*>(stored->GetBoundDataForEdit())->m_Resistance.GetText().ToUtf8(), "20");
}

}  // namespace
