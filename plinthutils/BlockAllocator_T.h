// BlockAllocator_T: a pool of fixed-size blocks for one container's nodes.
//
// Blocks come from chunks that double in size (first chunk as given, at least
// 1 block; then twice the newest chunk each time) and freed blocks are recycled
// through a free list linked through their first word, so node churn costs no
// heap traffic. Chunks are only given back by FreeAll: small ones to the heap,
// large ones to the process-wide chunk shelf (ChunkCache.h), from which the
// next pool growing to that size takes them already mapped.
//
//   BlockAllocator_T<MyNode> pool(4);
//   MyNode* n = new (pool.Allocate()) MyNode();
//   n->~MyNode();
//   pool.Release(n);
//   ...
//   pool.FreeAll();          // every block must have been released
//
// Allocate returns raw storage: the owner constructs into it and destroys the
// object before releasing the block. Not thread-safe; one owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "host/plinth/Assert.h"
#include "host/plinth/ChunkCache.h"

template <class T>
class BlockAllocator_T {
  // One block: room for a T, or the free-list link while the block is free.
  union Block {
    Block* m_Next;
    alignas(T) unsigned char m_Raw[sizeof(T)];
  };

  struct Chunk {
    Chunk* m_Next = nullptr;
    std::int32_t m_Used = 0;      // blocks handed out from this chunk so far
    std::int32_t m_Capacity = 0;  // blocks in m_Blocks
    Block* m_Blocks = nullptr;
    std::size_t m_Alignment = 0;  // of m_Blocks
  };

public:
  // Chunk arrays start on a cache line so that neighbouring nodes share lines.
  static constexpr std::size_t k_ChunkAlignment = alignof(Block) > 64 ? alignof(Block) : 64;
  // Chunks of this size or more start on a boundary of it and ask for huge
  // pages: a large tree is walked in no particular memory order, and with
  // small pages nearly every step down also misses the address-translation
  // cache.
  static constexpr std::size_t k_HugePageBytes = plinth::k_HugePageBytes;

  explicit BlockAllocator_T(std::int32_t first_chunk_blocks = 4)
      : m_FirstChunkBlocks(first_chunk_blocks < 1 ? 1 : first_chunk_blocks) {}

  ~BlockAllocator_T() {
    // The owner normally calls FreeAll; release the chunks in any case so
    // that nothing leaks, without repeating the check.
    ReleaseChunks();
  }

  BlockAllocator_T(const BlockAllocator_T&) = delete;
  BlockAllocator_T& operator=(const BlockAllocator_T&) = delete;

  // Raw storage for one T. Throws std::bad_alloc when the heap is exhausted.
  void* Allocate() {
    Block* block = nullptr;
    if (m_FreeList) {
      block = m_FreeList;
      m_FreeList = block->m_Next;
      --m_FreeBlocks;
    } else {
      if (!m_Chunks || m_Chunks->m_Used >= m_Chunks->m_Capacity) Grow();
      Block* from_array = m_Chunks ? m_Chunks->m_Blocks : nullptr;
      if (!QUO_ASSERT(from_array)) throw std::bad_alloc();
      block = from_array + m_Chunks->m_Used++;
    }
    ++m_UsedBlocks;
    return block;
  }

  // Gives a block back to the free list; the object in it must be destroyed.
  void Release(void* block) {
    if (!QUO_ASSERT(m_UsedBlocks >= 1)) return;
    --m_UsedBlocks;
    Block* b = static_cast<Block*>(block);
    b->m_Next = m_FreeList;
    m_FreeList = b;
    ++m_FreeBlocks;
  }

  // Releases a destroyed object's block, first stamping it as freed when the
  // type knows how (tree nodes write a pattern no live node has).
  void Free(T* obj) {
    if (!QUO_ASSERT(obj)) return;
    if constexpr (requires(T* t) { t->MarkFreed(); }) obj->MarkFreed();
    Release(obj);
  }

  // Returns every chunk to the heap; every block must have been released.
  void FreeAll() {
    QUO_ASSERT(m_UsedBlocks == 0);
    ReleaseChunks();
  }
  // Returns every chunk, blocks in use or not: for an owner whose objects
  // need no destruction and are all dropped at once.
  void DropAll() { ReleaseChunks(); }
  // Before the first allocation: the first chunk holds `blocks` blocks, so
  // that an owner filling that many gets them side by side in one chunk.
  void SetFirstChunkBlocks(std::int32_t blocks) {
    if (!m_Chunks && blocks > 0) m_FirstChunkBlocks = blocks;
  }
  // Bytes from one block to the next in a chunk.
  static constexpr std::size_t k_BlockBytes = sizeof(Block);

  std::int32_t GetUsedBlocks() const { return m_UsedBlocks; }
  std::int32_t GetFreeBlocks() const { return m_FreeBlocks; }
  std::int32_t GetTotalBlocks() const { return m_TotalBlocks; }
  std::int32_t GetFirstChunkBlocks() const { return m_FirstChunkBlocks; }
  std::int32_t GetChunkCount() const {
    std::int32_t n = 0;
    for (const Chunk* c = m_Chunks; c; c = c->m_Next) ++n;
    return n;
  }
  // Capacity of the i-th chunk, newest first (0 when there is none).
  std::int32_t GetChunkCapacity(std::int32_t i) const {
    const Chunk* c = m_Chunks;
    while (c && i-- > 0) c = c->m_Next;
    return c ? c->m_Capacity : 0;
  }

private:
  void Grow() {
    std::int32_t capacity = m_FirstChunkBlocks;
    if (m_Chunks) {
      // Doubling stops short of overflowing the 32-bit counters.
      capacity = m_Chunks->m_Capacity > (INT32_MAX / 2) ? INT32_MAX : m_Chunks->m_Capacity * 2;
    }
    Chunk* chunk = new Chunk;
    const std::size_t bytes = sizeof(Block) * static_cast<std::size_t>(capacity);
    chunk->m_Alignment = bytes >= k_HugePageBytes ? k_HugePageBytes : k_ChunkAlignment;
    try {
      chunk->m_Blocks = static_cast<Block*>(plinth::ObtainChunk(bytes, chunk->m_Alignment));
    } catch (...) {
      delete chunk;
      throw;
    }
    chunk->m_Capacity = capacity;
    chunk->m_Next = m_Chunks;
    m_Chunks = chunk;
    m_TotalBlocks += capacity;
  }

  void ReleaseChunks() {
    while (m_Chunks) {
      Chunk* next = m_Chunks->m_Next;
      plinth::ReturnChunk(m_Chunks->m_Blocks, sizeof(Block) * static_cast<std::size_t>(m_Chunks->m_Capacity),
                          m_Chunks->m_Alignment);
      delete m_Chunks;
      m_Chunks = next;
    }
    m_FreeList = nullptr;
    m_FreeBlocks = 0;
    m_TotalBlocks = 0;
    m_UsedBlocks = 0;
  }

  Chunk* m_Chunks = nullptr;  // newest first
  Block* m_FreeList = nullptr;
  std::int32_t m_FreeBlocks = 0;
  std::int32_t m_FirstChunkBlocks = 4;
  std::int32_t m_TotalBlocks = 0;
  std::int32_t m_UsedBlocks = 0;
};
