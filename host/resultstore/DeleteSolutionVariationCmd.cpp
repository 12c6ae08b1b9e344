/*
 * Removes a list of solution variations from a design's solution manager in two passes, first
 * checking that each solution exists and only then removing. The script arguments are looked up
 * from the same list, turning solution IDs into names.
 */
#include "host/resultstore/DeleteSolutionVariationCmd.h"

#include "host/appframe/DesignBase.h"

// A null design is accepted here and gives a null project; DoIt then reports the failure.
CDeleteSolutionVariationCmd::CDeleteSolutionVariationCmd(DesignBase* design, IDesignEditorInstance* editorInstance,
                                                         std::vector<BaseSolutionVariation> variations,
                                                         const AString& moduleName)
    : NonUndoableCommand(design ? design->GetIProject() : nullptr, editorInstance, moduleName),
      m_Design(design),
      m_Variations(std::move(variations)) {}

bool CDeleteSolutionVariationCmd::DoIt() {
  BaseSolutionManager* mgr = m_Design ? m_Design->GetSolutionManager() : nullptr;
  if (!mgr) {
    SetErrorInfo(kCmdFailure, L"The design has no solution manager.");
    return false;
  }
  // All or nothing: every solution named must still exist.
  for (const BaseSolutionVariation& v : m_Variations)
    if (!mgr->FindSolution(v.GetSolutionID())) {
      SetErrorInfo(kCmdFailure, AString::Formatted(L"There is no solution with the ID %d.", v.GetSolutionID()));
      return false;
    }
  // Starts only after the loop above has accepted the full list, so one unknown ID cannot leave
  // part of it removed. An empty list succeeds and removes nothing.
  for (const BaseSolutionVariation& v : m_Variations) mgr->RemoveVariation(v.GetSolutionID(), v.GetVariationKey());
  return true;
}

void CDeleteSolutionVariationCmd::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  const BaseSolutionManager* mgr = m_Design ? m_Design->GetSolutionManager() : nullptr;
  for (const BaseSolutionVariation& v : m_Variations) {
    const BaseSolutionManager::Solution* s = mgr ? mgr->FindSolution(v.GetSolutionID()) : nullptr;
    // An ID without a solution still yields its entry, with an empty name, so the arguments keep
    // one list per variation.
    args.emplace_back(std::vector<AString>{v.GetVariationKey(), s ? s->GetName() : AString()}, AString());
  }
}
