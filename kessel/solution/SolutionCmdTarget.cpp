/*
 * Carries out the menu commands of a results folder by passing them on to the instance, its design
 * or a dialog, using the pointers given to Init. The design is looked up again from the instance
 * on each call, and a command without the objects it needs returns silently. The update methods
 * answer the same question for the menu, so an item is greyed when its command would have nothing
 * to work on. Opening reports ends in the same update step that the menu offers by itself.
 */
#include "kessel/solution/SolutionCmdTarget.h"

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/ReportView.h"
#include "host/appframe/VariableList.h"
#include "host/plinth/Assert.h"
#include "host/resultstore/SolutionManager.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/design/EMDesignInstanceBase.h"
#include "kessel/solution/SolutionCleanupDialog.h"
#include "kessel/solution/SolutionFolder.h"
#include "host/viewassets/ItemBase.h"
#include "kessel/solution/SolutionModule.h"

namespace {

// Solutions that reports can be made from.
constexpr int kReportableSolutions = 26;

// Accepts null, so the report items are greyed on a target that has no instance yet.
bool HasReports(const DesignInstanceBase* instance) { return instance && !instance->GetReports().empty(); }

}  // namespace

void CSolutionCmdTarget::OnCreateReport() {
  DesignBase* design = m_Instance ? m_Instance->GetDesignBase() : nullptr;
  // Creating a report is a member of the EM instance type only. The cast gives null for a null
  // instance too, so one test covers both cases.
  auto* em = dynamic_cast<EMDesignInstanceBase*>(m_Instance);
  if (!design || !em) return;
  // Set up before the report is created and alive until the function returns, so the design's
  // variables are in scope during the whole creation.
  VariableNameSpace names(1, 1, 0);
  design->SetupVariableNameSpace(names, false);
  em->CreateNewReport(m_Folder);
}

void CSolutionCmdTarget::OnDeleteAllReports() {
  DesignBase* design = m_Instance ? m_Instance->GetDesignBase() : nullptr;
  if (!design) return;
  VariableNameSpace names(1, 1, 0);
  design->SetupVariableNameSpace(names, false);
  // Takes the last report on each pass and asks for the list again, since removal changes it; an
  // iterator kept across passes could dangle.
  while (!m_Instance->GetReports().empty()) {
    IReport* report = m_Instance->GetReports().back().get();
    // The report's tree item leaves its parent (the folder) before it goes.
    if (IItem* item = report->GetItem()) {
      if (IItem* parent = item->GetParentItem()) parent->RemoveChildItem(item);
      if (m_Folder) m_Folder->RemoveChildItem(item);
    }
    // Takes over ownership, so the report is destroyed at the end of this pass, after its tree
    // item has been detached.
    std::unique_ptr<IReport> gone = m_Instance->RemoveReportFromList(report);
    // A report the list did not give up would still be last on the next pass, and the loop would
    // never end.
    if (!gone) break;
  }
}

void CSolutionCmdTarget::OnCleanupSolutions() {
  // A design that is not an EM design gives null here, and no dialog opens.
  auto* design = dynamic_cast<EMDesignBase*>(m_Instance ? m_Instance->GetDesignBase() : nullptr);
  if (!design) return;
  CSolutionCleanupDialog dialog(design, design->GetSolutionModule());
  dialog.DoModal();
}

void CSolutionCmdTarget::OnCreateOutputVariables() {
  if (DesignBase* design = m_Instance ? m_Instance->GetDesignBase() : nullptr)
    design->OnCreateOutputVariables(nullptr, m_Instance);
}

void CSolutionCmdTarget::OnBrowseSolutions() {
  DesignBase* design = m_Instance ? m_Instance->GetDesignBase() : nullptr;
  if (!design) return;
  // The module's name labels the browser; without a module the fixed text takes its place.
  design->BrowseSolutions(m_Instance->GetIDesignEditorInstance(), m_Module ? m_Module->GetModuleName() : AString(L"Solutions"));
}

void CSolutionCmdTarget::OnUpdateReports() {
  if (auto* em = dynamic_cast<EMDesignBase*>(m_Instance ? m_Instance->GetDesignBase() : nullptr))
    em->ForceCentralizedUpdateReports(false);
}

void CSolutionCmdTarget::OnOpenAllReports() {
  if (!m_Instance) return;
  bool opened = false;
  for (const auto& report : m_Instance->GetReports()) {
    // Reports without a view of their own are skipped.
    auto* withView = dynamic_cast<IReportWithView*>(report.get());
    CReportView* view = withView ? withView->GetReportView() : nullptr;
    // OpenFor stands on the left of || on purpose: the other way round, the first success would
    // short-circuit the call and leave the remaining views closed.
    if (view && !view->IsOpenFor(m_Instance)) opened = view->OpenFor(m_Instance) || opened;
  }
  // One update after the loop serves all views opened; if each was already open, none runs.
  if (opened) OnUpdateReports();
}

void CSolutionCmdTarget::OnUpdateCreateReport(CCmdUI* cmdUI) {
  if (!cmdUI) return;
  DesignBase* design = m_Instance ? m_Instance->GetDesignBase() : nullptr;
  const BaseSolutionManager* mgr = design ? design->GetSolutionManager() : nullptr;
  // The check yields its condition, so a missing manager is both reported and handled by disabling
  // the item.
  if (!QUO_ASSERT_TEXT(mgr, "mSolutionMgr")) {
    cmdUI->Enable(false);
    return;
  }
  std::vector<const ISolution*> solutions;
  mgr->GetSolutionList(kReportableSolutions, solutions);
  cmdUI->Enable(!solutions.empty());
}

void CSolutionCmdTarget::OnUpdateDeleteAllReports(CCmdUI* cmdUI) {
  if (cmdUI) cmdUI->Enable(HasReports(m_Instance));
}

void CSolutionCmdTarget::OnUpdateOpenAllReports(CCmdUI* cmdUI) {
  if (cmdUI) cmdUI->Enable(HasReports(m_Instance));
}

void CSolutionCmdTarget::OnUpdateUpdateReports(CCmdUI* cmdUI) {
  if (cmdUI) cmdUI->Enable(HasReports(m_Instance));
}
