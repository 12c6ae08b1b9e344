/*
 * Turns a user's edit or button press in the property grid into one undoable command that the
 * property servers carry out. The editor keeps servers by tab, merges what they list into one set
 * of properties, and wraps an accepted edit in a PropChangeCommand for the executor. The command
 * asks its servers to apply the changes, then leaves a change record and, for buttons, before and
 * after copies of the client's data. An executor must be set before an edit or press can run.
 */
#include "host/viewassets/PropServer.h"

#include <algorithm>

#include "host/mfc/Wnd.h"
#include "host/plinth/Assert.h"
#include "host/viewassets/ButtonPropClient.h"
#include "host/viewkit/CommandExecutor.h"

bool IPropServer::AddToPropEditor(IPropEditor& editor) { return editor.AddPropServer(this, 0); }

// Reports to the assertion service and answers 0 with `tabs` untouched. The static flag is one for
// all servers that reach this base version.
int IPropServer::GetTabTypes(std::vector<int>& tabs) const {
  static bool s_Silenced = false;
  ProcessAssertFailure_G("PropServer", 41, "!\"Need to implement GetTabTypes\"", &s_Silenced);
  return 0;
}

Property* IPropServer::GetNonVirtualProperty(const AString& name) {
  static bool s_Silenced = false;
  ProcessAssertFailure_G("PropServer", 47, "!\"Need to implement GetNonVirtualProperty\"", &s_Silenced);
  return nullptr;
}

// ---- PropertyCommandInfo ----

void PropertyCommandInfo::AddChangedProp(const AString& name) {
  // The linear search keeps each name once, in the order first added; AddServer does the same for
  // servers.
  if (std::find(m_Props.begin(), m_Props.end(), name) == m_Props.end()) m_Props.push_back(name);
}

void PropertyCommandInfo::AddServer(const AString& name) {
  if (std::find(m_Servers.begin(), m_Servers.end(), name) == m_Servers.end()) m_Servers.push_back(name);
}

// Any kind of record may arrive here, so the cast decides: another kind adds only its base part.
// Flags are united bit by bit, so 1 merged with 4 gives 5.
void PropertyCommandInfo::MergeInfo(const QuorraCommandInfo& other) {
  QuorraCommandInfo::MergeInfo(other);
  if (auto* p = dynamic_cast<const PropertyCommandInfo*>(&other)) {
    m_PropertyFlags |= p->m_PropertyFlags;
    for (const AString& n : p->m_Props) AddChangedProp(n);
    for (const AString& s : p->m_Servers) AddServer(s);
  }
}

// ---- PropChangeCommand ----

namespace {

// A button client's data before and after a property change: undo and redo
// put the matching copy back into the client.
class CButtonClientDelta : public QuorraDeltaState {
public:
  CButtonClientDelta(std::shared_ptr<IButtonPropClient> client, std::shared_ptr<const IButtonPropClient> before,
                     std::shared_ptr<const IButtonPropClient> after)
      : m_Client(std::move(client)), m_Before(std::move(before)), m_After(std::move(after)) {}
  // The copies are held as const and only handed to AssignData, so the same pair serves repeated
  // undo and redo.
  bool UndoIt() override {
    QuorraDeltaState::UndoIt();
    m_Client->AssignData(m_Before.get());
    return true;
  }
  bool RedoIt() override {
    QuorraDeltaState::RedoIt();
    m_Client->AssignData(m_After.get());
    return true;
  }

private:
  // Shared ownership keeps the client alive for as long as this step can be undone, even after the
  // property list it came from is gone.
  std::shared_ptr<IButtonPropClient> m_Client;
  std::shared_ptr<const IButtonPropClient> m_Before, m_After;
};

// Null for an unmarked change, for a property that is no button and for a button without a client,
// so callers need just one test.
IButtonPropClient* ChangedButtonClient(const PropChange& c) {
  return c.IsChanged() && c.GetProperty().GetKind() == PropKind::k_Button ? c.GetProperty().GetButtonClient() : nullptr;
}

}  // namespace

// The servers are not owned, yet DoIt and GetScriptArguments both call them, so they must still
// exist when either runs. An empty tab name becomes "Tab" and the number: tab 3 gives "Tab3".
PropChangeCommand::PropChangeCommand(IProject* project, IDesignEditorInstance* instance,
                                     std::vector<IPropServer*> servers, std::vector<PropChange> changes, int tab,
                                     const AString& tabName)
    : QuorraCommand(project, instance),
      m_Servers(std::move(servers)),
      m_Changes(std::move(changes)),
      m_Tab(tab),
      m_TabName(tabName.IsEmpty() ? AString::Formatted(L"Tab%d", tab) : tabName) {}

bool PropChangeCommand::DoIt() {
  bool changed = false;
  // Each non-null server gets the whole change list, even after another has answered true; one
  // true is enough for success.
  for (IPropServer* s : m_Servers)
    if (s && s->ChangeAllProps(m_Changes, this, m_Tab)) changed = true;
  if (!changed) {
    SetErrorInfo(kCmdFailure, L"No property was changed.");
    return false;
  }
  auto info = std::make_unique<PropertyCommandInfo>();
  for (const PropChange& c : m_Changes)
    if (c.IsChanged()) info->AddChangedProp(c.GetName());
  for (IPropServer* s : m_Servers)
    if (s) info->AddServer(s->GetUniqueNameForServer());
  // SetPropertyFlags adds bits rather than replacing them, so the flags of several buttons add up.
  for (const PropChange& c : m_Changes)
    if (IButtonPropClient* client = ChangedButtonClient(c)) info->SetPropertyFlags(client->GetChangeInfoFlags());
  AddInfo(PropertyCommandInfo::k_Kind, std::move(info));
  // The clients' data, for undo and redo (the servers saved their objects).
  for (const PropChange& c : m_Changes) {
    // A step needs both copies. The client already holds the chosen data by now, so cloning it
    // here gives the redo side; the undo side was taken before the press.
    IButtonPropClient* client = ChangedButtonClient(c);
    if (!client || !client->SupportsUndoRedo() || !c.GetPreviousButtonData()) continue;
    std::shared_ptr<const IButtonPropClient> after(client->CloneData());
    if (after)
      AddDeltaState(std::make_unique<CButtonClientDelta>(c.GetProperty().GetSharedButtonClient(),
                                                         c.GetPreviousButtonData(), std::move(after)));
  }
  // Clients are told last, once the servers have applied the change and the redo copies are taken,
  // so what a client does to its data here is not in those copies.
  for (const PropChange& c : m_Changes)
    if (IButtonPropClient* client = ChangedButtonClient(c)) client->OnChangeApplied(c.GetProperty());
  return true;
}

// Builds the nested arrays from the inside out: property records first, then the servers and
// changes of the tab, then the tab inside "AllTabs". Unmarked properties are left out.
void PropChangeCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  std::vector<AString> servers;
  for (IPropServer* s : m_Servers)
    if (s) servers.push_back(s->GetUniqueNameForServer());
  std::vector<ScriptArgInfo> changed;
  for (const PropChange& c : m_Changes) {
    if (!c.IsChanged()) continue;
    if (IButtonPropClient* client = ChangedButtonClient(c)) {
      ScriptArgInfo record(ScriptArgInfo::k_ArgList, c.GetName());
      client->GetScriptArguments(&c.GetProperty(), record);
      changed.push_back(std::move(record));
      continue;
    }
    std::vector<ScriptArgInfo> value{ScriptArgInfo(c.GetProperty().GetValue(), L"Value")};
    changed.emplace_back(value, c.GetName());
  }
  std::vector<ScriptArgInfo> tab{ScriptArgInfo(servers, L"PropServers"), ScriptArgInfo(changed, L"ChangedProps")};
  std::vector<ScriptArgInfo> tabs{ScriptArgInfo(tab, m_TabName)};
  args.emplace_back(tabs, L"AllTabs");
}

// ---- CPropEditor ----

bool CPropEditor::AddPropServer(IPropServer* server, int tab) {
  // Tested before m_Tabs is indexed, since indexing creates the tab and a null server must not
  // leave an empty one behind.
  if (!server) return false;
  std::vector<IPropServer*>& list = m_Tabs[tab];
  if (std::find(list.begin(), list.end(), server) != list.end()) return false;
  list.push_back(server);
  return true;
}

std::vector<IPropServer*> CPropEditor::GetPropServers(int tab) const {
  auto it = m_Tabs.find(tab);
  return it == m_Tabs.end() ? std::vector<IPropServer*>() : it->second;
}

std::vector<int> CPropEditor::GetTabs() const {
  std::vector<int> tabs;
  for (const auto& [tab, servers] : m_Tabs) tabs.push_back(tab);
  return tabs;
}

AString CPropEditor::GetTabName(int tab) const {
  auto it = m_TabNames.find(tab);
  return it == m_TabNames.end() ? AString() : it->second;
}

// With one server its list is shown as is. With more, a property of the first stays only if all
// the others match it, and the first refusal ends the asking. The flags start as the first
// server's and pass through each MatchProp, so a difference marked by any server reaches the grid.
PropList CPropEditor::GetProps(int tab) const {
  PropList list;
  std::vector<IPropServer*> servers = GetPropServers(tab);
  if (servers.empty()) return list;
  servers[0]->GetAllProps(list, m_Context, tab);
  if (servers.size() == 1) return list;
  PropList shown;
  for (const Property& p : list) {
    PropFlagSet flags = p.GetFlags();
    bool all = true;
    for (size_t i = 1; i < servers.size() && all; ++i) all = servers[i]->MatchProp(p, tab, flags);
    if (!all) continue;
    shown.AddProp(p).GetFlags() = flags;
  }
  return shown;
}

bool CPropEditor::UserChangeProp(int tab, const AString& name, const AString& value) {
  PropList list = GetProps(tab);
  const Property* p = list.Find(name);
  if (!p || p->IsReadOnly() || p->GetKind() == PropKind::k_Button) {
    const wchar_t* why = !p ? L"no such property" : p->IsReadOnly() ? L"it is read-only" : L"it is a button";
    ReportUiFailure(AString::Formatted(L"cannot change property \"%s\" on tab %d: %s", name, tab, AString(why)));
    return false;
  }
  if (!m_Executor) {
    ReportUiFailure(L"cannot change property \"" + name + L"\": the property editor has no executor");
    return false;
  }
  // The command receives the tab's full list, with only the named property marked; servers tell
  // the edit from the rest by that mark.
  std::vector<PropChange> changes;
  for (const Property& q : list) {
    Property copy = q;
    bool mine = q.GetName() == name;
    if (mine) copy.SetValue(value);
    changes.emplace_back(copy, mine ? PropChange::k_Changed : 0);
  }
  return m_Executor->Execute(std::make_unique<PropChangeCommand>(m_Project, m_Context, GetPropServers(tab),
                                                                 std::move(changes), tab, GetTabName(tab)));
}

bool CPropEditor::UserClickButton(int tab, const AString& name) {
  PropList list = GetProps(tab);
  const Property* p = list.Find(name);
  const std::shared_ptr<IButtonPropClient> client =
      p && p->GetKind() == PropKind::k_Button ? p->GetSharedButtonClient() : nullptr;
  const wchar_t* why = nullptr;
  if (!p)
    why = L"no such property";
  else if (p->GetKind() != PropKind::k_Button)
    why = L"it is no button";
  else if (!client)
    why = L"the button has no client";
  else if (p->IsReadOnly())
    why = L"it is read-only";
  else if (!client->IsButtonEnabled())
    why = L"the button is disabled";
  else if (!m_Executor)
    why = L"the property editor has no executor";
  if (why) {
    ReportUiFailure(AString::Formatted(L"cannot press the button \"%s\" on tab %d: %s", name, tab, AString(why)));
    return false;
  }
  std::shared_ptr<const IButtonPropClient> before;
  // Copied before OnButtonPressed, because the client may alter its own data while the user
  // chooses. Stays null for a client without undo support.
  if (client->SupportsUndoRedo()) before = client->CloneData();
  Property pressed = *p;
  IButtonPropClient* chosen = client->OnButtonPressed(&pressed);
  if (!chosen) {  // cancelled: whatever the client did in between is taken back
    if (before) client->AssignData(before.get());
    return false;
  }
  // The client may answer with itself, already holding the choice, or with another object whose
  // data is then assigned to it. Either way the property's own client holds the choice before the
  // command runs.
  if (chosen != client.get()) client->AssignData(chosen);
  pressed.SetValue(client->ShowsButtonText() ? client->GetButtonText() : AString());
  std::vector<PropChange> changes;
  for (const Property& q : list) {
    const bool mine = q.GetName() == name;
    changes.emplace_back(mine ? pressed : q, mine ? PropChange::k_Changed : 0);
    if (mine) changes.back().SetPreviousButtonData(before);
  }
  if (m_Executor->Execute(std::make_unique<PropChangeCommand>(m_Project, m_Context, GetPropServers(tab),
                                                              std::move(changes), tab, GetTabName(tab))))
    return true;
  // Refused: the client shows what it showed before the press.
  if (before) client->AssignData(before.get());
  return false;
}

bool PropTabVariableNameSpace::IsKnownVariable(const AString& name) const {
  for (const AString& v : m_Variables)
    if (v == name) return true;
  return false;
}

// Adding a tab under an id in use destroys the earlier copy, so a pointer from GetPropTab is good
// only until then. The title also replaces a name set through SetTabName.
void CPropEditor::AddPropTab(const NewStandardPropTab& tab) {
  m_StandardTabs[tab.GetTabID()] = std::make_unique<NewStandardPropTab>(tab);
  m_TabNames[tab.GetTabID()] = tab.GetTitle();
}

const NewStandardPropTab* CPropEditor::GetPropTab(int tab) const {
  auto it = m_StandardTabs.find(tab);
  return it == m_StandardTabs.end() ? nullptr : it->second.get();
}
