/*
 * Carries out script calls on solve setups by building host and EM commands and executing them.
 * Most operations given a name look it up first and stop before a command exists; copying leaves
 * the check to its command. Execution goes through RunThroughDesign or, for clearing linked data,
 * a direct call with the same rule for the error text. Pasting also reads the new name back from
 * the setup its command held. Listing the names runs no command.
 */
#include "kessel/solvesetup/EMSolveSetupComBase.h"

#include <memory>

#include "host/plugframe/SolveSetupCommands.h"
#include "host/plugframe/SolveSetupModule.h"
#include "kessel/solvesetup/LinkableSetupCommands.h"
#include "kessel/solvesetup/RestartRevertCommands.h"

// Takes ownership of the command. The text is collected in a local first, so anything ExecCommand
// writes on success never reaches the caller.
QuorraCommandError EMSolveSetupComBase::RunThroughDesign(std::unique_ptr<QuorraCommand> cmd, AString& errorText) {
  AString text;
  const QuorraCommandError code = ExecCommand(std::move(cmd), text);
  if (code != kCmdSuccess) errorText = text;
  return code;
}

QuorraCommandError EMSolveSetupComBase::DoRevertSetupToInitial(const AString& setupName, AString& errorText) {
  if (!GetExistingSetup(setupName, errorText)) return kCmdFailure;
  return RunThroughDesign(std::make_unique<CRevertToInitialCommand>(GetDesignInstance(), GetModule(), setupName),
                          errorText);
}

QuorraCommandError EMSolveSetupComBase::DoRevertAllToInitial(AString& errorText) {
  return RunThroughDesign(std::make_unique<CRevertToInitialCommand>(GetDesignInstance(), GetModule(), AString()),
                          errorText);
}

QuorraCommandError EMSolveSetupComBase::DoResetSetupToTimeZero(const AString& setupName, AString& errorText) {
  // Besides catching unknown names, the look-up keeps an empty name from reaching the command,
  // where it would mean every setup. GetExistingSetup fills in the error text.
  if (!GetExistingSetup(setupName, errorText)) return kCmdFailure;
  return RunThroughDesign(std::make_unique<RestartTransientSolveCmd>(GetDesignInstance(), GetModule(), setupName),
                          errorText);
}

QuorraCommandError EMSolveSetupComBase::DoResetAllToTimeZero(AString& errorText) {
  return RunThroughDesign(std::make_unique<RestartTransientSolveCmd>(GetDesignInstance(), GetModule(), AString()),
                          errorText);
}

QuorraCommandError EMSolveSetupComBase::DoCopySetup(const AString& setupName, AString& errorText) {
  return RunThroughDesign(
      std::make_unique<CCopySolveSetupCommand>(GetDesignInstance(), GetModule(), setupName, false), errorText);
}

QuorraCommandError EMSolveSetupComBase::DoPasteSetup(AString& newSetupName, AString& errorText) {
  auto cmd = std::make_unique<CPasteSolveSetupCommand>(GetDesignInstance(), GetModule());
  // Fetched before the command is moved away, as it cannot be asked afterwards.
  CSolveSetup* setup = cmd->GetSolveSetupToPaste();
  // The command is dropped without being run, and `errorText` keeps the caller's value.
  if (!setup) return kCmdFailure;
  const QuorraCommandError code = RunThroughDesign(std::move(cmd), errorText);
  // The pasted setup now belongs to the manager (its name may have changed).
  if (code == kCmdSuccess) newSetupName = setup->GetName();
  return code;
}

QuorraCommandError EMSolveSetupComBase::DoRevertToInitialTemperature(AString& errorText, const AString& setupName) {
  // An empty name stands for every setup here, so only a non-empty one is looked up.
  if (!setupName.empty() && !GetExistingSetup(setupName, errorText)) return kCmdFailure;
  return RunThroughDesign(
      std::make_unique<RevertToInitialTemperatureCommand>(GetDesignInstance(), GetModule(), setupName), errorText);
}

QuorraCommandError EMSolveSetupComBase::DoClearLinkedData(const std::vector<AString>& setupNames, AString& errorText) {
  // All names are checked before the command is built: with Setup1, Nope, Setup2 the call fails at
  // Nope and Setup1 is not cleared either. An empty list passes and still runs the command.
  for (const AString& name : setupNames)
    if (!GetExistingSetup(name, errorText)) return kCmdFailure;
  AString text;
  const QuorraCommandError code =
      ExecCommand(std::make_unique<ClearSolveSetupLinkedDataCommand>(GetDesignInstance(), GetModule(), setupNames),
                  text);
  if (code != kCmdSuccess) errorText = text;
  return code;
}

QuorraCommandError EMSolveSetupComBase::DoGetSetups(ScriptArgInfo& result) {
  std::vector<AString> names;
  // Without a module the answer is an empty list, still reported as success.
  if (GetModule()) GetModule()->GetManager()->GetSetupNames(names);
  result = ScriptArgInfo(names, AString());
  return kCmdSuccess;
}
