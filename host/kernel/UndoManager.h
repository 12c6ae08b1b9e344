// The kernel's undo hook: the geometry kernel hands the undo information of
// every model change to the undo manager installed on its geometry manager
// (`IGeometryManager::SetUndoManager`). A caller that wants kernel changes in
// its own undoable command installs an adapter for the time the command runs
// and puts the previous manager back afterwards:
//
//   IUndoManager* previous = mgr->SetUndoManager(&adapter);
//   ... run the command ...
//   mgr->SetUndoManager(previous);
#pragma once

class Undoable;
class QuorraDeltaState;
class QuorraCommandInfo;

class IUndoManager {
public:
  // Records an object whose present state undo must bring back (not owned).
  virtual bool AddObjectToUndo(Undoable* object) = 0;
  // Takes a reversible step; the manager owns it from the call on.
  virtual void AddDeltaState(QuorraDeltaState* delta) = 0;
  // Attaches a change record of type `infoType` to the current command; the
  // manager owns it from the call on (it may merge it into one it holds).
  virtual void AddInfo(int infoType, QuorraCommandInfo* info) = 0;
  virtual QuorraCommandInfo* GetInfo(int infoType) { return nullptr; }

protected:
  // Not owned through this interface: no deletion through it.
  ~IUndoManager() = default;
};
