/*
 * Tests command routing, menu resources and dialog resizing without a display. The command test
 * puts a target with mapped handlers before one that overrides the virtual functions, and checks
 * which of them answers. The menu test links a resource module, loads its menu, edits it and
 * merges it into another one. The resizer test compares control rectangles before and after the
 * parent size changes.
 */
#include "host/mfc/CmdTarget.h"

#include <gtest/gtest.h>

#include "host/mfc/DlgItemResizer.h"
#include "host/mfc/Menu.h"
#include "host/mfc/ResourceModule.h"

namespace {

// Records the id of each handler that runs in m_Ran, so the test can check both which commands ran
// and in what order.
class CModelTarget : public CCmdTarget {
public:
  CModelTarget() {
    MapCommand(52008, &CModelTarget::OnMaterial);
    MapUpdateCommand(52008, &CModelTarget::OnUpdateMaterial);
    MapCommand(52009, &CModelTarget::OnGrayed);
    MapUpdateCommand(52009, [](CCmdUI* ui, unsigned) { ui->Enable(false); });
    MapCommandRange(53000, 53009, [this](unsigned id) { m_Ran.push_back(id); });
    // One handler serves ten ids and derives the state from the id: 53004 is even, so it is
    // enabled, and it alone is checked; 53003 is disabled and reads "Solution 3".
    MapUpdateCommandRange(53000, 53009, [](CCmdUI* ui, unsigned id) {
      ui->Enable(id % 2 == 0);
      ui->SetCheck(id == 53004 ? 1 : 0);
      ui->SetText(AString::Formatted(L"Solution %u", id - 53000));
    });
  }
  void OnMaterial() { m_Ran.push_back(52008); }
  void OnUpdateMaterial(CCmdUI* ui) { ui->Enable(m_HasBodies); }
  void OnGrayed() { m_Ran.push_back(52009); }
  bool m_HasBodies = false;
  std::vector<unsigned> m_Ran;
};

// An old-style target that answers by overriding.
class COldTarget : public CCmdTarget {
public:
  // The assignment yields true, so the handler notes that it ran and answers in one expression;
  // other ids leave m_Ran alone.
  bool OnCommand(unsigned id) override { return id == 52008 && (m_Ran = true); }
  bool OnUpdateCommand(unsigned id, bool& enabled) override {
    if (id != 52008) return false;
    enabled = true;
    return true;
  }
  bool m_Ran = false;
};

TEST(CommandUI, StatePerIdAndRoutingToTheFirstTargetThatKnowsIt) {
  CModelTarget model;
  COldTarget old;
  std::vector<CCmdTarget*> targets{&model, &old};
  // The first two rows are handled yet disabled, the last is unknown to both targets: handled and
  // enabled are separate answers.
  struct Case {
    unsigned id;
    bool handled, enabled;
    int check;
    const wchar_t* text;
  } cases[] = {
      {52008, true, false, 0, L""},           {52009, true, false, 0, L""},
      {53004, true, true, 1, L"Solution 4"},  {53003, true, false, 0, L"Solution 3"},
      {59999, false, false, 0, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    CCmdUIState s = QueryCommandUI(targets, c.id);
    EXPECT_EQ(s.handled, c.handled);
    EXPECT_EQ(s.enabled, c.enabled);
    EXPECT_EQ(s.check, c.check);
    EXPECT_EQ(s.text, c.text);
  }
  // The second target would accept 52008, but must not be reached while the first has it disabled;
  // the check of old.m_Ran below confirms that.
  EXPECT_FALSE(RouteCommand(targets, 52008));  // known by the first target, disabled there
  model.m_HasBodies = true;
  EXPECT_TRUE(QueryCommandUI(targets, 52008).enabled);
  EXPECT_TRUE(RouteCommand(targets, 52008));
  EXPECT_TRUE(RouteCommand(targets, 53006));
  EXPECT_FALSE(RouteCommand(targets, 53007));
  EXPECT_FALSE(RouteCommand(targets, 59999));
  // 53007 is missing because its odd id disables it, and the first 52008 call came before there
  // were bodies.
  EXPECT_EQ(model.m_Ran, (std::vector<unsigned>{52008, 53006}));
  EXPECT_FALSE(old.m_Ran);
  // On its own, the old target is routed through its overrides with no mapping at all.
  EXPECT_TRUE(RouteCommand({&old}, 52008));
  EXPECT_TRUE(old.m_Ran);
  bool enabled = true;
  EXPECT_TRUE(model.OnUpdateCommand(52009, enabled));
  EXPECT_FALSE(enabled);
  CCmdUI ui(52008);
  model.OnUpdateCommandUI(ui);
  EXPECT_EQ(ui.GetEnableCallCount(), 1);
}

// The popup holds four items: two commands, a separator from the empty entry and a grayed command.
// The last entry closes the popup and is not counted.
const MenuItemResource kSetupMenu[] = {
    {0, L"Setup", true}, {32010, L"&Enable"}, {32011, L"&Disable"}, {}, {32012, L"&Analyze", false, false, MF_GRAYED},
    {0, nullptr, false, true},
};
const MenuResource kMenus[] = {{18020, kSetupMenu}};
const CResourceModule kModule{"menu-test", {}, {}, kMenus};

TEST(MenuResources, LoadInsertDeleteAndMerge) {
  AFX_EXTENSION_MODULE record;
  ASSERT_TRUE(AfxInitExtensionModule(record, &kModule));
  ASSERT_NE(CDynLinkLibrary::Link(record, false), nullptr);
  {
    // The menus live in an inner block, so they are destroyed before the module is terminated.
    CMenu bar;
    EXPECT_FALSE(bar.LoadMenu(18999));
    ASSERT_TRUE(bar.LoadMenu(18020));
    EXPECT_FALSE(bar.LoadMenu(18020));  // holds one already
    ASSERT_EQ(bar.GetMenuItemCount(), 1);
    CMenu* setup = bar.GetSubMenu(0);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(bar.GetSubMenu(0), setup);
    EXPECT_EQ(setup->GetMenuItemCount(), 4);
    EXPECT_EQ(setup->GetMenuState(3) & MF_GRAYED, MF_GRAYED);
    EXPECT_TRUE(bar.DeleteMenu(32010, MF_BYCOMMAND));  // found in the popup
    EXPECT_FALSE(bar.DeleteMenu(32010, MF_BYCOMMAND));
    EXPECT_EQ(setup->GetMenuItemID(0), 32011u);
    // EnableMenuItem and CheckMenuItem answer the previous state, hence MF_GRAYED here although
    // the item is being enabled.
    EXPECT_EQ(setup->EnableMenuItem(32012, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(setup->CheckMenuItem(32011, MF_BYCOMMAND | MF_CHECKED), 0u);
    EXPECT_EQ(setup->GetMenuState(0) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(setup->EnableMenuItem(99, MF_BYCOMMAND), static_cast<unsigned>(-1));
    EXPECT_TRUE(setup->InsertMenu(0, MF_BYPOSITION | MF_STRING, 32013, L"&Copy"));
    // By command, the new item goes in front of the named one. The popup is now 32013, 32011,
    // separator, 32014, 32012, which puts 32014 at position 3.
    EXPECT_TRUE(setup->InsertMenu(32012, MF_BYCOMMAND | MF_STRING, 32014, L"&Paste"));
    EXPECT_FALSE(setup->InsertMenu(77, MF_BYCOMMAND, 1, L"x"));
    EXPECT_EQ(setup->FindMenuItemPosition(32014), 3);

    CMenu base;
    base.CreatePopupMenu();
    base.AppendMenu(MF_STRING, 1, L"First");
    base.AppendMenu(MF_STRING, 2, L"Last");
    // The popup's five items go in at position 1, between First and Last, so the position advances
    // to 1 + 5 = 6 and the count becomes 2 + 5 = 7.
    int position = 1;
    ASSERT_TRUE(InsertMenuItemsIntoBaseMenu(base, bar, position, true));
    EXPECT_EQ(position, 6);
    EXPECT_EQ(base.GetMenuItemCount(), 7);
    EXPECT_EQ(base.GetMenuItemID(1), 32013u);
    EXPECT_EQ(base.GetMenuString(6), L"Last");
    CMenu empty;
    EXPECT_FALSE(InsertMenuItemsIntoBaseMenu(base, empty, position, true));
  }
  AfxTermExtensionModule(record, true);
}

TEST(DlgItemResizer, GridGrowsRowsMoveDownButtonsKeepTheCorner) {
  CWnd parent, grid, edit, ok;
  grid.Create(&parent, 1, WS_VISIBLE, CRect(10, 10, 210, 110));
  edit.Create(&parent, 2, WS_VISIBLE, CRect(10, 120, 60, 132));
  ok.Create(&parent, 3, WS_VISIBLE, CRect(150, 140, 200, 154));
  CDlgItemResizer r;
  EXPECT_FALSE(r.Add(nullptr, 15));
  r.Add(&grid, 15);
  r.Add(&edit, 8);
  r.Add(&ok, 520);
  // The first layout sets the size that later ones are measured against. Going to 320 x 200 adds
  // 100 across and 40 down.
  r.Layout(220, 160);  // the base size
  r.Layout(320, 200);
  CRect g, e, o;
  grid.GetWindowRect(&g);
  edit.GetWindowRect(&e);
  ok.GetWindowRect(&o);
  // The grid's right and bottom edges take the growth (210 + 100, 110 + 40), the edit only moves
  // down by 40, and the button moves by both amounts with its size unchanged.
  EXPECT_EQ(g, CRect(10, 10, 310, 150));
  EXPECT_EQ(e, CRect(10, 160, 60, 172));
  EXPECT_EQ(o, CRect(250, 180, 300, 194));
  r.Layout(100, 100);  // smaller than the base: rectangles never turn inside out
  grid.GetWindowRect(&g);
  EXPECT_GE(g.Width(), 0);
  EXPECT_EQ(r.GetLayoutCount(), 3);
}

}  // namespace
