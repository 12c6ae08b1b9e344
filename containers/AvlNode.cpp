#include "containers/AvlNode.h"

#include <cstdlib>
#include <iostream>
#include <string>

// --- relations and positions ---------------------------------------------------


AvlNode* AvlNode::_getRoot() {
  AvlNode* n = this;
  for (AvlNode* p = n->GetParentLink(); p; p = n->GetParentLink()) n = p;
  return n;
}

std::int32_t AvlNode::GetIndex() const {
  std::int32_t index = CountOf(GetLeft());
  const AvlNode* n = this;
  for (const AvlNode* p = n->GetParentLink(); p; n = p, p = p->GetParentLink()) {
    // Coming up from the right passes the parent and its left subtree, which
    // is the parent's whole subtree but ours; that needs no look at the
    // sibling and no branch on the side.
    const std::int32_t passed = p->GetSubTreeNodesCount() - n->GetSubTreeNodesCount();
    index += passed & -static_cast<std::int32_t>(!n->IsLeft());
  }
  return index;
}

AvlNode* AvlNode::GetNodeAt(std::int32_t j) {
  if (!QUO_ASSERT(j >= 0)) return nullptr;
  if (!QUO_ASSERT_TEXT(j < GetSubTreeNodesCount(), "j < m_SubTreeNodesCount")) return nullptr;
  AvlNode* n = this;
  for (;;) {
    n->PrefetchGrandChildren();
    AvlNode* l = n->GetLeft();
    const std::int32_t lc = CountOf(l);
    if (j < lc) {
      n = l;
    } else if (j == lc) {
      return n;
    } else {
      j -= lc + 1;
      n = n->GetRight();
      if (!QUO_ASSERT(n)) return nullptr;
      if (!QUO_ASSERT(j >= 0)) return nullptr;
    }
  }
}

AvlNode* AvlNode::GetNodeAtFromEnd(std::int32_t j) { return GetNodeAt(GetSubTreeNodesCount() - j - 1); }

AvlNode* AvlNode::GetNodeAfter(std::int32_t j) {
  if (!QUO_ASSERT(j > 0)) return nullptr;
  AvlNode* n = this;
  for (;;) {
    AvlNode* r = n->GetRight();
    const std::int32_t rc = CountOf(r);
    if (j <= rc) return r->GetNodeAt(j - 1);
    j -= rc;
    AvlNode* a = n->GetNextAncestor();
    if (!a) return nullptr;
    if (--j == 0) return a;
    n = a;
  }
}

AvlNode* AvlNode::GetNodeBefore(std::int32_t j) {
  if (!QUO_ASSERT(j > 0)) return nullptr;
  AvlNode* n = this;
  for (;;) {
    n->PrefetchGrandChildren();
    AvlNode* l = n->GetLeft();
    const std::int32_t lc = CountOf(l);
    if (j <= lc) return l->GetNodeAt(lc - j);
    j -= lc;
    AvlNode* a = n->GetPrevAncestor();
    if (!a) return nullptr;
    if (--j == 0) return a;
    n = a;
  }
}

AvlNode* AvlNode::Advance(std::int32_t j) {
  if (j == 0) return this;
  if (j == 1) return GetNext();
  if (j > 1) return GetNodeAfter(j);
  return GetNodeBefore(-j);
}

AvlNode* AvlNode::Retreat(std::int32_t j) {
  if (j == 0) return this;
  if (j == 1) return GetPrev();
  if (j > 1) return GetNodeBefore(j);
  return GetNodeAfter(-j);
}

// --- checking aids -------------------------------------------------------------

int AvlNode::GetHeight() const {
  const AvlNode* l = GetLeft();
  const AvlNode* r = GetRight();
  const int hl = l ? l->GetHeight() : 0;
  const int hr = r ? r->GetHeight() : 0;
  return 1 + (hl > hr ? hl : hr);
}

std::int32_t AvlNode::CountNodes() const {
  const AvlNode* l = GetLeft();
  const AvlNode* r = GetRight();
  return 1 + (l ? l->CountNodes() : 0) + (r ? r->CountNodes() : 0);
}

bool AvlNode::ContainsNode(const AvlNode* n) const {
  if (n == this) return true;
  const AvlNode* l = GetLeft();
  const AvlNode* r = GetRight();
  return (l && l->ContainsNode(n)) || (r && r->ContainsNode(n));
}

int AvlNode::GetBalancePathHeight() const {
  const AvlNode* next = GetBalance() == 1 ? GetRight() : GetLeft();
  return 1 + (next ? next->GetBalancePathHeight() : 0);
}

std::int64_t AvlNode::GetCountImbalance() const {
  const AvlNode* l = GetLeft();
  const AvlNode* r = GetRight();
  std::int64_t d = CountOf(l) - CountOf(r);
  if (d < 0) d = -d;
  return d + (l ? l->GetCountImbalance() : 0) + (r ? r->GetCountImbalance() : 0);
}

namespace {
// Returns false on the first fault; `height` receives the measured height.
bool CheckNode(const AvlNode* n, int& height) {
  height = 0;
  if (!n) return true;
  const AvlNode* l = n->GetLeft();
  const AvlNode* r = n->GetRight();
  if (l == n || r == n) {
    std::cerr << "Node is its own child" << std::endl;
    return false;
  }
  if (!n->LinksAgree()) {
    std::cerr << "Link difference" << std::endl;
    return false;
  }
  int hl = 0;
  int hr = 0;
  if (!CheckNode(l, hl) || !CheckNode(r, hr)) return false;
  const int diff = hr - hl;
  if (diff != n->GetBalance()) {
    std::cerr << "Height difference: " << diff << " !=  balance:" << n->GetBalance() << std::endl;
    return false;
  }
  if (diff < -1 || diff > 1) {
    std::cerr << "Height difference bad: " << diff << std::endl;
    return false;
  }
  const std::int32_t count = 1 + AvlNode::CountOf(l) + AvlNode::CountOf(r);
  if (count != n->GetSubTreeNodesCount()) {
    std::cerr << "Count difference: " << count << " !=  balance:" << n->GetSubTreeNodesCount() << std::endl;
    return false;
  }
  height = 1 + (hl > hr ? hl : hr);
  return true;
}
}  // namespace

bool AvlNode::LinksAgree() const {
  const AvlNode* c = m_Child;
  if (!c) return !m_Right;
  if (c->m_Parent != this) return false;
  if (!c->IsLeft()) return m_Right == c;
  return !m_Right || (!m_Right->IsLeft() && m_Right->m_Parent == this);
}

bool AvlNode::CheckSubTree(const AvlNode* n) {
  int height = 0;
  return CheckNode(n, height);
}

void AvlNode::DumpSubTree(std::ostream& os, const AvlNode* n, int depth) {
  const std::string indent(static_cast<std::size_t>(9 * depth + 1), ' ');
  if (depth == 0) {
    os << "\n------------------\n";
    if (!n) {
      os << indent << "< Empty Tree >\n";
      return;
    }
  }
  if (!n) return;
  if (const AvlNode* r = n->GetRight()) {
    DumpSubTree(os, r, depth + 1);
    os << indent << "_______/\n";
  }
  os << indent << " C=" << n->GetSubTreeNodesCount() << " D=" << static_cast<const void*>(n) << "\n";
  if (const AvlNode* l = n->GetLeft()) {
    os << indent << "~~~~~~~\\\n";
    DumpSubTree(os, l, depth + 1);
  }
}

// --- counts and flags --------------------------------------------------------------


AvlNode* AvlNode::RecalcCountsToRoot() {
  AvlNode* n = this;
  for (;;) {
    n->RecalcCount();
    AvlNode* p = n->GetParent();
    if (!p) return n;
    n = p;
  }
}


void AvlNode::InvalidatePathToRoot(AvlNode* n) {
  for (; n; n = n->GetParent()) {
    QUO_ASSERT_TEXT(n->GetSubTreeNodesCount() > 0, "n->m_SubTreeNodesCount > 0");
    n->SetNeedsUpdate();
  }
}

void AvlNode::InvalidateSubTree() {
  QUO_ASSERT_TEXT(this->GetSubTreeNodesCount() > 0, "this->m_SubTreeNodesCount > 0");
  if (AvlNode* l = GetLeft()) l->InvalidateSubTree();
  if (AvlNode* r = GetRight()) r->InvalidateSubTree();
  SetNeedsUpdate();
}

void AvlNode::ResetSubTree() {
  AvlNode* l = GetLeft();
  AvlNode* r = GetRight();
  if (l) l->ResetSubTree();
  if (r) r->ResetSubTree();
  Reset();
}

void AvlNode::MirrorSubTree() {
  AvlNode* l = GetLeft();
  AvlNode* r = GetRight();
  if (l) l->MirrorSubTree();
  if (r) r->MirrorSubTree();
  SetChildren(r, l);
  SetBalance(-GetBalance());
}

// --- rebalancing ---------------------------------------------------------------------

bool AvlNode::Rebalance(AvlNode** slot) {
  switch ((*slot)->GetBalance()) {
    case 0:
      return true;
    case -1:
    case 1:
      return false;
    case 2:
      return RepairRightHeavy(slot);
    case -2:
      return RepairLeftHeavy(slot);
    default:
      QUO_ASSERT(false);
      return false;
  }
}

// The rotations relink only the nodes that move. A subtree that keeps its
// parent and side is neither read nor written: its count follows from its
// parent's and its sibling's, and its links still hold. On an insertion or
// removal path those subtrees are the ones no search has touched.

void AvlNode::RelinkAround(AvlNode* g, AvlNode* a, AvlNode* a_left, std::int32_t a_left_count, AvlNode* b,
                           AvlNode* b_right, std::int32_t b_right_count, std::int32_t total) {
  AvlNode* gl = g->GetLeft();
  AvlNode* gr = g->m_Right;
  a->SetLinks(a_left, gl);
  Hang(gl, a, false);
  a->SetCountAndFlag(1 + a_left_count + CountOf(gl));
  b->SetLinks(gr, b_right);
  Hang(gr, b, true);
  b->SetCountAndFlag(1 + CountOf(gr) + b_right_count);
  g->SetLinks(a, b);
  Hang(a, g, true);
  Hang(b, g, false);
  g->SetCountAndFlag(total);
}

bool AvlNode::RepairRightHeavy(AvlNode** slot) {
  AvlNode* root = *slot;
  if (!QUO_ASSERT_TEXT(root && root->GetBalance() == 2, "root && root->m_Balance == +2")) return false;
  AvlNode* right = root->m_Right;
  if (!QUO_ASSERT(right)) return false;
  AvlNode* left = root->GetLeft();
  const std::int32_t total = root->GetSubTreeNodesCount();
  const std::int32_t left_count = total - 1 - right->GetSubTreeNodesCount();
  const int rb = right->GetBalance();
  if (rb != -1) {
    // Single left rotation: the right child becomes the subtree root.
    AvlNode* rl = right->GetLeft();
    AvlNode* rr = right->m_Right;
    root->SetLinks(left, rl);
    Hang(rl, root, false);
    root->SetCountAndFlag(1 + left_count + CountOf(rl));
    right->SetLinks(root, rr);
    Hang(root, right, true);
    right->SetCountAndFlag(total);
    right->SetBalance(rb - 1);
    root->SetBalance(1 - rb);
    *slot = right;
    return rb != 0;
  }
  // Double rotation through the right child's left child.
  AvlNode* g = right->GetLeft();
  const std::int32_t rr_count = right->GetSubTreeNodesCount() - 1 - g->GetSubTreeNodesCount();
  RelinkAround(g, root, left, left_count, right, right->m_Right, rr_count, total);
  const int gb = g->GetBalance();
  if (gb <= 0) {
    root->SetBalance(0);
    right->SetBalance(-gb);
  } else {
    root->SetBalance(-gb);
    right->SetBalance(0);
  }
  g->SetBalance(0);
  *slot = g;
  return true;
}

bool AvlNode::RepairLeftHeavy(AvlNode** slot) {
  AvlNode* root = *slot;
  if (!QUO_ASSERT_TEXT(root && root->GetBalance() == -2, "root && root->m_Balance == -2")) return false;
  AvlNode* left = root->GetLeft();
  if (!QUO_ASSERT(left)) return false;
  AvlNode* right = root->m_Right;
  const std::int32_t total = root->GetSubTreeNodesCount();
  const std::int32_t right_count = total - 1 - left->GetSubTreeNodesCount();
  const int lb = left->GetBalance();
  if (lb != 1) {
    // Single right rotation: the left child becomes the subtree root.
    AvlNode* ll = left->GetLeft();
    AvlNode* lr = left->m_Right;
    root->SetLinks(lr, right);
    Hang(lr, root, true);
    root->SetCountAndFlag(1 + CountOf(lr) + right_count);
    left->SetLinks(ll, root);
    Hang(root, left, false);
    left->SetCountAndFlag(total);
    left->SetBalance(lb + 1);
    root->SetBalance(-1 - lb);
    *slot = left;
    return lb != 0;
  }
  // Double rotation through the left child's right child.
  AvlNode* g = left->m_Right;
  const std::int32_t ll_count = left->GetSubTreeNodesCount() - 1 - g->GetSubTreeNodesCount();
  RelinkAround(g, left, left->GetLeft(), ll_count, root, right, right_count, total);
  const int gb = g->GetBalance();
  if (gb >= 0) {
    root->SetBalance(0);
    left->SetBalance(-gb);
  } else {
    root->SetBalance(-gb);
    left->SetBalance(0);
  }
  g->SetBalance(0);
  *slot = g;
  return true;
}

// --- insertion ---------------------------------------------------------------------

namespace {

// Where a subtree hangs: its parent and its side, taken before the subtree's
// links change.
struct Hook {
  AvlNode* parent;
  bool isLeft;
};

Hook HookOf(AvlNode* n) { return Hook{n->GetParentLink(), n->IsLeft()}; }

// Adds one node to every ancestor's count from n up; returns the root.
AvlNode* AddToCountsToRoot(AvlNode* n, std::int32_t delta) {
  for (;;) {
    n->AddToCountAndFlag(delta);
    AvlNode* p = n->GetParentLink();
    if (!p) return n;
    n = p;
  }
}

// Hangs the changed subtree `cur` back under its hook after a removal and
// repairs upwards. `original` is the node that hung there before; while the
// subtree root stays the same node, its link to the parent still holds and
// only the parent's count changes. `shrank` is whether the subtree's height
// went down.
AvlNode* RepairAfterRemoval(AvlNode* cur, AvlNode* original, Hook hook, bool shrank) {
  while (hook.parent) {
    AvlNode* parent = hook.parent;
    if (!shrank) {
      // Only counts (and update flags) change from here to the root.
      if (cur != original) parent->LinkChild(hook.isLeft, cur);
      return AddToCountsToRoot(parent, -1);
    }
    const Hook up = HookOf(parent);
    if (cur != original) {
      parent->ReplaceSide(hook.isLeft, cur, -1);
    } else {
      parent->AddToCountAndFlag(-1);
    }
    // Shrinkage on the left tips the balance right.
    parent->SetBalance(parent->GetBalance() + (hook.isLeft ? 1 : -1));
    AvlNode* slot = parent;
    shrank = AvlNode::Rebalance(&slot);
    original = parent;
    cur = slot;
    hook = up;
  }
  if (cur) cur->MakeRoot();
  return cur;
}

}  // namespace

// The new node becomes a leaf: the left child of `position` when that slot is
// free, else the right child of its predecessor (and mirrored for "after").
// The walk back up then works on nodes the search has just loaded: while the
// subtree below keeps growing, each ancestor tips towards it; the first one
// that levels out, or the single rotation that an insertion ever needs, ends
// the growth, and from there only the counts change, up to the root.
AvlNode* AvlNode::InsertLeafNextTo(AvlNode* node, AvlNode* position, bool after) {
  AvlNode* parent = position;
  bool left = !after;
  if (after) {
    if (AvlNode* r = position->m_Right) {
      parent = r->GetLeftMost();
      left = true;
    }
  } else if (AvlNode* l = position->GetLeft()) {
    parent = l->GetRightMost();
    left = false;
  }
  parent->LinkChild(left, node);

  AvlNode* n = node;
  AvlNode* p = parent;
  while (p) {
    const int balance = p->GetBalance() + (n->IsLeft() ? -1 : 1);
    p->AddToCountAndFlag(1);
    p->SetBalance(balance);
    if (balance == 0) {
      AvlNode* up = p->m_Parent;
      return up ? AddToCountsToRoot(up, 1) : p;
    }
    if (balance == 2 || balance == -2) {
      // The rotation brings the subtree back to its height before the
      // insertion; hang its new top where p hung.
      AvlNode* up = p->m_Parent;
      const bool p_left = p->IsLeft();
      AvlNode* top = p;
      Rebalance(&top);
      if (!up) {
        top->MakeRoot();
        return top;
      }
      up->LinkChild(p_left, top);
      return AddToCountsToRoot(up, 1);
    }
    n = p;
    p = p->m_Parent;
  }
  return n;
}

AvlNode* AvlNode::InsertAfter(AvlNode* node_to_insert, AvlNode* position) {
  if (!QUO_ASSERT(node_to_insert)) return position ? position->_getRoot() : nullptr;
  node_to_insert->Reset();
  if (!position) {
    node_to_insert->MakeRoot();
    return node_to_insert;
  }
  return InsertLeafNextTo(node_to_insert, position, true);
}

AvlNode* AvlNode::InsertBefore(AvlNode* node_to_insert, AvlNode* position) {
  if (!QUO_ASSERT(node_to_insert)) return position ? position->_getRoot() : nullptr;
  node_to_insert->Reset();
  if (!position) {
    node_to_insert->MakeRoot();
    return node_to_insert;
  }
  return InsertLeafNextTo(node_to_insert, position, false);
}

AvlNode* AvlNode::PushFront(AvlNode* node_to_insert, AvlNode* any_node) {
  if (!any_node) return InsertBefore(node_to_insert, nullptr);
  AvlNode* root = any_node->_getRoot();
  if (!QUO_ASSERT(root)) return nullptr;
  return InsertBefore(node_to_insert, root->GetLeftMost());
}

AvlNode* AvlNode::PushBack(AvlNode* node_to_insert, AvlNode* any_node) {
  if (!any_node) return InsertAfter(node_to_insert, nullptr);
  AvlNode* root = any_node->_getRoot();
  if (!QUO_ASSERT(root)) return nullptr;
  return InsertAfter(node_to_insert, root->GetRightMost());
}

// --- removal -----------------------------------------------------------------------

namespace {

// Detaches the last node of the subtree in *slot into *detached (its left
// child takes its place); returns whether the subtree shrank.
bool DetachLast(AvlNode** slot, AvlNode** detached) {
  AvlNode* n = *slot;
  AvlNode* l = n->GetLeft();
  AvlNode* r = n->GetRight();
  if (!r) {
    *detached = n;
    *slot = l;
    return true;
  }
  const bool shrank = DetachLast(&r, detached);
  n->ReplaceSide(false, r, -1);
  if (!shrank) return false;
  n->SetBalance(n->GetBalance() - 1);
  return AvlNode::Rebalance(slot);
}

bool DetachFirst(AvlNode** slot, AvlNode** detached) {
  AvlNode* n = *slot;
  AvlNode* l = n->GetLeft();
  AvlNode* r = n->GetRight();
  if (!l) {
    *detached = n;
    *slot = r;
    return true;
  }
  const bool shrank = DetachFirst(&l, detached);
  n->ReplaceSide(true, l, -1);
  if (!shrank) return false;
  n->SetBalance(n->GetBalance() + 1);
  return AvlNode::Rebalance(slot);
}

}  // namespace

AvlNode* AvlNode::Remove(AvlNode* node) {
  if (!QUO_ASSERT(node)) return nullptr;
  const Hook hook = HookOf(node);
  AvlNode* l = node->GetLeft();
  AvlNode* r = node->GetRight();
  AvlNode* replacement = nullptr;
  bool shrank = true;
  if (!l || !r) {
    replacement = l ? l : r;
  } else {
    // The neighbour comes from the taller side (the predecessor on a tie
    // only when the left side is taller).
    const int balance = node->GetBalance();
    AvlNode* detached = nullptr;
    if (balance < 0) {
      const bool sub_shrank = DetachLast(&l, &detached);
      detached->SetChildren(l, r);
      detached->SetBalance(balance + (sub_shrank ? 1 : 0));
    } else {
      const bool sub_shrank = DetachFirst(&r, &detached);
      detached->SetChildren(l, r);
      detached->SetBalance(balance - (sub_shrank ? 1 : 0));
    }
    // Unchanged balance means the side it came from did not shrink.
    replacement = detached;
    shrank = detached->GetBalance() != balance ? Rebalance(&replacement) : false;
  }
  return RepairAfterRemoval(replacement, node, hook, shrank);
}
