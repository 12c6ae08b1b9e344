// Lists of kernel entity handles that give the handles back when they die.
//
// The kernel's list operations hand out faces, edges, vertices and facet
// triangles that the caller owns. These lists are the vectors those operations
// fill; their destructor gives each handle back: faces, edges and vertices that
// have the kernel's editable interface through its Release (handles without it
// are not the list's to free and are left alone), triangles by deleting them.
//
//   CFacePtrList faces;
//   body->GetFaces(faces);                          // fills the vector
//   std::vector<std::int32_t> ids = faces.GetIDs();
//   // every face is released here
//
// The lists are not copyable (each handle is released once); moving hands the
// handles over.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "host/kernel/KernelEntities.h"
#include "host/kernel/Triangle.h"

// Editable: the kernel's interface whose Release gives the handle back.
template <class Entity, class Editable>
class CEntityPtrList_T : public std::vector<Entity*> {
public:
  CEntityPtrList_T() = default;
  CEntityPtrList_T(const CEntityPtrList_T&) = delete;
  CEntityPtrList_T& operator=(const CEntityPtrList_T&) = delete;
  CEntityPtrList_T(CEntityPtrList_T&& o) noexcept : std::vector<Entity*>(std::move(o)) { o.clear(); }
  CEntityPtrList_T& operator=(CEntityPtrList_T&& o) noexcept {
    if (this != &o) {
      ReleaseAll();
      std::vector<Entity*>::operator=(std::move(o));
      o.clear();
    }
    return *this;
  }
  ~CEntityPtrList_T() { ReleaseAll(); }

  // Gives every handle back and empties the list.
  void ReleaseAll() {
    for (Entity* e : *this)
      if (auto* editable = dynamic_cast<Editable*>(e)) editable->Release();
    this->clear();
  }

  // The elements' IDs in list order.
  std::vector<std::int32_t> GetIDs() const {
    std::vector<std::int32_t> ids;
    ids.reserve(this->size());
    for (const Entity* e : *this) ids.push_back(e ? e->GetID() : id::invalidID);
    return ids;
  }
};

using CFacePtrList = CEntityPtrList_T<IFace, IEditableFace>;
using CEdgePtrList = CEntityPtrList_T<IEdge, IEditableEdge>;
using CVertexPtrList = CEntityPtrList_T<IVertex, IEditableVertex>;

// Facet triangles: each is deleted when the list dies (null elements skipped).
class CTrianglePtrList : public std::vector<CTriangle*> {
public:
  CTrianglePtrList() = default;
  CTrianglePtrList(const CTrianglePtrList&) = delete;
  CTrianglePtrList& operator=(const CTrianglePtrList&) = delete;
  CTrianglePtrList(CTrianglePtrList&& o) noexcept : std::vector<CTriangle*>(std::move(o)) { o.clear(); }
  CTrianglePtrList& operator=(CTrianglePtrList&& o) noexcept {
    if (this != &o) {
      DeleteAll();
      std::vector<CTriangle*>::operator=(std::move(o));
      o.clear();
    }
    return *this;
  }
  ~CTrianglePtrList() { DeleteAll(); }

  void DeleteAll() {
    for (CTriangle* t : *this) delete t;
    clear();
  }
};
