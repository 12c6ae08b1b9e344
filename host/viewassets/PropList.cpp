/*
 * Builds and searches a list of named properties whose values are kept as text. The typed Add
 * methods turn numbers and flags into that text, and the getters of Property parse it back, with
 * NumberLength finding where the number ends and the unit begins. Names are searched in list order
 * and not checked for duplicates, so the first match is the one found, changed or removed.
 */
#include "host/viewassets/PropList.h"

#include "host/viewassets/ButtonPropClient.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Gives the shortest %g text that reads back as the same double. For 0.25 one digit does not read
// back equal, two give "0.25" and the loop stops. Seventeen digits are enough for every finite
// double; a NaN never compares equal, so it runs through all the passes and keeps the last text.
AString FormatPropNumber(double value) {
  char buf[40];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  return AString(buf);
}

namespace {

// The length of the leading number of a text (0 when it has none).
size_t NumberLength(const std::wstring& s, double& out) {
  // Each wide character becomes one char, so an offset in narrow is also valid in s. A character
  // outside ASCII turns into '?', which ends the number.
  std::string narrow;
  for (wchar_t c : s) narrow.push_back(c < 128 ? static_cast<char>(c) : '?');
  size_t start = narrow.find_first_not_of(" \t");
  if (start == std::string::npos) return 0;
  char* end = nullptr;
  out = std::strtod(narrow.c_str() + start, &end);
  size_t n = static_cast<size_t>(end - narrow.c_str());
  // The length includes leading blanks, so that GetUnit can cut the text at it: " 3 mm" gives 2,
  // leaving " mm". If strtod took nothing, end still points at start and the answer is 0.
  return n == start ? 0 : n;
}

}  // namespace

// Text other than "1" or "True" in any case, the empty text included, counts as unchecked.
bool Property::GetCheckValue() const { return m_Value == L"1" || m_Value.EqualsNoCase(L"True"); }

double Property::GetNumber() const {
  double d = 0;
  return NumberLength(m_Value.str(), d) ? d : 0.0;
}

AString Property::GetUnit() const {
  double d = 0;
  size_t n = NumberLength(m_Value.str(), d);
  AString rest = n ? AString(m_Value.str().substr(n)).Trimmed() : AString();
  // A unit in the text wins over m_Unit: "2.5mm" gives "mm". A bare number, or a text with no
  // leading number, gives m_Unit.
  return rest.IsEmpty() ? m_Unit : rest;
}

Property& PropList::AddTextProp(const AString& name, const AString& value, const PropFlagSet& flags, void* client) {
  m_Props.emplace_back(name, PropKind::k_Text, value, flags, client);
  return m_Props.back();
}

Property& PropList::AddCheckboxProp(const AString& name, bool value, const PropFlagSet& flags, void* client) {
  m_Props.emplace_back(name, PropKind::k_Checkbox, AString(value ? L"True" : L"False"), flags, client);
  return m_Props.back();
}

Property& PropList::AddNumberProp(const AString& name, double value, int unitType, bool on, const PropFlagSet& flags,
                                  void* client) {
  m_Props.emplace_back(name, PropKind::k_Number, FormatPropNumber(value), flags, client);
  m_Props.back().SetUnitType(unitType);
  m_Props.back().SetSwitch(on);
  return m_Props.back();
}

Property& PropList::AddNumberProp(const AString& name, double value, const AString& unit, bool on,
                                  const PropFlagSet& flags, void* client) {
  // The unit goes into the text as well, 2.5 and "mm" becoming "2.5mm". SetUnit also stores it, so
  // GetUnit still answers "mm" if the text is later replaced by a bare "3".
  m_Props.emplace_back(name, PropKind::k_Number, FormatPropNumber(value) + unit, flags, client);
  m_Props.back().SetUnit(unit);
  m_Props.back().SetSwitch(on);
  return m_Props.back();
}

Property& PropList::AddMenuProp(const AString& name, const std::vector<AString>& choices, const AString& selected,
                                const PropFlagSet& flags, void* client) {
  m_Props.emplace_back(name, PropKind::k_Menu, selected, flags, client);
  m_Props.back().SetChoices(choices);
  return m_Props.back();
}

void Property::SetButtonClient(std::shared_ptr<IButtonPropClient> client) {
  // The kind changes too, so a property of another kind becomes a button when it is given a
  // client.
  m_Kind = PropKind::k_Button;
  m_ButtonClient = std::move(client);
}

Property& PropList::AddButtonProp(const AString& name, std::shared_ptr<IButtonPropClient> client,
                                  const PropFlagSet& flags) {
  // The text is read before the client is moved away below; a null client gives an empty text.
  const AString text = client && client->ShowsButtonText() ? client->GetButtonText() : AString();
  m_Props.emplace_back(name, PropKind::k_Button, text, flags);
  m_Props.back().SetButtonClient(std::move(client));
  return m_Props.back();
}

Property& PropList::AddProp(const Property& prop) {
  m_Props.push_back(prop);
  return m_Props.back();
}

Property* PropList::Find(const AString& name) {
  for (Property& p : m_Props)
    if (p.GetName() == name) return &p;
  return nullptr;
}

const Property* PropList::Find(const AString& name) const {
  for (const Property& p : m_Props)
    if (p.GetName() == name) return &p;
  return nullptr;
}

bool PropList::ChangeProp(const AString& name, const AString& value) {
  Property* p = Find(name);
  if (!p) return false;
  p->SetValue(value);
  return true;
}

bool PropList::RemoveProp(const AString& name) {
  for (auto it = m_Props.begin(); it != m_Props.end(); ++it)
    if (it->GetName() == name) {
      // Erasing invalidates the iterator, so the loop must end here; a later property of the same
      // name stays.
      m_Props.erase(it);
      return true;
    }
  return false;
}

std::vector<AString> PropList::GetNames() const {
  std::vector<AString> out;
  // Names come in list order, with duplicates repeated.
  for (const Property& p : m_Props) out.push_back(p.GetName());
  return out;
}
