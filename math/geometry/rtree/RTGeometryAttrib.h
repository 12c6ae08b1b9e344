// RTGeometryAttrib<G, A>: an R-tree entry holding a geometry (a Box or a
// Point) with an attribute and a visit index.
//
//   RTree tree(RTreeParams(tol, k_Degree_0, 0));
//   tree.Insert(RTGeometryAttrib<Box, int>(contour.GetBBox(), i));
//
// Two entries are equal when they are of the same type with equal geometry
// (exact) and equal attribute; the index is not compared. The geometric
// queries of IRTGeometry are not offered: searches use boxes only.
//
// Entries are made one by one for every box a tree holds, so they come from
// a pool of their type (RTSlotPool) rather than one heap call each; a derived
// type of another size uses the heap.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include "host/plinth/Assert.h"
#include "math/geometry/rtree/IRTGeometry.h"
#include "math/geometry/rtree/RTSlotPool.h"

namespace geom {

template <class G, class A>
class RTGeometryAttrib : public IRTGeometry {
public:
  RTGeometryAttrib(const G& geometry, const A& attrib) : m_Geometry(geometry), m_Attrib(attrib) {}
  RTGeometryAttrib(const RTGeometryAttrib&) = default;
  RTGeometryAttrib& operator=(const RTGeometryAttrib&) = default;

  static void* operator new(std::size_t size) {
    if (size != sizeof(RTGeometryAttrib) || alignof(RTGeometryAttrib) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
      return ::operator new(size);
    return Pool().Allocate();
  }
  static void operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size != sizeof(RTGeometryAttrib) || alignof(RTGeometryAttrib) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
      ::operator delete(p);
    else
      Pool().Free(p);
  }
  // Over-aligned derived types use the heap.
  static void* operator new(std::size_t size, std::align_val_t al) { return ::operator new(size, al); }
  static void operator delete(void* p, std::size_t size, std::align_val_t al) noexcept {
    ::operator delete(p, size, al);
  }

  Box GetBBox() const override { return GetBox_G(m_Geometry); }

  bool IsEqualTo(const IRTGeometry& other) const override {
    const RTGeometryAttrib* geom = dynamic_cast<const RTGeometryAttrib*>(&other);
    if (!QUO_ASSERT(geom != 0)) return false;
    return m_Geometry == geom->m_Geometry && m_Attrib == geom->m_Attrib;
  }

  std::unique_ptr<IRTGeometry> Clone() const override { return std::make_unique<RTGeometryAttrib>(*this); }

  void SetIndex(int index) override { m_Index = index; }
  int GetIndex() const override { return m_Index; }

  bool IntersectsWith(const IRTGeometry&, const Unit&) const override {
    QUO_ASSERT(!"Not implemented.");
    return false;
  }
  bool IntersectsWithBox(const Box&, const Unit&) const override {
    QUO_ASSERT(!"Not implemented.");
    return false;
  }

  const G& GetGeometry() const { return m_Geometry; }
  const A& GetAttrib() const { return m_Attrib; }
  void SetAttrib(const A& attrib) { m_Attrib = attrib; }

  G m_Geometry;
  A m_Attrib;
  int m_Index = -1;

private:
  static RTSlotPool& Pool() {
    static constinit RTSlotPool pool(sizeof(RTGeometryAttrib), alignof(RTGeometryAttrib));
    return pool;
  }
};

}  // namespace geom
