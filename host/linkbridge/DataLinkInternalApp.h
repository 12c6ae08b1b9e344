// DataLinkInternalApp: a scope in which the desktop runs a design-making
// task of its own (making a 2-D design from a 3-D one, ...): data links made
// while it is open belong to that task, named by the scope, not to a user's
// edit. Scopes nest; the innermost one alive is current.
//
//   {
//     DataLinkInternalApp scope(L"Create2DDesign", instance->GetIDesktop());
//     ...                                    // DataLinkInternalApp::GetCurrent() == &scope
//   }
#pragma once

#include "host/plinth/AString.h"

class IDesktop;

class DataLinkInternalApp {
public:
  DataLinkInternalApp(const AString& name, IDesktop* desktop) : m_Name(name), m_Desktop(desktop), m_Outer(Current()) {
    Current() = this;
  }
  ~DataLinkInternalApp() { Current() = m_Outer; }
  DataLinkInternalApp(const DataLinkInternalApp&) = delete;
  DataLinkInternalApp& operator=(const DataLinkInternalApp&) = delete;

  // The innermost scope alive, or null.
  static const DataLinkInternalApp* GetCurrent() { return Current(); }
  const AString& GetName() const { return m_Name; }
  IDesktop* GetDesktop() const { return m_Desktop; }

private:
  // One slot for the process, in the host library.
  static DataLinkInternalApp*& Current();
  AString m_Name;
  IDesktop* m_Desktop;
  DataLinkInternalApp* m_Outer;
};
