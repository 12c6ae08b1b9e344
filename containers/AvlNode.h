// AvlNode: the header of every AVL tree node: three links and one packed flag word.
//
// The tree is a sequence, not a search tree: a node's place is its in-order
// position, reached by navigation or by index through the subtree counts.
//
// Links. `m_Child` is the first child (the left child when there is one, else
// the right child), `m_Right` the right child and `m_Parent` the parent (null
// at the root). A left child could instead link to its right sibling and reach
// the parent through it, saving `m_Right`; with plain links a search that
// turns right loads one node per level, and a climb towards the root never
// reads or writes a node off its own path. Insertion and removal climb on
// every change, since counts are kept to the root. Links are written only
// through SetLinks and Hang (under SetChildren, LinkChild, ReplaceSide and
// the rotations) and Reset; CheckSubTree verifies that they agree.
//
// Flag word (explicit 32-bit masks, independent of the pointer width):
//   bit 0      m_IsLeft: the node is a left child (always clear at the root)
//   bits 1-3   balance: signed, height(right) - height(left); -1..+1 at rest,
//              -2/+2 only inside a repair
//   bits 4-30  m_SubTreeNodesCount: nodes in the subtree, 27 bits, read
//              sign-extended (at most k_MaxSubTreeCount)
//   bit 31     update flag: the subtree changed and the tree's node-update
//              callback has not seen the node yet
// A reset node has no links, balance 0, count 1 and the update flag set; a node
// back in its pool carries the flag word k_FreedPattern (count -12345, which no
// live node has).
//
// The structure operations return the new root of the whole tree; the tree
// object (AvlTree) keeps first/last/root and runs the update callback.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "host/plinth/Assert.h"

class AvlNode {
public:
  static constexpr std::uint32_t k_IsLeftMask = 0x00000001u;
  static constexpr std::uint32_t k_BalanceMask = 0x0000000Eu;
  static constexpr std::uint32_t k_CountMask = 0x7FFFFFF0u;
  static constexpr std::uint32_t k_UpdateMask = 0x80000000u;
  static constexpr std::uint32_t k_ResetPattern = 0x80000010u;  // count 1, update flag
  static constexpr std::uint32_t k_FreedPattern = 0xFFFCFC70u;
  static constexpr std::int32_t k_MaxSubTreeCount = (1 << 26) - 1;

  AvlNode() = default;
  // Nodes are linked by address: copying one would copy its links.
  AvlNode(const AvlNode&) = delete;
  AvlNode& operator=(const AvlNode&) = delete;

  // --- flag word -----------------------------------------------------------
  bool IsLeft() const { return (m_Flags & k_IsLeftMask) != 0; }
  void SetIsLeft(bool left) { m_Flags = left ? (m_Flags | k_IsLeftMask) : (m_Flags & ~k_IsLeftMask); }
  int GetBalance() const { return static_cast<std::int32_t>(m_Flags << 28) >> 29; }
  void SetBalance(int b) {
    m_Flags = (m_Flags & ~k_BalanceMask) | ((static_cast<std::uint32_t>(b) << 1) & k_BalanceMask);
  }
  std::int32_t GetSubTreeNodesCount() const { return static_cast<std::int32_t>(m_Flags << 1) >> 5; }
  void SetSubTreeNodesCount(std::int32_t c) {
    m_Flags = (m_Flags & ~k_CountMask) | ((static_cast<std::uint32_t>(c) << 4) & k_CountMask);
  }
  // Count plus delta, and the update flag set: one add on the packed word. The
  // count stays within its field: an ancestor of a change keeps at least one
  // node and a tree never grows past k_MaxSubTreeCount.
  void AddToCountAndFlag(std::int32_t delta) {
    m_Flags = (m_Flags + (static_cast<std::uint32_t>(delta) << 4)) | k_UpdateMask;
  }
  bool NeedsUpdate() const { return (m_Flags & k_UpdateMask) != 0; }
  void SetNeedsUpdate() { m_Flags |= k_UpdateMask; }
  void ClearNeedsUpdate() { m_Flags &= ~k_UpdateMask; }
  std::uint32_t GetFlagWord() const { return m_Flags; }
  void SetFlagWord(std::uint32_t w) { m_Flags = w; }

  // Back to the reset state: no links, balance 0, count 1, update flag set;
  // the m_IsLeft bit is kept.
  void Reset() {
    m_Child = nullptr;
    m_Right = nullptr;
    m_Parent = nullptr;
    m_Flags = (m_Flags & k_IsLeftMask) | k_ResetPattern;
  }
  // Stamp of a node returned to its pool.
  void MarkFreed() {
    Reset();
    m_Flags = (m_Flags & k_IsLeftMask) | k_FreedPattern;
  }
  bool IsFreed() const { return (m_Flags | k_IsLeftMask) == (k_FreedPattern | k_IsLeftMask); }

  // --- relations -------------------------------------------------------------
  // The first child is the left one unless it is the right child itself.
  AvlNode* GetLeft() const { return m_Child != m_Right ? m_Child : nullptr; }
  AvlNode* GetRight() const;
  AvlNode* GetParent() const;
  // The parent link as stored, without the check of GetParent: for the
  // climbs of insertion and removal, whose links CheckSubTree verifies.
  AvlNode* GetParentLink() const { return m_Parent; }
  AvlNode* GetSibling() const;
  // The right link as stored, without the checks of GetRight (for prefetching
  // and for search descents; CheckSubTree verifies the links).
  AvlNode* GetRightLink() const { return m_Right; }
  // Starts loading the children of both children (without a left child the
  // first child is the right one, asked for twice). A descent that calls this
  // at every node keeps two levels in flight: in a tree larger than the
  // caches it waits for about every other node on its path, not every one.
  // Forced inline: GCC takes a function that only prefetches for one without
  // effects and drops calls to it that it has not inlined yet.
  __attribute__((always_inline)) void PrefetchGrandChildren() const {
    if (const AvlNode* c = m_Child) {
      __builtin_prefetch(c->m_Child);
      __builtin_prefetch(c->m_Right);
    }
    if (const AvlNode* r = m_Right) {
      __builtin_prefetch(r->m_Child);
      __builtin_prefetch(r->m_Right);
    }
  }

  static std::int32_t CountOf(const AvlNode* n) { return n ? n->GetSubTreeNodesCount() : 0; }

  // --- navigation --------------------------------------------------------------
  AvlNode* GetLeftMost();
  AvlNode* GetRightMost();
  AvlNode* GetNext();
  AvlNode* GetPrev();
  AvlNode* GetNextAncestor();
  AvlNode* GetPrevAncestor();
  AvlNode* _getRoot();
  std::int32_t GetIndex() const;
  AvlNode* GetNodeAt(std::int32_t j);
  AvlNode* GetNodeAtFromEnd(std::int32_t j);
  AvlNode* GetNodeAfter(std::int32_t j);
  AvlNode* GetNodeBefore(std::int32_t j);
  AvlNode* Advance(std::int32_t j);
  AvlNode* Retreat(std::int32_t j);

  // --- checking aids (recursive) -----------------------------------------------
  int GetHeight() const;
  std::int32_t CountNodes() const;
  bool ContainsNode(const AvlNode* n) const;
  // Height found by always descending on the side the balance names
  // (right for +1, else left).
  int GetBalancePathHeight() const;
  // Sum over the subtree of |left count - right count|.
  std::int64_t GetCountImbalance() const;
  // Verifies balances, heights and counts; on the first fault writes one line
  // to standard error and returns false. A null subtree is sound.
  static bool CheckSubTree(const AvlNode* n);
  // Whether the first-child and right links name the same children (the
  // first child is the right one exactly when there is no left child) and
  // every child links back to this node on its own side.
  bool LinksAgree() const;
  static void DumpSubTree(std::ostream& os, const AvlNode* n, int depth = 0);

  // --- counts and update flags -------------------------------------------------
  void RecalcCount();
  AvlNode* RecalcCountsToRoot();
  void SetChildren(AvlNode* left, AvlNode* right);
  // Hangs `child` on one side in place of the subtree that hung there, whose
  // node count changed by `delta`; the other side stays. The links and count
  // come out as SetChildren would make them, but the other child is neither
  // read nor written: on a repair path it is usually a node no search has
  // touched.
  void ReplaceSide(bool left_side, AvlNode* child, std::int32_t delta);
  // The linking of ReplaceSide alone: no count or flag changes.
  void LinkChild(bool left_side, AvlNode* child);
  static void InvalidatePathToRoot(AvlNode* n);
  void InvalidateSubTree();
  void ResetSubTree();
  void MirrorSubTree();

  // --- structure changes; each returns the new root of the whole tree ----------
  static AvlNode* InsertAfter(AvlNode* node_to_insert, AvlNode* position);
  static AvlNode* InsertBefore(AvlNode* node_to_insert, AvlNode* position);
  static AvlNode* PushFront(AvlNode* node_to_insert, AvlNode* any_node);
  static AvlNode* PushBack(AvlNode* node_to_insert, AvlNode* any_node);
  static AvlNode* Remove(AvlNode* node);

  // Makes this node the root of a tree: no parent link, not a left child.
  void MakeRoot() {
    m_Parent = nullptr;
    SetIsLeft(false);
  }

  // Repairs a node whose balance may be +-2; `slot` receives the subtree's
  // new root. Returns whether the subtree's height changed in the sense used
  // by removal (for insertion the level grew exactly when it returns false).
  static bool Rebalance(AvlNode** slot);

private:
  // The two child links alone: neither child is touched.
  void SetLinks(AvlNode* left, AvlNode* right) {
    m_Child = left ? left : right;
    m_Right = right;
  }
  // Hangs `child` (when there is one) under `parent` on the given side.
  static void Hang(AvlNode* child, AvlNode* parent, bool left) {
    if (!child) return;
    child->SetIsLeft(left);
    child->m_Parent = parent;
  }
  void SetCountAndFlag(std::int32_t count) {
    SetSubTreeNodesCount(count);
    SetNeedsUpdate();
  }
  // The relinking of a double rotation: `g` becomes the root of the three
  // with `a` on its left and `b` on its right; a keeps its left subtree
  // (`a_left`, of `a_left_count` nodes) and takes g's left one, b keeps its
  // right subtree and takes g's right one; the three hold `total` nodes.
  static void RelinkAround(AvlNode* g, AvlNode* a, AvlNode* a_left, std::int32_t a_left_count, AvlNode* b,
                           AvlNode* b_right, std::int32_t b_right_count, std::int32_t total);
  static AvlNode* InsertLeafNextTo(AvlNode* node, AvlNode* position, bool after);
  static bool RepairRightHeavy(AvlNode** slot);
  static bool RepairLeftHeavy(AvlNode** slot);

  AvlNode* m_Child = nullptr;  // first word: the pool's free-list link
  AvlNode* m_Right = nullptr;
  AvlNode* m_Parent = nullptr;
  std::uint32_t m_Flags = k_ResetPattern;
};

// --- hot navigation, inline ---------------------------------------------------

inline AvlNode* AvlNode::GetRight() const {
  // The right child links back here and is not a left child.
  QUO_ASSERT(!m_Right || m_Right->m_Parent == this);
  QUO_ASSERT(!m_Right || !m_Right->IsLeft());
  return m_Right;
}

inline AvlNode* AvlNode::GetParent() const {
  AvlNode* p = m_Parent;
  // The parent has this node as one of its two children (tested by a
  // minimum, which compiles without a branch per side).
  const std::uintptr_t self = reinterpret_cast<std::uintptr_t>(this);
  QUO_ASSERT(!p || std::min(reinterpret_cast<std::uintptr_t>(p->m_Child) ^ self,
                            reinterpret_cast<std::uintptr_t>(p->m_Right) ^ self) == 0);
  return p;
}

inline AvlNode* AvlNode::GetLeftMost() {
  AvlNode* n = this;
  for (AvlNode* l = n->GetLeft(); l; l = n->GetLeft()) n = l;
  return n;
}

inline AvlNode* AvlNode::GetRightMost() {
  AvlNode* n = this;
  for (AvlNode* r = n->GetRight(); r; r = n->GetRight()) n = r;
  return n;
}

inline AvlNode* AvlNode::GetNextAncestor() {
  AvlNode* n = this;
  while (!n->IsLeft()) {
    n = n->GetParent();
    if (!n) return nullptr;
  }
  return n->GetParent();
}

inline AvlNode* AvlNode::GetPrevAncestor() {
  AvlNode* n = this;
  for (;;) {
    AvlNode* p = n->GetParent();
    if (!p) return nullptr;
    if (!n->IsLeft()) return p;
    n = p;
  }
}

inline AvlNode* AvlNode::GetNext() {
  if (AvlNode* r = GetRight()) return r->GetLeftMost();
  return GetNextAncestor();
}

inline AvlNode* AvlNode::GetPrev() {
  if (AvlNode* l = GetLeft()) return l->GetRightMost();
  return GetPrevAncestor();
}

inline AvlNode* AvlNode::GetSibling() const {
  AvlNode* p = m_Parent;
  if (!p) return nullptr;
  return IsLeft() ? p->m_Right : p->GetLeft();
}

inline void AvlNode::RecalcCount() {
  SetSubTreeNodesCount(1 + CountOf(GetLeft()) + CountOf(GetRight()));
  SetNeedsUpdate();
}

inline void AvlNode::SetChildren(AvlNode* left, AvlNode* right) {
  SetLinks(left, right);
  Hang(left, this, true);
  Hang(right, this, false);
  SetCountAndFlag(1 + CountOf(left) + CountOf(right));
}

inline void AvlNode::LinkChild(bool left_side, AvlNode* child) {
  if (left_side) {
    SetLinks(child, m_Right);
  } else {
    SetLinks(GetLeft(), child);
  }
  Hang(child, this, left_side);
}

inline void AvlNode::ReplaceSide(bool left_side, AvlNode* child, std::int32_t delta) {
  LinkChild(left_side, child);
  AddToCountAndFlag(delta);
}
