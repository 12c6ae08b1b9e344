// SelectCouplingDataForThalmDlg: the modal dialog "Export THALM Transfer
// File" (template 18038) through which the user exports coupling-data files
// for the THALM structural and thermal solver (ThalmCouplingFile.h). A
// product library makes it for one EM design instance; OkToRunDialog says
// beforehand whether there is anything to export.
//
//   SelectCouplingDataForThalmDlg dlg(instance, false, nullptr);
//   if (dlg.OkToRunDialog()) dlg.DoModal();
//
// The user picks a setup and one of its solutions, in integration mode a
// start and a stop point, and the variation whose values go into the file;
// "Export..." asks for a file name and writes a file, and the dialog stays
// open until "Done". The dialog never changes the project.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "host/mfc/Dialog.h"
#include "host/mfc/DlgItemResizer.h"
#include "host/mfc/QuorraGrid.h"
#include "host/plinth/AString.h"
#include "host/viewassets/PropGridHandlerMgr.h"
#include "kessel/export/ThalmCouplingFile.h"

class EMDesignInstanceBase;
class CSolutionModule;
class ISimulationSetup;
class ISolution;

class SelectCouplingDataForThalmDlg : public CDialog {
public:
  static constexpr unsigned IDD = 18038;
  enum : int {
    IDC_GRID = 4059,
    IDC_SETUP = 4060,
    IDC_SOLUTION = 4061,
    IDC_SELECT_VARIATION = 4062,
    IDC_INTEGRATION_GROUP = 4063,
    IDC_START = 4064,
    IDC_STOP = 4065,
    IDC_START_LABEL = 4066,
    IDC_STOP_LABEL = 4067,
    IDC_VARIATION_GROUP = 4071,
    IDC_FIX_VALUES = 5197,
    IDC_ALLOW_OVERRIDE = 5198,
    IDC_LINK_TYPE = 5199,
    IDC_LINK_TYPE_LABEL = 5200,
  };
  // The grid's columns.
  enum : int { k_NameColumn = 0, k_ValueColumn = 1, k_UnitColumn = 2, k_PostColumn = 3 };

  SelectCouplingDataForThalmDlg(const EMDesignInstanceBase* instance, bool integrationMode, CWnd* parent);

  // True when some setup has a solution for either link; otherwise shows
  // string 18068 and answers false.
  bool OkToRunDialog() const;

  void DoDataExchange(CDataExchange* dx) override;
  int OnInitDialog() override;
  void OnOK() override;
  void OnSize(unsigned type, int cx, int cy) override;
  void OnGetMinMaxInfo(MINMAXINFO* info) override;

  void OnSelectSetup();
  void OnSelectSolution();
  void OnSelectVariation();
  void OnVariationSelectionPreference();
  void OnCellHasChanged(long row, long column);
  // False (the edit refused, the cell back to its old text) for a text that
  // is no value.
  bool OnValidateCell(long row, long column, const AString& text);

  const std::vector<AString>& GetVariations() const { return m_Variations; }
  const std::vector<double>& GetPoints() const { return m_Points; }
  const ISolution* GetSolution() const { return m_Solution; }
  // The path of the last file written (empty before).
  const AString& GetLastFile() const { return m_LastFile; }

private:
  using SolutionMap = std::map<const ISimulationSetup*, std::vector<const ISolution*>>;
  CSolutionModule* GetModule() const;
  AString GetLinkTypeKey() const;
  const SolutionMap& GetLinkSolutions() const;
  AString GetProjectPath() const;
  // Shows `value` in the row's value and unit cells, linked by the row's
  // handler (the unit cell offers the units of the value's kind).
  void ShowRowValue(long row, const Value& value);

  const EMDesignInstanceBase* m_Instance;
  bool m_IntegrationMode;
  int m_ParameterMode = 1;
  std::vector<AString> m_Variations;
  CPropGridHandlerMgr m_GridHandlers;
  const ISolution* m_Solution = nullptr;
  const ISimulationSetup* m_Setup = nullptr;
  std::vector<double> m_Points;
  AString m_Units;
  CQuorraGrid m_Grid;
  ThalmVariableMap m_Variables;
  std::vector<Variable> m_VariableStore;  // the rows' variables (copies of the design's)
  std::vector<AString> m_RowTexts;       // the value text each row shows
  CDlgItemResizer m_Resizer;
  int m_MinSize[2] = {0, 0};
  SolutionMap m_ThermalSolutions;
  SolutionMap m_StressSolutions;
  CComboBox m_SolutionCombo, m_SetupCombo, m_StartCombo, m_StopCombo, m_LinkTypeCombo;
  AString m_LastFile;
};
