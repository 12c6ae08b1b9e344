/*
 * Checks the setup base class, its command record and the data link through their public calls. A
 * minimal concrete setup stands in for a product's class, since the base is abstract. The cases
 * cover which state copying and undo carry over, where validation messages end up, how records
 * merge and clone, and what a link keeps through packed text, a script block and a damaged block.
 */
#include "host/servicekit/SolveSetup.h"

#include <gtest/gtest.h>

#include "host/plinth/MessageManager.h"
#include "host/servicekit/DataLink.h"
#include "host/viewkit/Desktop.h"

namespace {

class TestSetup : public CSolveSetup {
public:
  AString GetSetupTypeName() const override { return L"Test"; }
  std::unique_ptr<MUndoableObject> Clone() const override { return std::unique_ptr<MUndoableObject>(new TestSetup(*this)); }
  // Stores nothing, so these tests say nothing about a setup's own block.
  io::ReadError DoDataExchange(io::CBlock& block, bool read) override { return 0; }
  TestSetup() = default;
  // The base copy constructor is protected; Clone needs this one to make the undo snapshot.
  TestSetup(const TestSetup&) = default;
};

TEST(CSolveSetup, CopyKeepsTheIDAndUndoRestoresIt) {
  CSolveSetupMgr mgr;
  TestSetup a, b;
  a.SetName(L"Setup1");
  a.SetID(3);
  a.SetManager(&mgr);
  b.SetID(9);
  EXPECT_TRUE(b.CopyFrom(&a));
  EXPECT_EQ(b.GetName(), AString(L"Setup1"));
  EXPECT_EQ(b.GetManager(), &mgr);
  EXPECT_EQ(b.GetID(), 9) << "a copy keeps its own ID";

  // Both name and ID change after the snapshot, so the restore has to bring back the ID as well,
  // which CopyFrom alone would not do.
  auto snapshot = a.MakeSnapshotForUndo();
  a.SetName(L"Renamed");
  a.SetID(4);
  ASSERT_TRUE(a.AssignForUndoFrom(*snapshot));
  EXPECT_EQ(a.GetName(), AString(L"Setup1"));
  EXPECT_EQ(a.GetID(), 3);
  EXPECT_FALSE(a.CopyFrom(nullptr));
}

TEST(CSolveSetup, ChecksPostToTheDesktopAndStayOnTheSetup) {
  QuorraMessageManager* mm = GetGlobalIDesktop()->GetMessageManager();
  // The message manager belongs to the global desktop and may already hold messages, so the test
  // compares against a starting count.
  const size_t before = mm->GetMessageWindow().size();
  TestSetup s;
  EXPECT_FALSE(s.IsValid(nullptr)) << "a setup needs a name";
  ASSERT_EQ(s.GetMessages().size(), 1u);
  EXPECT_EQ(s.GetMessages()[0].GetNumber(), 10019);
  EXPECT_EQ(mm->GetMessageWindow().size(), before + 1);
  s.SetName(L"Setup1");
  // IsValid does not drop earlier messages; without this call the naming error would stay in the
  // list.
  s.ClearMessages();
  EXPECT_TRUE(s.IsValid(nullptr));
  s.AddQuorraMessage(QuorraMessage::k_Error, 30000, 177, 30028, {L"a", L"b"});
  const QuorraMessage& m = s.GetMessages().back();
  EXPECT_EQ(m.GetHelpId(), 30028);
  EXPECT_EQ(m.GetContextText(), AString(L"Setup1"));
  // Arguments are numbered from 0, so position 1 is the second one.
  EXPECT_EQ(m.GetArg(1), AString(L"b"));
}

TEST(CSolveSetupCmdInfo, FlagsSweepRecordAndCopies) {
  CSolveSetupCmdInfo info(1, 4);
  EXPECT_EQ(info.mLinkedDataFlag, 0);
  EXPECT_EQ(info.mResetFlag, 0);
  info.AddEditedElement(5);
  auto sweeps = std::make_unique<QuorraCommandInfo>(1, 16);
  sweeps->AddNewElement(12);
  info.SetCommandInfoForSweeps(std::move(sweeps));

  CSolveSetupCmdInfo other(1, 2);
  other.mResetFlag = 1;
  info.MergeInfo(other);
  EXPECT_EQ(info.mResetFlag, 1);
  // Sub types 4 and 2 merge to 6. `other` has no sweep record, so the one set above must survive
  // the merge, as the checks on the copy show.
  EXPECT_EQ(info.GetInfoSubType(), 6);

  std::unique_ptr<QuorraCommandInfo> copy = info.CloneInfo();
  auto* c = dynamic_cast<CSolveSetupCmdInfo*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->mResetFlag, 1);
  EXPECT_TRUE(c->IsEditedElement(5));
  ASSERT_NE(c->GetCommandInfoForSweeps(), nullptr);
  EXPECT_NE(c->GetCommandInfoForSweeps(), info.GetCommandInfoForSweeps()) << "deep copy";
  EXPECT_TRUE(c->GetCommandInfoForSweeps()->IsNewElement(12));
}

TEST(DataLink, RoundTripsEqualityAndScriptForm) {
  DataLink link;
  EXPECT_TRUE(link.IsEmpty());
  EXPECT_EQ(link, DataLink());
  link.SetProject(L"/tmp/other project.kpj");
  // The quotes in the name test that packing to text and unpacking bring it back unchanged.
  link.SetPartnerDesign(L"Design 'A'");
  link.SetSolution(L"Setup1 : LastAdaptive");
  link.SetLinkID(17);
  link.SetForceSourceToSolve(true);
  link.SetParams({{L"w", L"2mm"}, {L"$h", L"w*2"}});
  EXPECT_FALSE(link == DataLink());

  io::CBlock b(L"MeshLink");
  EXPECT_EQ(link.DoDataExchange(b, false, nullptr, false), 0);
  io::CBlock text;
  ASSERT_EQ(io::CBlock::Unpack(b.Pack(), text), 0);
  DataLink back;
  EXPECT_EQ(back.DoDataExchange(text, true, nullptr, false), 0);
  EXPECT_EQ(back, link);

  io::CBlock script(L"MeshLink");
  link.DoDataExchange(script, false, nullptr, true);
  EXPECT_FALSE(script.FindNamedValue(L"LinkID"));
  DataLink fromScript;
  EXPECT_EQ(fromScript.DoDataExchange(script, true, nullptr, true), 0);
  // -1 is the default invalid ID, untouched because script form skips the key.
  EXPECT_EQ(fromScript.GetLinkID(), -1);

  // Damaged parameters are refused whole; missing keys report 2.
  io::CBlock bad(L"MeshLink");
  io::CBlock params(L"Params");
  // A number where a text is required makes the whole "Params" block unusable.
  params << io::CBlock_named_value(L"w", io::CBlock_value(3));
  bad << params;
  DataLink d = link;
  // `bad` also lacks all the other keys, so the negative status must prevail over the missing-key
  // one.
  EXPECT_LT(d.DoDataExchange(bad, true, nullptr, false), 0);
  EXPECT_EQ(d.GetParams(), link.GetParams());
}

}  // namespace
