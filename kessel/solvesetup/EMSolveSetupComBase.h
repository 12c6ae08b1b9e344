// EMSolveSetupComBase: the script back end of the solve-setup operations of an
// EM design. A product's script object derives from it and forwards its script
// calls here. Each operation checks its arguments, builds the command the menus
// build, runs it through the design that owns the setup module and answers a
// command error code: 0 done, 515 for a setup name that names no setup (with
// the host's text), or the refused command's own code and text. Error texts
// are written only on failure.
//
//   EMSolveSetupComBase script;
//   script.Init(module, instance);
//   AString error;
//   if (script.DoResetSetupToTimeZero(L"Setup1", error) != 0) report(error);
//   ScriptArgInfo names;
//   script.DoGetSetups(names);                  // every setup name, in order
//
//   operation                     command
//   DoRevertSetupToInitial        CRevertToInitialCommand(name)
//   DoRevertAllToInitial          CRevertToInitialCommand("")
//   DoResetSetupToTimeZero        RestartTransientSolveCmd(name)
//   DoResetAllToTimeZero          RestartTransientSolveCmd("")
//   DoCopySetup                   CCopySolveSetupCommand(name, false)
//   DoPasteSetup                  CPasteSolveSetupCommand; 515 (no text) when
//                                 the clipboard holds no setup
//   DoRevertToInitialTemperature  RevertToInitialTemperatureCommand (empty: all)
//   DoClearLinkedData             ClearSolveSetupLinkedDataCommand(names)
#pragma once

#include <vector>

#include "host/plinth/AString.h"
#include "host/plugframe/SolveSetupComBase.h"
#include "host/viewkit/QuorraCommandError.h"
#include "host/viewkit/ScriptArgInfo.h"

class EMSolveSetupComBase : public SolveSetupComBase {
public:
  EMSolveSetupComBase() = default;
  EMSolveSetupComBase(const EMSolveSetupComBase&) = default;
  EMSolveSetupComBase& operator=(const EMSolveSetupComBase&) = default;
  ~EMSolveSetupComBase() override = default;

  QuorraCommandError DoRevertSetupToInitial(const AString& setupName, AString& errorText);
  QuorraCommandError DoRevertAllToInitial(AString& errorText);
  QuorraCommandError DoResetSetupToTimeZero(const AString& setupName, AString& errorText);
  QuorraCommandError DoResetAllToTimeZero(AString& errorText);
  virtual QuorraCommandError DoCopySetup(const AString& setupName, AString& errorText);
  // `newSetupName` becomes the pasted setup's name on success and is left
  // alone otherwise.
  virtual QuorraCommandError DoPasteSetup(AString& newSetupName, AString& errorText);
  QuorraCommandError DoRevertToInitialTemperature(AString& errorText, const AString& setupName);
  QuorraCommandError DoClearLinkedData(const std::vector<AString>& setupNames, AString& errorText);
  // Every setup name in the manager's order, as one unnamed argument; 0.
  QuorraCommandError DoGetSetups(ScriptArgInfo& result);

private:
  // Runs the command through the design: 0, or its code with its text.
  QuorraCommandError RunThroughDesign(std::unique_ptr<QuorraCommand> cmd, AString& errorText);
};
