// CSetupOutputVariablePage: the "Expression Cache" page (template 18121) a
// product puts into the dialog of a solve setup or a sweep. It lists the
// expressions of the setup's expression cache in a grid (Title, Expression,
// Context, Intrinsics, Convergence), adds expressions through the host's
// report setup dialogs, edits, renames and removes them, picks their report
// context and the fixed values of their non-primary sweeps, marks them as
// convergence criteria (CAdaptiveConvergenceDialog) and sets when they are
// evaluated (a constant time step or a number of solve steps).
//
//   ExpressionCache working = setup->GetExpressionCache();   // the caller's copy
//   CSetupOutputVariablePage page;
//   page.Initialize(working, &messages, instance, solutionID, helper,
//                   CSetupOutputVariablePage::kShowConvergence | CSetupOutputVariablePage::kEnableConvergence);
//   sheet.AddPage(&page);
//   if (sheet.DoModal() == IDOK) ...commit `working` through the edit-setup command...
//
// The page edits a copy of the cache and writes it back into the caller's
// cache each time it is left (OnKillActive), so Cancel of the sheet leaves the
// caller's cache as it was unless the page was left before.
//
// To reuse the host's report setup dialogs the page plays a report owner:
// traces added or queried by those dialogs are the cache's items, each known
// by its TraceID. The host components "reportsetupui" and "reportkern" must
// be registered (RegisterReportComponents) for Add, Edit and the Intrinsics
// column to do anything.
//
// Removing a row removes the item of that row, and a rename writes the name
// as stored (blanks and signs made "_") back into the cell, so the rows and
// the items never part.
#pragma once

#include <memory>

#include "host/mfc/Dialog.h"
#include "host/mfc/DlgItemResizer.h"
#include "host/mfc/QuorraGrid.h"
#include "host/postplinth/ReportSetupUI.h"
#include "kessel/solvesetup/OutputVariableCache.h"

class BaseSolutionManager;
class CPropEditHandler;
class EMDesignBase;
class IDesignInstance;
class IMessageHandler;
class SolutionSweepData;

class CSetupOutputVariablePage : public CPropertyPage,
                                 public IReportSetupUIOwner,
                                 public IReportSetupMgrForReportSetupUI,
                                 public IReportSetupUICustomizer,
                                 public IReportManagerOwner {
public:
  static constexpr unsigned IDD = 18121;
  // Option flags (the last argument of Initialize).
  static constexpr long kShowConvergence = 1;
  static constexpr long kEnableConvergence = 2;
  static constexpr long kRelativeConvergenceByDefault = 4;
  static constexpr long kShowTimeStep = 8;

  CSetupOutputVariablePage();
  ~CSetupOutputVariablePage() override;

  // Before the page is shown. `cache` is the caller's (written back when the
  // page is left); the message handler, instance and helper are borrowed.
  // `solutionID` id::invalidID: the setup has no solution yet, and the page
  // only says so.
  void Initialize(ExpressionCache& cache, IMessageHandler* messageHandler, IDesignInstance* instance,
                  long solutionID, IExpressionCacheScriptHelper* scriptHelper, long optionFlags);

  int OnInitDialog() override;
  int OnSetActive() override;
  int OnKillActive() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnSize(unsigned type, int cx, int cy) override;
  void OnGetMinMaxInfo(MINMAXINFO* info) override;

  // Buttons and grid events.
  void OnAdd();
  void OnEdit();
  void OnRemove();
  void OnRemoveAll();
  void SyncControls();
  void OnSelectionHasChanged(long row, long column);
  void OnCellHasChanged(long row, long column);

  // What the page edits (the working copy).
  const ExpressionCache& GetWorkingCache() const { return m_Cache; }
  CQuorraGrid& GetGrid() { return m_Grid; }
  // The convergence column's text of an item.
  static AString GetConvergenceText(const ExpressionCacheItem& item);

  // ---- IReportSetupUIOwner ----
  ISolutionMgr* GetISolutionMgrForReportSetupUI() override;
  IProductSolutionMgrForReportSetupUI* GetIProductSolutionMgrForReportSetupUI() override;
  IReportSetupMgrForReportSetupUI* GetReportSetupMgr() override { return this; }
  IReportSetupMgrForReportSetupUI* GetReportSetupMgrForEdit() override { return this; }
  IReportSetupModuleForReportSetupUI* GetIReportSetupModuleForReportSetupUI() override { return nullptr; }
  const IReportSetupModuleForReportSetupUI* GetIReportSetupModuleForReportSetupUI() const override { return nullptr; }
  IScriptPlayBackMgr* GetScriptPlayBackMgrForEdit() override { return nullptr; }
  IReportSetupUICustomizer* GetIReportSetupUICustomizer() override { return this; }
  IOutputVariableMgr* GetIOutputVariablesOwner() override { return &m_Outputs; }
  IDesignInstance* GetIDesignInstanceIfApplicable() override { return m_Instance; }
  const IDesignInstance* GetIDesignInstanceIfApplicable() const override { return m_Instance; }

  // ---- IReportSetupMgrForReportSetupUI ----
  bool GetTrace(TraceDefinition& definition, long traceID) override;
  bool GetReport(ReportDefinition& definition, long traceID) override;
  bool AddTraces(std::vector<long>& newTraceIDs, const TracesInfo& info) override;
  void GetSelectedTraceIDs(std::map<unsigned, std::vector<long>>& ids) override;
  bool CreateReportAndAddTraces(const ReportDefinition& report, const TracesInfo& info,
                                std::vector<long>& newTraceIDs) override;
  bool ReplaceSelectedTraces(const TracesInfo&) override { return false; }
  bool OnDeleteAllReports() override { return false; }
  bool UpdateReport(const ReportDefinition&) override { return false; }
  bool OnUpdateAllReports() override { return false; }
  bool ApplyContextAndSweepsToSelectedTraces(std::unique_ptr<DesignSolutionDefinition> definition,
                                             std::unique_ptr<PointSetDefinition> pointSet) override;
  bool CreatePointsetDefinition(const std::vector<SubSweepDefinition>& subSweeps,
                                PointSetDefinition& pointSet) override;
  bool ValidateExpression(const AString& expression, const DesignSolutionDefinition& definition,
                          AString& error) override;
  bool GetFirstNestedFunctionAndQuantityIfNested(const AString& expression, AString& function,
                                                 AString& quantity) override;
  bool IsContextValid(const DesignSolutionDefinition& definition) override;
  const IPostprocessingExpInterrogator* GetPostprocessingExpInterrogator() override;
  bool ValidateDefinition(const DesignSolutionDefinition&) override { return true; }
  long GetDesignID() const override;
  long GetDesignInstanceID() const override;
  void GetSelectedReportIDs(std::vector<long>&) override {}
  void SelectTraces(const std::vector<long>&) override {}
  void GetAllTracesOfGivenReport(long, std::vector<long>&) override {}
  int GetAvailableMajorVariations(std::vector<AString>&) override { return 0; }
  int GetMajorVariables(std::vector<AString>&) override { return 0; }
  int GetNamesOfSweepsUsedByParavexSetups(std::vector<AString>&) override { return 0; }

  // ---- IReportSetupUICustomizer ----
  bool AllowRangeSelection() const override { return false; }
  bool OnlyAllowEditTraceComponent() const override { return false; }
  bool GetEditingGoal() const override { return false; }
  AString GetTitleForRptSetupDlg() const override { return AString(L"Add To Expression Cache"); }
  AString GetComponentTitle() const override { return AString(L"Expression"); }
  void FilterApplicableSolutions(std::vector<long>& solutionIDs) override { solutionIDs = {m_SolutionID}; }
  void FilterRangedFunctionSweepChoices(std::vector<AString>&) override {}
  void GetSweeps(std::vector<SweepValues>& sweeps, unsigned reportType, long solutionID,
                 const SimValueContext& context, const IDesignDataExtractor* extractor) override;

  // ---- IReportManagerOwner ----
  long GetCmdInfoSourceForReports() const override { return 0; }
  void AddContextedInfoToCmd(QuorraCommand*) override {}
  void* GetContextedInfoFromCmd(QuorraCommand*) override { return nullptr; }
  BaseSolutionManager* GetISolutionManagerForReports() override;
  const BaseSolutionManager* GetISolutionManagerForReports() const override;
  IOutputVariableMgr* GetIOutputVariableMgr() override { return &m_Outputs; }
  const IOutputVariableMgr* GetIOutputVariableMgr() const override { return &m_Outputs; }

private:
  EMDesignBase* GetDesign() const;
  // The report manager, made at the first request.
  IReportManager* GetReportManager();
  // Fills the grid from the working copy (OnSetActive with a solution).
  void FillGrid();
  // The context menu and text of an item.
  void GetContexts(const ExpressionCacheItem& item, AString& text, AString& menu);
  // The item's Intrinsics with a value for every non-primary sweep.
  void NormaliseIntrinsics(ExpressionCacheItem& item);
  // The cells of an item's row.
  void ShowItem(long row, ExpressionCacheItem& item);
  void ApplyColumnStates();
  // "name='value' " for each single-value sub-sweep of a non-primary sweep.
  AString IntrinsicsText(const std::vector<SubSweepDefinition>& subSweeps);
  // The selected row (first), or -1.
  long SelectedRow() const;
  ExpressionCacheItem* ItemOfTrace(long traceID);
  void PostError(int number, int helpId, const AString& argument);
  // The default context of an item (the host's kinds and parameters).
  static SimValueContext DefaultContext();

  CQuorraGrid m_Grid;
  CWnd m_TimeStepGroup;
  CButton m_ConstantRadio;
  CButton m_StepsRadio;
  CEdit m_DeltaEdit;
  CComboBox m_DeltaUnits;
  CEdit m_StepsEdit;

  IMessageHandler* m_MessageHandler = nullptr;
  IDesignInstance* m_Instance = nullptr;
  long m_SolutionID = -1;
  ExpressionCache* m_CallerCache = nullptr;
  ExpressionCache m_Cache;
  std::unique_ptr<IReportSetupUI> m_ReportSetupUI;
  long m_Options = 0;
  std::unique_ptr<CPropEditHandler> m_UnitHandler;
  std::unique_ptr<IReportManager> m_ReportManager;
  IExpressionCacheScriptHelper* m_ScriptHelper = nullptr;
  CDlgItemResizer m_Resizer;
  int m_MinWidth = 0;
  int m_MinHeight = 0;
  OutputVariableListMgr m_Outputs;
  // The solution's sweep data while the page is active.
  const SolutionSweepData* m_SweepData = nullptr;
};
