// Report views: the window that shows a report, open or closed per design
// instance. A report that has one answers it through IReportWithView.
//
//   for (const auto& r : instance->GetReports())
//     if (auto* rv = dynamic_cast<IReportWithView*>(r.get()))
//       if (CReportView* view = rv->GetReportView(); view && !view->IsOpenFor(instance))
//         view->OpenFor(instance);
#pragma once

#include <set>

#include "host/appframe/DesignInstance.h"

class CReportView {
public:
  virtual ~CReportView() = default;
  bool IsOpenFor(const IDesignInstance* instance) const { return m_OpenFor.count(instance) != 0; }
  // Opens (shows) the view for the instance; false when it was open already.
  virtual bool OpenFor(const IDesignInstance* instance) {
    if (!m_OpenFor.insert(instance).second) return false;
    ++m_Opened;
    return true;
  }
  virtual bool CloseFor(const IDesignInstance* instance) { return m_OpenFor.erase(instance) != 0; }
  // How many times the view was opened.
  int GetOpenCount() const { return m_Opened; }

private:
  std::set<const IDesignInstance*> m_OpenFor;
  int m_Opened = 0;
};

class IReportWithView {
public:
  virtual ~IReportWithView() = default;
  // The report's view (not owned), or null when it has none.
  virtual CReportView* GetReportView() = 0;
};

// The host's report with its view.
class CViewedReport : public CReport, public IReportWithView {
public:
  using CReport::CReport;
  CReportView* GetReportView() override { return &m_View; }

private:
  CReportView m_View;
};
