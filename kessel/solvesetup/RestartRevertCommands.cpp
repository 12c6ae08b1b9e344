/*
 * Turns a restart or a revert request into a change record on the base command. Each constructor
 * keeps the setup name and then has the undo and script strings built from it. When the command
 * runs, DoIt makes a record, sets its flags, lets AddSetups fill in the setup IDs and passes the
 * record on with AddSetupInfo. The record is the whole effect of DoIt, so whatever must reach the
 * solution module has to be in it.
 */
#include "kessel/solvesetup/RestartRevertCommands.h"

#include <memory>

#include "host/plinth/Assert.h"
#include "host/plugframe/PlugframeInit.h"
#include "host/plugframe/SolveSetupModule.h"
#include "kessel/KesselInit.h"
#include "kessel/solvesetup/EMSolveSetupCmdInfo.h"

namespace {

// Names the setups (all, in the manager's order, for the empty name) as
// edited; false when a non-empty name names no setup.
bool AddSetups(CSolveSetupCmdInfo& info, const CSolveSetupMgr* mgr, const AString& name) {
  // A missing manager counts as an unknown name, even for the empty name.
  if (!mgr) return false;
  if (name.empty()) {
    // With no setups in the design this adds nothing and still succeeds, so "all" is not reported
    // as a failure.
    for (const CSolveSetup* s : mgr->GetSetups()) info.AddEditedElement(s->GetID());
    return true;
  }
  const CSolveSetup* s = mgr->GetSetup(name);
  if (!s) return false;
  info.AddEditedElement(s->GetID());
  return true;
}

}  // namespace

RestartTransientSolveCmd::RestartTransientSolveCmd(IDesignInstance* instance, CSolveSetupModule* module,
                                                   const AString& setupName)
    : CSolveSetupCommand(instance, module, L"Reset"), m_SetupName(setupName) {
  // This has to run in the derived constructor: virtual calls made while the base is being built
  // would not reach the overrides below, and SetCmdNameSuffix reads m_SetupName.
  SetupUndoAndCmdStrings();
}

void RestartTransientSolveCmd::SetUndoStringPrefix() { PutUndoPrefix(LoadEMString(18087)); }
void RestartTransientSolveCmd::SetCmdNameSuffix() {
  PutCmdNameSuffix(m_SetupName.empty() ? L"AllToTimeZero" : L"SetupToTimeZero");
}

bool RestartTransientSolveCmd::DoIt() {
  auto info = std::make_unique<CSolveSetupCmdInfo>(1, 2);
  info->mResetFlag = 1;
  // The assert does not end the command: the record is still added, with its edited list empty.
  if (!AddSetups(*info, GetSetupMgr(), m_SetupName)) QUO_ASSERT_TEXT(false, "0");
  AddSetupInfo(std::move(info));
  return true;
}

void RestartTransientSolveCmd::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  if (!m_SetupName.empty()) args.emplace_back(m_SetupName, AString());
}

RevertToInitialTemperatureCommand::RevertToInitialTemperatureCommand(IDesignInstance* instance,
                                                                     CSolveSetupModule* module,
                                                                     const AString& setupName)
    : CSolveSetupCommand(instance, module, L"Revert"), m_SetupName(setupName) {
  SetupUndoAndCmdStrings();
}

void RevertToInitialTemperatureCommand::SetUndoStringPrefix() { PutUndoPrefix(LoadPlugframeString(6019)); }
void RevertToInitialTemperatureCommand::SetUndoStringSuffix() { PutUndoSuffix(L"to Initial Temperature"); }
void RevertToInitialTemperatureCommand::SetCmdNameSuffix() {
  PutCmdNameSuffix(m_SetupName.empty() ? L"AllToInitialTemperature" : L"SetupToInitialTemperature");
}

bool RevertToInitialTemperatureCommand::DoIt() {
  auto info = std::make_unique<EMSolveSetupCmdInfo>(1, 2);
  info->mResetFlag = 1;
  info->mInitialTemperatureFlag = true;
  // The result is not looked at, so an unknown name gives a record with both flags set and no
  // edited setups.
  AddSetups(*info, GetSetupMgr(), m_SetupName);
  AddSetupInfo(std::move(info));
  return true;
}

void RevertToInitialTemperatureCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  if (!m_SetupName.empty()) args.emplace_back(m_SetupName, AString());
}
