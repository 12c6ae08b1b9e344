#include "host/plinth/SettingsStore.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "host/testing/AsNobody.h"

#include "host/plinth/BlockText.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Spit(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

class SettingsFiles : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_Dir = TempDirOthersCanReach(::testing::TempDir()) / ("settings-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(m_Dir);
    m_File = m_Dir / "sub" / "desktop-settings.txt";
  }
  void TearDown() override { fs::remove_all(m_Dir); }

  // A store whose errors are collected instead of printed.
  std::unique_ptr<SettingsStore> Open() {
    auto store = std::make_unique<SettingsStore>(AString::FromUtf8(m_File.string()));
    store->SetErrorReporter([this](const AString& e) { m_Errors.push_back(e); });
    return store;
  }

  fs::path m_Dir;
  fs::path m_File;
  std::vector<AString> m_Errors;
};

TEST_F(SettingsFiles, ValuesKeepTheirKindAcrossAReopenedFile) {
  io::CBlock block(L"SweepData");
  block << io::CBlock_named_value(L"Start", io::CBlock_value(1e9));
  {
    auto s = Open();
    EXPECT_TRUE(s->WriteInt(0, L"EmProduct\\Options", L"NumberOfProcessors", 4));
    EXPECT_TRUE(s->WriteDouble(0, L"EmProduct\\Options", L"Tolerance", 0.1));
    EXPECT_TRUE(s->WriteBool(0, L"EmProduct\\Options", L"UseWizard", false));
    EXPECT_TRUE(s->WriteString(0, L"Names 'quoted'\n", L"Port", L"P\u00f6rt {x}"));
    EXPECT_TRUE(s->WriteBlock(1, L"Sweeps", L"Data", block));
    EXPECT_TRUE(s->WriteInt(0, L"EmProduct\\Options", L"NumberOfProcessors", 8));  // replaces in place
  }
  auto s = Open();
  EXPECT_EQ(s->ReadInt(0, L"EmProduct\\Options", L"NumberOfProcessors", 1), 8);
  EXPECT_EQ(s->ReadDouble(0, L"EmProduct\\Options", L"Tolerance", 0), 0.1);
  EXPECT_FALSE(s->ReadBool(0, L"EmProduct\\Options", L"UseWizard", true));
  EXPECT_EQ(s->ReadString(0, L"Names 'quoted'\n", L"Port", L""), L"P\u00f6rt {x}");
  io::CBlock back;
  ASSERT_TRUE(s->ReadBlock(1, L"Sweeps", L"Data", back));
  EXPECT_EQ(back.FindNamedValue(L"Start")->GetValue(), io::CBlock_value(1e9));
  EXPECT_FALSE(s->ValueExists(0, L"Sweeps", L"Data"));  // scopes are apart
  EXPECT_EQ(s->GetKeys(0, L"emproduct\\options"),
            (std::vector<AString>{L"NumberOfProcessors", L"Tolerance", L"UseWizard"}));
  EXPECT_TRUE(m_Errors.empty());
}

TEST_F(SettingsFiles, ReadsMatchWithoutCaseAndFallBackToTheDefault) {
  auto s = Open();
  ASSERT_TRUE(s->WriteInt(0, L"Boundaries\\Port", L"UseStandardDefaults", 2));
  ASSERT_TRUE(s->WriteString(0, L"Boundaries\\Port", L"Mode", L"On Completion"));
  struct Case {
    const wchar_t* key;
    int asInt;
    bool asBool;
    const wchar_t* asText;
  } cases[] = {
      {L"usestandarddefaults", 2, true /* 2 is no bool: default */, L"2"},
      {L"MODE", -1, true, L"On Completion"},
      {L"Missing", -1, true, L"dflt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.key).ToUtf8());
    EXPECT_EQ(s->ReadInt(0, L"BOUNDARIES\\port", c.key, -1), c.asInt);
    EXPECT_EQ(s->ReadBool(0, L"boundaries\\Port", c.key, true), c.asBool);
    EXPECT_EQ(s->ReadString(0, L"boundaries\\port", c.key, L"dflt"), c.asText);
  }
  // The spelling of the first write stays.
  ASSERT_TRUE(s->WriteInt(0, L"boundaries\\port", L"USESTANDARDDEFAULTS", 1));
  EXPECT_EQ(s->GetKeys(0, L"Boundaries\\Port"), (std::vector<AString>{L"UseStandardDefaults", L"Mode"}));
}

TEST_F(SettingsFiles, DeletingRemovesValuesAndSections) {
  auto s = Open();
  ASSERT_TRUE(s->WriteInt(0, L"Opt", L"PasteBndsWithGeometry", 1));
  ASSERT_TRUE(s->WriteInt(0, L"Opt", L"Keep", 1));
  EXPECT_TRUE(s->DeleteValue(0, L"opt", L"pastebndswithgeometry"));
  EXPECT_TRUE(s->DeleteValue(0, L"opt", L"NeverThere"));
  EXPECT_TRUE(s->DeleteValue(3, L"NoScope", L"x"));
  EXPECT_FALSE(Open()->ValueExists(0, L"Opt", L"PasteBndsWithGeometry"));
  EXPECT_TRUE(Open()->ValueExists(0, L"Opt", L"Keep"));
  EXPECT_TRUE(s->DeleteSection(0, L"OPT"));
  EXPECT_TRUE(Open()->GetKeys(0, L"Opt").empty());
}

TEST_F(SettingsFiles, SeesWhatAnotherWriterStored) {
  auto a = Open();
  auto b = Open();
  EXPECT_EQ(a->ReadInt(0, L"S", L"K", 0), 0);
  ASSERT_TRUE(b->WriteInt(0, L"S", L"K", 5));
  EXPECT_EQ(a->ReadInt(0, L"S", L"K", 0), 5);
  ASSERT_TRUE(a->WriteInt(0, L"S", L"Other", 6));  // keeps b's value
  EXPECT_EQ(b->ReadInt(0, L"S", L"K", 0), 5);
  EXPECT_EQ(b->ReadInt(0, L"S", L"Other", 0), 6);
}

// A settings file a plain user cannot reach (a folder on the way it may not
// search) is named with the system's reason, not taken for a missing one, and
// not replaced by a change.
TEST_F(SettingsFiles, AFileThatCannotBeReachedIsNamedWithTheReason) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  fs::create_directories(m_File.parent_path());
  Spit(m_File, "$begin 'KesselSettings'\n$end 'KesselSettings'\n");
  fs::permissions(m_Dir, fs::perms(0755));
  fs::permissions(m_File.parent_path(), fs::perms(0700));
  const std::string said = AsNobody([&] {
    auto s = Open();
    s->ReadInt(0, L"S", L"K", 0);
    const bool changed = s->WriteInt(0, L"S", L"K", 1);
    std::string all;
    for (const AString& e : m_Errors) all += e.ToUtf8() + "\n";
    return (changed ? "changed\n" : "kept\n") + all;
  });
  EXPECT_EQ(said.rfind("kept\nThe settings file '" + m_File.string() + "' cannot be read (" + std::strerror(EACCES) + ")", 0),
            0u)
      << said;
  EXPECT_NE(said.find("cannot be read, so it is not changed"), std::string::npos) << said;
}

TEST_F(SettingsFiles, DamagedFileIsReportedKeptAndOnlyMovedAsideByAWrite) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"truncated", "$begin 'KesselSettings'\n\t$begin 'Scope0'\n"},
      {"not settings", "$begin 'Project'\n$end 'Project'\n"},
      {"stray item", "$begin 'KesselSettings'\n\tpoint(1, 2)\n$end 'KesselSettings'\n"},
      {"bad scope", "$begin 'KesselSettings'\n\t$begin 'ScopeX'\n\t$end 'ScopeX'\n$end 'KesselSettings'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(m_Dir);
    fs::create_directories(m_File.parent_path());
    Spit(m_File, c.text);
    m_Errors.clear();
    auto s = Open();
    EXPECT_EQ(s->ReadInt(0, L"S", L"K", 42), 42);
    ASSERT_FALSE(m_Errors.empty());
    EXPECT_NE(m_Errors[0].Find(L"damaged"), -1) << m_Errors[0];
    EXPECT_EQ(s->GetLastError(), m_Errors[0]);
    EXPECT_TRUE(s->DeleteValue(0, L"S", L"K"));  // nothing to delete: the file stays
    EXPECT_EQ(Slurp(m_File), c.text);

    fs::path firstCopy = m_File;
    firstCopy += ".damaged";
    Spit(firstCopy, "an earlier copy");  // is not overwritten either
    EXPECT_TRUE(s->WriteInt(0, L"S", L"K", 1));
    fs::path copy = m_File;
    copy += ".damaged.1";
    EXPECT_EQ(Slurp(copy), c.text);
    EXPECT_EQ(Slurp(firstCopy), "an earlier copy");
    EXPECT_EQ(Open()->ReadInt(0, L"S", L"K", 0), 1);
    EXPECT_TRUE(s->GetLastError().empty());
  }
}

TEST_F(SettingsFiles, UnwritableFolderFailsTheWriteWithAMessage) {
  fs::create_directories(m_Dir);
  Spit(m_Dir / "sub", "a file where the folder should be");
  auto s = Open();
  EXPECT_FALSE(s->WriteInt(0, L"S", L"K", 1));
  ASSERT_FALSE(m_Errors.empty());
  EXPECT_NE(m_Errors.back().Find(L"could not be written"), -1) << m_Errors.back();
  EXPECT_EQ(s->ReadInt(0, L"S", L"K", 7), 7);
}

// A file of a newer version: what is known is read, the file is never
// rewritten, and both are said.
TEST_F(SettingsFiles, NewerFileIsReadButNeverRewritten) {
  fs::create_directories(m_File.parent_path());
  const std::string newer =
      "$begin 'KesselSettings'\n"
      "\tVersion=9\n"
      "\tFutureFlag=true\n"
      "\tFuture(1, 2)\n"
      "\t$begin 'Scope0'\n"
      "\t\t$begin 'EmProduct\\\\Options'\n"
      "\t\t\tNumberOfProcessors=6\n"
      "\t\t\tCurve(1, 2, 3)\n"
      "\t\t$end 'EmProduct\\\\Options'\n"
      "\t\tLooseValue=3\n"
      "\t$end 'Scope0'\n"
      "$end 'KesselSettings'\n";
  Spit(m_File, newer);
  auto s = Open();
  EXPECT_EQ(s->ReadInt(0, L"EmProduct\\Options", L"NumberOfProcessors", 1), 6);
  ASSERT_EQ(m_Errors.size(), 1u);
  EXPECT_NE(m_Errors[0].Find(L"newer version (9"), -1) << m_Errors[0];
  EXPECT_FALSE(s->WriteInt(0, L"EmProduct\\Options", L"NumberOfProcessors", 2));
  EXPECT_FALSE(s->DeleteValue(0, L"EmProduct\\Options", L"NumberOfProcessors"));
  EXPECT_FALSE(s->DeleteSection(0, L"EmProduct\\Options"));
  EXPECT_NE(s->GetLastError().Find(L"not changed"), -1) << s->GetLastError();
  EXPECT_EQ(Slurp(m_File), newer);
  EXPECT_FALSE(fs::exists(m_File.string() + ".damaged"));
  EXPECT_EQ(s->ReadInt(0, L"EmProduct\\Options", L"NumberOfProcessors", 1), 6);

  // Version 1 with the same unknown items is damaged; a bad version too; a
  // file without a version is of version 1 and stays writable.
  const struct {
    const char* what;
    std::string text;
    bool damaged;
  } cases[] = {
      {"unknown item in version 1", "$begin 'KesselSettings'\n\tVersion=1\n\tFuture(1)\n$end 'KesselSettings'\n", true},
      {"version is a text", "$begin 'KesselSettings'\n\tVersion='two'\n$end 'KesselSettings'\n", true},
      {"version 0", "$begin 'KesselSettings'\n\tVersion=0\n$end 'KesselSettings'\n", true},
      {"no version", "$begin 'KesselSettings'\n$end 'KesselSettings'\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(m_File.string() + ".damaged");
    Spit(m_File, c.text);
    m_Errors.clear();
    auto t = Open();
    EXPECT_EQ(t->ReadInt(0, L"S", L"K", 7), 7);
    EXPECT_EQ(!m_Errors.empty() && m_Errors[0].Find(L"damaged") != -1, c.damaged);
    EXPECT_TRUE(t->WriteInt(0, L"S", L"K", 1));
    EXPECT_EQ(fs::exists(m_File.string() + ".damaged"), c.damaged);
  }
}

// Every block-text example in docs/ reads; the settings example reads as settings.
TEST(Docs, EveryBlockTextExampleReads) {
  const fs::path docs = fs::path(KESSEL_SOURCE_DIR) / "docs";
  int examples = 0;
  for (const auto& entry : fs::directory_iterator(docs)) {
    if (entry.path().extension() != ".md") continue;
    std::istringstream in(Slurp(entry.path()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (size_t i = 0; i < lines.size(); ++i) {
      // An example is a fenced or indented code block that starts with $begin.
      std::string text;
      if (lines[i] == "```" && i + 1 < lines.size() && lines[i + 1].rfind("$begin", 0) == 0) {
        for (++i; i < lines.size() && lines[i] != "```"; ++i) text += lines[i] + "\n";
      } else if (lines[i].rfind("    $begin", 0) == 0) {
        for (; i < lines.size() && lines[i].rfind("    ", 0) == 0; ++i) text += lines[i].substr(4) + "\n";
      } else {
        continue;
      }
      SCOPED_TRACE(entry.path().filename().string() + ":\n" + text);
      ++examples;
      io::CBlock block;
      AString error;
      ASSERT_EQ(io::CBlock::Unpack(AString::FromUtf8(text), block, &error), 0) << error.ToUtf8();
      if (block.GetName() == L"KesselSettings") {
        const fs::path file = fs::path(::testing::TempDir()) / ("docs-settings-" + std::to_string(getpid()) + ".txt");
        Spit(file, text);
        SettingsStore store(AString::FromUtf8(file.string()));
        std::vector<AString> errors;
        store.SetErrorReporter([&](const AString& e) { errors.push_back(e); });
        EXPECT_EQ(store.ReadString(0, L"EmProduct\\Options", L"ReportUpdate", L"?"), AString(L"On Completion"));
        EXPECT_TRUE(errors.empty()) << errors.front().ToUtf8();
        fs::remove(file);
      }
    }
  }
  EXPECT_GE(examples, 2);
}

TEST(SettingsStoreLocation, EnvironmentChoosesTheFolder) {
  auto saved = [](const char* n) { const char* v = std::getenv(n); return v ? std::optional<std::string>(v) : std::nullopt; };
  auto restore = [](const char* n, const std::optional<std::string>& v) {
    if (v) setenv(n, v->c_str(), 1);
    else unsetenv(n);
  };
  auto k = saved("KESSEL_SETTINGS_DIR"), x = saved("XDG_CONFIG_HOME"), h = saved("HOME");
  const struct passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  const std::wstring passwdDefault = AString::FromUtf8((fs::path(pw->pw_dir) / ".config" / "kessel").string()).str();
  struct Case {
    const char* kessel;
    const char* xdg;
    const char* home;
    const wchar_t* expected;
  } cases[] = {
      {"/k", "/x", "/h", L"/k"},
      {nullptr, "/x", "/h", L"/x/kessel"},
      {"", "/x", "/h", L"/x/kessel"},
      {nullptr, nullptr, "/h", L"/h/.config/kessel"},
      // Relative folders would depend on the current folder: passed over.
      {"rel/k", "rel/x", "/h", L"/h/.config/kessel"},
      // Without a usable HOME the password database names the home.
      {nullptr, nullptr, nullptr, passwdDefault.c_str()},
      {"", "", "", passwdDefault.c_str()},
      {nullptr, nullptr, "relative/home", passwdDefault.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.expected).ToUtf8());
    restore("KESSEL_SETTINGS_DIR", c.kessel ? std::optional<std::string>(c.kessel) : std::nullopt);
    restore("XDG_CONFIG_HOME", c.xdg ? std::optional<std::string>(c.xdg) : std::nullopt);
    restore("HOME", c.home ? std::optional<std::string>(c.home) : std::nullopt);
    EXPECT_EQ(SettingsStore::DefaultDirectory(), c.expected);
  }
  restore("KESSEL_SETTINGS_DIR", k);
  restore("XDG_CONFIG_HOME", x);
  restore("HOME", h);

  // With no folder at all the store has no file: defaults, and writes fail
  // with a message instead of landing in the current folder.
  SettingsStore none{AString()};
  std::vector<AString> errors;
  none.SetErrorReporter([&](const AString& e) { errors.push_back(e); });
  EXPECT_EQ(none.ReadInt(0, L"S", L"K", 7), 7);
  EXPECT_FALSE(none.WriteInt(0, L"S", L"K", 1));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().Find(L"KESSEL_SETTINGS_DIR"), -1) << errors.back().ToUtf8();
  EXPECT_FALSE(fs::exists(SettingsStore::k_FileName));
}

}  // namespace
