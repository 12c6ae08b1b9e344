// The design's setups and sweeps in the project file, through the setup module.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "host/plugframe/SolveSetupModule.h"
#include "kessel/solvesetup/testing/SetupTestProduct.h"

namespace {

using setuptest::SetupTestBench;
using setuptest::SetupTestDesign;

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

}  // namespace
