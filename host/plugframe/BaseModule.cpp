/*
 * Joins and splits full property-server names; splitting undoes joining when the module name is
 * non-empty and holds no colon.
 */
#include "host/plugframe/BaseModule.h"

BaseModule::BaseModule(DesignBase* design, int moduleID, const AString& name)
    : m_Design(design), m_ModuleID(moduleID), m_Name(name) {}

AString BaseModule::FormatPropServerName(const AString& moduleName, const AString& serverName) {
  return moduleName + L":" + serverName;
}

bool BaseModule::UnformatPropServerName(const AString& fullName, AString& moduleName, AString& serverName) {
  // `a:b:c` splits into `a` and `b:c`.
  int colon = fullName.Find(L':');
  if (colon <= 0) return false;
  moduleName = fullName.Left(colon);
  serverName = fullName.Mid(colon + 1);
  return true;
}
