#include "host/plinth/BlockText.h"
#include "host/plinth/BlockLines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "host/testing/AsNobody.h"

namespace {

using io::CBlock;
using io::CBlock_func;
using io::CBlock_named_value;
using io::CBlock_value;
using io::CBlock_vec;

std::uint64_t Bits(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

double FromBits(std::uint64_t b) {
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

// Names and texts that a naive quoting would break.
std::vector<AString> TrickyTexts() {
  return {
      L"",
      L"plain",
      L"_under_score9",
      L"9starts_with_digit",
      L"two words",
      L"it's",
      L"'",
      L"''",
      L"say \"hi\"",
      L"{brace} [bracket] (paren)",
      L"a=b",
      L"a, b",
      L"new\nline",
      L"\r\n",
      L"tab\there",
      L"back\\slash\\",
      L"\\'",
      L"$begin 'x'",
      L"$end",
      L"# not a comment",
      L"true",
      L"1",
      L"-2.5e3",
      L"nan",
      L"Grüße € 日本",
      L"\U0001F600 emoji",
      L"\x01\x1F\x7F\x85 controls",
      AString(std::wstring(L"nul\0inside", 10)),
      AString(std::wstring(1, static_cast<wchar_t>(0xD800))),  // lone surrogates
      AString(std::wstring(1, static_cast<wchar_t>(0xDCC3))),
      AString(std::wstring{static_cast<wchar_t>(0xDCC3), static_cast<wchar_t>(0xDCA9)}),
      AString(std::wstring(1, static_cast<wchar_t>(0x110000))),  // past Unicode
      AString(std::wstring(1, static_cast<wchar_t>(-1))),
      L"\xFEFF bom inside",
  };
}

// TrickyTexts, and runs of plain ASCII long enough to be copied in groups
// with one character that needs care (a quote, a backslash, a control
// character, a letter past ASCII, a value past 0x7FFFFFFF) at every place of
// the run.
std::vector<AString> TrickyAndRunTexts() {
  std::vector<AString> out = TrickyTexts();
  for (wchar_t odd : {L'\'', L'\\', L'\n', L'\x1F', L'\x7F', L'\xE9', static_cast<wchar_t>(0x80000027)}) {
    for (size_t at = 0; at < 10; ++at) {
      std::wstring t = L"Boundary12";
      t[at] = odd;
      out.emplace_back(t);
    }
  }
  return out;
}

std::vector<double> TrickyDoubles() {
  return {0.0,
          -0.0,
          0.1,
          -0.1,
          1.0,
          -1.0,
          100.0,
          1e21,
          1e22,
          123456789012345678.0,
          0.30000000000000004,
          1.0 / 3.0,
          1e-310,
          -1e-310,
          5e-324,
          2.2250738585072014e-308,
          2.2250738585072009e-308,
          1.7976931348623157e308,
          -1.7976931348623157e308,
          9007199254740993.0,
          std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN(),
          -std::numeric_limits<double>::quiet_NaN(),
          FromBits(0x7ff0000000000001ULL),  // signalling NaN with a payload
          FromBits(0xfff80000deadbeefULL)};
}

CBlock RoundTrip(const CBlock& b) {
  CBlock back(L"untouched");
  AString why;
  EXPECT_EQ(io::ReadBlockText(io::WriteBlockText(b), back, &why), 0) << why.ToUtf8() << "\n" << io::WriteBlockText(b);
  return back;
}

// A block with values of every kind, functions, lists and nesting.
CBlock ProjectLikeBlock() {
  CBlock root(L"Design");
  root << CBlock_named_value(L"Name", CBlock_value(L"EMDesign1"));
  root << CBlock_named_value(L"Version", CBlock_value(3));
  root << CBlock_named_value(L"Solved", CBlock_value(false));
  root << CBlock_named_value(L"Tolerance", CBlock_value(1e-6));
  CBlock bounds(L"Boundaries");
  for (int i = 0; i < 3; ++i) {
    CBlock port(AString::Formatted(L"Port%d", i + 1));
    port << CBlock_named_value(L"ID", CBlock_value(i));
    port << CBlock_named_value(L"BoundType", CBlock_value(L"Wave Port"));
    port << CBlock_named_value(L"Impedance", CBlock_value(50.0));
    CBlock_func pt(L"point");
    pt << CBlock_value(0.1 * i) << CBlock_value(-2.0);
    pt.AddNamed(L"h", CBlock_value(0.5));
    pt.AddNamed(L"unit name", CBlock_value(L"mm"));
    port << pt;
    CBlock_vec faces(L"Faces");
    faces << CBlock_value(10 + i) << CBlock_value(11 + i);
    port << faces;
    bounds << port;
  }
  root << bounds;
  root << CBlock(L"Empty");
  root << CBlock_func(L"NoArgs");
  root << CBlock_vec(L"NoValues");
  return root;
}

TEST(BlockText, GoldenFormOfASmallBlock) {
  CBlock b(L"Port 1");
  b << CBlock_named_value(L"Name", CBlock_value(L"it's"));
  b << CBlock_named_value(L"Ratio", CBlock_value(1.0));
  b << CBlock_named_value(L"Count", CBlock_value(2));
  b << CBlock_named_value(L"On", CBlock_value(true));
  CBlock_func f(L"point");
  f << CBlock_value(1.5) << CBlock_value(L"x");
  f.AddNamed(L"h", CBlock_value(-0.0));
  b << f;
  CBlock_vec v(L"ids");
  v << CBlock_value(1) << CBlock_value(1e300);
  b << v;
  CBlock sub(L"sub");
  sub << CBlock_named_value(L"key with space", CBlock_value(L"a\nb"));
  b << sub;
  EXPECT_EQ(io::WriteBlockText(b),
            "$begin 'Port 1'\n"
            "\tName='it\\'s'\n"
            "\tRatio=1.0\n"
            "\tCount=2\n"
            "\tOn=true\n"
            "\tpoint(1.5, 'x', h=-0.0)\n"
            "\tids[1, 1e+300]\n"
            "\t$begin 'sub'\n"
            "\t\t'key with space'='a\\nb'\n"
            "\t$end 'sub'\n"
            "$end 'Port 1'\n");
}

TEST(BlockText, TrickyNamesAndTextsRoundTripExactly) {
  for (const AString& t : TrickyAndRunTexts()) {
    SCOPED_TRACE(::testing::PrintToString(t));
    CBlock b(t);
    b << CBlock_named_value(t, CBlock_value(t));
    CBlock_func f(t);
    f << CBlock_value(t);
    f.AddNamed(t, CBlock_value(t));
    b << f;
    CBlock_vec v(t);
    v << CBlock_value(t) << CBlock_value(t);
    b << v;
    CBlock sub(t);
    sub << CBlock_named_value(L"x", CBlock_value(t));
    b << sub;
    const std::string text = io::WriteBlockText(b);
    // The text is valid UTF-8: decoding it needs no escaped raw bytes.
    const AString decoded = AString::FromUtf8(text);
    for (wchar_t c : decoded.str()) ASSERT_FALSE(c >= 0xDC80 && c <= 0xDCFF) << text;
    const CBlock back = RoundTrip(b);
    EXPECT_EQ(back, b) << text;
  }
}

TEST(BlockText, DoublesRoundTripToTheLastBit) {
  for (double d : TrickyDoubles()) {
    SCOPED_TRACE(::testing::PrintToString(Bits(d)));
    CBlock b(L"D");
    b << CBlock_named_value(L"d", CBlock_value(d));
    CBlock_func f(L"f");
    f << CBlock_value(d);
    b << f;
    const std::string text = io::WriteBlockText(b);
    const CBlock back = RoundTrip(b);
    double got = 0;
    ASSERT_NE(back.FindNamedValue(L"d"), nullptr);
    ASSERT_TRUE(back.FindNamedValue(L"d")->GetValue().IsDouble()) << text;
    back.FindNamedValue(L"d")->GetValue().GetDouble(got);
    EXPECT_EQ(Bits(got), Bits(d)) << text;
    ASSERT_EQ(back.FindFunc(L"f")->GetNumArgs(), 1u);
    back.FindFunc(L"f")->GetArg(0).GetValue().GetDouble(got);
    EXPECT_EQ(Bits(got), Bits(d)) << text;
    // Finite values are written in the shortest round-trip form.
    if (std::isfinite(d)) {
      std::string shortest = ShortestDoubleText_G(d);
      if (shortest.find_first_of(".e") == std::string::npos) shortest += ".0";
      EXPECT_NE(text.find("d=" + shortest + "\n"), std::string::npos) << text;
    }
  }
}

TEST(BlockText, ValueKindsAreKept) {
  const CBlock_value values[] = {CBlock_value(1.0),  CBlock_value(1),       CBlock_value(true),
                                 CBlock_value(false), CBlock_value(L"1"),    CBlock_value(L"true"),
                                 CBlock_value(L"1.0"), CBlock_value(L""),    CBlock_value(0),
                                 CBlock_value(std::numeric_limits<long long>::min()),
                                 CBlock_value(std::numeric_limits<long long>::max()), CBlock_value(-0.0)};
  CBlock b(L"K");
  CBlock_func f(L"f");
  CBlock_vec v(L"v");
  int i = 0;
  for (const auto& val : values) {
    b << CBlock_named_value(AString::Formatted(L"k%d", i++), val);
    f << val;
    f.AddNamed(L"n", val);
    v << val;
  }
  b << f << v;
  const CBlock back = RoundTrip(b);
  EXPECT_EQ(back, b);  // equality compares the kind and the bits
  i = 0;
  for (const auto& val : values) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.GetItem(static_cast<size_t>(i++)).AsNamedValue()->GetValue().get().index(), val.get().index());
  }
}

TEST(BlockText, ProjectLikeBlockAndPackUnpackAreIdentities) {
  const CBlock b = ProjectLikeBlock();
  EXPECT_EQ(RoundTrip(b), b);
  const AString packed = b.Pack();
  CBlock unpacked;
  ASSERT_EQ(CBlock::Unpack(packed, unpacked), 0);
  EXPECT_EQ(unpacked, b);
  EXPECT_EQ(unpacked.Pack(), packed);
  // Items keep their order.
  std::vector<AString> names;
  for (const auto& item : unpacked) names.push_back(item->GetName());
  EXPECT_EQ(names, (std::vector<AString>{L"Name", L"Version", L"Solved", L"Tolerance", L"Boundaries", L"Empty",
                                         L"NoArgs", L"NoValues"}));
}

// The reader makes each repeated name or text once; whatever it shares, every
// item must read back as written, also when thousands of distinct texts
// compete for the reader's cache and the same bytes appear as names, texts,
// argument names and block names.
TEST(BlockText, RepeatedAndCollidingTextsReadBackInPlace) {
  const std::vector<AString> tricky = TrickyTexts();
  CBlock root(L"Root");
  for (int i = 0; i < 12000; ++i) {
    const AString name = i % 3 ? AString::Formatted(L"n%d", i % 5000) : tricky[static_cast<size_t>(i) % tricky.size()];
    const AString text = i % 2 ? AString::Formatted(L"t%d", i % 7000) : tricky[static_cast<size_t>(i / 2) % tricky.size()];
    CBlock sub(text);
    sub << CBlock_named_value(name, CBlock_value(text));
    CBlock_func f(text);
    f.AddNamed(name, CBlock_value(name));
    f << CBlock_value(text);
    f.AddNamed(text, CBlock_value(i));
    sub << f;
    CBlock_vec v(name);
    v << CBlock_value(name) << CBlock_value(text);
    sub << v;
    root << sub;
  }
  EXPECT_EQ(RoundTrip(root), root);
}

TEST(BlockText, HandWrittenVariantsAreAccepted) {
  const std::string text =
      "\xEF\xBB\xBF# a settings file\r\n"
      "$begin Top   # bare block name\r\n"
      "  a = 1E5\r\n"
      "  'b c'='x' # comment after a value\r\n"
      "  f( 1 ,\n 'two' , k = 'v' , 'quoted key'=-inf , nan(0x7ff0000000000001) )\n"
      "  l[ ]\n"
      "  $begin 'Inner'\n"
      "  $end Inner\n"
      "$end 'Top'\n\n# trailing comment\n";
  CBlock b;
  AString why;
  ASSERT_EQ(io::ReadBlockText(text, b, &why), 0) << why.ToUtf8();
  EXPECT_EQ(b.GetName(), AString(L"Top"));
  double a = 0;
  EXPECT_TRUE(b.FindNamedValue(L"a")->GetValue().IsDouble());
  b.FindNamedValue(L"a")->GetValue().GetDouble(a);
  EXPECT_EQ(a, 1e5);
  const CBlock_func* f = b.FindFunc(L"f");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->GetNumArgs(), 5u);
  EXPECT_TRUE(f->GetArg(2).IsNamed());
  EXPECT_EQ(f->GetArg(3).GetName(), AString(L"quoted key"));
  double n = 0;
  f->GetArg(4).GetValue().GetDouble(n);
  EXPECT_EQ(Bits(n), 0x7ff0000000000001ULL);
  EXPECT_NE(b.FindBlock(L"Inner"), nullptr);
  EXPECT_NE(b.FindVec(L"l"), nullptr);
}

struct BadText {
  const char* text;
  int line;
  const char* message;  // a part of the message
};

TEST(BlockText, DamagedTextGivesAnErrorNamingTheLineAndLeavesTheOutput) {
  const BadText cases[] = {
      {"", 1, "expected '$begin'"},
      {"   \n  ", 2, "expected '$begin'"},
      {"$begin 'a'\n", 2, "expected '$end 'a''"},
      {"$begin 'a'\n\tf(1, 2\n$end 'a'\n", 3, "expected ',' or ')'"},
      {"$begin 'a'\n\tf(1 2)\n$end 'a'\n", 2, "expected ',' or ')'"},
      {"$begin 'a'\n\tf(1,)\n$end 'a'\n", 2, "expected a value"},
      {"$begin 'a'\n\tv[1, 2\n", 3, "expected ',' or ']'"},
      {"$begin 'a'\n\tx=\n$end 'a'\n", 3, "expected a value"},
      {"$begin 'a'\n\tx=word\n$end 'a'\n", 2, "unexpected word 'word'"},
      {"$begin 'a'\n\tx=1.5.3\n$end 'a'\n", 2, "unexpected '.'"},
      {"$begin 'a'\n\tx=12abc\n$end 'a'\n", 2, "unexpected 'a'"},
      {"$begin 'a'\n\tx=1.\n$end 'a'\n", 2, "digits after '.'"},
      {"$begin 'a'\n\tx=1e\n$end 'a'\n", 2, "exponent"},
      {"$begin 'a'\n\tx=99999999999999999999\n$end 'a'\n", 2, "integer out of range"},
      {"$begin 'a'\n\tx='open\n$end 'a'\n", 2, "not closed"},
      {"$begin 'a'\n\tx='bad \\q escape'\n$end 'a'\n", 2, "unknown escape"},
      {"$begin 'a'\n\tx='\\u{110000000}'\n$end 'a'\n", 2, "1 to 8 hex digits"},
      {"$begin 'a'\n\tx='\xC3('\n$end 'a'\n", 2, "invalid UTF-8"},
      {"$begin 'a'\n\tx='\xED\xA0\x80'\n$end 'a'\n", 2, "invalid UTF-8"},
      {"$begin 'a'\n\tx 1\n$end 'a'\n", 2, "expected '=', '(' or '['"},
      {"$begin 'a'\n\t$begin 'b'\n\t$end 'a'\n$end 'a'\n", 3, "does not close '$begin 'b''"},
      {"$begin 'a'\n\t$middle\n$end 'a'\n", 2, "unknown keyword"},
      {"$begin 'a'\n$end 'a'\nx=1\n", 3, "unexpected text after"},
      {"$begin 'a'\n$end 'a'\n$begin 'b'\n$end 'b'\n", 3, "unexpected text after"},
      {"$begin 'a'\n\tx='a''b'=1\n$end 'a'\n", 2, "unexpected '''"},
      {"$begin\n'a'\n$end 'a'\n", 1, "expected a block name"},
      {"$begin 'a'\n\tx=nan(0x7ff0000000000000)\n$end 'a'\n", 2, "not a NaN"},
      {"$begin 'a'\n\t\x01=1\n$end 'a'\n", 2, "byte 0x01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CBlock out = ProjectLikeBlock();
    const CBlock before = out;
    AString why;
    EXPECT_LT(io::ReadBlockText(c.text, out, &why), 0);
    EXPECT_EQ(out, before);
    const std::string msg = why.ToUtf8();
    EXPECT_EQ(msg.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << msg;
    EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
  }
}

TEST(BlockText, EveryTruncationIsAnError) {
  const std::string text = io::WriteBlockText(ProjectLikeBlock());
  const size_t full = text.find_last_not_of(" \t\r\n") + 1;
  const CBlock before = ProjectLikeBlock();
  for (size_t n = 0; n < full; ++n) {
    CBlock out = before;
    ASSERT_LT(io::ReadBlockText(std::string_view(text).substr(0, n), out), 0) << "cut at " << n;
    ASSERT_EQ(out, before);
  }
}

TEST(BlockText, RandomBytesAndMutationsNeverCrash) {
  std::mt19937 rng(20240611u);
  // Random bytes, plain and behind a valid opening line.
  for (int round = 0; round < 400; ++round) {
    std::string junk(rng() % 300, '\0');
    for (char& ch : junk) ch = static_cast<char>(rng());
    if (round % 2) junk = "$begin 'a'\n" + junk;
    CBlock out(L"keep");
    AString why;
    ASSERT_LT(io::ReadBlockText(junk, out, &why), 0);
    EXPECT_EQ(out, CBlock(L"keep"));
    EXPECT_EQ(why.ToUtf8().rfind("line ", 0), 0u);
  }
  // Mutations of a valid text: whatever reads must write and read back the same.
  const std::string text = io::WriteBlockText(ProjectLikeBlock());
  const char alphabet[] = "$'\\(),=[]#\n\t -.e0123456789abnu{}\xC3\xA9";
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string m = text;
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits && !m.empty(); ++e) {
      const size_t at = rng() % m.size();
      switch (rng() % 4) {
        case 0: m[at] = alphabet[rng() % (sizeof alphabet - 1)]; break;
        case 1: m.erase(at, 1 + rng() % 8); break;
        case 2: m.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
        default: m.insert(at, m.substr(rng() % m.size(), rng() % 40)); break;
      }
    }
    CBlock out;
    if (io::ReadBlockText(m, out) == 0) {
      ++accepted;
      EXPECT_EQ(RoundTrip(out), out) << m;
    }
  }
  EXPECT_LT(accepted, 3000);
}

TEST(BlockText, NestingIsLimited) {
  auto nested = [](int levels) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += "$begin 'n'\n";
    for (int i = 0; i < levels; ++i) s += "$end 'n'\n";
    return s;
  };
  CBlock out;
  AString why;
  EXPECT_EQ(io::ReadBlockText(nested(io::k_MaxBlockDepth), out, &why), 0) << why.ToUtf8();
  EXPECT_EQ(io::BlockDepth_G(out), io::k_MaxBlockDepth);
  EXPECT_EQ(RoundTrip(out), out);
  CBlock keep(L"keep");
  EXPECT_LT(io::ReadBlockText(nested(io::k_MaxBlockDepth + 1), keep, &why), 0);
  EXPECT_NE(why.ToUtf8().find("line 1001: blocks nested deeper than 1000"), std::string::npos) << why.ToUtf8();
  // Far deeper input (only openings, as hostile input would be) fails as fast.
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "$begin n\n";
  EXPECT_LT(io::ReadBlockText(deep, keep, &why), 0);
  EXPECT_EQ(keep, CBlock(L"keep"));
}

TEST(BlockText, ReadAtAPositionMovesPastTheBlock) {
  const std::string text = "junk before\n$begin 'x'\n\ta=1\n$end 'x'\n$begin 'y'\n$end 'y'\n";
  size_t pos = text.find("$begin");
  CBlock x, y;
  ASSERT_EQ(io::ReadBlockTextAt(text, pos, x), 0);
  ASSERT_EQ(io::ReadBlockTextAt(text, pos, y), 0);
  EXPECT_EQ(x.GetName(), AString(L"x"));
  EXPECT_EQ(y.GetName(), AString(L"y"));
  size_t bad = 0;
  AString why;
  EXPECT_LT(io::ReadBlockTextAt(text, bad, x, &why), 0);
  EXPECT_EQ(bad, 0u);
  EXPECT_EQ(why.ToUtf8().rfind("line 1:", 0), 0u);
}

class BlockFile : public ::testing::Test {
protected:
  void SetUp() override {
    m_Dir = TempDirOthersCanReach(::testing::TempDir()) / ("blockfile-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_Dir);
  }
  void TearDown() override { std::filesystem::remove_all(m_Dir); }
  AString Path(const char* name) const { return AString((m_Dir / name).string()); }
  std::filesystem::path m_Dir;
};

TEST_F(BlockFile, WriteAndReadBack) {
  const CBlock b = ProjectLikeBlock();
  const AString path = Path("design.kdata");
  AString why;
  ASSERT_TRUE(io::WriteBlockFile(path, b, &why)) << why.ToUtf8();
  CBlock back;
  ASSERT_EQ(io::ReadBlockFile(path, back, &why), 0) << why.ToUtf8();
  EXPECT_EQ(back, b);
  // Overwriting replaces the content and leaves no temporary file behind.
  CBlock small(L"small");
  ASSERT_TRUE(io::WriteBlockFile(path, small));
  ASSERT_EQ(io::ReadBlockFile(path, back), 0);
  EXPECT_EQ(back, small);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Dir), std::filesystem::directory_iterator()), 1);
}

// Large files are parsed from a mapping of the file that is given back as
// the reading goes, into items kept in slabs: the same results, also for a
// damaged one, and parts of the tree outlive the tree.
TEST_F(BlockFile, LargeFileReadsBackExactly) {
  const size_t slabsBefore = io::CountItemSlabs_G();
  CBlock big(L"Big");
  const CBlock part = ProjectLikeBlock();
  const std::size_t partBytes = io::WriteBlockText(part).size();
  while (partBytes * big.size() < (std::size_t{5} << 19)) big << part;
  const AString path = Path("big.kdata");
  ASSERT_TRUE(io::WriteBlockFile(path, big));
  ASSERT_GE(std::filesystem::file_size(path.ToUtf8()), std::uintmax_t{5} << 19);
  {
    auto back = std::make_unique<CBlock>();
    AString why;
    ASSERT_EQ(io::ReadBlockFile(path, *back, &why), 0) << why.ToUtf8();
    EXPECT_EQ(*back, big);
    EXPECT_GT(io::CountItemSlabs_G(), slabsBefore);
    // Parts moved and copied out of the tree, used after it is gone.
    CBlock moved = std::move(*back->FindBlockForEdit(L"Design"));
    CBlock copied = static_cast<const CBlock&>(back->GetItem(back->size() - 1));
    back->RemoveItems(L"Design");
    back.reset();
    EXPECT_EQ(moved, part);
    EXPECT_EQ(copied, part);
    CBlock* bounds = copied.FindBlockForEdit(L"Boundaries");
    ASSERT_NE(bounds, nullptr);
    EXPECT_EQ(bounds->RemoveItems(L"Port2"), 1u);
    *bounds << CBlock(*bounds);
    EXPECT_EQ(RoundTrip(copied), copied);
  }
  EXPECT_EQ(io::CountItemSlabs_G(), slabsBefore);

  // Cut short inside the last part: the message names the file and the line,
  // as reading the same text from memory does.
  std::filesystem::resize_file(path.ToUtf8(), std::filesystem::file_size(path.ToUtf8()) - 40);
  std::string cutText;
  ASSERT_TRUE(io::ReadWholeFile_G(path, cutText));
  CBlock back(L"keep");
  AString why, inMemory;
  EXPECT_LT(io::ReadBlockFile(path, back, &why), 0);
  EXPECT_LT(io::ReadBlockText(cutText, back, &inMemory), 0);
  EXPECT_EQ(why, path + L", " + inMemory);
  EXPECT_NE(why.Find(L"big.kdata, line "), -1) << why.ToUtf8();
  EXPECT_EQ(back, CBlock(L"keep"));
  EXPECT_EQ(io::CountItemSlabs_G(), slabsBefore);

  // Damage past the first megabyte, where items are made in slabs: each read
  // refuses or reads text that writes back the same way.
  std::string whole = io::WriteBlockText(big);
  std::mt19937 rng(7);
  for (int i = 0; i < 3; ++i) {
    std::string damaged = whole;
    const size_t at = damaged.size() / 2 + rng() % (damaged.size() / 2);
    damaged[at] = "'=()[],$\n9x"[rng() % 12];
    {
      CBlock out(L"keep");
      if (io::ReadBlockText(damaged, out) == 0)
        EXPECT_EQ(RoundTrip(out), out);
      else
        EXPECT_EQ(out, CBlock(L"keep"));
    }
    EXPECT_EQ(io::CountItemSlabs_G(), slabsBefore) << i;
  }
}

TEST_F(BlockFile, FailuresAreReportedAndLoseNothing) {
  CBlock out(L"keep");
  AString why;
  EXPECT_EQ(io::ReadBlockFile(Path("missing"), out, &why), io::k_CannotOpen);
  EXPECT_NE(why.Find(L"missing"), -1);
  EXPECT_EQ(io::ReadBlockFile(AString(m_Dir.string()), out, &why), io::k_CannotOpen);  // a directory
  EXPECT_EQ(out, CBlock(L"keep"));

  // A truncated file: the message names the file and the line.
  const std::string text = io::WriteBlockText(ProjectLikeBlock());
  const AString cut = Path("cut.kdata");
  std::ofstream(cut.ToUtf8(), std::ios::binary) << text.substr(0, text.size() / 2);
  EXPECT_LT(io::ReadBlockFile(cut, out, &why), 0);
  EXPECT_NE(why.Find(L"cut.kdata, line "), -1) << why.ToUtf8();
  EXPECT_EQ(out, CBlock(L"keep"));

  // Unwritable places and unreadable depths leave the old file as it was.
  EXPECT_FALSE(io::WriteBlockFile(Path("no/such/dir/x"), out, &why));
  const AString existing = Path("existing.kdata");
  ASSERT_TRUE(io::WriteBlockFile(existing, out));
  CBlock deep(L"d");
  for (int i = 0; i < io::k_MaxBlockDepth; ++i) {
    CBlock wrap(L"d");
    wrap << std::move(deep);
    deep = std::move(wrap);
  }
  EXPECT_FALSE(io::WriteBlockFile(existing, deep, &why));
  EXPECT_NE(why.Find(L"nested deeper"), -1);
  CBlock back;
  ASSERT_EQ(io::ReadBlockFile(existing, back), 0);
  EXPECT_EQ(back, out);
}


// The answer of a child process that reads `path` as the user nobody: "read"
// or the message of the refusal.
std::string ReadAsNobody(const AString& path) {
  return AsNobody([&] {
    CBlock out;
    AString why;
    return io::ReadBlockFile(path, out, &why) == io::k_Read ? std::string("read") : why.ToUtf8();
  });
}

// A file that cannot be read is named with the reason of the call that
// failed, whatever errno held before; what the caller held is left as it was.
TEST_F(BlockFile, AFileThatCannotBeReadIsNamedWithTheTrueReason) {
  const AString missing = Path("missing.kdata");
  const AString folder = AString(m_Dir.string());
  struct Case {
    const char* what;
    AString path;
    const char* message;
  };
  const Case cases[] = {
      {"a missing file", missing, "cannot open '"},
      {"a folder", folder, "cannot read '"},
  };
  const int reasons[] = {ENOENT, EISDIR};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const std::string expected = c.message + c.path.ToUtf8() + "': " + std::strerror(reasons[i]);
    std::string text = "kept";
    AString why;
    errno = ENOSPC;  // stale: must not show
    EXPECT_FALSE(io::ReadWholeFile_G(c.path, text, &why));
    EXPECT_EQ(why.ToUtf8(), expected);
    EXPECT_EQ(text, "kept");
    CBlock out(L"keep");
    errno = ENOSPC;
    EXPECT_EQ(io::ReadBlockFile(c.path, out, &why), io::k_CannotOpen);
    EXPECT_EQ(why.ToUtf8(), expected);
    EXPECT_EQ(out, CBlock(L"keep"));
  }

  // A device that never ends is refused, not read until the memory runs out.
  if (std::filesystem::exists("/dev/zero")) {
    CBlock out(L"keep");
    AString why;
    EXPECT_EQ(io::ReadBlockFile(L"/dev/zero", out, &why), io::k_CannotOpen);
    EXPECT_EQ(why.ToUtf8().rfind("cannot read '/dev/zero': it does not end within 256 MB", 0), 0u) << why.ToUtf8();
    EXPECT_EQ(out, CBlock(L"keep"));
  }

  // A file whose size the system does not know (procfs says 0) is read to its end.
  std::string status;
  ASSERT_TRUE(io::ReadWholeFile_G(L"/proc/self/status", status));
  EXPECT_NE(status.find("Pid:"), std::string::npos);

  // A file another user may not read, read by a process that is not root.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ASSERT_EQ(::chmod(m_Dir.c_str(), 0755), 0);
  const AString secret = Path("secret.kdata");
  ASSERT_TRUE(io::WriteBlockFile(secret, CBlock(L"s")));
  ASSERT_EQ(::chmod(secret.ToUtf8().c_str(), 0600), 0);
  EXPECT_EQ(ReadAsNobody(secret), "cannot open '" + secret.ToUtf8() + "': " + std::strerror(EACCES));
  ASSERT_EQ(::chmod(secret.ToUtf8().c_str(), 0644), 0);
  EXPECT_EQ(ReadAsNobody(secret), "read");
}

// Every block of a file read can be placed on its "$begin" line, so that a
// reader that cannot take a block can say where it is.
TEST_F(BlockFile, BlocksReadArePlacedOnTheirLines) {
  const std::string text =
      "# a comment\n\n$begin 'Project'\n\tName='P'\n\t$begin 'Designs'\n\t\t$begin 'Design'\n"
      "\t\t\tNote='two\\nlines'\n\t\t$end 'Design'\n\n\t\t$begin 'Design'\n\t\t$end 'Design'\n"
      "\t$end 'Designs'\n$end 'Project'\n";
  const AString path = Path("lines.kproj");
  std::ofstream(path.ToUtf8(), std::ios::binary) << text;
  CBlock root;
  io::BlockLines lines;
  ASSERT_EQ(io::ReadBlockFile(path, root, &lines), 0);
  EXPECT_EQ(io::LineOfBlock_G(lines, &root), 3u);
  const CBlock* designs = root.FindBlock(L"Designs");
  ASSERT_NE(designs, nullptr);
  EXPECT_EQ(io::LineOfBlock_G(lines, designs), 5u);
  ASSERT_EQ(designs->size(), 2u);
  EXPECT_EQ(io::LineOfBlock_G(lines, designs->GetItem(0).AsBlock()), 6u);
  EXPECT_EQ(io::LineOfBlock_G(lines, designs->GetItem(1).AsBlock()), 10u);
  const CBlock built(L"built");
  EXPECT_EQ(io::LineOfBlock_G(lines, &built), 0u);
}

// A save keeps what the user set on the file it replaces: its protection,
// its mode, its link. Root's access() says every file is writable, so the
// refusal must come from the mode bits.
TEST_F(BlockFile, SaveKeepsTheOldFilesProtectionModeAndLink) {
  CBlock oldBlock(L"old"), newBlock(L"new");
  newBlock << CBlock_named_value(L"K", CBlock_value(1LL));
  auto text = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto mode = [](const std::filesystem::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
  };
  struct Case {
    const char* what;
    unsigned oldMode;
    bool viaLink;
    bool replaced;
    const char* reason;
  };
  const Case cases[] = {
      {"write-protected file", 0444, false, false, "read-only"},
      {"protected against its owner only", 0464, false, false, "read-only"},
      {"private file", 0600, false, true, ""},
      {"group-readable file", 0640, false, true, ""},
      {"link to a private file", 0600, true, true, ""},
      {"link to a protected file", 0400, true, false, "read-only"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path target = m_Dir / ("target" + std::to_string(n) + ".kdata");
    const std::filesystem::path link = m_Dir / ("link" + std::to_string(n++) + ".kdata");
    ASSERT_TRUE(io::WriteBlockFile(AString(target.string()), oldBlock));
    ASSERT_EQ(::chmod(target.c_str(), c.oldMode), 0);
    const std::string before = text(target);
    if (c.viaLink) std::filesystem::create_symlink(target.filename(), link);
    const std::filesystem::path saved = c.viaLink ? link : target;
    AString why;
    EXPECT_EQ(io::WriteBlockFile(AString(saved.string()), newBlock, &why), c.replaced);
    EXPECT_NE(why.Find(AString::FromUtf8(c.reason)), -1) << why.ToUtf8();
    if (!c.replaced) {
      EXPECT_NE(why.Find(AString(saved.string())), -1) << "the message names the file";
    }
    EXPECT_EQ(mode(target), c.oldMode);
    EXPECT_EQ(text(target) == before, !c.replaced);
    if (c.viaLink) {
      EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
    CBlock back;
    ASSERT_EQ(io::ReadBlockFile(AString(saved.string()), back), 0);
    EXPECT_EQ(back, c.replaced ? newBlock : oldBlock);
  }
  // A new file gets 0666 less the umask; no work file is left anywhere.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(io::WriteBlockFile(Path("fresh.kdata"), newBlock));
  ::umask(mask);
  EXPECT_EQ(mode(m_Dir / "fresh.kdata"), 0644u);
  for (const auto& e : std::filesystem::directory_iterator(m_Dir))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  // A device is written in place and never replaced; a full one fails.
  AString why;
  EXPECT_TRUE(io::WriteBlockFile(L"/dev/null", newBlock, &why)) << why.ToUtf8();
  EXPECT_FALSE(io::WriteBlockFile(L"/dev/full", newBlock, &why));
  EXPECT_NE(why.Find(L"/dev/full"), -1) << why.ToUtf8();
}

// The streaming writer writes what AppendBlockText writes for the block the
// same calls build, whatever the chunk size.
TEST(BlockTextWriter, WritesTheTextOfTheSameBlock) {
  const AString odd(L"it's a \"name\"\n\u00e9");
  const std::int32_t ids[] = {-2147483647 - 1, 0, 7, 2147483647};
  io::CBlock inner(L"inner");
  inner << io::CBlock_named_value(L"x", io::CBlock_value(1.0));
  io::CBlock_func f(L"point");
  f << io::CBlock_value(1.5) << io::CBlock_value(AString(L"t"));
  f.AddNamed(L"h", io::CBlock_value(true));
  io::CBlock_vec v(L"ids");
  v << io::CBlock_value(1LL) << io::CBlock_value(-2LL);

  io::CBlock expected(L"Top");
  expected << io::CBlock_named_value(L"N", io::CBlock_value(-42LL));
  expected << io::CBlock_named_value(L"D", io::CBlock_value(0.1));
  expected << io::CBlock_named_value(L"Whole", io::CBlock_value(2.0));
  expected << io::CBlock_named_value(L"B", io::CBlock_value(false));
  expected << io::CBlock_named_value(odd, io::CBlock_value(odd));
  io::CBlock sub(odd);
  io::CBlock_func idf(L"Faces");
  for (std::int32_t id : ids) idf << io::CBlock_value(static_cast<long long>(id));
  sub << idf;
  sub << io::CBlock_func(L"Empty");
  sub << inner;
  expected << sub << f << v;
  const std::string want = io::WriteBlockText(expected);

  for (size_t chunk : {size_t(1), size_t(64), size_t(1) << 20}) {
    std::string got;
    int pieces = 0;
    {
      io::CBlockTextWriter w(
          [&](std::string_view t) {
            got.append(t);
            ++pieces;
          },
          0, chunk);
      w.BeginBlock(L"Top");
      w.Int(L"N", -42);
      w.Double(L"D", 0.1);
      w.Double(L"Whole", 2.0);
      w.Bool(L"B", false);
      w.Text(odd.str(), odd);
      w.BeginBlock(odd);
      w.IntFunc(L"Faces", ids, 4);
      w.IntFunc(L"Empty", nullptr, 0);
      w.Item(inner);
      w.EndBlock();
      w.Item(f);
      w.Item(v);
      w.EndBlock();
      w.EndBlock();  // none open: nothing
      EXPECT_EQ(w.GetOpenBlocks(), 0);
    }
    EXPECT_EQ(got, want) << chunk;
    if (chunk == 1) {
      EXPECT_GT(pieces, 1);
    }
  }
  io::CBlock back;
  ASSERT_EQ(io::ReadBlockText(want, back), 0);
  EXPECT_TRUE(back.Equals(expected));
}

// Keys made once (CBlockTextKey) write what the same keys write as text:
// keys and block names of every length from 1 to 18 (short copies take
// different paths by length), a key that must be quoted, and blocks nested
// deeper than 16 levels.
TEST(BlockTextWriter, KeysMadeOnceWriteAsTheirText) {
  constexpr int k_Depth = 18;
  const std::int32_t ids[] = {-5, 123456};
  const AString text(L"it's");
  const std::wstring quotedKey = L"two words";
  auto name = [](int d) { return std::wstring(static_cast<size_t>(d + 1), static_cast<wchar_t>(L'a' + d)); };
  auto key = [](int d) { return std::wstring(static_cast<size_t>(d + 1), L'k'); };

  io::CBlock expected;
  for (int d = k_Depth - 1; d >= 0; --d) {
    io::CBlock b(name(d));
    b << io::CBlock_named_value(key(d), io::CBlock_value(static_cast<long long>(d)));
    b << io::CBlock_named_value(quotedKey, io::CBlock_value(text));
    io::CBlock_func f(key(d));
    for (std::int32_t id : ids) f << io::CBlock_value(static_cast<long long>(id));
    b << f;
    if (d < k_Depth - 1) b << expected;
    expected = std::move(b);
  }
  const std::string want = io::WriteBlockText(expected);

  std::string got;
  {
    io::CBlockTextWriter w(got);
    const io::CBlockTextKey quoted(quotedKey);
    for (int d = 0; d < k_Depth; ++d) {
      const io::CBlockTextKey k(key(d));
      w.BeginBlock(name(d));
      w.Int(k, d);
      w.Text(quoted, text);
      w.IntFunc(k, ids, 2);
    }
    for (int d = 0; d < k_Depth; ++d) w.EndBlock();
  }
  EXPECT_EQ(got, want);
}

// Awkward values written piece by piece are the text of the same block: every
// escape, at every place of texts of every length up to 40 (quoting copies
// plain runs four characters at a time), characters past ASCII,
// units that are not characters, integers at every digit count and at the
// limits, and doubles that need all their digits or have none.
TEST(BlockTextWriter, AwkwardValuesWriteAsTheirBlock) {
  std::vector<std::wstring> texts = {L"", L"plain", std::wstring(L"nul\0in", 6), L"\u00e9t\u00e9", L"\u4e2d\u6587",
                                     L"\U0001F600 smile"};
  const wchar_t odd[] = {L'\'', L'\\', L'\n', L'\t', L'\r', 0x01, 0x1F, 0x7F, 0x9F, 0xA0, 0xD800, 0xDFFF,
                         0xFFFF, 0x110000, static_cast<wchar_t>(-1), L'\u00e9', 0x1F600};
  for (size_t len = 1; len <= 40; ++len) {
    for (size_t at = 0; at < len; ++at) {
      std::wstring t;
      for (size_t i = 0; i < len; ++i) t += static_cast<wchar_t>(L'a' + i % 26);
      t[at] = odd[(len + at) % std::size(odd)];
      texts.push_back(t);
    }
    texts.push_back(std::wstring(len, L'~'));  // plain to the last character
  }
  for (wchar_t c : odd) texts.push_back(std::wstring(1, c));

  std::vector<long long> ints = {0, -1, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(),
                                 std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                                 4294967295LL, 4294967296LL, -4294967296LL};
  for (long long p = 1;; p *= 10) {
    ints.insert(ints.end(), {p - 1, p, p + 1, -p, 7 * p});
    if (p > std::numeric_limits<long long>::max() / 70) break;
  }
  std::vector<std::int32_t> ids;
  for (long long v : ints)
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
      ids.push_back(static_cast<std::int32_t>(v));
  const double doubles[] = {0.0, -0.0, 0.1, 1.0 / 3.0, 2.0, -1e300, 5e-324, 123456789012345678.0,
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};

  io::CBlock expected(L"Awkward");
  std::string got;
  {
    io::CBlockTextWriter w(got);
    w.BeginBlock(L"Awkward");
    static const io::CBlockTextKey k_T(L"T"), k_Ids(L"Ids"), k_N(L"N");
    for (size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE(i);
      const AString text(texts[i]);
      // Texts as values, as keys and as block names.
      expected << io::CBlock_named_value(L"T", io::CBlock_value(text));
      w.Text(k_T, text);
      expected << io::CBlock_named_value(text, io::CBlock_value(1LL));
      w.Int(text.str(), 1);
      io::CBlock sub(text);
      sub << io::CBlock_named_value(L"V", io::CBlock_value(text));
      expected << sub << sub;
      w.Item(sub);
      w.BeginBlock(text);
      w.Value(L"V", io::CBlock_value(text));
      w.EndBlock();
    }
    for (long long v : ints) {
      expected << io::CBlock_named_value(L"N", io::CBlock_value(v));
      w.Int(k_N, v);
    }
    io::CBlock_func f(L"Ids");
    for (std::int32_t id : ids) f << io::CBlock_value(static_cast<long long>(id));
    expected << f;
    w.IntFunc(k_Ids, ids.data(), ids.size());
    for (double d : doubles) {
      expected << io::CBlock_named_value(L"D", io::CBlock_value(d));
      w.Double(L"D", d);
    }
    w.EndBlock();
  }
  EXPECT_EQ(got, io::WriteBlockText(expected));
  io::CBlock back;
  ASSERT_EQ(io::ReadBlockText(got, back), 0);
  EXPECT_TRUE(back.Equals(expected));
}

// Block formats a whole block in one piece (names and short texts packed in
// registers, keys and quoted texts copied by fixed-size moves, integers by
// their size): it must give the very text of the same lines written one by
// one, for every name, key and value, at every depth and through every chunk.
TEST(BlockTextWriter, WholeBlockIsTheTextOfItsLines) {
  std::vector<std::wstring> names = {L"", L"a", L"abc", L"Port", L"seven77", L"Boundary", L"Boundary12345",
                                     L"sixteen_chars_16", L"seventeen_chars17", L"two words", L"it's", L"back\\slash",
                                     L"nine'char", L"\u00e9t\u00e9 long enough", L"\U0001F600 smile 1234",
                                     std::wstring(40, L'x'), std::wstring(9, L'\t')};
  // Characters that packing into bytes must not pass as plain ones, at every
  // place of a name of eight to seventeen characters.
  const wchar_t odd[] = {L'\'', L'\\', 0x1F, 0x7F, 0xA7, 0x127, 0x10041, static_cast<wchar_t>(0x80000041), 0};
  for (size_t len = 8; len <= 17; ++len)
    for (size_t at = 0; at < len; ++at) {
      std::wstring t(len, L'n');
      t[at] = odd[(len + at) % std::size(odd)];
      names.push_back(t);
    }
  std::mt19937_64 rng(11);
  std::vector<long long> ints = {0, 9, 10, 99, 100, 9999, 10000, 999999, 1000000, -1, -100000,
                                 std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()};
  for (int i = 0; i < 64; ++i) ints.push_back(static_cast<long long>(rng() >> (rng() % 64)) * (i % 2 ? -1 : 1));
  std::vector<std::int32_t> ids;
  for (long long v : ints) ids.push_back(static_cast<std::int32_t>(v));
  const io::CBlockTextKey k_ID(L"ID"), k_Name(L"Name"), k_Ids(L"Ids"), k_Type(L"BoundType"), k_Odd(L"odd key"),
      k_Long(std::wstring(40, L'k'));

  for (const int indent : {0, 2, 17}) {
    for (const size_t chunk : {size_t{1}, size_t{256 * 1024}}) {
      SCOPED_TRACE(::testing::Message() << "indent " << indent << ", chunk " << chunk);
      std::string whole, oneByOne;
      io::CBlockTextWriter w([&](std::string_view t) { whole.append(t); }, indent, chunk);
      io::CBlockTextWriter o([&](std::string_view t) { oneByOne.append(t); }, indent, chunk);
      w.BeginBlock(L"Outer");
      o.BeginBlock(L"Outer");
      for (size_t i = 0; i < names.size(); ++i) {
        const AString name(names[i]);
        const AString sameText(names[i]);  // equal, but not the name itself
        const AString other(names[(i * 7 + 3) % names.size()]);
        const io::CBlockTextQuoted type(other);
        const long long v = ints[i % ints.size()];
        const size_t count = i % 4;
        const std::int32_t* list = ids.data() + i % (ids.size() - 4);
        const io::CBlockTextLine lines[] = {
            io::CBlockTextLine::Int(k_ID, v),         io::CBlockTextLine::Text(k_Name, name),
            io::CBlockTextLine::Text(k_Odd, sameText), io::CBlockTextLine::IntFunc(k_Ids, list, count),
            io::CBlockTextLine::Text(k_Type, type),    io::CBlockTextLine::Text(k_Long, other)};
        w.Block(name, lines);
        o.BeginBlock(name);
        o.Int(k_ID, v);
        o.Text(k_Name, name);
        o.Text(k_Odd, sameText);
        o.IntFunc(k_Ids, list, count);
        o.Text(k_Type, other);
        o.Text(k_Long, other);
        o.EndBlock();
        if (i % 5 == 0) {  // deeper and back, and a block without lines
          w.BeginBlock(name);
          o.BeginBlock(name);
          w.Block(other, {});
          o.BeginBlock(other);
          o.EndBlock();
        } else if (i % 5 == 1 && w.GetOpenBlocks() > 1) {
          w.EndBlock();
          o.EndBlock();
        }
      }
      while (w.GetOpenBlocks() > 0) w.EndBlock(), o.EndBlock();
      w.Flush();
      o.Flush();
      ASSERT_EQ(whole, oneByOne);
      // Every character the text cannot hold as it stands was escaped.
      for (const char c : whole)
        ASSERT_TRUE(static_cast<unsigned char>(c) >= 0x20 ? c != 0x7F : c == '\t' || c == '\n') << int(c);
    }
  }
  // And each block reads back as what it was made of.
  for (const std::wstring& n : names) {
    SCOPED_TRACE(::testing::Message() << "name of " << n.size());
    const AString name(n);
    const io::CBlockTextQuoted type(name);
    const io::CBlockTextLine lines[] = {io::CBlockTextLine::Text(k_Name, name),
                                        io::CBlockTextLine::Text(k_Type, type),
                                        io::CBlockTextLine::IntFunc(k_Ids, ids.data(), ids.size())};
    std::string text;
    {
      io::CBlockTextWriter w(text);
      w.Block(name, lines);
    }
    io::CBlock back;
    ASSERT_EQ(io::ReadBlockText(text, back), 0) << text;
    EXPECT_EQ(back.GetName().str(), n);
    AString value;
    ASSERT_TRUE(back.FindNamedValue(L"Name") && back.FindNamedValue(L"Name")->GetValue().GetString(value));
    EXPECT_EQ(value.str(), n);
    ASSERT_TRUE(back.FindNamedValue(L"BoundType") && back.FindNamedValue(L"BoundType")->GetValue().GetString(value));
    EXPECT_EQ(value.str(), n);
    const io::CBlock_func* f = back.FindItem(L"Ids") ? back.FindItem(L"Ids")->AsFunc() : nullptr;
    ASSERT_NE(f, nullptr);
    std::vector<std::int32_t> got;
    for (const auto& a : *f) {
      long long v = 0;
      ASSERT_TRUE(a.GetValue().GetInt(v));
      got.push_back(static_cast<std::int32_t>(v));
    }
    EXPECT_EQ(got, ids);
  }
}

}  // namespace
