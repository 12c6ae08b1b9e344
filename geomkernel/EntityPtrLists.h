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

// A vector of handles that gives each back when the list dies or is
// reassigned; `Releaser` says how one handle is given back (null elements
// included: the releaser decides).
template <class Handle, class Releaser>
class CHandleList_T : public std::vector<Handle*> {
public:
  CHandleList_T() = default;
  CHandleList_T(const CHandleList_T&) = delete;
  CHandleList_T& operator=(const CHandleList_T&) = delete;
  CHandleList_T(CHandleList_T&& o) noexcept : std::vector<Handle*>(std::move(o)) { o.clear(); }
  CHandleList_T& operator=(CHandleList_T&& o) noexcept {
    if (this != &o) {
      ReleaseAll();
      std::vector<Handle*>::operator=(std::move(o));
      o.clear();
    }
    return *this;
  }
  ~CHandleList_T() { ReleaseAll(); }

  // Gives every handle back and empties the list.
  void ReleaseAll() {
    for (Handle* h : *this) Releaser()(h);
    this->clear();
  }
};

// Editable: the kernel's interface whose Release gives the handle back.
template <class Entity, class Editable>
struct CReleaseEditable_T {
  void operator()(Entity* e) const {
    if (auto* editable = dynamic_cast<Editable*>(e)) editable->Release();
  }
};

template <class Entity, class Editable>
class CEntityPtrList_T : public CHandleList_T<Entity, CReleaseEditable_T<Entity, Editable>> {
public:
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
struct CDeleteTriangle {
  void operator()(CTriangle* t) const { delete t; }
};
class CTrianglePtrList : public CHandleList_T<CTriangle, CDeleteTriangle> {
public:
  void DeleteAll() { ReleaseAll(); }
};
