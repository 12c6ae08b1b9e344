// Property servers and the property editor.
//
// The desktop shows the properties of the selected items in its property
// editor. Each item's property server (IPropServer) lists its properties for
// a tab (GetAllProps) and applies the user's changes inside the editor's
// undoable property command (ChangeAllProps). With several servers on a tab,
// the first lists the properties and the others say whether a property applies
// to them and whether their value differs (MatchProp).
//
// A change the user makes runs a PropChangeCommand on the project's executor:
// the servers' ChangeAllProps (which register what they change for undo), a
// kind-15 change record (PropertyCommandInfo), and the script line
// "ChangeProperty". Undo and redo go through the executor as for any command.
//
// A button property (PropKind::k_Button) is changed by pressing it
// (CPropEditor::UserClickButton): its client lets the user choose, and the
// chosen data runs as the same property command; the command puts the
// client's previous data back on undo and the chosen data on redo, and its
// script line records the client's arguments (IButtonPropClient).
//
//   CPropEditor& editor = ...;                 // the desktop's
//   editor.SetExecutor(&project.GetCommandExecutor(), &project);
//   boundary.AddToPropEditor(editor);          // the server adds itself to its tab
//   editor.UserChangeProp(tab, L"Name", L"Port2");
//   project.Undo();
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "host/viewassets/PropList.h"
#include "host/viewkit/QuorraCommand.h"

class IBaseModule;
class IDesignEditorInstance;
class IEditor;
class IProject;
class Variant;
class IPropEditor;
class QuorraCommandExecutor;

class IPropServer {
public:
  virtual ~IPropServer() = default;
  // Adds this server to the editor (on tab 0 here; servers add themselves to
  // their own tab); answers the editor's answer.
  virtual bool AddToPropEditor(IPropEditor& editor);
  // Lists the properties of tab `tab`; false when the server has none there.
  virtual bool GetAllProps(PropList& list, IDesignEditorInstance* instance, int tab, int extra) {
    return GetAllProps(list, instance, tab);
  }
  virtual bool GetAllProps(PropList& list, IDesignEditorInstance* instance, int tab) { return false; }
  // Applies the changes marked changed, inside `command` (which takes undo
  // data); true when anything changed.
  virtual bool ChangeAllProps(const std::vector<PropChange>& changes, QuorraCommand* command, int tab) { return false; }
  // The name the script line uses for this server.
  virtual AString GetUniqueNameForServer() const { return AString(); }
  virtual bool DoesPropExist(const AString& name) const { return false; }
  // Whether `prop` applies to this server on `tab`; sets PropFlag::k_Differs
  // in `flags` when its own value differs.
  virtual bool MatchProp(const Property& prop, int tab, PropFlagSet& flags) { return false; }
  // Checks of the interface a server must supply before it is asked (they
  // report to the assertion service).
  virtual int GetTabTypes(std::vector<int>& tabs) const;
  virtual Property* GetNonVirtualProperty(const AString& name);
};

// What owns the properties the editor shows (a module, a design instance).
class IPropOwner {
public:
  virtual ~IPropOwner() = default;
  virtual AString GetPropOwnerName() const { return AString(); }
  virtual bool CanEditProps() const { return true; }
};

class NewStandardPropTab;

// The kinds of property a tab offers (text, number, check box, menu, button,
// value with unit...), as bits; the base set is every plain kind.
class PropTypeFlags {
public:
  static constexpr unsigned k_Text = 1, k_Number = 2, k_Checkbox = 4, k_Menu = 8, k_Button = 16, k_Value = 32;
  PropTypeFlags() = default;
  explicit PropTypeFlags(unsigned bits) : m_Bits(bits) {}
  static PropTypeFlags GetBasePropTypes() { return PropTypeFlags(k_Text | k_Number | k_Checkbox | k_Menu | k_Button | k_Value); }
  unsigned GetBits() const { return m_Bits; }
  friend bool operator==(const PropTypeFlags&, const PropTypeFlags&) = default;

private:
  unsigned m_Bits = 0;
};

// The variables that values typed on a tab may name, and whether datasets
// may be named too.
struct PropTabVariableNameSpace {
  std::vector<AString> m_Variables;
  bool m_DatasetsAllowed = false;
  bool IsKnownVariable(const AString& name) const;
};

// One standard tab of the property editor: its id, title, offered property
// kinds, flags, and the variable name space its values are read in. Made by
// whoever shows properties, filled, then handed to the editor (AddPropTab).
class NewStandardPropTab {
public:
  NewStandardPropTab(int tabID, IPropEditor* editor, const PropTypeFlags& types, const AString& title,
                     const PropFlagSet& flags = PropFlagSet())
      : m_TabID(tabID), m_Editor(editor), m_Types(types), m_Title(title), m_Flags(flags) {}
  int GetTabID() const { return m_TabID; }
  IPropEditor* GetEditor() const { return m_Editor; }
  const PropTypeFlags& GetPropTypes() const { return m_Types; }
  const AString& GetTitle() const { return m_Title; }
  const PropFlagSet& GetFlags() const { return m_Flags; }
  PropTabVariableNameSpace& GetVariableNameSpace() { return m_NameSpace; }
  const PropTabVariableNameSpace& GetVariableNameSpace() const { return m_NameSpace; }

private:
  int m_TabID;
  IPropEditor* m_Editor;
  PropTypeFlags m_Types;
  AString m_Title;
  PropFlagSet m_Flags;
  PropTabVariableNameSpace m_NameSpace;
};

class IPropEditor {
public:
  virtual ~IPropEditor() = default;
  // Adds a server (not owned) to a tab; false for null or one already there.
  virtual bool AddPropServer(IPropServer* server, int tab) = 0;
  virtual void RemoveAllPropServers() = 0;
  // The owner of what is shown and the context its properties are read in.
  virtual void SetPropOwner(IPropOwner* owner, IDesignEditorInstance* context) = 0;
  virtual IPropOwner* GetPropOwner() const = 0;
  virtual std::vector<IPropServer*> GetPropServers(int tab) const = 0;
  // The properties the editor shows on a tab (see the header).
  virtual PropList GetProps(int tab) const = 0;
  // Adds (or replaces) a tab; the editor keeps its own copy.
  virtual void AddPropTab(const NewStandardPropTab& tab) {}
  // Shows the editor on a tab for the user to change properties; true when
  // the user closed it with OK (the changes ran as property commands).
  virtual bool ShowPropTab(int tab) { return true; }
};

// The record a property command leaves under kind 15: which properties
// changed, on which servers, and a word of property flags for the modules
// (bits 1, 2, 4, 8, 0x10 tell them that solved results may be out of date).
class PropertyCommandInfo : public QuorraCommandInfo {
public:
  static constexpr int k_Kind = 15;
  explicit PropertyCommandInfo(int propertyFlags = 0) : QuorraCommandInfo(1, 0), m_PropertyFlags(propertyFlags) {}
  int GetPropertyFlags() const { return m_PropertyFlags; }
  void SetPropertyFlags(int bits) { m_PropertyFlags |= bits; }
  const std::vector<AString>& GetChangedProps() const { return m_Props; }
  const std::vector<AString>& GetServers() const { return m_Servers; }
  void AddChangedProp(const AString& name);
  void AddServer(const AString& name);
  void MergeInfo(const QuorraCommandInfo& other) override;
  std::unique_ptr<QuorraCommandInfo> CloneInfo() const override {
    return std::unique_ptr<QuorraCommandInfo>(new PropertyCommandInfo(*this));
  }

protected:
  PropertyCommandInfo(const PropertyCommandInfo&) = default;

private:
  int m_PropertyFlags;
  std::vector<AString> m_Props;
  std::vector<AString> m_Servers;
};

// The host's property command: applies changes through the servers. A
// changed button property carries its client (already holding the chosen
// data) and, when the client supports undo, a copy of its data from before
// (PropChange::GetPreviousButtonData): the command then keeps the two copies
// as an undo step, so undo and redo put the client's data back as well as
// whatever the servers saved of their own objects.
class PropChangeCommand : public QuorraCommand {
public:
  PropChangeCommand(IProject* project, IDesignEditorInstance* instance, std::vector<IPropServer*> servers,
                    std::vector<PropChange> changes, int tab, const AString& tabName = AString());
  PropChangeCommand(const PropChangeCommand& other) = default;
  bool DoIt() override;
  AString GetUndoString() const override { return L"Change Property"; }
  // ChangeProperty(Array("NAME:AllTabs", Array("NAME:<tab>",
  //   Array("NAME:PropServers", <servers>), Array("NAME:ChangedProps",
  //   Array("NAME:<property>", "Value:=", <text>)...))))
  // A button property's record holds its client's arguments in place of
  // "Value:=" (Array("NAME:Material", "Material:=", "copper")).
  AString GetScriptCommand() const override { return L"ChangeProperty"; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  const std::vector<PropChange>& GetChanges() const { return m_Changes; }

  // ---- script playback: what a script's property and variable calls do.
  // Each answers 0 or a script error code with `text` set; every change runs
  // as a PropChangeCommand on the project's executor. Servers are found by
  // name through the design of `instance` (DesignBase::GetIPropServer);
  // "LocalVariables" and "ProjectVariables" name the design's and the
  // project's variables (project variable names start with '$'). A tab is
  // named "Tab<n>" or by a name the server lists properties under on some
  // tab 0..15 (the first such tab).
  //
  // ChangeProperty's argument:
  //   ["NAME:AllTabs", ["NAME:<tab>", ["NAME:PropServers", <server>...],
  //                    ["NAME:ChangedProps", ["NAME:<property>", "Value:=", <text>]...]]...]
  // A button property's record ["NAME:<property>", <arguments>...] goes to
  // its client (AssignFromScriptArguments) on each server named; a button
  // given a "Value" in place of arguments, or arguments its client refuses,
  // fail with 515 and change nothing.
  static int DoScriptPlayback(const ScriptArgInfo& args, AString& text, IProject* project,
                              IDesignEditorInstance* instance, IEditor* editor, IBaseModule* module);
  static int DoScriptPlaybackGetVariableValue(const AString& name, AString& value, AString& text, IProject* project,
                                              IDesignEditorInstance* instance);
  static int DoScriptPlaybackSetVariableValue(const AString& name, const AString& value, AString& text,
                                              IProject* project, IDesignEditorInstance* instance);
  // The names of the design's variables (with `instance`) or of the project's.
  static int DoScriptPlaybackGetVariables(Variant& out, AString& text, IProject* project,
                                          IDesignEditorInstance* instance);
  static int DoScriptPlaybackGetPropertyValue(const AString& tab, const AString& server, const AString& property,
                                              AString& value, AString& text, IProject* project,
                                              IDesignEditorInstance* instance, IEditor* editor);
  static int DoScriptPlaybackSetPropertyValue(const AString& tab, const AString& server, const AString& property,
                                              const AString& value, AString& text, IProject* project,
                                              IDesignEditorInstance* instance, IEditor* editor);
  static int DoScriptPlaybackGetProperties(const AString& tab, const AString& server, Variant& out, AString& text,
                                           IProject* project, IDesignEditorInstance* instance, IEditor* editor);

private:
  std::vector<IPropServer*> m_Servers;
  std::vector<PropChange> m_Changes;
  int m_Tab;
  AString m_TabName;
};

// The desktop's property editor.
class CPropEditor : public IPropEditor {
public:
  bool AddPropServer(IPropServer* server, int tab) override;
  void RemoveAllPropServers() override { m_Tabs.clear(); }
  void SetPropOwner(IPropOwner* owner, IDesignEditorInstance* context) override {
    m_Owner = owner;
    m_Context = context;
  }
  IPropOwner* GetPropOwner() const override { return m_Owner; }
  IDesignEditorInstance* GetContext() const { return m_Context; }
  std::vector<IPropServer*> GetPropServers(int tab) const override;
  PropList GetProps(int tab) const override;
  std::vector<int> GetTabs() const;
  void SetTabName(int tab, const AString& name) { m_TabNames[tab] = name; }
  AString GetTabName(int tab) const;
  // A tab added takes the tab's title as its name.
  void AddPropTab(const NewStandardPropTab& tab) override;
  // The tab added under that id, or null.
  const NewStandardPropTab* GetPropTab(int tab) const;

  // Where property commands run (not owned).
  void SetExecutor(QuorraCommandExecutor* executor, IProject* project = nullptr) {
    m_Executor = executor;
    m_Project = project;
  }
  // Headless, the show handler plays the user (tests, the demo): it gets the
  // editor and the tab and answers OK (true) or Cancel. Without a handler
  // the editor answers true: the properties were shown and nothing changed.
  using ShowHandler = std::function<bool(CPropEditor&, int tab)>;
  void SetShowHandler(ShowHandler handler) { m_ShowHandler = std::move(handler); }
  bool ShowPropTab(int tab) override {
    ++m_Shows;
    return m_ShowHandler ? m_ShowHandler(*this, tab) : true;
  }
  // How often the editor was shown.
  int GetShowCount() const { return m_Shows; }

  // The user sets a property on a tab: runs a PropChangeCommand with that
  // change marked; false (a failure reported) when the tab shows no such
  // property, it is read-only or a button (nothing to type into: see
  // UserClickButton), or the command was refused.
  bool UserChangeProp(int tab, const AString& name, const AString& value);
  // The user presses a button property on a tab: its client lets the user
  // choose (OnButtonPressed) and the choice runs as a PropChangeCommand with
  // that property marked. True when the change ran. A cancelled choice
  // answers false and changes and records nothing; so does a refused command
  // (the client gets its previous data back). A missing, read-only, disabled
  // or client-less button, or no executor, is a failure reported.
  bool UserClickButton(int tab, const AString& name);

private:
  std::map<int, std::vector<IPropServer*>> m_Tabs;
  std::map<int, AString> m_TabNames;
  std::map<int, std::unique_ptr<NewStandardPropTab>> m_StandardTabs;
  IPropOwner* m_Owner = nullptr;
  IDesignEditorInstance* m_Context = nullptr;
  QuorraCommandExecutor* m_Executor = nullptr;
  IProject* m_Project = nullptr;
  ShowHandler m_ShowHandler;
  int m_Shows = 0;
};
