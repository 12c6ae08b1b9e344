#include "host/plinth/BlockText.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/plinth/BlockLines.h"
#include "host/plinth/ReplacingFile.h"
#include "host/plinth/Utf8.h"

namespace io {

namespace {

constexpr std::uint64_t k_QuietNanBits = 0x7ff8000000000000ULL;
constexpr std::uint64_t k_SignBit = 0x8000000000000000ULL;

bool IsNameStart(std::uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(std::uint32_t c) { return c >= '0' && c <= '9'; }
bool IsNameChar(std::uint32_t c) { return IsNameStart(c) || IsDigit(c); }

// ---------------------------------------------------------------------------
// Writing
//
// The writer fills a std::string through a raw pointer: each piece first asks
// for room for its longest possible form, then writes without further checks.

// Longest text of one wchar_t: \u{ffffffff}.
constexpr size_t k_MaxCharText = 12;

class Sink {
public:
  explicit Sink(std::string& out) : m_Out(out) {}
  ~Sink() { Flush(); }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;
  // Room for `n` more bytes; write there and hand the end to Commit before
  // asking for room again. Text gathers in a small buffer and goes to the
  // output in large appends; a piece larger than the buffer gets its own.
  char* Room(size_t n) {
    if (sizeof m_Buf - m_Len >= n) return m_Buf + m_Len;
    Flush();
    if (n <= sizeof m_Buf) return m_Buf;
    m_Big.resize(n);
    m_InBig = true;
    return m_Big.data();
  }
  void Commit(char* end) {
    if (m_InBig) {
      m_Out.append(m_Big.data(), static_cast<size_t>(end - m_Big.data()));
      m_InBig = false;
      std::string().swap(m_Big);
      return;
    }
    m_Len = static_cast<size_t>(end - m_Buf);
  }

private:
  void Flush() {
    m_Out.append(m_Buf, m_Len);
    m_Len = 0;
  }
  std::string& m_Out;
  size_t m_Len = 0;
  bool m_InBig = false;
  std::string m_Big;
  char m_Buf[32768];
};

char* PutHex(char* p, std::uint64_t v, int minDigits) {
  char buf[16];
  int n = 0;
  do {
    buf[n++] = "0123456789abcdef"[v & 0xF];
    v >>= 4;
  } while (v != 0 || n < minDigits);
  while (n > 0) *p++ = buf[--n];
  return p;
}

#if defined(__SSE2__)
static_assert(sizeof(wchar_t) == 4);
// The eight characters at `a` and the eight at `b` as sixteen bytes. Packing
// saturates, so that a character past 0xFF becomes 0xFF or 0 and no character
// but a printable ASCII one becomes a printable byte.
[[gnu::always_inline]] inline __m128i Pack8And8(const wchar_t* a, const wchar_t* b) {
  const auto load = [](const wchar_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  return _mm_packus_epi16(_mm_packs_epi32(load(a), load(a + 4)), _mm_packs_epi32(load(b), load(b + 4)));
}

// The same for four characters at `a` and four at `b` (bytes 0-3 and 4-7).
[[gnu::always_inline]] inline __m128i Pack4And4(const wchar_t* a, const wchar_t* b) {
  const auto load = [](const wchar_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  const __m128i words = _mm_packs_epi32(load(a), load(b));
  return _mm_packus_epi16(words, words);
}

// Whether all sixteen bytes are printable ASCII other than ' and \ (written
// as they stand between quotes).
[[gnu::always_inline]] inline bool AllPlain(__m128i bytes) {
  // Shifted so that 0x20 .. 0x7E is what lies below -33 in signed order.
  const __m128i printable = _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(0x60)), _mm_set1_epi8(-33));
  const __m128i special =
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\'')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
  return _mm_movemask_epi8(_mm_andnot_si128(special, printable)) == 0xFFFF;
}

// Eight to sixteen characters as their first eight and last eight (the two
// halves overlap below sixteen), and their writing.
[[gnu::always_inline]] inline __m128i PackHalves(const wchar_t* at, size_t n) { return Pack8And8(at, at + n - 8); }
[[gnu::always_inline]] inline char* PutHalves(char* p, __m128i bytes, size_t n) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), bytes);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p + n - 8), _mm_srli_si128(bytes, 8));
  return p + n;
}
#endif

// A quoted text. Control characters, and code units that are not Unicode
// scalar values (lone surrogates, values past U+10FFFF), are escaped so that
// the file stays valid UTF-8 and every wchar_t comes back unchanged.
// Needs room for k_MaxCharText * size + 2.
char* PutQuoted(char* p, std::wstring_view s) {
  *p++ = '\'';
  const wchar_t* at = s.data();
  const wchar_t* const end = at + s.size();
  while (at != end) {
#if defined(__SSE2__)
    // Runs of printable ASCII (most names) go through without the other
    // tests: sixteen characters at a time, and a rest of four to fifteen as
    // its first and last halves (overlapping), when all are plain.
    while (end - at >= 16) {
      const __m128i bytes = Pack8And8(at, at + 8);
      if (!AllPlain(bytes)) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), bytes);
      p += 16;
      at += 16;
    }
    const std::ptrdiff_t rest = end - at;
    if (rest >= 8 && rest < 16) {
      const __m128i bytes = PackHalves(at, static_cast<size_t>(rest));
      if (AllPlain(bytes)) {
        p = PutHalves(p, bytes, static_cast<size_t>(rest));
        break;
      }
    } else if (rest >= 4 && rest < 8) {
      const __m128i bytes = Pack4And4(at, end - 4);
      if (AllPlain(bytes)) {
        const int first = _mm_cvtsi128_si32(bytes), last = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 4));
        std::memcpy(p, &first, 4);
        std::memcpy(p + rest - 4, &last, 4);
        p += rest;
        break;
      }
    }
#endif
    while (at != end) {
      const std::uint32_t c = static_cast<std::uint32_t>(*at);
      if (c - 0x20u >= 0x5Fu || c == '\'' || c == '\\') break;
      *p++ = static_cast<char>(c);
      ++at;
    }
    if (at == end) break;
    const std::uint32_t c = static_cast<std::uint32_t>(*at++);
    if (c >= 0x20 && c < 0x7F) {
      if (c == '\'' || c == '\\') *p++ = '\\';
      *p++ = static_cast<char>(c);
    } else if (c == '\n') {
      *p++ = '\\', *p++ = 'n';
    } else if (c == '\t') {
      *p++ = '\\', *p++ = 't';
    } else if (c == '\r') {
      *p++ = '\\', *p++ = 'r';
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      *p++ = '\\', *p++ = 'u', *p++ = '{';
      p = PutHex(p, c, 1);
      *p++ = '}';
    } else {
      p = EncodeUtf8_G(p, c);
    }
  }
  *p++ = '\'';
  return p;
}

void AppendQuoted(std::string& out, const std::wstring& s) {
  const size_t old = out.size();
  out.resize(old + k_MaxCharText * s.size() + 2);
  out.resize(static_cast<size_t>(PutQuoted(out.data() + old, s) - out.data()));
}

// Names of letters, digits and '_' (not starting with a digit) go unquoted,
// any other name quoted. Needs the room of PutQuoted.
char* PutName(char* p, std::wstring_view s) {
  if (!s.empty() && IsNameStart(static_cast<std::uint32_t>(s[0]))) {
    char* q = p;
    for (wchar_t c : s) {
      if (!IsNameChar(static_cast<std::uint32_t>(c))) return PutQuoted(p, s);
      *q++ = static_cast<char>(c);
    }
    return q;
  }
  return PutQuoted(p, s);
}

// Integers in decimal, as std::to_chars writes them, in fewer steps (which
// matters where a line is little else): below a million by their size, two
// digits at a time from a table; larger ones by their counted digits, in
// pairs from the end. Needs 20 bytes.
constexpr char k_DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

[[gnu::always_inline]] inline int CountDigits(std::uint64_t v) {
  static constexpr std::uint64_t k_Powers[20] = {
      1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL, 100000000ULL, 1000000000ULL,
      10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL, 100000000000000ULL,
      1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL, 1000000000000000000ULL,
      10000000000000000000ULL};
  // The bits times log10(2) give the count or one less; v | 1 has the count
  // of v, and 0 gets one digit.
  v |= 1;
  const int bits = 64 - __builtin_clzll(v);
  const int t = (bits * 1233) >> 12;
  return t + (v >= k_Powers[t] ? 1 : 0);
}

// The pairs from the end.
[[gnu::always_inline]] inline void PutDigitsBackwards(char* end, std::uint64_t v) {
  while (v >= 100) {
    end -= 2;
    std::memcpy(end, k_DigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10)
    std::memcpy(end - 2, k_DigitPairs + 2 * v, 2);
  else
    end[-1] = static_cast<char>('0' + v);
}

// Two digits, or one for v < 10 when `lead`.
[[gnu::always_inline]] inline char* PutPair(char* p, std::uint32_t v, bool lead) {
  if (lead && v < 10) {
    *p = static_cast<char>('0' + v);
    return p + 1;
  }
  std::memcpy(p, k_DigitPairs + 2 * v, 2);
  return p + 2;
}

// Numbers below a million (most IDs), by their size with few steps; larger
// ones digit pair by digit pair.
[[gnu::always_inline]] inline char* PutUnsigned(char* p, std::uint64_t v) {
  if (v < 100) return PutPair(p, static_cast<std::uint32_t>(v), true);
  if (v < 10000) {
    const auto u = static_cast<std::uint32_t>(v);
    p = PutPair(p, u / 100, true);
    return PutPair(p, u % 100, false);
  }
  if (v < 1000000) {
    const auto u = static_cast<std::uint32_t>(v);
    const std::uint32_t low = u % 10000;
    p = PutPair(p, u / 10000, true);
    p = PutPair(p, low / 100, false);
    return PutPair(p, low % 100, false);
  }
  char* const end = p + CountDigits(v);
  PutDigitsBackwards(end, v);
  return end;
}

[[gnu::always_inline]] inline char* PutInt(char* p, long long v) {
  if (v >= 0) return PutUnsigned(p, static_cast<std::uint64_t>(v));
  *p = '-';
  return PutUnsigned(p + 1, 0 - static_cast<std::uint64_t>(v));
}

// Doubles: the shortest text that reads back to the same bits (the form of
// ShortestDoubleText_G, formatted in place), always with a '.' or an exponent
// so that it reads back as a double and not as an integer. A NaN other than
// the default quiet NaN keeps its bit pattern: nan(0x7ff0000000000001).
// Needs 40 bytes.
char* PutDouble(char* p, double d) {
  if (std::isnan(d)) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    if (bits == k_QuietNanBits) {
      std::memcpy(p, "nan", 3);
      return p + 3;
    }
    if (bits == (k_QuietNanBits | k_SignBit)) {
      std::memcpy(p, "-nan", 4);
      return p + 4;
    }
    std::memcpy(p, "nan(0x", 6);
    p = PutHex(p + 6, bits, 16);
    *p++ = ')';
    return p;
  }
  char* end = std::to_chars(p, p + 32, d).ptr;
  // "inf" holds an 'n'; every other form without '.' or 'e' is integral.
  for (char* q = p; q < end; ++q)
    if (*q == '.' || *q == 'e' || *q == 'n') return end;
  *end++ = '.';
  *end++ = '0';
  return end;
}

size_t ValueRoom(const CBlock_value& v) {
  if (const AString* s = v.GetText()) return k_MaxCharText * s->size() + 2;
  return 40;
}

char* PutValue(char* p, const CBlock_value& v) {
  const CBlock_value::Storage& s = v.get();
  switch (s.index()) {
    case 0:
      if (std::get<bool>(s)) {
        std::memcpy(p, "true", 4);
        return p + 4;
      }
      std::memcpy(p, "false", 5);
      return p + 5;
    case 1:
      return PutInt(p, std::get<long long>(s));
    case 2:
      return PutDouble(p, std::get<double>(s));
    default:
      return PutQuoted(p, std::get<CBlock_text>(s).str().str());
  }
}

// Copies n bytes, the few of a key, an indent or a quoted name: a handful of
// fixed-size moves (the two ends of the run, overlapping) in place of a call
// into the library for every line.
[[gnu::always_inline]] inline char* PutSmall(char* p, const char* s, size_t n) {
  if (n >= 8) {
    if (n > 16) {
      std::memcpy(p, s, n);
    } else {
      std::memcpy(p, s, 8);
      std::memcpy(p + n - 8, s + n - 8, 8);
    }
  } else if (n >= 4) {
    std::memcpy(p, s, 4);
    std::memcpy(p + n - 4, s + n - 4, 4);
  } else if (n > 0) {
    p[0] = s[0];
    p[n / 2] = s[n / 2];
    p[n - 1] = s[n - 1];
  }
  return p + n;
}

constexpr char k_Tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";

[[gnu::always_inline]] inline char* PutIndent(char* p, int level) {
  if (level <= 0) return p;
  if (level > 16) {
    std::memset(p, '\t', static_cast<size_t>(level));
    return p + level;
  }
  return PutSmall(p, k_Tabs, static_cast<size_t>(level));
}

template <class S>
void WriteItem(S& sink, const CBlock_item& item, int level) {
  const std::wstring& name = item.GetName().str();
  char* p = sink.Room(static_cast<size_t>(level) + k_MaxCharText * name.size() + 4);
  p = PutIndent(p, level);
  p = PutName(p, name);
  switch (item.GetType()) {
    case CBlock_item::k_NamedValue: {
      *p++ = '=';
      sink.Commit(p);
      const CBlock_value& v = static_cast<const CBlock_named_value&>(item).GetValue();
      p = PutValue(sink.Room(ValueRoom(v) + 1), v);
      break;
    }
    case CBlock_item::k_Func: {
      *p++ = '(';
      bool first = true;
      for (const CBlock_func_arg& a : static_cast<const CBlock_func&>(item)) {
        sink.Commit(p);
        p = sink.Room(k_MaxCharText * a.GetName().size() + ValueRoom(a.GetValue()) + 8);
        if (!first) *p++ = ',', *p++ = ' ';
        first = false;
        if (a.IsNamed()) {
          p = PutName(p, a.GetName().str());
          *p++ = '=';
        }
        p = PutValue(p, a.GetValue());
      }
      *p++ = ')';
      break;
    }
    case CBlock_item::k_Vec: {
      *p++ = '[';
      bool first = true;
      for (const CBlock_value& v : static_cast<const CBlock_vec&>(item).GetValues()) {
        sink.Commit(p);
        p = sink.Room(ValueRoom(v) + 4);
        if (!first) *p++ = ',', *p++ = ' ';
        first = false;
        p = PutValue(p, v);
      }
      *p++ = ']';
      break;
    }
    case CBlock_item::k_Block:
      break;  // handled by the caller
  }
  *p++ = '\n';
  sink.Commit(p);
}

// A guess at the size of a block's text, so that the output is allocated
// once in the usual case. It reads the items but not their texts: names and
// texts are separate allocations, and a pass over them all only to measure
// them costs about as much as writing them.
size_t EstimateTextSize(const CBlock& block, int indent) {
  constexpr size_t k_Name = 12;
  auto value = [](const CBlock_value& v) -> size_t { return v.IsDouble() ? 22 : v.IsString() ? 18 : 8; };
  size_t n = 0;
  std::vector<std::pair<const CBlock*, int>> stack{{&block, indent}};
  while (!stack.empty()) {
    const auto [b, level] = stack.back();
    stack.pop_back();
    n += 2 * (static_cast<size_t>(level) + 2 * k_Name + 12);
    for (const auto& item : *b) {
      n += static_cast<size_t>(level) + k_Name + 6;
      switch (item->GetType()) {
        case CBlock_item::k_Block: stack.push_back({static_cast<const CBlock*>(item.get()), level + 1}); break;
        case CBlock_item::k_NamedValue: n += value(static_cast<const CBlock_named_value&>(*item).GetValue()); break;
        case CBlock_item::k_Func:
          for (const auto& a : static_cast<const CBlock_func&>(*item)) n += (a.IsNamed() ? k_Name : 0) + value(a.GetValue()) + 3;
          break;
        case CBlock_item::k_Vec:
          for (const auto& v : static_cast<const CBlock_vec&>(*item).GetValues()) n += value(v) + 2;
          break;
      }
    }
  }
  return n;
}

template <class S>
void WriteBlockLine(S& sink, std::string_view keyword, const AString& name, int level) {
  char* p = sink.Room(static_cast<size_t>(level) + keyword.size() + k_MaxCharText * name.size() + 3);
  p = PutIndent(p, level);
  std::memcpy(p, keyword.data(), keyword.size());
  p = PutQuoted(p + keyword.size(), name.str());
  *p++ = '\n';
  sink.Commit(p);
}

// ---------------------------------------------------------------------------
// Reading

static_assert(std::is_nothrow_move_constructible_v<CBlock_func_arg> && std::is_nothrow_move_constructible_v<CBlock_value>,
              "vectors of values must move, not copy, when they grow");

// Items of large texts live in slabs: one read of a project makes millions of
// small items, and a heap block per item would add its header and rounding
// (a third more for a named value). A slab is a span of k_SlabBytes aligned
// to its size, so an item finds its slab from its own address; the slab
// counts its live items and is given back when the last one is deleted,
// whichever tree (or part of a tree moved elsewhere) it then belongs to.
// Slabs are the size of a huge page and advised to use one, so that the
// system fills a slab with one fault instead of 512.
constexpr size_t k_SlabBytes = size_t{2} << 20;
// Items past the first megabyte of a read go into slabs; a small read (a
// pasted object) stays on the heap and sets up no slab.
constexpr size_t k_SlabFromBytes = size_t{1} << 20;
// Added to a slab's count while it is still being filled, so that items
// deleted before the filling ends (a read that fails) cannot free it early.
constexpr std::uint32_t k_FillingBias = std::uint32_t{1} << 30;

struct SlabHeader {
  std::atomic<std::uint32_t> live;
};
constexpr size_t k_SlabHeaderBytes = 16;

std::atomic<size_t> g_LiveSlabs{0};

void FreeSlab(SlabHeader* slab) {
  slab->~SlabHeader();
  munmap(slab, k_SlabBytes);
  g_LiveSlabs.fetch_sub(1, std::memory_order_relaxed);
}

// Adds `delta` (modulo 2^32) to the count; frees the slab when it reaches 0.
void AddToSlab(SlabHeader* slab, std::uint32_t delta) {
  if (slab->live.fetch_add(delta, std::memory_order_acq_rel) + delta == 0) FreeSlab(slab);
}

void ReleaseSlabItem(void* item) {
  auto* slab = reinterpret_cast<SlabHeader*>(reinterpret_cast<std::uintptr_t>(item) & ~(std::uintptr_t{k_SlabBytes} - 1));
  AddToSlab(slab, ~std::uint32_t{0});  // minus one
}

// An item made in a slab: deleting it runs the item's destructor and then
// gives its room back to the slab. Copies (Clone, copy constructors) are
// ordinary heap items.
template <class T>
class SlabItem final : public T {
public:
  using T::T;
  static void operator delete(void* p) { ReleaseSlabItem(p); }
};

// Makes items in slabs, for one read at a time.
class ItemMaker {
public:
  ItemMaker() = default;
  ~ItemMaker() { Seal(); }
  ItemMaker(const ItemMaker&) = delete;
  ItemMaker& operator=(const ItemMaker&) = delete;

  template <class T, class... A>
  std::unique_ptr<T> Make(A&&... args) {
    // Items are laid end to end at 8-byte steps after the header.
    static_assert(alignof(SlabItem<T>) <= 8 && k_SlabHeaderBytes % 8 == 0);
    constexpr size_t n = (sizeof(SlabItem<T>) + 7) & ~size_t{7};
    if (!m_Slab || k_SlabBytes - m_Used < n) NewSlab();
    T* item = ::new (m_Slab + m_Used) SlabItem<T>(std::forward<A>(args)...);
    // Counted once it exists: a constructor that throws leaves only unused room.
    m_Used += n;
    ++m_Count;
    return std::unique_ptr<T>(item);
  }

private:
  void NewSlab() {
    Seal();
    // Twice the size mapped, then trimmed to the aligned span.
    void* p = mmap(nullptr, 2 * k_SlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto raw = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t at = (raw + k_SlabBytes - 1) & ~(std::uintptr_t{k_SlabBytes} - 1);
    if (at != raw) munmap(p, at - raw);
    munmap(reinterpret_cast<void*>(at + k_SlabBytes), raw + k_SlabBytes - at);
    m_Slab = reinterpret_cast<char*>(at);
#if defined(MADV_HUGEPAGE)
    madvise(m_Slab, k_SlabBytes, MADV_HUGEPAGE);  // only advice
#endif
    ::new (m_Slab) SlabHeader{k_FillingBias};
    g_LiveSlabs.fetch_add(1, std::memory_order_relaxed);
    m_Used = k_SlabHeaderBytes;
    m_Count = 0;
  }
  // Ends the filling of the current slab: its count becomes the number of
  // its items still alive (it is freed now if none is).
  void Seal() {
    if (!m_Slab) return;
    AddToSlab(reinterpret_cast<SlabHeader*>(m_Slab), m_Count - k_FillingBias);
    m_Slab = nullptr;
  }

  char* m_Slab = nullptr;
  size_t m_Used = 0;
  std::uint32_t m_Count = 0;
};

struct ParseFailure {
  const char* at;
  std::string message;
};

// A name for a message: quoted, and cut short when long.
std::string Utf8Of(const std::wstring& s) {
  constexpr size_t k_Max = 60;
  std::string out;
  AppendQuoted(out, s.size() > k_Max ? s.substr(0, k_Max) : s);
  if (s.size() > k_Max) out.insert(out.size() - 1, "...");
  return out;
}

class Parser {
public:
  Parser(std::string_view text, size_t pos)
      : m_Begin(text.data()), m_P(text.data() + pos), m_End(text.data() + text.size()), m_Kept(m_Begin) {
    if (static_cast<size_t>(m_End - m_P) > k_SlabFromBytes) m_SlabsFrom = m_P + k_SlabFromBytes;
  }

  // For text mapped from a file: the pages read are given back to the system
  // as the reading moves on, since the blocks keep copies of all they need.
  // The pages stay readable (a message naming a line reads them again).
  void ReleaseTextBehind() { m_Release = true; }

  size_t Offset() const { return static_cast<size_t>(m_P - m_Begin); }

  // Where the blocks read begin (see BlockLines.h); null: not asked.
  void RecordLines(BlockLines* lines) { m_Lines = lines; }

  // The line of `at` (at or after the last place asked about): the lines are
  // counted once, as the reading moves on.
  std::uint32_t LineOf(const char* at) {
    m_Line += static_cast<std::uint32_t>(std::count(m_LineAt, at, '\n'));
    m_LineAt = at;
    return m_Line;
  }
  bool AtEnd() const { return m_P >= m_End; }

  // White space and comments ('#' to the end of the line).
  void SkipSpace() {
    while (m_P < m_End) {
      const char c = *m_P;
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++m_P;
      } else if (c == '#') {
        const void* nl = std::memchr(m_P, '\n', static_cast<size_t>(m_End - m_P));
        m_P = nl ? static_cast<const char*>(nl) : m_End;
      } else {
        break;
      }
    }
  }

  void SkipByteOrderMark() {
    if (m_End - m_P >= 3 && std::memcmp(m_P, "\xEF\xBB\xBF", 3) == 0) m_P += 3;
  }

  // One whole block, from "$begin" to its "$end". Nested blocks are kept on an
  // explicit stack, so depth costs no native stack.
  void ParseBlock(CBlock& root) {
    SkipSpace();
    const char* rootBegin = m_P;
    if (!ReadKeyword("begin")) FailExpected("'$begin'");
    if (m_Lines) (*m_Lines)[&root] = LineOf(rootBegin);
    root.SetName(ParseBlockName());
    // The items of each open block gather in a list per level and go into the
    // block at its "$end", so that every block's list is allocated once.
    std::vector<CBlock*> stack;
    stack.push_back(&root);
    Pending(0).clear();
    while (!stack.empty()) {
      if (m_Release && static_cast<size_t>(m_P - m_Kept) >= k_ReleaseStep) ReleaseRead();
      SkipSpace();
      const size_t level = stack.size() - 1;
      CBlock& cur = *stack.back();
      if (AtEnd()) Fail(m_P, "expected '$end " + Utf8Of(cur.GetName().str()) + "', found the end of the text");
      if (*m_P == '$') {
        const char* kw = m_P;
        if (ReadKeyword("begin")) {
          if (stack.size() >= static_cast<size_t>(k_MaxBlockDepth))
            Fail(kw, "blocks nested deeper than " + std::to_string(k_MaxBlockDepth) + " levels");
          auto sub = MakeItem<CBlock>(ParseBlockName());
          CBlock* raw = sub.get();
          if (m_Lines) (*m_Lines)[raw] = LineOf(kw);
          m_Pending[level].push_back(std::move(sub));
          stack.push_back(raw);
          Pending(level + 1).clear();
        } else if (ReadKeyword("end")) {
          const char* at = m_P;
          const CBlock_text endName = ParseBlockName();
          if (!(endName == cur.GetNameText()))
            Fail(at, "'$end " + Utf8Of(endName.str().str()) + "' does not close '$begin " + Utf8Of(cur.GetName().str()) + "'");
          auto& items = m_Pending[level];
          cur.Reserve(items.size());
          for (auto& item : items) cur.Append(std::move(item));
          items.clear();
          stack.pop_back();
        } else {
          Fail(kw, "unknown keyword (expected '$begin' or '$end')");
        }
        continue;
      }
      ParseItem(m_Pending[level]);
    }
  }

  [[noreturn]] void Fail(const char* at, std::string message) { throw ParseFailure{at, std::move(message)}; }
  [[noreturn]] void FailExpected(const std::string& what) { Fail(m_P, "expected " + what + ", found " + Describe(m_P)); }

private:
  std::string Describe(const char* p) const {
    if (p >= m_End) return "the end of the text";
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n' || c == '\r') return "the line end";
    if (c == ' ' || c == '\t') return "a blank";
    if (c > 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    char buf[16];
    std::snprintf(buf, sizeof buf, "byte 0x%02x", static_cast<unsigned>(c));
    return buf;
  }

  // "$word" followed by a delimiter; false (nothing consumed) otherwise.
  bool ReadKeyword(std::string_view word) {
    if (m_P >= m_End || *m_P != '$') return false;
    const char* q = m_P + 1;
    const char* w = q;
    while (q < m_End && IsNameChar(static_cast<unsigned char>(*q))) ++q;
    if (std::string_view(w, static_cast<size_t>(q - w)) != word) return false;
    m_P = q;
    return true;
  }

  // The name after $begin or $end: on the same line, quoted or bare.
  CBlock_text ParseBlockName() {
    while (m_P < m_End && (*m_P == ' ' || *m_P == '\t')) ++m_P;
    if (AtEnd() || (*m_P != '\'' && !IsNameStart(static_cast<unsigned char>(*m_P)))) FailExpected("a block name");
    CBlock_text name = ParseNameText();
    CheckDelimiter();
    return name;
  }

  // After a token: white space, a separator, a comment or the end.
  void CheckDelimiter() {
    if (AtEnd()) return;
    const char c = *m_P;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ')' || c == ']' || c == '#') return;
    Fail(m_P, "unexpected " + Describe(m_P) + " after a value or name");
  }

  const char* ScanWord(const char* p) const {
    while (p < m_End && IsNameChar(static_cast<unsigned char>(*p))) ++p;
    return p;
  }

  CBlock_text ParseNameText() {
    if (AtEnd()) FailExpected("a name");
    if (*m_P == '\'') return ParseQuotedText();
    if (!IsNameStart(static_cast<unsigned char>(*m_P))) FailExpected("a name");
    const char* b = m_P;
    m_P = ScanWord(m_P + 1);
    return WordText(b, m_P);
  }

  // Texts met again and again (item names, short texts) are made once: a
  // direct-mapped cache from a text's bytes in the input to its shared text.
  // Its size is fixed, so input full of distinct texts costs no more memory
  // than without it, and equal bytes always decode to the same text.
  struct CacheSlot {
    const char* raw = nullptr;
    size_t len = 0;
    CBlock_text text;
  };
  static constexpr size_t k_MaxCacheSlots = 4096;
  static constexpr size_t k_MaxCachedBytes = 96;

  CacheSlot& SlotFor(const char* b, size_t n) {
    if (!m_Cache) {
      // Small texts (a pasted object) get a small cache.
      m_CacheMask = 63;
      while (m_CacheMask + 1 < k_MaxCacheSlots && (m_CacheMask + 1) * 64 < static_cast<size_t>(m_End - m_Begin))
        m_CacheMask = 2 * m_CacheMask + 1;
      m_Cache = std::make_unique<CacheSlot[]>(m_CacheMask + 1);
    }
    std::uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(b[i])) * 0x100000001b3ULL;
    return m_Cache[(h ^ (h >> 29)) & m_CacheMask];
  }
  // A slot whose bytes lie in text already given back counts as empty (its
  // text is made again); a hit moves the slot to the latest bytes.
  bool SameBytes(CacheSlot& s, const char* b, size_t n) const {
    if (!s.raw || s.len != n || s.raw < m_Kept || std::memcmp(s.raw, b, n) != 0) return false;
    s.raw = b;
    return true;
  }

  // A bare word [b, e) as a text.
  CBlock_text WordText(const char* b, const char* e) {
    const size_t n = static_cast<size_t>(e - b);
    if (n > k_MaxCachedBytes) {
      std::wstring w;
      AppendAscii(w, b, e);
      return CBlock_text(AString(std::move(w)));
    }
    CacheSlot& slot = SlotFor(b, n);
    if (!SameBytes(slot, b, n)) {
      std::wstring w;
      AppendAscii(w, b, e);
      slot.text = CBlock_text(AString(std::move(w)));
      slot.raw = b;
      slot.len = n;
    }
    return slot.text;
  }

public:
  // A quoted text at m_P, as a shared text.
  CBlock_text ParseQuotedText() {
    const char* open = m_P;
    // Find the closing quote first; a text that does not close on its line is
    // left to ParseQuoted, which says what is wrong.
    const char* q = open + 1;
    const char* limit = std::min(m_End, open + k_MaxCachedBytes);
    while (q < limit && *q != '\'' && *q != '\n') q += *q == '\\' ? 2 : 1;
    if (q < limit && *q == '\'') {
      const size_t n = static_cast<size_t>(q + 1 - open);
      CacheSlot& slot = SlotFor(open, n);
      if (SameBytes(slot, open, n)) {
        m_P = q + 1;
        return slot.text;
      }
      std::wstring w;
      ParseQuoted(w);
      slot.text = CBlock_text(AString(std::move(w)));
      slot.raw = open;
      slot.len = n;
      return slot.text;
    }
    std::wstring w;
    ParseQuoted(w);
    return CBlock_text(AString(std::move(w)));
  }

private:

  static void AppendAscii(std::wstring& out, const char* b, const char* e) {
    const size_t old = out.size();
    out.resize(old + static_cast<size_t>(e - b));
    wchar_t* d = out.data() + old;
    while (b < e) *d++ = static_cast<wchar_t>(static_cast<unsigned char>(*b++));
  }

public:
  // '...' with escapes \\ \' \n \r \t \u{hex}; UTF-8 inside.
  void ParseQuoted(std::wstring& out) {
    const char* open = m_P;
    ++m_P;
    for (;;) {
      const char* run = m_P;
      while (m_P < m_End) {
        const unsigned char c = static_cast<unsigned char>(*m_P);
        if (c == '\'' || c == '\\' || c == '\n' || c >= 0x80) break;
        ++m_P;
      }
      AppendAscii(out, run, m_P);
      if (AtEnd()) Fail(open, "text opened here is not closed");
      const unsigned char c = static_cast<unsigned char>(*m_P);
      if (c == '\'') {
        ++m_P;
        return;
      }
      if (c == '\n') Fail(open, "text opened here is not closed on its line (a line end inside a text is written \\n)");
      if (c == '\\') {
        ParseEscape(out);
      } else {
        DecodeUtf8(out);
      }
    }
  }

private:
  void ParseEscape(std::wstring& out) {
    const char* at = m_P;
    ++m_P;
    if (AtEnd()) Fail(at, "incomplete escape");
    const char c = *m_P++;
    switch (c) {
      case '\\': out += L'\\'; return;
      case '\'': out += L'\''; return;
      case 'n': out += L'\n'; return;
      case 't': out += L'\t'; return;
      case 'r': out += L'\r'; return;
      case 'u': {
        if (AtEnd() || *m_P != '{') Fail(at, "expected '{' after \\u");
        ++m_P;
        std::uint64_t v = 0;
        int digits = 0;
        while (m_P < m_End && std::isxdigit(static_cast<unsigned char>(*m_P)) && digits < 9) {
          const char h = *m_P++;
          v = v * 16 + static_cast<std::uint64_t>(IsDigit(static_cast<unsigned char>(h)) ? h - '0' : (h | 0x20) - 'a' + 10);
          ++digits;
        }
        if (digits == 0 || digits > 8 || AtEnd() || *m_P != '}') Fail(at, "\\u{...} needs 1 to 8 hex digits and '}'");
        ++m_P;
        out += static_cast<wchar_t>(static_cast<std::uint32_t>(v));
        return;
      }
      default:
        Fail(at, "unknown escape (use \\\\ \\' \\n \\r \\t or \\u{hex})");
    }
  }

  // One UTF-8 sequence (strict: no overlong forms, surrogates or values past
  // U+10FFFF).
  void DecodeUtf8(std::wstring& out) {
    char32_t cp = 0;
    const int len = DecodeUtf8Sequence_G(m_P, m_End, cp);
    if (len == 0) Fail(m_P, "invalid UTF-8 in a text");
    out += static_cast<wchar_t>(cp);
    m_P += len;
  }

  void ParseValue(CBlock_value& v) {
    if (AtEnd()) FailExpected("a value");
    const char c = *m_P;
    if (c == '\'') {
      CBlock_text t = ParseQuotedText();
      CheckDelimiter();
      v = CBlock_value(std::move(t));
    } else if (c == '-' || IsDigit(static_cast<unsigned char>(c))) {
      ParseNumber(v);
    } else if (IsNameStart(static_cast<unsigned char>(c))) {
      ParseWordValue(v, false);
    } else {
      FailExpected("a value");
    }
  }

  // true, false, inf, nan, nan(0x...); `negative` after a '-'.
  void ParseWordValue(CBlock_value& v, bool negative) {
    const char* at = m_P;
    const char* e = ScanWord(m_P);
    const std::string_view w(m_P, static_cast<size_t>(e - m_P));
    m_P = e;
    if (!negative && w == "true") {
      v = CBlock_value(true);
    } else if (!negative && w == "false") {
      v = CBlock_value(false);
    } else if (w == "inf") {
      v = CBlock_value(negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
    } else if (w == "nan") {
      std::uint64_t bits = k_QuietNanBits | (negative ? k_SignBit : 0);
      if (!negative && m_P < m_End && *m_P == '(') {
        const char* q = m_P + 1;
        if (m_End - q < 2 || q[0] != '0' || q[1] != 'x') Fail(at, "expected nan(0x<hex bits>)");
        q += 2;
        bits = 0;
        int digits = 0;
        while (q < m_End && std::isxdigit(static_cast<unsigned char>(*q)) && digits <= 16) {
          const char h = *q++;
          bits = bits * 16 + static_cast<std::uint64_t>(IsDigit(static_cast<unsigned char>(h)) ? h - '0' : (h | 0x20) - 'a' + 10);
          ++digits;
        }
        if (digits == 0 || digits > 16 || q >= m_End || *q != ')') Fail(at, "expected nan(0x<up to 16 hex digits>)");
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isnan(d)) Fail(at, "the bits in nan(...) are not a NaN");
        m_P = q + 1;
      }
      double d;
      std::memcpy(&d, &bits, sizeof d);
      v = CBlock_value(d);
    } else {
      Fail(at, "unexpected word '" + std::string(w.substr(0, 40)) + "' (texts are written in quotes)");
    }
    CheckDelimiter();
  }

  // Integers: -?digits. Doubles: with a fraction or an exponent, or inf/nan.
  void ParseNumber(CBlock_value& v) {
    const char* start = m_P;
    if (*m_P == '-') {
      ++m_P;
      if (m_P < m_End && IsNameStart(static_cast<unsigned char>(*m_P))) {
        ParseWordValue(v, true);
        return;
      }
    }
    const char* digits = m_P;
    while (m_P < m_End && IsDigit(static_cast<unsigned char>(*m_P))) ++m_P;
    if (m_P == digits) Fail(start, "expected digits in a number");
    bool isDouble = false;
    if (m_P < m_End && *m_P == '.') {
      isDouble = true;
      const char* frac = ++m_P;
      while (m_P < m_End && IsDigit(static_cast<unsigned char>(*m_P))) ++m_P;
      if (m_P == frac) Fail(start, "expected digits after '.' in a number");
    }
    if (m_P < m_End && (*m_P == 'e' || *m_P == 'E')) {
      isDouble = true;
      ++m_P;
      if (m_P < m_End && (*m_P == '+' || *m_P == '-')) ++m_P;
      const char* exp = m_P;
      while (m_P < m_End && IsDigit(static_cast<unsigned char>(*m_P))) ++m_P;
      if (m_P == exp) Fail(start, "expected digits in the exponent of a number");
    }
    const std::string_view tok(start, static_cast<size_t>(m_P - start));
    CheckDelimiter();
    if (isDouble) {
      double d = 0;
      if (!ParseDoubleText_G(tok, d)) Fail(start, "bad number");
      v = CBlock_value(d);
    } else {
      long long i = 0;
      const auto res = std::from_chars(tok.data(), tok.data() + tok.size(), i);
      if (res.ec != std::errc() || res.ptr != tok.data() + tok.size())
        Fail(start, "integer out of range (a double is written with '.' or an exponent)");
      v = CBlock_value(i);
    }
  }

  std::vector<std::unique_ptr<CBlock_item>>& Pending(size_t level) {
    if (m_Pending.size() <= level) m_Pending.resize(level + 1);
    return m_Pending[level];
  }

  void ParseItem(std::vector<std::unique_ptr<CBlock_item>>& cur) {
    CBlock_text name = ParseNameText();
    SkipSpace();
    if (AtEnd()) FailExpected("'=', '(' or '[' after an item name");
    const char c = *m_P;
    if (c == '=') {
      ++m_P;
      SkipSpace();
      CBlock_value v;
      ParseValue(v);
      cur.push_back(MakeItem<CBlock_named_value>(std::move(name), std::move(v)));
    } else if (c == '(') {
      ++m_P;
      auto f = MakeItem<CBlock_func>(std::move(name));
      ParseArgs(*f);
      cur.push_back(std::move(f));
    } else if (c == '[') {
      ++m_P;
      auto vec = MakeItem<CBlock_vec>(std::move(name));
      ParseList(vec->GetValues());
      cur.push_back(std::move(vec));
    } else {
      FailExpected("'=', '(' or '[' after an item name");
    }
  }

  // After '(': positional values and name=value pairs, up to ')'.
  void ParseArgs(CBlock_func& f) {
    m_Args.clear();  // gathered first, so that the function's list is allocated once
    SkipSpace();
    if (!AtEnd() && *m_P == ')') {
      ++m_P;
      CheckDelimiter();
      return;
    }
    for (;;) {
      SkipSpace();
      if (AtEnd()) FailExpected("a value or ')'");
      const char c = *m_P;
      bool named = false;
      CBlock_text argName;
      if (c == '\'') {
        // A quoted name when '=' follows, else a text value.
        argName = ParseQuotedText();
        const char* after = m_P;
        SkipSpace();
        if (!AtEnd() && *m_P == '=') {
          named = true;
          ++m_P;
          SkipSpace();
        } else {
          m_P = after;
          CheckDelimiter();
          m_Args.emplace_back(CBlock_func_arg(CBlock_value(std::move(argName))));
          goto separator;
        }
      } else if (IsNameStart(static_cast<unsigned char>(c))) {
        const char* e = ScanWord(m_P);
        const char* q = e;
        while (q < m_End && (*q == ' ' || *q == '\t' || *q == '\n' || *q == '\r')) ++q;
        if (q < m_End && *q == '=') {
          named = true;
          argName = WordText(m_P, e);
          m_P = q + 1;
          SkipSpace();
        }
      }
      {
        CBlock_value v;
        ParseValue(v);
        if (named) m_Args.emplace_back(CBlock_func_arg(std::move(argName), std::move(v)));
        else m_Args.emplace_back(CBlock_func_arg(std::move(v)));
      }
    separator:
      SkipSpace();
      if (AtEnd()) FailExpected("',' or ')'");
      if (*m_P == ',') {
        ++m_P;
        continue;
      }
      if (*m_P == ')') {
        ++m_P;
        CheckDelimiter();
        f.ReserveArgs(m_Args.size());
        for (CBlock_func_arg& a : m_Args) f.AddArg(std::move(a));
        return;
      }
      FailExpected("',' or ')'");
    }
  }

  // After '[': values up to ']'.
  void ParseList(std::vector<CBlock_value>& values) {
    m_Values.clear();  // gathered first, so that the list is allocated once
    SkipSpace();
    if (!AtEnd() && *m_P == ']') {
      ++m_P;
      CheckDelimiter();
      return;
    }
    for (;;) {
      SkipSpace();
      CBlock_value v;
      ParseValue(v);
      m_Values.push_back(std::move(v));
      SkipSpace();
      if (AtEnd()) FailExpected("',' or ']'");
      if (*m_P == ',') {
        ++m_P;
        continue;
      }
      if (*m_P == ']') {
        ++m_P;
        CheckDelimiter();
        values.reserve(m_Values.size());
        for (CBlock_value& x : m_Values) values.push_back(std::move(x));
        return;
      }
      FailExpected("',' or ']'");
    }
  }

  std::vector<CBlock_func_arg> m_Args;
  std::vector<CBlock_value> m_Values;
  std::unique_ptr<CacheSlot[]> m_Cache;
  size_t m_CacheMask = 0;
  std::vector<std::vector<std::unique_ptr<CBlock_item>>> m_Pending;

  // Text read is given back in steps of this size, keeping the last
  // k_ReleaseMargin bytes before the reading position.
  static constexpr size_t k_ReleaseStep = size_t{1} << 20;
  static constexpr size_t k_ReleaseMargin = size_t{64} << 10;
  void ReleaseRead() {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(m_Kept) & ~(page - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(m_P) - k_ReleaseMargin) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    m_Kept = m_P - k_ReleaseMargin;
  }

  template <class T, class... A>
  std::unique_ptr<T> MakeItem(A&&... args) {
    // The first megabyte's items go on the heap (see k_SlabFromBytes).
    if (!m_Maker && m_SlabsFrom && m_P >= m_SlabsFrom) m_Maker.emplace();
    return m_Maker ? m_Maker->Make<T>(std::forward<A>(args)...) : std::make_unique<T>(std::forward<A>(args)...);
  }

public:
  const char* m_Begin;
  const char* m_P;
  const char* m_End;

private:
  // Text before m_Kept may have been given back.
  const char* m_Kept;
  // Lines counted up to m_LineAt (m_Line is the line m_LineAt is on).
  const char* m_LineAt = m_Begin;
  std::uint32_t m_Line = 1;
  BlockLines* m_Lines = nullptr;
  bool m_Release = false;
  // Items are made in slabs once the reading passes this point (null: never).
  const char* m_SlabsFrom = nullptr;
  std::optional<ItemMaker> m_Maker;
};

AString LineMessage(std::string_view text, const ParseFailure& f) {
  const char* at = std::min(f.at, text.data() + text.size());
  const size_t line = 1 + static_cast<size_t>(std::count(text.data(), at, '\n'));
  return AString::FromUtf8("line " + std::to_string(line) + ": " + f.message);
}

AString SystemError(const char* what, const AString& path, int err) {
  return AString::FromUtf8(std::string(what) + " '" + path.ToUtf8() + "': " + std::strerror(err));
}

}  // namespace

namespace {

template <class S>
void WriteBlockTree(S& sink, const CBlock& block, int indent) {
  // An explicit stack keeps deep nesting off the native stack.
  struct Frame {
    const CBlock* block;
    size_t next;
  };
  std::vector<Frame> stack;
  WriteBlockLine(sink, "$begin ", block.GetName(), indent);
  stack.push_back({&block, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    const int level = indent + static_cast<int>(stack.size());
    if (f.next == f.block->size()) {
      WriteBlockLine(sink, "$end ", f.block->GetName(), level - 1);
      stack.pop_back();
      continue;
    }
    const auto at = f.block->begin() + static_cast<std::ptrdiff_t>(f.next++);
    // An item, its name and the name's characters are separate allocations:
    // start loading those of the next items while this one is written.
    const size_t left = f.block->size() - f.next;
    if (left > 2) __builtin_prefetch(at[3].get());
    if (left > 1) __builtin_prefetch(&at[2]->GetName());
    if (left > 0) __builtin_prefetch(at[1]->GetName().c_str());
    const CBlock_item& item = **at;
    if (item.GetType() == CBlock_item::k_Block) {
      const CBlock& sub = static_cast<const CBlock&>(item);
      WriteBlockLine(sink, "$begin ", sub.GetName(), level);
      stack.push_back({&sub, 0});  // `f` is not used past this point
    } else {
      WriteItem(sink, item, level);
    }
  }
}

}  // namespace

void AppendBlockText(std::string& out, const CBlock& block, int indent) {
  out.reserve(out.size() + EstimateTextSize(block, indent));
  Sink sink(out);
  WriteBlockTree(sink, block, indent);
}

std::string WriteBlockText(const CBlock& block) {
  std::string out;
  AppendBlockText(out, block, 0);
  return out;
}

// ---------------------------------------------------------------------------
// CBlockTextWriter

CBlockTextWriter::CBlockTextWriter(TextSink sink, int indent, size_t chunk)
    : m_Sink(std::move(sink)), m_Indent(indent < 0 ? 0 : indent), m_Chunk(std::max<size_t>(chunk, 1)) {}

CBlockTextWriter::CBlockTextWriter(std::string& out, int indent)
    : CBlockTextWriter([&out](std::string_view text) { out.append(text); }, indent) {}

namespace {
// The buffer of the last writer that ended on this thread, kept for the next
// one: a save writes through a fresh writer per object, and a fresh buffer of
// a chunk's size costs a large heap request each time (which first merges
// every small block freed since, and may map and zero new pages).
struct SpareWriterBuffer {
  std::unique_ptr<char[]> m_Buf;
  size_t m_Cap = 0;
};
thread_local SpareWriterBuffer t_SpareWriterBuffer;
// Larger buffers (a writer that had a large item) go back to the heap.
constexpr size_t k_MaxSpareWriterBuffer = size_t{4} << 20;
}  // namespace

CBlockTextWriter::~CBlockTextWriter() {
  Flush();
  SpareWriterBuffer& spare = t_SpareWriterBuffer;
  if (m_Buf && m_Cap <= k_MaxSpareWriterBuffer && m_Cap > spare.m_Cap) {
    spare.m_Buf = std::move(m_Buf);
    spare.m_Cap = m_Cap;
  }
}

void CBlockTextWriter::Flush() {
  if (m_Len == 0) return;
  if (m_Sink) m_Sink(std::string_view(m_Buf.get(), m_Len));
  m_Len = 0;
}

void CBlockTextWriter::Grow(size_t n) {
  // The first piece allocates the buffer (a writer that writes nothing costs
  // nothing), or takes the one the last writer left when it is large enough.
  size_t cap = std::max({m_Cap * 2, m_Chunk + 4096, m_Len + n});
  SpareWriterBuffer& spare = t_SpareWriterBuffer;
  if (!m_Buf && spare.m_Cap >= cap) {
    m_Buf = std::move(spare.m_Buf);
    m_Cap = spare.m_Cap;
    spare.m_Cap = 0;
    return;
  }
  std::unique_ptr<char[]> bigger(new char[cap]);  // not zeroed: written before it is read
  if (m_Len) std::memcpy(bigger.get(), m_Buf.get(), m_Len);
  m_Buf = std::move(bigger);
  m_Cap = cap;
}

char* CBlockTextWriter::Room(size_t n) {
  if (m_Len >= m_Chunk) Flush();
  if (m_Cap - m_Len < n) {
    Flush();
    if (m_Cap - m_Len < n) Grow(n);
  }
  return m_Buf.get() + m_Len;
}

void CBlockTextWriter::BeginBlock(const AString& name) {
  const int level = Level();
  char* p = Room(static_cast<size_t>(level) + k_MaxCharText * name.size() + 10);
  p = PutIndent(p, level);
  std::memcpy(p, "$begin ", 7);
  char* quoted = p + 7;
  p = PutQuoted(quoted, name.str());
  // Kept for the "$end" line (no second quoting, no zero fill).
  if (m_Names.size() <= m_Depth) m_Names.resize(m_Depth + 1);
  m_Names[m_Depth].assign(quoted, static_cast<size_t>(p - quoted));
  *p++ = '\n';
  Commit(p);
  ++m_Depth;
}

void CBlockTextWriter::EndBlock() {
  if (m_Depth == 0) return;
  --m_Depth;
  const std::string& quoted = m_Names[m_Depth];
  const int level = Level();
  char* p = Room(static_cast<size_t>(level) + quoted.size() + 6);
  p = PutIndent(p, level);
  std::memcpy(p, "$end ", 5);
  p = PutSmall(p + 5, quoted.data(), quoted.size());
  *p++ = '\n';
  Commit(p);
}

char* CBlockTextWriter::Key(std::wstring_view key, size_t valueRoom, char separator) {
  const int level = Level();
  char* p = Room(static_cast<size_t>(level) + k_MaxCharText * key.size() + valueRoom + 4);
  p = PutIndent(p, level);
  p = PutName(p, key);
  *p++ = separator;
  return p;
}

char* CBlockTextWriter::Key(const CBlockTextKey& key, size_t valueRoom, char separator) {
  const int level = Level();
  const std::string_view text = key.GetText();
  char* p = Room(static_cast<size_t>(level) + text.size() + valueRoom + 4);
  p = PutIndent(p, level);
  p = PutSmall(p, text.data(), text.size());
  *p++ = separator;
  return p;
}

CBlockTextKey::CBlockTextKey(std::wstring_view key) {
  Make(k_MaxCharText * key.size() + 2, [&](char* p) { return PutName(p, key); });
}

void CBlockTextWriter::EndInt(char* p, long long value) {
  p = PutInt(p, value);
  *p++ = '\n';
  Commit(p);
}

void CBlockTextWriter::Int(std::wstring_view key, long long value) { EndInt(Key(key, 24), value); }
void CBlockTextWriter::Int(const CBlockTextKey& key, long long value) { EndInt(Key(key, 24), value); }

void CBlockTextWriter::Double(std::wstring_view key, double value) {
  char* p = PutDouble(Key(key, 40), value);
  *p++ = '\n';
  Commit(p);
}

void CBlockTextWriter::Bool(std::wstring_view key, bool value) {
  char* p = Key(key, 5);
  std::memcpy(p, value ? "true" : "false", value ? 4 : 5);
  p += value ? 4 : 5;
  *p++ = '\n';
  Commit(p);
}

void CBlockTextWriter::EndText(char* p, const AString& value) {
  p = PutQuoted(p, value.str());
  *p++ = '\n';
  Commit(p);
}

void CBlockTextWriter::Text(std::wstring_view key, const AString& value) {
  EndText(Key(key, k_MaxCharText * value.size() + 2), value);
}
void CBlockTextWriter::Text(const CBlockTextKey& key, const AString& value) {
  EndText(Key(key, k_MaxCharText * value.size() + 2), value);
}

void CBlockTextWriter::Value(std::wstring_view key, const CBlock_value& value) {
  char* p = PutValue(Key(key, ValueRoom(value)), value);
  *p++ = '\n';
  Commit(p);
}

namespace {
// "-2147483648, " is 13 bytes: needs 13 * count + 1.
[[gnu::always_inline]] inline char* PutIntList(char* p, const std::int32_t* values, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (i) *p++ = ',', *p++ = ' ';
    p = PutInt(p, values[i]);
  }
  *p++ = ')';
  return p;
}
}  // namespace

void CBlockTextWriter::EndIntList(char* p, const std::int32_t* values, size_t count) {
  p = PutIntList(p, values, count);
  *p++ = '\n';
  Commit(p);
}

void CBlockTextWriter::IntFunc(std::wstring_view key, const std::int32_t* values, size_t count) {
  EndIntList(Key(key, 13 * count + 2, '('), values, count);
}
void CBlockTextWriter::IntFunc(const CBlockTextKey& key, const std::int32_t* values, size_t count) {
  EndIntList(Key(key, 13 * count + 2, '('), values, count);
}

CBlockTextQuoted::CBlockTextQuoted(const AString& text) {
  Make(k_MaxCharText * text.size() + 2, [&](char* p) { return PutQuoted(p, text.str()); });
}

namespace {
// Block writes its short pieces by moves of a fixed size, which may run past
// the piece into room asked for beyond the text.
constexpr size_t k_Overrun = 64;
static_assert(k_Overrun >= 32 && CBlockTextPiece::k_Padding >= 32);

// Copies n bytes, reading and writing up to 32 (the source may lie just
// before the target: all is read before anything is written).
[[gnu::always_inline]] inline char* PutUpTo32(char* p, const char* s, size_t n) {
  if (n > 32) {
    std::memmove(p, s, n);
  } else {
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), b);
#else
    char bytes[32];
    std::memcpy(bytes, s, 32);
    std::memcpy(p, bytes, 32);
#endif
  }
  return p + n;
}

// An indent, by one move of sixteen tabs for the usual levels.
[[gnu::always_inline]] inline char* PutTabs(char* p, int level) {
  if (level > 16) return PutIndent(p, level);
  std::memcpy(p, k_Tabs, 16);
  return p + level;
}
}  // namespace

void CBlockTextWriter::Block(const AString& name, std::span<const CBlockTextLine> lines) {
  using Line = CBlockTextLine;
  static_assert(Line::k_MaxQuotedChar == k_MaxCharText);
  const std::wstring& n = name.str();
  const int level = Level();
  // Measured first, for one request of room: "$begin " and "$end " with the
  // quoted name and the line end, then the lines with their indents.
  size_t room = 2 * (static_cast<size_t>(level) + 8 + k_MaxCharText * n.size() + 2) + k_Overrun;
  for (const Line& line : lines) room += static_cast<size_t>(level) + 1 + line.m_Key->GetText().size() + line.m_Room;
  char* p = PutTabs(Room(room), level);
  std::memcpy(p, "$begin ", 8);
  char* const quoted = p + 7;
#if defined(__SSE2__)
  // A name of eight to sixteen plain characters (most) stays in a register
  // for its three lines: no quoting again, and no reading back what was just
  // written (which waits for the writes to land).
  const bool shortPlain = n.size() >= 8 && n.size() <= 16;
  const __m128i nameBytes = shortPlain ? PackHalves(n.data(), n.size()) : _mm_setzero_si128();
  const bool inRegister = shortPlain && AllPlain(nameBytes);
  const auto putName = [&](char* at) {
    *at = '\'';
    at = PutHalves(at + 1, nameBytes, n.size());
    *at = '\'';
    return at + 1;
  };
  p = inRegister ? putName(quoted) : PutQuoted(quoted, n);
#else
  const bool inRegister = false;
  const auto putName = [](char* at) { return at; };
  p = PutQuoted(quoted, n);
#endif
  const size_t quotedSize = static_cast<size_t>(p - quoted);
  *p++ = '\n';
  for (const Line& line : lines) {
    p = PutTabs(p, level + 1);
    const std::string_view key = line.m_Key->GetText();
    p = PutUpTo32(p, key.data(), key.size());
    switch (line.m_Kind) {
      case Line::k_Int:
        *p++ = '=';
        p = PutInt(p, line.m_Number);
        break;
      case Line::k_Text:
        *p++ = '=';
        // The name's own text (a boundary's Name).
        if (inRegister && line.m_Data == &name)
          p = putName(p);
        else
          p = PutQuoted(p, static_cast<const AString*>(line.m_Data)->str());
        break;
      case Line::k_Quoted: {
        *p++ = '=';
        const std::string_view text = static_cast<const CBlockTextQuoted*>(line.m_Data)->GetText();
        p = PutUpTo32(p, text.data(), text.size());
        break;
      }
      case Line::k_IntFunc:
        *p++ = '(';
        p = PutIntList(p, static_cast<const std::int32_t*>(line.m_Data), static_cast<size_t>(line.m_Number));
        break;
    }
    *p++ = '\n';
  }
  p = PutTabs(p, level);
  std::memcpy(p, "$end ", 5);
  p = inRegister ? putName(p + 5) : PutUpTo32(p + 5, quoted, quotedSize);
  *p++ = '\n';
  Commit(p);
}

void CBlockTextWriter::Item(const CBlock_item& item) {
  if (item.GetType() == CBlock_item::k_Block)
    WriteBlockTree(*this, static_cast<const CBlock&>(item), Level());
  else
    WriteItem(*this, item, Level());
}

void CBlockTextWriter::Raw(std::string_view text) {
  char* p = Room(text.size());
  std::memcpy(p, text.data(), text.size());
  Commit(p + text.size());
}

ReadError ReadBlockTextAt(std::string_view text, size_t& pos, CBlock& out, AString* error) {
  Parser p(text, std::min(pos, text.size()));
  CBlock result;
  try {
    p.ParseBlock(result);
  } catch (const ParseFailure& f) {
    if (error) *error = LineMessage(text, f);
    return k_BadValue;
  }
  pos = p.Offset();
  out = std::move(result);
  return k_Read;
}

namespace {

ReadError ReadWholeBlockText(std::string_view text, CBlock& out, AString* error, bool releaseText,
                             BlockLines* lines = nullptr) {
  Parser p(text, 0);
  if (releaseText) p.ReleaseTextBehind();
  BlockLines found;
  if (lines) p.RecordLines(&found);
  p.SkipByteOrderMark();
  CBlock result;
  try {
    p.ParseBlock(result);
    p.SkipSpace();
    if (!p.AtEnd()) p.Fail(p.m_P, "unexpected text after '$end " + Utf8Of(result.GetName().str()) + "'");
  } catch (const ParseFailure& f) {
    if (error) *error = LineMessage(text, f);
    return k_BadValue;
  }
  if (lines) {
    // The outer block moves into `out`; the blocks inside it stay where they are.
    const std::uint32_t rootLine = found[&result];
    found.erase(&result);
    found[&out] = rootLine;
    *lines = std::move(found);
  }
  out = std::move(result);
  return k_Read;
}

}  // namespace

ReadError ReadBlockText(std::string_view text, CBlock& out, AString* error) {
  return ReadWholeBlockText(text, out, error, false);
}

int BlockDepth_G(const CBlock& block, int limit) {
  int deepest = 1;
  if (limit <= 0) return deepest;
  for (const auto& item : block) {
    if (item->GetType() != CBlock_item::k_Block) continue;
    const int d = 1 + BlockDepth_G(static_cast<const CBlock&>(*item), limit - 1);
    deepest = std::max(deepest, d);
    if (deepest > limit) break;
  }
  return deepest;
}

bool ReadWholeFile_G(const AString& path, std::string& out, AString* error) {
  // POSIX calls, not stdio: each reason is the errno of the very call that
  // failed, read right after it (stdio may change errno on success and leaves
  // it unset on some failures).
  const std::string p = path.ToUtf8();
  int fd;
  do fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (error) *error = SystemError("cannot open", path, errno);
    return false;
  }
  std::string data;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    if (error) *error = SystemError("cannot read", path, err);
    return false;
  }
  // A regular file is read straight into a string of its size; the rest (a
  // pipe, a device, a file that grew since) through a small buffer.
  if (S_ISREG(st.st_mode) && st.st_size > 0) data.resize(static_cast<size_t>(st.st_size));
  size_t have = 0;
  char buf[65536];
  for (;;) {
    const bool direct = have < data.size();
    char* const to = direct ? data.data() + have : buf;
    const ssize_t n = ::read(fd, to, direct ? data.size() - have : sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      if (error) *error = SystemError("cannot read", path, err);
      return false;
    }
    if (n == 0) break;
    if (direct) {
      have += static_cast<size_t>(n);
    } else {
      data.append(buf, static_cast<size_t>(n));
      have = data.size();
      // What has no known size (a device, a pipe) must end in reason: one
      // that never ends (/dev/zero) would take all the memory.
      if (have - std::min<size_t>(have, static_cast<size_t>(std::max<off_t>(st.st_size, 0))) > k_MaxUnsizedReadBytes) {
        ::close(fd);
        if (error)
          *error = AString::FromUtf8("cannot read '" + path.ToUtf8() + "': it does not end within " +
                                     std::to_string(k_MaxUnsizedReadBytes >> 20) + " MB of what its size said");
        return false;
      }
    }
  }
  ::close(fd);  // read-only: a failing close loses nothing
  data.resize(have);
  out = std::move(data);
  return true;
}

bool WriteBlockFile(const AString& path, const CBlock& block, AString* error) {
  if (BlockDepth_G(block) > k_MaxBlockDepth) {
    if (error)
      *error = AString::FromUtf8("cannot write '" + path.ToUtf8() + "': blocks nested deeper than " +
                                 std::to_string(k_MaxBlockDepth) + " levels could not be read back");
    return false;
  }
  const std::string text = WriteBlockText(block);
  CReplacingFile file;
  std::string why;
  if (!file.Open(path, why) || !file.Write(text, why) || !file.Commit(why)) {
    if (error) *error = AString::FromUtf8("cannot write '" + path.ToUtf8() + "': " + why);
    return false;
  }
  return true;
}

namespace {

// Files from this size on are parsed from a mapping instead of a copy.
constexpr off_t k_MapFromBytes = off_t{2} << 20;

// A large regular file's text mapped read-only into memory. The pages are the
// file's own, so a large project is parsed without a second copy of its text
// on the heap. Smaller files are simply read: a mapping would save little, and
// a file cut short by another program while it is mapped is a fault for the
// reader. Empty when the file is small, not a regular file or cannot be
// mapped; the caller then reads it whole.
class MappedFile {
public:
  explicit MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= k_MapFromBytes) {
      void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        m_Data = static_cast<const char*>(p);
        m_Size = static_cast<size_t>(st.st_size);
        madvise(p, m_Size, MADV_SEQUENTIAL);
      }
    }
    ::close(fd);
  }
  ~MappedFile() {
    if (m_Data) munmap(const_cast<char*>(m_Data), m_Size);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  bool IsMapped() const { return m_Data != nullptr; }
  std::string_view Text() const { return {m_Data, m_Size}; }

private:
  const char* m_Data = nullptr;
  size_t m_Size = 0;
};

}  // namespace

ReadError ReadBlockFile(const AString& path, CBlock& out, AString* error) {
  return ReadBlockFile(path, out, nullptr, error);
}

ReadError ReadBlockFile(const AString& path, CBlock& out, BlockLines* lines, AString* error) {
  AString why;
  ReadError r;
  const MappedFile mapped(path.ToUtf8());
  if (mapped.IsMapped()) {
    r = ReadWholeBlockText(mapped.Text(), out, &why, true, lines);
  } else {
    std::string text;
    if (!ReadWholeFile_G(path, text, error)) return k_CannotOpen;
    r = ReadWholeBlockText(text, out, &why, false, lines);
  }
  if (r != k_Read && error) *error = path + L", " + why;
  return r;
}

std::uint32_t LineOfBlock_G(const BlockLines& lines, const CBlock* block) {
  const auto it = lines.find(block);
  return it == lines.end() ? 0 : it->second;
}

size_t CountItemSlabs_G() { return g_LiveSlabs.load(std::memory_order_relaxed); }

void AppendQuotedText_G(std::string& out, const AString& text) { AppendQuoted(out, text.str()); }

bool ParseQuotedText_G(std::string_view text, size_t& pos, AString& out) {
  if (pos >= text.size() || text[pos] != '\'') return false;
  Parser p(text, pos);
  std::wstring s;
  try {
    p.ParseQuoted(s);
  } catch (const ParseFailure&) {
    return false;
  }
  pos = p.Offset();
  out = AString(std::move(s));
  return true;
}

AString CBlock::Pack() const { return AString::FromUtf8(WriteBlockText(*this)); }

ReadError CBlock::Unpack(const AString& text, CBlock& out, AString* error) { return ReadBlockText(text.ToUtf8(), out, error); }

}  // namespace io
