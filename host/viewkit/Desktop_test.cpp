/*
 * Tests factory registration, the registry keyed by name and GUID, script error storage, the
 * choice of global desktop, replaceable desktop services and headless menus. Most desktop tests
 * use a local QuorraDesktop, so their state ends with the test. The registry and the global
 * desktop are shared by the whole process, so the tests that change them either undo the change or
 * leave only an error code behind.
 */
#include "host/viewkit/Desktop.h"

#include <gtest/gtest.h>

#include "host/mfc/Menu.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/SettingsStore.h"
#include "host/viewkit/ComReturn.h"

namespace {

// A factory that counts its initialize and uninitialize calls and can be told to refuse. It offers
// one menu, for kToolsMenu, and leaves the shortcut menus and keywords to the base class defaults.
class Counting : public IModuleFactory {
public:
  explicit Counting(AString name, bool accept = true) : m_Name(std::move(name)), m_Accept(accept) {}
  bool InitializeFactory(IDesktop* d) override {
    // Counted before the answer, so a refused attempt counts as well.
    ++inits;
    return m_Accept;
  }
  void UninitializeFactory() override { ++uninits; }
  AString GetFactoryName() const override { return m_Name; }
  bool GetMenu(MenuType type, CMenu*& menu, std::vector<CCmdTarget*>& targets) override {
    if (type != kToolsMenu) return false;
    menu = &m_Menu;
    return true;
  }
  int inits = 0, uninits = 0;
  CMenu m_Menu;

private:
  AString m_Name;
  bool m_Accept;
};

TEST(QuorraDesktop, RegistersAndUnregistersFactories) {
  QuorraDesktop d;
  Counting a(L"Alpha"), b(L"Beta"), refusing(L"No", false);
  EXPECT_TRUE(d.AddFactory(&a));
  EXPECT_FALSE(d.AddFactory(&a));  // once only
  EXPECT_TRUE(d.AddFactory(&b));
  EXPECT_FALSE(d.AddFactory(&refusing));
  EXPECT_FALSE(d.AddFactory(nullptr));
  // Still 1 after two AddFactory calls: the duplicate is turned down without initializing the
  // factory again.
  EXPECT_EQ(a.inits, 1);
  // The list keeps the order of registration, and neither the refused factory nor the null one is
  // in it.
  EXPECT_EQ(d.GetFactories(), (std::vector<IFactory*>{&a, &b}));
  // Registered as "Beta" and found as "beta", so the lookup ignores case.
  EXPECT_EQ(d.FindFactory(L"beta"), &b);
  EXPECT_TRUE(d.RemoveFactory(&a));
  EXPECT_FALSE(d.RemoveFactory(&a));
  EXPECT_EQ(a.uninits, 1);
  EXPECT_EQ(d.FindFactory(L"Alpha"), nullptr);
}

TEST(IFactory, DefaultMenuHelpersAppendOnlyWhatGetMenuGives) {
  Counting f(L"F");
  std::vector<CMenu*> menus;
  EXPECT_FALSE(f.GetMenus(kMainMenu, menus));
  EXPECT_TRUE(menus.empty());
  EXPECT_TRUE(f.GetMenus(kToolsMenu, menus));
  // One entry only, since the failed kMainMenu request before it appended nothing.
  EXPECT_EQ(menus, std::vector<CMenu*>{&f.m_Menu});
  // The default shortcut menus are the plain menus.
  menus.clear();
  EXPECT_TRUE(f.GetMenuForHotkey(kToolsMenu, menus));
  EXPECT_EQ(menus.size(), 1u);
  EXPECT_FALSE(f.GetContextDependentMenuForHotkey(kToolsMenu, menus, L"3D"));
  EXPECT_EQ(f.GetEnvironmentBlockKeyword(), f.GetEnvironmentKeyword());
}

TEST(DoGetDllFactoryInterface, FindsRegisteredInterfacesByNameAndGuid) {
  Counting post(L"Post");
  const GUID iid{0x1234, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
  // Differs from iid in its third field and its trailing bytes, so the name alone must not be
  // enough for a match.
  const GUID other{0x1234, 1, 3, {}};
  EXPECT_EQ(DoGetDllFactoryInterface(L"fieldspostprocessor", iid, nullptr), nullptr);
  RegisterDllFactoryInterface(L"FieldsPostProcessor", iid, &post);
  EXPECT_EQ(DoGetDllFactoryInterface(L"fieldspostprocessor", iid, GetGlobalIDesktop()), &post);
  EXPECT_EQ(DoGetDllFactoryInterface(L"fieldspostprocessor", other, nullptr), nullptr);
  EXPECT_EQ(DoGetDllFactoryInterface(L"meshsetup", iid, nullptr), nullptr);
  // A third spelling of the name removes the same entry, and the second attempt then finds
  // nothing. This also leaves the shared registry without a pointer to the local factory.
  EXPECT_TRUE(UnregisterDllFactoryInterface(L"FIELDSPOSTPROCESSOR", iid));
  EXPECT_FALSE(UnregisterDllFactoryInterface(L"fieldspostprocessor", iid));
  EXPECT_EQ(DoGetDllFactoryInterface(L"fieldspostprocessor", iid, nullptr), nullptr);
}

TEST(ComReturn, KeepsTheLastScriptErrorOnTheDesktop) {
  QuorraDesktop d;
  // The code passes through ComReturn unchanged while the desktop keeps both the code and the
  // text.
  EXPECT_EQ(static_cast<int>(ComReturn(&d, 539, L"Simulation terminated by user.")), 539);
  EXPECT_EQ(d.GetLastScriptErrorCode(), 539);
  EXPECT_EQ(d.GetLastScriptErrorText(), AString(L"Simulation terminated by user."));
  // A zero code counts as success: the text given with it is not stored, and the earlier error
  // text is cleared.
  EXPECT_EQ(ComReturn(&d, 0, L"ignored").GetValue(), 0);
  EXPECT_TRUE(d.GetLastScriptErrorText().empty());
  // A null desktop means the global one.
  ComReturn(nullptr, 544, L"not saved");
  EXPECT_EQ(GetGlobalIDesktop()->GetLastScriptErrorCode(), 544);
}

TEST(GetGlobalIDesktop, InstalledDesktopReplacesTheBuiltInOne) {
  IDesktop* builtIn = GetGlobalIDesktop();
  ASSERT_NE(builtIn, nullptr);
  {
    // The inner block ends the life of the installed desktop while the test is still running, so
    // the fallback can be checked after it.
    QuorraDesktop mine;
    SetGlobalIDesktop(&mine);
    EXPECT_EQ(GetGlobalIDesktop(), &mine);
  }
  // A destroyed desktop uninstalls itself.
  EXPECT_EQ(GetGlobalIDesktop(), builtIn);
}

TEST(QuorraDesktop, GivesMessageServiceAndSettingsStore) {
  QuorraDesktop d;
  ASSERT_NE(d.GetMessageManager(), nullptr);
  QuorraMessageManager appManager;
  d.SetMessageManager(&appManager);
  EXPECT_EQ(d.GetMessageManager(), &appManager);
  d.SetMessageManager(nullptr);
  // Null takes appManager out again; the desktop must not go on handing out the old pointer.
  EXPECT_NE(d.GetMessageManager(), &appManager);
  EXPECT_EQ(&d.GetSettingsStore(), &SettingsStore::GetDesktopStore());
  // A store on a file in the temp directory keeps the write below out of the default desktop
  // store.
  SettingsStore mine(AString(::testing::TempDir()) + L"desktop-test-settings.txt");
  d.SetSettingsStore(&mine);
  ASSERT_TRUE(d.GetSettingsStore().WriteString(0, L"Section", L"Key", L"v"));
  EXPECT_EQ(mine.ReadString(0, L"Section", L"Key", L""), AString(L"v"));
  // Deletes the key so that the file does not carry the value into a later run.
  EXPECT_TRUE(mine.DeleteValue(0, L"Section", L"Key"));
}

TEST(CMenu, HeadlessMenusOwnTheirPopups) {
  CMenu bar;
  // -1 marks an object with no menu behind it, as distinct from a created menu with 0 items.
  EXPECT_EQ(bar.GetMenuItemCount(), -1);
  EXPECT_FALSE(bar.AppendMenu(MF_STRING, 1, L"x"));
  ASSERT_TRUE(bar.CreateMenu());
  EXPECT_FALSE(bar.CreateMenu());
  HMENU subHandle = nullptr;
  {
    CMenu sub;
    sub.CreatePopupMenu();
    sub.AppendMenu(MF_STRING, 32001, L"&Assign");
    sub.AppendMenu(MF_SEPARATOR, 0, L"ignored");
    subHandle = sub.GetSafeHmenu();
    EXPECT_TRUE(bar.AppendMenu(MF_POPUP, reinterpret_cast<std::uintptr_t>(subHandle), L"Boundaries"));
    // The bar already holds sub, so putting the bar under sub would close a loop; the append is
    // refused.
    EXPECT_FALSE(sub.AppendMenu(MF_POPUP, reinterpret_cast<std::uintptr_t>(bar.GetSafeHmenu()), L"cycle"));
  }  // the popup belongs to the bar now
  EXPECT_TRUE(CMenu::IsMenu(subHandle));
  EXPECT_EQ(bar.GetSubMenuHandle(0), subHandle);
  // An item that opens a popup has no command ID, which is reported as -1.
  EXPECT_EQ(bar.GetMenuItemID(0), static_cast<unsigned>(-1));
  CMenu view;
  ASSERT_TRUE(view.Attach(subHandle));
  EXPECT_EQ(view.GetMenuItemID(0), 32001u);
  // The text passed with MF_SEPARATOR is dropped, so the separator reads back empty.
  EXPECT_EQ(view.GetMenuString(1), AString());
  // Gives the handle up first, so that view does not still hold it when the bar destroys the
  // popup.
  view.Detach();
  EXPECT_TRUE(bar.DestroyMenu());
  EXPECT_FALSE(CMenu::IsMenu(subHandle));
}

}  // namespace
