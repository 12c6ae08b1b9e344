/*
 * Owns the boundaries of a design in one ordered list, with the ports behind all others, and keeps
 * an index beside it for lookups by ID and by name without regard to case. AddBoundary and
 * RemoveBoundary change list and index together and can record the step in a list delta; on undo
 * and redo the delta's hooks bring the index along. The index stores the keys a boundary had when
 * it entered, so a changed ID or name has to be reported through IndexRename. Name checks and
 * unique names read the same index, and FillSolverBoundaryMgr hands the list to the solver in
 * order.
 */
#include "kessel/boundary/BoundaryMgr.h"

#include <algorithm>

#include "host/kernel/GeometryManager.h"
#include "host/plinth/Assert.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/QuorraMessage.h"
#include "host/plinth/Value.h"
#include "host/viewkit/QuorraCommand.h"
#include "kessel/KesselInit.h"
#include "kessel/model/GeomHelper.h"
#include "kessel/solution/SolverBoundaryMgr.h"

// ---- the list delta -------------------------------------------------------

ListDeltaState<CBoundary*>::ListDeltaState(CBoundaryMgr& store, bool isDone, bool ownsItems)
    : QuorraListDeltaState<CBoundary>(store.m_Boundaries, isDone, ownsItems), m_Store(store),
      m_NextIDBefore(store.PeekNextUniqueID()), m_NextIDAfter(m_NextIDBefore) {}

// Takes the ID counter back along with the list. If the counter stood at 7 when the delta was made
// and one added boundary moved it to 8, undo stores 8 for RedoIt and resets to 7, so the next new
// boundary gets the same ID as if the edit had not happened.
bool ListDeltaState<CBoundary*>::UndoIt() {
  // Read before the reset below, which would otherwise overwrite the value RedoIt needs.
  m_NextIDAfter = m_Store.PeekNextUniqueID();
  const bool ok = QuorraListDeltaState<CBoundary>::UndoIt();
  m_Store.ResetNextUniqueID(m_NextIDBefore);
  return ok;
}

bool ListDeltaState<CBoundary*>::RedoIt() {
  const bool ok = QuorraListDeltaState<CBoundary>::RedoIt();
  m_Store.ResetNextUniqueID(m_NextIDAfter);
  return ok;
}

// The base class edits the store's list itself and does not pass through AddBoundary or
// RemoveBoundary, so these two hooks are where the index learns of a replayed edit.
void ListDeltaState<CBoundary*>::OnBeforeInsert(CBoundary* boundary, size_t index) { m_Store.IndexInsert(boundary); }

void ListDeltaState<CBoundary*>::OnBeforeRemove(CBoundary* boundary, size_t index) { m_Store.IndexRemove(boundary); }

// ---- visitors and scope data -----------------------------------------------

void CBoundaryTypeVisitor::RegisterVisitFunction(int type, VisitFunction function) {
  QUO_ASSERT_TEXT(visitMap.find(type) == visitMap.end(), "visitMap.find(bndType) == visitMap.end()");
  visitMap[type] = function;
}

// A boundary without data is skipped silently and a type that was not registered asserts.
// Registering a type with a null function is the way to say it needs no work.
void CBoundaryTypeVisitor::Visit(CBoundary* boundary) {
  if (!boundary || !boundary->GetBoundData()) return;
  auto it = visitMap.find(boundary->GetBoundData()->GetType());
  if (!QUO_ASSERT_TEXT(it != visitMap.end(), "it != visitMap.end()")) return;
  if (it->second) it->second(boundary, this);
}

CBoundaryMgrTmpDataHelper::CBoundaryMgrTmpDataHelper(CBoundaryMgr* store, bool flag, int value, void* context)
    : m_Store(store) {
  // Only arguments that differ from their defaults are written, but the destructor resets all
  // three fields. An inner helper on the same store therefore also ends the values of an outer
  // one.
  if (!m_Store) return;
  if (flag) m_Store->m_TmpFlag = true;
  if (context) m_Store->m_TmpContext = context;
  if (value != 0) m_Store->m_TmpValue = value;
}

CBoundaryMgrTmpDataHelper::~CBoundaryMgrTmpDataHelper() {
  if (!m_Store) return;
  m_Store->m_TmpFlag = false;
  m_Store->m_TmpContext = nullptr;
  m_Store->m_TmpValue = 0;
}

// ---- the store ------------------------------------------------------------

CBoundaryMgr::CBoundaryMgr(IGeometryManager* geometryManager, int productValue)
    : QuorraIDServer(id::initialID, false, nullptr), m_GeometryManager(geometryManager), m_ProductValue(productValue) {
  SetCharsToAllow(false, true, true, true, L"~!@#$%^&*_+-={}[]|\\;<>.?/");
  SetMaxNameLength(60);
  AllowASCIICharsOnly();
  m_TypeNames[kRadiationType] = L"Radiation";
  m_TypeNames[kSymmetryType] = L"Symmetry";
}

CBoundaryMgr::~CBoundaryMgr() {
  for (CBoundary* b : m_Boundaries) {
    // Cleared before the delete, so that a boundary no longer points at a store that is being torn
    // down.
    b->m_IndexedBy = nullptr;
    delete b;
  }
  m_Boundaries.clear();
  m_GlobalData.reset();
  m_TypeNames.clear();
}

void CBoundaryMgr::GetTypeWords(int type, AString& singular, AString& plural) const {
  singular = L"Boundary";
  plural = L"Boundaries";
}

void CBoundaryMgr::GetTypeWordsForName(const AString& name, AString& singular, AString& plural) const {
  singular = L"Boundary";
  plural = L"Boundaries";
}

// Asks the data afresh on each call, whereas the index keeps the answer it got on insertion;
// GetInsertPosition and IndexRename deal with the two differing.
bool CBoundaryMgr::IsPort(const CBoundary* boundary) const {
  return boundary && boundary->GetBoundData() && boundary->GetBoundData()->IsPort();
}

void CBoundaryMgr::GetAssignableKinds(std::vector<int>& kinds) const {
  kinds.push_back(kBodyEntityID);
  kinds.push_back(kFaceEntityID);
}

// Takes over the entity list whatever the result: no boundary is made here to hold it, so it is
// deleted, and the caller must not use it afterwards.
CBoundary* CBoundaryMgr::CreateBoundaryOfType(int type, CEntityIDList* list) {
  QUO_ASSERT_TEXT(type != kNoDefaultType, "0");
  delete list;
  return nullptr;
}

void CBoundaryMgr::GetSolverTypeName(AString& name, const CBoundData* data) const {
  name = data ? GetTypeName(data->GetType()) : AString();
}

AString CBoundaryMgr::GetTypeName(int type) const {
  auto it = m_TypeNames.find(type);
  return it == m_TypeNames.end() ? AString() : it->second;
}

int CBoundaryMgr::GetTypeFromName(const AString& name) const {
  for (const auto& [type, n] : m_TypeNames)
    if (n.CompareNoCase(name) == 0) return type;
  return kUnknownType;
}

void CBoundaryMgr::GetAllTypeNames(std::vector<AString>& names) const {
  for (const auto& entry : m_TypeNames) names.push_back(entry.second);
}

void CBoundaryMgr::GetBoundaryNames(std::list<AString>& names) const {
  for (const CBoundary* b : m_Boundaries) names.push_back(b->GetName());
}

// ---- the index --------------------------------------------------------------

std::wstring CBoundaryMgr::Fold(const AString& name) {
  // The folded name is the key of the name index, so "Feed" and "FEED" count as the same name.
  std::wstring s = name.str();
  for (wchar_t& c : s) c = FoldAsciiCase_G(c);
  return s;
}

// Several boundaries may hold one name, but m_Stems gets it once, with the first holder.
// IndexRemoveName mirrors this and takes it out with the last, so the two must stay a pair.
void CBoundaryMgr::IndexAddName(CBoundary* boundary, const std::wstring& folded) {
  std::vector<CBoundary*>& holders = m_ByName[folded];
  holders.push_back(boundary);
  if (holders.size() > 1) return;  // the name was in use already
  m_Stems.Add(folded);
}

void CBoundaryMgr::IndexRemoveName(CBoundary* boundary, const std::wstring& folded) {
  auto found = m_ByName.find(folded);
  if (found == m_ByName.end()) return;
  std::vector<CBoundary*>& holders = found->second;
  holders.erase(std::remove(holders.begin(), holders.end(), boundary), holders.end());
  if (!holders.empty()) return;  // another boundary still has the name
  m_ByName.erase(found);
  m_Stems.Remove(folded);
}

void CBoundaryMgr::IndexInsert(CBoundary* boundary) {
  // Inserting a boundary twice has no effect; otherwise the port count would rise by two for one
  // boundary.
  if (!boundary || m_Members.count(boundary)) return;
  ++m_Revision;
  // A snapshot of the keys. By the time the boundary is removed it may have another name, ID or
  // port state, and IndexRemove must look under the keys used here.
  Member m{boundary->GetID(), Fold(boundary->GetNameRef()), IsPort(boundary)};
  m_ByID[m.id].push_back(boundary);
  IndexAddName(boundary, m.foldedName);
  if (m.port) ++m_NumPorts;
  // Last use of m, because the move empties its folded name, which IndexAddName needed above.
  m_Members.emplace(boundary, std::move(m));
  boundary->m_IndexedBy = this;
}

void CBoundaryMgr::IndexRemove(CBoundary* boundary) {
  auto it = m_Members.find(boundary);
  if (it == m_Members.end()) return;
  ++m_Revision;
  // Refers into m_Members, so the entry may be erased only after the name and the port flag have
  // been used.
  const Member& m = it->second;
  if (auto ids = m_ByID.find(m.id); ids != m_ByID.end()) {
    std::vector<CBoundary*>& v = ids->second;
    v.erase(std::remove(v.begin(), v.end(), boundary), v.end());
    if (v.empty()) m_ByID.erase(ids);
  }
  IndexRemoveName(boundary, m.foldedName);
  if (m.port) --m_NumPorts;
  m_Members.erase(it);
  boundary->m_IndexedBy = nullptr;
}

// Called when the boundary already carries its new ID or name. The old values passed in are not
// needed, since the member entry still holds the old keys for IndexRemove.
void CBoundaryMgr::IndexRename(CBoundary* boundary, std::int32_t oldID, const AString& oldName) {
  // Simplest exact form: out of the index under the old identity, back in under the new.
  auto it = m_Members.find(boundary);
  if (it == m_Members.end()) return;
  bool port = it->second.port;
  IndexRemove(boundary);
  IndexInsert(boundary);
  // The port count follows the list, not a later change of the data.
  if (auto m = m_Members.find(boundary); m != m_Members.end() && m->second.port != port) {
    // Example: the entry said port, the data now says otherwise, and the count is 3. Removing
    // gives 2, inserting adds nothing, and this line restores 3 and the old flag.
    if (port) ++m_NumPorts; else --m_NumPorts;
    m->second.port = port;
  }
}

// Settles a shared ID or name in favour of the boundary that stands first in the list. The list is
// walked only when there are several candidates, so the usual lookup stays quick.
CBoundary* CBoundaryMgr::FirstInListOrder(const std::vector<CBoundary*>& candidates) const {
  if (candidates.empty()) return nullptr;
  if (candidates.size() == 1) return candidates.front();
  for (CBoundary* b : m_Boundaries)
    if (std::find(candidates.begin(), candidates.end(), b) != candidates.end()) return b;
  return nullptr;
}

CBoundary* CBoundaryMgr::FindBoundary(std::int32_t id) const {
  auto it = m_ByID.find(id);
  return it == m_ByID.end() ? nullptr : FirstInListOrder(it->second);
}

CBoundary* CBoundaryMgr::FindBoundaryByName(const AString& name) const {
  auto it = m_ByName.find(Fold(name));
  return it == m_ByName.end() ? nullptr : FirstInListOrder(it->second);
}

long CBoundaryMgr::GetBoundaryIndex(const CBoundary* boundary) const {
  // The index rules out strangers before the linear search. It also means that a boundary already
  // taken out of the index has no position.
  if (!boundary || !m_Members.count(boundary)) return -1;
  auto it = std::find(m_Boundaries.begin(), m_Boundaries.end(), boundary);
  return it == m_Boundaries.end() ? -1 : static_cast<long>(it - m_Boundaries.begin());
}

bool CBoundaryMgr::LookUpName(const AString& name, bool& used) const {
  // The finding is in used; the return value is true either way.
  used = m_ByName.count(Fold(name)) != 0;
  return true;
}

long long CBoundaryMgr::GetFirstIndexToTry(const AString& stem) const {
  std::wstring folded = Fold(stem);
  return m_Stems.FirstIndexToTry(folded);
}

// ---- list edits --------------------------------------------------------------

void CBoundaryMgr::GetInsertPosition(size_t& position, const CBoundary* boundary, size_t& index) const {
  // A port goes to the very end, any other boundary just before the first port. With five
  // boundaries of which two are ports, a new port gets position 5 and a new non-port 5 - 2 = 3.
  size_t n = m_Boundaries.size();
  if (IsPort(boundary)) {
    position = index = n;
    return;
  }
  // The ports stand together at the end; the count finds the first in O(1).
  size_t firstPort = n - std::min(m_NumPorts, n);
  // Checks the counted position against the data: the boundary there must be a port and the one
  // before it must not be. In the example, 3 holds if entry 3 is a port and entry 2 is not.
  bool exact = (firstPort == n || IsPort(m_Boundaries[firstPort])) && (firstPort == 0 || !IsPort(m_Boundaries[firstPort - 1]));
  if (!exact) {
    // A data object changed its mind about being a port: walk as the rule says.
    firstPort = 0;
    while (firstPort < n && !IsPort(m_Boundaries[firstPort])) ++firstPort;
  }
  position = index = firstPort;
}

void CBoundaryMgr::AddBoundary(CBoundary* boundary, CBoundaryListDelta* delta) {
  if (!QUO_ASSERT_TEXT(boundary != nullptr, "theBoundary")) return;
  // Twice in the list would mean two owners.
  if (!QUO_ASSERT_TEXT(!m_Members.count(boundary), "theBoundary is not in the list")) return;
  // A boundary that comes back, as in ReprioritizeBoundaries, keeps its ID. A new one needs its ID
  // before IndexInsert, which files it under that number.
  if (boundary->GetID() == id::invalidID) boundary->SetID(FetchNextUniqueID());
  if (CBoundData* data = boundary->GetBoundDataForEdit()) data->SetBoundaryMgr(this);
  size_t position = 0, index = 0;
  GetInsertPosition(position, boundary, index);
  position = std::min(position, m_Boundaries.size());
  IndexInsert(boundary);
  m_Boundaries.insert(m_Boundaries.begin() + static_cast<std::ptrdiff_t>(position), boundary);
  if (delta) delta->RecordInsert(boundary, position);
}

// Takes the boundary out without deleting it. The store's destructor no longer reaches it, so the
// caller or the delta has to look after it.
void CBoundaryMgr::RemoveBoundary(CBoundary* boundary, CBoundaryListDelta* delta) {
  if (!QUO_ASSERT_TEXT(boundary != nullptr, "theBoundary")) return;
  // Must precede IndexRemove, after which GetBoundaryIndex would answer -1.
  long index = GetBoundaryIndex(boundary);
  if (index < 0) return;
  IndexRemove(boundary);
  m_Boundaries.erase(m_Boundaries.begin() + index);
  if (delta) delta->RecordRemove(boundary, static_cast<size_t>(index));
}

void CBoundaryMgr::ReprioritizeBoundaries(const std::vector<CBoundary*>& newOrder, CBoundaryListDelta* delta) {
  for (CBoundary* b : newOrder) RemoveBoundary(b, delta);
  // AddBoundary puts each non-port behind those already there, so walking from the back leaves
  // non-ports A, B, C in the list as C, B, A, behind any that were not named.
  for (auto it = newOrder.rbegin(); it != newOrder.rend(); ++it) {
    // A boundary named twice, or one the store never held, is not added twice.
    if (*it && !m_Members.count(*it)) AddBoundary(*it, delta);
  }
}

// Create the delta before the edits it is to record: it reads the ID counter on construction, and
// undo returns to that value.
std::unique_ptr<CBoundaryListDelta> CBoundaryMgr::CreateListDelta(bool isDone, bool ownsItems) {
  return std::make_unique<CBoundaryListDelta>(*this, isDone, ownsItems);
}

// Builds and names a boundary but does not add it; that takes a separate AddBoundary. The data
// learns its manager and owner before it sets its defaults.
CBoundary* CBoundaryMgr::CreateBoundary(int type, CEntityIDList* list, const AString& baseName, bool flag) {
  CBoundary* boundary = CreateBoundaryOfType(type, list);
  if (boundary) {
    if (CBoundData* data = boundary->GetBoundDataForEdit()) {
      data->SetBoundaryMgr(this);
      data->SetOwner(boundary);
    }
    if (!baseName.empty()) AssignUniqueName(boundary, baseName);
    if (CBoundData* data = boundary->GetBoundDataForEdit()) data->SetStandardDefaults();
  }
  std::vector<std::int32_t> ids;
  GetBoundaryIDsOfType(ids, type);
  // The new boundary is not in the list yet, so the first ID found belongs to an older one of the
  // same type, whose data is then handed the new boundary.
  if (!ids.empty() && boundary)
    if (CBoundary* first = FindBoundary(ids.front()); first && first->GetBoundDataForEdit())
      first->GetBoundDataForEdit()->UpdateSameTypeBoundary(boundary, nullptr);
  return boundary;
}

void CBoundaryMgr::AssignUniqueName(CBoundary* boundary, const AString& baseName) {
  if (!boundary) return;
  boundary->SetName(GetUniqueName(baseName, kUniqueIndexWhenTaken));
}

// ---- names ------------------------------------------------------------------

bool CBoundaryMgr::IsNameValid(const AString& name, bool report) const {
  AString reason;
  bool valid = QuorraNameServer::IsNameValid(name, reason);
  if (!valid && report) {
    AString singular, plural;
    GetTypeWordsForName(name, singular, plural);
    QuorraMessage msg(QuorraMessage::k_Error, 5, 10019, 5026, 6, L"", L"", false);
    msg.AddArg(singular.Lower(), 0);
    msg.AddArg(reason, 1);
    // Without a message manager the text is dropped, but the verdict is still returned.
    if (QuorraMessageManager* mm = GetAppMessageManager()) mm->PostQuorraMessage(msg);
  }
  return valid;
}

// The boundary with the given ID does not count, so it may keep its name or change only its case,
// as from "Feed" to "FEED".
bool CBoundaryMgr::IsNameUsedByOther(const AString& name, std::int32_t id, bool report) const {
  auto it = m_ByName.find(Fold(name));
  if (it == m_ByName.end()) return false;
  std::vector<CBoundary*> others;
  for (CBoundary* b : it->second)
    if (b->GetID() != id) others.push_back(b);
  CBoundary* other = FirstInListOrder(others);
  if (!other) return false;
  if (report) other->PostBoundaryMessage(QuorraMessage::k_Error, 5, 10001, 5001, false);
  return true;
}

bool CBoundaryMgr::IsNameAvailable(const AString& name, std::int32_t id, bool report) const {
  // Both checks run before they are combined, so a name that is invalid and also taken gets both
  // messages; joining the calls with && would stop after the first.
  bool valid = IsNameValid(name, report);
  bool used = IsNameUsedByOther(name, id, report);
  return valid && !used;
}

// Finds the command's boundary info or installs a new one. The command owns it, so the returned
// pointer is only borrowed.
CBoundaryCmdInfo* CBoundaryMgr::GetBoundaryCmdInfo(QuorraCommand* cmd) {
  if (!cmd) return nullptr;
  if (auto info = dynamic_cast<CBoundaryCmdInfo*>(cmd->GetInfo(kBoundaryInfoNumber))) return info;
  return static_cast<CBoundaryCmdInfo*>(cmd->ReplaceInfo(kBoundaryInfoNumber, std::make_unique<CBoundaryCmdInfo>()));
}

// ---- queries ------------------------------------------------------------------

void CBoundaryMgr::GetBoundaryIDsOfType(std::vector<std::int32_t>& ids, int type) const {
  ids.clear();
  for (const CBoundary* b : m_Boundaries)
    if (b->GetBoundData() && b->GetBoundData()->GetType() == type) ids.push_back(b->GetID());
}

void CBoundaryMgr::GetBoundaryIDsOfTypeAssignedTo(std::vector<std::int32_t>& ids, int type,
                                                  const CEntityID& entity) const {
  ids.clear();
  for (const CBoundary* b : m_Boundaries) {
    if (!b->GetBoundData() || b->GetBoundData()->GetType() != type) continue;
    for (const auto& e : b->GetEntityIDList())
      if (e->IsEqual(&entity)) {
        ids.push_back(b->GetID());
        // One match is enough; going on could list the same ID twice.
        break;
      }
  }
}

void CBoundaryMgr::GetBoundaryIDsOnFace(std::vector<std::int32_t>& ids, std::int32_t faceID, bool append) const {
  if (!append) ids.clear();
  CGeomHelper helper(m_GeometryManager, nullptr);
  std::vector<std::int32_t> faces;
  for (const CBoundary* b : m_Boundaries) {
    helper.GetFaceIDsOfEntityList(faces, b->GetEntityIDList());
    if (std::find(faces.begin(), faces.end(), faceID) != faces.end()) ids.push_back(b->GetID());
  }
}

void CBoundaryMgr::GetBoundaryIDsOnBody(std::vector<std::int32_t>& ids, std::int32_t bodyID, bool throughEntities,
                                        bool append) const {
  if (!append) ids.clear();
  CGeomHelper helper(m_GeometryManager, nullptr);
  std::vector<std::int32_t> bodies;
  for (const CBoundary* b : m_Boundaries) {
    bool on = false;
    // Either the geometry helper resolves the entities to their bodies, or the entity list is
    // asked directly for the body's ID.
    if (throughEntities) {
      helper.GetBodyIDsOfEntityList(bodies, b->GetEntityIDList());
      on = std::find(bodies.begin(), bodies.end(), bodyID) != bodies.end();
    } else {
      on = b->GetEntityIDList().ContainsBodyID(bodyID);
    }
    if (on) ids.push_back(b->GetID());
  }
}

// Stops at the first visitor that answers false. A visitor must not add or remove boundaries,
// since that would invalidate the running iteration.
bool CBoundaryMgr::ForEachBoundary(CBoundaryVisitor& visitor) {
  for (CBoundary* b : m_Boundaries)
    if (!visitor.Visit(b)) return false;
  return true;
}

void CBoundaryMgr::GetReferencedVariableNames(std::vector<AString>& names) const {
  for (CBoundary* b : m_Boundaries) {
    std::vector<AString> own;
    if (CBoundData* d = b->GetBoundDataForEdit()) d->GetReferencedVariableNames(own);
    // Names already in the caller's vector count as seen, so each new one is added once, in order
    // of first appearance.
    for (const AString& n : own)
      if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  }
}

void CBoundaryMgr::CollectDependentMaterials(MaterialNameSet& names) const {
  for (const CBoundary* b : m_Boundaries)
    if (b->GetBoundData()) b->GetBoundData()->GetDependentMaterials(names);
}

bool CBoundaryMgr::IsVariableUsed(const AString& name) const {
  for (CBoundary* b : m_Boundaries)
    if (b->GetBoundDataForEdit() && b->GetBoundDataForEdit()->IsVariableUsed(name)) return true;
  return false;
}

bool CBoundaryMgr::IsMaterialUsed(const AString& name) const {
  for (const CBoundary* b : m_Boundaries)
    if (b->GetBoundData() && b->GetBoundData()->IsMaterialUsed(name)) return true;
  return false;
}

void CBoundaryMgr::GetValues(std::vector<Value*>& values) {
  if (m_GlobalData) m_GlobalData->GetValues(values);
  for (CBoundary* b : m_Boundaries) b->GetValues(values);
}

// ---- hand-off to the solver ------------------------------------------------------

void CBoundaryMgr::FillSolverBoundaryMgr(CSolverBoundaryMgr* solverMgr) {
  // Reset ahead of the null check, so the flag is cleared even when nothing can be handed over.
  m_HandOffFlag = false;
  if (!QUO_ASSERT(solverMgr != nullptr)) return;
  for (CBoundary* b : m_Boundaries) {
    AString typeName;
    GetSolverTypeName(typeName, b->GetBoundData());
    CSolverAssignable* target = solverMgr->CreateBoundary(typeName, b->GetName());
    if (!target) continue;  // a type the solver does not know
    b->ExportToSolver(target);
    solverMgr->AddBoundary(target);
  }
  // The ID counter travels as a written block that the solver's manager reads back, so it
  // continues from this store's next ID.
  io::CBlock next(L"NextUniqueID");
  WriteNextUniqueID(next);
  solverMgr->ResetNextUniqueID(next);
}
