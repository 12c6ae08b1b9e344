/*
 * Checks string lookup and formatting against a small string table that the fixture links before
 * each test and unlinks after it.
 */
#include "host/viewkit/StringLoading.h"

#include <gtest/gtest.h>

#include "host/mfc/ResourceModule.h"

namespace {

const StringResource kStrings[] = {
    {7001, L"Assign %s"}, {7002, L"%d - Highest"}, {7003, L"plain 100%% text"}, {7004, L""}};
const CResourceModule kModule{"strings-test", kStrings};

class StringTable : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(AfxInitExtensionModule(m_Record, &kModule));
    ASSERT_NE(CDynLinkLibrary::Link(m_Record, false), nullptr);
  }
  void TearDown() override { AfxTermExtensionModule(m_Record, true); }
  AFX_EXTENSION_MODULE m_Record;
};

TEST_F(StringTable, LoadsLinkedStringsAndEmptyForUnknownIds) {
  EXPECT_EQ(i18n::LoadAString(7001), L"Assign %s");
  AString out = L"old";
  // 7004 exists with an empty text and 7999 does not exist: both empty the output, and only the
  // answer differs.
  EXPECT_TRUE(i18n::LoadAString(7004, out));
  EXPECT_EQ(out, L"");
  EXPECT_FALSE(i18n::LoadAString(7999, out));
  EXPECT_EQ(out, L"");
  // Unlinking early makes a known id unknown; TearDown then repeats the call on the same record.
  AfxTermExtensionModule(m_Record, true);
  EXPECT_EQ(i18n::LoadAString(7001), L"");
}

TEST_F(StringTable, FormatFillsTheLoadedText) {
  AString text;
  EXPECT_EQ(i18n::Format(text, 7001, AString(L"Port1")), L"Assign Port1");
  EXPECT_EQ(text, L"Assign Port1");
  EXPECT_EQ(i18n::Format(text, 7002, 4), L"4 - Highest");
  EXPECT_EQ(i18n::Format(text, 7003), L"plain 100% text");
  text = L"stale";
  EXPECT_EQ(i18n::Format(text, 7999, 1), L"");
}

}  // namespace
