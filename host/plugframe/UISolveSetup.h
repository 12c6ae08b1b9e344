// CUISolveSetup: the property server and user-interface adapter of one solve
// setup, and CSolveSetupItem: the setup's item in the project tree.
//
// Products derive their setup adapters from CUISolveSetup (through the
// library's UIEMSolveSetup) and give them their property tab. The adapter
// lists no properties of its own here; derived adapters add theirs on their
// tab and apply changes inside the editor's property command.
//
//   class CMyUISetup : public UIEMSolveSetup {
//     int GetPropTabID(int) const override { return 7; }
//   };
//   CMyUISetup ui(setup);
//   ui.AddToPropEditor(editor);                          // on tab 7
//   auto cmd = ui.CreateEditCommand(instance, module, L"Setup1", copy.release());
#pragma once

#include <memory>

#include "host/plinth/AString.h"
#include "host/viewassets/ItemBase.h"
#include "host/viewassets/PropServer.h"

class CSolveSetup;
class CSolveSetupModule;
class IDesignInstance;
class QuorraCommand;

class CUISolveSetup : public IPropServer {
public:
  explicit CUISolveSetup(CSolveSetup* setup) : m_Setup(setup) {}
  CUISolveSetup(const CUISolveSetup&) = default;
  CUISolveSetup& operator=(const CUISolveSetup&) = default;
  ~CUISolveSetup() override = default;

  CSolveSetup* GetSolveSetup() const { return m_Setup; }

  // The adapter's property tab (index 0: its own tab number).
  virtual int GetPropTabID(int index) const = 0;
  // The title of that tab; empty when the adapter shows none.
  virtual AString GetPropTabName() const { return AString(); }

  // Adds the adapter on GetPropTabID(0).
  bool AddToPropEditor(IPropEditor& editor) override;
  // The host's part lists nothing: true on the adapter's own tab.
  bool GetAllProps(PropList& list, IDesignEditorInstance* instance, int tab) override { return tab == GetPropTabID(0); }
  bool ChangeAllProps(const std::vector<PropChange>& changes, QuorraCommand* command, int tab) override { return false; }
  bool DoesPropExist(const AString& name) const override { return false; }
  bool MatchProp(const Property& prop, int tab, PropFlagSet& flags) override { return false; }
  // "AnalysisSetup:<setup name>".
  AString GetUniqueNameForServer() const override;

  // The command that gives the setup named `name` the settings of `copy`
  // (taken by the command): the generic edit command.
  virtual std::unique_ptr<QuorraCommand> CreateEditCommand(IDesignInstance* instance, CSolveSetupModule* module,
                                                           const AString& name, CSolveSetup* copy);
  // Registers the setup for undo in `command` and adds the setup change
  // record (type, sub-type, the setup edited) under the setup key.
  void DoPropChange(QuorraCommand* command, int infoType, int infoSubType, bool, bool);

private:
  CSolveSetup* m_Setup;
};

// A setup's item in the project tree: its text is the setup's name.
class CSolveSetupItem : public CItemBase {
public:
  CSolveSetupItem(CUISolveSetup* uiSetup, CSolveSetupModule* module, IDesignInstance* instance)
      : CItemBase(instance, 1), m_UISetup(uiSetup), m_Module(module) {}
  AString GetItemText() const override;
  CUISolveSetup* GetUISetup() const { return m_UISetup; }
  CSolveSetupModule* GetModule() const { return m_Module; }

private:
  CUISolveSetup* m_UISetup;
  CSolveSetupModule* m_Module;
};
