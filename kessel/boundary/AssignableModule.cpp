#include "kessel/boundary/AssignableModule.h"

#include <algorithm>

#include "geometry3dutils/EntityIDList.h"
#include "host/kernel/GeometryCommandInfo.h"
#include "host/plinth/Assert.h"
#include "host/viewkit/QuorraCommand.h"
#include "kessel/boundary/Assignable.h"
#include "kessel/model/GeomHelper.h"

Geometry3DSelection ToGeometry3DSelection(const CEntityIDList& list) {
  Geometry3DSelection out;
  for (const auto& e : list) out.push_back({e->GetType(), e->GetID()});
  return out;
}

void AddGeometry3DSelection(CEntityIDList& list, const Geometry3DSelection& entities) {
  for (const Geometry3DEntity& e : entities) {
    switch (e.kind) {
      case kBodyEntityID: list.AddBodyID(e.id); break;
      case kFaceEntityID: list.AddFaceID(e.id); break;
      case kEdgeEntityID: list.AddEdgeID(e.id); break;
      case kVertexEntityID: list.AddVertexID(e.id); break;
      case kPlaneEntityID: list.AddPlaneID(e.id); break;
      case kPointEntityID: list.AddPointID(e.id); break;
      case kEntitylistEntityID: list.AddEntitylistID(e.id); break;
      default: break;
    }
  }
}

// ---- CAssignableModule

void CAssignableModule::AddUIAssignable(CUIAssignable* ui) {
  static bool silenced = false;
  if (!ui) {
    ProcessAssertFailure_G("AssignableModule", __LINE__, "uiAssignable", &silenced);
    return;
  }
  m_List.push_back(ui);
  m_Positions[ui].push_back(std::prev(m_List.end()));
  if (const CAssignable* a = ui->GetAssignable()) m_ByID[a->GetID()].push_back(ui);
  if (IEditor3D* editor = GetEditor3D()) editor->AddDrawing(ui, 0, 1, 2);
}

void CAssignableModule::RemoveUIAssignable(CUIAssignable* ui) {
  static bool silenced = false;
  if (!ui) {
    ProcessAssertFailure_G("AssignableModule", __LINE__, "uiAssignable", &silenced);
    return;
  }
  auto pos = m_Positions.find(ui);
  if (pos != m_Positions.end()) {
    for (UIList::iterator it : pos->second) m_List.erase(it);
    m_Positions.erase(pos);
    if (const CAssignable* a = ui->GetAssignable()) {
      auto byID = m_ByID.find(a->GetID());
      if (byID != m_ByID.end()) {
        auto& v = byID->second;
        v.erase(std::remove(v.begin(), v.end(), ui), v.end());
        if (v.empty()) m_ByID.erase(byID);
      }
    }
  }
  if (IEditor3D* editor = GetEditor3D()) editor->RemoveDrawing(ui, 0, 1);
}

void CAssignableModule::DeleteUIAssignable(CUIAssignable* ui) {
  static bool silenced = false;
  if (!ui) {
    ProcessAssertFailure_G("AssignableModule", __LINE__, "uiAssignable", &silenced);
    return;
  }
  RemoveUIAssignable(ui);
  delete ui;
}

const CUIAssignable* CAssignableModule::GetUIAssignableByName(const AString& name) const {
  for (const CUIAssignable* ui : m_List)
    if (ui->GetAssignable() && ui->GetAssignable()->GetNameRef() == name) return ui;
  return nullptr;
}

CUIAssignable* CAssignableModule::GetUIAssignableByNameForEdit(const AString& name) {
  return const_cast<CUIAssignable*>(GetUIAssignableByName(name));
}

const CUIAssignable* CAssignableModule::GetUIAssignableByID(long id) const {
  auto it = m_ByID.find(static_cast<std::int32_t>(id));
  if (it == m_ByID.end()) return nullptr;
  for (CUIAssignable* ui : it->second)
    if (ui->GetAssignable() && ui->GetAssignable()->GetID() == id) return ui;
  return nullptr;
}

CUIAssignable* CAssignableModule::GetUIAssignableByIDForEdit(long id) {
  return const_cast<CUIAssignable*>(GetUIAssignableByID(id));
}

bool CAssignableModule::IsAnythingSelected() const {
  return std::any_of(m_List.begin(), m_List.end(), [](const CUIAssignable* ui) { return ui->IsSelected(); });
}

void CAssignableModule::ClearVisCache() {
  for (CUIAssignable* ui : m_List) ui->ClearVisCacheData();
}

// ---- CUIAssignable

CUIAssignable::CUIAssignable(CAssignable* assignable, CAssignableModule* module)
    : m_Assignable(assignable), m_Module(module) {
  m_VisGeometry = module ? module->GetVisualizeGeometry(assignable) : true;
}

CUIAssignable::CUIAssignable(const CUIAssignable& other) = default;
CUIAssignable& CUIAssignable::operator=(const CUIAssignable& other) = default;
CUIAssignable::~CUIAssignable() = default;

AString CUIAssignable::GetName() const { return m_Assignable ? m_Assignable->GetName() : AString(); }

void CUIAssignable::SetIsSelected(bool select, bool notifyEditor) {
  if (select == m_Selected) return;
  m_Selected = select;
  IGeometry3D* geometry = m_Module ? m_Module->GetIGeometry3D() : nullptr;
  if (geometry && m_Assignable) {
    Geometry3DSelection entities = ToGeometry3DSelection(m_Assignable->GetEntityIDList());
    if (select) geometry->SelectEntities(entities, false, false);
    else geometry->DeselectEntities(entities, false);
  }
  if (notifyEditor && m_Module)
    if (IEditor3D* editor = m_Module->GetEditor3D()) editor->OnDrawingSelectionChanged(this, select);
}

void CUIAssignable::GetAssignedBodyIDs(std::vector<std::int32_t>& ids) const {
  ids.clear();
  IGeometry3D* geometry = m_Module ? m_Module->GetIGeometry3D() : nullptr;
  if (!geometry || !geometry->GetGeometryManager() || !m_Assignable) return;
  CGeomHelper(geometry->GetGeometryManager(), nullptr).GetBodyIDsOfEntityList(ids, m_Assignable->GetEntityIDList());
}

std::int32_t CUIAssignable::GetObjectID() const {
  std::vector<std::int32_t> bodies;
  GetAssignedBodyIDs(bodies);
  return bodies.empty() ? id::invalidID : bodies.front();
}

void CUIAssignable::RefreshVisCache(CAssignableVisDataCache& cache, const VariableValues* values) const {
  IGeometry3D* geometry = m_Module ? m_Module->GetIGeometry3D() : nullptr;
  CBox3D box;
  if (geometry && geometry->GetGeometryManager() && m_Assignable) {
    CGeomHelper helper(geometry->GetGeometryManager(), values);
    std::vector<std::int32_t> faces;
    helper.GetFaceIDsOfEntityList(faces, m_Assignable->GetEntityIDList());
    box = helper.GetBoundingBoxOfFaces(faces);
  }
  cache.SetBox(box);
}

bool CUIAssignable::GetBoundingBox(double* min, double* max) const {
  CBox3D box;
  if (m_Caches.empty() || m_Caches.begin()->second.NeedsRefresh()) {
    CAssignableVisDataCache scratch;
    RefreshVisCache(scratch, nullptr);
    box = scratch.GetAssignmentBox();
  } else {
    box = m_Caches.begin()->second.GetAssignmentBox();
  }
  min[0] = box.GetMin().x;
  min[1] = box.GetMin().y;
  min[2] = box.GetMin().z;
  max[0] = box.GetMax().x;
  max[1] = box.GetMax().y;
  max[2] = box.GetMax().z;
  return true;
}

void CUIAssignable::ClearVisCacheData() {
  for (auto& [instance, cache] : m_Caches) cache.ClearData();
}

void CUIAssignable::RefreshTypeSpecificCacheData() {
  for (auto& [instance, cache] : m_Caches) {
    VariableValues values;
    const VariableValues* v = nullptr;
    if (instance && instance->GetInstanceVariableValues(values, true)) v = &values;
    RefreshTypeSpecificCacheData(cache, v);
  }
}

bool CUIAssignable::ClearVisCacheIfNeeded(QuorraCommand* cmd) {
  if (NeedClearCache(cmd)) {
    ClearVisCacheData();
    return true;
  }
  RefreshTypeSpecificCacheData();
  return false;
}

void CUIAssignable::RefreshVisualization() {
  if (m_Module)
    if (IEditor3D* editor = m_Module->GetEditor3D()) editor->RefreshDrawing(this, true);
}

bool CUIAssignable::NeedClearCache(QuorraCommand* cmd) const {
  if (!cmd) return true;
  if (cmd->GetInfo(15) || cmd->GetInfo(16)) return true;
  const QuorraCommandInfo* g = cmd->GetInfo(IGeometryQuorraCommandInfo::k_InfoNumber);
  if (g && ((g->GetInfoType() & 0x1) || (g->GetInfoSubType() & 0x4))) {
    std::vector<std::int32_t> bodies;
    GetAssignedBodyIDs(bodies);
    auto uses = [&](const std::vector<int>& ids) {
      return std::any_of(ids.begin(), ids.end(), [&](int id) {
        return std::find(bodies.begin(), bodies.end(), id) != bodies.end();
      });
    };
    if (uses(g->GetDeletedElements()) || uses(g->GetEditedElements())) return true;
  }
  return false;
}

void CUIAssignable::GetVisColor(float* rgb) const {
  rgb[0] = 0.17f;
  rgb[1] = 0.17f;
  rgb[2] = 0.55f;
}
