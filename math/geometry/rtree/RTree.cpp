#include "math/geometry/rtree/RTree.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <memory_resource>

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

// Sizes of the groups a level of n items is cut into: full groups of four,
// except that the last two groups share what remains, so no group is left
// with a single item (a non-root node needs two).
std::vector<std::size_t> GroupSizes(std::size_t n) {
  std::vector<std::size_t> sizes;
  while (n > 0) {
    if (n <= kRTMaxChildren) {
      sizes.push_back(n);
      break;
    }
    if (n < 2 * kRTMaxChildren) {  // 5..7: split in two, larger first
      sizes.push_back(n - n / 2);
      sizes.push_back(n / 2);
      break;
    }
    sizes.push_back(kRTMaxChildren);
    n -= kRTMaxChildren;
  }
  return sizes;
}

double CentreX(const Box& b) { return 0.5 * (b.GetXRange().GetRawMin() + b.GetXRange().GetRawMax()); }
double CentreY(const Box& b) { return 0.5 * (b.GetYRange().GetRawMin() + b.GetYRange().GetRawMax()); }

// A sort key: a centre coordinate as an unsigned number whose order is the
// numeric order of the coordinate (-0 and +0 are one value; not-a-number
// centres come after +infinity or before -infinity by their sign), and the
// item's position.
struct SortKey {
  std::uint64_t m_Bits;
  std::uint32_t m_Position;
};

std::uint64_t OrderedBits(double v) {
  v += 0.0;  // -0 becomes +0
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits >> 63) ? ~bits : bits | (std::uint64_t{1} << 63);
}

// Sorts keys given in position order by value, equal values in position
// order: a stable radix sort, a byte at a time from the lowest, skipping the
// bytes that all keys share (a comparison sort for a few keys).
void SortKeys(std::pmr::vector<SortKey>& keys, std::pmr::vector<SortKey>& scratch) {
  const std::size_t n = keys.size();
  if (n < 256) {
    std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
      return a.m_Bits != b.m_Bits ? a.m_Bits < b.m_Bits : a.m_Position < b.m_Position;
    });
    return;
  }
  std::uint32_t counts[8][256] = {};
  for (const SortKey& k : keys)
    for (int d = 0; d < 8; ++d) ++counts[d][(k.m_Bits >> (8 * d)) & 0xFF];
  scratch.resize(n);
  SortKey* from = keys.data();
  SortKey* to = scratch.data();
  for (int d = 0; d < 8; ++d) {
    std::uint32_t* c = counts[d];
    if (c[(from[0].m_Bits >> (8 * d)) & 0xFF] == n) continue;  // one value: nothing moves
    std::uint32_t sum = 0;
    for (int v = 0; v < 256; ++v) {
      const std::uint32_t here = c[v];
      c[v] = sum;
      sum += here;
    }
    for (std::size_t i = 0; i < n; ++i) to[c[(from[i].m_Bits >> (8 * d)) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != keys.data()) std::memcpy(keys.data(), from, n * sizeof(SortKey));
}

// The work arrays of a packing, kept across its levels. They come from the
// chunk shelf, so that a tree packed again at the same size takes memory that
// is already mapped rather than faulting in and zeroing fresh pages.
struct PackWork {
  std::pmr::memory_resource* m_Memory = plinth::GetShelfMemoryResource();
  std::pmr::vector<SortKey> m_Keys{m_Memory};
  std::pmr::vector<SortKey> m_Scratch{m_Memory};
  std::pmr::vector<SortKey> m_Slice{m_Memory};
  std::pmr::vector<std::uint32_t> m_Order{m_Memory};
};

// The packing order (work.m_Order) of items with these boxes: vertical
// slices of about sqrt(groups) groups each by centre x, each slice by centre
// y, equal centres in their earlier order. Small (key, position) records are
// sorted instead of the items.
void SortTileOrder(const std::pmr::vector<Box>& boxes, PackWork& work) {
  const std::size_t n = boxes.size();
  const std::size_t groups = (n + kRTMaxChildren - 1) / kRTMaxChildren;
  std::size_t slices = 1;
  while (slices * slices < groups) ++slices;
  const std::size_t per_slice = ((groups + slices - 1) / slices) * kRTMaxChildren;
  std::pmr::vector<SortKey>& keys = work.m_Keys;
  keys.resize(n);
  for (std::size_t i = 0; i < n; ++i) keys[i] = {OrderedBits(CentreX(boxes[i])), static_cast<std::uint32_t>(i)};
  SortKeys(keys, work.m_Scratch);
  std::pmr::vector<std::uint32_t>& order = work.m_Order;
  order.resize(n);
  std::pmr::vector<SortKey>& slice = work.m_Slice;
  for (std::size_t at = 0; at < n; at += per_slice) {
    const std::size_t end = std::min(n, at + per_slice);
    slice.clear();
    for (std::size_t k = at; k < end; ++k)
      slice.push_back({OrderedBits(CentreY(boxes[keys[k].m_Position])), static_cast<std::uint32_t>(k)});
    SortKeys(slice, work.m_Scratch);
    for (std::size_t k = at; k < end; ++k) order[k] = keys[slice[k - at].m_Position].m_Position;
  }
}

}  // namespace

bool RTree::Build(std::vector<std::unique_ptr<IRTGeometry>> entries) {
  if (!QUO_ASSERT(IsEmpty())) return false;
  if (entries.size() > 0xFFFFFFFFu) return false;
  // The entries without the null ones, and their boxes.
  std::size_t count = 0;
  for (auto& e : entries)
    if (e) entries[count++] = std::move(e);
  entries.resize(count);
  if (entries.empty()) return true;
  PackWork work;
  std::pmr::vector<Box> boxes(count, work.m_Memory);
  for (std::size_t i = 0; i < count; ++i) boxes[i] = entries[i]->GetBBox();

  SortTileOrder(boxes, work);
  const std::pmr::vector<std::uint32_t>& order = work.m_Order;
  std::pmr::vector<std::unique_ptr<IRTNode>> level(work.m_Memory);
  std::pmr::vector<Box> level_boxes(work.m_Memory);
  level.reserve(count / kRTMaxChildren + 1);
  level_boxes.reserve(count / kRTMaxChildren + 1);
  std::size_t at = 0;
  for (std::size_t size : GroupSizes(count)) {
    auto leaf = std::make_unique<RTLeaf>();
    for (std::size_t i = 0; i < size; ++i, ++at) {
      // Each entry learns its leaf: fetch the slots and boxes some steps on,
      // and the entries whose slots came in meanwhile.
      if (at + 32 < count) {
        __builtin_prefetch(&entries[order[at + 32]]);
        __builtin_prefetch(&boxes[order[at + 32]]);
      }
      if (at + 16 < count) __builtin_prefetch(entries[order[at + 16]].get(), 1);
      leaf->AddEntry(entries[order[at]], boxes[order[at]]);
    }
    level_boxes.push_back(leaf->GetBBox());
    level.push_back(std::move(leaf));
  }
  while (level.size() > 1) {
    SortTileOrder(level_boxes, work);
    std::pmr::vector<std::unique_ptr<IRTNode>> up(work.m_Memory);
    std::pmr::vector<Box> up_boxes(work.m_Memory);
    up.reserve(level.size() / kRTMaxChildren + 1);
    up_boxes.reserve(level.size() / kRTMaxChildren + 1);
    at = 0;
    for (std::size_t size : GroupSizes(level.size())) {
      auto node = std::make_unique<RTNode>();
      for (std::size_t i = 0; i < size; ++i, ++at) node->AddChild(level[order[at]], level_boxes[order[at]]);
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
  RTLeaf* leaf = m_Root->ChooseLeaf(geometry->GetBBox(), GetTolerance());
  if (!QUO_ASSERT(leaf != 0)) return false;
  InsertIntoLeaf(leaf, std::move(geometry));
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
