/*
 * Keeps the drawings a 3D editor paints, and holds the selection, highlight and command nesting of
 * a 3D model whose parts can be deleted, given a material or edited as properties. Part changes go
 * through the geometry manager's collections, and a missing manager or collection makes these
 * calls give up with 0, false or null. Property edits take a longer path: GetPartPropServer hands
 * out a server for a part and tab, which reads the part into a snapshot, checks the edited copy,
 * registers with the undo command and then writes it back. Undo restores through the same snapshot
 * type.
 */
#include "host/appframe/Geometry3D.h"

#include <algorithm>

#include "host/kernel/GeometryManager.h"
#include "host/mfc/ModalDriver.h"
#include "host/mfc/Dialog.h"
#include "host/plinth/Assert.h"
#include "host/plinth/UndoableObject.h"
#include "host/viewassets/PropServer.h"

// Null and already held drawings are ignored, so a drawing added twice is still painted once per
// pass and one RemoveDrawing is enough.
void CEditor3D::AddDrawing(IDrawing3D* drawing, int, int, int) {
  if (drawing && !HoldsDrawing(drawing)) m_Drawings.push_back(drawing);
}

void CEditor3D::RemoveDrawing(IDrawing3D* drawing, int, int) {
  // Both lists hold plain pointers, so the drawing has to leave m_LastZoom as well; it is not
  // deleted here.
  m_Drawings.erase(std::remove(m_Drawings.begin(), m_Drawings.end(), drawing), m_Drawings.end());
  m_LastZoom.erase(std::remove(m_LastZoom.begin(), m_LastZoom.end(), drawing), m_LastZoom.end());
}

void CEditor3D::RefreshDrawing(IDrawing3D*, bool) { ++m_Refreshes; }

void CEditor3D::OnDrawingSelectionChanged(IDrawing3D*, bool) { ++m_SelectionNotices; }

void CEditor3D::Paint(IDraw3DDevice* device, IView3DContext* view) {
  // A drawing may add or remove drawings while it paints: walk a copy.
  const std::vector<IDrawing3D*> drawings = m_Drawings;
  // Two full passes: every drawing gets its call without annotations before any gets the one with
  // them, so with drawings A and B the order is A, B, A, B.
  for (bool annotations : {false, true})
    for (IDrawing3D* d : drawings)
      if (d) d->Refresh(device, view, annotations);
}

bool CEditor3D::HoldsDrawing(const IDrawing3D* drawing) const {
  return std::find(m_Drawings.begin(), m_Drawings.end(), drawing) != m_Drawings.end();
}

// Keeps the list free of duplicates and in order of first insertion; the search is linear.
void CGeometry3D::AddOnce(Geometry3DSelection& list, const Geometry3DEntity& e) {
  if (std::find(list.begin(), list.end(), e) == list.end()) list.push_back(e);
}

// Appends to `out` without clearing it, so a caller can gather from several sources but must pass
// an empty list to get the selection alone.
void CGeometry3D::GetSelectedEntities(Geometry3DSelection& out) const {
  out.insert(out.end(), m_Selection.begin(), m_Selection.end());
}

void CGeometry3D::SelectEntities(const Geometry3DSelection& entities, bool replace, bool notify) {
  if (replace) m_Selection.clear();
  for (const Geometry3DEntity& e : entities) AddOnce(m_Selection, e);
  // Counts one notice per call, however many entities were passed and even if the selection stayed
  // the same.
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
  // An end without a matching start is reported and leaves both counters alone, so m_Open never
  // drops below zero here. The `silenced` flag is static and therefore shared by all instances.
  if (m_Open <= 0) {
    ProcessAssertFailure_G("Geometry3D", __LINE__, "m_Open > 0", &silenced);
    return;
  }
  --m_Open;
  ++m_Closed;
}

// Returns how many parts were really deleted. Names without a part and refused deletions are
// skipped, so three names of which one is unknown give at most 2.
int CGeometry3D::DeletePartsByNames(const std::vector<AString>& names, IDesignInstance*) {
  IGeomOperationsManager* ops = m_Manager ? m_Manager->GetOperationsManager() : nullptr;
  IPartCollection* parts = m_Manager ? m_Manager->GetPartCollection() : nullptr;
  if (!ops || !parts) return 0;
  int deleted = 0;
  // A non-null `ops` implies a non-null m_Manager. The loop has no early return, so the operation
  // begun here is always ended below.
  m_Manager->BeginOperation(0, true);
  for (const AString& name : names) {
    IPart* part = parts->FindPartByName(name);
    if (!part) continue;
    // The ID is read before the deletion, because `part` must not be used afterwards and the
    // selection is cleaned by ID.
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
  // The picker runs before the operation begins, so cancelling or picking an empty name leaves
  // nothing to close.
  if (RunMaterialPicker(AString(), picked) != IDOK || picked.empty()) return false;
  bool any = false;
  m_Manager->BeginOperation(0, true);
  for (const Geometry3DEntity& e : m_Selection) {
    // Only entities of kind 1 carry a part ID; others are skipped, as are parts that are gone or
    // take no material. If none is left, the result is false.
    IPart* part = e.kind == 1 ? parts->GetPart(e.id) : nullptr;
    if (!part || !part->IsMaterialAssignable()) continue;
    part->SetMaterialName(picked);
    any = true;
  }
  m_Manager->EndOperation();
  return any;
}

// ---- Part properties

namespace {

constexpr unsigned char kNonModelFlag = 0x01;
constexpr unsigned char kWireframeFlag = 0x02;

// The attributes of a part the property tab edits, as undo keeps them.
struct PartAttributes : UndoableSnapshot {
  AString name, material;
  unsigned char flags = 0;
  bool operator==(const PartAttributes& o) const {
    return name == o.name && material == o.material && flags == o.flags;
  }
};

}  // namespace

// Holds the part's ID rather than a pointer and looks the part up on each call, so a deleted part
// yields false, null or an empty name instead of a stale pointer.
class CPartPropServer : public IPropServer, public Undoable {
public:
  CPartPropServer(IGeometryManager* manager, std::int32_t partID, int tab)
      : m_Manager(manager), m_PartID(partID), m_Tab(tab) {}

  bool GetAllProps(PropList& list, IDesignEditorInstance*, int tab) override {
    const IPart* part = Part();
    if (!part || tab != m_Tab) return false;
    const PropFlagSet shown{static_cast<int>(PropFlag::k_Visible)};
    const PropFlagSet readOnly{static_cast<int>(PropFlag::k_Visible), static_cast<int>(PropFlag::k_ReadOnly)};
    list.AddTextProp(L"Name", part->GetName(), shown);
    list.AddTextProp(L"Material", part->GetMaterialName(), part->IsMaterialAssignable() ? shown : readOnly);
    // The flag is stored inverted: the box is ticked when the bit is clear.
    list.AddCheckboxProp(L"Model", (part->GetFlags() & kNonModelFlag) == 0, shown);
    list.AddCheckboxProp(L"Display Wireframe", (part->GetFlags() & kWireframeFlag) != 0, shown);
    return true;
  }

  bool ChangeAllProps(const std::vector<PropChange>& changes, QuorraCommand* command, int tab) override {
    IPart* part = Part();
    if (!part || tab != m_Tab) return false;
    // Changes gather in this copy, and the part is written only after all checks pass, so a
    // refused list leaves it untouched.
    PartAttributes next = Read(*part);
    for (const PropChange& c : changes) {
      if (!c.IsChanged()) continue;
      const Property& p = c.GetProperty();
      if (c.GetName() == L"Name") {
        next.name = p.GetValue().Trimmed();
      } else if (c.GetName() == L"Material") {
        if (!part->IsMaterialAssignable()) return false;
        next.material = p.GetValue().Trimmed();
      } else if (c.GetName() == L"Model") {
        // With flags 0x03, ticking Model clears bit 0x01 and leaves 0x02, so the wireframe setting
        // survives.
        next.flags = p.GetCheckValue() ? next.flags & ~kNonModelFlag : next.flags | kNonModelFlag;
      } else if (c.GetName() == L"Display Wireframe") {
        next.flags = p.GetCheckValue() ? next.flags | kWireframeFlag : next.flags & ~kWireframeFlag;
      }
    }
    // Names identify parts: an empty name or one another part has is refused.
    IPartCollection* parts = m_Manager->GetPartCollection();
    // Finding the part itself is fine: that is the case when its name is unchanged.
    const IPart* holder = parts ? parts->FindPartByName(next.name) : nullptr;
    if (next.name.empty() || (holder && holder != part)) return false;
    // An edit that changes nothing returns false before it reaches the undo command.
    if (next == Read(*part)) return false;
    // Must come before Apply, while the part still has the old values a snapshot needs. A null
    // command applies the change without undo.
    if (command && !command->AddObjectToUndo(this)) return false;
    Apply(*part, next);
    return true;
  }

  AString GetUniqueNameForServer() const override {
    const IPart* part = Part();
    return part ? part->GetName() : AString();
  }
  bool DoesPropExist(const AString& name) const override {
    return name == L"Name" || name == L"Material" || name == L"Model" || name == L"Display Wireframe";
  }
  // Returns whether this part has the property at all; a different value still returns true and
  // only adds k_Differs to the flags.
  bool MatchProp(const Property& prop, int tab, PropFlagSet& flags) override {
    PropList mine;
    if (!GetAllProps(mine, nullptr, tab)) return false;
    const Property* own = mine.Find(prop.GetName());
    if (!own) return false;
    if (own->GetValue() != prop.GetValue()) flags.Add(PropFlag::k_Differs);
    return true;
  }

  std::unique_ptr<UndoableSnapshot> MakeSnapshotForUndo() const override {
    const IPart* part = Part();
    return part ? std::make_unique<PartAttributes>(Read(*part)) : nullptr;
  }
  bool AssignForUndoFrom(const UndoableSnapshot& snapshot) override {
    // A snapshot of another type gives null here and is refused.
    const auto* attributes = dynamic_cast<const PartAttributes*>(&snapshot);
    IPart* part = Part();
    if (!attributes || !part) return false;
    Apply(*part, *attributes);
    return true;
  }
  bool IsEqualToSnapshot(const UndoableSnapshot& snapshot) const override {
    const auto* attributes = dynamic_cast<const PartAttributes*>(&snapshot);
    const IPart* part = Part();
    return attributes && part && Read(*part) == *attributes;
  }

private:
  IPart* Part() const {
    IPartCollection* parts = m_Manager ? m_Manager->GetPartCollection() : nullptr;
    return parts ? parts->GetPart(m_PartID) : nullptr;
  }
  static PartAttributes Read(const IPart& part) {
    PartAttributes a;
    a.name = part.GetName();
    a.material = part.GetMaterialName();
    a.flags = part.GetFlags();
    return a;
  }
  static void Apply(IPart& part, const PartAttributes& a) {
    // Each setter is called only for a value that differs, so unchanged attributes cause no calls
    // on the part.
    if (part.GetName() != a.name) part.SetName(a.name);
    if (part.GetMaterialName() != a.material) part.SetMaterialName(a.material);
    if (part.GetFlags() != a.flags) part.SetFlags(a.flags);
  }

  IGeometryManager* m_Manager;
  std::int32_t m_PartID;
  int m_Tab;
};

CGeometry3D::CGeometry3D(IGeometryManager* manager) : m_Manager(manager) {}

// Defined here because destroying the unique_ptrs in m_PartServers needs the complete
// CPartPropServer.
CGeometry3D::~CGeometry3D() = default;

IPropServer* CGeometry3D::GetPartPropServer(std::int32_t partID, const AString&, int tabCode) {
  IPartCollection* parts = m_Manager ? m_Manager->GetPartCollection() : nullptr;
  // Checked before the map is touched, since operator[] would otherwise insert an entry for an
  // unknown part.
  if (!parts || !parts->GetPart(partID)) return nullptr;
  // One server per part and tab, created on first request and reused later. The map keeps
  // ownership; callers only borrow the pointer.
  std::unique_ptr<CPartPropServer>& server = m_PartServers[{partID, tabCode}];
  if (!server) server = std::make_unique<CPartPropServer>(m_Manager, partID, tabCode);
  return server.get();
}
