// The installed setup with stored frequency sweeps: what it writes reads back
// the same, and a damaged sweep refuses the setup without keeping part of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/plinth/BlockText.h"
#include "kessel/solution/SolverSweep.h"
#include "kessel/solvesetup/SweepSetup.h"

namespace {

std::string Stored(CSweepSetup& setup) {
  io::CBlock block(L"Setup1");
  setup.DoDataExchange(block, false);
  return io::WriteBlockText(block);
}

TEST(SweepSetup, SweepsAndSettingsReadBackTheSame) {
  CSweepSetup setup;
  setup.SetName(L"Setup1");
  setup.SetMaximumPasses(9);
  auto linear = std::make_unique<CFrequencySweep>();
  linear->SetName(L"Sweep1");
  linear->SetLinearCount(FloatValue(2e9, Units::kGigaHertz), FloatValue(6e9, Units::kGigaHertz), 5, false, false);
  ASSERT_NE(setup.AddSweep(std::move(linear)), nullptr);
  auto fast = std::make_unique<CFrequencySweep>();
  fast->SetName(L"Wide band");
  fast->SetSweepType(Fast);
  setup.AddSweep(std::move(fast));
  EXPECT_EQ(setup.AddSweep(nullptr), nullptr);

  const std::string text = Stored(setup);
  io::CBlock block;
  ASSERT_EQ(io::ReadBlockText(text, block), 0) << text;
  CSweepSetup back;
  ASSERT_GE(back.DoDataExchange(block, true), 0);
  EXPECT_EQ(Stored(back), text);
  EXPECT_EQ(back.GetMaximumPasses(), 9);
  ASSERT_EQ(back.Sweeps().GetCount(), 2u);
  EXPECT_EQ(back.Sweeps().GetSweep(1)->GetName(), AString(L"Wide band"));
  EXPECT_EQ(back.Sweeps().GetSweep(0)->GetSolveSetup(), &back);
  CSolverSweep solver(true);
  back.Sweeps().GetSweep(0)->FillSolverSweep(&solver);
  std::vector<double> points;
  solver.GetValues(points);
  EXPECT_EQ(points, (std::vector<double>{2e9, 3e9, 4e9, 5e9, 6e9}));
  // Copies carry the settings; the sweeps change only through their commands.
  auto copy = setup.Clone();
  EXPECT_EQ(static_cast<CSweepSetup*>(copy.get())->Sweeps().GetCount(), 0u);
  EXPECT_EQ(static_cast<CSweepSetup*>(copy.get())->GetMaximumPasses(), 9);
}

TEST(SweepSetup, DamagedSweepRefusesTheSetupAndKeepsNone) {
  CSweepSetup setup;
  auto good = std::make_unique<CFrequencySweep>();
  good->SetName(L"Good");
  setup.AddSweep(std::move(good));
  auto bad = std::make_unique<CFrequencySweep>();
  bad->SetName(L"Bad");
  setup.AddSweep(std::move(bad));
  std::string text = Stored(setup);
  // The second sweep's type becomes a word the sweep does not know.
  const size_t at = text.find("Type='Discrete'", text.find("$begin 'Bad'"));
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, 15, "Type='Sideways'");
  io::CBlock block;
  ASSERT_EQ(io::ReadBlockText(text, block), 0);
  CSweepSetup back;
  EXPECT_LT(back.DoDataExchange(block, true), 0);
  EXPECT_EQ(back.Sweeps().GetCount(), 0u);
}

}  // namespace
