// RTSlotPool: fixed-size slots carved out of large blocks, for the R-tree's
// nodes and its entries.
//
// A tree touches a few nodes and entries per level, scattered over the whole
// tree; from the general heap each one sits on its own 4 KiB page and most
// visits also miss the address translation cache, and every entry costs a
// heap call. The pool carves slots out of blocks that double from 16 KiB to
// 2 MiB (the largest ask for huge pages) and keeps freed slots on a free
// list. All blocks go back when the last slot is freed, the 2 MiB ones to the
// process-wide chunk shelf (host/plinth/ChunkCache.h), so that a tree built
// again takes them already mapped. The library runs on
// one thread, so the pool takes no lock. Under AddressSanitizer free slots are
// poisoned, so use after free is still caught.
//
// Trivially destructible and constant-initialised, so that it is usable from
// any static initialiser or destructor (a tree held in a static object):
//
//   constinit RTSlotPool pool(sizeof(MyNode), alignof(MyNode));
//   void* p = pool.Allocate();
//   pool.Free(p);
#pragma once

#include <cstddef>

namespace geom {

class RTSlotPool {
public:
  constexpr RTSlotPool(std::size_t slot_size, std::size_t alignment)
      : m_Alignment(alignment < alignof(void*) ? alignof(void*) : alignment),
        m_SlotSize(RoundUp(slot_size < sizeof(void*) ? sizeof(void*) : slot_size, m_Alignment)) {}

  // Raw storage for one slot; throws std::bad_alloc when the heap is exhausted.
  void* Allocate();
  // Gives a slot back; the object in it must be destroyed.
  void Free(void* p);
  std::size_t GetSlotSize() const { return m_SlotSize; }
  std::size_t GetLiveSlots() const { return m_Live; }

private:
  struct FreeSlot {
    FreeSlot* m_Next;
  };
  struct BlockHead {
    BlockHead* m_Next;
    std::size_t m_Size;
  };

  static constexpr std::size_t RoundUp(std::size_t n, std::size_t a) { return (n + a - 1) / a * a; }
  void NewBlock();
  void Release();
  std::size_t BlockAlignment(std::size_t block_size) const;

  std::size_t m_Alignment;
  std::size_t m_SlotSize;
  BlockHead* m_Blocks = nullptr;
  FreeSlot* m_Free = nullptr;
  char* m_Fresh = nullptr;  // next never-used slot of the newest block
  char* m_FreshEnd = nullptr;
  std::size_t m_Live = 0;
};

}  // namespace geom
