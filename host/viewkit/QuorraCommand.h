// QuorraCommand: every edit of a project runs as a command.
//
// A command is made with the project, the design-editor instance it works in
// and optionally an editor or the name of the module it belongs to. It is
// handed to the project's executor (QuorraCommandExecutor::Execute), which
// owns it from then on and runs, in this order:
//   PreDoIt -> GetScriptCommand / GetScriptArguments -> DoIt -> PostDoIt
//   -> every module's DoUpdate -> every module's DoSynchronize
// and then records the script line and keeps the command for undo.
//
// While it runs, a command saves what it changes:
//   AddObjectToUndo(obj)  before the first change of obj (one snapshot per
//                         object per command; later calls are no-ops);
//   AddDeltaState(delta)  for edits a snapshot cannot express (owned by the
//                         command, run backwards on undo);
//   AddInfo(n, info)      change records for the modules (owned by the command).
// Undo runs the saved steps from the last to the first: deltas UndoIt, objects
// back to their snapshot. Redo runs them forwards: deltas RedoIt, objects to
// the state they had when undo began. Derived commands override DoIt and the
// script and undo texts, never UndoIt or RedoIt's restore work.
//
//   class CRenameCmd : public QuorraCommand {
//   public:
//     CRenameCmd(IProject* p, CPort* port, AString name)
//         : QuorraCommand(p, nullptr, AString(L"Ports")), m_Port(port), m_Name(std::move(name)) {}
//     bool DoIt() override { AddObjectToUndo(m_Port); m_Port->m_Name = m_Name; return true; }
//     AString GetUndoString() const override { return L"Rename Port"; }
//     AString GetScriptCommand() const override { return L"RenamePort"; }
//     void GetScriptArguments(std::vector<ScriptArgInfo>& a) const override { a.emplace_back(m_Name, L""); }
//   };
//
// A DoIt that fails answers false after SetErrorInfo(code, text); the executor
// then takes back everything the command saved, so the project is exactly as
// before. Copying a command copies its context, flags and error (derived
// classes copy their own members); the copy has no undo data and has not run.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/FlatHashMap.h"
#include "host/plinth/UndoableObject.h"
#include "host/viewkit/QuorraCommandError.h"
#include "host/viewkit/QuorraCommandInfo.h"
#include "host/viewkit/QuorraDeltaState.h"
#include "host/viewkit/ScriptArgInfo.h"

class IProject;
class IDesignEditorInstance;
class IDesignInstance;
class IEditor;
class QuorraCommandExecutor;

// The command interface the desktop sees.
class IQuorraCommand {
public:
  virtual ~IQuorraCommand() = default;
  virtual AString GetUndoString() const = 0;
  virtual AString GetScriptCommand() const = 0;
  virtual void GetScriptArguments(std::vector<ScriptArgInfo>& args) const = 0;

protected:
  IQuorraCommand() = default;
  IQuorraCommand(const IQuorraCommand&) = default;
  IQuorraCommand& operator=(const IQuorraCommand&) = default;
};

class QuorraCommand : public IQuorraCommand {
public:
  // Where the command is in its life.
  enum class Phase { k_New, k_Do, k_Undo, k_Redo };

  QuorraCommand(IProject* project, IDesignEditorInstance* editorInstance, IEditor* editor = nullptr);
  QuorraCommand(IProject* project, IDesignEditorInstance* editorInstance, const AString& moduleName);
  QuorraCommand(const QuorraCommand& other);
  QuorraCommand& operator=(const QuorraCommand& other);
  ~QuorraCommand() override;

  // Tells every module of the project's executor about this command
  // (DoUpdate), as the executor does after DoIt; false when one fails.
  bool Update();

  // A token that expires when this command is destroyed: whoever keeps a
  // pointer to a command it does not own checks it before use.
  std::weak_ptr<const void> GetLifeToken() const { return m_Life; }

  // The phase of the last action: IsDo while and after it is done, IsUndo
  // after undo, IsRedo after redo. Modules read it in DoSynchronize.
  virtual bool IsDo() const { return m_Phase == Phase::k_Do; }
  virtual bool IsUndo() const { return m_Phase == Phase::k_Undo; }
  virtual bool IsRedo() const { return m_Phase == Phase::k_Redo; }

  // Saves obj before its first change. True when this call took the
  // snapshot; false when obj is null, was already saved by this command,
  // cannot make a snapshot, or the command is not running (undo, redo, a
  // non-undoable command).
  virtual bool AddObjectToUndo(Undoable* obj);
  // Takes a delta. Refused (and freed) when the command is not running or
  // not undoable; answers whether it was kept.
  virtual bool AddDeltaState(std::unique_ptr<QuorraDeltaState> delta);
  // Attaches a change record under a number. When the number already has a
  // record, the new one is merged into it (MergeInfo) and freed. Answers the
  // record now held under the number (null for a null info).
  virtual QuorraCommandInfo* AddInfo(int number, std::unique_ptr<QuorraCommandInfo> info);
  // Puts `info` under a number in place of the record held there, which is
  // first merged into it (so no bit or ID is lost) and then freed. For a
  // record of a derived class that must be found under a number where a
  // plain one may already stand. Answers the record now held (null for null).
  virtual QuorraCommandInfo* ReplaceInfo(int number, std::unique_ptr<QuorraCommandInfo> info);
  // The record under a number, or null.
  virtual QuorraCommandInfo* GetInfo(int number);
  const QuorraCommandInfo* GetInfo(int number) const;

  // Steps run by the executor. PreDoIt/PostDoIt answering false refuse the
  // command (the project is restored as after a failing DoIt).
  virtual bool PreDoIt() { return true; }
  virtual bool DoIt() = 0;
  virtual bool PostDoIt() { return true; }
  // Undo and redo of the saved steps; false when a step failed (the others
  // still run).
  virtual bool UndoIt();
  virtual bool RedoIt();

  // The text of the undo menu; the script command by default.
  AString GetUndoString() const override;
  // The script command recorded for this command; empty records nothing.
  AString GetScriptCommand() const override { return AString(); }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override {}

  // Adds a delta unless one already held IsEquivalent to it (then frees it).
  virtual bool AddDeltaStateIfUnique(std::unique_ptr<QuorraDeltaState> delta);
  // Change records kept per design instance.
  virtual QuorraCommandInfo* AddInfoForDesignInstance(const IDesignInstance* instance, int number,
                                                      std::unique_ptr<QuorraCommandInfo> info);
  virtual QuorraCommandInfo* GetInfoForDesignInstance(const IDesignInstance* instance, int number);

  // Error of a failing command. Code 0 with an empty text until set.
  void SetErrorInfo(QuorraCommandError code, const AString& text);
  QuorraCommandError GetErrorCode() const { return m_ErrorCode; }
  const AString& GetErrorText() const { return m_ErrorText; }

  // Undoable commands stay in the history; others are run and kept only as
  // the executor's last command. Set in the constructor.
  bool IsUndoable() const { return m_IsUndoable; }
  void SetUndoable(bool undoable) { m_IsUndoable = undoable; }
  // Whether a successful run marks the project modified (true by default).
  bool ModifiesProject() const { return m_ModifiesProject; }
  void SetModifiesProject(bool modifies) { m_ModifiesProject = modifies; }

  IProject* GetProject() const { return m_Project; }
  IDesignEditorInstance* GetDesignEditorInstance() const { return m_EditorInstance; }
  IEditor* GetEditor() const { return m_Editor; }
  const AString& GetModuleName() const { return m_ModuleName; }

  // The script line as the executor read it before DoIt.
  const AString& GetRecordedScriptCommand() const { return m_RecordedCommand; }
  const std::vector<ScriptArgInfo>& GetRecordedScriptArguments() const { return m_RecordedArgs; }

  // What the command saved (tests and diagnostics).
  size_t GetNumSnapshots() const;
  size_t GetNumDeltaStates() const;
  bool HasSnapshotOf(const Undoable* obj) const;

protected:
  Phase GetPhase() const { return m_Phase; }

private:
  friend class QuorraCommandExecutor;

  // One saved step, in the order the command saved it.
  struct UndoStep {
    Undoable* object = nullptr;                    // snapshot step
    std::unique_ptr<UndoableSnapshot> before;      // state before the first change
    std::unique_ptr<UndoableSnapshot> after;       // state when undo began
    std::unique_ptr<QuorraDeltaState> delta;       // delta step
  };

  // Executor hooks.
  void BeginDo();
  void EndDo() { m_Recording = false; }
  // Takes back every saved step (a failing run).
  bool RollBack();
  void SetRecordedScript(AString command, std::vector<ScriptArgInfo> args);

  IProject* m_Project = nullptr;
  IDesignEditorInstance* m_EditorInstance = nullptr;
  IEditor* m_Editor = nullptr;
  AString m_ModuleName;
  QuorraCommandError m_ErrorCode = kCmdSuccess;
  AString m_ErrorText;
  bool m_IsUndoable = true;
  bool m_ModifiesProject = true;

  Phase m_Phase = Phase::k_New;
  bool m_Recording = false;
  std::vector<UndoStep> m_Steps;
  // The objects of the snapshot steps, so that saving thousands of objects
  // in one command stays linear.
  FlatHashSet<const Undoable*> m_SavedObjects;
  std::map<int, std::unique_ptr<QuorraCommandInfo>> m_Infos;
  std::map<std::pair<const IDesignInstance*, int>, std::unique_ptr<QuorraCommandInfo>> m_InstanceInfos;
  AString m_RecordedCommand;
  std::vector<ScriptArgInfo> m_RecordedArgs;
  // Each command object has its own token (copies too).
  std::shared_ptr<const void> m_Life = std::make_shared<int>(0);
};

// A command without undo: it runs, is recorded and is kept as the executor's
// last command, but never enters the undo history and saves nothing.
class NonUndoableCommand : public QuorraCommand {
public:
  NonUndoableCommand(IProject* project, IDesignEditorInstance* editorInstance, IEditor* editor = nullptr);
  NonUndoableCommand(IProject* project, IDesignEditorInstance* editorInstance, const AString& moduleName);
};
