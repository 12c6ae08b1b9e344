// The report context sub-dialogs that an EM design gives the host's report
// setup dialog (EMDesignBase makes them on request): CDlgContext (dialog
// 18102) chooses the geometry a quantity is evaluated on and, for geometries
// that take points, how many points are spread over the normalised distance
// 0..1; CDlgAllContext offers "All" (item data -2) before the geometries.
//
//   CDlgContext dlg(reportHost, subHost, AfxGetModuleState(), extractor, 0, displayType, 101, design);
//   dlg.CreateSubDialog(parent);              // populated from the host's definition
//   ... the user picks a geometry, types points ...
//   dlg.ApplyToDefinition(definition);        // geometry ID and "PC" written
//
// The hosts, the extractor and the design are borrowed.
#pragma once

#include <vector>

#include "host/mfc/Dialog.h"
#include "host/mfc/ResourceModule.h"
#include "host/postplinth/ReportContext.h"

class EMDesignBase;

class CDlgContext : public CDialog, public IContextSubDialog {
public:
  static constexpr unsigned k_TemplateID = 18102;
  static constexpr int k_GeometryComboID = 4057;
  static constexpr int k_GeometryLabelID = 5147;
  static constexpr int k_PointsEditID = 5148;
  static constexpr int k_PointsLabelID = 5149;
  // Points at or above this are refused by IsValid (the edit's range check
  // lets 100000 itself through).
  static constexpr int k_MaxPoints = 100000;

  CDlgContext(IReportSetupUIContextDlgHost* reportHost, IContextSubDialogHost* subHost, AFX_MODULE_STATE* moduleState,
              ISimDataExtractor* extractor, int extractorArg, int displayType, int defaultPoints, EMDesignBase* design);

  // ---- IContextSubDialog
  bool CreateSubDialog(CWnd* parent) override;
  CWnd* GetSubDialogWindow() override { return this; }
  void Populate() override;
  using IContextSubDialog::SetDefinition;
  void SetDefinition(const DesignSolutionDefinition& def) override;
  void ApplyToDefinition(DesignSolutionDefinition& def) const override;
  void ResetFromHost() override;
  // Always with the points hidden; else 0 < points < 100000.
  bool IsValid() const override;
  int GetHeight() const override { return m_Height; }

  // ---- The dialog
  // The points (when shown) with the range check 1..100000.
  void DoDataExchange(CDataExchange* dx) override;
  int OnInitDialog() override;
  void OnSize(unsigned type, int cx, int cy) override;
  void OnSelChangeGeometry();
  // A typed points count that passes the range check refills the host's
  // normalised-distance column (0..1 in points steps; a single 0 for 1).
  void OnChangePoints();

  // The names for the combo box and their label; false when there are none.
  virtual bool GetGeometryList(std::vector<AString>& names, AString& label);

  int GetPoints() const { return m_Points; }
  bool ShowsPoints() const { return m_ShowPoints; }
  const DesignSolutionDefinition& GetDefinition() const { return m_Definition; }
  int GetWidth() const { return m_Width; }

private:
  static void WriteGeometry(DesignSolutionDefinition& def, long id);
  void WritePoints(DesignSolutionDefinition& def) const;
  long SelectedGeometry() const;
  bool GeometryTakesPoints() const;
  void SelectCurrentGeometry();
  void UpdatePoints();
  void Layout();

  IReportSetupUIContextDlgHost* m_ReportHost;
  IContextSubDialogHost* m_SubHost;
  AFX_MODULE_STATE* m_ModuleState;
  ISimDataExtractor* m_Extractor;
  DesignSolutionDefinition m_Definition;
  int m_ExtractorArg;
  int m_DisplayType;
  int m_Points;
  int m_DefaultPoints;
  bool m_ShowPoints;
  EMDesignBase* m_Design;
  CComboBox m_Geometry;
  int m_Width = 0;
  int m_Height = 0;
};

class CDlgAllContext : public CDlgContext {
public:
  using CDlgContext::CDlgContext;
  // "All" first, then the base's names.
  bool GetGeometryList(std::vector<AString>& names, AString& label) override;
};
