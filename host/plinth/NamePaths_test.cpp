#include "host/plinth/NamePaths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

namespace {

TEST(NamePaths, NamesNeverLeaveTheirFolderAndNeverShareAPart) {
  struct Case {
    const wchar_t* name;
    const wchar_t* part;
  };
  const Case cases[] = {
      {L"Design1", L"Design1"},
      {L"Setup 1", L"Setup 1"},
      {L"Größe", L"Größe"},
      {L"..", L"%2E%2E"},
      {L".", L"%2E"},
      {L"...", L"..."},
      {L"", L"%"},
      {L"../escape", L"..%2Fescape"},
      {L"a/b", L"a%2Fb"},
      {L"a_b", L"a_b"},
      {L"a\\b", L"a%5Cb"},
      {L"100%", L"100%25"},
      {L"line\nbreak", L"line%0Abreak"},
      {L"tab\t", L"tab%09"},
      {L"del\x7f", L"del%7F"},
      {L"/abs", L"%2Fabs"},
      // The bytes C3 A9 read as UTF-8 are "é"; read as bytes that were not
      // UTF-8 (AString's escapes) they are not: two names, two parts.
      {L"\u00e9", L"\u00e9"},
      {L"\xDCC3\xDCA9", L"%C3%A9"},
      {L"%C3%A9", L"%25C3%25A9"},
      {L"caf\xDCE9", L"caf%E9"},
      // Units that are no character: a lone surrogate (whose CESU-8 bytes
      // ED A0 80 would meet those bytes as escapes) and one past U+10FFFF.
      {L"\xD800", L"%{D800}"},
      {L"\xDCED\xDCA0\xDC80", L"%ED%A0%80"},
      {L"\xDC00", L"%{DC00}"},
      {L"x\x110000", L"x%{00110000}"},
  };
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("kessel-namepaths-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  std::set<AString> parts;
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.name).ToUtf8());
    const AString part = NameAsPathPart_G(c.name);
    EXPECT_EQ(part, AString(c.part));
    EXPECT_TRUE(parts.insert(part).second) << "two names share a part";
    // Made for real: the folder is a child of the root.
    const std::filesystem::path made = root / part.ToUtf8();
    ASSERT_TRUE(std::filesystem::create_directory(made)) << made;
    EXPECT_EQ(std::filesystem::canonical(made).parent_path(), std::filesystem::canonical(root));
  }
  // A name with a NUL inside cannot cut the path short.
  EXPECT_EQ(NameAsPathPart_G(AString(std::wstring(L"a\0b", 3))), AString(L"a%00b"));
  std::filesystem::remove_all(root);
}

}  // namespace
