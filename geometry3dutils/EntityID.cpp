/*
 * Gives typed references to model entities their names, copies, comparison, script form, storage
 * and renumbering. Storage runs through CEntityID::DoDataExchange, which handles the kind name and
 * then calls the virtual ExchangeIDs, so a class with numbers supplies only its keys. Kinds with
 * one number share a template that takes its script name and key from two switch tables; the pair,
 * the body surface and the outer selection have their own versions. Renumbering asks the map for a
 * new part, face, edge or vertex number, and KeepOrTake decides whether an old number survives an
 * invalid answer.
 */
#include "geometry3dutils/EntityID.h"

#include <array>
#include <typeinfo>

#include "geometry3dutils/IGeometry3DIDMap.h"
#include "host/plinth/Assert.h"
#include "host/viewkit/ScriptArgInfo.h"

namespace {

// The position of a name is its EntityIDKind value, so the order must follow the enum. These
// spellings go into stored blocks as EntityIDType.
const std::array<AString, 13>& KindNames() {
  static const std::array<AString, 13> s_Names = {
      L"Base", L"Body", L"Face", L"Edge", L"Vertex", L"ObjObj", L"BodySurface",
      L"Outer", L"Hybrid", L"Plane", L"Point", L"EntityList", L"Error"};
  return s_Names;
}

// Script element names and stored ID keys of the kinds that hold one number.
const wchar_t* ScriptName(int kind) {
  switch (kind) {
    case kBodyEntityID: return L"Body";
    case kFaceEntityID: return L"Face";
    case kEdgeEntityID: return L"Edge";
    case kVertexEntityID: return L"Vertex";
    case kPlaneEntityID: return L"Plane";
    case kPointEntityID: return L"Point";
    case kEntitylistEntityID: return L"Entitylist";
    default: return L"";
  }
}

// These keys name the numbers in stored blocks: with a changed spelling, a number written earlier
// would no longer be found.
const wchar_t* IDKey(int kind) {
  switch (kind) {
    case kBodyEntityID: return L"BodyID";
    case kFaceEntityID: return L"FaceID";
    case kEdgeEntityID: return L"EdgeID";
    case kVertexEntityID: return L"VertexID";
    case kPlaneEntityID: return L"PlaneID";
    case kPointEntityID: return L"PointID";
    case kEntitylistEntityID: return L"EntitylistID";
    default: return L"";
  }
}

// An empty `ids` gives a named array without elements, which is the script form of the outer
// selection.
ScriptArgInfo IDArray(const wchar_t* name, std::initializer_list<std::int32_t> ids) {
  std::vector<ScriptArgInfo> elements;
  for (std::int32_t id : ids) elements.emplace_back(static_cast<long>(id), AString());
  return ScriptArgInfo(elements, name);
}

// After a renumbering: the new number, or the old one when asked to keep
// numbers that have no valid new one.
std::int32_t KeepOrTake(std::int32_t oldID, std::int32_t newID, bool keepIfInvalid) {
  // Old 12 and new 40 give 40 with either flag; old 12 and an invalid new number give 12 with the
  // flag and id::invalidID without it.
  return (keepIfInvalid && newID == id::invalidID) ? oldID : newID;
}

}  // namespace

const AString& EntityIDTypeName(int kind) {
  const auto& names = KindNames();
  // The test for negative kinds has to come before the cast to size_t, which would turn -1 into a
  // huge index.
  if (kind < 0 || kind >= static_cast<int>(names.size())) return names[kErrorEntityID];
  return names[static_cast<size_t>(kind)];
}

// An unknown name and "Base" both give 0, so the result alone does not tell them apart.
int EntityIDTypeFromName(const AString& name) {
  const auto& names = KindNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return kBaseEntityID;
}

// ---- CEntityID

std::unique_ptr<CEntityID> CEntityID::CloneEntityID() const {
  std::unique_ptr<MUndoableObject> c = Clone();
  if (!c) return nullptr;
  // A clone of this very class is an entity ID: then no dynamic_cast, which
  // across libraries compares type names and costs more than the copy.
  auto* e = typeid(*c) == typeid(*this) ? static_cast<CEntityID*>(c.get()) : dynamic_cast<CEntityID*>(c.get());
  // `c` still owns the clone here, so a failed cast deletes it instead of leaking it.
  if (!e) return nullptr;
  // Ownership moves only after the cast succeeded; without the release both pointers would delete
  // the same object.
  c.release();
  return std::unique_ptr<CEntityID>(e);
}

// Classes without an override of their own land here, and the visitor has to ask GetType to tell
// them apart.
bool CEntityID::Accept(IEntityIDVisitor& visitor) const { return visitor.VisitEntity(*this); }

void CEntityID::RemapIDsAfterGeometryIDChange(const IGeometry3DIDMap* map, bool) {
  if (!map) return;
  // A negated string literal is false, so the check fails whenever it is reached and carries its
  // text along. The null test comes first, which keeps a null map silent.
  QUO_ASSERT(!"RemapIDsAfterGeometryIDChange for specific enity id needs to be implemented!");
}

io::ReadError CEntityID::DoDataExchange(io::CBlock& block, bool reading) {
  // Writing leaves the object as it is (Write is const): only a read records
  // its result, and an error left by an earlier read stops nothing.
  AString typeName = GetTypeName();
  // A read puts the stored kind name into the local copy, which is then dropped; a failure here
  // means the numbers are not tried at all.
  io::ReadError err = io::DoDataExchange(block, reading, L"EntityIDType", typeName);
  if (err == io::k_Read) err = ExchangeIDs(block, reading);
  if (reading) RecordError(err);
  return err;
}

// Reporting success lets a class without numbers, such as the outer selection, be stored by its
// kind name alone.
io::ReadError CEntityID::ExchangeIDs(io::CBlock&, bool) { return io::k_Read; }

io::ReadError CEntityID::ExchangeID(io::CBlock& block, bool reading, const wchar_t* key, std::int32_t& value) {
  return io::DoDataExchange(block, reading, key, value);
}

// ---- kinds with one number

template <int Kind>
void CSingleEntityID_T<Kind>::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  // Face 12 becomes an array named "Face" with the single element 12.
  args.push_back(IDArray(ScriptName(Kind), {m_ID}));
}

// Works on m_ID directly, without the temporaries that the pair needs: a failed read of a single
// number leaves nothing half changed.
template <int Kind>
io::ReadError CSingleEntityID_T<Kind>::ExchangeIDs(io::CBlock& block, bool reading) {
  return ExchangeID(block, reading, IDKey(Kind), m_ID);
}

// The template's member bodies live in this source file, so other sources can link only against
// the kinds instantiated here. A new kind with one number needs a line here and a case in both
// ScriptName and IDKey, or its script name and key are empty.
template class CSingleEntityID_T<kBodyEntityID>;
template class CSingleEntityID_T<kFaceEntityID>;
template class CSingleEntityID_T<kEdgeEntityID>;
template class CSingleEntityID_T<kVertexEntityID>;
template class CSingleEntityID_T<kPlaneEntityID>;
template class CSingleEntityID_T<kPointEntityID>;
template class CSingleEntityID_T<kEntitylistEntityID>;

bool CBodyEntityID::Accept(IEntityIDVisitor& visitor) const { return visitor.VisitBody(*this); }
// Bodies are looked up as parts. The answer is stored even when it is id::invalidID, and the old
// number is then lost.
void CBodyEntityID::RemapIDs(const IGeometry3DIDMap* map) {
  if (map) m_ID = map->GetNewPartID(m_ID);
}
void CBodyEntityID::RemapIDsAfterGeometryIDChange(const IGeometry3DIDMap* map, bool keep) {
  if (map) m_ID = KeepOrTake(m_ID, map->GetNewPartID(m_ID), keep);
}

bool CFaceEntityID::Accept(IEntityIDVisitor& visitor) const { return visitor.VisitFace(*this); }
void CFaceEntityID::RemapIDs(const IGeometry3DIDMap* map) {
  if (map) m_ID = map->GetNewFaceID(m_ID);
}
// With `keep`, face 12 stays 12 when the map has no valid new face for it; otherwise it becomes
// id::invalidID.
void CFaceEntityID::RemapIDsAfterGeometryIDChange(const IGeometry3DIDMap* map, bool keep) {
  if (map) m_ID = KeepOrTake(m_ID, map->GetNewFaceID(m_ID), keep);
}

bool CEdgeEntityID::Accept(IEntityIDVisitor& visitor) const { return visitor.VisitEdge(*this); }
void CEdgeEntityID::RemapIDs(const IGeometry3DIDMap* map) {
  if (map) m_ID = map->GetNewEdgeID(m_ID);
}
void CEdgeEntityID::RemapIDsAfterGeometryIDChange(const IGeometry3DIDMap* map, bool keep) {
  if (map) m_ID = KeepOrTake(m_ID, map->GetNewEdgeID(m_ID), keep);
}

void CVertexEntityID::RemapIDs(const IGeometry3DIDMap* map) {
  if (map) m_ID = map->GetNewVertexID(m_ID);
}
void CVertexEntityID::RemapIDsAfterGeometryIDChange(const IGeometry3DIDMap* map, bool keep) {
  if (map) m_ID = KeepOrTake(m_ID, map->GetNewVertexID(m_ID), keep);
}

// ---- object-object

bool CObjObjEntityID::AssignFrom(const MUndoableObject* other) {
  // The cast gives null for a null pointer as well as for another class, so both return false
  // before a number changes.
  auto o = dynamic_cast<const CObjObjEntityID*>(other);
  if (!o) return false;
  m_ID = o->m_ID;
  m_ID2 = o->m_ID2;
  return true;
}

bool CObjObjEntityID::Accept(IEntityIDVisitor& visitor) const { return visitor.VisitObjObj(*this); }

// The kind test turns away other kinds cheaply; the cast is still needed to reach the second
// number.
bool CObjObjEntityID::IsEqual(const CEntityID* other) const {
  if (!other || other->GetType() != kObjObjEntityID) return false;
  auto o = dynamic_cast<const CObjObjEntityID*>(other);
  return o && o->m_ID == m_ID && o->m_ID2 == m_ID2;
}

void CObjObjEntityID::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  args.push_back(IDArray(L"ObjObj", {m_ID, m_ID2}));
}

void CObjObjEntityID::RemapIDs(const IGeometry3DIDMap* map) {
  if (!map) return;
  m_ID = map->GetNewPartID(m_ID);
  m_ID2 = map->GetNewPartID(m_ID2);
}

// `keep` acts on each half separately: if 3 becomes 10 and 7 has no valid new number, (3, 7)
// becomes (10, 7) with it and (10, id::invalidID) without it.
void CObjObjEntityID::RemapIDsAfterGeometryIDChange(const IGeometry3DIDMap* map, bool keep) {
  if (!map) return;
  m_ID = KeepOrTake(m_ID, map->GetNewPartID(m_ID), keep);
  m_ID2 = KeepOrTake(m_ID2, map->GetNewPartID(m_ID2), keep);
}

io::ReadError CObjObjEntityID::ExchangeIDs(io::CBlock& block, bool reading) {
  // The locals carry the current numbers out when writing and catch the new ones when reading, so
  // a failed second key cannot leave a mixed pair.
  std::int32_t first = m_ID, second = m_ID2;
  io::CReadError err;
  err += ExchangeID(block, reading, L"Body1ID", first);
  err += ExchangeID(block, reading, L"Body2ID", second);
  // A pair is read whole or not at all.
  if (reading && err.IsOK()) {
    m_ID = first;
    m_ID2 = second;
  }
  return err;
}

// ---- body surface

bool CBodySurfaceEntityID::AssignFrom(const MUndoableObject* other) {
  auto o = dynamic_cast<const CBodySurfaceEntityID*>(other);
  if (!o) return false;
  m_ID = o->m_ID;
  return true;
}

bool CBodySurfaceEntityID::Accept(IEntityIDVisitor& visitor) const { return visitor.VisitBodySurface(*this); }

// The base class's number is enough for the comparison, so no cast is needed.
bool CBodySurfaceEntityID::IsEqual(const CEntityID* other) const {
  return other && other->GetType() == kBodySurfaceEntityID && other->GetID() == m_ID;
}

void CBodySurfaceEntityID::GetScriptArguments(std::vector<ScriptArgInfo>&) const {
  QUO_ASSERT(!"BodySurfaceEntity is temporary should not be scripting it");
}

void CBodySurfaceEntityID::RemapIDs(const IGeometry3DIDMap* map) {
  if (!map) return;
  QUO_ASSERT(!"BodySurfaceEntity is temporary and should not be pasting it as well");
}

// Overridden at this level rather than in ExchangeIDs so that not even the kind name reaches the
// block. The caller still gets the success code.
io::ReadError CBodySurfaceEntityID::DoDataExchange(io::CBlock&, bool) {
  QUO_ASSERT(!"BodySurfaceEntity is temporary and should not be written to disk");
  return io::k_Read;
}

// ---- outer selection

bool COuterSelectionEntityID::AssignFrom(const MUndoableObject* other) {
  // There is no number to copy; the answer only tells whether the classes match.
  return dynamic_cast<const COuterSelectionEntityID*>(other) != nullptr;
}

bool COuterSelectionEntityID::Accept(IEntityIDVisitor& visitor) const { return visitor.VisitOuterSelection(*this); }

bool COuterSelectionEntityID::IsEqual(const CEntityID* other) const {
  return other && other->GetType() == kOuterSelectionEntityID;
}

void COuterSelectionEntityID::GetScriptArguments(std::vector<ScriptArgInfo>& args) const {
  // The name alone carries the meaning, since the array has no elements.
  args.push_back(IDArray(L"OuterSelection", {}));
}
