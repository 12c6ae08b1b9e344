/*
 * Checks the coupling-file writer in two ways: against exact expected text, and by letting xmllint
 * parse what was written. Most cases start from one valid data set and change only the fields they
 * are about, so a failure points at that field. The failure cases put known content in a file
 * first and expect to find it unchanged after a refused write. The xmllint program must be on the
 * path, and the shell pipes make the tests depend on a POSIX system.
 */
#include "kessel/export/ThalmCouplingFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <limits>
#include <sstream>

#include "host/plinth/Units.h"

namespace {

namespace fs = std::filesystem;

// A valid set in fixed mode with the default thermal link, frequency points and no feedback. The
// points are in hertz, so 1e9 and 2.5e9 appear in the file as 1 and 2.5.
ThalmCouplingData Base() {
  ThalmCouplingData d;
  d.m_ProjectPath = L"C:\\work\\board.kproj";
  d.m_ProductName = L"Kessel";
  d.m_SolutionLabel = L"Design1:Setup1 : LastAdaptive";
  d.m_VariationKey = L"w='2mm'";
  d.m_Volumes = {L"Trace", L"Via"};
  d.m_Surfaces = {L"Top"};
  d.m_Points = {1e9, 2.5e9};
  d.m_Units = L"GHz";
  return d;
}

// The file's text; every text made here must also satisfy xmllint.
std::string Format(const ThalmCouplingData& d) {
  std::string text, error;
  EXPECT_TRUE(FormatThalmCouplingFile(d, text, error)) << error;
  // The lone dash makes xmllint read its standard input, so the text is checked without a file.
  // Its messages are merged into standard output and show up in the test log.
  FILE* lint = popen("xmllint --noout - 2>&1", "w");
  EXPECT_NE(lint, nullptr);
  // An ASSERT is possible only in a function returning void, so the failed expectation above does
  // not stop this helper and the null pipe has to be guarded here.
  if (lint) {
    fwrite(text.data(), 1, text.size(), lint);
    // The exit status is known only once the pipe is closed; zero means that the text parsed as
    // well-formed.
    EXPECT_EQ(pclose(lint), 0) << text;
  }
  return text;
}

TEST(ThalmCouplingFile, FixedModeWithFeedback) {
  ThalmCouplingData d = Base();
  d.m_HasFeedback = true;
  d.m_FeedbackDirectory = L"/runs/drop";
  // Compares the whole text, so order, indentation and line ends are fixed as well as the content.
  // The backslashes of the project path pass through unchanged, while the apostrophes in the key
  // become entities.
  EXPECT_EQ(Format(d),
            "<QUORRA_COUPLING project=\"C:\\work\\board.kproj\">\n"
            "  <PRODUCT name=\"Kessel\"></PRODUCT>\n"
            "  <SOLUTION name=\"Design1:Setup1 : LastAdaptive\">\n"
            "    <VARIATION key=\"w=&apos;2mm&apos;\"></VARIATION>\n"
            "  </SOLUTION>\n"
            "  <VOLUMES>\n"
            "    <VOLUME name=\"Trace\"></VOLUME>\n"
            "    <VOLUME name=\"Via\"></VOLUME>\n"
            "  </VOLUMES>\n"
            "  <SURFACES>\n"
            "    <SURFACE name=\"Top\"></SURFACE>\n"
            "  </SURFACES>\n"
            "  <FREQUENCIES units=\"GHz\">\n"
            "    <FREQUENCY>1</FREQUENCY>\n"
            "    <FREQUENCY>2.5</FREQUENCY>\n"
            "  </FREQUENCIES>\n"
            "  <FEEDBACK>\n"
            "    <MESH path=\"/runs/drop/centroid.xml\"></MESH>\n"
            "    <DATA path=\"/runs/drop/kolvane.ths\"></DATA>\n"
            "  </FEEDBACK>\n"
            "</QUORRA_COUPLING>\n");
  // Feedback only for a thermal link in fixed mode.
  d.m_LinkTypeKey = k_ThalmStressKey;
  // The feedback flag and directory are still set, so the link type alone is what keeps the
  // section out.
  EXPECT_EQ(Format(d).find("FEEDBACK"), std::string::npos);
}

TEST(ThalmCouplingFile, OverridableModeAndEmptyLists) {
  Variable w{L"w", Value(L"2mm", Units::kNoUnits)};
  Variable h{L"h", Value(L"w*2", Units::kNoUnits)};  // not a constant: left out
  Variable f{L"f", Value(L"3GHz", Units::kNoUnits)};
  ThalmCouplingData d = Base();
  d.m_ParameterMode = 0;
  d.m_HasFeedback = true;  // never in overridable mode
  d.m_FeedbackDirectory = L"/x";
  d.m_Volumes.clear();
  d.m_Surfaces.clear();
  // The map sorts by name, which is why f comes before w in the expected text although it is
  // listed last here.
  d.m_Variables = {{L"w", {&w, false}}, {L"h", {&h, false}}, {L"f", {&f, true}}};
  // Switched on first so that the writer has something to override: the values must still come out
  // as "3" and "2", with their units only in the attribute.
  Units::SetMustWriteUnits(true);
  EXPECT_EQ(Format(d),
            "<QUORRA_COUPLING project=\"C:\\work\\board.kproj\">\n"
            "  <PRODUCT name=\"Kessel\"></PRODUCT>\n"
            "  <SOLUTION name=\"Design1:Setup1 : LastAdaptive\">\n"
            "  </SOLUTION>\n"
            "  <VARIABLES>\n"
            "    <VARIABLE name=\"f\" units=\"GHz\">3</VARIABLE>\n"
            "    <VARIABLE name=\"w\" units=\"mm\">2</VARIABLE>\n"
            "  </VARIABLES>\n"
            "  <VOLUMES>\n"
            "  </VOLUMES>\n"
            "  <SURFACES>\n"
            "  </SURFACES>\n"
            "  <FREQUENCIES units=\"GHz\">\n"
            "    <FREQUENCY>1</FREQUENCY>\n"
            "    <FREQUENCY>2.5</FREQUENCY>\n"
            "  </FREQUENCIES>\n"
            "</QUORRA_COUPLING>\n");
  EXPECT_TRUE(Units::GetMustWriteUnits());  // restored
  d.m_Variables.clear();
  // Without variables the section stays, as an empty pair of tags; it is not dropped.
  EXPECT_NE(Format(d).find("  <VARIABLES>\n  </VARIABLES>\n"), std::string::npos);
}

TEST(ThalmCouplingFile, TimesInPointListAndIntegrationModes) {
  ThalmCouplingData d = Base();
  d.m_Points = {0.0, 1e-9, 2.5e-9, 4e-9};
  d.m_Units = L"ns";
  const std::string list = Format(d);
  // The points are given in seconds and listed in nanoseconds, so 2.5e-9 reads 2.5. The time unit
  // also changes the tags from FREQUENCIES to TIMES.
  EXPECT_NE(list.find("  <TIMES units=\"ns\">\n    <TIME>0</TIME>\n    <TIME>1</TIME>\n    <TIME>2.5</TIME>\n"
                      "    <TIME>4</TIME>\n  </TIMES>\n"),
            std::string::npos)
      << list;
  d.m_IntegrationMode = true;
  // The indices pick 1e-9 and 2.5e-9 out of the four points; the first and the last point must not
  // appear in the range.
  d.m_StartIndex = 1;
  d.m_StopIndex = 2;
  const std::string range = Format(d);
  // START_TIME and END_TIME in the unit "units=" names, as the points are.
  EXPECT_NE(range.find("  <TIMES units=\"ns\">\n    <START_TIME>1</START_TIME>\n    <END_TIME>2.5</END_TIME>\n"
                       "  </TIMES>\n"),
            std::string::npos)
      << range;
  std::string text, error;
  // Four points have the indices 0 to 3, so 4 is the first one past the end.
  d.m_StopIndex = 4;
  EXPECT_FALSE(FormatThalmCouplingFile(d, text, error));
  d.m_IntegrationMode = false;
  // A known unit of the wrong kind. The stop index is still 4, but list mode ignores it, so the
  // refusal has to come from the unit, as the message check confirms.
  d.m_Units = L"mm";
  EXPECT_FALSE(FormatThalmCouplingFile(d, text, error));
  EXPECT_NE(error.find("neither a time nor a frequency"), std::string::npos);
}

// Creates the directory when constructed and removes it with its contents when destroyed, also
// when an ASSERT leaves the test early. The path is the same for each instance in a process, so
// only one may be alive at a time.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("kessel-thalm-" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

// Names that would break the markup are escaped: xmllint reads every file,
// and the names come back from it unchanged.
TEST(ThalmCouplingFile, XmllintReadsFilesWithAwkwardNames) {
  // Stops at once without the tool, since every later check would fail for a reason unrelated to
  // the writer.
  ASSERT_EQ(std::system("command -v xmllint > /dev/null 2>&1"), 0) << "xmllint is not installed";
  TempDir dir;
  // One name holds a closing VOLUMES tag: written raw, it would end the list early and add an
  // element of its own.
  const wchar_t* names[] = {L"a&b", L"x<y>z", L"say \"hi\"", L"it's", L"</VOLUMES><EVIL/>", L"Ünïcode µ"};
  Variable v{L"w&<\"'>", Value(L"1mm", Units::kNoUnits)};
  // Both modes are needed to reach every awkward text: the variable's name is written only in mode
  // 0, the feedback directory only in mode 1.
  for (int mode = 0; mode < 2; ++mode) {
    ThalmCouplingData d = Base();
    d.m_ParameterMode = mode;
    d.m_Variables = {{v.name.str(), {&v, false}}};
    d.m_ProjectPath = L"C:\\a&b\\\"p\".kproj";
    d.m_Volumes.assign(std::begin(names), std::end(names));
    d.m_Surfaces.assign(std::begin(names), std::end(names));
    d.m_HasFeedback = true;
    d.m_FeedbackDirectory = L"/tmp/<drop>&";
    const fs::path file = dir.path / ("link" + std::to_string(mode) + ".xml");
    std::string error;
    ASSERT_TRUE(WriteThalmCouplingFile(AString(file.string()), d, error)) << error;
    const std::string cmd = "xmllint --noout '" + file.string() + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    // The volumes as xmllint reads them back.
    const std::string xpath = "xmllint --xpath '//VOLUME/@name' '" + file.string() + "' 2>/dev/null";
    FILE* pipe = popen(xpath.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, pipe)) out += buf;
    pclose(pipe);
    // The query prints one attribute to a line, so six line ends mean that all six names came back
    // as separate volumes.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 6) << out;
    // xmllint prints the attribute as markup here, so the ampersand is escaped again in its
    // output; the plain name would be a&b.
    EXPECT_NE(out.find("name=\"a&amp;b\""), std::string::npos) << out;
  }
}

TEST(ThalmCouplingFile, FailedWritesLeaveNothing) {
  TempDir dir;
  const fs::path existing = dir.path / "old.xml";
  std::ofstream(existing) << "old";
  std::ofstream(dir.path / "plain") << "x";
  std::string error;
  // "plain" is a regular file, so nothing can be created beneath it and the open has to fail.
  EXPECT_FALSE(WriteThalmCouplingFile(AString((dir.path / "plain" / "x.xml").string()), Base(), error));
  EXPECT_FALSE(error.empty());
  // On Linux this device accepts an open but fails each write for lack of space, which exercises a
  // failure after the file has been opened.
  EXPECT_FALSE(WriteThalmCouplingFile(L"/dev/full", Base(), error));
  EXPECT_NE(error.find("write failed"), std::string::npos) << error;
  // The device must still be a device: a writer that moved a finished file over its target would
  // leave a regular file there.
  EXPECT_FALSE(fs::is_regular_file("/dev/full"));
  ThalmCouplingData bad = Base();
  bad.m_Units = L"";
  EXPECT_FALSE(WriteThalmCouplingFile(AString(existing.string()), bad, error));
  std::ifstream in(existing);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "old");
  // The two entries are old.xml and plain; a temporary file left over from a failed write would be
  // a third.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
  // The same path with good data shows that the refusals above came from the data, and that a
  // successful write replaces the old content.
  ASSERT_TRUE(WriteThalmCouplingFile(AString(existing.string()), Base(), error)) << error;
  std::ifstream again(existing);
  std::getline(again, text);
  EXPECT_EQ(text, "<QUORRA_COUPLING project=\"C:\\work\\board.kproj\">");
}

// Line ends and tabs in names survive an XML reader exactly: a raw one in an
// attribute would come back as a blank.
TEST(ThalmCouplingFile, LineEndsAndTabsInNamesReadBackExactly) {
  ThalmCouplingData d = Base();
  // The last name holds a lone carriage return and ends in a carriage return and line feed, the
  // characters that an XML reader would otherwise normalize.
  d.m_Volumes = {L"line\nbreak", L"tab\there", L"cr\rlf\r\n"};
  const std::string text = Format(d);
  EXPECT_NE(text.find("<VOLUME name=\"line&#10;break\"></VOLUME>"), std::string::npos) << text;
  const fs::path file = fs::temp_directory_path() / ("kessel-thalm-names-" + std::to_string(::getpid()) + ".xml");
  // Binary mode keeps the bytes as they were formatted, and the temporary stream is closed at the
  // end of the statement, before xmllint opens the file.
  std::ofstream(file, std::ios::binary) << text;
  const char* expected[] = {"line\nbreak", "tab\there", "cr\rlf\r\n"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // XPath counts from one, hence i + 1. The string() call returns the decoded value, so it can
    // be compared with the plain name directly.
    const std::string cmd = "xmllint --xpath 'string(//VOLUME[" + std::to_string(i + 1) + "]/@name)' " + file.string();
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string got;
    char buf[256];
    // Reads by byte count and not by line, because the names themselves contain line ends.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) got.append(buf, n);
    EXPECT_EQ(pclose(p), 0);
    // xmllint ends what it prints with a line end of its own.
    ASSERT_FALSE(got.empty());
    // Takes off exactly one character: the third name ends in a line feed of its own, which has to
    // stay for the comparison.
    got.pop_back();
    EXPECT_EQ(got, expected[i]);
  }
  fs::remove(file);
  // A control character XML cannot carry at all is refused.
  d.m_Volumes = {AString(L"bell\x07")};
  std::string out, error;
  // The bell character is 0x07, below 0x20 and not a line feed, so the scan of the finished text
  // refuses it although the escaping let it through.
  EXPECT_FALSE(FormatThalmCouplingFile(d, out, error));
  EXPECT_NE(error.find("control character"), std::string::npos) << error;
}

// A point that is not a finite number is refused with a clear error, and the
// file that was there stays as it was.
TEST(ThalmCouplingFile, NonFinitePointsAreRefusedAndNothingIsWritten) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::vector<double> points;
    const wchar_t* units;
    bool integration;
    const char* error;
  };
  // The messages give the position counted from one and the value in SI; the kind of the unit
  // decides between the words frequency and time.
  const Case cases[] = {
      {"NaN frequency", {1e9, nan}, L"GHz", false, "point 2 of the solution (nan) is not a finite frequency"},
      {"infinite frequency", {inf}, L"Hz", false, "point 1 of the solution (inf) is not a finite frequency"},
      {"infinite time", {-inf, 1.0}, L"s", false, "point 1 of the solution (-inf) is not a finite time"},
      {"NaN end of a range", {0.0, 1e-9, nan}, L"ns", true, "point 3 of the solution (nan) is not a finite time"},
  };
  const fs::path file = fs::temp_directory_path() / ("kessel-thalm-nan-" + std::to_string(::getpid()) + ".xml");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written afresh for each case, so each starts from the same content whatever the one before
    // it did.
    std::ofstream(file) << "old";
    ThalmCouplingData d = Base();
    d.m_Points = c.points;
    d.m_Units = c.units;
    d.m_IntegrationMode = c.integration;
    d.m_StartIndex = 0;
    // Selects the last point. In the range case that is index 2, the NaN, reported as point 3; the
    // list cases ignore both indices.
    d.m_StopIndex = static_cast<int>(c.points.size()) - 1;
    std::string error;
    EXPECT_FALSE(WriteThalmCouplingFile(AString(file.string()), d, error));
    EXPECT_EQ(error, c.error);
    std::ifstream in(file);
    // Stream buffer iterators do not skip white space, so this compares the complete content of
    // the file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  }
  // Points outside a range are not written, so they are not looked at.
  ThalmCouplingData d = Base();
  d.m_Points = {0.0, 1e-9, nan};
  d.m_Units = L"ns";
  d.m_IntegrationMode = true;
  // With the start index at its default of 0 the range covers points 0 and 1e-9, and the NaN at
  // index 2 lies outside it.
  d.m_StopIndex = 1;
  std::string error;
  EXPECT_TRUE(WriteThalmCouplingFile(AString(file.string()), d, error)) << error;
  fs::remove(file);
}

}  // namespace
