#include "host/plinth/ChunkCache.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

TEST(ChunkCache, ShelfKeepsAtMostItsLimitNewestFirst) {
  plinth::EmptyChunkShelf();
  constexpr std::size_t k_Align = plinth::k_HugePageBytes;
  constexpr std::size_t k_Bytes = plinth::k_ChunkShelfBytes / 4;
  std::vector<void*> chunks;
  for (int i = 0; i < 6; ++i) chunks.push_back(plinth::ObtainChunk(k_Bytes, k_Align));
  for (void* c : chunks) plinth::ShelveChunk(c, k_Bytes, k_Align);
  // The two oldest made room; the newest comes back first.
  EXPECT_EQ(plinth::TakeShelvedChunk(k_Bytes, k_Align), chunks[5]);
  EXPECT_EQ(plinth::EmptyChunkShelf(), 3 * k_Bytes);
  // A chunk larger than the whole shelf is freed at once.
  void* huge = plinth::ObtainChunk(plinth::k_ChunkShelfBytes + k_Align, k_Align);
  plinth::ShelveChunk(huge, plinth::k_ChunkShelfBytes + k_Align, k_Align);
  EXPECT_EQ(plinth::EmptyChunkShelf(), 0u);
  plinth::FreeObtainedChunk(chunks[5], k_Bytes, k_Align);
}

// Where large chunks are mapped (not in sanitizer builds), a shelved chunk of
// several huge pages serves a smaller request from its front and keeps the
// rest; each piece is written and freed alone.
TEST(ChunkCache, MappedChunkSplitsForSmallerRequests) {
  plinth::EmptyChunkShelf();
  constexpr std::size_t k_Page = plinth::k_HugePageBytes;
  char* big = static_cast<char*>(plinth::ObtainChunk(3 * k_Page, k_Page));
  plinth::ShelveChunk(big, 3 * k_Page, k_Page);
  void* front = plinth::TakeShelvedChunk(k_Page, k_Page);
  if (!front) {
    EXPECT_EQ(plinth::EmptyChunkShelf(), 3 * k_Page);
    return;
  }
  EXPECT_EQ(front, big);
  char* rest = static_cast<char*>(plinth::TakeShelvedChunk(2 * k_Page, k_Page));
  EXPECT_EQ(rest, big + k_Page);
  EXPECT_EQ(plinth::EmptyChunkShelf(), 0u);
  big[0] = 1;
  rest[2 * k_Page - 1] = 2;
  plinth::FreeObtainedChunk(front, k_Page, k_Page);
  plinth::FreeObtainedChunk(rest, 2 * k_Page, k_Page);
}

TEST(ChunkCache, ShelfResourceServesLargeRequestsFromTheShelf) {
  plinth::EmptyChunkShelf();
  std::pmr::memory_resource* r = plinth::GetShelfMemoryResource();
  // A large request takes whole huge pages and goes back to the shelf.
  const std::size_t large = plinth::k_HugePageBytes + 1;
  void* p = r->allocate(large, 16);
  ASSERT_NE(p, nullptr);
  static_cast<char*>(p)[large - 1] = 1;
  r->deallocate(p, large, 16);
  EXPECT_EQ(plinth::TakeShelvedChunk(2 * plinth::k_HugePageBytes, plinth::k_HugePageBytes), p);
  plinth::FreeObtainedChunk(p, 2 * plinth::k_HugePageBytes, plinth::k_HugePageBytes);
  // A small one comes from the heap and never reaches the shelf.
  void* q = r->allocate(100, 8);
  r->deallocate(q, 100, 8);
  EXPECT_EQ(plinth::EmptyChunkShelf(), 0u);
  // The same again is taken from the shelf, already mapped.
  void* a = r->allocate(large, 16);
  r->deallocate(a, large, 16);
  void* b = r->allocate(large, 16);
  EXPECT_EQ(a, b);
  r->deallocate(b, large, 16);
  plinth::EmptyChunkShelf();
}

}  // namespace
