// The host's report setup dialogs and what they ask of their owner.
//
// The component "reportsetupui" makes a report setup UI for an owner
// (IReportSetupUIOwner). The UI runs three modal dialogs: the add dialog,
// which builds traces and hands them to the owner's setup manager
// (IReportSetupMgrForReportSetupUI::AddTraces); the edit-expression dialog;
// and the sweep-selection dialog, which picks one trace's sweep points. The
// owner's customizer (IReportSetupUICustomizer) titles the dialogs and
// supplies the sweeps.
//
//   RegisterReportComponents();       // once: "reportsetupui" and "reportkern"
//   IReportSetupUIFactory* f = GetReportSetupUIFactory();
//   std::unique_ptr<IReportSetupUI> ui = f->CreateReportSetupUI(owner);
//   ui->DoAddTracesDialog(parentWindow);
//
// The host's dialogs are headless (controls by id, driven by the modal
// driver):
//   add dialog (template id kAddTracesDialogID, captioned by the customizer's
//     GetTitleForRptSetupDlg): static 1000 the component title, report type list 1001, context list
//     1002, expression edit 1003 (several expressions separated by ';'),
//     sweep edit 1004 (name='value' pairs; a variable not named takes its
//     first value, a primary sweep all of them), "New Trace(s)" button 1005
//     (adds the traces; the dialog stays open), Close (IDCANCEL);
//   edit-expression dialog (kEditExpressionDialogID, captioned with the
//     trace's title): expression edit 1003, OK / Cancel;
//   sweep-selection dialog (kSweepSelectionDialogID): sweep edit 1004 showing
//     the trace's choice of its non-primary sweeps, OK / Cancel.
// A text that does not parse, an expression the setup manager refuses or a
// value that is not in its sweep is shown in a message box; the dialog stays
// open and nothing is handed on.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "host/mfc/Guid.h"
#include "host/plinth/AString.h"
#include "host/postplinth/ReportManager.h"
#include "host/postplinth/ReportSetupDefs.h"
#include "host/viewkit/Factory.h"

class CWnd;
class IDesignInstance;

// The template ids of the host's report setup dialogs (for the modal driver).
inline constexpr unsigned kAddTracesDialogID = 39001;
inline constexpr unsigned kEditExpressionDialogID = 39002;
inline constexpr unsigned kSweepSelectionDialogID = 39003;
class IReportSetupModuleForReportSetupUI;
class IScriptPlayBackMgr;
class ISolutionMgr;
class IReportSetupUICustomizer;
class IReportSetupMgrForReportSetupUI;

// The product's side of the report setup (its solution names and kinds).
class IProductSolutionMgrForReportSetupUI {
public:
  virtual ~IProductSolutionMgrForReportSetupUI() = default;
  // The product's name for a report type (empty: the host's own).
  virtual AString GetReportTypeDisplayName(unsigned reportType) const { return AString(); }
};

// The owner of a report setup UI: where its dialogs find the solutions, the
// setup manager that takes their traces, and the customizer.
class IReportSetupUIOwner {
public:
  virtual ~IReportSetupUIOwner() = default;
  virtual ISolutionMgr* GetISolutionMgrForReportSetupUI() { return nullptr; }
  virtual IProductSolutionMgrForReportSetupUI* GetIProductSolutionMgrForReportSetupUI() { return nullptr; }
  virtual IReportSetupMgrForReportSetupUI* GetReportSetupMgr() = 0;
  virtual IReportSetupMgrForReportSetupUI* GetReportSetupMgrForEdit() { return GetReportSetupMgr(); }
  virtual IReportSetupModuleForReportSetupUI* GetIReportSetupModuleForReportSetupUI() { return nullptr; }
  virtual const IReportSetupModuleForReportSetupUI* GetIReportSetupModuleForReportSetupUI() const { return nullptr; }
  virtual IScriptPlayBackMgr* GetScriptPlayBackMgrForEdit() { return nullptr; }
  virtual IReportSetupUICustomizer* GetIReportSetupUICustomizer() { return nullptr; }
  virtual IOutputVariableMgr* GetIOutputVariablesOwner() { return nullptr; }
  virtual IDesignInstance* GetIDesignInstanceIfApplicable() { return nullptr; }
  virtual const IDesignInstance* GetIDesignInstanceIfApplicable() const { return nullptr; }
};

// The setup manager the dialogs report to: traces by id, and new traces.
class IReportSetupMgrForReportSetupUI {
public:
  virtual ~IReportSetupMgrForReportSetupUI() = default;
  // Fills the definition of a trace; false when there is no such trace.
  virtual bool GetTrace(TraceDefinition& definition, long traceID) = 0;
  // Fills the report a trace belongs to; false when there is no such trace.
  virtual bool GetReport(ReportDefinition& definition, long traceID) = 0;
  // Takes the traces the add dialog built; `newTraceIDs` gets the ids of the
  // traces made. True when a report changed.
  virtual bool AddTraces(std::vector<long>& newTraceIDs, const TracesInfo& info) = 0;
  // The selected traces by report type.
  virtual void GetSelectedTraceIDs(std::map<unsigned, std::vector<long>>& ids) = 0;
  virtual bool CreateReportAndAddTraces(const ReportDefinition& report, const TracesInfo& info,
                                        std::vector<long>& newTraceIDs) {
    return false;
  }
  virtual bool ReplaceSelectedTraces(const TracesInfo& info) { return false; }
  virtual bool OnDeleteAllReports() { return false; }
  virtual bool UpdateReport(const ReportDefinition& report) { return false; }
  virtual bool OnUpdateAllReports() { return false; }
  // Takes both definitions (either may be null).
  virtual bool ApplyContextAndSweepsToSelectedTraces(std::unique_ptr<DesignSolutionDefinition> definition,
                                                     std::unique_ptr<PointSetDefinition> pointSet) {
    return false;
  }
  virtual bool CreatePointsetDefinition(const std::vector<SubSweepDefinition>& subSweeps,
                                        PointSetDefinition& pointSet) {
    return false;
  }
  virtual bool ValidateExpression(const AString& expression, const DesignSolutionDefinition& definition,
                                  AString& error) {
    return true;
  }
  virtual bool GetFirstNestedFunctionAndQuantityIfNested(const AString& expression, AString& function,
                                                         AString& quantity) {
    return false;
  }
  virtual bool IsContextValid(const DesignSolutionDefinition& definition) { return true; }
  virtual const IPostprocessingExpInterrogator* GetPostprocessingExpInterrogator() { return nullptr; }
  virtual bool ValidateDefinition(const DesignSolutionDefinition& definition) { return true; }
  virtual long GetDesignID() const { return -1; }
  virtual long GetDesignInstanceID() const { return -1; }
  virtual void GetSelectedReportIDs(std::vector<long>& ids) {}
  virtual void SelectTraces(const std::vector<long>& traceIDs) {}
  virtual void GetAllTracesOfGivenReport(long reportID, std::vector<long>& traceIDs) {}
  virtual int GetAvailableMajorVariations(std::vector<AString>& variations) { return 0; }
  virtual int GetMajorVariables(std::vector<AString>& variables) { return 0; }
  virtual int GetNamesOfSweepsUsedByParavexSetups(std::vector<AString>& names) { return 0; }
};

// How an owner adapts the dialogs.
class IReportSetupUICustomizer {
public:
  virtual ~IReportSetupUICustomizer() = default;
  virtual bool AllowRangeSelection() const { return true; }
  virtual bool OnlyAllowEditTraceComponent() const { return false; }
  virtual bool GetEditingGoal() const { return false; }
  virtual AString GetTitleForRptSetupDlg() const { return AString(L"Report"); }
  virtual AString GetComponentTitle() const { return AString(L"Y"); }
  // Narrows the solutions the dialogs offer (ids, in order).
  virtual void FilterApplicableSolutions(std::vector<long>& solutionIDs) {}
  virtual void FilterRangedFunctionSweepChoices(std::vector<AString>& choices) {}
  // The sweeps of a report type for a context: the extractor's by default.
  virtual void GetSweeps(std::vector<SweepValues>& sweeps, unsigned reportType, long solutionID,
                         const SimValueContext& context, const IDesignDataExtractor* extractor) {
    if (extractor) extractor->FillSweeps(sweeps, reportType, context);
  }
};

// The dialogs. Each answers whether the user confirmed it.
class IReportSetupUI {
public:
  virtual ~IReportSetupUI() = default;
  // The add dialog; its traces go to the owner's AddTraces as they are made.
  virtual bool DoAddTracesDialog(CWnd* parent) = 0;
  // Edits one trace's expression (`expression` in and out).
  virtual bool DoEditExpressionDialog(AString& expression, long traceID, long editTraceID, const AString& title,
                                      CWnd* parent) = 0;
  // Picks one trace's sweep points; on true `pointSet` holds the choice.
  virtual bool DoSweepSelectionDialog(long traceID, long editTraceID, std::unique_ptr<PointSetDefinition>& pointSet,
                                      CWnd* parent) = 0;
};

class IReportSetupUIFactory : public IFactory {
public:
  // A report setup UI for the owner (not owned; it must outlive the UI).
  virtual std::unique_ptr<IReportSetupUI> CreateReportSetupUI(IReportSetupUIOwner* owner) = 0;
};
extern const GUID IID_IReportSetupUIFactory;

// A sibling component's factory interface by its library name ("reportkern"),
// or null when none is registered.
IFactory* GetTsDllFactoryInterface(const AString& libraryName, const GUID& iid);
// The factory registered under "reportsetupui", or null.
IReportSetupUIFactory* GetReportSetupUIFactory();

// Registers the host's own report setup UI ("reportsetupui") and report
// manager ("reportkern"); again is harmless.
void RegisterReportComponents();
void UnregisterReportComponents();

// The host's report setup UI (what "reportsetupui" makes).
std::unique_ptr<IReportSetupUI> CreateHostReportSetupUI(IReportSetupUIOwner* owner);
