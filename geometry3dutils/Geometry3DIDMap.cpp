/*
 * Translates old entity numbers and names into new ones, with a separate ordered map for each
 * kind. The maps are filled by pairing a body with its copy, by taking over a kernel operation's
 * result or by merging another map; where a merged key is already present, the later entry wins.
 * Queries for the five ID kinds end in Lookup, the one place where the keep flag decides about a
 * missing number. Split edges are held apart from the plain edge entries and have their own query.
 */
#include "geometry3dutils/Geometry3DIDMap.h"

#include <algorithm>

#include "geomkernel/BodyTopology.h"
#include "geomkernel/EntityPtrLists.h"
#include "host/kernel/KernelEntities.h"
#include "host/plinth/Assert.h"

namespace {

// Pairs the entities of a body and its copy by position into `oldNewMap`.
template <class List>
void PairEntities(const List& oldEntities, const List& newEntities, CGeometry3DIDMap::IDMap& oldNewMap) {
  // A difference in length is reported, and pairing then covers the common part: old {4, 5, 6}
  // with new {40, 50} gives 4 to 40 and 5 to 50, and 6 gets no entry.
  QUO_ASSERT(oldEntities.size() == newEntities.size());
  const size_t n = std::min(oldEntities.size(), newEntities.size());
  for (size_t i = 0; i < n; ++i) {
    const auto* oldEnt = oldEntities[i];
    const auto* newEnt = newEntities[i];
    // Old entities without a valid ID are skipped because they would all share one key and
    // overwrite each other.
    if (!oldEnt || !newEnt || oldEnt->GetID() == id::invalidID) continue;
    QUO_ASSERT(oldNewMap.find(oldEnt->GetID()) == oldNewMap.end());
    oldNewMap[oldEnt->GetID()] = newEnt->GetID();
  }
}

template <class Map>
void MergeInto(Map& target, const Map& source) {
  // Entries only in the target stay: {1: 10, 2: 20} merged with {2: 25, 3: 30} gives {1: 10, 2:
  // 25, 3: 30}. For split edges the whole list is the value, so lists are replaced, not joined.
  for (const auto& [key, value] : source) target[key] = value;
}

}  // namespace

std::int32_t CGeometry3DIDMap::Lookup(const IDMap& map, std::int32_t oldID) const {
  auto it = map.find(oldID);
  // A found entry is returned as it is, even id::invalidID, so a deliberately dropped entity stays
  // dropped when the map keeps unmapped IDs.
  if (it != map.end()) return it->second;
  return m_keepUnmappedIDs ? oldID : id::invalidID;
}

void CGeometry3DIDMap::CopyFrom(const IGeometry3DIDMap* other) {
  auto o = dynamic_cast<const CGeometry3DIDMap*>(other);
  if (!QUO_ASSERT_TEXT(o, "0")) return;
  if (o == this) return;
  m_partIDMap = o->m_partIDMap;
  m_faceIDMap = o->m_faceIDMap;
  m_edgeIDMap = o->m_edgeIDMap;
  m_splitMap = o->m_splitMap;
  m_vertexIDMap = o->m_vertexIDMap;
  m_fifthIDMap = o->m_fifthIDMap;
  m_firstNameMap = o->m_firstNameMap;
}

void CGeometry3DIDMap::MergeFrom(const IGeometry3DIDMap* other) {
  auto o = dynamic_cast<const CGeometry3DIDMap*>(other);
  if (!QUO_ASSERT_TEXT(o, "0")) return;
  if (o == this) return;
  MergeInto(m_partIDMap, o->m_partIDMap);
  MergeInto(m_faceIDMap, o->m_faceIDMap);
  MergeInto(m_edgeIDMap, o->m_edgeIDMap);
  MergeInto(m_splitMap, o->m_splitMap);
  MergeInto(m_vertexIDMap, o->m_vertexIDMap);
  MergeInto(m_fifthIDMap, o->m_fifthIDMap);
  MergeInto(m_firstNameMap, o->m_firstNameMap);
}

int CGeometry3DIDMap::GetNewEntityID(int oldID, int entityClass) const {
  switch (entityClass) {
    case kFaceClass: return GetNewFaceID(oldID);
    case kEdgeClass: return GetNewEdgeID(oldID);
    case kVertexClass: return GetNewVertexID(oldID);
    default:
      QUO_ASSERT_TEXT(false, "0");
      return m_keepUnmappedIDs ? oldID : id::invalidID;
  }
}

AString CGeometry3DIDMap::GetNewFirstName(const AString& oldName) const {
  auto it = m_firstNameMap.find(oldName);
  return it != m_firstNameMap.end() ? it->second : oldName;
}

AString CGeometry3DIDMap::GetNewSecondName(const AString& oldName) const {
  auto it = m_secondNameMap.find(oldName);
  return it != m_secondNameMap.end() ? it->second : oldName;
}

CTransf3D& CGeometry3DIDMap::GetLocalCSTransform(int newID, CTransf3D& out) const {
  QUO_ASSERT(m_localCSTransformMap.find(newID) != m_localCSTransformMap.end());
  // The subscript inserts a missing entry, which is why the map is mutable in this const method.
  out = m_localCSTransformMap[newID];
  return out;
}

bool CGeometry3DIDMap::HasSplitEntities(int entityClass) const {
  return entityClass == kEdgeClass && !m_splitMap.empty();
}

// Leaves `out` untouched when the edge was not split, so callers must go by the result and not by
// the vector.
bool CGeometry3DIDMap::GetNewIDs(std::vector<int>& out, int oldID) const {
  auto it = m_splitMap.find(oldID);
  if (it == m_splitMap.end()) return false;
  out = it->second;
  return true;
}

// With a null body nothing is changed. A topology mismatch is reported but pairing goes on, so the
// entries are only as good as the match in order between the two bodies' lists.
void CGeometry3DIDMap::AddTopologyMatch(const IBody* oldBody, const IBody* newBody) {
  if (!QUO_ASSERT(oldBody && newBody)) return;
  QUO_ASSERT(::AssertTopologyMatch(oldBody, newBody));
  if (oldBody->GetID() != id::invalidID) {
    QUO_ASSERT(m_partIDMap.find(oldBody->GetID()) == m_partIDMap.end());
    m_partIDMap[oldBody->GetID()] = newBody->GetID();
  }
  {
    CFacePtrList oldFaces, newFaces;
    oldBody->GetFaces(oldFaces);
    newBody->GetFaces(newFaces);
    PairEntities(oldFaces, newFaces, m_faceIDMap);
  }
  {
    CEdgePtrList oldEdges, newEdges;
    oldBody->GetEdges(oldEdges);
    newBody->GetEdges(newEdges);
    PairEntities(oldEdges, newEdges, m_edgeIDMap);
  }
  {
    CVertexPtrList oldVertices, newVertices;
    oldBody->GetVertices(oldVertices);
    newBody->GetVertices(newVertices);
    PairEntities(oldVertices, newVertices, m_vertexIDMap);
  }
}

// MergeInto takes one map type for both sides, so the members of CKernelIDMap must have exactly
// the types of the maps here.
void CGeometry3DIDMap::AddKernelIDMap(const CKernelIDMap& kernelMap) {
  MergeInto(m_partIDMap, kernelMap.parts);
  MergeInto(m_faceIDMap, kernelMap.faces);
  MergeInto(m_edgeIDMap, kernelMap.edges);
  MergeInto(m_vertexIDMap, kernelMap.vertices);
  MergeInto(m_splitMap, kernelMap.splitEdges);
}

std::int32_t CGeometry3DIDMap::MapAllIDsToThemselves() {
  std::int32_t largest = id::invalidID;
  for (IDMap* map : {&m_partIDMap, &m_faceIDMap, &m_edgeIDMap, &m_vertexIDMap, &m_fifthIDMap}) {
    // Only the values are rewritten, so the keys and the iteration stay valid. Faces {3: 30, 8:
    // 80} and edges {5: 50} become 3, 8 and 5 mapped to themselves, and the answer is 8. Split
    // edges are left alone.
    for (auto& [oldID, newID] : *map) {
      newID = oldID;
      largest = std::max(largest, oldID);
    }
  }
  return largest;
}

bool AssertTopologyMatch(const IBody* oldBody, const IBody* newBody) {
  CBodyTopology oldTop, newTop;
  oldTop.Fill(oldBody);
  newTop.Fill(newBody);
  QUO_ASSERT_TEXT(oldTop.Matches(newTop), "oldTop == newTop");
  return true;
}
