// FlatHashMap: an open-addressing hash map for small trivially copyable keys
// and values, stored in one array.
//
// It exists for the side indexes that keep ordered lists linear (entity-ID
// lists, a command's saved objects, change records): those look up tens of
// thousands of small keys, and a node-based map pays one or two cache misses
// more per lookup than a slot array. Linear probing over a power-of-two table
// kept at most 7/8 full; erasure shifts the following entries back, so there
// are no tombstones and lookups never slow down with churn.
//
//   FlatHashMap<int, int> m;
//   m.Insert(7, 1);          // true: new
//   if (int* v = m.Find(7)) ++*v;
//   m.Erase(7);              // true: was there
//
// Pointers returned by Find stay valid until the next Insert or Erase.
// Key and Value must be trivially copyable; Hash must spread its bits (the
// low bits choose the slot).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

#include "host/plinth/ChunkCache.h"

// A 64-bit finaliser: every input bit reaches the low bits.
inline std::uint64_t MixHashBits(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

template <class T>
struct FlatHash {
  std::size_t operator()(const T& v) const {
    if constexpr (std::is_pointer_v<T>) return static_cast<std::size_t>(MixHashBits(reinterpret_cast<std::uintptr_t>(v)));
    else return static_cast<std::size_t>(MixHashBits(static_cast<std::uint64_t>(v)));
  }
};

// Slot arrays of a huge page or more come from the chunk shelf: backed by huge
// pages, a lookup in a table of a hundred thousand entries no longer misses
// the TLB as well as the cache, and a table of the same size built after one
// was freed reuses its mapped memory instead of faulting all of it in again.
template <class T>
struct FlatTableAllocator {
  using value_type = T;
  FlatTableAllocator() = default;
  template <class U>
  FlatTableAllocator(const FlatTableAllocator<U>&) {}
  static bool Large(std::size_t bytes) { return bytes >= plinth::k_HugePageBytes; }
  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (Large(bytes)) return static_cast<T*>(plinth::ObtainChunk(bytes, plinth::k_HugePageBytes));
    return static_cast<T*>(::operator new(bytes));
  }
  void deallocate(T* p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (Large(bytes))
      plinth::ReturnChunk(p, bytes, plinth::k_HugePageBytes);
    else
      ::operator delete(p);
  }
  template <class U>
  bool operator==(const FlatTableAllocator<U>&) const { return true; }
};

template <class Key, class Value, class Hash = FlatHash<Key>>
class FlatHashMap {
  static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_copyable_v<Value>);

public:
  std::size_t size() const { return m_Count; }
  bool empty() const { return m_Count == 0; }

  void clear() {
    m_Slots.clear();
    m_Count = 0;
  }
  // Room for `n` entries without growing.
  void reserve(std::size_t n) {
    std::size_t cap = 16;
    while (MostEntries(cap) < n) cap *= 2;
    if (cap > m_Slots.size()) Rehash(cap);
  }

  Value* Find(const Key& key) {
    const std::size_t i = IndexOf(key);
    return i == k_None ? nullptr : &m_Slots[i].value;
  }
  const Value* Find(const Key& key) const {
    const std::size_t i = IndexOf(key);
    return i == k_None ? nullptr : &m_Slots[i].value;
  }
  // Starts loading the slot where a lookup of `key` begins: a caller with a
  // run of keys prefetches a few ahead and the lookups overlap their misses.
  // Forced inline: GCC drops a call to a function that does nothing but
  // prefetch when it is not inlined early.
  [[gnu::always_inline]] inline void Prefetch(const Key& key) const {
    if (!m_Slots.empty()) __builtin_prefetch(&m_Slots[Home(key)]);
  }
  bool Contains(const Key& key) const { return Find(key) != nullptr; }

  // Adds key -> value when the key is not there; answers whether it added.
  // `*where` (when given) receives the entry's value either way.
  bool Insert(const Key& key, const Value& value, Value** where = nullptr) {
    if (m_Count + 1 > MostEntries(m_Slots.size())) Rehash(m_Slots.empty() ? 16 : 2 * m_Slots.size());
    std::size_t i = Home(key);
    for (; m_Slots[i].used; i = Next(i)) {
      if (m_Slots[i].key == key) {
        if (where) *where = &m_Slots[i].value;
        return false;
      }
    }
    m_Slots[i] = Slot{key, true, value};
    ++m_Count;
    if (where) *where = &m_Slots[i].value;
    return true;
  }

  bool Erase(const Key& key) {
    std::size_t i = IndexOf(key);
    if (i == k_None) return false;
    // Shift back every following entry of the run that may move into the hole.
    for (std::size_t j = Next(i);; j = Next(j)) {
      if (!m_Slots[j].used) break;
      const std::size_t home = Home(m_Slots[j].key);
      // j may fill hole i when its home does not lie cyclically in (i, j].
      const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (stays) continue;
      m_Slots[i] = m_Slots[j];
      i = j;
    }
    m_Slots[i].used = false;
    --m_Count;
    return true;
  }

  // Calls f(key, value) for every entry, in no particular order.
  template <class F>
  void ForEach(F f) const {
    for (const Slot& slot : m_Slots)
      if (slot.used) f(slot.key, slot.value);
  }

  // Whether every key is in `other`. Keys are visited in slot order, which
  // is the order of their hashes' low bits: the lookups then walk through
  // `other`'s table (built with the same hash) from front to back instead of
  // landing all over it.
  bool KeysAllIn(const FlatHashMap& other) const {
    for (const Slot& slot : m_Slots)
      if (slot.used && !other.Contains(slot.key)) return false;
    return true;
  }

private:
  static constexpr std::size_t k_None = ~std::size_t{0};

  std::size_t IndexOf(const Key& key) const {
    if (m_Count == 0) return k_None;
    for (std::size_t i = Home(key);; i = Next(i)) {
      if (!m_Slots[i].used) return k_None;
      if (m_Slots[i].key == key) return i;
    }
  }
  // How full a table of `cap` slots may get.
  static std::size_t MostEntries(std::size_t cap) { return cap - cap / 8; }
  std::size_t Home(const Key& key) const { return Hash{}(key) & (m_Slots.size() - 1); }
  std::size_t Next(std::size_t i) const { return (i + 1) & (m_Slots.size() - 1); }

  void Rehash(std::size_t cap) {
    std::vector<Slot, FlatTableAllocator<Slot>> slots(cap);
    std::swap(slots, m_Slots);
    for (const Slot& slot : slots) {
      if (!slot.used) continue;
      std::size_t j = Home(slot.key);
      while (m_Slots[j].used) j = Next(j);
      m_Slots[j] = slot;
    }
  }

  // The flag sits in the slot, so a probe touches one cache line; next to
  // the key it fills the key's padding rather than adding its own.
  struct Slot {
    Key key{};
    bool used = false;
    Value value{};
  };
  std::vector<Slot, FlatTableAllocator<Slot>> m_Slots;
  std::size_t m_Count = 0;
};

// A set over the same table.
template <class Key, class Hash = FlatHash<Key>>
class FlatHashSet {
public:
  std::size_t size() const { return m_Map.size(); }
  bool empty() const { return m_Map.empty(); }
  void clear() { m_Map.clear(); }
  void reserve(std::size_t n) { m_Map.reserve(n); }
  bool Insert(const Key& key) { return m_Map.Insert(key, Empty{}); }
  bool Contains(const Key& key) const { return m_Map.Contains(key); }
  [[gnu::always_inline]] inline void Prefetch(const Key& key) const { m_Map.Prefetch(key); }
  bool Erase(const Key& key) { return m_Map.Erase(key); }
  // Calls f(key) for every key, in no particular order.
  template <class F>
  void ForEach(F f) const {
    m_Map.ForEach([&](const Key& key, const auto&) { f(key); });
  }

private:
  struct Empty {};
  FlatHashMap<Key, Empty, Hash> m_Map;
};
