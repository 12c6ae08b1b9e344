#include "math/geometry/rtree/RTSplit.h"

#include <gtest/gtest.h>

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
