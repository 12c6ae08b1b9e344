/*
 * Keeps a results folder and a command target for each design instance that needs them, and
 * decides what a command does to the solved results. The owning map ties folder and target
 * together, from OnAddInstance to OnRemoveInstance. DoUpdate reads the info records that a command
 * carries and calls the matching invalidation and setup hooks, while DoSynchronize brings the
 * setups, the solution state and the views into line. Solved variations are collected from the
 * solution manager and can be applied back to an instance.
 */
#include "kessel/solution/SolutionModule.h"

#include <memory>
#include <set>
#include <vector>

#include "host/kernel/GeometryCommandInfo.h"
#include "host/linkbridge/DataLinkCmdInfo.h"
#include "host/linkbridge/LinkedDataManager.h"
#include "host/linkbridge/LinkedDesign.h"
#include "host/plinth/Assert.h"
#include "host/plugframe/MeshSetupCmdInfo.h"
#include "host/plugframe/SolveSetupModule.h"
#include "host/resultstore/SolutionCmdInfo.h"
#include "host/servicekit/SolveSetup.h"
#include "host/viewassets/PropServer.h"
#include "host/viewkit/QuorraCommand.h"
#include "kessel/boundary/BoundaryCmdInfo.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/solution/SolutionCmdTarget.h"
#include "kessel/solution/SolutionFolder.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/ParvVariable.h"
#include "host/mfc/Dialog.h"
#include "host/plinth/MessageManager.h"
#include "host/resultstore/SolutionManager.h"
#include "host/viewassets/ItemBase.h"
#include "host/viewkit/Desktop.h"

CSolutionModule::CSolutionModule(DesignBase* design, const CSolveSetupMgr* setupMgr, int)
    : BaseModule(design, k_ModuleID, AString(L"Solutions")), m_SetupMgr(setupMgr) {}

CSolutionModule::~CSolutionModule() = default;

// The module keeps ownership. The pointer is good until OnRemoveInstance, and it is null for an
// instance that has no folder.
IItem* CSolutionModule::GetFolder(IDesignInstance* instance) {
  auto it = m_Folders.find(instance);
  return it == m_Folders.end() ? nullptr : it->second.folder.get();
}

std::unique_ptr<CSolutionFolder> CSolutionModule::CreateSolutionFolder(CSolutionCmdTarget* target,
                                                                       IDesignInstance* instance) {
  return std::make_unique<CSolutionFolder>(this, target, instance);
}

void CSolutionModule::OnAddInstance(IDesignInstance* instance) {
  // Null and repeated instances are ignored, so a caller need not check whether the folder exists.
  if (!instance || m_Folders.count(instance)) return;
  IDesktop* desktop = instance->GetIDesktop();
  if (desktop && desktop->SupportsNewReports()) return;
  Folder entry;
  // The target comes first because the folder's constructor takes it; Init then gives the target
  // the folder. Both hold plain pointers to each other, so they live and die together in one
  // entry.
  entry.target = CreateCmdTarget();
  entry.folder = CreateSolutionFolder(entry.target.get(), instance);
  // Without a folder the entry is dropped here, and the new target is destroyed with it.
  if (!entry.folder) return;
  if (entry.target)
    entry.target->Init(dynamic_cast<DesignInstanceBase*>(instance), entry.folder.get(), this, m_SetupMgr);
  auto* parent = dynamic_cast<IItem*>(instance);
  IProjectWindow* window = desktop ? desktop->GetProjectWindow() : nullptr;
  // The window inserts the folder if it already shows the instance. In the other cases, including
  // a failed insert, the folder becomes a child of the instance directly, so it is in place when a
  // window shows the instance later.
  if (!(window && parent && window->ContainsItem(parent) && window->InsertItem(entry.folder.get(), parent, 1)) && parent)
    parent->AddChildItem(entry.folder.get());
  // Moving the entry moves just the owning pointers; the folder and target stay at their
  // addresses, so the pointers given out above remain valid.
  m_Folders.emplace(instance, std::move(entry));
  SyncSolutionState(nullptr);
}

void CSolutionModule::OnRemoveInstance(IDesignInstance* instance) {
  auto it = m_Folders.find(instance);
  if (it == m_Folders.end()) return;
  CSolutionFolder* folder = it->second.folder.get();
  // Window and parent hold plain pointers to the folder, so it is taken out of both before the
  // erase destroys it.
  if (IProjectWindow* window = folder->GetProjectWindow()) window->RemoveItem(folder);
  if (auto* parent = dynamic_cast<IItem*>(instance)) parent->RemoveChildItem(folder);
  m_Folders.erase(it);
}

// Appends to targets without clearing it, so a caller can collect from several modules. False
// means that nothing was added.
bool CSolutionModule::GetCommandTargets(IDesignInstance* instance, std::vector<CCmdTarget*>& targets) {
  auto it = m_Folders.find(instance);
  if (it == m_Folders.end() || !it->second.target) return false;
  targets.push_back(it->second.target.get());
  return true;
}

void CSolutionModule::GetAllSolvedVariationsInDesign(std::list<AString>& variations) const {
  variations.clear();
  DesignBase* design = GetDesign();
  // The module's own manager goes first; the design's is the fallback when SetManager has not been
  // called. With neither, the list is returned empty.
  const BaseSolutionManager* mgr = mSolutionMgr ? mSolutionMgr : (design ? design->GetSolutionManager() : nullptr);
  if (!mgr) return;
  std::vector<const ISimulationSetup*> setups;
  mgr->GetSimulationSetups(setups);
  std::vector<const ISolution*> solutions;
  mgr->GetSolutions(solutions);
  // The set finds repeats and the list keeps the order of discovery. If setup 1 gives A and B and
  // setup 2 gives B and C, the result is A, B, C.
  std::set<AString> seen;
  for (const ISimulationSetup* setup : setups)
    for (const ISolution* s : solutions) {
      // The setup loop is the outer one, so results are grouped by setup. A solution whose setup
      // is not in the manager's list contributes nothing.
      if (s->GetSetupID() != setup->GetID()) continue;
      std::vector<AString> keys;
      mgr->GetVariationKeys(s->GetID(), keys);
      for (const AString& k : keys)
        if (seen.insert(k).second) variations.push_back(k);
    }
}

// Offers the solved variations and sets the chosen one on the instance. It changes nothing when
// there is no design, nothing is solved, the user cancels, the current variation is chosen, or the
// key does not resolve.
void CSolutionModule::DoApplySolvedVariation(IDesignInstance* instance) {
  auto* dib = dynamic_cast<DesignInstanceBase*>(instance);
  DesignBase* design = dib ? dib->GetDesignBase() : nullptr;
  if (!design) return;
  // Stays in force until the function returns, so it covers the message box and the chooser as
  // well.
  CFactoryModuleStateScope moduleState(design->GetFactory());
  // Goes into the chooser as the present key and comes back as the chosen one.
  AString key = dib->GetCurrentVariationKey();
  std::list<AString> solved;
  GetAllSolvedVariationsInDesign(solved);
  if (solved.empty()) {
    QuorraMessage msg(QuorraMessage::k_Error, 30000, 156, 30022, 6, AString(), AString(), false);
    IDesktop* desktop = dib->GetIDesktop();
    if (QuorraMessageManager* mm = desktop ? desktop->GetMessageManager() : nullptr)
      mm->AskUser(msg, MB_OK | MB_ICONERROR, 30022);
    else
      AfxMessageBox(L"There is no solved variation to apply.", MB_OK | MB_ICONERROR);
    return;
  }
  // Starts as true, so a chooser that accepts without setting it leads to no change.
  bool isCurrent = true;
  if (!dib->ChooseSolvedVariation(isCurrent, key, solved) || isCurrent) return;
  const IVariableServer* designServer = design->GetIDesignEditor() ? design->GetIDesignEditor()->GetVariableServer() : nullptr;
  IDesignMgr* dm = design->GetIDesignMgr();
  VariableValues values;
  // A key that does not resolve changes nothing.
  if (VariableValues::ResolveVariationKey(key, designServer, values, dm ? &dm->GetProjectVariables() : nullptr, true) < 0)
    return;
  PropList list(1);
  dib->GetParavexVars(list, 1, true);
  std::vector<const Property*> variables;
  // Collects pointers to the entries that the instance may set. The values written below go into
  // the list for the whole key, but just these entries are passed on, which keeps dependent and
  // read-only variables out.
  for (const Property& p : list)
    if (ParvVariable::IsApplicable(p)) variables.push_back(&p);
  // The list does not grow from here on: the pointers stay valid.
  for (const auto& [name, value] : values.GetVariables()) list.ChangeProp(name, value.GetText());
  // Must follow the ChangeProp calls: the pointers lead to the list entries, which hold the old
  // values until then.
  dib->ApplyDesignVariation(variables);
}

long CSolutionModule::GetInitialMeshInfoVersion(int) const { return id::invalidID; }

// The second list is left as the caller passed it, since the thermal query fills just one.
void CSolutionModule::GetISolutionListForThalmLink(const ISimulationSetup* setup, std::vector<ISolution*>& solutions,
                                                   std::vector<ISolution*>&) const {
  GetISolutionListForThalmThermalLink(setup, solutions);
}

// The link type is compared exactly, including case. For any other type both outputs keep what the
// caller put in.
void CSolutionModule::GetSweepsForThalmLink(const ISolution* solution, const AString& linkType,
                                            std::list<double>& sweeps, AString& text) const {
  if (linkType == AString(L"thalmThermal")) GetSweepsForThalmThermalLink(solution, sweeps, text);
}

void CSolutionModule::GetModelObjectsForThalmLink(const AString& linkType, std::list<AString>& first,
                                                  std::list<AString>& second) const {
  if (linkType == AString(L"thalmThermal")) GetModelObjectsForThalmThermalLink(first, second);
}

// Gives no points at this level: a call trips the assertion and leaves both outputs as they were.
void CSolutionModule::ListSweepPoints(bool, const std::vector<AString>&, AString&, std::vector<double>&) const {
  QUO_ASSERT_TEXT(false, "0");
}

const BaseSolutionManager* CSolutionModule::GetManager() const {
  QUO_ASSERT_TEXT(mSolutionMgr, "mSolutionMgr");
  return mSolutionMgr;
}

// The caller needs SetManager to have run. Unlike GetAllSolvedVariationsInDesign, this does not
// fall back to the design's manager.
BaseSolutionManager* CSolutionModule::GetManagerForEdit() {
  QUO_ASSERT_TEXT(mSolutionMgr, "mSolutionMgr");
  return mSolutionMgr;
}

// To be called once, while no manager is set. The module stores the plain pointer and does not
// delete it, so the manager must stay alive as long as the module uses it.
void CSolutionModule::SetManager(BaseSolutionManager* manager) {
  QUO_ASSERT_TEXT(mSolutionMgr == nullptr, "mSolutionMgr == NULL");
  mSolutionMgr = manager;
}

namespace {
// Keys under which a command stores its info records. They must match the numbers used by the code
// that attaches the records, or GetInfo finds nothing and the change goes unnoticed.
constexpr int kGeneralInfo = 1;
constexpr int kBoundaryInfo = 3;
constexpr int kSetupInfo = CSolveSetupDependencyObject::k_SolveSetupInfoKey;
constexpr int kSolutionDialogInfo = 26;
}  // namespace

// True without a command, and for a command that carries no record under the dialog key.
bool CSolutionModule::UpdateSolutionDialog(QuorraCommand* cmd) const {
  return !cmd || !cmd->GetInfo(kSolutionDialogInfo);
}

// Gives the command's one record of this kind, adding it on first use, so several setup changes in
// the same command gather in it. A null command gives null, which the callers take as nothing to
// record.
SolutionCmdInfo* CSolutionModule::GetOrCreateCmdInfo(QuorraCommand* cmd) {
  if (!cmd) return nullptr;
  QuorraCommandInfo* held = cmd->GetInfo(SolutionCmdInfo::k_InfoNumber);
  if (!held) return static_cast<SolutionCmdInfo*>(cmd->AddInfo(SolutionCmdInfo::k_InfoNumber, std::make_unique<SolutionCmdInfo>()));
  auto* info = dynamic_cast<SolutionCmdInfo*>(held);
  // Something of another type sits under the same number. It is replaced by an empty record, so
  // the caller still gets one that it can fill.
  if (!QUO_ASSERT_TEXT(info != nullptr, "theInfo != NULL"))
    info = static_cast<SolutionCmdInfo*>(cmd->ReplaceInfo(SolutionCmdInfo::k_InfoNumber, std::make_unique<SolutionCmdInfo>()));
  return info;
}

void CSolutionModule::AddCommandInfoForNewSetup(long setupId, QuorraCommand* cmd) {
  if (SolutionCmdInfo* info = GetOrCreateCmdInfo(cmd)) {
    info->SetInfoTypeFlags(1);
    // The subtype bits are the ones DoUpdate tests on setup info: 0x10 for new, 8 for deleted, 2
    // or 4 for edited.
    info->SetInfoSubTypeFlags(0x10);
    info->AddNewElement(static_cast<int>(setupId));
  }
}

void CSolutionModule::AddCommandInfoForDeletedSetup(long setupId, QuorraCommand* cmd) {
  if (SolutionCmdInfo* info = GetOrCreateCmdInfo(cmd)) {
    info->SetInfoTypeFlags(1);
    info->SetInfoSubTypeFlags(8);
    info->AddDeletedElement(static_cast<int>(setupId));
  }
}

void CSolutionModule::AddCommandInfoForEditedSetup(long setupId, QuorraCommand* cmd) {
  SolutionCmdInfo* info = GetOrCreateCmdInfo(cmd);
  const QuorraCommandInfo* setupInfo = cmd ? cmd->GetInfo(kSetupInfo) : nullptr;
  if (!info || !setupInfo) return;
  // The flags are copied from the setup info, not fixed as for new and deleted setups, because an
  // edit comes in more than one kind and the difference has to be kept.
  info->SetInfoTypeFlags(setupInfo->GetInfoType());
  info->SetInfoSubTypeFlags(setupInfo->GetInfoSubType());
  info->AddEditedElement(static_cast<int>(setupId));
}

// Tests each kind of info in turn, and the tests do not exclude one another: a command that
// carries both geometry and setup info runs both parts. Passing id::invalidID to a hook means that
// the change is not tied to one setup.
bool CSolutionModule::DoUpdate(QuorraCommand* cmd) {
  if (!cmd) return true;
  // Property changes whose flags say solved results may be out of date.
  if (const auto* prop = dynamic_cast<const PropertyCommandInfo*>(cmd->GetInfo(PropertyCommandInfo::k_Kind));
      prop && (prop->GetPropertyFlags() & (1 | 2 | 4 | 8 | 0x10)))
    OnSolutionsInvalidated(cmd, id::invalidID);
  // Geometry info without type bit 1 is ignored. With it, listed elements cost the mesh, while a
  // change that lists none costs just the solutions.
  if (const QuorraCommandInfo* geo = cmd->GetInfo(IGeometryQuorraCommandInfo::k_InfoNumber); geo && geo->HasInfoType(1)) {
    // Bodies that came, went or changed leave no mesh usable.
    if (dynamic_cast<const IGeometryQuorraCommandInfo*>(geo) && geo->HasElements()) OnMeshInvalidated(cmd);
    else OnSolutionsInvalidated(cmd, id::invalidID);
  }
  // A design that is not a linked one, or has no linked data manager, skips this.
  if (cmd->GetInfo(DataLinkCmdInfo::k_InfoNumber)) {
    auto* linked = dynamic_cast<ILinkedDesign*>(GetDesign());
    if (ILinkedDataManager* mgr = linked ? linked->GetLinkedDataMgr() : nullptr) mgr->ProcessCommand(cmd);
  }
  // The flags are tried from the widest effect down, and the first that is set decides. With both
  // mSpecialChange and mPortChanged set, just the mesh hook is called. Info of an unexpected type
  // falls back to invalidating the solutions.
  if (const QuorraCommandInfo* b = cmd->GetInfo(kBoundaryInfo); b && b->HasInfoType(1)) {
    const auto* bnd = dynamic_cast<const CBoundaryCmdInfo*>(b);
    if (!QUO_ASSERT_TEXT(bnd, "bndInfo")) OnSolutionsInvalidated(cmd, id::invalidID);
    else if (bnd->mSpecialChange) OnMeshInvalidated(cmd);
    else if (bnd->mPortChanged) OnSourcesChanged(cmd, id::invalidID);
    else OnSolutionsInvalidated(cmd, id::invalidID);
  }
  if (const QuorraCommandInfo* s = cmd->GetInfo(kSetupInfo)) {
    // The first matching subtype wins, so info with 0x10 and 2 both set is handled as an insertion
    // and not as an edit as well.
    if (s->HasInfoSubType(0x10)) {
      // The ids are copied because the hooks receive the command too, and a change to its info
      // must not disturb the loop.
      const std::vector<int> ids = s->GetNewElements();
      for (int id : ids) OnSetupInserted(id, cmd);
    } else if (s->HasInfoSubType(8)) {
      const std::vector<int> ids = s->GetDeletedElements();
      for (int id : ids) OnSetupDeleted(id, cmd);
    } else if (s->HasInfoSubType(2 | 4)) {
      const std::vector<int> ids = s->GetEditedElements();
      const auto* ss = dynamic_cast<const CSolveSetupCmdInfo*>(s);
      QUO_ASSERT_TEXT(ss, "ssInfo");
      // If the info is not of the expected type, both flags are false and the setups are still
      // reported as edited.
      const bool linked = ss && ss->mLinkedDataFlag;
      const bool reset = ss && ss->mResetFlag;
      for (int id : ids) {
        // The edit is reported before its consequences. Both follow-up calls pass this setup's id,
        // so results of other setups are not named.
        OnSetupEdited(id, cmd);
        if (linked) OnSourcesChanged(cmd, id);
        if (reset) OnSolutionsInvalidated(cmd, id);
      }
    }
  }
  if (const QuorraCommandInfo* g = cmd->GetInfo(kGeneralInfo); g && g->HasInfoType(1))
    OnSolutionsInvalidated(cmd, id::invalidID);
  if (const auto* mesh = dynamic_cast<const IMeshSetupCmdInfo*>(cmd->GetInfo(IMeshSetupCmdInfo::k_InfoNumber));
      mesh && mesh->IsMeshInvalidated())
    OnMeshInvalidated(cmd);
  return true;
}

// Synchronizes the setups first, then the solution state, then the views, so the later steps work
// on setups that are up to date. It also accepts a null command, which skips the parts that depend
// on info records.
void CSolutionModule::DoSynchronize(QuorraCommand* cmd) {
  if (const QuorraCommandInfo* s = cmd ? cmd->GetInfo(kSetupInfo) : nullptr) {
    // New setups are synchronized when the command is being done; edited ones are synchronized in
    // any direction, undo included.
    if (s->HasInfoSubType(0x10) && cmd->IsDo()) {
      const std::vector<int> ids = s->GetNewElements();
      for (int id : ids) OnSetupSynchronized(id, cmd);
    } else if (s->HasInfoSubType(2 | 4)) {
      const std::vector<int> ids = s->GetEditedElements();
      for (int id : ids) OnSetupSynchronized(id, cmd);
    }
  }
  bool changed = SyncSolutionState(cmd);
  if (cmd && cmd->GetInfo(kGeneralInfo)) {
    if (auto* em = dynamic_cast<EMDesignBase*>(GetDesign())) em->SetupEMDisplayItemsDlg();
    else QUO_ASSERT_TEXT(false, "0");
  }
  // Counts each call, even one that found no change in the solution state.
  IncrementDesignChangeCount();
  // Such a boundary change must reach the views even if SyncSolutionState reported no change, so
  // it sets the flag without looking at that result.
  if (const auto* bnd = cmd ? dynamic_cast<const CBoundaryCmdInfo*>(cmd->GetInfo(kBoundaryInfo)) : nullptr;
      bnd && (bnd->mOtherChange || bnd->HasInfoType(1)))
    changed = true;
  SyncSolutionViews(changed, cmd);
}
