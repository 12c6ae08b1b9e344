// RTree: a bounding-box index over polymorphic entries (IRTGeometry).
//
// Nodes hold at most four children; a fifth splits the node (RTSplit) and
// splits climb to a new root. The tree answers box searches within its
// tolerance, walks all entries, finds the nearest entry to a query entry and
// collects entries connected to a query; removal re-inserts the contents of
// nodes that become underfull.
//
//   RTree tree(RTreeParams(tol, k_Degree_0, 0));
//   tree.Insert(RTGeometryAttrib<Box, int>(box, 7));       // stores a clone
//   std::vector<IRTGeometry*> hits;
//   tree.Search(query, true, &hits);                       // boxes only
//   for (IRTGeometry* e : tree) ...                        // every entry
//
// Ownership: the tree owns every stored entry (Insert clones, InsertOwned
// adopts) and destroys it on Remove, Clear or destruction; pointers handed out
// by Search, Visit and iteration stay valid until then. Boxes meet when they
// overlap within the tolerance (touching counts); "inside" tests include the
// bounds.
#pragma once

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "math/geometry/rtree/IRTGeometry.h"
#include "math/geometry/rtree/RTNode.h"

namespace geom {

// The tree's parameters: the tolerance is the only value the tree reads; the
// angle and the third value are kept for the caller.
struct RTreeParams {
  RTreeParams() = default;
  RTreeParams(const Unit& tolerance, const Angle& angle, double value)
      : m_Tolerance(tolerance), m_Angle(angle), m_Value(value) {}

  friend bool operator==(const RTreeParams& a, const RTreeParams& b) {
    return a.m_Tolerance == b.m_Tolerance && a.m_Angle == b.m_Angle && a.m_Value == b.m_Value;
  }
  friend bool operator!=(const RTreeParams& a, const RTreeParams& b) { return !(a == b); }

  // One function item under `name`: tolerance, angle in radians, value.
  bool WriteToBlock(io::CBlock& block, const AString& name) const;
  // 0 read, 2 missing, -1 bad arguments (the parameters then stay unchanged).
  io::ReadError ReadFromBlock(const io::CBlock& block, const AString& name);

  Unit m_Tolerance;
  Angle m_Angle;
  double m_Value = 0.0;
};

class RTree {
public:
  // Walks every entry, leaf by leaf.
  class Iterator {
  public:
    Iterator() = default;
    explicit Iterator(RTEntryPos pos) : m_Pos(pos) {}
    IRTGeometry* operator*() const;
    IRTGeometry* operator->() const { return **this; }
    Iterator& operator++();
    bool operator==(const Iterator& o) const {
      return m_Pos.m_Leaf == o.m_Pos.m_Leaf && m_Pos.m_Index == o.m_Pos.m_Index;
    }
    RTEntryPos m_Pos;
  };

  explicit RTree(const RTreeParams& params = RTreeParams()) : m_Params(params) {}
  ~RTree();
  RTree(const RTree&) = delete;
  RTree& operator=(const RTree&) = delete;

  const RTreeParams& GetParams() const { return m_Params; }
  const Unit& GetTolerance() const { return m_Params.m_Tolerance; }
  IRTNode* GetRoot() const { return m_Root.get(); }
  bool IsEmpty() const { return !m_Root; }

  // Stores a clone of the entry.
  bool Insert(const IRTGeometry& entry);
  // Stores the entry itself; false (the entry destroyed) when it cannot go in.
  bool InsertOwned(std::unique_ptr<IRTGeometry> geometry);
  // Removes and destroys one stored entry equal to `entry` (found through its
  // back pointer, else by its box); true when one was removed. `entry` may be
  // the stored entry itself, which is then gone.
  bool Remove(const IRTGeometry& entry);
  void Clear() { m_Root.reset(); }

  // Packs all entries at once into an empty tree (sort-tile-recursive: the
  // entries are cut into vertical slices by box centre, each slice sorted
  // upwards and cut into full nodes, and the same again for every level).
  // The tree answers exactly as one filled by InsertOwned, with tighter and
  // fewer-overlapping nodes; every non-root node holds 2..4 children.
  // Asserts "IsEmpty()" and changes nothing when the tree holds entries; a
  // null entry is skipped. Later inserts and removals work as usual.
  bool Build(std::vector<std::unique_ptr<IRTGeometry>> entries);

  // Entries whose boxes meet the query within the tolerance (and, unless
  // box_only, whose IntersectsWithBox holds), appended to `result`; with a
  // null vector only whether there is one.
  bool Search(const Box& query, bool box_only, std::vector<IRTGeometry*>* result) const;
  // The entry nearest to `query` (other than entries equal to it): `best`
  // and `best_entry` receive the connection and the entry (null when none).
  void FindNearest(const IRTGeometry& query, DistanceSegment& best, IRTGeometry*& best_entry) const;
  // Entries meeting `query` (IntersectsWith within the tolerance) that this
  // walk has not stamped yet; they get the stamp. `new_stamp` starts a walk.
  bool Visit(const IRTGeometry& query, std::vector<IRTGeometry*>* result, bool new_stamp);
  // Every entry reachable from `query` through meeting entries.
  bool CollectConnected(const IRTGeometry& query, std::set<IRTGeometry*>& connected, bool new_stamp);
  // Every node box with its kind, children before their node, a leaf's entry
  // boxes (kind 3) before the leaf's own box.
  void CollectBoxes(std::vector<std::pair<Box, int>>& out) const;
  // Structure, boxes and back pointers; with expected_count > 0 also the
  // number of entries. True for an empty tree.
  bool CheckValidity(int expected_count = 0) const;
  Box GetBBox() const { return m_Root ? m_Root->GetBBox() : Box(); }
  int GetStamp() const { return m_Stamp; }

  void Dump(AString& text) const;
  void DebugDump() const;

  Iterator Begin() const;
  Iterator End() const { return Iterator(); }
  Iterator begin() const { return Begin(); }
  Iterator end() const { return End(); }

private:
  void InsertIntoLeaf(RTLeaf* leaf, std::unique_ptr<IRTGeometry> geometry);
  // Walks up from `node` carrying a split-off sibling; a sibling left at the
  // top gets a new root together with the old one.
  void AdjustTree(IRTNode* node, std::unique_ptr<IRTNode> sibling);
  void CondenseTree(IRTNode* node);

  RTreeParams m_Params;
  std::unique_ptr<IRTNode> m_Root;
  mutable RTSearchScratch m_Scratch;  // reused by Search
  bool m_Condensing = false;          // inside CondenseTree
  int m_Stamp = 0;
};

}  // namespace geom
