// Design instances: the objects the project tree shows under a design. An
// instance holds its own values of the design variables (its variation), its
// reports and the design editor instance that commands are built on.
//
//   class CMyInstance : public DesignInstanceBase {
//   public:
//     CMyInstance(CMyDesign* d, const AString& n) : DesignInstanceBase(n, n, nullptr, 0), m_Design(d) {}
//     DesignBase* GetDesignBase() const override { return m_Design; }
//     AString GetInstanceBlockName() const override { return L"MyInstance"; }
//   };
//   design.AddInstance(std::make_unique<CMyInstance>(&design, L"Design1"));
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "host/appframe/DataExchangeContext.h"
#include "host/appframe/DesignEditor.h"
#include "host/mfc/Menu.h"
#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/VariableValues.h"

class DesignBase;
class IDispatch;
class ScriptArgInfo;
class IDesign;
class IDesktop;
class IPostprocessingExpInterrogator;
class IProject;
class IReport3DForProducts;
class IReportSetupModule;
class ISolution;
class ReportSetupModule;
class Property;
class PropList;

// An item of the project tree.
class IItem {
public:
  virtual ~IItem() = default;
  virtual AString GetItemName() const = 0;
  virtual IItem* GetParentItem() const { return nullptr; }
  // Children in insertion order (not owned by the caller).
  virtual void GetChildItems(std::vector<IItem*>& out) const {}
  // Adds a child (not owned); false when the item takes no children.
  virtual bool AddChildItem(IItem* child) { return false; }
  // False when it was not a child.
  virtual bool RemoveChildItem(IItem* child) { return false; }
};

// A plain tree item that keeps its children (not owned).
class CTreeItem : public IItem {
public:
  explicit CTreeItem(const AString& name, IItem* parent = nullptr) : m_Name(name), m_Parent(parent) {}
  AString GetItemName() const override { return m_Name; }
  IItem* GetParentItem() const override { return m_Parent; }
  void GetChildItems(std::vector<IItem*>& out) const override { out.insert(out.end(), m_Children.begin(), m_Children.end()); }
  bool AddChildItem(IItem* child) override;
  bool RemoveChildItem(IItem* child) override;

private:
  AString m_Name;
  IItem* m_Parent;
  std::vector<IItem*> m_Children;
};

// A report of a design instance.
class IReport {
public:
  virtual ~IReport() = default;
  virtual AString GetReportName() const = 0;
  virtual unsigned GetReportType() const = 0;
  virtual void SetReportType(unsigned type) = 0;
  // Gets the report ready to be shown (before it is added).
  virtual void PrepareReport() {}
  // Finishes reading the report after its instance has read.
  virtual void PostRead() {}
  // The report's project-tree item, or null.
  virtual IItem* GetItem() = 0;
  // The report as products read it (type, display type, traces), or null
  // for a report without one.
  virtual IReport3DForProducts* GetIReport3DForProducts() { return nullptr; }
};

// The host's report: a name, a type and its tree item.
class CReport : public IReport {
public:
  CReport(const AString& name, unsigned type) : m_Item(name), m_Type(type) {}
  AString GetReportName() const override { return m_Item.GetItemName(); }
  unsigned GetReportType() const override { return m_Type; }
  void SetReportType(unsigned type) override { m_Type = type; }
  void PostRead() override { ++m_PostReads; }
  IItem* GetItem() override { return &m_Item; }
  int GetPostReadCount() const { return m_PostReads; }

private:
  CTreeItem m_Item;
  unsigned m_Type;
  int m_PostReads = 0;
};

class IDesignInstance {
public:
  virtual ~IDesignInstance() = default;
  virtual AString GetName() const = 0;
  virtual IDesign* GetIDesign() const = 0;
  virtual IProject* GetIProject() const = 0;
  // The project's desktop, else the global one.
  virtual IDesktop* GetIDesktop() const = 0;
  virtual IDesignEditorInstance* GetIDesignEditorInstance() const = 0;
  // The instance's values of the design variables (the design's, overridden by
  // the instance's own); with `withProject` the project variables too.
  virtual bool GetInstanceVariableValues(VariableValues& out, bool withProject) const = 0;
  // The variation key of the instance's values (without project variables).
  virtual AString GetCurrentVariationKey() const = 0;
  // The key under which the instance block is stored.
  virtual AString GetInstanceBlockName() const = 0;
  virtual bool Write(io::CBlock& block, ReadMethod method) const { return true; }
  virtual io::ReadError Read(const io::CBlock& block) { return io::k_Read; }
  // Text the title bar shows after the instance's name.
  virtual AString GetStatusStringForTitle() { return AString(); }
};

class DesignInstanceBase : public IDesignInstance, public IItem {
public:
  // `parent` (may be null) is the tree item the instance hangs under; `id`
  // the instance's number in its design.
  DesignInstanceBase(const AString& name, const AString& secondName, IItem* parent, unsigned id);
  ~DesignInstanceBase() override;
  DesignInstanceBase(const DesignInstanceBase&) = delete;
  DesignInstanceBase& operator=(const DesignInstanceBase&) = delete;

  // The instance's design (the product's).
  virtual DesignBase* GetDesignBase() const = 0;

  AString GetName() const override { return m_Name; }
  void SetName(const AString& name) { m_Name = name; }
  const AString& GetSecondName() const { return m_SecondName; }
  unsigned GetInstanceID() const { return m_ID; }
  IDesign* GetIDesign() const override;
  IProject* GetIProject() const override;
  IDesktop* GetIDesktop() const override;
  IDesignEditorInstance* GetIDesignEditorInstance() const override;
  bool GetInstanceVariableValues(VariableValues& out, bool withProject) const override;
  AString GetCurrentVariationKey() const override;
  // The instance's own value of a design variable.
  void SetInstanceVariable(const AString& name, const Value& value) { m_Variation.SetVariable(name, value); }
  const VariableValues& GetInstanceVariation() const { return m_Variation; }
  // Lets the user pick one of the solution's solved variations (`variation`
  // is the one shown, `isCurrent` whether it is the instance's own): true
  // with the chosen key in `variation`. The product's; none here.
  virtual bool ChooseSolvedVariation(bool isCurrent, AString& variation, const ISolution* solution) {
    return false;
  }
  // Lets the user pick one of the design's solved variations (`solved`);
  // `variation` is the one shown first and `isCurrent` says whether it is the
  // instance's own. True with the chosen key in `variation` and `isCurrent`
  // telling whether that is the instance's own. The product's; none here.
  virtual bool ChooseSolvedVariation(bool& isCurrent, AString& variation, const std::list<AString>& solved) {
    return false;
  }
  // The design variables a parametric study may set, as text properties
  // (ParvVariable.h) carrying the instance's values: every local variable
  // that is not hidden; those with a value of their own that is no
  // expression of other variables are marked applicable. `experiment` and
  // `withValues` are kept for the products' lists.
  virtual void GetParavexVars(PropList& list, int experiment, bool withValues) const;
  // Gives the instance the values of the variables (properties of
  // GetParavexVars, by name), each read in its design variable's unit. False,
  // with nothing changed, when one names no design variable or does not read.
  virtual bool ApplyDesignVariation(const std::vector<const Property*>& variables);

  // IItem
  AString GetItemName() const override { return m_Name; }
  IItem* GetParentItem() const override { return m_Parent; }
  void GetChildItems(std::vector<IItem*>& out) const override;
  bool AddChildItem(IItem* child) override;
  bool RemoveChildItem(IItem* child) override;

  // Reports (owned by the instance), in order.
  IReport* AddReportToList(std::unique_ptr<IReport> report);
  // Hands a report back to the caller; null when the instance does not have it.
  std::unique_ptr<IReport> RemoveReportFromList(IReport* report);
  const std::vector<std::unique_ptr<IReport>>& GetReports() const { return m_Reports; }
  // A new report under `parent` (the instance when null), added to the list.
  virtual IReport* DoCreateNewReport(IItem* parent);
  // The instance's report-setup module (owned by the instance; made on the
  // first call): its reports as products read them and the expression
  // interrogator of its report manager.
  virtual IReportSetupModule* GetReportSetupModule();
  // Names the quantities an expression reads (the report-setup module's),
  // or null.
  virtual const IPostprocessingExpInterrogator* GetPostprocessingExpInterrogator();

  // ---- script services
  // The script object of the design's module of that name (not owned): the
  // module itself when it is a script object; null when there is none.
  virtual IDispatch* GetModuleIDispatch(const AString& moduleName);
  // Whether `name` may name the design: not empty, no surrounding blanks,
  // none of \ / : * ? " < > |, and no other design of the project has it.
  // False leaves the reason as the design's pending message.
  virtual bool IsDesignNameValid(const AString& name) const;
  // A report from a script's arguments ("ReportName" (required), "ReportType"
  // (a number, 0 when absent)) under `folder` (the instance when null):
  // 0 made; -1 arguments that do not read (the reason is set on `args`);
  // 1 a report of that name exists.
  virtual int DoCreateNewReportFromScript(IItem* folder, const ScriptArgInfo& args);
  // Writes the report to "<pathWithoutExtension>.<extension>" ("csv" or
  // "txt": lines "Report,<name>" and "Type,<type>"); false (with `error`,
  // may be null) when there is no such report, the extension is another or
  // the file cannot be written (the file named with the system's reason; an
  // existing file is then left as it was).
  virtual bool ExportReport(const AString& reportName, const AString& pathWithoutExtension, const AString& extension,
                            AString* error = nullptr);
  // Starts the nominal analysis of one setup (by its ID) on the design's
  // engine manager, for the instance's current variation; false when it was
  // not started. Job and ID list are for distributed runs (unused here).
  virtual bool SimulateSingleNominalSetup(long setupID, void* job, const std::vector<long>* ids, bool flag);

  // The instance's product-module menu.
  CMenu& GetProductModuleMenu() { return m_ProductMenu; }
  // The product's menus of the results folder; none by default.
  virtual bool GetResultsFolderMenusFromProduct(CMenu* menu, int& position) const { return false; }

  // Instance data: "Name", "Variation" (the instance's own values as a
  // variation key) and "Reports" (Report(name, type) items). Reading answers
  // 0, 2 when the block has no "Name", or -1 for damaged data (nothing
  // changed); reports stored in the block are added to the list and also
  // handed back in `readReports`.
  bool WriteBaseInstanceData(io::CBlock& block, ReadMethod method) const;
  io::ReadError ReadBaseInstanceData(const io::CBlock& block, std::vector<IReport*>& readReports);
  // Why the last ReadBaseInstanceData did not read (empty after a read).
  const AString& GetReadErrorText() const { return m_ReadError; }

private:
  AString m_Name;
  AString m_SecondName;
  IItem* m_Parent;
  unsigned m_ID;
  VariableValues m_Variation;
  std::vector<std::unique_ptr<IReport>> m_Reports;
  std::vector<IItem*> m_Children;
  CMenu m_ProductMenu;
  mutable std::unique_ptr<CDesignEditorInstance> m_EditorInstance;
  std::unique_ptr<ReportSetupModule> m_ReportSetupModule;
  AString m_ReadError;
};
