/*
 * Turns script calls about solutions into lookups in the design's solution manager and, for
 * deletions, into one command run by the design. DoInit has to come first: the other methods reach
 * the design and its manager through the module it stores. Lookups finish before anything is
 * changed or written to the caller's result. Results come back as an error code, with a text in
 * most failure cases, and an empty list counts as success.
 */
#include "kessel/solution/SolutionComBase.h"

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/Project.h"
#include "host/plinth/Assert.h"
#include "host/plugframe/PlugframeInit.h"
#include "host/resultstore/DeleteSolutionVariationCmd.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/CommandExecutor.h"
#include "host/viewkit/QuorraCommand.h"
#include "kessel/solution/SolutionModule.h"

namespace {

// Goes from module to design to manager and stops at the first null. A missing manager is reported
// by the check, but null is still returned, so callers have to test for it.
const BaseSolutionManager* ManagerOf(const CSolutionModule* module) {
  DesignBase* design = module ? module->GetDesign() : nullptr;
  const BaseSolutionManager* mgr = design ? design->GetSolutionManager() : nullptr;
  QUO_ASSERT_TEXT(mgr, "mSolutionMgr");
  return mgr;
}

QuorraCommandError ExportNames(const std::vector<AString>& names, Variant* out, AString& errorText) {
  // An empty list is a success that leaves the caller's variant as it was, so a script cannot tell
  // it from the code alone.
  if (names.empty()) return kCmdSuccess;
  const ScriptArgInfo arg(names, AString());
  // Converted into a local first, so a failed conversion leaves the caller's value untouched.
  Variant result;
  if (!arg.ExportVariant(result, true)) {
    errorText = arg.GetErrorText();
    // A failure whose code was never set would read as success; it is replaced by the general
    // failure code.
    return arg.GetErrorCode() == kCmdSuccess ? kCmdFailure : arg.GetErrorCode();
  }
  if (out) *out = std::move(result);
  return kCmdSuccess;
}

}  // namespace

void SolutionComBase::DoInit(IDesignInstance* instance, CSolutionModule* module) {
  m_Module = module;
  m_Instance = instance;
  m_Desktop = instance ? instance->GetIDesktop() : nullptr;
}

QuorraCommandError SolutionComBase::ExecCommand(std::unique_ptr<QuorraCommand> command, AString& errorText) {
  DesignBase* design = m_Module ? m_Module->GetDesign() : nullptr;
  // Fails without a text; errorText keeps what the caller had in it.
  if (!command) return kCmdFailure;
  if (!design) {
    errorText = AString(L"There is no design to run the command.");
    return kCmdFailure;
  }
  // Looked up before the command runs, because the project's executor is where the reason for a
  // refusal is read afterwards.
  IProject* project = design->GetIProject();
  if (!project) {
    errorText = AString(L"The design belongs to no project: the command cannot run.");
    return kCmdFailure;
  }
  if (design->ExecCommand(std::move(command))) return kCmdSuccess;
  // The executor keeps the refused command's code and text.
  QuorraCommandExecutor& executor = project->GetCommandExecutor();
  errorText = executor.GetLastErrorText();
  // As in the conversion above, a refusal must not return the success code.
  return executor.GetLastErrorCode() == kCmdSuccess ? kCmdFailure : executor.GetLastErrorCode();
}

// Works in two phases: all arguments are resolved into one list, then a single command deletes the
// lot. With three arguments of which the last names an unknown solution, the first two are not
// deleted either.
QuorraCommandError SolutionComBase::DoDeleteSolutionVariation(const std::vector<ScriptArgInfo>& args,
                                                              AString& errorText) {
  if (args.empty()) return kCmdFailure;
  const AString notFound = LoadPlugframeString(17067);
  const BaseSolutionManager* mgr = ManagerOf(m_Module);
  std::vector<BaseSolutionVariation> found;
  for (const ScriptArgInfo& arg : args) {
    std::vector<AString> texts;
    // Needs variation, setup and solution, in that order; a list of two texts is refused here
    // before index 2 is read.
    if (!arg.GetData(texts) || texts.size() < 3) {
      errorText = LoadPlugframeString(17075);
      return kCmdFailure;
    }
    const AString& variation = texts[0];
    const AString fullName = texts[1] + AString(L":") + texts[2];
    // Without a manager, setup and solution stay null, and the caller gets the same "not found"
    // text as for a wrong name.
    const ISimulationSetup* setup = mgr ? mgr->FindSimulationSetup(texts[1]) : nullptr;
    const ISolution* solution = setup ? mgr->FindSolutionOfSetup(setup, texts[2]) : nullptr;
    if (!solution) {
      errorText = AString::Formatted(notFound, fullName);
      return kCmdFailure;
    }
    std::vector<BaseSolutionVariation*> matches;
    // Finding no match is not an error: the loop goes on, and the command is run even if the list
    // stays empty.
    FindSolutionVariations(solution, variation, matches);
    // Stored by value, so the command does not depend on the product's pointers. A variation
    // matched by two arguments is entered twice.
    for (const BaseSolutionVariation* v : matches)
      if (v) found.push_back(*v);
  }
  // May be null; ExecCommand then refuses with a text before the command is run.
  DesignBase* design = m_Module ? m_Module->GetDesign() : nullptr;
  return ExecCommand(std::make_unique<CDeleteSolutionVariationCmd>(
                         design, m_Instance ? m_Instance->GetIDesignEditorInstance() : nullptr, std::move(found),
                         m_Module ? m_Module->GetModuleName() : AString(L"Solutions")),
                     errorText);
}

QuorraCommandError SolutionComBase::DoGetValidISolutionList(Variant* out, AString& errorText, bool flag) const {
  const BaseSolutionManager* mgr = ManagerOf(m_Module);
  std::vector<const ISolution*> solutions;
  // Without a manager the list stays empty and the call succeeds with nothing exported.
  if (mgr) mgr->GetValidSolutions(solutions, flag);
  std::vector<AString> names;
  for (const ISolution* s : solutions) names.push_back(s->GetName());
  return ExportNames(names, out, errorText);
}

QuorraCommandError SolutionComBase::DoGetAvailableVariations(const AString& solutionName, Variant* out,
                                                             AString& errorText) const {
  const BaseSolutionManager* mgr = ManagerOf(m_Module);
  // The text is tried as a complete solution name first; splitting it at the colon is only the
  // fallback.
  const ISolution* solution = mgr ? mgr->GetSolution(solutionName) : nullptr;
  if (!solution && mgr) {
    // "Setup1:Sweep" names the solution "Sweep" of setup "Setup1".
    const int colon = solutionName.Find(L':');
    if (colon > 0)
      solution = mgr->FindSolutionOfSetup(mgr->FindSimulationSetup(solutionName.Left(colon).Trimmed()),
                                          solutionName.Mid(colon + 1));
  }
  if (!solution) {
    errorText = LoadPlugframeString(17066);
    return kCmdFailure;
  }
  std::vector<AString> keys;
  // The manager needs no test here: a solution can only have come from it, so a null manager has
  // already returned above.
  mgr->GetVariationKeys(solution->GetID(), keys);
  return ExportNames(keys, out, errorText);
}
