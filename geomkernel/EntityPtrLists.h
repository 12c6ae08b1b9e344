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

// A vector of handles that it owns: `Free` (a function object taking T*)
// gives one back. Not copyable; moving hands the handles over and leaves the
// source empty; a list that is moved onto frees its own handles first.
template <class T, class Free>
class COwningPtrList_T : public std::vector<T*> {
public:
  COwningPtrList_T() = default;
  COwningPtrList_T(const COwningPtrList_T&) = delete;
  COwningPtrList_T& operator=(const COwningPtrList_T&) = delete;
  COwningPtrList_T(COwningPtrList_T&& o) noexcept : std::vector<T*>(std::move(o)) { o.clear(); }
  COwningPtrList_T& operator=(COwningPtrList_T&& o) noexcept {
    if (this != &o) {
      FreeAll();
      std::vector<T*>::operator=(std::move(o));
      o.clear();
    }
    return *this;
  }
  ~COwningPtrList_T() { FreeAll(); }

  // Gives every handle back and empties the list.
  void FreeAll() {
    for (T* p : *this) Free()(p);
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
class CEntityPtrList_T : public COwningPtrList_T<Entity, CReleaseEditable_T<Entity, Editable>> {
public:
  // Gives every handle back and empties the list.
  void ReleaseAll() { this->FreeAll(); }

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

struct CDeleteTriangle {
  void operator()(CTriangle* t) const { delete t; }
};

// Facet triangles: each is deleted when the list dies (null elements skipped).
class CTrianglePtrList : public COwningPtrList_T<CTriangle, CDeleteTriangle> {
public:
  void DeleteAll() { FreeAll(); }
};
