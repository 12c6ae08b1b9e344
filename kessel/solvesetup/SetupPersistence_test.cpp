// The design's setups and sweeps in the project file, through the setup module.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/appframe/QuorraApp.h"
#include "host/plugframe/SolveSetupModule.h"
#include "kessel/KesselInit.h"
#include "kessel/solvesetup/testing/SetupTestProduct.h"

namespace {

using setuptest::SetupTestBench;
using setuptest::SetupTestDesign;

std::string ReadAll(const AString& file) {
  std::ifstream in(file.ToUtf8(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts `lines` after the first line of `text` that holds `marker`, each
// indented as the line after it.
void InsertAfter(std::string& text, const std::string& marker, const std::vector<std::string>& lines) {
  const size_t at = text.find(marker);
  ASSERT_NE(at, std::string::npos) << marker;
  const size_t next = text.find('\n', at) + 1;
  const std::string indent = text.substr(next, text.find_first_not_of('\t', next) - next);
  std::string added;
  for (const std::string& l : lines) added += indent + l + "\n";
  text.insert(next, added);
}

// The text of the first block of that name, "$begin" to "$end" ("" if none).
std::string BlockText(const std::string& text, const std::string& name) {
  const size_t begin = text.find("$begin '" + name + "'");
  const size_t end = text.find("$end '" + name + "'", begin);
  return begin == std::string::npos || end == std::string::npos ? std::string() : text.substr(begin, end - begin);
}

int LineOf(const std::string& text, const std::string& marker) {
  const size_t at = text.find(marker);
  return at == std::string::npos ? 0 : 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

std::vector<std::string> Lines(const AString& said) {
  std::vector<std::string> out;
  const std::string all = said.ToUtf8();
  for (size_t start = 0; start <= all.size();) {
    const size_t end = std::min(all.find('\n', start), all.size());
    out.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

struct TempFolder {
  std::filesystem::path dir;
  explicit TempFolder(const std::string& name)
      : dir(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~TempFolder() { std::filesystem::remove_all(dir); }
  AString File(const std::string& name) const { return AString((dir / name).string()); }
};

TEST(SolveSetupModulePersistence, ProjectFileHoldsSetupsAndSweeps) {
  SetupTestBench b;
  auto* s1 = b.AddSetup(L"Setup 1");
  s1->SetMaximumPasses(12);
  s1->SetHasMeshLink(true);
  s1->GetMeshLinkData().m_Link.SetPartnerDesign(L"Source");
  auto* sweep = b.AddSweep(s1, L"Sweep1");
  sweep->SetLinearCount(FloatValue(1e9, Units::kGigaHertz), FloatValue(3e9, Units::kGigaHertz), 21, true, false);
  b.AddSweep(s1, L"Sweep2")->SetSweepType(Fast);
  auto* s2 = b.AddSetup(L"Setup2");
  s2->SetEnabled(false);
  s2->GetSweeps()->AddSweep(std::make_unique<setuptest::PlainTestSweep>())->SetName(L"Plain");
  b.Module()->SetSelectedSolveSetup(s2);

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kessel_setup_persistence-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const AString file((dir / "setups.kproj").string());
  AString error;
  ASSERT_TRUE(b.project.Save(file, &error)) << error.ToUtf8();

  QuorraProject back(L"Back");
  ASSERT_GE(back.Open(file, &error), 0) << error.ToUtf8();
  auto* d = dynamic_cast<SetupTestDesign*>(back.GetDesignMgr()->FindDesign(L"D1"));
  ASSERT_NE(d, nullptr);
  io::CBlock mine(L"AnalysisSetup"), theirs(L"AnalysisSetup");
  b.Module()->WriteData(mine, CDataExchangeContext());
  d->setups->WriteData(theirs, CDataExchangeContext());
  EXPECT_EQ(mine.Pack(), theirs.Pack());
  auto* readBack = dynamic_cast<setuptest::TestSetup*>(d->setups->GetManager()->GetSetup(L"Setup 1"));
  ASSERT_NE(readBack, nullptr);
  EXPECT_EQ(readBack->GetSweeps()->GetCount(), 2u);
  EXPECT_EQ(readBack->GetSweeps()->GetSweep(0)->GetSolveSetup(), readBack);
  EXPECT_EQ(readBack->GetManager(), d->setups->GetManager());
  // New IDs go on above the stored ones.
  EXPECT_EQ(d->setups->GetManager()->GetNewID(), 3);
  std::filesystem::remove_all(dir);
}

// One bad sweep value in a project file: the open says which block, on which
// line and why; the setups are kept as read, and a save writes them back.
TEST(SolveSetupModulePersistence, ADamagedSweepValueLosesNoSetupThroughOpenAndSave) {
  SetupTestBench b;
  auto* s1 = b.AddSetup(L"Setup 1");
  b.AddSweep(s1, L"Sweep1")->SetLinearCount(FloatValue(1e9, Units::kGigaHertz), FloatValue(3e9, Units::kGigaHertz), 21,
                                            true, false);
  b.AddSweep(b.AddSetup(L"Setup2"), L"Other");
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kessel_setup_damaged-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const AString file((dir / "p.kproj").string());
  AString error;
  ASSERT_TRUE(b.project.Save(file, &error)) << error.ToUtf8();
  std::string text;
  {
    std::ifstream in(file.ToUtf8(), std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const size_t at = text.find("Count=21");
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, 8, "Count='many'");
  std::ofstream(file.ToUtf8(), std::ios::binary) << text;
  const size_t module = text.find("$begin '" + b.Module()->GetModuleName().ToUtf8() + "'");
  ASSERT_NE(module, std::string::npos);
  const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(module), '\n'));

  QuorraProject back(L"Back");
  ASSERT_EQ(back.Open(file, &error), 1);
  const std::string said = error.ToUtf8();
  EXPECT_NE(said.find("Design 'D1': block '" + b.Module()->GetModuleName().ToUtf8() + "' (line " +
                      std::to_string(line) + ") could not be read: The setup block 'Setup 1' is damaged."),
            std::string::npos)
      << said;
  // Saved as it is, the file holds both setups and every sweep as before.
  ASSERT_TRUE(back.Save(file, &error)) << error.ToUtf8();
  std::ifstream in(file.ToUtf8(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
  std::filesystem::remove_all(dir);
}

TEST(SolveSetupModulePersistence, DamagedBlocksKeepTheSetupsHeld) {
  struct Case {
    const char* what;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"unknown setup type",
       "$begin 'AnalysisSetup'\n\tNextUniqueID=2\n\t$begin 'SolveSetups'\n\t\t$begin 'S'\n\t\t\tSetupType='Warp'\n"
       "\t\t$end 'S'\n\t$end 'SolveSetups'\n$end 'AnalysisSetup'\n"},
      {"no setup type",
       "$begin 'AnalysisSetup'\n\t$begin 'SolveSetups'\n\t\t$begin 'S'\n\t\t$end 'S'\n\t$end 'SolveSetups'\n"
       "$end 'AnalysisSetup'\n"},
      {"a damaged sweep",
       "$begin 'AnalysisSetup'\n\t$begin 'SolveSetups'\n\t\t$begin 'S'\n\t\t\tSetupType='Driven'\n\t\t\tEnabled=true\n"
       "\t\t\t$begin 'Sweeps'\n\t\t\t\t$begin 'W'\n\t\t\t\t\tKind='Plain'\n\t\t\t\t\tSetupType='Spiral'\n"
       "\t\t\t\t$end 'W'\n\t\t\t$end 'Sweeps'\n\t\t$end 'S'\n\t$end 'SolveSetups'\n$end 'AnalysisSetup'\n"},
      {"two setups of one name",
       "$begin 'AnalysisSetup'\n\t$begin 'SolveSetups'\n\t\t$begin 'S'\n\t\t\tSetupType='Driven'\n\t\t$end 'S'\n"
       "\t\t$begin 's'\n\t\t\tSetupType='Driven'\n\t\t$end 's'\n\t$end 'SolveSetups'\n$end 'AnalysisSetup'\n"},
      {"a damaged next ID",
       "$begin 'AnalysisSetup'\n\tNextUniqueID='x'\n$end 'AnalysisSetup'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetupTestBench b;
    b.AddSweep(b.AddSetup(L"Kept"), L"Sweep1");
    const AString before = b.Stored();
    io::CBlock block;
    ASSERT_EQ(io::CBlock::Unpack(AString(c.text), block), 0);
    EXPECT_LT(b.Module()->ReadData(block, CDataExchangeContext(), nullptr), 0);
    EXPECT_EQ(b.Stored(), before);
  }
}

// A file of a newer version whose setups and sweeps hold keys and blocks this
// version does not know, and a sweep key given twice: the open names each
// (design, module block and its line, setup, sweep), the reader takes the
// first of a repeated key, and every item is kept with its setup or sweep
// and written back by a save, also after the sweep is edited; the saved
// file opens to the same notes and saves to the same text.
TEST(SolveSetupModulePersistence, ItemsOfSetupsAndSweepsThisVersionDoesNotReadAreKeptNamedAndWrittenBack) {
  SetupTestBench b;
  auto* s1 = b.AddSetup(L"Setup1");
  b.AddSweep(s1, L"Sweep1")->SetLinearCount(FloatValue(1e9, Units::kGigaHertz), FloatValue(3e9, Units::kGigaHertz), 5,
                                            true, false);
  b.AddSweep(s1, L"Sweep2");
  b.AddSweep(b.AddSetup(L"Setup2"), L"Other");
  TempFolder folder("kessel_setup_unknown");
  const AString file = folder.File("newer.kproj");
  AString error;
  ASSERT_TRUE(b.project.Save(file, &error)) << error.ToUtf8();
  std::string text = ReadAll(file);
  const size_t version = text.find("Version=1\n");
  ASSERT_NE(version, std::string::npos) << text;
  text.replace(version, 9, "Version=2");
  InsertAfter(text, "$begin 'Setup1'",
              {"FutureSetupKey='x'", "$begin 'FutureSetupBlock'", "\tInner=1", "$end 'FutureSetupBlock'"});
  InsertAfter(text, "Count=5", {"Count=7", "FutureSweepKey=1"});
  std::ofstream(file.ToUtf8(), std::ios::binary) << text;
  const std::string module =
      "Design 'D1': block 'AnalysisSetup' (line " + std::to_string(LineOf(text, "$begin 'AnalysisSetup'")) + "): ";
  const std::string kept = "it is kept and written back as it was read.";
  const std::vector<std::string> notes = {
      module + "setup 'Setup1': 'FutureSetupKey' is not known to this version; " + kept,
      module + "setup 'Setup1': 'FutureSetupBlock' is not known to this version; " + kept,
      module + "setup 'Setup1', sweep 'Sweep1': 'Count' is given again (the 2nd value of that name); this version "
               "reads only the first, so this one is not read; " + kept,
      module + "setup 'Setup1', sweep 'Sweep1': 'FutureSweepKey' is not known to this version; " + kept,
  };
  auto openedNotes = [&](QuorraProject& p, const AString& path) {
    AString said;
    EXPECT_EQ(p.Open(path, &said), 1) << said.ToUtf8();
    std::vector<std::string> lines = Lines(said);
    // The first says the file is of a newer version.
    EXPECT_FALSE(lines.empty());
    if (!lines.empty()) {
      EXPECT_NE(lines[0].find("newer version (file version 2"), std::string::npos) << lines[0];
      lines.erase(lines.begin());
    }
    return lines;
  };

  QuorraProject back(L"Back");
  EXPECT_EQ(openedNotes(back, file), notes);
  auto* d = dynamic_cast<SetupTestDesign*>(back.GetDesignMgr()->FindDesign(L"D1"));
  ASSERT_NE(d, nullptr);
  auto* setup = dynamic_cast<setuptest::TestSetup*>(d->setups->GetManager()->GetSetup(L"Setup1"));
  ASSERT_NE(setup, nullptr);
  auto* sweep = dynamic_cast<CFrequencySweep*>(setup->GetSweeps()->FindSweep(L"Sweep1"));
  ASSERT_NE(sweep, nullptr);
  EXPECT_EQ(sweep->GetCount(), 5);  // the first "Count"

  // An edit of the sweep (as the edit command does it) keeps what it did not read.
  CFrequencySweep edited;
  edited.CopyFrom(sweep);
  edited.SetLinearCount(FloatValue(1e9, Units::kGigaHertz), FloatValue(3e9, Units::kGigaHertz), 9, true, false);
  ASSERT_TRUE(sweep->Assign(&edited));
  const AString saved = folder.File("saved.kproj");
  ASSERT_TRUE(back.Save(saved, &error)) << error.ToUtf8();
  const std::string out = ReadAll(saved);
  EXPECT_NE(out.find("Version=2\n"), std::string::npos);
  const std::string setup1 = BlockText(out, "Setup1"), sweep1 = BlockText(out, "Sweep1");
  for (const char* item : {"FutureSetupKey='x'", "$begin 'FutureSetupBlock'", "Inner=1", "$end 'FutureSetupBlock'"})
    EXPECT_NE(setup1.find(item), std::string::npos) << item << " in\n" << setup1;
  for (const char* item : {"Count=9\n", "Count=7\n", "FutureSweepKey=1\n"})
    EXPECT_NE(sweep1.find(item), std::string::npos) << item << " in\n" << sweep1;
  EXPECT_LT(sweep1.find("Count=9"), sweep1.find("Count=7"));  // the one read comes first
  for (const char* name : {"Sweep2", "Setup2"}) EXPECT_EQ(BlockText(out, name).find("Future"), std::string::npos) << name;

  QuorraProject again(L"Again");
  std::vector<std::string> reopened = openedNotes(again, saved);
  std::vector<std::string> expected = notes;
  for (std::string& n : expected) n.replace(n.find("(line "), n.find(')') - n.find("(line ") + 1,
                                            "(line " + std::to_string(LineOf(out, "$begin 'AnalysisSetup'")) + ")");
  EXPECT_EQ(reopened, expected);
  const AString resaved = folder.File("resaved.kproj");
  ASSERT_TRUE(again.Save(resaved, &error)) << error.ToUtf8();
  // The same file but for the project's name, which follows the file.
  std::string expectedText = out;
  expectedText.replace(expectedText.find("\tName='saved'\n"), 14, "\tName='resaved'\n");
  EXPECT_EQ(ReadAll(resaved), expectedText);
}

// What a sweep block holds beside the keys the sweep reads is kept, and only
// that: the older keys it reads in place of missing new ones are read, not
// kept (a save writes them under the new names), while an older key beside
// its new one, another type's key or a block where a value is read are kept.
TEST(SolveSetupModulePersistence, SweepBlocksKeepExactlyWhatTheSweepDoesNotRead) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> kept;
    double start;
  };
  const std::vector<Case> cases = {
      {"older range keys", {"SetupType='LinearCount'", "StartFreq='2GHz'", "StopFreq='3GHz'", "Count=3"}, {}, 2e9},
      {"older list key", {"SetupType='SinglePoints'", "FrequencyList('4GHz', '5GHz')"}, {}, 4e9},
      {"an older key beside its new one",
       {"SetupType='LinearCount'", "StartValue='2GHz'", "StopValue='3GHz'", "StartFreq='7GHz'", "Count=3"},
       {"StartFreq"}, 2e9},
      {"another type's key",
       {"SetupType='LinearCount'", "StartValue='2GHz'", "StopValue='3GHz'", "Count=3", "SamplesPerDecade=4"},
       {"SamplesPerDecade"}, 2e9},
      {"a block where a value is read",
       {"SetupType='LinearCount'", "StartValue='2GHz'", "StopValue='3GHz'", "$begin 'Count'", "$end 'Count'", "Count=3"},
       {"Count"}, 2e9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = "$begin 'S'\n$begin 'Sweeps'\n$begin 'W'\nKind='Frequency'\nID=1\nIsEnabled=true\n";
    for (const std::string& l : c.lines) text += l + "\n";
    text += "Type='Discrete'\nExtrapToDC=false\n$end 'W'\n$end 'Sweeps'\n$end 'S'\n";
    io::CBlock block;
    ASSERT_EQ(io::CBlock::Unpack(AString::FromUtf8(text), block), io::k_Read);
    setuptest::TestSetup setup;
    setup.SetName(L"S");
    ASSERT_GE(setup.DoDataExchange(block, true), 0);
    const CSolutionSweep* sweep = setup.GetSweeps()->GetSweep(0);
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(sweep->GetStartValue().GetValue(), c.start);
    std::vector<std::string> kept;
    for (const auto& item : sweep->GetItemsNotRead()) kept.push_back(item->GetName().ToUtf8());
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(setup.GetInnerItemsNotReadNotes().size(), c.kept.size());
    for (size_t i = 0; i < std::min(c.kept.size(), setup.GetInnerItemsNotReadNotes().size()); ++i)
      EXPECT_EQ(setup.GetInnerItemsNotReadNotes()[i].ToUtf8().rfind("sweep 'W': '" + c.kept[i] + "'", 0), 0u)
          << setup.GetInnerItemsNotReadNotes()[i].ToUtf8();
  }
}

// Two sweeps of a setup in a project file whose names differ only in case:
// the later one is renamed on open, and the warning names the setup.
TEST(SolveSetupModulePersistence, ASweepRenamedOnOpenIsNamedWithItsSetup) {
  QuorraApp app;
  InitializeKessel(&app);
  {
    SetupTestBench b;
    auto* s1 = b.AddSetup(L"Setup1");
    b.AddSweep(s1, L"Sweep1");
    b.AddSweep(s1, L"Other");
    TempFolder folder("kessel_setup_sweep_names");
    const AString file = folder.File("p.kproj");
    AString error;
    ASSERT_TRUE(b.project.Save(file, &error)) << error.ToUtf8();
    std::string text = ReadAll(file);
    for (const char* edge : {"$begin '", "$end '"}) {
      const size_t at = text.find(std::string(edge) + "Other'");
      ASSERT_NE(at, std::string::npos);
      text.replace(at + std::string(edge).size(), 5, "sweep1");
    }
    std::ofstream(file.ToUtf8(), std::ios::binary) << text;
    app.GetMessageManager()->ClearMessageWindow();
    QuorraProject back(L"Back");
    ASSERT_GE(back.Open(file, &error), 0) << error.ToUtf8();
    std::vector<std::string> warnings;
    for (const auto& e : app.GetMessageManager()->GetMessageWindow())
      if (e.message.GetSeverity() == QuorraMessage::k_Warning) warnings.push_back(e.text.ToUtf8());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Setup 'Setup1' has another sweep named 'sweep1'"), std::string::npos) << warnings[0];
  }
  InitializeKessel(nullptr);
}

}  // namespace
