// A process-wide shelf for the large chunks that node pools and hash tables
// give back.
//
// A pool returns its chunks when its container is cleared or destroyed. Large
// chunks come straight from the system, so a container of the same size built
// afterwards would fault in and zero all of that memory again (a tenth of the
// time of filling a million-node tree). The shelf keeps a bounded amount of
// such chunks and hands one back to the next pool that asks for the same size
// and alignment. Thread-safe.
#pragma once

#include <cstddef>
#include <memory_resource>

namespace plinth {

// Most bytes the shelf keeps; chunks beyond that go back to the heap. It holds
// what an R-tree of a million boxes gives back (some 150 MiB of nodes and
// entries), so that such a tree built again does not fault in and zero a
// hundred megabytes afresh: with less, the time per box of a tree built again
// jumps between 10^5 and 10^6 boxes.
constexpr std::size_t k_ChunkShelfBytes = std::size_t{256} << 20;

// A larger chunk (the store of a contour of millions of edges, built again
// and again by a layout tool) would be mapped, faulted in and zeroed afresh
// for every next one of its size, which costs more than filling it. The shelf
// keeps the most recent one beside the others, up to
// GetLargeChunkShelfBytes() (a sixteenth of the machine's memory, at least
// k_ChunkShelfBytes, at most k_LargeChunkShelfMaxBytes); larger ones go back
// at once. Its pages stay the system's to take back when memory runs short
// (MADV_FREE), so that keeping it costs nothing another process needs.
constexpr std::size_t k_LargeChunkShelfMaxBytes = std::size_t{1} << 30;
std::size_t GetLargeChunkShelfBytes();

// Size and alignment of a huge page: chunks aligned to it are the large ones.
constexpr std::size_t k_HugePageBytes = std::size_t{2} << 20;

// A shelved chunk of exactly `bytes` and `alignment`, or null when there is
// none; a chunk of whole huge pages may also be the front of a larger mapped
// one (the rest stays shelved). It is given back with ReturnChunk or
// FreeObtainedChunk.
void* TakeShelvedChunk(std::size_t bytes, std::size_t alignment);

// Puts a large chunk from ObtainChunk on the shelf (the oldest ones make
// room), or in the place of the one kept above k_ChunkShelfBytes, or frees it
// when it is larger than GetLargeChunkShelfBytes().
void ShelveChunk(void* chunk, std::size_t bytes, std::size_t alignment);

// A chunk of `bytes` at `alignment` for a pool or a table. A large one
// (aligned to a huge page) comes from the shelf when it holds one of that
// size, else it is mapped fresh from the system and advised to be backed by
// huge pages (from the heap in sanitizer builds); others come from the heap.
// Throws std::bad_alloc.
void* ObtainChunk(std::size_t bytes, std::size_t alignment);

// Gives back a chunk from ObtainChunk: a large one to the shelf, others to
// the heap.
void ReturnChunk(void* chunk, std::size_t bytes, std::size_t alignment);

// Frees a chunk from ObtainChunk (or TakeShelvedChunk) at once, bypassing
// the shelf.
void FreeObtainedChunk(void* chunk, std::size_t bytes, std::size_t alignment);

// Frees every shelved chunk; returns how many bytes the shelf held.
std::size_t EmptyChunkShelf();

// A memory resource for the work areas of large operations (an upstream of
// std::pmr::monotonic_buffer_resource): requests of k_ShelfRequestBytes or
// more are rounded up to whole huge pages and served through ObtainChunk,
// so that an operation repeated on data of the same size takes memory that
// is already mapped instead of faulting in and zeroing fresh pages (the
// heap gives the top of a freed work area back to the system). Smaller
// requests go to the heap. Process-wide, never destroyed.
inline constexpr std::size_t k_ShelfRequestBytes = std::size_t{256} << 10;
std::pmr::memory_resource* GetShelfMemoryResource();

}  // namespace plinth
