// Setup commands that keep a design's linked-data manager informed: insert,
// paste, edit and delete of setups that can carry data links (a setup that is
// also a LinkableDesignData, such as one with a mesh link), and clearing the
// linked data of setups.
//
// Each wraps the host's generic setup command and adds the bookkeeping to one
// DataLinkCmdInfo under 45500, which the solution module hands with the
// command to the design's ILinkedDataManager once the command has run:
//   insert, paste   every link of the setup gets a new link ID, recorded as
//                   new with the pair (link ID, setup ID)
//   edit            the links of the setup against the edited copy (deleted,
//                   edited, new; see LinkableDesignData::RecordLinkChanges);
//                   when anything was recorded, the setup change record gets
//                   its linked-data flag
//   delete          every link of each setup: the element -2 deleted and the
//                   pair (-2, setup ID), per setup in the order named
//   clear           the link IDs of the setups (ascending, each once) edited
//
//   std::vector<AString> names{L"Setup1", L"Setup2"};
//   design->ExecCommand(std::make_unique<ClearSolveSetupLinkedDataCommand>(instance, module, names));
//
// The commands answer what their host base answers and never fail on the
// bookkeeping: a setup that is no LinkableDesignData is reported (condition
// "0") and skipped; without a linked-data manager the insert, paste, edit and
// clear bookkeeping is skipped.
#pragma once

#include <vector>

#include "host/plinth/AString.h"
#include "host/plugframe/SolveSetupCommands.h"
#include "host/viewkit/QuorraCommand.h"

class DataLinkCmdInfo;
class ILinkedDataManager;

// The linked-data manager of the design of `instance`, or null.
ILinkedDataManager* GetLinkedDataMgrOf(const IDesignInstance* instance);

class CInsertLinkableSolveSetupCmd : public CInsertSolveSetupCommand {
public:
  CInsertLinkableSolveSetupCmd(IDesignInstance* instance, CSolveSetupModule* module, CSolveSetup* newSetup);
  ~CInsertLinkableSolveSetupCmd() override = default;
  bool DoIt() override;

protected:
  DataLinkCmdInfo* GetOrCreateDataLinkCmdInfo();
};

class PasteLinkableSolveSetupCmd : public CPasteSolveSetupCommand {
public:
  PasteLinkableSolveSetupCmd(IDesignInstance* instance, CSolveSetupModule* module);
  ~PasteLinkableSolveSetupCmd() override = default;
  bool DoIt() override;
  // The module's helper for the pasted setup, when the module is a
  // LinkableModule and the setup a LinkableDesignData; else null.
  DataLinkCmdHelper* GetDataLinkCmdHelper() override;

protected:
  DataLinkCmdInfo* GetOrCreateDataLinkCmdInfo();
};

class CEditLinkableSolveSetupCmd : public CEditSolveSetupCommand {
public:
  CEditLinkableSolveSetupCmd(IDesignInstance* instance, CSolveSetupModule* module, const AString& setupName,
                             CSolveSetup* editedCopy);
  ~CEditLinkableSolveSetupCmd() override = default;
  bool DoIt() override;

protected:
  DataLinkCmdInfo* GetOrCreateDataLinkCmdInfo();
};

class CDeleteLinkableSolveSetupCmd : public CDeleteSolveSetupCommand {
public:
  CDeleteLinkableSolveSetupCmd(IDesignInstance* instance, CSolveSetupModule* module,
                               const std::vector<AString>& names);
  ~CDeleteLinkableSolveSetupCmd() override = default;
  bool DoIt() override;

private:
  DataLinkCmdInfo* GetOrCreateDataLinkCmdInfo();
};

// Script "ClearLinkedData" with the list of setup names; undo "Clear Linked
// Data". Changes no data itself: the linked-data manager clears when it
// receives the command.
class ClearSolveSetupLinkedDataCommand : public QuorraCommand {
public:
  ClearSolveSetupLinkedDataCommand(const IDesignInstance* instance, CSolveSetupModule* module,
                                   const std::vector<AString>& names);
  ClearSolveSetupLinkedDataCommand(const ClearSolveSetupLinkedDataCommand&) = default;
  ClearSolveSetupLinkedDataCommand& operator=(const ClearSolveSetupLinkedDataCommand&) = default;
  ~ClearSolveSetupLinkedDataCommand() override = default;

  bool DoIt() override;
  AString GetUndoString() const override { return m_UndoText; }
  AString GetScriptCommand() const override { return L"ClearLinkedData"; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;

  const std::vector<AString>& GetSetupNames() const { return m_Names; }
  CSolveSetupModule* GetModule() const { return m_Module; }

private:
  DataLinkCmdInfo* GetOrCreateDataLinkCmdInfo();

  const IDesignInstance* m_Instance;
  std::vector<AString> m_Names;
  CSolveSetupModule* m_Module;
  AString m_UndoText;
};
