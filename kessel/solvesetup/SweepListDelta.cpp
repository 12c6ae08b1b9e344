/*
 * Moves one sweep between a list and a delta so that an add or a removal can be undone and redone
 * with the same object. The two functions edit the list first and then record the delta, whose
 * UndoIt and RedoIt choose Put or Take by m_Added. The raw pointer identifies the sweep in the
 * list.
 */
#include "kessel/solvesetup/SweepListDelta.h"

#include "host/plinth/Assert.h"
#include "host/viewkit/QuorraCommand.h"

CSweepListDeltaState::CSweepListDeltaState(CSolutionSweepList& list, CSolutionSweep* sweep, size_t index, bool added,
                                           std::unique_ptr<CSolutionSweep> removed)
    : m_List(list), m_Sweep(sweep), m_Index(index), m_Added(added), m_Held(std::move(removed)) {}

void CSweepListDeltaState::Put() {
  if (!QUO_ASSERT(m_Held != nullptr)) return;
  m_List.InsertSweep(std::move(m_Held), m_Index);
}

void CSweepListDeltaState::Take() {
  size_t at = 0;
  m_Held = m_List.TakeSweep(m_Sweep, &at);
  QUO_ASSERT(m_Held != nullptr);
  // The place just found replaces the old index, so the next Put returns the sweep to where it
  // last stood.
  if (m_Held) m_Index = at;
}

bool CSweepListDeltaState::UndoIt() {
  QuorraDeltaState::UndoIt();
  if (m_Added) Take();
  else Put();
  return true;
}

bool CSweepListDeltaState::RedoIt() {
  QuorraDeltaState::RedoIt();
  if (m_Added) Put();
  else Take();
  return true;
}

CSolutionSweep* AddSweepUndoable(QuorraCommand* cmd, CSolutionSweepList& list, std::unique_ptr<CSolutionSweep> sweep) {
  CSolutionSweep* kept = list.AddSweep(std::move(sweep));
  if (!kept || !cmd) return kept;
  const long at = list.IndexOf(kept);
  cmd->AddDeltaState(std::make_unique<CSweepListDeltaState>(list, kept, static_cast<size_t>(at), true));
  return kept;
}

bool RemoveSweepUndoable(QuorraCommand* cmd, CSolutionSweepList& list, CSolutionSweep* sweep) {
  size_t at = 0;
  std::unique_ptr<CSolutionSweep> taken = list.TakeSweep(sweep, &at);
  if (!taken) return false;
  // Without a command the removed sweep dies on return, so the caller must not use its pointer
  // afterwards.
  if (cmd) cmd->AddDeltaState(std::make_unique<CSweepListDeltaState>(list, sweep, at, false, std::move(taken)));
  return true;
}
