/*
 * Exercises the factory against the global desktop, with FillMenus standing in as the menu
 * callback. Constructing a factory registers it and destroying it takes it out again, so the tests
 * look it up by name inside and after its scope. FillMenus records its calls in two globals that
 * outlive each test, so a test that counts calls has to reset the counter first.
 */
#include "kessel/KesselFactory.h"

#include <gtest/gtest.h>

#include "host/viewkit/Desktop.h"

namespace {

int g_Calls = 0;
std::vector<int> g_Ids;

// Builds the popup on the first call only: later calls find a menu handle in `own` and just push
// its address, so the menu keeps one item however often it is asked for. `ids` must not be empty
// at that first call, because at(0) throws.
bool FillMenus(const std::vector<int>& ids, std::vector<CMenu*>& menus, CMenu& own) {
  ++g_Calls;
  g_Ids = ids;
  if (!own.GetSafeHmenu()) {
    own.CreatePopupMenu();
    own.AppendMenu(MF_STRING, static_cast<std::uintptr_t>(ids.at(0)), L"&Sample");
  }
  menus.push_back(&own);
  return true;
}

TEST(KesselFactory, RegistersForItsLifetime) {
  IDesktop* d = GetGlobalIDesktop();
  size_t before = d->GetFactories().size();
  {
    KesselFactory f(L"SampleProduct", &FillMenus, 32100);
    EXPECT_EQ(d->GetFactories().size(), before + 1);
    EXPECT_EQ(d->FindFactory(L"sampleproduct"), &f);
  }
  EXPECT_EQ(d->GetFactories().size(), before);
  EXPECT_EQ(d->FindFactory(L"SampleProduct"), nullptr);
}

TEST(KesselFactory, HotkeyMenusOnlyForType6) {
  KesselFactory f(L"SampleProduct", &FillMenus, 32100);
  g_Calls = 0;
  for (int type = 0; type <= 8; ++type) {
    SCOPED_TRACE(type);
    std::vector<CMenu*> menus;
    bool got = f.GetMenuForHotkey(static_cast<MenuType>(type), menus);
    EXPECT_EQ(got, type == kHotkeyMenu);
    EXPECT_EQ(menus.size(), type == kHotkeyMenu ? 1u : 0u);
    // The context never matters.
    std::vector<CMenu*> ctx;
    EXPECT_EQ(f.GetContextDependentMenuForHotkey(static_cast<MenuType>(type), ctx, L"Modeler"), got);
  }
  // Two calls come from the one matching type asked through both methods. The count is read before
  // the desktop's walk below, which can reach FillMenus again.
  EXPECT_EQ(g_Calls, 2);
  EXPECT_EQ(g_Ids, std::vector<int>{32100});
  EXPECT_EQ(f.GetOwnMenu().GetMenuItemID(0), 32100u);
  // The desktop reaches it through its shortcut-menu walk.
  std::vector<CMenu*> all;
  EXPECT_TRUE(GetGlobalIDesktop()->GetMenusForHotkey(kHotkeyMenu, all));
  // Without a callback there are no menus.
  KesselFactory bare(L"Bare", nullptr, 1);
  std::vector<CMenu*> none;
  EXPECT_FALSE(bare.GetMenuForHotkey(kHotkeyMenu, none));
}

TEST(KesselFactory, FixedAnswers) {
  KesselFactory f(L"P", &FillMenus, 7);
  std::vector<CMenu*> menus;
  std::vector<CCmdTarget*> targets;
  CMenu* m = nullptr;
  EXPECT_FALSE(f.GetMenu(kMainMenu, m, targets));
  EXPECT_FALSE(f.GetMenus(kMainMenu, menus));
  EXPECT_FALSE(f.GetMenusWithTargets(kToolsMenu, menus, targets));
  EXPECT_TRUE(menus.empty());
  EXPECT_EQ(f.GetEnvironmentKeyword(), AString(L"unused"));
  EXPECT_EQ(f.GetEnvironmentBlockKeyword(), AString(L"unused"));
  EXPECT_EQ(f.GetLoadOrder(), 0);
  EXPECT_FALSE(f.IsDesktopFactory());
  io::CBlock b(L"Env");
  b << io::CBlock_named_value(L"k", io::CBlock_value(1));
  // Taken before both environment calls, so the comparison shows that neither of them changed the
  // block.
  const io::CBlock copy = b;
  EXPECT_EQ(f.ReadEnvironment(b), 0);
  EXPECT_TRUE(f.WriteEnvironment(b));
  EXPECT_EQ(b, copy);
  EXPECT_TRUE(f.InitializeFactory(nullptr));
}

TEST(KesselFactory, CEntryPointsMakeAndFreeOne) {
  IModuleFactory* f = CreateKesselFactory(L"ViaC", &FillMenus, 5);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(GetGlobalIDesktop()->FindFactory(L"ViaC"), f);
  DestroyKesselFactory(f);
  EXPECT_EQ(GetGlobalIDesktop()->FindFactory(L"ViaC"), nullptr);
  DestroyKesselFactory(nullptr);
}

}  // namespace
