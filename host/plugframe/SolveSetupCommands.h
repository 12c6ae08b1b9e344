// The generic solve-setup commands of the setup module: insert, paste, edit,
// delete, revert to initial and copy a setup, on the base CSolveSetupCommand.
//
// A CSolveSetupCommand is built on a design instance (its project and design
// editor instance) and a setup module, and is named after the module. Its
// script command is the base command name followed by a name suffix ("%s%s":
// "Insert" + "Setup" = "InsertSetup"); its undo text is the undo prefix,
// followed by a space and the undo suffix when there is one ("Revert" + " " +
// "to Initial"). A derived command sets the three texts in its overrides of
// SetUndoStringPrefix, SetUndoStringSuffix and SetCmdNameSuffix and calls
// SetupUndoAndCmdStrings() at the end of its own constructor.
//
//   auto cmd = std::make_unique<CEditSolveSetupCommand>(instance, module, L"Setup1", edited.release());
//   design->ExecCommand(std::move(cmd));      // undoable; script EditSetup("Setup1", [...])
//
// Every changing command leaves a CSolveSetupCmdInfo under the module's
// information key (GetDependencyObject()->GetInfoKey()) naming the setups:
//   insert, paste   type 1, sub-type 16, the setup new
//   edit            the setup's SetupHasChanged against the edited copy decides
//                   the type (1 when solutions are affected); else type 2;
//                   sub-type 4, the setup edited
//   delete          type 1, sub-type 8, the setups deleted
//   revert          type 1, sub-type 2, reset flag, the setups edited
// Setups come and go through list deltas, so undo brings back the same
// objects. Commands that own a setup they have not handed to the manager free
// it when they are destroyed.
#pragma once

#include <memory>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/servicekit/SolveSetup.h"
#include "host/viewkit/QuorraCommand.h"

class CSolveSetupModule;
class DataLinkCmdHelper;
class IDesignInstance;

// The names of the clipboard block of setups and sweeps.
class CSolveSetupClipboard {
public:
  // `forSetup`: the block carries a whole setup (true) or a part of one.
  explicit CSolveSetupClipboard(bool forSetup) : m_ForSetup(forSetup) {}
  AString GetTopLevelBlockName() const { return L"SolveSetupClipboard"; }
  AString GetSolveSetupTypeName() const { return L"SolveSetupType"; }
  AString GetSolveSetupName() const { return L"SolveSetupName"; }
  bool IsForSetup() const { return m_ForSetup; }

private:
  bool m_ForSetup;
};

class CSolveSetupCommand : public QuorraCommand {
public:
  CSolveSetupCommand(IDesignInstance* instance, CSolveSetupModule* module, const AString& cmdName);
  CSolveSetupCommand(const CSolveSetupCommand& other) = default;
  CSolveSetupCommand& operator=(const CSolveSetupCommand& other) = default;
  ~CSolveSetupCommand() override = default;

  CSolveSetupModule* GetModule() const { return m_Module; }
  IDesignInstance* GetDesignInstance() const { return m_Instance; }
  // The setup manager of the module, or null.
  CSolveSetupMgr* GetSetupMgr() const;

  // Prefix, then " " and the suffix when the suffix is not empty.
  AString GetUndoString() const override;
  // The command name and the name suffix, "%s%s".
  AString GetScriptCommand() const override;

  const AString& GetCmdName() const { return m_CmdName; }
  const AString& GetUndoPrefix() const { return m_UndoPrefix; }
  const AString& GetUndoSuffix() const { return m_UndoSuffix; }
  const AString& GetCmdNameSuffix() const { return m_NameSuffix; }

  // Calls the three setters below, in this order.
  void SetupUndoAndCmdStrings();
  // Base: the prefix is the command name, the suffixes are empty.
  virtual void SetUndoStringPrefix() { m_UndoPrefix = m_CmdName; }
  virtual void SetUndoStringSuffix() { m_UndoSuffix.clear(); }
  virtual void SetCmdNameSuffix() { m_NameSuffix.clear(); }

protected:
  void PutUndoPrefix(const AString& text) { m_UndoPrefix = text; }
  void PutUndoSuffix(const AString& text) { m_UndoSuffix = text; }
  void PutCmdNameSuffix(const AString& text) { m_NameSuffix = text; }
  // The module's information key (-1 without a module).
  int GetInfoKey() const;
  // Adds `info` under the information key; answers the record held there.
  CSolveSetupCmdInfo* AddSetupInfo(std::unique_ptr<CSolveSetupCmdInfo> info);
  // The module's block of a setup as a script argument.
  ScriptArgInfo MakeSetupArg(const CSolveSetup& setup) const;

private:
  IDesignInstance* m_Instance;
  CSolveSetupModule* m_Module;
  AString m_CmdName;
  AString m_UndoPrefix;
  AString m_UndoSuffix;
  AString m_NameSuffix;
};

// Adds a new setup (owned by the command until it is added). An empty name
// becomes a unique "Setup<n>"; a name in use is refused (515, nothing changed).
class CInsertSolveSetupCommand : public CSolveSetupCommand {
public:
  CInsertSolveSetupCommand(IDesignInstance* instance, CSolveSetupModule* module, CSolveSetup* newSetup);
  CInsertSolveSetupCommand(const CInsertSolveSetupCommand&) = delete;
  CInsertSolveSetupCommand& operator=(const CInsertSolveSetupCommand&) = delete;
  ~CInsertSolveSetupCommand() override = default;

  bool DoIt() override;
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  void SetUndoStringSuffix() override { PutUndoSuffix(L"Setup"); }
  void SetCmdNameSuffix() override { PutCmdNameSuffix(L"Setup"); }

  // The setup to insert, also after it was inserted.
  CSolveSetup* GetSolveSetup() const { return m_Setup; }

private:
  CSolveSetup* m_Setup;
  std::unique_ptr<CSolveSetup> m_Owned;
};

// Adds the setup on the clipboard (read when the command is built) under a
// unique name with a new ID.
class CPasteSolveSetupCommand : public CSolveSetupCommand {
public:
  CPasteSolveSetupCommand(IDesignInstance* instance, CSolveSetupModule* module);
  CPasteSolveSetupCommand(const CPasteSolveSetupCommand&) = delete;
  CPasteSolveSetupCommand& operator=(const CPasteSolveSetupCommand&) = delete;
  ~CPasteSolveSetupCommand() override = default;

  bool DoIt() override;
  void SetUndoStringSuffix() override { PutUndoSuffix(L"Setup"); }
  void SetCmdNameSuffix() override { PutCmdNameSuffix(L"Setup"); }

  // The setup read from the clipboard; null when the clipboard holds none.
  CSolveSetup* GetSolveSetupToPaste() const { return m_Setup; }
  // Why nothing can be pasted (empty when a setup was read).
  const AString& GetReadError() const { return m_ReadError; }
  // The helper that sets up the link partner of the pasted setup; none here.
  virtual DataLinkCmdHelper* GetDataLinkCmdHelper() { return nullptr; }

private:
  CSolveSetup* m_Setup = nullptr;
  std::unique_ptr<CSolveSetup> m_Owned;
  AString m_ReadError;
};

// Gives the named setup the settings of an edited copy (owned by the command).
class CEditSolveSetupCommand : public CSolveSetupCommand {
public:
  CEditSolveSetupCommand(IDesignInstance* instance, CSolveSetupModule* module, const AString& setupName,
                         CSolveSetup* editedCopy);
  CEditSolveSetupCommand(const CEditSolveSetupCommand&) = delete;
  CEditSolveSetupCommand& operator=(const CEditSolveSetupCommand&) = delete;
  ~CEditSolveSetupCommand() override = default;

  // Refused (515, nothing changed) without the setup or the copy, for an empty
  // new name, or a new name another setup has.
  bool DoIt() override;
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  void SetUndoStringSuffix() override { PutUndoSuffix(L"Setup"); }
  void SetCmdNameSuffix() override { PutCmdNameSuffix(L"Setup"); }

  const AString& GetSetupName() const { return m_SetupName; }
  CSolveSetup* GetEditedSetup() const { return m_Edited.get(); }

private:
  AString m_SetupName;
  std::unique_ptr<CSolveSetup> m_Edited;
};

// Deletes setups by name. A name that names no setup refuses the command
// (515, nothing deleted).
class CDeleteSolveSetupCommand : public CSolveSetupCommand {
public:
  CDeleteSolveSetupCommand(IDesignInstance* instance, CSolveSetupModule* module, const std::vector<AString>& names);
  CDeleteSolveSetupCommand(const CDeleteSolveSetupCommand&) = default;
  CDeleteSolveSetupCommand& operator=(const CDeleteSolveSetupCommand&) = default;
  ~CDeleteSolveSetupCommand() override = default;

  bool DoIt() override;
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  void SetUndoStringSuffix() override { PutUndoSuffix(L"Setup"); }
  void SetCmdNameSuffix() override { PutCmdNameSuffix(L"Setups"); }

  const std::vector<AString>& GetSetupNames() const { return m_Names; }

private:
  std::vector<AString> m_Names;
};

// Marks the solutions of one setup (or of all setups, for the empty name) as
// to be reverted to the initial state: "RevertSetupToInitial" /
// "RevertAllToInitial". Changes no setup data.
class CRevertToInitialCommand : public CSolveSetupCommand {
public:
  CRevertToInitialCommand(IDesignInstance* instance, CSolveSetupModule* module, const AString& setupName);
  CRevertToInitialCommand(const CRevertToInitialCommand&) = default;
  CRevertToInitialCommand& operator=(const CRevertToInitialCommand&) = default;
  ~CRevertToInitialCommand() override = default;

  bool DoIt() override;
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  void SetUndoStringSuffix() override { PutUndoSuffix(L"to Initial"); }
  void SetCmdNameSuffix() override { PutCmdNameSuffix(m_SetupName.empty() ? L"AllToInitial" : L"SetupToInitial"); }

  const AString& GetSetupName() const { return m_SetupName; }

private:
  AString m_SetupName;
};

// Puts a setup on the clipboard (not undoable): a block named
// CSolveSetupClipboard::GetTopLevelBlockName() with the setup's type name, its
// name and the setup's block as the module stores it.
class CCopySolveSetupCommand : public CSolveSetupCommand {
public:
  // `cut` is kept for the host's signature: the setup is never removed here.
  CCopySolveSetupCommand(IDesignInstance* instance, CSolveSetupModule* module, const AString& setupName, bool cut);
  CCopySolveSetupCommand(const CCopySolveSetupCommand&) = default;
  CCopySolveSetupCommand& operator=(const CCopySolveSetupCommand&) = default;
  ~CCopySolveSetupCommand() override = default;

  bool DoIt() override;
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  void SetUndoStringSuffix() override { PutUndoSuffix(L"Setup"); }
  void SetCmdNameSuffix() override { PutCmdNameSuffix(L"Setup"); }

  const AString& GetSetupName() const { return m_SetupName; }

private:
  AString m_SetupName;
  bool m_Cut;
};
