/*
 * Checks the assertion and debug-output services, first within the process and then from outside.
 * The early cases install a recorder or a sink, raise reports and read back what arrived. To see
 * how an unrecorded report fails a whole run, a later case starts this same executable again with
 * KESSEL_ASSERT_PROBE set. The child then registers extra probe cases during static
 * initialisation, the filter picks one, and the parent compares exit status and output with a
 * table. The sink and the ignore flag are process-wide, so a case that changes them has to put
 * them back.
 */
#include "host/plinth/Assert.h"
#include "host/plinth/QuoDebug.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {
bool CheckPositive(int v) { return QUO_ASSERT(v > 0); }
}  // namespace

TEST(Assert, ReportsConditionTextAndContinues) {
  AssertRecorder rec;
  EXPECT_TRUE(CheckPositive(1));
  EXPECT_FALSE(CheckPositive(-1));
  ASSERT_EQ(rec.Count(), 1u);
  EXPECT_EQ(rec.Reports()[0].condition, "v > 0");
  EXPECT_GT(rec.Reports()[0].line, 0);
}

TEST(Assert, SiteSilenceAndIgnoreAll) {
  AssertRecorder rec;
  // Takes the place of the recorder's sink, so the first report is not counted by rec. With prev
  // back in place, the zero count after the second report shows that the site flag stopped it.
  auto prev = SetAssertSink_G([&](const AssertReport&) { return AssertAction::SilenceSite; });
  bool site = false;
  ProcessAssertFailure_G("f.cpp", 1, "x", &site);
  EXPECT_TRUE(site);
  SetAssertSink_G(prev);
  ProcessAssertFailure_G("f.cpp", 1, "x", &site);  // silenced site
  EXPECT_EQ(rec.Count(), 0u);
  IgnoreAllAsserts_G(true);
  ProcessAssertFailure_G("f.cpp", 2, "y", nullptr);
  IgnoreAllAsserts_G(false);
  EXPECT_EQ(rec.Count(), 0u);
  ProcessAssertFailure_G("f.cpp", 3, "z", nullptr);
  EXPECT_TRUE(rec.Has("z"));
}

TEST(QuoDebug, WritesOnlyWhileTheDumpFlagIsOn) {
  AString seen;
  auto prev = SetQuoDebugSink_G([&](int, const AString& t) { seen += t; });
  SetQuoDebugOn_G(false);
  QuoDebug(0, L"%s", AString(L"hidden"));
  EXPECT_TRUE(seen.empty());
  SetQuoDebugOn_G(true);
  QuoDebug(0, L" ( %g, %g)\n", 1.0, 2.0);
  SetQuoDebugOn_G(false);
  SetQuoDebugSink_G(prev);
  EXPECT_EQ(seen, AString(L" ( 1, 2)\n"));
}

// Every test program fails a case that raises a report it does not record
// (host/testing/UnexpectedAssertReports.cpp). The probe cases below exist only
// in a child process of this same program (started with KESSEL_ASSERT_PROBE
// set), which runs one of them; the parent reads its exit status and output.
namespace {

// Answers an empty text when the variable is unset, because building a std::string from a null
// pointer is undefined.
const char* ProbeMode() {
  const char* mode = std::getenv("KESSEL_ASSERT_PROBE");
  return mode ? mode : "";
}

class AssertProbe : public testing::Test {
public:
  static void SetUpTestSuite() {
    if (std::string(ProbeMode()) == "suite") ProcessAssertFailure_G("Suite.cpp", 7, "probe raised in SetUpTestSuite");
  }

protected:
  void SetUp() override {
    if (std::string(ProbeMode()) == "setup") ProcessAssertFailure_G("Fixture.cpp", 11, "probe raised in SetUp");
  }
  void TearDown() override {
    if (std::string(ProbeMode()) == "teardown") ProcessAssertFailure_G("Fixture.cpp", 22, "probe raised in TearDown");
  }
};

class AssertProbeCase : public AssertProbe {
public:
  explicit AssertProbeCase(void (*body)()) : m_Body(body) {}
  void TestBody() override { m_Body(); }

private:
  void (*m_Body)();
};

[[maybe_unused]] const bool s_ProbesRegistered = [] {
  // Tests only that the variable is set: the mode "none" still registers the probes but matches no
  // hook, so nothing but the chosen body can report.
  if (std::getenv("KESSEL_ASSERT_PROBE") == nullptr) return false;
  // A report raised while the program's statics are made.
  if (std::string(ProbeMode()) == "static") ProcessAssertFailure_G("StaticProbe.cpp", 5, "probe raised by a static");
  struct Probe {
    const char* name;
    void (*body)();
  };
  const Probe probes[] = {
      {"Passes", [] {}},
      {"ReportsInTheBody", [] { ProcessAssertFailure_G("Body.cpp", 33, "probe raised in the body"); }},
      {"ReportsFromAnotherThread",
       [] {
         std::thread t([] { ProcessAssertFailure_G("Thread.cpp", 44, "probe raised by a thread"); });
         t.join();
       }},
      {"RecordsTheReport",
       [] {
         AssertRecorder rec;
         ProcessAssertFailure_G("Recorded.cpp", 55, "probe recorded");
         EXPECT_TRUE(rec.Has("probe recorded"));
       }},
      {"SilencesEveryCheck",
       [] {
         IgnoreAllAsserts_G(true);
         ProcessAssertFailure_G("Silenced.cpp", 66, "probe silenced");
         IgnoreAllAsserts_G(false);
       }},
      {"LeavesTheChecksSilenced", [] { IgnoreAllAsserts_G(true); }},
  };
  for (const Probe& p : probes) {
    // The factory runs long after this table is gone, so it captures the function pointer by value
    // and not the row.
    void (*body)() = p.body;
    testing::RegisterTest("AssertProbe", p.name, nullptr, nullptr, __FILE__, __LINE__,
                          [body]() -> AssertProbe* { return new AssertProbeCase(body); });
  }
  return true;
}();

struct ChildRun {
  int status = -1;
  std::string output;
};

// Runs this executable with one filter in a child and gathers its output, standard error included.
// Both arguments go between single quotes in a shell command, so neither may contain one. A status
// of -1 means that no normal exit was seen.
ChildRun RunThisProgram(const std::string& filter, const std::string& mode) {
  char self[4096];
  // readlink does not add a terminator, so one byte is kept back for it.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = '\0';
  const std::string cmd =
      "KESSEL_ASSERT_PROBE='" + mode + "' '" + std::string(self) + "' --gtest_filter='" + filter + "' 2>&1";
  ChildRun run;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return run;
  char buf[4096];
  size_t got = 0;
  while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) run.output.append(buf, got);
  // Comes after the loop has read to end of file, so a child with much output cannot block on a
  // full pipe while it is waited for.
  const int status = ::pclose(p);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace

// Rows that must pass also look for "1 test" in the output, since a filter that matched nothing
// could exit with 0 as well.
TEST(UnexpectedAssertReports, FailTheCaseThatRaisesThemAndNameTheCheck) {
  struct Row {
    const char* filter;
    const char* mode;
    bool fails;
    const char* named;  // in the child's output
  };
  const Row rows[] = {
      {"AssertProbe.Passes", "none", false, "[  PASSED  ] 1 test"},
      {"AssertProbe.ReportsInTheBody", "none", true, "\"probe raised in the body\" (Body.cpp:33)"},
      {"AssertProbe.ReportsFromAnotherThread", "none", true, "\"probe raised by a thread\" (Thread.cpp:44)"},
      {"AssertProbe.RecordsTheReport", "none", false, "[  PASSED  ] 1 test"},
      {"AssertProbe.SilencesEveryCheck", "none", false, "[  PASSED  ] 1 test"},
      {"AssertProbe.LeavesTheChecksSilenced", "none", true, "left IgnoreAllAsserts_G(true) on"},
      {"AssertProbe.Passes", "setup", true, "\"probe raised in SetUp\" (Fixture.cpp:11)"},
      {"AssertProbe.Passes", "teardown", true, "\"probe raised in TearDown\" (Fixture.cpp:22)"},
      {"AssertProbe.Passes", "suite", true, "\"probe raised in SetUpTestSuite\" (Suite.cpp:7)"},
      {"AssertProbe.Passes", "static", true, "\"probe raised by a static\" (StaticProbe.cpp:5)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.filter) + " with probe '" + row.mode + "'");
    const ChildRun run = RunThisProgram(row.filter, row.mode);
    EXPECT_EQ(run.status, row.fails ? 1 : 0) << run.output;
    EXPECT_NE(run.output.find(row.named), std::string::npos) << run.output;
  }
}

TEST(UnexpectedAssertReports, AreCaughtOnTheSpotAndLeaveDeathTestsAlone) {
  // The macro catches only failures raised while its statement runs, so this passes only if the
  // report fails the case at once and not at its end.
  EXPECT_NONFATAL_FAILURE(ProcessAssertFailure_G("Spot.cpp", 77, "probe on the spot"),
                          "unexpected assertion report \"probe on the spot\" (Spot.cpp:77)");
  // The child's report fails only the child's copy of the case.
  EXPECT_EXIT(
      {
        ProcessAssertFailure_G("Child.cpp", 88, "probe in a dying child");
        std::_Exit(3);
      },
      testing::ExitedWithCode(3), "");
}
