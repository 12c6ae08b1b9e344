// IRTGeometry: an entry of the R-tree (RTree): anything with a box.
//
// The tree stores entries it owns (Insert clones the caller's entry,
// InsertOwned adopts it) and reads their boxes when they go in: an entry's box
// must not change while the entry is in a tree. The query operations
// (IntersectsWith, IntersectsWithBox, GetDistanceTo, GetDistanceSegmentTo)
// drive RTree::Visit and RTree::FindNearest; entry types that take part in
// those override them, the defaults report that they are missing.
#pragma once

#include <cstdint>
#include <memory>

#include "host/plinth/AString.h"
#include "math/geometry/Box.h"
#include "math/geometry/DistanceSegment.h"

namespace geom {

class RTLeaf;

class IRTGeometry {
public:
  virtual ~IRTGeometry() = default;

  virtual Box GetBBox() const = 0;
  virtual bool IsEqualTo(const IRTGeometry& other) const = 0;
  virtual std::unique_ptr<IRTGeometry> Clone() const = 0;

  // Back pointer to the holding leaf; the default keeps none.
  virtual void SetNode(RTLeaf* leaf) {}
  virtual RTLeaf* GetNode() const { return nullptr; }
  // Visit stamp; the default keeps none.
  virtual void SetIndex(int index) {}
  virtual int GetIndex() const { return -1; }

  virtual bool IntersectsWith(const IRTGeometry& other, const Unit& tolerance) const;
  virtual bool IntersectsWithBox(const Box& box, const Unit& tolerance) const;
  // Distance from the entry to a box (the largest double by default).
  virtual Unit GetDistanceTo(const Box& box) const;
  // Shortest connection from this entry to the other.
  virtual DistanceSegment GetDistanceSegmentTo(const IRTGeometry& other) const;

  // Identifier for dumps: the entry's address.
  virtual std::uintptr_t GetId() const { return reinterpret_cast<std::uintptr_t>(this); }
  // Appends "\tGEOM:" and the identifier in hexadecimal.
  virtual void Dump(AString& text) const;

protected:
  IRTGeometry() = default;
  IRTGeometry(const IRTGeometry&) = default;
  IRTGeometry& operator=(const IRTGeometry&) = default;
};

}  // namespace geom
