// Boundaries that travel with the parts the modeller copies, pastes and
// duplicates.
#include <algorithm>
#include <map>

#include "geometry3dutils/EntityIDList.h"
#include "host/appframe/VariableList.h"
#include "host/appframe/DesignInstance.h"
#include "host/kernel/GeometryManager.h"
#include "host/plinth/MessageManager.h"
#include "kessel/KesselInit.h"
#include "host/plinth/QuorraMessage.h"
#include "host/viewkit/QuorraCommand.h"
#include "kessel/boundary/BoundaryModule.h"
#include "kessel/boundary/UIBoundary.h"

namespace {
// OnCopyParts writes under these names and OnPasteParts looks them up. A block that is not found
// is skipped without a message, so both sides must keep using the same constants.
const wchar_t* const kGlobalBoundData = L"GlobalBoundData";
const wchar_t* const kProductSpecificData = L"ProductSpecificData";
const wchar_t* const kBoundaries = L"Boundaries";

// Whether every assigned body, face and edge lies on a copied part (other
// kinds do not count); an empty assignment is not copied.
bool LiesOnCopiedParts(const CEntityIDList& list, const CGeometry3DCopyContext& context, const IGeometryModel* model) {
  // The loop below would accept an empty list, so it is refused here. A list holding only other
  // kinds does pass.
  if (list.IsEmpty()) return false;
  auto copied = [&](std::int32_t body) { return context.IsPartCopied(body); };
  for (const auto& e : list) {
    switch (e->GetType()) {
      case kBodyEntityID:
        if (!copied(e->GetID())) return false;
        break;
      case kFaceEntityID:
        // A face counts through its body: with part 5 copied, a face of body 5 passes and one of
        // body 9 rejects the whole boundary. Without a model the body cannot be found, so the
        // boundary is not copied.
        if (!model || !copied(model->GetBodyIDOfFace(e->GetID()))) return false;
        break;
      case kEdgeEntityID:
        if (!model || !copied(model->GetBodyIDOfEdge(e->GetID()))) return false;
        break;
      default:
        break;
    }
  }
  return true;
}
}  // namespace

void CBoundaryModule::OnCopyParts(CGeometry3DCopyContext* context, io::CBlock& block, QuorraCommand* cmd) {
  if (!mBoundaryMgr) return;
  CBoundaryMgrTmpDataHelper guard(mBoundaryMgr.get(), true, 0, nullptr);
  io::CBlock global(kGlobalBoundData);
  OnCopyPartsCopyGlobalData(context, global, cmd);
  // The sub-block is written even when its hook left it empty, as the default hooks for global and
  // product data do.
  block << std::move(global);
  io::CBlock product(kProductSpecificData);
  OnCopyPartsCopyProductSpecificData(context, product, cmd);
  block << std::move(product);
  io::CBlock boundaries(kBoundaries);
  OnCopyPartsCopyBoundaries(context, boundaries, cmd);
  block << std::move(boundaries);
}

void CBoundaryModule::OnCopyPartsCopyBoundaries(CGeometry3DCopyContext* context, io::CBlock& block,
                                                QuorraCommand* cmd) {
  if (!context || !mBoundaryMgr) return;
  // The kernel keeps one model for every set of variable values.
  const IGeometryManager* manager = mBoundaryMgr->GetGeometryManager();
  const IGeometryModel* model = manager ? manager->GetGeometryModel(nullptr) : nullptr;
  // The walk goes over UI objects, not the store, so a boundary that has not yet been given its
  // object by DoSynchronize is not copied.
  for (CUIBoundary* ui : m_UIBoundaries) {
    CBoundary* b = ui->GetBoundaryForEdit();
    if (!b || !LiesOnCopiedParts(b->GetEntityIDList(), *context, model)) continue;
    b->SetIsInScripting(false);
    io::CBlock sub(b->GetName());
    if (b->Write(sub)) block << std::move(sub);
    else continue;
    if (CBoundData* data = b->GetBoundDataForEdit()) {
      data->AddVariablesToCopyContext(context);
      b->CollectDatasetsForCopy(context);
      MaterialNameSet materials;
      data->GetDependentMaterials(materials);
      for (const AString& m : materials) context->AddMaterialName(m);
    }
  }
}

void CBoundaryModule::OnPasteParts(CGeometry3DPasteContext* context, const io::CBlock& block, QuorraCommand* cmd,
                                   bool pasteBoundaries) {
  // Declared first and so destroyed last: the name space outlives the store and the boundaries
  // read while it is current.
  std::unique_ptr<VariableNameSpace> scope = MakeVariableNameSpace();
  // The block is read into a fresh store of the product's type, so the module's own boundaries are
  // untouched until clones are added.
  std::unique_ptr<CBoundaryMgr> readStore = CreateBoundaryMgr();
  if (!readStore) return;
  int value = 0;
  if (IGeometry3D* g = GetIGeometry3D()) value = g->GetInstanceModelNumber(nullptr);
  // Declared after the store it works on, so it ends before that store is freed.
  CBoundaryMgrTmpDataHelper guard(readStore.get(), true, value, context);
  if (const io::CBlock* global = block.FindBlock(kGlobalBoundData))
    OnPastePartsPasteGlobalData(context, *global, cmd, readStore.get());
  if (const io::CBlock* product = block.FindBlock(kProductSpecificData))
    OnPastePartsPasteProductSpecificData(context, *product, cmd, readStore.get());
  // The flag holds back the boundaries alone; global and product data are pasted either way.
  if (pasteBoundaries)
    if (const io::CBlock* boundaries = block.FindBlock(kBoundaries))
      OnPastePartsPasteBoundaries(context, *boundaries, cmd, readStore.get());
}

// Works in three rounds: clone what was read and give out IDs, then fix references and add the
// clones to the module's store, then settle names and undo. The delta goes to the command at the
// end.
void CBoundaryModule::OnPastePartsPasteBoundaries(CGeometry3DPasteContext* context, const io::CBlock& block,
                                                  QuorraCommand* cmd, CBoundaryMgr* readStore) {
  if (!cmd || !readStore || !mBoundaryMgr) return;
  CBoundaryCmdInfo* info = CBoundaryMgr::GetBoundaryCmdInfo(cmd);
  std::unique_ptr<CBoundaryListDelta> delta = mBoundaryMgr->CreateListDelta(true, true);
  // Boundaries that read stay; one that does not is left out and the user
  // is told.
  io::ReadError r = readStore->ReadBoundaries(block);
  if (r != io::k_Read) {
    QuorraMessage msg(QuorraMessage::k_Warning, 30000, 260, 0, 6, L"", L"", false);
    if (QuorraMessageManager* mm = GetAppMessageManager()) mm->PostQuorraMessage(msg);
  }
  // Every clone gets its new ID first, so that a child read before its
  // parent still finds the parent's new ID.
  std::vector<std::unique_ptr<CBoundary>> clones;
  std::map<std::int32_t, std::int32_t> newIDs;
  for (const CBoundary* read : readStore->GetBoundaries()) {
    std::unique_ptr<CBoundary> clone = read->CloneBoundary();
    std::int32_t id = mBoundaryMgr->FetchNextUniqueID();
    // Say boundary 4 has parent 9 and they get the new IDs 21 and 22: the next loop finds 9 in
    // this map and sets the parent of 21 to 22.
    newIDs[read->GetID()] = id;
    clone->SetID(id);
    clones.push_back(std::move(clone));
  }
  std::vector<CBoundary*> pasted;
  for (auto& clone : clones) {
    CBoundData* data = clone->GetBoundDataForEdit();
    if (data && data->GetParentBndID() != id::invalidID) {
      auto parent = newIDs.find(data->GetParentBndID());
      // A parent that was not among the boundaries read has no counterpart here, so the clone is
      // left without a parent.
      data->SetParentBndID(parent == newIDs.end() ? id::invalidID : parent->second);
    }
    clone->RemapIDs(context, false);
    // The clone comes from the temporary store, which is freed when OnPasteParts ends, so its data
    // must be pointed at the module's store.
    if (data) data->SetBoundaryMgr(mBoundaryMgr.get());
    // The check comes after the remapping, so it sees the references the boundary would have in
    // this design.
    if (!IsBoundaryPasteAllowed(clone.get())) continue;  // the clone is freed
    CBoundary* b = clone.release();
    AddBoundary(b, delta.get());
    info->SetInfoTypeFlags(0x1);
    info->SetInfoSubTypeFlags(0x10);
    info->AddNewElement(b->GetID());
    pasted.push_back(b);
  }
  for (CBoundary* b : pasted) {
    // Names are settled once the accepted clones are all in the store, so clashes among them are
    // found as well as clashes with older boundaries. The undo entry follows, when the name is
    // final.
    if (!mBoundaryMgr->IsNameAvailable(b->GetName(), b->GetID(), false))
      mBoundaryMgr->AssignUniqueName(b, b->GetName());
    cmd->AddObjectToUndo(b);
  }
  cmd->AddDeltaState(std::move(delta));
}

bool CBoundaryModule::IsBoundaryPasteAllowed(const CBoundary* boundary) {
  if (!boundary || !mBoundaryMgr) return false;
  QuorraMessage msg(QuorraMessage::k_Note, 5, 10078, 0, 6, L"", L"", false);
  AString text;
  if (QuorraMessageManager* mm = GetAppMessageManager()) text = mm->FormatQuorraMessage(msg);
  // CheckData decides. The note is formatted to be passed along and is not posted here; without a
  // message manager the text is empty.
  return mBoundaryMgr->CheckData(boundary->GetBoundData(), text);
}

void CBoundaryModule::OnDuplicateParts(CGeometry3DDuplicateContext* context, QuorraCommand* cmd,
                                       bool pasteBoundaries) {
  if (!context || !cmd) return;
  io::CBlock block(L"Clipboard");
  CGeometry3DCopyContext copy;
  copy.m_PartIDs.assign(context->m_SourcePartIDs.begin(), context->m_SourcePartIDs.end());
  OnCopyParts(&copy, block, cmd);
  // One copy serves all maps: three maps paste the same block three times, and each paste gives
  // its clones fresh IDs. A null map pastes with an empty context.
  for (const IGeometry3DIDMap* map : context->m_Maps) {
    CGeometry3DPasteContext paste(false);
    if (map) paste.CopyFrom(map);
    OnPasteParts(&paste, block, cmd, pasteBoundaries);
  }
}
