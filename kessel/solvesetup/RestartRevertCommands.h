// Two setup commands that act on the solutions of one setup, or of every
// setup (the empty name), without changing setup data:
//   RestartTransientSolveCmd            "ResetSetupToTimeZero" / "ResetAllToTimeZero",
//                                       undo "Restart Transient Solve"
//   RevertToInitialTemperatureCommand   "RevertSetupToInitialTemperature" /
//                                       "RevertAllToInitialTemperature",
//                                       undo "Revert to Initial Temperature"
// Each leaves a change record (type 1, sub-type 2) naming the setups as
// edited, with the reset flag (and, for the revert, the initial-temperature
// flag of EMSolveSetupCmdInfo); the solution module hands the flags to the
// product, which does the work. The name suffix is chosen when the command is
// built: any non-empty name is "Setup...", even one that names no setup.
//
//   design->ExecCommand(std::make_unique<RestartTransientSolveCmd>(instance, module, L""));   // all setups
#pragma once

#include "host/plugframe/SolveSetupCommands.h"

class RestartTransientSolveCmd : public CSolveSetupCommand {
public:
  RestartTransientSolveCmd(IDesignInstance* instance, CSolveSetupModule* module, const AString& setupName);
  RestartTransientSolveCmd(const RestartTransientSolveCmd&) = default;
  RestartTransientSolveCmd& operator=(const RestartTransientSolveCmd&) = default;
  ~RestartTransientSolveCmd() override = default;

  // Always true; a name that names no setup records nothing (reported, "0").
  bool DoIt() override;
  // None for all setups; else the setup name.
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  void SetUndoStringPrefix() override;
  void SetCmdNameSuffix() override;

  const AString& GetSetupName() const { return m_SetupName; }

private:
  AString m_SetupName;
};

class RevertToInitialTemperatureCommand : public CSolveSetupCommand {
public:
  RevertToInitialTemperatureCommand(IDesignInstance* instance, CSolveSetupModule* module, const AString& setupName);
  RevertToInitialTemperatureCommand(const RevertToInitialTemperatureCommand&) = default;
  RevertToInitialTemperatureCommand& operator=(const RevertToInitialTemperatureCommand&) = default;
  ~RevertToInitialTemperatureCommand() override = default;

  // Always true; a name that names no setup records nothing.
  bool DoIt() override;
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  void SetUndoStringPrefix() override;
  void SetUndoStringSuffix() override;
  void SetCmdNameSuffix() override;

  const AString& GetSetupName() const { return m_SetupName; }

private:
  AString m_SetupName;
};
