// CAssignableModule and CUIAssignable: assignments (boundaries, excitations,
// temporary assignments of an open dialog) on the screen and in the design's
// 3-D editor.
//
// CAssignableModule is the registry of all UI assignables of one design: it
// finds them by name or ID, tells whether any is selected, clears their
// display caches and adds them to and removes them from the 3-D editor of the
// design's geometry. CUIAssignable is the drawable, selectable object of one
// assignment: it keeps one display cache per design instance and knows when a
// command makes the caches stale.
//
//   CUIAssignable* ui = new CMyUI(&boundary, &module);
//   module.AddUIAssignable(ui);                 // registered, drawn
//   module.GetUIAssignableByID(boundary.GetID());
//   ui->SetIsSelected(true, true);              // selects the assigned entities
//   module.DeleteUIAssignable(ui);              // unregistered, undrawn, freed
//
// Look-ups by ID are indexed; look-ups by name walk the list (the first
// registered wins for equal names, case-sensitively). The module owns the
// registered objects only through DeleteUIAssignable.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "host/appframe/Geometry3D.h"
#include "host/plinth/AString.h"
#include "host/plinth/Geom3D.h"
#include "host/meshviz/Animation.h"
#include "kessel/boundary/AssignableAnimatable3D.h"
#include "kessel/boundary/AssignmentDisplay.h"
#include "kessel/design/EMDesignBase.h"
#include "kessel/model/EntitySelection.h"

class CAssignable;
class CEntityIDList;
class CGeometryIDChangeContext;
class CUIAssignable;
class AFX_MODULE_STATE;
class DesignBase;
class IDesignInstance;
class QuorraCommand;
class VariableValues;

class IModule3D {
public:
  virtual ~IModule3D() = default;
  virtual void GetDrawingCategories(std::vector<AString>& categories) const = 0;
  virtual bool IsAnythingSelected() const = 0;
  virtual void DeleteUIAssignable(CUIAssignable* ui) = 0;
  virtual bool GetVisualizeGeometry(CAssignable* assignable) const { return true; }
};

class CAssignableModule : public IModule3D, public IKessel {
public:
  using UIList = std::list<CUIAssignable*>;

  CAssignableModule(DesignBase* design, IGeometry3D* geometry) : m_Design(design), m_Geometry(geometry) {}
  CAssignableModule(const CAssignableModule&) = default;
  CAssignableModule& operator=(const CAssignableModule&) = default;
  ~CAssignableModule() override = default;

  DesignBase* GetDesign() const { return m_Design; }
  // The module state of the product that made the design (its factory's):
  // what the product's dialogs are shown under. Null without a design or a
  // factory.
  AFX_MODULE_STATE* GetModuleState() const;
  IGeometry3D* GetIGeometry3D() const { return m_Geometry; }
  // The 3-D editor of the geometry, or null.
  IEditor3D* GetEditor3D() const { return m_Geometry ? m_Geometry->GetEditor3D() : nullptr; }

  // Null is reported ("uiAssignable") and ignored.
  void AddUIAssignable(CUIAssignable* ui);
  void RemoveUIAssignable(CUIAssignable* ui);
  void DeleteUIAssignable(CUIAssignable* ui) override;

  const CUIAssignable* GetUIAssignableByName(const AString& name) const;
  CUIAssignable* GetUIAssignableByNameForEdit(const AString& name);
  const CUIAssignable* GetUIAssignableByID(long id) const;
  CUIAssignable* GetUIAssignableByIDForEdit(long id);

  UIList::const_iterator GetFirstUIAssignable() const { return m_List.begin(); }
  UIList::const_iterator GetLastUIAssignable() const { return m_List.end(); }
  UIList::iterator GetFirstUIAssignableForEdit() { return m_List.begin(); }
  UIList::iterator GetLastUIAssignableForEdit() { return m_List.end(); }
  size_t GetNumUIAssignables() const { return m_List.size(); }
  // Changes whenever an object is registered or removed.
  std::uint64_t GetRegistryRevision() const { return m_Revision; }

  bool IsAnythingSelected() const override;
  // Clears every object's display caches (the whole display is rebuilt).
  void ClearVisCache();

private:
  DesignBase* m_Design;
  IGeometry3D* m_Geometry;
  UIList m_List;
  // Where each object stands in the list, and the objects of each ID in
  // registration order (an assignable keeps its ID while it is registered),
  // so that registering, removing and finding by ID do not walk the list.
  std::unordered_map<const CUIAssignable*, std::vector<UIList::iterator>> m_Positions;
  std::unordered_map<std::int32_t, std::vector<CUIAssignable*>> m_ByID;
  std::uint64_t m_Revision = 0;
};

// Drawn where the view's transform source puts the assignment's first body
// (CBaseTransfDrawing3D), and animated by itself (CAssignableAnimatable3D).
class CUIAssignable : public CBaseTransfDrawing3D, public CAssignableAnimatable3D {
public:
  // Neither is owned; the module may be null. Construction does not register.
  CUIAssignable(CAssignable* assignable, CAssignableModule* module);
  // A copy draws the same assignment and animates itself.
  CUIAssignable(const CUIAssignable& other);
  CUIAssignable& operator=(const CUIAssignable& other);
  ~CUIAssignable() override;

  const CAssignable* GetAssignable() const { return m_Assignable; }
  // The module state of the product that owns the module's design (its
  // factory's), to switch to before showing the product's dialogs; null
  // without a module, design or factory.
  AFX_MODULE_STATE* GetModuleState() const;
  CAssignable* GetAssignableForEdit() { return m_Assignable; }
  CAssignableModule* GetAssignableModule() const { return m_Module; }

  // ---- IDrawing3D
  AString GetName() const override;
  bool IsSelected() const override { return m_Selected; }
  virtual AString GetDescription() const { return AString(); }
  virtual bool IsPickable() const { return false; }
  virtual bool CanVisibilityBeEdited() const { return true; }
  virtual bool IsVisibleByDefault() const { return false; }

  bool GetIsSelected() const { return m_Selected; }
  // Selects (adds the assignment to the geometry's selection) or deselects;
  // with notifyEditor the 3-D editor is told. No change: nothing happens.
  virtual void SetIsSelected(bool select, bool notifyEditor);
  void SetIsBeingEdited(bool edited) { m_BeingEdited = edited; }
  bool GetIsBeingEdited() const { return m_BeingEdited; }
  void SetVisualizeName(bool on) { m_VisName = on; }
  bool GetVisualizeName() const { return m_VisName; }
  void SetVisualizeGeometry(bool visualise, bool keepOutOfList) {
    m_VisGeometry = visualise;
    m_KeepOutOfList = keepOutOfList;
  }
  bool GetVisualizeGeometry() const { return m_VisGeometry; }
  bool GetKeepGeometryOutOfList() const { return m_KeepOutOfList; }
  void SetVisualizeVectors(bool on) { m_VisVectors = on; }
  bool GetVisualizeVectors() const { return m_VisVectors; }

  // ---- painting
  // The view's paint (Refresh, with the object transform pushed around it):
  // the cache of the view's instance (built when stale), then DoRefresh.
  bool CustomRefresh(IDraw3DDevice* device, IView3DContext* view, bool annotationPass) const override;
  // True when the design's interface 52002 exists and says it has
  // transformed objects.
  bool HasTransformedObjects() const override;
  // Annotation pass: the name (unless being edited) and the type's vectors;
  // geometry pass: the cache's display list (flags 40).
  bool DoRefresh(IDraw3DDevice* device, IView3DContext* view, bool annotationPass,
                 const CAssignableVisDataCache& cache) const;
  bool RefreshName(IDraw3DDevice* device, const CAssignableVisDataCache& cache) const;
  // Hook of derived types: their vectors (normals, lines). Draws nothing here.
  virtual bool RefreshVectors(IDraw3DDevice* device, const CAssignableVisDataCache& cache) const { return true; }

  // The first body ID of the assignment, id::invalidID when it has none.
  std::int32_t GetObjectID() const override;
  // The box of the assigned faces (the first cache's once built). Always true.
  bool GetBoundingBox(double* min, double* max) const override;

  // ---- caches
  // The cache of an instance, made when missing.
  CAssignableVisDataCache& GetVisCache(IDesignInstance* instance) const { return m_Caches[instance]; }
  size_t GetNumVisCaches() const { return m_Caches.size(); }
  // Builds a stale cache: the display list of faces and edges, the label
  // anchors (first face, or first edge in edge mode), face centres, normals
  // and boxes, the assignment box, then the type's own data.
  void RefreshVisCache(CAssignableVisDataCache& cache, const VariableValues* values) const;
  virtual void ClearVisCacheData();
  virtual void RefreshTypeSpecificCacheData(CAssignableVisDataCache& cache, const VariableValues* values) const {}
  void RefreshTypeSpecificCacheData();
  // Clears the caches when the command makes them stale (true), else
  // refreshes their type-specific data (false).
  bool ClearVisCacheIfNeeded(QuorraCommand* cmd);
  // Asks the 3-D editor to redraw this drawing.
  void RefreshVisualization();
  virtual bool NeedClearCache(QuorraCommand* cmd) const;
  // Red, green, blue.
  virtual void GetVisColor(float* rgb) const;

protected:
  // Every body the assignment touches (the entities' bodies).
  void GetAssignedBodyIDs(std::vector<std::int32_t>& ids) const;
  // True for an empty list, or when every entity is an edge or a wire body.
  bool AssignedOn1DEntityOnly() const;
  IGeometry3D* GetGeometry() const;

private:
  CAssignable* m_Assignable;
  CAssignableModule* m_Module;
  bool m_BeingEdited = false;
  bool m_Selected = false;
  bool m_VisName = true;
  bool m_VisGeometry = true;
  bool m_VisVectors = true;
  bool m_KeepOutOfList = false;
  mutable std::map<IDesignInstance*, CAssignableVisDataCache> m_Caches;
};
