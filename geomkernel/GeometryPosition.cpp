/*
 * Holds a model point as one set of fields whose position type and attached flag decide which of
 * them count. Setters switch between the attached and absolute forms without clearing the fields
 * of the other. Storage goes through a single exchange routine for both directions; reading runs
 * it on a copy that replaces the object only if the block was not damaged. Entity IDs are
 * renumbered either in place, taking whatever the map answers, or by a free function that refuses
 * an invalid answer. Failed assertions report, and the code is written to carry on after them.
 */
#include "geomkernel/GeometryPosition.h"

#include <array>

#include "geometry3dutils/IGeometry3DIDMap.h"
#include "geomkernel/ValueUnits.h"
#include "host/plinth/Assert.h"

namespace {

// The index is the PositionType value, so the order must follow the enum. These texts are written
// to project data, so changing one makes stored positions of that type unreadable.
const std::array<AString, 8>& TypeNames() {
  static const std::array<AString, 8> s_Names = {L"FaceCenter", L"EdgeCenter",       L"OnVertex",
                                                 L"OnEdge",     L"OnFace",           L"AbsolutePosition",
                                                 L"ArcCenter",  L"UnknownPosition"};
  return s_Names;
}

Value ZeroWithoutUnit() { return Value(0.0, Units::kNoUnits); }

}  // namespace

const AString& CGeometryPosition::PositionTypeName(int type) {
  const auto& names = TypeNames();
  // The fallback is the last entry, index 7, so both -1 and 8 give "UnknownPosition".
  if (type < 0 || type > kDummyPosition) return names[kDummyPosition];
  return names[static_cast<size_t>(type)];
}

CGeometryPosition::CGeometryPosition() : m_X(ZeroWithoutUnit()), m_Y(ZeroWithoutUnit()), m_Z(ZeroWithoutUnit()) {}

void CGeometryPosition::SetOnEntity(std::int32_t entityID, int positionType, const double uv[2]) {
  QUO_ASSERT(entityID != id::invalidID);
  m_isAttachedToEntity = true;
  m_posType = positionType;
  m_U = uv[0];
  m_V = uv[1];
  m_entityID = entityID;
}

void CGeometryPosition::SetAbsolute(const Value& x, const Value& y, const Value& z) {
  // The entity ID stays behind, so from here on the flag and the type alone say that it no longer
  // counts.
  m_isAttachedToEntity = false;
  m_posType = kAbsolutePosition;
  m_X = x;
  m_Y = y;
  m_Z = z;
}

std::int32_t CGeometryPosition::GetEntityID() const {
  QUO_ASSERT(m_isAttachedToEntity == true);
  QUO_ASSERT(m_entityID != id::invalidID);
  return m_entityID;
}

int CGeometryPosition::GetPositionType() const {
  QUO_ASSERT(m_posType < kDummyPosition);
  return m_posType;
}

void CGeometryPosition::GetUVParams(double out[2]) const {
  QUO_ASSERT(m_isAttachedToEntity == true);
  out[0] = m_U;
  out[1] = m_V;
}

bool CGeometryPosition::IsValid() const {
  // The type is tested first, so an attached position with a good entity but no type is invalid
  // too.
  if (m_posType == kDummyPosition) return false;
  return !m_isAttachedToEntity || m_entityID != id::invalidID;
}

bool CGeometryPosition::AssertValidity(bool expectValid) const {
  if (expectValid) {
    if (m_isAttachedToEntity) QUO_ASSERT(m_entityID != id::invalidID);
    QUO_ASSERT(m_posType != kDummyPosition);
  } else {
    QUO_ASSERT(m_entityID == id::invalidID);
    QUO_ASSERT(m_posType == kDummyPosition);
  }
  return true;
}

bool operator==(const CGeometryPosition& a, const CGeometryPosition& b) {
  if (a.m_isAttachedToEntity != b.m_isAttachedToEntity) return false;
  if (a.m_isAttachedToEntity)
    return a.m_entityID == b.m_entityID && a.m_posType == b.m_posType && a.m_U == b.m_U && a.m_V == b.m_V;
  // The type is not compared here. An unset position therefore equals an absolute one with the
  // same three values, and callers that must tell them apart ask IsUnset as well.
  return a.m_X == b.m_X && a.m_Y == b.m_Y && a.m_Z == b.m_Z;
}

void CGeometryPosition::ChangeUnits(int oldUnit, int newUnit, bool scaleNumbers, double factor) {
  // Converted for attached positions too, whose coordinates are merely kept; u and v are left
  // alone.
  ChangeValueUnits(oldUnit, newUnit, scaleNumbers, m_X, factor);
  ChangeValueUnits(oldUnit, newUnit, scaleNumbers, m_Y, factor);
  ChangeValueUnits(oldUnit, newUnit, scaleNumbers, m_Z, factor);
}

std::unique_ptr<CGeometryPosition> CGeometryPosition::CreateFromBlock(const io::CBlock& block) {
  // Starts out unset, so keys missing from the block stay at their constructed values.
  auto position = std::make_unique<CGeometryPosition>();
  // Any damage drops the position, not only one particular error number.
  if (!IsUsableReadResult(position->Read(block))) return nullptr;
  return position;
}

io::ReadError CGeometryPosition::DoDataExchange(io::CBlock& block, bool reading) {
  io::ReadError err = io::k_Read;
  if (reading) {
    // Read into a copy so that a damaged block leaves this position whole.
    CGeometryPosition read(*this);
    err = read.Exchange(block, true);
    // Both k_Read and k_Missing are taken over. The result is recorded either way, so after a
    // refused block the data are the old ones but the error can still be asked for.
    if (err >= 0) *this = read;
    RecordError(err);
  } else {
    // Writing leaves the object as it is (Write is const): nothing recorded.
    err = Exchange(block, false);
  }
  // An unset position is a legal state to store; only a set one must be whole.
  if (!reading || err >= 0) AssertValidity(!IsUnset());
  return err;
}

// Changes the members as it goes and may stop being consistent midway, so reading must run on a
// copy, as DoDataExchange does. Results are added up so that one damaged key outweighs any number
// of missing ones. The calls also fix the order of the keys in the block.
io::ReadError CGeometryPosition::Exchange(io::CBlock& block, bool reading) {
  io::CReadError err;
  err += io::DoDataExchange(block, reading, L"IsAttachedToEntity", m_isAttachedToEntity);
  err += io::DoDataExchange(block, reading, L"EntityID", m_entityID);

  AString typeName = PositionTypeName(m_posType);
  const io::ReadError typeResult = io::DoDataExchange(block, reading, L"PositionType", typeName);
  err += typeResult;
  // If the key is missing, typeName still holds the present type's name, and the search below
  // finds that same type again.
  if (reading && typeResult >= 0) {
    const auto& names = TypeNames();
    int type = -1;
    // Ends at kArcCenter, so "UnknownPosition" never matches here and is left to the special case
    // below. Names must match exactly: "onface" is refused.
    for (int i = 0; i <= kArcCenter; ++i)
      if (names[static_cast<size_t>(i)] == typeName) {
        type = i;
        break;
      }
    // "UnknownPosition" is what an unset position writes; it reads back as
    // unset, and only for a position that is not attached.
    if (type < 0 && typeName == names[kDummyPosition] && !m_isAttachedToEntity) type = kDummyPosition;
    if (type < 0)
      err += io::k_BadValue;
    else
      m_posType = type;
  }

  err += io::DoDataExchange(block, reading, L"UParam", m_U);
  err += io::DoDataExchange(block, reading, L"VParam", m_V);
  err += io::DoDataExchange(block, reading, L"XPosition", m_X);
  err += io::DoDataExchange(block, reading, L"YPosition", m_Y);
  err += io::DoDataExchange(block, reading, L"ZPosition", m_Z);

  // Can be judged only once both keys are in. It also catches an attached block without an
  // EntityID when the position had no entity before.
  if (reading && m_isAttachedToEntity && m_entityID == id::invalidID) err += io::k_BadValue;
  return err;
}

void CGeometryPosition::RemapIDs(const IGeometry3DIDMap* map) {
  if (!map) return;
  // Chosen by type, not by the attached flag. SetAbsolute changes the type as well, so the old ID
  // of an absolute position falls to the default and is not renumbered.
  switch (m_posType) {
    case kFaceCenter:
    case kOnFace: m_entityID = map->GetNewEntityID(m_entityID, IGeometry3DIDMap::kFaceClass); break;
    case kEdgeCenter:
    case kOnEdge:
    case kArcCenter: m_entityID = map->GetNewEntityID(m_entityID, IGeometry3DIDMap::kEdgeClass); break;
    case kOnVertex: m_entityID = map->GetNewEntityID(m_entityID, IGeometry3DIDMap::kVertexClass); break;
    default: break;
  }
}

bool RemapPositionEntity(CGeometryPosition& position, const IGeometry3DIDMap& map) {
  // Only an absolute position has nothing to renumber. An unset one is not
  // absolute: it is reported below and answers false, like any position that
  // has no entity to follow.
  if (!position.IsAttachedToEntity() && position.IsValid()) return true;
  const int type = position.GetPositionType();
  // Saved because SetOnEntity, the only way to set a new ID from here, overwrites u and v as well.
  double uv[2] = {0, 0};
  position.GetUVParams(uv);
  const std::int32_t oldID = position.GetEntityID();
  std::int32_t newID = id::invalidID;
  switch (type) {
    case CGeometryPosition::kFaceCenter:
    case CGeometryPosition::kOnFace: newID = map.GetNewFaceID(oldID); break;
    case CGeometryPosition::kEdgeCenter:
    case CGeometryPosition::kOnEdge: newID = map.GetNewEdgeID(oldID); break;
    case CGeometryPosition::kOnVertex: newID = map.GetNewVertexID(oldID); break;
    // Arc centers end up here and are refused, although RemapIDs treats them as edges.
    default: break;
  }
  // Tested before anything is written, so a refusal leaves the old entity in place.
  if (newID == id::invalidID) return false;
  position.SetOnEntity(newID, type, uv);
  return true;
}
