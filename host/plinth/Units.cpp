/*
 * Holds one table of unit definitions, built on first use, and answers lookups by number or by
 * name from two indexes into it. Conversions find the definition and let it do the arithmetic,
 * passing a number through unchanged when the type is unknown. Reading text combines both: it
 * splits off the number, resolves the rest as a unit name, checks the kind and converts to SI. The
 * flag for writing units is separate state, shared by the whole process.
 */
#include "host/plinth/Units.h"

#include <cmath>
#include <map>

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<UnitDefinition> MakeTable() {
  using U = Units;
  std::vector<UnitDefinition> t;
  // Frequency [Hz].
  t.emplace_back(U::kHertz, U::kFrequency, L"Hz", 1.0, 1.0);
  t.emplace_back(U::kKiloHertz, U::kFrequency, L"kHz", 1e3, 1.0);
  t.emplace_back(U::kMegaHertz, U::kFrequency, L"MHz", 1e6, 1.0);
  t.emplace_back(U::kGigaHertz, U::kFrequency, L"GHz", 1e9, 1.0);
  t.emplace_back(U::kTeraHertz, U::kFrequency, L"THz", 1e12, 1.0);
  // Angle [rad].
  t.emplace_back(U::kRadian, U::kAngle, L"rad", 1.0, 1.0);
  // Multiplying by pi before dividing by 180 gives exactly kPi / 2 for 90deg, where a rounded
  // pi/180 factor could miss it.
  t.emplace_back(U::kDegree, U::kAngle, L"deg", kPi, 180.0);
  // Length [m]. Inches are exactly 0.0254 m.
  t.emplace_back(U::kNanometer, U::kLength, L"nm", 1.0, 1e9);
  t.emplace_back(U::kMicrometer, U::kLength, L"um", 1.0, 1e6);
  t.emplace_back(U::kMillimeter, U::kLength, L"mm", 1.0, 1e3);
  t.emplace_back(U::kCentimeter, U::kLength, L"cm", 1.0, 1e2);
  t.emplace_back(U::kMeter, U::kLength, L"meter", 1.0, 1.0, 0.0, std::vector<AString>{L"m"});
  t.emplace_back(U::kKilometer, U::kLength, L"km", 1e3, 1.0);
  // The inch family stays in integer ratios: 254 / 1e4 is 0.0254, and mil and uin only enlarge the
  // divisor.
  t.emplace_back(U::kMicroInch, U::kLength, L"uin", 254.0, 1e10);
  t.emplace_back(U::kMil, U::kLength, L"mil", 254.0, 1e7);
  t.emplace_back(U::kInch, U::kLength, L"in", 254.0, 1e4);
  t.emplace_back(U::kFoot, U::kLength, L"ft", 3048.0, 1e4);
  t.emplace_back(U::kLengthNoName, U::kLength, L"", 1.0, 1.0);
  // Time [s].
  t.emplace_back(U::kFemtosecond, U::kTime, L"fs", 1.0, 1e15);
  t.emplace_back(U::kPicosecond, U::kTime, L"ps", 1.0, 1e12);
  t.emplace_back(U::kNanosecond, U::kTime, L"ns", 1.0, 1e9);
  t.emplace_back(U::kMicrosecond, U::kTime, L"us", 1.0, 1e6);
  t.emplace_back(U::kMillisecond, U::kTime, L"ms", 1.0, 1e3);
  t.emplace_back(U::kSecond, U::kTime, L"s", 1.0, 1.0);
  // Temperature [K]: si = (n + offset) * mul / div.
  t.emplace_back(U::kKelvin, U::kTemperature, L"kel", 1.0, 1.0);
  t.emplace_back(U::kCelsius, U::kTemperature, L"cel", 1.0, 1.0, 273.15);
  // The offset applies before the scale: 32fah is (32 + 459.67) * 5 / 9 = 273.15 K.
  t.emplace_back(U::kFahrenheit, U::kTemperature, L"fah", 5.0, 9.0, 459.67);
  // No unit.
  t.emplace_back(U::kNoUnits, U::kNoUnit, L"", 1.0, 1.0);
  return t;
}

// The indexes store positions in defs, which must not be reordered once they are built. Units with
// an empty name are left out of byName and can be reached by number only.
struct Table {
  std::vector<UnitDefinition> defs = MakeTable();
  std::map<int, size_t> byType;
  std::multimap<AString, size_t> byName;
  Table() {
    for (size_t i = 0; i < defs.size(); ++i) {
      byType[defs[i].GetFullUnitType()] = i;
      if (!defs[i].GetUnitString().empty()) byName.emplace(defs[i].GetUnitString(), i);
      for (const AString& a : defs[i].GetAliases()) byName.emplace(a, i);
    }
  }
};

// The table lives until the program ends and is not changed after construction, so pointers and
// references into it stay valid for callers.
const Table& GetTable() {
  static const Table s_Table;
  return s_Table;
}

bool s_MustWriteUnits = true;

// Families in which a nice display unit is looked for, smallest first.
const std::vector<std::vector<int>>& NiceFamilies() {
  // GetNiceScaleUnits keeps the last unit that fits, so each list must stay in ascending order.
  // Centimetres are in no list and therefore come back unchanged.
  static const std::vector<std::vector<int>> s_F = {
      {Units::kHertz, Units::kKiloHertz, Units::kMegaHertz, Units::kGigaHertz, Units::kTeraHertz},
      {Units::kFemtosecond, Units::kPicosecond, Units::kNanosecond, Units::kMicrosecond, Units::kMillisecond,
       Units::kSecond},
      {Units::kNanometer, Units::kMicrometer, Units::kMillimeter, Units::kMeter, Units::kKilometer},
  };
  return s_F;
}

bool IsNumberStart(wchar_t c) { return (c >= L'0' && c <= L'9') || c == L'.'; }

}  // namespace

// Rounding can make the plain inverse miss si by a bit. The search steps outward one representable
// double at a time, up to four on each side, so the closest match wins, and the upper one at equal
// distance.
bool UnitDefinition::ConvertFromSIExact(double si, double& out) const {
  const double first = ConvertFromSI(si);
  out = first;
  if (!std::isfinite(first)) return false;
  if (ConvertToSI(first) == si) return true;
  double up = first, down = first;
  for (int i = 0; i < 4; ++i) {
    up = std::nextafter(up, HUGE_VAL);
    if (ConvertToSI(up) == si) { out = up; return true; }
    down = std::nextafter(down, -HUGE_VAL);
    if (ConvertToSI(down) == si) { out = down; return true; }
  }
  return false;
}

bool Units::InitializeUnits(IQuorraApplication* app) {
  (void)GetTable();
  return app != nullptr;
}

const UnitDefinition* Units::GetUnitDef(int fullUnitType) {
  const Table& t = GetTable();
  auto it = t.byType.find(fullUnitType);
  return it == t.byType.end() ? nullptr : &t.defs[it->second];
}

const std::vector<UnitDefinition>& Units::GetAllUnitDefs() { return GetTable().defs; }

// The hint is a preference, not a filter: when no entry of that name has the hinted kind, the
// first entry still comes back. Callers that need a certain kind must check it themselves, as
// TextToFloat does.
int Units::GetFullUnitType(const AString& name, int hint) {
  AString n = name.Trimmed();
  if (n.empty()) return kNoUnits;
  const Table& t = GetTable();
  auto [b, e] = t.byName.equal_range(n);
  if (b == e) return kInvalidUnits;
  for (auto it = b; it != e; ++it)
    if (hint != kNoUnit && t.defs[it->second].GetUnitKind() == hint) return t.defs[it->second].GetFullUnitType();
  return t.defs[b->second].GetFullUnitType();
}

int Units::GetUnitKind(int fullUnitType) {
  const UnitDefinition* d = GetUnitDef(fullUnitType);
  return d ? d->GetUnitKind() : kNoUnit;
}

AString Units::GetUnitString(int fullUnitType) {
  const UnitDefinition* d = GetUnitDef(fullUnitType);
  return d ? d->GetUnitString() : AString();
}

double Units::ConvertToSI(double value, int fullUnitType) {
  const UnitDefinition* d = GetUnitDef(fullUnitType);
  return d ? d->ConvertToSI(value) : value;
}

double Units::ConvertFromSI(double si, int fullUnitType) {
  const UnitDefinition* d = GetUnitDef(fullUnitType);
  return d ? d->ConvertFromSI(si) : si;
}

double Units::Convert(double value, int fromUnits, int toUnits) {
  // Skipping the trip through SI keeps the value free of rounding.
  if (fromUnits == toUnits) return value;
  return ConvertFromSI(ConvertToSI(value, fromUnits), toUnits);
}

// The inverse multiplies by the divisor first, which is where overflow arises: 1e300 s in fs is
// 1e300 * 1e15, so the answer becomes kSecond.
int Units::GetWritableUnits(double si, int units) {
  if (!std::isfinite(si) || std::isfinite(ConvertFromSI(si, units))) return units;
  return GetSIUnits(GetUnitKind(units));
}

int Units::GetDefaultUnits(int unitType) {
  switch (unitType) {
    case kFrequency: return kGigaHertz;
    case kAngle: return kDegree;
    case kLength: return kMillimeter;
    case kTime: return kSecond;
    case kTemperature: return kCelsius;
    default: return kNoUnits;
  }
}

int Units::GetSIUnits(int unitType) {
  switch (unitType) {
    case kFrequency: return kHertz;
    case kAngle: return kRadian;
    case kLength: return kMeter;
    case kTime: return kSecond;
    case kTemperature: return kKelvin;
    default: return kNoUnits;
  }
}

std::vector<int> Units::GetUnitsOfKind(int unitType) {
  std::vector<int> out;
  for (const UnitDefinition& d : GetTable().defs)
    if (d.GetUnitKind() == unitType) out.push_back(d.GetFullUnitType());
  return out;
}

int Units::GetNiceScaleUnits(int units, double first, double last) {
  const double m = std::max(std::fabs(first), std::fabs(last));
  for (const std::vector<int>& fam : NiceFamilies()) {
    bool inFamily = false;
    for (int u : fam) inFamily = inFamily || u == units;
    if (!inFamily) continue;
    // Zero and non-finite magnitudes fit no scale better than another, so the caller's unit stays.
    if (!std::isfinite(m) || m == 0.0) return units;
    // The largest unit in which the magnitude is still at least 1.
    int best = fam.front();
    // For 0.5 and -2.0 m the magnitude is 2: it reads 2000 in mm, 2 in meter and 0.002 in km, so
    // meter wins. Below 1 in every unit, the smallest remains.
    for (int u : fam)
      if (ConvertFromSI(m, u) >= 1.0) best = u;
    return best;
  }
  return units;
}

bool Units::TextToFloat(const AString& text, int defaultUnits, double& si, int* unitsOut) {
  const std::wstring s = text.Trimmed().str();
  size_t i = 0;
  if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) ++i;
  if (i >= s.size() || !IsNumberStart(s[i])) return false;
  while (i < s.size() && IsNumberStart(s[i])) ++i;
  // The e belongs to the number only when digits follow, with or without a sign. Otherwise it
  // stays in the unit text, so "2e" fails as an unknown unit.
  if (i < s.size() && (s[i] == L'e' || s[i] == L'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == L'+' || s[j] == L'-')) ++j;
    if (j < s.size() && s[j] >= L'0' && s[j] <= L'9') {
      while (j < s.size() && s[j] >= L'0' && s[j] <= L'9') ++j;
      i = j;
    }
  }
  double n = 0.0;
  if (!AString(s.substr(0, i)).ToDouble(n)) return false;
  const AString unitText = AString(s.substr(i)).Trimmed();
  int units = defaultUnits;
  if (!unitText.empty()) {
    // With kNoUnits as default the hint is kNoUnit, which means no preference.
    units = GetFullUnitType(unitText, GetUnitKind(defaultUnits));
    if (units == kInvalidUnits) return false;
    if (defaultUnits != kNoUnits && GetUnitKind(units) != GetUnitKind(defaultUnits)) return false;
  }
  // A finite number can still overflow here, as 1e300 THz does, so the result is tested before the
  // outputs are written.
  const double r = ConvertToSI(n, units);
  if (!std::isfinite(r)) return false;
  si = r;
  if (unitsOut) *unitsOut = units;
  return true;
}

// Returning the old setting lets a caller change it for a while and then put it back.
bool Units::SetMustWriteUnits(bool mustWrite) {
  const bool prev = s_MustWriteUnits;
  s_MustWriteUnits = mustWrite;
  return prev;
}

bool Units::GetMustWriteUnits() { return s_MustWriteUnits; }
