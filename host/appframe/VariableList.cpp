/*
 * Keeps named variables in an ordered list, writes and reads them as blocks, snapshots them for
 * undo, and tracks the current scope of names. Both readers pass items through one checker and
 * fill a separate list that replaces the live one at the end; they differ in whether a bad item
 * stops the reading. Scopes form a stack through a global pointer that the constructor sets and
 * the destructor restores.
 */
#include "host/appframe/VariableList.h"

#include <algorithm>

#include "host/plinth/ItemsNotTaken.h"
#include "host/plinth/Units.h"

// A replaced entry keeps its place, while a new one goes last. Flags are overwritten too, so
// leaving them out on a replace resets them to 0.
void CVariableList::SetVariable(const AString& name, const Value& value, unsigned flags) {
  for (Entry& e : m_Entries)
    if (e.name == name) {
      e.value = value;
      e.flags = flags;
      return;
    }
  m_Entries.push_back(Entry{name, value, flags});
}

bool CVariableList::RemoveVariable(const AString& name) {
  auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) { return e.name == name; });
  if (it == m_Entries.end()) return false;
  m_Entries.erase(it);
  return true;
}

const CVariableList::Entry* CVariableList::FindEntry(const AString& name) const {
  for (const Entry& e : m_Entries)
    if (e.name == name) return &e;
  return nullptr;
}

bool CVariableList::HasPropertyFlag(const AString& name, int bit) const {
  const Entry* e = FindEntry(name);
  // The range test comes before the shift, which is undefined for a negative count or one of 32
  // and more. Bit 5 gives the mask 0x20, k_HiddenFlag.
  return e && bit >= 0 && bit < 32 && (e->flags & (1u << bit)) != 0;
}

void CVariableList::CopyTo(VariableValues& values) const {
  for (const Entry& e : m_Entries) values.SetVariable(e.name, e.value);
}

const Value* CVariableList::FindVariable(const AString& name) const {
  const Entry* e = FindEntry(name);
  return e ? &e->value : nullptr;
}

void CVariableList::GetVariableNames(std::vector<AString>& out) const {
  for (const Entry& e : m_Entries) out.push_back(e.name);
}

void CVariableList::Write(io::CBlock& parent, const AString& key) const {
  // An empty list still writes its sub-block, so reading it back gives an empty list and not
  // k_Missing.
  io::CBlock block(key);
  for (const Entry& e : m_Entries) {
    io::CBlock_func f(L"Var");
    f << io::CBlock_value(e.name) << io::CBlock_value(e.value.GetText())
      << io::CBlock_value(e.value.GetUnits()) << io::CBlock_value(static_cast<long long>(e.flags));
    block << f;
  }
  parent << std::move(block);
}

namespace {

// Reads one item of a variables block into `out`; false with `why` (which
// names the item) when it does not read.
bool ReadVariableItem(const io::CBlock_item& item, size_t index, const std::vector<Variable>& before, Variable& out,
                      AString& why) {
  const AString at = L" (the " + Ordinal_G(static_cast<long>(index + 1)) + L" item)";
  const io::CBlock_func* f = item.AsFunc();
  if (!f || f->GetName() != L"Var") {
    why = L"'" + item.GetName() + L"'" + at +
          L" is not a variable: this version reads each as Var('name', 'value', units, flags)";
    return false;
  }
  AString name, text;
  int units = 0;
  long long flags = 0;
  if (!io::ReadFuncArgs_T(*f, name, text, units, flags) || name.empty()) {
    why = AString(L"a Var") + at + L" does not read as Var('name', 'value', units, flags)";
    return false;
  }
  const AString var = L"variable '" + name + L"'" + at;
  // Flags are read into a wider type so that -1 or 4294967296 is refused here instead of wrapping
  // in the cast to unsigned below.
  if (flags < 0 || flags > 0xffffffffLL) {
    why = var + L": its flags " + AString(flags) + L" are not flags";
    return false;
  }
  if (!Units::GetUnitDef(units)) {
    why = var + L": its unit number " + AString(units) + L" is not known";
    return false;
  }
  for (const Variable& e : before)
    if (e.name == name) {
      why = var + L" is given again: only the first '" + name + L"' is read";
      return false;
    }
  Value v(units);
  AString error;
  // Empty text is not parsed: the variable keeps the value that Value(units) starts with.
  if (!text.empty() && !v.SetValueText(text, &error)) {
    why = var + L": its value '" + text + L"' does not read" + (error.empty() ? AString() : L": " + error);
    return false;
  }
  out = Variable{name, v, static_cast<unsigned>(flags)};
  return true;
}

}  // namespace

io::ReadError CVariableList::Read(const io::CBlock& parent, const AString& key) {
  const io::CBlock* block = parent.FindBlock(key);
  if (!block) return io::k_Missing;
  std::vector<Entry> read;
  AString why;
  for (const auto& item : *block) {
    Entry e;
    // The first bad item ends the reading with the old list intact. Until then every item was
    // kept, so read.size() is also the item's position.
    if (!ReadVariableItem(*item, read.size(), read, e, why)) return io::k_BadValue;
    read.push_back(std::move(e));
  }
  m_Entries = std::move(read);
  return io::k_Read;
}

io::ReadError CVariableList::ReadGood(const io::CBlock& parent, const AString& key, std::vector<AString>& problems) {
  const io::CBlock* block = parent.FindBlock(key);
  if (!block) return io::k_Missing;
  std::vector<Entry> read;
  io::ReadError result = io::k_Read;
  // Counts items, not kept variables: after one good and one bad item read.size() is 1, but the
  // next item must be reported as the 3rd.
  size_t index = 0;
  for (const auto& item : *block) {
    Entry e;
    AString why;
    if (ReadVariableItem(*item, index++, read, e, why)) {
      read.push_back(std::move(e));
    } else {
      problems.push_back(why);
      result = 1;
    }
  }
  // Replaces the list even when no item was good, which leaves it empty.
  m_Entries = std::move(read);
  return result;
}

// Order counts: the same variables in another order compare unequal.
bool operator==(const CVariableList& a, const CVariableList& b) {
  if (a.m_Entries.size() != b.m_Entries.size()) return false;
  for (size_t i = 0; i < a.m_Entries.size(); ++i) {
    const auto& x = a.m_Entries[i];
    const auto& y = b.m_Entries[i];
    if (x.name != y.name || x.flags != y.flags || x.value.GetText() != y.value.GetText() ||
        x.value.GetUnits() != y.value.GetUnits())
      return false;
  }
  return true;
}

namespace {
VariableNameSpace* g_CurrentNameSpace = nullptr;
}

// Scopes must end in the reverse order of their creation, since the destructor puts back the scope
// that was current when this one began.
VariableNameSpace::VariableNameSpace(int designVars, int projectVars, int indexedVars)
    : m_Kinds{designVars, projectVars, indexedVars}, m_Outer(g_CurrentNameSpace) {
  g_CurrentNameSpace = this;
}

VariableNameSpace::~VariableNameSpace() { g_CurrentNameSpace = m_Outer; }

const VariableNameSpace* VariableNameSpace::GetCurrent() { return g_CurrentNameSpace; }

void VariableNameSpace::AddVariableServer(const IVariableServer* server) {
  if (server && std::find(m_Servers.begin(), m_Servers.end(), server) == m_Servers.end()) m_Servers.push_back(server);
}

// Asks this scope's own servers; outer scopes are not searched.
bool VariableNameSpace::IsKnownVariable(const AString& name) const {
  for (const IVariableServer* s : m_Servers)
    if (s->FindVariable(name)) return true;
  return false;
}

namespace {
struct VariableListSnapshot : UndoableSnapshot {
  std::vector<Variable> entries;
};
}  // namespace

std::unique_ptr<UndoableSnapshot> CVariableList::MakeSnapshotForUndo() const {
  auto snap = std::make_unique<VariableListSnapshot>();
  snap->entries = m_Entries;
  return snap;
}

bool CVariableList::AssignForUndoFrom(const UndoableSnapshot& snapshot) {
  auto* snap = dynamic_cast<const VariableListSnapshot*>(&snapshot);
  // A snapshot of another type is refused and the list stays as it was.
  if (!snap) return false;
  m_Entries = snap->entries;
  return true;
}

bool CVariableList::IsEqualToSnapshot(const UndoableSnapshot& snapshot) const {
  auto* snap = dynamic_cast<const VariableListSnapshot*>(&snapshot);
  if (!snap || snap->entries.size() != m_Entries.size()) return false;
  // Wrapping the saved entries in a list lets operator== decide, so undo and ordinary comparison
  // follow the same rule.
  CVariableList other;
  other.m_Entries = snap->entries;
  return other == *this;
}
