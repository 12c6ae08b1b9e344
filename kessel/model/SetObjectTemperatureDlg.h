// CSetObjectTemperatureDlg (dialog 18120 "Temperature of Objects"): lists the
// solid objects that have a material, shows which materials depend on
// temperature, and lets the user set the objects' temperatures and change
// their materials. It edits a copy of the design's 3-D settings; the caller
// builds CSetObjectTemperatureCmd from that copy and GetEditedMaterials().
//
//   auto edit = live->Clone();                             // a CG3dDesignSettingsData
//   CSetObjectTemperatureDlg dlg(edit.get(), instance, nullptr);
//   if (dlg.DoModal() == IDOK)
//     design->ExecWithKernelUndo(std::make_unique<CSetObjectTemperatureCmd>(
//         instance, edit.release(), live, dlg.GetEditedMaterials()));
#pragma once

#include <map>
#include <memory>
#include <set>

#include "host/mfc/Dialog.h"
#include "host/mfc/QuorraGrid.h"
#include "host/viewassets/PropGridHandlerMgr.h"

class CG3dDesignSettingsData;
class CPropEditHandler;
class IDesignInstance;

class CSetObjectTemperatureDlg : public CDialog {
public:
  static constexpr unsigned k_TemplateID = 18120;
  static constexpr int k_GridID = 5173;
  static constexpr int k_NameEditID = 5174;
  static constexpr int k_SelectID = 5152;
  static constexpr int k_ValueEditID = 5178;
  static constexpr int k_UnitComboID = 5179;
  static constexpr int k_SetID = 5175;
  static constexpr int k_SetDefaultID = 5176;
  static constexpr int k_IncludeID = 5181;
  enum Column { kName, kMaterial, kDependent, kTemperature, kUnit };

  // `settings` (an edit copy) and `instance` are borrowed.
  CSetObjectTemperatureDlg(CG3dDesignSettingsData* settings, IDesignInstance* instance, CWnd* parent);
  ~CSetObjectTemperatureDlg() override;

  void DoDataExchange(CDataExchange* dx) override;
  int OnInitDialog() override;
  // Stores the include flag and, with it set, every row's temperature; a row
  // that cannot be read keeps the dialog open.
  void OnOK() override;

  // ---- Handlers
  void OnSelectObjectsByName();
  void OnSetTemperature();
  void OnClearEntries();
  void OnTemperatureControls();
  void OnClickInclTemperatureDepend();
  void OnGridSelectObjects(long row, long col);
  void OnUserClickInColumnHeader(long col);
  void OnGridEditCell(long row, long col);
  void OnLButtonDownOnCell(long flag, long row, long col, long x, long y);

  CG3dDesignSettingsData* GetDesignSettingsData() const { return m_Settings; }
  // Body ID to the material the user chose for it.
  const std::map<long, AString>& GetEditedMaterials() const { return m_EditedMaterials; }
  CQuorraSortableGridCtrl& GetGrid() { return m_Grid; }

private:
  void FillGrid();
  void FillMaterialColumns(long row, long objectID, const AString& material);
  void EnableControls();
  bool GetDataFromGrid();
  class CMaterialManager* Materials() const;

  CG3dDesignSettingsData* m_Settings;
  IDesignInstance* m_Instance;
  CQuorraSortableGridCtrl m_Grid;
  bool m_Include = false;
  std::unique_ptr<CPropEditHandler> m_EditHandler;
  CPropGridHandlerMgr m_GridHandlers;
  std::set<int> m_SelectedRows;
  std::map<long, AString> m_InitialMaterials;
  std::map<long, AString> m_EditedMaterials;
  bool m_Sorting = false;
};
