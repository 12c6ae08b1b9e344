#include "host/plinth/NamePaths.h"

#include <cstdint>
#include <string>

namespace {

void AppendHex(std::wstring& out, unsigned value, int digits) {
  static const wchar_t k_Hex[] = L"0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += k_Hex[(value >> shift) & 15];
}

}  // namespace

AString NameAsPathPart_G(const AString& name) {
  if (name.empty()) return AString(L"%");
  if (name == L"." || name == L"..") return AString(name == L"." ? L"%2E" : L"%2E%2E");
  std::wstring out;
  out.reserve(name.str().size());
  for (const wchar_t ch : name.str()) {
    const auto c = static_cast<std::uint32_t>(ch);
    if (c == '%' || c == '/' || c == '\\' || c < 0x20 || c == 0x7F) {
      out += L'%';
      AppendHex(out, c, 2);
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      // A byte that was not UTF-8 (AString's escape): "%XX" of that byte, so
      // that it never meets the character whose UTF-8 holds the same bytes.
      out += L'%';
      AppendHex(out, c - 0xDC00, 2);
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      // Not a character at all: "%{XXXX}" of the unit.
      out += L"%{";
      AppendHex(out, c, c > 0xFFFF ? 8 : 4);
      out += L'}';
    } else {
      out += ch;
    }
  }
  return AString(out);
}
