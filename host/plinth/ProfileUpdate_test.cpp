/*
 * Checks that a profile update survives Pack and Unpack, that malformed records are refused
 * without touching the target, and that task updates keep the parts they were built from.
 */
#include "host/plinth/ProfileUpdate.h"

#include <gtest/gtest.h>

TEST(ProfileUpdate, RecordFormRoundTripsOrRefuses) {
  const CProfileUpdate withTimes(L"7", CProfileTask(L"Freq_2", 1.25, 0.5, 20480, L"Matrix solve"),
                                 CProfileUpdate::k_TaskCompleted);
  const CProfileUpdate plain(L"", CProfileTask(L"Freq_0", L"Solving at 2e9 Hz"), CProfileUpdate::k_TaskStarted);
  for (const CProfileUpdate& u : {withTimes, plain}) {
    CProfileUpdate back;
    ASSERT_TRUE(back.Unpack(u.GetKind(), u.Pack()));
    EXPECT_EQ(back, u);
  }
  const CProfileUpdate before = plain;
  CProfileUpdate target = plain;
  // The last five records have six lines each, so a single field spoils them: a word, an empty
  // line, a negative, nan or 1e30.
  for (const char* bad : {"", "a\nb\nc", "a\nb\nc\n1\n2\n3\n4", "a\nb\nc\nx\n1\n2", "a\nb\nc\n1\n\n2", "a\nb\nc\n-1\n1\n1",
                          "a\nb\nc\nnan\n1\n1", "a\nb\nc\n1\n1\n1e30"})
    EXPECT_FALSE(target.Unpack(0, bad)) << bad;
  // A refused Unpack must not leave part of a record behind.
  EXPECT_EQ(target, before);
}

TEST(ProfileUpdate, TaskUpdatesCarryTheirParts) {
  CProfileUpdateTask heading(L"", L"Distributed Frequency: 2.45 GHz", L"Step # 1");
  EXPECT_EQ(heading.GetKind(), CProfileUpdate::k_Progress);
  EXPECT_FALSE(heading.GetTask().HasTimes());
  CProfileUpdateTask timed(L"3", L"Freq_1", 2.0, 1.5, 4096, L"info", false);
  EXPECT_TRUE(timed.GetTask().HasTimes());
  EXPECT_EQ(timed.GetTask().GetMemory(), 4096);
  EXPECT_EQ(timed.GetId(), L"3");
}
