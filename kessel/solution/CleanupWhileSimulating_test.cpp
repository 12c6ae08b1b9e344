// Clean-up refused while the design is being simulated by a real engine
// process: message 24644 in the message window, nothing deleted.
#include "kessel/solution/DeleteVariationCmd.h"
#include "kessel/solution/testing/RunTestSupport.h"

namespace runtest {
namespace {

class CountingModule : public CSolutionModule {
public:
  explicit CountingModule(DesignBase* d) : CSolutionModule(d, nullptr, 0) {}
  int deletions = 0;
  std::unique_ptr<CSolutionCmdTarget> CreateCmdTarget() override { return nullptr; }
  void UpdateDefinition(int, long) override {}
  void DeleteVariationData(const VariationDataToDelete&) override { ++deletions; }
};

using CleanupWhileSimulating = RunFixture;

TEST_F(CleanupWhileSimulating, RefusedWith24644AndNothingDeleted) {
  manager->SetEngineGraceTimeMs(200);
  SetEngineExtraArguments({"--hang-after", "1"});
  const long running = Start({L"Setup1"});
  CountingModule module(design);
  const VariationDataToDelete what({L"w='1mm'"}, true, false, false, false);
  auto cmd = std::make_unique<CDeleteVariationCmd>(project.get(), design, &module, what);
  EXPECT_FALSE(project->ExecuteCommand(std::move(cmd)));
  EXPECT_EQ(module.deletions, 0);
  const auto posted = Posted(0, 24644);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message.GetContextText(), L"Design Board");
  EXPECT_EQ(posted[0].message.GetArg(0), L"Board");
  manager->AbortSimulations(running);
  WaitForEnd(running);

  // Once the run is over the same deletion goes through.
  EXPECT_TRUE(project->ExecuteCommand(std::make_unique<CDeleteVariationCmd>(project.get(), design, &module, what)));
  EXPECT_EQ(module.deletions, 1);
}

}  // namespace
}  // namespace runtest
