/*
 * Checks circuit model names and builds them from other text, both through one ASCII character
 * test, so a built name also passes the check.
 */
#include "kessel/export/ExportCircuitHelper.h"

#include "host/plinth/Assert.h"

namespace {
bool IsAsciiDigit(int c) { return c >= '0' && c <= '9'; }
}  // namespace

bool CExportCircuitHelper::IsValidCharForModelName(int c) {
  return c == '_' || IsAsciiDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool CExportCircuitHelper::IsModelNameValid(const AString& name, QuorraMessage& message) {
  // Only this copy is trimmed: a name accepted with outer spaces still has them in the caller's
  // string.
  AString trimmed = name;
  trimmed.Trim();
  bool valid = !trimmed.empty() && !IsAsciiDigit(trimmed[0]);
  for (size_t i = 0; valid && i < trimmed.size(); ++i) valid = IsValidCharForModelName(trimmed[i]);
  if (!valid) message = QuorraMessage(QuorraMessage::k_Error, 30000, 159, 30024, 6, AString(), AString(), false);
  return valid;
}

AString CExportCircuitHelper::GetDefaultModelName(const AString& base) {
  if (!QUO_ASSERT_TEXT(!base.empty(), "0")) return AString(L"exportckt");
  AString name;
  for (size_t i = 0; i < base.size(); ++i) {
    wchar_t c = base[i];
    if (i == 0 && IsAsciiDigit(c)) name = L"Ckt_";
    if (!IsValidCharForModelName(c)) {
      // No underscore here, since the replaced character supplies it: "-a" becomes "Ckt_a", while
      // "1a" keeps its digit and becomes "Ckt_1a".
      if (i == 0) name = L"Ckt";
      c = L'_';
    }
    name += AString(1, c);
  }
  return name;
}
