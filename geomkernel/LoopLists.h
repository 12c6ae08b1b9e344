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

#include "geomkernel/EntityPtrLists.h"
#include "host/kernel/KernelEntities.h"
#include "host/plinth/Assert.h"

// Loops and coedges are given back through their own Release.
struct CReleaseHandle {
  template <class Handle>
  void operator()(Handle* h) const {
    if (h) h->Release();
  }
};

// The IDs in list order; a null element is reported with `check` and left out.
template <class Handle>
std::vector<std::int32_t> CollectHandleIDs(const std::vector<Handle*>& list, const char* check) {
  std::vector<std::int32_t> ids;
  ids.reserve(list.size());
  for (const Handle* h : list) {
    if (!h) {
      ProcessAssertFailure_G(__FILE__, __LINE__, check);
      continue;
    }
    ids.push_back(h->GetID());
  }
  return ids;
}

class CLoopList : public CHandleList_T<ILoop, CReleaseHandle> {
public:
  // A null loop reports "currLoop".
  std::vector<std::int32_t> GetIDs() const { return CollectHandleIDs<ILoop>(*this, "currLoop"); }
};

class CCoedgeList : public CHandleList_T<ICoEdge, CReleaseHandle> {
public:
  // A null coedge reports "currCoedge".
  std::vector<std::int32_t> GetIDs() const { return CollectHandleIDs<ICoEdge>(*this, "currCoedge"); }
};
