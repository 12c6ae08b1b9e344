// The profile summary and mesh-statistics exports of the script back end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "host/appframe/Paravex.h"
#include "host/appframe/QuorraApp.h"
#include "host/plinth/Assert.h"
#include "host/resultstore/ConvergenceData.h"
#include "host/resultstore/ExportSolveDataCmds.h"
#include "host/resultstore/ProfileData.h"
#include "kessel/KesselInit.h"
#include "kessel/design/EMDesignComBase.h"
#include "host/testing/AsNobody.h"
#include "kessel/design/testing/DesignTestSupport.h"

using namespace designtest;

namespace {

namespace fs = std::filesystem;

// Stands in for the module that knows the parametric studies. A test fills `runs`, and the export
// under test gets that list through GetStudyRuns; GetListOfSetupsToAnalyze leaves its vector
// untouched.
class StudyModule : public BaseModule, public IParavex {
public:
  explicit StudyModule(DesignBase* d) : BaseModule(d, 43, L"Optimetrics") {}
  void GetListOfSetupsToAnalyze(std::vector<AString>&) const override {}
  // Assigns, so whatever the caller's vector held before is replaced by the test's list.
  void GetStudyRuns(std::vector<StudyRuns>& out) const override { out = runs; }
  // Each entry holds a study name, the IDs of its solver setups, and its variations, each with a
  // number that the summary prints as the real time.
  std::vector<StudyRuns> runs;
};

// Puts all tasks into one group, numbered 0, under key 1. ExportProfile prints these two as the
// Stage and Group columns, hence the rows that start with "1,0,".
CProfileData Profile(std::initializer_list<CProfileDataTask> tasks) {
  CProfileData d;
  d[1].emplace_back(0, CProfileGroup(tasks));
  return d;
}

// Returns the bytes unchanged, line ends included. A file that cannot be opened gives an empty
// string, so a missing file and an empty one look the same here; tests that care use fs::exists.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Ends with its own line break, so it is both the start of an expected file and the whole of one
// that has no rows.
const char* const kHeader = "Real Time (s),CPU Time (s),Peak Memory (KB),Number of Passes,Mesh Size\n";

// Gives each test its own folder and a project with one design, one instance, a study module and
// two setups without results. Profiles get there only through Store, so a test that needs the "no
// profile" case just leaves a setup alone.
class Exports : public ::testing::Test {
protected:
  void SetUp() override {
    // The process ID and the test name keep tests that run at the same time in separate folders.
    root = fs::temp_directory_path() / ("kessel-exports-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run under the same process ID would bring stale results into
    // this test.
    fs::remove_all(root);
    fs::create_directories(root);
    InitializeKessel(&app);
    // Code that asks for the global desktop must get the same object whose error text the tests
    // read.
    SetGlobalIDesktop(&desktop);
    // The desktop shares the application's message manager, so messages posted during an export
    // can be found through `app`.
    desktop.SetMessageManager(app.GetMessageManager());
    project.SetDirectory(AString::FromUtf8(root.string()));
    // The fixture keeps plain pointers and does not delete them. The casts hold because `factory`
    // builds a TestDesign and the instance and module are made here with known types.
    design = static_cast<TestDesign*>(project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"D")));
    instance = static_cast<TestInstance*>(design->AddInstance(std::make_unique<TestInstance>(design, L"D")));
    studies = static_cast<StudyModule*>(design->AddModule(std::make_unique<StudyModule>(design)));
    // The second argument is the setup ID. Studies name their setups by this number, while the
    // export calls name them by text.
    design->GetSolutionManager()->AddSimulationSetup(L"Setup1", 1);
    design->GetSolutionManager()->AddSimulationSetup(L"Setup2", 2);
  }
  // The global pointers are cleared while `app` and `desktop` still exist, because the fixture's
  // members are destroyed only after this method returns.
  void TearDown() override {
    SetGlobalIDesktop(nullptr);
    InitializeKessel(nullptr);
    fs::remove_all(root);
  }
  // Writes one variation's profile where the exports look for it. The ASSERT ends only this
  // helper: a failed write marks the test as failed, but the calling test goes on.
  void Store(const AString& setup, const AString& variation, const CProfileData& data) {
    const AString path = EMDesignComBase::GetSetupProfilePath(instance, setup);
    // The folder of a setup's results does not exist in a new project, and the file cannot be
    // created without it.
    fs::create_directories(fs::path(path.ToUtf8()).parent_path());
    AString error;
    ASSERT_TRUE(CProfileData::WriteProfile(path, variation, data, error)) << error.ToUtf8();
  }
  // Only builds a path under the test's folder. Nothing is created, so a name with missing folders
  // in it serves for the failure cases.
  AString Out(const char* name) const { return AString::FromUtf8((root / name).string()); }

  fs::path root;
  QuorraApp app;
  QuorraDesktop desktop;
  TestFactory factory;
  // Declared after `desktop`, whose address it takes, so the desktop is built before the project
  // and destroyed after it.
  QuorraProject project{L"P", AString(), &desktop};
  TestDesign* design = nullptr;
  TestInstance* instance = nullptr;
  StudyModule* studies = nullptr;
};

// Follows five tasks into one summary row. Real time is 5+10+20+1 = 36 and CPU time 4+8+30+1 = 43;
// memory is the largest value, 9999999, not a sum. "adaptive pass 1" and "   PASS 2" make two
// passes, whatever their case or leading blanks. The mesh size is the later 777, not the larger
// 12345.
TEST_F(Exports, NominalSummaryCountsPassesMeshAndFinishedTasks) {
  // The last task has its second flag off, the one ExportProfile prints as Counted. Its 100
  // seconds and 99999999 KB must therefore not show up in any column.
  Store(L"Setup1", instance->GetCurrentVariationKey(),
        Profile({CProfileDataTask(L"Mesh", L"  12345 Tetrahedra", true, true, 5, 4, 1000),
                 CProfileDataTask(L"adaptive pass 1", L"", true, true, 10, 8, 3000),
                 CProfileDataTask(L"   PASS 2", L"  777   tetrahedra (refined)", true, true, 20, 30, 2000),
                 CProfileDataTask(L"Passive", L"12 tets", true, true, 1, 1, 9999999),  // no pass, no mesh
                 CProfileDataTask(L"Adaptive Pass", L"x 5 Tetrahedra", true, false, 100, 100, 99999999)}));
  struct Case {
    const wchar_t* setup;
    // Only 1 writes the header row; both 0 and 2 leave it out.
    int header;
    std::string expected;
  };
  // The prefix "nominal:" and the bare setup name lead to the same row. The last case expects an
  // empty file where the case before left a header, so an export that wrote nothing would be
  // noticed.
  const Case cases[] = {
      {L"Setup1", 1, std::string(kHeader) + "36,43,9999999,2,777\n"},
      {L"nominal:Setup1", 2, "36,43,9999999,2,777\n"},
      {L"Setup2", 1, kHeader},  // no profile: the header only
      {L"Setup2", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.setup).ToUtf8() + " header " + std::to_string(c.header));
    // All cases write to the same p.csv with overwrite set to 1, so each must fully replace the
    // output of the one before.
    EXPECT_EQ(EMDesignComBase::ExportProfileFields(instance, c.setup, Out("p.csv"), c.header, 1, AString()), 0)
        << desktop.GetLastScriptErrorText().ToUtf8();
    EXPECT_EQ(ReadFile(root / "p.csv"), c.expected);
  }

  // Read back with an independent CSV reader: five integer fields per row.
  ASSERT_EQ(EMDesignComBase::ExportProfileFields(instance, L"Setup1", Out("p.csv"), 1, 1, AString()), 0);
  // The script takes the path as its argument, checks the header, the row count and that each of
  // the five fields parses as an integer, then prints the data row.
  const std::string cmd = "python3 -c \"import csv,sys; r=list(csv.reader(open(sys.argv[1]))); "
                          "assert r[0][0]=='Real Time (s)' and len(r)==2; "
                          "assert all(len(x)==5 and all(int(v)==int(v) for v in x) for x in r[1:]); print(r[1])\" " +
                          (root / "p.csv").string();
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[256] = {};
  // Reads at most 255 bytes, which keeps a zero at the end of the buffer. The output is taken
  // before pclose, which closes the stream and waits for the script.
  const size_t n = fread(buf, 1, sizeof buf - 1, p);
  // A failed assert in the script ends Python with a nonzero status, which arrives here.
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(std::string(buf, n), "['36', '43', '9999999', '2', '777']\n");
}

// A study gives one row per variation. In the first, the real time is the recorded 42, not 3+4 = 7
// from the tasks. CPU time is 2+5 = 7, memory the larger of 500 and 700, passes 1+1 = 2, and the
// mesh 100, as the second setup states none.
TEST_F(Exports, ParavexRowsCarryTheRecordedTimeAndSumTheSetups) {
  Store(L"Setup1", L"w='1mm'", Profile({CProfileDataTask(L"Pass 1", L"100 Tetrahedra", true, true, 3, 2, 500)}));
  Store(L"Setup2", L"w='1mm'", Profile({CProfileDataTask(L"Pass 1", L"", true, true, 4, 5, 700)}));
  // The study is stored as "Study1" but asked for as "study1" below, so the lookup must ignore
  // case.
  studies->runs = {{L"Study1", {1, 99, 2}, {{L"w='1mm'", 42}, {L"w='2mm'", 17}}}};
  EXPECT_EQ(EMDesignComBase::ExportProfileFields(instance, L"Paravex:study1", Out("s.csv"), 1, 1, AString()), 0)
      << desktop.GetLastScriptErrorText().ToUtf8();
  // Setup ID 99 has no setup: skipped. The second variation has no profile.
  EXPECT_EQ(ReadFile(root / "s.csv"), std::string(kHeader) + "42,7,700,2,100\n17,0,0,0,0\n");
}

TEST_F(Exports, FailuresLeaveAnExistingFileAlone) {
  std::ofstream(root / "keep.csv") << "keep me\n";
  struct Case {
    const wchar_t* setup;
    int overwrite;
    QuorraCommandError code;
    const wchar_t* text;
  };
  // One study has a variation but no setups, the other a setup but no variations, so each reaches
  // its own message.
  studies->runs = {{L"Empty", {}, {{L"", 1}}}, {L"NoVars", {1}, {}}};
  const Case cases[] = {
      {L"Setup9", 1, 515, L"Nominal setup \"Setup9\" not found."},
      {L"Paravex:Nope", 1, 515, L"Paravex setup \"Nope\" not found."},
      {L"Paravex:Empty", 1, 515, L"No solver setup(s) found for paravex setup \"Empty\"."},
      {L"Paravex:NoVars", 1, 515, L"No variations found for paravex setup \"NoVars\"."},
      {L"Setup1", 0, 0, L""},  // refused overwrite: posted, nothing written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.setup).ToUtf8());
    EXPECT_EQ(EMDesignComBase::ExportProfileFields(instance, c.setup, Out("keep.csv"), 1, c.overwrite, AString()), c.code);
    // The last case expects an empty text right after a case that set one, so a call must clear
    // the text of the call before it.
    EXPECT_EQ(desktop.GetLastScriptErrorText(), AString(c.text));
    EXPECT_EQ(ReadFile(root / "keep.csv"), "keep me\n");
  }
  bool posted = false;
  // The refused overwrite returns 0 and sets no script error, so the message window is the only
  // place where it can be seen. Find gives -1 when the text is absent, hence the comparison with
  // 0.
  for (const auto& e : app.GetMessageManager()->GetMessageWindow())
    if (e.message.GetNumber() == 24464 &&
        app.GetMessageManager()->FormatQuorraMessage(e.message).Find(L"you have indicated to not allow overwriting") >= 0)
      posted = true;
  EXPECT_TRUE(posted);

  // A damaged profile: 515 with the reader's reason, nothing written.
  const AString path = EMDesignComBase::GetSetupProfilePath(instance, L"Setup1");
  fs::create_directories(fs::path(path.ToUtf8()).parent_path());
  Store(L"Setup1", instance->GetCurrentVariationKey(), Profile({CProfileDataTask(L"Pass 1", L"", true, true, 1, 1, 1)}));
  // Each damaged file is made from this intact copy, so it has exactly one fault.
  const std::string good = ReadFile(path.ToUtf8());
  // Changes the first match only. If the word is not in the file the test fails here, since an
  // undamaged profile would otherwise be exported below.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
  };
  // Three copies have a misspelt keyword, one of them wrong only in case ("Id"), and the fourth
  // stops halfway. None may be read as a profile without data, which would be a success with the
  // header only.
  for (const std::string& damaged : {replaced("Task", "Tusk"), replaced("Variation", "Variatio"),
                                     replaced("ID", "Id"), good.substr(0, good.size() / 2)}) {
    SCOPED_TRACE(damaged);
    std::ofstream(path.ToUtf8(), std::ios::trunc) << damaged;
    EXPECT_EQ(EMDesignComBase::ExportProfileFields(instance, L"Setup1", Out("new.csv"), 1, 1, AString()), 515);
    EXPECT_FALSE(desktop.GetLastScriptErrorText().empty());
    // The file did not exist before, so a failed export must not leave even an empty one behind.
    EXPECT_FALSE(fs::exists(root / "new.csv"));
  }

  // A file that cannot be opened: 518.
  EXPECT_EQ(EMDesignComBase::ExportProfileFields(instance, L"Setup2", Out("no/such/dir/x.csv"), 1, 1, AString()), 518);
}

// Writing a variation replaces that variation and leaves the others in the file. After v1, v2 and
// v1 again, both variations must read back as `b`.
TEST_F(Exports, ProfileFilesRoundTripAndKeepOtherVariations) {
  // Values that are hard to store: a quote, a non-ASCII letter, leading blanks, a line break, a
  // negative time and both ends of the int range. The lowest int is written as a subtraction
  // because 2147483648 does not fit an int.
  CProfileData a = Profile({CProfileDataTask(L"Pass 'quoted' \u00e9", L"  1 Tetrahedra\n", true, false, -5, 2147483647, -2147483647 - 1)});
  CProfileData b = Profile({CProfileDataTask(L"Pass 2", L"", false, true, 0, 0, 0)});
  Store(L"Setup1", L"v1", a);
  Store(L"Setup1", L"v2", b);
  Store(L"Setup1", L"v1", b);
  CProfileData back;
  AString error;
  const AString path = EMDesignComBase::GetSetupProfilePath(instance, L"Setup1");
  ASSERT_EQ(CProfileData::ReadProfile(path, L"v2", back, error), 0);
  EXPECT_EQ(back, b);
  ASSERT_EQ(CProfileData::ReadProfile(path, L"v1", back, error), 0);
  EXPECT_EQ(back, b);
  // ReadProfile returns 0 when the variation was found and 2 when the file is sound but lacks it;
  // failures are negative.
  EXPECT_EQ(CProfileData::ReadProfile(path, L"v3", back, error), 2);
  // An empty variation key is valid. This is also where the difficult values of `a` are read back,
  // because v1 was overwritten with `b`.
  Store(L"Setup2", L"", a);
  ASSERT_EQ(CProfileData::ReadProfile(EMDesignComBase::GetSetupProfilePath(instance, L"Setup2"), L"", back, error), 0);
  EXPECT_EQ(back, a);
}

// An unknown problem type, an unknown setup and an unusable folder each end with 515, so the text
// is what tells them apart.
TEST_F(Exports, MeshStatsChecksTheTargetFirst) {
  EXPECT_EQ(EMDesignComBase::ExportMeshStats(instance, L"Setup1", AString(), Out("m.txt"), 1, L"Eigen"), 515);
  EXPECT_EQ(desktop.GetLastScriptErrorText(), AString(L"'Eigen' is not a known problem type."));
  EXPECT_EQ(EMDesignComBase::ExportMeshStats(instance, L"Setup7", AString(), Out("m.txt"), 1, AString()), 515);
  EXPECT_EQ(desktop.GetLastScriptErrorText(), AString(L"The solve setup 'Setup7' was not found."));
  EXPECT_EQ(EMDesignComBase::ExportMeshStats(instance, L"Setup1", AString(), Out("no/dir/m.txt"), 1, AString()), 515);
  // The reason is built with strerror, so the test follows the wording of the system it runs on.
  EXPECT_EQ(desktop.GetLastScriptErrorText(), AString(L"The file '") + Out("no/dir/m.txt") +
                                                   L"' cannot be opened: cannot create a file in its folder (" +
                                                   AString::FromUtf8(std::strerror(ENOENT)) + L").");
  EXPECT_FALSE(fs::exists(root / "m.txt"));
}

// The mesh statistics appear whole or not at all: a command that fails, or a
// disk that fills up, leaves the file that was there as it was.
TEST_F(Exports, MeshStatsAndSummaryLeaveTheOldFileWhenTheyFail) {
  // This design has no model geometry: each statistics export that runs
  // reports the missing geometry manager ("mgr") and writes its file without
  // body names.
  AssertRecorder rec;
  std::ofstream(root / "m.txt") << "old";
  // Kept so that the module can be put back after the forced failure; the exports further down
  // need it.
  CSolutionModule* module = design->GetSolutionModule();
  design->SetSolutionModule(nullptr);  // the command fails
  EXPECT_EQ(EMDesignComBase::ExportMeshStats(instance, L"Setup1", AString(), Out("m.txt"), 1, AString()), 515);
  design->SetSolutionModule(module);
  EXPECT_EQ(ReadFile(root / "m.txt"), "old");
  // The same call as the failed one, now with its module: the earlier failure must not block a
  // later export.
  ASSERT_EQ(EMDesignComBase::ExportMeshStats(instance, L"Setup1", AString(), Out("m.txt"), 1, AString()), 0)
      << desktop.GetLastScriptErrorText().ToUtf8();
  EXPECT_NE(ReadFile(root / "m.txt"), "old");
  // A full disk: the close is checked, so the failure is reported.
  EXPECT_EQ(EMDesignComBase::ExportMeshStats(instance, L"Setup1", AString(), AString(L"/dev/full"), 1, AString()), 515);
  EXPECT_NE(desktop.GetLastScriptErrorText().Find(L"No space left"), -1) << desktop.GetLastScriptErrorText().ToUtf8();
  // The summary reports the same full disk as 518, while the mesh statistics use 515.
  EXPECT_EQ(EMDesignComBase::ExportProfileFields(instance, L"Setup1", AString(L"/dev/full"), 1, 1, AString()), 518);
  EXPECT_NE(desktop.GetLastScriptErrorText().Find(L"No space left"), -1) << desktop.GetLastScriptErrorText().ToUtf8();
  // A protected file is not replaced.
  ::chmod((root / "m.txt").c_str(), 0444);
  // Taken after the mode was set to 0444. Renaming a new file over this one would need rights on
  // the folder only, so the refusal has to come from looking at the file itself.
  const std::string before = ReadFile(root / "m.txt");
  EXPECT_EQ(EMDesignComBase::ExportMeshStats(instance, L"Setup1", AString(), Out("m.txt"), 1, AString()), 515);
  EXPECT_EQ(ReadFile(root / "m.txt"), before);
  EXPECT_TRUE(rec.Has("mgr"));
  // The one expected assertion may occur several times, but a different one fails the test.
  for (const std::string& c : rec.Conditions()) EXPECT_EQ(c, "mgr");
}

// Exports both kinds of results of one setup, then runs calls that must fail or be refused against
// a file that has to survive them.
TEST_F(Exports, ConvergenceAndProfileOfASetup) {
  const AString folder = GetSetupResultsFolder(instance, L"Setup1");
  // The profile lies below the setup's results folder, so creating that folder serves both files.
  EXPECT_EQ(folder, EMDesignComBase::GetSetupProfilePath(instance, L"Setup1").Left(folder.size()));
  fs::create_directories(folder.ToUtf8());
  CConvergenceData conv;
  // The negative last value stands for "none": the export leaves the field empty, giving
  // "1,12345,".
  conv.push_back({1, 12345, -1.0});
  conv.push_back({2, 12845, 0.05});
  AString error;
  // Data is stored under the current variation's key. The exports below pass an empty variation,
  // which selects this one and is printed as "(nominal)".
  const AString key = instance->GetCurrentVariationKey();
  ASSERT_TRUE(CConvergenceData::WriteConvergence(CConvergenceData::GetConvergenceFileName(folder), key, conv, error));
  // The first info text contains a comma and quotes, so its CSV field must be quoted, with inner
  // quotes doubled and leading blanks kept.
  Store(L"Setup1", key,
        Profile({CProfileDataTask(L"Mesh", L"  12345 Tetrahedra, refined \"twice\"", true, true, 1, 1, 20480),
                 CProfileDataTask(L"Adaptive Pass 1", L"", true, false, 2, 3, 40960)}));

  ASSERT_EQ(EMDesignComBase::ExportConvergence(instance, L"Setup1", AString(), Out("conv.csv"), 1, AString()), 0)
      << desktop.GetLastScriptErrorText().ToUtf8();
  EXPECT_EQ(ReadFile(root / "conv.csv"),
            "# Convergence of setup Setup1\n# Variation: (nominal)\n"
            "Pass Number,Tetrahedra,Max Mag. Delta S\n1,12345,\n2,12845,0.05\n");
  ASSERT_EQ(EMDesignComBase::ExportProfile(instance, L"Setup1", AString(), Out("prof.csv"), 1, AString()), 0)
      << desktop.GetLastScriptErrorText().ToUtf8();
  EXPECT_EQ(ReadFile(root / "prof.csv"),
            "# Profile of setup Setup1\n# Variation: (nominal)\n"
            "Stage,Group,Task,Info,Real Time (s),CPU Time (s),Memory (KB),Finished,Counted\n"
            "1,0,Mesh,\"  12345 Tetrahedra, refined \"\"twice\"\"\",1,1,20480,1,1\n"
            "1,0,Adaptive Pass 1,,2,3,40960,1,0\n");
  ASSERT_EQ(instance->GetIDesktop(), &desktop);

  // Failures: a code and a text, and the existing file as it was.
  std::ofstream(root / "keep.csv") << "keep me\n";
  struct Case {
    const char* what;
    // Held as a function so that each call runs inside the loop, after the cases before it. This
    // matters because one case damages the stored data.
    std::function<QuorraCommandError()> call;
    QuorraCommandError code;
  };
  // Read before any case runs, as the last case builds its damaged file from it.
  const std::string good = ReadFile(CConvergenceData::GetConvergenceFileName(folder).ToUtf8());
  const Case cases[] = {
      {"unknown setup", [&] { return EMDesignComBase::ExportConvergence(instance, L"Setup9", AString(), Out("keep.csv"), 1, AString()); }, 515},
      {"unknown problem type", [&] { return EMDesignComBase::ExportProfile(instance, L"Setup1", AString(), Out("keep.csv"), 1, L"Eigen"); }, 515},
      {"no data for the variation", [&] { return EMDesignComBase::ExportConvergence(instance, L"Setup1", L"w='3mm'", Out("keep.csv"), 1, AString()); }, 515},
      {"no data for the setup", [&] { return EMDesignComBase::ExportProfile(instance, L"Setup2", AString(), Out("keep.csv"), 1, AString()); }, 515},
      {"overwrite refused", [&] { return EMDesignComBase::ExportProfile(instance, L"Setup1", AString(), Out("keep.csv"), 0, AString()); }, 0},
      {"damaged convergence", [&] {
         // Keeps pass 1, drops pass 2 and puts a pass 3 before the closing lines, so the blocks
         // are complete but the numbers skip from 1 to 3. The file stays damaged, so this case
         // must come last. The temporary stream closes at the semicolon, before the export reads.
         std::ofstream(CConvergenceData::GetConvergenceFileName(folder).ToUtf8(), std::ios::trunc)
             << good.substr(0, good.find("Pass(2")) + "Pass(3, 1, 0.5)\n" + good.substr(good.find("$end"));
         return EMDesignComBase::ExportConvergence(instance, L"Setup1", AString(), Out("keep.csv"), 1, AString());
       }, 515},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), c.code);
    // A text must be present exactly when the code is not 0; the refused overwrite returns 0 and
    // leaves it empty.
    EXPECT_EQ(desktop.GetLastScriptErrorText().empty(), c.code == 0);
    EXPECT_EQ(ReadFile(root / "keep.csv"), "keep me\n");
  }
  // A missing output folder gives 518 here, whereas ExportMeshStats answers it with 515.
  EXPECT_EQ(EMDesignComBase::ExportProfile(instance, L"Setup1", AString(), Out("no/dir/p.csv"), 1, AString()), 518);
  // A null instance is answered with a code rather than a crash.
  EXPECT_EQ(EMDesignComBase::ExportProfile(nullptr, L"Setup1", AString(), Out("p.csv"), 1, AString()), 515);
}

// A results file or an export that cannot be read or written is named with
// the system's reason of the call that failed; a damaged one with its name.
TEST_F(Exports, ResultsFilesThatFailAreNamedWithTheReason) {
  const AString folder = GetSetupResultsFolder(instance, L"Setup1");
  fs::create_directories(folder.ToUtf8());
  const AString key = instance->GetCurrentVariationKey();
  const AString profile = EMDesignComBase::GetSetupProfilePath(instance, L"Setup1");
  const AString conv = CConvergenceData::GetConvergenceFileName(folder);
  // Copies the text, because a later strerror call may reuse the buffer it returns.
  const auto reason = [](int err) { return std::string(std::strerror(err)); };
  struct Case {
    const char* what;
    std::function<AString()> call;  // the message
    // Only the beginning of the message is compared, so a case can leave the end open, as the
    // damaged profile does after "is damaged: ".
    std::string expected;
  };
  const Case cases[] = {
      {"a profile that is a folder",
       [&] {
         // A folder takes the place of the profile, so the read fails with EISDIR. It is removed
         // again before returning, as the next case creates a file under this name.
         fs::create_directories(profile.ToUtf8());
         const QuorraCommandError r =
             EMDesignComBase::ExportProfile(instance, L"Setup1", AString(), Out("p.csv"), 1, AString());
         fs::remove(profile.ToUtf8());
         // With an unexpected code the case returns that code as its text, so the comparison fails
         // and shows it.
         return r == 515 ? desktop.GetLastScriptErrorText() : AString(L"code ") + AString(r);
       },
       "The profile cannot be read: cannot read '" + profile.ToUtf8() + "': " + reason(EISDIR) + "."},
      {"a damaged profile",
       [&] {
         // Both blocks are opened and never closed, as in a file cut short.
         std::ofstream(profile.ToUtf8()) << "$begin 'Profiles'\n$begin 'Profile'\n";
         AString error;
         CProfileData data;
         return CProfileData::ReadProfile(profile, key, data, error) < 0 ? error : AString(L"read");
       },
       "The profile '" + profile.ToUtf8() + "' is damaged: "},
      {"a profile that is a device",
       [&] {
         // /dev/zero never ends, so it has to be refused for its kind before reading starts.
         AString error;
         CProfileData data;
         return CProfileData::ReadProfile(L"/dev/zero", key, data, error) < 0 ? error : AString(L"read");
       },
       "The profile '/dev/zero' cannot be read: it is a device, not a file."},
      {"convergence data in a missing folder",
       [&] {
         AString error;
         CConvergenceData c;
         c.push_back({1, 2, 0.5});
         return CConvergenceData::WriteConvergence(Out("no/dir/c.kconv"), key, c, error) ? AString(L"written") : error;
       },
       "The convergence data '" + Out("no/dir/c.kconv").ToUtf8() + "' cannot be written: " + reason(ENOENT) + "."},
      {"a profile on a full device",
       [&] {
         AString error;
         return CProfileData::WriteProfile(L"/dev/full", key, CProfileData(), error) ? AString(L"written") : error;
       },
       "The profile '/dev/full' cannot be written: " + reason(ENOSPC) + "."},
      {"an export of convergence to a full device",
       [&] {
         // The export needs stored data before it can reach the full device. The file written here
         // is also the one the permission check after the loop reads, so this case must stay.
         CConvergenceData c;
         c.push_back({1, 12345, -1.0});
         AString error;
         if (!CConvergenceData::WriteConvergence(conv, key, c, error)) return error;
         const QuorraCommandError r =
             EMDesignComBase::ExportConvergence(instance, L"Setup1", AString(), AString(L"/dev/full"), 1, AString());
         return r == 518 ? desktop.GetLastScriptErrorText() : AString(L"code ") + AString(r);
       },
       "The file '/dev/full' cannot be written: " + reason(ENOSPC) + "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string said = c.call().ToUtf8();
    EXPECT_EQ(said.substr(0, c.expected.size()), c.expected) << said;
  }

  // Convergence data a plain user may not read.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  // Opens each folder from the results up to and including the test's root, and not the temp
  // folder above it. Another user can then reach the file, and the refusal comes from the file's
  // own mode.
  for (fs::path p = fs::path(conv.ToUtf8()).parent_path(); p != root.parent_path(); p = p.parent_path())
    fs::permissions(p, fs::perms(0755));
  // Owner only: root wrote the file, so the other user gets EACCES when opening it.
  fs::permissions(conv.ToUtf8(), fs::perms(0600));
  EXPECT_EQ(AsNobody([&] {
              AString error;
              CConvergenceData data;
              return CConvergenceData::ReadConvergence(conv, key, data, error) < 0 ? error.ToUtf8() : "read";
            }),
            "The convergence data cannot be read: cannot open '" + conv.ToUtf8() + "': " + reason(EACCES) + ".");
}

}  // namespace
