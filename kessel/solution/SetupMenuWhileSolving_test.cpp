// The setup menu's mesh-operation run against a setup the engine is still
// solving: the command is refused and its text is shown, nothing starts.
#include "host/mfc/Dialog.h"
#include "host/plugframe/SolveSetupModule.h"
#include "kessel/solution/testing/RunTestSupport.h"
#include "kessel/solvesetup/EMSolveSetupCmdTarget.h"
#include "kessel/solvesetup/testing/SetupTestProduct.h"

namespace runtest {
namespace {

class MenuTarget : public EMSolveSetupCmdTarget {
public:
  const ISimulationSetup* GetSelectedSimulationSetup() const override { return nullptr; }
  using EMSolveSetupCmdTarget::OnApplyMeshOps;
};

TEST_F(RunFixture, SetupMenuRefusesMeshOperationsWhileTheSetupIsSolved) {
  SetEngineExtraArguments({"--hang-after", "1"});
  const long running = Start({L"Setup2"});
  const int created = manager->created;

  CSolveSetupModule module(design);
  for (const wchar_t* name : {L"Setup1", L"Setup2"}) {
    auto s = std::make_unique<setuptest::TestSetup>();
    s->SetName(name);
    module.GetManager()->AddSetup(std::move(s));
  }
  MenuTarget target;
  target.Init(&module, instance);
  ClearShownMessageBoxes();
  target.OnApplyMeshOps();  // nothing selected: every setup
  ASSERT_EQ(GetShownMessageBoxes().size(), 1u);
  EXPECT_EQ(GetShownMessageBoxes()[0].text, L"Solve setup Setup2  is already being simulated.");
  EXPECT_EQ(project->GetCommandExecutor().GetLastErrorCode(), kCmdSetupBeingSimulated);
  EXPECT_EQ(manager->created, created);  // nothing started
  manager->AbortSimulations(running);
  WaitForEnd(running);
}

}  // namespace
}  // namespace runtest
