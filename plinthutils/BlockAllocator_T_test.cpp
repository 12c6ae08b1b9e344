#include "plinthutils/BlockAllocator_T.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "containers/AvlNode.h"
#include "host/plinth/Assert.h"

namespace {

struct Node : AvlNode {
  double payload[2] = {0, 0};
};

TEST(BlockAllocator_T, ChunksDoubleAndFreedBlocksComeBackFirst) {
  BlockAllocator_T<Node> pool(4);
  std::vector<void*> blocks;
  for (int i = 0; i < 5; ++i) blocks.push_back(pool.Allocate());
  EXPECT_EQ(pool.GetChunkCount(), 2);
  EXPECT_EQ(pool.GetChunkCapacity(0), 8);  // newest first
  EXPECT_EQ(pool.GetChunkCapacity(1), 4);
  EXPECT_EQ(pool.GetTotalBlocks(), 12);
  EXPECT_EQ(pool.GetUsedBlocks(), 5);
  EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), 5u);
  for (void* b : blocks) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(Node), 0u);

  pool.Release(blocks[2]);
  EXPECT_EQ(pool.GetFreeBlocks(), 1);
  EXPECT_EQ(pool.Allocate(), blocks[2]);  // the free list is used first
  for (int i = 0; i < 20; ++i) blocks.push_back(pool.Allocate());
  EXPECT_EQ(pool.GetChunkCapacity(0), 16);
  EXPECT_EQ(pool.GetChunkCapacity(0) + pool.GetChunkCapacity(1) + pool.GetChunkCapacity(2), 28);
  for (void* b : blocks) pool.Release(b);
  EXPECT_EQ(pool.GetUsedBlocks(), 0);
  pool.FreeAll();
  EXPECT_EQ(pool.GetChunkCount(), 0);
}

TEST(BlockAllocator_T, FirstChunkIsAtLeastOneBlock) {
  BlockAllocator_T<Node> pool(0);
  EXPECT_EQ(pool.GetFirstChunkBlocks(), 1);
  void* a = pool.Allocate();
  void* b = pool.Allocate();
  EXPECT_EQ(pool.GetChunkCapacity(1), 1);
  EXPECT_EQ(pool.GetChunkCapacity(0), 2);
  pool.Release(a);
  pool.Release(b);
}

TEST(BlockAllocator_T, FreeStampsTreeNodesAndChecksUse) {
  BlockAllocator_T<Node> pool(4);
  Node* n = new (pool.Allocate()) Node();
  Node* keep = new (pool.Allocate()) Node();
  n->SetIsLeft(true);
  pool.Free(n);
  // The first word became the free-list link; the flag word carries the stamp.
  EXPECT_EQ(n->GetFlagWord(), AvlNode::k_FreedPattern | AvlNode::k_IsLeftMask);
  AssertRecorder rec;
  pool.FreeAll();  // one block still in use
  EXPECT_TRUE(rec.Has("m_UsedBlocks == 0"));
  rec.Reset();
  pool.Release(keep);  // after FreeAll no block counts as used
  EXPECT_TRUE(rec.Has("m_UsedBlocks >= 1"));
  pool.Free(nullptr);
  EXPECT_TRUE(rec.Has("obj"));
}

}  // namespace

namespace {

// A block of a whole huge page, so that the first chunk is already large.
struct Page {
  unsigned char bytes[BlockAllocator_T<Node>::k_HugePageBytes];
};

TEST(BlockAllocator_T, LargeChunksGoToTheShelfAndServeTheNextPool) {
  plinth::EmptyChunkShelf();
  void* first = nullptr;
  {
    BlockAllocator_T<Page> pool(1);
    first = pool.Allocate();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % BlockAllocator_T<Page>::k_HugePageBytes, 0u);
    pool.Release(first);
    pool.FreeAll();
  }
  // The next pool of that size gets the same memory back; one of another
  // size does not.
  BlockAllocator_T<Page> same(1);
  void* again = same.Allocate();
  EXPECT_EQ(again, first);
  same.Release(again);
  same.FreeAll();
  BlockAllocator_T<Page> bigger(2);
  void* other = bigger.Allocate();
  EXPECT_NE(other, first);
  bigger.Release(other);
  bigger.FreeAll();
  EXPECT_EQ(plinth::EmptyChunkShelf(), 3 * sizeof(Page));
  EXPECT_EQ(plinth::TakeShelvedChunk(sizeof(Page), BlockAllocator_T<Page>::k_HugePageBytes), nullptr);
}

}  // namespace
