/*
 * Passes undo requests on to the command currently set. Steps and records arrive as raw pointers
 * and are wrapped before the command is checked, so an early return frees them.
 */
#include "geomkernel/UndoManager.h"

#include <memory>

#include "host/plinth/Assert.h"
#include "host/viewkit/QuorraCommand.h"

bool CUndoManager::AddObjectToUndo(Undoable* object) {
  if (!QUO_ASSERT(m_pCommand)) return false;
  m_pCommand->AddObjectToUndo(object);
  return true;
}

void CUndoManager::AddDeltaState(QuorraDeltaState* delta) {
  std::unique_ptr<QuorraDeltaState> owned(delta);
  if (!QUO_ASSERT(m_pCommand)) return;
  m_pCommand->AddDeltaState(std::move(owned));
}

void CUndoManager::AddInfo(int infoType, QuorraCommandInfo* info) {
  std::unique_ptr<QuorraCommandInfo> owned(info);
  // The command is checked first, so its absence is reported even for a null record.
  if (!QUO_ASSERT(m_pCommand) || !owned) return;
  if (QuorraCommandInfo* held = m_pCommand->GetInfo(infoType)) {
    // Merging reads the new record by reference; it is freed on return.
    held->MergeInfo(*owned);
    return;
  }
  m_pCommand->AddInfo(infoType, std::move(owned));
}

QuorraCommandInfo* CUndoManager::GetInfo(int infoType) {
  if (!QUO_ASSERT(m_pCommand)) return nullptr;
  return m_pCommand->GetInfo(infoType);
}
