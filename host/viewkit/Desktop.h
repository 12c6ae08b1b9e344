// IDesktop: the host desktop as the library sees it.
//
// One desktop per process, reached through GetGlobalIDesktop. It keeps the
// registered factories (AddFactory / RemoveFactory), the error text of the
// last script call (ComReturn), and gives the services every part of the
// library shares.
//
//   IDesktop* d = GetGlobalIDesktop();
//   d->AddFactory(&myFactory);
//   std::vector<CMenu*> menus;
//   d->GetMenusForHotkey(kHotkeyMenu, menus);   // every factory's shortcut menus
#pragma once

#include <set>
#include <vector>

#include <memory>

#include "host/plinth/AString.h"
#include "host/viewkit/Factory.h"
#include "host/viewkit/QuorraCommandError.h"

class CProjectWindow;
class CPropEditor;
class IDesignEditorInstance;
class IDesignInstance;
class IEditor;
class IProject;
class IProjectWindow;
class IPropEditor;
class QuorraMessage;
class QuorraMessageManager;
class SettingsStore;
class SimulationJobService;

// A message for the desktop's message window, with where it comes from.
struct DesktopMessage {
  const QuorraMessage* message = nullptr;  // not owned; copied when posted
  IProject* project = nullptr;
  IDesignEditorInstance* editorInstance = nullptr;
  IEditor* editor = nullptr;
  const void* module = nullptr;
};

class IDesktop {
public:
  virtual ~IDesktop() = default;

  // Registers a factory (not owned) and initialises it (InitializeFactory with
  // this desktop). False for null, a factory already registered, or one whose
  // initialisation refuses.
  virtual bool AddFactory(IFactory* factory) = 0;
  // Unregisters a factory (UninitializeFactory); false when it was not registered.
  virtual bool RemoveFactory(IFactory* factory) = 0;
  virtual const std::vector<IFactory*>& GetFactories() const = 0;
  // The first registered factory of that name (ASCII case folded), or null.
  virtual IFactory* FindFactory(const AString& name) const = 0;
  // Collects the shortcut menus of every factory in registration order;
  // true when any factory gave one.
  virtual bool GetMenusForHotkey(MenuType type, std::vector<CMenu*>& menus) = 0;

  // The result of the last script call (kept by ComReturn).
  virtual void SetLastScriptError(QuorraCommandError code, const AString& text) = 0;
  virtual QuorraCommandError GetLastScriptErrorCode() const = 0;
  virtual const AString& GetLastScriptErrorText() const = 0;

  // Whether reports are made through the newer report framework.
  virtual bool SupportsNewReports() const = 0;
  // The desktop's folder for temporary files.
  virtual AString GetTempDirectory() const = 0;

  // The message service: posts, formats and queues host messages. Never null.
  virtual QuorraMessageManager* GetMessageManager() = 0;
  // The desktop settings store (scope, section, key).
  virtual SettingsStore& GetSettingsStore() = 0;

  // The design instance the user works in (not owned); null when none.
  virtual IDesignInstance* GetActiveDesignInstance() const { return nullptr; }
  virtual void SetActiveDesignInstance(IDesignInstance* instance) {}
  // Brings menus, toolbars and the title up to date for an instance.
  virtual void RefreshUserInterface(IDesignInstance* instance) {}

  // Posts a message to the message window (the message manager's).
  virtual void AddDesktopMessage(const DesktopMessage& message);
  // Whether a waiting loop may handle every kind of window message; false
  // restricts it to paint, timer and engine records.
  virtual bool AllowsFullMessagePump() const { return true; }
  // Whether reports may be brought up to date now.
  virtual bool CanUpdateReports() const { return true; }
  // The project tree and the property editor (null when the desktop has none).
  virtual IProjectWindow* GetProjectWindow() { return nullptr; }
  virtual IPropEditor* GetPropEditor() { return nullptr; }
  // The simulation-job service that starts the jobs of distributed solves
  // (the process's own by default). Never null.
  virtual SimulationJobService* GetSimulationJobManager();
  // The running application's identity, as data-link partners compare it:
  // "kessel-desktop/<process id>" (one per process).
  virtual AString GetIdentity() const;
  // Whether designs of a product read their solution data again when a
  // command is undone (true unless the desktop was told otherwise).
  virtual bool ReloadSolutionDataOnUndo(const AString& productName) const { return true; }
};

// The desktop of this process: the one installed with SetGlobalIDesktop, else
// a built-in QuorraDesktop. Never null.
IDesktop* GetGlobalIDesktop();
// Installs the host program's desktop (not owned); null goes back to the
// built-in one.
void SetGlobalIDesktop(IDesktop* desktop);

// The host's desktop.
class QuorraDesktop : public IDesktop {
public:
  QuorraDesktop();
  ~QuorraDesktop() override;
  QuorraDesktop(const QuorraDesktop&) = delete;
  QuorraDesktop& operator=(const QuorraDesktop&) = delete;

  bool AddFactory(IFactory* factory) override;
  bool RemoveFactory(IFactory* factory) override;
  const std::vector<IFactory*>& GetFactories() const override { return m_Factories; }
  IFactory* FindFactory(const AString& name) const override;
  bool GetMenusForHotkey(MenuType type, std::vector<CMenu*>& menus) override;

  void SetLastScriptError(QuorraCommandError code, const AString& text) override;
  QuorraCommandError GetLastScriptErrorCode() const override { return m_LastCode; }
  const AString& GetLastScriptErrorText() const override { return m_LastText; }

  bool SupportsNewReports() const override { return m_SupportsNewReports; }
  void SetSupportsNewReports(bool s) { m_SupportsNewReports = s; }
  // Unless set: this user's own folder, "$XDG_RUNTIME_DIR/kessel", else
  // "$TMPDIR/kessel-<uid>" ($TMPDIR: /tmp when not set).
  AString GetTempDirectory() const override;
  void SetTempDirectory(const AString& dir) { m_TempDir = dir; }

  // The desktop's own message manager unless another is set (the application
  // object's, so that both post to one message window); null restores the own.
  QuorraMessageManager* GetMessageManager() override;
  void SetMessageManager(QuorraMessageManager* manager) { m_ExternalMessages = manager; }
  // SettingsStore::GetDesktopStore() unless another is set (not owned; null
  // restores the default).
  SettingsStore& GetSettingsStore() override;
  void SetSettingsStore(SettingsStore* store) { m_Settings = store; }

  IDesignInstance* GetActiveDesignInstance() const override { return m_ActiveInstance; }
  // An instance that goes must be taken off first (set null).
  void SetActiveDesignInstance(IDesignInstance* instance) override { m_ActiveInstance = instance; }
  void RefreshUserInterface(IDesignInstance* instance) override { m_Refreshed.push_back(instance); }
  bool AllowsFullMessagePump() const override { return m_FullPump; }
  void SetAllowsFullMessagePump(bool full) { m_FullPump = full; }
  // The desktop's own project tree and property editor.
  IProjectWindow* GetProjectWindow() override;
  IPropEditor* GetPropEditor() override;
  // The process's job service unless another is set (not owned; null
  // restores it).
  SimulationJobService* GetSimulationJobManager() override;
  void SetSimulationJobManager(SimulationJobService* service) { m_JobService = service; }
  // The instances refreshed so far, in order (tests and diagnostics).
  bool ReloadSolutionDataOnUndo(const AString& productName) const override {
    return m_NoReloadOnUndo.count(productName) == 0;
  }
  void SetReloadSolutionDataOnUndo(const AString& productName, bool reload) {
    if (reload)
      m_NoReloadOnUndo.erase(productName);
    else
      m_NoReloadOnUndo.insert(productName);
  }
  const std::vector<IDesignInstance*>& GetRefreshedInstances() const { return m_Refreshed; }
  void ClearRefreshedInstances() { m_Refreshed.clear(); }

private:
  std::vector<IFactory*> m_Factories;
  std::set<AString> m_NoReloadOnUndo;
  QuorraCommandError m_LastCode = kCmdSuccess;
  AString m_LastText;
  bool m_SupportsNewReports = true;
  AString m_TempDir;
  std::unique_ptr<QuorraMessageManager> m_Messages;
  std::unique_ptr<CProjectWindow> m_ProjectWindow;
  std::unique_ptr<CPropEditor> m_PropEditor;
  QuorraMessageManager* m_ExternalMessages = nullptr;
  SettingsStore* m_Settings = nullptr;
  IDesignInstance* m_ActiveInstance = nullptr;
  std::vector<IDesignInstance*> m_Refreshed;
  bool m_FullPump = true;
  SimulationJobService* m_JobService = nullptr;
};
