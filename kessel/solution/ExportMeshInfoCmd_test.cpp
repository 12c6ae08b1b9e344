// Mesh statistics: the reader over solver files, the report (against one that
// Python's csv module builds from the same files) and the command's script form.
#include "kessel/solution/ExportMeshInfoCmd.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "host/appframe/QuorraApp.h"
#include "host/plinth/Assert.h"
#include "host/plinth/Id.h"
#include "kessel/KesselInit.h"
#include "kessel/model/GeomHelper.h"
#include "kessel/model/testing/ModelTestSupport.h"
#include "kessel/solution/SolutionModule.h"

namespace {

// A solution module whose solution files and initial-mesh files are given.
class MeshFilesModule : public CSolutionModule {
public:
  explicit MeshFilesModule(DesignBase* d) : CSolutionModule(d, nullptr, 0) {}
  // An empty list makes the matching getter return false, so a test picks what the command finds
  // by filling one of these. A filled list may still name files that do not exist.
  std::vector<AString> solved, initial;
  // Mutable because the getters that append to it are const. The order of entries shows which
  // getter ran first and how often.
  mutable std::vector<long> asked;  // solution ids, then initial versions
  IItem* GetFolder(IDesignInstance*) override { return nullptr; }
  std::unique_ptr<CSolutionCmdTarget> CreateCmdTarget() override { return nullptr; }
  void UpdateDefinition(int, long) override {}
  bool GetMeshInfoFileNames(const ISimulationSetup*, const AString&, long id, std::vector<AString>& files,
                            int) const override {
    asked.push_back(id);
    files = solved;
    return !solved.empty();
  }
  bool GetInitialMeshInfoFileNames(const AString&, long version, std::vector<AString>& files, int) const override {
    asked.push_back(version);
    files = initial;
    return !initial.empty();
  }
};

class MeshStats : public ::testing::Test {
protected:
  // Builds the chain the command needs: project, design, instance, then two bodies in the design's
  // geometry whose IDs go into the statistics files.
  void SetUp() override {
    InitializeKessel(&app);
    design = static_cast<modeltest::ModelDesign*>(
        project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Antenna")));
    instance = design->AddInstance(design->CreateDesignInstance(L"Antenna"));
    IGeomOperationsManager* ops = design->geometry->GetOperationsManager();
    box = ops->CreateBox(L"Box1", {0, 0, 0}, {1, 1, 1});
    feed = ops->CreateBox(L"FeedSubstrate", {2, 0, 0}, {1, 1, 1});
    // The problem type is a position in this list: the report test passes 1 and expects Terminal,
    // the script test passes 0 and expects Modal.
    design->GetDisplayItemsManager().SetProblemTypes({L"Modal", L"Terminal"});
    setup.name = L"Setup1";
    setup.id = 3;
    // The process ID keeps test processes that run at the same time out of each other's folder,
    // which TearDown removes as a whole.
    dir = std::filesystem::path(::testing::TempDir()) / ("meshstats-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    // Members are destroyed only after TearDown, so app still exists when its pointer is replaced
    // by null here.
    InitializeKessel(nullptr);
  }
  // Binary mode keeps "\n" and "\r\n" exactly as the test wrote them. The temporary stream closes
  // at the end of its statement, so the file is complete before its name is returned.
  AString File(const std::string& name, const std::string& text) {
    const auto p = dir / name;
    std::ofstream(p, std::ios::binary) << text;
    return AString(p.string());
  }
  AString Missing() const { return AString((dir / "missing.txt").string()); }
  std::string Ids(const char* pattern) const {  // "%B" box id, "%F" feed id
    // The pattern carries placeholders because the IDs are known only after SetUp. With a box ID
    // of 5, "%B|10" becomes "5|10"; the inserted digits hold no "%", so the search loop ends.
    std::string s = pattern;
    for (auto [key, id] : {std::pair{"%B", box}, std::pair{"%F", feed}})
      for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, 2, std::to_string(id));
    return s;
  }

  // Members are destroyed in reverse order, so the project goes before the factory that made its
  // design, and the app goes last.
  QuorraApp app;
  modeltest::ModelFactory factory;
  QuorraProject project{L"Horn"};
  modeltest::ModelDesign* design = nullptr;
  DesignInstanceBase* instance = nullptr;
  BaseSolutionManager::SimulationSetup setup;
  std::int32_t box = 0, feed = 0;
  std::filesystem::path dir;
};

TEST_F(MeshStats, ReaderCases) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // "" for a missing file
    bool found;
    int total;
    std::vector<AString> header;
    std::vector<std::vector<AString>> rows;
    int checks = 0;  // consistency reports
  };
  // One such count fits an int, but two add up to 4294967284, so the case that uses it twice must
  // end at 2147483647.
  const std::string big = std::to_string(INT_MAX - 5);
  // In the first case the box row has four fields against the header's three, so only the feed's
  // 20 is counted. With the first file missing, the second supplies no header and therefore no
  // rows, yet the result is still true. The ID 4294967297 would become 1 if cut to 32 bits; it
  // must be reported and not matched to a body.
  const std::vector<Case> cases = {
      {"one field too many", {"Body|Tets|Min\n%B|10|0.1|x\n%F|20|0.2\n"}, true, 20, {L"Body", L"Tets", L"Min"},
       {{L"FeedSubstrate", L"20", L"0.2"}}},
      {"abc counts nothing", {"Body|Tets\n%B|abc\n%F|7\n"}, true, 7, {L"Body", L"Tets"},
       {{L"Box1", L"abc"}, {L"FeedSubstrate", L"7"}}},
      {"only abc: a row, total 0", {"Body|Tets\n%B|abc\n"}, true, 0, {L"Body", L"Tets"}, {{L"Box1", L"abc"}}},
      {"two files in order, the second's first line no row", {"Body|Tets\n%B|1\n", "ignored|9\n%F|2\n"}, true, 3,
       {L"Body", L"Tets"}, {{L"Box1", L"1"}, {L"FeedSubstrate", L"2"}}},
      {"first missing", {"", "Body|Tets\n%B|1\n"}, true, -1, {}, {}},
      {"none exists", {"", ""}, false, -1, {}, {}},
      {"one-field header", {"Body\n%B\n"}, true, -1, {L"Body"}, {}},
      {"carriage returns end in a blank", {"Body|Tets|Min\r\n%B|4|0.5\r\n"}, true, 4, {L"Body", L"Tets", L"Min "},
       {{L"Box1", L"4", L"0.5 "}}},
      {"id 0 skipped quietly, unknown ids and text reported", {"Body|Tets\n0|5\n999|5\nabc|5\n%F|1\n"}, true, 1,
       {L"Body", L"Tets"}, {{L"FeedSubstrate", L"1"}}, 2},
      {"ids beyond 32 bits name no body", {"Body|Tets\n" + std::to_string(4294967296LL + 1) + "|5\n"}, true, -1,
       {L"Body", L"Tets"}, {}, 1},
      {"the total stops at the largest int", {"Body|Tets\n%B|" + big + "\n%F|" + big + "\n"}, true, INT_MAX,
       {L"Body", L"Tets"}, {{L"Box1", AString(big)}, {L"FeedSubstrate", AString(big)}}},
      {"a count beyond 64 bits is text", {"Body|Tets\n%B|99999999999999999999\n"}, true, 0, {L"Body", L"Tets"},
       {{L"Box1", L"99999999999999999999"}}},
  };
  CGeomHelper geometry(design->geometry.get(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<AString> names;
    // The index keeps the files of one case apart. Later cases reuse the names f0 and f1, which is
    // fine because opening for output empties the old file.
    for (size_t i = 0; i < c.files.size(); ++i)
      names.push_back(c.files[i].empty() ? Missing() : File("f" + std::to_string(i), Ids(c.files[i].c_str())));
    // Created anew for each case, so the count compared below holds only that case's reports.
    AssertRecorder asserts;
    // The outputs start with leftovers (42 and "old") so that a result the reader failed to reset
    // shows up, even in the case where no file exists.
    int total = 42, second = 42;
    std::vector<AString> header{L"old"};
    std::vector<std::vector<AString>> rows{{L"old"}};
    EXPECT_EQ(ExportMeshInfoCmd::ReadMeshStatsFromFiles(geometry, names, total, second, header, rows), c.found);
    EXPECT_EQ(total, c.total);
    // No case has a secondary count to add, so this value only shows whether a row was used: 0
    // with rows, -1 without.
    EXPECT_EQ(second, c.rows.empty() ? -1 : 0);
    EXPECT_EQ(header, c.header);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(static_cast<int>(asserts.Reports().size()), c.checks);
  }
}

// The report as Python's csv module (delimiter "|") builds it from the same
// files: totals, rows and column widths computed independently.
const char* const kReportScript = R"PY(
import csv, sys
names = dict(a.split('=', 1) for a in sys.argv[2].split(',') if a)
files = sys.argv[3:]
header, rows, total = None, [], -1
for k, path in enumerate(files):
    try:
        f = open(path, newline='')
    except OSError:
        continue
    lines = [l[:-1] + ' ' if l.endswith('\r') else l for l in f.read().split('\n')]
    if lines and lines[-1] == '':
        lines.pop()
    recs = list(csv.reader(lines, delimiter='|', quoting=csv.QUOTE_NONE))
    if k == 0 and recs:
        header = recs[0]
    if not header or len(header) < 2:
        continue
    for r in recs[1:]:
        if len(r) != len(header) or r[0] not in names:
            continue
        total = max(total, 0)
        if r[1].strip().lstrip('+-').isdigit():
            total += int(r[1])
        rows.append([names[r[0]]] + r[1:])
out = open(sys.argv[1], 'w', newline='')
out.write('TestProduct Mesh Statistics\n  Project:           Horn\n  Design:            Antenna\n'
          '  Solution setup:    Setup1\n  Problem Type:      Terminal\n  Design variation:  w=\'2mm\'\n\n')
if header is not None:
    if total >= 0:
        out.write('Total number of mesh element: %d\n' % total)
    w = max([len(r[0]) for r in rows] + [0])
    out.write(' ' * w + ' |' + ''.join(h + ' |' for h in header[1:]) + '\n')
    for r in rows:
        out.write(r[0].rjust(w) + ' |' + ''.join(v.rjust(len(h)) + ' |' for v, h in zip(r[1:], header[1:])) + '\n')
)PY";

TEST_F(MeshStats, ReportMatchesCsvReading) {
  MeshFilesModule module(design);
  // The "bad line" row has two fields instead of four and is dropped, the missing file is passed
  // over, and the first line of b.txt is never a row. That leaves 1200 + 7 + 12 = 1219 elements in
  // three rows.
  module.solved = {File("a.txt", Ids("Body|Tets|Min edge|Max\r\n%B|1200|0.001|0.25\r\n%F|7|0.0000012345|0.5\r\n"
                                      "%F|bad line\r\n")),
                   Missing(), File("b.txt", Ids("skipped header\n%B|12|x|yyyyyyyyyyyy\n"))};
  const std::filesystem::path report = dir / "report.mstat";
  {
    // The enclosing block destroys the stream before the report is read back; otherwise buffered
    // text could be absent from the comparison.
    io::CToken_ostream out(AString(report.string()), 544);
    ASSERT_TRUE(project.ExecuteCommand(std::make_unique<ExportMeshInfoCmd>(instance, out, &module, L"w='2mm'",
                                                                          &setup, AString(report.string()), 1, 17)));
  }
  // Solution 17 has files, so there is one request with its ID and none for the initial mesh.
  EXPECT_EQ(module.asked, std::vector<long>{17});
  EXPECT_EQ(project.GetCommandExecutor().GetUndoCount(), 0u);

  const std::filesystem::path golden = dir / "golden.mstat", script = dir / "report.py";
  std::ofstream(script) << kReportScript;
  // Ids turns the second argument into "id=name" pairs, which the script splits at the commas and
  // equals signs to recognise body rows.
  std::string cmd = "/usr/bin/python3 '" + script.string() + "' '" + golden.string() + "' " +
                    Ids("%B=Box1,%F=FeedSubstrate");
  // The missing path is passed too: the script takes the header only from the file at position 0,
  // so positions must match the command's list.
  for (const AString& f : module.solved) cmd += " '" + f.ToUtf8() + "'";
  // Fatal on failure, since without the golden file the comparison below would say nothing about
  // the report.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  const std::string ours = slurp(report);
  EXPECT_EQ(ours, slurp(golden));
  // The table as it must read: a value longer than its header shifts its line.
  EXPECT_NE(ours.find("Total number of mesh element: 1219\n"), std::string::npos) << ours;
  // The first column is 13 wide, the length of "FeedSubstrate", so "Box1" gets nine blanks. "Min
  // edge" is 8 wide: 0.001 gets three blanks, while the 12 characters of 0.0000012345 get none.
  // The carriage return became a blank in "Max " and "0.25 ", hence two blanks before the bar.
  EXPECT_NE(ours.find("              |Tets |Min edge |Max  |\n"
                      "         Box1 |1200 |   0.001 |0.25  |\n"
                      "FeedSubstrate |   7 |0.0000012345 |0.5  |\n"
                      "         Box1 |  12 |       x |yyyyyyyyyyyy |\n"),
            std::string::npos)
      << ours;
}

TEST_F(MeshStats, HeadingOnlyWithoutFilesAndScriptForms) {
  MeshFilesModule module(design);
  {
    // Without solution files the initial mesh's are asked; none exist.
    io::CToken_ostring out;
    // The list is not empty, so the module answers true, but its only file is absent: the report
    // must stop after the heading and its empty line.
    module.initial = {Missing()};
    // This object is never executed and serves only the script checks below; the one that runs is
    // a second object, because ExecuteCommand takes ownership.
    ExportMeshInfoCmd cmd(instance, out, &module, L"", &setup, L"/tmp/x.mstat", 0, id::invalidID);
    ASSERT_TRUE(project.ExecuteCommand(std::make_unique<ExportMeshInfoCmd>(instance, out, &module, L"", &setup,
                                                                          L"/tmp/x.mstat", 0, id::invalidID)));
    EXPECT_EQ(module.asked, (std::vector<long>{id::invalidID, id::invalidID}));
    // Problem type 0 is not printed but is recorded.
    EXPECT_EQ(out.utf8(),
              "TestProduct Mesh Statistics\n  Project:           Horn\n  Design:            Antenna\n"
              "  Solution setup:    Setup1\n\n");
    EXPECT_EQ(cmd.GetScriptCommand(), L"ExportMeshStats");
    std::vector<ScriptArgInfo> args;
    cmd.GetScriptArguments(args);
    std::vector<std::string> texts;
    for (const ScriptArgInfo& a : args) texts.push_back(a.GetScriptText().ToUtf8());
    // An empty variation is still recorded as a quoted empty string, which keeps the unnamed
    // arguments in their positions.
    EXPECT_EQ(texts, (std::vector<std::string>{"\"Setup1\"", "\"\"", "\"Modal\"", "\"/tmp/x.mstat\""}));
  }
  {
    io::CToken_ostring out;
    ExportMeshInfoCmd cmd(instance, out, &module, L"", &setup, L"f", -1, 5);
    std::vector<ScriptArgInfo> args;
    cmd.GetScriptArguments(args);
    EXPECT_EQ(args.size(), 3u);  // no problem type
  }
  {
    // A command that already carries an error writes nothing.
    io::CToken_ostring out;
    // DoIt is called directly, so the refusal comes from the command itself. A run without files
    // still prints a heading, so empty output shows that the error is checked before anything is
    // written.
    auto cmd = std::make_unique<ExportMeshInfoCmd>(instance, out, &module, L"", &setup, L"f", -1, 5);
    cmd->SetErrorInfo(kCmdFailure, L"earlier");
    EXPECT_FALSE(cmd->DoIt());
    EXPECT_TRUE(out.utf8().empty());
  }
}

}  // namespace
