// CCmdTarget: base of objects that handle menu commands (headless MFC), and
// CCmdUI: the state a command's update handler sets (enabled, checked, text).
//
// A menu target answers the commands of the menu items it owns by id. The
// desktop asks OnUpdateCommand whether an item is enabled and OnCommand to run
// it. A target maps its handlers by command id (the message map):
//
//   class CModelCmdTarget : public CCmdTarget {
//   public:
//     CModelCmdTarget() {
//       MapCommand(52008, &CModelCmdTarget::OnModelMaterial);
//       MapUpdateCommand(52008, &CModelCmdTarget::OnUpdateModelMaterial);
//     }
//     void OnModelMaterial();
//     void OnUpdateModelMaterial(CCmdUI* cmdUI) { cmdUI->Enable(HasBodies()); }
//   };
//   CCmdUIState s = QueryCommandUI(targets, 52008);   // enabled, checked, text
//   RouteCommand(targets, 52008);                     // the first target that handles it runs it
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "host/plinth/AString.h"

// The state of one command's user interface as update handlers set it.
class CCmdUI {
public:
  explicit CCmdUI(unsigned id = 0) : m_nID(id) {}
  virtual ~CCmdUI() = default;
  unsigned m_nID;

  virtual void Enable(bool on = true) {
    m_bEnabled = on;
    ++m_nEnableCalls;
  }
  // 0 unchecked, 1 checked, 2 indeterminate.
  virtual void SetCheck(int check = 1) { m_nCheck = check; }
  virtual void SetRadio(bool on = true) { m_nCheck = on ? 1 : 0; }
  virtual void SetText(const AString& text) {
    m_Text = text;
    m_bTextSet = true;
  }

  bool IsEnabled() const { return m_bEnabled; }
  int GetCheck() const { return m_nCheck; }
  const AString& GetText() const { return m_Text; }
  bool IsTextSet() const { return m_bTextSet; }
  // How often Enable was called (update handlers call it once).
  int GetEnableCallCount() const { return m_nEnableCalls; }

private:
  bool m_bEnabled = true;
  int m_nCheck = 0;
  AString m_Text;
  bool m_bTextSet = false;
  int m_nEnableCalls = 0;
};

class CCmdTarget {
public:
  CCmdTarget() = default;
  virtual ~CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;

  // True when the command was handled (here: a mapped handler ran).
  virtual bool OnCommand(unsigned id);
  // Sets `enabled` and answers true when the target knows the command (here:
  // a mapped update handler, or a mapped command, which is then enabled).
  virtual bool OnUpdateCommand(unsigned id, bool& enabled);
  // The full update: the mapped update handler fills `cmdUI`; answers whether
  // the target knows the command.
  virtual bool OnUpdateCommandUI(CCmdUI& cmdUI);

  // ---- The message map ----
  using CommandHandler = std::function<void(unsigned id)>;
  using UpdateHandler = std::function<void(CCmdUI* cmdUI, unsigned id)>;
  void MapCommand(unsigned id, CommandHandler handler) { MapCommandRange(id, id, std::move(handler)); }
  void MapUpdateCommand(unsigned id, UpdateHandler handler) { MapUpdateCommandRange(id, id, std::move(handler)); }
  // Handlers for every id in [first, last]; they get the id.
  void MapCommandRange(unsigned first, unsigned last, CommandHandler handler);
  void MapUpdateCommandRange(unsigned first, unsigned last, UpdateHandler handler);
  template <class T>
  void MapCommand(unsigned id, void (T::*fn)()) {
    T* self = static_cast<T*>(this);
    MapCommand(id, [self, fn](unsigned) { (self->*fn)(); });
  }
  template <class T>
  void MapCommand(unsigned id, void (T::*fn)(unsigned)) {
    T* self = static_cast<T*>(this);
    MapCommand(id, [self, fn](unsigned i) { (self->*fn)(i); });
  }
  template <class T>
  void MapUpdateCommand(unsigned id, void (T::*fn)(CCmdUI*)) {
    T* self = static_cast<T*>(this);
    MapUpdateCommand(id, [self, fn](CCmdUI* ui, unsigned) { (self->*fn)(ui); });
  }
  template <class T>
  void MapUpdateCommand(unsigned id, void (T::*fn)(CCmdUI*, unsigned)) {
    T* self = static_cast<T*>(this);
    MapUpdateCommand(id, [self, fn](CCmdUI* ui, unsigned i) { (self->*fn)(ui, i); });
  }
  bool HasCommand(unsigned id) const;
  // The status-bar prompt of a command: the text of the string resource of
  // the command's id (found through the resource chain), up to its first
  // newline (what follows is the tool tip); empty when there is none.
  virtual AString GetCommandPrompt(unsigned id) const;

private:
  template <class H>
  struct Range {
    unsigned first, last;
    H handler;
  };
  std::vector<Range<CommandHandler>> m_Commands;
  std::vector<Range<UpdateHandler>> m_Updates;
};

// What the user sees of a command: whether any target knows it, and its state.
struct CCmdUIState {
  bool handled = false;
  bool enabled = false;
  int check = 0;
  AString text;
  AString prompt;  // what the status bar shows for the command
};

// Runs command `id` on the first target (in order) that handles it; false when
// none does or the first that knows it has it disabled.
bool RouteCommand(const std::vector<CCmdTarget*>& targets, unsigned id);
// The state of command `id` from the first target that knows it (with that
// target's prompt); a command no target knows is disabled and has no prompt.
CCmdUIState QueryCommandUI(const std::vector<CCmdTarget*>& targets, unsigned id);
