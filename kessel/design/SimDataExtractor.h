// BaseSimDataExtractor: one solution of a design as the report framework
// reads it: its id, its report types with their contexts (from the solution
// manager's sweep data) and the edit checker that tells which commands change
// its data. IOutputVariableModuleOwner: what lists a design's output
// variables for the newer reports. IEditChecker: whether a command changes a
// definition's data, as a whole or for one quantity.
//
//   BaseSimDataExtractor* s = design->GetDefaultSolution(type, 0);
//   std::vector<AString> contexts;
//   s->GetContextNames(type, contexts);
//   long id = s->GetContextID(contexts[0], type);
#pragma once

#include <memory>
#include <vector>

#include "host/plinth/AString.h"
#include "host/postplinth/ReportContext.h"

class BaseSolutionManager;
class IOutputVariableMgr;
class OutputVariable;
class IQuorraCommand;
class SolutionSweepData;

class IOutputVariableModuleOwner {
public:
  virtual ~IOutputVariableModuleOwner() = default;
  // Appends the output variables (`flag` 0: all); answers how many it added.
  virtual unsigned ListOutputVariables(std::vector<const OutputVariable*>& out, int flag) const = 0;
};

class IEditChecker {
public:
  virtual ~IEditChecker() = default;
  // Whether the command changes every value of the definition (its
  // solution, report type and context).
  virtual bool IsAffected(const IQuorraCommand* cmd, const DesignSolutionDefinition& def) const = 0;
  // Whether the command changes one quantity (or output variable) of it.
  virtual bool IsQuantityAffected(const IQuorraCommand* cmd, const DesignSolutionDefinition& def,
                                  const AString& quantity) const = 0;
};

class BaseSimDataExtractor : public ISimDataExtractor {
public:
  // `mgr` is borrowed and must outlive the extractor.
  BaseSimDataExtractor(const BaseSolutionManager* mgr, long solutionID) : m_Mgr(mgr), m_SolutionID(solutionID) {}

  long GetSolutionID() const { return m_SolutionID; }
  const BaseSolutionManager* GetSolutionManager() const { return m_Mgr; }
  // The solution's sweep data, or null.
  const SolutionSweepData* GetSweepData() const;
  // Among the names of the solutions of a report type, the index this
  // solution takes as the default: its own name's, else 0.
  virtual int ChooseDefaultIndex(const std::vector<AString>& names, unsigned reportType, int displayType) const;
  void GetContextNames(unsigned reportType, std::vector<AString>& out) const;
  // id::invalidID when the type has no such context.
  long GetContextID(const AString& context, unsigned reportType) const;
  // Whether the expression reads a context-dependent quantity of the
  // solution (output variables read in it are looked into, once each).
  bool DoesExpressionRequireContext(const AString& expression, const IOutputVariableMgr* outputs) const;
  // What tells which commands change the solution's data (not owned): the
  // one given at construction, or null.
  virtual const IEditChecker* GetEditChecker() const { return m_EditChecker.get(); }
  void SetEditChecker(std::shared_ptr<const IEditChecker> checker) { m_EditChecker = std::move(checker); }

  // ISimDataExtractor: the contexts of the first report type as geometries.
  AString GetContextLabel(int arg, int displayType) const override { return AString(L"Geometry"); }
  void GetGeometryNames(std::vector<AString>& names, int arg, int displayType) const override;
  long GetGeometryID(const AString& name, int arg, int displayType) const override;

private:
  const BaseSolutionManager* m_Mgr;
  long m_SolutionID;
  std::shared_ptr<const IEditChecker> m_EditChecker;
};
