// The two commands that start analyses without waiting for them:
// CSolveBatchAsynchCmd (script "Solve") asks the engine manager to solve a
// list of setups of one design instance; CApplyMeshOpsCmd ("ApplyMeshOps")
// asks the field engine manager to apply their mesh operations only. Both
// refuse a setup that is being simulated and keep the run id for polling.
//
//   auto cmd = std::make_unique<CSolveBatchAsynchCmd>(instance, manager, names);
//   CSolveBatchAsynchCmd* raw = cmd.get();
//   if (project->ExecuteCommand(std::move(cmd))) poll(raw->GetRunID());  // raw: the executor's last command
//   else report(raw->GetErrorCode(), raw->GetErrorText());               // 538, 540, 515
//
// Failures (nothing is started): 538 "Solution manager is missing." without
// an engine manager (or, for mesh operations, without its field interface);
// 515 naming the setup for a name that names no setup ("Solve setup %s does
// not exist."), or, for a setup held by a setup block of the project file that
// could not be read (kept as it was read), saying so with the design, the
// block and why; 540 "Solve setup %s is already being simulated." for the
// first setup being simulated; 547 with the reason when the engine manager
// refused the run where it starts (the project's results folder holds
// another project file's results).
#pragma once

#include <vector>

#include "host/appframe/EngineManager.h"
#include "host/viewkit/QuorraCommand.h"

class DesignInstanceBase;
class IDesignInstance;

class CSolveBatchAsynchCmd : public NonUndoableCommand {
public:
  CSolveBatchAsynchCmd(DesignInstanceBase* instance, EngineManager* manager, const std::vector<AString>& setupNames);
  CSolveBatchAsynchCmd(const CSolveBatchAsynchCmd&) = default;
  CSolveBatchAsynchCmd& operator=(const CSolveBatchAsynchCmd&) = default;
  ~CSolveBatchAsynchCmd() override = default;

  bool DoIt() override;
  AString GetScriptCommand() const override { return L"Solve"; }
  // One argument: the setup names (a list), unnamed.
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  long GetRunID() const { return mRunID; }
  const std::vector<AString>& GetSetupNames() const { return mSetupNames; }

private:
  DesignInstanceBase* mInstance;
  EngineManager* mEngineManager;
  std::vector<AString> mSetupNames;
  long mRunID = id::invalidID;
};

class CApplyMeshOpsCmd : public NonUndoableCommand {
public:
  CApplyMeshOpsCmd(IDesignInstance* instance, const std::vector<AString>& setupNames);
  CApplyMeshOpsCmd(const CApplyMeshOpsCmd&) = default;
  CApplyMeshOpsCmd& operator=(const CApplyMeshOpsCmd&) = default;
  ~CApplyMeshOpsCmd() override = default;

  bool DoIt() override;
  AString GetScriptCommand() const override { return L"ApplyMeshOps"; }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  long GetRunID() const { return mRunID; }

private:
  IDesignInstance* mInstance;
  std::vector<AString> mSetupNames;
  long mRunID = id::invalidID;
};

// The id of the setup of that name: the design's solution manager's
// simulation setup, else the setup of the design's setup module. False when
// neither knows the name.
bool FindSolveSetupID(const IDesignInstance* instance, const AString& name, long& setupID);

// The keys of the named setups for the instance, in order: (setup id, the
// instance's variation key, -1, -1). False with `missing` naming the first
// name that names no setup of the design.
bool MakeSolveKeys(const IDesignInstance* instance, const std::vector<AString>& setupNames,
                   std::vector<SolutionVariationKey>& keys, AString& missing);
