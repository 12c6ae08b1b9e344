// The nodes of the R-tree: RTNode (inner node, up to four child nodes) and
// RTLeaf (up to four entries), both IRTNode.
//
// A node keeps each child's box in slot order, so searches and the leaf
// choice prune children without touching them. A node's own box (the union
// of its children's boxes) is its parent's copy; the root, and a node not yet
// in a parent, unite their children's boxes when asked. Keeping one copy of
// each box keeps a node within three cache lines. A node's box only changes
// in its parent's copy: through SetBox, RefreshBox, or a leaf's AddEntry
// (which extends it by the newcomer's box). Nodes own their children
// (and leaves their entries) through unique_ptr; parent links are plain
// pointers.
//
// Node kinds (CollectBoxes, dumps): 0 the root, 1 an inner node, 2 a leaf,
// 3 an entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/plinth/AString.h"
#include "math/geometry/Box.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/rtree/IRTGeometry.h"

namespace geom {

class RTree;
class IRTNode;
class RTNode;
class RTLeaf;

inline constexpr int kRTMaxChildren = 4;
inline constexpr int kRTMinNodeChildren = 2;
inline constexpr int kRTMinLeafChildren = 2;

// Bytes of a node that a search reads (see IRTNode's members).
inline constexpr std::size_t kRTSearchBytes = 3 * 64;

// Reusable work lists of a box search.
struct RTSearchScratch {
  std::vector<std::pair<const IRTNode*, std::uint64_t>> m_Level;
  std::vector<std::pair<const IRTNode*, std::uint64_t>> m_Next;
  std::vector<std::pair<const IRTNode*, std::uint64_t>> m_Leaves;
};

// Where an insertion goes: the leaf, and the inner node holding it with the
// leaf's slot there (null and -1 for a root leaf). All null when the tree is
// damaged.
struct RTLeafChoice {
  RTNode* m_Parent = nullptr;
  int m_Slot = -1;
  RTLeaf* m_Leaf = nullptr;
};

// An entry's place: its leaf and slot. (null, -1) is the end.
struct RTEntryPos {
  RTLeaf* m_Leaf = nullptr;
  int m_Index = -1;
};

class alignas(64) IRTNode {
public:
  virtual ~IRTNode();
  IRTNode(const IRTNode&) = delete;
  // Nodes come from a pool of large blocks, so that a tree's nodes share few
  // memory pages (see RTNode.cpp).
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, std::align_val_t);
  static void operator delete(void* p) noexcept;
  static void operator delete(void* p, std::align_val_t) noexcept;
  IRTNode& operator=(const IRTNode&) = delete;

  IRTNode* GetParent() const { return m_Parent; }
  void SetParent(IRTNode* parent) { m_Parent = parent; }
  bool IsLeaf() const { return m_IsLeaf; }
  int GetNChildren() const { return m_NChildren; }
  bool IsUnderfull() const { return m_NChildren < kRTMinNodeChildren; }
  // The parent's copy of this node's box; the union of the children's boxes
  // for a node without a parent (or one its parent no longer holds).
  Box GetBBox() const;
  // The union of the children's (entries') boxes, in slot order.
  Box UniteChildBoxes() const;
  // The box of the child (entry) in slot i, as this node last saw it.
  const Box& GetChildBox(int i) const { return m_ChildBoxes[i]; }
  virtual int GetNodeKind() const = 0;

  // Entries whose boxes meet the query within the tolerance (and, unless
  // box_only, whose IntersectsWithBox holds). Without a result vector the
  // walk stops at the first one. Tests this node's own box first.
  bool SearchInBox(const Box& query, bool box_only, std::vector<IRTGeometry*>* result, const Unit& tol) const;
  // The same with a result vector, walking the tree level by level so that
  // the nodes of one level load in parallel; the entries still come out in
  // depth-first order.
  bool SearchInBox(const Box& query, bool box_only, std::vector<IRTGeometry*>& result, const Unit& tol,
                   RTSearchScratch& scratch) const;
  // Every node box and entry box below, children before their node.
  virtual void CollectBoxes(std::vector<std::pair<Box, int>>& out) const = 0;
  // The leaf holding an entry equal to `entry` whose box is `box`.
  virtual RTLeaf* FindLeaf(const IRTGeometry& entry, const Box& box, const Unit& tol) = 0;
  // The leaf whose box grows least by `box` (Guttman's choice), with the
  // inner node holding it and its slot there (none for a root leaf). The
  // leaf itself is loaded only when it is full.
  RTLeafChoice ChooseLeaf(const Box& box, const Unit& tol);
  // For the child in slot i: the number of entries of a leaf, -1 for an
  // inner node.
  int GetLeafSize(int i) const { return static_cast<int>((m_LeafSizes >> (3 * i)) & 7u) - 1; }
  virtual IRTGeometry* GetGeometry(int index) const = 0;
  // Box from the children's (entries') boxes; empty without any.
  void RecalcBBox();
  // The same; false when the box stored for this node came out bit for bit
  // as it was (true for a node without a parent, which stores none).
  bool RefreshBox();
  virtual std::unique_ptr<IRTNode> RemoveChildNode(IRTNode* child) = 0;
  virtual bool CheckValidity(const Unit& tol, int& n_geometry) const = 0;
  virtual void Dump(AString& text) const = 0;
  virtual void FindNearest(const IRTGeometry& query, const Box& query_box, DistanceSegment& best,
                           IRTGeometry*& best_entry) const = 0;
  virtual bool Visit(const IRTGeometry& query, std::vector<IRTGeometry*>* result, const Unit& tol,
                     int stamp) const = 0;
  // The first entry at or after this node in walk order.
  virtual RTEntryPos GetFirstEntry() = 0;

protected:
  explicit IRTNode(bool is_leaf);
  // Sets the box and the parent's copy of it.
  void SetBox(const Box& box);
  void SetLeafSize(int i, int size) {
    m_LeafSizes = static_cast<std::uint16_t>((m_LeafSizes & ~(7u << (3 * i))) | (unsigned(size + 1) << (3 * i)));
  }
  // Slot i takes what slot `from` of `sizes` (an earlier m_LeafSizes) held.
  void CopyLeafSize(int i, std::uint16_t sizes, int from) {
    SetLeafSize(i, static_cast<int>((sizes >> (3 * from)) & 7u) - 1);
  }
  // Tells the parent this leaf's number of entries.
  void SyncLeafSize();
  virtual bool SearchChildren(const Box& query, bool box_only, std::vector<IRTGeometry*>* result,
                              double tol) const = 0;
  // Splits this full node and one newcomer between this node and a new
  // sibling by the five-box rule; `add` puts an item into a node of the kind.
  template <class Node, class Item>
  std::unique_ptr<Node> SplitFull(std::unique_ptr<Item>* slots, std::unique_ptr<Item> newcomer, const Box& newcomer_box,
                                  const Unit& tol, bool (Node::*add)(std::unique_ptr<Item>&, const Box&));

  // The whole node fits the three cache lines that a search and the leaf
  // choice load: the count, the kind, the parent link, the slots and the
  // child boxes.
  int m_NChildren = 0;
  const bool m_IsLeaf;
  // In an inner node, three bits per slot: 0 for an inner child, else the
  // number of entries of the leaf in the slot plus one. It lets an insertion
  // into a leaf with room skip loading the leaf (see ChooseLeaf).
  std::uint16_t m_LeafSizes = 0;
  IRTNode* m_Parent = nullptr;
  // The slots: child nodes in an RTNode, entries in an RTLeaf (the kind
  // decides which member is alive).
  union {
    std::unique_ptr<IRTNode> m_Nodes[kRTMaxChildren];
    std::unique_ptr<IRTGeometry> m_Geometry[kRTMaxChildren];
  };
  Box m_ChildBoxes[kRTMaxChildren];

  friend class RTNode;
  friend class RTLeaf;
  friend class RTree;
};

class RTNode : public IRTNode {
public:
  RTNode() : IRTNode(false) {}
  ~RTNode() override;

  int GetNodeKind() const override { return m_Parent ? 1 : 0; }
  IRTNode* GetChild(int i) const { return m_Nodes[i].get(); }
  int GetSlotOf(const IRTNode* child) const;

  // False (the node untouched) when four are held already.
  bool AddChild(std::unique_ptr<IRTNode>& node);
  // The same for a node whose box the caller knows (it must be the node's box).
  bool AddChild(std::unique_ptr<IRTNode>& node, const Box& box);
  // Removes and returns the last child; null when none.
  std::unique_ptr<IRTNode> PopChild();
  std::unique_ptr<IRTNode> RemoveChildNode(IRTNode* child) override;
  // Divides the four children and `newcomer` into this node and a new one.
  std::unique_ptr<RTNode> Split(std::unique_ptr<IRTNode> newcomer, const Unit& tol);
  // The first entry of the child after `child` (the first child for null).
  RTEntryPos GetNextEntry(const IRTNode* child);
  void SetChildBox(const IRTNode* child, const Box& box);
  // Starts loading the children whose boxes meet the query.
  void PrefetchMatchingChildren(const Box& query, double tol) const;

  void CollectBoxes(std::vector<std::pair<Box, int>>& out) const override;
  RTLeaf* FindLeaf(const IRTGeometry& entry, const Box& box, const Unit& tol) override;
  IRTGeometry* GetGeometry(int index) const override;
  bool CheckValidity(const Unit& tol, int& n_geometry) const override;
  void Dump(AString& text) const override;
  void FindNearest(const IRTGeometry& query, const Box& query_box, DistanceSegment& best,
                   IRTGeometry*& best_entry) const override;
  bool Visit(const IRTGeometry& query, std::vector<IRTGeometry*>* result, const Unit& tol,
             int stamp) const override;
  RTEntryPos GetFirstEntry() override { return GetNextEntry(nullptr); }

protected:
  bool SearchChildren(const Box& query, bool box_only, std::vector<IRTGeometry*>* result,
                      double tol) const override;

};

class RTLeaf : public IRTNode {
public:
  RTLeaf() : IRTNode(true) {}
  ~RTLeaf() override;
  // Leaves have a pool of their own (see RTNode.cpp).
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, std::align_val_t);
  static void operator delete(void* p) noexcept;
  static void operator delete(void* p, std::align_val_t) noexcept;

  int GetNodeKind() const override { return m_Parent ? 2 : 0; }

  // False (the entry untouched) when four are held already; else the leaf
  // owns the entry and the entry's back pointer names this leaf.
  bool AddEntry(std::unique_ptr<IRTGeometry>& entry);
  // The same for an entry whose box the caller knows (it must be GetBBox's).
  bool AddEntry(std::unique_ptr<IRTGeometry>& entry, const Box& box);
  // AddEntry into this leaf, held in `parent`'s `slot` and not full, without
  // reading the leaf (the caller brings its boxes above `parent` up to date).
  void AddEntryUnread(RTNode& parent, int slot, std::unique_ptr<IRTGeometry>& entry, const Box& box);
  // Takes out the first entry equal to `entry` (its back pointer cleared);
  // null when there is none.
  std::unique_ptr<IRTGeometry> RemoveEntry(const IRTGeometry& entry);
  // Takes out the entry of a slot, leaving the slot empty (the count stays).
  std::unique_ptr<IRTGeometry> TakeEntry(int index);
  IRTGeometry* GetEntry(int index) const;
  // Divides the four entries and `entry` into this leaf and a new one.
  std::unique_ptr<RTLeaf> SplitWithEntry(std::unique_ptr<IRTGeometry> entry, const Unit& tol);
  // The entry after slot `index` in walk order.
  RTEntryPos GetNextEntry(int index);
  std::unique_ptr<IRTNode> RemoveChildNode(IRTNode* child) override;
  // Forgets every slot (used when the entries were taken out).
  void ClearSlots();

  void CollectBoxes(std::vector<std::pair<Box, int>>& out) const override;
  RTLeaf* FindLeaf(const IRTGeometry& entry, const Box& box, const Unit& tol) override;
  IRTGeometry* GetGeometry(int index) const override;
  bool CheckValidity(const Unit& tol, int& n_geometry) const override;
  void Dump(AString& text) const override;
  void FindNearest(const IRTGeometry& query, const Box& query_box, DistanceSegment& best,
                   IRTGeometry*& best_entry) const override;
  bool Visit(const IRTGeometry& query, std::vector<IRTGeometry*>* result, const Unit& tol,
             int stamp) const override;
  RTEntryPos GetFirstEntry() override { return GetNextEntry(-1); }

protected:
  bool SearchChildren(const Box& query, bool box_only, std::vector<IRTGeometry*>* result,
                      double tol) const override;

private:
  friend class IRTNode;
  // Puts the entry into slot n (the count, or what the parent says it is)
  // and extends the box and size that `parent` holds in `slot` (if any).
  void Append(int n, std::unique_ptr<IRTGeometry>& entry, const Box& box, RTNode* parent, int slot);
};

// Width, height and area of a box without the emptiness checks of Box (an
// empty box has area 0); the same arithmetic as Box::GetWidth and GetArea.
inline double RTWidth(const Box& b) { return b.GetXRange().GetRawMax() - b.GetXRange().GetRawMin(); }
inline double RTHeight(const Box& b) { return b.GetYRange().GetRawMax() - b.GetYRange().GetRawMin(); }
inline double RTArea(const Box& b) { return b.IsEmpty() ? 0.0 : RTWidth(b) * RTHeight(b); }

// Box a meets box b within t: a grown by t overlaps b (Box::IntersectsWith).
inline bool RTBoxesMeet(const Box& a, const Box& b, double t) {
  if (a.IsEmpty() || b.IsEmpty()) return false;
  const Range_T<double>& ax = a.GetXRange();
  const Range_T<double>& ay = a.GetYRange();
  const Range_T<double>& bx = b.GetXRange();
  const Range_T<double>& by = b.GetYRange();
  return !(bx.GetRawMax() < ax.GetRawMin() - t) && !(ax.GetRawMax() + t < bx.GetRawMin()) &&
         !(by.GetRawMax() < ay.GetRawMin() - t) && !(ay.GetRawMax() + t < by.GetRawMin());
}

// Bit i set when RTBoxesMeet(boxes[i], query, t) holds, for the first n of
// four boxes (all four are read; the rest may hold anything). The query must
// not be empty. Free of branches, so that the answer costs the same whatever
// the boxes are.
inline unsigned RTMeetMask(const Box (&boxes)[kRTMaxChildren], int n, const Box& query, double t) {
  const double qx0 = query.GetXRange().GetRawMin();
  const double qx1 = query.GetXRange().GetRawMax();
  const double qy0 = query.GetYRange().GetRawMin();
  const double qy1 = query.GetYRange().GetRawMax();
  unsigned mask = 0;
#if defined(__SSE2__)
  // Two bounds per instruction; cmpnlt is !(a < b), as in RTBoxesMeet.
  static_assert(sizeof(Range_T<double>) == 2 * sizeof(double));  // (min, max) side by side
  const __m128d qxr = _mm_set_pd(qx0, qx1);  // (qx1, qx0)
  const __m128d qyr = _mm_set_pd(qy0, qy1);
  const __m128d grow = _mm_set_pd(t, -t);   // x0 - t is x0 + (-t) exactly
  for (int i = 0; i < kRTMaxChildren; ++i) {
    const __m128d bx = _mm_loadu_pd(&boxes[i].GetXRange().GetRawMin());  // (x0, x1)
    const __m128d by = _mm_loadu_pd(&boxes[i].GetYRange().GetRawMin());  // (y0, y1)
    const __m128d gx = _mm_add_pd(bx, grow);  // (x0 - t, x1 + t)
    const __m128d gy = _mm_add_pd(by, grow);
    // (!(qx1 < x0 - t), !(x1 + t < qx0)) and the same in y.
    const __m128d mx = _mm_cmpnlt_pd(_mm_move_sd(gx, qxr), _mm_move_sd(qxr, gx));
    const __m128d my = _mm_cmpnlt_pd(_mm_move_sd(gy, qyr), _mm_move_sd(qyr, gy));
    // (!(x1 < x0), !(y1 < y0)): not empty.
    const __m128d ne = _mm_cmpnlt_pd(_mm_unpackhi_pd(bx, by), _mm_unpacklo_pd(bx, by));
    const bool meet = _mm_movemask_pd(_mm_and_pd(_mm_and_pd(mx, my), ne)) == 3;
    mask |= static_cast<unsigned>(meet) << i;
  }
#else
  for (int i = 0; i < kRTMaxChildren; ++i) {
    const double x0 = boxes[i].GetXRange().GetRawMin();
    const double x1 = boxes[i].GetXRange().GetRawMax();
    const double y0 = boxes[i].GetYRange().GetRawMin();
    const double y1 = boxes[i].GetYRange().GetRawMax();
    const bool meet = !(x1 < x0) & !(y1 < y0) & !(qx1 < x0 - t) & !(x1 + t < qx0) & !(qy1 < y0 - t) & !(y1 + t < qy0);
    mask |= static_cast<unsigned>(meet) << i;
  }
#endif
  return mask & ((1u << n) - 1);
}

// `inner` lies in `outer` grown by t, bounds included; an empty inner box
// lies in anything.
inline bool RTBoxContains(const Box& outer, const Box& inner, double t) {
  if (inner.IsEmpty()) return true;
  if (outer.IsEmpty()) return false;
  return inner.GetXRange().GetRawMin() >= outer.GetXRange().GetRawMin() - t &&
         inner.GetXRange().GetRawMax() <= outer.GetXRange().GetRawMax() + t &&
         inner.GetYRange().GetRawMin() >= outer.GetYRange().GetRawMin() - t &&
         inner.GetYRange().GetRawMax() <= outer.GetYRange().GetRawMax() + t;
}

}  // namespace geom
