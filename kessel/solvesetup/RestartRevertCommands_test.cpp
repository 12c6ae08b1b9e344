/*
 * Runs the two commands against a test bench and checks the strings and the change record they
 * leave behind. The first test walks a table with a new bench for each row, executes the command
 * and reads it back from the executor. The second calls DoIt directly while an assert recorder
 * listens.
 */
#include "kessel/solvesetup/RestartRevertCommands.h"

#include <gtest/gtest.h>

#include "host/plinth/Assert.h"
#include "kessel/solvesetup/EMSolveSetupCmdInfo.h"
#include "kessel/solvesetup/testing/SetupTestProduct.h"

namespace {

using setuptest::SetupTestBench;

// One row of the table; `edited` lists the setup IDs expected in the record, which are 1, 2 and 3
// in the order the bench adds the setups.
struct Case {
  const char* what;
  bool revert;
  const wchar_t* name;
  const char* script;
  size_t numArgs;
  const char* undo;
  std::vector<int> edited;
};

TEST(RestartRevertCommands, NamesSuffixesRecordsAndFlags) {
  // The row with "setup3" finds Setup3, so the lookup ignores case, while the script argument
  // keeps the spelling that was passed in.
  const std::vector<Case> cases = {
      {"restart all", false, L"", "ResetAllToTimeZero", 0, "Restart Transient Solve", {1, 2, 3}},
      {"restart one", false, L"Setup2", "ResetSetupToTimeZero", 1, "Restart Transient Solve", {2}},
      {"revert all", true, L"", "RevertAllToInitialTemperature", 0, "Revert to Initial Temperature", {1, 2, 3}},
      {"revert one", true, L"setup3", "RevertSetupToInitialTemperature", 1, "Revert to Initial Temperature", {3}},
      {"revert an unknown setup", true, L"Nope", "RevertSetupToInitialTemperature", 1,
       "Revert to Initial Temperature", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetupTestBench b;
    b.AddSetup(L"Setup1");
    b.AddSetup(L"Setup2");
    b.AddSetup(L"Setup3");
    // This snapshot is compared after execution to show that neither command changes stored setup
    // data.
    const AString before = b.Stored();
    std::unique_ptr<QuorraCommand> cmd;
    if (c.revert) cmd = std::make_unique<RevertToInitialTemperatureCommand>(b.instance, b.Module(), c.name);
    else cmd = std::make_unique<RestartTransientSolveCmd>(b.instance, b.Module(), c.name);
    ASSERT_TRUE(b.Exec(std::move(cmd)));
    // Exec has taken ownership of `cmd`, so the finished command can only be reached through the
    // executor.
    const QuorraCommand* done = b.Executor().GetLastCommand();
    EXPECT_EQ(done->GetRecordedScriptCommand().ToUtf8(), c.script);
    ASSERT_EQ(done->GetRecordedScriptArguments().size(), c.numArgs);
    if (c.numArgs) {
      EXPECT_EQ(done->GetRecordedScriptArguments()[0].GetScriptText(), L"\"" + AString(c.name) + L"\"");
    }
    EXPECT_EQ(done->GetUndoString().ToUtf8(), c.undo);
    const auto* info = dynamic_cast<const CSolveSetupCmdInfo*>(done->GetInfo(CSolveSetupDependencyObject::k_SolveSetupInfoKey));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetInfoType(), 1);
    EXPECT_EQ(info->GetInfoSubType(), 2);
    EXPECT_EQ(info->GetEditedElements(), c.edited);
    EXPECT_EQ(info->mResetFlag, 1);
    EXPECT_EQ(info->mLinkedDataFlag, 0);
    const auto* em = dynamic_cast<const EMSolveSetupCmdInfo*>(info);
    // Only the revert uses the derived record; a restart must leave the plain base type.
    EXPECT_EQ(em != nullptr, c.revert);
    if (em) {
      EXPECT_TRUE(em->mInitialTemperatureFlag);
      EXPECT_FALSE(em->mEMFlag);
    }
    EXPECT_EQ(b.Stored(), before);
    EXPECT_TRUE(b.project.Undo());
    EXPECT_TRUE(b.project.Redo());
  }
}

TEST(RestartRevertCommands, RestartReportsASetupNameThatNamesNoSetup) {
  AssertRecorder asserts;
  SetupTestBench b;
  // The bench has no setups here, so no name can match.
  RestartTransientSolveCmd cmd(b.instance, b.Module(), L"Ghost");
  EXPECT_EQ(cmd.GetScriptCommand(), L"ResetSetupToTimeZero");
  EXPECT_TRUE(cmd.DoIt());
  EXPECT_TRUE(asserts.Has("0"));
}

}  // namespace
