/*
 * Decides which names a store accepts, orders names for sorted lists and finds free names by
 * counting an index up. The rules are a few flags and a length that the validity check reads; the
 * names in use come either from the store's own lookup or from its full list. Nothing is reserved
 * when a unique name is made, so the caller has to add it to the store before asking for the next
 * one, or the same name comes back.
 */
#include "host/plinth/NameServer.h"

#include <algorithm>

namespace {

bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// A letter outside ASCII, decided without the locale: the Latin-1 letters
// and every character above Latin-1 that is not a space or a control.
bool IsWideLetter(wchar_t c) {
  // Everything from 0x80 to 0xBF is refused here, which covers the C1 controls and the no-break
  // space.
  if (c < 0xC0) return false;
  // The multiplication and division signs sit in the middle of the Latin-1 letters.
  if (c <= 0xFF) return c != 0xD7 && c != 0xF7;
  // These are the line and paragraph separators, the wide spaces, the zero-width space and the
  // byte order mark. Other characters pass, punctuation such as U+2013 included.
  if (c == 0x2028 || c == 0x2029 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B) || c == 0xFEFF) return false;
  return true;
}

AString CharText(wchar_t c) { return AString(std::wstring(1, c)); }

}  // namespace

// Walks both names together and treats a run of digits as one unit. Runs are compared as text,
// never converted to a number, so their length cannot overflow anything.
int QuorraNameServerCompare::Compare(const AString& a, const AString& b) {
  const std::wstring& x = a.str();
  const std::wstring& y = b.str();
  size_t i = 0, j = 0;
  int tie = 0;  // shorter digit runs first, when nothing else differs
  while (i < x.size() && j < y.size()) {
    if (IsAsciiDigit(x[i]) && IsAsciiDigit(y[j])) {
      size_t si = i, sj = j;
      while (i < x.size() && IsAsciiDigit(x[i])) ++i;
      while (j < y.size() && IsAsciiDigit(y[j])) ++j;
      // Leading zeros are skipped but the last digit is kept, so "000" counts as "0" with one
      // digit.
      size_t zi = si, zj = sj;
      while (zi + 1 < i && x[zi] == L'0') ++zi;
      while (zj + 1 < j && y[zj] == L'0') ++zj;
      size_t li = i - zi, lj = j - zj;
      // Without leading zeros, more digits mean a larger value: in "Port2" and "port10" the
      // lengths 1 and 2 already decide.
      if (li != lj) return li < lj ? -1 : 1;
      for (size_t k = 0; k < li; ++k)
        if (x[zi + k] != y[zj + k]) return x[zi + k] < y[zj + k] ? -1 : 1;
      // Only the first run that differs in length sets the tie: "a01b1" sorts after "a1b01"
      // because of its first run.
      if (tie == 0 && (i - si) != (j - sj)) tie = (i - si) < (j - sj) ? -1 : 1;
      continue;
    }
    wchar_t cx = FoldAsciiCase_G(x[i]), cy = FoldAsciiCase_G(y[j]);
    if (cx != cy) return cx < cy ? -1 : 1;
    ++i;
    ++j;
  }
  // Leftover characters count before the tie, so "a01" comes before "a1b" in spite of its longer
  // run.
  if (i < x.size()) return 1;
  if (j < y.size()) return -1;
  return tie;
}

QuorraNameServer::QuorraNameServer() = default;

// Replaces all these rules at once; leaving out the extra characters clears those set earlier.
void QuorraNameServer::SetCharsToAllow(bool allowSpaces, bool allowDigits, bool allowUnderscore,
                                       bool allowLeadingDigit, const AString& extraChars) {
  m_AllowSpaces = allowSpaces;
  m_AllowDigits = allowDigits;
  m_AllowUnderscore = allowUnderscore;
  m_AllowLeadingDigit = allowLeadingDigit;
  m_ExtraChars = extraChars;
}

void QuorraNameServer::SetMaxNameLength(int maxLength) { m_MaxLength = maxLength < 0 ? 0 : maxLength; }

bool QuorraNameServer::IsCharAllowed(wchar_t c) const {
  if (IsAsciiLetter(c)) return true;
  // Digits are settled here, so listing one as an extra character does not allow it. An underscore
  // or a space can still be let in that way.
  if (IsAsciiDigit(c)) return m_AllowDigits;
  if (c == L'_' && m_AllowUnderscore) return true;
  if (c == L' ' && m_AllowSpaces) return true;
  // Asked before the ASCII test, so an extra character outside ASCII is accepted even under the
  // ASCII-only rule.
  if (m_ExtraChars.Find(c) >= 0) return true;
  if (!m_AsciiOnly && IsWideLetter(c)) return true;
  return false;
}

bool QuorraNameServer::IsNameValid(const AString& name) const {
  AString reason;
  return IsNameValid(name, reason);
}

// The rules are tried in a fixed order and the first one broken gives the reason. The empty test
// has to come first because the later ones read the first and last character.
bool QuorraNameServer::IsNameValid(const AString& name, AString& reason) const {
  reason.clear();
  if (name.empty()) {
    reason = L"The name is empty.";
    return false;
  }
  if (m_MaxLength > 0 && name.GetLength() > m_MaxLength) {
    reason = AString::Formatted(L"The name is longer than %d characters.", m_MaxLength);
    return false;
  }
  for (wchar_t c : name.str()) {
    if (IsCharAllowed(c)) continue;
    if (m_AsciiOnly && c >= 0x80)
      reason = AString::Formatted(L"The name contains the character '%s'; only ASCII characters are allowed.", CharText(c));
    else if (c < 0x20 || c == 0x7f)
      reason = AString::Formatted(L"The name contains the control character %d.", static_cast<int>(c));
    else
      reason = AString::Formatted(L"The name contains the character '%s', which is not allowed.", CharText(c));
    return false;
  }
  if (name[0] == L' ' || name[name.size() - 1] == L' ') {
    reason = L"The name must not begin or end with a space.";
    return false;
  }
  if (IsAsciiDigit(name[0]) && !m_AllowLeadingDigit) {
    reason = L"The name must not begin with a digit.";
    return false;
  }
  return true;
}

bool QuorraNameServer::IsNameUnique(const AString& name) const {
  // A store that cannot answer leads to a scan of its whole list.
  if (bool used = false; LookUpName(name, used)) return !used;
  std::list<AString> names;
  GetBoundaryNames(names);
  for (const auto& n : names)
    if (CompareNames(n, name) == 0) return false;
  return true;
}

AString QuorraNameServer::GetUniqueName(const AString& base, EUniqueIndexMode mode) const {
  AString stem = base.empty() ? AString(L"Name") : base;
  // Either the store looks names up itself, or the names in use are listed once.
  bool indexed = false;
  // This one answer decides for the whole search, so a store must be able to look up either every
  // name or none.
  if (bool used = false; LookUpName(stem, used)) indexed = true;
  std::set<AString, AString::NoCaseLess> listed;
  if (!indexed) {
    std::list<AString> names;
    GetBoundaryNames(names);
    listed.insert(names.begin(), names.end());
  }
  auto isUsed = [&](const AString& n) {
    if (!indexed) return listed.count(n) != 0;
    bool used = false;
    LookUpName(n, used);
    return used;
  };
  // A free base that breaks the rules is not kept but goes on to get an index.
  if (mode == kUniqueIndexWhenTaken && !isUsed(stem) && IsNameValid(stem)) return stem;
  // Drop the trailing index of the base ("Port1" counts on from "Port").
  int end = stem.GetLength();
  while (end > 0 && IsAsciiDigit(stem[static_cast<size_t>(end - 1)])) --end;
  // A base made only of digits stays whole: "123" leads to "1231".
  if (end > 0) stem = stem.Left(end);
  long long first = 1;
  if (indexed) {
    first = std::max(1LL, GetFirstIndexToTry(stem));
    // The store's hint speaks of stem + index; an index whose suffix makes the
    // stem shorter names another candidate, so the hint stops short of it.
    if (m_MaxLength > 0) {
      long long fits = 1;  // the first index too long to follow the whole stem
      // With a limit of 6 and the stem "Port", room is 2 and fits becomes 100, since 100 would
      // already shorten the stem to "Por". The upper bound keeps the multiplication within long
      // long.
      for (int room = m_MaxLength - stem.GetLength(); room > 0 && fits < 1000000000000000000LL; --room) fits *= 10;
      first = std::min(first, fits);
    }
  }
  for (long long index = first;; ++index) {
    AString suffix(index);
    AString s = stem;
    if (m_MaxLength > 0 && s.GetLength() + suffix.GetLength() > m_MaxLength)
      s = s.Left(std::max(0, m_MaxLength - suffix.GetLength()));
    AString candidate = s + suffix;
    if (!isUsed(candidate)) return candidate;
  }
}

// Copies the rules and takes the names as they are now; later changes in the other server are not
// seen.
LocalNameServer::LocalNameServer(const QuorraNameServer& from) : QuorraNameServer(from) {
  from.GetBoundaryNames(m_Names);
}

void LocalNameServer::GetBoundaryNames(std::list<AString>& names) const {
  names.insert(names.end(), m_Names.begin(), m_Names.end());
}

bool LocalNameServer::AddName(const AString& name) {
  // Only uniqueness is tested here; the rules are the caller's to check with IsNameValid.
  if (!IsNameUnique(name)) return false;
  m_Names.push_back(name);
  return true;
}

bool LocalNameServer::RemoveName(const AString& name) {
  for (auto it = m_Names.begin(); it != m_Names.end(); ++it)
    if (CompareNames(*it, name) == 0) {
      // Erasing invalidates the iterator, so the loop has to be left at once.
      m_Names.erase(it);
      return true;
    }
  return false;
}
