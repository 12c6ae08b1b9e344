/*
 * Chooses the process's desktop and implements the built-in one. An installed desktop takes
 * precedence over the built-in, which is created on first need. QuorraDesktop follows the same
 * pattern for messages, settings and simulation jobs: a service set from outside wins, else a
 * default is used. Factories are held by pointer only and are told when they join and leave.
 */
#include "host/viewkit/Desktop.h"

#include "host/engine/SimulationJobService.h"

#include <algorithm>
#include <cstdlib>

#include <unistd.h>

#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/SettingsStore.h"
#include "host/viewassets/ItemBase.h"
#include "host/viewassets/PropServer.h"

namespace {
IDesktop* s_InstalledDesktop = nullptr;
}

IDesktop* GetGlobalIDesktop() {
  if (s_InstalledDesktop) return s_InstalledDesktop;
  // Never destroyed: factories held in other libraries' globals unregister
  // during process exit, after this file's statics may be gone.
  static QuorraDesktop* s_BuiltIn = new QuorraDesktop;
  return s_BuiltIn;
}

// Only the pointer changes. Factories and the last script error stay with the desktop that
// received them.
void SetGlobalIDesktop(IDesktop* desktop) { s_InstalledDesktop = desktop; }

SimulationJobService* IDesktop::GetSimulationJobManager() { return &GetSimulationJobService(); }

AString IDesktop::GetIdentity() const { return AString::Formatted(L"kessel-desktop/%d", static_cast<int>(getpid())); }

SimulationJobService* QuorraDesktop::GetSimulationJobManager() {
  return m_JobService ? m_JobService : &GetSimulationJobService();
}

void IDesktop::AddDesktopMessage(const DesktopMessage& message) {
  // A record without a message is dropped. The virtual getter is used so that a manager set from
  // outside receives the post.
  if (message.message) GetMessageManager()->PostQuorraMessage(*message.message);
}

QuorraDesktop::QuorraDesktop()
    : m_Messages(std::make_unique<QuorraMessageManager>()),
      m_ProjectWindow(std::make_unique<CProjectWindow>()),
      m_PropEditor(std::make_unique<CPropEditor>()) {}

// Defined here because converting the window to its interface needs the complete class, which the
// header only forward-declares.
IProjectWindow* QuorraDesktop::GetProjectWindow() { return m_ProjectWindow.get(); }
IPropEditor* QuorraDesktop::GetPropEditor() { return m_PropEditor.get(); }

QuorraDesktop::~QuorraDesktop() {
  // Without this, the global pointer would dangle; lookups now fall back to the built-in desktop.
  if (s_InstalledDesktop == this) s_InstalledDesktop = nullptr;
}

bool QuorraDesktop::AddFactory(IFactory* factory) {
  if (!factory) return false;
  if (std::find(m_Factories.begin(), m_Factories.end(), factory) != m_Factories.end()) return false;
  // Initialised before it is listed, so a factory that refuses never appears in the list, and one
  // still initialising cannot be found by name.
  if (!factory->InitializeFactory(this)) return false;
  m_Factories.push_back(factory);
  return true;
}

bool QuorraDesktop::RemoveFactory(IFactory* factory) {
  auto it = std::find(m_Factories.begin(), m_Factories.end(), factory);
  if (it == m_Factories.end()) return false;
  // Erased before the factory is told, so the iterator is finished with if that call changes the
  // list.
  m_Factories.erase(it);
  factory->UninitializeFactory();
  return true;
}

IFactory* QuorraDesktop::FindFactory(const AString& name) const {
  for (IFactory* f : m_Factories)
    if (f->GetFactoryName().CompareNoCase(name) == 0) return f;
  return nullptr;
}

bool QuorraDesktop::GetMenusForHotkey(MenuType type, std::vector<CMenu*>& menus) {
  bool any = false;
  // A factory may unregister another while answering: walk a copy.
  std::vector<IFactory*> factories = m_Factories;
  // The factory call stands to the left of the "or", so every factory still registered is asked
  // even after one has given a menu.
  for (IFactory* f : factories)
    if (std::find(m_Factories.begin(), m_Factories.end(), f) != m_Factories.end())
      any = f->GetMenuForHotkey(type, menus) || any;
  return any;
}

void QuorraDesktop::SetLastScriptError(QuorraCommandError code, const AString& text) {
  m_LastCode = code;
  m_LastText = text;
}

AString QuorraDesktop::GetTempDirectory() const {
  if (!m_TempDir.empty()) return m_TempDir;
  // A folder of this user's own: another user's run folders (or a folder
  // another user made first) must never be in the way.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative or missing value is passed over. With /run/user/1000 the result is
  // /run/user/1000/kessel; only the path is built here, no folder is made.
  if (runtime && runtime[0] == '/') {
    AString base(AString::FromUtf8(runtime));
    if (!base.EndsWith(L"/")) base += L"/";
    return base + L"kessel";
  }
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. This base may be shared between users, so the effective user
  // id goes into the name: /var/tmp and user 1000 give /var/tmp/kessel-1000.
  AString base = (tmp && *tmp) ? AString::FromUtf8(tmp) : AString(L"/tmp");
  if (!base.EndsWith(L"/")) base += L"/";
  return base + AString::FromUtf8("kessel-" + std::to_string(geteuid()));
}

QuorraMessageManager* QuorraDesktop::GetMessageManager() {
  return m_ExternalMessages ? m_ExternalMessages : m_Messages.get();
}

SettingsStore& QuorraDesktop::GetSettingsStore() {
  return m_Settings ? *m_Settings : SettingsStore::GetDesktopStore();
}
