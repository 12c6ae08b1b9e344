#include "math/geometry/rtree/RTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "host/plinth/Assert.h"
#include "host/plinth/ChunkCache.h"
#include "host/plinth/QuoDebug.h"
#include "math/geometry/rtree/RTGeometryAttrib.h"

namespace geom {
namespace {

using BoxEntry = RTGeometryAttrib<Box, int>;

// A point entry with the geometric queries (and optionally a back pointer).
class PointEntry : public IRTGeometry {
public:
  PointEntry(const Point& p, int id, bool keeps_node = false) : m_P(p), m_Id(id), m_KeepsNode(keeps_node) {}
  Box GetBBox() const override { return m_P.GetBBox(); }
  bool IsEqualTo(const IRTGeometry& other) const override {
    const auto* o = dynamic_cast<const PointEntry*>(&other);
    return o && o->m_P == m_P && o->m_Id == m_Id;
  }
  std::unique_ptr<IRTGeometry> Clone() const override { return std::make_unique<PointEntry>(*this); }
  void SetNode(RTLeaf* leaf) override {
    if (m_KeepsNode) m_Node = leaf;
  }
  RTLeaf* GetNode() const override { return m_Node; }
  void SetIndex(int index) override { m_Index = index; }
  int GetIndex() const override { return m_Index; }
  bool IntersectsWith(const IRTGeometry& other, const Unit& tol) const override {
    const auto* o = dynamic_cast<const PointEntry*>(&other);
    return o && m_P.GetDistanceTo(o->m_P, k_InfiniteUnit) <= tol;
  }
  bool IntersectsWithBox(const Box& box, const Unit& tol) const override { return box.IntersectsWith(m_P, tol); }
  Unit GetDistanceTo(const Box& box) const override { return box.GetDistanceTo(m_P, k_InfiniteUnit); }
  DistanceSegment GetDistanceSegmentTo(const IRTGeometry& other) const override {
    const auto* o = dynamic_cast<const PointEntry*>(&other);
    return m_P.GetDistanceSegmentTo(o->m_P, DistanceSegment(k_InfiniteUnit));
  }

  Point m_P;
  int m_Id;
  bool m_KeepsNode;
  RTLeaf* m_Node = nullptr;
  int m_Index = -1;
};

std::vector<Box> RandomBoxes(unsigned seed, int n, double world, double max_size) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> pos(0, world);
  std::uniform_real_distribution<double> size(0, max_size);
  std::vector<Box> out;
  for (int i = 0; i < n; ++i) {
    const double x = pos(rng);
    const double y = pos(rng);
    out.emplace_back(x, y, x + size(rng), y + size(rng));
  }
  return out;
}

std::multiset<int> Attribs(const std::vector<IRTGeometry*>& hits) {
  std::multiset<int> out;
  for (IRTGeometry* e : hits) out.insert(static_cast<BoxEntry*>(e)->m_Attrib);
  return out;
}

std::multiset<int> BruteForce(const std::vector<Box>& boxes, const std::vector<bool>& alive, const Box& q, double t) {
  std::multiset<int> out;
  for (size_t i = 0; i < boxes.size(); ++i)
    if (alive[i] && boxes[i].IntersectsWith(q, Unit(t))) out.insert(static_cast<int>(i));
  return out;
}

// The branch-free test of four child boxes gives exactly RTBoxesMeet, also for
// empty boxes, touching boxes and boxes a tolerance apart.
TEST(RTree, MeetMaskMatchesBoxTest) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(0, 6);
  auto random_box = [&]() {
    if (coord(rng) == 0) return Box();  // empty
    const double x = coord(rng), y = coord(rng);
    return Box(x, y, x + coord(rng) / 2.0, y + coord(rng) / 2.0);
  };
  for (double t : {0.0, 0.5}) {
    for (int round = 0; round < 2000; ++round) {
      Box boxes[kRTMaxChildren];
      for (Box& b : boxes) b = random_box();
      Box query = random_box();
      if (query.IsEmpty()) continue;
      const int n = round % (kRTMaxChildren + 1);
      unsigned expected = 0;
      for (int i = 0; i < n; ++i)
        if (RTBoxesMeet(boxes[i], query, t)) expected |= 1u << i;
      ASSERT_EQ(RTMeetMask(boxes, n, query, t), expected) << t << " " << round;
    }
  }
}

TEST(RTree, FiveInsertsSplitIntoTwoLeaves) {
  RTree tree(RTreeParams(Unit(0.01), Angle(), 0));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(tree.Insert(BoxEntry(Box(2 * i, 0, 2 * i + 1, 1), i)));
  const IRTNode* root = tree.GetRoot();
  ASSERT_FALSE(root->IsLeaf());
  ASSERT_EQ(root->GetNChildren(), 2);
  const RTNode* node = static_cast<const RTNode*>(root);
  EXPECT_EQ(node->GetChild(0)->GetNChildren(), 2);
  EXPECT_EQ(node->GetChild(1)->GetNChildren(), 3);
  EXPECT_TRUE(tree.CheckValidity(5));
  EXPECT_EQ(tree.GetBBox(), Box(0, 0, 9, 1));
  // Boxes: each leaf's entries (kind 3) before the leaf (kind 2), the root last.
  std::vector<std::pair<Box, int>> boxes;
  tree.CollectBoxes(boxes);
  std::vector<int> kinds;
  for (const auto& b : boxes) kinds.push_back(b.second);
  EXPECT_EQ(kinds, (std::vector<int>{3, 3, 2, 3, 3, 3, 2, 0}));
  EXPECT_EQ(boxes[2].first, Box(0, 0, 3, 1));
  EXPECT_EQ(boxes.back().first, Box(0, 0, 9, 1));
}

// Seeded random boxes: searches, iteration and removal against brute force.
TEST(RTree, SearchAndRemoveMatchBruteForce) {
  for (double tol : {0.0, 0.5}) {
    SCOPED_TRACE(tol);
    const std::vector<Box> boxes = RandomBoxes(tol == 0 ? 21 : 22, 1500, 1000, 20);
    std::vector<bool> alive(boxes.size(), true);
    RTree tree(RTreeParams(Unit(tol), Angle(), 0));
    for (size_t i = 0; i < boxes.size(); ++i) ASSERT_TRUE(tree.Insert(BoxEntry(boxes[i], static_cast<int>(i))));
    EXPECT_TRUE(tree.CheckValidity(static_cast<int>(boxes.size())));
    std::mt19937 rng(5);
    auto check_queries = [&]() {
      for (int q = 0; q < 40; ++q) {
        const Box query = RandomBoxes(static_cast<unsigned>(rng()), 1, 1000, 80)[0];
        const std::multiset<int> expected = BruteForce(boxes, alive, query, tol);
        std::vector<IRTGeometry*> hits;
        const bool any = tree.Search(query, true, &hits);
        ASSERT_EQ(Attribs(hits), expected);
        // In depth-first order: the order of the entry walk, filtered.
        std::vector<IRTGeometry*> in_order;
        for (IRTGeometry* e : tree)
          if (e->GetBBox().IntersectsWith(query, Unit(tol))) in_order.push_back(e);
        ASSERT_EQ(hits, in_order);
        ASSERT_EQ(any, !expected.empty());
        ASSERT_EQ(tree.Search(query, true, nullptr), !expected.empty());
      }
    };
    check_queries();
    std::multiset<int> walked;
    for (IRTGeometry* e : tree) walked.insert(static_cast<BoxEntry*>(e)->m_Attrib);
    ASSERT_EQ(walked.size(), boxes.size());
    ASSERT_EQ(*walked.begin(), 0);
    ASSERT_EQ(*walked.rbegin(), static_cast<int>(boxes.size()) - 1);

    // Remove in random order through fresh equal entries (no back pointer):
    // every entry is found, also those touching their node's box at tol 0.
    std::vector<int> order(boxes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), rng);
    int left = static_cast<int>(boxes.size());
    for (int i : order) {
      ASSERT_TRUE(tree.Remove(BoxEntry(boxes[i], i))) << i;
      alive[i] = false;
      --left;
      if (left % 150 == 0) {
        ASSERT_TRUE(tree.CheckValidity(left));
        check_queries();
      }
    }
    EXPECT_TRUE(tree.IsEmpty());
    EXPECT_TRUE(tree.GetBBox().IsEmpty());
    EXPECT_FALSE(tree.Remove(BoxEntry(boxes[0], 0)));
  }
}

// Every box a node holds for a slot is, to the bit, what hangs there after
// any mix of inserts and removals: an entry's own box, or the union of the
// boxes the child node holds for its slots. An insertion stops refreshing
// boxes where one comes out unchanged, which is sound only while this holds.
bool SameBits(const Box& a, const Box& b) { return std::memcmp(&a, &b, sizeof(Box)) == 0; }

void ExpectExactBoxes(const IRTNode* n) {
  for (int i = 0; i < n->GetNChildren(); ++i) {
    if (n->IsLeaf()) {
      ASSERT_TRUE(SameBits(n->GetChildBox(i), n->GetGeometry(i)->GetBBox())) << "entry slot " << i;
      continue;
    }
    const IRTNode* child = static_cast<const RTNode*>(n)->GetChild(i);
    Box fold;
    for (int j = 0; j < child->GetNChildren(); ++j) fold = fold.GetUnion(child->GetChildBox(j));
    ASSERT_TRUE(SameBits(n->GetChildBox(i), fold)) << "node slot " << i;
    ExpectExactBoxes(child);
  }
}

TEST(RTree, NodeBoxesStayExactUnionsUnderEdits) {
  for (double tol : {0.0, 0.5}) {
    SCOPED_TRACE(tol);
    const std::vector<Box> boxes = RandomBoxes(31, 1200, 500, 30);
    RTree tree(RTreeParams(Unit(tol), Angle(), 0));
    std::vector<int> in_tree;
    std::mt19937 rng(8);
    size_t next = 0;
    for (int step = 0; step < 2400; ++step) {
      if (next < boxes.size() && (in_tree.empty() || rng() % 3 != 0)) {
        ASSERT_TRUE(tree.Insert(BoxEntry(boxes[next], static_cast<int>(next))));
        in_tree.push_back(static_cast<int>(next++));
      } else if (!in_tree.empty()) {
        const size_t k = rng() % in_tree.size();
        const int i = in_tree[k];
        ASSERT_TRUE(tree.Remove(BoxEntry(boxes[static_cast<size_t>(i)], i)));
        in_tree.erase(in_tree.begin() + static_cast<std::ptrdiff_t>(k));
      }
      if (tree.GetRoot()) ExpectExactBoxes(tree.GetRoot());
      if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(tree.CheckValidity(static_cast<int>(in_tree.size())));
  }
}

// A packed tree answers like one filled entry by entry: same hit sets for
// every window, valid structure (2..4 children below the root), and it keeps
// working under later inserts and removals.
TEST(RTree, BuildAnswersLikeInsertion) {
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 63, 1000}) {
    SCOPED_TRACE(n);
    const double tol = 0.5;
    const std::vector<Box> boxes = RandomBoxes(static_cast<unsigned>(100 + n), n, 1000, 20);
    std::vector<bool> alive(boxes.size(), true);
    RTree built(RTreeParams(Unit(tol), Angle(), 0));
    std::vector<std::unique_ptr<IRTGeometry>> entries;
    for (int i = 0; i < n; ++i) entries.push_back(std::make_unique<BoxEntry>(boxes[i], i));
    entries.push_back(nullptr);  // skipped
    ASSERT_TRUE(built.Build(std::move(entries)));
    EXPECT_EQ(built.IsEmpty(), n == 0);
    if (n > 0) {
      EXPECT_TRUE(built.CheckValidity(n));
    }

    std::mt19937 rng(static_cast<unsigned>(n));
    auto check_queries = [&] {
      for (int q = 0; q < 30; ++q) {
        const Box query = RandomBoxes(static_cast<unsigned>(rng()), 1, 1000, 150)[0];
        std::vector<IRTGeometry*> hits;
        built.Search(query, true, &hits);
        ASSERT_EQ(Attribs(hits), BruteForce(boxes, alive, query, tol));
      }
    };
    check_queries();

    // A second build is refused while the tree holds entries.
    if (n > 0) {
      std::vector<std::unique_ptr<IRTGeometry>> more;
      more.push_back(std::make_unique<BoxEntry>(boxes[0], 0));
      AssertRecorder rec;
      EXPECT_FALSE(built.Build(std::move(more)));
      EXPECT_TRUE(rec.Has("IsEmpty()"));
      EXPECT_TRUE(built.CheckValidity(n));
    }

    // Half removed, a few inserted: still valid and still exact.
    int count = n;
    for (int i = 0; i < n; i += 2) {
      ASSERT_TRUE(built.Remove(BoxEntry(boxes[i], i))) << i;
      alive[i] = false;
      --count;
    }
    if (count > 0) {
      EXPECT_TRUE(built.CheckValidity(count));
    }
    check_queries();
  }
}

// Packing sorts by box centres across zero and with equal centres: unit
// cells on a grid around the origin, each twice, pack into leaves of
// neighbouring cells (no leaf wider or taller than three cells), and the
// tree answers exactly.
TEST(RTree, BuildPacksNeighboursAcrossZero) {
  std::vector<Box> boxes;
  for (int x = -40; x < 40; ++x)
    for (int y = 40; y > -40; --y)
      for (int twice = 0; twice < 2; ++twice) boxes.emplace_back(x - 0.5, y - 0.5, x + 0.5, y + 0.5);
  std::vector<std::unique_ptr<IRTGeometry>> entries;
  for (std::size_t i = 0; i < boxes.size(); ++i)
    entries.push_back(std::make_unique<BoxEntry>(boxes[i], static_cast<int>(i)));
  RTree tree(RTreeParams(Unit(0), Angle(), 0));
  ASSERT_TRUE(tree.Build(std::move(entries)));
  ASSERT_TRUE(tree.CheckValidity(static_cast<int>(boxes.size())));
  std::vector<std::pair<Box, int>> nodes;
  tree.CollectBoxes(nodes);
  int leaves = 0;
  for (const auto& [box, kind] : nodes) {
    if (kind != 2) continue;
    ++leaves;
    EXPECT_LE(box.GetWidth(), 3.0);
    EXPECT_LE(box.GetHeight(), 3.0);
  }
  EXPECT_GT(leaves, 0);
  const std::vector<bool> alive(boxes.size(), true);
  for (const Box& q : {Box(-3.2, -0.7, 2.1, 0.4), Box(-40, -40, -39.6, 40), Box(0, 0, 0, 0)}) {
    std::vector<IRTGeometry*> hits;
    tree.Search(q, true, &hits);
    EXPECT_EQ(Attribs(hits), BruteForce(boxes, alive, q, 0));
  }
}

// Packing cuts the entries into leaves in sort-tile order: slices by centre
// x, each slice by centre y, equal centres (also -0 and +0) in their earlier
// order. Each leaf's slots equal a group of a plain stable-sort reference.
TEST(RTree, BuildFillsLeavesInSortTileOrder) {
  const int n = 9001;
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    std::mt19937 rng(static_cast<unsigned>(kind + 3));
    std::uniform_real_distribution<double> pos(-1000, 1000);
    std::vector<Box> boxes;
    for (int i = 0; i < n; ++i) {
      double x = pos(rng);
      double y = pos(rng);
      if (kind == 1) {  // a coarse grid: many equal centres
        x = std::floor(x / 100);
        y = std::floor(y / 100);
      }
      if (kind == 2) x = (i % 3 == 0) ? -0.0 : (i % 3 == 1 ? 0.0 : x * 1e-300);
      boxes.emplace_back(x, y, x, y);
    }
    std::vector<std::unique_ptr<IRTGeometry>> entries;
    for (int i = 0; i < n; ++i) entries.push_back(std::make_unique<BoxEntry>(boxes[i], i));
    RTree tree(RTreeParams(Unit(0), Angle(), 0));
    ASSERT_TRUE(tree.Build(std::move(entries)));

    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    auto cx = [&](int i) { return boxes[i].GetMinX(); };
    auto cy = [&](int i) { return boxes[i].GetMinY(); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cx(a) < cx(b); });
    const int groups = (n + 3) / 4;
    int slices = 1;
    while (slices * slices < groups) ++slices;
    const int per_slice = (groups + slices - 1) / slices * 4;
    for (int at = 0; at < n; at += per_slice)
      std::stable_sort(order.begin() + at, order.begin() + std::min(n, at + per_slice),
                       [&](int a, int b) { return cy(a) < cy(b); });
    std::vector<std::vector<int>> expected;
    for (int at = 0; at < n; at += 4) expected.emplace_back(order.begin() + at, order.begin() + std::min(n, at + 4));
    // n = 4k + 1: the last two groups share five as three and two.
    expected[expected.size() - 2].push_back(expected.back()[0]);
    expected.back() = {expected[expected.size() - 2][3], expected[expected.size() - 2][4]};
    expected[expected.size() - 2].resize(3);

    std::vector<std::vector<int>> leaves;
    const RTLeaf* last = nullptr;
    for (RTree::Iterator it = tree.Begin(); it != tree.End(); ++it) {
      if (it.m_Pos.m_Leaf != last) leaves.emplace_back();
      last = it.m_Pos.m_Leaf;
      leaves.back().push_back(static_cast<BoxEntry*>(*it)->m_Attrib);
    }
    std::sort(expected.begin(), expected.end());
    std::sort(leaves.begin(), leaves.end());
    EXPECT_EQ(leaves, expected);
  }
}

// A tree large enough for full-size pool blocks gives them to the chunk
// shelf when it goes; the next tree of that size is built in them and
// answers exactly, and hands them back in turn.
TEST(RTree, TreeBuiltAgainRunsInShelvedBlocks) {
  const int n = 60000;
  const double tol = 0.0;
  const std::vector<Box> boxes = RandomBoxes(5, n, 10000, 20);
  const std::vector<bool> alive(boxes.size(), true);
  auto fill_and_check = [&] {
    RTree tree(RTreeParams(Unit(tol), Angle(), 0));
    for (int i = 0; i < n; ++i) tree.InsertOwned(std::make_unique<BoxEntry>(boxes[i], i));
    ASSERT_TRUE(tree.CheckValidity(n));
    std::mt19937 rng(11);
    for (int q = 0; q < 20; ++q) {
      const Box query = RandomBoxes(static_cast<unsigned>(rng()), 1, 10000, 400)[0];
      std::vector<IRTGeometry*> hits;
      tree.Search(query, true, &hits);
      ASSERT_EQ(Attribs(hits), BruteForce(boxes, alive, query, tol));
    }
  };
  plinth::EmptyChunkShelf();
  fill_and_check();
  if (HasFatalFailure()) return;
  fill_and_check();  // takes the first tree's blocks from the shelf
  if (HasFatalFailure()) return;
  EXPECT_GE(plinth::EmptyChunkShelf(), std::size_t{2} << 20);
}

TEST(RTree, RemoveFindsEntryTouchingNodeBoxAtZeroTolerance) {
  RTree tree(RTreeParams(Unit(0), Angle(), 0));
  std::vector<Box> boxes;
  for (int i = 0; i < 6; ++i) boxes.emplace_back(2 * i, i % 2, 2 * i + 1, i % 2 + 1);
  for (int i = 0; i < 6; ++i) tree.Insert(BoxEntry(boxes[i], i));
  ASSERT_FALSE(tree.GetRoot()->IsLeaf());
  // The outermost entries lie on the root's box boundary.
  EXPECT_TRUE(tree.Remove(BoxEntry(boxes[0], 0)));
  EXPECT_TRUE(tree.Remove(BoxEntry(boxes[5], 5)));
  EXPECT_EQ(tree.GetBBox(), Box(2, 0, 9, 2));
  EXPECT_FALSE(tree.Remove(BoxEntry(boxes[5], 5)));
  EXPECT_FALSE(tree.Remove(BoxEntry(boxes[2], 99)));  // equal box, other attribute
  EXPECT_TRUE(tree.CheckValidity(4));
}

TEST(RTree, RemoveTakesOneOfEqualDuplicates) {
  RTree tree(RTreeParams(Unit(0.1), Angle(), 0));
  tree.Insert(BoxEntry(Box(0, 0, 1, 1), 7));
  tree.Insert(BoxEntry(Box(0, 0, 1, 1), 7));
  tree.Insert(BoxEntry(Box(5, 5, 6, 6), 8));
  EXPECT_TRUE(tree.Remove(BoxEntry(Box(0, 0, 1, 1), 7)));
  EXPECT_TRUE(tree.CheckValidity(2));
  std::vector<IRTGeometry*> hits;
  tree.Search(Box(0, 0, 1, 1), true, &hits);
  EXPECT_EQ(hits.size(), 1u);
}

TEST(RTree, RemoveThroughBackPointerAndStoredEntry) {
  RTree tree(RTreeParams(Unit(0.1), Angle(), 0));
  for (int i = 0; i < 30; ++i) tree.Insert(PointEntry(Point(i % 6, i / 6), i, true));
  // Every stored entry names its leaf.
  for (IRTGeometry* e : tree) {
    ASSERT_NE(e->GetNode(), nullptr);
    ASSERT_EQ(e->GetNode()->GetEntry(0)->GetNode(), e->GetNode());
  }
  EXPECT_TRUE(tree.CheckValidity(30));
  // Remove entries handed out by a search: the stored entry itself goes.
  std::vector<IRTGeometry*> hits;
  tree.Search(Box(0, 0, 2, 2), true, &hits);
  ASSERT_EQ(hits.size(), 9u);
  for (IRTGeometry* e : hits) ASSERT_TRUE(tree.Remove(*e));
  EXPECT_TRUE(tree.CheckValidity(21));
  for (IRTGeometry* e : tree) ASSERT_TRUE(e->GetNode() != nullptr);
}

// Packing adopts the entries straight from its sort: every entry, nulls
// among them skipped, names the leaf that holds it, and removal through that
// back pointer works.
TEST(RTree, BuildGivesEveryEntryItsLeaf) {
  RTree tree(RTreeParams(Unit(0.1), Angle(), 0));
  std::vector<std::unique_ptr<IRTGeometry>> entries;
  for (int i = 0; i < 203; ++i) {
    if (i % 50 == 7) entries.push_back(nullptr);
    entries.push_back(std::make_unique<PointEntry>(Point(i % 17, i / 17), i, true));
  }
  ASSERT_TRUE(tree.Build(std::move(entries)));
  ASSERT_TRUE(tree.CheckValidity(203));
  int seen = 0;
  for (IRTGeometry* e : tree) {
    RTLeaf* leaf = e->GetNode();
    ASSERT_NE(leaf, nullptr);
    bool held = false;
    for (int k = 0; k < leaf->GetNChildren(); ++k) held = held || leaf->GetEntry(k) == e;
    ASSERT_TRUE(held) << static_cast<PointEntry*>(e)->m_Id;
    ++seen;
  }
  EXPECT_EQ(seen, 203);
  std::vector<IRTGeometry*> hits;
  tree.Search(Box(0, 0, 3, 3), true, &hits);
  ASSERT_EQ(hits.size(), 16u);
  for (IRTGeometry* e : hits) ASSERT_TRUE(tree.Remove(*e));
  EXPECT_TRUE(tree.CheckValidity(187));
  for (IRTGeometry* e : tree) ASSERT_NE(e->GetNode(), nullptr);
}

// Splits put back the items that stay in a node without telling them again:
// under many inserts and removals, with entries that keep a back pointer and
// entries that do not side by side in the leaves, every entry keeping one
// still names exactly the leaf that holds it, the others none.
TEST(RTree, SplitsKeepBackPointersUnderEdits) {
  RTree tree(RTreeParams(Unit(0), Angle(), 0));
  const std::vector<Box> boxes = RandomBoxes(41, 3000, 1000, 10);
  std::mt19937 rng(3);
  std::vector<int> in_tree;
  for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
    tree.Insert(PointEntry(boxes[static_cast<size_t>(i)].GetCenter(), i, i % 3 != 0));
    in_tree.push_back(i);
    if (rng() % 4 == 0) {
      const size_t k = rng() % in_tree.size();
      const int gone = in_tree[k];
      ASSERT_TRUE(tree.Remove(PointEntry(boxes[static_cast<size_t>(gone)].GetCenter(), gone)));
      in_tree.erase(in_tree.begin() + static_cast<std::ptrdiff_t>(k));
    }
    if (i % 97 != 0 && i + 1 != static_cast<int>(boxes.size())) continue;
    int seen = 0;
    for (IRTGeometry* e : tree) {
      const RTLeaf* leaf = e->GetNode();
      ++seen;
      if (!static_cast<PointEntry*>(e)->m_KeepsNode) {
        ASSERT_EQ(leaf, nullptr) << static_cast<PointEntry*>(e)->m_Id;
        continue;
      }
      ASSERT_NE(leaf, nullptr) << static_cast<PointEntry*>(e)->m_Id;
      bool held = false;
      for (int k = 0; k < leaf->GetNChildren(); ++k) held = held || leaf->GetEntry(k) == e;
      ASSERT_TRUE(held) << static_cast<PointEntry*>(e)->m_Id;
    }
    ASSERT_EQ(seen, static_cast<int>(in_tree.size()));
    ASSERT_TRUE(tree.CheckValidity(static_cast<int>(in_tree.size())));
  }
}

TEST(RTree, CheckValidityCountsEntries) {
  RTree empty;
  EXPECT_TRUE(empty.CheckValidity(3));  // an empty tree is valid
  for (double tol : {0.0, 0.25}) {
    SCOPED_TRACE(tol);
    RTree tree(RTreeParams(Unit(tol), Angle(), 0));
    const std::vector<Box> boxes = RandomBoxes(4, 40, 100, 5);
    for (size_t i = 0; i < boxes.size(); ++i) tree.Insert(BoxEntry(boxes[i], static_cast<int>(i)));
    // Children touch their node's box; that counts as inside at any tolerance.
    EXPECT_TRUE(tree.CheckValidity(40));
    AssertRecorder rec;
    EXPECT_FALSE(tree.CheckValidity(41));
    EXPECT_TRUE(rec.Has("n_geometry == geom_count"));
  }
}

TEST(RTree, TiesWithinToleranceGoToSmallerBox) {
  // Inserted right to left, so the first leaf holds the right-hand boxes and
  // the second leaf's box is the smaller in box order.
  for (double tol : {0.0, 0.2}) {
    SCOPED_TRACE(tol);
    RTree tree(RTreeParams(Unit(tol), Angle(), 0));
    for (int i = 0; i < 5; ++i) tree.Insert(BoxEntry(Box(8 - 2 * i, 0, 9 - 2 * i, 1), i));
    const RTNode* root = static_cast<const RTNode*>(tree.GetRoot());
    ASSERT_EQ(root->GetChildBox(0), Box(6, 0, 9, 1));
    ASSERT_EQ(root->GetChildBox(1), Box(0, 0, 5, 1));
    // Growth 0.59 for the first leaf against 0.61 for the second.
    tree.Insert(BoxEntry(Box(5.41, 0, 5.61, 1), 9));
    if (tol == 0) EXPECT_EQ(root->GetChildBox(0), Box(5.41, 0, 9, 1));
    else EXPECT_EQ(root->GetChildBox(1), Box(0, 0, 5.61, 1));
  }
}

TEST(RTree, FindNearestMatchesBruteForce) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> d(0, 100);
  std::vector<Point> pts;
  RTree tree(RTreeParams(Unit(0.001), Angle(), 0));
  for (int i = 0; i < 500; ++i) {
    pts.emplace_back(d(rng), d(rng));
    tree.Insert(PointEntry(pts.back(), i));
  }
  for (int q = 0; q < 100; ++q) {
    const PointEntry query(Point(d(rng), d(rng)), -1);
    DistanceSegment best;
    IRTGeometry* best_entry = nullptr;
    tree.FindNearest(query, best, best_entry);
    DistanceSegment expected(k_InfiniteUnit);
    for (const Point& p : pts) expected = query.m_P.GetDistanceSegmentTo(p, expected);
    ASSERT_NE(best_entry, nullptr);
    EXPECT_EQ(best, expected);
    EXPECT_EQ(static_cast<PointEntry*>(best_entry)->m_P, expected.GetSegment().GetEnd());
  }
  // The query's own stored copy is skipped.
  DistanceSegment best;
  IRTGeometry* best_entry = nullptr;
  tree.FindNearest(PointEntry(pts[0], 0), best, best_entry);
  ASSERT_NE(best_entry, nullptr);
  EXPECT_NE(static_cast<PointEntry*>(best_entry)->m_Id, 0);
  RTree empty;
  empty.FindNearest(PointEntry(pts[0], 0), best, best_entry);
  EXPECT_EQ(best_entry, nullptr);
  EXPECT_EQ(best.GetLength(), k_InfiniteUnit);
}

TEST(RTree, CollectConnectedFollowsChains) {
  RTree tree(RTreeParams(Unit(1.0), Angle(), 0));
  // A chain of 200 points one apart (long enough to need no recursion) and a
  // separate cluster.
  for (int i = 0; i < 200; ++i) tree.Insert(PointEntry(Point(i, 0), i));
  for (int i = 0; i < 3; ++i) tree.Insert(PointEntry(Point(500 + i, 50), 1000 + i));
  std::set<IRTGeometry*> connected;
  EXPECT_TRUE(tree.CollectConnected(PointEntry(Point(-1, 0), -1), connected, true));
  EXPECT_EQ(connected.size(), 200u);
  // Within one walk, stamped entries are not visited again.
  std::vector<IRTGeometry*> again;
  EXPECT_FALSE(tree.Visit(PointEntry(Point(0, 0), -1), &again, false));
  EXPECT_TRUE(tree.Visit(PointEntry(Point(0, 0), -1), &again, true));
  EXPECT_EQ(again.size(), 2u);  // (0,0) is equal to the query's geometry but not the same id
  std::set<IRTGeometry*> cluster;
  EXPECT_TRUE(tree.CollectConnected(PointEntry(Point(501, 50), 1001), cluster, true));
  // The query's own stored copy is found again from its neighbours.
  EXPECT_EQ(cluster.size(), 3u);
  std::set<IRTGeometry*> none;
  EXPECT_FALSE(tree.CollectConnected(PointEntry(Point(300, 300), -1), none, true));
}

TEST(RTree, DumpListsNodesAndEntries) {
  RTree tree(RTreeParams(Unit(0.01), Angle(), 0));
  AString empty_text;
  tree.Dump(empty_text);
  EXPECT_EQ(empty_text, AString(L"ROOT:00000000\n"));
  for (int i = 0; i < 5; ++i) tree.Insert(BoxEntry(Box(2 * i, 0, 2 * i + 1, 1), i));
  auto hex = [](const void* p) {
    return AString::Formatted(L"%8.8x", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
  };
  const RTNode* root = static_cast<const RTNode*>(tree.GetRoot());
  const RTLeaf* l0 = static_cast<const RTLeaf*>(root->GetChild(0));
  const RTLeaf* l1 = static_cast<const RTLeaf*>(root->GetChild(1));
  AString expected = L"ROOT:" + hex(root) + L"\n\tLEAF:" + hex(l0) + L"\tLEAF:" + hex(l1) + L"\t\n";
  expected += L"LEAF:" + hex(l0) + L"\n";
  for (int i = 0; i < 2; ++i) expected += L"\tGEOM:" + hex(l0->GetEntry(i));
  expected += L"\nLEAF:" + hex(l1) + L"\n";
  for (int i = 0; i < 3; ++i) expected += L"\tGEOM:" + hex(l1->GetEntry(i));
  expected += L"\n";
  AString text;
  tree.Dump(text);
  EXPECT_EQ(text, expected);
  QuoDebugRecorder rec;
  tree.DebugDump();
  EXPECT_EQ(rec.Text(), expected);
}

TEST(RTree, EntriesWithoutGeometricQueriesReport) {
  AssertRecorder rec;
  const BoxEntry a(Box(0, 0, 1, 1), 1);
  EXPECT_FALSE(a.IntersectsWithBox(Box(0, 0, 1, 1), Unit(0)));
  EXPECT_TRUE(rec.Has("!\"Not implemented.\""));
  EXPECT_FALSE(a.IsEqualTo(PointEntry(Point(0, 0), 1)));
  EXPECT_TRUE(rec.Has("geom != 0"));
  const PointEntry p(Point(0, 0), 1);
  EXPECT_EQ(p.IRTGeometry::GetDistanceTo(Box(0, 0, 1, 1)).GetValue(), 1.7976931348623157e308);
  EXPECT_TRUE(rec.Has("!\"Method needs to be overridden in the derived class\""));
  // Point entries with a pointer attribute, as the contour joining uses them.
  int edge = 0;
  const RTGeometryAttrib<Point, int*> end(Point(2, 3), &edge);
  EXPECT_EQ(end.GetBBox(), Box(2, 3, 2, 3));
  EXPECT_EQ(end.GetIndex(), -1);
  std::unique_ptr<IRTGeometry> copy = end.Clone();
  copy->SetIndex(4);
  EXPECT_TRUE(end.IsEqualTo(*copy));  // the index is not compared
  EXPECT_FALSE(end.IsEqualTo(RTGeometryAttrib<Point, int*>(Point(2, 3), nullptr)));
  RTree tree;
  EXPECT_FALSE(tree.InsertOwned(nullptr));
  EXPECT_TRUE(rec.Has("geometry != 0"));
  EXPECT_TRUE(tree.IsEmpty());
}

TEST(RTreeParams, StoredForm) {
  const RTreeParams p(Unit(0.5), Angle(k_Degrees, 90), 3.25);
  io::CBlock block(L"b");
  ASSERT_TRUE(p.WriteToBlock(block, L"tree"));
  RTreeParams q;
  EXPECT_EQ(q.ReadFromBlock(block, L"tree"), io::k_Read);
  EXPECT_EQ(q, p);
  EXPECT_EQ(q.ReadFromBlock(block, L"other"), io::k_Missing);
  io::CBlock bad(L"b");
  io::CBlock_func f(L"tree");
  f << io::CBlock_value(1.0);
  bad << f;
  RTreeParams r;
  EXPECT_EQ(r.ReadFromBlock(bad, L"tree"), io::k_BadValue);
  EXPECT_EQ(r, RTreeParams());
}

}  // namespace
}  // namespace geom
