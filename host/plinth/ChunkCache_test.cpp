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
  for (int i = 0; i < 6; ++i) {
    chunks.push_back(::operator new(k_Bytes, std::align_val_t(k_Align)));
    plinth::ShelveChunk(chunks.back(), k_Bytes, k_Align);
  }
  // The two oldest made room; the newest comes back first.
  EXPECT_EQ(plinth::TakeShelvedChunk(k_Bytes, k_Align), chunks[5]);
  EXPECT_EQ(plinth::EmptyChunkShelf(), 3 * k_Bytes);
  // A chunk larger than the whole shelf is freed at once.
  void* huge = ::operator new(plinth::k_ChunkShelfBytes + k_Align, std::align_val_t(k_Align));
  plinth::ShelveChunk(huge, plinth::k_ChunkShelfBytes + k_Align, k_Align);
  EXPECT_EQ(plinth::EmptyChunkShelf(), 0u);
  ::operator delete(chunks[5], std::align_val_t(k_Align));
}

}  // namespace
