/*
 * Keeps the boundaries handed to a solver in one list, those placed last together at its end, and
 * reads, writes and copies them. CreateBoundary makes a boundary, the caller fills it while it is
 * unlisted, and AddBoundary hands it to the manager. Listing sets a link back to the manager,
 * through which a rename or a deletion keeps the list and the name index in step. The index counts
 * names without regard to case, so a name can be looked up without walking the list.
 */
#include "kessel/solution/SolverBoundaryMgr.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <span>

#include "host/plinth/Assert.h"
#include "host/plinth/BlockText.h"

CSolverAssignable::~CSolverAssignable() {
  // Deleted while still listed: the list must not keep it.
  if (m_ListedIn) m_ListedIn->RemoveBoundary(this);
}

// A listed boundary leaves the index under its old name before the name changes; otherwise the old
// entry would stay and that name would go on counting as used. An unlisted one is not indexed yet.
void CSolverAssignable::SetName(const AString& name) {
  if (!m_ListedIn) {
    m_Name = name;
    return;
  }
  m_ListedIn->IndexRemoveName(m_Name);
  m_Name = name;
  m_ListedIn->IndexAddName(m_Name);
}

void CSolverAssignable::Assign(const CSolverAssignable& other) {
  if (&other == this) return;
  m_ID = other.m_ID;
  SetName(other.m_Name);
  m_Edges = other.m_Edges;
  m_Faces = other.m_Faces;
  m_Bodies = other.m_Bodies;
}

namespace {

// Takes the list as a function or as a vector and appends to `out` once the whole list has passed:
// with 7, 'x', 9 nothing is added and `bad` is set. An absent key also answers false but leaves
// `bad` alone, so the caller has to look at `bad`.
bool ReadIDList(const io::CBlock& block, const wchar_t* key, std::vector<std::int32_t>& out, bool& bad) {
  const io::CBlock_item* item = block.FindItem(key);
  if (!item) return false;
  std::vector<long long> values;
  bool ok = false;
  if (const io::CBlock_func* f = item->AsFunc()) {
    ok = true;
    for (const auto& a : *f) {
      long long v = 0;
      if (a.IsNamed() || !a.GetValue().GetInt(v)) ok = false;
      values.push_back(v);
    }
  } else if (const io::CBlock_vec* v = item->AsVec()) {
    ok = v->QueryValues(values);
  }
  for (long long v : values)
    if (v < INT32_MIN || v > INT32_MAX) ok = false;
  if (!ok) {
    bad = true;
    return false;
  }
  for (long long v : values) out.push_back(static_cast<std::int32_t>(v));
  return true;
}

void WriteIDList(io::CBlock& block, const wchar_t* key, const std::vector<std::int32_t>& ids) {
  if (ids.empty()) return;
  io::CBlock_func f(key);
  for (std::int32_t id : ids) f << io::CBlock_value(static_cast<long long>(id));
  block << f;
}

}  // namespace

// Parses into local copies and stores them after the last check, which is how a bad key leaves the
// boundary unchanged. The copies start from the present lists: a boundary with edge 4 that reads
// edges 7 and 9 ends up with 4, 7, 9.
io::ReadError CSolverAssignable::Read(const io::CBlock& block) {
  AString name = m_Name;
  long long id = m_ID;
  if (const io::CBlock_named_value* n = block.FindNamedValue(L"Name"))
    if (!n->GetValue().GetString(name)) return io::k_BadValue;
  if (const io::CBlock_named_value* i = block.FindNamedValue(L"ID"))
    if (!i->GetValue().GetInt(id) || id < INT32_MIN || id > INT32_MAX) return io::k_BadValue;
  std::vector<std::int32_t> edges = m_Edges, faces = m_Faces, bodies = m_Bodies;
  bool bad = false;
  ReadIDList(block, L"Edges", edges, bad);
  ReadIDList(block, L"Faces", faces, bad);
  ReadIDList(block, L"Bodies", bodies, bad);
  if (bad) return io::k_BadValue;
  SetName(name);
  m_ID = static_cast<std::int32_t>(id);
  m_Edges = std::move(edges);
  m_Faces = std::move(faces);
  m_Bodies = std::move(bodies);
  return io::k_Read;
}

bool CSolverAssignable::Write(io::CBlock& block) const {
  block << io::CBlock_named_value(L"ID", io::CBlock_value(static_cast<long long>(m_ID)));
  block << io::CBlock_named_value(L"Name", io::CBlock_value(m_Name));
  WriteIDList(block, L"Edges", m_Edges);
  WriteIDList(block, L"Faces", m_Faces);
  WriteIDList(block, L"Bodies", m_Bodies);
  return true;
}

// Has to give the same keys in the same order as Write, or the two written forms would differ. A
// further key also needs a larger k_MaxBaseKeyLines, by which the caller sizes its array.
size_t CSolverAssignable::GetBaseKeyLines(io::CBlockTextLine* lines) const {
  using io::CBlockTextLine;
  static const struct {
    io::CBlockTextKey id{L"ID"}, name{L"Name"}, edges{L"Edges"}, faces{L"Faces"}, bodies{L"Bodies"};
  } keys;
  size_t n = 0;
  lines[n++] = CBlockTextLine::Int(keys.id, m_ID);
  lines[n++] = CBlockTextLine::Text(keys.name, m_Name);
  if (!m_Edges.empty()) lines[n++] = CBlockTextLine::IntFunc(keys.edges, m_Edges.data(), m_Edges.size());
  if (!m_Faces.empty()) lines[n++] = CBlockTextLine::IntFunc(keys.faces, m_Faces.data(), m_Faces.size());
  if (!m_Bodies.empty()) lines[n++] = CBlockTextLine::IntFunc(keys.bodies, m_Bodies.data(), m_Bodies.size());
  return n;
}

void CSolverAssignable::Prefetch() const {
  // The base's members span two or three cache lines, wherever it starts.
  const char* at = reinterpret_cast<const char*>(this);
  __builtin_prefetch(at);
  __builtin_prefetch(at + 64);
  __builtin_prefetch(at + sizeof(CSolverAssignable) - 1);
}

void CSolverAssignable::PrefetchKeys() const {
  __builtin_prefetch(m_Name.c_str());
  if (!m_Edges.empty()) __builtin_prefetch(m_Edges.data());
  if (!m_Faces.empty()) __builtin_prefetch(m_Faces.data());
  if (!m_Bodies.empty()) __builtin_prefetch(m_Bodies.data());
}

void CSolverAssignable::SetEntityIDs(const std::vector<std::int32_t>& edges, const std::vector<std::int32_t>& faces,
                                     const std::vector<std::int32_t>& bodies) {
  m_Edges = edges;
  m_Faces = faces;
  m_Bodies = bodies;
}

// m_FirstPlacedLast can be set from m_Boundaries because the list is declared, and so constructed,
// before it. It stays at end() while no boundary is placed last; inserting into a std::list keeps
// it valid.
CSolverBoundaryMgr::CSolverBoundaryMgr(int ownerValue)
    : QuorraIDServer(id::initialID, false, nullptr), m_OwnerValue(ownerValue), m_FirstPlacedLast(m_Boundaries.end()) {
  m_TypeNames[-1] = L"Radiation";
  SetCharsToAllow(false, true, true, true, L"~!@#$%^&*_+-={}[]|\\;<>.?/");
  SetMaxNameLength(60);
  AllowASCIICharsOnly();
}

CSolverBoundaryMgr::~CSolverBoundaryMgr() {
  // The links are cut before the deletions: with m_ListedIn still set, each destructor would call
  // RemoveBoundary and erase from the list that the next loop is walking.
  for (CSolverAssignable* b : m_Boundaries) b->m_ListedIn = nullptr;
  for (CSolverAssignable* b : m_Boundaries) delete b;
  m_Boundaries.clear();
  m_TypeNames.clear();
}

void CSolverBoundaryMgr::GetBoundaryNames(std::list<AString>& names) const {
  for (const CSolverAssignable* b : m_Boundaries) names.push_back(b->GetName());
}

CSolverAssignable* CSolverBoundaryMgr::CreateSolverBoundary(long typeID) {
  QUO_ASSERT_TEXT(typeID != -2, "0");
  return nullptr;
}

// The boundary is named while unlisted, so its name enters the index at AddBoundary and not here.
// Add one before making the next from the same base name, or the second is named without regard to
// the first.
CSolverAssignable* CSolverBoundaryMgr::CreateBoundary(long typeID, const AString& name) {
  CSolverAssignable* b = CreateSolverBoundary(typeID);
  if (!b) return nullptr;
  b->SetManager(this);
  if (!name.empty()) SetUniqueName(b, name);
  return b;
}

CSolverAssignable* CSolverBoundaryMgr::CreateBoundary(const AString& typeName, const AString& name) {
  return CreateBoundary(GetTypeID(typeName), name);
}

void CSolverBoundaryMgr::SetUniqueName(CSolverAssignable* boundary, const AString& baseName) {
  if (!boundary) return;
  boundary->SetName(GetUniqueName(baseName, kUniqueIndexWhenTaken));
}

// With the list A, B, where B is placed last, adding C gives A, C, B; adding D, also placed last,
// gives A, C, B, D with m_FirstPlacedLast still at B. The name is indexed here because SetName
// leaves the index alone for an unlisted boundary.
CSolverAssignable* CSolverBoundaryMgr::AddBoundary(CSolverAssignable* boundary) {
  if (!QUO_ASSERT_TEXT(boundary != nullptr, "theBoundary != 0")) return nullptr;
  if (boundary->GetID() == id::invalidID) boundary->SetID(FetchNextUniqueID());
  boundary->SetManager(this);
  int index = 0;
  List::iterator at = FindInsertPosition(boundary, index);
  List::iterator placed = m_Boundaries.insert(at, boundary);
  boundary->m_ListedLast = boundary->IsPlacedLast();
  if (boundary->m_ListedLast && m_NumPlacedLast++ == 0) m_FirstPlacedLast = placed;
  boundary->m_ListedIn = this;
  IndexAddName(boundary->GetName());
  return boundary;
}

// A null boundary counts as not placed last. With five boundaries, two of them placed last, the
// position is the fourth entry and `index` is 3. An override has to keep those placed last in one
// unbroken run at the end.
CSolverBoundaryMgr::List::iterator CSolverBoundaryMgr::FindInsertPosition(const CSolverAssignable* boundary,
                                                                        int& index) {
  if (boundary && boundary->IsPlacedLast()) {
    index = static_cast<int>(m_Boundaries.size());
    return m_Boundaries.end();
  }
  // The boundaries placed last stand together at the end, from the first one.
  index = static_cast<int>(m_Boundaries.size() - m_NumPlacedLast);
  return m_NumPlacedLast > 0 ? m_FirstPlacedLast : m_Boundaries.end();
}

void CSolverBoundaryMgr::RemoveBoundary(CSolverAssignable* boundary) {
  if (!QUO_ASSERT_TEXT(boundary != nullptr, "bnd")) return;
  for (auto it = m_Boundaries.begin(); it != m_Boundaries.end();) {
    if (*it == boundary) {
      // The recorded answer is needed when the destructor of the boundary calls: its derived part
      // is gone by then, and IsPlacedLast would answer false from the base.
      const bool last = boundary->m_ListedIn == this ? boundary->m_ListedLast : boundary->IsPlacedLast();
      if (last && m_NumPlacedLast > 0) --m_NumPlacedLast;
      // Moved on before the erase, which would leave it dangling. Past the only boundary placed
      // last it becomes end(), matching a count of 0.
      if (it == m_FirstPlacedLast) ++m_FirstPlacedLast;
      it = m_Boundaries.erase(it);
      if (boundary->m_ListedIn == this) IndexRemoveName(boundary->GetName());
    } else {
      ++it;
    }
  }
  if (boundary->m_ListedIn == this) boundary->m_ListedIn = nullptr;
}

bool CSolverBoundaryMgr::Write(io::CBlock& block) const {
  WriteNextUniqueID(block);
  bool all = true;
  for (const CSolverAssignable* b : m_Boundaries) {
    io::CBlock sub(b->GetName());
    if (!b->Write(sub)) {
      // A boundary the solver would miss: the caller must know.
      all = false;
      continue;
    }
    sub << io::CBlock_named_value(L"BoundType", io::CBlock_value(GetTypeName(b->GetTypeID())));
    block << std::move(sub);
  }
  return all;
}

bool CSolverBoundaryMgr::WriteText(io::CBlockTextWriter& out) const {
  io::CBlock next;
  WriteNextUniqueID(next);
  for (const auto& item : next) out.Item(*item);
  bool all = true;
  static const AString noType;
  static const io::CBlockTextKey boundType(L"BoundType");
  // The type's name, also quoted once for the boundaries of a type in a row.
  long lastType = 0;
  // Null until the first boundary, which forces a lookup even if its type number equals the 0 that
  // lastType starts with. Later it points into m_TypeNames, unchanged here.
  const AString* typeName = nullptr;
  std::optional<io::CBlockTextQuoted> quotedTypeName;
  // The boundaries lie apart on the heap (list node, object, name, ID lists,
  // each a separate block): written one by one, each would wait for memory
  // in turn. The walk asks for the objects and then for their keys some
  // boundaries ahead, so that they arrive while earlier ones are written.
  constexpr int k_ObjectsAhead = 32, k_KeysAhead = 16;
  const List::const_iterator end = m_Boundaries.end();
  // Both cursors move one step per boundary written: while boundary 0 is written, the object of
  // boundary 32 and the keys of boundary 16 are asked for. That gap of 16 gives an object time to
  // arrive before PrefetchKeys has to read it.
  List::const_iterator objectAhead = m_Boundaries.begin(), keysAhead = m_Boundaries.begin();
  for (int i = 0; i < k_ObjectsAhead && objectAhead != end; ++i, ++objectAhead) (*objectAhead)->Prefetch();
  for (int i = 0; i < k_KeysAhead && keysAhead != end; ++i, ++keysAhead) (*keysAhead)->PrefetchKeys();
  for (const CSolverAssignable* b : m_Boundaries) {
    if (objectAhead != end) (*objectAhead++)->Prefetch();
    if (keysAhead != end) (*keysAhead++)->PrefetchKeys();
    const long type = b->GetTypeID();
    if (!typeName || type != lastType) {
      auto it = m_TypeNames.find(type);
      typeName = it == m_TypeNames.end() ? &noType : &it->second;
      quotedTypeName.emplace(*typeName);
      lastType = type;
    }
    if (b->WritesBaseKeysOnly()) {
      // The whole block in one piece, straight from the members.
      io::CBlockTextLine lines[CSolverAssignable::k_MaxBaseKeyLines + 1];
      size_t n = b->GetBaseKeyLines(lines);
      lines[n++] = io::CBlockTextLine::Text(boundType, *quotedTypeName);
      out.Block(b->GetName(), std::span(lines, n));
      continue;
    }
    // A product's own keys: through its block, as Write writes them.
    io::CBlock block(b->GetName());
    // Asked before BeginBlock, so that a boundary that fails leaves no opened block in the text.
    if (!b->Write(block)) {
      all = false;
      continue;
    }
    out.BeginBlock(b->GetName());
    for (const auto& item : block) out.Item(*item);
    out.Text(boundType, *typeName);
    out.EndBlock();
  }
  return all;
}

// Resets the ID counter first and adds nothing if that fails. An unknown type gives 1 and the
// reading goes on; later good boundaries do not clear that answer, while a negative result ends it
// at once.
io::ReadError CSolverBoundaryMgr::Read(const io::CBlock& block) {
  io::ReadError next = ResetNextUniqueID(block);
  if (next < 0) return next;
  io::ReadError overall = io::k_Read;
  for (const auto& item : block) {
    const io::CBlock* sub = item->AsBlock();
    if (!sub) continue;
    AString typeName;
    io::DoDataExchange(const_cast<io::CBlock&>(*sub), true, L"BoundType", typeName);
    CSolverAssignable* b = CreateBoundary(GetTypeID(typeName), AString());
    if (!b) {
      overall = 1;
      continue;
    }
    // The block's name is the fallback that a "Name" key replaces in Read. No unique name is made,
    // so names come back as written.
    b->SetName(sub->GetName());
    io::ReadError r = b->Read(*sub);
    if (r < 0) {
      delete b;
      return r;
    }
    if (r > 0) overall = r;
    AddBoundary(b);
  }
  return overall;
}

void CSolverBoundaryMgr::Assign(const CSolverBoundaryMgr& other) {
  if (&other == this) return;
  m_OwnerValue = other.m_OwnerValue;
  m_TypeNames = other.m_TypeNames;
  for (const CSolverAssignable* src : other.m_Boundaries) {
    CSolverAssignable* b = CreateBoundary(src->GetTypeID(), AString());
    if (!b) continue;
    // Copied before it is added, so that AddBoundary finds the source's ID and keeps it, and the
    // final name is indexed once.
    b->Assign(*src);
    AddBoundary(b);
  }
  // The counter is raised but not lowered: 5 here against 12 there gives 12, while 20 against 12
  // stays 20. Lowering it could give out an ID already held here.
  if (PeekNextUniqueID() < other.PeekNextUniqueID()) {
    io::CBlock next(L"NextUniqueID");
    other.WriteNextUniqueID(next);
    ResetNextUniqueID(next);
  }
}

void CSolverBoundaryMgr::GetBoundaryIDsOfType(std::vector<std::int32_t>& ids, long typeID, bool append) const {
  if (!append) ids.clear();
  for (const CSolverAssignable* b : m_Boundaries)
    if (b->GetTypeID() == typeID) ids.push_back(b->GetID());
}

void CSolverBoundaryMgr::GetBoundaryIDsOnFace(std::vector<std::int32_t>& ids, std::int32_t faceID) const {
  std::vector<std::int32_t> faces;
  // GetFaceIDs replaces the contents of `faces`, so one buffer serves the whole walk, and a count
  // of 0 skips the search.
  for (const CSolverAssignable* b : m_Boundaries)
    if (b->GetFaceIDs(faces) && std::find(faces.begin(), faces.end(), faceID) != faces.end()) ids.push_back(b->GetID());
}

void CSolverBoundaryMgr::GetBoundaryIDsOnBody(std::vector<std::int32_t>& ids, std::int32_t bodyID) const {
  std::vector<std::int32_t> bodies;
  for (const CSolverAssignable* b : m_Boundaries)
    if (b->GetBodyIDs(bodies) && std::find(bodies.begin(), bodies.end(), bodyID) != bodies.end())
      ids.push_back(b->GetID());
}

// Case does not matter here. If two types share a name, the smaller number wins, because the map
// is walked in key order.
long CSolverBoundaryMgr::GetTypeID(const AString& typeName) const {
  for (const auto& [id, name] : m_TypeNames)
    if (name.CompareNoCase(typeName) == 0) return id;
  return -3;
}

AString CSolverBoundaryMgr::GetTypeName(long typeID) const {
  auto it = m_TypeNames.find(typeID);
  return it == m_TypeNames.end() ? AString() : it->second;
}

CSolverAssignable* CSolverBoundaryMgr::FindBoundaryByName(const AString& name) const {
  for (CSolverAssignable* b : m_Boundaries)
    if (b->GetName() == name) return b;
  return nullptr;
}

CSolverAssignable* CSolverBoundaryMgr::FindBoundaryByID(std::int32_t id) const {
  for (CSolverAssignable* b : m_Boundaries)
    if (b->GetID() == id) return b;
  return nullptr;
}

// ---- name index ------------------------------------------------------------

namespace {

std::wstring Fold(const AString& name) {
  std::wstring s = name.str();
  for (wchar_t& c : s) c = FoldAsciiCase_G(c);
  return s;
}

}  // namespace

// The stems learn of a name when its count goes from 0 to 1. A second PerfE1 makes the count 2,
// and the name stays used until both have been removed.
void CSolverBoundaryMgr::IndexAddName(const AString& name) {
  const std::wstring folded = Fold(name);
  if (++m_NameCount[folded] > 1) return;  // the name was in use already
  m_Stems.Add(folded);
}

void CSolverBoundaryMgr::IndexRemoveName(const AString& name) {
  const std::wstring folded = Fold(name);
  auto found = m_NameCount.find(folded);
  if (found == m_NameCount.end()) return;
  if (--found->second > 0) return;  // another boundary still has the name
  m_NameCount.erase(found);
  m_Stems.Remove(folded);
}

bool CSolverBoundaryMgr::LookUpName(const AString& name, bool& used) const {
  used = m_NameCount.count(Fold(name)) != 0;
  return true;
}

// The stem is folded because m_Stems was given folded names; PerfE as it stands would miss what is
// kept under perfe.
long long CSolverBoundaryMgr::GetFirstIndexToTry(const AString& stem) const {
  const std::wstring folded = Fold(stem);
  return m_Stems.FirstIndexToTry(folded);
}
