/*
 * Holds the module states, each with its chain of linked libraries, and the resource lookups that
 * run along them. A library load has a fixed order: AfxCoreRawDllMainAttach parks the registration
 * heads, the library's constructors register, AfxInitExtensionModule moves the new heads into the
 * record and restores the parked ones, then Link adds the library to the current state. That state
 * is one global pointer, so switching it redirects later links and lookups.
 */
#include "host/mfc/ResourceModule.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Every live module state, for AfxTermExtensionModule(..., true). Never freed:
// libraries unlink themselves from their detach code, which may run after the
// static destructors of this library at process exit.
std::vector<AFX_MODULE_STATE*>& AllStates() {
  static auto* s_States = new std::vector<AFX_MODULE_STATE*>();
  return *s_States;
}

// Created on first use and entered in AllStates by its constructor, so a termination with bAll
// reaches it too.
AFX_MODULE_STATE& AppState() {
  static auto* s_App = new AFX_MODULE_STATE();
  return *s_App;
}

AFX_MODULE_STATE* g_Current = nullptr;

// Removes the record's links from one state; answers how many were removed.
size_t UnlinkFrom(std::vector<std::unique_ptr<CDynLinkLibrary>>& list, HINSTANCE module) {
  auto first = std::remove_if(list.begin(), list.end(),
                              [module](const std::unique_ptr<CDynLinkLibrary>& l) { return l->m_hModule == module; });
  // The count must be taken before erase, which invalidates first. With links A, B, A and module
  // A, remove_if moves B to the front and leaves a tail of two, so n is 2. Kept links hold their
  // search order.
  size_t n = static_cast<size_t>(list.end() - first);
  list.erase(first, list.end());
  return n;
}

template <class Find>
auto FindInState(const AFX_MODULE_STATE& state, Find find) -> decltype(find(*state.m_hCurrentResourceHandle)) {
  if (state.m_hCurrentResourceHandle)
    if (auto s = find(*state.m_hCurrentResourceHandle)) return s;
  for (const auto& lib : state.GetLibraryList())
    if (lib->m_hResource)
      if (auto s = find(*lib->m_hResource)) return s;
  return nullptr;
}

template <class Find>
auto FindAlongChain(Find find) -> decltype(find(std::declval<const CResourceModule&>())) {
  const AFX_MODULE_STATE* current = AfxGetModuleState();
  if (auto s = FindInState(*current, find)) return s;
  const AFX_MODULE_STATE* app = AfxGetAppModuleState();
  if (app != current) return FindInState(*app, find);
  return nullptr;
}

}  // namespace

const DialogResource* CResourceModule::FindDialog(unsigned id) const {
  for (const DialogResource& d : m_Dialogs)
    if (d.id == id) return &d;
  return nullptr;
}

const MenuResource* CResourceModule::FindMenu(unsigned id) const {
  for (const MenuResource& m : m_Menus)
    if (m.id == id) return &m;
  return nullptr;
}

const wchar_t* CResourceModule::FindString(unsigned id) const {
  // A null text becomes an empty string, because null would read as a miss and let a later module
  // answer for the id.
  for (const StringResource& r : m_Strings)
    if (r.id == id) return r.text ? r.text : L"";
  return nullptr;
}

AFX_MODULE_STATE::AFX_MODULE_STATE(HINSTANCE resources) : m_hCurrentResourceHandle(resources) {
  AllStates().push_back(this);
}

// A destroyed state must not stay in the registry, where a later bAll termination would visit it,
// nor stay current. Its links are freed with m_libraryList.
AFX_MODULE_STATE::~AFX_MODULE_STATE() {
  auto& all = AllStates();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  if (g_Current == this) g_Current = nullptr;
}

size_t AFX_MODULE_STATE::CountLibraries(HINSTANCE module) const {
  return static_cast<size_t>(std::count_if(m_libraryList.begin(), m_libraryList.end(),
                                           [module](const auto& l) { return l->m_hModule == module; }));
}

CDynLinkLibrary::CDynLinkLibrary(const AFX_EXTENSION_MODULE& state, bool bSystem)
    : m_hModule(state.hModule),
      m_hResource(state.hResource),
      m_classList(state.pFirstSharedClass),
      m_factoryList(state.pFirstSharedFactory),
      m_bSystem(bSystem) {}

CDynLinkLibrary* CDynLinkLibrary::Link(AFX_EXTENSION_MODULE& state, bool bSystem) {
  if (!state.bInitialized) return nullptr;
  std::unique_ptr<CDynLinkLibrary> lib(new (std::nothrow) CDynLinkLibrary(state, bSystem));
  if (!lib) return nullptr;
  auto& list = AfxGetModuleState()->m_libraryList;
  // Front insertion makes the newest link win when several libraries carry an id. The vector holds
  // pointers, so the returned address stays good when later links shift the list.
  list.insert(list.begin(), std::move(lib));
  return list.front().get();
}

AFX_MODULE_STATE* AfxGetAppModuleState() { return &AppState(); }

AFX_MODULE_STATE* AfxGetModuleState() { return g_Current ? g_Current : &AppState(); }

AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state) {
  AFX_MODULE_STATE* previous = AfxGetModuleState();
  g_Current = state;
  return previous;
}

void AfxCoreRawDllMainAttach() {
  AFX_MODULE_STATE* state = AfxGetModuleState();
  state->m_pClassInit = state->m_classList;
  state->m_pFactoryInit = state->m_factoryList;
  state->m_classList = nullptr;
  state->m_factoryList = nullptr;
}

bool AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HINSTANCE hModule) {
  if (state.bInitialized) return true;
  if (!hModule) return false;
  AFX_MODULE_STATE* ms = AfxGetModuleState();
  // The hook must have run before this on the same state; otherwise the heads moved into the
  // record would include the host's own.
  state.pFirstSharedClass = ms->m_classList;
  state.pFirstSharedFactory = ms->m_factoryList;
  ms->m_classList = ms->m_pClassInit;
  ms->m_factoryList = ms->m_pFactoryInit;
  ms->m_pClassInit = nullptr;
  ms->m_pFactoryInit = nullptr;
  state.hModule = hModule;
  state.hResource = hModule;
  state.bInitialized = true;
  return true;
}

bool AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, bool bAll) {
  if (!state.bInitialized) return false;
  if (bAll) {
    // Matching is by module handle, so links made through another record of the same module go
    // too.
    for (AFX_MODULE_STATE* ms : AllStates()) UnlinkFrom(ms->m_libraryList, state.hModule);
  } else {
    AFX_MODULE_STATE* ms = AfxGetModuleState();
    UnlinkFrom(ms->m_libraryList, state.hModule);
  }
  state.bInitialized = false;
  return true;
}

const wchar_t* AfxFindStringResource(unsigned id) {
  return FindAlongChain([id](const CResourceModule& m) { return m.FindString(id); });
}

const DialogResource* AfxFindDialogResource(unsigned id) {
  return FindAlongChain([id](const CResourceModule& m) { return m.FindDialog(id); });
}

const MenuResource* AfxFindMenuResource(unsigned id) {
  return FindAlongChain([id](const CResourceModule& m) { return m.FindMenu(id); });
}
