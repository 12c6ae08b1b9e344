#include "host/plinth/AString.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <locale.h>
#include <ostream>

#include "host/plinth/Utf8.h"

namespace {

bool IsSpace(wchar_t c) { return IsBlank_G(c); }

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp >= 0xDC80 && cp <= 0xDCFF) {  // an escaped byte that was not valid UTF-8
    // Subtracting 0xDC00 restores the byte, so U+DCFF becomes 0xFF. The range starts at 0xDC80
    // because bytes below 0x80 are plain ASCII and need no escape.
    out += static_cast<char>(cp - 0xDC00);
    return;
  }
  char buf[4];
  out.append(buf, EncodeUtf8_G(buf, cp));
}

// Bytes that are not valid UTF-8 come through as the escapes U+DC80..U+DCFF,
// one per byte, so that ToUtf8 gives them back unchanged.
std::wstring DecodeUtf8(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  const char* p = s.data();
  const char* const end = p + s.size();
  while (p < end) {
    char32_t cp = 0;
    const int len = DecodeUtf8Sequence_G(p, end, cp);
    if (len == 0) {
      // Only one byte is consumed, so decoding resumes right after it and a valid sequence that
      // follows is still found. The unsigned cast keeps 0xFF at 255, giving U+DCFF; a negative
      // char would fall below the escape range.
      out += static_cast<wchar_t>(0xDC00 + static_cast<unsigned char>(*p++));
      continue;
    }
    out += static_cast<wchar_t>(cp);
    p += len;
  }
  return out;
}

locale_t CLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr);
  return loc;
}

// snprintf under the C locale, whatever the process locale is.
std::string CFormat(const char* format, double v) {
  locale_t old = uselocale(CLocale());
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, format, v);
  std::string r;
  // snprintf returns the full length without the terminator, so a result of 512 does not fit in
  // 512 bytes. The retry needs n + 1 bytes, and the last resize drops the terminator again.
  if (n >= static_cast<int>(sizeof buf)) {
    r.resize(static_cast<size_t>(n) + 1);
    std::snprintf(r.data(), r.size(), format, v);
    r.resize(static_cast<size_t>(n));
  } else if (n > 0) {
    r.assign(buf, static_cast<size_t>(n));
  }
  uselocale(old);
  return r;
}

template <class T>
std::string CFormatInt(const char* format, T v) {
  char buf[128];
  int n = std::snprintf(buf, sizeof buf, format, v);
  // The returned length can exceed the buffer, so the copy stops at the 127 characters that were
  // really written; an error gives an empty string.
  return n > 0 ? std::string(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1)) : std::string();
}

}  // namespace

std::string ShortestDoubleText_G(double v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

bool ParseDoubleText_G(std::string_view text, double& out) {
  if (text.empty()) return false;
  std::string_view t = text;
  // from_chars takes no leading '+', so it is stripped here. A second sign must then be refused,
  // or "+-1" would read as -1.
  if (t.front() == '+') {
    t.remove_prefix(1);
    if (t.empty() || t.front() == '-' || t.front() == '+') return false;
  }
  double v = 0;
  auto res = std::from_chars(t.data(), t.data() + t.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    // Underflow to a subnormal or zero and overflow to infinity read as the
    // nearest double, as strtod does.
    std::string tmp(t);
    locale_t old = uselocale(CLocale());
    char* end = nullptr;
    v = std::strtod(tmp.c_str(), &end);
    uselocale(old);
    // strtod stops at the first character it cannot use, so "1e400" reads as infinity but "1e400x"
    // fails.
    if (end != tmp.c_str() + tmp.size()) return false;
    out = v;
    return true;
  }
  if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return false;
  out = v;
  return true;
}

AString::AString(const char* utf8) : m_Str(utf8 ? DecodeUtf8(utf8) : std::wstring()) {}
AString::AString(const std::string& utf8) : m_Str(DecodeUtf8(utf8)) {}
AString::AString(int v) : m_Str(std::to_wstring(v)) {}
AString::AString(long v) : m_Str(std::to_wstring(v)) {}
AString::AString(long long v) : m_Str(std::to_wstring(v)) {}
AString::AString(unsigned v) : m_Str(std::to_wstring(v)) {}
AString::AString(unsigned long v) : m_Str(std::to_wstring(v)) {}
AString::AString(double v) : m_Str(FromDouble(v).m_Str) {}

// The view carries its own length, so zero bytes inside the text survive, whereas the const char*
// constructor stops at the first one.
AString AString::FromUtf8(std::string_view utf8) { return AString(DecodeUtf8(utf8)); }

std::string AString::ToUtf8() const {
  std::string out;
  out.reserve(m_Str.size());
  for (wchar_t c : m_Str) AppendUtf8(out, static_cast<char32_t>(c));
  return out;
}

AString AString::FromDouble(double v) { return AString(ShortestDoubleText_G(v)); }

int AString::CompareNoCase(const AString& o) const {
  const size_t n = std::min(m_Str.size(), o.m_Str.size());
  for (size_t i = 0; i < n; ++i) {
    wchar_t a = FoldAsciiCase_G(m_Str[i]);
    wchar_t b = FoldAsciiCase_G(o.m_Str[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (m_Str.size() == o.m_Str.size()) return 0;
  return m_Str.size() < o.m_Str.size() ? -1 : 1;
}

AString AString::Left(int n) const {
  if (n <= 0) return AString();
  return AString(m_Str.substr(0, static_cast<size_t>(n)));
}

AString AString::Right(int n) const {
  if (n <= 0) return AString();
  // Without the clamp, the subtraction below would wrap around when n exceeds the length.
  size_t k = std::min(static_cast<size_t>(n), m_Str.size());
  return AString(m_Str.substr(m_Str.size() - k));
}

// A negative first moves to 0 without shortening n, so Mid(-2, 3) returns the first three
// characters. A negative n means the rest of the text.
AString AString::Mid(int first, int n) const {
  if (first < 0) first = 0;
  if (static_cast<size_t>(first) >= m_Str.size()) return AString();
  if (n < 0) return AString(m_Str.substr(static_cast<size_t>(first)));
  return AString(m_Str.substr(static_cast<size_t>(first), static_cast<size_t>(n)));
}

int AString::Find(const AString& what, int start) const {
  if (start < 0) start = 0;
  size_t p = m_Str.find(what.m_Str, static_cast<size_t>(start));
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int AString::Find(wchar_t c, int start) const {
  if (start < 0) start = 0;
  size_t p = m_Str.find(c, static_cast<size_t>(start));
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int AString::ReverseFind(wchar_t c) const {
  size_t p = m_Str.rfind(c);
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int AString::Replace(const AString& from, const AString& to) {
  // An empty pattern matches at every position, so the loop below would keep finding it.
  if (from.empty()) return 0;
  int count = 0;
  size_t pos = 0;
  while ((pos = m_Str.find(from.m_Str, pos)) != std::wstring::npos) {
    m_Str.replace(pos, from.size(), to.m_Str);
    // Skipping the inserted text keeps it from being searched again: "a" to "aa" turns "aba" into
    // "aabaa" with a count of 2.
    pos += to.size();
    ++count;
  }
  return count;
}

AString& AString::MakeUpper() {
  for (auto& c : m_Str)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return *this;
}

AString& AString::MakeLower() {
  for (auto& c : m_Str) c = FoldAsciiCase_G(c);
  return *this;
}

AString& AString::TrimLeft() {
  size_t i = 0;
  while (i < m_Str.size() && IsSpace(m_Str[i])) ++i;
  m_Str.erase(0, i);
  return *this;
}

AString& AString::TrimRight() {
  size_t n = m_Str.size();
  while (n > 0 && IsSpace(m_Str[n - 1])) --n;
  m_Str.resize(n);
  return *this;
}

AString& AString::Trim() { return TrimRight().TrimLeft(); }

std::vector<AString> AString::TokenizeString(const AString& delimiters) const {
  std::vector<AString> out;
  std::wstring cur;
  for (wchar_t c : m_Str) {
    if (delimiters.m_Str.find(c) != std::wstring::npos) {
      if (!cur.empty()) out.emplace_back(std::move(cur));
      // A moved-from string has an unspecified value, so it must be cleared before it is reused.
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.emplace_back(std::move(cur));
  return out;
}

bool AString::IsNumber() const {
  AString t = Trimmed();
  const std::wstring& s = t.m_Str;
  size_t i = 0;
  if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) ++i;
  // Counts digits on both sides of the point, so ".5" and "5." pass while "." and "-" fail.
  size_t digits = 0;
  while (i < s.size() && s[i] >= L'0' && s[i] <= L'9') { ++i; ++digits; }
  if (i < s.size() && s[i] == L'.') {
    ++i;
    while (i < s.size() && s[i] >= L'0' && s[i] <= L'9') { ++i; ++digits; }
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == L'e' || s[i] == L'E')) {
    ++i;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) ++i;
    size_t ed = 0;
    while (i < s.size() && s[i] >= L'0' && s[i] <= L'9') { ++i; ++ed; }
    if (ed == 0) return false;
  }
  return i == s.size();
}

bool AString::ToDouble(double& out) const {
  AString t = Trimmed();
  // Filters out words that from_chars would accept, such as "inf" and "nan". A number that is too
  // large, like "1e400", still passes and yields infinity.
  if (!t.IsNumber()) return false;
  return ParseDoubleText_G(t.ToUtf8(), out);
}

bool AString::ToInt(long long& out) const {
  std::string t = Trimmed().ToUtf8();
  if (t.empty()) return false;
  const char* b = t.data();
  // One sign only: from_chars takes a '-', so a '+' must not be followed by one.
  if (*b == '+') {
    ++b;
    if (b < t.data() + t.size() && *b == '-') return false;
  }
  long long v = 0;
  auto res = std::from_chars(b, t.data() + t.size(), v);
  // Rejects overflow as well as trailing text: 9223372036854775808 is one past the largest long
  // long and sets an error code.
  if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return false;
  out = v;
  return true;
}

bool AString::WildcardMatch(const AString& pattern) const {
  // Iterative match with backtracking to the last '*': linear in practice.
  const std::wstring& s = m_Str;
  const std::wstring& p = pattern.m_Str;
  size_t si = 0, pi = 0, star = std::wstring::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == L'?' || FoldAsciiCase_G(p[pi]) == FoldAsciiCase_G(s[si]))) {
      ++si; ++pi;
    } else if (pi < p.size() && p[pi] == L'*') {
      // Remembers the star and lets its run start empty; mark is the text position just after that
      // run.
      star = pi++;
      mark = si;
    } else if (star != std::wstring::npos) {
      // A mismatch lengthens the last star's run by one character and retries the pattern after
      // it. For "abcbxd" against "a*b?d", the first try fails when 'd' meets the second 'b', so
      // the run grows from empty to "bc" and the second 'b' then leads to a match.
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == L'*') ++pi;
  // The text is used up, so a pattern with more than stars left fails: "ab" against "a*c" still
  // has its 'c'.
  return pi == p.size();
}

AString AString::FormatV(const AString& fmtS, const std::vector<FormatArg>& args) {
  const std::wstring& fmt = fmtS.m_Str;
  std::wstring out;
  size_t argi = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    wchar_t c = fmt[i];
    if (c != L'%') { out += c; continue; }
    if (i + 1 < fmt.size() && fmt[i + 1] == L'%') { out += L'%'; ++i; continue; }
    // %[flags][width][.precision][length]conversion: `directive` collects the
    // printf directive up to the conversion letter ("%-08.3").
    std::string directive = "%";
    size_t j = i + 1;
    while (j < fmt.size() && std::wstring_view(L"-+ #0").find(fmt[j]) != std::wstring_view::npos) directive += static_cast<char>(fmt[j++]);
    // Appends one number to the directive, either the digits in the format or, for '*', the next
    // argument. A missing or non-integer argument counts as 0, and a width of -8 reads as the '-'
    // flag with width 8.
    auto readNum = [&](bool allowStar) {
      if (allowStar && j < fmt.size() && fmt[j] == L'*') {
        long long w = 0;
        if (argi < args.size()) {
          const auto& v = args[argi++].get();
          if (auto p = std::get_if<long long>(&v)) w = *p;
          else if (auto q = std::get_if<unsigned long long>(&v)) w = static_cast<long long>(*q);
        }
        directive += std::to_string(w);
        ++j;
        return;
      }
      while (j < fmt.size() && fmt[j] >= L'0' && fmt[j] <= L'9') directive += static_cast<char>(fmt[j++]);
    };
    readNum(true);
    if (j < fmt.size() && fmt[j] == L'.') { directive += '.'; ++j; readNum(true); }
    while (j < fmt.size() && std::wstring_view(L"hlLqjzt").find(fmt[j]) != std::wstring_view::npos) ++j;
    // A directive cut off by the end of the format is copied out as written, from its '%' on.
    if (j >= fmt.size()) { out.append(fmt, i, std::wstring::npos); break; }
    wchar_t conv = fmt[j];
    // Must be set before the continue below, so that the loop goes on after the conversion letter
    // in that case too.
    i = j;
    if (argi >= args.size()) continue;  // too few arguments: nothing printed
    const auto& v = args[argi++].get();
    std::string piece;
    // The three converters take whichever number the argument holds, so %d given 2.9 prints 2;
    // text and pointers count as zero.
    auto asLL = [&]() -> long long {
      if (auto p = std::get_if<long long>(&v)) return *p;
      if (auto p = std::get_if<unsigned long long>(&v)) return static_cast<long long>(*p);
      if (auto p = std::get_if<double>(&v)) return static_cast<long long>(*p);
      return 0;
    };
    auto asULL = [&]() -> unsigned long long {
      if (auto p = std::get_if<unsigned long long>(&v)) return *p;
      if (auto p = std::get_if<long long>(&v)) return static_cast<unsigned long long>(*p);
      if (auto p = std::get_if<double>(&v)) return static_cast<unsigned long long>(*p);
      return 0;
    };
    auto asD = [&]() -> double {
      if (auto p = std::get_if<double>(&v)) return *p;
      if (auto p = std::get_if<long long>(&v)) return static_cast<double>(*p);
      if (auto p = std::get_if<unsigned long long>(&v)) return static_cast<double>(*p);
      return 0.0;
    };
    switch (conv) {
      case L'd': case L'i':
        // Integers are stored widened, so the format's own length modifiers were dropped and ll is
        // put in: "%ld" becomes "%lld".
        piece = CFormatInt((directive + "lld").c_str(), asLL());
        break;
      case L'u': case L'x': case L'X': case L'o':
        // The widening shows here: an int of -1 under %x prints sixteen f digits, not eight.
        piece = CFormatInt((directive + "ll" + static_cast<char>(conv)).c_str(), asULL());
        break;
      case L'c': {
        std::wstring w(1, static_cast<wchar_t>(asLL()));
        piece = AString(w).ToUtf8();
        break;
      }
      case L'f': case L'F': case L'e': case L'E': case L'g': case L'G': case L'a': case L'A':
        piece = CFormat((directive + static_cast<char>(conv)).c_str(), asD());
        break;
      case L'p': {
        const void* p = nullptr;
        if (auto q = std::get_if<const void*>(&v)) p = *q;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%p", p);
        piece = buf;
        break;
      }
      // An unknown conversion letter also lands here and prints its argument as text; a pointer
      // leaves the text empty.
      case L's': case L'S': default: {
        std::wstring text;
        if (auto p = std::get_if<std::wstring>(&v)) text = *p;
        else if (std::holds_alternative<double>(v)) text = FromDouble(asD()).m_Str;
        else if (std::holds_alternative<long long>(v)) text = std::to_wstring(asLL());
        else if (std::holds_alternative<unsigned long long>(v)) text = std::to_wstring(asULL());
        // Width and precision apply to characters, not bytes.
        std::string flags = directive.substr(1);
        bool left = flags.find('-') != std::string::npos;
        size_t width = 0, prec = std::wstring::npos;
        size_t k = 0;
        while (k < flags.size() && std::string_view("-+ #0").find(flags[k]) != std::string_view::npos) ++k;
        size_t wstart = k;
        while (k < flags.size() && isdigit(static_cast<unsigned char>(flags[k]))) ++k;
        if (k > wstart) width = std::stoul(flags.substr(wstart, k - wstart));
        if (k < flags.size() && flags[k] == '.') {
          ++k;
          size_t ps = k;
          while (k < flags.size() && isdigit(static_cast<unsigned char>(flags[k]))) ++k;
          prec = k > ps ? std::stoul(flags.substr(ps, k - ps)) : 0;
        }
        // Cut before padding: "%5.2s" with "abc" gives three blanks and then "ab".
        if (prec < text.size()) text.resize(prec);
        if (text.size() < width) {
          std::wstring pad(width - text.size(), L' ');
          text = left ? text + pad : pad + text;
        }
        out += text;
        // The text is already wide and appended, so the UTF-8 step after the switch is skipped.
        continue;
      }
    }
    out += AString::FromUtf8(piece).m_Str;
  }
  return AString(std::move(out));
}

std::ostream& operator<<(std::ostream& os, const AString& s) { return os << s.ToUtf8(); }
void PrintTo(const AString& s, std::ostream* os) { *os << '"' << s.ToUtf8() << '"'; }
