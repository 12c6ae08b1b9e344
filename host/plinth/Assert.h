// The host's assertion service: consistency checks report and execution goes on.
//
//   if (!QUO_ASSERT(ptr != nullptr)) return;   // reports "ptr != nullptr"
//
// Every check site has its own silence flag (the sink can ask to silence the
// site it was called from); IgnoreAllAsserts_G silences every site. Reports go
// to a sink: standard error by default, an AssertRecorder in tests. A failed
// check never stops the process; code behind it must stay safe.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct AssertReport {
  std::string file;
  int line = 0;
  std::string condition;
};

enum class AssertAction { Continue, SilenceSite };
using AssertSink = std::function<AssertAction(const AssertReport&)>;

// Reports a failed check unless this site or all sites are silenced.
// `siteSilenced` is the site's own flag (may be null for one-off reports).
void ProcessAssertFailure_G(const char* file, int line, const char* condition, bool* siteSilenced = nullptr);

// Silences (true) or re-enables (false) every check site.
void IgnoreAllAsserts_G(bool ignore);
bool AreAllAssertsIgnored_G();

// Replaces the sink; returns the previous one. An empty sink restores stderr.
AssertSink SetAssertSink_G(AssertSink sink);

// Collects reports while alive (tests read the condition texts).
class AssertRecorder {
public:
  AssertRecorder();
  ~AssertRecorder();
  AssertRecorder(const AssertRecorder&) = delete;
  AssertRecorder& operator=(const AssertRecorder&) = delete;

  const std::vector<AssertReport>& Reports() const { return m_Reports; }
  std::vector<std::string> Conditions() const;
  bool Has(const std::string& condition) const;
  size_t Count() const { return m_Reports.size(); }
  void Reset() { m_Reports.clear(); }

private:
  std::vector<AssertReport> m_Reports;
  AssertSink m_Previous;
};

// Evaluates to the condition's truth; reports the condition text when false.
#define QUO_ASSERT(cond)                                                   \
  ([&]() -> bool {                                                         \
    if (cond) return true;                                                 \
    static bool s_quoAssertSilenced = false;                               \
    ::ProcessAssertFailure_G(__FILE__, __LINE__, #cond, &s_quoAssertSilenced); \
    return false;                                                          \
  }())

// Reports a fixed condition text (for checks whose text is part of the behaviour).
#define QUO_ASSERT_TEXT(cond, text)                                        \
  ([&]() -> bool {                                                         \
    if (cond) return true;                                                 \
    static bool s_quoAssertSilenced = false;                               \
    ::ProcessAssertFailure_G(__FILE__, __LINE__, text, &s_quoAssertSilenced); \
    return false;                                                          \
  }())

// As QUO_ASSERT_TEXT, reported as coming from `file`: a check written once in
// a template shared by several classes names the class its reader knows.
#define QUO_ASSERT_TEXT_AT(file, cond, text)                               \
  ([&]() -> bool {                                                         \
    if (cond) return true;                                                 \
    static bool s_quoAssertSilenced = false;                               \
    ::ProcessAssertFailure_G(file, __LINE__, text, &s_quoAssertSilenced);  \
    return false;                                                          \
  }())
