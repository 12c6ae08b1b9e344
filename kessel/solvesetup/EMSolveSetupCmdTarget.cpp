/*
 * Turns menu commands on solve setups into design commands, dialogs and enabled states. A handler
 * typically finds the EMDesignBase behind the module, looks up the selected setup, and then passes
 * a command object to ExecCommand or opens a view; without a design it does nothing beyond an
 * assertion in some cases. The update handlers work from the same selection and from the solution
 * manager, and end in one call of Enable. Selection and design are looked up anew on each call, so
 * nothing is cached between a menu update and the command that follows it.
 */
#include "kessel/solvesetup/EMSolveSetupCmdTarget.h"

#include <set>

#include "host/appframe/Project.h"
#include "host/linkbridge/LinkedDataManager.h"
#include "host/mfc/Dialog.h"
#include "host/plinth/Assert.h"
#include "host/plugframe/SolveSetupModule.h"
#include "host/plugframe/UISolveSetup.h"
#include "host/resultstore/SolutionManager.h"
#include "kessel/design/ClearLinkedDataCommand.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/solution/FieldEngineManager.h"
#include "kessel/solution/SolutionModule.h"
#include "kessel/solution/SolveCommands.h"
#include "kessel/solvesetup/EMSolveSetup.h"
#include "kessel/solvesetup/LinkableSetupCommands.h"
#include "kessel/solvesetup/RestartRevertCommands.h"

namespace {

// Walks from the item to its setup and answers null if any step is missing, so callers test just
// the result.
CSolveSetup* SetupOf(const CSolveSetupItem* item) {
  CUISolveSetup* ui = item ? item->GetUISetup() : nullptr;
  return ui ? ui->GetSolveSetup() : nullptr;
}

}  // namespace

EMDesignBase* EMSolveSetupCmdTarget::GetEMDesign() const {
  // Also null when the module's design is of another class, which lets callers cover all these
  // cases with one test.
  return GetModule() ? dynamic_cast<EMDesignBase*>(GetModule()->GetDesign()) : nullptr;
}

const ISimulationSetup* EMSolveSetupCmdTarget::GetSelectedSimulationSetup() const {
  // The assertion marks that this version was reached. Callers take the null as no selection: the
  // revert handler then looks at all setups, and the linked data handler asks about the design as
  // a whole.
  QUO_ASSERT(0);
  return nullptr;
}

bool EMSolveSetupCmdTarget::HaveAnyEnabledSetups() const {
  const EMDesignBase* design = GetEMDesign();
  return design && design->OkToAnalyzeAllNominal();
}

bool EMSolveSetupCmdTarget::HasSelectedAnEnabledSetup() const {
  // A setup that is not an EMSolveSetup fails the cast and counts as not enabled.
  const auto* setup = dynamic_cast<const EMSolveSetup*>(SetupOf(GetSelectedItem()));
  return setup && setup->IsEnabled();
}

AString EMSolveSetupCmdTarget::GetSelectedSetupName() const {
  const CSolveSetup* setup = SetupOf(GetSelectedSolveSetupItem());
  return setup ? setup->GetName() : AString();
}

void EMSolveSetupCmdTarget::GetSelectedSetupNames(std::vector<AString>& names) const {
  // A selected item limits the result to its own setup, and the return comes even if the item has
  // none, so the list does not widen to all setups. Only without an item are the names of the
  // whole module added. Names are appended; the vector is not cleared here.
  if (CSolveSetupItem* item = GetSelectedSolveSetupItem()) {
    if (const CSolveSetup* setup = SetupOf(item)) names.push_back(setup->GetName());
    return;
  }
  if (!GetModule()) return;
  for (const CSolveSetup* s : GetModule()->GetManager()->GetSetups()) names.push_back(s->GetName());
}

const ISimulationSetup* EMSolveSetupCmdTarget::GetDefaultSimulationSetup() const {
  std::vector<const ISetupSolution*> solutions;
  // The selection wins only if it has solutions. A selected setup that was never solved falls
  // through to the search below, so the answer can be a different setup from the selected one.
  if (const ISimulationSetup* selected = GetSelectedSimulationSetup()) {
    selected->GetSolutions(solutions);
    if (!solutions.empty()) return selected;
  }
  const EMDesignBase* design = GetEMDesign();
  const ISolutionMgr* mgr = design ? design->GetISolutionMgr() : nullptr;
  if (!mgr) return nullptr;
  std::vector<const ISimulationSetup*> setups;
  if (mgr->GetSimulationSetups(setups, false, true) == 0) return nullptr;
  for (const ISimulationSetup* s : setups) {
    if (!s) continue;
    // Emptied for each setup, so the test below speaks of this setup alone.
    solutions.clear();
    s->GetSolutions(solutions);
    if (!solutions.empty()) return s;
  }
  return nullptr;
}

// ---- command handlers

void EMSolveSetupCmdTarget::OnApplyMeshOps() {
  EMDesignBase* design = GetEMDesign();
  if (!design) return;
  IEngineManager* engines = design->GetIEngineManager();
  auto* fieldInterface = engines ? static_cast<IFieldEngineManager*>(engines->GetInterface(32)) : nullptr;
  // The static_cast only gives the numbered interface a type; this cast is the one checked at run
  // time. It also yields null when there is no engine manager, which leads to the assertion.
  if (auto* fem = dynamic_cast<FieldEngineManager*>(fieldInterface)) {
    // A refused preparation ends the handler before a command exists, with no message from here.
    if (!fem->PrepareToSolve(design)) return;
  } else {
    QUO_ASSERT(0);
  }
  std::vector<AString> names;
  GetSelectedSetupNames(names);
  auto cmd = std::make_unique<CApplyMeshOpsCmd>(GetDesignInstance(), names);
  // ExecCommand takes over the unique_ptr, so this plain pointer is kept for the error text. It is
  // compared with the last failed command before it is dereferenced, because only a match shows
  // that the object still exists.
  CApplyMeshOpsCmd* raw = cmd.get();
  IProject* project = design->GetIProject();
  if (design->ExecCommand(std::move(cmd))) return;
  // A refused command stays alive as the executor's last failed one.
  if (!project || project->GetCommandExecutor().GetLastFailedCommand() != raw) return;
  if (!raw->GetErrorText().empty()) AfxMessageBox(raw->GetErrorText(), MB_OK);
}

void EMSolveSetupCmdTarget::OnToggleSetupEnable(bool enable) {
  EMDesignBase* design = GetEMDesign();
  CSolveSetupItem* item = GetSelectedItem();
  CUISolveSetup* ui = item ? item->GetUISetup() : nullptr;
  auto* setup = dynamic_cast<EMSolveSetup*>(ui ? ui->GetSolveSetup() : nullptr);
  if (!design || !setup) return;
  // The live setup is not touched. A clone gets the new flag and goes into an edit command, so the
  // change runs through ExecCommand like any other edit.
  std::unique_ptr<MUndoableObject> clone = setup->Clone();
  auto* copy = dynamic_cast<EMSolveSetup*>(clone.get());
  if (!copy) return;
  // Released only after the cast succeeded, so the early return above still frees the clone. From
  // here until CreateEditCommand gets it, copy is the only pointer to the object.
  clone.release();
  copy->SetEnabled(enable);
  design->ExecCommand(ui->CreateEditCommand(GetDesignInstance(), GetModule(), setup->GetName(), copy));
}

void EMSolveSetupCmdTarget::OnClearLinkedData() {
  EMDesignBase* design = GetEMDesign();
  if (!design) return;
  // A selected setup limits the clearing to that setup by name; without one, the command for the
  // whole design runs.
  if (GetSelectedSolveSetupItem()) {
    std::vector<AString> names;
    GetSelectedSetupNames(names);
    design->ExecCommand(std::make_unique<ClearSolveSetupLinkedDataCommand>(GetDesignInstance(), GetModule(), names));
  } else {
    design->ExecCommand(std::make_unique<ClearLinkedDataCommand>(GetDesignInstance()));
  }
}

void EMSolveSetupCmdTarget::OnRestartTransientSolve() {
  if (EMDesignBase* design = GetEMDesign())
    design->ExecCommand(
        std::make_unique<RestartTransientSolveCmd>(GetDesignInstance(), GetModule(), GetSelectedSetupName()));
}

void EMSolveSetupCmdTarget::OnRevertToInitialTemperature() {
  // Having no selection is an expected case: the update handler also enables this command when
  // some setup of the design qualifies, and an empty name is then passed.
  const CSolveSetup* setup = SetupOf(GetSelectedItem());
  if (EMDesignBase* design = GetEMDesign())
    design->ExecCommand(std::make_unique<RevertToInitialTemperatureCommand>(
        GetDesignInstance(), GetModule(), setup ? setup->GetName() : AString()));
}

void EMSolveSetupCmdTarget::OnListAnalysis() {
  DesignBase* design = GetModule() ? GetModule()->GetDesign() : nullptr;
  if (!design) {
    QUO_ASSERT(0);
    return;
  }
  std::vector<CPropertyPage*> pages;
  design->GetListDlgPages(pages);
  design->DisplayListDlg(GetDesignInstance(), pages, 4, true);
}

void EMSolveSetupCmdTarget::OnViewSolution(unsigned id) {
  const ISimulationSetup* setup = GetDefaultSimulationSetup();
  EMDesignBase* design = GetEMDesign();
  if (!setup || !design) {
    QUO_ASSERT(0);
    return;
  }
  std::vector<const ISetupSolution*> solutions;
  setup->GetSolutions(solutions);
  const AString variation = GetDesignInstance() ? GetDesignInstance()->GetCurrentVariationKey() : AString();
  // The key keeps these two values if neither step below finds a solution.
  long solutionID = id::invalidID;
  long subID = setup->GetDefaultSubID();
  // The latest solution of the current variation, else the latest of all.
  for (auto it = solutions.rbegin(); it != solutions.rend() && solutionID == id::invalidID; ++it) {
    // The walk starts at the back and ends once solutionID is set. With solutions A, B and C of
    // which A and B match, B is taken.
    if (*it && (*it)->MatchesVariation(variation, id::invalidID)) {
      solutionID = (*it)->GetKeySolutionID();
      subID = (*it)->GetKeySubID();
    }
  }
  // Only the last entry is considered here, whatever its variation, and a null entry leaves the
  // defaults in place.
  if (solutionID == id::invalidID && !solutions.empty() && solutions.back()) {
    solutionID = solutions.back()->GetKeySolutionID();
    subID = solutions.back()->GetKeySubID();
  }
  SolutionVariationKey key(setup->GetSetupID(), variation, solutionID, subID);
  design->GetDisplayItemsManager().CreateViewDialog(dynamic_cast<DesignInstanceBase*>(GetDesignInstance()), key,
                                                    static_cast<long>(id), true);
}

void EMSolveSetupCmdTarget::OnViewSolnIndependentDisplay(unsigned id) {
  const ISimulationSetup* setup = GetDefaultSimulationSetup();
  EMDesignBase* design = GetEMDesign();
  if (!setup || !design) {
    QUO_ASSERT(0);
    return;
  }
  const AString variation = GetDesignInstance() ? GetDesignInstance()->GetCurrentVariationKey() : AString();
  // Both solution IDs stay invalid, as this display is keyed by setup and variation alone.
  SolutionVariationKey key(setup->GetSetupID(), variation, id::invalidID, id::invalidID);
  design->ShowDisplayItemsDlg(dynamic_cast<DesignInstanceBase*>(GetDesignInstance()), key, static_cast<long>(id));
}

// ---- update handlers

void EMSolveSetupCmdTarget::OnUpdateSetupForAnalyze(CCmdUI* cmdUI) {
  if (cmdUI) cmdUI->Enable(HasSelectedAnEnabledSetup());
}

void EMSolveSetupCmdTarget::EnableClearLinkedData(CCmdUI* cmdUI) {
  if (!cmdUI) return;
  EMDesignBase* design = GetEMDesign();
  ILinkedDataManager* links = design ? design->GetLinkedDataMgr() : nullptr;
  bool enable = false;
  if (links) {
    // With a selection, one link of that setup that has data is enough, and the loop stops there.
    // Without one, the two invalid IDs ask about the design as a whole. If the module has no
    // selected solve setup although a simulation setup is selected, the command stays disabled.
    if (GetSelectedSimulationSetup()) {
      const CSolveSetup* setup = GetModule() ? GetModule()->GetSelectedSolveSetup() : nullptr;
      if (setup) {
        std::set<std::int32_t> ids;
        links->GetLinkIDsOfSetup(ids, setup->GetID());
        for (std::int32_t linkID : ids) {
          if (links->HasLinkedData(linkID, setup->GetID())) {
            enable = true;
            break;
          }
        }
      }
    } else {
      enable = links->HasLinkedData(id::invalidID, id::invalidID);
    }
  }
  cmdUI->Enable(enable);
}

bool EMSolveSetupCmdTarget::HasSimulationSetups(bool withLinked) const {
  const EMDesignBase* design = GetEMDesign();
  const ISolutionMgr* mgr = design ? design->GetISolutionMgr() : nullptr;
  // Without solution data the answer is no, even if setups exist, and the list is not built.
  if (!mgr || !mgr->HasSolutionData()) return false;
  std::vector<const ISimulationSetup*> setups;
  return mgr->GetSimulationSetups(setups, false, withLinked) != 0;
}

void EMSolveSetupCmdTarget::EnableConvergence(CCmdUI* cmdUI) {
  // Passes false for linked setups, whereas the profile and solution data handler passes true, so
  // the two commands can differ in the same design.
  if (cmdUI) cmdUI->Enable(HasSimulationSetups(false));
}

void EMSolveSetupCmdTarget::OnUpdateProfileOrSolutionData(CCmdUI* cmdUI) {
  if (cmdUI) cmdUI->Enable(HasSimulationSetups(true));
}

void EMSolveSetupCmdTarget::EnableCreateQuickReport(CCmdUI* cmdUI, unsigned) {
  if (!cmdUI) return;
  const EMDesignBase* design = GetEMDesign();
  // A manager of another class gives null and disables the command. Unlike HasSimulationSetups,
  // this does not ask HasSolutionData, so a setup without results is enough.
  const auto* mgr = design ? dynamic_cast<const BaseSolutionManager*>(design->GetISolutionMgr()) : nullptr;
  std::vector<const ISimulationSetup*> setups;
  cmdUI->Enable(mgr && mgr->GetSimulationSetups(setups, false, false) != 0);
}

// Two ways to qualify: feedback can be applied and a temperature waits in the drop box, or
// feedback has already been applied. The caller must pass a non-null solutions, as it is used
// untested.
bool EMSolveSetupCmdTarget::QualifiesForRevert(const CSolutionModule* solutions, const ISimulationSetup* setup) const {
  return (solutions->CanThermalFeedbackBeApplied(setup) && solutions->HasTemperatureInThermalFeedbackDropBox(setup)) ||
         solutions->HasAppliedThermalFeedback(setup);
}

void EMSolveSetupCmdTarget::OnUpdateRevertToInitialTemperature(CCmdUI* cmdUI) {
  if (!cmdUI) return;
  const EMDesignBase* design = GetEMDesign();
  const CSolutionModule* solutions = design ? design->GetSolutionModule() : nullptr;
  bool enable = false;
  if (solutions) {
    if (const ISimulationSetup* selected = GetSelectedSimulationSetup()) {
      enable = QualifiesForRevert(solutions, selected);
    } else if (const ISolutionMgr* mgr = design->GetISolutionMgr()) {
      std::vector<const ISimulationSetup*> setups;
      if (mgr->GetSimulationSetups(setups, false, false) != 0) {
        for (const ISimulationSetup* s : setups) {
          // One qualifying setup is enough to enable the command, so the search ends at the first.
          if (s && QualifiesForRevert(solutions, s)) {
            enable = true;
            break;
          }
        }
      }
    }
  }
  cmdUI->Enable(enable);
}
