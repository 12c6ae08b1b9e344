// How the store and its boundaries follow a command after it ran.
#include "host/kernel/GeometryManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/viewkit/QuorraCommand.h"
#include "kessel/boundary/BoundaryMgr.h"

namespace {
// The number of the geometry's change record.
constexpr int kGeometryInfoNumber = 10;

// True when the entity still belongs to an existing, valid body. Kinds that
// name no body part (vertices, planes, points...) are kept.
bool EntityStillExists(const IGeometryModel* model, const CEntityID& entity) {
  std::int32_t bodyID = id::invalidID;
  switch (entity.GetType()) {
    case kBodyEntityID: bodyID = entity.GetID(); break;
    case kFaceEntityID: bodyID = model->GetBodyIDOfFace(entity.GetID()); break;
    case kEdgeEntityID: bodyID = model->GetBodyIDOfEdge(entity.GetID()); break;
    default: return true;
  }
  if (bodyID == id::invalidID) return false;
  const IBody* body = model->GetBody(bodyID);
  return body && body->IsValid();
}
}  // namespace

bool CBoundaryMgr::Update(QuorraCommand* cmd) {
  if (!cmd) return true;
  if (const QuorraCommandInfo* info = cmd->GetInfo(kBoundaryInfoNumber)) {
    // Copies: spreading may add to the record's lists.
    std::vector<int> edited = info->GetEditedElements();
    std::vector<int> added = info->GetNewElements();
    for (const std::vector<int>* ids : {&edited, &added})
      for (int id : *ids)
        if (CBoundary* b = FindBoundary(id)) UpdateSameTypeBoundaries(b, cmd);
  }
  bool result = true;
  std::unique_ptr<CBoundaryListDelta> delta;
  const BoundaryList boundaries = m_Boundaries;  // removal edits the list
  // Every boundary and its data are visited after every command, scattered
  // over the heap: ask for the ones a few steps ahead early.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < boundaries.size(); ++i) {
    if (i + kAhead < boundaries.size()) __builtin_prefetch(boundaries[i + kAhead]);
    if (i + kAhead / 2 < boundaries.size()) __builtin_prefetch(boundaries[i + kAhead / 2]->m_Data.get());
    CBoundary* b = boundaries[i];
    result = b->UpdateAfterCommand(cmd) && result;
    const QuorraCommandInfo* info = cmd->GetInfo(kBoundaryInfoNumber);
    if (info && info->IsDeletedElement(b->GetID()) && GetBoundaryIndex(b) >= 0) {
      if (!delta) delta = CreateListDelta(true, true);
      RemoveBoundary(b, delta.get());
    }
  }
  // The command owns the removed boundaries from here (a refused delta frees them).
  if (delta) cmd->AddDeltaState(std::move(delta));
  return result;
}

void CBoundaryMgr::UpdateSameTypeBoundaries(CBoundary* boundary, QuorraCommand* cmd) {
  if (!boundary || !boundary->GetBoundDataForEdit()) return;
  std::vector<std::int32_t> ids;
  GetBoundaryIDsOfType(ids, boundary->GetBoundData()->GetType());
  for (std::int32_t id : ids) {
    CBoundary* other = FindBoundary(id);
    if (!other || other == boundary) continue;
    bool changed = boundary->GetBoundDataForEdit()->UpdateSameTypeBoundary(other, cmd);
    if (cmd && changed) {
      CBoundaryCmdInfo* info = GetBoundaryCmdInfo(cmd);
      info->SetInfoTypeFlags(1);
      info->SetInfoSubTypeFlags(2);
      info->AddEditedElement(other->GetID());
    }
  }
}

bool CBoundary::UpdateAfterCommand(QuorraCommand* cmd) {
  if (!cmd || !m_Data) return true;
  const unsigned before = GetEntityIDList().GetCount();
  bool saved = false;
  auto saveOnce = [&] {
    if (saved) return;
    cmd->AddObjectToUndo(this);
    saved = true;
  };
  if (cmd->GetInfo(kGeometryInfoNumber)) {
    CBoundaryMgr* store = GetBoundaryMgr();
    const IGeometryManager* mgr = store ? store->GetGeometryManager() : nullptr;
    const IGeometryModel* model = mgr ? mgr->GetGeometryModel(nullptr) : nullptr;
    if (m_Data->RequiresAssignment() && model) {
      std::vector<std::unique_ptr<CEntityID>> gone;
      for (const auto& e : GetEntityIDList())
        if (!EntityStillExists(model, *e)) gone.push_back(e->CloneEntityID());
      for (const auto& e : gone) {
        saveOnce();
        GetEntityIDListForEdit().RemoveEntityID(*e);
      }
    }
    if (m_Data->UpdateAfterGeometryChange(true)) {
      saveOnce();
      m_Data->UpdateAfterGeometryChange(false);
    }
    if (saved) {
      CBoundaryCmdInfo* info = CBoundaryMgr::GetBoundaryCmdInfo(cmd);
      info->SetInfoTypeFlags(1);
      const unsigned after = GetEntityIDList().GetCount();
      if (!m_Data->RequiresAssignment() || after > 0) {
        info->SetInfoSubTypeFlags(4);
        info->AddEditedElement(GetID());
        if (after != before) {
          info->AddReassignedElement(GetID());
          PostBoundaryMessage(QuorraMessage::k_Warning, 5, 10016, 5016, true);
        }
      } else {
        info->SetInfoSubTypeFlags(8);
        info->AddDeletedElement(GetID());
        PostBoundaryMessage(QuorraMessage::k_Warning, 5, 10025, 5028, true);
      }
    }
  }
  m_Data->UpdateAfterDatasetEdit(cmd);
  return true;
}
