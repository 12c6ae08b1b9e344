#include "host/plinth/NamePaths.h"

#include <string>

AString NameAsPathPart_G(const AString& name) {
  if (name.empty()) return AString(L"%");
  if (name == L"." || name == L"..") return AString(name == L"." ? L"%2E" : L"%2E%2E");
  const std::string utf8 = name.ToUtf8();
  std::string out;
  out.reserve(utf8.size());
  static const char k_Hex[] = "0123456789ABCDEF";
  for (const char ch : utf8) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '%' || c == '/' || c == '\\' || c < 0x20 || c == 0x7F) {
      out += '%';
      out += k_Hex[c >> 4];
      out += k_Hex[c & 15];
    } else {
      out += ch;
    }
  }
  return AString::FromUtf8(out);
}
