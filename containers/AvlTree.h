// AvlTree: a height-balanced sequence container with logarithmic positional
// access, the container under every geometry collection.
//
// Elements have no key: their in-order position is their place in the
// sequence. Nodes come from the tree's own pool (BlockAllocator_T) and carry
// subtree counts, so the k-th element, an element's index and "k places
// further" all cost O(log n). An optional node-update callback runs after every
// structural change on each node whose subtree changed, children before
// parents; RangeAvlTree keeps its subtree boxes that way.
//
//   AvlTree<int> t;
//   t.InsertBefore(t.End(), 1);                  // appends
//   t.InsertAfter(t.End(), 0);                   // prepends: End lies between last and first
//   auto it = t.GetAt(1);                        // O(log n)
//   t.Erase(it);                                 // returns the following position
//
// Iterators stay valid until their node is erased; End() is the position
// without a node. Not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <type_traits>
#include <vector>

#include "containers/AvlNode.h"
#include "host/plinth/Assert.h"
#include "plinthutils/BlockAllocator_T.h"

namespace avl_detail {
// The postfix steps of the trees' iterators: the position before the step.
template <class It>
It PostIncrement(It& it) {
  It old = it;
  ++it;
  return old;
}
template <class It>
It PostDecrement(It& it) {
  It old = it;
  --it;
  return old;
}
}  // namespace avl_detail

// A node of an AvlTree: the header followed by the element.
template <class T>
struct AvlTreeNode : AvlNode {
  template <class... A>
  explicit AvlTreeNode(A&&... args) : m_Data(std::forward<A>(args)...) {}
  T m_Data;
};

template <class T, class NodeT = AvlTreeNode<T>>
class AvlTree {
public:
  using value_type = T;
  using Node = NodeT;
  class Iterator;
  // Called with an iterator at each flagged node, children before parents.
  using UpdateCallback = void (*)(const Iterator&);

  class Iterator {
  public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;

    Iterator() = default;
    Iterator(const AvlTree* tree, AvlNode* node) : m_TreePtr(const_cast<AvlTree*>(tree)), m_CurrentNode(node) {}

    bool operator==(const Iterator& to) const { return m_CurrentNode == to.m_CurrentNode; }

    T& operator*() const {
      QUO_ASSERT(m_CurrentNode);
      return static_cast<NodeT*>(m_CurrentNode)->m_Data;
    }
    T* operator->() const {
      QUO_ASSERT(m_CurrentNode);
      return &static_cast<NodeT*>(m_CurrentNode)->m_Data;
    }
    Iterator& operator++() {
      if (QUO_ASSERT(m_CurrentNode)) m_CurrentNode = m_CurrentNode->GetNext();
      return *this;
    }
    Iterator operator++(int) { return avl_detail::PostIncrement(*this); }
    Iterator& operator--() {
      if (QUO_ASSERT(m_CurrentNode)) m_CurrentNode = m_CurrentNode->GetPrev();
      return *this;
    }
    Iterator operator--(int) { return avl_detail::PostDecrement(*this); }
    std::int32_t GetIndex() const {
      if (!QUO_ASSERT(m_CurrentNode)) return -1;
      return m_CurrentNode->GetIndex();
    }
    bool operator<(const Iterator& to) const {
      QUO_ASSERT(m_TreePtr == to.m_TreePtr);
      return GetIndex() < to.GetIndex();
    }
    Iterator GetLeftChild() const {
      if (!QUO_ASSERT(m_TreePtr && m_CurrentNode)) return Iterator(m_TreePtr, nullptr);
      return Iterator(m_TreePtr, m_CurrentNode->GetLeft());
    }
    Iterator GetRightChild() const {
      if (!QUO_ASSERT(m_TreePtr && m_CurrentNode)) return Iterator(m_TreePtr, nullptr);
      return Iterator(m_TreePtr, m_CurrentNode->GetRight());
    }
    // `incr` places further (back for negative); the end position when it runs
    // past either end. From the end position only negative steps are allowed:
    // -1 is the last element.
    Iterator operator+(std::int32_t incr) const {
      if (incr == 0) return *this;
      if (!QUO_ASSERT_TEXT(m_TreePtr && !m_TreePtr->IsEmpty(), "this && m_TreePtr && !m_TreePtr->IsEmpty()"))
        return *this;
      if (m_CurrentNode) return Iterator(m_TreePtr, m_CurrentNode->Advance(incr));
      if (!QUO_ASSERT(incr < 0)) return *this;
      const std::int32_t index = m_TreePtr->GetCount() + incr;
      Iterator ret(m_TreePtr, index >= 0 ? m_TreePtr->m_RootNode->GetNodeAt(index) : nullptr);
      QUO_ASSERT(ret.m_CurrentNode);
      return ret;
    }
    Iterator operator-(std::int32_t decr) const { return *this + (-decr); }

    NodeT* GetNode() const { return static_cast<NodeT*>(m_CurrentNode); }

    AvlTree* m_TreePtr = nullptr;
    AvlNode* m_CurrentNode = nullptr;  // null: the end position
  };

  explicit AvlTree(UpdateCallback callback = nullptr) : m_Callback(callback), m_Pool(4) {}

  // The copy's pool starts with one chunk as large as the source.
  AvlTree(const AvlTree& from) : m_Callback(from.m_Callback), m_Pool(from.GetCount()) { CopyFrom(from); }

  AvlTree& operator=(const AvlTree& from) {
    if (this == &from) return *this;
    Clear();
    m_Callback = from.m_Callback;
    CopyFrom(from);
    return *this;
  }

  ~AvlTree() {
    if constexpr (std::is_trivially_destructible_v<T>) {
      // Nothing to destroy: the pool drops its chunks without a walk.
      m_RootNode = m_FirstNode = m_LastNode = nullptr;
      m_Pool.DropAll();
    } else {
      Clear();
      m_Pool.FreeAll();
    }
  }

  bool IsEmpty() const { return m_RootNode == nullptr; }
  std::int32_t GetCount() const { return AvlNode::CountOf(m_RootNode); }

  Iterator Begin() const { return Iterator(this, m_FirstNode); }
  Iterator End() const { return Iterator(this, nullptr); }
  Iterator begin() const { return Begin(); }
  Iterator end() const { return End(); }
  // The element at `index` (0-based); End() when out of range.
  Iterator GetAt(std::int32_t index) const {
    if (index < 0 || index >= GetCount()) return End();
    return Iterator(this, m_RootNode->GetNodeAt(index));
  }

  AvlNode* GetRootNode() const { return m_RootNode; }
  AvlNode* GetFirstNode() const { return m_FirstNode; }
  AvlNode* GetLastNode() const { return m_LastNode; }
  UpdateCallback GetCallback() const { return m_Callback; }
  // For a tree not changed since Build: whether its nodes lie in sequence
  // order, one after the other, in one chunk of the pool (node i at
  // GetFirstNode() + i), as Build into a fresh tree lays them out. Only the
  // pool and the ends are checked: after changes the answer means nothing.
  bool IsInPoolOrder() const {
    if (!m_RootNode || m_Pool.GetChunkCount() != 1 || BlockAllocator_T<NodeT>::k_BlockBytes != sizeof(NodeT))
      return false;
    const std::int32_t n = GetCount();
    return m_Pool.GetUsedBlocks() == n && m_Pool.GetFreeBlocks() == 0 &&
           static_cast<const NodeT*>(m_LastNode) - static_cast<const NodeT*>(m_FirstNode) == n - 1;
  }
  const BlockAllocator_T<NodeT>& GetPool() const { return m_Pool; }

  // Every node back to the pool, children first.
  void Clear() {
    FreeSubTree(m_RootNode);
    m_RootNode = m_FirstNode = m_LastNode = nullptr;
  }

  // Builds a perfectly balanced tree holding `elements` in their order; the
  // tree must be empty (otherwise it is left unchanged). The callback runs on
  // every node as soon as its subtree is built (children first). A pool
  // that has given out nothing yet gives the nodes from one chunk, in
  // sequence order (IsInPoolOrder).
  void Build(const T* elements, std::int32_t n) {
    if (!QUO_ASSERT(IsEmpty())) return;
    if (n <= 0) return;
    m_Pool.SetFirstChunkBlocks(n);
    int height = 0;
    AvlNode* root = BuildSubTree(elements, n, height);
    root->MakeRoot();
    m_RootNode = root;
    m_FirstNode = root->GetLeftMost();
    m_LastNode = root->GetRightMost();
  }
  void Build(const std::vector<T>& elements) {
    Build(elements.data(), static_cast<std::int32_t>(elements.size()));
  }

  // A new unlinked node from the pool holding T(args...).
  template <class... A>
  NodeT* CreateNode(A&&... args) {
    void* mem = m_Pool.Allocate();
    try {
      return new (mem) NodeT(std::forward<A>(args)...);
    } catch (...) {
      m_Pool.Release(mem);
      throw;
    }
  }
  // Destroys an unlinked node and returns it to the pool.
  void DestroyNode(NodeT* node) {
    if (!QUO_ASSERT(node)) return;
    // Only the element needs destroying: the header and any box beside the
    // element are trivial, and the pool stamps the header as freed.
    std::destroy_at(&node->m_Data);
    m_Pool.Free(node);
  }

  // --- node insertion ------------------------------------------------------
  Iterator PushFront(NodeT* node) {
    if (!CanGrow()) return End();
    m_RootNode = AvlNode::InsertBefore(node, m_FirstNode);
    m_FirstNode = node;
    if (!m_LastNode) m_LastNode = node;
    UpdateInvalidatedNodes(m_RootNode);
    return Iterator(this, node);
  }
  Iterator PushBack(NodeT* node) {
    if (!CanGrow()) return End();
    m_RootNode = AvlNode::InsertAfter(node, m_LastNode);
    m_LastNode = node;
    if (!m_FirstNode) m_FirstNode = node;
    UpdateInvalidatedNodes(m_RootNode);
    return Iterator(this, node);
  }
  Iterator InsertBefore(const Iterator& before_what_it, NodeT* node) {
    if (!QUO_ASSERT(before_what_it.m_TreePtr == this)) return End();
    if (!QUO_ASSERT(node)) return End();
    if (IsEmpty() || before_what_it.m_CurrentNode == m_FirstNode) return PushFront(node);
    if (!before_what_it.m_CurrentNode) return PushBack(node);
    if (!CanGrow()) return End();
    m_RootNode = AvlNode::InsertBefore(node, before_what_it.m_CurrentNode);
    UpdateInvalidatedNodes(m_RootNode);
    return Iterator(this, node);
  }
  Iterator InsertAfter(const Iterator& after_what_it, NodeT* node) {
    if (!QUO_ASSERT(after_what_it.m_TreePtr == this)) return End();
    if (!QUO_ASSERT(node)) return End();
    if (IsEmpty() || after_what_it.m_CurrentNode == m_LastNode) return PushBack(node);
    if (!after_what_it.m_CurrentNode) return PushFront(node);
    if (!CanGrow()) return End();
    m_RootNode = AvlNode::InsertAfter(node, after_what_it.m_CurrentNode);
    UpdateInvalidatedNodes(m_RootNode);
    return Iterator(this, node);
  }

  // --- element insertion (a pooled node holding a copy) ---------------------
  Iterator InsertBefore(const Iterator& it, const T& element) { return InsertNewBefore(it, element); }
  Iterator InsertBefore(const Iterator& it, T&& element) { return InsertNewBefore(it, std::move(element)); }
  Iterator InsertAfter(const Iterator& it, const T& element) { return InsertNewAfter(it, element); }
  Iterator InsertAfter(const Iterator& it, T&& element) { return InsertNewAfter(it, std::move(element)); }
  Iterator PushFront(const T& element) { return InsertAfter(End(), element); }
  Iterator PushBack(const T& element) { return InsertBefore(End(), element); }

  // --- removal -----------------------------------------------------------------
  // Takes a node out of the tree (it stays allocated and is reset). Returns
  // false, changing nothing, when the node is not in this tree.
  bool Unlink(NodeT* node) {
    if (!QUO_ASSERT(node)) return false;
    if (!QUO_ASSERT(node->_getRoot() == m_RootNode)) return false;
    if (node == m_FirstNode) m_FirstNode = node->GetNext();
    if (node == m_LastNode) m_LastNode = node->GetPrev();
    const std::int32_t old_c = GetCount();
    QUO_ASSERT(old_c > 0);
    m_RootNode = AvlNode::Remove(node);
    UpdateInvalidatedNodes(m_RootNode);
    QUO_ASSERT(GetCount() == old_c - 1);
    node->Reset();
    return true;
  }
  void EraseNode(NodeT* node) {
    if (Unlink(node)) DestroyNode(node);
  }
  // Erases the element at `i`; returns the position that followed it.
  Iterator Erase(const Iterator& i) {
    if (!QUO_ASSERT(i.m_TreePtr == this)) return End();
    NodeT* node = i.GetNode();
    if (!QUO_ASSERT(node)) return End();
    Iterator next = i + 1;
    EraseNode(node);
    return next;
  }

  // --- node-update protocol ---------------------------------------------------
  // Runs the callback on every flagged node below `node`, children first, and
  // clears the flags. Without a callback the flags have no reader and the walk
  // is skipped.
  void UpdateInvalidatedNodes(AvlNode* node) {
    if (m_Callback) UpdateFlagged(node);
  }
  void UpdateAllNodes() {
    if (!m_RootNode || !m_Callback) return;
    m_RootNode->InvalidateSubTree();
    UpdateInvalidatedNodes(m_RootNode);
  }

  // Reverses the sequence in place.
  void Reverse(bool update = true) {
    if (!m_RootNode) return;
    m_RootNode->MirrorSubTree();
    std::swap(m_FirstNode, m_LastNode);
    if (update) UpdateAllNodes();
  }

  bool operator==(const AvlTree& to) const {
    if (IsEmpty() && to.IsEmpty()) return true;
    if (IsEmpty() != to.IsEmpty() || GetCount() != to.GetCount()) return false;
    Iterator i = Begin();
    Iterator ti = to.Begin();
    for (; i != End() && ti != to.End(); ++i, ++ti) {
      if (!(*i == *ti)) return false;
    }
    QUO_ASSERT(i == End() && ti == to.End());
    return true;
  }

  // First position whose element is not less than `key` (End when none).
  // Meaningful only while the sequence is sorted by `less`.
  template <class K, class Less>
  Iterator LowerBound(const K& key, Less less) const {
    AvlNode* n = m_RootNode;
    AvlNode* best = nullptr;
    while (n) {
      // The children were requested one level up; this also covers the
      // nodes an insertion or erasure at the found position reads next to
      // the path (the successor's subtree, a rotation's sibling).
      n->PrefetchGrandChildren();
      if (less(static_cast<NodeT*>(n)->m_Data, key)) {
        n = n->GetRightLink();  // links are verified by CheckTree, not per step
      } else {
        best = n;
        n = n->GetLeft();
      }
    }
    return Iterator(this, best);
  }

  // The tree's own consistency: node structure, counts and first/last.
  bool CheckTree() const {
    if (!AvlNode::CheckSubTree(m_RootNode)) return false;
    if (!m_RootNode) return !m_FirstNode && !m_LastNode;
    return m_RootNode->GetParent() == nullptr && m_FirstNode == m_RootNode->GetLeftMost() &&
           m_LastNode == m_RootNode->GetRightMost();
  }

protected:
  bool CanGrow() const { return QUO_ASSERT(GetCount() < AvlNode::k_MaxSubTreeCount); }

  template <class E>
  Iterator InsertNewBefore(const Iterator& it, E&& element) {
    if (!QUO_ASSERT_TEXT(it.m_TreePtr == this, "before_what_it.m_TreePtr == this")) return End();
    if (!CanGrow()) return End();
    NodeT* node = CreateNode(std::forward<E>(element));
    QUO_ASSERT(node);
    return InsertBefore(it, node);
  }
  template <class E>
  Iterator InsertNewAfter(const Iterator& it, E&& element) {
    if (!QUO_ASSERT_TEXT(it.m_TreePtr == this, "after_what_it.m_TreePtr == this")) return End();
    if (!CanGrow()) return End();
    NodeT* node = CreateNode(std::forward<E>(element));
    QUO_ASSERT(node);
    return InsertAfter(it, node);
  }

  void UpdateFlagged(AvlNode* node) {
    if (!node || !node->NeedsUpdate()) return;
    UpdateFlagged(node->GetLeft());
    UpdateFlagged(node->GetRight());
    m_Callback(Iterator(this, node));
    node->ClearNeedsUpdate();
  }

  void FreeSubTree(AvlNode* n) {
    if (!n) return;
    AvlNode* l = n->GetLeft();
    AvlNode* r = n->GetRight();
    FreeSubTree(l);
    FreeSubTree(r);
    DestroyNode(static_cast<NodeT*>(n));
  }

  // Balanced subtree of elements[0, n): the right part takes (n - 1) / 2, the
  // left part the rest. Nodes are taken from the pool in sequence order, so a
  // freshly built tree walks memory forwards.
  AvlNode* BuildSubTree(const T* elements, std::int32_t n, int& height) {
    height = 0;
    if (n <= 0) return nullptr;
    const std::int32_t n_right = (n - 1) / 2;
    const std::int32_t n_left = n - 1 - n_right;
    int left_height = 0;
    int right_height = 0;
    AvlNode* left = BuildSubTree(elements, n_left, left_height);
    NodeT* node = nullptr;
    try {
      node = CreateNode(elements[n_left]);
    } catch (...) {
      FreeSubTree(left);
      throw;
    }
    AvlNode* right = nullptr;
    try {
      right = BuildSubTree(elements + n_left + 1, n_right, right_height);
    } catch (...) {
      FreeSubTree(left);
      DestroyNode(node);
      throw;
    }
    node->SetChildren(left, right);
    QUO_ASSERT(left_height >= right_height);
    node->SetBalance(left_height > right_height ? -1 : 0);
    height = left_height + 1;
    if (m_Callback) {
      m_Callback(Iterator(this, node));
      node->ClearNeedsUpdate();
    }
    return node;
  }

  // Copies the source's shape, balances and elements.
  void CopyFrom(const AvlTree& from) {
    if (!from.m_RootNode) return;
    AvlNode* root = CopySubTree(from.m_RootNode);
    root->MakeRoot();
    m_RootNode = root;
    m_FirstNode = root->GetLeftMost();
    m_LastNode = root->GetRightMost();
    UpdateInvalidatedNodes(m_RootNode);
  }
  AvlNode* CopySubTree(const AvlNode* src) {
    if (!src) return nullptr;
    AvlNode* left = CopySubTree(src->GetLeft());
    NodeT* node = nullptr;
    try {
      node = CreateNode(static_cast<const NodeT*>(src)->m_Data);
    } catch (...) {
      FreeSubTree(left);
      throw;
    }
    AvlNode* right = nullptr;
    try {
      right = CopySubTree(src->GetRight());
    } catch (...) {
      FreeSubTree(left);
      DestroyNode(node);
      throw;
    }
    node->SetChildren(left, right);
    node->SetBalance(src->GetBalance());
    return node;
  }

  AvlNode* m_FirstNode = nullptr;
  AvlNode* m_LastNode = nullptr;
  AvlNode* m_RootNode = nullptr;
  UpdateCallback m_Callback = nullptr;
  BlockAllocator_T<NodeT> m_Pool;
};
