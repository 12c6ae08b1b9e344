/*
 * Supplies the default menu collection of IFactory and a process-wide registry of factory pointers
 * keyed by library name and GUID. GetMenus goes through GetMenusWithTargets to the virtual
 * GetMenu, so a factory that overrides GetMenu alone is served by all three. The registry is a
 * plain list searched from the front and takes no lock.
 */
#include "host/viewkit/Factory.h"

#include <vector>

#include "host/mfc/CmdTarget.h"
#include "host/mfc/Menu.h"

bool IFactory::GetMenus(MenuType type, std::vector<CMenu*>& menus) {
  std::vector<CCmdTarget*> targets;
  return GetMenusWithTargets(type, menus, targets);
}

bool IFactory::GetMenusWithTargets(MenuType type, std::vector<CMenu*>& menus, std::vector<CCmdTarget*>& targets) {
  CMenu* menu = nullptr;
  bool ok = GetMenu(type, menu, targets);
  if (ok) menus.push_back(menu);
  return ok;
}

namespace {

struct RegistryEntry {
  AString name;
  GUID iid;
  IFactory* factory;
};

// A function-local static is built on first use, so libraries may register during static
// initialization, whatever order their files are initialized in.
std::vector<RegistryEntry>& Registry() {
  static std::vector<RegistryEntry> entries;
  return entries;
}

}  // namespace

void RegisterDllFactoryInterface(const AString& libraryName, const GUID& iid, IFactory* factory) {
  for (auto& e : Registry())
    if (e.name.CompareNoCase(libraryName) == 0 && e.iid == iid) {
      // Replacing in place keeps at most one entry per name and GUID, which lets the removal below
      // stop at its first match.
      e.factory = factory;
      return;
    }
  Registry().push_back({libraryName, iid, factory});
}

bool UnregisterDllFactoryInterface(const AString& libraryName, const GUID& iid) {
  auto& r = Registry();
  for (auto it = r.begin(); it != r.end(); ++it)
    if (it->name.CompareNoCase(libraryName) == 0 && it->iid == iid) {
      r.erase(it);
      return true;
    }
  return false;
}

IFactory* DoGetDllFactoryInterface(const AString& libraryName, const GUID& iid, IDesktop* desktop) {
  for (const auto& e : Registry())
    if (e.name.CompareNoCase(libraryName) == 0 && e.iid == iid) return e.factory;
  return nullptr;
}
