// AString: the host's wide-character string, used for every name, key and text.
//
// It wraps std::wstring (UTF-32 on Linux). Files, the console and block text are
// UTF-8; the conversions are lossless: bytes that are not valid UTF-8 travel as
// the lone surrogates U+DC80..U+DCFF and come back out as the same bytes.
//
//   AString name("Port1");
//   AString msg = AString::Formatted(L"%s has %d faces", name, 6);
//   if (name.CompareNoCase(L"port1") == 0) { ... }
//
// Case-insensitive operations fold ASCII letters only, so they agree on every
// machine whatever its locale. Number formatting always uses the C locale.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

class AString {
public:
  AString() = default;
  AString(const wchar_t* s) : m_Str(s ? s : L"") {}
  AString(const wchar_t* s, size_t n) : m_Str(s, n) {}
  AString(std::wstring s) : m_Str(std::move(s)) {}
  AString(std::wstring_view s) : m_Str(s) {}
  // UTF-8 text.
  AString(const char* utf8);
  AString(const std::string& utf8);
  AString(size_t count, wchar_t ch) : m_Str(count, ch) {}
  // Numbers: integers in decimal, doubles in shortest round-trip form.
  explicit AString(int v);
  explicit AString(long v);
  explicit AString(long long v);
  explicit AString(unsigned v);
  explicit AString(unsigned long v);
  explicit AString(double v);

  static AString FromUtf8(std::string_view utf8);
  std::string ToUtf8() const;
  // 8-bit forms used by file names and exports; the same as UTF-8 here.
  std::string ASCII() const { return ToUtf8(); }
  std::string OEM() const { return ToUtf8(); }

  const std::wstring& str() const { return m_Str; }
  std::wstring& str() { return m_Str; }
  const wchar_t* c_str() const { return m_Str.c_str(); }
  size_t size() const { return m_Str.size(); }
  size_t length() const { return m_Str.size(); }
  int GetLength() const { return static_cast<int>(m_Str.size()); }
  bool empty() const { return m_Str.empty(); }
  bool IsEmpty() const { return m_Str.empty(); }
  void clear() { m_Str.clear(); }
  void Empty() { m_Str.clear(); }
  wchar_t operator[](size_t i) const { return m_Str[i]; }
  wchar_t& operator[](size_t i) { return m_Str[i]; }
  wchar_t GetAt(int i) const { return m_Str.at(static_cast<size_t>(i)); }

  // Comparison: <0, 0, >0. CompareNoCase folds ASCII letters only.
  int Compare(const AString& o) const { return m_Str.compare(o.m_Str) < 0 ? -1 : (m_Str == o.m_Str ? 0 : 1); }
  int CompareNoCase(const AString& o) const;
  bool EqualsNoCase(const AString& o) const { return CompareNoCase(o) == 0; }
  // Strict weak order for maps keyed without regard to case.
  struct NoCaseLess {
    bool operator()(const AString& a, const AString& b) const { return a.CompareNoCase(b) < 0; }
  };

  friend bool operator==(const AString& a, const AString& b) { return a.m_Str == b.m_Str; }
  friend bool operator==(const AString& a, const wchar_t* b) { return a.m_Str == (b ? b : L""); }
  friend auto operator<=>(const AString& a, const AString& b) { return a.m_Str <=> b.m_Str; }

  AString& operator+=(const AString& o) { m_Str += o.m_Str; return *this; }
  AString& operator+=(const wchar_t* o) { m_Str += o; return *this; }
  AString& operator+=(wchar_t c) { m_Str += c; return *this; }
  friend AString operator+(AString a, const AString& b) { a += b; return a; }
  friend AString operator+(AString a, const wchar_t* b) { a += b; return a; }
  friend AString operator+(const wchar_t* a, const AString& b) { return AString(a) + b; }

  // Substrings and search (positions are 0-based; -1 when not found).
  AString Left(int n) const;
  AString Right(int n) const;
  AString Mid(int first, int n = -1) const;
  int Find(const AString& what, int start = 0) const;
  int Find(wchar_t c, int start = 0) const;
  int ReverseFind(wchar_t c) const;
  int Replace(const AString& from, const AString& to);  // returns the count replaced
  bool StartsWith(const AString& prefix) const { return m_Str.starts_with(prefix.m_Str); }
  bool EndsWith(const AString& suffix) const { return m_Str.ends_with(suffix.m_Str); }

  AString& MakeUpper();
  AString& MakeLower();
  AString Upper() const { AString s(*this); return s.MakeUpper(); }
  AString Lower() const { AString s(*this); return s.MakeLower(); }
  AString& Trim();
  AString& TrimLeft();
  AString& TrimRight();
  AString Trimmed() const { AString s(*this); return s.Trim(); }

  // Splits at any of the delimiter characters; empty tokens are dropped.
  std::vector<AString> TokenizeString(const AString& delimiters = L" \t\r\n") const;

  // True for a complete decimal number: optional sign, digits with an optional
  // fraction, optional exponent; surrounding white space allowed.
  bool IsNumber() const;
  // Parses the whole text as a number (C locale); false leaves `out` unchanged.
  bool ToDouble(double& out) const;
  bool ToInt(long long& out) const;
  double AsDouble(double fallback = 0.0) const { double d = fallback; ToDouble(d); return d; }

  // Case-insensitive match of '*' (any run) and '?' (one character).
  bool WildcardMatch(const AString& pattern) const;

  // printf-style formatting: %s takes an AString, a wide or a UTF-8 string;
  // %d %i %u %x %X %o %c %f %e %g %G %p and %% as in C, always in the C locale.
  // A %s given a number prints the number; too few arguments print nothing.
  class FormatArg {
  public:
    template <class T>
    FormatArg(const T& v) { Set(v); }
    using Storage = std::variant<long long, unsigned long long, double, std::wstring, const void*>;
    const Storage& get() const { return m_V; }

  private:
    template <class T>
    void Set(const T& v) {
      if constexpr (std::is_same_v<T, AString>) m_V = v.str();
      else if constexpr (std::is_same_v<T, std::wstring>) m_V = v;
      else if constexpr (std::is_same_v<T, std::string>) m_V = AString(v).str();
      else if constexpr (std::is_convertible_v<T, const wchar_t*> && !std::is_same_v<T, std::nullptr_t>) m_V = std::wstring(v ? static_cast<const wchar_t*>(v) : L"");
      else if constexpr (std::is_convertible_v<T, const char*> && !std::is_same_v<T, std::nullptr_t>) m_V = AString(static_cast<const char*>(v)).str();
      else if constexpr (std::is_same_v<T, bool>) m_V = static_cast<long long>(v);
      else if constexpr (std::is_floating_point_v<T>) m_V = static_cast<double>(v);
      else if constexpr (std::is_enum_v<T>) m_V = static_cast<long long>(v);
      else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) m_V = static_cast<long long>(v);
      else if constexpr (std::is_integral_v<T>) m_V = static_cast<unsigned long long>(v);
      else if constexpr (std::is_pointer_v<T> || std::is_same_v<T, std::nullptr_t>) m_V = static_cast<const void*>(v);
      else static_assert(sizeof(T) == 0, "unsupported AString::Format argument");
    }
    Storage m_V;
  };
  static AString FormatV(const AString& fmt, const std::vector<FormatArg>& args);
  template <class... A>
  static AString Formatted(const AString& fmt, const A&... args) {
    return FormatV(fmt, std::vector<FormatArg>{FormatArg(args)...});
  }
  // MFC style: replaces this string with the formatted text.
  template <class... A>
  AString& Format(const AString& fmt, const A&... args) {
    *this = FormatV(fmt, std::vector<FormatArg>{FormatArg(args)...});
    return *this;
  }

  // Shortest text that reads back to exactly the same double ("0.1", "1e-310", "-0").
  static AString FromDouble(double v);

private:
  std::wstring m_Str;
};

// ASCII-only case folding shared by every case-insensitive comparison.
// The blanks of every text reader: Trim removes them and values and
// expressions skip them between tokens (space, tab, CR, LF, VT, FF).
inline bool IsBlank_G(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}
inline wchar_t FoldAsciiCase_G(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// Shortest round-trip text of a double in the C locale, as UTF-8.
std::string ShortestDoubleText_G(double v);
// Parses a complete double in the C locale (no surrounding junk); false on failure.
bool ParseDoubleText_G(std::string_view text, double& out);

std::ostream& operator<<(std::ostream& os, const AString& s);
// GoogleTest prints AStrings readably.
void PrintTo(const AString& s, std::ostream* os);

template <>
struct std::hash<AString> {
  size_t operator()(const AString& s) const noexcept { return std::hash<std::wstring>()(s.str()); }
};
