/*
 * Checks option loading, saving and the report-mode lookup against a settings file on disk, and
 * the Duplicate options block against blocks built in memory. The fixture gives each test its own
 * file and a desktop bound to a store on that file. Results of a save are checked through a second
 * store opened on the same file, so the tests see what was written and not what the first store
 * holds in memory.
 */
#include "kessel/design/EMDefaults.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "host/plinth/SettingsStore.h"
#include "host/viewkit/Desktop.h"

namespace fs = std::filesystem;

namespace {

const AString kPath(L"TestProduct\\Options");

// A desktop whose settings live in a file of the test's own.
class OptionsFile : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name together keep tests that run at the same time in different
    // processes off each other's file.
    m_File = fs::path(::testing::TempDir()) / ("options-" + std::to_string(getpid()) + "-" + info->name() + ".txt");
    // A file left by an earlier run that ended before TearDown would otherwise supply stored
    // values; removing a file that does not exist is no error.
    fs::remove(m_File);
    m_Store = std::make_unique<SettingsStore>(AString(m_File.string()));
    m_Desktop.SetSettingsStore(m_Store.get());
  }
  void TearDown() override { fs::remove(m_File); }
  // What the file itself holds (a fresh store reads it).
  bool FileHas(const wchar_t* key) const { return SettingsStore(AString(m_File.string())).ValueExists(0, kPath, key); }
  // The fallback -99 is a value that no test expects, so a key missing from the file fails the
  // comparison instead of passing as a default.
  int FileInt(const wchar_t* key) const { return SettingsStore(AString(m_File.string())).ReadInt(0, kPath, key, -99); }

  fs::path m_File;
  // Declared before m_Desktop, which is given its raw pointer: members are destroyed in reverse
  // order, so the store outlives the desktop.
  std::unique_ptr<SettingsStore> m_Store;
  QuorraDesktop m_Desktop;
};

TEST_F(OptionsFile, StoredStatesLoadAndSaveAsTheyShould) {
  // The first lists are what the store holds before loading; the flags and the mode are what the
  // getters must answer afterwards.
  struct Case {
    const char* what;
    std::vector<std::pair<const wchar_t*, int>> stored;
    std::vector<std::pair<const wchar_t*, AString>> texts;
    bool paste, saveBefore, wizard, materialOverride;
    int mode;
  };
  const Case cases[] = {
      {"fresh store: defaults", {}, {}, false, true, true, false, 0},
      {"legacy paste key only", {{L"PasteBndsWithGeometry", 1}}, {}, true, true, true, false, 0},
      {"new paste key only", {{L"PasteAssignmentsWithGeometry", 1}}, {}, true, true, true, false, 0},
      {"both: the new key wins", {{L"PasteAssignmentsWithGeometry", 0}, {L"PasteBndsWithGeometry", 1}}, {}, false,
       true, true, false, 0},
      {"2 is true for save-before, false for exact flags",
       {{L"SaveBeforeSolving", 2}, {L"UseWizard", 2}, {L"AllowMaterialOverride", 2}, {L"PasteAssignmentsWithGeometry", 2}},
       {}, false, true, false, false, 0},
      {"0 turns save-before off", {{L"SaveBeforeSolving", 0}, {L"UseWizard", 1}, {L"AllowMaterialOverride", 1}}, {},
       false, false, true, true, 0},
      {"known mode text", {}, {{L"TestProduct", L"On Completion"}}, false, true, true, false, 3},
      {"unknown mode text", {}, {{L"TestProduct", L"Sometimes"}}, false, true, true, false, 0},
      {"mode text in another case", {}, {{L"TestProduct", L"on completion"}}, false, true, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one store, and each ends with a Save that writes the new paste key. Without
    // this reset the "legacy paste key only" case would find that key and never consult the legacy
    // one.
    ASSERT_TRUE(m_Store->DeleteSection(0, kPath));
    for (const auto& [key, v] : c.stored) ASSERT_TRUE(m_Store->WriteInt(0, kPath, key, v));
    for (const auto& [key, t] : c.texts) ASSERT_TRUE(m_Store->WriteString(0, kPath, key, t));

    EMDefaults opts(kPath);
    opts.SetDesktop(&m_Desktop);  // loads
    EXPECT_EQ(opts.GetPasteAssignmentsWithGeometry(), c.paste);
    EXPECT_EQ(opts.GetSaveBeforeSolving(), c.saveBefore);
    EXPECT_EQ(opts.GetUseWizard(), c.wizard);
    EXPECT_EQ(opts.GetAllowMaterialOverride(), c.materialOverride);
    EXPECT_EQ(opts.GetReportUpdateMode(L"TestProduct"), c.mode);

    opts.Save();
    // Save leaves the new key, no legacy key, and every value as 0/1 or its number.
    EXPECT_FALSE(FileHas(L"PasteBndsWithGeometry"));
    EXPECT_EQ(FileInt(L"PasteAssignmentsWithGeometry"), c.paste ? 1 : 0);
    // Saving normalises: a stored 2 loads as true and is written back as 1, while for the exact
    // flags 2 loads as false and is written as 0.
    EXPECT_EQ(FileInt(L"SaveBeforeSolving"), c.saveBefore ? 1 : 0);
    EXPECT_EQ(FileInt(L"UseWizard"), c.wizard ? 1 : 0);
    EXPECT_EQ(FileInt(L"AllowMaterialOverride"), c.materialOverride ? 1 : 0);
    // No case stores these three, so the numbers are the member defaults, written out by Save even
    // though the store never held them.
    EXPECT_EQ(FileInt(L"NumberOfProcessors"), 1);
    EXPECT_EQ(FileInt(L"DefaultSolverPriority"), 0);
    EXPECT_EQ(FileInt(L"UseAlphaNumericMatrixSortOrder"), 1);
  }
}

TEST_F(OptionsFile, NumbersRoundTripThroughTheFile) {
  EMDefaults opts(kPath);
  opts.SetDesktop(&m_Desktop);
  // Each value set here differs from its default (1, 1, 0, false, false, true), so one that Save
  // or Load left out would show up below.
  opts.SetNumberOfProcessors(6);
  opts.SetNumberOfProcessorsDistributed(3);
  opts.SetDefaultSolverPriority(-2);
  opts.SetDeleteVariationsImmediately(true);
  opts.SetSaveParavexFields(true);
  opts.SetUseAlphaNumericMatrixSortOrder(false);
  opts.Save();
  // A second store, desktop and options object share nothing with the first set but the file, so
  // the values can only have come from there.
  SettingsStore reread(AString(m_File.string()));
  QuorraDesktop other;
  other.SetSettingsStore(&reread);
  EMDefaults back(kPath);
  back.SetDesktop(&other);
  EXPECT_EQ(back.GetNumberOfProcessors(), 6);
  EXPECT_EQ(back.GetNumberOfProcessorsDistributed(), 3);
  EXPECT_EQ(back.GetDefaultSolverPriority(), -2);
  EXPECT_TRUE(back.GetDeleteVariationsImmediately());
  EXPECT_TRUE(back.GetSaveParavexFields());
  EXPECT_FALSE(back.GetUseAlphaNumericMatrixSortOrder());
}

TEST(EMDefaults, WithoutADesktopNothingIsStored) {
  EMDefaults opts(kPath);
  EXPECT_FALSE(opts.Load());
  opts.Save();  // does nothing, does not crash
  EXPECT_EQ(opts.GetReportUpdateMode(L"TestProduct"), 0);
  // The failed Load and the skipped Save must leave the member default, which is true for this
  // flag.
  EXPECT_TRUE(opts.GetSaveBeforeSolving());
  EXPECT_EQ(EMDefaults::GetDefaultReportUpdateModeText(), L"Automatically");
  EXPECT_EQ(EMDefaults::GetReportUpdateModeTexts().size(), 5u);
  EXPECT_EQ(EMDefaults::GetReportUpdateModeTexts()[3], L"On Completion");
}

TEST(CEMOptionsData, CurrentAndLegacyKeys) {
  struct Case {
    const char* what;
    const wchar_t* key;
    bool stored;
    bool expected;
    io::ReadError status;
  };
  const Case cases[] = {
      {"current key", L"DuplicateAssignments", true, true, 0},
      {"legacy key only", L"DuplicateBoundaries", true, true, 0},
      {"neither", L"Other", true, false, io::k_Missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The block holds a single named value. With "Other" neither lookup matches, so the flag keeps
    // its initial false and k_Missing is the answer.
    io::CBlock b(L"Options");
    b << io::CBlock_named_value(c.key, io::CBlock_value(c.stored));
    CEMOptionsData data;
    EXPECT_EQ(data.DoDataExchange(b, true), c.status);
    EXPECT_EQ(data.GetDuplicateAssignments(), c.expected);
    EXPECT_EQ(data.GetStatus(), c.status);
  }
  CEMOptionsData out;
  out.SetDuplicateAssignments(true);
  io::CBlock w(L"Options");
  EXPECT_EQ(out.DoDataExchange(w, false), 0);
  // Compares the exact packed text, so a legacy key written next to the current one would fail
  // here as well.
  EXPECT_EQ(w.Pack(), AString(L"$begin 'Options'\n\tDuplicateAssignments=true\n$end 'Options'\n"));
  EXPECT_EQ(out.GetBlockName(), L"Options");
}

}  // namespace
