// The 3-D modeller of a design as the design's modules see it: the geometry
// interface (IGeometry3D: selection, highlight, the command bracket of edits
// that touch geometry, the number of a design instance's model) and the 3-D
// editor (IEditor3D: the drawings of the view). Nothing here needs a display:
// CEditor3D keeps its drawings and counts what it was asked to do, so that
// tests and the demo can read it back.
//
//   CGeometry3D geometry(geometryManager);
//   geometry.SelectEntities({{2, faceID}}, /*replace=*/true, /*notify=*/true);
//   Geometry3DSelection selected;
//   geometry.GetSelectedEntities(selected);      // {{2, faceID}}
//   geometry.GetEditor3D()->AddDrawing(&drawing, 0, 1, 2);
//
// Entities are (kind, ID) pairs with the kinds of entity references: 1 body,
// 2 face, 3 edge, 4 vertex (others are kept as given).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "host/appframe/DataExchangeContext.h"
#include "host/plinth/AString.h"
#include "host/plinth/Block.h"

class IDesignInstance;
class IDraw3DDevice;
class IGeometryManager;
class IView3DContext;
class IProgressMonitor;
class IPropServer;
class QuorraCommand;
class VariableValues;

struct Geometry3DEntity {
  int kind = 0;
  std::int32_t id = -1;
  friend bool operator==(const Geometry3DEntity&, const Geometry3DEntity&) = default;
};
using Geometry3DSelection = std::vector<Geometry3DEntity>;

// Something the 3-D editor draws.
class IDrawing3D {
public:
  virtual ~IDrawing3D() = default;
  virtual AString GetName() const = 0;
  virtual bool IsSelected() const = 0;
  // The editor asks the drawing to drop its selection.
  virtual void DeselectDrawing() {}
  // The category under which the view lists the drawing.
  virtual AString GetDrawingCategoryName() const { return AString(); }
  // Paints the drawing on the device: the view paints every drawing twice,
  // first the geometry, then the annotations (labels, arrows).
  virtual bool Refresh(IDraw3DDevice* device, IView3DContext* view, bool annotationPass) { return true; }

protected:
  IDrawing3D() = default;
  IDrawing3D(const IDrawing3D&) = default;
  IDrawing3D& operator=(const IDrawing3D&) = default;
};

class IEditor3D {
public:
  virtual ~IEditor3D() = default;
  // Adds a drawing (not owned) to the view; the three numbers are the
  // editor's layer, pick and order arguments. Adding one held changes nothing.
  virtual void AddDrawing(IDrawing3D* drawing, int layer, int pick, int order) = 0;
  virtual void RemoveDrawing(IDrawing3D* drawing, int layer, int pick) = 0;
  // Redraws one drawing (`now`: at once rather than with the next paint).
  virtual void RefreshDrawing(IDrawing3D* drawing, bool now) = 0;
  // A drawing's selection changed.
  virtual void OnDrawingSelectionChanged(IDrawing3D* drawing, bool selected) = 0;
  virtual bool IsZoomAvailable() const = 0;
  virtual void ZoomToDrawings(const std::vector<IDrawing3D*>& drawings) = 0;
};

// The headless editor: the drawings it holds, in the order added, and what
// it was asked to do.
class CEditor3D : public IEditor3D {
public:
  void AddDrawing(IDrawing3D* drawing, int layer, int pick, int order) override;
  void RemoveDrawing(IDrawing3D* drawing, int layer, int pick) override;
  void RefreshDrawing(IDrawing3D* drawing, bool now) override;
  void OnDrawingSelectionChanged(IDrawing3D* drawing, bool selected) override;
  bool IsZoomAvailable() const override { return !m_Drawings.empty(); }
  void ZoomToDrawings(const std::vector<IDrawing3D*>& drawings) override { m_LastZoom = drawings; }
  // One paint of the view: every drawing's geometry pass, then every
  // drawing's annotation pass, in the order added.
  void Paint(IDraw3DDevice* device, IView3DContext* view);

  const std::vector<IDrawing3D*>& GetDrawings() const { return m_Drawings; }
  bool HoldsDrawing(const IDrawing3D* drawing) const;
  int GetRefreshCount() const { return m_Refreshes; }
  int GetSelectionNotices() const { return m_SelectionNotices; }
  const std::vector<IDrawing3D*>& GetLastZoom() const { return m_LastZoom; }

private:
  std::vector<IDrawing3D*> m_Drawings;
  std::vector<IDrawing3D*> m_LastZoom;
  int m_Refreshes = 0;
  int m_SelectionNotices = 0;
};

class IGeometry3D {
public:
  virtual ~IGeometry3D() = default;
  virtual IGeometryManager* GetGeometryManager() const = 0;
  virtual IEditor3D* GetEditor3D() const = 0;
  // The current selection, appended in selection order.
  virtual void GetSelectedEntities(Geometry3DSelection& out) const = 0;
  // Adds the entities to the selection (each once); `replace` empties it first.
  virtual void SelectEntities(const Geometry3DSelection& entities, bool replace, bool notify) = 0;
  virtual void DeselectEntities(const Geometry3DSelection& entities, bool notify) = 0;
  // The highlight (drawn apart from the selection); `replace` empties it first.
  virtual void HighlightEntities(const Geometry3DSelection& entities, bool replace) = 0;
  virtual void GetHighlightedEntities(Geometry3DSelection& out) const = 0;
  // The bracket around a command's edits of assignments.
  virtual void StartCommand(QuorraCommand* cmd) = 0;
  virtual void EndCommand(QuorraCommand* cmd) = 0;
  // The number of the model that the instance's variable values select
  // (stores read it as their temporary value while they read).
  virtual int GetInstanceModelNumber(const IDesignInstance* instance) const = 0;

  // ---- The model's project data and the design's checks (the model module
  // passes them through). Nothing stored, everything valid by default.
  virtual io::ReadError ReadProjectData(const io::CBlock& block, const CDataExchangeContext& ctx) { return io::k_Read; }
  virtual bool WriteProjectData(io::CBlock& block, const CDataExchangeContext& ctx) const { return true; }
  virtual bool Validate(const VariableValues* values, IProgressMonitor* monitor) { return true; }
  virtual bool Update(QuorraCommand* cmd) { return true; }
  virtual void Synchronize(QuorraCommand* cmd) {}

  // ---- The model's user-interface object ----
  // The model's tree item was selected.
  virtual void OnModelItemSelected() {}
  // Deletes the parts of these names (unknown names are skipped); answers how
  // many went.
  virtual int DeletePartsByNames(const std::vector<AString>& names, IDesignInstance* instance) { return 0; }
  // Lets the user pick a material and gives it to every selected body whose
  // part can take one; false when the user cancelled or nothing took it.
  virtual bool AssignMaterialToSelection(IDesignInstance* instance) { return false; }
  // The property server of a part on a property tab (owned by the geometry),
  // or null.
  virtual IPropServer* GetPartPropServer(std::int32_t partID, const AString& tabName, int tabCode) { return nullptr; }
};

class CPartPropServer;

class CGeometry3D : public IGeometry3D {
public:
  // `manager` is borrowed.
  explicit CGeometry3D(IGeometryManager* manager);
  ~CGeometry3D() override;
  CGeometry3D(const CGeometry3D&) = delete;
  CGeometry3D& operator=(const CGeometry3D&) = delete;

  IGeometryManager* GetGeometryManager() const override { return m_Manager; }
  IEditor3D* GetEditor3D() const override { return &m_Editor; }
  CEditor3D& GetEditor() { return m_Editor; }
  void GetSelectedEntities(Geometry3DSelection& out) const override;
  void SelectEntities(const Geometry3DSelection& entities, bool replace, bool notify) override;
  void DeselectEntities(const Geometry3DSelection& entities, bool notify) override;
  void HighlightEntities(const Geometry3DSelection& entities, bool replace) override;
  void GetHighlightedEntities(Geometry3DSelection& out) const override;
  void StartCommand(QuorraCommand* cmd) override;
  void EndCommand(QuorraCommand* cmd) override;
  int GetInstanceModelNumber(const IDesignInstance* instance) const override { return 1; }
  void OnModelItemSelected() override { ++m_ItemSelections; }
  int DeletePartsByNames(const std::vector<AString>& names, IDesignInstance* instance) override;
  bool AssignMaterialToSelection(IDesignInstance* instance) override;
  // A part's server on a tab: "Name", "Material", "Model" and "Display
  // Wireframe", changed inside the property command (which saves the part's
  // attributes for undo). One server per part and tab, kept by the geometry;
  // null for an unknown part.
  IPropServer* GetPartPropServer(std::int32_t partID, const AString& tabName, int tabCode) override;
  int GetItemSelections() const { return m_ItemSelections; }

  // The open brackets (0 outside every command) and the brackets closed.
  int GetOpenCommands() const { return m_Open; }
  int GetClosedCommands() const { return m_Closed; }
  int GetSelectionNotices() const { return m_Notices; }

private:
  static void AddOnce(Geometry3DSelection& list, const Geometry3DEntity& e);

  IGeometryManager* m_Manager;
  mutable CEditor3D m_Editor;
  Geometry3DSelection m_Selection;
  Geometry3DSelection m_Highlight;
  int m_Open = 0;
  int m_Closed = 0;
  int m_Notices = 0;
  int m_ItemSelections = 0;
  std::map<std::pair<std::int32_t, int>, std::unique_ptr<CPartPropServer>> m_PartServers;
};
