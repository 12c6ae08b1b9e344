/*
 * Maps command ids to handlers and finds the target that answers a command. A target searches its
 * ranges from the newest mapping back, so a later one overrides an earlier one for the ids they
 * share. QueryCommandUI and RouteCommand walk a list of targets in order; the first that knows the
 * id settles the outcome, even when it has the command disabled.
 */
#include "host/mfc/CmdTarget.h"

#include <cwchar>

#include "host/mfc/ResourceModule.h"

void CCmdTarget::MapCommandRange(unsigned first, unsigned last, CommandHandler handler) {
  m_Commands.push_back({first, last, std::move(handler)});
}

void CCmdTarget::MapUpdateCommandRange(unsigned first, unsigned last, UpdateHandler handler) {
  m_Updates.push_back({first, last, std::move(handler)});
}

bool CCmdTarget::HasCommand(unsigned id) const {
  for (const auto& r : m_Commands)
    if (id >= r.first && id <= r.last) return true;
  return false;
}

AString CCmdTarget::GetCommandPrompt(unsigned id) const {
  const wchar_t* text = AfxFindStringResource(id);
  if (!text) return AString();
  const wchar_t* end = std::wcschr(text, L'\n');
  return end ? AString(text, static_cast<size_t>(end - text)) : AString(text);
}

bool CCmdTarget::OnCommand(unsigned id) {
  // The latest mapping of an id wins, as a derived class's map comes first.
  for (auto it = m_Commands.rbegin(); it != m_Commands.rend(); ++it)
    if (id >= it->first && id <= it->last) {
      // The copy keeps the running function alive if it maps more commands, which may reallocate
      // m_Commands.
      CommandHandler h = it->handler;
      h(id);
      return true;
    }
  return false;
}

bool CCmdTarget::OnUpdateCommandUI(CCmdUI& cmdUI) {
  for (auto it = m_Updates.rbegin(); it != m_Updates.rend(); ++it)
    if (cmdUI.m_nID >= it->first && cmdUI.m_nID <= it->last) {
      UpdateHandler h = it->handler;
      h(&cmdUI, cmdUI.m_nID);
      return true;
    }
  // A command with a handler but no update handler is enabled.
  return HasCommand(cmdUI.m_nID);
}

bool CCmdTarget::OnUpdateCommand(unsigned id, bool& enabled) {
  // Goes through the virtual full update, so an override of OnUpdateCommandUI also decides this
  // answer.
  CCmdUI ui(id);
  if (!OnUpdateCommandUI(ui)) return false;
  enabled = ui.IsEnabled();
  return true;
}

CCmdUIState QueryCommandUI(const std::vector<CCmdTarget*>& targets, unsigned id) {
  CCmdUIState state;
  for (CCmdTarget* t : targets) {
    if (!t) continue;
    CCmdUI ui(id);
    // A target that overrides only OnUpdateCommand has no mapping to find here, so it is asked a
    // second time through that function.
    if (!t->OnUpdateCommandUI(ui)) {
      bool enabled = false;
      if (!t->OnUpdateCommand(id, enabled)) continue;  // a target answering the old way
      ui.Enable(enabled);
    }
    state.handled = true;
    state.enabled = ui.IsEnabled();
    state.check = ui.GetCheck();
    state.text = ui.GetText();
    state.prompt = t->GetCommandPrompt(id);
    return state;
  }
  return state;
}

bool RouteCommand(const std::vector<CCmdTarget*>& targets, unsigned id) {
  for (CCmdTarget* t : targets) {
    if (!t) continue;
    bool enabled = true;
    bool knows = t->OnUpdateCommand(id, enabled);
    // A disabled command stops here; later targets are not tried.
    if (knows && !enabled) return false;
    // OnCommand is tried even when the update did not know the id, so a target that overrides only
    // OnCommand can still run it.
    if (t->OnCommand(id)) return true;
    if (knows) return false;
  }
  return false;
}
