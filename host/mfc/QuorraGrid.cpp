#include "host/mfc/QuorraGrid.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

int ParseType(const AString& kind) {
  AString k = kind.Trimmed().Lower();
  if (k == L"check") return GRID_TYPE_CHECKBOX;
  if (k == L"button") return GRID_TYPE_BUTTON;
  if (k == L"color" || k == L"colour") return GRID_TYPE_COLOR;
  if (k == L"mixed") return GRID_TYPE_MIXED;
  if (k == L"combo") return GRID_TYPE_COMBO;
  return GRID_TYPE_TEXT;
}

// The sort key of a cell: numbers first (kind 0, ordered by the bits of the
// double made to sort as unsigned), then texts (kind 1) by their first
// sixteen characters with ASCII letters folded, 8 bits each (a character c
// below 0xFE is c + 1, the end of the text is 0, and a larger character ends
// the prefix with 0xFF, so a smaller prefix always means a smaller text).
// Texts equal there are compared in full, unless both were wholly in their
// keys. The keys are sorted digit by digit (see RadixSortKeys); ties keep the
// rows' order.
// (Trivial, so that scratch room for keys need not be initialised.)
struct SortKey {
  std::uint64_t k0;
  std::uint64_t k1;
  std::uint32_t row;
  std::uint16_t kind;
  std::uint16_t whole;  // the text is all in k0 and k1
};

inline wchar_t Fold(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

std::uint64_t OrderedBits(double d) {
  if (d == 0) d = 0;  // -0 sorts with 0
  std::uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return (u & 0x8000000000000000ull) ? ~u : (u | 0x8000000000000000ull);
}

// A text's characters: bytes (each a character below 256) or wchar_t.
template <class Ch>
SortKey MakeKey(const Ch* t, size_t n, int check, bool byCheck, long row) {
  SortKey k{};
  k.row = static_cast<std::uint32_t>(row);
  if (byCheck) {
    k.k0 = OrderedBits(check);
    return k;
  }
  double d = 0;
  const wchar_t first = n == 0 ? L'a' : static_cast<wchar_t>(t[0]);
  // Only a text that starts like a number is parsed.
  if ((first >= L'0' && first <= L'9') || first == L'-' || first == L'+' || first == L'.' || first == L' ')
    if (AString(std::wstring(t, t + n)).ToDouble(d) && d == d) {
      k.k0 = OrderedBits(d);
      return k;
    }
  k.kind = 1;
  bool whole = n <= 16;
  for (size_t i = 0; i < 16 && i < n; ++i) {
    wchar_t f = Fold(static_cast<wchar_t>(t[i]));
    bool fits = f >= 0 && f < 0xFE;
    std::uint64_t c = fits ? static_cast<std::uint64_t>(f) + 1 : 0xFFu;
    (i < 8 ? k.k0 : k.k1) |= c << (8 * (7 - i % 8));
    if (!fits) {
      whole = false;
      break;
    }
  }
  k.whole = whole ? 1 : 0;
  return k;
}

// Which digits of a set of keys vary: the bits that some but not all of them
// have set.
struct KeyMasks {
  std::uint64_t and0 = ~0ull, or0 = 0, and1 = ~0ull, or1 = 0;
  unsigned andKind = ~0u, orKind = 0;
  void Add(const SortKey& k) {
    and0 &= k.k0;
    or0 |= k.k0;
    and1 &= k.k1;
    or1 |= k.k1;
    andKind &= k.kind;
    orKind |= k.kind;
  }
  // The first digit (the kind, then the 16 bytes of k0 and k1) in which the
  // keys differ, or 17.
  int FirstVaryingDigit() const {
    if (andKind != orKind) return 0;
    if (and0 != or0) return 1 + std::countl_zero(and0 ^ or0) / 8;
    if (and1 != or1) return 9 + std::countl_zero(and1 ^ or1) / 8;
    return 17;
  }
};

// Full comparison of two texts, ASCII letters folded.
template <class A, class B>
int CompareFolded(const A* x, size_t nx, const B* y, size_t ny) {
  size_t n = std::min(nx, ny);
  for (size_t i = 0; i < n; ++i) {
    wchar_t cx = Fold(static_cast<wchar_t>(x[i])), cy = Fold(static_cast<wchar_t>(y[i]));
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  return nx < ny ? -1 : nx > ny ? 1 : 0;
}

// The ranks of up to 32 distinct values below 2^63: rank[i] is how many of
// them are smaller than order[i]. Compared four at a time where the
// processor has 64-bit vector compares, with no branch on the values.
constexpr size_t kRankMax = 32;
#if defined(__x86_64__) && defined(__GNUC__)
// `order` has room for kRankMax values; those from n up to the next four
// are set to the largest value here.
template <size_t C>
[[gnu::target("avx2")]] inline void RanksWideOf(std::uint64_t* order, size_t n, std::uint32_t* rank) {
  for (size_t i = n; i < 4 * C; ++i) order[i] = INT64_MAX;
  __m256i a[C], r[C];
  for (size_t c = 0; c < C; ++c) {
    a[c] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(order + 4 * c));
    r[c] = _mm256_setzero_si256();
  }
  // Each value against all at once: a lane is -1 where the value is smaller.
  for (size_t j = 0; j < n; ++j) {
    const __m256i b = _mm256_set1_epi64x(static_cast<long long>(order[j]));
    for (size_t c = 0; c < C; ++c) r[c] = _mm256_sub_epi64(r[c], _mm256_cmpgt_epi64(a[c], b));
  }
  // The ranks are below 32: pack the low 32 bits of each lane.
  for (size_t c = 0; c < C; ++c) {
    const __m256i lo = _mm256_permutevar8x32_epi32(r[c], _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rank + 4 * c), _mm256_castsi256_si128(lo));
  }
}

[[gnu::target("avx2")]] void RanksWide(std::uint64_t* order, size_t n, std::uint32_t* rank) {
  switch ((n + 3) / 4) {
    case 1: return RanksWideOf<1>(order, n, rank);
    case 2: return RanksWideOf<2>(order, n, rank);
    case 3: return RanksWideOf<3>(order, n, rank);
    case 4: return RanksWideOf<4>(order, n, rank);
    case 5: return RanksWideOf<5>(order, n, rank);
    case 6: return RanksWideOf<6>(order, n, rank);
    case 7: return RanksWideOf<7>(order, n, rank);
    default: return RanksWideOf<8>(order, n, rank);
  }
}
const bool kRanksWide = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#else
void RanksWide(std::uint64_t*, size_t, std::uint32_t*) {}
constexpr bool kRanksWide = false;
#endif

void Ranks(std::uint64_t* order, size_t n, std::uint32_t* rank) {
  if (kRanksWide) return RanksWide(order, n, rank);
  for (size_t i = 0; i < n; ++i) {
    std::uint32_t k = 0;
    for (size_t j = 0; j < n; ++j) k += order[j] < order[i];
    rank[i] = k;
  }
}

// Counts by pair of digits, kept for every sort on the thread (384 KB once)
// and all 0 between levels, so that a level visits only the pairs that occur.
struct PairTable {
  std::unique_ptr<std::uint32_t[]> count = std::make_unique<std::uint32_t[]>(size_t{1} << 16);
  std::unique_ptr<std::uint16_t[]> ordinal = std::make_unique_for_overwrite<std::uint16_t[]>(size_t{1} << 16);
  // Spare room for a bucket below the pair levels' size.
  static constexpr size_t kScratch = 4096;
  std::unique_ptr<SortKey[]> scratch = std::make_unique_for_overwrite<SortKey[]>(kScratch);
};

PairTable& ThreadPairTable() {
  thread_local PairTable table;
  return table;
}

// Sorts the keys (added in row order) ascending or descending, ties in row
// order: most significant digit first (the kind, then the 16 bytes of k0 and
// k1), each level a counting pass over its bucket and a stable scatter, so
// the work grows with the rows times the digits that tell them apart, not
// with a comparison sort's log n. Buckets too large for the cache take two
// digits at a level, so that fewer passes go over them; the first level is
// counted as the keys are added; each level scatters from one buffer into
// the other (buckets that fit in the cache into the thread's scratch);
// digits that no key of a bucket differs in are skipped (large buckets
// learn theirs while being scattered). Buckets of a few dozen keys are
// finished by rank, and those whose texts did not fit in their keys, like
// runs of equal keys, by full comparison: `compareTexts(rowA, rowB)`
// compares two rows' texts. The answer is the rows in order.
template <class CompareTexts>
class RadixSortKeys {
public:
  RadixSortKeys(size_t rows, bool ascending, const CompareTexts& compareTexts)
      : m_Ascending(ascending), m_CompareTexts(compareTexts) {
    m_Keys.reserve(rows);
    if (rows >= kPairLevel) {
      PairTable& table = ThreadPairTable();
      m_Count = table.count.get();
      m_Scratch = table.scratch.get();
    }
  }
  RadixSortKeys(const RadixSortKeys&) = delete;
  RadixSortKeys& operator=(const RadixSortKeys&) = delete;
  // Counts of keys added but never sorted (an exception between) go.
  ~RadixSortKeys() {
    if (m_Count && !m_Sorted)
      for (std::uint16_t v : m_Touched) m_Count[v] = 0;
  }

  void Add(const SortKey& key) {
    m_Keys.push_back(key);
    m_Masks.Add(key);
    if (m_Count) {
      const unsigned v = Pair(key, 1);
      if (m_Count[v]++ == 0) m_Touched.push_back(static_cast<std::uint16_t>(v));
    }
  }

  // The rows in the keys' order (n of them).
  const std::uint32_t* Run() {
    const size_t n = m_Keys.size();
    // Left uninitialised: every key is written before it is read.
    if (n > kSmall) m_Tmp = std::make_unique_for_overwrite<SortKey[]>(n);
    m_Order = std::make_unique_for_overwrite<std::uint32_t[]>(n);
    if (!m_Count) m_Scratch = m_Tmp.get();
    if (!m_Count) {
      Sort(0, n, m_Masks.FirstVaryingDigit(), false, false, nullptr);
      return m_Order.get();
    }
    try {
      // The pairs counted while adding are the first level's unless the
      // keys differ in their kind or agree in their first two bytes.
      const int d = m_Masks.FirstVaryingDigit();
      const bool counted = d == 1 || d == 2;
      if (!counted)
        for (std::uint16_t v : m_Touched) m_Count[v] = 0;
      Sort(0, n, counted ? 1 : d, false, counted, nullptr);
      m_Sorted = true;
    } catch (...) {
      m_Sorted = true;
      std::fill_n(m_Count, size_t{1} << 16, 0u);
      throw;
    }
    return m_Order.get();
  }

private:
  static constexpr int kDigits = 17;
  static constexpr size_t kSmall = 31;
  static constexpr size_t kTrackMasks = 1024;
  // Buckets from this size on are sorted two digits at a level.
  static constexpr size_t kPairLevel = PairTable::kScratch;

  // Digit d, turned over when descending.
  unsigned Digit(const SortKey& k, int d) const {
    unsigned v = d == 0 ? k.kind
                 : d <= 8 ? static_cast<unsigned>(k.k0 >> (8 * (8 - d))) & 0xFFu
                          : static_cast<unsigned>(k.k1 >> (8 * (16 - d))) & 0xFFu;
    return m_Ascending ? v : 255u - v;
  }

  // Digits d and d + 1 (none past the last: 0), each turned over when
  // descending.
  unsigned Pair(const SortKey& k, int d) const {
    unsigned v;
    if (d == 0)
      v = static_cast<unsigned>(k.kind) << 8 | static_cast<unsigned>(k.k0 >> 56);
    else if (d < 8)
      v = static_cast<unsigned>(k.k0 >> (8 * (7 - d))) & 0xFFFFu;
    else if (d == 8)
      v = static_cast<unsigned>(k.k0 & 0xFFu) << 8 | static_cast<unsigned>(k.k1 >> 56);
    else if (d < 16)
      v = static_cast<unsigned>(k.k1 >> (8 * (15 - d))) & 0xFFFFu;
    else
      v = static_cast<unsigned>(k.k1 & 0xFFu) << 8;
    return m_Ascending ? v : 0xFFFFu - v;
  }

  // -1, 0, 1 by the key, texts equal in their prefix in full.
  [[gnu::always_inline]] int Order(const SortKey& a, const SortKey& b) const {
    if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
    if (a.k0 != b.k0) return a.k0 < b.k0 ? -1 : 1;
    if (a.k1 != b.k1) return a.k1 < b.k1 ? -1 : 1;
    if (a.kind == 0 || (a.whole && b.whole)) return 0;
    return TextOrder(a, b);
  }
  [[gnu::noinline]] int TextOrder(const SortKey& a, const SortKey& b) const { return m_CompareTexts(a.row, b.row); }

  [[gnu::always_inline]] bool Less(const SortKey& a, const SortKey& b) const {
    int o = Order(a, b);
    return o != 0 ? (m_Ascending ? o < 0 : o > 0) : a.row < b.row;
  }

  [[gnu::noinline]] void InsertionSort(SortKey* keys, size_t n) {
    for (size_t i = 1; i < n; ++i) {
      SortKey k = keys[i];
      size_t j = i;
      for (; j > 0 && Less(k, keys[j - 1]); --j) keys[j] = keys[j - 1];
      keys[j] = k;
    }
  }

  // Writes the rows of the n (at most kSmall) keys at `from` to `out` in
  // the keys' order, with `keys` (the same place or apart) as room, without
  // a branch that depends on the keys where it can: when the keys are of
  // one kind, every text is wholly in its key and the bits
  // in which they differ span at most 58, each key's order is those bits
  // (turned over when descending) above its place in the bucket, which is
  // its row order; the rows then go straight to their ranks. Small buckets
  // come by the thousand in a large sort, and an insertion sort's branches
  // on random keys are mostly mispredicted.
  void SmallBucket(std::uint32_t* out, SortKey* keys, const SortKey* from, size_t n) {
    KeyMasks masks;
    unsigned whole = 1;
    for (size_t i = 0; i < n; ++i) {
      masks.Add(from[i]);
      whole &= from[i].whole | (from[i].kind == 0);
    }
    // The varying bits of k0 (above) and k1 (below), as one 128-bit field.
    const std::uint64_t x0 = masks.and0 ^ masks.or0, x1 = masks.and1 ^ masks.or1;
    const unsigned hi = x0 ? 127 - static_cast<unsigned>(std::countl_zero(x0))
                        : x1 ? 63 - static_cast<unsigned>(std::countl_zero(x1))
                             : 0;
    const unsigned lo = x1 ? static_cast<unsigned>(std::countr_zero(x1))
                        : x0 ? 64 + static_cast<unsigned>(std::countr_zero(x0))
                             : 0;
    constexpr unsigned kPlaceBits = 5;
    static_assert(kSmall < (1u << kPlaceBits) && kSmall <= kRankMax);
    if (masks.andKind != masks.orKind || !whole || hi - lo + 1 > 63 - kPlaceBits) {
      if (from != keys) std::memcpy(keys, from, n * sizeof(SortKey));
      InsertionSort(keys, n);
      for (size_t i = 0; i < n; ++i) out[i] = keys[i].row;
      return;
    }
    const std::uint64_t field = (std::uint64_t{1} << (hi - lo + 1)) - 1;
    const std::uint64_t flip = m_Ascending ? 0 : field;
    std::uint64_t order[kRankMax];
    using U128 = unsigned __int128;
    for (size_t i = 0; i < n; ++i) {
      const U128 k = (U128(from[i].k0) << 64) | from[i].k1;
      order[i] = ((static_cast<std::uint64_t>(k >> lo) & field) ^ flip) << kPlaceBits | i;
    }
    std::uint32_t rank[kRankMax];
    Ranks(order, n, rank);
    for (size_t i = 0; i < n; ++i) out[rank[i]] = from[i].row;
  }

  // Writes the rows of the `n` keys at `from`, agreeing in digits below `d`,
  // to `out` in the keys' order, with `keys` and `spare` (room for n keys
  // each, apart) for the passes between; `from` is `keys`, `spare` or
  // elsewhere. A bucket small enough for the
  // cache goes one digit a level, its counts on the stack, and ping-pongs
  // between its own place and the spare room, which is the thread's scratch
  // once the bucket left the large buffers: so its passes stay in the cache
  // instead of going out to the far half of a large sort's buffers.
  void SmallSort(std::uint32_t* out, SortKey* keys, SortKey* spare, const SortKey* from, size_t n, int d) {
    for (;;) {
      if (n <= kSmall) {
        SmallBucket(out, keys, from, n);
        return;
      }
      if (d >= kDigits) {
        // Equal keys: only texts longer than their keys can still differ.
        bool allWhole = true;
        for (size_t i = 0; i < n && allWhole; ++i) allWhole = from[i].kind == 0 || from[i].whole;
        if (!allWhole) {
          if (from != keys) std::memcpy(keys, from, n * sizeof(SortKey));
          std::sort(keys, keys + n, [this](const SortKey& a, const SortKey& b) { return Less(a, b); });
          from = keys;
        }
        for (size_t i = 0; i < n; ++i) out[i] = from[i].row;
        return;
      }
      SortKey* to = from == keys ? spare : keys;
      std::uint32_t count[256] = {};
      KeyMasks masks;
      for (size_t i = 0; i < n; ++i) {
        ++count[Digit(from[i], d)];
        masks.Add(from[i]);
      }
      // One bucket holds them all: go on at the first digit they differ in.
      if (count[Digit(from[0], d)] == n) {
        d = masks.FirstVaryingDigit();
        continue;
      }
      // Only the digits between the keys' common bits and all their bits can
      // occur (decimal digits: a dozen of the 256), so that a small bucket's
      // level does not walk every possible digit.
      const SortKey common{masks.and0, masks.and1, 0, static_cast<std::uint16_t>(masks.andKind), 0};
      const SortKey any{masks.or0, masks.or1, 0, static_cast<std::uint16_t>(masks.orKind), 0};
      const unsigned d0 = Digit(common, d), d1 = Digit(any, d);
      const unsigned first = std::min(d0, d1), last = std::max(d0, d1);
      size_t start[256];
      size_t next[256];
      size_t at = 0;
      for (unsigned b = first; b <= last; ++b) {
        start[b] = next[b] = at;
        at += count[b];
      }
      for (size_t i = 0; i < n; ++i) to[next[Digit(from[i], d)]++] = from[i];
      for (unsigned b = first; b <= last; ++b) {
        const size_t s = start[b];
        if (count[b] > 1)
          SmallSort(out + s, keys + s, spare + s, to + s, count[b], d + 1);
        else if (count[b] == 1)
          out[s] = to[s].row;
      }
      return;
    }
  }

  // Writes the rows of the keys [lo, hi), agreeing in digits below `d`, to
  // m_Order in their order; the keys are in m_Tmp when `inTmp`, else in
  // m_Keys. `counted`: the table holds the counts of this level (the
  // first); `known`: the keys' masks, when known.
  void Sort(size_t lo, size_t hi, int d, bool inTmp, bool counted, const KeyMasks* known) {
    const SortKey* from = inTmp ? m_Tmp.get() : m_Keys.data();
    SortKey* to = inTmp ? m_Keys.data() : m_Tmp.get();
    if (known) d = known->FirstVaryingDigit();
    for (;;) {
      if ((hi - lo < kPairLevel && !counted) || d >= kDigits) {
        SmallSort(m_Order.get() + lo, m_Keys.data() + lo, m_Scratch, from + lo, hi - lo, d);
        return;
      }
      std::uint32_t* count = m_Count;
      if (!counted) {
        m_Touched.clear();
        for (size_t i = lo; i < hi; ++i) {
          const unsigned v = Pair(from[i], d);
          if (count[v]++ == 0) m_Touched.push_back(static_cast<std::uint16_t>(v));
        }
        // One bucket holds them all: go on at the first digit they differ
        // in (rare enough that its masks take a pass of their own).
        if (m_Touched.size() == 1) {
          count[m_Touched[0]] = 0;
          KeyMasks masks;
          for (size_t i = lo; i < hi; ++i) masks.Add(from[i]);
          d = masks.FirstVaryingDigit();
          continue;
        }
      }
      counted = false;
      std::sort(m_Touched.begin(), m_Touched.end());
      // The buckets, in order; each pair's count becomes where its next key goes.
      const size_t base = m_Buckets.size();
      std::uint32_t at = static_cast<std::uint32_t>(lo);
      for (std::uint16_t v : m_Touched) {
        m_Buckets.push_back({at, count[v]});
        at += count[v];
        count[v] = m_Buckets.back().first;
      }
      // A large bucket's keys are scattered with their buckets' masks, so
      // that each knows its next digit without another pass; below the
      // first level only when a bucket is large enough for pair levels
      // itself (a smaller one finds its digit in its first counting pass,
      // in the cache, cheaper than the masks cost here).
      const size_t masksBase = m_ChildMasks.size();
      bool track = hi - lo >= kTrackMasks && (lo == 0 && hi == m_Keys.size());
      if (hi - lo >= kTrackMasks && !track)
        for (size_t b = base; b < m_Buckets.size(); ++b) track |= m_Buckets[b].second >= kPairLevel;
      if (track) {
        std::uint16_t* ordinal = ThreadPairTable().ordinal.get();
        for (size_t b = 0; b < m_Touched.size(); ++b) ordinal[m_Touched[b]] = static_cast<std::uint16_t>(b);
        m_ChildMasks.resize(masksBase + m_Touched.size());
        KeyMasks* masks = m_ChildMasks.data() + masksBase;
        for (size_t i = lo; i < hi; ++i) {
          const unsigned v = Pair(from[i], d);
          masks[ordinal[v]].Add(from[i]);
          to[count[v]++] = from[i];
        }
      } else {
        // Buckets this large have left the core's caches: each bucket's next
        // place is fetched some keys ahead, which the hardware does not do
        // for a hundred interleaved streams of stores.
        for (size_t i = lo; i < hi; ++i) {
          const std::uint32_t at = count[Pair(from[i], d)]++;
          __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(to + at) + 8 * sizeof(SortKey)), 1);
          to[at] = from[i];
        }
      }
      for (std::uint16_t v : m_Touched) count[v] = 0;
      const size_t end = m_Buckets.size();
      for (size_t b = base; b < end; ++b) {
        const auto [start, n] = m_Buckets[b];
        if (n > 1) {
          KeyMasks masks;
          if (track) masks = m_ChildMasks[masksBase + (b - base)];
          Sort(start, start + n, d + 2, !inTmp, false, track ? &masks : nullptr);
        } else {
          m_Order[start] = to[start].row;
        }
      }
      m_Buckets.resize(base);
      m_ChildMasks.resize(masksBase);
      return;
    }
  }

  bool m_Ascending;
  const CompareTexts& m_CompareTexts;
  std::vector<SortKey> m_Keys;
  KeyMasks m_Masks;  // of all keys
  std::unique_ptr<SortKey[]> m_Tmp;
  std::unique_ptr<std::uint32_t[]> m_Order;  // the rows as they are placed
  SortKey* m_Scratch = nullptr;  // spare room for small buckets
  std::uint32_t* m_Count = nullptr;  // the thread's pair table
  bool m_Sorted = false;
  std::vector<std::uint16_t> m_Touched;                            // the pairs of the level at hand
  std::vector<std::pair<std::uint32_t, std::uint32_t>> m_Buckets;  // start and size, levels stacked
  std::vector<KeyMasks> m_ChildMasks;                              // levels stacked
};

}  // namespace

CQuorraGrid::CQuorraGrid() { m_Style = WS_VISIBLE | WS_TABSTOP; }
CQuorraGrid::~CQuorraGrid() = default;

void CQuorraGrid::SetWindowText(const AString& initData) {
  m_Text = initData;
  if (initData.IsEmpty()) return;
  int oldCols = GetNumColumns();
  m_Columns.clear();
  for (const AString& spec : initData.TokenizeString(L"|")) {
    Column c;
    int colon = spec.Find(L":");
    c.title = colon < 0 ? spec : spec.Left(colon);
    c.type = colon < 0 ? GRID_TYPE_TEXT : ParseType(spec.Mid(colon + 1));
    m_Columns.push_back(c);
  }
  std::vector<int> from;
  for (int c = 0; c < GetNumColumns(); ++c) from.push_back(c < oldCols ? c : -1);
  RemapColumns(from);
}

void CQuorraGrid::RemapColumns(const std::vector<int>& from) {
  m_Cells.RemapColumns(from);
  // The texts of dropped columns and of free slots are left behind.
  CompactTexts();
}

// Chunks of at most 4096 cells (64 KB) stay below the size the allocator
// maps afresh from the system, so a grid that grows reuses freed heap memory.
void CQuorraGrid::CellTable::Reset(size_t columns) {
  m_Columns = columns;
  // A power of two, so that finding a slot's chunk is a shift.
  const size_t rows = std::max<size_t>(1, 4096 / std::max<size_t>(columns, 1));
  m_ChunkShift = 0;
  while ((size_t{2} << m_ChunkShift) <= rows) ++m_ChunkShift;
  m_RowsPerChunk = size_t{1} << m_ChunkShift;
  m_ChunkMask = m_RowsPerChunk - 1;
  m_Used = 0;
  m_Chunks.clear();
  m_Free.clear();
  m_Choices.clear();
  m_Titles.clear();
}

size_t CQuorraGrid::CellTable::NewSlot() {
  if (!m_Free.empty()) {
    size_t slot = m_Free.back();
    m_Free.pop_back();
    return slot;
  }
  // Row records keep a slot in 31 bits.
  if (m_Used >= (size_t{1} << 31)) throw std::length_error("a grid holds at most 2^31 rows");
  if (m_Used == m_Chunks.size() * m_RowsPerChunk)
    m_Chunks.push_back(std::make_unique<Cell[]>(m_RowsPerChunk * m_Columns));
  return m_Used++;
}

void CQuorraGrid::CellTable::FreeSlot(size_t slot) {
  Cell* cells = Slot(slot);
  for (size_t c = 0; c < m_Columns; ++c) {
    Cell& cell = cells[c];
    if (cell.flags & kChoices) m_Choices.erase(slot * m_Columns + c);
    cell.len = 0;
    cell.flags = 0;
    cell.check = 0;
    cell.type = -1;
    cell.enabled = true;
  }
  if (slot < m_Titles.size()) m_Titles[slot].reset();
  m_Free.push_back(slot);
}

void CQuorraGrid::CellTable::RemapColumns(const std::vector<int>& from) {
  CellTable t;
  t.Reset(from.size());
  for (size_t s = 0; s < m_Used; ++s) {
    t.NewSlot();  // slot s: the new table hands them out in order
    Cell* to = t.Slot(s);
    const Cell* old = Slot(s);
    for (size_t c = 0; c < from.size(); ++c) {
      if (from[c] < 0) continue;
      const size_t oldCol = static_cast<size_t>(from[c]);
      to[c] = old[oldCol];
      if (to[c].flags & kChoices) t.m_Choices[s * t.m_Columns + c] = std::move(m_Choices[s * m_Columns + oldCol]);
    }
  }
  t.m_Free = std::move(m_Free);
  t.m_Titles = std::move(m_Titles);
  *this = std::move(t);
}

const std::vector<AString>* CQuorraGrid::CellTable::Choices(size_t slot, size_t col) const {
  auto it = m_Choices.find(slot * m_Columns + col);
  return it == m_Choices.end() ? nullptr : &it->second;
}

void CQuorraGrid::CellTable::SetChoices(size_t slot, size_t col, const std::vector<AString>& choices) {
  m_Choices[slot * m_Columns + col] = choices;
  Slot(slot)[col].flags |= kChoices;
}

const AString* CQuorraGrid::CellTable::Title(size_t slot) const {
  return slot < m_Titles.size() ? m_Titles[slot].get() : nullptr;
}

void CQuorraGrid::CellTable::SetTitle(size_t slot, const AString& title) {
  if (title.IsEmpty()) {
    if (slot < m_Titles.size()) m_Titles[slot].reset();
    return;
  }
  if (slot >= m_Titles.size()) m_Titles.resize(slot + 1);
  m_Titles[slot] = std::make_unique<AString>(title);
}

std::uint32_t CQuorraGrid::TextPool::Allocate(size_t bytes, size_t align) {
  size_t pos = (m_Used + align - 1) & ~(align - 1);
  if (m_Blocks.empty() || pos + bytes > kBlock) {
    // A fresh block, or as many whole blocks in one piece as the text needs.
    const size_t blocks = std::max<size_t>(1, (bytes + kBlock - 1) >> kShift);
    if (m_Blocks.size() + blocks > (size_t{1} << (32 - kShift)))
      throw std::length_error("a grid's texts take at most 4 GB");
    auto room = std::make_unique_for_overwrite<unsigned char[]>(blocks << kShift);
    const size_t first = m_Blocks.size();
    for (size_t b = 0; b < blocks; ++b) m_Blocks.push_back(room.get() + (b << kShift));
    m_Owned.push_back(std::move(room));
    m_Used = bytes - ((blocks - 1) << kShift);
    m_Allocated += bytes;
    return static_cast<std::uint32_t>(first << kShift);
  }
  m_Used = pos + bytes;
  m_Allocated += bytes;
  return static_cast<std::uint32_t>(((m_Blocks.size() - 1) << kShift) + pos);
}

void CQuorraGrid::TextPool::Clear() {
  m_Owned.clear();
  m_Blocks.clear();
  m_Used = m_Allocated = 0;
}

void CQuorraGrid::SetText(Cell& cell, std::wstring_view text) {
  const size_t n = text.size();
  // New room when the text does not fit in the cell's (wide characters need
  // room aligned for them).
  auto reroom = [&](size_t bytes, size_t align) {
    m_WastedText += cell.cap;
    cell.at = m_Texts.Allocate(bytes, align);
    cell.cap = static_cast<std::uint32_t>(bytes);
  };
  // Written a byte a character while finding out whether every character
  // fits in one.
  if (n > cell.cap) reroom(n, 1);
  std::uint32_t all = 0;
  if (n != 0) {
    unsigned char* to = m_Texts.At(cell.at);
    for (size_t i = 0; i < n; ++i) {
      all |= static_cast<std::uint32_t>(text[i]);
      to[i] = static_cast<unsigned char>(text[i]);
    }
  }
  if (all > 0xFF) {
    const size_t bytes = n * sizeof(wchar_t);
    if (bytes > cell.cap || cell.at % alignof(wchar_t) != 0) reroom(bytes, alignof(wchar_t));
    std::memcpy(m_Texts.At(cell.at), text.data(), bytes);
    cell.flags |= kWide;
  } else {
    cell.flags &= static_cast<std::uint8_t>(~kWide);
  }
  cell.len = static_cast<std::uint32_t>(n);
  // Texts that keep growing leave room behind: once most of the pool is
  // such room, the live texts move to a fresh one.
  if (m_WastedText > 65536 && m_WastedText * 2 > m_Texts.Allocated()) CompactTexts();
}

std::wstring CQuorraGrid::TextOf(const Cell& cell) const {
  if (cell.len == 0) return {};
  const unsigned char* t = m_Texts.At(cell.at);
  if (cell.flags & kWide) return std::wstring(reinterpret_cast<const wchar_t*>(t), cell.len);
  return std::wstring(t, t + cell.len);
}

void CQuorraGrid::CompactTexts() {
  TextPool fresh;
  for (size_t s = 0; s < m_Cells.UsedSlots(); ++s) {
    Cell* cells = m_Cells.Slot(s);
    for (size_t c = 0; c < m_Cells.Columns(); ++c) {
      Cell& cell = cells[c];
      const bool wide = (cell.flags & kWide) != 0;
      const size_t bytes = cell.len * (wide ? sizeof(wchar_t) : 1);
      if (bytes != 0) {
        std::uint32_t at = fresh.Allocate(bytes, wide ? alignof(wchar_t) : 1);
        std::memcpy(fresh.At(at), m_Texts.At(cell.at), bytes);
        cell.at = at;
      }
      cell.cap = static_cast<std::uint32_t>(bytes);
    }
  }
  m_Texts = std::move(fresh);
  m_WastedText = 0;
}

void CQuorraGrid::TakeStateFrom(CWnd& from) {
  CWnd::TakeStateFrom(from);
  auto* g = dynamic_cast<CQuorraGrid*>(&from);
  if (!g) {
    SetWindowText(from.GetWindowText());
    return;
  }
  m_Columns = g->m_Columns;
  m_Rows = std::move(g->m_Rows);
  g->m_Rows.clear();
  m_Cells = std::move(g->m_Cells);
  g->m_Cells.Reset(g->m_Columns.size());
  m_Texts = std::move(g->m_Texts);
  g->m_Texts.Clear();
  m_WastedText = g->m_WastedText;
  g->m_WastedText = 0;
  m_ShowRowNumber = g->m_ShowRowNumber;
  m_ShowLeftMargin = g->m_ShowLeftMargin;
  m_LeftMarginSize = g->m_LeftMarginSize;
  m_CanMoveRows = g->m_CanMoveRows;
  m_AskBeforeMove = g->m_AskBeforeMove;
  m_ReadOnly = g->m_ReadOnly;
  m_Multi = g->m_Multi;
  m_SelectRowsOnClick = g->m_SelectRowsOnClick;
  m_AutoSelect = g->m_AutoSelect;
  m_CurRow = g->m_CurRow;
  m_CurCol = g->m_CurCol;
  m_SortColumn = g->m_SortColumn;
  m_SortAscending = g->m_SortAscending;
}

// ---- Columns ----

void CQuorraGrid::SetNumColumns(int count) {
  if (count < 0) return;
  int oldCols = GetNumColumns();
  m_Columns.resize(static_cast<size_t>(count));
  std::vector<int> from;
  for (int c = 0; c < count; ++c) from.push_back(c < oldCols ? c : -1);
  RemapColumns(from);
}

int CQuorraGrid::InsertColumn(int col, const AString& title, int type) {
  if (col == -1) col = GetNumColumns();
  if (col < 0 || col > GetNumColumns()) return -1;
  Column c;
  c.title = title;
  c.type = type;
  int oldCols = GetNumColumns();
  m_Columns.insert(m_Columns.begin() + col, c);
  std::vector<int> from;
  for (int k = 0; k < oldCols + 1; ++k) from.push_back(k < col ? k : k == col ? -1 : k - 1);
  RemapColumns(from);
  if (m_SortColumn >= col) ++m_SortColumn;
  return col;
}

bool CQuorraGrid::DeleteColumn(int col) {
  if (!ValidCol(col)) return false;
  int oldCols = GetNumColumns();
  m_Columns.erase(m_Columns.begin() + col);
  std::vector<int> from;
  for (int k = 0; k < oldCols - 1; ++k) from.push_back(k < col ? k : k + 1);
  RemapColumns(from);
  if (m_SortColumn == col)
    m_SortColumn = -1;
  else if (m_SortColumn > col)
    --m_SortColumn;
  if (m_CurCol >= GetNumColumns()) m_CurCol = GetNumColumns() - 1;
  return true;
}

bool CQuorraGrid::ResetColumnTitle(int col, const AString& title) {
  if (!ValidCol(col)) return false;
  m_Columns[col].title = title;
  return true;
}

AString CQuorraGrid::GetColumnTitle(int col) const { return ValidCol(col) ? m_Columns[col].title : AString(); }
int CQuorraGrid::GetColumnType(int col) const { return ValidCol(col) ? m_Columns[col].type : -1; }

bool CQuorraGrid::SetColumnType(int col, int type) {
  if (!ValidCol(col)) return false;
  m_Columns[col].type = type;
  return true;
}

bool CQuorraGrid::SetTextColumnType(int col, int textType) {
  if (!ValidCol(col)) return false;
  m_Columns[col].textType = textType;
  return true;
}

int CQuorraGrid::GetTextColumnType(int col) const { return ValidCol(col) ? m_Columns[col].textType : -1; }

bool CQuorraGrid::SetColumnWidth(int col, int width) {
  if (!ValidCol(col) || width < 0) return false;
  m_Columns[col].width = width;
  return true;
}

int CQuorraGrid::GetColumnWidth(int col) const { return ValidCol(col) ? m_Columns[col].width : 0; }

int CQuorraGrid::GetIdealColumnWidth(int col) const {
  if (!ValidCol(col)) return 0;
  int chars = m_Columns[col].title.GetLength();
  for (long r = 0; r < GetNumRows(); ++r) chars = std::max(chars, static_cast<int>(CellAt(r, col)->len));
  return chars * 7 + 10;
}

void CQuorraGrid::FitColumnsInClientRect(int count, int margin) {
  count = std::min(count, GetNumColumns());
  std::vector<int> shown;
  for (int c = 0; c < count; ++c)
    if (!m_Columns[c].hidden) shown.push_back(c);
  if (shown.empty()) return;
  CRect client;
  GetClientRect(&client);
  int width = std::max(0, client.Width() - margin);
  int each = width / static_cast<int>(shown.size());
  for (size_t i = 0; i < shown.size(); ++i)
    m_Columns[shown[i]].width = i + 1 == shown.size() ? width - each * static_cast<int>(shown.size() - 1) : each;
}

bool CQuorraGrid::HideColumn(int col, bool hide) {
  if (!ValidCol(col)) return false;
  m_Columns[col].hidden = hide;
  return true;
}

bool CQuorraGrid::IsColumnHidden(int col) const { return ValidCol(col) && m_Columns[col].hidden; }

bool CQuorraGrid::SetColumnReadOnly(int col, bool readOnly) {
  if (!ValidCol(col)) return false;
  m_Columns[col].readOnly = readOnly;
  return true;
}

bool CQuorraGrid::IsColumnReadOnly(int col) const { return ValidCol(col) && m_Columns[col].readOnly; }

bool CQuorraGrid::EnableColumn(int col, bool enable) {
  if (!ValidCol(col)) return false;
  for (long r = 0; r < GetNumRows(); ++r) CellAt(r, col)->enabled = enable;
  return true;
}

bool CQuorraGrid::SetColumnBkColor(int col, unsigned long color) {
  if (!ValidCol(col)) return false;
  m_Columns[col].bkColor = color;
  return true;
}

unsigned long CQuorraGrid::GetColumnBkColor(int col) const { return ValidCol(col) ? m_Columns[col].bkColor : 0; }

bool CQuorraGrid::SetColumnData(int col, long data) {
  if (!ValidCol(col)) return false;
  m_Columns[col].data = data;
  return true;
}

long CQuorraGrid::GetColumnData(int col) const { return ValidCol(col) ? m_Columns[col].data : 0; }

// ---- Rows ----

bool CQuorraGrid::SetRowTitle(long row, const AString& title) {
  if (!ValidRow(row)) return false;
  m_Cells.SetTitle(m_Rows[row].slot, title);
  return true;
}

AString CQuorraGrid::GetRowTitle(long row) const {
  const AString* title = ValidRow(row) ? m_Cells.Title(m_Rows[row].slot) : nullptr;
  return title ? *title : AString();
}

long CQuorraGrid::AddRow() { return InsertRow(GetNumRows()); }

long CQuorraGrid::InsertRow(long row) {
  if (row < 0 || row > GetNumRows()) return -1;
  Row r;
  r.slot = static_cast<std::uint32_t>(m_Cells.NewSlot());
  m_Rows.insert(m_Rows.begin() + row, std::move(r));
  if (m_CurRow >= row) ++m_CurRow;
  return row;
}

bool CQuorraGrid::DeleteRow(long row) {
  if (!ValidRow(row)) return false;
  // The row's cells are emptied and their slot kept for the next new row.
  m_Cells.FreeSlot(m_Rows[row].slot);
  m_Rows.erase(m_Rows.begin() + row);
  if (m_CurRow == row)
    m_CurRow = -1;
  else if (m_CurRow > row)
    --m_CurRow;
  return true;
}

void CQuorraGrid::DeleteAllRows() {
  m_Rows.clear();
  m_Cells.Reset(m_Columns.size());
  m_Texts.Clear();
  m_WastedText = 0;
  m_CurRow = -1;
}

bool CQuorraGrid::SetRowData(long row, long data) {
  if (!ValidRow(row)) return false;
  m_Rows[row].data = data;
  return true;
}

long CQuorraGrid::GetRowData(long row) const { return ValidRow(row) ? m_Rows[row].data : 0; }

long CQuorraGrid::FindRowByData(long data) const {
  for (long r = 0; r < GetNumRows(); ++r)
    if (m_Rows[r].data == data) return r;
  return -1;
}

bool CQuorraGrid::SetRowBkColor(long row, unsigned long color) {
  if (!ValidRow(row)) return false;
  m_Rows[row].bkColor = static_cast<std::uint32_t>(color);
  return true;
}

unsigned long CQuorraGrid::GetRowBkColor(long row) const { return ValidRow(row) ? m_Rows[row].bkColor : 0; }

bool CQuorraGrid::MoveRow(long from, long to, bool notify) {
  if (!ValidRow(from) || !ValidRow(to)) return false;
  if (from != to) {
    auto r = std::move(m_Rows[from]);
    m_Rows.erase(m_Rows.begin() + from);
    m_Rows.insert(m_Rows.begin() + to, std::move(r));
    if (m_CurRow == from)
      m_CurRow = to;
    else if (from < m_CurRow && m_CurRow <= to)
      --m_CurRow;
    else if (to <= m_CurRow && m_CurRow < from)
      ++m_CurRow;
  }
  if (notify) FireEvent(GRID_EVENT_ROW_DROPPED, {from, to});
  return true;
}

// ---- Cells ----

CQuorraGrid::Cell* CQuorraGrid::CellAt(long row, int col) {
  return ValidRow(row) && ValidCol(col) ? m_Cells.Slot(m_Rows[row].slot) + col : nullptr;
}

const CQuorraGrid::Cell* CQuorraGrid::CellAt(long row, int col) const {
  return ValidRow(row) && ValidCol(col) ? m_Cells.Slot(m_Rows[row].slot) + col : nullptr;
}

bool CQuorraGrid::SetCellText(long row, int col, const AString& text) {
  Cell* c = CellAt(row, col);
  if (!c) return false;
  SetText(*c, text.str());
  if ((c->type >= 0 ? c->type : m_Columns[col].type) == GRID_TYPE_CHECKBOX) c->check = static_cast<std::int8_t>((text == L"1" || text.EqualsNoCase(L"True")) ? 1 : 0);
  return true;
}

AString CQuorraGrid::GetCellText(long row, int col) const {
  const Cell* c = CellAt(row, col);
  if (!c) return AString();
  if (GetCellType(row, col) == GRID_TYPE_CHECKBOX) return c->check ? L"True" : L"False";
  return AString(TextOf(*c));
}

bool CQuorraGrid::SetCheckValue(long row, int col, int value) {
  Cell* c = CellAt(row, col);
  if (!c) return false;
  c->check = static_cast<std::int8_t>(value ? 1 : 0);
  return true;
}

int CQuorraGrid::GetCheckValue(long row, int col) const {
  const Cell* c = CellAt(row, col);
  if (!c) return 0;
  if (GetCellType(row, col) == GRID_TYPE_CHECKBOX) return c->check;
  if (c->len != 1 && c->len != 4) return 0;
  const AString t(TextOf(*c));
  return (t == L"1" || t.EqualsNoCase(L"True")) ? 1 : 0;
}

int CQuorraGrid::GetCellType(long row, int col) const {
  const Cell* c = CellAt(row, col);
  if (!c) return -1;
  return c->type >= 0 ? c->type : m_Columns[col].type;
}

bool CQuorraGrid::SetCellType(long row, int col, int type) {
  Cell* c = CellAt(row, col);
  if (!c) return false;
  c->type = static_cast<std::int8_t>(type);
  return true;
}

bool CQuorraGrid::SetComboCell(long row, int col, const std::vector<AString>& choices, const AString& selected) {
  Cell* c = CellAt(row, col);
  if (!c) return false;
  c->type = GRID_TYPE_COMBO;
  m_Cells.SetChoices(m_Rows[row].slot, static_cast<size_t>(col), choices);
  SetText(*c, selected.str());
  return true;
}

std::vector<AString> CQuorraGrid::GetComboChoices(long row, int col) const {
  const std::vector<AString>* choices =
      CellAt(row, col) ? m_Cells.Choices(m_Rows[row].slot, static_cast<size_t>(col)) : nullptr;
  return choices ? *choices : std::vector<AString>();
}

bool CQuorraGrid::EnableCell(long row, int col, bool enable) {
  Cell* c = CellAt(row, col);
  if (!c) return false;
  c->enabled = enable;
  return true;
}

bool CQuorraGrid::IsCellEnabled(long row, int col) const {
  const Cell* c = CellAt(row, col);
  return c && c->enabled;
}

bool CQuorraGrid::IsCellEditable(long row, int col) const {
  const Cell* c = CellAt(row, col);
  return c && c->enabled && !m_ReadOnly && !m_Columns[col].readOnly && !m_Columns[col].hidden;
}

// ---- Selection ----

bool CQuorraGrid::SelectRow(long row) {
  if (!ValidRow(row)) return false;
  DeselectAllRows();
  m_Rows[row].selected = true;
  m_CurRow = row;
  return true;
}

bool CQuorraGrid::SelectAdditionalRow(long row) {
  if (!ValidRow(row)) return false;
  if (!m_Multi) return SelectRow(row);
  m_Rows[row].selected = true;
  m_CurRow = row;
  return true;
}

bool CQuorraGrid::DeSelectRow(long row) {
  if (!ValidRow(row)) return false;
  m_Rows[row].selected = false;
  return true;
}

void CQuorraGrid::DeselectAllRows() {
  for (auto& r : m_Rows) r.selected = false;
}

bool CQuorraGrid::IsRowSelected(long row) const { return ValidRow(row) && m_Rows[row].selected; }

long CQuorraGrid::GetRowSelectionCount() const {
  return static_cast<long>(std::count_if(m_Rows.begin(), m_Rows.end(), [](const auto& r) { return r.selected; }));
}

long CQuorraGrid::GetSelectedRows(long* rows) const {
  long n = 0;
  for (long r = 0; r < GetNumRows(); ++r)
    if (m_Rows[r].selected) {
      if (rows) rows[n] = r;
      ++n;
    }
  return n;
}

std::vector<long> CQuorraGrid::GetSelectedRows() const {
  std::vector<long> out;
  for (long r = 0; r < GetNumRows(); ++r)
    if (m_Rows[r].selected) out.push_back(r);
  return out;
}

// ---- Sorting ----

void CQuorraGrid::UnsetSortPicture(int col) {
  if (col == m_SortColumn || col < 0) m_SortColumn = -1;
}

void CQuorraGrid::SortByColumn(int col, bool ascending) {
  if (!ValidCol(col)) return;
  bool byCheck = m_Columns[col].type == GRID_TYPE_CHECKBOX;
  auto compareTexts = [&](std::uint32_t a, std::uint32_t b) {
    const Cell& x = m_Cells.Slot(m_Rows[a].slot)[col];
    const Cell& y = m_Cells.Slot(m_Rows[b].slot)[col];
    const unsigned char* tx = x.len ? m_Texts.At(x.at) : nullptr;
    const unsigned char* ty = y.len ? m_Texts.At(y.at) : nullptr;
    const auto* wx = reinterpret_cast<const wchar_t*>(tx);
    const auto* wy = reinterpret_cast<const wchar_t*>(ty);
    const bool xWide = (x.flags & kWide) != 0, yWide = (y.flags & kWide) != 0;
    if (xWide && yWide) return CompareFolded(wx, x.len, wy, y.len);
    if (xWide) return CompareFolded(wx, x.len, ty, y.len);
    if (yWide) return CompareFolded(tx, x.len, wy, y.len);
    return CompareFolded(tx, x.len, ty, y.len);
  };
  RadixSortKeys<decltype(compareTexts)> sorter(m_Rows.size(), ascending, compareTexts);
  for (long r = 0; r < GetNumRows(); ++r) {
    const Cell& c = m_Cells.Slot(m_Rows[r].slot)[col];
    const bool check = byCheck || c.type == GRID_TYPE_CHECKBOX;
    const unsigned char* t = c.len ? m_Texts.At(c.at) : nullptr;
    sorter.Add((c.flags & kWide) ? MakeKey(reinterpret_cast<const wchar_t*>(t), c.len, c.check, check, r)
                                 : MakeKey(t, c.len, c.check, check, r));
  }
  const std::uint32_t* order = sorter.Run();
  // Only the row records move; their cells stay where they are. The records
  // are gathered in key order, each fetched far enough ahead that the
  // scattered reads overlap even when the records of a large grid have
  // left the core's caches.
  long current = -1;
  const size_t n = m_Rows.size();
  std::vector<Row> sorted;
  sorted.reserve(n);
  constexpr size_t kAhead = 128;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(&m_Rows[order[i + kAhead]]);
    if (static_cast<long>(order[i]) == m_CurRow) current = static_cast<long>(i);
    sorted.push_back(m_Rows[order[i]]);
  }
  m_Rows = std::move(sorted);
  m_CurRow = current;
  m_SortColumn = col;
  m_SortAscending = ascending;
}

// ---- Events and the user ----

bool CQuorraGrid::FireEvent(int event, std::initializer_list<long> args) {
  CWnd* parent = GetParent();
  return parent ? parent->OnEventMsg(m_ID, event, std::vector<long>(args)) : false;
}

bool CQuorraGrid::UsableForUser(const char* action) const {
  if (!IsWindowVisible() || !IsWindowEnabled()) {
    ReportUiFailure(AString::Formatted(L"cannot %s in %s: it is %s", action, Describe(),
                                       IsWindowVisible() ? L"disabled" : L"hidden"));
    return false;
  }
  return true;
}

bool CQuorraGrid::UserClickCell(long row, int col, bool additional) {
  if (!UsableForUser("click a cell")) return false;
  if (!ValidRow(row) || !ValidCol(col) || m_Columns[col].hidden) {
    ReportUiFailure(AString::Formatted(L"cannot click cell (%d, %d) of %s: it has %d rows and %d columns%s", row, col,
                                       Describe(), GetNumRows(), GetNumColumns(),
                                       AString(ValidCol(col) && m_Columns[col].hidden ? L", the column is hidden" : L"")));
    return false;
  }
  SetFocus();
  FireEvent(GRID_EVENT_LBUTTON_DOWN, {1, row, col, 0, 0});
  if (additional && m_Multi) {
    if (IsRowSelected(row))
      DeSelectRow(row);
    else
      SelectAdditionalRow(row);
  } else {
    SelectRow(row);
  }
  m_CurRow = row;
  m_CurCol = col;
  FireEvent(GRID_EVENT_SELECTION_CHANGED, {row, col});
  return true;
}

bool CQuorraGrid::UserSelectRows(const std::vector<long>& rows) {
  if (!UsableForUser("select rows")) return false;
  for (long r : rows)
    if (!ValidRow(r)) {
      ReportUiFailure(AString::Formatted(L"cannot select row %d of %s: it has %d rows", r, Describe(), GetNumRows()));
      return false;
    }
  if (rows.size() > 1 && !m_Multi) {
    ReportUiFailure(AString::Formatted(L"cannot select %d rows of %s: it selects one row", static_cast<long>(rows.size()), Describe()));
    return false;
  }
  DeselectAllRows();
  for (long r : rows) m_Rows[r].selected = true;
  m_CurRow = rows.empty() ? -1 : rows.back();
  FireEvent(GRID_EVENT_SELECTION_CHANGED, {m_CurRow, 0});
  return true;
}

bool CQuorraGrid::UserEditCell(long row, int col, const AString& text) {
  if (!UsableForUser("edit a cell")) return false;
  if (!IsCellEditable(row, col)) {
    ReportUiFailure(AString::Formatted(L"cannot edit cell (%d, %d) of %s: %s", row, col, Describe(),
                                       AString(CellAt(row, col) ? L"it is read-only" : L"no such cell")));
    return false;
  }
  int type = GetCellType(row, col);
  if (type == GRID_TYPE_COMBO) {
    static const std::vector<AString> kNone;
    const std::vector<AString>* listed = m_Cells.Choices(m_Rows[row].slot, static_cast<size_t>(col));
    const auto& choices = listed ? *listed : kNone;
    if (!choices.empty() && std::none_of(choices.begin(), choices.end(), [&](const AString& c) { return c == text; })) {
      ReportUiFailure(AString::Formatted(L"cannot choose \"%s\" in cell (%d, %d) of %s: no such choice", text, row, col, Describe()));
      return false;
    }
  }
  m_CurRow = row;
  m_CurCol = col;
  SetCellText(row, col, text);
  FireEvent(GRID_EVENT_CELL_CHANGED, {row, col});
  FireEvent(GRID_EVENT_CELL_HAS_CHANGED, {row, col});
  return true;
}

bool CQuorraGrid::UserToggleCheck(long row, int col) {
  if (!UsableForUser("tick a check box")) return false;
  if (!IsCellEditable(row, col) || GetCellType(row, col) != GRID_TYPE_CHECKBOX) {
    ReportUiFailure(AString::Formatted(L"cannot tick cell (%d, %d) of %s: %s", row, col, Describe(),
                                       AString(!CellAt(row, col) ? L"no such cell"
                                               : GetCellType(row, col) != GRID_TYPE_CHECKBOX ? L"it is no check box"
                                                                                              : L"it is read-only")));
    return false;
  }
  FireEvent(GRID_EVENT_LBUTTON_DOWN, {1, row, col, 0, 0});
  SetCheckValue(row, col, GetCheckValue(row, col) ? 0 : 1);
  m_CurRow = row;
  m_CurCol = col;
  FireEvent(GRID_EVENT_CELL_CHANGED, {row, col});
  FireEvent(GRID_EVENT_CELL_HAS_CHANGED, {row, col});
  return true;
}

bool CQuorraGrid::UserClickButtonCell(long row, int col) {
  if (!UsableForUser("press a button")) return false;
  if (!IsCellEnabled(row, col) || GetCellType(row, col) != GRID_TYPE_BUTTON) {
    ReportUiFailure(AString::Formatted(L"cannot press cell (%d, %d) of %s: it is no enabled button", row, col, Describe()));
    return false;
  }
  FireEvent(GRID_EVENT_BUTTON_CLICKED, {row, col});
  return true;
}

bool CQuorraGrid::UserClickHeader(int col) {
  if (!UsableForUser("click a column header")) return false;
  if (!ValidCol(col) || m_Columns[col].hidden) {
    ReportUiFailure(AString::Formatted(L"cannot click header %d of %s: no such column shown", col, Describe()));
    return false;
  }
  if (!FireEvent(GRID_EVENT_HEADER_CLICKED, {col})) OnUnhandledHeaderClick(col);
  return true;
}

bool CQuorraGrid::UserDragRow(long from, long to) {
  if (!UsableForUser("drag a row")) return false;
  if (!m_CanMoveRows || !ValidRow(from) || !ValidRow(to)) {
    ReportUiFailure(AString::Formatted(L"cannot drag row %d to %d of %s: %s", from, to, Describe(),
                                       AString(m_CanMoveRows ? L"no such row" : L"its rows cannot move")));
    return false;
  }
  // A grid that asks first leaves the move to the parent's handler.
  if (m_AskBeforeMove) {
    FireEvent(GRID_EVENT_ROW_DROPPED, {from, to});
    return true;
  }
  return MoveRow(from, to, true);
}

bool CQuorraGrid::UserPressDelete() {
  if (!UsableForUser("press Delete")) return false;
  FireEvent(GRID_EVENT_DELETE_KEY, {m_CurRow, m_CurCol});
  return true;
}

// ---- The sortable grid ----

bool CQuorraSortableGridCtrl::NextSortAscending(int col) const { return col == m_LastClicked ? !m_LastAscending : true; }

void CQuorraSortableGridCtrl::SetColumnSortable(int col, bool sortable) {
  auto it = std::find(m_Unsortable.begin(), m_Unsortable.end(), col);
  if (sortable && it != m_Unsortable.end()) m_Unsortable.erase(it);
  if (!sortable && it == m_Unsortable.end()) m_Unsortable.push_back(col);
}

bool CQuorraSortableGridCtrl::IsColumnSortable(int col) const {
  return std::find(m_Unsortable.begin(), m_Unsortable.end(), col) == m_Unsortable.end();
}

void CQuorraSortableGridCtrl::OnClickInColumnHeader(long col) {
  if (!ValidCol(static_cast<int>(col)) || !IsColumnSortable(static_cast<int>(col))) return;
  bool ascending = NextSortAscending(static_cast<int>(col));
  SortByColumn(static_cast<int>(col), ascending);
  m_LastClicked = static_cast<int>(col);
  m_LastAscending = ascending;
}

void CQuorraSortableGridCtrl::TakeStateFrom(CWnd& from) {
  CQuorraGrid::TakeStateFrom(from);
  if (auto* s = dynamic_cast<CQuorraSortableGridCtrl*>(&from)) {
    m_LastClicked = s->m_LastClicked;
    m_LastAscending = s->m_LastAscending;
    m_Unsortable = s->m_Unsortable;
  }
}
