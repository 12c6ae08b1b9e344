// What a report's setup dialog hands a product's context sub-dialog: the
// solution definition being edited (the report type's simulation value
// context: a geometry ID and named values such as the points count "PC"),
// the data extractor that names the geometries, and the two dialog hosts.
//
//   DesignSolutionDefinition def;
//   ReportTypeSolutionDefinition rt = def.GetReportTypeSolutionDefinition();
//   SimValueContext ctx = rt.GetSimValueContext();
//   ctx.m_GeometryID = 12;
//   ctx.SetValue(L"PC", Value(101, 90));
//   rt.SetSimValueContext(ctx);
//   def.SetReportTypeSolutionDefinition(rt);
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Value.h"

class CWnd;

namespace val {
// The column of a report's normalised distance along a geometry (0 to 1).
inline const wchar_t* const kIntrinsicNormDist = L"NormalizedDistance";
}  // namespace val

class SimValueContext {
public:
  SimValueContext() = default;
  // A context made for a report type: its kind numbers and its four
  // parameters (the expression cache makes its default context with
  // (3, 0, 2, 0, 1.0, 1.0, 0.0, 0.0)).
  SimValueContext(int kind, int subKind, int domain, int flags, double p0, double p1, double p2, double p3)
      : m_Kinds{kind, subKind, domain, flags}, m_Params{p0, p1, p2, p3} {}
  // The geometry (the named report context) the quantity is evaluated on
  // (-1: none).
  long m_GeometryID = -1;
  int m_Kinds[4] = {0, 0, 0, 0};
  double m_Params[4] = {0.0, 0.0, 0.0, 0.0};
  void SetValue(const AString& key, const Value& value) { m_Values[key] = value; }
  // False (out unchanged) when the key is not set.
  bool GetValue(const AString& key, Value& out) const {
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return false;
    out = it->second;
    return true;
  }
  bool HasValue(const AString& key) const { return m_Values.count(key) != 0; }
  friend bool operator==(const SimValueContext& a, const SimValueContext& b) {
    return a.m_GeometryID == b.m_GeometryID && a.m_Values == b.m_Values &&
           std::equal(a.m_Kinds, a.m_Kinds + 4, b.m_Kinds) && std::equal(a.m_Params, a.m_Params + 4, b.m_Params);
  }

private:
  std::map<AString, Value> m_Values;
};

class ReportTypeSolutionDefinition {
public:
  // The report type the definition is of (-1 as unsigned: none).
  unsigned m_ReportType = static_cast<unsigned>(-1);
  SimValueContext GetSimValueContext() const { return m_Context; }
  void SetSimValueContext(const SimValueContext& context) { m_Context = context; }

private:
  SimValueContext m_Context;
};

class DesignSolutionDefinition {
public:
  ReportTypeSolutionDefinition GetReportTypeSolutionDefinition() const { return m_ReportType; }
  void SetReportTypeSolutionDefinition(const ReportTypeSolutionDefinition& def) { m_ReportType = def; }
  // The solution (setup and sweep) the report reads.
  AString m_SolutionName;
  // The design and the solution by id (-1: not set).
  long m_DesignID = -1;
  long m_SolutionID = -1;

private:
  ReportTypeSolutionDefinition m_ReportType;
};

// A column of a report's data (a copy is handed back to change it).
class Column {
public:
  virtual ~Column() = default;
  virtual std::unique_ptr<Column> Clone() const = 0;
};
class DoubleColumn : public Column {
public:
  std::unique_ptr<Column> Clone() const override { return std::make_unique<DoubleColumn>(*this); }
  std::vector<double> m_Values;
};

// The report's setup dialog, as its sub-dialog sees it.
class IReportSetupUIContextDlgHost {
public:
  virtual ~IReportSetupUIContextDlgHost() = default;
  // The sub-dialog's choice changed (`what`: 1 the geometry).
  virtual void OnContextChanged(int what) = 0;
  // A column by name (owned by the host), or null.
  virtual const Column* GetColumn(const AString& name) const = 0;
  virtual void SetColumn(const AString& name, std::unique_ptr<Column> column) = 0;
};

class IContextSubDialogHost {
public:
  virtual ~IContextSubDialogHost() = default;
  virtual DesignSolutionDefinition GetCurrentDefinition() const = 0;
  // The x position where the sub-dialog's controls start (after the labels).
  virtual int GetLabelColumnWidth() const = 0;
};

// The report's data extractor: the geometries a quantity can be evaluated on.
class ISimDataExtractor {
public:
  virtual ~ISimDataExtractor() = default;
  virtual AString GetContextLabel(int arg, int displayType) const = 0;
  virtual void GetGeometryNames(std::vector<AString>& names, int arg, int displayType) const = 0;
  virtual long GetGeometryID(const AString& name, int arg, int displayType) const = 0;
};

// The product's sub-dialog inside the report's setup dialog.
class IContextSubDialog {
public:
  virtual ~IContextSubDialog() = default;
  // Creates the window as a child of `parent`; true when made.
  virtual bool CreateSubDialog(CWnd* parent) = 0;
  virtual CWnd* GetSubDialogWindow() = 0;
  // Fills the choices from the host's current definition.
  virtual void Populate() = 0;
  virtual void SetDefinition(const DesignSolutionDefinition& def, bool notify) { SetDefinition(def); }
  // Takes a definition; the interface's own form is not meant to run.
  virtual void SetDefinition(const DesignSolutionDefinition& def);
  // Writes the sub-dialog's choice into `def`.
  virtual void ApplyToDefinition(DesignSolutionDefinition& def) const = 0;
  // Takes the host's current definition again, keeping the chosen geometry.
  virtual void ResetFromHost() = 0;
  virtual bool IsValid() const = 0;
  virtual int GetHeight() const { return 0; }
};
