// CSolutionCleanupDialog: "Clean Up Solutions". The user chooses what to
// delete (linked data only, fields only, fields and meshes, or all), of which
// variations (all but the current one, all, or chosen in "Select
// Variations") and, where the product supports it, of which sweep points;
// "Do Deletions" runs one CDeleteVariationCmd and closes.
//
//   CSolutionCleanupDialog dlg(design, design->GetSolutionModule());
//   dlg.DoModal();
//
// CSelectVariationsDlg: "Select Variations", a sortable grid of variations;
// OK writes the selected ones, in selection order, to the caller's list.
#pragma once

#include <vector>

#include "host/mfc/Dialog.h"
#include "host/mfc/DlgItemResizer.h"
#include "host/mfc/QuorraGrid.h"

class CSolutionModule;
class EMDesignBase;
class IDesign;

class CSolutionCleanupDialog : public CDialog {
public:
  static constexpr unsigned k_TemplateID = 18007;
  // Solution choice radios (0 linked data only .. 3 all solutions).
  static constexpr int k_LinkedDataOnly = 5082, k_FieldsOnly = 5086, k_FieldsAndMeshes = 5087, k_AllSolutions = 5088;
  static constexpr int k_IncludeLinkedData = 5085;
  // Variation choice radios (0 all except current, 1 all, 2 select).
  static constexpr int k_AllExceptCurrent = 5089, k_AllVariations = 5090, k_SelectVariations = 5092;
  static constexpr int k_VariationsButton = 5097;
  static constexpr int k_SweepGroup = 5078, k_AllSweepPoints = 5076, k_SelectSweepPoints = 5077;
  static constexpr int k_SweepPointsButton = 5075;

  CSolutionCleanupDialog(EMDesignBase* design, CSolutionModule* module, CWnd* parent = nullptr);

  void DoDataExchange(CDataExchange* dx) override;
  int OnInitDialog() override;

  // Handlers (each first takes the control values).
  void OnDelete();
  void OnButtonSelectVariations();
  void OnNonCurrentVariations();
  void OnAllVariations();
  void OnRadioSelectVariations();
  void OnChangeSolnOption();
  void OnSelectSweepPoints();
  void OnSelectSweepPointOption();

  int GetSolutionChoice() const { return m_SolutionChoice; }
  int GetVariationChoice() const { return m_VariationChoice; }
  int GetSweepPointChoice() const { return m_SweepPointChoice; }
  const std::vector<AString>& GetSelectedVariations() const { return m_SelectedVariations; }
  const std::vector<double>& GetSelectedSweepPoints() const { return m_SelectedSweepPoints; }
  int GetSweepPointUnits() const { return m_SweepPointUnits; }

private:
  void EnableSolutionControls();

  int m_IncludeLinkedData = 0;
  int m_SolutionChoice = 3;
  int m_VariationChoice = 1;
  int m_SweepPointChoice = 0;
  EMDesignBase* m_Design;
  CSolutionModule* m_Module;
  std::vector<AString> m_SelectedVariations;
  std::vector<double> m_SelectedSweepPoints;  // SI
  int m_SweepPointUnits = 90;
};

class CSelectVariationsDlg : public CDialog {
public:
  static constexpr unsigned k_TemplateID = 18012;
  static constexpr int k_Grid = 5096;

  // `selection` (read for the rows selected at opening, written on OK) is
  // the caller's and must outlive the dialog.
  CSelectVariationsDlg(IDesign* design, const std::vector<AString>& variations, std::vector<AString>* selection,
                       CWnd* parent = nullptr, int multipleSelection = 1);

  void DoDataExchange(CDataExchange* dx) override;
  int OnInitDialog() override;
  void OnOK() override;
  void OnSize(unsigned type, int cx, int cy) override;
  void OnGetMinMaxInfo(MINMAXINFO* info) override;
  CQuorraSortableGridCtrl& GetGrid() { return m_Grid; }

private:
  CQuorraSortableGridCtrl m_Grid;
  int m_MultipleSelection;
  IDesign* m_Design;
  std::vector<AString> m_Variations;
  std::vector<AString>* m_Selection;
  CDlgItemResizer m_Resizer;
  CRect m_InitialRect;
  bool m_Initialized = false;
};
