/*
 * Makes a boundary and its drawing on the first call that finds a module and a default type, and
 * reuses both afterwards. The editor gets a raw pointer to a drawing that is owned here, so the
 * destructor takes it out of the editor before freeing it.
 */
#include "kessel/boundary/BoundaryVisualization.h"

#include "geometry3dutils/EntityIDList.h"
#include "kessel/boundary/Boundary.h"
#include "kessel/boundary/BoundaryMgr.h"
#include "kessel/boundary/BoundaryModule.h"
#include "kessel/boundary/UIBoundary.h"

namespace {

// The conversion to the base needs the full CUIBoundary, which the header only declares; a null
// stays null.
CUIAssignable* AssignablePart(CUIBoundary* ui) { return ui; }

}  // namespace

BoundaryVisualization::BoundaryVisualization() = default;

BoundaryVisualization::BoundaryVisualization(CBoundaryModule* module)
    : CAssignableVisualization(module), m_BoundaryModule(module) {}

BoundaryVisualization::~BoundaryVisualization() {
  if (m_BoundaryModule && m_UIBoundary)
    if (IEditor3D* editor = m_BoundaryModule->GetEditor3D()) editor->RemoveDrawing(m_UIBoundary.get(), 0, 1);
  // The UI boundary points at the boundary: it goes first.
  m_UIBoundary.reset();
  m_Boundary.reset();
}

void BoundaryVisualization::SetAssignmentToVisualize(const CEntityIDList& list, const AString& name, bool setName) {
  if (!m_BoundaryModule) return;
  if (m_Boundary) {
    m_Boundary->SetAssignment(list.Clone().release());
  } else {
    CBoundaryMgr* store = m_BoundaryModule->GetManagerForEdit();
    const int type = store ? store->GetDefaultType() : CBoundaryMgr::kNoDefaultType;
    // A missing store also ends here, so `store` can be used below.
    if (type == CBoundaryMgr::kNoDefaultType) return;
    m_Boundary.reset(store->CreateBoundary(type, list.Clone().release(), name));
    if (!m_Boundary) return;
    m_UIBoundary.reset(m_BoundaryModule->CreateUIBoundary(m_Boundary.get(), false));
    // The store may have picked another name if this one was taken; this puts the requested one
    // back.
    if (setName) m_Boundary->SetName(name);
    if (m_UIBoundary)
      if (IEditor3D* editor = m_BoundaryModule->GetEditor3D()) editor->AddDrawing(m_UIBoundary.get(), 0, 1, 1);
  }
  if (!m_UIBoundary) return;
  m_UIBoundary->SetVisualizeName(!name.empty());
  m_UIBoundary->ClearVisCacheIfNeeded(nullptr);
  m_UIBoundary->RefreshVisualization();
}

CBoundaryAnimatable3D::CBoundaryAnimatable3D(CUIBoundary* ui) : CAssignableAnimatable3D(AssignablePart(ui)) {}

CBoundaryFrame::CBoundaryFrame(CUIBoundary* ui, const VariableValues& values)
    : CAssignableFrame(AssignablePart(ui), values) {}
