// The chain of resource modules: how a library's own resources (its string
// table) become visible to the host's loaders.
//
// A library that carries resources describes itself with a CResourceModule (its
// name and its string table); a pointer to that record is the library's module
// instance handle (HINSTANCE). At load the library initialises one
// AFX_EXTENSION_MODULE record and links itself into the current module state's
// chain with a CDynLinkLibrary; i18n::LoadAString then finds its strings.
//
//   static const StringResource kStrings[] = {{18056, L"Clear Linked Data"}};
//   static const CResourceModule kModule{"mylib", kStrings};
//   static AFX_EXTENSION_MODULE s_Record;
//   if (!AfxInitExtensionModule(s_Record, &kModule)) return 0;
//   CDynLinkLibrary::Link(s_Record, false);       // owned by the module state
//   ...
//   AfxTermExtensionModule(s_Record, false);       // unlinks and frees it again
//
// Module states: there is one application module state; a library with its own
// state (a product's factory) makes an AFX_MODULE_STATE and switches to it with
// AFX_MANAGE_STATE while it runs. Everything runs on one thread.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

// Class and factory registrations of the dynamic-creation machinery; the module
// chain only moves their list heads around and never looks inside.
struct CRuntimeClass;
class COleObjectFactory;

// One entry of a string table.
struct StringResource {
  unsigned id;
  const wchar_t* text;
};

// One control of a dialog template. `kind` is a WndKind value (host/mfc/Wnd.h:
// 1 static, 2 group box, 3 edit, 4 button, 5 combo box, 6 list box, 7 grid);
// `style` holds the control's own style bits (BS_*, CBS_*, LBS_*, ES_*) and
// WS_GROUP / WS_DISABLED; items are visible unless `hidden`. The rectangle is
// in dialog units as written in the template.
struct DlgItemResource {
  int id = 0;
  int kind = 0;
  const wchar_t* text = L"";
  int x = 0, y = 0, cx = 0, cy = 0;
  unsigned style = 0;
  bool hidden = false;
};

// A dialog template: caption, size and controls in tab order.
struct DialogResource {
  unsigned id = 0;
  const wchar_t* caption = L"";
  int cx = 0, cy = 0;
  std::span<const DlgItemResource> items;
};

// One item of a menu template: a command (id, text), a separator (id 0, no
// text), or a popup (`popup` true): the items up to its matching `end` entry
// belong to it. Flags are MF_* values (MF_GRAYED, MF_CHECKED).
struct MenuItemResource {
  unsigned id = 0;
  const wchar_t* text = nullptr;
  bool popup = false;
  bool end = false;
  unsigned flags = 0;
};

// A menu template: its items, popups nested by popup/end pairs.
struct MenuResource {
  unsigned id = 0;
  std::span<const MenuItemResource> items;
};

// The resources of one module (library or program). Tables are static data, so
// they are usable before any constructor of the library has run.
struct CResourceModule {
  const char* m_Name = "";
  std::span<const StringResource> m_Strings;
  std::span<const DialogResource> m_Dialogs = {};
  std::span<const MenuResource> m_Menus = {};

  // The text of a string id, or null when the table has none.
  const wchar_t* FindString(unsigned id) const;
  const DialogResource* FindDialog(unsigned id) const;
  const MenuResource* FindMenu(unsigned id) const;
};

// A module instance handle: the module's resource record.
using HINSTANCE = const CResourceModule*;

// Process attach/detach and thread attach/detach notifications of an entry point.
inline constexpr unsigned long DLL_PROCESS_DETACH = 0;
inline constexpr unsigned long DLL_PROCESS_ATTACH = 1;
inline constexpr unsigned long DLL_THREAD_ATTACH = 2;
inline constexpr unsigned long DLL_THREAD_DETACH = 3;

// The record that one extension library keeps for its whole life.
struct AFX_EXTENSION_MODULE {
  bool bInitialized = false;
  HINSTANCE hModule = nullptr;
  HINSTANCE hResource = nullptr;
  // The classes and factories that the library's global constructors registered.
  CRuntimeClass* pFirstSharedClass = nullptr;
  COleObjectFactory* pFirstSharedFactory = nullptr;
};

class CDynLinkLibrary;

// Per-module state: the module's own resources, the registration lists and the
// chain of libraries linked into it. Not copyable.
class AFX_MODULE_STATE {
public:
  explicit AFX_MODULE_STATE(HINSTANCE resources = nullptr);
  ~AFX_MODULE_STATE();
  AFX_MODULE_STATE(const AFX_MODULE_STATE&) = delete;
  AFX_MODULE_STATE& operator=(const AFX_MODULE_STATE&) = delete;

  // The module's own resources (searched before the chain); may be null.
  HINSTANCE m_hCurrentResourceHandle = nullptr;

  // Heads of the class and factory registration lists.
  CRuntimeClass* m_classList = nullptr;
  COleObjectFactory* m_factoryList = nullptr;
  // Where a library's raw entry hook parks the heads above while its global
  // constructors run, so that what they register belongs to the library alone.
  CRuntimeClass* m_pClassInit = nullptr;
  COleObjectFactory* m_pFactoryInit = nullptr;

  // The linked libraries, most recently linked first (searched in this order).
  const std::vector<std::unique_ptr<CDynLinkLibrary>>& GetLibraryList() const { return m_libraryList; }
  // How many libraries of module `module` are linked into this state.
  size_t CountLibraries(HINSTANCE module) const;

private:
  friend class CDynLinkLibrary;
  friend bool AfxTermExtensionModule(AFX_EXTENSION_MODULE&, bool);
  std::vector<std::unique_ptr<CDynLinkLibrary>> m_libraryList;
};

// One link of a library into a module state's chain. Made by Link, owned by the
// state, freed by AfxTermExtensionModule or with the state.
class CDynLinkLibrary {
public:
  // Links the record's module into the current module state; answers the new
  // link (owned by the state), or null when it could not be allocated or the
  // record was never initialised.
  static CDynLinkLibrary* Link(AFX_EXTENSION_MODULE& state, bool bSystem);

  CDynLinkLibrary(const CDynLinkLibrary&) = delete;
  CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;
  ~CDynLinkLibrary() = default;

  HINSTANCE m_hModule = nullptr;
  HINSTANCE m_hResource = nullptr;
  CRuntimeClass* m_classList = nullptr;
  COleObjectFactory* m_factoryList = nullptr;
  bool m_bSystem = false;

private:
  CDynLinkLibrary(const AFX_EXTENSION_MODULE& state, bool bSystem);
};

// The current module state (the application's unless a library switched).
AFX_MODULE_STATE* AfxGetModuleState();
// The application's module state.
AFX_MODULE_STATE* AfxGetAppModuleState();
// Makes `state` current (null: the application's); answers the previous one.
AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state);

// Switches to a module state for the lifetime of the object and restores the
// previous one on every exit.
class AFX_MAINTAIN_STATE2 {
public:
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : m_pPrevState(AfxSetModuleState(state)) {}
  ~AFX_MAINTAIN_STATE2() { AfxSetModuleState(m_pPrevState); }
  AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
  AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
  AFX_MODULE_STATE* m_pPrevState;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)

// Takes over the classes and factories registered since the raw entry hook ran
// and puts back the lists it parked; records the module handle. Answers false
// (and changes nothing) for a null module handle. A record that is already
// initialised answers true at once.
bool AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HINSTANCE hModule);
// Unlinks and frees the record's links: from the current module state, or from
// every module state when `bAll` is set. The record becomes uninitialised.
// Answers whether the record had been initialised.
bool AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, bool bAll = false);

// The raw entry hook's work at process attach: parks the current state's
// registration lists in its saved-initial fields and empties them.
void AfxCoreRawDllMainAttach();

// Finds a string along the resource search order of the current module state:
// its own resources, its chain, then the application's resources and chain.
// Answers null when no module has the id.
const wchar_t* AfxFindStringResource(unsigned id);
// Dialog and menu templates, found along the same order; null when none.
const DialogResource* AfxFindDialogResource(unsigned id);
const MenuResource* AfxFindMenuResource(unsigned id);
