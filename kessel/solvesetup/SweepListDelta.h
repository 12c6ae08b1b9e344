// Undoable edits of a setup's sweep list: a sweep put into the list or taken
// out of it inside a running command, so that undo takes the edit back with
// the very same sweep object (tree items and property servers keep pointing
// at it). Product modules use these in the operations the sweep commands
// leave to them (InsertSweepIntoSetup, RemoveSweepFromSetup, AddSweepToSetup).
//
//   bool InsertSweepIntoSetup() override {      // in a product's insert command
//     auto* setup = dynamic_cast<EMSolveSetupSweepsAccess*>(FindSetup());
//     return AddSweepUndoable(this, *setup->GetSweeps(), std::unique_ptr<CSolutionSweep>(GetSweep()));
//   }
//
// Ownership: the list owns the sweeps in it; the delta owns a sweep its edit
// left outside the list (a removed sweep while done, an added one while
// undone) and frees it when it dies. A command that cannot take the delta
// (not running) frees it at once: an added sweep then stays in the list, a
// removed one is destroyed.
#pragma once

#include <cstddef>
#include <memory>

#include "host/viewkit/QuorraDeltaState.h"
#include "kessel/solvesetup/SolutionSweep.h"

class QuorraCommand;

class CSweepListDeltaState : public QuorraDeltaState {
public:
  // Records that `sweep` was added at `index` (`added`) or removed from there;
  // a removed sweep is handed over in `removed`.
  CSweepListDeltaState(CSolutionSweepList& list, CSolutionSweep* sweep, size_t index, bool added,
                       std::unique_ptr<CSolutionSweep> removed = nullptr);

  bool UndoIt() override;
  bool RedoIt() override;

private:
  void Put();
  void Take();

  CSolutionSweepList& m_List;
  CSolutionSweep* m_Sweep;
  size_t m_Index;
  bool m_Added;
  std::unique_ptr<CSolutionSweep> m_Held;
};

// Appends `sweep` to `list` and records the edit in `cmd` (may be null: no
// record). Answers the sweep kept, or null for a null sweep.
CSolutionSweep* AddSweepUndoable(QuorraCommand* cmd, CSolutionSweepList& list, std::unique_ptr<CSolutionSweep> sweep);
// Takes `sweep` out of `list` and records the edit; false when the list does
// not hold it.
bool RemoveSweepUndoable(QuorraCommand* cmd, CSolutionSweepList& list, CSolutionSweep* sweep);
