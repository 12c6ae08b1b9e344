/*
 * Compares the tree's box-filtered walks and stored subtree boxes with brute-force results.
 * CheckBoxes recomputes the boxes bottom-up, while ExpectedWalk derives the node list a walk must
 * give from TestNode alone; ExpectWalksMatch then holds both walking directions against that list.
 * The first test repeats this after random edits, and the others pin down the filter edge cases,
 * spatial insertion, search and copying. Random data comes from fixed seeds, so a failing run can
 * be repeated.
 */
#include "containers/RangeAvlTree.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/plinth/Assert.h"

using geom::Box;
using geom::Point;

namespace {

using BoxTree = RangeAvlTree<Box>;

// The box may stick out of the world by up to max_size: with world 100 and max_size 8, x = 99 can
// give a right edge near 107.
Box RandomBox(std::mt19937& rng, double world, double max_size) {
  std::uniform_real_distribution<double> pos(0.0, world);
  std::uniform_real_distribution<double> size(0.0, max_size);
  const double x = pos(rng);
  const double y = pos(rng);
  return Box(x, y, x + size(rng), y + size(rng));
}

// Union of the element boxes of a subtree, computed from scratch; checks that
// every node's stored box equals it.
Box CheckBoxes(const AvlNode* n, bool& ok) {
  // The empty box must be neutral in a union, so that a missing child leaves the parent's box as
  // it is.
  if (!n) return Box();
  Box b = static_cast<const BoxTree::Node*>(n)->m_Data;
  b = b.GetUnion(CheckBoxes(n->GetLeft(), ok));
  b = b.GetUnion(CheckBoxes(n->GetRight(), ok));
  // Compared exactly, without a tolerance: BoxCallback unites the same boxes in the same order
  // (element, left, right), so a fresh box has to be identical. The flag is only ever cleared
  // here; the caller sets it to true first.
  if (!(b == static_cast<const BoxTree::Node*>(n)->m_Box)) ok = false;
  return b;
}

// The nodes a walk must visit, by brute force over all nodes in order: the
// node and all its ancestors pass the subtree test.
std::vector<const AvlNode*> ExpectedWalk(const BoxTree& t, const RangeFilter& f) {
  std::vector<const AvlNode*> out;
  for (BoxTree::Iterator it = t.Begin(); it != t.End(); ++it) {
    bool pass = true;
    // Passing its own test is not enough for a node, because the walk drops a rejected ancestor
    // together with its whole subtree.
    for (const AvlNode* a = it.m_CurrentNode; a; a = a->GetParent())
      if (BoxTree::TestNode(f, a) != BoxTree::k_AcceptNode) pass = false;
    if (pass) out.push_back(it.m_CurrentNode);
  }
  return out;
}

// The ASSERT macros leave just this helper, so a caller that loops has to check HasFatalFailure
// itself.
void ExpectWalksMatch(const BoxTree& t, const Box& query, int mode) {
  const RangeFilter f{query, mode};
  const std::vector<const AvlNode*> expected = ExpectedWalk(t, f);
  std::vector<const AvlNode*> fwd;
  for (BoxTree::Iterator it = t.BeginInBox(query, mode); it != t.End(); ++it) fwd.push_back(it.m_CurrentNode);
  ASSERT_EQ(fwd, expected);
  std::vector<const AvlNode*> back;
  // Stepping back from the first accepted node yields a null node, which equals End. Inserting at
  // the front turns the backward walk into sequence order, so it can be compared with the same
  // list.
  for (BoxTree::Iterator it = t.LastInBox(query, mode); it != t.End(); --it) back.insert(back.begin(), it.m_CurrentNode);
  ASSERT_EQ(back, expected);
  // Every element that the per-element filter accepts is among them.
  const BoxFilter element_filter{mode, query};
  // Both lists are in sequence order, so k never has to go back and one pass over fwd is enough.
  size_t k = 0;
  for (BoxTree::Iterator it = t.Begin(); it != t.End(); ++it) {
    if (!element_filter.Accepts(*it)) continue;
    while (k < fwd.size() && fwd[k] != it.m_CurrentNode) ++k;
    ASSERT_LT(k, fwd.size()) << "an accepted element was skipped";
  }
}

TEST(RangeAvlTree, BoxWalksMatchBruteForceUnderEdits) {
  for (unsigned seed : {3u, 11u, 99u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    BoxTree spatial;
    std::vector<Box> boxes;
    for (int i = 0; i < 200; ++i) boxes.push_back(RandomBox(rng, 100, 8));
    for (const Box& b : boxes) spatial.Insert(b);
    BoxTree ordered(boxes, true);
    ASSERT_EQ(spatial.GetCount(), 200);
    ASSERT_EQ(ordered.GetCount(), 200);
    std::vector<Box> seq;
    for (const Box& b : ordered) seq.push_back(b);
    EXPECT_EQ(seq, boxes);  // in-order build keeps the sequence
    for (int step = 0; step < 60; ++step) {
      for (BoxTree* t : {&spatial, &ordered}) {
        // Structural edits: the boxes along each changed path are refreshed.
        const int k = static_cast<int>(rng() % static_cast<unsigned>(t->GetCount()));
        // The 60 steps give each tree 20 erasures and 20 insertions in turn, so its count stays at
        // 199 or 200 and the modulo above never divides by zero. Reverse runs at steps 2 and 32,
        // the two that satisfy both remainders.
        if (step % 3 == 0) t->Erase(t->GetAt(k));
        else if (step % 3 == 1) t->InsertBefore(t->GetAt(k), RandomBox(rng, 100, 8));
        else if (step % 10 == 2) t->Reverse();
        bool ok = true;
        const Box all = CheckBoxes(t->GetRootNode(), ok);
        ASSERT_TRUE(ok);
        ASSERT_TRUE(t->CheckTree());
        ASSERT_EQ(t->GetBBox(), all);
        const Box query = RandomBox(rng, 100, 30);
        for (int mode : {0, 1, 2}) {
          SCOPED_TRACE(mode);
          ExpectWalksMatch(*t, query, mode);
        }
        // Without this, a failure inside ExpectWalksMatch would let the remaining steps run on and
        // repeat it.
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(RangeAvlTree, FilterEdgeCases) {
  BoxTree empty;
  EXPECT_TRUE(empty.BeginInBox(Box(0, 0, 1, 1), 1) == empty.End());
  EXPECT_TRUE(empty.GetBBox().IsEmpty());

  BoxTree t;
  const std::vector<Box> row{Box(0, 0, 1, 1), Box(2, 0, 3, 1), Box(4, 0, 5, 1)};
  // Inserting before End appends, so the tree's order is that of row.
  for (const Box& b : row) t.InsertBefore(t.End(), b);
  auto walk = [&](const Box& q, int mode) {
    std::vector<Box> out;
    for (BoxTree::Iterator it = t.BeginInBox(q, mode); it != t.End(); ++it) out.push_back(*it);
    return out;
  };
  // Mode 0: the sequence itself.
  EXPECT_EQ(walk(geom::k_BigBox, 0), row);
  // Mode 1: a query touching the last box at one corner still reaches it.
  const std::vector<Box> corner = walk(Box(5, 1, 6, 2), 1);
  // Only the last element is compared, since a walk may return more than the box that touches.
  // With row[1] at the root, its subtree box (0, 0)-(5, 1) also meets the query at (5, 1), so
  // row[1] comes back ahead of row[2].
  ASSERT_FALSE(corner.empty());
  EXPECT_EQ(corner.back(), row[2]);
  // Mode 2: everything lies inside the big box, nothing inside the empty box.
  EXPECT_TRUE(walk(geom::k_BigBox, base::k_SkipInside).empty());
  EXPECT_EQ(walk(Box(), base::k_SkipInside), row);

  // The recorder has to exist before the walk starts. Mode 7 runs into the default branch of
  // TestNode, which asserts and then skips the whole tree, so the walk begins at End.
  AssertRecorder rec;
  EXPECT_TRUE(t.BeginInBox(Box(0, 0, 1, 1), 7) == t.End());
  EXPECT_TRUE(rec.Has("!\"This should never happen!\""));
}

TEST(RangeAvlTree, BoxFilterOfSingleBoxes) {
  const Box q(0, 0, 10, 10);
  struct Case {
    int mode;
    Box query;
    Box element;
    bool accepts;
  };
  // In mode 2 an element on the query's boundary is accepted, whereas the subtree test of the tree
  // counts it as inside and skips it.
  const Case cases[] = {
      {0, q, Box(20, 20, 21, 21), true},  {1, q, Box(10, 10, 11, 11), true},  // touching overlaps
      {1, q, Box(11, 0, 12, 1), false},   {2, q, Box(1, 1, 2, 2), false},     // strictly inside
      {2, q, Box(0, 1, 2, 2), true},                                         // on the boundary
      {2, q, Box(9, 9, 12, 12), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ((BoxFilter{c.mode, c.query}.Accepts(c.element)), c.accepts);
  }
  EXPECT_TRUE((BoxFilter{0, q}.AcceptsAll()));
  EXPECT_TRUE((BoxFilter{1, geom::k_BigBox}.AcceptsAll()));
  EXPECT_FALSE((BoxFilter{1, q}.AcceptsAll()));
  EXPECT_TRUE((BoxFilter{2, Box()}.AcceptsAll()));
  EXPECT_FALSE((BoxFilter{2, q}.AcceptsAll()));
}

TEST(PointTree, SpatialInsertionKeepsAllPointsAndTheirBox) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> d(-50, 50);
  std::vector<Point> pts;
  for (int i = 0; i < 300; ++i) pts.emplace_back(d(rng), d(rng));
  PointTree t(pts, false);
  Box all;
  // Starting from the empty box, the union grows to the exact bounds of the points, whatever order
  // they come in.
  for (const Point& p : pts) all = all.GetUnion(p);
  EXPECT_EQ(t.GetBBox(), all);
  int n = 0;
  for (PointTree::Iterator it = t.BeginInBox(geom::k_BigBox, 0); it != t.End(); ++it) ++n;
  EXPECT_EQ(n, 300);
  EXPECT_TRUE(t.CheckTree());
  // Spatial insertion clusters: the subtree boxes are far smaller than those
  // of the same points appended in arrival order.
  PointTree appended;
  for (const Point& p : pts) appended.InsertBefore(appended.End(), p);
  // Sums width plus height over the subtree boxes of all nodes. A lower sum means tighter boxes,
  // so a box query can skip more subtrees.
  auto margins = [](const PointTree& tree) {
    double sum = 0;
    for (PointTree::Iterator it = tree.Begin(); it != tree.End(); ++it)
      sum += it.GetSubTreeBox().GetWidth() + it.GetSubTreeBox().GetHeight();
    return sum;
  };
  EXPECT_LT(margins(t), margins(appended) * 0.5);
}

TEST(PointTree, FindsEqualPoint) {
  PointTree t(std::vector<Point>{Point(1, 1), Point(2, 2), Point(1, 1), Point(3, 0)}, true);
  PointTree::Iterator it = t.Find(Point(1, 1));
  ASSERT_TRUE(it != t.End());
  // Equal points sit at positions 0 and 2; the search walks in sequence order, so the earlier one
  // is found.
  EXPECT_EQ(it.GetIndex(), 0);
  EXPECT_EQ(t.Find(Point(3, 0)).GetIndex(), 3);
  EXPECT_TRUE(t.Find(Point(2, 2.0000001)) == t.End());
}

TEST(PointTree, CopyIsDeepAndKeepsBoxes) {
  PointTree t(std::vector<Point>{Point(0, 0), Point(4, 4), Point(-1, 2)}, false);
  PointTree c(t);
  EXPECT_TRUE(c == t);
  EXPECT_EQ(c.GetBBox(), t.GetBBox());
  c.Insert(Point(10, 10));
  // The new point moves the copy's upper corner from (4, 4) to (10, 10). The original must keep
  // its box, which shows that the two trees share no nodes.
  EXPECT_EQ(c.GetBBox(), Box(-1, 0, 10, 10));
  EXPECT_EQ(t.GetBBox(), Box(-1, 0, 4, 4));
}

}  // namespace
