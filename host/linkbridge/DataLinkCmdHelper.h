// DataLinkCmdHelper: what a command that makes or pastes a data link hands
// the linking design so that it can set up its partner: the link (not
// owned), the partner design's name, the partner application, the design
// instance whose data is the link's source side, and a helper of an outer
// link that must be set up first (owned).
//
//   DataLinkCmdHelper helper(&link, L"Source", app.get(), instance);
//   design->SetupPartner(&helper);
#pragma once

#include <memory>

#include "host/plinth/AString.h"

class DataLink;
class DataLinkApp;
class IDesignInstance;

class DataLinkCmdHelper {
public:
  DataLinkCmdHelper(DataLink* link, const AString& partnerName, const DataLinkApp* app, IDesignInstance* instance)
      : m_Link(link), m_PartnerName(partnerName), m_App(app), m_Instance(instance) {}

  DataLink* GetDataLink() const { return m_Link; }
  const AString& GetPartnerName() const { return m_PartnerName; }
  const DataLinkApp* GetPartnerApp() const { return m_App; }
  IDesignInstance* GetSourceInstance() const { return m_Instance; }
  const DataLinkCmdHelper* GetNestedHelper() const { return m_Nested.get(); }
  void SetNestedHelper(std::unique_ptr<DataLinkCmdHelper> nested) { m_Nested = std::move(nested); }

private:
  DataLink* m_Link;
  AString m_PartnerName;
  const DataLinkApp* m_App;
  IDesignInstance* m_Instance;
  std::unique_ptr<DataLinkCmdHelper> m_Nested;
};
