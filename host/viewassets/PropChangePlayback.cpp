// Script playback of property and variable calls (see PropServer.h).
#include <memory>

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/Project.h"
#include "host/plinth/Units.h"
#include "host/viewassets/ButtonPropClient.h"
#include "host/viewassets/PropServer.h"
#include "host/viewkit/CommandExecutor.h"

namespace {

// Highest tab number accepted, and the last one ResolveTab searches.
constexpr int k_MaxTab = 15;

// The variables of a design or a project as a property server: one text
// property per variable, its value the variable's text.
class CVariablesPropServer : public IPropServer {
public:
  // The list is borrowed from the project or the design and must outlive this server, also while a
  // command that owns the server can still be undone.
  CVariablesPropServer(CVariableList* list, AString name, bool project)
      : m_List(list), m_Name(std::move(name)), m_Project(project) {}
  bool GetAllProps(PropList& list, IDesignEditorInstance*, int tab) override {
    if (tab != 0) return false;
    // The empty flag set leaves the variables writable, so RunChanges does not refuse them as
    // read-only.
    for (const Variable& v : m_List->GetEntries()) list.AddTextProp(v.GetName(), v.GetValue().GetText(), PropFlagSet{});
    return true;
  }
  bool ChangeAllProps(const std::vector<PropChange>& changes, QuorraCommand* command, int tab) override {
    bool changed = false;
    for (const PropChange& c : changes) {
      if (!c.IsChanged()) continue;
      const Variable* old = m_List->FindEntry(c.GetName());
      Value value(c.GetProperty().GetValue(), Units::kNoUnits);
      // A text that does not parse leaves its variable as it was. RunChanges refuses such a text
      // earlier, where it can still report the reason.
      if (!value.IsValid()) continue;
      // The whole list is recorded before the write, so undo can also take away a variable that
      // this change creates.
      if (command) command->AddObjectToUndo(m_List);
      // An existing variable keeps its flags; a new one starts with 0.
      m_List->SetVariable(c.GetName(), value, old ? old->flags : 0);
      changed = true;
    }
    return changed;
  }
  AString GetUniqueNameForServer() const override { return m_Name; }
  bool DoesPropExist(const AString& name) const override { return m_List->FindEntry(name) != nullptr; }
  bool IsProject() const { return m_Project; }

private:
  CVariableList* m_List;
  AString m_Name;
  bool m_Project;
};

// A property command that owns the variables server it runs on.
struct OwnedServer {
  std::unique_ptr<IPropServer> server;
};
// The order of the bases matters. OwnedServer is built first, so the server exists when
// PropChangeCommand receives its pointer, and it is destroyed last. Held as a member, it would be
// set up after that base.
class CVariablePropChangeCommand : private OwnedServer, public PropChangeCommand {
public:
  // `server` must be a CVariablesPropServer, because it is asked whether it stands for the project
  // in order to choose the tab name.
  CVariablePropChangeCommand(IProject* project, IDesignEditorInstance* instance, std::unique_ptr<IPropServer> server,
                             std::vector<PropChange> changes)
      : OwnedServer{std::move(server)},
        PropChangeCommand(project, instance, {OwnedServer::server.get()}, std::move(changes), 0,
                          dynamic_cast<CVariablesPropServer*>(OwnedServer::server.get())->IsProject()
                              ? AString(L"ProjectVariableTab")
                              : AString(L"LocalVariableTab")) {}
};

// Null when there is no instance, when it has no design instance, or when its design is not a
// DesignBase; the callers take null as "no design".
DesignBase* DesignOf(IDesignEditorInstance* instance) {
  IDesignInstance* di = instance ? instance->GetIDesignInstance() : nullptr;
  return di ? dynamic_cast<DesignBase*>(di->GetIDesign()) : nullptr;
}

CVariableList* ProjectVariables(IProject* project) {
  IDesignMgr* mgr = project ? project->GetDesignMgr() : nullptr;
  return mgr ? &mgr->GetProjectVariables() : nullptr;
}

CVariableList* LocalVariables(IDesignEditorInstance* instance) {
  DesignBase* d = DesignOf(instance);
  return d ? &d->GetDesignEditor().GetLocalVariables() : nullptr;
}

// Matches the two names without regard to case, but gives the server its standard spelling. Null
// means either another name or that the project or design with the list is absent; FindServer then
// goes on to the design's servers.
std::unique_ptr<IPropServer> MakeVariablesServer(const AString& name, IProject* project, IDesignEditorInstance* instance) {
  if (name.EqualsNoCase(L"ProjectVariables")) {
    if (CVariableList* l = ProjectVariables(project)) return std::make_unique<CVariablesPropServer>(l, L"ProjectVariables", true);
  } else if (name.EqualsNoCase(L"LocalVariables")) {
    if (CVariableList* l = LocalVariables(instance)) return std::make_unique<CVariablesPropServer>(l, L"LocalVariables", false);
  }
  return nullptr;
}

// The tab number a name stands for on `server`: "Tab<n>", else the first tab
// on which the server lists properties. -1 when none.
int ResolveTab(IPropServer* server, const AString& tabName, IDesignEditorInstance* instance) {
  long long n = -1;
  // "Tab7" gives 7. "Tab16" is beyond the limit and is treated like any other name, by the search
  // below.
  if (tabName.Left(3).EqualsNoCase(L"Tab") && tabName.Mid(3).ToInt(n) && n >= 0 && n <= k_MaxTab) return static_cast<int>(n);
  // Variables have the single tab 0. Returning it here matters for an empty list: the search below
  // wants at least one property and would give -1, and the first variable could never be added.
  if (dynamic_cast<CVariablesPropServer*>(server)) return 0;
  for (int tab = 0; tab <= k_MaxTab; ++tab) {
    PropList list;
    // A server that lists properties on tab 7 alone gives 7 for any name not of the form "Tab<n>".
    if (server->GetAllProps(list, instance, tab) && list.size() > 0) return tab;
  }
  return -1;
}

// One changed property of a script: its value text, or (a button's) the
// record of its client's arguments.
struct ScriptPropChange {
  AString name;
  // False when the script gave no "Value"; RunChanges then accepts the entry for a button only and
  // reads `record`.
  bool hasValue = true;
  AString value;
  ScriptArgInfo record;
};

// Runs one property command of the changes on the server; 0 or 515 with the
// reason.
int RunChanges(IPropServer* server, std::unique_ptr<IPropServer> owned, const AString& tabName,
               const std::vector<ScriptPropChange>& values, AString& text, IProject* project,
               IDesignEditorInstance* instance) {
  if (!project) {
    text = L"There is no project to change properties in.";
    return kCmdFailure;
  }
  const int tab = ResolveTab(server, tabName, instance);
  PropList list;
  // A number taken from "Tab<n>" has not been checked against the server yet, so its answer is
  // tested here too.
  if (tab < 0 || !server->GetAllProps(list, instance, tab)) {
    text = L"The tab '" + tabName + L"' has no properties of '" + server->GetUniqueNameForServer() + L"'.";
    return kCmdFailure;
  }
  std::vector<PropChange> changes;
  // The changes are all checked before a command is made, so one bad entry means that none of them
  // is executed on this server.
  for (const ScriptPropChange& change : values) {
    const AString& name = change.name;
    const AString& value = change.value;
    const Property* p = list.Find(name);
    // `owned` is set for the variables servers only. There an unknown name is no error: it creates
    // a variable.
    if (!p && !owned) {
      text = L"The property '" + name + L"' was not found.";
      return kCmdFailure;
    }
    if (p && p->IsReadOnly()) {
      text = L"The property '" + name + L"' is read-only.";
      return kCmdFailure;
    }
    if (p && p->GetKind() == PropKind::k_Button) {
      // The server's fresh client takes the recorded arguments.
      const std::shared_ptr<IButtonPropClient>& client = p->GetSharedButtonClient();
      if (!client || change.hasValue) {
        text = L"The property '" + name + L"' is a button: " +
               (client ? AString(L"a script changes it by its arguments, not by a \"Value\".")
                       : AString(L"it takes no change."));
        return kCmdFailure;
      }
      std::shared_ptr<const IButtonPropClient> before;
      // Must come before AssignFromScriptArguments, which overwrites the client's data; afterwards
      // the old state for undo would be gone. It stays null for a client without undo.
      if (client->SupportsUndoRedo()) before = client->CloneData();
      Property copy = *p;
      if (!client->AssignFromScriptArguments(&copy, change.record)) {
        text = L"The arguments of the property '" + name + L"' were not accepted: " + change.record.GetScriptText();
        return kCmdFailure;
      }
      // Read after the assignment, so the property shows the client's new text, or an empty one if
      // the client shows none.
      copy.SetValue(client->ShowsButtonText() ? client->GetButtonText() : AString());
      changes.emplace_back(copy, PropChange::k_Changed);
      changes.back().SetPreviousButtonData(std::move(before));
      continue;
    }
    if (!change.hasValue) {
      text = L"The changed property '" + name + L"' of the tab '" + tabName + L"' has no \"Value\".";
      return kCmdFailure;
    }
    // Checked here because ChangeAllProps would pass over the bad value without a message.
    if (owned && !Value(value, Units::kNoUnits).IsValid()) {
      text = L"The value '" + value + L"' of '" + name + L"' does not read: " + Value(value, Units::kNoUnits).GetParseError();
      return kCmdFailure;
    }
    // `p` is null here only for a new variable, which gets a fresh text property. Otherwise the
    // copy keeps the kind and flags of the listed one.
    Property copy = p ? *p : Property(name, PropKind::k_Text, value, PropFlagSet{});
    copy.SetValue(value);
    changes.emplace_back(copy, PropChange::k_Changed);
  }
  std::unique_ptr<PropChangeCommand> cmd;
  // The variables server moves into its command, since undo and redo may need it long after this
  // call. A design's server is passed as a borrowed pointer.
  if (owned)
    cmd = std::make_unique<CVariablePropChangeCommand>(project, instance, std::move(owned), std::move(changes));
  else
    cmd = std::make_unique<PropChangeCommand>(project, instance, std::vector<IPropServer*>{server}, std::move(changes),
                                              tab, tabName);
  PropChangeCommand* raw = cmd.get();
  if (project->ExecuteCommand(std::move(cmd))) return kCmdSuccess;
  text = raw->GetErrorText();
  // A failed command that set no code of its own still returns kCmdFailure, so the caller never
  // takes it for a success.
  return raw->GetErrorCode() != kCmdSuccess ? raw->GetErrorCode() : kCmdFailure;
}

// Finds a server by name: the variables, else the design's. Null, with the
// reason in `text`, when there is none of the name.
IPropServer* FindServer(const AString& name, IProject* project, IDesignEditorInstance* instance,
                        std::unique_ptr<IPropServer>& owned, AString& text) {
  // When `owned` is set, the returned pointer refers to the object in it, so the caller must keep
  // `owned` or hand it on for as long as it uses the server.
  owned = MakeVariablesServer(name, project, instance);
  if (owned) return owned.get();
  DesignBase* d = DesignOf(instance);
  IPropServer* server = d ? d->GetIPropServer(name) : nullptr;
  if (!server) text = L"The property server '" + name + L"' was not found.";
  return server;
}

AString ArgText(const ScriptArgInfo& a) {
  AString s;
  // A string is taken as it is; a value that does not read as one, such as a number, is turned
  // into its display text.
  if (a.GetValue(s)) return s;
  return a.GetValue().ToDisplayText();
}

}  // namespace

// Expects "NAME:AllTabs" holding tabs, each with "PropServers" and "ChangedProps". Every pair of
// tab and server runs as its own command, in script order: two tabs with two servers each make
// four. The first failure ends the playback, and commands already executed stay in effect.
int PropChangeCommand::DoScriptPlayback(const ScriptArgInfo& args, AString& text, IProject* project,
                                        IDesignEditorInstance* instance, IEditor*, IBaseModule*) {
  if (args.GetErrorCode() != kCmdSuccess) {
    text = args.GetErrorText();
    return args.GetErrorCode();
  }
  if (!args.GetName().EqualsNoCase(L"AllTabs") || args.GetNumElements() == 0) {
    text = L"ChangeProperty expects the record \"NAME:AllTabs\" with at least one tab.";
    return kCmdFailure;
  }
  for (const ScriptArgInfo& tab : args.GetElements()) {
    const ScriptArgInfo* servers = tab.GetElementByName(L"PropServers");
    const ScriptArgInfo* changed = tab.GetElementByName(L"ChangedProps");
    std::vector<AString> serverNames;
    if (!servers || !servers->GetData(serverNames) || serverNames.empty() || !changed) {
      text = L"The tab '" + tab.GetName() + L"' needs \"PropServers\" and \"ChangedProps\".";
      return kCmdFailure;
    }
    std::vector<ScriptPropChange> values;
    for (const ScriptArgInfo& prop : changed->GetElements()) {
      if (prop.GetName().empty()) {
        text = L"A changed property of the tab '" + tab.GetName() + L"' has no name.";
        return kCmdFailure;
      }
      // No "Value": a button's arguments, checked against the property.
      const ScriptArgInfo* value = prop.GetElementByName(L"Value");
      // The whole record is kept beside the text, because whether the property is a button is
      // known only once a server has listed it. The same values then serve each server of the tab.
      values.push_back({prop.GetName(), value != nullptr, value ? ArgText(*value) : AString(), prop});
    }
    for (const AString& serverName : serverNames) {
      std::unique_ptr<IPropServer> owned;
      IPropServer* server = FindServer(serverName, project, instance, owned, text);
      if (!server) return kCmdFailure;
      int code = RunChanges(server, std::move(owned), tab.GetName(), values, text, project, instance);
      if (code != kCmdSuccess) return code;
    }
  }
  return kCmdSuccess;
}

int PropChangeCommand::DoScriptPlaybackGetVariableValue(const AString& name, AString& value, AString& text,
                                                        IProject* project, IDesignEditorInstance* instance) {
  // The "$" prefix decides where to look: "$w" is sought in the project, "w" in the design.
  // Neither falls back to the other.
  CVariableList* list = name.StartsWith(L"$") ? ProjectVariables(project) : LocalVariables(instance);
  const Variable* v = list ? list->FindEntry(name) : nullptr;
  if (!v) {
    text = L"The variable '" + name + L"' was not found.";
    return kCmdFailure;
  }
  value = v->GetValue().GetText();
  return kCmdSuccess;
}

// Creates the variable when the name is new, unlike DoScriptPlaybackSetPropertyValue, which wants
// it to exist.
int PropChangeCommand::DoScriptPlaybackSetVariableValue(const AString& name, const AString& value, AString& text,
                                                        IProject* project, IDesignEditorInstance* instance) {
  if (name.empty()) {
    text = L"A variable needs a name.";
    return kCmdFailure;
  }
  const bool isProject = name.StartsWith(L"$");
  std::unique_ptr<IPropServer> owned =
      MakeVariablesServer(isProject ? AString(L"ProjectVariables") : AString(L"LocalVariables"), project, instance);
  if (!owned) {
    text = L"There are no variables to set '" + name + L"' in.";
    return kCmdFailure;
  }
  // Taken before the call below, because the order in which arguments are evaluated is not fixed
  // and the move may empty `owned` first.
  IPropServer* server = owned.get();
  return RunChanges(server, std::move(owned), L"Tab0", {{name, true, value, ScriptArgInfo()}}, text, project, instance);
}

int PropChangeCommand::DoScriptPlaybackGetVariables(Variant& out, AString& text, IProject* project,
                                                    IDesignEditorInstance* instance) {
  // With an instance only the design's variables are listed, even if it has none; the project's
  // are listed when there is no instance.
  CVariableList* list = instance ? LocalVariables(instance) : ProjectVariables(project);
  if (!list) {
    text = L"There are no variables here.";
    return kCmdFailure;
  }
  Variant::ArrayType names;
  for (const Variable& v : list->GetEntries()) names.emplace_back(v.GetName());
  out = Variant::MakeArray(std::move(names));
  return kCmdSuccess;
}

int PropChangeCommand::DoScriptPlaybackGetPropertyValue(const AString& tab, const AString& serverName,
                                                        const AString& property, AString& value, AString& text,
                                                        IProject* project, IDesignEditorInstance* instance, IEditor*) {
  // Keeps a variables server made for this call alive until the value has been read.
  std::unique_ptr<IPropServer> owned;
  IPropServer* server = FindServer(serverName, project, instance, owned, text);
  if (!server) return kCmdFailure;
  PropList list;
  const int t = ResolveTab(server, tab, instance);
  // `p` points into `list`, so the value is copied out before the list goes. A missing tab and a
  // missing property give the same message.
  const Property* p = t >= 0 && server->GetAllProps(list, instance, t) ? list.Find(property) : nullptr;
  if (!p) {
    text = L"The property '" + property + L"' was not found.";
    return kCmdFailure;
  }
  value = p->GetValue();
  return kCmdSuccess;
}

int PropChangeCommand::DoScriptPlaybackSetPropertyValue(const AString& tab, const AString& serverName,
                                                        const AString& property, const AString& value, AString& text,
                                                        IProject* project, IDesignEditorInstance* instance, IEditor*) {
  std::unique_ptr<IPropServer> owned;
  IPropServer* server = FindServer(serverName, project, instance, owned, text);
  if (!server) return kCmdFailure;
  // RunChanges would create an unknown variable, so the name is checked here first. For a design's
  // server it makes that check itself.
  if (owned && !owned->DoesPropExist(property)) {
    text = L"The property '" + property + L"' was not found.";
    return kCmdFailure;
  }
  return RunChanges(server, std::move(owned), tab, {{property, true, value, ScriptArgInfo()}}, text, project,
                    instance);
}

int PropChangeCommand::DoScriptPlaybackGetProperties(const AString& tab, const AString& serverName, Variant& out,
                                                     AString& text, IProject* project, IDesignEditorInstance* instance,
                                                     IEditor*) {
  std::unique_ptr<IPropServer> owned;
  IPropServer* server = FindServer(serverName, project, instance, owned, text);
  if (!server) return kCmdFailure;
  PropList list;
  const int t = ResolveTab(server, tab, instance);
  // Variables asked for without a tab number resolve to tab 0, so an empty list succeeds with an
  // empty array. A design's server with no properties on any tab gives -1 and fails.
  if (t < 0 || !server->GetAllProps(list, instance, t)) {
    text = L"The tab '" + tab + L"' has no properties of '" + serverName + L"'.";
    return kCmdFailure;
  }
  Variant::ArrayType names;
  for (const Property& p : list) names.emplace_back(p.GetName());
  out = Variant::MakeArray(std::move(names));
  return kCmdSuccess;
}
