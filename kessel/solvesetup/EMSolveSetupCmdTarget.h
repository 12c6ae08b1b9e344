// EMSolveSetupCmdTarget: the menu target of the solve-setup branch of an EM
// design's project tree. Each command handler builds one command (apply mesh
// operations, enable or disable a setup, clear linked data, restart a
// transient solve, revert to the initial temperature) for the selected setup
// or, with none selected, for every setup, and runs it through the design;
// the update handlers enable their entries from the setups, the solution
// manager and the linked data.
//
// The target maps no command ids itself: a product derives from it and binds
// its own ids to the handlers, which are protected for that reason.
//
//   class CMySetupTarget : public EMSolveSetupCmdTarget {
//   public:
//     CMySetupTarget() {
//       MapCommand(ID_ANALYZE_MESH, &CMySetupTarget::OnApplyMeshOps);
//       MapUpdateCommand(ID_CLEAR_LINKS, &CMySetupTarget::EnableClearLinkedData);
//     }
//   };
//   CMySetupTarget target;
//   target.Init(design->GetSolveSetupModule(), instance);
#pragma once

#include <vector>

#include "host/plinth/AString.h"
#include "host/plugframe/SolveSetupCmdTarget.h"

class CSolutionModule;
class EMDesignBase;

class EMSolveSetupCmdTarget : public CSolveSetupCmdTarget {
public:
  EMSolveSetupCmdTarget() = default;
  ~EMSolveSetupCmdTarget() override = default;

  // The product answers the selected setup's simulation setup; here the
  // check "0" is reported and the answer is null.
  const ISimulationSetup* GetSelectedSimulationSetup() const override;

  // ---- helpers (no side effects)
  // True when at least one setup of the design is enabled.
  bool HaveAnyEnabledSetups() const;
  // True when the selected item has a setup and that setup is enabled.
  bool HasSelectedAnEnabledSetup() const;
  CSolveSetupItem* GetSelectedSolveSetupItem() const { return GetSelectedItem(); }
  // The selected setup's name, or (nothing selected) every setup's name in
  // the manager's order; appended to `names`.
  void GetSelectedSetupNames(std::vector<AString>& names) const;
  // The selected simulation setup when it has a solution, else the first
  // solved setup of the solution manager, else null.
  const ISimulationSetup* GetDefaultSimulationSetup() const;

protected:
  // ---- command handlers
  void OnApplyMeshOps();
  void OnSolveSetupEnable() { OnToggleSetupEnable(true); }
  void OnSolveSetupDisable() { OnToggleSetupEnable(false); }
  // Nothing happens without a selected setup of the EM kind.
  void OnToggleSetupEnable(bool enable);
  void OnClearLinkedData();
  void OnRestartTransientSolve();
  void OnRevertToInitialTemperature();
  void OnListAnalysis();
  void OnViewSolution(unsigned id);
  void OnViewSolnIndependentDisplay(unsigned id);

  // ---- update handlers (each calls Enable once)
  void OnUpdateSetupForAnalyze(CCmdUI* cmdUI);
  void EnableClearLinkedData(CCmdUI* cmdUI);
  void EnableConvergence(CCmdUI* cmdUI);
  void OnUpdateProfileOrSolutionData(CCmdUI* cmdUI);
  void EnableCreateQuickReport(CCmdUI* cmdUI, unsigned id);
  void OnUpdateRevertToInitialTemperature(CCmdUI* cmdUI);

private:
  EMDesignBase* GetEMDesign() const;
  // The selected setup's name, or empty when nothing is selected.
  AString GetSelectedSetupName() const;
  bool HasSimulationSetups(bool withLinked) const;
  bool QualifiesForRevert(const CSolutionModule* solutions, const ISimulationSetup* setup) const;
};
