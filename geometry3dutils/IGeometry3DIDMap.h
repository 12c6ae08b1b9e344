// IGeometry3DIDMap: old entity numbers to new ones after the model copied,
// pasted, duplicated, split or renumbered bodies.
//
// Everything that refers to geometry by number (entity IDs and lists, geometry
// positions, boundaries, kernel-operation parameters) offers RemapIDs(map) and
// asks the map for each number it holds:
//
//   void CFaceEntityID::RemapIDs(const IGeometry3DIDMap* map) { m_ID = map->GetNewFaceID(m_ID); }
//
// What a lookup gives for a number the map does not hold is the map's rule
// (CGeometry3DIDMap: the old number, or id::invalidID). The interface has no
// virtual destructor: nobody deletes a map through it.
#pragma once

#include <vector>

#include "host/plinth/AString.h"

class CTransf3D;

class IGeometry3DIDMap {
public:
  // Entity classes of GetNewEntityID and HasSplitEntities. They are also the
  // numbers of the face, edge and vertex position types of CGeometryPosition.
  enum EntityClass { kFaceClass = 0, kEdgeClass = 1, kVertexClass = 2 };

  virtual void CopyFrom(const IGeometry3DIDMap* other) = 0;
  virtual void MergeFrom(const IGeometry3DIDMap* other) = 0;
  virtual int GetNewPartID(int oldID) const = 0;
  virtual int GetNewFaceID(int oldID) const = 0;
  virtual int GetNewEdgeID(int oldID) const = 0;
  virtual int GetNewVertexID(int oldID) const = 0;
  virtual int GetNewFifthID(int oldID) const = 0;
  virtual int GetNewEntityID(int oldID, int entityClass) const = 0;
  virtual AString GetNewFirstName(const AString& oldName) const = 0;
  virtual AString GetNewSecondName(const AString& oldName) const = 0;
  // Gives the transform of a new coordinate system in `out` and returns `out`.
  virtual CTransf3D& GetLocalCSTransform(int newID, CTransf3D& out) const = 0;
  virtual bool HasSplitEntities(int entityClass) const = 0;
  // The entities an old one was split into; false (out untouched) when it was not split.
  virtual bool GetNewIDs(std::vector<int>& out, int oldID) const = 0;

protected:
  ~IGeometry3DIDMap() = default;
};
