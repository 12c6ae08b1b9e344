/*
 * Runs the sweep commands on a small bench project and compares their script lines, undo texts,
 * change records and the stored project with fixed expectations. Benches are built afresh for a
 * test, or for a row of a table, so IDs and names can be written down as constants. The clipboard
 * lies outside the bench: a test that expects a paste to read something first fills it, with a
 * copy command or with a text of its own. Failing commands are checked by comparing the stored
 * form before and after. Several tests hand sweeps to commands that never pass them on, which
 * exercises the ownership rules.
 */
#include "kessel/solvesetup/SweepCommands.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/plinth/Assert.h"
#include "host/viewkit/Clipboard.h"
#include "kessel/solvesetup/testing/SetupTestProduct.h"

namespace {

using setuptest::SetupTestBench;
using setuptest::TestSetup;

// Setup1 (ID 1) with Sweep1 (ID 1) and Sweep2 (ID 2), 1 to 10 GHz.
struct SweepBench : SetupTestBench {
  TestSetup* setup;
  CFrequencySweep* sweep1;
  CFrequencySweep* sweep2;
  // The order of these calls fixes the IDs: Sweep1 gets 1 and Sweep2 gets 2, so the tests expect 3
  // for the next sweep.
  SweepBench() {
    setup = AddSetup(L"Setup1");
    sweep1 = AddSweep(setup, L"Sweep1");
    sweep2 = AddSweep(setup, L"Sweep2");
  }
  // Makes the working copy an edit command takes over. The caller changes it and then releases it
  // into the command.
  std::unique_ptr<CFrequencySweep> CopyOf(const CFrequencySweep* s) {
    auto c = std::make_unique<CFrequencySweep>();
    c->CopyFrom(s);
    return c;
  }
};

// A default Record, with both types at -1, stands for no record at all. The tables write it as {}
// where a command must not file one.
struct Record {
  int type = -1, subType = -1;
  std::vector<int> newIDs, deletedIDs, editedIDs;
  bool operator==(const Record&) const = default;
};
// Turns a missing record into the default Record, so a present and an absent one can be compared
// the same way.
Record Of(const QuorraCommandInfo* i) {
  if (!i) return {};
  return {i->GetInfoType(), i->GetInfoSubType(), i->GetNewElements(), i->GetDeletedElements(), i->GetEditedElements()};
}
// Reads the arguments recorded with the command, as script text. Text arguments therefore carry
// their quotes, and the expectations have to include them.
std::vector<std::string> ArgTexts(const QuorraCommand& c) {
  std::vector<std::string> out;
  for (const ScriptArgInfo& a : c.GetRecordedScriptArguments()) out.push_back(a.GetScriptText().ToUtf8());
  return out;
}

struct CommandCase {
  const char* what;
  // Builds the command on the row's own bench and may prepare that bench first, as the paste row
  // does by running a copy.
  std::function<std::unique_ptr<QuorraCommand>(SweepBench&)> make;
  const char* script;
  std::vector<std::string> firstArgs;  // the leading text arguments
  // Counts the sweep argument too, which firstArgs leaves out: insert has one leading text but 2
  // arguments.
  size_t numArgs;
  const char* undo;
  Record setupRecord;
  Record sweepRecord;
  bool undoable;
};

TEST(SweepCommands, ScriptUndoTextAndChangeRecordsPerCommand) {
  const std::vector<CommandCase> cases = {
      {"insert",
       [](SweepBench& b) {
         // IDs 1 and 2 are in use, so the sweep record must name 3 as new, while the setup record
         // names setup 1 as edited.
         auto s = std::make_unique<CFrequencySweep>();
         s->SetName(L"Sweep3");
         return std::make_unique<setuptest::TestInsertSweepCmd>(b.instance, b.Module(), L"Setup1", s.release());
       },
       "InsertSweep", {"\"Setup1\""}, 2, "Insert Sweep", {1, 4, {}, {}, {1}}, {2, 16, {3}, {}, {}}, true},
      {"edit that needs a new solve",
       [](SweepBench& b) {
         auto c = b.CopyOf(b.sweep1);
         // Another sweep type makes the old solutions useless, so both records are expected with
         // type 1.
         c->SetSweepType(Interpolating);
         return std::make_unique<CEditSolutionSweepCommand>(b.instance, b.Module(), b.sweep1, c.release());
       },
       "EditSweep", {"\"Setup1\"", "\"Sweep1\""}, 3, "Edit Sweep", {1, 4, {}, {}, {1}}, {1, 4, {}, {}, {1}}, true},
      {"edit that keeps solutions",
       [](SweepBench& b) {
         auto c = b.CopyOf(b.sweep1);
         // Switching a sweep off keeps its solutions, so both records are expected with type 2.
         c->SetEnabled(false);
         return std::make_unique<CEditSolutionSweepCommand>(b.instance, b.Module(), b.sweep1, c.release());
       },
       "EditSweep", {"\"Setup1\"", "\"Sweep1\""}, 3, "Edit Sweep", {2, 4, {}, {}, {1}}, {2, 4, {}, {}, {1}}, true},
      {"rename",
       [](SweepBench& b) {
         // Rename files no sweep record, hence the empty last Record of this row.
         return std::make_unique<CRenameSolutionSweepCommand>(b.instance, b.Module(), b.sweep1, AString(L"Low"));
       },
       "RenameSweep", {"\"Setup1\"", "\"Sweep1\"", "\"Low\""}, 3, "Rename Sweep", {1, 2, {}, {}, {1}}, {}, true},
      {"delete",
       [](SweepBench& b) { return std::make_unique<setuptest::TestDeleteSweepCmd>(b.instance, b.Module(), b.sweep2); },
       "DeleteSweep", {"\"Setup1\"", "\"Sweep2\""}, 2, "Delete Sweep", {1, 4, {}, {}, {1}}, {1, 8, {}, {2}, {}}, true},
      {"paste",
       [](SweepBench& b) {
         // Fills the clipboard while the paste command is being made, before the stored form is
         // taken for comparison.
         EXPECT_TRUE(b.Exec(std::make_unique<CCopySolutionSweepCommand>(b.instance, b.Module(), b.sweep1)));
         return std::make_unique<setuptest::TestPasteSweepCmd>(b.instance, b.Module(), L"Setup1");
       },
       "PasteSweep", {"\"Setup1\""}, 1, "Paste Sweep", {1, 4, {}, {}, {1}}, {1, 16, {3}, {}, {}}, true},
      {"copy",
       [](SweepBench& b) { return std::make_unique<CCopySolutionSweepCommand>(b.instance, b.Module(), b.sweep1); },
       "CopySweep", {"\"Setup1\"", "\"Sweep1\""}, 2, "Copy Sweep", {}, {}, false},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.what);
    SweepBench b;
    auto cmd = c.make(b);
    // Taken after make, so that what a row prepares does not count as a change made by the
    // command.
    const AString before = b.Stored();
    ASSERT_TRUE(b.Exec(std::move(cmd))) << b.Executor().GetLastErrorText().ToUtf8();
    const QuorraCommand* done = b.Executor().GetLastCommand();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->GetRecordedScriptCommand().ToUtf8(), c.script);
    std::vector<std::string> args = ArgTexts(*done);
    EXPECT_EQ(args.size(), c.numArgs);
    // Cuts the list down to the leading texts, which drops the sweep argument. The minimum keeps
    // resize from padding a list that is too short with empty strings.
    args.resize(std::min(args.size(), c.firstArgs.size()));
    EXPECT_EQ(args, c.firstArgs);
    EXPECT_EQ(done->GetUndoString().ToUtf8(), c.undo);
    EXPECT_EQ(done->IsUndoable(), c.undoable);
    // Null for copy, which files nothing. Both comparisons below then see the default Record.
    const auto* info = dynamic_cast<const CSolveSetupCmdInfo*>(done->GetInfo(CSolveSetupDependencyObject::k_SolveSetupInfoKey));
    EXPECT_EQ(Of(info), c.setupRecord);
    EXPECT_EQ(Of(info ? info->GetCommandInfoForSweeps() : nullptr), c.sweepRecord);
    // Copy must leave the project as it was, and with no undo step the rounds below do not apply
    // to it.
    if (!c.undoable) {
      EXPECT_EQ(b.Stored(), before);
      continue;
    }
    const AString after = b.Stored();
    EXPECT_NE(after, before);
    // The second round shows whether the first undo and redo left the command able to go back and
    // forth again.
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(b.project.Undo());
      EXPECT_EQ(b.Stored(), before);
      ASSERT_TRUE(b.project.Redo());
      EXPECT_EQ(b.Stored(), after);
    }
  }
}

TEST(SweepCommands, UndoOfDeleteBringsBackTheSameSweepObject) {
  SweepBench b;
  ASSERT_TRUE(b.Exec(std::make_unique<setuptest::TestDeleteSweepCmd>(b.instance, b.Module(), b.sweep1)));
  EXPECT_EQ(b.setup->GetSweeps()->GetCount(), 1u);
  ASSERT_TRUE(b.project.Undo());
  // Compares addresses, not values: undo must return the very same object, and at its old place in
  // front of Sweep2, or pointers held elsewhere would dangle.
  EXPECT_EQ(b.setup->GetSweeps()->GetSweep(0), b.sweep1);
  EXPECT_EQ(b.setup->GetSweeps()->GetSweep(1), b.sweep2);
}

TEST(SweepCommands, EditScriptLineCarriesTheNewStoredForm) {
  SweepBench b;
  auto c = b.CopyOf(b.sweep1);
  c->SetLinearCount(FloatValue(1e9, Units::kGigaHertz), FloatValue(2e9, Units::kGigaHertz), 5);
  ASSERT_TRUE(b.Exec(std::make_unique<CEditSolutionSweepCommand>(b.instance, b.Module(), b.sweep1, c.release())));
  // The new sweep is the last of the three arguments, after the names of setup and sweep.
  const std::string line = ArgTexts(*b.Executor().GetLastCommand()).back();
  EXPECT_NE(line.find("\"SetupType:=\", \"LinearCount\""), std::string::npos) << line;
  EXPECT_EQ(b.sweep1->GetCount(), 5);
  // Whatever setup the working copy has, the edited sweep must stay in its own.
  EXPECT_EQ(b.sweep1->GetSolveSetup(), b.setup);
}

TEST(SweepCommands, RenameRefusesANameAnotherSweepHas) {
  SweepBench b;
  const AString before = b.Stored();
  // Names are matched without regard to case, so SWEEP2 clashes with Sweep2. The error text
  // repeats the name as it was asked for.
  EXPECT_FALSE(b.Exec(std::make_unique<CRenameSolutionSweepCommand>(b.instance, b.Module(), b.sweep1, AString(L"SWEEP2"))));
  EXPECT_EQ(b.Executor().GetLastErrorCode(), 515);
  EXPECT_EQ(b.Executor().GetLastErrorText().ToUtf8(), "The setup 'Setup1' has a sweep named 'SWEEP2' already.");
  EXPECT_FALSE(b.Exec(std::make_unique<CRenameSolutionSweepCommand>(b.instance, b.Module(), b.sweep1, AString())));
  EXPECT_EQ(b.Stored(), before);
  // Neither refusal may leave an undo step behind.
  EXPECT_EQ(b.Executor().GetUndoCount(), 0u);
  // A change of case of its own name is no clash.
  EXPECT_TRUE(b.Exec(std::make_unique<CRenameSolutionSweepCommand>(b.instance, b.Module(), b.sweep1, AString(L"SWEEP1"))));
  EXPECT_EQ(b.sweep1->GetName(), L"SWEEP1");
  // A rename changes only the name, so whatever refers to the sweep by ID still finds it.
  EXPECT_EQ(b.sweep1->GetID(), 1);
}

TEST(SweepCommands, CommandsWithoutTheirObjectsChangeNothing) {
  // Catches the assertion that the copy command raises further down, so the test can ask for its
  // text.
  AssertRecorder asserts;
  SweepBench b;
  const AString before = b.Stored();
  auto s = std::make_unique<CFrequencySweep>();
  // The sweep is released into a command that fails for want of a setup, so the command has to
  // free it.
  EXPECT_FALSE(b.Exec(std::make_unique<setuptest::TestInsertSweepCmd>(b.instance, b.Module(), L"Nope", s.release())));
  EXPECT_FALSE(b.Exec(std::make_unique<setuptest::TestInsertSweepCmd>(b.instance, b.Module(), L"Setup1", nullptr)));
  EXPECT_FALSE(b.Exec(std::make_unique<CEditSolutionSweepCommand>(b.instance, b.Module(), b.sweep1, nullptr)));
  EXPECT_FALSE(b.Exec(std::make_unique<setuptest::TestDeleteSweepCmd>(b.instance, b.Module(), nullptr)));
  EXPECT_FALSE(b.Exec(std::make_unique<setuptest::TestPasteSweepCmd>(b.instance, b.Module(), L"Nope")));
  EXPECT_EQ(b.Stored(), before);

  // Used directly instead of through the executor, since its arguments are read without the
  // command having run.
  CCopySolutionSweepCommand noSweep(b.instance, b.Module(), nullptr);
  std::vector<ScriptArgInfo> args;
  noSweep.GetScriptArguments(args);
  // Copy writes both names even without a sweep, as empty quoted texts; the delete command below
  // writes none.
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0].GetScriptText().ToUtf8(), "\"\"");
  EXPECT_FALSE(noSweep.DoIt());
  EXPECT_TRUE(asserts.Has("m_pSweep"));
  setuptest::TestDeleteSweepCmd noDelete(b.instance, b.Module(), nullptr);
  args.clear();
  noDelete.GetScriptArguments(args);
  EXPECT_TRUE(args.empty());

  // A copy whose sweep's setup the module does not know fails.
  CFrequencySweep orphan;
  // This setup has a name and the sweep points to it, but the module holds no setup called
  // Elsewhere, so the lookup by name fails.
  TestSetup stranger;
  stranger.SetName(L"Elsewhere");
  orphan.SetSolveSetup(&stranger);
  EXPECT_FALSE(b.Exec(std::make_unique<CCopySolutionSweepCommand>(b.instance, b.Module(), &orphan)));
}

TEST(SweepCommands, PasteGivesAUniqueNameAndANewID) {
  SweepBench b;
  ASSERT_TRUE(b.Exec(std::make_unique<CCopySolutionSweepCommand>(b.instance, b.Module(), b.sweep2)));
  // Renamed directly, without a command, which leaves Sweep2x and Sweep2 in the list and frees the
  // name Sweep1. The copied name Sweep2 is taken, so the paste goes back to the stem and uses the
  // lowest free number, 1.
  b.sweep1->SetName(L"Sweep2x");
  ASSERT_TRUE(b.Exec(std::make_unique<setuptest::TestPasteSweepCmd>(b.instance, b.Module(), L"Setup1")));
  CSolutionSweep* pasted = b.setup->GetSweeps()->GetSweep(2);
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->GetName(), L"Sweep1");
  // Name and ID are given independently: the name reuses number 1 while the ID moves on to 3.
  EXPECT_EQ(pasted->GetID(), 3);
  EXPECT_TRUE(pasted->IsFrequencyType());
  EXPECT_EQ(pasted->GetSolveSetup(), b.setup);
  // The pasted sweep has the copied one's values.
  io::CBlock a(L"x"), c(L"x");
  // Name and ID are the two things that rightly differ. The name is made equal here and the IDs
  // are removed below, so that the packed texts compare only the copied values.
  pasted->SetName(L"Sweep2");
  b.sweep2->DoDataExchange(a, false);
  pasted->DoDataExchange(c, false);
  a.RemoveItems(L"ID");
  c.RemoveItems(L"ID");
  EXPECT_EQ(a.Pack(), c.Pack());
}

// A setup whose sweeps hold IDs at the top of the range (read or pasted
// that way): the next ID would overflow, so pasted sweeps take the lowest
// free IDs above 0, one after another, and the change record names each.
TEST(SweepCommands, PastePastTheTopOfTheIDRangeTakesTheLowestFreeIDsAboveZero) {
  SetupTestBench b;
  TestSetup* setup = b.AddSetup(L"Setup1");
  // 2147483647 is the largest 32-bit signed value, so no ID can follow it. With 2 in use as well,
  // the free IDs from the bottom are 1, 3, 4 and so on.
  for (const std::int32_t id : {2147483646, 2, 2147483647}) {
    auto s = std::make_unique<CFrequencySweep>();
    s->SetName(L"Top");
    s->SetID(id);
    s->SetSolveSetup(setup);
    setup->GetSweeps()->AddSweep(std::move(s));
  }
  ASSERT_EQ(setup->GetSweeps()->GetCount(), 3u);
  ASSERT_TRUE(b.Exec(std::make_unique<CCopySolutionSweepCommand>(b.instance, b.Module(), setup->GetSweeps()->GetSweep(0))));
  std::vector<std::int32_t> pastedIDs, recorded;
  for (int i = 0; i < 3; ++i) {
    // A paste does not empty the clipboard, so the single copy above serves all three rounds.
    ASSERT_TRUE(b.Exec(std::make_unique<setuptest::TestPasteSweepCmd>(b.instance, b.Module(), L"Setup1")));
    // A pasted sweep is expected at the end of the list.
    pastedIDs.push_back(setup->GetSweeps()->GetSweep(setup->GetSweeps()->GetCount() - 1)->GetID());
    const auto* info = dynamic_cast<const CSolveSetupCmdInfo*>(
        b.Executor().GetLastCommand()->GetInfo(CSolveSetupDependencyObject::k_SolveSetupInfoKey));
    ASSERT_NE(info, nullptr);
    for (int id : Of(info->GetCommandInfoForSweeps()).newIDs) recorded.push_back(id);
  }
  EXPECT_EQ(pastedIDs, (std::vector<std::int32_t>{1, 3, 4}));
  // The change records must name the IDs the sweeps really got, or listeners would look for the
  // wrong ones.
  EXPECT_EQ(recorded, pastedIDs);
  for (const std::int32_t id : pastedIDs) EXPECT_NE(setup->GetSweeps()->FindSweepByID(id), nullptr) << id;
}

// Clipboard texts a user or another program may leave.
TEST(SweepCommands, PasteReadsOnlyAWholeSweepFromTheClipboard) {
  struct Case {
    const char* what;
    const char* clipboard;
    bool pastes;
    // The kind passed to CreateSweep, call by call. A paste makes a scratch sweep and the final
    // one, hence two entries; the list is empty when reading stops before that, as without a
    // SweepName.
    std::vector<bool> kindsAsked;
  };
  const std::vector<Case> cases = {
      {"no SweepName", "$begin 'SolveSetupClipboard'\n\tIsFrequencyType=true\n$end 'SolveSetupClipboard'\n", false, {}},
      {"no IsFrequencyType: the plain kind",
       "$begin 'SolveSetupClipboard'\n\tSweepName='S'\n\t$begin 'S'\n\t\tIsEnabled=false\n\t$end 'S'\n$end 'SolveSetupClipboard'\n",
       true, {false, false}},
      {"no sweep block", "$begin 'SolveSetupClipboard'\n\tSweepName='S'\n$end 'SolveSetupClipboard'\n", false, {false, false}},
      {"a damaged sweep block",
       "$begin 'SolveSetupClipboard'\n\tSweepName='S'\n\t$begin 'S'\n\t\tSetupType='Spiral'\n\t$end 'S'\n$end 'SolveSetupClipboard'\n",
       false, {false, false}},
      {"not a block", "$begin 'SolveSetupClipboard'\n\tSweepName='S", false, {}},
      {"empty", "", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SweepBench b;
    const AString before = b.Stored();
    CQuorraClipboard::SetClipboardText(AString(c.clipboard));
    auto cmd = std::make_unique<setuptest::TestPasteSweepCmd>(b.instance, b.Module(), L"Setup1");
    auto* raw = cmd.get();
    EXPECT_EQ(b.Exec(std::move(cmd)), c.pastes);
    EXPECT_EQ(raw->kindsAsked, c.kindsAsked);
    if (!c.pastes) {
      EXPECT_EQ(b.Stored(), before);
      continue;
    }
    CSolutionSweep* pasted = b.setup->GetSweeps()->GetSweep(2);
    ASSERT_NE(pasted, nullptr);
    // With no IsFrequencyType entry the kind falls back to false. The disabled state comes from
    // the sweep's block, which shows that its values have arrived.
    EXPECT_FALSE(pasted->IsFrequencyType());
    EXPECT_FALSE(pasted->IsEnabled());
  }
}

TEST(SweepCommands, CommandsDestroyedBeforeHandingOverFreeTheirSweeps) {
  SweepBench b;
  ASSERT_TRUE(b.Exec(std::make_unique<CCopySolutionSweepCommand>(b.instance, b.Module(), b.sweep1)));
  {
    // Never run, so the command still owns the sweep it has read when the scope ends.
    setuptest::TestPasteSweepCmd paste(b.instance, b.Module(), L"Setup1");
    ASSERT_NE(paste.GetSweepFromClipboard(), nullptr);
    ASSERT_NE(paste.GetSweepFromClipboard(), nullptr);  // a second read frees the first
    // The name can be asked for before DoIt, once the clipboard has been read.
    EXPECT_EQ(paste.GetNewSweepName(), L"Sweep1");
  }
  { setuptest::TestInsertSweepCmd insert(b.instance, b.Module(), L"Setup1", new CFrequencySweep()); }
  { CEditSolutionSweepCommand edit(b.instance, b.Module(), b.sweep1, new CFrequencySweep()); }
  // A product that cannot make sweeps pastes nothing.
  auto cmd = std::make_unique<setuptest::TestPasteSweepCmd>(b.instance, b.Module(), L"Setup1");
  // Makes CreateSweep return null although the clipboard holds a good sweep, so the refusal comes
  // from the product alone.
  cmd->refuseCreate = true;
  EXPECT_FALSE(b.Exec(std::move(cmd)));
  EXPECT_EQ(b.setup->GetSweeps()->GetCount(), 2u);
}

TEST(SweepCommands, InsertedSweepsOutliveUndoHistoryOnlyWhileHeld) {
  // Insert, undo, and drop the redo history with another command: the undone
  // sweep is freed by its delta (ASan would report a leak or a double free).
  SweepBench b;
  auto s = std::make_unique<CFrequencySweep>();
  s->SetName(L"Sweep3");
  ASSERT_TRUE(b.Exec(std::make_unique<setuptest::TestInsertSweepCmd>(b.instance, b.Module(), L"Setup1", s.release())));
  // After this the inserted sweep belongs to no setup, and only the redo history can still bring
  // it back.
  ASSERT_TRUE(b.project.Undo());
  ASSERT_TRUE(b.Exec(std::make_unique<CRenameSolutionSweepCommand>(b.instance, b.Module(), b.sweep1, AString(L"A"))));
  EXPECT_EQ(b.setup->GetSweeps()->GetCount(), 2u);
  EXPECT_EQ(b.Executor().GetRedoCount(), 0u);
}

}  // namespace
