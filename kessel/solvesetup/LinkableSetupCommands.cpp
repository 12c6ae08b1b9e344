/*
 * Runs the host's generic setup commands and notes on each command which data links it touches.
 * Insert and paste run the base command first and then number the links. Edit and delete do their
 * bookkeeping first, while the setups can still be looked up in their old state. Clear has no base
 * work and only collects link IDs. The notes go into a DataLinkCmdInfo on the command, whose sub
 * type tells the kind of change.
 */
#include "kessel/solvesetup/LinkableSetupCommands.h"

#include <memory>
#include <set>

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignInstance.h"
#include "host/linkbridge/DataLinkCmdInfo.h"
#include "host/linkbridge/LinkableDesignData.h"
#include "host/linkbridge/LinkedDataManager.h"
#include "host/linkbridge/LinkedDesign.h"
#include "host/plinth/Assert.h"
#include "host/plugframe/SolveSetupModule.h"
#include "kessel/KesselInit.h"

// A null instance, a null design or a design that is no ILinkedDesign gives null, which callers
// take as no links to keep track of.
ILinkedDataManager* GetLinkedDataMgrOf(const IDesignInstance* instance) {
  auto* design = dynamic_cast<ILinkedDesign*>(instance ? instance->GetIDesign() : nullptr);
  return design ? design->GetLinkedDataMgr() : nullptr;
}

namespace {

// Gives every link of `setup` a new ID and records it as new with its pair.
void RecordNewLinks(QuorraCommand& cmd, CSolveSetup* setup, IDesignInstance* instance) {
  auto* linkable = dynamic_cast<LinkableDesignData*>(setup);
  if (!QUO_ASSERT_TEXT(linkable, "0")) return;
  std::vector<DataLink*> links;
  linkable->GetLinks(links);
  if (links.empty()) return;
  ILinkedDataManager* mgr = GetLinkedDataMgrOf(instance);
  if (!mgr) return;
  // Asked for only once there is a link and a manager, so a setup without links leaves no empty
  // record on the command.
  DataLinkCmdInfo* info = LinkableDesignData::GetOrCreateDataLinkCmdInfo(&cmd, 16);
  for (DataLink* link : links) {
    if (!link) continue;
    // A pasted link can still carry its source's ID; with 100 on the source, the copy becomes 101
    // and the two stay apart.
    const std::int32_t id = mgr->GetNewLinkID();
    link->SetLinkID(id);
    info->AddNewElement(id);
    info->AddSolveSetup(id, setup->GetID());
  }
}

}  // namespace

// ---- insert ------------------------------------------------------------------

CInsertLinkableSolveSetupCmd::CInsertLinkableSolveSetupCmd(IDesignInstance* instance, CSolveSetupModule* module,
                                                           CSolveSetup* newSetup)
    : CInsertSolveSetupCommand(instance, module, newSetup) {}

DataLinkCmdInfo* CInsertLinkableSolveSetupCmd::GetOrCreateDataLinkCmdInfo() {
  return LinkableDesignData::GetOrCreateDataLinkCmdInfo(this, 16);
}

bool CInsertLinkableSolveSetupCmd::DoIt() {
  const bool done = CInsertSolveSetupCommand::DoIt();
  // Runs whatever the base answered, so a refused insert still has its link IDs recorded.
  RecordNewLinks(*this, GetSolveSetup(), GetDesignInstance());
  return done;
}

// ---- paste -------------------------------------------------------------------

PasteLinkableSolveSetupCmd::PasteLinkableSolveSetupCmd(IDesignInstance* instance, CSolveSetupModule* module)
    : CPasteSolveSetupCommand(instance, module) {}

DataLinkCmdInfo* PasteLinkableSolveSetupCmd::GetOrCreateDataLinkCmdInfo() {
  return LinkableDesignData::GetOrCreateDataLinkCmdInfo(this, 16);
}

bool PasteLinkableSolveSetupCmd::DoIt() {
  const bool done = CPasteSolveSetupCommand::DoIt();
  // With nothing to paste the pointer is null, and the check keeps that from tripping the assert
  // in RecordNewLinks.
  if (GetSolveSetupToPaste()) RecordNewLinks(*this, GetSolveSetupToPaste(), GetDesignInstance());
  return done;
}

DataLinkCmdHelper* PasteLinkableSolveSetupCmd::GetDataLinkCmdHelper() {
  auto* module = dynamic_cast<LinkableModule*>(GetModule());
  auto* data = dynamic_cast<LinkableDesignData*>(GetSolveSetupToPaste());
  return module && data ? module->GetDataLinkCmdHelper(data, GetDesignInstance()) : nullptr;
}

// ---- edit --------------------------------------------------------------------

CEditLinkableSolveSetupCmd::CEditLinkableSolveSetupCmd(IDesignInstance* instance, CSolveSetupModule* module,
                                                       const AString& setupName, CSolveSetup* editedCopy)
    : CEditSolveSetupCommand(instance, module, setupName, editedCopy) {}

// Starts with sub type 0 because the kind of change is known only after the comparison: 4 for an
// edited link, 8 for a deleted one, 8|16 when one goes and one comes.
DataLinkCmdInfo* CEditLinkableSolveSetupCmd::GetOrCreateDataLinkCmdInfo() {
  return LinkableDesignData::GetOrCreateDataLinkCmdInfo(this, 0);
}

bool CEditLinkableSolveSetupCmd::DoIt() {
  // The comparison must come before the base command, which applies the edited copy and leaves no
  // old links to compare.
  CSolveSetupMgr* setups = GetSetupMgr();
  CSolveSetup* setup = setups ? setups->GetSetup(GetSetupName()) : nullptr;
  if (setup) {
    auto* oldData = dynamic_cast<LinkableDesignData*>(setup);
    auto* newData = dynamic_cast<LinkableDesignData*>(GetEditedSetup());
    if (QUO_ASSERT_TEXT(oldData && newData, "0")) {
      if (ILinkedDataManager* mgr = GetLinkedDataMgrOf(GetDesignInstance()))
        oldData->RecordLinkChanges(this, *newData, mgr);
    }
  }
  const bool done = CEditSolveSetupCommand::DoIt();
  // Looks the record up without creating it, so an edit that changed no link gets neither record
  // nor flag.
  if (dynamic_cast<DataLinkCmdInfo*>(GetInfo(DataLinkCmdInfo::k_InfoNumber))) {
    const int key = GetInfoKey();
    auto* info = dynamic_cast<CSolveSetupCmdInfo*>(GetInfo(key));
    if (!info) {
      // Needed when the base left no setup record under the key. Ownership moves to the command,
      // so the pointer to go on with is the one ReplaceInfo returns.
      auto made = std::make_unique<CSolveSetupCmdInfo>(1, 4);
      if (setup) made->AddEditedElement(setup->GetID());
      info = dynamic_cast<CSolveSetupCmdInfo*>(ReplaceInfo(key, std::move(made)));
    }
    if (info) info->mLinkedDataFlag = 1;
  }
  return done;
}

// ---- delete ------------------------------------------------------------------

CDeleteLinkableSolveSetupCmd::CDeleteLinkableSolveSetupCmd(IDesignInstance* instance, CSolveSetupModule* module,
                                                           const std::vector<AString>& names)
    : CDeleteSolveSetupCommand(instance, module, names) {}

DataLinkCmdInfo* CDeleteLinkableSolveSetupCmd::GetOrCreateDataLinkCmdInfo() {
  return LinkableDesignData::GetOrCreateDataLinkCmdInfo(this, 8);
}

bool CDeleteLinkableSolveSetupCmd::DoIt() {
  DataLinkCmdInfo* info = GetOrCreateDataLinkCmdInfo();
  CSolveSetupMgr* setups = GetSetupMgr();
  for (const AString& name : GetSetupNames()) {
    // IDs must be read here, because after the base command the names no longer lead to a setup.
    // Unknown names are passed over.
    const CSolveSetup* setup = setups ? setups->GetSetup(name) : nullptr;
    if (!setup) continue;
    // Added for each setup but listed once, while the pairs stay separate: setups A and B give
    // deleted {-2} and two pairs.
    info->AddDeletedElement(QuorraCommandInfo::k_AllElements);
    info->AddSolveSetup(QuorraCommandInfo::k_AllElements, setup->GetID());
  }
  return CDeleteSolveSetupCommand::DoIt();
}

// ---- clear -------------------------------------------------------------------

ClearSolveSetupLinkedDataCommand::ClearSolveSetupLinkedDataCommand(const IDesignInstance* instance,
                                                                   CSolveSetupModule* module,
                                                                   const std::vector<AString>& names)
    : QuorraCommand(instance ? instance->GetIProject() : nullptr,
                    instance ? instance->GetIDesignEditorInstance() : nullptr,
                    module ? module->GetName() : AString()),
      m_Instance(instance),
      m_Names(names),
      m_Module(module),
      m_UndoText(LoadEMString(18056)) {}

DataLinkCmdInfo* ClearSolveSetupLinkedDataCommand::GetOrCreateDataLinkCmdInfo() {
  return LinkableDesignData::GetOrCreateDataLinkCmdInfo(this, 4);
}

bool ClearSolveSetupLinkedDataCommand::DoIt() {
  ILinkedDataManager* mgr = GetLinkedDataMgrOf(m_Instance);
  if (!mgr || !m_Module) return true;
  // A set, so a link shared by two setups counts once and the IDs come out ascending: {3, 9} and
  // {5, 3} give 3, 5, 9.
  std::set<std::int32_t> ids;
  for (const AString& name : m_Names)
    if (const CSolveSetup* setup = m_Module->GetManager()->GetSetup(name)) mgr->GetLinkIDsOfSetup(ids, setup->GetID());
  // Fetched inside the loop, so no IDs means no record; later rounds get the same one.
  for (std::int32_t id : ids) GetOrCreateDataLinkCmdInfo()->AddEditedElement(id);
  return true;
}

void ClearSolveSetupLinkedDataCommand::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  args.emplace_back(m_Names, AString());
}
