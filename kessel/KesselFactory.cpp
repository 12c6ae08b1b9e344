/*
 * Ties a factory's registration with the global desktop to its lifetime and passes hotkey menu
 * requests to the product's callback.
 */
#include "kessel/KesselFactory.h"

#include "host/viewkit/Desktop.h"

KesselFactory::KesselFactory(const AString& name, KesselMenuCallback callback, int menuId)
    : m_Callback(callback) {
  m_Name = name;
  m_MenuIds.push_back(menuId);
  GetGlobalIDesktop()->AddFactory(this);
}

KesselFactory::~KesselFactory() {
  GetGlobalIDesktop()->RemoveFactory(this);
  m_Menu.DestroyMenu();
}

bool KesselFactory::GetMenuForHotkey(MenuType type, std::vector<CMenu*>& menus) {
  if (type != kHotkeyMenu || !m_Callback) return false;
  return m_Callback(m_MenuIds, menus, m_Menu);
}

extern "C" IModuleFactory* CreateKesselFactory(const wchar_t* name, KesselMenuCallback callback, int menuId) {
  try {
    return new KesselFactory(AString(name), callback, menuId);
  } catch (...) {
    // No exception may cross the C boundary, so a failed construction answers null.
    return nullptr;
  }
}

extern "C" void DestroyKesselFactory(IModuleFactory* factory) {
  // Null, or a factory of another type, casts to null and nothing is deleted.
  delete dynamic_cast<KesselFactory*>(factory);
}
