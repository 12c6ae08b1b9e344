// CGeometryPosition: a point of the 3-D model kept in project data.
//
// Either attached to a face, an edge or a vertex (a position type saying where
// on it, and two surface parameters u, v), or absolute (three coordinates as
// values with units and expressions). A new position is unset: not attached,
// no entity, type kDummyPosition. It follows the model through an entity-ID
// map when bodies are pasted or renumbered. Stored as the block
// "GeometryPosition".
//
//   CGeometryPosition p;
//   const double uv[2] = {0.5, 0.5};
//   p.SetOnEntity(faceID, CGeometryPosition::kOnFace, uv);
//   p.RemapIDs(&pasteMap);
//   std::unique_ptr<CGeometryPosition> q = CGeometryPosition::CreateFromBlock(block);  // null when damaged
#pragma once

#include <cstdint>
#include <memory>

#include "host/plinth/Block.h"
#include "host/plinth/Id.h"
#include "host/plinth/Value.h"

class IGeometry3DIDMap;

class CGeometryPosition : public io::CStreamio_block_object {
public:
  // Position types; the stored names are "FaceCenter", "EdgeCenter",
  // "OnVertex", "OnEdge", "OnFace", "AbsolutePosition", "ArcCenter" and
  // "UnknownPosition".
  enum PositionType : int {
    kFaceCenter = 0,
    kEdgeCenter = 1,
    kOnVertex = 2,
    kOnEdge = 3,
    kOnFace = 4,
    kAbsolutePosition = 5,
    kArcCenter = 6,
    kDummyPosition = 7,  // not set
  };
  // The stored name of a type; "UnknownPosition" for anything out of range.
  static const AString& PositionTypeName(int type);

  CGeometryPosition();
  CGeometryPosition(const CGeometryPosition&) = default;
  CGeometryPosition& operator=(const CGeometryPosition&) = default;
  ~CGeometryPosition() override = default;

  // Attaches the position (an invalid ID is reported and taken all the same).
  void SetOnEntity(std::int32_t entityID, int positionType, const double uv[2]);
  // Makes the position absolute; the entity ID and parameters are kept.
  void SetAbsolute(const Value& x, const Value& y, const Value& z);

  bool IsAttachedToEntity() const { return m_isAttachedToEntity; }
  // Report when not attached or without a valid ID; answer the ID in any case.
  std::int32_t GetEntityID() const;
  // Reports for an unset type; answers the type in any case.
  int GetPositionType() const;
  // Reports when not attached; copies u and v in any case.
  void GetUVParams(double out[2]) const;
  const Value& GetX() const { return m_X; }
  const Value& GetY() const { return m_Y; }
  const Value& GetZ() const { return m_Z; }
  // Attached with a valid entity and a set type, or absolute with a set type.
  bool IsValid() const;
  // Not attached, no entity, no type: as constructed.
  bool IsUnset() const { return !m_isAttachedToEntity && m_entityID == id::invalidID && m_posType == kDummyPosition; }

  // With expectValid, reports an attached position without an entity and an
  // unset type; without, reports whatever is not in the unset state. Always true.
  bool AssertValidity(bool expectValid) const;

  // Attached positions compare entity, type and both parameters (exactly);
  // absolute ones their three values.
  friend bool operator==(const CGeometryPosition& a, const CGeometryPosition& b);

  // Follows a change of the model's length unit in X, Y and Z.
  void ChangeUnits(int oldUnit, int newUnit, bool scaleNumbers, double factor);

  // Reads a position from its block; null when the block is damaged (any
  // negative read result, see IsUsableReadResult).
  static std::unique_ptr<CGeometryPosition> CreateFromBlock(const io::CBlock& block);
  // Whether a read result leaves a position worth keeping: 0 and 2 (keys
  // missing) do; every negative (damaged) result does not, whatever its number.
  static bool IsUsableReadResult(io::ReadError r) { return r >= 0; }

  AString GetItemName() const override { return L"GeometryPosition"; }
  // Keys "IsAttachedToEntity", "EntityID", "PositionType", "UParam",
  // "VParam", "XPosition", "YPosition", "ZPosition". Reading is all or
  // nothing: a damaged block leaves the position as it was. An unset position
  // writes "UnknownPosition" and reads back unset.
  io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

  // Renumbers the entity by its type: faces (center, on face), edges (center,
  // on edge, arc center), vertices. The map's answer is taken as it is. A
  // null map changes nothing (as for CEntityID and CEntityIDList).
  virtual void RemapIDs(const IGeometry3DIDMap* map);

  // The entity ID as held, without the checks of GetEntityID (for queries
  // that handle an unattached or invalid position themselves).
  std::int32_t GetStoredEntityID() const { return m_entityID; }

private:
  io::ReadError Exchange(io::CBlock& block, bool reading);

  bool m_isAttachedToEntity = false;
  Value m_X, m_Y, m_Z;
  std::int32_t m_entityID = id::invalidID;
  int m_posType = kDummyPosition;
  double m_U = 0.0;
  double m_V = 0.0;
};

// Renumbers an attached position by the face, edge or vertex map; an absolute
// one is left alone (true). False, position unchanged, when the map gives no
// valid new ID or the type has no map (arc centers included).
bool RemapPositionEntity(CGeometryPosition& position, const IGeometry3DIDMap& map);
