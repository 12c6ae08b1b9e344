/*
 * Keeps a design's solutions and registered setups in two vectors, searched from the front by ID
 * or name, so insertion order decides both listings and first matches. AddSolution hands out IDs
 * from a counter that WriteModule stores and ReadModule restores along with the solutions; setups
 * and sweep data stay in memory only. Report queries go through the sweep data attached to a
 * solution, while a solution counts as solved when its variation list is not empty. Pointers given
 * out refer into the vectors, so adding, removing or reading can invalidate them.
 */
#include "host/resultstore/SolutionManager.h"

#include <algorithm>
#include <set>

#include "host/postplinth/ReportSetupDefs.h"

namespace {
// ReadModule does not look at this flag; the caller passes the choice in as its recover argument.
bool g_CanRecoverSolutions = false;
}

// A refused name uses up no ID. In a new manager the first two solutions get 1 and 2; if 2 is then
// removed, the next one gets 3.
long BaseSolutionManager::AddSolution(const AString& name, int category, long setupID) {
  if (name.empty() || GetSolution(name)) return -1;
  Solution s;
  s.name = name;
  s.id = m_NextID++;
  s.category = category;
  s.setupID = setupID;
  m_Solutions.push_back(std::move(s));
  return m_Solutions.back().id;
}

// Searches the list itself because FindSolution gives only a const pointer. A null data pointer is
// accepted and detaches the sweep data.
bool BaseSolutionManager::SetSweepData(long id, std::shared_ptr<const SolutionSweepData> data) {
  auto it = std::find_if(m_Solutions.begin(), m_Solutions.end(), [&](const Solution& s) { return s.id == id; });
  if (it == m_Solutions.end()) return false;
  it->sweepData = std::move(data);
  return true;
}

// Null means either an unknown ID or a solution without sweep data. The pointer does not share
// ownership, so it should not be kept past a replacement of the data or removal of the solution.
const SolutionSweepData* BaseSolutionManager::GetSweepData(long id) const {
  const Solution* s = FindSolution(id);
  return s ? s->sweepData.get() : nullptr;
}

// Duplicates are judged by number, not name. If one solution offers types 3 and 5 and the next 5
// and 7, the result is 3, 5, 7, with the name of 5 taken from the first. Entries already in out
// are kept and not checked.
void BaseSolutionManager::GetReportTypes(std::vector<std::pair<AString, unsigned>>& out) const {
  std::set<unsigned> seen;
  for (const Solution& s : m_Solutions)
    if (s.sweepData)
      for (unsigned t : s.sweepData->GetReportTypes())
        if (seen.insert(t).second) out.emplace_back(s.sweepData->GetReportTypeName(t), t);
}

bool BaseSolutionManager::GetReportTypeNumber(const AString& name, unsigned& type) const {
  std::vector<std::pair<AString, unsigned>> types;
  GetReportTypes(types);
  for (const auto& [n, t] : types)
    if (n == name) {
      type = t;
      return true;
    }
  return false;
}

// Any flag other than 1 limits the result to solutions with a stored variation.
void BaseSolutionManager::GetSolutionsOfReportType(unsigned type, int flag, std::vector<const ISolution*>& out) const {
  for (const Solution& s : m_Solutions)
    if (s.sweepData && s.sweepData->HasReportType(type) && (flag == 1 || !s.variations.empty())) out.push_back(&s);
}

// The type is checked before anything is appended, so a false result leaves out unchanged.
bool BaseSolutionManager::GetContextsOfReportType(long id, unsigned type,
                                                  std::vector<std::pair<AString, long>>& out) const {
  const SolutionSweepData* data = GetSweepData(id);
  if (!data || !data->HasReportType(type)) return false;
  for (const AString& name : data->GetContextNames(type)) out.emplace_back(name, data->GetContextID(name, type, 1));
  return true;
}

// The ID counter is not turned back, which keeps the removed ID from being given to a later
// solution. Erasing also shifts the solutions behind it, so pointers to those go stale too.
bool BaseSolutionManager::RemoveSolution(long id) {
  auto it = std::find_if(m_Solutions.begin(), m_Solutions.end(), [&](const Solution& s) { return s.id == id; });
  if (it == m_Solutions.end()) return false;
  m_Solutions.erase(it);
  return true;
}

// Only names are kept unique. Registering a known name changes its id in place, so it keeps its
// position in the list.
void BaseSolutionManager::AddSimulationSetup(const AString& name, long setupID) {
  for (SimulationSetup& s : m_Setups)
    if (s.name == name) {
      s.id = setupID;
      return;
    }
  SimulationSetup s;
  s.name = name;
  s.id = setupID;
  m_Setups.push_back(std::move(s));
}

// Solutions of the setup are left alone and go on carrying its id.
bool BaseSolutionManager::RemoveSimulationSetup(const AString& name) {
  auto it = std::find_if(m_Setups.begin(), m_Setups.end(), [&](const SimulationSetup& s) { return s.name == name; });
  if (it == m_Setups.end()) return false;
  m_Setups.erase(it);
  return true;
}

const ISimulationSetup* BaseSolutionManager::FindSimulationSetup(const AString& name, const void*, const void*) const {
  for (const SimulationSetup& s : m_Setups)
    if (s.name == name) return &s;
  return nullptr;
}

// Both name forms are tried on one solution before moving to the next, so an earlier match by own
// name wins over a later match by whole name.
const ISolution* BaseSolutionManager::FindSolutionOfSetup(const ISimulationSetup* setup, const AString& name) const {
  if (!setup) return nullptr;
  for (const Solution& s : m_Solutions) {
    if (s.setupID != setup->GetID()) continue;
    if (s.name == name) return &s;
    // For "Setup1 : LastAdaptive" the colon is at index 7: the left part trims to "Setup1" and the
    // rest to "LastAdaptive". Only the first colon splits, so further colons belong to the
    // solution's own name.
    const int colon = s.name.Find(L':');
    if (colon < 0 || s.name.Left(colon).Trimmed() != setup->GetName()) continue;
    if (s.name.Mid(colon + 1).Trimmed() == name.Trimmed()) return &s;
  }
  return nullptr;
}

void BaseSolutionManager::GetValidSolutions(std::vector<const ISolution*>& out, bool solvedOnly) const {
  for (const Solution& s : m_Solutions)
    if (!solvedOnly || !s.variations.empty()) out.push_back(&s);
}

// Appends to out, and answers true for a known solution even if it has no variations.
bool BaseSolutionManager::GetVariationKeys(long id, std::vector<AString>& out) const {
  const Solution* s = FindSolution(id);
  if (!s) return false;
  out.insert(out.end(), s->variations.begin(), s->variations.end());
  return true;
}

// Taking away the last variation keeps the solution, but GetValidSolutions with solvedOnly then
// leaves it out.
bool BaseSolutionManager::RemoveVariation(long id, const AString& variationKey) {
  for (Solution& s : m_Solutions)
    if (s.id == id) {
      auto it = std::find(s.variations.begin(), s.variations.end(), variationKey);
      if (it == s.variations.end()) return false;
      s.variations.erase(it);
      return true;
    }
  return false;
}

void BaseSolutionManager::GetSimulationSetups(std::vector<const ISimulationSetup*>& out) const {
  for (const SimulationSetup& s : m_Setups) out.push_back(&s);
}

const ISimulationSetup* BaseSolutionManager::FindSimulationSetupByID(long setupID) const {
  for (const SimulationSetup& s : m_Setups)
    if (s.id == setupID) return &s;
  return nullptr;
}

// The test against -1 matters because that value marks solutions without a setup; without it,
// asking for -1 would return the first of those.
long BaseSolutionManager::FindSetupEntry(long setupID) const {
  for (const Solution& s : m_Solutions)
    if (s.setupID == setupID && setupID != -1) return s.id;
  return -1;
}

bool BaseSolutionManager::AddVariation(long id, const AString& variationKey) {
  for (Solution& s : m_Solutions)
    if (s.id == id) {
      if (std::find(s.variations.begin(), s.variations.end(), variationKey) == s.variations.end())
        s.variations.push_back(variationKey);
      return true;
    }
  return false;
}

const BaseSolutionManager::Solution* BaseSolutionManager::FindSolution(long id) const {
  for (const Solution& s : m_Solutions)
    if (s.id == id) return &s;
  return nullptr;
}

void BaseSolutionManager::GetSolutions(std::vector<const ISolution*>& out) const {
  for (const Solution& s : m_Solutions) out.push_back(&s);
}

const ISolution* BaseSolutionManager::GetSolution(const AString& name) const {
  for (const Solution& s : m_Solutions)
    if (s.name == name) return &s;
  return nullptr;
}

void BaseSolutionManager::GetSolutionList(int category, std::vector<const ISolution*>& out) const {
  for (const Solution& s : m_Solutions)
    if (s.category == category) out.push_back(&s);
}

// A null set is invalid, but a set that names no solutions is valid, since all_of is true for an
// empty range.
bool BaseSolutionManager::IsSolutionPointSetValid(const ISolutionPointSet* set) const {
  if (!set) return false;
  std::vector<long> ids;
  set->GetSolutionIDs(ids);
  return std::all_of(ids.begin(), ids.end(), [&](long id) { return FindSolution(id) != nullptr; });
}

bool BaseSolutionManager::WriteModule(io::CBlock& block, ReadMethod method) const {
  // A manager that never had a solution stores nothing; one that had keeps
  // its next ID, so that IDs are not reused after a reload.
  if (m_Solutions.empty() && m_NextID == 1) return false;
  block << io::CBlock_named_value(L"NextID", io::CBlock_value(static_cast<long long>(m_NextID)));
  for (const Solution& s : m_Solutions) {
    io::CBlock b(L"Solution");
    b << io::CBlock_named_value(L"Name", io::CBlock_value(s.name));
    b << io::CBlock_named_value(L"ID", io::CBlock_value(static_cast<long long>(s.id)));
    b << io::CBlock_named_value(L"Category", io::CBlock_value(s.category));
    // Left out for -1, which is the default a Solution starts with in ReadModule, so the value
    // survives the round trip.
    if (s.setupID != -1) b << io::CBlock_named_value(L"SetupID", io::CBlock_value(static_cast<long long>(s.setupID)));
    io::CBlock_vec v(L"Variations");
    for (const AString& key : s.variations) v << io::CBlock_value(key);
    // Written even when empty, because ReadModule treats a solution without a Variations list as
    // damaged.
    b << v;
    block << std::move(b);
  }
  return true;
}

io::ReadError BaseSolutionManager::ReadModule(const io::CBlock& block, bool recover, ReadMethod method) {
  long long nextID = 0;
  const io::CBlock_named_value* next = block.FindNamedValue(L"NextID");
  // A bad NextID fails the read even with recover set, as the solution IDs below are checked
  // against it. The upper limit keeps the value within a 32-bit long.
  if (!next || !next->GetValue().GetInt(nextID) || nextID < 1 || nextID > 0x7fffffffLL) return io::k_BadValue;
  std::vector<Solution> read;
  std::set<long> ids;
  std::set<AString> names;
  bool skipped = false;
  for (const auto& item : block) {
    if (item->GetName() != L"Solution") continue;
    const io::CBlock* b = item->AsBlock();
    Solution s;
    long long id = 0;
    bool ok = b != nullptr;
    if (ok) {
      const io::CBlock_named_value* n = b->FindNamedValue(L"Name");
      const io::CBlock_named_value* i = b->FindNamedValue(L"ID");
      const io::CBlock_named_value* c = b->FindNamedValue(L"Category");
      const io::CBlock_vec* v = b->FindVec(L"Variations");
      // The order of these tests matters: pointers are checked before use, and id is filled before
      // its range is tested. Requiring id below nextID keeps AddSolution from handing out a stored
      // ID again; with NextID 4, only 1 to 3 pass.
      ok = n && i && c && v && n->GetValue().IsString() && n->GetValue().GetString(s.name) && !s.name.empty() &&
           i->GetValue().GetInt(id) && id >= 1 && id < nextID && c->GetValue().GetInt(s.category) &&
           v->QueryValues(s.variations) && !ids.count(static_cast<long>(id)) && !names.count(s.name);
      for (const auto& val : v ? v->GetValues() : std::vector<io::CBlock_value>{}) ok = ok && val.IsString();
      // Looked up only while the solution is still good. A missing SetupID is no damage and leaves
      // the default of -1.
      if (const io::CBlock_named_value* setup = ok ? b->FindNamedValue(L"SetupID") : nullptr) {
        long long sid = 0;
        ok = setup->GetValue().GetInt(sid) && sid >= -1 && sid <= 0x7fffffffLL;
        s.setupID = static_cast<long>(sid);
      }
    }
    if (!ok) {
      if (!recover) return io::k_BadValue;
      skipped = true;
      continue;
    }
    // ID and name are recorded only for accepted solutions, so a damaged one does not block a
    // later one that shares them. Among good duplicates the first is kept.
    s.id = static_cast<long>(id);
    ids.insert(s.id);
    names.insert(s.name);
    read.push_back(std::move(s));
  }
  // Nothing in the manager changes before this point, so the early failure returns leave it
  // intact. The new solutions carry no sweep data, which must be attached again; registered setups
  // are untouched.
  m_Solutions = std::move(read);
  m_NextID = static_cast<long>(nextID);
  return skipped ? 1 : io::k_Read;
}

bool BaseSolutionManager::CanRecoverSolutions() { return g_CanRecoverSolutions; }
void BaseSolutionManager::SetCanRecoverSolutions(bool recover) { g_CanRecoverSolutions = recover; }

// Compares what WriteModule stores, including list order and the next ID. Two managers with equal
// solutions still differ if one of them has used up more IDs; setups and sweep data are ignored.
bool operator==(const BaseSolutionManager& a, const BaseSolutionManager& b) {
  if (a.m_NextID != b.m_NextID || a.m_Solutions.size() != b.m_Solutions.size()) return false;
  for (size_t i = 0; i < a.m_Solutions.size(); ++i) {
    const auto& x = a.m_Solutions[i];
    const auto& y = b.m_Solutions[i];
    if (x.name != y.name || x.id != y.id || x.category != y.category || x.setupID != y.setupID ||
        x.variations != y.variations)
      return false;
  }
  return true;
}
