// CUndoManager: hands the geometry kernel's undo records to the command that
// is running, so that one undo of the command takes back its kernel changes.
//
//   CUndoManager adapter;
//   IUndoManager* previous = geomMgr->SetUndoManager(&adapter);
//   adapter.SetCommand(cmd.get());
//   executor.Execute(std::move(cmd));     // kernel changes arrive while it runs
//   geomMgr->SetUndoManager(previous);
//
// The adapter does not own the command. Every request that arrives while no
// command is set is reported ("m_pCommand") and dropped: a step or a record
// handed over then is freed, an object is not saved.
#pragma once

#include "host/kernel/UndoManager.h"

class QuorraCommand;

class CUndoManager : public IUndoManager {
public:
  CUndoManager() = default;
  CUndoManager(const CUndoManager&) = delete;
  CUndoManager& operator=(const CUndoManager&) = delete;

  // Passes the object to the command's AddObjectToUndo; true whatever the
  // command answered (false only without a command).
  bool AddObjectToUndo(Undoable* object) override;
  // Hands the step to the command (which frees it when it refuses it).
  void AddDeltaState(QuorraDeltaState* delta) override;
  // Merges the record into the command's record of the same type, or hands
  // it to the command when it has none.
  void AddInfo(int infoType, QuorraCommandInfo* info) override;
  // The command's record of that type, or null.
  QuorraCommandInfo* GetInfo(int infoType) override;
  virtual ~CUndoManager() = default;

  void SetCommand(QuorraCommand* command) { m_pCommand = command; }
  QuorraCommand* GetCommand() const { return m_pCommand; }

private:
  QuorraCommand* m_pCommand = nullptr;
};
