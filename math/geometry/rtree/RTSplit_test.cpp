#include "math/geometry/rtree/RTSplit.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/plinth/Assert.h"

namespace geom {
namespace {

struct Groups {
  std::vector<int> g1;
  std::vector<int> g2;
};

Groups Split(const std::vector<Box>& boxes, int min_group, double tol) {
  Box u;
  for (const Box& b : boxes) u = u.GetUnion(b);
  int g1[8];
  int g2[8];
  int n1 = 0;
  int n2 = 0;
  RTSplit(u, boxes.data(), static_cast<int>(boxes.size()), min_group, g1, n1, g2, n2, Unit(tol));
  return Groups{std::vector<int>(g1, g1 + n1), std::vector<int>(g2, g2 + n2)};
}

TEST(RTSplit, ExhaustiveSplitPrefersLowerMaskOnTies) {
  struct Case {
    const char* name;
    std::vector<Box> boxes;
    std::vector<int> g1;
    std::vector<int> g2;
  };
  const Case cases[] = {
      // A row of unit boxes with gaps of 1: splitting after the second or
      // after the third box gives overlap 0 and margin 10; the lower mask wins.
      {"row", {Box(0, 0, 1, 1), Box(2, 0, 3, 1), Box(4, 0, 5, 1), Box(6, 0, 7, 1), Box(8, 0, 9, 1)}, {0, 1}, {2, 3, 4}},
      // Identical boxes: every admissible mask ties; the first admissible one wins.
      {"identical", std::vector<Box>(5, Box(1, 1, 2, 2)), {0, 1}, {2, 3, 4}},
      // Two clusters given out of order: of the overlap-free partitions the one
      // of least margin; its lower mask puts the far cluster in group 1.
      {"clusters", {Box(0, 0, 1, 1), Box(10, 10, 11, 11), Box(0.5, 0, 1.5, 1), Box(10, 11, 11, 12), Box(0, 1, 1, 2)},
       {1, 3}, {0, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Groups g = Split(c.boxes, 2, 0);
    EXPECT_EQ(g.g1, c.g1);
    EXPECT_EQ(g.g2, c.g2);
  }
}

// The bipartition rule written out plainly, mask by mask, with the box
// operations: least overlap, then least margin, the lower mask on ties.
Groups PlainExhaustiveSplit(const std::vector<Box>& boxes, int min_group) {
  const int n = static_cast<int>(boxes.size());
  unsigned best = 0;
  double best_overlap = 0;
  double best_margin = 0;
  for (unsigned mask = 1; mask < (1u << n); ++mask) {
    int k = 0;
    for (int i = 0; i < n; ++i) k += (mask >> i) & 1u;
    if (k < min_group || n - k < min_group) continue;
    Box b1;
    Box b2;
    for (int i = 0; i < n; ++i) (mask & (1u << i) ? b1 : b2) = (mask & (1u << i) ? b1 : b2).GetUnion(boxes[i]);
    const Box common = b1 & b2;
    const double overlap = common.IsEmpty() ? 0 : (common.GetMaxX() - common.GetMinX()) * (common.GetMaxY() - common.GetMinY());
    const double margin1 = (b1.GetMaxX() - b1.GetMinX()) + (b1.GetMaxY() - b1.GetMinY());
    const double margin2 = (b2.GetMaxX() - b2.GetMinX()) + (b2.GetMaxY() - b2.GetMinY());
    const double margin = margin1 + margin2;
    if (best == 0 || overlap < best_overlap || (overlap == best_overlap && margin < best_margin)) {
      best_overlap = overlap;
      best_margin = margin;
      best = mask;
    }
  }
  Groups g;
  for (int i = 0; i < n; ++i) (best & (1u << i) ? g.g1 : g.g2).push_back(i);
  return g;
}

// Random sets on a coarse grid (many equal overlaps and margins, touching and
// nested boxes, points) and fine ones, of every size the exhaustive split takes.
TEST(RTSplit, ExhaustiveSplitMatchesPlainRule) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 3000; ++trial) {
    const int n = 2 + trial % 7;
    const int min_group = 1 + trial % 2;
    const bool coarse = trial % 3 != 0;
    std::uniform_int_distribution<int> cell(0, 4);
    std::uniform_real_distribution<double> fine(-50, 50);
    std::vector<Box> boxes;
    for (int i = 0; i < n; ++i) {
      if (coarse) boxes.emplace_back(cell(rng), cell(rng), cell(rng), cell(rng));
      else boxes.emplace_back(fine(rng), fine(rng), fine(rng), fine(rng));
    }
    if (2 * min_group > n) continue;
    SCOPED_TRACE(trial);
    int g1[8];
    int g2[8];
    int n1 = 0;
    int n2 = 0;
    ASSERT_TRUE(RTExhaustiveSplit(boxes.data(), n, min_group, g1, n1, g2, n2));
    const Groups g{std::vector<int>(g1, g1 + n1), std::vector<int>(g2, g2 + n2)};
    const Groups want = PlainExhaustiveSplit(boxes, min_group);
    ASSERT_EQ(g.g1, want.g1);
    ASSERT_EQ(g.g2, want.g2);
  }
}

TEST(RTSplit, SortedSplitTakesHalvesAlongBestAxis) {
  // Spread along y: the two lowest go to group 1, the two highest to group 2
  // in descending order.
  const std::vector<Box> boxes{Box(0, 30, 1, 31), Box(0, 0, 1, 1), Box(0, 20, 1, 21), Box(0, 10, 1, 11)};
  Box u;
  for (const Box& b : boxes) u = u.GetUnion(b);
  int g1[4];
  int g2[4];
  int n1 = 0;
  int n2 = 0;
  RTSortedSplit(u, boxes.data(), 4, g1, n1, g2, n2, Unit(0));
  EXPECT_EQ(std::vector<int>(g1, g1 + n1), (std::vector<int>{1, 3}));
  EXPECT_EQ(std::vector<int>(g2, g2 + n2), (std::vector<int>{0, 2}));
  // An odd middle box joins the group whose box grows less.
  const std::vector<Box> five{Box(0, 0, 1, 1), Box(2, 0, 3, 1), Box(3.5, 0, 4, 1), Box(6, 0, 7, 1), Box(8, 0, 9, 1)};
  Box u5;
  for (const Box& b : five) u5 = u5.GetUnion(b);
  RTSortedSplit(u5, five.data(), 5, g1, n1, g2, n2, Unit(0));
  EXPECT_EQ(std::vector<int>(g1, g1 + n1), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(std::vector<int>(g2, g2 + n2), (std::vector<int>{4, 3}));
}

TEST(RTSplit, SeedsWasteMostArea) {
  const std::vector<Box> boxes{Box(0, 0, 1, 1), Box(1, 1, 2, 2), Box(9, 9, 10, 10)};
  int a = -1;
  int b = -1;
  RTPickSeeds(boxes.data(), 3, a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 2);
  // Nested boxes waste nothing: the default pair (0, n - 1).
  const std::vector<Box> nested{Box(0, 0, 4, 4), Box(1, 1, 2, 2), Box(0, 0, 4, 4)};
  RTPickSeeds(nested.data(), 3, a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 2);
}

TEST(RTSplit, RefusesTooFewBoxes) {
  AssertRecorder rec;
  const Groups g = Split({Box(0, 0, 1, 1)}, 2, 0);
  EXPECT_TRUE(g.g1.empty() && g.g2.empty());
  EXPECT_TRUE(rec.Has("n >= 2"));
}

}  // namespace
}  // namespace geom
