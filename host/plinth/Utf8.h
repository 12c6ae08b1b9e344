// UTF-8: the one encoder and strict decoder of a single code point, shared
// by AString (which passes invalid bytes through as escapes) and the block
// text reader and writer (which refuse them).
//
//   char buf[4];
//   char* end = EncodeUtf8_G(buf, U'\u00e9');            // 2 bytes
//   char32_t cp = 0;
//   int n = DecodeUtf8Sequence_G(buf, end, cp);           // 2, cp == U+00E9
#pragma once

#include <cstdint>

// Writes the UTF-8 form of `cp` (below 0x110000) at `p`, which has room for
// 4 bytes; answers the end of what was written.
inline char* EncodeUtf8_G(char* p, char32_t cp) {
  if (cp < 0x80) {
    *p++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *p++ = static_cast<char>(0xC0 | (cp >> 6));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *p++ = static_cast<char>(0xE0 | (cp >> 12));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *p++ = static_cast<char>(0xF0 | (cp >> 18));
    *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return p;
}

// Decodes the sequence that starts at `p` (before `end`): its length 1..4
// with `cp` set, or 0 (`cp` unspecified) when the bytes there are not valid
// UTF-8: a stray continuation byte, a cut sequence, an overlong form, a
// surrogate or a value past U+10FFFF.
inline int DecodeUtf8Sequence_G(const char* p, const char* end, char32_t& cp) {
  if (p >= end) return 0;
  const unsigned char c = static_cast<unsigned char>(*p);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  int len = 0;
  char32_t minCp = 0;
  if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, minCp = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, minCp = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, minCp = 0x10000;
  } else {
    return 0;
  }
  if (end - p < len) return 0;
  for (int k = 1; k < len; ++k) {
    const unsigned char cc = static_cast<unsigned char>(p[k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  if (cp < minCp || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}
