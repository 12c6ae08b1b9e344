#include "math/geometry/rtree/RTNode.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>
#include <type_traits>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KESSEL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KESSEL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KESSEL_POISON(p, n) ((void)(p), (void)(n))
#define KESSEL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#include "host/plinth/Assert.h"
#include "host/plinth/ChunkCache.h"
#include "math/geometry/rtree/RTSlotPool.h"
#include "math/geometry/rtree/RTSplit.h"

namespace geom {

// --- IRTGeometry defaults -----------------------------------------------------

bool IRTGeometry::IntersectsWith(const IRTGeometry&, const Unit&) const {
  QUO_ASSERT(!"Method needs to be overridden in the derived class");
  return false;
}

bool IRTGeometry::IntersectsWithBox(const Box&, const Unit&) const {
  QUO_ASSERT(!"Method needs to be overridden in the derived class");
  return false;
}

Unit IRTGeometry::GetDistanceTo(const Box&) const {
  QUO_ASSERT(!"Method needs to be overridden in the derived class");
  return Unit(DBL_MAX);
}

DistanceSegment IRTGeometry::GetDistanceSegmentTo(const IRTGeometry&) const {
  QUO_ASSERT(!"Method needs to be overridden in the derived class");
  return DistanceSegment(k_InfiniteUnit);
}

void IRTGeometry::Dump(AString& text) const {
  text += AString::Formatted(L"\tGEOM:%8.8x", static_cast<unsigned long long>(GetId()));
}

namespace {
unsigned long long AddressOf(const void* p) { return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)); }

double AreaOf(const Box& b) { return RTArea(b); }

// Starts loading every cache line of a node.
void PrefetchNode(const IRTNode* n) {
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(n);
  for (std::uintptr_t line = begin & ~std::uintptr_t(63); line < begin + kRTSearchBytes; line += 64)
    __builtin_prefetch(reinterpret_cast<const void*>(line));
}

// Starts loading what a split writes of an item: an entry's header (its
// back pointer is set through it), a node's parent link.
void PrefetchItem(const IRTGeometry* e) { __builtin_prefetch(e); }
void PrefetchItem(const IRTNode* n) { __builtin_prefetch(n); }

// Enlargement of `of` by `by`: area(of + by) - area(of).
double Enlargement(const Box& of, const Box& by) { return AreaOf(of.GetUnion(by)) - AreaOf(of); }
}  // namespace

// --- slot pool ------------------------------------------------------------------

namespace {
constexpr std::size_t k_FirstBlock = std::size_t(16) << 10;
constexpr std::size_t k_PoolBlock = plinth::k_HugePageBytes;
}  // namespace

void* RTSlotPool::Allocate() {
  void* p;
  if (m_Free) {
    KESSEL_UNPOISON(m_Free, m_SlotSize);
    p = m_Free;
    m_Free = m_Free->m_Next;
  } else {
    if (m_Fresh == m_FreshEnd) NewBlock();
    p = m_Fresh;
    m_Fresh += m_SlotSize;
    KESSEL_UNPOISON(p, m_SlotSize);
  }
  ++m_Live;
  return p;
}

void RTSlotPool::Free(void* p) {
  FreeSlot* slot = static_cast<FreeSlot*>(p);
  slot->m_Next = m_Free;
  m_Free = slot;
  KESSEL_POISON(p, m_SlotSize);
  if (--m_Live == 0) Release();
}

void RTSlotPool::NewBlock() {
  const std::size_t size = m_Blocks ? std::min(2 * m_Blocks->m_Size, k_PoolBlock) : k_FirstBlock;
  // The head links the blocks; the slots follow it on their alignment.
  const std::size_t head = RoundUp(sizeof(BlockHead), std::max(m_Alignment, alignof(BlockHead)));
  // Full-size blocks sit on huge pages and go back to the chunk shelf, so a
  // tree built again does not fault in and zero its memory anew.
  void* block = plinth::ObtainChunk(size, BlockAlignment(size));
  BlockHead* h = static_cast<BlockHead*>(block);
  h->m_Next = m_Blocks;
  h->m_Size = size;
  m_Blocks = h;
  m_Fresh = static_cast<char*>(block) + head;
  m_FreshEnd = m_Fresh + (size - head) / m_SlotSize * m_SlotSize;
  KESSEL_POISON(m_Fresh, m_FreshEnd - m_Fresh);
}

std::size_t RTSlotPool::BlockAlignment(std::size_t size) const {
  return size == k_PoolBlock ? k_PoolBlock : std::max(m_Alignment, alignof(BlockHead));
}

void RTSlotPool::Release() {
  while (m_Blocks) {
    BlockHead* next = m_Blocks->m_Next;
    const std::size_t size = m_Blocks->m_Size;
    KESSEL_UNPOISON(m_Blocks, size);
    plinth::ReturnChunk(m_Blocks, size, BlockAlignment(size));
    m_Blocks = next;
  }
  m_Free = nullptr;
  m_Fresh = m_FreshEnd = nullptr;
}

// --- node pool -----------------------------------------------------------------------
//
// Nodes come from one pool for the whole library, so that a window search
// walks few memory pages.

namespace {

constexpr std::size_t k_NodeSlot = sizeof(RTNode);
static_assert(k_NodeSlot <= kRTSearchBytes, "a node outgrew the cache lines that a search loads");
static_assert(sizeof(RTLeaf) == k_NodeSlot && alignof(RTNode) == alignof(IRTNode) &&
              alignof(RTLeaf) == alignof(IRTNode) && k_FirstBlock % alignof(IRTNode) == 0);

// Inner nodes and leaves come from pools of their own: a leaf choice walks
// the inner nodes only down to the leaf, so keeping them apart from the far
// more numerous leaves packs the walked levels into a third of the memory
// (fewer pages, fewer address translations missed).
constinit RTSlotPool g_NodePool(k_NodeSlot, alignof(IRTNode));
constinit RTSlotPool g_LeafPool(k_NodeSlot, alignof(IRTNode));
static_assert(std::is_trivially_destructible_v<RTSlotPool>);

void* AllocateIn(RTSlotPool& pool, std::size_t size) {
  // Every node type has the size of a slot (checked above for ours).
  if (size > k_NodeSlot) throw std::bad_alloc();
  return pool.Allocate();
}

}  // namespace

void* IRTNode::operator new(std::size_t size) { return AllocateIn(g_NodePool, size); }
void* IRTNode::operator new(std::size_t size, std::align_val_t) { return IRTNode::operator new(size); }
void IRTNode::operator delete(void* p) noexcept {
  if (p) g_NodePool.Free(p);
}
void IRTNode::operator delete(void* p, std::align_val_t) noexcept { IRTNode::operator delete(p); }

void* RTLeaf::operator new(std::size_t size) { return AllocateIn(g_LeafPool, size); }
void* RTLeaf::operator new(std::size_t size, std::align_val_t) { return RTLeaf::operator new(size); }
void RTLeaf::operator delete(void* p) noexcept {
  if (p) g_LeafPool.Free(p);
}
void RTLeaf::operator delete(void* p, std::align_val_t) noexcept { RTLeaf::operator delete(p); }

// --- IRTNode ----------------------------------------------------------------------

IRTNode::IRTNode(bool is_leaf) : m_IsLeaf(is_leaf) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  static_assert(offsetof(IRTNode, m_ChildBoxes) + sizeof(m_ChildBoxes) <= kRTSearchBytes,
                "the searched part of a node outgrew its cache lines");
  static_assert(offsetof(IRTNode, m_Parent) < 64, "the parent link left the first cache line");
#pragma GCC diagnostic pop
  if (m_IsLeaf) {
    for (auto& slot : m_Geometry) new (&slot) std::unique_ptr<IRTGeometry>();
  } else {
    for (auto& slot : m_Nodes) new (&slot) std::unique_ptr<IRTNode>();
  }
}

IRTNode::~IRTNode() {
  if (m_IsLeaf) {
    for (auto& slot : m_Geometry) slot.~unique_ptr();
  } else {
    for (auto& slot : m_Nodes) slot.~unique_ptr();
  }
}

void IRTNode::SetBox(const Box& box) {
  if (m_Parent) static_cast<RTNode*>(m_Parent)->SetChildBox(this, box);
}

Box IRTNode::UniteChildBoxes() const {
  Box box;
  for (int i = 0; i < m_NChildren; ++i) box = box.GetUnion(m_ChildBoxes[i]);
  return box;
}

Box IRTNode::GetBBox() const {
  if (m_Parent) {
    const int i = static_cast<const RTNode*>(m_Parent)->GetSlotOf(this);
    if (i >= 0) return m_Parent->m_ChildBoxes[i];
  }
  return UniteChildBoxes();
}

// Only the parent holds the box: a node without one has nothing to refresh.
void IRTNode::RecalcBBox() {
  if (m_Parent) SetBox(UniteChildBoxes());
}

bool IRTNode::RefreshBox() {
  if (!m_Parent) return true;
  RTNode* parent = static_cast<RTNode*>(m_Parent);
  const int i = parent->GetSlotOf(this);
  if (i < 0) return true;
  const Box box = UniteChildBoxes();
  if (std::memcmp(&parent->m_ChildBoxes[i], &box, sizeof(Box)) == 0) return false;
  parent->m_ChildBoxes[i] = box;
  return true;
}

bool IRTNode::SearchInBox(const Box& query, bool box_only, std::vector<IRTGeometry*>* result, const Unit& tol) const {
  if (!RTBoxesMeet(GetBBox(), query, tol.GetValue())) return false;
  return SearchChildren(query, box_only, result, tol.GetValue());
}

bool IRTNode::SearchInBox(const Box& query, bool box_only, std::vector<IRTGeometry*>& result, const Unit& tol,
                          RTSearchScratch& scratch) const {
  const double t = tol.GetValue();
  if (!RTBoxesMeet(GetBBox(), query, t)) return false;
  // Each node carries its path from the root as a key, two bits per level
  // (the child slot), so that sorting leaves by key restores depth-first
  // order when leaves lie at different depths.
  constexpr int k_MaxKeyedLevels = 31;
  auto& level = scratch.m_Level;
  auto& next = scratch.m_Next;
  auto& leaves = scratch.m_Leaves;
  level.clear();
  next.clear();
  leaves.clear();
  level.emplace_back(this, 0);
  bool mixed_depths = false;
  for (int depth = 0; !level.empty(); ++depth) {
    if (depth >= k_MaxKeyedLevels) return SearchChildren(query, box_only, &result, t);
    for (const auto& [n, key] : level) {
      if (n->IsLeaf()) {
        leaves.emplace_back(n, key);
        continue;
      }
      const RTNode* node = static_cast<const RTNode*>(n);
      for (unsigned mask = RTMeetMask(node->m_ChildBoxes, node->m_NChildren, query, t); mask; mask &= mask - 1) {
        const int i = __builtin_ctz(mask);
        const IRTNode* child = node->GetChild(i);
        PrefetchNode(child);
        next.emplace_back(child, key | (static_cast<std::uint64_t>(i) << (62 - 2 * depth)));
      }
    }
    if (!leaves.empty() && !next.empty()) mixed_depths = true;
    level.swap(next);
    next.clear();
  }
  if (mixed_depths) {
    std::stable_sort(leaves.begin(), leaves.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  }
  const std::size_t before = result.size();
  for (const auto& entry : leaves)
    static_cast<const RTLeaf*>(entry.first)->RTLeaf::SearchChildren(query, box_only, &result, t);
  return result.size() > before;
}

void IRTNode::SyncLeafSize() {
  if (!m_Parent) return;
  RTNode* parent = static_cast<RTNode*>(m_Parent);
  const int i = parent->GetSlotOf(this);
  if (i >= 0) parent->SetLeafSize(i, m_NChildren);
}

RTLeafChoice IRTNode::ChooseLeaf(const Box& box, const Unit& tol) {
  if (IsLeaf()) return RTLeafChoice{nullptr, -1, static_cast<RTLeaf*>(this)};
  RTNode* n = static_cast<RTNode*>(this);
  const double tol2 = tol.GetValue() * tol.GetValue();
  for (;;) {
    if (!QUO_ASSERT_TEXT(n->m_NChildren != 0, "m_NChildren != 0")) return RTLeafChoice();
    // The chosen child is known only after the boxes are compared: start
    // loading every inner child now, so that the miss overlaps the
    // comparison. A leaf with room is written without being read (its node
    // knows its size), so only full leaves, which split, are loaded.
    for (int i = 0; i < n->m_NChildren; ++i) {
      const int size = n->GetLeafSize(i);
      if (size < 0 || size == kRTMaxChildren) PrefetchNode(n->GetChild(i));
    }
    int best = 0;
    double best_growth = Enlargement(n->m_ChildBoxes[0], box);
    for (int i = 1; i < n->m_NChildren; ++i) {
      const double growth = Enlargement(n->m_ChildBoxes[i], box);
      const double diff = growth - best_growth;
      if (growth < best_growth ||
          ((diff < 0 ? -diff : diff) < tol2 && n->m_ChildBoxes[i] < n->m_ChildBoxes[best])) {
        best = i;
        best_growth = growth;
      }
    }
    IRTNode* child = n->GetChild(best);
    if (!QUO_ASSERT_TEXT(child != 0, "child_node != 0")) return RTLeafChoice();
    if (n->GetLeafSize(best) >= 0) return RTLeafChoice{n, best, static_cast<RTLeaf*>(child)};
    n = static_cast<RTNode*>(child);
  }
}

// --- RTNode --------------------------------------------------------------------------

RTNode::~RTNode() = default;

int RTNode::GetSlotOf(const IRTNode* child) const {
  for (int i = 0; i < m_NChildren; ++i)
    if (m_Nodes[i].get() == child) return i;
  return -1;
}

void RTNode::SetChildBox(const IRTNode* child, const Box& box) {
  const int i = GetSlotOf(child);
  if (i >= 0) m_ChildBoxes[i] = box;
}

bool RTNode::AddChild(std::unique_ptr<IRTNode>& node) {
  if (!QUO_ASSERT(node != 0)) return false;
  if (m_NChildren >= kRTMaxChildren) return false;
  const Box box = node->GetBBox();
  return AddChild(node, box);
}

bool RTNode::AddChild(std::unique_ptr<IRTNode>& node, const Box& box) {
  if (!QUO_ASSERT(node != 0)) return false;
  if (m_NChildren >= kRTMaxChildren) return false;
  node->m_Parent = this;
  SetLeafSize(m_NChildren, node->m_IsLeaf ? node->m_NChildren : -1);
  m_ChildBoxes[m_NChildren] = box;
  m_Nodes[m_NChildren++] = std::move(node);
  // The union in slot order, as RecalcBBox gives it.
  RecalcBBox();
  return true;
}

std::unique_ptr<IRTNode> RTNode::PopChild() {
  if (m_NChildren == 0) return nullptr;
  std::unique_ptr<IRTNode> child = std::move(m_Nodes[--m_NChildren]);
  SetLeafSize(m_NChildren, -1);
  m_ChildBoxes[m_NChildren] = Box();
  if (child) child->m_Parent = nullptr;
  return child;
}

std::unique_ptr<IRTNode> RTNode::RemoveChildNode(IRTNode* child) {
  if (!QUO_ASSERT(child != 0)) return nullptr;
  if (!QUO_ASSERT(child->GetParent() == this)) return nullptr;
  std::unique_ptr<IRTNode> removed;
  int n = 0;
  const std::uint16_t sizes = m_LeafSizes;
  for (int i = 0; i < m_NChildren; ++i) {
    if (!removed && m_Nodes[i].get() == child) {
      removed = std::move(m_Nodes[i]);
      continue;
    }
    if (n != i) {
      m_Nodes[n] = std::move(m_Nodes[i]);
      m_ChildBoxes[n] = m_ChildBoxes[i];
    }
    CopyLeafSize(n, sizes, i);
    ++n;
  }
  QUO_ASSERT_TEXT(n + 1 == m_NChildren, "n+1 == m_NChildren");
  for (int i = n; i < m_NChildren; ++i) m_ChildBoxes[i] = Box();
  m_NChildren = n;
  if (removed) removed->m_Parent = nullptr;
  RecalcBBox();
  return removed;
}

namespace {
// Checks that the two groups of a split of n items are a partition.
bool IsPartition(const int* g1, int n1, const int* g2, int n2, int n) {
  if (n1 + n2 != n || n1 == 0 || n2 == 0) return false;
  bool seen[8] = {};
  for (int k = 0; k < n1; ++k) {
    if (g1[k] < 0 || g1[k] >= n || seen[g1[k]]) return false;
    seen[g1[k]] = true;
  }
  for (int k = 0; k < n2; ++k) {
    if (g2[k] < 0 || g2[k] >= n || seen[g2[k]]) return false;
    seen[g2[k]] = true;
  }
  return true;
}

// The two groups of the four held boxes plus a newcomer (index 4).
void SplitFive(const Box* boxes, int* g1, int& n1, int* g2, int& n2, const Unit& tol) {
  Box u;
  for (int i = 0; i < kRTMaxChildren + 1; ++i) u = u.GetUnion(boxes[i]);
  RTSplit(u, boxes, kRTMaxChildren + 1, kRTMinNodeChildren, g1, n1, g2, n2, tol);
  if (!IsPartition(g1, n1, g2, n2, kRTMaxChildren + 1)) {
    // Never expected with five boxes; keep every item whatever happened.
    QUO_ASSERT(!"This should never happen!");
    RTSortedSplit(u, boxes, kRTMaxChildren + 1, g1, n1, g2, n2, tol);
  }
}
}  // namespace

template <class Node, class Item>
std::unique_ptr<Node> IRTNode::SplitFull(std::unique_ptr<Item>* slots, std::unique_ptr<Item> newcomer,
                                         const Box& newcomer_box, const Unit& tol,
                                         bool (Node::*add)(std::unique_ptr<Item>&, const Box&)) {
  constexpr int n_old = kRTMaxChildren + 1;
  Box boxes[n_old];
  std::unique_ptr<Item> items[n_old];
  for (int i = 0; i < m_NChildren; ++i) {
    boxes[i] = m_ChildBoxes[i];
    items[i] = std::move(slots[i]);
    m_ChildBoxes[i] = Box();
  }
  boxes[kRTMaxChildren] = newcomer_box;
  items[kRTMaxChildren] = std::move(newcomer);
  m_NChildren = 0;
  const std::uint16_t sizes = m_LeafSizes;
  SetBox(Box());
  int g1[n_old];
  int g2[n_old];
  int n1 = 0;
  int n2 = 0;
  SplitFive(boxes, g1, n1, g2, n2, tol);
  // Only the held items that move to the sibling are touched (an entry's
  // back pointer, a node's parent link): start loading them now. In a large
  // tree they lie anywhere in memory, each a cache miss of its own.
  for (int k = 0; k < n2; ++k)
    if (g2[k] >= 0 && g2[k] < kRTMaxChildren) PrefetchItem(items[g2[k]].get());
  Node* self = static_cast<Node*>(this);
  for (int k = 0; k < n1; ++k) {
    const int j = g1[k];
    if (!QUO_ASSERT(j >= 0 && j < n_old)) continue;
    if (j < kRTMaxChildren) {
      // A held item that stays names this node already: it goes back into a
      // slot untouched. The group keeps its order, the newcomer last.
      m_ChildBoxes[m_NChildren] = boxes[j];
      CopyLeafSize(m_NChildren, sizes, j);
      slots[m_NChildren++] = std::move(items[j]);
    } else {
      (self->*add)(items[j], boxes[j]);
    }
  }
  // The union of the group in slot order, bit for bit what adding the group
  // item by item gives.
  SetBox(UniteChildBoxes());
  if (m_IsLeaf) SyncLeafSize();
  auto sibling = std::make_unique<Node>();
  for (int k = 0; k < n2; ++k) {
    const int j = g2[k];
    if (QUO_ASSERT(j >= 0 && j < n_old)) (sibling.get()->*add)(items[j], boxes[j]);
  }
  return sibling;
}

std::unique_ptr<RTNode> RTNode::Split(std::unique_ptr<IRTNode> newcomer, const Unit& tol) {
  const Box box = newcomer->GetBBox();
  bool (RTNode::*add)(std::unique_ptr<IRTNode>&, const Box&) = &RTNode::AddChild;
  return SplitFull(m_Nodes, std::move(newcomer), box, tol, add);
}

RTEntryPos RTNode::GetNextEntry(const IRTNode* child) {
  const int i = child ? GetSlotOf(child) + 1 : 0;
  if (i > 0 || !child) {
    if (i < m_NChildren) {
      if (!QUO_ASSERT(m_Nodes[i] != 0)) return RTEntryPos();
      return m_Nodes[i]->GetFirstEntry();
    }
  }
  if (m_Parent) return static_cast<RTNode*>(m_Parent)->GetNextEntry(this);
  return RTEntryPos();
}

void RTNode::PrefetchMatchingChildren(const Box& query, double tol) const {
  for (int i = 0; i < m_NChildren; ++i)
    if (RTBoxesMeet(m_ChildBoxes[i], query, tol)) PrefetchNode(m_Nodes[i].get());
}

bool RTNode::SearchChildren(const Box& query, bool box_only, std::vector<IRTGeometry*>* result, double tol) const {
  int hits[kRTMaxChildren];
  int n_hits = 0;
  for (int i = 0; i < m_NChildren; ++i)
    if (RTBoxesMeet(m_ChildBoxes[i], query, tol)) hits[n_hits++] = i;
  // Work one level ahead: the matching grandchildren start loading now, so
  // their cache misses overlap the search of the first children instead of
  // following one another down the recursion. (This node's matching children
  // were started the same way from its parent.)
  for (int k = 0; k < n_hits; ++k) {
    const IRTNode* child = m_Nodes[hits[k]].get();
    if (child->IsLeaf()) PrefetchNode(child);
    else static_cast<const RTNode*>(child)->PrefetchMatchingChildren(query, tol);
  }
  bool found = false;
  for (int k = 0; k < n_hits; ++k) {
    if (m_Nodes[hits[k]]->SearchChildren(query, box_only, result, tol)) {
      found = true;
      if (!result) return true;
    }
  }
  return found;
}

void RTNode::CollectBoxes(std::vector<std::pair<Box, int>>& out) const {
  for (int i = 0; i < m_NChildren; ++i)
    if (m_Nodes[i]) m_Nodes[i]->CollectBoxes(out);
  out.emplace_back(GetBBox(), GetNodeKind());
}

RTLeaf* RTNode::FindLeaf(const IRTGeometry& entry, const Box& box, const Unit& tol) {
  // Containment includes the bounds, so an entry touching its node's box is
  // found at tolerance 0 too.
  if (!RTBoxContains(GetBBox(), box, tol.GetValue())) return nullptr;
  for (int i = 0; i < m_NChildren; ++i) {
    if (!m_Nodes[i]) continue;
    if (RTLeaf* leaf = m_Nodes[i]->FindLeaf(entry, box, tol)) return leaf;
  }
  return nullptr;
}

IRTGeometry* RTNode::GetGeometry(int) const {
  QUO_ASSERT(!"Node is not a leaf node");
  return nullptr;
}

bool RTNode::CheckValidity(const Unit& tol, int& n_geometry) const {
  bool ok = QUO_ASSERT(m_NChildren > 0);
  ok = QUO_ASSERT(m_Parent == 0 || m_NChildren >= kRTMinNodeChildren) && ok;
  const double t = tol.GetValue();
  const Box own = GetBBox();
  Box children;
  for (int i = 0; i < m_NChildren; ++i) {
    if (!QUO_ASSERT(m_Nodes[i] != 0)) {
      ok = false;
      continue;
    }
    const IRTNode& child = *m_Nodes[i];
    const bool inside = RTBoxContains(own, m_ChildBoxes[i], t);
    ok = QUO_ASSERT_TEXT(inside, "it == geom::k_OtherInsideThis") && ok;
    // The copy held here must be the union of the child's own children.
    ok = QUO_ASSERT_TEXT(child.GetParent() == this && m_ChildBoxes[i] == child.UniteChildBoxes(),
                         "child->GetParent() == this && m_ChildBoxes[i] == child->GetBBox()") &&
         ok;
    ok = QUO_ASSERT(GetLeafSize(i) == (child.IsLeaf() ? child.GetNChildren() : -1)) && ok;
    children = children.GetUnion(m_ChildBoxes[i]);
    ok = child.CheckValidity(tol, n_geometry) && ok;
  }
  const double area = AreaOf(children) - AreaOf(own);
  ok = QUO_ASSERT_TEXT(area <= t * t, "area.ToDouble() <= tol.m_Unit.ToDouble()*tol.m_Unit.ToDouble()") && ok;
  return ok;
}

void RTNode::Dump(AString& text) const {
  text += L"\t";
  for (int i = 0; i < m_NChildren; ++i) {
    const IRTNode* c = m_Nodes[i].get();
    text += AString::Formatted(c && c->IsLeaf() ? L"LEAF:%8.8x\t" : L"NODE:%8.8x\t", AddressOf(c));
  }
  text += L"\n";
  for (int i = 0; i < m_NChildren; ++i) {
    const IRTNode* c = m_Nodes[i].get();
    text += AString::Formatted(c && c->IsLeaf() ? L"LEAF:%8.8x\n" : L"NODE:%8.8x\n", AddressOf(c));
    if (c) c->Dump(text);
  }
}

void RTNode::FindNearest(const IRTGeometry& query, const Box& query_box, DistanceSegment& best,
                         IRTGeometry*& best_entry) const {
  Unit distance[kRTMaxChildren];
  int order[kRTMaxChildren];
  bool any = false;
  for (int i = 0; i < m_NChildren; ++i) {
    distance[i] = m_ChildBoxes[i].GetDistanceTo(query_box, k_InfiniteUnit);
    order[i] = i;
    if (distance[i] < best.GetLength()) any = true;
  }
  if (!any) return;
  std::stable_sort(order, order + m_NChildren, [&](int a, int b) { return distance[a] < distance[b]; });
  for (int k = 0; k < m_NChildren; ++k) {
    const int i = order[k];
    if (!(distance[i] < best.GetLength())) continue;
    if (!(query.GetDistanceTo(m_ChildBoxes[i]) < best.GetLength())) continue;
    m_Nodes[i]->FindNearest(query, query_box, best, best_entry);
  }
}

bool RTNode::Visit(const IRTGeometry& query, std::vector<IRTGeometry*>* result, const Unit& tol, int stamp) const {
  if (!query.IntersectsWithBox(GetBBox(), tol)) return false;
  bool found = false;
  for (int i = 0; i < m_NChildren; ++i) {
    if (m_Nodes[i] && m_Nodes[i]->Visit(query, result, tol, stamp)) {
      found = true;
      if (!result) return true;
    }
  }
  return found;
}

// --- RTLeaf ----------------------------------------------------------------------------

RTLeaf::~RTLeaf() {
  // Entries that point back at this leaf are told it is going away.
  for (int i = 0; i < m_NChildren; ++i) {
    if (!m_Geometry[i]) continue;
    const RTLeaf* geom_node = m_Geometry[i]->GetNode();
    if (QUO_ASSERT_TEXT(geom_node == 0 || geom_node == this, "geom_node == 0 || geom_node == irt_this"))
      m_Geometry[i]->SetNode(nullptr);
  }
}

bool RTLeaf::AddEntry(std::unique_ptr<IRTGeometry>& entry) {
  if (!QUO_ASSERT(entry != 0)) return false;
  if (m_NChildren >= kRTMaxChildren) return false;
  const Box box = entry->GetBBox();
  return AddEntry(entry, box);
}

bool RTLeaf::AddEntry(std::unique_ptr<IRTGeometry>& entry, const Box& box) {
  if (!QUO_ASSERT(entry != 0)) return false;
  if (m_NChildren >= kRTMaxChildren) return false;
  RTNode* parent = static_cast<RTNode*>(m_Parent);
  Append(m_NChildren, entry, box, parent, parent ? parent->GetSlotOf(this) : -1);
  return true;
}

void RTLeaf::AddEntryUnread(RTNode& parent, int slot, std::unique_ptr<IRTGeometry>& entry, const Box& box) {
  const int n = parent.GetLeafSize(slot);
  if (!QUO_ASSERT(entry != 0 && parent.GetChild(slot) == this && n >= 0 && n < kRTMaxChildren)) return;
  Append(n, entry, box, &parent, slot);
}

void RTLeaf::Append(int n, std::unique_ptr<IRTGeometry>& entry, const Box& box, RTNode* parent, int slot) {
  // Only stores reach the leaf, so that an insertion through AddEntryUnread
  // need not wait for it to load. The slots from the count on hold no entry:
  // the new one is made in place, as assigning would read the old pointer.
  m_ChildBoxes[n] = box;
  entry->SetNode(this);
  ::new (&m_Geometry[n]) std::unique_ptr<IRTGeometry>(std::move(entry));
  m_NChildren = n + 1;
  // A leaf's stored box is always the union of its entries' boxes in slot
  // order, so the newcomer's box alone extends it to what RecalcBBox gives,
  // without reading the other entries' boxes.
  if (parent && slot >= 0) {
    parent->m_ChildBoxes[slot] = parent->m_ChildBoxes[slot].GetUnion(box);
    parent->SetLeafSize(slot, n + 1);
  }
}

std::unique_ptr<IRTGeometry> RTLeaf::RemoveEntry(const IRTGeometry& entry) {
  // Only the first equal entry goes: equal duplicates stay in the tree.
  std::unique_ptr<IRTGeometry> removed;
  int n = 0;
  for (int i = 0; i < m_NChildren; ++i) {
    if (!removed && m_Geometry[i] && m_Geometry[i]->IsEqualTo(entry)) {
      removed = std::move(m_Geometry[i]);
      continue;
    }
    if (n != i) {
      m_Geometry[n] = std::move(m_Geometry[i]);
      m_ChildBoxes[n] = m_ChildBoxes[i];
    }
    ++n;
  }
  if (!removed) return nullptr;
  QUO_ASSERT_TEXT(n + 1 == m_NChildren, "n+1 == m_NChildren");
  for (int i = n; i < m_NChildren; ++i) m_ChildBoxes[i] = Box();
  m_NChildren = n;
  removed->SetNode(nullptr);
  RecalcBBox();
  SyncLeafSize();
  return removed;
}

std::unique_ptr<IRTGeometry> RTLeaf::TakeEntry(int index) {
  if (!QUO_ASSERT(index >= 0 && index < m_NChildren)) return nullptr;
  std::unique_ptr<IRTGeometry> e = std::move(m_Geometry[index]);
  if (e) e->SetNode(nullptr);
  return e;
}

void RTLeaf::ClearSlots() {
  for (int i = 0; i < m_NChildren; ++i) {
    m_Geometry[i].reset();
    m_ChildBoxes[i] = Box();
  }
  m_NChildren = 0;
  SetBox(Box());
  SyncLeafSize();
}

IRTGeometry* RTLeaf::GetEntry(int index) const {
  if (!QUO_ASSERT(index >= 0 && index < m_NChildren)) return nullptr;
  return m_Geometry[index].get();
}

std::unique_ptr<RTLeaf> RTLeaf::SplitWithEntry(std::unique_ptr<IRTGeometry> entry, const Unit& tol) {
  const Box box = entry->GetBBox();
  bool (RTLeaf::*add)(std::unique_ptr<IRTGeometry>&, const Box&) = &RTLeaf::AddEntry;
  return SplitFull(m_Geometry, std::move(entry), box, tol, add);
}

RTEntryPos RTLeaf::GetNextEntry(int index) {
  const int geom_index = index + 1;
  if (!QUO_ASSERT(geom_index >= 0)) return RTEntryPos();
  if (geom_index < m_NChildren) return RTEntryPos{this, geom_index};
  if (m_Parent) return static_cast<RTNode*>(m_Parent)->GetNextEntry(this);
  return RTEntryPos();
}

std::unique_ptr<IRTNode> RTLeaf::RemoveChildNode(IRTNode*) {
  QUO_ASSERT(!"RTLeaf::RemoveChildNode, A leaf does not contain child nodes");
  return nullptr;
}

bool RTLeaf::SearchChildren(const Box& query, bool box_only, std::vector<IRTGeometry*>* result, double tol) const {
  if (query.IsEmpty()) return false;
  bool found = false;
  for (unsigned mask = RTMeetMask(m_ChildBoxes, m_NChildren, query, tol); mask; mask &= mask - 1) {
    IRTGeometry* e = m_Geometry[__builtin_ctz(mask)].get();
    if (!box_only && !e->IntersectsWithBox(query, Unit(tol))) continue;
    if (!result) return true;
    result->push_back(e);
    found = true;
  }
  return found;
}

void RTLeaf::CollectBoxes(std::vector<std::pair<Box, int>>& out) const {
  for (int i = 0; i < m_NChildren; ++i) out.emplace_back(m_ChildBoxes[i], 3);
  out.emplace_back(GetBBox(), GetNodeKind());
}

RTLeaf* RTLeaf::FindLeaf(const IRTGeometry& entry, const Box&, const Unit&) {
  for (int i = 0; i < m_NChildren; ++i)
    if (m_Geometry[i] && m_Geometry[i]->IsEqualTo(entry)) return this;
  return nullptr;
}

IRTGeometry* RTLeaf::GetGeometry(int geom_index) const {
  if (!QUO_ASSERT(geom_index >= 0 && geom_index < m_NChildren)) return nullptr;
  return m_Geometry[geom_index].get();
}

bool RTLeaf::CheckValidity(const Unit& tol, int& n_geometry) const {
  bool ok = QUO_ASSERT(m_NChildren > 0);
  ok = QUO_ASSERT(m_Parent == 0 || m_NChildren >= kRTMinLeafChildren) && ok;
  const double t = tol.GetValue();
  const Box own = GetBBox();
  Box children;
  for (int i = 0; i < m_NChildren; ++i) {
    if (!QUO_ASSERT(m_Geometry[i] != 0)) {
      ok = false;
      continue;
    }
    const Box box = m_Geometry[i]->GetBBox();
    ok = QUO_ASSERT_TEXT(RTBoxContains(own, box, t), "it == geom::k_OtherInsideThis") && ok;
    const RTLeaf* node = m_Geometry[i]->GetNode();
    ok = QUO_ASSERT(node == 0 || node == this) && ok;
    children = children.GetUnion(box);
    ++n_geometry;
  }
  const double area = AreaOf(children) - AreaOf(own);
  ok = QUO_ASSERT_TEXT(area <= t * t, "area.ToDouble() <= tol.m_Unit.ToDouble()*tol.m_Unit.ToDouble()") && ok;
  return ok;
}

void RTLeaf::Dump(AString& text) const {
  for (int i = 0; i < m_NChildren; ++i)
    if (m_Geometry[i]) m_Geometry[i]->Dump(text);
  text += L"\n";
}

void RTLeaf::FindNearest(const IRTGeometry& query, const Box& query_box, DistanceSegment& best,
                         IRTGeometry*& best_entry) const {
  for (int i = 0; i < m_NChildren; ++i) {
    IRTGeometry* x = m_Geometry[i].get();
    if (!x || x->IsEqualTo(query)) continue;
    if (!(x->GetDistanceTo(query_box) < best.GetLength())) continue;
    const DistanceSegment d = query.GetDistanceSegmentTo(*x);
    if (d < best) {
      best = d;
      best_entry = x;
    }
  }
}

bool RTLeaf::Visit(const IRTGeometry& query, std::vector<IRTGeometry*>* result, const Unit& tol, int stamp) const {
  if (!query.IntersectsWithBox(GetBBox(), tol)) return false;
  bool found = false;
  for (int i = 0; i < m_NChildren; ++i) {
    IRTGeometry* x = m_Geometry[i].get();
    if (!x || x->GetIndex() == stamp || x->IsEqualTo(query) || !query.IntersectsWith(*x, tol)) continue;
    if (!result) return true;
    x->SetIndex(stamp);
    result->push_back(x);
    found = true;
  }
  return found;
}

}  // namespace geom
