// The report-setup module of a design instance: the instance's reports as
// products see them (type, display type, traces and what each trace reads),
// the post-processing expression interrogator of the instance, the
// radiation-field module that anchors 3-D radiation plots on the geometry,
// and the clients a product adds to the centralised report update.
//
//   ReportSetupModule* module = instance->GetReportSetupModule();
//   auto report = ReportSetupModule::CreateReport(L"Gain Plot 1", farFields, rep::kDisplay3DPolarPlot);
//   TraceDefParams params;
//   params.m_Definition = definition;                 // solution, report type, context
//   report->AddTrace(std::make_unique<TraceDefParams>(params));
//   instance->AddReportToList(std::move(report));     // or through AddReportCmd
//
//   std::vector<long> ids;
//   module->GetReportSetupModuleForProducts()->GetReportIDs(ids);   // the instance's reports, in order
//
// Reports belong to the instance's report list (DesignInstanceBase); the
// module only reads that list, so a report removed from it (an undone
// AddReportCmd) leaves the module's answers at once.
#pragma once

#include <map>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "host/appframe/DesignInstance.h"
#include "host/plinth/AString.h"
#include "host/plinth/Geom3D.h"
#include "host/postplinth/ReportContext.h"
#include "host/postplinth/ReportManager.h"

class DesignInstanceBase;
class QuorraCommand;

namespace rep {
// The display type of a 3-D polar plot (a radiation pattern over the model).
inline constexpr int kDisplay3DPolarPlot = 7;
}  // namespace rep

// What a trace reads, as the report keeps it. Reports of other kinds keep
// other parameters; only TraceDefParams name a solution definition.
class ITraceDefParams {
public:
  virtual ~ITraceDefParams() = default;
};

class TraceDefParams : public ITraceDefParams {
public:
  TraceDefParams() = default;
  explicit TraceDefParams(const DesignSolutionDefinition& definition) : m_Definition(definition) {}
  DesignSolutionDefinition GetDesignSolutionDefinition() const { return m_Definition; }
  ReportTypeSolutionDefinition GetReportTypeSolutionDefinition() const {
    return m_Definition.GetReportTypeSolutionDefinition();
  }
  SimValueContext GetSimValueContext() const { return GetReportTypeSolutionDefinition().GetSimValueContext(); }

  DesignSolutionDefinition m_Definition;
};

// A report as a product reads it.
class IReport3DForProducts {
public:
  virtual ~IReport3DForProducts() = default;
  // Unique among the reports of one process; never reused.
  virtual long GetReportID() const = 0;
  virtual AString GetReportName() const = 0;
  virtual unsigned GetReportType() const = 0;
  // How it is drawn (rep::kDisplay3DPolarPlot: a 3-D polar plot).
  virtual int GetDisplayType() const = 0;
  // The ids of its traces, in the order they were added.
  virtual void GetTraceIDs(std::vector<long>& ids) const = 0;
  // What a trace reads (owned by the report), or null for no such trace.
  virtual const ITraceDefParams* GetTraceDefParams(long traceID) const = 0;
};

// The host's report with traces: what the report-setup module hands out.
class CReport3D : public CReport, public IReport3DForProducts {
public:
  CReport3D(const AString& name, unsigned type, int displayType);
  long GetReportID() const override { return m_ID; }
  AString GetReportName() const override { return CReport::GetReportName(); }
  unsigned GetReportType() const override { return CReport::GetReportType(); }
  int GetDisplayType() const override { return m_DisplayType; }
  void GetTraceIDs(std::vector<long>& ids) const override;
  const ITraceDefParams* GetTraceDefParams(long traceID) const override;
  IReport3DForProducts* GetIReport3DForProducts() override { return this; }
  // Adds a trace (null is refused: -1); answers its id (1, 2, ... per report).
  long AddTrace(std::unique_ptr<ITraceDefParams> params);
  // False when there is no such trace.
  bool RemoveTrace(long traceID);

private:
  long m_ID;
  int m_DisplayType;
  long m_NextTraceID = 1;
  std::vector<std::pair<long, std::unique_ptr<ITraceDefParams>>> m_Traces;
};

// The product part of a report-setup module.
class IReportSetupModuleForProducts {
public:
  virtual ~IReportSetupModuleForProducts() = default;
  // Appends the ids of the reports, in order.
  virtual void GetReportIDs(std::vector<long>& ids) const = 0;
  // The report of that id (not owned), or null.
  virtual IReport3DForProducts* GetReport(long reportID) const = 0;
};

class IReportSetupModule {
public:
  virtual ~IReportSetupModule() = default;
  // The product part (not owned), or null.
  virtual IReportSetupModuleForProducts* GetReportSetupModuleForProducts() = 0;
  // Names the quantities an expression reads (not owned), or null.
  virtual const IPostprocessingExpInterrogator* GetPostprocessingExpInterrogator() = 0;
};

// The host's report-setup module of one instance: it reads the instance's
// report list, and its report manager (made by "reportkern", else the
// host's own) reads the instance's design: its solution manager and its
// output variables.
class ReportSetupModule : public IReportSetupModule,
                          public IReportSetupModuleForProducts,
                          public IReportManagerOwner {
public:
  // `instance` is borrowed and owns the module.
  explicit ReportSetupModule(DesignInstanceBase* instance);
  ~ReportSetupModule() override;
  ReportSetupModule(const ReportSetupModule&) = delete;
  ReportSetupModule& operator=(const ReportSetupModule&) = delete;

  // A new report with traces (owned by the caller until it is added to the
  // instance's list).
  static std::unique_ptr<CReport3D> CreateReport(const AString& name, unsigned type, int displayType);

  // IReportSetupModule
  IReportSetupModuleForProducts* GetReportSetupModuleForProducts() override { return this; }
  const IPostprocessingExpInterrogator* GetPostprocessingExpInterrogator() override;
  // IReportSetupModuleForProducts: the instance's reports that have a
  // product part.
  void GetReportIDs(std::vector<long>& ids) const override;
  IReport3DForProducts* GetReport(long reportID) const override;
  // IReportManagerOwner
  long GetDesignInstanceID() const override;
  BaseSolutionManager* GetISolutionManagerForReports() override;
  const BaseSolutionManager* GetISolutionManagerForReports() const override;
  IOutputVariableMgr* GetIOutputVariableMgr() override;
  const IOutputVariableMgr* GetIOutputVariableMgr() const override;

private:
  DesignInstanceBase* m_Instance;
  mutable OutputVariableListMgr m_Outputs;
  std::unique_ptr<IReportManager> m_ReportManager;
};

// The radiation-field module of a design: where a radiation report's plot
// stands over the model.
class IRadFieldModule {
public:
  virtual ~IRadFieldModule() = default;
  // The anchor of the plot of that solution definition, report type and
  // value context: a long (the anchoring entity) and a position; false when
  // it has none.
  virtual bool GetAnchor(const DesignSolutionDefinition& definition, const ReportTypeSolutionDefinition& reportType,
                         const SimValueContext& context, long& anchor, CPos3D_T<double>& position) const = 0;
};

// An object that answers interfaces by type (`GetInterface(typeid(I))`
// gives an I* as void*, or null).
class IInterfaceQueriable {
public:
  virtual ~IInterfaceQueriable() = default;
  virtual void* GetInterface(const std::type_info& type) { return nullptr; }
};

// A participant of the centralised report update: told about each edit
// (null: everything) after the reports' own update.
class ICentralizedUpdateClient {
public:
  virtual ~ICentralizedUpdateClient() = default;
  virtual void OnCentralizedUpdate(QuorraCommand* cmd) = 0;
};
