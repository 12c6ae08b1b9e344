// Linked into every test executable. A consistency check that fails reports
// and lets the code go on, so a case whose code trips one would still pass,
// and the fault behind it would go unheard. Here every report that reaches the
// sink outside an AssertRecorder fails the test case it was raised in (its
// body, its fixture's SetUp, TearDown, constructor or destructor), naming the
// condition and the check's file and line. A report raised in a suite's or the
// program's set-up fails that suite or the program; one raised while the
// program's statics are made (before any test runs) is kept and fails every
// case the program runs.
//
// A case that provokes a report holds an AssertRecorder while it fires (the
// recorder is the sink then) and checks the condition text; a case that calls
// IgnoreAllAsserts_G(true) silences the checks on purpose. A case that leaves
// IgnoreAllAsserts_G on when it ends (say, an ASSERT_ left it before it turned
// it off) fails, and the switch is turned off for the cases after it.
//
// Death tests and child processes: a forked child that reports fails only its
// own copy of the case, which nobody reads; the engine and every other program
// keep the default sink (standard error).
#include "host/plinth/Assert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ReportState {
  std::mutex m_Mutex;
  bool m_TestsRunning = false;
  bool m_TestsEnded = false;
  std::vector<AssertReport> m_BeforeTests;  // raised while the statics were made
};

ReportState& State() {
  static ReportState* state = new ReportState;  // never destroyed: statics ending late may still report
  return *state;
}

void AddReportFailure(const AssertReport& r, const char* when) {
  ADD_FAILURE_AT(r.file.c_str(), r.line) << "unexpected assertion report \"" << r.condition << "\" (" << r.file << ":"
                                         << r.line << ")" << when
                                         << "; a case that means to provoke it holds an AssertRecorder and checks the text";
}

AssertAction FailTheRunningCase(const AssertReport& r) {
  ReportState& s = State();
  {
    std::lock_guard<std::mutex> lock(s.m_Mutex);
    if (!s.m_TestsRunning) {
      std::fprintf(stderr, "assertion failed: %s (%s:%d)%s\n", r.condition.c_str(), r.file.c_str(), r.line,
                   s.m_TestsEnded ? " after the tests ended" : "");
      if (!s.m_TestsEnded) s.m_BeforeTests.push_back(r);
      return AssertAction::Continue;
    }
  }
  AddReportFailure(r, "");
  // Every report is wanted: a silenced site would hide the next case's report.
  return AssertAction::Continue;
}

class UnexpectedAssertListener : public testing::EmptyTestEventListener {
public:
  void OnTestProgramStart(const testing::UnitTest&) override {
    ReportState& s = State();
    std::lock_guard<std::mutex> lock(s.m_Mutex);
    s.m_TestsRunning = true;
    m_BeforeTests = std::move(s.m_BeforeTests);
    s.m_BeforeTests.clear();
  }

  void OnTestStart(const testing::TestInfo&) override {
    m_IgnoredAtStart = AreAllAssertsIgnored_G();
    // The program is at fault, so every case it runs fails (CTest runs each
    // case in a program of its own).
    for (const AssertReport& r : m_BeforeTests) AddReportFailure(r, " while the program's statics were made");
  }

  void OnTestEnd(const testing::TestInfo&) override {
    if (AreAllAssertsIgnored_G() && !m_IgnoredAtStart) {
      IgnoreAllAsserts_G(false);
      ADD_FAILURE() << "the case left IgnoreAllAsserts_G(true) on; it would silence the cases after it";
    }
  }

  void OnTestProgramEnd(const testing::UnitTest&) override {
    ReportState& s = State();
    std::lock_guard<std::mutex> lock(s.m_Mutex);
    s.m_TestsRunning = false;
    s.m_TestsEnded = true;
  }

private:
  bool m_IgnoredAtStart = false;
  std::vector<AssertReport> m_BeforeTests;
};

// The sink goes in before any other static of the program is made (the
// libraries' objects are linked into the test programs), so a report raised by
// a static's set-up is heard too. Only the sink: GoogleTest's own statics may
// not be made yet.
struct InstallSink {
  InstallSink() { SetAssertSink_G(FailTheRunningCase); }
};
__attribute__((init_priority(101))) InstallSink s_InstallSink;

// GoogleTest lets statics register with it (every TEST does), so the listener
// joins here.
[[maybe_unused]] const bool s_ListenerAdded = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new UnexpectedAssertListener);
  return true;
}();

}  // namespace
