// The six commands that change or move the sweeps of a solve setup: insert,
// edit, rename, delete, copy to the clipboard and paste from it. The product
// module derives the insert, delete and paste commands and supplies the
// operations that put a sweep into a setup or take it out (using the list
// edits of SweepListDelta.h, so undo brings back the same objects).
//
//   auto edited = std::make_unique<CMySweep>(*sweep);   // a working copy
//   edited->SetLinearCount(start, stop, 21);
//   design->ExecCommand(std::make_unique<CEditSolutionSweepCommand>(
//       instance, module, sweep, edited.release()));     // EditSweep("Setup1", "Sweep1", [...])
//
// Script lines (positional arguments) and undo texts:
//   insert  InsertSweep(setup, <sweep>)          "Insert Sweep"
//   edit    EditSweep(setup, sweep, <new sweep>) "Edit Sweep"
//   rename  RenameSweep(setup, old, new)         "Rename Sweep"
//   delete  DeleteSweep(setup, sweep)            "Delete Sweep"
//   copy    CopySweep(setup, sweep)              "Copy Sweep" (not undoable)
//   paste   PasteSweep(setup)                    "Paste Sweep"
//
// Change records, under the setup module's information key: a
// CSolveSetupCmdInfo naming the setup as edited, with a second record naming
// the sweep (SetCommandInfoForSweeps):
//   insert  setup (1, 4)   sweep (2, 16) new
//   delete  setup (1, 4)   sweep (1, 8)  deleted
//   edit    setup (r, 4)   sweep (r, 4)  edited; r = 1 when the edited sweep
//                          RequiresResolve against the new one, else 2
//   paste   setup (1, 4)   sweep (1, 16) new
//   rename  setup (1, 2)   none
//   copy    none
//
// Ownership: the edit command owns its new sweep; the insert and paste
// commands own their sweep until it has been handed to the setup, so a command
// destroyed before that frees it. Commands cannot be copied: each owns what it
// would free.
//
// Failures: DoIt answers false, changing nothing, when a needed object is
// missing (no sweep, no module, a setup name that names no setup, a paste
// target without sweeps, an empty or damaged clipboard). Renaming to a name
// another sweep of the setup has is refused with 515 and a text.
#pragma once

#include <memory>
#include <vector>

#include "host/plinth/AString.h"
#include "host/viewkit/QuorraCommand.h"

class CSolutionSweep;
class CSolveSetup;
class CSolveSetupCmdInfo;
class CSolveSetupModule;
class DataLinkCmdHelper;
class EMSolveSetupSweepsAccess;
class IDesignInstance;

namespace io {
class CBlock;
}

// What the six commands share: the design instance, the setup module, and
// the change records.
class CSolutionSweepCommandBase : public QuorraCommand {
public:
  CSolutionSweepCommandBase(const CSolutionSweepCommandBase&) = delete;
  CSolutionSweepCommandBase& operator=(const CSolutionSweepCommandBase&) = delete;

  CSolveSetupModule* GetModule() const { return m_Module; }
  IDesignInstance* GetDesignInstance() const { return m_Instance; }

protected:
  CSolutionSweepCommandBase(IDesignInstance* instance, CSolveSetupModule* module);
  // The setup of that name in the module's manager, or null.
  CSolveSetup* FindSetup(const AString& name) const;
  // Adds the setup record (and the sweep record, when given) under the
  // module's information key.
  void AddChangeRecords(const CSolveSetup* setup, int setupType, int setupSubType, const CSolutionSweep* sweep,
                        int sweepType, int sweepSubType, bool sweepNew, bool sweepDeleted);
  // Loads a text of the library's string table.
  static AString LoadUndoText(unsigned id);

private:
  IDesignInstance* m_Instance;
  CSolveSetupModule* m_Module;
};

class CInsertSolutionSweepCommand : public CSolutionSweepCommandBase {
public:
  // `sweep` is owned by the command until InsertSweepIntoSetup has run.
  CInsertSolutionSweepCommand(IDesignInstance* instance, CSolveSetupModule* module, const AString& setupName,
                              CSolutionSweep* sweep);
  ~CInsertSolutionSweepCommand() override;

  bool DoIt() override;
  AString GetUndoString() const override { return m_UndoText; }
  AString GetScriptCommand() const override { return m_ScriptCommand; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;

  // Puts GetSweep() into the setup named GetSetupName() (the setup takes the
  // sweep); false when it cannot (the command keeps and later frees it).
  virtual bool InsertSweepIntoSetup() = 0;

  const AString& GetSetupName() const { return m_SetupName; }
  CSolutionSweep* GetSweep() const { return m_Sweep; }
  void SetUndoString(const AString& text) { m_UndoText = text; }
  void SetScriptCommand(const AString& command) { m_ScriptCommand = command; }

private:
  AString m_SetupName;
  CSolutionSweep* m_Sweep;
  bool m_Handed = false;
  AString m_UndoText;
  AString m_ScriptCommand;
};

class CEditSolutionSweepCommand : public CSolutionSweepCommandBase {
public:
  // `sweep`: the sweep being edited (not owned); `newSweep`: the edited values
  // (owned by the command).
  CEditSolutionSweepCommand(IDesignInstance* instance, CSolveSetupModule* module, CSolutionSweep* sweep,
                            CSolutionSweep* newSweep);
  ~CEditSolutionSweepCommand() override;

  bool DoIt() override;
  AString GetUndoString() const override { return m_UndoText; }
  AString GetScriptCommand() const override { return m_ScriptCommand; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;

  CSolutionSweep* GetSweep() const { return m_Sweep; }
  CSolutionSweep* GetNewSweep() const { return m_NewSweep.get(); }
  void SetUndoString(const AString& text) { m_UndoText = text; }
  void SetScriptCommand(const AString& command) { m_ScriptCommand = command; }

private:
  CSolutionSweep* m_Sweep;
  std::unique_ptr<CSolutionSweep> m_NewSweep;
  AString m_UndoText;
  AString m_ScriptCommand;
};

class CRenameSolutionSweepCommand : public CSolutionSweepCommandBase {
public:
  CRenameSolutionSweepCommand(IDesignInstance* instance, CSolveSetupModule* module, CSolutionSweep* sweep,
                              AString newName);
  ~CRenameSolutionSweepCommand() override;

  // Refuses (515) an empty name and a name another sweep of the setup has.
  bool DoIt() override;
  AString GetUndoString() const override { return m_UndoText; }
  AString GetScriptCommand() const override { return L"RenameSweep"; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;

  CSolutionSweep* GetSweep() const { return m_Sweep; }
  const AString& GetNewName() const { return m_NewName; }
  const AString& GetOldName() const { return m_OldName; }

private:
  CSolutionSweep* m_Sweep;
  AString m_NewName;
  AString m_OldName;
  AString m_UndoText;
};

class CDeleteSolutionSweepCommand : public CSolutionSweepCommandBase {
public:
  CDeleteSolutionSweepCommand(IDesignInstance* instance, CSolveSetupModule* module, CSolutionSweep* sweep);
  ~CDeleteSolutionSweepCommand() override;

  bool DoIt() override;
  AString GetUndoString() const override { return m_UndoText; }
  AString GetScriptCommand() const override { return L"DeleteSweep"; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;

  // Takes GetSweep() out of its setup; false when it cannot.
  virtual bool RemoveSweepFromSetup() = 0;

  CSolutionSweep* GetSweep() const { return m_Sweep; }

private:
  CSolutionSweep* m_Sweep;
  AString m_UndoText;
};

class CCopySolutionSweepCommand : public CSolutionSweepCommandBase {
public:
  CCopySolutionSweepCommand(IDesignInstance* instance, CSolveSetupModule* module, CSolutionSweep* sweep);
  ~CCopySolutionSweepCommand() override;

  bool DoIt() override;
  AString GetUndoString() const override { return m_UndoText; }
  AString GetScriptCommand() const override;
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;

  // Adds what the sweep depends on to its clipboard block; nothing here.
  virtual void CopyDependentObjs(const CSolutionSweep* sweep, io::CBlock& block) {}

  const AString& CmdNameSuffix() const { return m_NameSuffix; }
  // The name of the sweep's setup (empty without a sweep or a setup).
  AString GetSetupName() const;
  // Empty without a sweep.
  AString GetSweepName() const;

private:
  CSolutionSweep* m_Sweep;
  AString m_CmdName;
  AString m_NameSuffix;
  AString m_UndoText;
};

class CPasteSolutionSweepCommand : public CSolutionSweepCommandBase {
public:
  CPasteSolutionSweepCommand(IDesignInstance* instance, CSolveSetupModule* module, const AString& setupName);
  ~CPasteSolutionSweepCommand() override;

  bool DoIt() override;
  AString GetUndoString() const override { return m_UndoText; }
  AString GetScriptCommand() const override;
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;

  virtual DataLinkCmdHelper* GetDataLinkCmdHelper() { return nullptr; }
  // Reads what CopyDependentObjs wrote; nothing here.
  virtual void GetDependentObjs(io::CBlock& block) {}
  // A new empty sweep of the product's kind (owned by the caller); a
  // frequency sweep when `frequencyType`; null when the product has none.
  virtual CSolutionSweep* CreateSweep(bool frequencyType) = 0;
  // Puts `sweep` into `setup`, which takes it.
  virtual bool AddSweepToSetup(EMSolveSetupSweepsAccess* setup, CSolutionSweep* sweep) = 0;
  // `to` takes the values of `from` (its CopyFrom).
  virtual void CopyFrom(const CSolutionSweep* from, CSolutionSweep* to);
  virtual const AString& CmdNameSuffix() const { return m_NameSuffix; }

  const AString& GetSetupName() const { return m_SetupName; }
  CSolutionSweep* GetSweepToPaste() const { return m_Sweep.get() ? m_Sweep.get() : m_Pasted; }
  // The pasted sweep's name, or empty.
  AString GetNewSweepName() const;
  // Reads the clipboard's sweep; it becomes the sweep to paste (the one read
  // before is freed). Null when the clipboard holds no readable sweep.
  CSolutionSweep* GetSweepFromClipboard();

private:
  std::unique_ptr<CSolutionSweep> m_Sweep;
  CSolutionSweep* m_Pasted = nullptr;  // the sweep once the setup has it
  AString m_CmdName;
  AString m_NameSuffix;
  AString m_UndoText;
  AString m_SetupName;
  bool m_Handed = false;
};
