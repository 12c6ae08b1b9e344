// The report manager of the host's post-processing core, as its owners see
// it: made by the component "reportkern" for an owner (a design's reports, or
// a page that plays a report owner), it checks expressions and contexts,
// names the quantities of an expression and builds point sets.
//
//   IReportManagerFactory* f = GetReportManagerFactory();   // "reportkern"
//   std::unique_ptr<IReportManager> mgr = f->CreateReportManager(owner);
//   AString why;
//   if (!mgr->ValidateExpression(L"dB(S11)", definition, why)) ...
//
// The host's own implementation is registered by RegisterReportComponents
// (ReportSetupUI.h). It reads the owner's solution manager: the sweep data of
// the definition's solution (BaseSolutionManager::GetSweepData) gives the
// quantities of each report type, and the owner's output variables count as
// quantities of the report types they list.
#pragma once

#include <memory>
#include <vector>

#include "host/mfc/Guid.h"
#include "host/plinth/AString.h"
#include "host/postplinth/ReportSetupDefs.h"
#include "host/viewkit/Factory.h"

class BaseSolutionManager;
class OutputVariable;
class QuorraCommand;

// The output variables of a design (its output-variable owner).
class IOutputVariableMgr {
public:
  virtual ~IOutputVariableMgr() = default;
  // The output variable of that name (exact), or null.
  virtual const OutputVariable* FindOutputVariable(const AString& name) const = 0;
  // All output variables, in order.
  virtual void GetOutputVariables(std::vector<const OutputVariable*>& out) const = 0;
  // Appends, in order, the output variables that can be evaluated in the
  // definition (its solution, report type and context; context -2 stands
  // for every context). None here.
  virtual void GetContextVariables(const DesignSolutionDefinition& definition,
                                   std::vector<const OutputVariable*>& out) const {}
};

// An output-variable owner over a list of output variables (not owned).
// With a solution manager it knows the context variables of a definition:
// those of its report type (the report types an output variable lists, else
// those its expression fits in the solution's sweep data) and of its
// context (one the type has and, when the output variable lists contexts,
// one of them).
class OutputVariableListMgr : public IOutputVariableMgr {
public:
  explicit OutputVariableListMgr(const std::vector<OutputVariable>* list = nullptr) : m_List(list) {}
  void SetList(const std::vector<OutputVariable>* list) { m_List = list; }
  // Borrowed; null: no context variables.
  void SetSolutionManager(const BaseSolutionManager* mgr) { m_Solutions = mgr; }
  const OutputVariable* FindOutputVariable(const AString& name) const override;
  void GetOutputVariables(std::vector<const OutputVariable*>& out) const override;
  void GetContextVariables(const DesignSolutionDefinition& definition,
                           std::vector<const OutputVariable*>& out) const override;

private:
  const std::vector<OutputVariable>* m_List;
  const BaseSolutionManager* m_Solutions = nullptr;
};

// The values a design has computed for reports (opaque here).
class ISimValueCache;

// Names the quantities an expression reads.
class IPostprocessingExpInterrogator {
public:
  virtual ~IPostprocessingExpInterrogator() = default;
  // The quantities (and output variables) the expression reads for the
  // definition, in order of appearance, each once; false when the expression
  // names something that is neither a quantity, an output variable nor a
  // function, or cannot be read.
  virtual bool GetQuantities(const AString& expression, const DesignSolutionDefinition& definition,
                             std::vector<AString>& quantities) const = 0;
};

// What the report manager asks of its owner.
class IReportManagerOwner {
public:
  virtual ~IReportManagerOwner() = default;
  virtual long GetDesignInstanceID() const = 0;
  // The source of command information for report edits (0: none).
  virtual long GetCmdInfoSourceForReports() const { return 0; }
  virtual void AddContextedInfoToCmd(QuorraCommand* cmd) {}
  virtual void* GetContextedInfoFromCmd(QuorraCommand* cmd) { return nullptr; }
  virtual BaseSolutionManager* GetISolutionManagerForReports() = 0;
  virtual const BaseSolutionManager* GetISolutionManagerForReports() const = 0;
  virtual IOutputVariableMgr* GetIOutputVariableMgr() = 0;
  virtual const IOutputVariableMgr* GetIOutputVariableMgr() const = 0;
  virtual ISimValueCache* GetISimValueCache() { return nullptr; }
  virtual const ISimValueCache* GetISimValueCache() const { return nullptr; }
};

class IReportManager {
public:
  virtual ~IReportManager() = default;
  // A point set from the sub-sweep definitions (in order); false when one
  // names no variable.
  virtual bool CreatePointsetDefinition(const std::vector<SubSweepDefinition>& subSweeps,
                                        PointSetDefinition& pointSet) const = 0;
  // Whether the expression can be evaluated for the definition; `error`
  // says why not.
  virtual bool ValidateExpression(const AString& expression, const DesignSolutionDefinition& definition,
                                  AString& error) const = 0;
  // For "f(q)" or "f(g(q))": the outer function and the first quantity;
  // false when the expression is not a function call.
  virtual bool GetFirstNestedFunctionAndQuantityIfNested(const AString& expression, AString& function,
                                                         AString& quantity) const = 0;
  // Whether the definition's context is one its solution knows (no context
  // is valid).
  virtual bool IsContextValid(const DesignSolutionDefinition& definition) const = 0;
  virtual const IPostprocessingExpInterrogator* GetPostprocessingExpInterrogator() const = 0;
};

class IReportManagerFactory : public IFactory {
public:
  // A report manager for the owner (not owned; it must outlive the manager).
  virtual std::unique_ptr<IReportManager> CreateReportManager(IReportManagerOwner* owner) = 0;
};
extern const GUID IID_IReportManagerFactory;

// Whether an expression is of a report type: it reads at least one quantity,
// and each is a quantity of that type in the sweep data or an output
// variable (of `outputs`, may be null) that lists the type. False for an
// expression that does not read.
bool DoesExpressionFitReportType(const SolutionSweepData& data, const IOutputVariableMgr* outputs,
                                 const AString& expression, unsigned reportType);
// The names an expression reads, in order, each once: `quantities` the
// names not called as functions, `functions` the called ones (may be null).
// False for unbalanced parentheses or a character no expression has.
bool ParseExpressionNames(const AString& expression, std::vector<AString>& quantities,
                          std::vector<AString>* functions = nullptr);

// The factory registered under "reportkern", or null.
IReportManagerFactory* GetReportManagerFactory();

// The host's report manager (what "reportkern" makes).
std::unique_ptr<IReportManager> CreateHostReportManager(IReportManagerOwner* owner);
