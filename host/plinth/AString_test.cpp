/*
 * Pins down the string's behaviour on its edge cases: bytes that do not decode, ASCII-only
 * folding, number syntax, wildcards, formatting and double text. Several tests run a table of
 * inputs, and SCOPED_TRACE names the row that failed. Results are checked through the public
 * methods and the two double-text functions.
 */
#include "host/plinth/AString.h"

#include <clocale>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

TEST(AString, Utf8RoundTripIsLosslessEvenForInvalidBytes) {
  // The zero-byte case gives its length explicitly, since construction from a bare literal would
  // stop at the zero.
  const std::string cases[] = {
      "", "plain", "Grüße €", "\xF0\x9F\x98\x80 emoji", "quote\" brace{ }\nline",
      std::string("\xFF\xFE raw \xC0\xAF overlong \xED\xA0\x80 surrogate", 28), std::string("nul\0inside", 10)};
  for (const auto& c : cases) {
    SCOPED_TRACE(c);
    EXPECT_EQ(AString::FromUtf8(c).ToUtf8(), c);
  }
  // Two of the letters take two bytes each, so the text is 7 bytes long in UTF-8 but 5 wide
  // characters.
  EXPECT_EQ(AString("Grüße").GetLength(), 5);
}

TEST(AString, CaseInsensitiveCompareFoldsAsciiOnly) {
  EXPECT_EQ(AString(L"Port1").CompareNoCase(L"pORT1"), 0);
  EXPECT_LT(AString(L"abc").CompareNoCase(L"ABD"), 0);
  EXPECT_GT(AString(L"abcd").CompareNoCase(L"ABC"), 0);
  EXPECT_NE(AString(L"Ä").CompareNoCase(L"ä"), 0);
  AString::NoCaseLess less;
  // False in both directions makes the two keys equivalent, so a map holds only one of them.
  EXPECT_FALSE(less(L"A", L"a"));
  EXPECT_FALSE(less(L"a", L"A"));
}

TEST(AString, TrimTokenizeAndNumbers) {
  EXPECT_EQ(AString(L"  a b \t\n").Trimmed(), AString(L"a b"));
  auto t = AString(L"a, b,,c").TokenizeString(L", ");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[2], AString(L"c"));
  struct { const wchar_t* text; bool number; } cases[] = {
      {L"1", true}, {L"-1.5", true}, {L" +2e10 ", true}, {L".5", true}, {L"5.", true},
      {L"", false}, {L"-", false}, {L"1e", false}, {L"1mm", false}, {L"0x10", false}, {L"1 2", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(AString(c.text).ToUtf8());
    EXPECT_EQ(AString(c.text).IsNumber(), c.number);
  }
}

TEST(AString, ToIntTakesOneSignOnly) {
  struct {
    const wchar_t* text;
    bool ok;
    long long value;
  } cases[] = {
      {L"3", true, 3},        {L"+3", true, 3},     {L"-3", true, -3},  {L" -3 ", true, -3},
      {L"+-3", false, 0},     {L"-+3", false, 0},   {L"++3", false, 0}, {L"--3", false, 0},
      {L"+", false, 0},       {L"-", false, 0},     {L"", false, 0},    {L"3x", false, 0},
      {L"9223372036854775807", true, 9223372036854775807LL}, {L"9223372036854775808", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(AString(c.text).ToUtf8());
    // No row expects this value, so a failed parse that wrote to v would show.
    long long v = 77;
    EXPECT_EQ(AString(c.text).ToInt(v), c.ok);
    EXPECT_EQ(v, c.ok ? c.value : 77);
  }
}

TEST(AString, WildcardMatchIsCaseInsensitive) {
  struct { const wchar_t* text; const wchar_t* pattern; bool match; } cases[] = {
      {L"Port1", L"port*", true}, {L"Port1", L"P?rt?", true}, {L"Port1", L"P?rt", false},
      {L"", L"*", true}, {L"abc", L"a*b*c", true}, {L"abcbxd", L"a*b?d", true}, {L"ab", L"a*c", false},
      {L"x", L"", false}, {L"", L"", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(AString(c.pattern).ToUtf8());
    EXPECT_EQ(AString(c.text).WildcardMatch(c.pattern), c.match);
  }
}

TEST(AString, FormatTakesAStringsAndUsesTheCLocale) {
  AString name(L"Würfel");
  EXPECT_EQ(AString::Formatted(L"%s has %d faces", name, 6), AString(L"Würfel has 6 faces"));
  EXPECT_EQ(AString::Formatted(L" ( %g, %g)\n", 1.5, -2.0), AString(L" ( 1.5, -2)\n"));
  // The precision pads 255 with zeros to eight digits, and the '-' flag puts the padding of ab on
  // its right.
  EXPECT_EQ(AString::Formatted(L"%8.8x|%-4s|%4s|100%%", 255u, AString(L"ab"), "cd"), AString(L"000000ff|ab  |  cd|100%"));
  EXPECT_EQ(AString::Formatted(L"%.3f %ld", 3.14159, 7L), AString(L"3.142 7"));
  // Too few arguments print nothing rather than reading garbage.
  EXPECT_EQ(AString::Formatted(L"a%db%s"), AString(L"ab"));
  // Null means that the locale is not installed; the check then runs in the unchanged locale and
  // nothing is put back. Where it is installed, its decimal comma would give 2,5 if it leaked in.
  const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(AString::Formatted(L"%.1f", 2.5), AString(L"2.5"));
  if (old) std::setlocale(LC_NUMERIC, "C");
}

TEST(AString, DoublesUseShortestRoundTripText) {
  const double cases[] = {0.1, 1e-310, -0.0, 1.7976931348623157e308, 1.0 / 3.0, 5e-324, 123456789.0};
  for (double d : cases) {
    SCOPED_TRACE(d);
    double back = 0;
    ASSERT_TRUE(ParseDoubleText_G(ShortestDoubleText_G(d), back));
    // -0.0 equals 0.0, so the sign needs a test of its own.
    EXPECT_EQ(std::signbit(back), std::signbit(d));
    EXPECT_EQ(back, d);
  }
  EXPECT_EQ(AString(0.1), AString(L"0.1"));
  double d = 0;
  EXPECT_FALSE(ParseDoubleText_G("1.5x", d));
  EXPECT_FALSE(ParseDoubleText_G("+-1", d));
}
