// DesignBase: the host's part of every design. It gives a design its name,
// its product's factory and its project, the modules and instances it owns,
// its variables (through its design editor), undo and redo through the
// project's command executor, a solution manager and an engine manager slot,
// interfaces by id, and the read and write of its modules and instances.
//
//   class CMyDesign : public DesignBase {
//   public:
//     CMyDesign(FactoryBase* f, IProject* p, const AString& n) : DesignBase(f, p, n) {
//       AddModule(std::make_unique<CMyModule>(this));
//     }
//     AString GetDesignTypeName() const override { return L"MyDesign"; }
//   };
//   project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Design1"));
//
// Ownership: the design owns its modules, instances, editor, solution
// manager and engine manager. Modules are registered with the project for as
// long as the design lives, so that commands reach them. The project's design
// manager owns the design.
//
// Block form (what WriteModuleItem adds to the design's block, in order):
//   "Name"              the design's name
//   "Variables"         the local variables of the design editor
//   "IndexedVariables"  its indexed variables
//   <module name>       one sub-block per module, in module order
//   "Instances"         one sub-block per instance, named by the instance
#pragma once

#include <memory>
#include <vector>

#include "host/appframe/DataExchangeContext.h"
#include "host/appframe/DesignEditor.h"
#include "host/appframe/DesignInstance.h"
#include "host/appframe/DisplayItemsManager.h"
#include "host/appframe/EngineManager.h"
#include "host/appframe/MessageHandler.h"
#include "host/appframe/Module.h"
#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/VariableValues.h"
#include "host/postplinth/OutputVariable.h"

class BaseSolutionManager;
class CModuleListDlgPage;
class CPropertyPage;
class DesignInstanceBase;
class FactoryBase;
class IDesignInstance;
class IDesignMgr;
class IDesktop;
class IProgressMonitor;
class IProject;
class IPropServer;
class ISolution;
class ISolutionMgr;
class QuorraCommand;

// Interface ids answered by every design.
inline constexpr int k_IDesignInterfaceID = 1;

class IDesign {
public:
  virtual ~IDesign() = default;
  virtual AString GetName() const = 0;
  // An interface by id, converted to the exact interface type before it is
  // returned as void*; null for an id the design does not answer.
  virtual void* GetInterface(int id) = 0;
  virtual IProject* GetIProject() const = 0;
  virtual void GetInstances(std::vector<IDesignInstance*>& out) const = 0;
  virtual IDesignEditor* GetIDesignEditor() const = 0;
  // The editor of that name, or null.
  virtual IEditor* GetEditorByName(const AString& name) const = 0;
  // The product's name for the kind of design ("EM 3D", ...).
  virtual AString GetDesignTypeName() const = 0;
};

// Counts nested operations of a design's undo record: a group of edits that
// undo takes back as one.
class UndoManager {
public:
  void BeginOperation() { ++m_Depth; }
  // False (nothing changed) when no operation is open.
  bool EndOperation();
  int GetDepth() const { return m_Depth; }
  int GetClosedOperations() const { return m_Closed; }

private:
  int m_Depth = 0;
  int m_Closed = 0;
};

// The host's dependency actions on one module (null: nothing to do, true):
// validation (IBaseModule::ValidateModule), update (DoUpdate) and
// synchronisation (DoSynchronize) after a command.
struct DependencyValidateAction {
  static bool ValidateModule(IBaseModule* module, const VariableValues* values, IProgressMonitor* monitor);
};
struct DependencyUpdateAction {
  static bool UpdateModule(IBaseModule* module, QuorraCommand* cmd);
};
struct DependencySynchronizeAction {
  static bool SynchronizeModule(IBaseModule* module, QuorraCommand* cmd);
};
// What a design's update depends on (the host's dependency graph node).
class DependencyObject {
public:
  virtual ~DependencyObject() = default;
};

// The derived-data manager of the older report framework: counts what it
// was asked to bring up to date.
class CDesignDerivedDataManager {
public:
  void CentralizedUpdateDerivedDataOnEdit(QuorraCommand* cmd) { m_Edits.push_back(cmd); }
  // Everything (the three arguments are the host's: 0 for all).
  void Update(int, int, int) { ++m_FullUpdates; }
  const std::vector<QuorraCommand*>& GetEditUpdates() const { return m_Edits; }
  int GetFullUpdates() const { return m_FullUpdates; }

private:
  std::vector<QuorraCommand*> m_Edits;
  int m_FullUpdates = 0;
};

// The derived-data manager of the newer report framework: brings reports up
// to date after an edit (null command: everything).
class IDesignDerivedDataManager2 {
public:
  virtual ~IDesignDerivedDataManager2() = default;
  virtual void CentralizedUpdate(QuorraCommand* cmd) = 0;
};

class DesignBase : public virtual IDesign {
public:
  // `factory` and `project` are borrowed and may be null (a design outside a
  // project: its edits then have no executor).
  DesignBase(FactoryBase* factory, IProject* project, const AString& name);
  ~DesignBase() override;

  AString GetName() const override { return m_Name; }
  void SetName(const AString& name) { m_Name = name; }
  FactoryBase* GetFactory() const { return m_Factory; }
  // The factory's product name (empty without a factory).
  AString GetProductName() const;
  IProject* GetIProject() const override { return m_Project; }
  // The project's design manager, or null.
  IDesignMgr* GetIDesignMgr() const;
  // The project's desktop, else the global one. Never null.
  IDesktop* GetIDesktop() const;

  // 1 (k_IDesignInterfaceID): the IDesign part; anything else null.
  void* GetInterface(int id) override;

  // ---- modules
  // Takes the module, registers it with the project; answers it (null for null).
  IBaseModule* AddModule(std::unique_ptr<IBaseModule> module);
  // The module of that name (exact), or null.
  IBaseModule* GetModule(const AString& name) const;
  void GetModules(std::vector<IBaseModule*>& out) const;
  // The list dialog: every module's pages, in module order; shown modally for
  // an instance with the page `activePage` first (answers the sheet's result).
  virtual void GetListDlgPages(std::vector<CModuleListDlgPage*>& pages) const;
  int DisplayListDlg(IDesignInstance* instance, const std::vector<CModuleListDlgPage*>& pages, int activePage,
                     bool modal);
  size_t GetNumModules() const { return m_Modules.size(); }

  // ---- instances
  // Takes the instance; answers it.
  DesignInstanceBase* AddInstance(std::unique_ptr<DesignInstanceBase> instance);
  void GetInstances(std::vector<IDesignInstance*>& out) const override;
  void GetDesignInstances(std::vector<DesignInstanceBase*>& out) const;
  size_t GetNumInstances() const { return m_Instances.size(); }
  // A new instance of the product for a stored one (reading); null by default,
  // and stored instances are then skipped.
  virtual std::unique_ptr<DesignInstanceBase> CreateDesignInstance(const AString& name) { return nullptr; }

  // ---- variables and editor
  IDesignEditor* GetIDesignEditor() const override { return m_Editor.get(); }
  CDesignEditor& GetDesignEditor() { return *m_Editor; }
  // Display items and problem types of the design.
  DisplayItemsManager& GetDisplayItemsManager() { return m_DisplayItems; }
  IEditor* GetEditorByName(const AString& name) const override;
  // The design's variables (local ones; with `withIndexed` the indexed too).
  void GetVariables(VariableValues& out, bool withIndexed) const;
  // Fills a name space with the design's variables and the project's, and
  // sets whether values may refer to datasets.
  virtual void SetupVariableNameSpace(VariableNameSpace& ns, bool datasetsAllowed) const;
  virtual bool AllowUseOfDatasetsInDesignProperties() const { return false; }

  // ---- commands, undo and redo (through the project's executor)
  // Runs the command; false without a project or when it is refused.
  bool ExecCommand(std::unique_ptr<QuorraCommand> cmd);
  bool Undo();
  bool Redo();
  // Drops the project's undo and redo history.
  void ResetUndoRedo();
  UndoManager* GetUndoManager() { return &m_UndoManager; }
  // Whether the project has edits that are not saved.
  virtual bool AreThereChangesToSave() const;

  // ---- solution and engine managers
  ISolutionMgr* GetISolutionMgr() const;
  BaseSolutionManager* GetSolutionManager() const { return m_SolutionMgr.get(); }
  void SetSolutionManager(std::unique_ptr<BaseSolutionManager> manager);
  IEngineManager* GetIEngineManager() const { return m_EngineMgr.get(); }
  void SetEngineManager(std::unique_ptr<IEngineManager> manager);

  // ---- output variables (in the order they were added)
  std::vector<OutputVariable>& GetOutputVariables() { return m_OutputVariables; }
  const std::vector<OutputVariable>& GetOutputVariables() const { return m_OutputVariables; }

  // ---- the results folder's requests
  // Opens the design's output-variable editing ("Output Variables",
  // COutputVariablesDlg) for `solution` (may be null) from `instance`; OK
  // gives the design the edited list. Answers the dialog's result.
  virtual int OnCreateOutputVariables(const ISolution* solution, IDesignInstance* instance);
  // Opens the browser of the design's solutions (CBrowseSolutionsDlg) for
  // the editor instance's design instance, on behalf of the module named
  // (`moduleName`, "Solutions"). Answers the dialog's result.
  virtual int BrowseSolutions(IDesignEditorInstance* editorInstance, const AString& moduleName);

  // ---- persistence
  // Writes the design's name, variables, modules and instances (see the
  // header); false when a module or instance could not be written.
  bool WriteModuleItem(io::CBlock& block, const CDataExchangeContext& ctx) const;
  // Reads what WriteModuleItem wrote. Every part that reads is taken; a damaged
  // part keeps its former data and the answer is the most negative result (0:
  // all read; 1: read with something left out). Nothing read is dropped
  // (KeptModuleBlocks.h): a module or instance block that does not read, and a
  // variables block with an item that does not read (its good variables are
  // read), are kept as read; items a module, an instance or the "Instances"
  // block does not take are kept and written back. The name is not read here.
  io::ReadError ReadModuleItem(const io::CBlock& block, const CDataExchangeContext& ctx,
                               IDesignManagerPasteContext* pasteContext);
  // The whole design: WriteModuleItem; ReadItem reads "Name" (a paste takes
  // the paste context's name for it) and then ReadModuleItem. A design
  // without a name is not read (-1).
  virtual bool WriteItem(io::CBlock& block, bool notifyEditor, const CDataExchangeContext& ctx) const;
  virtual io::ReadError ReadItem(const io::CBlock& block, const CDataExchangeContext& ctx,
                                 IDesignManagerPasteContext* pasteContext);

  // The design's pending message (see MessageHandler.h).
  CMessageHandler* GetIMessageHandler() { return &m_MessageHandler; }

  // ---- host operations that designs refine
  virtual IPropServer* GetIPropServer(const AString& name) { return nullptr; }
  // The design's derived-data manager of the newer report framework; null
  // when it has none.
  virtual IDesignDerivedDataManager2* GetIDesignDerivedDataManager2() { return nullptr; }
  virtual int GetParavexOptions(const AString& experiment) const { return 0; }
  virtual bool Validate(DesignInstanceBase* instance, IProgressMonitor* monitor) { return true; }
  virtual bool Validate(VariableValues* values, IProgressMonitor* monitor) { return true; }
  virtual bool Synchronize(QuorraCommand* cmd) { return true; }
  virtual bool Update(QuorraCommand* cmd, DependencyObject* dependency) { return true; }
  virtual void ProjectVariablesHaveChanged(QuorraCommand* cmd) { ++m_ProjectVariableChanges; }
  int GetProjectVariableChangeCount() const { return m_ProjectVariableChanges; }
  // Whether an edit of definitions of that kind drops the undo history.
  virtual bool WillDefChangeClearUndo(int kind, const AString& name, bool flag) const { return false; }
  // Warnings before an edit: true when the design has solutions that the
  // edit invalidates / when the edit will drop the undo history.
  virtual bool DoSolutionInvalidateWarning();
  virtual bool DoClearUndoWarning();
  CDesignDerivedDataManager& GetDerivedDataManager() { return m_DerivedData; }

  // ---- the design's list and display-item dialogs (headless: recorded)
  // The pages of the design's list dialog (not owned); none by default.
  virtual void GetListDlgPages(std::vector<CPropertyPage*>& pages) {}
  // Shows the list dialog on `pages` from page `startPage`.
  void DisplayListDlg(IDesignInstance* instance, const std::vector<CPropertyPage*>& pages, int startPage, bool modal) {
    m_ListDialogs.push_back({instance, pages.size(), startPage, modal});
  }
  struct ListDialogRecord {
    IDesignInstance* instance;
    size_t pageCount;
    int startPage;
    bool modal;
  };
  const std::vector<ListDialogRecord>& GetListDialogs() const { return m_ListDialogs; }
  void ShowDisplayItemsDlg(DesignInstanceBase* instance, const SolutionVariationKey& key, long id) {
    m_DisplayItems.ShowDisplayItemsDlg(instance, key, id);
  }

protected:
  // Copies the name, factory, project, variables, the modules that copy
  // themselves (CloneForDesign) and the solution manager; instances and the
  // engine manager are not copied. The copy's modules are registered with
  // the project too.
  DesignBase(const DesignBase& other);
  DesignBase& operator=(const DesignBase& other);

private:
  void RegisterModules();
  void UnregisterModules();
  void CopyFrom(const DesignBase& other);

  AString m_Name;
  FactoryBase* m_Factory;
  IProject* m_Project;
  std::unique_ptr<CDesignEditor> m_Editor;
  DisplayItemsManager m_DisplayItems;
  std::vector<std::unique_ptr<IBaseModule>> m_Modules;
  std::unique_ptr<BaseSolutionManager> m_SolutionMgr;
  std::unique_ptr<IEngineManager> m_EngineMgr;
  UndoManager m_UndoManager;
  CMessageHandler m_MessageHandler;
  CDesignDerivedDataManager m_DerivedData;
  int m_ProjectVariableChanges = 0;
  std::vector<OutputVariable> m_OutputVariables;
  std::vector<ListDialogRecord> m_ListDialogs;
  // Last: instances refer to the design while they go.
  std::vector<std::unique_ptr<DesignInstanceBase>> m_Instances;
};
