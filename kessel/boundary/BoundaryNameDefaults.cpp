/*
 * Reads, writes and deletes one text entry per boundary type in the desktop's settings. Each call
 * checks its texts first and then looks the store up afresh, so no pointer to it outlives a call;
 * with no desktop, reading gives the empty text and the other calls do nothing.
 */
#include "kessel/boundary/BoundaryNameDefaults.h"

#include "host/plinth/SettingsStore.h"
#include "host/viewkit/Desktop.h"

namespace {
SettingsStore* Store() {
  IDesktop* desktop = GetGlobalIDesktop();
  return desktop ? &desktop->GetSettingsStore() : nullptr;
}
}  // namespace

AString CBoundaryNameDefaults::GetUserDefinedBndName(const AString& typeName) const {
  if (m_Section.empty() || typeName.empty()) return AString();
  SettingsStore* store = Store();
  return store ? store->ReadString(0, m_Section, typeName, AString()) : AString();
}

void CBoundaryNameDefaults::SaveUserDefaultBndName(const AString& typeName, const AString& baseName) {
  if (m_Section.empty() || typeName.empty() || baseName.empty()) return;
  if (SettingsStore* store = Store()) store->WriteString(0, m_Section, typeName, baseName);
}

void CBoundaryNameDefaults::DeleteEntryFromDefaults(const AString& typeName) {
  if (m_Section.empty() || typeName.empty()) return;
  if (SettingsStore* store = Store()) store->DeleteValue(0, m_Section, typeName);
}

// An empty name is skipped by the guard in DeleteEntryFromDefaults and doesn't stop the rest.
void CBoundaryNameDefaults::ClearUserDefaults(const std::vector<AString>& typeNames) {
  for (const AString& name : typeNames) DeleteEntryFromDefaults(name);
}
