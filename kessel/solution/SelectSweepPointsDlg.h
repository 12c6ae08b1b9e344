// SelectSweepPointsDlg: "Select Sweep Point", where the user of the clean-up
// dialog picks the sweep points whose fields or meshes go. Two read-only
// grids, "Available" and "To Delete"; ">>" and "<<" move the selected rows.
// A point's index in the module's list is its identity in both grids, so a
// value listed twice shows twice.
//
//   SelectSweepPointsDlg dlg(module, fieldsOnly, variations, current, parent);
//   if (!dlg.GetSweepPoints().empty() && dlg.DoModal() == IDOK) {
//     current = dlg.GetPointsToDelete();   // SI, in "To Delete" order
//     units = dlg.GetUnits();              // the display units
//   }
#pragma once

#include <vector>

#include "host/mfc/Dialog.h"
#include "host/mfc/DlgItemResizer.h"
#include "host/mfc/QuorraGrid.h"

class CSolutionModule;

class SelectSweepPointsDlg : public CDialog {
public:
  static constexpr unsigned k_TemplateID = 18066;
  static constexpr int k_Available = 5079;
  static constexpr int k_ToDelete = 5080;
  static constexpr int k_Add = 5069;     // ">>"
  static constexpr int k_Remove = 5070;  // "<<"

  // Asks the module for the points at once.
  SelectSweepPointsDlg(const CSolutionModule* module, bool fieldsOnly, const std::vector<AString>& variations,
                       const std::vector<double>& selection, CWnd* parent = nullptr);

  const std::vector<double>& GetSweepPoints() const { return m_SweepPoints; }
  const AString& GetIntrinsicName() const { return m_IntrinsicName; }
  const std::vector<double>& GetPointsToDelete() const { return m_PointsToDelete; }
  int GetUnits() const { return m_Units; }
  CQuorraSortableGridCtrl& GetAvailableGrid() { return m_Available; }
  CQuorraSortableGridCtrl& GetToDeleteGrid() { return m_ToDelete; }

  void DoDataExchange(CDataExchange* dx) override;
  int OnInitDialog() override;
  void OnOK() override;
  void OnSize(unsigned type, int cx, int cy) override;
  void OnGetMinMaxInfo(MINMAXINFO* info) override;

private:
  void Move(CQuorraGrid& from, CQuorraGrid& to);
  void OnSelectionChanged(bool inAvailable);
  long AddPointRow(CQuorraGrid& grid, long index);

  std::vector<double> m_SweepPoints;
  AString m_IntrinsicName;
  std::vector<double> m_PointsToDelete;
  int m_Units = 90;
  const CSolutionModule* m_Module;
  CDlgItemResizer m_Resizer;
  int m_InitialWidth = 0;
  int m_InitialHeight = 0;
  CQuorraSortableGridCtrl m_Available;
  CQuorraSortableGridCtrl m_ToDelete;
};
