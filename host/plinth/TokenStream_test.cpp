/*
 * Tests the text writers and the token reader, mostly by writing text and comparing it with an
 * exact string or reading it back. The in-memory tests need no files; those on the TokenFiles
 * fixture work in a folder that is made before each test and removed after it. The failure tests
 * use missing folders, a full device and a write-protected folder, and check that the first reason
 * is reported and that failed reads leave their targets alone.
 */
#include "host/plinth/TokenStream.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "host/testing/AsNobody.h"

#include "host/plinth/BlockText.h"

namespace {

std::string Slurp(const std::filesystem::path& p) {
  // Binary mode keeps line ends as they are, so comparisons are byte for byte.
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class TokenFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    m_Dir = std::filesystem::path(::testing::TempDir()) / ("tokens-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_Dir);
  }
  void TearDown() override { std::filesystem::remove_all(m_Dir); }
  std::filesystem::path m_Dir;
};

// The solver-input object in its usual shape.
class CSimData : public io::CStreamio_block_object {
public:
  bool m_Local = true;
  AString m_Machine;
  int m_Capacity = 0;
  double m_Freq = 0.1;
  AString GetItemName() const override { return L"SimData"; }
  // One function serves both directions: `reading` tells whether the members are filled from the
  // block or stored in it.
  io::ReadError DoDataExchange(io::CBlock& b, bool reading) override {
    io::CReadError e;
    e += io::DoDataExchange(b, reading, L"Local", m_Local);
    e += io::DoDataExchange(b, reading, L"ServerMachine", m_Machine);
    e += io::DoDataExchange(b, reading, L"DistributedSolveCapacity", m_Capacity);
    e += io::DoDataExchange(b, reading, L"Freq", m_Freq);
    return e;
  }
};

TEST(CToken_ostring, FormattedTokensAreSeparatedAndQuotedWhenNeeded) {
  io::CToken_ostring out;
  // The '\n' is a literal, so no blank stands before it or before the next line's first text.
  out << AString(L"word") << AString(L"two words") << 3 << 2.5 << AString(L"") << '\n';
  // Only -7 and 0.1 are neighbouring tokens here, so they alone get a blank from the stream; the
  // one after the semicolon is in the literal.
  out << L"key=" << AString(L"it's") << L"; " << -7L << 0.1 << L"\n";
  EXPECT_EQ(out.utf8(), "word 'two words' 3 2.5 ''\nkey='it\\'s'; -7 0.1\n");
  // Tokens written this way read back as written.
  auto in = io::CToken_istream::FromText(out.utf8());
  AString a, b;
  int i = 0;
  double d = 0;
  in >> a >> b >> i >> d;
  EXPECT_TRUE(in.good());
  EXPECT_EQ(a, AString(L"word"));
  EXPECT_EQ(b, AString(L"two words"));
  EXPECT_EQ(i, 3);
  EXPECT_EQ(d, 2.5);
}

TEST(CToken_ostring, UnformattedTextIsWrittenAsItIsWithTheChosenPrecision) {
  io::CToken_ostring out;
  out.Format(false);
  out.SetPrecision(16);
  out << L"<VOLUME name=" << L"\"" << AString(L"Box & \"1\"") << L"\">" << 1.0 / 3.0 << L"</VOLUME>\n";
  // With 16 digits, 1e9 stays in plain notation because its exponent is below the precision, while
  // 1.5e-7 is under 1e-4 and takes an exponent.
  out << 0.1 << L" " << 1e9 << L" " << 1.5e-7 << L" " << 2.0 << L"\n";
  EXPECT_EQ(out.str(), AString(L"<VOLUME name=\"Box & \"1\"\">0.3333333333333333</VOLUME>\n0.1 1000000000 1.5e-07 2\n"));
  // The default precision writes the shortest exact form.
  io::CToken_ostring exact;
  // The sum is formed before the output, and its shortest exact form needs 17 digits.
  exact << 0.1 + 0.2;
  EXPECT_EQ(exact.utf8(), "0.30000000000000004");
}

TEST(CToken_ostring, StreamedObjectIsItsBlockInBlockText) {
  CSimData data;
  data.m_Machine = L"node 7";
  data.m_Capacity = 4;
  io::CToken_ostring out;
  // Leaves the line unfinished, so the object's operator has to add the line break itself.
  out << L"header";
  out << data;
  // The expected text is built through the block, so the test also holds the object's own text, if
  // it writes one, to the same form.
  io::CBlock expected(L"SimData");
  data.Write(expected);
  EXPECT_EQ(out.utf8(), "header\n" + io::WriteBlockText(expected));
}

TEST_F(TokenFiles, SolverInputWrittenAndReadBackThroughTheStreams) {
  const auto path = m_Dir / "design.data";
  CSimData data;
  data.m_Local = false;
  // The quote in the name has to be escaped on writing and restored on reading.
  data.m_Machine = L"host'1";
  // Below the smallest normal double (about 2.2e-308), so it comes back equal only if subnormal
  // values are written and parsed exactly.
  data.m_Freq = 1e-310;
  {
    io::CToken_ostream out(AString(path.string()), 256);
    ASSERT_TRUE(out.good());
    out << data;
    EXPECT_TRUE(out.good());
  }  // closed here
  io::CToken_istream in(AString(path.string()), 1);
  in.Scientific(4096);
  io::CBlock block(L"SimData");
  AString why;
  ASSERT_EQ(in.ReadBlock(block, &why), 0) << why.ToUtf8();
  CSimData back;
  EXPECT_EQ(back.Read(block), 0);
  EXPECT_FALSE(back.m_Local);
  EXPECT_EQ(back.m_Machine, data.m_Machine);
  EXPECT_EQ(back.m_Freq, 1e-310);
  EXPECT_TRUE(in.eof());
}

TEST_F(TokenFiles, ResultFileReadIntoSolnAndWrittenBackToText) {
  const auto path = m_Dir / "result.dat";
  io::CBlock soln(L"soln");
  soln << io::CBlock_named_value(L"Freq", io::CBlock_value(1e9));
  io::CBlock_vec s(L"S");
  s << io::CBlock_value(0.5) << io::CBlock_value(-0.25);
  soln << s;
  ASSERT_TRUE(io::WriteBlockFile(AString(path.string()), soln));

  io::CToken_istream in(AString(path.string()), 1);
  io::CBlock read(L"soln");
  ASSERT_EQ(in.ReadBlock(read), 0);
  io::CToken_ostring text;
  text << read;
  EXPECT_EQ(text.utf8(), Slurp(path));

  // Another block name, or a damaged file, is an error that leaves the block.
  io::CToken_istream again(AString(path.string()));
  io::CBlock other(L"other");
  AString why;
  // The block itself is well formed; only its name differs from the wanted one.
  EXPECT_LT(again.ReadBlock(other, &why), 0);
  EXPECT_EQ(why.ToUtf8(), "line 1: expected block 'other', found 'soln'");
  EXPECT_TRUE(other.empty());
  EXPECT_FALSE(again.good());

  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the reader opens it.
  std::ofstream(path, std::ios::binary) << "$begin 'soln'\n\tFreq=1e9\n\tS[0.5,\n";
  io::CToken_istream damaged(AString(path.string()));
  io::CBlock kept(L"soln");
  EXPECT_LT(damaged.ReadBlock(kept, &why), 0);
  EXPECT_EQ(why.ToUtf8().rfind("line 4: ", 0), 0u) << why.ToUtf8();
  EXPECT_TRUE(kept.empty());
}

TEST_F(TokenFiles, LayerMapReadTokenByToken) {
  const auto path = m_Dir / "map.layermap";
  // The empty line needs no round of its own: the number read skips white space across line ends
  // and finds the 3. The last line has no '\n', so SkipLine must stop at the end of the text.
  std::ofstream(path, std::ios::binary) << "7 layer_1\n"
                                           "12 'Layer two' anything else here\n"
                                           "not-a-number name\n"
                                           "\n"
                                           "  3\tMetal3 trailing\r\n"
                                           "99999999999 tooBig\n"
                                           "-4 \"quoted name\"";
  io::CToken_istream in(AString(path.string()), 512);
  ASSERT_TRUE(in.is_open());
  std::vector<std::pair<int, AString>> got;
  // Failed reads consume nothing, so if SkipLine stopped advancing the loop would never end; this
  // stops it after 99 rounds.
  int guard = 0;
  while (!in.eof() && ++guard < 100) {
    int number = 0;
    AString name;
    // When the number fails, the name read fails with it, so a bad line adds no entry. 99999999999
    // does not fit an int and is dropped this way.
    if (in >> number >> name) got.emplace_back(number, name);
    in.clear();
    in.SkipLine();
  }
  EXPECT_EQ(got, (std::vector<std::pair<int, AString>>{{7, L"layer_1"}, {12, L"Layer two"}, {3, L"Metal3"}, {-4, L"quoted name"}}));
}

TEST(CToken_istream, FailedReadsConsumeNothingAndLeaveTheTarget) {
  auto in = io::CToken_istream::FromText("abc 12 'open\nnext");
  int i = 5;
  EXPECT_FALSE(in.ReadInt(i));
  EXPECT_EQ(i, 5);
  EXPECT_FALSE(in.good());
  AString w;
  EXPECT_FALSE(in.ReadWord(w));  // failed state holds until clear()
  in.clear();
  EXPECT_TRUE(in.ReadWord(w));
  EXPECT_EQ(w, AString(L"abc"));
  double d = 0;
  EXPECT_TRUE(in.ReadDouble(d));
  EXPECT_EQ(d, 12.0);
  EXPECT_FALSE(in.ReadWord(w));  // an unclosed quote is no token
  EXPECT_EQ(w, AString(L"abc"));
  in.clear();
  in.SkipLine();
  EXPECT_EQ(in.GetLineNumber(), 2u);
  AString line;
  EXPECT_TRUE(in.ReadLine(line));
  EXPECT_EQ(line, AString(L"next"));
  EXPECT_TRUE(in.eof());
  // The last line had no '\n' and was still returned; only this further read finds the end.
  EXPECT_FALSE(in.ReadLine(line));
}

TEST(CToken_istream, LinesOfAMeshStatisticsFile) {
  auto in = io::CToken_istream::FromText("Body|Tets|Min\r\n1|200|0.1\n\n2|5|0.2");
  std::vector<AString> lines;
  AString line;
  while (in.ReadLine(line)) lines.push_back(line);
  // The '\r' stays in the line, and an empty line is returned as empty text, so only the return
  // value tells the end.
  EXPECT_EQ(lines, (std::vector<AString>{L"Body|Tets|Min\r", L"1|200|0.1", L"", L"2|5|0.2"}));
}

TEST_F(TokenFiles, OpenAndWriteFailuresShowInGood) {
  io::CToken_ostream bad(AString((m_Dir / "no" / "dir" / "x.txt").string()), 544);
  EXPECT_FALSE(bad.good());
  // Text sent to a stream that did not open is dropped without a further error.
  bad << L"ignored" << 1.5;
  EXPECT_FALSE(bad.close());

  io::CToken_istream missing(AString((m_Dir / "missing").string()));
  EXPECT_FALSE(missing.is_open());
  EXPECT_FALSE(missing.good());
  EXPECT_NE(missing.GetOpenError().Find(L"missing"), -1);
  io::CBlock b(L"x");
  EXPECT_LT(missing.ReadBlock(b), 0);

  if (std::filesystem::exists("/dev/full")) {
    io::CToken_ostream full(AString(L"/dev/full"), 544);
    ASSERT_TRUE(full.is_open());
    // 100000 bytes exceed the 64 KiB buffer limit, so the write already fails inside this
    // operator.
    full << std::string(100000, 'x').c_str();
    EXPECT_FALSE(full.good());
  }

  // An existing file is replaced (mode 32 makes an empty file).
  const auto path = m_Dir / "ref.data";
  std::ofstream(path) << "old content";
  { io::CToken_ostream empty(AString(path.string()), 32); }
  // Nothing was written, so opening alone must have emptied the file.
  EXPECT_EQ(Slurp(path), "");
}

// A file that cannot be written gives the reason of the call that failed
// (the open, a write, the close), whatever errno held before.
TEST_F(TokenFiles, AWriteFailureGivesTheReasonOfTheCallThatFailed) {
  struct Case {
    const char* what;
    std::string path;
    bool opens;
    int reason;
  };
  std::vector<Case> cases = {
      {"a missing folder", (m_Dir / "no" / "x.txt").string(), false, ENOENT},
      {"a folder", m_Dir.string(), false, EISDIR},
  };
  if (std::filesystem::exists("/dev/full")) cases.push_back({"a full device", "/dev/full", true, ENOSPC});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errno = ENOTTY;  // stale: must not show
    io::CToken_ostream out(AString(c.path), 544);
    EXPECT_EQ(out.is_open(), c.opens);
    // On the full device the write fails here, and the later close must keep that reason.
    out << std::string(200000, 'x').c_str();
    errno = ENOTTY;
    EXPECT_FALSE(out.close());
    EXPECT_EQ(out.GetError().ToUtf8(), std::strerror(c.reason));
    EXPECT_EQ(out.GetPath(), AString(c.path));
  }

  // Written whole, in pieces larger than its buffer.
  const auto path = m_Dir / "big.txt";
  {
    io::CToken_ostream out(AString(path.string()), 544);
    out.Format(false);
    // The buffer passes 65536 bytes with every 66th piece, so 15 drains take 990 pieces and
    // close() writes the last 10.
    for (int i = 0; i < 1000; ++i) out << std::string(1000, static_cast<char>('a' + i % 26)).c_str();
    EXPECT_TRUE(out.close());
    EXPECT_TRUE(out.GetError().empty());
  }
  const std::string text = Slurp(path);
  ASSERT_EQ(text.size(), 1000000u);
  // The last piece starts at 999000 and is made of 'l', since 999 % 26 is 11.
  EXPECT_EQ(text.substr(999000, 3), std::string(3, static_cast<char>('a' + 999 % 26)));

  // A folder a plain user may not write into.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const auto locked = m_Dir / "locked";
  std::filesystem::create_directories(locked);
  // The other user must be able to pass through this folder, so that the refusal comes from the
  // locked one.
  std::filesystem::permissions(m_Dir, std::filesystem::perms(0755));
  std::filesystem::permissions(locked, std::filesystem::perms(0555));
  EXPECT_EQ(AsNobody([&] {
              io::CToken_ostream out(AString((locked / "x.txt").string()), 544);
              return out.is_open() ? std::string("opened") : out.GetError().ToUtf8();
            }),
            std::strerror(EACCES));
}

}  // namespace
