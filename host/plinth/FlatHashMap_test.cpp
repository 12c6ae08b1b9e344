#include "host/plinth/FlatHashMap.h"

#include <gtest/gtest.h>

#include "host/plinth/ChunkCache.h"

#include <random>
#include <unordered_map>

namespace {

// Keys whose homes are the last four slots of any table: one long run that
// wraps past the end, which erasure must shift back across.
struct Colliding {
  std::size_t operator()(int k) const { return ~static_cast<std::size_t>(k % 4); }
};

template <class Hash>
void AgreesWithUnorderedMap(unsigned seed, int keyRange) {
  std::mt19937 rng(seed);
  FlatHashMap<int, int, Hash> m;
  std::unordered_map<int, int> ref;
  for (int step = 0; step < 20000; ++step) {
    const int k = static_cast<int>(rng() % static_cast<unsigned>(keyRange));
    switch (rng() % 4) {
      case 0:
      case 1: {
        int* where = nullptr;
        EXPECT_EQ(m.Insert(k, step, &where), ref.emplace(k, step).second);
        ASSERT_NE(where, nullptr);
        EXPECT_EQ(*where, ref.at(k));
        break;
      }
      case 2: EXPECT_EQ(m.Erase(k), ref.erase(k) == 1); break;
      default: {
        const int* v = m.Find(k);
        auto it = ref.find(k);
        ASSERT_EQ(v != nullptr, it != ref.end()) << k;
        if (v) {
          EXPECT_EQ(*v, it->second);
        }
      }
    }
    ASSERT_EQ(m.size(), ref.size());
    if (step % 5000 == 0) {
      std::size_t seen = 0;
      m.ForEach([&](int key, int value) {
        ++seen;
        EXPECT_EQ(ref.at(key), value);
      });
      EXPECT_EQ(seen, ref.size());
    }
  }
}

TEST(FlatHashMap, AgreesWithUnorderedMap) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    AgreesWithUnorderedMap<FlatHash<int>>(seed, 3000);      // grows past several sizes
    AgreesWithUnorderedMap<Colliding>(seed + 10, 60);       // long wrapped runs
    if (HasFailure()) return;
  }
}

TEST(FlatHashMap, SetAndPointerKeys) {
  int objects[3] = {};
  FlatHashSet<const int*> s;
  EXPECT_TRUE(s.Insert(&objects[0]));
  EXPECT_FALSE(s.Insert(&objects[0]));
  EXPECT_TRUE(s.Insert(&objects[2]));
  EXPECT_TRUE(s.Contains(&objects[2]));
  EXPECT_FALSE(s.Contains(&objects[1]));
  EXPECT_TRUE(s.Erase(&objects[0]));
  EXPECT_FALSE(s.Contains(&objects[0]));
  EXPECT_EQ(s.size(), 1u);
  s.clear();
  EXPECT_FALSE(s.Contains(&objects[2]));
  EXPECT_TRUE(s.empty());
}

// KeysAllIn walks one table and looks up in another, whatever the sizes of
// the two tables.
TEST(FlatHashMap, KeysAllInAcrossTableSizes) {
  FlatHashMap<int, int> all, some, empty;
  all.reserve(5000);  // a larger table than its entries need
  for (int k = 0; k < 1000; ++k) all.Insert(k * 7, k);
  for (int k = 0; k < 1000; k += 3) some.Insert(k * 7, 0);
  EXPECT_TRUE(some.KeysAllIn(all));
  EXPECT_FALSE(all.KeysAllIn(some));
  EXPECT_TRUE(empty.KeysAllIn(all));
  EXPECT_TRUE(empty.KeysAllIn(empty));
  EXPECT_FALSE(some.KeysAllIn(empty));
  some.Insert(1, 0);  // one key the other lacks
  EXPECT_FALSE(some.KeysAllIn(all));
}

// Tables of a huge page or more live in shelved chunks: a copy, a rebuild
// in memory another table gave back, and the shelf holding them afterwards.
TEST(FlatHashMap, LargeTablesUseShelvedChunks) {
  plinth::EmptyChunkShelf();
  const int n = 300000;  // 8-byte slots: a table of 4 MiB
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    FlatHashSet<int> s;
    for (int k = 0; k < n; ++k) s.Insert(k * 3);
    FlatHashSet<int> copy = s;
    for (int k = 0; k < 3 * n; ++k) ASSERT_EQ(copy.Contains(k), k % 3 == 0) << k;
    EXPECT_TRUE(copy.Erase(0));
    EXPECT_TRUE(s.Contains(0));
  }
  EXPECT_GE(plinth::EmptyChunkShelf(), std::size_t{4} << 20);
}

}  // namespace
