#include "host/plinth/Assert.h"
#include "host/plinth/QuoDebug.h"

#include <gtest/gtest.h>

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
