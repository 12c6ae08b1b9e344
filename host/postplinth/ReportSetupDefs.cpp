/*
 * Stores what a solution offers to reports: for each report type, its quantities, contexts and
 * sweeps. A type must be added with AddReportType before anything can be attached to it, as the
 * other Add methods return false for an unknown type. Lookups by type go through Find, while
 * searches by context ID or quantity alone cover all types.
 */
#include "host/postplinth/ReportSetupDefs.h"

#include "host/plinth/Id.h"

const SolutionSweepData::Type* SolutionSweepData::Find(unsigned type) const {
  for (const Type& t : m_Types)
    if (t.type == type) return &t;
  return nullptr;
}

SolutionSweepData::Type* SolutionSweepData::Find(unsigned type) {
  return const_cast<Type*>(static_cast<const SolutionSweepData*>(this)->Find(type));
}

unsigned SolutionSweepData::AddReportType(unsigned type, const AString& name) {
  if (Type* t = Find(type)) {
    // Adding a known type again only renames it; its quantities, contexts and sweeps stay.
    t->name = name;
    return type;
  }
  Type t;
  t.type = type;
  t.name = name;
  m_Types.push_back(std::move(t));
  return type;
}

bool SolutionSweepData::AddQuantity(unsigned type, const AString& quantity, bool contextDependent) {
  Type* t = Find(type);
  if (!t || quantity.IsEmpty()) return false;
  t->quantities.emplace_back(quantity, contextDependent);
  return true;
}

bool SolutionSweepData::AddContext(unsigned type, const AString& name, long contextID) {
  Type* t = Find(type);
  if (!t || name.IsEmpty()) return false;
  t->contexts.emplace_back(name, contextID);
  return true;
}

bool SolutionSweepData::AddSweep(unsigned type, const AString& variable, const std::vector<Value>& values,
                                 bool primary) {
  Type* t = Find(type);
  if (!t || variable.IsEmpty()) return false;
  SweepValues s;
  s.m_Variable = variable;
  s.m_Values = values;
  s.m_Primary = primary;
  t->sweeps.push_back(std::move(s));
  return true;
}

std::vector<unsigned> SolutionSweepData::GetReportTypes() const {
  std::vector<unsigned> out;
  for (const Type& t : m_Types) out.push_back(t.type);
  return out;
}

AString SolutionSweepData::GetReportTypeName(unsigned type) const {
  const Type* t = Find(type);
  return t ? t->name : AString();
}

std::vector<AString> SolutionSweepData::GetContextNames(unsigned type) const {
  std::vector<AString> out;
  if (const Type* t = Find(type)) {
    // A known type offers "None" first even if it has no contexts; an unknown type gives an empty
    // list.
    out.push_back(AString(L"None"));
    for (const auto& c : t->contexts) out.push_back(c.first);
  }
  return out;
}

// Matches without regard to case. Stored contexts are tried first, so one actually named "None"
// wins over the built-in meaning of 0, which applies only when flag is 1.
long SolutionSweepData::GetContextID(const AString& name, unsigned type, int flag) const {
  const Type* t = Find(type);
  if (!t) return id::invalidID;
  for (const auto& c : t->contexts)
    if (c.first.CompareNoCase(name) == 0) return c.second;
  if (flag == 1 && name.CompareNoCase(L"None") == 0) return 0;
  return id::invalidID;
}

// Searches every report type and returns the first match, so an ID used under two names yields the
// name from the type added earlier.
AString SolutionSweepData::GetContextName(long contextID) const {
  if (contextID == 0 || contextID == id::invalidID) return AString();
  for (const Type& t : m_Types)
    for (const auto& c : t.contexts)
      if (c.second == contextID) return c.first;
  return AString();
}

bool SolutionSweepData::IsQuantity(const AString& quantity) const {
  for (const Type& t : m_Types)
    if (IsQuantityOfType(quantity, t.type)) return true;
  return false;
}

bool SolutionSweepData::IsQuantityOfType(const AString& quantity, unsigned type) const {
  if (const Type* t = Find(type))
    for (const auto& q : t->quantities)
      if (q.first.CompareNoCase(quantity) == 0) return true;
  return false;
}

// One type marking the quantity as context dependent is enough, even if another type lists it
// without the mark.
bool SolutionSweepData::IsContextDependent(const AString& quantity) const {
  for (const Type& t : m_Types)
    for (const auto& q : t.quantities)
      if (q.second && q.first.CompareNoCase(quantity) == 0) return true;
  return false;
}

bool SolutionSweepData::FillSweeps(std::vector<SweepValues>& sweeps, unsigned reportType,
                                   const SimValueContext&) const {
  // Cleared before the lookup, so an unknown report type leaves no stale sweeps behind.
  sweeps.clear();
  const Type* t = Find(reportType);
  if (!t) return false;
  sweeps = t->sweeps;
  return true;
}
