// BoundaryVisualization: a boundary shown in the 3-D view while it is not (or
// not yet) in the design, as the boundary dialogs show the one being edited.
// It makes a boundary of the store's default type on the given entities, the
// module's UI boundary over it, and adds that drawing to the 3-D editor; later
// calls move the same boundary to other entities. Both objects are owned and
// the drawing leaves the editor with the visualisation.
//
//   BoundaryVisualization preview(&module);
//   preview.SetAssignmentToVisualize(faces, L"Port1", true);   // drawn, labelled
//   preview.SetAssignmentToVisualize(otherFaces, L"Port1", false);
//
// CBoundaryAnimatable3D and CBoundaryFrame are the animation part and the
// animation frame of a UI boundary.
#pragma once

#include <memory>

#include "kessel/boundary/AssignableAnimatable3D.h"
#include "kessel/boundary/AssignmentDisplay.h"

class CBoundary;
class CBoundaryModule;
class CEntityIDList;
class CUIBoundary;
class VariableValues;

class BoundaryVisualization : public CAssignableVisualization {
public:
  BoundaryVisualization();
  // `module` (may be null) is not owned.
  explicit BoundaryVisualization(CBoundaryModule* module);
  // Takes the UI boundary out of the 3-D editor and frees it, then the
  // boundary.
  ~BoundaryVisualization() override;

  // Nothing without a boundary module. The first call makes a boundary of
  // the store's default type on the entities (none when the store has no
  // default type), named `name` when `setName`, and its UI boundary in the 3-D
  // editor; later calls replace the boundary's entities. The name is shown
  // unless it is empty; the drawing is rebuilt and redrawn.
  void SetAssignmentToVisualize(const CEntityIDList& list, const AString& name, bool setName);

  CBoundaryModule* GetBoundaryModule() const { return m_BoundaryModule; }
  const CBoundary* GetBoundary() const { return m_Boundary.get(); }
  const CUIBoundary* GetUIBoundary() const { return m_UIBoundary.get(); }

private:
  CBoundaryModule* m_BoundaryModule = nullptr;
  std::unique_ptr<CBoundary> m_Boundary;
  std::unique_ptr<CUIBoundary> m_UIBoundary;
};

// The animation part of a UI boundary (not owned).
class CBoundaryAnimatable3D : public CAssignableAnimatable3D {
public:
  explicit CBoundaryAnimatable3D(CUIBoundary* ui);
  CBoundaryAnimatable3D(const CBoundaryAnimatable3D&) = default;
  CBoundaryAnimatable3D& operator=(const CBoundaryAnimatable3D&) = default;
};

// One animation frame of a UI boundary.
class CBoundaryFrame : public CAssignableFrame {
public:
  CBoundaryFrame(CUIBoundary* ui, const VariableValues& values);
};
