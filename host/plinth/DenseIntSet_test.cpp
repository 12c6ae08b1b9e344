// DenseIntSet against std::set, with numbers drawn so that members move
// between the bits and the hash set.
#include "host/plinth/DenseIntSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

// small: all within the first bits. spread: early members lie far beyond
// what a small set keeps as bits and move over as the set grows, with
// negative and huge numbers that never do. climbing: each number one word
// past the last, so the bits widen in small steps.
struct Draw {
  const char* name;
  int (*draw)(std::mt19937& rng, int step);
};
const Draw k_Draws[] = {
    {"small", [](std::mt19937& rng, int) { return static_cast<int>(rng() % 200); }},
    {"spread",
     [](std::mt19937& rng, int) {
       const unsigned r = rng() % 100;
       if (r < 3) return -1 - static_cast<int>(rng() % 5);
       if (r < 6) return 2'000'000'000 + static_cast<int>(rng() % 5);
       return static_cast<int>(rng() % 60'000);
     }},
    {"climbing", [](std::mt19937& rng, int step) { return 64 * step + static_cast<int>(rng() % 3) - 1; }},
};

bool RefSubset(const std::set<int>& a, const std::set<int>& b) {
  return std::includes(b.begin(), b.end(), a.begin(), a.end());
}

TEST(DenseIntSet, AgreesWithStdSet) {
  for (const Draw& d : k_Draws) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(testing::Message() << d.name << " seed " << seed);
      std::mt19937 rng(seed);
      DenseIntSet a, b;
      std::set<int> refA, refB;
      for (int step = 0; step < 6000; ++step) {
        const int v = d.draw(rng, step);
        switch (rng() % 8) {
          case 0: case 1: case 2: ASSERT_EQ(a.Insert(v), refA.insert(v).second) << v; break;
          case 3: ASSERT_EQ(a.Erase(v), refA.erase(v) == 1) << v; break;
          case 4: case 5: ASSERT_EQ(b.Insert(v), refB.insert(v).second) << v; break;
          case 6: ASSERT_EQ(a.Contains(v), refA.count(v) == 1) << v; break;
          default:
            // b mostly copies a's members, so that both answers occur.
            if (!refA.empty()) {
              auto it = refA.lower_bound(v);
              const int m = it == refA.end() ? *refA.begin() : *it;
              b.Insert(m);
              refB.insert(m);
            }
            ASSERT_EQ(a.IsSubsetOf(b), RefSubset(refA, refB));
            ASSERT_EQ(b.IsSubsetOf(a), RefSubset(refB, refA));
        }
        ASSERT_EQ(a.size(), refA.size());
      }
      for (int v : refA) ASSERT_TRUE(a.Contains(v)) << v;
      for (int v : refB) ASSERT_TRUE(b.Contains(v)) << v;
      DenseIntSet copy = a;
      EXPECT_TRUE(copy.IsSubsetOf(a));
      EXPECT_TRUE(a.IsSubsetOf(copy));
      a.clear();
      EXPECT_TRUE(a.empty());
      EXPECT_TRUE(a.IsSubsetOf(b));
      EXPECT_EQ(b.IsSubsetOf(a), refB.empty());
    }
  }
}

}  // namespace
