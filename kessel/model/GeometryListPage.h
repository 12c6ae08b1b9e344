// CGeometryPropertyListPage: the "Model" page of the design's list dialog
// (dialog 18009): every part of the 3-D model in a read-only grid (name,
// colour, model, wireframe and visibility flags, material, body type). The
// grid's selection and the 3-D view's selection follow each other; Delete
// removes the selected parts, Properties opens the property editor on them,
// and the dialog's find-by-name selects rows by name.
//
//   CGeometryPropertyListPage page(&module);
//   page.SetData(parts);                    // before each display
//   design.DisplayListDlg(instance, {&page}, 0, true);
//
// The page never owns the parts; the module owns the page.
#pragma once

#include <vector>

#include "host/mfc/QuorraGrid.h"
#include "host/viewassets/ModuleListDlg.h"

class CGeometry3DModule;
class IGeometry3D;
class IPart;

class CGeometryPropertyListPage : public CModuleListDlgPage {
public:
  static constexpr unsigned k_TemplateID = 18009;
  static constexpr int k_GridID = 5050;
  enum Column { kName, kColor, kModel, kWireframe, kVisible, kMaterial, kType };

  // A null module is a consistency failure ("pModule").
  explicit CGeometryPropertyListPage(CGeometry3DModule* module);

  // Replaces the listed parts (borrowed) with a copy of the list.
  void SetData(const std::vector<IPart*>& parts) { m_Parts = parts; }

  void DoDataExchange(CDataExchange* dx) override;
  int OnInitDialog() override;
  void OnSize(unsigned type, int cx, int cy) override;

  bool AnyItemSelected() const override { return m_Grid.GetRowSelectionCount() > 0; }
  bool IsFindEnabled() const override { return m_Grid.GetNumRows() > 0; }
  void OnDeleteButton() override;
  void OnPropertiesButton() override;
  void GetAllNames(std::vector<AString>& names) const override;
  void SelectItemByNames(const std::vector<AString>& names) override;
  AFX_MODULE_STATE* GetModuleState() const override;

  // Grid events: selection changed (4) and column-header click (12).
  void OnGeometrySelectionChanged(long row, long col);
  void OnClickInColumnHeader(long col);

  CQuorraSortableGridCtrl& GetGrid() { return m_Grid; }
  bool IsInitialized() const { return m_Initialized; }

  // The texts of the body kinds 0 "Unknown", 1 "Wire", 2 "Sheet", 3 "Solid".
  static AString BodyTypeName(int kind);

private:
  IGeometry3D* Geometry() const;
  // Fills a row from its part (with `withType`, the "Type" column too).
  void FillRow(long row, const IPart& part, bool withType);
  bool IsPartSelected(const IPart& part) const;
  std::vector<AString> SelectedNames() const;
  // Selects the parts of these names in the 3-D view (names without a body
  // are left out).
  void SelectObjects(const std::vector<AString>& names);

  CQuorraSortableGridCtrl m_Grid;
  CGeometry3DModule* m_Module;
  std::vector<IPart*> m_Parts;
  bool m_Initialized = false;
  int m_LastCx = 0;
  int m_LastCy = 0;
};
