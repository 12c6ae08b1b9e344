/*
 * Routes failed assertions to one replaceable sink, which by default prints to stderr and lets the
 * program go on. A global flag or the failing site's own flag stops a report before it reaches the
 * sink. AssertRecorder installs a collecting sink and puts the previous one back when destroyed.
 */
#include "host/plinth/Assert.h"

#include <algorithm>
#include <cstdio>

namespace {
bool g_IgnoreAll = false;

AssertAction StderrSink(const AssertReport& r) {
  std::fprintf(stderr, "assertion failed: %s (%s:%d)\n", r.condition.c_str(), r.file.c_str(), r.line);
  return AssertAction::Continue;
}

AssertSink& Sink() {
  static AssertSink sink = StderrSink;
  return sink;
}
}  // namespace

void ProcessAssertFailure_G(const char* file, int line, const char* condition, bool* siteSilenced) {
  if (g_IgnoreAll || (siteSilenced && *siteSilenced)) return;
  AssertReport r{file ? file : "", line, condition ? condition : ""};
  AssertAction a = Sink()(r);
  // The caller owns this flag; with a null pointer the site cannot be silenced.
  if (a == AssertAction::SilenceSite && siteSilenced) *siteSilenced = true;
}

void IgnoreAllAsserts_G(bool ignore) { g_IgnoreAll = ignore; }
bool AreAllAssertsIgnored_G() { return g_IgnoreAll; }

AssertSink SetAssertSink_G(AssertSink sink) {
  AssertSink prev = Sink();
  // An empty sink brings back the default, so ProcessAssertFailure_G always has a target to call.
  Sink() = sink ? std::move(sink) : AssertSink(StderrSink);
  return prev;
}

AssertRecorder::AssertRecorder() {
  // The sink holds this object's address, so nested recorders must end in reverse order.
  m_Previous = SetAssertSink_G([this](const AssertReport& r) {
    m_Reports.push_back(r);
    return AssertAction::Continue;
  });
}

AssertRecorder::~AssertRecorder() { SetAssertSink_G(std::move(m_Previous)); }

std::vector<std::string> AssertRecorder::Conditions() const {
  std::vector<std::string> out;
  for (const auto& r : m_Reports) out.push_back(r.condition);
  return out;
}

bool AssertRecorder::Has(const std::string& condition) const {
  return std::any_of(m_Reports.begin(), m_Reports.end(), [&](const AssertReport& r) { return r.condition == condition; });
}
