// One UTF-8 coder: the strings' lenient decoding and the block text's strict
// reading agree on which bytes are valid UTF-8 and what they mean.
#include "host/plinth/Utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"

namespace {

TEST(Utf8, StringsAndBlockTextAgreeOnEverySequence) {
  struct Case {
    const char* what;
    std::string bytes;
    int length;  // 0: not valid UTF-8
    char32_t cp;
  };
  const Case cases[] = {
      {"ascii", "A", 1, U'A'},
      {"two bytes", "\xC3\xA9", 2, 0xE9},
      {"three bytes", "\xE2\x82\xAC", 3, 0x20AC},
      {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
      {"largest", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"overlong slash", "\xC0\xAF", 0, 0},
      {"overlong three", "\xE0\x80\xAF", 0, 0},
      {"surrogate", "\xED\xA0\x80", 0, 0},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
      {"stray continuation", "\x80", 0, 0},
      {"cut sequence", "\xE2\x82", 0, 0},
      {"bad continuation", "\xC3\x28", 0, 0},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char32_t cp = 0;
    EXPECT_EQ(DecodeUtf8Sequence_G(c.bytes.data(), c.bytes.data() + c.bytes.size(), cp), c.length);
    const AString s = AString::FromUtf8(c.bytes);
    // Whatever the bytes, the string gives them back.
    EXPECT_EQ(s.ToUtf8(), c.bytes);
    io::CBlock block;
    const AString text = AString::FromUtf8("$begin 'B'\n\tt='" + c.bytes + "'\n$end 'B'\n");
    const io::ReadError r = io::CBlock::Unpack(text, block);
    if (c.length == static_cast<int>(c.bytes.size())) {
      EXPECT_EQ(cp, c.cp);
      ASSERT_EQ(s.GetLength(), 1);
      EXPECT_EQ(static_cast<char32_t>(s.GetAt(0)), c.cp);
      ASSERT_EQ(r, 0);
      AString read;
      ASSERT_TRUE(block.FindNamedValue(L"t")->GetValue().GetString(read));
      EXPECT_EQ(read, s);
      // And the encoder writes the same bytes back.
      char buf[4];
      EXPECT_EQ(std::string(buf, EncodeUtf8_G(buf, c.cp)), c.bytes);
    } else {
      EXPECT_LT(r, 0);  // the block text refuses what the string escapes
      EXPECT_GE(s.GetLength(), 1);
      EXPECT_GE(static_cast<char32_t>(s.GetAt(0)), 0xDC80u);
    }
  }
}

}  // namespace
