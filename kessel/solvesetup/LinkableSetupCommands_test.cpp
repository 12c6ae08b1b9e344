/*
 * Drives the commands through a test bench that holds a project, a design with a linked-data
 * manager and an executor, then reads the records back from the command that ran. Expected values
 * depend on a fresh bench: new link IDs start at 100 and the first setup has ID 1. LinkRecordOf
 * turns a DataLinkCmdInfo into a plain LinkRecord, so that one comparison covers type, sub type,
 * ID lists and pairs. Tests that take the manager away do so last, as the bench stays without it.
 */
#include "kessel/solvesetup/LinkableSetupCommands.h"

#include <gtest/gtest.h>

#include "host/linkbridge/DataLinkCmdHelper.h"
#include "host/linkbridge/DataLinkCmdInfo.h"
#include "host/plinth/Assert.h"
#include "kessel/solvesetup/testing/SetupTestProduct.h"

namespace {

using setuptest::SetupTestBench;
using setuptest::TestSetup;
using Pairs = std::vector<DataLinkCmdInfo::LinkSetupPair>;

// The defaults, with type -1, stand for no record at all, which differs from a record that exists
// but is empty.
struct LinkRecord {
  int type = -1, subType = -1;
  std::vector<int> newIDs, deletedIDs, editedIDs;
  Pairs pairs;
  bool operator==(const LinkRecord&) const = default;
};

LinkRecord LinkRecordOf(const QuorraCommand* c) {
  const auto* i = c ? dynamic_cast<const DataLinkCmdInfo*>(c->GetInfo(DataLinkCmdInfo::k_InfoNumber)) : nullptr;
  if (!i) return {};
  return {i->GetInfoType(), i->GetInfoSubType(), i->GetNewElements(), i->GetDeletedElements(), i->GetEditedElements(),
          i->GetSolveSetups()};
}

const CSolveSetupCmdInfo* SetupRecordOf(const QuorraCommand* c) {
  return dynamic_cast<const CSolveSetupCmdInfo*>(c->GetInfo(CSolveSetupDependencyObject::k_SolveSetupInfoKey));
}

// Without an ID the link counts as not yet numbered; tests of existing links pass their own, such
// as 5 or 7.
void Link(TestSetup* s, const AString& partner, std::int32_t id = id::invalidID) {
  s->SetHasMeshLink(true);
  s->GetMeshLinkData().m_Link.SetPartnerDesign(partner);
  s->GetMeshLinkData().m_Link.SetLinkID(id);
}

std::unique_ptr<TestSetup> CopyOf(const TestSetup* s) {
  // Clone returns the base type, so ownership is released and taken up again under the real type;
  // the cast holds because the source is itself a TestSetup.
  auto c = std::unique_ptr<TestSetup>(static_cast<TestSetup*>(s->Clone().release()));
  return c;
}

TEST(LinkableSetupCommands, InsertAndPasteGiveEveryLinkANewID) {
  SetupTestBench b;
  auto s = std::make_unique<TestSetup>();
  s->SetName(L"Linked");
  Link(s.get(), L"Partner");
  // Kept because release() gives the setup away; the checks below rely on the inserted object
  // being this very one, not a copy.
  TestSetup* raw = s.get();
  ASSERT_TRUE(b.Exec(std::make_unique<CInsertLinkableSolveSetupCmd>(b.instance, b.Module(), s.release())));
  EXPECT_EQ(raw->GetMeshLinkData().m_Link.GetLinkID(), 100);
  EXPECT_EQ(LinkRecordOf(b.Executor().GetLastCommand()), (LinkRecord{1, 16, {100}, {}, {}, {{100, raw->GetID()}}}));

  // Copy and paste: the pasted setup's link gets its own ID.
  ASSERT_TRUE(b.Exec(std::make_unique<CCopySolveSetupCommand>(b.instance, b.Module(), L"Linked", false)));
  ASSERT_TRUE(b.Exec(std::make_unique<PasteLinkableSolveSetupCmd>(b.instance, b.Module())));
  // The name Linked is taken, so the pasted setup becomes Linked1.
  auto* pasted = b.Setup(L"Linked1");
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->GetMeshLinkData().m_Link.GetLinkID(), 101);
  EXPECT_EQ(LinkRecordOf(b.Executor().GetLastCommand()), (LinkRecord{1, 16, {101}, {}, {}, {{101, pasted->GetID()}}}));

  // Without links, or without a manager, no record.
  auto plain = std::make_unique<TestSetup>();
  plain->SetName(L"Plain");
  ASSERT_TRUE(b.Exec(std::make_unique<CInsertLinkableSolveSetupCmd>(b.instance, b.Module(), plain.release())));
  EXPECT_EQ(LinkRecordOf(b.Executor().GetLastCommand()), LinkRecord{});
  b.design->linkedData = nullptr;
  auto unmanaged = std::make_unique<TestSetup>();
  unmanaged->SetName(L"Unmanaged");
  Link(unmanaged.get(), L"P");
  ASSERT_TRUE(b.Exec(std::make_unique<CInsertLinkableSolveSetupCmd>(b.instance, b.Module(), unmanaged.release())));
  EXPECT_EQ(LinkRecordOf(b.Executor().GetLastCommand()), LinkRecord{});
}

// A pasted setup with a link has its partner set up through the module's
// helper for that setup; one without a link, or a paste with nothing to
// paste, has none.
TEST(LinkableSetupCommands, PasteGivesTheModulesHelperForThePastedSetup) {
  SetupTestBench b;
  // Returns the command after it has run, since the setup to paste is known only then. The lambda
  // uses EXPECT_TRUE because ASSERT_TRUE needs a void function; callers check the pointer instead.
  auto pasteCommand = [&]() -> PasteLinkableSolveSetupCmd* {
    EXPECT_TRUE(b.Exec(std::make_unique<PasteLinkableSolveSetupCmd>(b.instance, b.Module())));
    return dynamic_cast<PasteLinkableSolveSetupCmd*>(b.Executor().GetLastCommand());
  };
  TestSetup* linked = b.AddSetup(L"Linked");
  Link(linked, L"Partner", 5);
  b.AddSetup(L"Plain");

  ASSERT_TRUE(b.Exec(std::make_unique<CCopySolveSetupCommand>(b.instance, b.Module(), L"Linked", false)));
  PasteLinkableSolveSetupCmd* paste = pasteCommand();
  ASSERT_NE(paste, nullptr);
  auto* pasted = dynamic_cast<TestSetup*>(paste->GetSolveSetupToPaste());
  ASSERT_NE(pasted, nullptr);
  ASSERT_NE(pasted, linked);
  const DataLinkCmdHelper* helper = paste->GetDataLinkCmdHelper();
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->GetDataLink(), &pasted->GetMeshLinkData().m_Link);  // the pasted copy's link
  EXPECT_EQ(helper->GetPartnerName(), L"Partner");
  EXPECT_EQ(helper->GetSourceInstance(), b.instance);

  ASSERT_TRUE(b.Exec(std::make_unique<CCopySolveSetupCommand>(b.instance, b.Module(), L"Plain", false)));
  paste = pasteCommand();
  ASSERT_NE(paste, nullptr);
  ASSERT_NE(paste->GetSolveSetupToPaste(), nullptr);
  // The plain setup is still a LinkableDesignData, so the null comes from the module, which finds
  // no link in it.
  EXPECT_EQ(paste->GetDataLinkCmdHelper(), nullptr);
}

TEST(LinkableSetupCommands, InsertRecordsLinksEvenWhenTheBaseRefuses) {
  SetupTestBench b;
  b.AddSetup(L"Taken");
  auto s = std::make_unique<TestSetup>();
  // Differs from the existing name only in case, which is enough for the base to refuse it.
  s->SetName(L"taken");
  Link(s.get(), L"Partner");
  // Run directly, not through the bench, so the record can be read from the command after it
  // fails.
  CInsertLinkableSolveSetupCmd cmd(b.instance, b.Module(), s.release());
  EXPECT_FALSE(cmd.DoIt());
  EXPECT_EQ(LinkRecordOf(&cmd).newIDs, std::vector<int>{100});
  EXPECT_EQ(b.Mgr()->GetNumSetups(), 1u);
}

TEST(LinkableSetupCommands, EditRecordsOnlyChangedLinks) {
  struct Case {
    const char* what;
    std::function<void(TestSetup&)> edit;
    LinkRecord record;
    bool linkedFlag;
  };
  // Each edit starts from a link with ID 7 in setup 1. Changing the partner keeps the ID, so 7 is
  // edited; dropping the link makes 7 deleted; wiping the ID makes the same link count twice, 7 as
  // deleted and 100 as new, with sub type 8|16 = 24.
  const std::vector<Case> cases = {
      {"no link change", [](TestSetup& s) { s.SetMaximumPasses(9); }, {}, false},
      {"the link changed", [](TestSetup& s) { s.GetMeshLinkData().m_Link.SetPartnerDesign(L"Other"); },
       {1, 4, {}, {}, {7}, {{7, 1}}}, true},
      {"the link removed", [](TestSetup& s) { s.SetHasMeshLink(false); }, {1, 8, {}, {7}, {}, {{7, 1}}}, true},
      {"a new link", [](TestSetup& s) { s.GetMeshLinkData().m_Link.SetLinkID(id::invalidID); },
       {1, 8 | 16, {100}, {7}, {}, {{7, 1}, {100, 1}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetupTestBench b;
    TestSetup* s = b.AddSetup(L"Setup1");
    Link(s, L"Partner", 7);
    const AString before = b.Stored();
    // Copied after Link, so both sides begin with link ID 7 and only the edit makes a difference.
    auto copy = CopyOf(s);
    c.edit(*copy);
    ASSERT_TRUE(b.Exec(std::make_unique<CEditLinkableSolveSetupCmd>(b.instance, b.Module(), L"Setup1", copy.release())));
    const QuorraCommand* done = b.Executor().GetLastCommand();
    EXPECT_EQ(LinkRecordOf(done), c.record);
    // The setup record exists in each case, even with no link change; its flag tells whether links
    // were touched.
    ASSERT_NE(SetupRecordOf(done), nullptr);
    EXPECT_EQ(SetupRecordOf(done)->mLinkedDataFlag != 0, c.linkedFlag);
    const AString after = b.Stored();
    ASSERT_TRUE(b.project.Undo());
    EXPECT_EQ(b.Stored(), before);
    ASSERT_TRUE(b.project.Redo());
    EXPECT_EQ(b.Stored(), after);
  }
}

TEST(LinkableSetupCommands, DeleteRecordsEveryLinkOfEachSetup) {
  SetupTestBench b;
  // Neither setup is given a link here: delete records the pair for all links without looking
  // whether there are any.
  TestSetup* s1 = b.AddSetup(L"A");
  TestSetup* s2 = b.AddSetup(L"B");
  const AString before = b.Stored();
  ASSERT_TRUE(b.Exec(std::make_unique<CDeleteLinkableSolveSetupCmd>(b.instance, b.Module(),
                                                                    std::vector<AString>{L"A", L"B"})));
  // The IDs are read after the delete, so the removed setups must still be alive; undo then puts
  // the same object back, as the last check shows.
  EXPECT_EQ(LinkRecordOf(b.Executor().GetLastCommand()),
            (LinkRecord{1, 8, {}, {-2}, {}, {{-2, s1->GetID()}, {-2, s2->GetID()}}}));
  EXPECT_EQ(b.Mgr()->GetNumSetups(), 0u);
  ASSERT_TRUE(b.project.Undo());
  EXPECT_EQ(b.Stored(), before);
  EXPECT_EQ(b.Mgr()->GetSetup(L"A"), s1);
}

TEST(LinkableSetupCommands, ClearRecordsEachLinkOfTheSetupsOnce) {
  SetupTestBench b;
  TestSetup* s1 = b.AddSetup(L"A");
  TestSetup* s2 = b.AddSetup(L"B");
  // ID 3 belongs to both setups, and the names below run B before A, so the expected 3, 5, 9
  // proves both the sorting and the single count.
  b.links.linksOfSetup[s1->GetID()] = {5, 3};
  b.links.linksOfSetup[s2->GetID()] = {3, 9};
  ASSERT_TRUE(b.Exec(std::make_unique<ClearSolveSetupLinkedDataCommand>(b.instance, b.Module(),
                                                                        std::vector<AString>{L"B", L"Nope", L"A"})));
  const QuorraCommand* done = b.Executor().GetLastCommand();
  EXPECT_EQ(done->GetRecordedScriptCommand(), L"ClearLinkedData");
  EXPECT_EQ(done->GetRecordedScriptArguments().at(0).GetScriptText().ToUtf8(), "[\"B\", \"Nope\", \"A\"]");
  EXPECT_EQ(done->GetUndoString(), L"Clear Linked Data");
  EXPECT_EQ(LinkRecordOf(done), (LinkRecord{1, 4, {}, {}, {3, 5, 9}, {}}));

  // No names, or no manager: nothing recorded, still done.
  ASSERT_TRUE(b.Exec(std::make_unique<ClearSolveSetupLinkedDataCommand>(b.instance, b.Module(), std::vector<AString>{})));
  EXPECT_EQ(LinkRecordOf(b.Executor().GetLastCommand()), LinkRecord{});
  b.design->linkedData = nullptr;
  ASSERT_TRUE(b.Exec(std::make_unique<ClearSolveSetupLinkedDataCommand>(b.instance, b.Module(),
                                                                        std::vector<AString>{L"A"})));
  EXPECT_EQ(LinkRecordOf(b.Executor().GetLastCommand()), LinkRecord{});
}

// A setup kind that carries no links.
class UnlinkableSetup : public CAdaptiveSetup {
public:
  AString GetSetupTypeName() const override { return L"Plain"; }
  int GetSolveSetupType() const override { return 3; }
  std::unique_ptr<MUndoableObject> Clone() const override {
    return std::unique_ptr<MUndoableObject>(new UnlinkableSetup(*this));
  }
};

TEST(LinkableSetupCommands, ASetupThatCarriesNoLinksIsReportedAndSkipped) {
  // Catches the assert so the test can look for its condition text; the insert itself still
  // succeeds.
  AssertRecorder asserts;
  SetupTestBench b;
  auto s = std::make_unique<UnlinkableSetup>();
  s->SetName(L"U");
  ASSERT_TRUE(b.Exec(std::make_unique<CInsertLinkableSolveSetupCmd>(b.instance, b.Module(), s.release())));
  EXPECT_TRUE(asserts.Has("0"));
  EXPECT_EQ(LinkRecordOf(b.Executor().GetLastCommand()), LinkRecord{});
}

}  // namespace
