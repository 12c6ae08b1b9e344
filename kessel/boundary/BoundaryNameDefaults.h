// CBoundaryNameDefaults: the user's base names of new boundaries, one per
// boundary type, kept in the desktop settings store.
//
//   CBoundaryNameDefaults defaults(store.GetNameDefaultsKey());
//   defaults.SaveUserDefaultBndName(L"WavePort", L"Feed");   // new wave ports: Feed1, Feed2...
//   AString base = defaults.GetUserDefinedBndName(L"WavePort");
//   defaults.DeleteEntryFromDefaults(L"WavePort");           // the standard name again
//
// The section is the store's name-defaults key; entries are keyed by the
// store's type name and hold the base name as text (scope 0). With an empty
// section or type name nothing is read or written (reading gives the empty
// text); saving an empty base name changes nothing. The store is reached
// through the global desktop at the time of each call.
#pragma once

#include <vector>

#include "host/plinth/AString.h"

class CBoundaryNameDefaults {
public:
  explicit CBoundaryNameDefaults(const AString& section) : m_Section(section) {}
  CBoundaryNameDefaults(const CBoundaryNameDefaults&) = default;
  CBoundaryNameDefaults& operator=(const CBoundaryNameDefaults&) = default;
  virtual ~CBoundaryNameDefaults() = default;

  AString GetUserDefinedBndName(const AString& typeName) const;
  void SaveUserDefaultBndName(const AString& typeName, const AString& baseName);
  void DeleteEntryFromDefaults(const AString& typeName);
  // DeleteEntryFromDefaults for each name, in order.
  void ClearUserDefaults(const std::vector<AString>& typeNames);

  const AString& GetSection() const { return m_Section; }

private:
  AString m_Section;
};
