// EMDesignBase: the base class of every EM design of a product library.
//
// The host's DesignBase gives the design its name, modules, instances,
// variables, editor and managers; EMDesignBase adds what EM products share
// (the three EM interfaces, sibling components, persistence with the
// "SolutionManager" sub-block, copy and paste of the model, the editor's
// post-processing mode) and leaves the product's parts to pure operations.
//
//   class CMyDesign : public EMDesignBase {
//   public:
//     CMyDesign(FactoryBase* f, IProject* p, const AString& n) : EMDesignBase(f, p, n) {}
//     EMDefaults* GetEMDefaults(IDesktop*) override { return &m_Options; }
//     CDesignDataMgr* GetDesignDataMgrForEdit() override { return &m_Data; }
//     I3DModeler* GetModeler() const override { return m_Modeler.get(); }
//     ...
//   };
//   void* p = design->GetInterface(6);   // the IEMDesign part, as IEMDesign*
//
// Copies: a copy has its own modules (those that copy themselves), its own
// solution manager, and re-points its solution module to its own module of
// that name (null when the copy has none); it takes over no deferred
// command. So a copy never reaches objects of the original, which may go
// first.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "EMCoreInterfaces/IEMDesign.h"
#include "emkern/EMOutputVariableHelper.h"
#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignDataMgr.h"
#include "host/appframe/Modeler.h"
#include "host/linkbridge/LinkedDesign.h"
#include "host/viewkit/Factory.h"
#include "host/viewkit/QuorraCommandError.h"

class BaseSimDataExtractor;
class BaseSolutionManager;
class ICentralizedUpdateClient;
class IRadFieldModule;
class IReport3DForProducts;
class CBoundaryModule;
class IContextSubDialog;
class IContextSubDialogHost;
class IOutputVariableMgr;
class IOutputVariableModuleOwner;
class IReportSetupUIContextDlgHost;
class ISimDataExtractor;
class OutputVariableListMgr;
class CCreate2DDesignParameters;
class CEMParvSetupData;
class CSolutionModule;
class CSolveSetupModule;
class DataLink;
class DataLinkApp;
class DataLinkCmdHelper;
class DataLinkConfiguration;
class DataLinkPartnerInfo;
class IDataLinkPipe;
class ISolution;
class VariableValues;
class DesignLevelCommandForProjectEdit;
class EMDefaults;
class IDesktop;
class IMeshSetupModule;
class IParavex;
class IParavexSetup;
class IProdParvSetupData;
class ISolutionPointSet;
class CPropertyPage;

// Sibling components found by name (DoGetDllFactoryInterface).
class IFieldsPostFactory : public IFactory {};
class IMeshSetupFactory : public IFactory {};
class IRadFieldFactory : public IFactory {};
extern const GUID IID_IFieldsPostFactory;
extern const GUID IID_IMeshSetupFactory;
extern const GUID IID_IRadFieldFactory;

// The EM interface of a design's modules.
class IKessel {
public:
  virtual ~IKessel() = default;
  virtual void OnGeometryIDsChanged(CGeometryIDChangeContext* context, QuorraCommand* cmd) {}
};

class EMDesignBase : public DesignBase,
                     public virtual IEMDesign,
                     public virtual ILinkedDesign,
                     public virtual IGeometry3DEMDesign,
                     public virtual IFieldsPostEMDesign,
                     public EMOutputVariableHelper {
public:
  EMDesignBase(FactoryBase* factory, IProject* project, const AString& name);
  EMDesignBase(const EMDesignBase& other);
  EMDesignBase& operator=(const EMDesignBase& other);
  ~EMDesignBase() override;

  // 6, 52002, 52003: the EM interface parts; anything else DesignBase's.
  void* GetInterface(int id) override;

  // ---- sibling components (class-wide, looked up once; a null answer is
  // looked up again on the next call)
  static IFieldsPostFactory* GetIFieldsReporterFactory(IDesktop* desktop);
  static IMeshSetupFactory* GetIMeshSetupFactory(IDesktop* desktop);
  static IRadFieldFactory* GetIRadFieldFactory(IDesktop* desktop);
  IFieldsPostFactory* GetIFieldsReporterFactory() const { return GetIFieldsReporterFactory(GetIDesktop()); }
  IMeshSetupFactory* GetIMeshSetupFactory() const { return GetIMeshSetupFactory(GetIDesktop()); }
  IRadFieldFactory* GetIRadFieldFactory() const { return GetIRadFieldFactory(GetIDesktop()); }
  // Forgets the cached components (the host calls it when the siblings unload).
  static void ResetSiblingFactories();

  // ---- product hooks and design operations
  virtual EMDefaults* GetEMDefaults(IDesktop* desktop) = 0;
  // True without a desktop; else the desktop's answer for the product of
  // the design's factory.
  virtual bool ReloadSolutionDataOnUndo() const;
  virtual CBoundaryModule* GetBoundaryModule() const { return nullptr; }
  virtual CSolveSetupModule* GetSolveSetupModule() = 0;
  virtual IMeshSetupModule* GetMeshSetupModule() const { return nullptr; }
  virtual void GetLinkableSolutions(const AString& name, std::vector<AString>& names) const;
  virtual void GetDataLinkKeys(std::map<long, long>& keys) const {}
  virtual bool CustomSetupPartner(const DataLinkCmdHelper* helper) const { return true; }
  virtual void SetEditMode();
  virtual void SetupEMDisplayItemsDlg() {}
  virtual bool IsEditorAtPostProcessingMode() const;
  virtual void SetGeometryModeIn2DDesign(IDesignInstance* instance, int plane) {}
  virtual CDesignDataMgr* GetDesignDataMgrForEdit() = 0;
  virtual bool IsPostProcessingMode() const { return false; }
  virtual void SetPostProcessingMode();
  virtual bool IsSolutionPointSetDefinitionValid(ISolutionMgr* mgr, ISolutionPointSet* set) const;
  virtual int GetVariableEditImpact(const VariableValues& values) = 0;
  virtual bool IsRadiationReport(unsigned reportType) const { return false; }

  // ---- IEMDesign defaults
  const IGeometryManagerInstance* GetGeometryManagerInstance(IDesignInstance* instance) override;
  IFieldEngineManager* GetFieldEngineManager() override;
  void GetDefaultFrequencyForRefinement(Value& freq) override;
  void OnGeometryIDsChanged(CGeometryIDChangeContext* context, QuorraCommand* cmd) override;
  void GetExtraArgumentForDuplicate(ScriptArgInfo& out) const override;
  bool IsVolumeIntersectionConsideredValid(long& result, long body1, long body2) const override;
  const IMeshSetupManager* GetMeshSetupManager() const override;
  int GetAcisVersionOfPreAcis14LegacyProjects() const override { return -1; }
  // Exports the conductors of the 3-D model as a GDSII file after the user
  // confirms the export dialog (in the product module's state); false when
  // cancelled or not written.
  bool ExportGDSII(IGeometryManager* geometry, IDesignMgr* designs, const LongFileName& file) override;
  void OnVisualizationSettingsChange() override;

  // ---- reports and output variables. A report type is a number the
  // solution manager gives for each of its report-type names (the sweep data
  // of its solutions, in order of first appearance); a context is a named
  // part of a solution with an id, -2 standing for all of them.
  enum DialogType { k_ReportContextDlg = 0, k_AllContextsDlg = 1 };
  // Appends the design's output variables; answers their count. With the
  // newer reports, the output-variables owner lists them; else the design's
  // own list.
  virtual unsigned GetOutputVariablesUtil(std::vector<const OutputVariable*>& out) const;
  // The design's output-variables owner (default: over the design's list).
  virtual const IOutputVariableModuleOwner* GetIOutputVariablesOwner() const;
  // The design's output-variable manager (default: over the design's list).
  virtual const IOutputVariableMgr* GetOutputVariableMgr() const;
  // The solution manager's report types (name, number), in order.
  void GetReportTypes(std::vector<std::pair<AString, unsigned>>& out) const;
  // The default solution of a report type (the first solution of that type
  // chooses among all of them), or null; owned by the design.
  BaseSimDataExtractor* GetDefaultSolution(int reportType, int displayType) const;
  // Whether the output variable is one of the definition's context variables
  // (name compared without case). Check when the desktop lacks new reports.
  bool IsOutputVariableOfReportType(long solutionID, const AString& name, unsigned reportType, long contextID) const;
  // The first report type (in order) the output variable fits; false (check
  // "...matches no reports", `reportType` the last tried) when none does.
  bool GetOutputVariableReportType(long solutionID, const AString& name, unsigned& reportType) const;
  // The context sub-dialog of a report setup (owned by the caller): the
  // context dialog (0) or the all-contexts dialog (1), made in the factory's
  // module state; null for any other type.
  IContextSubDialog* GetDialog(DialogType type, IReportSetupUIContextDlgHost* host, IContextSubDialogHost* subHost,
                               ISimDataExtractor* extractor, int arg, int displayType, int points) const;
  // Asks the user for quick-report categories; the count chosen (0 and
  // `selection` untouched when cancelled).
  int GetQuickReportCategories(const std::vector<AString>& categories, std::vector<int>& selection) const;
  void GetOutputVariablesMap(OutputVariableNameMap& map, OutputVariableFilter filter) const override;
  bool DoesOutputVarExpressionRequireContext(const AString& name) const override;
  // The contexts of an output variable that the filter keeps (the filter is
  // asked about the output variable's name).
  void GetContextsForOutputVariable(OutputVariableNameMap& map, const AString& outputVariable,
                                    OutputVariableFilter filter) const override;
  bool IsOutputVariableOfReportType(unsigned reportType, const AString& name) const override;
  // Whether the command changes the value of the output variable (by ID) in
  // one of the contexts (by ID; -2 is "All"): the default solution of the
  // first report type the output variable fits is asked, through its edit
  // checker, for each context in ascending order, whether the command
  // changes the context's definition as a whole or one of the quantities
  // the expression reads (named by the first instance's expression
  // interrogator). False, with a check, for no contexts, an unknown ID, no
  // fitting report type, no instance or no default solution; false without
  // one when the solution has no edit checker.
  bool IsOutputVariableAffectedByNonVersionedEdits(const IQuorraCommand* cmd, long outputVariableID,
                                                   const std::set<long>& contextIDs) const override;
  using EMOutputVariableHelper::IsOutputVariableAffectedByNonVersionedEdits;
  // Appends the product's client of centralised report updates: the fields
  // post-processor's update object as an ICentralizedUpdateClient (a cast,
  // else its GetInterface). Nothing without a post-processor; null, with
  // the check "ret_val", when the object is not a client.
  virtual void GetProductSpecificCentralizedUpdatePostprocessingClients(
      std::vector<ICentralizedUpdateClient*>& clients) const;
  // The radiation reports of the instance's report-setup module that are
  // drawn as 3-D polar plots (IsRadiationReport, display type 7), each with
  // the anchor the radiation-field module gives for its first trace's
  // definition; reports without traces, without a solution definition or
  // without an anchor are left out.
  using Report3DOverlayMap = std::map<IReport3DForProducts*, std::pair<long, CPos3D_T<double>>>;
  void GetIReport3DForGeometryOverlay(Report3DOverlayMap& out, DesignInstanceBase* instance,
                                      IRadFieldModule* radFieldModule) const;
  // The extractor of one solution that GetDefaultSolution hands out (a
  // product gives its own, e.g. with an edit checker); the base reads the
  // solution manager's sweep data and has no edit checker.
  virtual std::shared_ptr<BaseSimDataExtractor> CreateSimDataExtractor(const BaseSolutionManager* mgr,
                                                                       long solutionID) const;

  // ---- ILinkedDesign
  AString GetPartnerProductName(const AString& partner) const override;
  ILinkedDataManager* GetLinkedDataMgr() override;

  // ---- data links: this design as a link's source or as the linking side.
  // A new, empty partner record; the caller owns it.
  virtual DataLinkPartnerInfo* CreatePartnerInfo(const AString& name) const;
  // Adds this design's name, its linkable solutions and parameters to `info`
  // (a new record when null, owned by the caller) and answers it.
  virtual DataLinkPartnerInfo* GetConfigurable(const AString& name, DataLinkPartnerInfo* info) const;
  // A new pipe (owned by the caller) to the link's partner in `app`.
  virtual IDataLinkPipe* CreatePipeToPartner(const DataLink* link, const AString& name, const DataLinkApp* app) const;
  virtual IDataLinkPipe* CreatePipeToPartner(const DataLinkConfiguration* config, const AString& name,
                                             const DataLinkApp* app) const;
  // Sends the partner this design (another application or product: the
  // whole model) or the helper's source instance (as a design block under
  // the partner's name) unless it holds it already, then fits the link's
  // parameters to the partner's. False when a partner refuses what it was
  // sent (the link's partner name is then left as it was) or the helper
  // is null; the design keeps its own name on every path.
  virtual bool SetupPartner(const DataLinkCmdHelper* helper);
  // Reads a stored configuration from its packed text into `config` and
  // answers the solution it names (its default sub-item's when it names
  // none), or null. `values` (may be null) gets every design and project
  // variable with the configuration's parameters set over them. Damaged
  // text: null, `config` and `values` untouched.
  virtual const ISolution* DecodeDataLinkConfig(const AString& packed, const AString& defaultSubItem,
                                                DataLinkConfiguration& config, VariableValues* values);
  // The variables a partner may set: the project's and the design editor's
  // (local and indexed) variables, by name; without `all` only those with
  // a constant value and without property flag 5 (hidden), each as
  // Value(value text, 90).
  void GetLinkableParameters(std::map<AString, Value>& out, bool all) const;

  // ---- persistence, copy and paste, editor mode
  bool WriteItem(io::CBlock& block, bool notifyEditor, const CDataExchangeContext& ctx) const override;
  io::ReadError ReadItem(const io::CBlock& block, const CDataExchangeContext& ctx,
                         IDesignManagerPasteContext* pasteContext) override;
  // The legacy forms are not supported: check "0", then -1 / false.
  io::ReadError ReadItem(const io::CBlock& block, ReadMethod method, IDesignManagerPasteContext* pasteContext);
  bool WriteItem(io::CBlock& block, bool notifyEditor, ReadMethod method) const;
  bool CopyDesign(io::CBlock& block);
  bool PasteDesign(const io::CBlock& block);
  // Pastes the data of a 2-D design in the XY plane (PasteDesign), then
  // sweeps the pasted sheets along z by `sweep` with a CSweepAlongVectorCmd
  // run through ExecCommand while a kernel undo adapter bound to it is the
  // geometry manager's undo manager (the previous one is put back on every
  // exit, a throw included). False when the modeler refuses the block (the
  // design is left as it was; nothing is swept) or the command is refused.
  bool Paste2DXYDesignDataInto3D(IDesignInstance* instance, const io::CBlock& block, const Value& sweep);
  // Pastes the data of a 3-D design (PasteDesign), then turns it into a 2-D
  // model with a COnSectionPartsCmd (parameters, source geometry, instance)
  // run as above, and then sets the geometry mode for the parameters' target
  // design plane (SetGeometryModeIn2DDesign). False, and the mode left
  // alone, when the paste or the command fails.
  bool Paste3DDesignDataInto2D(IDesignInstance* instance, const io::CBlock& block,
                               const CCreate2DDesignParameters& params, const IGeometryManager* source);
  // Runs `cmd` through ExecCommand with a kernel undo adapter bound to it as
  // the geometry manager's undo manager, so that the kernel's changes are
  // undone and redone with the command; the previous undo manager comes back
  // on every exit. Answers what ExecCommand answers.
  bool ExecWithKernelUndo(std::unique_ptr<QuorraCommand> cmd);
  // 0 when the modeler pasted the packed block, 531 otherwise.
  QuorraCommandError Paste(const AString& packed);
  bool NeedToWarnLossOfSolution() const;
  bool GetPostProcessingFlag() const { return m_PostProcessing; }

  // ---- analyses for scripts: start the run through CSolveBatchAsynchCmd
  // (CApplyMeshOpsCmd), wait for its end while pumping the desktop's
  // messages, and answer 0, 539 with the run's error text (or "Simulation
  // terminated by user." / "... abnormally."), 544 when "SaveBeforeSolving"
  // is on and the project was never saved (nothing starts), 547 naming the
  // folder and the reason when a saved project's missing results folder
  // cannot be made, or the code and text of the refused command (538, 540,
  // 515).
  QuorraCommandError Solve(DesignInstanceBase* instance, std::vector<AString> setupNames, AString& errorText);
  QuorraCommandError ApplyMeshOps(DesignInstanceBase* instance, std::vector<AString> setupNames, AString& errorText);
  // The menu action that analyses the setup selected in the project tree.
  void OnAnalyzeSingleSetup(IDesignInstance* instance);
  // True at the first setup of the setup module (in order) that is enabled;
  // false when none is, or there are none.
  bool OkToAnalyzeAllNominal() const;
  // OkToAnalyzeAllNominal, or the parametric module has studies to analyse.
  bool OkToAnalyzeAll() const;
  // The design's module that implements IParavex, or null.
  IParavex* GetParavexModule() const;

  // ---- validation and updates after commands
  // The design-data manager's validation (when it has data to validate),
  // DesignBase's and the parametric module's; every party runs.
  bool Validate(DesignInstanceBase* instance, IProgressMonitor* monitor) override;
  bool Validate(VariableValues* values, IProgressMonitor* monitor) override;
  bool Update(QuorraCommand* cmd, DependencyObject* dependency) override;
  bool Synchronize(QuorraCommand* cmd) override;
  void ProjectVariablesHaveChanged(QuorraCommand* cmd) override;
  // Whether to warn before the project-variable edit of `info`; `out` is
  // always set to true.
  bool WarnOnProjectVariablesEdit(QuorraCommandInfo* info, bool& out) const;
  // Brings reports up to date after a command: not for doing an
  // AddReportCmd; deferred (the last command kept) while updates are off.
  void SynchronizeTracesAndUpdateReports(QuorraCommand* cmd);
  void ForceCentralizedUpdateReports(bool flag);
  // Enabling replays the deferred command once (when it still exists).
  void SetEnableUpdateReports(bool enable);
  std::unique_ptr<DesignLevelCommandForProjectEdit> CreateDesignLevelCommandForProjectEdit(
      IDesignEditorInstance* editorInstance, bool beginUndo);
  void UpdateByDesignLevelCommandForProjectEdits(DesignLevelCommandForProjectEdit* cmd, bool endUndo);
  void UpdateDefinitionInDesign(int kind, const AString& name);
  bool WillDefChangeClearUndo(int kind, const AString& name, bool flag) const override;
  // The menu action that edits object temperatures: the "Temperature of
  // Objects" dialog on a copy of the 3-D design settings (typed names become
  // variables while it is open); OK runs a CSetObjectTemperatureCmd with
  // kernel undo. Check "0" when the settings are not 3-D settings.
  void OnSetObjectTemperature(IDesignInstance* instance);

  // ---- small operations
  CSolutionModule* GetSolutionModule() const { return mSolutionModule; }
  void SetSolutionModule(CSolutionModule* module) { mSolutionModule = module; }
  const CDesignDataMgr* GetDesignDataMgr() const;
  void SetupDisplayItemsDlg() { SetupEMDisplayItemsDlg(); }
  void LoadBitmaps() {}
  void CreateDesignElement(const AString& name) {}
  int GetDataControlBlockNetlistString(std::vector<AString>& names, bool flag) { return 0; }
  void* GetIDispatch() { return nullptr; }
  bool GetIsSolvedForProjectPreview() const { return IsPostProcessingMode(); }
  bool DisablingAllAsolFileCaching() const { return m_CachingLocks > 0; }
  // true: one more lock; false: one lock less. Unlocking with no lock held is
  // reported (check "DisablingAllAsolFileCaching()") and leaves the count at
  // 0, so that the next lock really disables caching.
  void DisableAllAsolFileCaching(bool disable) const;
  int GetAsolFileCachingLockCount() const { return m_CachingLocks; }
  bool SetEvaluatingExpressionCache(bool evaluating);
  bool IsEvaluatingExpressionCache() const { return m_EvaluatingExpressionCache; }
  bool GetEnableUpdateReports() const { return m_EnableUpdateReports; }
  // The command whose report update waits for updates to be enabled again;
  // null when none, or when that command has since been destroyed.
  QuorraCommand* GetDeferredCommand() const { return m_DeferredLife.expired() ? nullptr : m_DeferredCommand; }
  void InitSolutionFileManager();
  void OnDeselectAll() const;
  IPropServer* GetIPropServer(const AString& name) override;
  void ListInstanceKeys(std::vector<AString>& keys) const;
  int GetParavexOptions(const AString& experiment) const override;
  // The "Options" page of a parametric study (owned by the caller), made
  // under the factory's module state and given the project's desktop.
  std::unique_ptr<CPropertyPage> CustomizeParavexSetup(IParavexSetup* setup);
  // The product data of a parametric study (owned by the caller) on the
  // modeler's geometry; null (check "0") without a modeler.
  std::unique_ptr<IProdParvSetupData> CreateProdParvSetupData();
  static AString GetNameForAllContexts() { return AString(L"All"); }
  static long GetIDForAllContexts() { return -2; }

protected:
  // The deferred command of report updates (Part of the update logic).
  void SetDeferredCommand(QuorraCommand* cmd);
  void SetEnableUpdateReportsFlag(bool enable) { m_EnableUpdateReports = enable; }

private:
  void CopyEMMembers(const EMDesignBase& other);

  CSolutionModule* mSolutionModule = nullptr;
  mutable bool m_PostProcessing = false;
  mutable int m_CachingLocks = 0;
  bool m_EnableUpdateReports = true;
  // Not owned: the executor owns it and may free it first (undo history
  // dropped); the token tells.
  QuorraCommand* m_DeferredCommand = nullptr;
  std::weak_ptr<const void> m_DeferredLife;
  bool m_EvaluatingExpressionCache = false;
  // The extractors handed out by GetDefaultSolution, by solution id.
  mutable std::map<long, std::shared_ptr<BaseSimDataExtractor>> m_Extractors;
  mutable std::shared_ptr<OutputVariableListMgr> m_OwnOutputVariables;
  mutable std::shared_ptr<IOutputVariableModuleOwner> m_OwnOutputVariablesOwner;
};
