// IProjectModule: what the command executor tells a module of a project.
//
// After every command that is done, the executor calls DoUpdate of every
// module (a module may then change its own data for the command and save it in
// the command: AddObjectToUndo, AddDeltaState, AddInfo), and then DoSynchronize
// of every module (user-interface objects follow the data; no data changes).
// After undo and redo only DoSynchronize runs; the command's IsUndo/IsRedo say
// which. Modules read the command's change records (GetInfo) in both.
#pragma once

class QuorraCommand;

class IProjectModule {
public:
  virtual ~IProjectModule() = default;
  // False reports that the module could not follow the command; the command
  // stands (the module reports its own messages).
  virtual bool DoUpdate(QuorraCommand* cmd) = 0;
  // `cmd` may be null: synchronise with the data as it is.
  virtual void DoSynchronize(QuorraCommand* cmd) = 0;
};
