#include "host/viewassets/PropServer.h"

#include <algorithm>

#include "host/mfc/Wnd.h"
#include "host/plinth/Assert.h"
#include "host/viewkit/CommandExecutor.h"

bool IPropServer::AddToPropEditor(IPropEditor& editor) { return editor.AddPropServer(this, 0); }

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
  if (std::find(m_Props.begin(), m_Props.end(), name) == m_Props.end()) m_Props.push_back(name);
}

void PropertyCommandInfo::AddServer(const AString& name) {
  if (std::find(m_Servers.begin(), m_Servers.end(), name) == m_Servers.end()) m_Servers.push_back(name);
}

void PropertyCommandInfo::MergeInfo(const QuorraCommandInfo& other) {
  QuorraCommandInfo::MergeInfo(other);
  if (auto* p = dynamic_cast<const PropertyCommandInfo*>(&other)) {
    m_PropertyFlags |= p->m_PropertyFlags;
    for (const AString& n : p->m_Props) AddChangedProp(n);
    for (const AString& s : p->m_Servers) AddServer(s);
  }
}

// ---- PropChangeCommand ----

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
  AddInfo(PropertyCommandInfo::k_Kind, std::move(info));
  return true;
}

void PropChangeCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  std::vector<AString> servers;
  for (IPropServer* s : m_Servers)
    if (s) servers.push_back(s->GetUniqueNameForServer());
  std::vector<ScriptArgInfo> changed;
  for (const PropChange& c : m_Changes)
    if (c.IsChanged()) {
      std::vector<ScriptArgInfo> value{ScriptArgInfo(c.GetProperty().GetValue(), L"Value")};
      changed.emplace_back(value, c.GetName());
    }
  std::vector<ScriptArgInfo> tab{ScriptArgInfo(servers, L"PropServers"), ScriptArgInfo(changed, L"ChangedProps")};
  std::vector<ScriptArgInfo> tabs{ScriptArgInfo(tab, m_TabName)};
  args.emplace_back(tabs, L"AllTabs");
}

// ---- CPropEditor ----

bool CPropEditor::AddPropServer(IPropServer* server, int tab) {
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
    Property copy = p;
    copy.GetFlags() = flags;
    Property& added = shown.AddTextProp(copy.GetName(), copy.GetValue(), flags, copy.GetClient());
    added = copy;
  }
  return shown;
}

bool CPropEditor::UserChangeProp(int tab, const AString& name, const AString& value) {
  PropList list = GetProps(tab);
  const Property* p = list.Find(name);
  if (!p || p->IsReadOnly()) {
    ReportUiFailure(AString::Formatted(L"cannot change property \"%s\" on tab %d: %s", name, tab,
                                       AString(p ? L"it is read-only" : L"no such property")));
    return false;
  }
  if (!m_Executor) {
    ReportUiFailure(L"cannot change property \"" + name + L"\": the property editor has no executor");
    return false;
  }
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

bool PropTabVariableNameSpace::IsKnownVariable(const AString& name) const {
  for (const AString& v : m_Variables)
    if (v == name) return true;
  return false;
}

void CPropEditor::AddPropTab(const NewStandardPropTab& tab) {
  m_StandardTabs[tab.GetTabID()] = std::make_unique<NewStandardPropTab>(tab);
  m_TabNames[tab.GetTabID()] = tab.GetTitle();
}

const NewStandardPropTab* CPropEditor::GetPropTab(int tab) const {
  auto it = m_StandardTabs.find(tab);
  return it == m_StandardTabs.end() ? nullptr : it->second.get();
}
