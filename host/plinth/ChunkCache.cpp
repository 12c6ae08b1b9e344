#include "host/plinth/ChunkCache.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstdint>

namespace plinth {
namespace {

struct Shelved {
  void* chunk;
  std::size_t bytes;
  std::size_t alignment;
};

struct Shelf {
  std::mutex mutex;
  std::vector<Shelved> chunks;  // oldest first
  std::size_t bytes = 0;
  // The one chunk above k_ChunkShelfBytes kept (chunk null when none).
  Shelved large{nullptr, 0, 0};
};

// Never destroyed: pools in static containers give their chunks back during
// static destruction, in no known order relative to this.
Shelf& GetShelf() {
  static Shelf* shelf = new Shelf;
  return *shelf;
}

// Large chunks are mapped from the system directly (outside sanitizer
// builds, whose leak checker scans only heap memory for pointers). Each one
// is a fresh mapping advised to be backed by huge pages before its first
// touch: the heap would hand back memory it recycled, already split into
// small pages, and on a virtual machine a small-page fault costs as much as
// zeroing a whole huge page. A huge page faults in once per 2 MiB.
#if defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(__SANITIZE_ADDRESS__)
constexpr bool k_MapLargeChunks = true;

void* MapChunk(std::size_t bytes, std::size_t alignment) {
  const std::size_t span = bytes + alignment;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  // Keep the aligned part; the ends go back at once.
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (begin + alignment - 1) & ~(std::uintptr_t(alignment) - 1);
  if (aligned > begin) munmap(raw, aligned - begin);
  const std::uintptr_t tail = begin + span - (aligned + bytes);
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  void* chunk = reinterpret_cast<void*>(aligned);
  // Only advice: without huge pages the chunk works the same.
  madvise(chunk, bytes & ~(k_HugePageBytes - 1), MADV_HUGEPAGE);
  return chunk;
}

void UnmapChunk(void* chunk, std::size_t bytes, std::size_t) { munmap(chunk, bytes); }
#else
constexpr bool k_MapLargeChunks = false;
void* MapChunk(std::size_t bytes, std::size_t alignment) { return ::operator new(bytes, std::align_val_t(alignment)); }
void UnmapChunk(void* chunk, std::size_t, std::size_t alignment) {
  ::operator delete(chunk, std::align_val_t(alignment));
}
#endif

bool IsLarge(std::size_t alignment) { return alignment >= k_HugePageBytes; }

// A mapped chunk kept for later: its whole huge pages may be taken back by
// the system when memory runs short (they read as zeros then and fault in
// again when written); until then writing them costs no fault.
void LetSystemReclaim(const Shelved& s) {
#if defined(__linux__) && defined(MADV_FREE)
  if (k_MapLargeChunks && IsLarge(s.alignment)) madvise(s.chunk, s.bytes & ~(k_HugePageBytes - 1), MADV_FREE);
#else
  (void)s;
#endif
}

void FreeChunk(const Shelved& s) {
  if (k_MapLargeChunks && IsLarge(s.alignment)) {
    UnmapChunk(s.chunk, s.bytes, s.alignment);
  } else {
    ::operator delete(s.chunk, std::align_val_t(s.alignment));
  }
}

}  // namespace

std::size_t GetLargeChunkShelfBytes() {
  static const std::size_t limit = [] {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    const std::size_t physical = pages > 0 && page > 0 ? std::size_t(pages) * std::size_t(page) : 0;
    return std::clamp(physical / 16, k_ChunkShelfBytes, k_LargeChunkShelfMaxBytes);
  }();
  return limit;
}

void* TakeShelvedChunk(std::size_t bytes, std::size_t alignment) {
  Shelf& shelf = GetShelf();
  std::lock_guard<std::mutex> lock(shelf.mutex);
  // Newest first: its memory is the likeliest to be still cached.
  for (std::size_t i = shelf.chunks.size(); i-- > 0;) {
    const Shelved s = shelf.chunks[i];
    if (s.bytes != bytes || s.alignment != alignment) continue;
    shelf.chunks.erase(shelf.chunks.begin() + static_cast<std::ptrdiff_t>(i));
    shelf.bytes -= s.bytes;
    return s.chunk;
  }
  if (shelf.large.chunk && shelf.large.bytes == bytes && shelf.large.alignment == alignment) {
    void* chunk = shelf.large.chunk;
    shelf.large = Shelved{nullptr, 0, 0};
    return chunk;
  }
  // A mapped chunk splits along huge pages into chunks that are unmapped
  // alone: the front of a larger one serves the request, the rest stays.
  if (!k_MapLargeChunks || alignment != k_HugePageBytes || bytes % k_HugePageBytes != 0) return nullptr;
  for (std::size_t i = shelf.chunks.size(); i-- > 0;) {
    Shelved& s = shelf.chunks[i];
    if (s.bytes <= bytes || s.alignment != alignment || s.bytes % k_HugePageBytes != 0) continue;
    void* front = s.chunk;
    s.chunk = static_cast<char*>(s.chunk) + bytes;
    s.bytes -= bytes;
    shelf.bytes -= bytes;
    return front;
  }
  Shelved& l = shelf.large;
  if (l.chunk && l.bytes > bytes && l.alignment == alignment && l.bytes % k_HugePageBytes == 0) {
    void* front = l.chunk;
    l.chunk = static_cast<char*>(l.chunk) + bytes;
    l.bytes -= bytes;
    return front;
  }
  return nullptr;
}

void ShelveChunk(void* chunk, std::size_t bytes, std::size_t alignment) {
  if (!chunk) return;
  const Shelved incoming{chunk, bytes, alignment};
  if (bytes > k_ChunkShelfBytes) {
    // Too large for the shelf proper: kept alone, in place of the previous
    // one, while within its own bound.
    if (bytes > GetLargeChunkShelfBytes()) {
      FreeChunk(incoming);
      return;
    }
    LetSystemReclaim(incoming);
    Shelved previous{nullptr, 0, 0};
    {
      Shelf& shelf = GetShelf();
      std::lock_guard<std::mutex> lock(shelf.mutex);
      previous = shelf.large;
      shelf.large = incoming;
    }
    if (previous.chunk) FreeChunk(previous);
    return;
  }
  std::vector<Shelved> evicted;
  {
    Shelf& shelf = GetShelf();
    std::lock_guard<std::mutex> lock(shelf.mutex);
    // The oldest chunks make room for the newest.
    std::size_t drop = 0;
    while (shelf.bytes + bytes > k_ChunkShelfBytes && drop < shelf.chunks.size()) {
      shelf.bytes -= shelf.chunks[drop].bytes;
      evicted.push_back(shelf.chunks[drop]);
      ++drop;
    }
    shelf.chunks.erase(shelf.chunks.begin(), shelf.chunks.begin() + static_cast<std::ptrdiff_t>(drop));
    try {
      shelf.chunks.push_back(incoming);
      shelf.bytes += bytes;
    } catch (const std::bad_alloc&) {
      evicted.push_back(incoming);
    }
  }
  for (const Shelved& s : evicted) FreeChunk(s);
}

void* ObtainChunk(std::size_t bytes, std::size_t alignment) {
  if (!IsLarge(alignment)) return ::operator new(bytes, std::align_val_t(alignment));
  // A large chunk another pool gave back is already mapped and advised.
  if (void* shelved = TakeShelvedChunk(bytes, alignment)) return shelved;
  if (k_MapLargeChunks) return MapChunk(bytes, alignment);
  void* chunk = ::operator new(bytes, std::align_val_t(alignment));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  madvise(chunk, bytes & ~(k_HugePageBytes - 1), MADV_HUGEPAGE);
#endif
  return chunk;
}

void ReturnChunk(void* chunk, std::size_t bytes, std::size_t alignment) {
  if (IsLarge(alignment)) {
    ShelveChunk(chunk, bytes, alignment);
  } else {
    ::operator delete(chunk, std::align_val_t(alignment));
  }
}

void FreeObtainedChunk(void* chunk, std::size_t bytes, std::size_t alignment) {
  if (chunk) FreeChunk(Shelved{chunk, bytes, alignment});
}

namespace {

class ShelfResource final : public std::pmr::memory_resource {
  static std::size_t Rounded(std::size_t bytes) {
    return (bytes + k_HugePageBytes - 1) / k_HugePageBytes * k_HugePageBytes;
  }
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    if (bytes < k_ShelfRequestBytes || alignment > k_HugePageBytes)
      return ::operator new(bytes, std::align_val_t(alignment));
    return ObtainChunk(Rounded(bytes), k_HugePageBytes);
  }
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
    if (bytes < k_ShelfRequestBytes || alignment > k_HugePageBytes) {
      ::operator delete(p, std::align_val_t(alignment));
      return;
    }
    ReturnChunk(p, Rounded(bytes), k_HugePageBytes);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

}  // namespace

std::pmr::memory_resource* GetShelfMemoryResource() {
  static ShelfResource* resource = new ShelfResource;
  return resource;
}

std::size_t EmptyChunkShelf() {
  std::vector<Shelved> all;
  Shelved large{nullptr, 0, 0};
  std::size_t bytes = 0;
  {
    Shelf& shelf = GetShelf();
    std::lock_guard<std::mutex> lock(shelf.mutex);
    all.swap(shelf.chunks);
    bytes = shelf.bytes;
    shelf.bytes = 0;
    large = shelf.large;
    bytes += large.bytes;
    shelf.large = Shelved{nullptr, 0, 0};
  }
  for (const Shelved& s : all) FreeChunk(s);
  if (large.chunk) FreeChunk(large);
  return bytes;
}

}  // namespace plinth
