/*
 * Drives the script operations against a bench with two setups and checks the returned code, the
 * error text and the script line recorded by the command that ran. A table covers the operations
 * that need only these three checks, with a new bench per row. Pasting, listing and the links
 * touched by a clear have tests of their own, because they depend on the clipboard, on the
 * manager's order and on link data.
 */
#include "kessel/solvesetup/EMSolveSetupComBase.h"

#include <gtest/gtest.h>

#include "host/linkbridge/DataLinkCmdInfo.h"
#include "host/viewkit/Clipboard.h"
#include "kessel/solvesetup/testing/SetupTestProduct.h"

namespace {

using setuptest::SetupTestBench;

// The order of the two AddSetup calls matters: they get ids 1 and 2, and later tests rely on 1 for
// Setup1 and on 3 being the next free id.
struct ScriptBench : SetupTestBench {
  EMSolveSetupComBase script;
  ScriptBench() {
    AddSetup(L"Setup1");
    AddSetup(L"Setup2");
    script.Init(Module(), instance);
  }
  // Reads the last command that ran, not one that was refused, so an empty text means that nothing
  // ran successfully.
  AString LastScript() const {
    const QuorraCommand* c = const_cast<ScriptBench*>(this)->Executor().GetLastCommand();
    return c ? c->GetRecordedScriptCommand() : AString();
  }
};

TEST(EMSolveSetupComBase, CodesTextsAndCommandsPerOperation) {
  struct Case {
    const char* what;
    std::function<QuorraCommandError(EMSolveSetupComBase&, AString&)> call;
    QuorraCommandError code;
    const char* text;    // after the call (starts as "untouched")
    const char* script;  // the command run, or "" when none
  };
  // Some rows differ in small ways that matter. "setup1" finds Setup1, so the look-up ignores
  // case. An empty name is refused by the reset but means every setup for the temperature. Copying
  // an unknown setup gives a differently worded text, because there the command refuses and not
  // the look-up.
  const std::vector<Case> cases = {
      {"revert one", [](auto& s, auto& e) { return s.DoRevertSetupToInitial(L"Setup2", e); }, 0, "untouched",
       "RevertSetupToInitial"},
      {"revert an unknown one", [](auto& s, auto& e) { return s.DoRevertSetupToInitial(L"Nope", e); }, 515,
       "Setup 'Nope' does not exist.", ""},
      {"revert all", [](auto& s, auto& e) { return s.DoRevertAllToInitial(e); }, 0, "untouched", "RevertAllToInitial"},
      {"reset one", [](auto& s, auto& e) { return s.DoResetSetupToTimeZero(L"setup1", e); }, 0, "untouched",
       "ResetSetupToTimeZero"},
      {"reset an unknown one", [](auto& s, auto& e) { return s.DoResetSetupToTimeZero(L"", e); }, 515,
       "Setup '' does not exist.", ""},
      {"reset all", [](auto& s, auto& e) { return s.DoResetAllToTimeZero(e); }, 0, "untouched", "ResetAllToTimeZero"},
      {"copy", [](auto& s, auto& e) { return s.DoCopySetup(L"Setup1", e); }, 0, "untouched", "CopySetup"},
      {"copy an unknown one: the command's refusal", [](auto& s, auto& e) { return s.DoCopySetup(L"Nope", e); }, 515,
       "There is no setup named 'Nope'.", ""},
      {"temperature of all, no look-up", [](auto& s, auto& e) { return s.DoRevertToInitialTemperature(e, L""); }, 0,
       "untouched", "RevertAllToInitialTemperature"},
      {"temperature of one", [](auto& s, auto& e) { return s.DoRevertToInitialTemperature(e, L"Setup1"); }, 0,
       "untouched", "RevertSetupToInitialTemperature"},
      {"temperature of an unknown one", [](auto& s, auto& e) { return s.DoRevertToInitialTemperature(e, L"X"); },
       515, "Setup 'X' does not exist.", ""},
      {"clear linked data", [](auto& s, auto& e) { return s.DoClearLinkedData({L"Setup1", L"Setup2"}, e); }, 0,
       "untouched", "ClearLinkedData"},
      {"clear with one unknown name builds nothing",
       [](auto& s, auto& e) { return s.DoClearLinkedData({L"Setup1", L"Nope", L"Setup2"}, e); }, 515,
       "Setup 'Nope' does not exist.", ""},
      {"clear of no setups", [](auto& s, auto& e) { return s.DoClearLinkedData({}, e); }, 0, "untouched",
       "ClearLinkedData"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new bench per row keeps an earlier row's command from showing up in LastScript when this
    // row runs none.
    ScriptBench b;
    // Starts with a marker rather than empty, so a write to the text on success would be noticed.
    AString error = L"untouched";
    EXPECT_EQ(c.call(b.script, error), c.code);
    EXPECT_EQ(error.ToUtf8(), c.text);
    EXPECT_EQ(b.LastScript().ToUtf8(), c.script);
  }
}

TEST(EMSolveSetupComBase, PasteNamesTheNewSetupAndLeavesTheNameAloneOnFailure) {
  ScriptBench b;
  // The clipboard is shared by the whole process and may still hold what another test put there.
  CQuorraClipboard::Clear();
  AString name = L"unchanged", error = L"untouched";
  EXPECT_EQ(b.script.DoPasteSetup(name, error), 515);
  EXPECT_EQ(name, L"unchanged");
  EXPECT_EQ(error, L"untouched");
  // A block with the right name but no setup inside must fail just like an empty clipboard.
  CQuorraClipboard::SetClipboardText(L"$begin 'SolveSetupClipboard'\n$end 'SolveSetupClipboard'\n");
  EXPECT_EQ(b.script.DoPasteSetup(name, error), 515);
  EXPECT_EQ(name, L"unchanged");

  // Set before the copy, so finding 11 in the pasted setup shows that its settings travel with it
  // and not just a name.
  b.Setup(L"Setup1")->SetMaximumPasses(11);
  ASSERT_EQ(b.script.DoCopySetup(L"Setup1", error), 0);
  ASSERT_EQ(b.script.DoPasteSetup(name, error), 0);
  // The copy of Setup1 cannot keep a name already in use; with Setup1 and Setup2 taken it becomes
  // Setup3.
  EXPECT_EQ(name, L"Setup3");
  auto* pasted = b.Setup(L"Setup3");
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->GetMaximumPasses(), 11);
  EXPECT_EQ(pasted->GetID(), 3);
  // One undo is enough to remove the pasted setup.
  ASSERT_TRUE(b.project.Undo());
  EXPECT_EQ(b.Setup(L"Setup3"), nullptr);
}

TEST(EMSolveSetupComBase, GetSetupsListsTheNamesInOrder) {
  ScriptBench b;
  // Added last but first in the alphabet, so the expected list would expose any sorting.
  b.AddSetup(L"Alpha");
  ScriptArgInfo names;
  EXPECT_EQ(b.script.DoGetSetups(names), 0);
  EXPECT_EQ(names.GetScriptText(), L"[\"Setup1\", \"Setup2\", \"Alpha\"]");
  EXPECT_TRUE(names.GetName().empty());

  SetupTestBench empty;
  EMSolveSetupComBase none;
  none.Init(empty.Module(), empty.instance);
  // `names` still holds three entries from the first call; a count of 0 shows that the result is
  // replaced and not appended to.
  EXPECT_EQ(none.DoGetSetups(names), 0);
  EXPECT_EQ(names.GetNumElements(), 0);
}

TEST(EMSolveSetupComBase, ClearLinkedDataRunsTheClearCommand) {
  ScriptBench b;
  // Gives the setup with id 1, which is Setup1, a single link with id 4.
  b.links.linksOfSetup[1] = {4};
  AString error;
  ASSERT_EQ(b.script.DoClearLinkedData({L"Setup1"}, error), 0);
  const auto* info = dynamic_cast<const DataLinkCmdInfo*>(b.Executor().GetLastCommand()->GetInfo(45500));
  ASSERT_NE(info, nullptr);
  // The edited elements are link ids: 4 for the link, not 1 for the setup that owns it.
  EXPECT_EQ(info->GetEditedElements(), std::vector<int>{4});
}

}  // namespace
