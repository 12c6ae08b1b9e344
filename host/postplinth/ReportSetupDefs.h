// What the report setup passes around: a solution's sweeps and their point
// selections, the traces a setup dialog adds, trace and report definitions,
// and the sweep data a solution keeps for reports (its report types, their
// contexts and quantities, and the sweeps of each type).
//
//   SolutionSweepData data;
//   unsigned modal = data.AddReportType(7, L"Modal Solution Data");
//   data.AddQuantity(modal, L"S11");
//   data.AddContext(modal, L"Sphere1", 12);
//   data.AddSweep(modal, L"Freq", {Value(1e9, Units::kGigahertz)}, true);
//   data.AddSweep(modal, L"Phi", {Value(0.0, Units::kDegree), Value(1.5708, Units::kDegree)});
//   mgr.SetSweepData(solutionID, std::make_shared<SolutionSweepData>(data));
//
//   std::vector<SweepValues> sweeps;
//   data.FillSweeps(sweeps, modal, SimValueContext());   // Freq, Phi
#pragma once

#include <map>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Value.h"
#include "host/postplinth/ReportContext.h"

namespace rep {
// Kinds of a sub-sweep definition: one value, or a regular selection out of
// the sweep's column (kinds 2 to 4: single, several, all of a variable).
enum SubSweepKind : int {
  kSubSweepSingleValue = 1,
  kSubSweepRegular = 2,
  kSubSweepRegularList = 3,
  kSubSweepRegularAll = 4,
  kSubSweepRange = 5,
};
// Selection modes of a regular sub-sweep: all values, a range, chosen values.
enum SelectionMode : int { kSelectAll = 1, kSelectRange = 2, kSelectValues = 3 };
// The report type of nothing (no trace, an unknown report).
inline constexpr unsigned kNoReportType = static_cast<unsigned>(-1);
}  // namespace rep

// One variable's sweep in a solution: its value column and the chosen index.
class SweepValues {
public:
  AString m_Variable;
  std::vector<Value> m_Values;
  // Index into m_Values of the chosen value.
  int m_Selected = 0;
  // Whether the sweep is the report's primary (x axis) sweep.
  bool m_Primary = false;
};

// The choice of one variable's values for a trace.
class SubSweepDefinition {
public:
  AString m_Variable;
  int m_Kind = rep::kSubSweepRegular;
  int m_SelectionMode = rep::kSelectValues;
  std::vector<Value> m_Selected;
  // A regular sub-sweep (kinds 2 to 4).
  bool IsRegular() const { return m_Kind >= rep::kSubSweepRegular && m_Kind <= rep::kSubSweepRegularAll; }
  friend bool operator==(const SubSweepDefinition& a, const SubSweepDefinition& b) {
    return a.m_Variable == b.m_Variable && a.m_Kind == b.m_Kind && a.m_SelectionMode == b.m_SelectionMode &&
           a.m_Selected == b.m_Selected;
  }
};

// The solution points of a trace: one sub-sweep per variable, in order.
class PointSetDefinition {
public:
  std::vector<SubSweepDefinition> m_SubSweeps;
};

// One component (y, or x and y...) of the traces a setup dialog adds: the
// expressions the user entered for it.
class TraceComponent {
public:
  AString m_Name;
  std::vector<AString> m_Expressions;
};

// What a report setup dialog hands its owner when the user adds traces: the
// solution and report type with its context, the expressions, and the choice
// of every sweep variable.
class TracesInfo {
public:
  DesignSolutionDefinition m_Definition;
  std::vector<TraceComponent> m_Components;
  std::vector<SubSweepDefinition> m_SubSweeps;
};

// One trace as the report setup shows it.
class TraceDefinition {
public:
  DesignSolutionDefinition m_Definition;
  std::vector<AString> m_Components;
  PointSetDefinition m_PointSet;
};

// The report a trace belongs to.
class ReportDefinition {
public:
  AString m_Name;
  unsigned m_ReportType = rep::kNoReportType;
  int m_Flag = 0;
};

// What fills the sweeps of a report type for a context (the solution's design
// data extractor).
class IDesignDataExtractor {
public:
  virtual ~IDesignDataExtractor() = default;
  // Replaces `sweeps` with the report type's sweeps; false for an unknown type.
  virtual bool FillSweeps(std::vector<SweepValues>& sweeps, unsigned reportType,
                          const SimValueContext& context) const = 0;
};

// The sweep data of one solution, for reports: its report types in order,
// each with its context names (and their ids), its quantities and its sweeps.
// Context ids are unique within the data.
class SolutionSweepData : public IDesignDataExtractor {
public:
  // Adds (or names again) a report type; answers the type.
  unsigned AddReportType(unsigned type, const AString& name);
  // Adds a quantity of a type; a context-dependent one needs a context.
  bool AddQuantity(unsigned type, const AString& quantity, bool contextDependent = false);
  // Adds a named context of a type with its id; false for an unknown type.
  bool AddContext(unsigned type, const AString& name, long contextID);
  // Adds a sweep of a type (appended to the type's sweeps).
  bool AddSweep(unsigned type, const AString& variable, const std::vector<Value>& values, bool primary = false);

  // The report types, in the order they were added.
  std::vector<unsigned> GetReportTypes() const;
  bool HasReportType(unsigned type) const { return Find(type) != nullptr; }
  AString GetReportTypeName(unsigned type) const;
  // The context names of a type: "None" (no context), then its contexts in
  // order; empty for an unknown type.
  std::vector<AString> GetContextNames(unsigned type) const;
  // The id of a context of a type, compared without case; `flag` 1 also
  // accepts "None" (id 0 here, no context). id::invalidID when not known.
  long GetContextID(const AString& name, unsigned type, int flag) const;
  // The name of a context id, or empty (also for 0, no context).
  AString GetContextName(long contextID) const;
  // Whether a quantity of any type (compared without case) is known.
  bool IsQuantity(const AString& quantity) const;
  bool IsQuantityOfType(const AString& quantity, unsigned type) const;
  bool IsContextDependent(const AString& quantity) const;

  const IDesignDataExtractor* GetDesignDataExtractor() const { return this; }
  bool FillSweeps(std::vector<SweepValues>& sweeps, unsigned reportType,
                  const SimValueContext& context) const override;

private:
  struct Type {
    unsigned type = 0;
    AString name;
    std::vector<std::pair<AString, long>> contexts;
    std::vector<std::pair<AString, bool>> quantities;
    std::vector<SweepValues> sweeps;
  };
  const Type* Find(unsigned type) const;
  Type* Find(unsigned type);
  std::vector<Type> m_Types;
};
