// CGeometry3DIDMap: the entity-ID map of a copy, paste, duplicate or split.
//
// Ordered maps from old to new numbers for parts (bodies), faces, edges,
// vertices and a fifth kind that the host may fill; a split map (an old edge
// that became several); two name maps; and the transforms of new coordinate
// systems. A number a map does not hold gives itself when the map keeps
// unmapped IDs, id::invalidID otherwise; an entry old -> id::invalidID always
// gives id::invalidID.
//
//   CGeometry3DIDMap map(/*keepUnmappedIDs=*/false);
//   map.AddTopologyMatch(original, copy);   // pairs entities by kernel order
//   boundary.RemapIDs(&map);
//
// The host's paste context derives from it and fills the other maps.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "geometry3dutils/IGeometry3DIDMap.h"
#include "host/plinth/Geom3D.h"
#include "host/plinth/Id.h"

class IBody;
struct CKernelIDMap;

class CGeometry3DIDMap : public IGeometry3DIDMap {
public:
  using IDMap = std::map<std::int32_t, std::int32_t>;

  explicit CGeometry3DIDMap(bool keepUnmappedIDs) : m_keepUnmappedIDs(keepUnmappedIDs) {}
  CGeometry3DIDMap(const CGeometry3DIDMap&) = default;
  CGeometry3DIDMap& operator=(const CGeometry3DIDMap&) = default;
  virtual ~CGeometry3DIDMap() = default;

  // Replaces the part, face, edge, split, vertex, fifth and first-name maps by
  // the other's (which must be a CGeometry3DIDMap; else "0" is reported). The
  // second name map, the transforms and the keep flag stay.
  void CopyFrom(const IGeometry3DIDMap* other) override;
  // Writes every entry of those same maps of the other into this one; an entry
  // whose key is present replaces it.
  void MergeFrom(const IGeometry3DIDMap* other) override;

  int GetNewPartID(int oldID) const override { return Lookup(m_partIDMap, oldID); }
  int GetNewFaceID(int oldID) const override { return Lookup(m_faceIDMap, oldID); }
  int GetNewEdgeID(int oldID) const override { return Lookup(m_edgeIDMap, oldID); }
  int GetNewVertexID(int oldID) const override { return Lookup(m_vertexIDMap, oldID); }
  int GetNewFifthID(int oldID) const override { return Lookup(m_fifthIDMap, oldID); }
  // Class 0 face, 1 edge, 2 vertex; any other reports "0" and answers as for
  // an unmapped ID.
  int GetNewEntityID(int oldID, int entityClass) const override;
  // The new name, or the old one when the map does not hold it.
  AString GetNewFirstName(const AString& oldName) const override;
  AString GetNewSecondName(const AString& oldName) const override;
  // An unknown ID reports the failure, gains an entry holding the identity
  // transform and gives that.
  CTransf3D& GetLocalCSTransform(int newID, CTransf3D& out) const override;
  // True only for edges (class 1) and only when some edge was split.
  bool HasSplitEntities(int entityClass) const override;
  bool GetNewIDs(std::vector<int>& out, int oldID) const override;

  // Pairs a body with its copy: the part entry (unless the old body's ID is
  // id::invalidID), then faces, edges and vertices by their position in the
  // kernel's lists. Mismatched topology and duplicate entries are reported.
  void AddTopologyMatch(const IBody* oldBody, const IBody* newBody);

  // Takes the part, face, edge and vertex entries and the split edges of an
  // operation of the kernel (entries present are replaced).
  void AddKernelIDMap(const CKernelIDMap& kernelMap);

  // Sets every entry of the five ID maps to its own key; answers the largest
  // old ID, or id::invalidID when all five are empty.
  std::int32_t MapAllIDsToThemselves();

  // Filling, for the code that owns the map.
  void AddPartID(std::int32_t oldID, std::int32_t newID) { m_partIDMap[oldID] = newID; }
  void AddFaceID(std::int32_t oldID, std::int32_t newID) { m_faceIDMap[oldID] = newID; }
  void AddEdgeID(std::int32_t oldID, std::int32_t newID) { m_edgeIDMap[oldID] = newID; }
  void AddVertexID(std::int32_t oldID, std::int32_t newID) { m_vertexIDMap[oldID] = newID; }
  void AddFifthID(std::int32_t oldID, std::int32_t newID) { m_fifthIDMap[oldID] = newID; }
  void AddSplitEdge(std::int32_t oldID, std::vector<std::int32_t> newIDs) { m_splitMap[oldID] = std::move(newIDs); }
  void AddFirstName(const AString& oldName, const AString& newName) { m_firstNameMap[oldName] = newName; }
  void AddSecondName(const AString& oldName, const AString& newName) { m_secondNameMap[oldName] = newName; }
  void SetLocalCSTransform(std::int32_t newID, const CTransf3D& t) { m_localCSTransformMap[newID] = t; }

  bool GetKeepUnmappedIDs() const { return m_keepUnmappedIDs; }
  const IDMap& GetPartIDMap() const { return m_partIDMap; }
  const IDMap& GetFaceIDMap() const { return m_faceIDMap; }
  const IDMap& GetEdgeIDMap() const { return m_edgeIDMap; }
  const IDMap& GetVertexIDMap() const { return m_vertexIDMap; }
  const std::map<std::int32_t, CTransf3D>& GetLocalCSTransformMap() const { return m_localCSTransformMap; }

private:
  std::int32_t Lookup(const IDMap& map, std::int32_t oldID) const;

  IDMap m_partIDMap;
  IDMap m_faceIDMap;
  IDMap m_edgeIDMap;
  IDMap m_vertexIDMap;
  IDMap m_fifthIDMap;
  std::map<std::int32_t, std::vector<std::int32_t>> m_splitMap;
  std::map<AString, AString> m_firstNameMap;
  std::map<AString, AString> m_secondNameMap;
  mutable std::map<std::int32_t, CTransf3D> m_localCSTransformMap;
  bool m_keepUnmappedIDs;
};

// Reports "oldTop == newTop" when the copy's topology does not match the
// original's; always true (the check is a report, not a refusal).
bool AssertTopologyMatch(const IBody* oldBody, const IBody* newBody);
