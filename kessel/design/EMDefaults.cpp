/*
 * Moves a product's design options between members and the desktop's settings store: loading fills
 * the members, saving writes them back under the same key path. Setting the desktop triggers the
 * load, so the constructor alone leaves the defaults in place. The report-update mode has no
 * member here; it is looked up in the store on each call. The options block at the end is
 * separate: it exchanges its one flag with a streamed block and does not touch the store.
 */
#include "kessel/design/EMDefaults.h"

#include "host/plinth/SettingsStore.h"
#include "host/viewkit/Desktop.h"

namespace {
constexpr int kScope = 0;
}

EMDefaults::EMDefaults(const AString& keyPath) : m_KeyPath(keyPath) {}

void EMDefaults::SetDesktop(IDesktop* desktop) {
  m_Desktop = desktop;
  // Load is virtual, so a derived class's override runs here too. With a null desktop it returns
  // false and the members keep their values.
  Load();
}

void EMDefaults::Save() {
  if (!m_Desktop) return;
  SettingsStore& s = m_Desktop->GetSettingsStore();
  auto flag = [](bool b) { return static_cast<int>(b) == 1 ? 1 : 0; };
  s.WriteInt(kScope, m_KeyPath, L"PasteAssignmentsWithGeometry", flag(m_PasteAssignmentsWithGeometry));
  // Load consults this key only when the new one is absent, and the new one has just been written.
  s.DeleteValue(kScope, m_KeyPath, L"PasteBndsWithGeometry");
  s.WriteInt(kScope, m_KeyPath, L"SaveBeforeSolving", flag(m_SaveBeforeSolving));
  s.WriteInt(kScope, m_KeyPath, L"DeleteVariationsImmediately", flag(m_DeleteVariationsImmediately));
  s.WriteInt(kScope, m_KeyPath, L"SaveParavexFields", flag(m_SaveParavexFields));
  s.WriteInt(kScope, m_KeyPath, L"UseAlphaNumericMatrixSortOrder", flag(m_UseAlphaNumericMatrixSortOrder));
  s.WriteInt(kScope, m_KeyPath, L"DefaultSolverPriority", m_DefaultSolverPriority);
  s.WriteInt(kScope, m_KeyPath, L"NumberOfProcessors", m_NumberOfProcessors);
  s.WriteInt(kScope, m_KeyPath, L"NumberOfProcessorsDistributed", m_NumberOfProcessorsDistributed);
  s.WriteInt(kScope, m_KeyPath, L"UseWizard", flag(m_UseWizard));
  s.WriteInt(kScope, m_KeyPath, L"AllowMaterialOverride", flag(m_AllowMaterialOverride));
}

bool EMDefaults::Load() {
  if (!m_Desktop) return false;
  const SettingsStore& s = m_Desktop->GetSettingsStore();
  // The current member is the fallback. A bool passes as 0 or 1, so for a missing key true becomes
  // 1 and passes both the "== 1" and the "!= 0" test.
  auto read = [&](const wchar_t* key, int current) { return s.ReadInt(kScope, m_KeyPath, key, current); };
  // The new key wins by existing, whatever its value: new 0 with legacy 1 loads as false.
  const wchar_t* pasteKey = s.ValueExists(kScope, m_KeyPath, L"PasteAssignmentsWithGeometry")
                                ? L"PasteAssignmentsWithGeometry"
                                : L"PasteBndsWithGeometry";
  m_PasteAssignmentsWithGeometry = read(pasteKey, m_PasteAssignmentsWithGeometry) == 1;
  m_SaveBeforeSolving = read(L"SaveBeforeSolving", m_SaveBeforeSolving) != 0;
  m_DeleteVariationsImmediately = read(L"DeleteVariationsImmediately", m_DeleteVariationsImmediately) != 0;
  m_SaveParavexFields = read(L"SaveParavexFields", m_SaveParavexFields) != 0;
  m_UseAlphaNumericMatrixSortOrder = read(L"UseAlphaNumericMatrixSortOrder", m_UseAlphaNumericMatrixSortOrder) != 0;
  m_DefaultSolverPriority = read(L"DefaultSolverPriority", m_DefaultSolverPriority);
  m_NumberOfProcessors = read(L"NumberOfProcessors", m_NumberOfProcessors);
  m_NumberOfProcessorsDistributed = read(L"NumberOfProcessorsDistributed", m_NumberOfProcessorsDistributed);
  m_UseWizard = read(L"UseWizard", m_UseWizard) == 1;
  m_AllowMaterialOverride = read(L"AllowMaterialOverride", m_AllowMaterialOverride) == 1;
  return true;
}

const std::vector<AString>& EMDefaults::GetReportUpdateModeTexts() {
  // The position in this list is the mode number, so the order must stay: "On Completion" has to
  // remain at index 3 to match k_ReportUpdateOnCompletion, and the front entry serves as the
  // default text.
  static const std::vector<AString> kTexts{L"Automatically", L"Immediately", L"Never", L"On Completion",
                                           L"After Each Variation"};
  return kTexts;
}

int EMDefaults::GetReportUpdateMode(const AString& productName) const {
  if (!m_Desktop) return 0;
  AString text = m_Desktop->GetSettingsStore().ReadString(kScope, m_KeyPath, productName, AString());
  const auto& texts = GetReportUpdateModeTexts();
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i] == text) return static_cast<int>(i);
  return 0;
}

io::ReadError CEMOptionsData::DoDataExchange(io::CBlock& block, bool reading) {
  io::ReadError r = io::DoDataExchange(block, reading, L"DuplicateAssignments", m_DuplicateAssignments);
  // Only k_Missing leads to the second key; any other result for the current key stands. Both keys
  // fill the same member, and writing never uses the legacy one.
  if (reading && r == io::k_Missing) r = io::DoDataExchange(block, reading, L"DuplicateBoundaries", m_DuplicateAssignments);
  if (r != io::k_Read) m_Status = r;
  return m_Status;
}
