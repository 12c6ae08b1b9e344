// CEntityIDList: the assignment of a boundary or excitation, an ordered set of
// entity IDs without duplicates.
//
// Its kind (GetType) is 12 when empty, the common kind of its IDs, or 8 when
// it holds IDs of different kinds. It is stored inside its owner's block as up
// to five function items ("Objects", "Faces", "Edges", "Vertices",
// "ObjObjInts"), bodies by number or, for scripts, by name.
//
//   CEntityIDList list;
//   list.AddFaceID(5);                 // true
//   list.AddFaceID(5);                 // false: already there
//   list.AddBodyID(1);                 // kind becomes 8
//   list.WriteToBlock(ownerBlock, /*byName=*/false, geometryManager);
//
// The list owns its IDs: each is cloned on the way in and deleted on the way out.
// A hash index beside the list finds an equal ID in constant time, so adding,
// finding, removing and comparing stay linear in the list's size; the list
// itself keeps the insertion order that the stored and script forms show. The
// IDs are renumbered only through the list's own Remap calls (which rebuild
// the index), never through its iterators.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "geometry3dutils/EntityID.h"
#include "host/plinth/Block.h"
#include "host/plinth/DenseIntSet.h"
#include "host/plinth/FlatHashMap.h"

class IGeometryManager;
class IGeometry3DIDMap;
class ScriptArgInfo;

class CEntityIDList {
public:
  using List = std::list<std::unique_ptr<CEntityID>>;
  using const_iterator = List::const_iterator;

  CEntityIDList() = default;
  // Deep copies.
  CEntityIDList(const CEntityIDList& other);
  CEntityIDList& operator=(const CEntityIDList& other);
  virtual ~CEntityIDList() = default;

  virtual int GetType() const { return m_Type; }
  virtual std::unique_ptr<CEntityIDList> Clone() const;
  // Replaces the IDs by copies of the other's (copying a list onto itself keeps it).
  virtual void Copy(const CEntityIDList* other);
  // The same IDs, in any order.
  virtual bool IsEqual(const CEntityIDList* other) const;
  virtual void Assign(const CEntityIDList* other) { Copy(other); }
  // Every ID of the other is in this list.
  virtual bool Contains(const CEntityIDList* other) const;
  // One array per ID, in list order (the IDs' own script form).
  virtual void GetScriptArguments(std::vector<ScriptArgInfo>& args) const;

  unsigned GetCount() const { return static_cast<unsigned>(m_IDs.size()); }
  bool IsEmpty() const { return m_IDs.empty(); }
  void Clear();
  const_iterator begin() const { return m_IDs.begin(); }
  const_iterator end() const { return m_IDs.end(); }

  // Adds a clone at the end; false (nothing changed) when an equal ID is there.
  bool AddEntityID(const CEntityID& id);
  void AddEntityIDs(const CEntityIDList& other);
  bool AddBodyID(std::int32_t id) { return AddEntityID(CBodyEntityID(id)); }
  bool AddFaceID(std::int32_t id) { return AddEntityID(CFaceEntityID(id)); }
  bool AddEdgeID(std::int32_t id) { return AddEntityID(CEdgeEntityID(id)); }
  bool AddVertexID(std::int32_t id) { return AddEntityID(CVertexEntityID(id)); }
  bool AddPlaneID(std::int32_t id) { return AddEntityID(CPlaneEntityID(id)); }
  bool AddPointID(std::int32_t id) { return AddEntityID(CPointEntityID(id)); }
  bool AddEntitylistID(std::int32_t id) { return AddEntityID(CEntitylistEntityID(id)); }

  // Removes the first equal ID; false when there is none.
  bool RemoveEntityID(const CEntityID& id);
  bool RemoveBodyID(std::int32_t id) { return RemoveEntityID(CBodyEntityID(id)); }
  bool RemoveFaceID(std::int32_t id) { return RemoveEntityID(CFaceEntityID(id)); }
  bool RemoveEdgeID(std::int32_t id) { return RemoveEntityID(CEdgeEntityID(id)); }
  bool RemoveVertexID(std::int32_t id) { return RemoveEntityID(CVertexEntityID(id)); }
  bool RemovePlaneID(std::int32_t id) { return RemoveEntityID(CPlaneEntityID(id)); }
  bool RemovePointID(std::int32_t id) { return RemoveEntityID(CPointEntityID(id)); }
  bool RemoveEntitylistID(std::int32_t id) { return RemoveEntityID(CEntitylistEntityID(id)); }

  bool ContainsEntityID(const CEntityID& id) const { return FindEntityID(id) != end(); }
  bool ContainsBodyID(std::int32_t id) const { return ContainsEntityID(CBodyEntityID(id)); }
  bool ContainsFaceID(std::int32_t id) const { return ContainsEntityID(CFaceEntityID(id)); }
  bool ContainsEdgeID(std::int32_t id) const { return ContainsEntityID(CEdgeEntityID(id)); }
  bool ContainsVertexID(std::int32_t id) const { return ContainsEntityID(CVertexEntityID(id)); }
  bool ContainsPlaneID(std::int32_t id) const { return ContainsEntityID(CPlaneEntityID(id)); }
  bool ContainsPointID(std::int32_t id) const { return ContainsEntityID(CPointEntityID(id)); }
  bool ContainsEntitylistID(std::int32_t id) const { return ContainsEntityID(CEntitylistEntityID(id)); }

  // The first equal ID, or end().
  const_iterator FindEntityID(const CEntityID& id) const;
  const_iterator FindBodyID(std::int32_t id) const { return FindEntityID(CBodyEntityID(id)); }
  const_iterator FindFaceID(std::int32_t id) const { return FindEntityID(CFaceEntityID(id)); }
  const_iterator FindEdgeID(std::int32_t id) const { return FindEntityID(CEdgeEntityID(id)); }
  const_iterator FindPlaneID(std::int32_t id) const { return FindEntityID(CPlaneEntityID(id)); }
  const_iterator FindPointID(std::int32_t id) const { return FindEntityID(CPointEntityID(id)); }
  const_iterator FindEntitylistID(std::int32_t id) const { return FindEntityID(CEntitylistEntityID(id)); }

  // Each ID applies its own RemapIDs; two IDs may end up equal and both stay.
  // A null map changes nothing (as for CEntityID and CGeometryPosition).
  void RemapIDs(const IGeometry3DIDMap* map);
  // Each ID applies its own RemapIDsAfterGeometryIDChange; then every edge the
  // map split is replaced by its pieces, added at the end. A null map changes
  // nothing.
  void RemapIDsAfterGeometryIDChange(const IGeometry3DIDMap* map, bool keepIfInvalid);

  // Adds the IDs stored in `block` (the list is not cleared first). True when
  // some stored number, body name or value was invalid and skipped.
  bool ReadFromBlock(const io::CBlock& block, bool byName, const IGeometryManager* manager);
  // Writes body, face, edge, vertex and object-object IDs as function items
  // (an empty group writes nothing; other kinds are not stored). Always true.
  bool WriteToBlock(io::CBlock& block, bool byName, const IGeometryManager* manager) const;

  // Reads arrays "Body" [id] and "Face", "Edge", "Vertex" [x, id] (the second
  // element is the ID). An unknown name or a missing or non-integer element
  // ends the reading with false; what was added before stays.
  bool SetFromScriptArgs(const std::vector<ScriptArgInfo>& args);

  // Body names, "Face<id>", "Edge<id>", "Vertex<id>", then the two body names
  // of each object-object ID; other kinds give no name.
  void GetDisplayNames(std::vector<AString>& names, const IGeometryManager* manager) const;

private:
  // What IsEqual compares: the kind and the number(s) that kind compares.
  struct Key {
    int kind;
    std::int32_t first;
    std::int32_t second;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  // The first equal ID in list order and how many equal IDs the list holds
  // (more than one only after a renumbering merged numbers).
  struct Entry {
    List::iterator first;
    std::uint32_t copies;
  };
  static Key KeyOf(const CEntityID& id);
  // The number set of the key's kind; null for kinds without one.
  DenseIntSet* NumbersOf(const Key& key);
  bool OnlyNumberedKinds() const;
  void RecomputeType();
  void RebuildIndex();
  void CountKind(int kind, int delta);

  List m_IDs;
  int m_Type = kErrorEntityID;  // 12: empty
  FlatHashMap<Key, Entry, KeyHash> m_Index;
  // IDs per kind (0..12), so that removing from a mixed list finds the new
  // kind without a walk.
  std::array<std::uint32_t, kErrorEntityID + 1> m_KindCounts{};
  // The distinct numbers of the stored single kinds (body, face, edge,
  // vertex), one set per kind: two lists of those kinds alone compare set by
  // set, mostly word by word, where a lookup per ID in an index of a hundred
  // thousand entries would miss every cache.
  std::array<DenseIntSet, 4> m_Numbers;
};
