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
  plinth::FreeObtainedChunk(chunks[5], k_Bytes, k_Align);
}

// A chunk above the shelf's limit (a contour of 10^7 edges) is kept alone, in
// place of the previous one, and comes back whole and writable for the next
// request of its size; one above GetLargeChunkShelfBytes() is freed at once.
TEST(ChunkCache, ShelfKeepsTheLatestChunkAboveItsLimit) {
  plinth::EmptyChunkShelf();
  constexpr std::size_t k_Align = plinth::k_HugePageBytes;
  ASSERT_GE(plinth::GetLargeChunkShelfBytes(), plinth::k_ChunkShelfBytes);
  ASSERT_LE(plinth::GetLargeChunkShelfBytes(), plinth::k_LargeChunkShelfMaxBytes);
  const std::size_t big = plinth::k_ChunkShelfBytes + k_Align, bigger = big + k_Align;
  void* first = plinth::ObtainChunk(big, k_Align);
  plinth::ShelveChunk(first, big, k_Align);
  EXPECT_EQ(plinth::TakeShelvedChunk(big, k_Align), first);
  plinth::ShelveChunk(first, big, k_Align);
  // The next one takes its place; the first is freed.
  char* second = static_cast<char*>(plinth::ObtainChunk(bigger, k_Align));
  second[0] = 1;
  second[bigger - 1] = 2;
  plinth::ShelveChunk(second, bigger, k_Align);
  EXPECT_EQ(plinth::ObtainChunk(bigger, k_Align), second);
  // Its pages were the system's to take back: they may read as zeros now,
  // and are written as before.
  for (std::size_t at = 0; at < bigger; at += k_Align) second[at] = 3;
  second[bigger - 1] = 3;
  EXPECT_EQ(second[0] + second[bigger - 1], 6);
  plinth::ShelveChunk(second, bigger, k_Align);
  // Too large even for that: freed at once, the kept one stays.
  const std::size_t huge = plinth::GetLargeChunkShelfBytes() + k_Align;
  plinth::ShelveChunk(plinth::ObtainChunk(huge, k_Align), huge, k_Align);
  EXPECT_EQ(plinth::EmptyChunkShelf(), bigger);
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
