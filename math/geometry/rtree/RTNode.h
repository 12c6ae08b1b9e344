// The nodes of the R-tree: RTNode (inner node, up to four child nodes) and
// RTLeaf (up to four entries), both IRTNode.
//
// A node keeps its own box (the union of its children's boxes) and a copy of
// each child's box in slot order, so searches prune children without
// touching them. A node's box only changes through SetBox, which also
// refreshes the parent's copy. Nodes own their children (and leaves their
// entries) through unique_ptr; parent links are plain pointers.
//
// Node kinds (CollectBoxes, dumps): 0 the root, 1 an inner node, 2 a leaf,
// 3 an entry.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "host/plinth/AString.h"
#include "math/geometry/Box.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/rtree/IRTGeometry.h"

namespace geom {

class RTree;
class RTNode;
class RTLeaf;

inline constexpr int kRTMaxChildren = 4;
inline constexpr int kRTMinNodeChildren = 2;
inline constexpr int kRTMinLeafChildren = 2;

// An entry's place: its leaf and slot. (null, -1) is the end.
struct RTEntryPos {
  RTLeaf* m_Leaf = nullptr;
  int m_Index = -1;
};

class IRTNode {
public:
  virtual ~IRTNode() = default;
  IRTNode(const IRTNode&) = delete;
  IRTNode& operator=(const IRTNode&) = delete;

  IRTNode* GetParent() const { return m_Parent; }
  void SetParent(IRTNode* parent) { m_Parent = parent; }
  virtual bool IsLeaf() const = 0;
  int GetNChildren() const { return m_NChildren; }
  bool IsUnderfull() const { return m_NChildren < kRTMinNodeChildren; }
  const Box& GetBBox() const { return m_Box; }
  // The box of the child (entry) in slot i, as this node last saw it.
  const Box& GetChildBox(int i) const { return m_ChildBoxes[i]; }
  virtual int GetNodeKind() const = 0;

  // Entries whose boxes meet the query within the tolerance (and, unless
  // box_only, whose IntersectsWithBox holds). Without a result vector the
  // walk stops at the first one. Tests this node's own box first.
  bool SearchInBox(const Box& query, bool box_only, std::vector<IRTGeometry*>* result, const Unit& tol) const;
  // Every node box and entry box below, children before their node.
  virtual void CollectBoxes(std::vector<std::pair<Box, int>>& out) const = 0;
  // The leaf holding an entry equal to `entry` whose box is `box`.
  virtual RTLeaf* FindLeaf(const IRTGeometry& entry, const Box& box, const Unit& tol) = 0;
  // The leaf whose box grows least by `box` (Guttman's choice).
  RTLeaf* ChooseLeaf(const Box& box, const Unit& tol);
  virtual IRTGeometry* GetGeometry(int index) const = 0;
  // Box from the children's (entries') boxes; empty without any.
  void RecalcBBox();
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
  IRTNode() = default;
  // Sets the box and the parent's copy of it.
  void SetBox(const Box& box);
  virtual bool SearchChildren(const Box& query, bool box_only, std::vector<IRTGeometry*>* result,
                              double tol) const = 0;

  IRTNode* m_Parent = nullptr;
  int m_NChildren = 0;
  Box m_Box;
  Box m_ChildBoxes[kRTMaxChildren];

  friend class RTNode;
  friend class RTLeaf;
  friend class RTree;
};

class RTNode : public IRTNode {
public:
  RTNode() = default;
  ~RTNode() override;

  bool IsLeaf() const override { return false; }
  int GetNodeKind() const override { return m_Parent ? 1 : 0; }
  IRTNode* GetChild(int i) const { return m_Nodes[i].get(); }
  int GetSlotOf(const IRTNode* child) const;

  // False (the node untouched) when four are held already.
  bool AddChild(std::unique_ptr<IRTNode>& node);
  // Removes and returns the last child; null when none.
  std::unique_ptr<IRTNode> PopChild();
  std::unique_ptr<IRTNode> RemoveChildNode(IRTNode* child) override;
  // Divides the four children and `newcomer` into this node and a new one.
  std::unique_ptr<RTNode> Split(std::unique_ptr<IRTNode> newcomer, const Unit& tol);
  // The first entry of the child after `child` (the first child for null).
  RTEntryPos GetNextEntry(const IRTNode* child);
  void SetChildBox(const IRTNode* child, const Box& box);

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

private:
  std::unique_ptr<IRTNode> m_Nodes[kRTMaxChildren];
};

class RTLeaf : public IRTNode {
public:
  RTLeaf() = default;
  ~RTLeaf() override;

  bool IsLeaf() const override { return true; }
  int GetNodeKind() const override { return m_Parent ? 2 : 0; }

  // False (the entry untouched) when four are held already; else the leaf
  // owns the entry and the entry's back pointer names this leaf.
  bool AddEntry(std::unique_ptr<IRTGeometry>& entry);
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
  std::unique_ptr<IRTGeometry> m_Geometry[kRTMaxChildren];
};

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
