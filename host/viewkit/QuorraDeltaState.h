// QuorraDeltaState: an edit that a command records as a step it can run
// backwards and forwards, for changes a snapshot cannot express (an object
// put into or taken out of a list, for example).
//
// The command owns its deltas. Undo runs them from the last to the first
// (UndoIt), redo from the first to the last (RedoIt). Derived classes call the
// base UndoIt/RedoIt first, which keep the done flag: true while the delta's
// edits are applied (after construction with done = true, and after redo),
// false after undo. A delta that owns objects its edits left outside their
// container frees them in its destructor according to that flag.
//
//   class CListDelta : public QuorraDeltaState {
//     bool UndoIt() override { QuorraDeltaState::UndoIt(); ...; return true; }
//     bool RedoIt() override { QuorraDeltaState::RedoIt(); ...; return true; }
//   };
#pragma once

class QuorraDeltaState {
public:
  explicit QuorraDeltaState(bool isDone = true) : m_IsDone(isDone) {}
  virtual ~QuorraDeltaState() = default;
  QuorraDeltaState(const QuorraDeltaState&) = delete;
  QuorraDeltaState& operator=(const QuorraDeltaState&) = delete;

  // Take the edits back / apply them again. False reports a failure; the
  // command goes on with the other steps.
  virtual bool UndoIt() { m_IsDone = false; return true; }
  virtual bool RedoIt() { m_IsDone = true; return true; }
  // True when `other` records the same edits (AddDeltaStateIfUnique then drops it).
  virtual bool IsEquivalent(const QuorraDeltaState& other) const { return false; }

  bool IsDone() const { return m_IsDone; }

private:
  bool m_IsDone;
};
