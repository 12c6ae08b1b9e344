/*
 * Keeps an ordered list of owned entity IDs together with lookup data: a hash index from kind and
 * numbers to the first list position and a copy count, number sets for bodies, faces, edges and
 * vertices, counts per kind and the list's overall type. AddEntityID and RemoveEntityID update all
 * of these in step. The remap methods change numbers in place and must then call RebuildIndex,
 * since the old keys no longer match. Block output and display names first sort the list into
 * groups by kind, while block and script input add IDs to what the list already holds.
 */
#include "geometry3dutils/EntityIDList.h"

#include <algorithm>
#include <optional>

#include "geometry3dutils/IGeometry3DIDMap.h"
#include "host/viewkit/ScriptArgInfo.h"
#include "host/kernel/GeometryManager.h"
#include "host/plinth/Assert.h"

namespace {

// The stored groups of a list, each in list order.
struct Groups {
  std::vector<std::int32_t> bodies, faces, edges, vertices;
  // Borrowed from the list, so a Groups value must not outlive a change to that list.
  std::vector<const CObjObjEntityID*> pairs;
};

// Mixed kinds lose their relative order here: Edge 4, Face 2, Edge 1 gives the faces {2} and the
// edges {4, 1}.
Groups SortIntoGroups(const CEntityIDList& list) {
  Groups g;
  for (const auto& id : list) {
    switch (id->GetType()) {
      case kBodyEntityID: g.bodies.push_back(id->GetID()); break;
      case kFaceEntityID: g.faces.push_back(id->GetID()); break;
      case kEdgeEntityID: g.edges.push_back(id->GetID()); break;
      case kVertexEntityID: g.vertices.push_back(id->GetID()); break;
      case kObjObjEntityID:
        if (auto p = dynamic_cast<const CObjObjEntityID*>(id.get())) g.pairs.push_back(p);
        break;
      default: break;  // helper entities are not stored
    }
  }
  return g;
}

// Body names through the manager's part collection, asked for only when a
// name is needed, so that lists written or read by number need no geometry
// manager. A missing manager is reported once ("mgr"); names then read as
// unknown and write as empty.
class LazyPartNames {
public:
  explicit LazyPartNames(const IGeometryManager* manager) : m_Manager(manager) {}
  AString GetBodyName(std::int32_t bodyID) {
    const IPart* part = Parts() ? Parts()->GetPart(bodyID) : nullptr;
    return part ? part->GetName() : AString();
  }
  std::int32_t GetBodyIDByName(const AString& name) {
    const IPart* part = Parts() ? Parts()->FindPartByName(name) : nullptr;
    return part ? part->GetID() : id::invalidID;
  }

private:
  const IPartCollection* Parts() {
    if (!m_Asked) {
      // Set before the check, so that a missing manager or a null collection is not asked for
      // again with the next name.
      m_Asked = true;
      QUO_ASSERT_TEXT(m_Manager, "mgr");
      m_Parts = m_Manager ? m_Manager->GetPartCollection() : nullptr;
    }
    return m_Parts;
  }
  const IGeometryManager* m_Manager;
  const IPartCollection* m_Parts = nullptr;
  bool m_Asked = false;
};

// One stored value as a number, or as a body name turned into its number.
std::int32_t StoredValueToID(const io::CBlock_value& v, bool asName, LazyPartNames& helper) {
  // A value of the wrong type, an unknown name and a stored id::invalidID all end as
  // id::invalidID, which callers count as skipped.
  if (asName) {
    AString name;
    if (!v.GetString(name)) return id::invalidID;
    return helper.GetBodyIDByName(name);
  }
  // The variable hides the namespace of the same name, but a name before :: is looked up only
  // among namespaces and types, so id::invalidID still resolves.
  int id = id::invalidID;
  if (!v.GetInt(id)) return id::invalidID;
  return id;
}

// Element `i` of a script array as an integer.
bool ScriptElementID(const ScriptArgInfo& arg, int i, std::int32_t& out) {
  // `out` changes only on success; a null element or a value that is not an integer leaves it
  // alone.
  const ScriptArgInfo* e = arg.GetElement(i);
  if (!e) return false;
  int v = 0;
  if (!e->GetValue(v)) return false;
  out = v;
  return true;
}

}  // namespace

// The index holds iterators into its own list, so a member-by-member copy would point into the
// other list. Copy clones the IDs and builds a new index instead.
CEntityIDList::CEntityIDList(const CEntityIDList& other) { Copy(&other); }

CEntityIDList& CEntityIDList::operator=(const CEntityIDList& other) {
  Copy(&other);
  return *this;
}

std::unique_ptr<CEntityIDList> CEntityIDList::Clone() const {
  auto c = std::make_unique<CEntityIDList>();
  c->Copy(this);
  return c;
}

void CEntityIDList::Copy(const CEntityIDList* other) {
  // Clearing first would empty a list copied onto itself.
  if (!other || other == this) return;
  // Refilling goes through AddEntityID, which refuses equal IDs: a source holding Face 5 twice
  // after a renumbering is copied with one Face 5. A null source leaves this list as it was.
  Clear();
  AddEntityIDs(*other);
}

// Everything derived from the list is reset with it; an empty list has the type kErrorEntityID.
void CEntityIDList::Clear() {
  m_IDs.clear();
  m_Index.clear();
  for (DenseIntSet& numbers : m_Numbers) numbers.clear();
  m_KindCounts.fill(0);
  m_Type = kErrorEntityID;
}

void CEntityIDList::CountKind(int kind, int delta) {
  // Unsigned arithmetic wraps, so a delta of -1 becomes 4294967295 and adding it to 3 gives 2.
  // Kinds outside the array are not counted, and RecomputeType handles them by a scan.
  if (kind >= 0 && kind < static_cast<int>(m_KindCounts.size()))
    m_KindCounts[static_cast<std::size_t>(kind)] += static_cast<std::uint32_t>(delta);
}

// Two IDs must get the same key exactly when IsEqual calls them equal. Face 12 gives {2, 12, 0}
// and the pair (3, 7) gives {5, 3, 7}, so (7, 3) is a different key.
CEntityIDList::Key CEntityIDList::KeyOf(const CEntityID& id) {
  const int kind = id.GetType();
  switch (kind) {
    case kOuterSelectionEntityID:
      return Key{kind, 0, 0};  // every outer selection equals every other
    case kObjObjEntityID:
      if (auto p = dynamic_cast<const CObjObjEntityID*>(&id)) return Key{kind, p->GetFirstID(), p->GetSecondID()};
      break;
    default:
      break;
  }
  return Key{kind, id.GetID(), 0};
}

std::size_t CEntityIDList::KeyHash::operator()(const Key& k) const {
  // The casts to 32 bits without sign stop a negative first number from filling the upper half,
  // which belongs to the second number.
  std::uint64_t h = static_cast<std::uint32_t>(k.first) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.second)) << 32);
  // Brings the kind into the hash, so that Face 12 and Edge 12 start from different values before
  // mixing.
  h ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.kind)) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(MixHashBits(h));
}

// Body to Vertex are the consecutive kinds 1 to 4 and use the sets 0 to 3, so Face (2) gets set 1.
// Other kinds have no set and give null.
DenseIntSet* CEntityIDList::NumbersOf(const Key& key) {
  if (key.kind < kBodyEntityID || key.kind > kVertexEntityID) return nullptr;
  return &m_Numbers[static_cast<std::size_t>(key.kind - kBodyEntityID)];
}

// An empty list also passes, as 0 equals 0; Contains then compares empty sets and answers true.
bool CEntityIDList::OnlyNumberedKinds() const {
  std::size_t numbered = 0;
  for (int kind = kBodyEntityID; kind <= kVertexEntityID; ++kind) numbered += m_KindCounts[static_cast<std::size_t>(kind)];
  return numbered == m_IDs.size();
}

// Needed after numbers change in place. The kind counts and the type are left alone because a
// renumbering does not change kinds.
void CEntityIDList::RebuildIndex() {
  m_Index.clear();
  for (DenseIntSet& numbers : m_Numbers) numbers.clear();
  m_Index.reserve(m_IDs.size());
  for (auto it = m_IDs.begin(); it != m_IDs.end(); ++it) {
    const Key key = KeyOf(**it);
    Entry* entry = nullptr;
    // Only the first ID with a key makes an entry, and `entry` points at the new or the existing
    // one. Faces 5, 8, 5 give the entry for 5 the first position and two copies, leaving two index
    // entries for three IDs.
    if (m_Index.Insert(key, Entry{it, 0}, &entry))
      if (DenseIntSet* numbers = NumbersOf(key)) numbers->Insert(key.first);
    ++entry->copies;
  }
}

bool CEntityIDList::IsEqual(const CEntityIDList* other) const {
  if (!other || other->GetCount() != GetCount()) return false;
  // Without equal IDs inside either list, as many IDs all found in this list
  // are this list's IDs: one direction decides.
  const bool distinct = m_Index.size() == m_IDs.size() && other->m_Index.size() == other->m_IDs.size();
  // Order does not matter. With repeated IDs the second direction is needed: {5, 8} contains all
  // of {5, 5} and the counts agree, but {5, 5} lacks 8.
  return Contains(other) && (distinct || other->Contains(this));
}

bool CEntityIDList::Contains(const CEntityIDList* other) const {
  if (!other) return false;
  // Only the other list has to be limited to the numbered kinds; further kinds in this list cannot
  // affect whether the other's numbers are found.
  if (other->OnlyNumberedKinds()) {
    for (std::size_t k = 0; k < m_Numbers.size(); ++k)
      if (!other->m_Numbers[k].IsSubsetOf(m_Numbers[k])) return false;
    return true;
  }
  // The other's index holds exactly its distinct IDs.
  return other->m_Index.KeysAllIn(m_Index);
}

void CEntityIDList::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  for (const auto& id : m_IDs) id->GetScriptArguments(args);
}

// Stores a clone, so the caller keeps its own object. False means that an equal ID is already
// listed or that no clone could be made.
bool CEntityIDList::AddEntityID(const CEntityID& id) {
  // One probe: the entry goes in first and learns its list position after.
  const Key key = KeyOf(id);
  Entry* entry = nullptr;
  if (!m_Index.Insert(key, Entry{m_IDs.end(), 1}, &entry)) return false;
  // Tells the handler below whether the list already grew when a later step threw.
  bool listed = false;
  try {
    std::unique_ptr<CEntityID> clone = id.CloneEntityID();
    if (!clone) {
      // Without this the index would keep an entry whose position is the end of the list.
      m_Index.Erase(key);
      return false;
    }
    m_IDs.push_back(std::move(clone));
    listed = true;
    if (DenseIntSet* numbers = NumbersOf(key)) numbers->Insert(key.first);
  } catch (...) {
    // Undoes what was done, so that the list and the index agree again before the exception goes
    // on.
    if (listed) m_IDs.pop_back();
    m_Index.Erase(key);
    throw;
  }
  // `entry` is still good because nothing else was inserted into the index since it was obtained.
  entry->first = std::prev(m_IDs.end());
  const int kind = m_IDs.back()->GetType();
  CountKind(kind, +1);
  // Tested after the push, so 1 means this ID is the first. Face, Face stays Face; a following
  // Edge makes the list hybrid.
  if (m_IDs.size() == 1)
    m_Type = kind;
  else if (kind != m_Type)
    m_Type = kHybridEntityID;
  return true;
}

void CEntityIDList::AddEntityIDs(const CEntityIDList& other) {
  if (&other == this) return;  // every ID is already here
  // An upper bound: IDs present in both lists need no second slot.
  m_Index.reserve(m_IDs.size() + other.m_IDs.size());
  for (const auto& id : other) AddEntityID(*id);
}

// Among equal IDs this finds the first in list order; an absent ID gives the end iterator.
CEntityIDList::const_iterator CEntityIDList::FindEntityID(const CEntityID& id) const {
  const Entry* entry = m_Index.Find(KeyOf(id));
  return entry ? const_iterator(entry->first) : m_IDs.end();
}

bool CEntityIDList::RemoveEntityID(const CEntityID& id) {
  const Key key = KeyOf(id);
  Entry* entry = m_Index.Find(key);
  if (!entry) return false;
  // Copied out because erasing the key below also ends the entry.
  const List::iterator it = entry->first;
  if (entry->copies > 1) {
    // A renumbering left equal IDs: the next one in list order becomes the first.
    --entry->copies;
    // More than one copy was counted, so the search finds one. With Face 5 at positions 0 and 4,
    // the entry moves to 4 and its count drops to 1; the number set keeps 5.
    entry->first = std::find_if(std::next(it), m_IDs.end(), [&](const auto& e) { return id.IsEqual(e.get()); });
  } else {
    m_Index.Erase(key);
    if (DenseIntSet* numbers = NumbersOf(key)) numbers->Erase(key.first);
  }
  // Has to read the kind before the erase destroys the ID. The `id` argument may be that same
  // object, so it is not used after the erase either.
  CountKind((*it)->GetType(), -1);
  m_IDs.erase(it);
  // Removal can turn only a hybrid list uniform; a uniform one keeps its type until it is empty.
  if (m_IDs.empty())
    m_Type = kErrorEntityID;
  else if (m_Type == kHybridEntityID)
    RecomputeType();
  return true;
}

void CEntityIDList::RecomputeType() {
  if (m_IDs.empty()) {
    m_Type = kErrorEntityID;
    return;
  }
  const int first = m_IDs.front()->GetType();
  if (first >= 0 && first < static_cast<int>(m_KindCounts.size())) {
    // The list is uniform when the first ID's kind accounts for all of it: after Face, Face, Edge
    // loses its Edge, two faces in a list of two give Face.
    m_Type = m_KindCounts[static_cast<std::size_t>(first)] == m_IDs.size() ? first : kHybridEntityID;
    return;
  }
  m_Type = std::all_of(m_IDs.begin(), m_IDs.end(), [&](const auto& e) { return e->GetType() == first; })
               ? first
               : kHybridEntityID;
}

void CEntityIDList::RemapIDs(const IGeometry3DIDMap* map) {
  if (!map) return;
  for (auto& id : m_IDs) id->RemapIDs(map);
  // Different IDs may now share a number. They all stay in the list, and the index counts them as
  // copies.
  RebuildIndex();
}

void CEntityIDList::RemapIDsAfterGeometryIDChange(const IGeometry3DIDMap* map, bool keepIfInvalid) {
  if (!map) return;
  for (auto& id : m_IDs) id->RemapIDsAfterGeometryIDChange(map, keepIfInvalid);
  RebuildIndex();
  if (!map->HasSplitEntities(IGeometry3DIDMap::kEdgeClass)) return;

  // Collected first and applied after the loop, since removing or adding IDs here would change the
  // list being walked.
  std::vector<std::int32_t> splitEdges, pieces;
  for (const auto& id : m_IDs) {
    if (id->GetType() != kEdgeEntityID) continue;
    std::vector<int> newIDs;
    // The number asked about is the one the edge has after the renumbering pass above.
    if (map->GetNewIDs(newIDs, id->GetID()) && !newIDs.empty()) {
      splitEdges.push_back(id->GetID());
      pieces.insert(pieces.end(), newIDs.begin(), newIDs.end());
    }
  }
  // Removing before adding lets a piece reuse its edge's number: 7 split into 7 and 15 ends as 7
  // and 15, whereas the other order would take 7 out at the end.
  for (std::int32_t e : splitEdges) RemoveEdgeID(e);
  for (std::int32_t e : pieces) AddEdgeID(e);
}

// Adds to the present contents without clearing them. The result is true when some value was
// skipped, not when the read succeeded; a missing item counts as empty, not as skipped.
bool CEntityIDList::ReadFromBlock(const io::CBlock& block, bool byName, const IGeometryManager* manager) {
  LazyPartNames helper(manager);
  bool skipped = false;
  auto readSingles = [&](const wchar_t* item, bool asName, int kind, bool (CEntityIDList::*add)(std::int32_t)) {
    const io::CBlock_func* f = block.FindFunc(item);
    if (!f) return;
    // The values are read in place: a list of them would be one more large
    // allocation per read, whose growth also hands freed heap back to the
    // system just before the IDs need it again.
    m_Index.reserve(m_IDs.size() + f->GetNumArgs());
    const std::vector<io::CBlock_func_arg>& args = f->GetArgs();
    // Numbers are known ahead: their index slots start loading a few values
    // early, so that the misses of a large list overlap.
    constexpr std::size_t k_Ahead = 16;
    for (std::size_t i = 0; i < args.size(); ++i) {
      // The key must be built just as KeyOf builds it, or the wrong slot is loaded. Names are left
      // out because their numbers are not known yet.
      if (!asName && i + k_Ahead < args.size()) {
        int ahead = 0;
        if (!args[i + k_Ahead].IsNamed() && args[i + k_Ahead].GetValue().GetInt(ahead))
          m_Index.Prefetch(Key{kind, static_cast<std::int32_t>(ahead), 0});
      }
      // Named arguments are passed over without counting as skipped.
      if (args[i].IsNamed()) continue;
      const std::int32_t id = StoredValueToID(args[i].GetValue(), asName, helper);
      if (id == id::invalidID)
        skipped = true;
      else
        (this->*add)(id);
    }
  };
  // Items are read in this fixed order, so a mixed list comes back grouped by kind. Only bodies,
  // here and in the pairs below, can be stored by name.
  readSingles(L"Objects", byName, kBodyEntityID, &CEntityIDList::AddBodyID);
  readSingles(L"Faces", false, kFaceEntityID, &CEntityIDList::AddFaceID);
  readSingles(L"Edges", false, kEdgeEntityID, &CEntityIDList::AddEdgeID);
  readSingles(L"Vertices", false, kVertexEntityID, &CEntityIDList::AddVertexID);

  if (const io::CBlock_func* f = block.FindFunc(L"ObjObjInts")) {
    m_Index.reserve(m_IDs.size() + f->GetNumArgs() / 2);
    const io::CBlock_value* first_value = nullptr;  // the pair's first half, once read
    for (const auto& arg : *f) {
      if (arg.IsNamed()) continue;
      if (!first_value) {
        first_value = &arg.GetValue();
        continue;
      }
      const std::int32_t first = StoredValueToID(*first_value, byName, helper);
      const std::int32_t second = StoredValueToID(arg.GetValue(), byName, helper);
      // Reset before the validity test, so that an invalid pair does not shift the pairing of the
      // values after it. The values 3, 7, 4 give the pair (3, 7) and a leftover 4.
      first_value = nullptr;
      if (first == id::invalidID || second == id::invalidID)
        skipped = true;
      else
        AddEntityID(CObjObjEntityID(first, second));
    }
    // A lone trailing value is half a pair: skipped like an invalid one.
    if (first_value) skipped = true;
  }
  return skipped;
}

// Writes an item only for groups that hold something, which matches the reader's treatment of
// missing items. IDs outside the five groups leave no trace in the block or in the result.
bool CEntityIDList::WriteToBlock(io::CBlock& block, bool byName, const IGeometryManager* manager) const {
  const Groups g = SortIntoGroups(*this);
  LazyPartNames helper(manager);
  auto bodyValue = [&](std::int32_t bodyID) -> io::CBlock_value {
    if (byName) return io::CBlock_value(helper.GetBodyName(bodyID));
    return io::CBlock_value(static_cast<int>(bodyID));
  };
  if (!g.bodies.empty()) {
    io::CBlock_func f(L"Objects");
    for (std::int32_t b : g.bodies) f << bodyValue(b);
    block << f;
  }
  auto writeNumbers = [&](const wchar_t* item, const std::vector<std::int32_t>& ids) {
    if (ids.empty()) return;
    io::CBlock_func f(item);
    for (std::int32_t id : ids) f << io::CBlock_value(static_cast<int>(id));
    block << f;
  };
  writeNumbers(L"Faces", g.faces);
  writeNumbers(L"Edges", g.edges);
  writeNumbers(L"Vertices", g.vertices);
  if (!g.pairs.empty()) {
    io::CBlock_func f(L"ObjObjInts");
    // Pairs are written flat: (3, 7) and (4, 9) become 3, 7, 4, 9, which ReadFromBlock joins again
    // two at a time.
    for (const CObjObjEntityID* p : g.pairs) f << bodyValue(p->GetFirstID()) << bodyValue(p->GetSecondID());
    block << f;
  }
  return true;
}

// Stops at the first argument it cannot use and returns false; IDs added from earlier arguments
// stay in the list.
bool CEntityIDList::SetFromScriptArgs(const std::vector<ScriptArgInfo>& args) {
  for (const ScriptArgInfo& arg : args) {
    const AString& name = arg.GetName();
    std::int32_t id = id::invalidID, unused = id::invalidID;
    if (name == L"Face" || name == L"Edge" || name == L"Vertex") {
      // These kinds take two integers. The first must be readable but is not used, and the second
      // is the entity number, so Face with 3 and 12 adds face 12.
      if (!ScriptElementID(arg, 0, unused) || !ScriptElementID(arg, 1, id)) return false;
      if (name == L"Face")
        AddFaceID(id);
      else if (name == L"Edge")
        AddEdgeID(id);
      else
        AddVertexID(id);
    } else if (name == L"Body") {
      if (!ScriptElementID(arg, 0, id)) return false;
      AddBodyID(id);
    } else {
      return false;
    }
  }
  return true;
}

// Replaces the contents of `names`. The order is by group, not by list position, and a body that
// is not found gives an empty name.
void CEntityIDList::GetDisplayNames(std::vector<AString>& names, const IGeometryManager* manager) const {
  names.clear();
  const Groups g = SortIntoGroups(*this);
  LazyPartNames helper(manager);
  for (std::int32_t b : g.bodies) names.push_back(helper.GetBodyName(b));
  for (std::int32_t f : g.faces) names.push_back(AString::Formatted(L"Face%d", f));
  for (std::int32_t e : g.edges) names.push_back(AString::Formatted(L"Edge%d", e));
  for (std::int32_t v : g.vertices) names.push_back(AString::Formatted(L"Vertex%d", v));
  for (const CObjObjEntityID* p : g.pairs) {
    // A pair adds two entries, so the names can outnumber the IDs and an index into one does not
    // fit the other.
    names.push_back(helper.GetBodyName(p->GetFirstID()));
    names.push_back(helper.GetBodyName(p->GetSecondID()));
  }
}
