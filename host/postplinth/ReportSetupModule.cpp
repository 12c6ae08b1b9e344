/*
 * Keeps a report's traces and answers products' questions about an instance's reports. CReport3D
 * owns the trace parameters, each paired with an id from its own counter. ReportSetupModule stores
 * no reports: it walks the instance's list on each call, passing over null entries and reports
 * without a product part. Its report manager is made on the first request for the interrogator and
 * receives the module as its owner.
 */
#include "host/postplinth/ReportSetupModule.h"

#include <algorithm>

#include "host/appframe/DesignBase.h"

namespace {
// Report ids are never reused, so a product that keeps an id of a deleted
// report never reaches another report with it.
long NextReportID() {
  static long next = 1;
  return next++;
}
}  // namespace

// ---- CReport3D ---------------------------------------------------------------

CReport3D::CReport3D(const AString& name, unsigned type, int displayType)
    : CReport(name, type), m_ID(NextReportID()), m_DisplayType(displayType) {}

void CReport3D::GetTraceIDs(std::vector<long>& ids) const {
  for (const auto& [id, params] : m_Traces) ids.push_back(id);
}

// The pointer outlives later AddTrace calls, since a growing vector moves only the unique_ptr and
// not what it points to; removing this trace ends it.
const ITraceDefParams* CReport3D::GetTraceDefParams(long traceID) const {
  for (const auto& [id, params] : m_Traces)
    if (id == traceID) return params.get();
  return nullptr;
}

// A null uses up no id. With m_NextTraceID at 3, the entry is stored under 3, 3 is answered and 4
// is left for the next trace.
long CReport3D::AddTrace(std::unique_ptr<ITraceDefParams> params) {
  if (!params) return -1;
  m_Traces.emplace_back(m_NextTraceID, std::move(params));
  return m_NextTraceID++;
}

bool CReport3D::RemoveTrace(long traceID) {
  auto it = std::find_if(m_Traces.begin(), m_Traces.end(), [traceID](const auto& t) { return t.first == traceID; });
  if (it == m_Traces.end()) return false;
  m_Traces.erase(it);
  return true;
}

// ---- ReportSetupModule -------------------------------------------------------

ReportSetupModule::ReportSetupModule(DesignInstanceBase* instance) : m_Instance(instance) {}

ReportSetupModule::~ReportSetupModule() = default;

std::unique_ptr<CReport3D> ReportSetupModule::CreateReport(const AString& name, unsigned type, int displayType) {
  return std::make_unique<CReport3D>(name, type, displayType);
}

const IPostprocessingExpInterrogator* ReportSetupModule::GetPostprocessingExpInterrogator() {
  if (!m_ReportManager) {
    IReportManagerFactory* factory = GetReportManagerFactory();
    // A registered factory comes first, the host's own manager is used without one. A null result
    // is not remembered, so the next call tries again.
    m_ReportManager = factory ? factory->CreateReportManager(this) : CreateHostReportManager(this);
  }
  return m_ReportManager ? m_ReportManager->GetPostprocessingExpInterrogator() : nullptr;
}

void ReportSetupModule::GetReportIDs(std::vector<long>& ids) const {
  if (!m_Instance) return;
  for (const std::unique_ptr<IReport>& r : m_Instance->GetReports())
    if (IReport3DForProducts* p = r ? r->GetIReport3DForProducts() : nullptr) ids.push_back(p->GetReportID());
}

IReport3DForProducts* ReportSetupModule::GetReport(long reportID) const {
  if (!m_Instance) return nullptr;
  for (const std::unique_ptr<IReport>& r : m_Instance->GetReports())
    if (IReport3DForProducts* p = r ? r->GetIReport3DForProducts() : nullptr; p && p->GetReportID() == reportID)
      return p;
  return nullptr;
}

long ReportSetupModule::GetDesignInstanceID() const {
  return m_Instance ? static_cast<long>(m_Instance->GetInstanceID()) : -1;
}

BaseSolutionManager* ReportSetupModule::GetISolutionManagerForReports() {
  DesignBase* d = m_Instance ? m_Instance->GetDesignBase() : nullptr;
  return d ? d->GetSolutionManager() : nullptr;
}

const BaseSolutionManager* ReportSetupModule::GetISolutionManagerForReports() const {
  DesignBase* d = m_Instance ? m_Instance->GetDesignBase() : nullptr;
  return d ? d->GetSolutionManager() : nullptr;
}

const IOutputVariableMgr* ReportSetupModule::GetIOutputVariableMgr() const {
  // The design's list may have been replaced since the last question.
  DesignBase* d = m_Instance ? m_Instance->GetDesignBase() : nullptr;
  m_Outputs.SetList(d ? &d->GetOutputVariables() : nullptr);
  return &m_Outputs;
}

IOutputVariableMgr* ReportSetupModule::GetIOutputVariableMgr() {
  // The cast picks the const overload; without it this method would call itself without end.
  static_cast<const ReportSetupModule*>(this)->GetIOutputVariableMgr();
  return &m_Outputs;
}
