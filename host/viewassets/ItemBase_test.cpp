/*
 * Tests the project tree, the property editor and the undo of property commands together, with a
 * port as the sample object. A rename in the window reaches the port's item, which passes it to
 * the property editor; the editor runs it on the executor, and the port's server writes the new
 * name. The item reads its text from the port, so the tree, the editor and undo work on the same
 * data. The fixture must link the resource module before a right-click menu can load from it. The
 * property list test at the end needs none of this.
 */
#include "host/viewassets/ItemBase.h"

#include <gtest/gtest.h>

#include "host/mfc/Menu.h"
#include "host/mfc/ResourceModule.h"
#include "host/mfc/Wnd.h"
#include "host/plinth/UndoableObject.h"
#include "host/viewassets/PropServer.h"
#include "host/viewkit/CommandExecutor.h"

namespace {

// A port: the object behind a tree item, with its property server.
class CPort : public MUndoableObject {
public:
  explicit CPort(AString name) : m_Name(std::move(name)) {}
  std::unique_ptr<MUndoableObject> Clone() const override { return std::make_unique<CPort>(*this); }
  // Refuses an object of another type before anything is written. A field added to the port must
  // be copied here too, or it would keep its old value after an assignment.
  bool AssignFrom(const MUndoableObject* o) override {
    auto* p = dynamic_cast<const CPort*>(o);
    if (!p) return false;
    m_Name = p->m_Name;
    m_Impedance = p->m_Impedance;
    return true;
  }
  AString m_Name;
  double m_Impedance = 50;
};

class CPortServer : public IPropServer {
public:
  // The port is borrowed and must outlive the server.
  explicit CPortServer(CPort& port) : m_Port(port) {}
  // Registers for tab 7 because that is the tab GetAllProps answers; on another tab the server
  // would list nothing.
  bool AddToPropEditor(IPropEditor& editor) override { return editor.AddPropServer(this, 7); }
  bool GetAllProps(PropList& list, IDesignEditorInstance*, int tab) override {
    if (tab != 7) return false;
    list.AddTextProp(L"Name", m_Port.m_Name, PropFlagSet{8});
    // Flag 3 is what makes this property read-only; the other two carry flag 8 alone and can be
    // edited.
    list.AddTextProp(L"Type", L"Wave Port", PropFlagSet{3, 8});
    list.AddNumberProp(L"Impedance", m_Port.m_Impedance, L"ohm", false, PropFlagSet{8});
    return true;
  }
  bool ChangeAllProps(const std::vector<PropChange>& changes, QuorraCommand* cmd, int tab) override {
    bool changed = false;
    for (const PropChange& c : changes) {
      if (!c.IsChanged()) continue;
      // The port goes into the undo record before it is written, so that undo has the old values
      // to return to.
      cmd->AddObjectToUndo(&m_Port);
      if (c.GetName() == L"Name") m_Port.m_Name = c.GetProperty().GetValue();
      if (c.GetName() == L"Impedance") m_Port.m_Impedance = c.GetProperty().GetNumber();
      changed = true;
    }
    return changed;
  }
  // Decides what several selected ports show together. Impedance counts as shared even when the
  // values differ, and is then marked with k_Differs; Type is shared as it stands; Name is
  // refused, so the editor leaves it out.
  bool MatchProp(const Property& prop, int tab, PropFlagSet& flags) override {
    if (prop.GetName() == L"Impedance") {
      if (prop.GetNumber() != m_Port.m_Impedance) flags.Add(PropFlag::k_Differs);
      return true;
    }
    return prop.GetName() == L"Type";
  }
  // Built from the current name, so a rename changes it as well: "BoundarySetup:Port1" becomes
  // "BoundarySetup:Feed".
  AString GetUniqueNameForServer() const override { return L"BoundarySetup:" + m_Port.m_Name; }
  CPort& m_Port;
};

// The table is a flattened tree: an entry whose third field is true opens a submenu, one whose
// fourth is true closes the innermost open one, and the empty entry is a separator. Both closing
// entries are needed, first for "More", then for "Port".
const MenuItemResource kPortMenu[] = {
    {0, L"Port", true},  {32001, L"&Properties..."}, {}, {32002, L"&Delete"},
    {0, L"More", true},  {32003, L"Deembed"},         {0, nullptr, false, true},
    {0, nullptr, false, true},
};
const MenuResource kMenus[] = {{18016, kPortMenu}};
const CResourceModule kModule{"tree-test", {}, {}, kMenus};

// The port's tree item: renames through a property command on the executor.
class CPortItem : public CItemBase {
public:
  CPortItem(CPort& port, CPortServer& server, CPropEditor& editor)
      : CItemBase(nullptr, 1), m_Port(port), m_Server(server), m_Editor(editor) {}
  AString GetItemText() const override { return m_Port.m_Name; }
  HICON GetItemIcon() const override { return AfxLoadIcon(18013); }
  bool CanRenameItem() const override { return true; }
  // Goes through the editor instead of writing the port, which makes the rename an undoable,
  // recorded command. The editor is emptied first, so that servers left in it from earlier use do
  // not receive the new name too.
  bool OnRenameItem(const AString& name) override {
    m_Editor.RemoveAllPropServers();
    m_Server.AddToPropEditor(m_Editor);
    return m_Editor.UserChangeProp(7, L"Name", name);
  }
  void OnSelectItem() override { m_Log.push_back("select " + m_Port.m_Name.ToUtf8()); }
  void OnDeselectItem() override { m_Log.push_back("deselect " + m_Port.m_Name.ToUtf8()); }
  bool InsertRightClickMenuItems(CMenu& menu, int& position) override {
    CMenu loaded;
    if (!loaded.LoadMenu(18016)) return false;
    return InsertMenuItemsIntoBaseMenu(menu, loaded, position, true);
  }
  CPort& m_Port;
  CPortServer& m_Server;
  CPropEditor& m_Editor;
  std::vector<std::string> m_Log;
};

// A plain item with a fixed text. The order number places it among its siblings whatever the order
// of insertion.
class CFolder : public CItemBase {
public:
  CFolder(AString text, int order = 0) : CItemBase(nullptr, 0), m_Text(std::move(text)), m_Order(order) {}
  AString GetItemText() const override { return m_Text; }
  int GetOrderNumber() const override { return m_Order; }
  AString m_Text;
  int m_Order;
};

class Tree : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(AfxInitExtensionModule(m_Record, &kModule));
    ASSERT_NE(CDynLinkLibrary::Link(m_Record, false), nullptr);
    // Without the executor the editor's changes would not land on the undo stack these tests read.
    editor.SetExecutor(&executor);
    // Reported failures outlive a test, and some tests count them exactly, so the list is emptied
    // before and after.
    ClearUiFailures();
  }
  void TearDown() override {
    AfxTermExtensionModule(m_Record, true);
    ClearUiFailures();
  }
  AFX_EXTENSION_MODULE m_Record;
  QuorraCommandExecutor executor;
  CPropEditor editor;
  CProjectWindow window;
  // Declared before the servers, which keep references to them.
  CPort port1{L"Port1"}, port2{L"Port2"};
  CPortServer server1{port1}, server2{port2};
};

TEST_F(Tree, InsertRemoveAndChildrenInOrder) {
  CFolder design(L"Design1"), results(L"Results", 9), boundaries(L"Boundaries", 1);
  CPortItem item1(port1, server1, editor);
  EXPECT_TRUE(window.InsertItem(&design, nullptr));
  EXPECT_TRUE(window.InsertItem(&results, &design));
  EXPECT_TRUE(window.InsertItem(&boundaries, &design));  // ordered before "Results"
  EXPECT_TRUE(window.InsertItem(&item1, &boundaries, 1));
  EXPECT_FALSE(window.InsertItem(&item1, &design));        // shown already
  CFolder stray(L"Stray");
  EXPECT_FALSE(window.InsertItem(&stray, &stray));
  EXPECT_FALSE(window.InsertItem(&results, &stray));        // parent not shown
  EXPECT_EQ(window.Dump(), (std::vector<AString>{L"Design1", L"  Boundaries", L"    Port1", L"  Results"}));
  EXPECT_EQ(item1.GetParentItem(), &boundaries);
  EXPECT_EQ(window.GetInsertFlags(&item1), 1);
  EXPECT_EQ(GetIconResourceID(item1.GetItemIcon()), 18013u);
  {
    CPortItem item2(port2, server2, editor);
    // The window and the folder hold bare pointers to an item that dies at the end of this block,
    // so its destructor has to withdraw it from both.
    window.InsertItem(&item2, &boundaries);
    std::vector<IItem*> kids;
    boundaries.GetChildItems(kids);
    EXPECT_EQ(kids.size(), 2u);
  }  // an item that goes leaves the tree and its parent
  EXPECT_EQ(window.GetChildren(&boundaries), std::vector<IItem*>{&item1});
  std::vector<IItem*> kids;
  boundaries.GetChildItems(kids);
  EXPECT_EQ(kids, std::vector<IItem*>{&item1});
  // The port's item is still alive here; it has merely been taken out with its parent, and its
  // window pointer is reset.
  EXPECT_TRUE(window.RemoveItem(&boundaries));  // with its subtree
  EXPECT_FALSE(window.ContainsItem(&item1));
  EXPECT_EQ(item1.GetProjectWindow(), nullptr);
  EXPECT_FALSE(window.RemoveItem(&boundaries));
  EXPECT_EQ(window.Dump(), (std::vector<AString>{L"Design1", L"  Results"}));
}

TEST_F(Tree, SelectRefreshAndRightClickMenu) {
  CPortItem a(port1, server1, editor), b(port2, server2, editor);
  window.InsertItem(&a, nullptr);
  window.InsertItem(&b, nullptr);
  EXPECT_TRUE(window.UserSelect(&a));
  EXPECT_TRUE(window.UserSelect(&b));
  EXPECT_TRUE(window.UserSelect(&a, true));
  // Selecting the second item alone deselects the first; the third call adds the first again
  // without touching the second. That gives the order b, a, with the last one selected as the
  // current item.
  EXPECT_EQ(a.m_Log, (std::vector<std::string>{"select Port1", "deselect Port1", "select Port1"}));
  EXPECT_EQ(window.GetSelectedItems(), (std::vector<IItem*>{&b, &a}));
  EXPECT_EQ(window.GetSelectedItem(), &a);
  a.Refresh(&window);
  // One Refresh call runs both refresh operations, so both counts are 1.
  EXPECT_EQ(window.GetRefreshCount(&a), 1);
  EXPECT_EQ(window.GetTextRefreshCount(&a), 1);
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 100, L"&Copy");
  ASSERT_TRUE(window.UserRightClick(&a, menu));
  // "Copy" plus four entries: Properties, the separator, Delete and "More". The outer "Port" level
  // is not inserted itself.
  ASSERT_EQ(menu.GetMenuItemCount(), 5);
  EXPECT_EQ(menu.GetMenuItemID(1), 32001u);
  EXPECT_EQ(menu.GetMenuState(2) & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(menu.GetMenuString(4), L"More");
  ASSERT_NE(menu.GetSubMenu(4), nullptr);
  EXPECT_EQ(menu.GetSubMenu(4)->GetMenuItemID(0), 32003u);
  CFolder gone(L"Gone");
  EXPECT_FALSE(window.UserSelect(&gone));
  EXPECT_FALSE(window.UserRename(&gone, L"x"));
  // The item was never inserted, so the selection and the rename each report one failure.
  EXPECT_EQ(GetUiFailures().size(), 2u);
}

TEST_F(Tree, RenameAndPropertyChangeUndoAndRedoThroughTheExecutor) {
  CPortItem item(port1, server1, editor);
  window.InsertItem(&item, nullptr);
  ASSERT_TRUE(window.UserRename(&item, L"Feed"));
  EXPECT_EQ(port1.m_Name, L"Feed");
  // The window keeps its own copy of the text, so this holds only if the rename also refreshes it.
  EXPECT_EQ(window.GetShownText(&item), L"Feed");
  ASSERT_EQ(executor.GetScriptRecorder().GetLines().size(), 1u);
  AString line = executor.GetScriptRecorder().GetTexts()[0];
  EXPECT_EQ(line.Find(L"ChangeProperty("), 0) << line.ToUtf8();
  EXPECT_GE(line.Find(L"\"ChangedProps:=\", [\"Name:=\", [\"Value:=\", \"Feed\"]]"), 0) << line.ToUtf8();
  // The recorded line names the server as it was before the rename, the name under which a
  // playback from the same start would find it.
  EXPECT_GE(line.Find(L"BoundarySetup:Port1"), 0) << line.ToUtf8();
  EXPECT_GE(line.Find(L"\"Feed\""), 0) << line.ToUtf8();
  ASSERT_TRUE(executor.Undo());
  EXPECT_EQ(port1.m_Name, L"Port1");
  ASSERT_TRUE(executor.Redo());
  EXPECT_EQ(port1.m_Name, L"Feed");
  EXPECT_EQ(executor.GetUndoString(), L"Change Property");

  // A number property from the editor, and the refusals.
  editor.RemoveAllPropServers();
  server1.AddToPropEditor(editor);
  ASSERT_TRUE(editor.UserChangeProp(7, L"Impedance", L"75ohm"));
  EXPECT_EQ(port1.m_Impedance, 75);
  EXPECT_FALSE(editor.UserChangeProp(7, L"Type", L"Lumped"));
  EXPECT_FALSE(editor.UserChangeProp(7, L"Color", L"red"));
  EXPECT_FALSE(editor.UserChangeProp(3, L"Name", L"x"));
  // One failure for each refusal: Type is read-only, Color does not exist, and the server lists
  // nothing on tab 3.
  EXPECT_EQ(GetUiFailures().size(), 3u);
  executor.Undo();
  EXPECT_EQ(port1.m_Impedance, 50);
  // The refused changes left nothing to undo, so one undo takes back the impedance and the earlier
  // rename stays.
  EXPECT_EQ(port1.m_Name, L"Feed");
}

TEST_F(Tree, SeveralServersShowWhatAllShareAndMarkDifferences) {
  port2.m_Impedance = 75;
  server1.AddToPropEditor(editor);
  server2.AddToPropEditor(editor);
  // A server already registered for the tab is refused, so a change cannot reach it twice.
  EXPECT_FALSE(editor.AddPropServer(&server2, 7));
  PropList shown = editor.GetProps(7);
  EXPECT_EQ(shown.GetNames(), (std::vector<AString>{L"Type", L"Impedance"}));  // "Name" is not shared
  EXPECT_TRUE(shown.Find(L"Impedance")->GetFlags().Contains(PropFlag::k_Differs));
  EXPECT_FALSE(shown.Find(L"Type")->GetFlags().Contains(PropFlag::k_Differs));
  EXPECT_TRUE(shown.Find(L"Type")->IsReadOnly());
  // One change reaches both servers in one command with one kind-15 record.
  ASSERT_TRUE(editor.UserChangeProp(7, L"Impedance", L"100ohm"));
  EXPECT_EQ(port1.m_Impedance, 100);
  EXPECT_EQ(port2.m_Impedance, 100);
  executor.Undo();
  EXPECT_EQ(port1.m_Impedance, 50);
  // A single undo gives each port its own former value, 50 and 75, although both were set to 100
  // together.
  EXPECT_EQ(port2.m_Impedance, 75);
}

TEST(PropListTest, PropertiesAndTheirValues) {
  PropList list(1);
  list.AddCheckboxProp(L"Enabled", true, PropFlagSet{8});
  list.AddNumberProp(L"Passes", 6, 90, true, PropFlagSet{8});
  list.AddNumberProp(L"Start", 1.5, L"GHz", false, PropFlagSet{3, 8});
  list.AddMenuProp(L"Kind", {L"A", L"B"}, L"B", PropFlagSet{8});
  EXPECT_EQ(list.GetUndoableState(), 1);
  EXPECT_TRUE(list.Find(L"Enabled")->GetCheckValue());
  EXPECT_EQ(list.Find(L"Passes")->GetValue(), L"6");
  EXPECT_TRUE(list.ChangeProp(L"Passes", L"2.9"));
  // The cast drops the fraction: 2.9 becomes 2.
  EXPECT_EQ(static_cast<int>(list.Find(L"Passes")->GetNumber()), 2);
  EXPECT_EQ(list.Find(L"Start")->GetValue(), L"1.5GHz");
  EXPECT_EQ(list.Find(L"Start")->GetUnit(), L"GHz");
  EXPECT_TRUE(list.Find(L"Start")->IsReadOnly());
  EXPECT_FALSE(list.ChangeProp(L"passes", L"1"));  // names are exact
  EXPECT_EQ(list.Find(L"Kind")->GetChoices().size(), 2u);
  EXPECT_EQ(FormatPropNumber(0.1), L"0.1");
  // Flag numbers are bit positions: bit 3 is 0x8 and bit 8 is 0x100, together 0x108.
  EXPECT_EQ((PropFlagSet{3, 8}.GetBits()), 0x108ul);
  PropChange c(*list.Find(L"Passes"), PropChange::k_Changed);
  EXPECT_TRUE(c.IsChanged());
  // Whether a change counts comes from the state passed in, not from comparing values: the same
  // property gives both results.
  EXPECT_FALSE(PropChange(*list.Find(L"Passes"), 0).IsChanged());
}

}  // namespace
