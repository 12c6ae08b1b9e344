// RangeAvlTree: an AvlTree whose every node also keeps the bounding box of its
// whole subtree, so one tree is both an ordered sequence (the edges of a
// contour) and a spatial index (box queries over points, arcs, polygons).
//
// Box-filtered iteration skips whole subtrees by their boxes:
//
//   PointTree pts;
//   pts.Insert(geom::Point(1, 2));                         // spatial insertion
//   for (auto it = pts.BeginInBox(query, 1); it != pts.End(); ++it) ...
//
// Filter modes (RangeFilter):
//   0  every element;
//   1  the elements of subtrees whose box meets the query box (touching counts);
//   2  (base::k_SkipInside) the elements outside subtrees that lie wholly
//      inside the query box (bounds included).
// The test is per subtree: every element of an accepted subtree comes back, so
// callers apply their own per-element test where they need one (BoxFilter).
//
// Boxes are valid whenever no change is in progress: every structural change
// flags its path and the tree refreshes the flagged boxes, children first,
// before returning. An owner that changes an element in place calls
// AvlNode::InvalidatePathToRoot on its node and then UpdateInvalidatedNodes
// from the root. An element's box is its exact box (GetBBox).
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "containers/AvlTree.h"
#include "host/plinth/Assert.h"
#include "math/geometry/Box.h"

namespace base {
// Filter mode 2: skip what lies inside the query box.
inline constexpr int k_SkipInside = 2;
}  // namespace base

// The query box and mode of a box-filtered walk.
struct RangeFilter {
  geom::Box m_QueryBox;
  int m_Mode = 0;
};

// The same filter as a plain record, for tests of single element boxes.
struct BoxFilter {
  int m_Mode = 0;
  geom::Box m_QueryBox;

  bool Accepts(const geom::Box& element_box) const {
    switch (m_Mode) {
      case 0:
        return true;
      case 1:
        return m_QueryBox.OverlapsWith(element_box);
      case 2:
        return m_QueryBox.GetRelationTo(element_box, 0.0) != geom::k_OtherInsideThis;
      default:
        QUO_ASSERT(!"This should never happen!");
        return false;
    }
  }
  bool AcceptsAll() const {
    switch (m_Mode) {
      case 0:
        return true;
      case 1:
        return m_QueryBox == geom::k_BigBox;
      case 2:
        return m_QueryBox.IsEmpty();
      default:
        QUO_ASSERT(!"This should never happen!");
        return false;
    }
  }
};

// The exact box of a range-tree element.
template <class T>
geom::Box GetRangeElementBox_T(const T& element) {
  if constexpr (requires { element.GetBBox(); }) return element.GetBBox();
  else return GetBox_G(element);
}

// A node of a RangeAvlTree: header, element, box of the whole subtree.
template <class T>
struct RangeAvlNode : AvlTreeNode<T> {
  template <class... A>
  explicit RangeAvlNode(A&&... args) : AvlTreeNode<T>(std::forward<A>(args)...) {}
  geom::Box m_Box;
};

template <class T>
class RangeAvlTree : public AvlTree<T, RangeAvlNode<T>> {
  static_assert(std::is_trivially_destructible_v<geom::Box>, "nodes destroy only their element");

public:
  using Base = AvlTree<T, RangeAvlNode<T>>;
  using Node = RangeAvlNode<T>;
  using TreeIterator = typename Base::Iterator;

  // Answers of the filter test of one node.
  enum { k_SkipSubTree = 0, k_SkipNode = 1, k_AcceptNode = 2 };

  // A tree position plus the filter that moves it. The query box may be
  // replaced between steps (nearest searches narrow it as they go).
  class Iterator : public TreeIterator {
  public:
    using ParentClass = TreeIterator;
    Iterator() = default;
    Iterator(const RangeAvlTree* tree, AvlNode* node, const RangeFilter& filter)
        : TreeIterator(tree, node), m_Filter(filter) {}
    // Position kinds: 0 first accepted node, 1 last accepted node, 3 the end.
    Iterator(const RangeAvlTree* tree, const RangeFilter& filter, int position_kind)
        : TreeIterator(tree, nullptr), m_Filter(filter) {
      AvlNode* root = tree ? tree->GetRootNode() : nullptr;
      switch (position_kind) {
        case 0:
          this->m_CurrentNode = FindFirstInSubTree(m_Filter, root);
          break;
        case 1:
          this->m_CurrentNode = FindLastInSubTree(m_Filter, root);
          break;
        case 3:
          break;
        default:
          QUO_ASSERT(!"This should never happen!");
      }
    }

    Iterator& operator++() {
      if (QUO_ASSERT(ParentClass::m_CurrentNode)) this->m_CurrentNode = FindNext(m_Filter, this->m_CurrentNode);
      return *this;
    }
    Iterator operator++(int) { return avl_detail::PostIncrement(*this); }
    Iterator& operator--() {
      if (QUO_ASSERT(ParentClass::m_CurrentNode)) this->m_CurrentNode = FindPrev(m_Filter, this->m_CurrentNode);
      return *this;
    }
    T& operator*() const {
      QUO_ASSERT(ParentClass::m_CurrentNode);
      return static_cast<Node*>(this->m_CurrentNode)->m_Data;
    }
    T* operator->() const {
      QUO_ASSERT(ParentClass::m_CurrentNode);
      return &static_cast<Node*>(this->m_CurrentNode)->m_Data;
    }
    // The subtree box of the current node.
    const geom::Box& GetSubTreeBox() const { return static_cast<Node*>(this->m_CurrentNode)->m_Box; }
    void SetQueryBox(const geom::Box& box) { m_Filter.m_QueryBox = box; }

    RangeFilter m_Filter;
  };

  RangeAvlTree() : Base(&BoxCallback) {}
  // With `in_order` the elements are the sequence, built balanced in their
  // order; otherwise each is inserted spatially in vector order.
  RangeAvlTree(const std::vector<T>& elements, bool in_order) : Base(&BoxCallback) {
    if (in_order) {
      Base::Build(elements);
    } else {
      for (const T& e : elements) Insert(e);
    }
  }
  // The elements as the sequence, built balanced in their order.
  explicit RangeAvlTree(std::span<const T> in_order) : Base(&BoxCallback) {
    Base::Build(in_order.data(), static_cast<std::int32_t>(in_order.size()));
  }

  // The union of all element boxes; the empty box for an empty tree.
  geom::Box GetBBox() const {
    if (!this->m_RootNode) return geom::Box();
    return static_cast<const Node*>(this->m_RootNode)->m_Box;
  }

  // Spatial insertion: descends towards the subtree whose box grows least and
  // links the element next to where it stopped. For unordered sets.
  Iterator Insert(const T& element);

  Iterator BeginInBox(const geom::Box& query, int mode) const {
    return Iterator(this, RangeFilter{query, mode}, 0);
  }
  Iterator LastInBox(const geom::Box& query, int mode) const {
    return Iterator(this, RangeFilter{query, mode}, 1);
  }
  // The end position (empty box, mode 0).
  Iterator End() const { return Iterator(this, nullptr, RangeFilter{}); }
  Iterator end() const { return End(); }
  Iterator Begin() const { return Iterator(this, this->m_FirstNode, RangeFilter{}); }
  Iterator begin() const { return Begin(); }
  // A filtered iterator at a plain tree position.
  Iterator MakeIterator(const TreeIterator& it, const RangeFilter& filter = RangeFilter{}) const {
    return Iterator(this, it.m_CurrentNode, filter);
  }

  // An element equal to `element`: first among the elements of its own box,
  // then over the whole sequence; End when there is none.
  Iterator Find(const T& element) const {
    const geom::Box box = GetRangeElementBox_T(element);
    for (Iterator it = BeginInBox(box, 1); it != End(); ++it) {
      if (*it == element) return it;
    }
    for (Iterator it = Begin(); it != End(); ++it) {
      if (*it == element) return it;
    }
    return End();
  }

  // The node-update callback of every range tree: element box united with the
  // children's subtree boxes.
  static void BoxCallback(const TreeIterator& it) {
    if (!QUO_ASSERT_TEXT(it.m_TreePtr, "tree")) return;
    Node* node = it.GetNode();
    geom::Box box = GetRangeElementBox_T(node->m_Data);
    if (AvlNode* l = node->GetLeft()) box = box.GetUnion(static_cast<Node*>(l)->m_Box);
    if (AvlNode* r = node->GetRight()) box = box.GetUnion(static_cast<Node*>(r)->m_Box);
    node->m_Box = box;
  }

  // The filter test of one node's subtree box.
  static int TestNode(const RangeFilter& filter, const AvlNode* n) {
    switch (filter.m_Mode) {
      case 0:
        return k_AcceptNode;
      case 1:
        return filter.m_QueryBox.OverlapsWith(static_cast<const Node*>(n)->m_Box) ? k_AcceptNode : k_SkipSubTree;
      case 2: {
        const geom::Box& box = static_cast<const Node*>(n)->m_Box;
        return (filter.m_QueryBox & box) == box ? k_SkipSubTree : k_AcceptNode;
      }
      default:
        QUO_ASSERT(!"This should never happen!");
        return k_SkipSubTree;
    }
  }

  static AvlNode* FindFirstInSubTree(const RangeFilter& filter, AvlNode* n) { return FindInSubTree<true>(filter, n); }
  static AvlNode* FindLastInSubTree(const RangeFilter& filter, AvlNode* n) { return FindInSubTree<false>(filter, n); }
  static AvlNode* FindNext(const RangeFilter& filter, AvlNode* start) { return FindAfter<true>(filter, start); }
  static AvlNode* FindPrev(const RangeFilter& filter, AvlNode* start) { return FindAfter<false>(filter, start); }

private:
  // The walks in either direction: Forward goes in sequence order (the left
  // subtree first, the next ancestor on the way up), else against it.
  template <bool Forward>
  static AvlNode* NearChild(AvlNode* n) {
    return Forward ? n->GetLeft() : n->GetRight();
  }
  template <bool Forward>
  static AvlNode* FarChild(AvlNode* n) {
    return NearChild<!Forward>(n);
  }
  template <bool Forward>
  static AvlNode* AncestorAhead(AvlNode* n) {
    return Forward ? n->GetNextAncestor() : n->GetPrevAncestor();
  }

  // The first accepted node of the subtree in the walk's direction (the last
  // in sequence order when not Forward).
  template <bool Forward>
  static AvlNode* FindInSubTree(const RangeFilter& filter, AvlNode* n) {
    while (n) {
      const int t = TestNode(filter, n);
      if (t == k_SkipSubTree) return nullptr;
      if (AvlNode* found = FindInSubTree<Forward>(filter, NearChild<Forward>(n))) return found;
      if (t == k_AcceptNode) return n;
      n = FarChild<Forward>(n);
    }
    return nullptr;
  }
  // The accepted node after `start` in the walk's direction.
  template <bool Forward>
  static AvlNode* FindAfter(const RangeFilter& filter, AvlNode* start) {
    if (!QUO_ASSERT(start)) return nullptr;
    AvlNode* cur = start;
    for (;;) {
      if (AvlNode* found = FindInSubTree<Forward>(filter, FarChild<Forward>(cur))) return found;
      AvlNode* a = AncestorAhead<Forward>(cur);
      int t = k_SkipSubTree;
      for (; a; a = AncestorAhead<Forward>(a)) {
        t = TestNode(filter, a);
        if (t != k_SkipSubTree) break;
      }
      if (!a) return nullptr;
      if (t == k_AcceptNode) return a;
      if (t != k_SkipNode) QUO_ASSERT(!"This should never happen!");
      cur = a;
    }
  }

  // Margin of a box: width + height (the ranges check "!IsEmpty()").
  static double Margin(const geom::Box& b) { return b.GetXRange().GetLength() + b.GetYRange().GetLength(); }
  // (m(a) + m(b)), doubled when a and b overlap.
  static double PairCost(const geom::Box& a, const geom::Box& b) {
    return (Margin(a) + Margin(b)) * (a.OverlapsWith(b) ? 2.0 : 1.0);
  }
};

template <class T>
typename RangeAvlTree<T>::Iterator RangeAvlTree<T>::Insert(const T& element) {
  const geom::Box b = GetRangeElementBox_T(element);
  AvlNode* n = this->m_RootNode;
  bool before = true;
  while (n) {
    AvlNode* l = n->GetLeft();
    AvlNode* r = n->GetRight();
    if (!l && !r) break;
    const geom::Box e = GetRangeElementBox_T(static_cast<Node*>(n)->m_Data);
    const geom::Box lu = l ? static_cast<Node*>(l)->m_Box.GetUnion(e) : e;
    const geom::Box ru = r ? static_cast<Node*>(r)->m_Box.GetUnion(e) : e;
    const double cost_left = PairCost(b.GetUnion(lu), ru);
    const double cost_right = PairCost(lu, b.GetUnion(ru));
    AvlNode* child = nullptr;
    if (cost_left >= cost_right) {
      before = false;
      child = r;
    } else {
      before = true;
      child = l;
    }
    if (!child) break;
    const geom::Box& s = static_cast<Node*>(child)->m_Box;
    // Descend unless keeping the element beside this node costs less.
    if (PairCost(s, e.GetUnion(b)) < PairCost(b, e.GetUnion(s))) break;
    n = child;
  }
  Node* node = this->CreateNode(element);
  TreeIterator at(this, n);
  TreeIterator it = (n && !before) ? Base::InsertAfter(at, node) : Base::InsertBefore(n ? at : Base::End(), node);
  return Iterator(this, it.m_CurrentNode, RangeFilter{});
}

// The range tree of points: snapping, splitting and nearest-point searches.
using PointTree = RangeAvlTree<geom::Point>;
