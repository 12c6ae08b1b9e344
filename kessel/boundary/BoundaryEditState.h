// CBoundaryEditState: what the boundary module keeps while a boundary dialog
// is closed for a pick in the 3-D view (end code 10) and opened again: the
// boundary under edit (not owned: the menu target deletes it when the edit
// ends without a command), its name before editing, whether it is new, the
// active page, grid cell, window position, the picked line end points and
// the geometry action.
//
//   CBoundaryEditState& s = module.GetSavedBoundaryEditState();
//   s.SetSavedBoundary(boundary, /*isNew=*/true);   // clears, then stores
//   ...
//   s.ClearSavedState();                            // invalid, nothing saved
#pragma once

#include "geomkernel/GeometryPosition.h"
#include "host/mfc/Rect.h"
#include "host/plinth/AString.h"

class CBoundary;

class CBoundaryEditState {
public:
  enum GeometryActionID { kNoGeometryAction = 0 };

  CBoundaryEditState() { ClearSavedState(); }
  CBoundaryEditState(const CBoundaryEditState&) = default;
  CBoundaryEditState& operator=(const CBoundaryEditState&) = default;
  virtual ~CBoundaryEditState() = default;

  // Invalid, no boundary, empty name, "new", no action, dialog state cleared;
  // the line end points stay.
  void ClearSavedState();
  // Page, grid cell to -1, window position to zeros.
  void ClearSavedDialogState();
  // Clears, then (for a boundary) stores it, the flag and its current name
  // and marks the state valid.
  void SetSavedBoundary(CBoundary* boundary, bool isNew);

  bool GetSavedStateIsValid() const { return m_Valid; }
  CBoundary* GetSavedBoundary() const { return m_Boundary; }
  const AString& GetSavedBoundaryOriginalName() const { return m_OriginalName; }
  bool GetSavedBoundaryIsNew() const { return m_IsNew; }

  void SetGeometryActionSucceeded(bool ok) { m_ActionSucceeded = ok; }
  bool GetGeometryActionSucceeded() const { return m_ActionSucceeded; }
  void SetGeometryActionID(GeometryActionID id) { m_Action = id; }
  GeometryActionID GetGeometryActionID() const { return m_Action; }
  void SetSavedLineEndpoints(const CGeometryPosition& first, const CGeometryPosition& second) {
    m_First = first;
    m_Second = second;
  }
  void GetSavedLineEndpoints(CGeometryPosition& first, CGeometryPosition& second) const {
    first = m_First;
    second = m_Second;
  }
  void SetActiveDlgPage(int page) { m_Page = page; }
  int GetActiveDlgPage() const { return m_Page; }
  void SetSavedGridCtrlColumn(int column) { m_Column = column; }
  int GetSavedGridCtrlColumn() const { return m_Column; }
  void SetSavedGridCtrlRow(int row) { m_Row = row; }
  int GetSavedGridCtrlRow() const { return m_Row; }
  void SetSavedWindowPos(const CRect& rect) { m_WindowPos = rect; }
  const CRect& GetSavedWindowPos() const { return m_WindowPos; }

private:
  bool m_Valid = false;
  bool m_ActionSucceeded = false;
  GeometryActionID m_Action = kNoGeometryAction;
  CGeometryPosition m_First;
  CGeometryPosition m_Second;
  CBoundary* m_Boundary = nullptr;
  AString m_OriginalName;
  bool m_IsNew = true;
  int m_Page = -1;
  int m_Column = -1;
  int m_Row = -1;
  CRect m_WindowPos;
};
