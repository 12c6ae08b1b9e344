/*
 * Registers the drawable objects of a design's assignments and paints them from display caches.
 * The module keeps a list, each object's positions in it and an index by ID; adding and removing
 * change them together and then tell the 3-D editor. For a paint, CustomRefresh picks the cache of
 * the view's design instance, RefreshVisCache fills it if it is stale, and DoRefresh draws from
 * it. After a command the caches are either cleared, or kept with only their type-specific data
 * refreshed.
 */
#include "kessel/boundary/AssignableModule.h"

#include <algorithm>

#include "EMCoreInterfaces/IEMDesign.h"
#include "host/appframe/DesignBase.h"
#include "host/appframe/FactoryBase.h"
#include "geometry3dutils/EntityIDList.h"
#include "host/kernel/GeometryCommandInfo.h"
#include "host/meshviz/Draw3DDevice.h"
#include "host/plinth/Assert.h"
#include "host/viewkit/QuorraCommand.h"
#include "kessel/boundary/Assignable.h"
#include "kessel/model/GeomHelper.h"

// ---- CAssignableModule

void CAssignableModule::AddUIAssignable(CUIAssignable* ui) {
  static bool silenced = false;
  if (!ui) {
    ProcessAssertFailure_G("AssignableModule", __LINE__, "uiAssignable", &silenced);
    return;
  }
  ++m_Revision;
  m_List.push_back(ui);
  // Iterators of a std::list stay valid while other nodes come and go, so they can be stored. An
  // object added twice gets two positions here and two entries under its ID.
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
    ++m_Revision;
    // Takes out every entry of the object, however often it was added; an object that was never
    // added leaves the list and the revision alone.
    for (UIList::iterator it : pos->second) m_List.erase(it);
    m_Positions.erase(pos);
    if (const CAssignable* a = ui->GetAssignable()) {
      // The index is searched under the ID the assignable has now, which must therefore be the one
      // it was added with.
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
  // Has to come before the delete: it takes the pointer out of the list and the index, and it
  // still reads the object's assignable to find the ID.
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
  // The key is narrowed to 32 bits, but the loop compares the full id. With a 64-bit long,
  // 4294967301 is looked up as 5 and then rejected, because 5 differs from it.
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

AFX_MODULE_STATE* CAssignableModule::GetModuleState() const {
  FactoryBase* factory = m_Design ? m_Design->GetFactory() : nullptr;
  return factory ? factory->GetModuleState() : nullptr;
}

// ---- CUIAssignable

AFX_MODULE_STATE* CUIAssignable::GetModuleState() const { return m_Module ? m_Module->GetModuleState() : nullptr; }

CUIAssignable::CUIAssignable(CAssignable* assignable, CAssignableModule* module)
    : CAssignableAnimatable3D(this), m_Assignable(assignable), m_Module(module) {
  m_VisGeometry = module ? module->GetVisualizeGeometry(assignable) : true;
}

// The animatable base is built from this and not copied, or the copy would make frames of the
// object it came from.
CUIAssignable::CUIAssignable(const CUIAssignable& other)
    : CBaseTransfDrawing3D(other),
      CAssignableAnimatable3D(this),
      m_Assignable(other.m_Assignable),
      m_Module(other.m_Module),
      m_BeingEdited(other.m_BeingEdited),
      m_Selected(other.m_Selected),
      m_VisName(other.m_VisName),
      m_VisGeometry(other.m_VisGeometry),
      m_VisVectors(other.m_VisVectors),
      m_KeepOutOfList(other.m_KeepOutOfList),
      m_Caches(other.m_Caches) {}

CUIAssignable& CUIAssignable::operator=(const CUIAssignable& other) {
  if (this == &other) return *this;
  CBaseTransfDrawing3D::operator=(other);
  // The animatable part keeps animating this object.
  m_Assignable = other.m_Assignable;
  m_Module = other.m_Module;
  m_BeingEdited = other.m_BeingEdited;
  m_Selected = other.m_Selected;
  m_VisName = other.m_VisName;
  m_VisGeometry = other.m_VisGeometry;
  m_VisVectors = other.m_VisVectors;
  m_KeepOutOfList = other.m_KeepOutOfList;
  m_Caches = other.m_Caches;
  return *this;
}

bool CUIAssignable::HasTransformedObjects() const {
  const IGeometry3DEMDesign* design = GetGeometry3DEMDesign(this);
  return design && design->HasTransformedObjects();
}
CUIAssignable::~CUIAssignable() = default;

AString CUIAssignable::GetName() const { return m_Assignable ? m_Assignable->GetName() : AString(); }

void CUIAssignable::SetIsSelected(bool select, bool notifyEditor) {
  if (select == m_Selected) return;
  m_Selected = select;
  IGeometry3D* geometry = m_Module ? m_Module->GetIGeometry3D() : nullptr;
  // The flag is already set, so without a geometry or an assignable the object still counts as
  // selected although no entity selection changes.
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
  // The list is already empty here, so a missing link gives no bodies rather than the caller's old
  // values.
  if (!geometry || !geometry->GetGeometryManager() || !m_Assignable) return;
  CGeomHelper(geometry->GetGeometryManager(), nullptr).GetBodyIDsOfEntityList(ids, m_Assignable->GetEntityIDList());
}

std::int32_t CUIAssignable::GetObjectID() const {
  std::vector<std::int32_t> bodies;
  GetAssignedBodyIDs(bodies);
  return bodies.empty() ? id::invalidID : bodies.front();
}

IGeometry3D* CUIAssignable::GetGeometry() const { return m_Module ? m_Module->GetIGeometry3D() : nullptr; }

bool CUIAssignable::AssignedOn1DEntityOnly() const {
  if (!m_Assignable) return true;
  const CEntityIDList& list = m_Assignable->GetEntityIDList();
  if (list.IsEmpty()) return true;
  IGeometry3D* geometry = GetGeometry();
  IGeometryModel* model = geometry && geometry->GetGeometryManager()
                              ? geometry->GetGeometryManager()->GetGeometryModel(nullptr)
                              : nullptr;
  // One other entity settles it: edge 4 with wire body 9 gives true, adding face 12 gives false. A
  // body cannot be checked without a model and then counts as not 1D.
  for (const auto& e : list) {
    if (e->GetType() == kEdgeEntityID) continue;
    if (e->GetType() != kBodyEntityID || !model) return false;
    const IBody* body = model->GetBody(e->GetID());
    if (!body || body->GetBodyKind() != k_WireBody) return false;
  }
  return true;
}

void CUIAssignable::RefreshVisCache(CAssignableVisDataCache& cache, const VariableValues* values) const {
  // These early returns leave the cache marked stale, so the next paint tries again.
  if (!cache.GetNeedRefresh() || !m_Assignable || m_Assignable->GetEntityIDList().IsEmpty()) return;
  IGeometry3D* geometry = GetGeometry();
  IGeometryManager* manager = geometry ? geometry->GetGeometryManager() : nullptr;
  if (!manager) return;
  cache.Initialize();
  IGeometryModel* model = manager->GetGeometryModel(values);
  CGeomHelper helper(manager, values);
  std::vector<std::int32_t> faces, edges;
  helper.GetFaceIDsOfEntityList(faces, m_Assignable->GetEntityIDList());
  helper.GetEdgeIDsOfEntityList(edges, m_Assignable->GetEntityIDList());

  // Only the display list depends on these flags. The anchors and boxes below are filled in either
  // way, since the name is drawn from the same cache even when the geometry is hidden.
  if (m_VisGeometry && !m_KeepOutOfList) {
    float rgb[3];
    GetVisColor(rgb);
    CAssignableVisualization::DrawFacesWithTexture(1, 3, rgb, faces, cache.GetDList(), geometry, values);
    CAssignableVisualization::DrawEdges(edges, rgb, 3.0, cache.GetDList(), geometry, values);
  }

  std::int32_t firstFace = id::invalidID, firstEdge = id::invalidID;
  // The edge data is reset first, so a rebuild that ends outside edge mode keeps none from the
  // last build.
  cache.SetFirstEdgeBeginPt(CPos3D());
  cache.SetInEdgeMode(false);
  cache.SetFacesAttachedToFirstEdge({});
  cache.SetFirstEdgeBoundingBox(CBox3D());
  if (AssignedOn1DEntityOnly() && !edges.empty()) {
    firstEdge = edges.front();
    KernelRef_T<IEdge> edge = model ? model->GetEdge(firstEdge) : KernelRef_T<IEdge>();
    CPos3D begin;
    // Edge mode needs a start point: if the edge is gone or cannot be evaluated, only its ID is
    // kept and edge mode stays off.
    if (!edge.IsNull() && edge->EvaluatePoint(0, begin)) {
      cache.SetFirstEdgeBeginPt(begin);
      std::vector<std::int32_t> attached;
      edge->GetAttachedFaceIDs(attached);
      CBox3D box;
      edge->GetBox(box);
      cache.SetFacesAttachedToFirstEdge(std::vector<long>(attached.begin(), attached.end()));
      cache.SetFirstEdgeBoundingBox(box);
      cache.SetInEdgeMode(true);
    }
  } else if (!faces.empty()) {
    firstFace = faces.front();
  } else {
    static bool silenced = false;
    ProcessAssertFailure_G("UIAssignable", __LINE__, "0", &silenced);
  }
  cache.SetFirstFace(firstFace);
  cache.SetFirstEdge(firstEdge);
  // Faces next to the first edge join the list, without repeats, so that they get a centre, normal
  // and box too. An edge between faces 3 and 8 brings both in, and so into the assignment box.
  for (long f : cache.GetFacesAttachedToFirstEdge())
    if (std::find(faces.begin(), faces.end(), f) == faces.end()) faces.push_back(static_cast<std::int32_t>(f));

  // The assignment box is the union of the face boxes (as the geometry
  // queries give it), taken here from the boxes just read.
  CBox3D all;
  for (std::int32_t id : faces) {
    KernelRef_T<IFace> face = model ? model->GetFace(id) : KernelRef_T<IFace>();
    CPos3D centre;
    if (!face.IsNull() && face->EvaluatePoint(0.5, 0.5, centre)) cache.SetFaceCenter(id, centre);
    CVec3D normal(0, 0, 1);
    if (!face.IsNull() && !face->GetNormal(0.5, 0.5, normal)) normal = CVec3D(0, 0, 1);
    cache.SetFaceNormal(id, normal);
    CBox3D box;
    if (!face.IsNull() && face->GetBox(box)) {
      // The first box is taken whole, so the corners of the empty start box never enter the union.
      if (all.IsEmpty()) all = box;
      else all.Extend(box);
    }
    cache.SetFaceBoundingBox(id, box);
  }
  cache.SetAssignableBoundingBox(all);
  // The type's hook runs when the common data is complete, so it can build on it; only then is the
  // cache marked fresh.
  RefreshTypeSpecificCacheData(cache, values);
  cache.SetNeedRefresh(false);
}

bool CUIAssignable::GetBoundingBox(double* min, double* max) const {
  CBox3D box;
  // While the first cache is missing or stale, the box is computed from the geometry without
  // building a cache. First means first in the map's order of instance pointers, not the oldest.
  if (m_Caches.empty() || m_Caches.begin()->second.GetNeedRefresh()) {
    IGeometry3D* geometry = GetGeometry();
    if (geometry && geometry->GetGeometryManager() && m_Assignable) {
      CGeomHelper helper(geometry->GetGeometryManager(), nullptr);
      std::vector<std::int32_t> faces;
      helper.GetFaceIDsOfEntityList(faces, m_Assignable->GetEntityIDList());
      box = helper.GetBoundingBoxOfFaces(faces);
    }
  } else {
    box = m_Caches.begin()->second.GetAssignableBoundingBox();
  }
  min[0] = box.GetMin().x;
  min[1] = box.GetMin().y;
  min[2] = box.GetMin().z;
  max[0] = box.GetMax().x;
  max[1] = box.GetMax().y;
  max[2] = box.GetMax().z;
  return true;
}

bool CUIAssignable::CustomRefresh(IDraw3DDevice* device, IView3DContext* view, bool annotationPass) const {
  IDesignInstance* instance = view ? view->GetDesignInstance() : nullptr;
  VariableValues values;
  const VariableValues* v = nullptr;
  // The pointer stays null unless the instance gives its values, and that null is then passed on
  // to the geometry queries.
  if (instance && instance->GetInstanceVariableValues(values, true)) v = &values;
  // Makes a cache on first use. A null instance is a key like the others, so painting without a
  // view has its own cache.
  CAssignableVisDataCache& cache = m_Caches[instance];
  if (cache.GetNeedRefresh()) RefreshVisCache(cache, v);
  DoRefresh(device, view, annotationPass, cache);
  return true;
}

bool CUIAssignable::DoRefresh(IDraw3DDevice* device, IView3DContext*, bool annotationPass,
                              const CAssignableVisDataCache& cache) const {
  if (!device) return true;
  if (annotationPass) {
    if (m_VisName && !m_BeingEdited) RefreshName(device, cache);
    if (m_VisVectors && !m_BeingEdited) RefreshVectors(device, cache);
  } else if (m_VisGeometry && cache.GetDList()) {
    device->DrawDList(cache.GetDList(), 40);
  }
  return true;
}

bool CUIAssignable::RefreshName(IDraw3DDevice* device, const CAssignableVisDataCache& cache) const {
  if (!m_Assignable || m_Assignable->GetEntityIDList().IsEmpty()) return true;
  IGeometry3D* geometry = GetGeometry();
  const bool always = !(geometry && geometry->GetGeometryManager() && geometry->GetGeometryManager()->GetMode() == 2);
  CAssignableVisualization::DrawName3D(device, cache, m_Assignable->GetName(), true, always);
  return true;
}

void CUIAssignable::ClearVisCacheData() {
  // The entries stay in the map and only their contents go, so references handed out by
  // GetVisCache remain valid.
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
  // When the caches are cleared, the type-specific data is not refreshed here; RefreshVisCache
  // fills it again along with the rest.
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
  // Here a geometry command counts only if type bit 0x1 or subtype bit 0x4 is set and it touches
  // one of this object's bodies. For bodies {7, 9}, deleting 9 gives true and editing 12 alone
  // gives false.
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

// A dark blue, with channels from 0 to 1. RefreshVisCache draws the faces and edges in it, so an
// override whose colour changes shows the new one only once the cache is rebuilt.
void CUIAssignable::GetVisColor(float* rgb) const {
  rgb[0] = 0.17f;
  rgb[1] = 0.17f;
  rgb[2] = 0.55f;
}
