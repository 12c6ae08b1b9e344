// Lists for walking the boundary of a face: face -> loops -> coedges.
//
// The kernel fills a CLoopList with the loops of a face (the outer boundary
// first, then the holes) and a CCoedgeList with the coedges of one loop, in
// order around it. The lists own the handles and give each back to the kernel
// (Release) when they die.
//
//   CLoopList loops;
//   face->GetLoops(loops);
//   for (ILoop* loop : loops) {
//     CCoedgeList coedges;
//     loop->GetCoedges(coedges);
//     std::vector<std::int32_t> ids = coedges.GetIDs();
//   }
//
// Not copyable (each handle is released once); moving hands the handles over.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "host/kernel/KernelEntities.h"
#include "host/plinth/Assert.h"

template <class Handle>
class CReleasingList_T : public std::vector<Handle*> {
public:
  CReleasingList_T() = default;
  CReleasingList_T(const CReleasingList_T&) = delete;
  CReleasingList_T& operator=(const CReleasingList_T&) = delete;
  CReleasingList_T(CReleasingList_T&& o) noexcept : std::vector<Handle*>(std::move(o)) { o.clear(); }
  CReleasingList_T& operator=(CReleasingList_T&& o) noexcept {
    if (this != &o) {
      ReleaseAll();
      std::vector<Handle*>::operator=(std::move(o));
      o.clear();
    }
    return *this;
  }
  ~CReleasingList_T() { ReleaseAll(); }

  // Gives every handle back (null elements are skipped) and empties the list.
  void ReleaseAll() {
    for (Handle* h : *this)
      if (h) h->Release();
    this->clear();
  }

protected:
  // The IDs in list order; a null element is reported with `check` and left out.
  std::vector<std::int32_t> CollectIDs(const char* check) const {
    std::vector<std::int32_t> ids;
    ids.reserve(this->size());
    for (const Handle* h : *this) {
      if (!h) {
        ProcessAssertFailure_G(__FILE__, __LINE__, check);
        continue;
      }
      ids.push_back(h->GetID());
    }
    return ids;
  }
};

class CLoopList : public CReleasingList_T<ILoop> {
public:
  // A null loop reports "currLoop".
  std::vector<std::int32_t> GetIDs() const { return CollectIDs("currLoop"); }
};

class CCoedgeList : public CReleasingList_T<ICoEdge> {
public:
  // A null coedge reports "currCoedge".
  std::vector<std::int32_t> GetIDs() const { return CollectIDs("currCoedge"); }
};
