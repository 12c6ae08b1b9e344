// Factories: how a product library makes itself known to the desktop.
//
// A library registers an IFactory (usually an IModuleFactory) with the desktop
// (IDesktop::AddFactory) for as long as it is loaded; the desktop asks it for
// its name, its menus and its environment settings. Sibling libraries that
// other code looks up by name register their factory interfaces in the
// in-process registry (RegisterDllFactoryInterface) and are found with
// DoGetDllFactoryInterface.
//
//   class CMyFactory : public IModuleFactory {
//     AString GetFactoryName() const override { return L"MyProduct"; }
//   };
//   CMyFactory f;
//   GetGlobalIDesktop()->AddFactory(&f);
//   ...
//   GetGlobalIDesktop()->RemoveFactory(&f);
#pragma once

#include <vector>

#include "host/mfc/Guid.h"
#include "host/plinth/AString.h"
#include "host/plinth/Block.h"

class CMenu;
class CCmdTarget;
class IDesktop;
class IProject;

// Which menu the desktop asks for.
enum MenuType : int {
  kMainMenu = 0,
  kProjectTreeMenu = 1,
  kModelerMenu = 2,
  kReportMenu = 3,
  kToolsMenu = 4,
  kDrawMenu = 5,
  kHotkeyMenu = 6,  // the menus whose items take keyboard shortcuts
};

class IFactory {
public:
  virtual ~IFactory() = default;

  // Called when the desktop takes the factory on; false refuses it.
  virtual bool InitializeFactory(IDesktop* desktop) { return true; }
  virtual void UninitializeFactory() {}
  // The factory's menus of a type (appended to `menus`): GetMenusWithTargets
  // with a scratch target list.
  virtual bool GetMenus(MenuType type, std::vector<CMenu*>& menus);
  // GetMenu; when it answers true its menu is appended.
  virtual bool GetMenusWithTargets(MenuType type, std::vector<CMenu*>& menus, std::vector<CCmdTarget*>& targets);
  // One menu and its command targets; none by default.
  virtual bool GetMenu(MenuType type, CMenu*& menu, std::vector<CCmdTarget*>& targets) { return false; }
  // The menus whose items take shortcuts: GetMenus by default.
  virtual bool GetMenuForHotkey(MenuType type, std::vector<CMenu*>& menus) { return GetMenus(type, menus); }
  // The factory's load order among factories (0 by default).
  virtual int GetLoadOrder() const { return 0; }
  // Whether the factory is one of the desktop's own (false by default).
  virtual bool IsDesktopFactory() const { return false; }
  virtual AString GetFactoryName() const { return AString(); }
  // The keyword under which the factory's environment settings are kept.
  virtual AString GetEnvironmentKeyword() const { return AString(); }
  // The keyword the desktop files the settings block under: GetEnvironmentKeyword.
  virtual AString GetEnvironmentBlockKeyword() const { return GetEnvironmentKeyword(); }
  virtual io::ReadError ReadEnvironment(const io::CBlock& block) { return io::k_Read; }
  virtual bool WriteEnvironment(io::CBlock& block) const { return true; }
  // Told when a project is opened and before it is closed.
  virtual void OnProjectOpened(IProject* project) {}
  virtual void OnProjectClosing(IProject* project) {}

protected:
  IFactory() = default;
  IFactory(const IFactory&) = default;
  IFactory& operator=(const IFactory&) = default;
};

class IModuleFactory : public IFactory {
public:
  // Shortcut menus that depend on a context (a view, a selection); none by default.
  virtual bool GetContextDependentMenuForHotkey(MenuType type, std::vector<CMenu*>& menus, const AString& context) {
    return false;
  }
};

// The in-process registry of sibling libraries' factory interfaces. A library
// registers each interface it offers under its library name (ASCII case
// folded) and the interface's GUID; the pointer is not owned and must be
// unregistered before it goes. Registering the same name and GUID again
// replaces the entry.
void RegisterDllFactoryInterface(const AString& libraryName, const GUID& iid, IFactory* factory);
// False when no such entry was registered.
bool UnregisterDllFactoryInterface(const AString& libraryName, const GUID& iid);
// The interface registered under the name and GUID, or null. The desktop is
// the caller's; the registry does not need it.
IFactory* DoGetDllFactoryInterface(const AString& libraryName, const GUID& iid, IDesktop* desktop);
