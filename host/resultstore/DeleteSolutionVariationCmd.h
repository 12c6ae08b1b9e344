// CDeleteSolutionVariationCmd: removes stored variations of solutions from a
// design's solution manager. Not undoable (the solution data is gone); script
// name "DeleteSolutionVariation" with one list per variation: the variation
// key and the solution's name.
//
//   std::vector<BaseSolutionVariation> what{{solutionID, L"w='2mm'"}};
//   design->ExecCommand(std::make_unique<CDeleteSolutionVariationCmd>(design, editorInstance, what, L"Solutions"));
#pragma once

#include <vector>

#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/QuorraCommand.h"

class DesignBase;

class CDeleteSolutionVariationCmd : public NonUndoableCommand {
public:
  CDeleteSolutionVariationCmd(DesignBase* design, IDesignEditorInstance* editorInstance,
                              std::vector<BaseSolutionVariation> variations, const AString& moduleName);

  // Fails (nothing removed) without a design or solution manager, or when a
  // named solution does not exist; a variation no longer stored is passed over.
  bool DoIt() override;
  AString GetScriptCommand() const override { return AString(L"DeleteSolutionVariation"); }
  void GetScriptArguments(std::vector<ScriptArgInfo>& args) const override;
  const std::vector<BaseSolutionVariation>& GetVariations() const { return m_Variations; }

private:
  DesignBase* m_Design;
  std::vector<BaseSolutionVariation> m_Variations;
};
