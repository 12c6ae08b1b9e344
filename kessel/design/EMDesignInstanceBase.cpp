/*
 * Connects a design instance with its reports and with the solution module of its design. Most
 * methods walk from the instance to the design and on to that module, and accept that either may
 * be absent. Reports come in through AddReport, as a project command, or through Read, which
 * merges those of the instance's block with older ones kept by the solution manager. The plot
 * setting is shared by the whole process and looked up once, while the command target is built on
 * first use and kept by the instance.
 */
#include "kessel/design/EMDesignInstanceBase.h"

#include <algorithm>
#include <cstdlib>

#include "host/appframe/FactoryBase.h"
#include "host/appframe/Modeler.h"
#include "host/appframe/Project.h"
#include "host/appframe/ReportCommands.h"
#include "host/appframe/ReportView.h"
#include "host/mfc/Dialog.h"
#include "host/plinth/Assert.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"
#include "kessel/design/EMDefaults.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/solution/SolutionCmdTarget.h"
#include "kessel/solution/SolutionModule.h"

namespace {
// The category of solutions that reports can be made from.
constexpr int kReportableSolutions = 26;

// -1 unknown, 0 false, 1 true.
int g_PlotV2 = -1;
}  // namespace

EMDesignInstanceBase::EMDesignInstanceBase(const AString& name, const AString& secondName, IItem* parent, unsigned id)
    : DesignInstanceBase(name, secondName, parent, id) {}

EMDesignInstanceBase::~EMDesignInstanceBase() = default;

// Gives null both when there is no design and when it is of another kind, so callers test the
// result.
EMDesignBase* EMDesignInstanceBase::GetEMDesign() const { return dynamic_cast<EMDesignBase*>(GetDesignBase()); }

// The title gets a text only while the modeler is in post-processing mode; without a design or
// modeler it is empty.
AString EMDesignInstanceBase::GetStatusStringForTitle() {
  EMDesignBase* d = GetEMDesign();
  I3DModeler* modeler = d ? d->GetModeler() : nullptr;
  if (modeler && modeler->GetEditorMode() == I3DModeler::k_PostProcessingMode) return LoadEMString(18052);
  return AString();
}

// Takes ownership of `report` on entry, so the early return frees it too. The caller must not use
// the pointer to delete it afterwards.
void EMDesignInstanceBase::AddReport(IReport* report) {
  std::unique_ptr<IReport> owned(report);
  QUO_ASSERT_TEXT(!GetIDesktop()->SupportsNewReports(), "! GetIDesktop()->SupportsNewReports()");
  EMDesignBase* d = GetEMDesign();
  CSolutionModule* module = d ? d->GetSolutionModule() : nullptr;
  if (!module || !owned) return;
  // The report is prepared before its item is asked for and before the command takes it over.
  owned->PrepareReport();
  AString itemName = owned->GetItem() ? owned->GetItem()->GetItemName() : AString();
  (void)itemName;
  IItem* folder = module->GetFolder(this);
  auto cmd = std::make_unique<AddReportCmd>(this, folder, std::move(owned), true);
  // Without a project the command is dropped unexecuted at the end of the method.
  if (IProject* p = GetIProject()) p->ExecuteCommand(std::move(cmd));
}

void EMDesignInstanceBase::DestroyProductModuleMenu() {
  CMenu& menu = GetProductModuleMenu();
  // A menu without a handle was never built or is already gone, so there is nothing to destroy.
  if (menu.GetSafeHmenu()) menu.DestroyMenu();
}

void EMDesignInstanceBase::CentralizedUpdateReports(bool) {
  QUO_ASSERT_TEXT(false, "!\"This is obsolete in Centralized Update 2\"");
}

int EMDesignInstanceBase::GetResultsFolderOrderNum() const {
  EMDesignBase* emDB = GetEMDesign();
  // A missing design or module is reported as a fault, and 0 is returned so that the caller can go
  // on.
  if (!QUO_ASSERT_TEXT(emDB != nullptr && emDB->GetSolutionModule() != nullptr,
                       "emDB != NULL && emDB->GetSolutionModule() != NULL"))
    return 0;
  return emDB->GetSolutionModule()->GetResultsFolderOrderNum();
}

// The environment is read on the first call and the answer kept. Unset means yes; otherwise the
// leading number decides: "0" and "off" both parse as 0 and mean no, "2" means yes.
bool EMDesignInstanceBase::UsePlotV2WithReporterV2() const {
  if (g_PlotV2 < 0) {
    const char* env = std::getenv("QUORRA_USE_PLOT2DV2");
    g_PlotV2 = env ? (std::strtol(env, nullptr, 10) != 0 ? 1 : 0) : 1;
  }
  return g_PlotV2 == 1;
}

// Back to unknown, so the next call reads the environment again.
void EMDesignInstanceBase::ForgetPlotV2Setting() { g_PlotV2 = -1; }

bool EMDesignInstanceBase::Write(io::CBlock& block, ReadMethod method) const {
  // The data goes into a separate block first, and `block` receives it only when all was written,
  // so a failure leaves no partial instance there.
  io::CBlock own(GetInstanceBlockName());
  bool ok = WriteBaseInstanceData(own, method);
  if (ok) block << std::move(own);
  return ok;
}

io::ReadError EMDesignInstanceBase::Read(const io::CBlock& block) {
  EMDesignBase* d = GetEMDesign();
  CSolutionModule* module = d ? d->GetSolutionModule() : nullptr;
  const BaseSolutionManager* mgr = module ? module->GetManager() : nullptr;
  // Collected before the instance's own block is read, but added only after that has succeeded.
  std::vector<OldReportItem> oldReports;
  // A product without solutions (the least design) has no old reports to hand
  // over; a solution module without its manager is a fault.
  if (module && QUO_ASSERT_TEXT(mgr, "mSolutionMgr") && mgr->AreOldReportStructuresSupported())
    mgr->GetOldReportItems(oldReports);
  std::vector<IReport*> reports;
  io::ReadError result = ReadBaseInstanceData(block, reports);
  // The older reports kept beside the solutions become the instance's, after
  // those of its block; a name the instance has (case ignored) is not taken
  // twice. Nothing is taken from a block that did not read.
  if (result >= 0) {
    for (const OldReportItem& old : oldReports) {
      if (old.name.empty()) continue;
      // Fetched anew for each old report, so those added in this loop count too: of "Plot 1" and
      // "PLOT 1" only the first is taken.
      const auto& held = GetReports();
      const bool taken = std::any_of(held.begin(), held.end(),
                                     [&](const auto& r) { return r->GetReportName().CompareNoCase(old.name) == 0; });
      if (!taken) AddReportToList(std::make_unique<CViewedReport>(old.name, old.type));
    }
  }
  // Must be set before an instance with reports is read, since the loop below asks it which kind
  // of reports is in use.
  IDesktop* desktop = GetGlobalIDesktop();
  // Runs over all reports the instance holds, old ones included, and also after a failed read. The
  // type is corrected before PostRead, so that PostRead works with the final one.
  for (const auto& r : GetReports()) {
    unsigned type = r->GetReportType();
    if (GetFixedReportTypeOnRead(type)) r->SetReportType(type);
    r->PostRead();
    if (!desktop->SupportsNewReports()) {
      IItem* itm = r->GetItem();
      IItem* folder = module ? module->GetFolder(this) : nullptr;
      if (!QUO_ASSERT_TEXT(itm, "itm") || !QUO_ASSERT_TEXT(folder, "folder")) continue;
      // Without the new reports each report's item is hung under the results folder here. One
      // without an item, or without a folder, is reported and skipped, and the rest go on.
      folder->AddChildItem(itm);
    }
  }
  return result;
}

bool EMDesignInstanceBase::GetResultsFolderContextMenusFromProduct(CMenu* menu) const {
  // The menu entries are counted from 0, and the final position is not needed here.
  int position = 0;
  return GetResultsFolderMenusFromProduct(menu, position);
}

// Creates the target on the first call that finds a module and reuses it later. The list gets a
// plain pointer, so the target stays owned by the instance. The result is false whether or not a
// target was added.
bool EMDesignInstanceBase::GetResultsFolderCommandTargetsFromProduct(std::vector<CCmdTarget*>& targets) {
  EMDesignBase* d = GetEMDesign();
  CSolutionModule* module = d ? d->GetSolutionModule() : nullptr;
  if (!m_CmdTarget && module) {
    m_CmdTarget = module->CreateCmdTarget();
    if (m_CmdTarget) m_CmdTarget->Init(this, nullptr, module, module->GetSolveSetupMgr());
  }
  if (QUO_ASSERT_TEXT(m_CmdTarget, "0")) targets.push_back(m_CmdTarget.get());
  return false;
}

IReport* EMDesignInstanceBase::CreateNewReport(IItem* item) {
  DesignBase* d = GetDesignBase();
  std::vector<const ISolution*> solutions;
  if (ISolutionMgr* mgr = d ? d->GetISolutionMgr() : nullptr) mgr->GetSolutionList(kReportableSolutions, solutions);
  // The user is stopped only when there are no solutions and the design has unsaved changes. With
  // nothing to save, the report is created even without solutions.
  if (solutions.empty() && d && d->AreThereChangesToSave()) {
    // Has to live until the message box closes, so that the text is loaded and shown under the
    // factory's module state.
    CFactoryModuleStateScope state(d->GetFactory());
    AfxMessageBox(LoadEMString(18091), MB_OK);
    return nullptr;
  }
  return DoCreateNewReport(item);
}

// Updates the reports only if the product's update mode is "on completion" and the desktop
// supports the new reports; otherwise the call has no effect. Neither argument is used.
void EMDesignInstanceBase::OnParavexAnalysisComplete(RunStatusType, long) {
  EMDesignBase* d = GetEMDesign();
  if (!d) return;
  EMDefaults* defaults = d->GetEMDefaults(GetIDesktop());
  if (!defaults || defaults->GetReportUpdateMode(d->GetProductName()) != EMDefaults::k_ReportUpdateOnCompletion) return;
  IDesignDerivedDataManager2* ddm = d->GetIDesignDerivedDataManager2();
  if (ddm && GetIDesktop()->SupportsNewReports()) ddm->CentralizedUpdate(nullptr);
}
