#include "math/geometry/rtree/RTree.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <memory_resource>
#include <optional>

#include "host/plinth/Assert.h"
#include "host/plinth/ChunkCache.h"
#include "host/plinth/QuoDebug.h"

namespace geom {

// --- parameters ------------------------------------------------------------------

bool RTreeParams::WriteToBlock(io::CBlock& block, const AString& name) const {
  io::CBlock_func f(name);
  f << io::CBlock_value(m_Tolerance.GetValue()) << io::CBlock_value(m_Angle.GetValue(k_Radians))
    << io::CBlock_value(m_Value);
  block << f;
  return true;
}

io::ReadError RTreeParams::ReadFromBlock(const io::CBlock& block, const AString& name) {
  const io::CBlock_func* f = io::FindFuncInBlock_G(block, name);
  if (!f) return io::k_Missing;
  double tol = 0;
  double angle = 0;
  double value = 0;
  if (!io::ReadFuncArgs_T(*f, tol, angle, value)) return io::k_BadValue;
  m_Tolerance = Unit(tol);
  m_Angle = Angle(k_Radians, angle);
  m_Value = value;
  return io::k_Read;
}

// --- iteration --------------------------------------------------------------------

IRTGeometry* RTree::Iterator::operator*() const {
  IRTGeometry* geom = m_Pos.m_Leaf ? m_Pos.m_Leaf->GetGeometry(m_Pos.m_Index) : nullptr;
  QUO_ASSERT(geom != 0);
  return geom;
}

RTree::Iterator& RTree::Iterator::operator++() {
  if (m_Pos.m_Leaf) m_Pos = m_Pos.m_Leaf->GetNextEntry(m_Pos.m_Index);
  return *this;
}

RTree::Iterator RTree::Begin() const { return m_Root ? Iterator(m_Root->GetFirstEntry()) : End(); }

// --- tree ---------------------------------------------------------------------------

RTree::~RTree() = default;

bool RTree::Insert(const IRTGeometry& entry) { return InsertOwned(entry.Clone()); }

namespace {

// Cuts a level of n items into groups: full groups of four, except that the
// last two groups share what remains, so that no group is left with a single
// item (a non-root node needs two).
class GroupCutter {
public:
  explicit GroupCutter(std::size_t n) : m_Left(n) {}
  // The size of the next group; 0 when every item has one.
  std::size_t Next() {
    std::size_t size = m_Left;
    if (m_Left >= 2 * kRTMaxChildren) size = kRTMaxChildren;
    else if (m_Left > kRTMaxChildren) size = m_Left - m_Left / 2;  // 5..7: larger first
    m_Left -= size;
    return size;
  }

private:
  std::size_t m_Left;
};

double CentreX(const Box& b) { return 0.5 * (b.GetXRange().GetRawMin() + b.GetXRange().GetRawMax()); }
double CentreY(const Box& b) { return 0.5 * (b.GetYRange().GetRawMin() + b.GetYRange().GetRawMax()); }

// A centre coordinate as an unsigned number whose order is the numeric order
// of the coordinate (-0 and +0 are one value; not-a-number centres come after
// +infinity or before -infinity by their sign).
std::uint64_t OrderedBits(double v) {
  v += 0.0;  // -0 becomes +0
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits >> 63) ? ~bits : bits | (std::uint64_t{1} << 63);
}

// An item to pack: its box centre as ordered bits, and the item itself: an
// entry's address on the leaf level, a node's position in its level above.
// Both keys travel with the item, so that no sorting step goes back to the
// boxes, and the leaves take their entries straight from the sorted items.
struct TileItem {
  std::uint64_t m_X;
  std::uint64_t m_Y;
  std::uintptr_t m_Item;
};

// Uninitialised work space of n items from a memory resource.
class TileItems {
public:
  TileItems(std::pmr::memory_resource* memory, std::size_t n)
      : m_Memory(memory), m_N(n),
        m_Data(static_cast<TileItem*>(memory->allocate(n * sizeof(TileItem), alignof(TileItem)))) {}
  ~TileItems() { m_Memory->deallocate(m_Data, m_N * sizeof(TileItem), alignof(TileItem)); }
  TileItems(const TileItems&) = delete;
  TileItems& operator=(const TileItems&) = delete;
  TileItem* Data() const { return m_Data; }

private:
  std::pmr::memory_resource* m_Memory;
  std::size_t m_N;
  TileItem* m_Data;
};

template <std::uint64_t TileItem::*Key>
void SortRun(TileItem* from, TileItem* to, std::size_t n, bool result_in_from);

// One pass of SortRun: items into 2^bits or fewer buckets by their key's
// distance from the smallest key `lo`, in order, then each bucket sorted.
template <std::uint64_t TileItem::*Key, int k_MaxBits>
void ScatterRun(TileItem* from, TileItem* to, std::size_t n, bool result_in_from, std::uint64_t lo, std::uint64_t hi,
                int bits) {
  const int width = static_cast<int>(std::bit_width(hi - lo));
  const int shift = width > bits ? width - bits : 0;
  const std::size_t buckets = static_cast<std::size_t>((hi - lo) >> shift) + 1;
  std::uint32_t next[(std::size_t{1} << k_MaxBits) + 1];
  std::fill(next, next + buckets + 1, 0u);
  for (std::size_t i = 0; i < n; ++i) ++next[((from[i].*Key - lo) >> shift) + 1];
  for (std::size_t b = 1; b <= buckets; ++b) next[b] += next[b - 1];
  for (std::size_t i = 0; i < n; ++i) to[next[(from[i].*Key - lo) >> shift]++] = from[i];
  // next[b] now ends bucket b.
  std::size_t begin = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    const std::size_t end = next[b];
    if (end > begin) SortRun<Key>(to + begin, from + begin, end - begin, !result_in_from);
    begin = end;
  }
}

// Sorts n items by the key, equal keys in their present order, ending in
// `from` or in `to` (the other holds n items of scratch): a radix sort from
// the most significant digit of the keys' span, cutting into up to 2048
// buckets per pass, so that each item moves a few times in streams; short
// runs are sorted by insertion. Each pass narrows the span by at least four
// bits, so the recursion stays shallow.
template <std::uint64_t TileItem::*Key>
void SortRun(TileItem* from, TileItem* to, std::size_t n, bool result_in_from) {
  if (n <= 32) {
    for (std::size_t i = 1; i < n; ++i) {
      const TileItem x = from[i];
      std::size_t j = i;
      for (; j > 0 && from[j - 1].*Key > x.*Key; --j) from[j] = from[j - 1];
      from[j] = x;
    }
    if (!result_in_from) std::memcpy(to, from, n * sizeof(TileItem));
    return;
  }
  std::uint64_t lo = from[0].*Key;
  std::uint64_t hi = lo;
  for (std::size_t i = 1; i < n; ++i) {
    lo = std::min(lo, from[i].*Key);
    hi = std::max(hi, from[i].*Key);
  }
  if (lo == hi) {
    if (!result_in_from) std::memcpy(to, from, n * sizeof(TileItem));
    return;
  }
  // About four items to a bucket.
  if (n >= 4096) ScatterRun<Key, 11>(from, to, n, result_in_from, lo, hi, 11);
  else ScatterRun<Key, 8>(from, to, n, result_in_from, lo, hi, std::min(8, static_cast<int>(std::bit_width(n)) - 2));
}

// The packing order of n items (sort-tile-recursive): vertical slices of
// about sqrt(groups) groups each by centre x, each slice by centre y, equal
// centres in their earlier order.
void SortTileOrder(TileItem* items, TileItem* spare, std::size_t n) {
  const std::size_t groups = (n + kRTMaxChildren - 1) / kRTMaxChildren;
  std::size_t slices = 1;
  while (slices * slices < groups) ++slices;
  const std::size_t per_slice = ((groups + slices - 1) / slices) * kRTMaxChildren;
  SortRun<&TileItem::m_X>(items, spare, n, true);
  for (std::size_t at = 0; at < n; at += per_slice)
    SortRun<&TileItem::m_Y>(items + at, spare + at, std::min(n, at + per_slice) - at, true);
}

TileItem MakeTileItem(const Box& box, std::uintptr_t item) {
  return {OrderedBits(CentreX(box)), OrderedBits(CentreY(box)), item};
}

IRTGeometry* EntryOf(const TileItem& item) { return reinterpret_cast<IRTGeometry*>(item.m_Item); }

// Owns the entries of the sorted items from `m_At` on, which no leaf holds
// yet: they are destroyed if packing stops half way.
struct PendingEntries {
  const TileItem* m_Items;
  std::size_t m_At;
  std::size_t m_Count;
  ~PendingEntries() {
    for (; m_At < m_Count; ++m_At) delete EntryOf(m_Items[m_At]);
  }
};

}  // namespace

bool RTree::Build(std::vector<std::unique_ptr<IRTGeometry>> entries) {
  if (!QUO_ASSERT(IsEmpty())) return false;
  if (entries.size() > 0xFFFFFFFFu) return false;
  // The entries without the null ones.
  std::size_t count = 0;
  for (auto& e : entries)
    if (e) entries[count++] = std::move(e);
  entries.resize(count);
  if (entries.empty()) return true;
  // The work space comes from the chunk shelf: memory mapped fresh on huge
  // pages, or already mapped when a tree of the size was packed before.
  std::pmr::memory_resource* memory = plinth::GetShelfMemoryResource();
  std::optional<TileItems> items(std::in_place, memory, count);
  TileItem* order = items->Data();
  std::pmr::vector<std::unique_ptr<IRTNode>> level(memory);
  std::pmr::vector<Box> level_boxes(memory);
  level.reserve(count / kRTMaxChildren + 1);
  level_boxes.reserve(count / kRTMaxChildren + 1);
  std::optional<TileItems> sort_spare(std::in_place, memory, count);
  // From here on the sorted items own the entries until the leaves take them.
  for (std::size_t i = 0; i < count; ++i) {
    const Box box = entries[i]->GetBBox();
    order[i] = MakeTileItem(box, reinterpret_cast<std::uintptr_t>(entries[i].release()));
  }
  PendingEntries pending{order, 0, count};
  SortTileOrder(order, sort_spare->Data(), count);
  sort_spare.reset();  // its pages can hold leaves now
  GroupCutter leaves(count);
  for (std::size_t size; (size = leaves.Next()) > 0;) {
    auto leaf = std::make_unique<RTLeaf>();
    for (std::size_t i = 0; i < size; ++i) {
      const std::size_t at = pending.m_At++;
      // Each entry gives its box again (it cannot change while the tree
      // holds the entry) and learns its leaf, so it is read once here and
      // no array of boxes is kept: fetch it some steps on.
      if (at + 16 < count) {
        const char* ahead = reinterpret_cast<const char*>(EntryOf(order[at + 16]));
        __builtin_prefetch(ahead, 1);
        __builtin_prefetch(ahead + 63, 1);
      }
      std::unique_ptr<IRTGeometry> entry(EntryOf(order[at]));
      const Box box = entry->GetBBox();
      leaf->AddEntry(entry, box);
    }
    level_boxes.push_back(leaf->GetBBox());
    level.push_back(std::move(leaf));
  }
  // The levels above sort far fewer items: the leaf level's work space goes
  // back first, so that they and the inner nodes take its pages instead of
  // fresh ones.
  pending.m_Items = nullptr;
  items.reset();
  const std::size_t above = level.size();
  TileItems up_items(memory, above);
  TileItems spare(memory, above);
  order = up_items.Data();
  while (level.size() > 1) {
    const std::size_t n = level.size();
    for (std::size_t i = 0; i < n; ++i) order[i] = MakeTileItem(level_boxes[i], i);
    SortTileOrder(order, spare.Data(), n);
    std::pmr::vector<std::unique_ptr<IRTNode>> up(memory);
    std::pmr::vector<Box> up_boxes(memory);
    up.reserve(n / kRTMaxChildren + 1);
    up_boxes.reserve(n / kRTMaxChildren + 1);
    std::size_t at = 0;
    GroupCutter nodes(n);
    for (std::size_t size; (size = nodes.Next()) > 0;) {
      auto node = std::make_unique<RTNode>();
      for (std::size_t i = 0; i < size; ++i, ++at) {
        // The child learns its parent: fetch it, and its box, some steps on.
        if (at + 16 < n) {
          const std::uintptr_t ahead = order[at + 16].m_Item;
          __builtin_prefetch(level[ahead].get(), 1);
          __builtin_prefetch(&level_boxes[ahead]);
        }
        const std::uintptr_t k = order[at].m_Item;
        node->AddChild(level[k], level_boxes[k]);
      }
      up_boxes.push_back(node->GetBBox());
      up.push_back(std::move(node));
    }
    level = std::move(up);
    level_boxes = std::move(up_boxes);
  }
  m_Root = std::move(level.front());
  return true;
}

bool RTree::InsertOwned(std::unique_ptr<IRTGeometry> geometry) {
  if (!QUO_ASSERT(geometry != 0)) return false;
  if (!m_Root) m_Root = std::make_unique<RTLeaf>();
  const Box box = geometry->GetBBox();
  const RTLeafChoice choice = m_Root->ChooseLeaf(box, GetTolerance());
  if (!QUO_ASSERT_TEXT(choice.m_Leaf != 0, "leaf != 0")) return false;
  RTNode* parent = choice.m_Parent;
  if (!parent || parent->GetLeafSize(choice.m_Slot) >= kRTMaxChildren) {
    InsertIntoLeaf(choice.m_Leaf, std::move(geometry));
    return true;
  }
  // In a large tree the leaf is rarely in the cache: with room in it, the
  // insertion goes on from its parent while the leaf is written.
  choice.m_Leaf->AddEntryUnread(*parent, choice.m_Slot, geometry, box);
  if (parent->RefreshBox() || m_Condensing) AdjustTree(parent, nullptr);
  return true;
}

void RTree::InsertIntoLeaf(RTLeaf* leaf, std::unique_ptr<IRTGeometry> geometry) {
  std::unique_ptr<IRTNode> sibling;
  if (!leaf->AddEntry(geometry)) sibling = leaf->SplitWithEntry(std::move(geometry), GetTolerance());
  AdjustTree(leaf, std::move(sibling));
}

void RTree::AdjustTree(IRTNode* node, std::unique_ptr<IRTNode> sibling) {
  if (!QUO_ASSERT(node != 0)) return;
  while (IRTNode* up = node->GetParent()) {
    RTNode* parent = static_cast<RTNode*>(up);
    if (!sibling) {
      const bool changed = parent->RefreshBox();
      // Outside a removal every node's box is the union of its children's
      // boxes, so a box that comes out bit for bit the same leaves every box
      // above as it is. (A removal leaves boxes above it stale until it has
      // climbed back; insertions on its behalf refresh the whole path.)
      if (!m_Condensing && !changed) return;
    } else if (parent->AddChild(sibling)) {  // refreshes the parent's box
      sibling.reset();
    } else {
      sibling = parent->Split(std::move(sibling), GetTolerance());  // so does a split
    }
    node = parent;
  }
  if (sibling) {
    auto root = std::make_unique<RTNode>();
    root->AddChild(m_Root);
    root->AddChild(sibling);
    m_Root = std::move(root);
  }
}

bool RTree::Remove(const IRTGeometry& entry) {
  if (!m_Root) return false;
  RTLeaf* leaf = entry.GetNode();
  if (leaf) {
    const IRTNode* node = leaf;
    while (node->GetParent()) node = node->GetParent();
    if (!QUO_ASSERT_TEXT(node == m_Root.get(), "node == m_Root")) return false;
  } else {
    leaf = m_Root->FindLeaf(entry, entry.GetBBox(), GetTolerance());
    if (!leaf) return false;
  }
  // The tree owns what it stored: the removed entry is destroyed here.
  std::unique_ptr<IRTGeometry> removed = leaf->RemoveEntry(entry);
  if (!removed) return false;
  CondenseTree(leaf);
  return true;
}

void RTree::CondenseTree(IRTNode* n) {
  m_Condensing = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{m_Condensing};
  while (n && n->GetParent()) {
    RTNode* parent = static_cast<RTNode*>(n->GetParent());
    if (!n->IsUnderfull()) {
      n->RecalcBBox();
      n = parent;
      continue;
    }
    std::unique_ptr<IRTNode> owned = parent->RemoveChildNode(n);
    if (!owned) return;
    if (n->IsLeaf()) {
      RTLeaf* leaf = static_cast<RTLeaf*>(n);
      if (m_Root->GetNChildren() == 0 && !m_Root->IsLeaf()) {
        if (parent == m_Root.get()) parent = nullptr;
        m_Root.reset();
      }
      QUO_ASSERT_TEXT(leaf->GetParent() == 0 && leaf != m_Root.get(), "m_Parent == 0 && this != tree.m_Root");
      for (int i = 0; i < leaf->GetNChildren(); ++i) {
        std::unique_ptr<IRTGeometry> geom = leaf->TakeEntry(i);
        if (!QUO_ASSERT(geom != 0)) continue;
        InsertOwned(std::move(geom));  // destroyed when it cannot go in
      }
      leaf->ClearSlots();
    } else {
      RTNode* rtnode = dynamic_cast<RTNode*>(n);
      if (QUO_ASSERT(rtnode != 0)) {
        while (std::unique_ptr<IRTNode> child = rtnode->PopChild()) {
          if (parent->AddChild(child)) continue;
          std::unique_ptr<IRTNode> sibling = parent->Split(std::move(child), GetTolerance());  // refreshes its box
          AdjustTree(parent, std::move(sibling));
        }
      }
    }
    owned.reset();
    if (!parent) break;
    n = parent;
  }
  // The root stores no box of its own: there is nothing to refresh.
  if (m_Root && m_Root->GetNChildren() == 0) m_Root.reset();
}

bool RTree::Search(const Box& query, bool box_only, std::vector<IRTGeometry*>* result) const {
  if (!m_Root) return false;
  if (result) return m_Root->SearchInBox(query, box_only, *result, GetTolerance(), m_Scratch);
  return m_Root->SearchInBox(query, box_only, nullptr, GetTolerance());
}

void RTree::FindNearest(const IRTGeometry& query, DistanceSegment& best, IRTGeometry*& best_entry) const {
  best = DistanceSegment(k_InfiniteUnit);
  best_entry = nullptr;
  if (m_Root) m_Root->FindNearest(query, query.GetBBox(), best, best_entry);
}

bool RTree::Visit(const IRTGeometry& query, std::vector<IRTGeometry*>* result, bool new_stamp) {
  if (new_stamp) ++m_Stamp;
  if (!m_Root) return false;
  return m_Root->Visit(query, result, GetTolerance(), m_Stamp);
}

bool RTree::CollectConnected(const IRTGeometry& query, std::set<IRTGeometry*>& connected, bool new_stamp) {
  // A work list instead of recursion: long chains must not exhaust the stack.
  std::vector<IRTGeometry*> found;
  Visit(query, &found, new_stamp);
  std::vector<IRTGeometry*> pending;
  for (IRTGeometry* e : found)
    if (connected.insert(e).second) pending.push_back(e);
  while (!pending.empty()) {
    IRTGeometry* from = pending.back();
    pending.pop_back();
    found.clear();
    Visit(*from, &found, false);
    for (IRTGeometry* e : found)
      if (connected.insert(e).second) pending.push_back(e);
  }
  return !connected.empty();
}

void RTree::CollectBoxes(std::vector<std::pair<Box, int>>& out) const {
  if (m_Root) m_Root->CollectBoxes(out);
}

bool RTree::CheckValidity(int expected_count) const {
  if (!m_Root) return true;
  int n_geometry = 0;
  bool ok = m_Root->CheckValidity(GetTolerance(), n_geometry);
  if (expected_count > 0) {
    const int geom_count = expected_count;
    ok = QUO_ASSERT(n_geometry == geom_count) && ok;
  }
  return ok;
}

void RTree::Dump(AString& text) const {
  text += AString::Formatted(L"ROOT:%8.8x\n",
                             static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(m_Root.get())));
  if (m_Root) m_Root->Dump(text);
}

void RTree::DebugDump() const {
  AString text;
  Dump(text);
  QuoDebug(0, L"%s", text);
}

}  // namespace geom
