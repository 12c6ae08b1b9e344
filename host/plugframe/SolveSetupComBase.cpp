/*
 * Finds setups through the module's manager and runs commands through the module's design, handing
 * failures back as a code and a text.
 */
#include "host/plugframe/SolveSetupComBase.h"

#include "host/appframe/DesignBase.h"
#include "host/appframe/Project.h"
#include "host/plugframe/SolveSetupModule.h"
#include "host/viewkit/QuorraCommand.h"

bool SolveSetupComBase::IsValidSetup(const AString& name) const {
  return m_Module && m_Module->GetManager()->GetSetup(name) != nullptr;
}

CSolveSetup* SolveSetupComBase::GetExistingSetup(const AString& name, AString& errorText) const {
  CSolveSetup* setup = m_Module ? m_Module->GetManager()->GetSetup(name) : nullptr;
  if (!setup) errorText = AString::Formatted(L"Setup '%s' does not exist.", name);
  return setup;
}

QuorraCommandError SolveSetupComBase::ExecCommand(std::unique_ptr<QuorraCommand> cmd, AString& errorText) const {
  // Follows module, design and project in turn, so a gap at one step leaves the later ones null.
  DesignBase* design = m_Module ? m_Module->GetDesign() : nullptr;
  IProject* project = design ? design->GetIProject() : nullptr;
  if (!cmd || !project) {
    errorText = L"The command cannot run: the setups belong to no design of a project.";
    return kCmdFailure;
  }
  if (design->ExecCommand(std::move(cmd))) return kCmdSuccess;
  // The executor keeps the refused command's result.
  const QuorraCommandExecutor& ex = project->GetCommandExecutor();
  errorText = ex.GetLastErrorText();
  // A refused command that left the success code behind must not look done to the caller, so it is
  // answered as kCmdFailure.
  return ex.GetLastErrorCode() != kCmdSuccess ? ex.GetLastErrorCode() : kCmdFailure;
}
