#include "host/appframe/Geometry3D.h"

#include <algorithm>

#include "host/kernel/GeometryManager.h"
#include "host/mfc/ModalDriver.h"
#include "host/mfc/Dialog.h"
#include "host/plinth/Assert.h"

void CEditor3D::AddDrawing(IDrawing3D* drawing, int, int, int) {
  if (drawing && !HoldsDrawing(drawing)) m_Drawings.push_back(drawing);
}

void CEditor3D::RemoveDrawing(IDrawing3D* drawing, int, int) {
  m_Drawings.erase(std::remove(m_Drawings.begin(), m_Drawings.end(), drawing), m_Drawings.end());
  m_LastZoom.erase(std::remove(m_LastZoom.begin(), m_LastZoom.end(), drawing), m_LastZoom.end());
}

void CEditor3D::RefreshDrawing(IDrawing3D*, bool) { ++m_Refreshes; }

void CEditor3D::OnDrawingSelectionChanged(IDrawing3D*, bool) { ++m_SelectionNotices; }

void CEditor3D::Paint(IDraw3DDevice* device, IView3DContext* view) {
  // A drawing may add or remove drawings while it paints: walk a copy.
  const std::vector<IDrawing3D*> drawings = m_Drawings;
  for (bool annotations : {false, true})
    for (IDrawing3D* d : drawings)
      if (d) d->Refresh(device, view, annotations);
}

bool CEditor3D::HoldsDrawing(const IDrawing3D* drawing) const {
  return std::find(m_Drawings.begin(), m_Drawings.end(), drawing) != m_Drawings.end();
}

void CGeometry3D::AddOnce(Geometry3DSelection& list, const Geometry3DEntity& e) {
  if (std::find(list.begin(), list.end(), e) == list.end()) list.push_back(e);
}

void CGeometry3D::GetSelectedEntities(Geometry3DSelection& out) const {
  out.insert(out.end(), m_Selection.begin(), m_Selection.end());
}

void CGeometry3D::SelectEntities(const Geometry3DSelection& entities, bool replace, bool notify) {
  if (replace) m_Selection.clear();
  for (const Geometry3DEntity& e : entities) AddOnce(m_Selection, e);
  if (notify) ++m_Notices;
}

void CGeometry3D::DeselectEntities(const Geometry3DSelection& entities, bool notify) {
  for (const Geometry3DEntity& e : entities)
    m_Selection.erase(std::remove(m_Selection.begin(), m_Selection.end(), e), m_Selection.end());
  if (notify) ++m_Notices;
}

void CGeometry3D::HighlightEntities(const Geometry3DSelection& entities, bool replace) {
  if (replace) m_Highlight.clear();
  for (const Geometry3DEntity& e : entities) AddOnce(m_Highlight, e);
}

void CGeometry3D::GetHighlightedEntities(Geometry3DSelection& out) const {
  out.insert(out.end(), m_Highlight.begin(), m_Highlight.end());
}

void CGeometry3D::StartCommand(QuorraCommand*) { ++m_Open; }

void CGeometry3D::EndCommand(QuorraCommand*) {
  static bool silenced = false;
  if (m_Open <= 0) {
    ProcessAssertFailure_G("Geometry3D", __LINE__, "m_Open > 0", &silenced);
    return;
  }
  --m_Open;
  ++m_Closed;
}

int CGeometry3D::DeletePartsByNames(const std::vector<AString>& names, IDesignInstance*) {
  IGeomOperationsManager* ops = m_Manager ? m_Manager->GetOperationsManager() : nullptr;
  IPartCollection* parts = m_Manager ? m_Manager->GetPartCollection() : nullptr;
  if (!ops || !parts) return 0;
  int deleted = 0;
  m_Manager->BeginOperation(0, true);
  for (const AString& name : names) {
    IPart* part = parts->FindPartByName(name);
    if (!part) continue;
    const std::int32_t id = part->GetID();
    if (!ops->DeletePart(id)) continue;
    ++deleted;
    // The selection forgets what is gone.
    std::erase_if(m_Selection, [id](const Geometry3DEntity& e) { return e.kind == 1 && e.id == id; });
  }
  m_Manager->EndOperation();
  return deleted;
}

bool CGeometry3D::AssignMaterialToSelection(IDesignInstance*) {
  IPartCollection* parts = m_Manager ? m_Manager->GetPartCollection() : nullptr;
  if (!parts) return false;
  AString picked;
  if (RunMaterialPicker(AString(), picked) != IDOK || picked.empty()) return false;
  bool any = false;
  m_Manager->BeginOperation(0, true);
  for (const Geometry3DEntity& e : m_Selection) {
    IPart* part = e.kind == 1 ? parts->GetPart(e.id) : nullptr;
    if (!part || !part->IsMaterialAssignable()) continue;
    part->SetMaterialName(picked);
    any = true;
  }
  m_Manager->EndOperation();
  return any;
}
