/*
 * Keeps named values in the order they were first set, evaluates them against each other, and
 * converts them to and from a one-line key of name='text' pairs. Writing quotes each text so that
 * parsing can undo it. Resolving a key parses it first, then turns the texts into values with the
 * help of the variable servers. Parsing and resolving build their results locally and hand them
 * over only on success.
 */
#include "host/plinth/VariableValues.h"

#include <algorithm>

namespace {

bool IsKeyNameChar(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' || c == L'$';
}

// Names that differ only in case, such as W and w, compare equal at first. The second comparison
// gives them a fixed order, so the sorted key does not depend on the order of insertion.
bool CanonicalLess(const AString& a, const AString& b) {
  const int c = a.CompareNoCase(b);
  return c != 0 ? c < 0 : a < b;
}

// A backslash goes before each quote and backslash, so it's becomes 'it\'s' and the text cannot
// end the quoted part early.
AString Quote(const AString& text) {
  AString q = L"'";
  for (wchar_t c : text.str()) {
    if (c == L'\'' || c == L'\\') q += L'\\';
    q += c;
  }
  q += L'\'';
  return q;
}

}  // namespace

// The result points into m_Vars, so it must not be kept across a change to the list.
const Value* VariableValues::Find(const AString& name) const {
  for (const auto& [n, v] : m_Vars)
    if (n == name) return &v;
  return nullptr;
}

void VariableValues::SetVariable(const AString& name, const Value& value) {
  for (auto& [n, v] : m_Vars) {
    if (n == name) {
      // Replacing in place keeps the variable's position, which the name list and the unsorted key
      // follow.
      v = value;
      return;
    }
  }
  m_Vars.emplace_back(name, value);
}

bool VariableValues::RemoveVariable(const AString& name) {
  auto it = std::find_if(m_Vars.begin(), m_Vars.end(), [&](const auto& p) { return p.first == name; });
  if (it == m_Vars.end()) return false;
  m_Vars.erase(it);
  return true;
}

void VariableValues::GetVariableNames(std::vector<AString>& out) const {
  out.clear();
  for (const auto& p : m_Vars) out.push_back(p.first);
}

// Variables already here keep their values.
void VariableValues::AddMissingFrom(const VariableValues& other) {
  for (const auto& [n, v] : other.m_Vars)
    if (!HasVariable(n)) m_Vars.emplace_back(n, v);
}

bool VariableValues::Evaluate(const AString& name, double& si, AString* error) const {
  if (!HasVariable(name)) {
    if (error) *error = AString::Formatted(L"Undefined variable '%s'", name);
    return false;
  }
  // Evaluating the name itself goes through the same resolver as any
  // expression, so circular definitions are caught from the start.
  Value ref(name, Units::kNoUnits);
  if (!ref.IsValid()) {
    if (error) *error = AString::Formatted(L"'%s' is not a variable name", name);
    return false;
  }
  return ref.Evaluate(si, this, error);
}

// Stops at the first variable that fails, leaving its message in error. An empty list passes.
bool VariableValues::CheckAll(AString* error) const {
  for (const auto& p : m_Vars) {
    double si = 0.0;
    if (!Evaluate(p.first, si, error)) return false;
  }
  return true;
}

// A null set means no filter, but an empty `only` set leaves nothing. A name in both sets is left
// out. Sorting moves pointers, so the stored order stays. With w = 2mm and h = 1mm the canonical
// key is h='1mm' w='2mm'.
AString VariableValues::GetVariationKey(bool canonicalOrder, const std::set<AString>* only,
                                        const std::set<AString>* skip) const {
  std::vector<const std::pair<AString, Value>*> list;
  for (const auto& p : m_Vars) {
    if (only && !only->count(p.first)) continue;
    if (skip && skip->count(p.first)) continue;
    list.push_back(&p);
  }
  if (canonicalOrder)
    std::stable_sort(list.begin(), list.end(), [](auto* a, auto* b) { return CanonicalLess(a->first, b->first); });
  AString key;
  for (const auto* p : list) {
    if (!key.empty()) key += L" ";
    key += p->first + L"=" + Quote(p->second.GetValueText(true));
  }
  return key;
}

// A blank key is valid and gives no pairs. Repeated names are all returned, in key order. On
// failure `pairs` is unchanged.
bool VariableValues::ParseVariationKey(const AString& key, std::vector<std::pair<AString, AString>>& pairs,
                                       AString* error) {
  const std::wstring& s = key.str();
  std::vector<std::pair<AString, AString>> out;
  size_t i = 0;
  auto fail = [&](const wchar_t* what) {
    // Positions count from 1: for w=2 the missing quote is found at i = 2 and reported as position
    // 3.
    if (error) *error = AString::Formatted(L"Bad variation key at position %d: %s", static_cast<int>(i + 1), what);
    return false;
  };
  for (;;) {
    while (i < s.size() && (s[i] == L' ' || s[i] == L'\t')) ++i;
    if (i >= s.size()) break;
    const size_t b = i;
    while (i < s.size() && IsKeyNameChar(s[i])) ++i;
    if (i == b) return fail(L"a variable name expected");
    AString name(s.substr(b, i - b));
    if (i >= s.size() || s[i] != L'=') return fail(L"'=' expected");
    ++i;
    if (i >= s.size() || s[i] != L'\'') return fail(L"a quoted value expected");
    ++i;
    AString text;
    bool closed = false;
    while (i < s.size()) {
      const wchar_t c = s[i++];
      // The character after a backslash is taken literally, which undoes Quote. A backslash at the
      // very end of the key is added as text, and the missing closing quote is then reported.
      if (c == L'\\' && i < s.size()) {
        text += s[i++];
      } else if (c == L'\'') {
        closed = true;
        break;
      } else {
        text += c;
      }
    }
    if (!closed) return fail(L"the closing quote is missing");
    if (i < s.size() && s[i] != L' ' && s[i] != L'\t') return fail(L"a space expected after the value");
    out.emplace_back(std::move(name), std::move(text));
  }
  pairs = std::move(out);
  return true;
}

// Returns the number of pairs in the key, or -1 on an error. Repeated names count each time though
// the last one wins: w='1mm' w='2mm' returns 2 and leaves one w of 2mm.
int VariableValues::ResolveVariationKey(const AString& key, const IVariableServer* designServer, VariableValues& out,
                                        const IVariableServer* projectServer, bool addMissing, AString* error) {
  std::vector<std::pair<AString, AString>> pairs;
  if (!ParseVariationKey(key, pairs, error)) return -1;
  auto lookup = [&](const AString& name) -> const Value* {
    // Names starting with $ are looked up in the project first, others in the design; the other
    // server is the fallback.
    const IVariableServer* first = name.StartsWith(L"$") ? projectServer : designServer;
    const IVariableServer* second = name.StartsWith(L"$") ? designServer : projectServer;
    const Value* v = first ? first->FindVariable(name) : nullptr;
    if (!v && second) v = second->FindVariable(name);
    return v;
  };
  VariableValues result;
  for (const auto& [name, text] : pairs) {
    // The known variable only lends its unit to a bare number: 2 means 2mm if w is kept in mm,
    // while 2um keeps its own unit.
    const Value* known = lookup(name);
    // Read without the installed value parser: resolving a key creates nothing.
    Value v(text, known ? known->GetUnits() : static_cast<int>(Units::kNoUnits));
    // An empty text is accepted and gives an empty value; only a text that fails to parse is
    // refused.
    if (!v.IsValid() && !v.IsEmpty()) {
      if (error) *error = AString::Formatted(L"Variable '%s' in the variation key: %s", name, v.GetParseError());
      return -1;
    }
    result.SetVariable(name, v);
  }
  if (addMissing) {
    for (const IVariableServer* server : {designServer, projectServer}) {
      if (!server) continue;
      std::vector<AString> names;
      server->GetVariableNames(names);
      // Values from the key take precedence over those of the servers.
      for (const AString& n : names)
        if (!result.HasVariable(n))
          if (const Value* v = server->FindVariable(n)) result.SetVariable(n, *v);
    }
  }
  out = std::move(result);
  return static_cast<int>(pairs.size());
}

// Order does not matter. SetVariable keeps names unique, so equal sizes and a match for each name
// in `a` are enough.
bool operator==(const VariableValues& a, const VariableValues& b) {
  if (a.m_Vars.size() != b.m_Vars.size()) return false;
  for (const auto& [n, v] : a.m_Vars) {
    const Value* o = b.Find(n);
    if (!o || !(*o == v)) return false;
  }
  return true;
}
