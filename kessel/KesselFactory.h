// KesselFactory: the factory through which a product library makes itself
// known to the host desktop.
//
// A product library constructs one for as long as it is loaded; the factory
// registers itself with the global desktop in its constructor and unregisters
// in its destructor. It answers the desktop's questions with fixed defaults,
// except for its name and its shortcut menus: for menu type 6 (kHotkeyMenu) it
// calls the product's menu callback with its menu ids, the caller's menu list
// and its own menu to fill.
//
//   static bool FillMenus(const std::vector<int>& ids, std::vector<CMenu*>& menus, CMenu& own) {
//     if (!own.GetSafeHmenu()) { own.CreatePopupMenu(); own.AppendMenu(MF_STRING, ids[0], L"&Sample"); }
//     menus.push_back(&own);
//     return true;
//   }
//   KesselFactory factory(L"SampleProduct", &FillMenus, 32100);
//
// Not copyable: each factory is one registration.
#pragma once

#include <vector>

#include "host/mfc/Menu.h"
#include "host/plinth/AString.h"
#include "host/viewkit/Factory.h"

// Fills the product's shortcut menus: (the factory's menu ids, the caller's
// menu list to append to, the factory's own menu) -> whether it gave any.
using KesselMenuCallback = bool (*)(const std::vector<int>& menuIds, std::vector<CMenu*>& menus, CMenu& ownMenu);

class KesselFactory : public IModuleFactory {
public:
  // Registers with GetGlobalIDesktop(). A null callback gives no menus.
  KesselFactory(const AString& name, KesselMenuCallback callback, int menuId);
  ~KesselFactory() override;
  KesselFactory(const KesselFactory&) = delete;
  KesselFactory& operator=(const KesselFactory&) = delete;

  bool InitializeFactory(IDesktop* desktop) override { return true; }
  void UninitializeFactory() override {}
  bool GetMenu(MenuType type, CMenu*& menu, std::vector<CCmdTarget*>& targets) override { return false; }
  // Type 6: the callback's answer; any other type: false, callback not called.
  bool GetMenuForHotkey(MenuType type, std::vector<CMenu*>& menus) override;
  AString GetFactoryName() const override { return m_Name; }
  AString GetEnvironmentKeyword() const override { return AString(L"unused"); }
  io::ReadError ReadEnvironment(const io::CBlock& block) override { return io::k_Read; }
  bool WriteEnvironment(io::CBlock& block) const override { return true; }
  // The context does not matter: GetMenuForHotkey.
  bool GetContextDependentMenuForHotkey(MenuType type, std::vector<CMenu*>& menus, const AString& context) override {
    return GetMenuForHotkey(type, menus);
  }

  const std::vector<int>& GetMenuIds() const { return m_MenuIds; }
  CMenu& GetOwnMenu() { return m_Menu; }

private:
  CMenu m_Menu;
  KesselMenuCallback m_Callback;
  std::vector<int> m_MenuIds;
  AString m_Name;
};

// For hosts that load the library at run time and must not link to it: make
// and free a KesselFactory through plain C entry points (dlsym names
// "CreateKesselFactory" and "DestroyKesselFactory"). The name is a
// NUL-terminated wide string; null gives an empty name.
extern "C" IModuleFactory* CreateKesselFactory(const wchar_t* name, KesselMenuCallback callback, int menuId);
extern "C" void DestroyKesselFactory(IModuleFactory* factory);
