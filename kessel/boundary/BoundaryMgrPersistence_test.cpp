// Stored and script forms of the boundary store, through a real file, and
// what damaged or foreign input does.
#include "kessel/boundary/BoundaryMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "host/plinth/BlockText.h"
#include "kessel/boundary/testing/TestBoundaryProduct.h"
#include "kessel/boundary/testing/TestMessages.h"

using namespace bndtest;

namespace {

// Checks what survives when a boundary store is written to a block and read into a fresh store, as
// is or after the stored form has been edited. Each test builds its stores over the fixture's
// geometry manager, which SetUp fills with a layered board whose bodies serve as assignments.
// Tests of damage change the written text or append foreign blocks, then look at the read answer
// and at the boundaries that remain. The script tests exchange a single boundary instead,
// switching its script mode on before the exchange and off after it.
class PersistenceTest : public ::testing::Test {
protected:
  void SetUp() override { board = testmodels::MakeLayeredBoard(*mgr); }

  // Callers index the result with [0] unchecked, so the body passed in must have at least one
  // face.
  std::vector<std::int32_t> Faces(std::int32_t body) {
    std::vector<std::int32_t> f;
    mgr->GetTopology(nullptr)->GetFaceIDs(body, f);
    return f;
  }
  // The store owns the boundary after AddBoundary, so the returned pointer is borrowed and ends
  // with the store. The null delta means that no undo record is made. The type must be one the
  // test product can create, since a null from CreateBoundary is not checked here.
  CBoundary* Add(CBoundaryMgr& s, int type, const AString& name) {
    CBoundary* b = s.CreateBoundary(type, nullptr, name);
    s.AddBoundary(b, nullptr);
    return b;
  }
  // The store written through a real file and read into a fresh store.
  io::ReadError RoundTrip(CBoundaryMgr& from, CBoundaryMgr& into) {
    io::CBlock block(L"BoundarySetup");
    EXPECT_EQ(from.DoDataExchange(block, false), 0);
    // The process ID in the name keeps test processes running at the same time from overwriting
    // each other's file.
    const std::string name = "kessel_boundaries-" + std::to_string(::getpid()) + ".txt";
    const AString path = AString((std::filesystem::temp_directory_path() / name).string().c_str());
    EXPECT_TRUE(io::WriteBlockFile(path, block));
    io::CBlock back;
    EXPECT_EQ(io::ReadBlockFile(path, back), 0);
    // The block is already in memory, so the file can go before the store reads it.
    std::filesystem::remove(path.ToUtf8());
    return into.DoDataExchange(back, true);
  }

  // Members are built in declaration order and destroyed in reverse, so the capture exists before
  // the geometry manager is created and outlives it.
  MessageCapture messages;
  // The stores keep only a raw pointer to this manager. They are locals of the test bodies, so
  // they are gone before the fixture releases it.
  std::unique_ptr<IGeometryManager> mgr = CreateGeometryManager();
  testmodels::CLayeredBoard board;
};

TEST_F(PersistenceTest, EveryStoredFieldOrderAndNextIdComeBack) {
  CTestBoundaryMgr store(mgr.get());
  CBoundary* a = Add(store, kPerfE, L"A");
  a->GetEntityIDListForEdit().AddBodyID(board.topCopper);
  // Quotes, braces and blanks in the name make the text form prove its quoting, because the name
  // is also the name of the boundary's block.
  CBoundary* b = Add(store, kImpedance, L"B \"quoted\" {x}");
  b->GetEntityIDListForEdit().AddFaceID(Faces(board.substrate)[0]);
  b->GetEntityIDListForEdit().AddEdgeID(42);
  static_cast<CTestBoundData*>(b->GetBoundDataForEdit())->m_Resistance = Value(L"75", 90);
  static_cast<CTestBoundData*>(b->GetBoundDataForEdit())->m_Shared = 3;
  b->GetBoundDataForEdit()->SetParentBndID(a->GetID());
  CBoundary* p = store.CreateBoundary(kWavePort, nullptr, L"P");
  p->SetID(30);
  store.AddBoundary(p, nullptr);
  // The ID 30 was set by hand, not drawn from the ID server. Reading notes every stored ID it
  // keeps, so without this call the reader's next ID would run ahead of the writer's and the
  // comparison of the two below would fail.
  store.NoteUsedID(30);
  p->GetEntityIDListForEdit().AddFaceID(Faces(board.via)[0]);
  store.m_ProductNote = L"note";

  CTestBoundaryMgr back(mgr.get());
  back.m_ProductNote = L"";
  EXPECT_EQ(RoundTrip(store, back), 0);
  ASSERT_EQ(back.GetNumberOfBoundaries(), 3u);
  // Comparing by position checks the list order as well as the fields; the port P has to come back
  // last.
  for (size_t i = 0; i < 3; ++i) {
    const CBoundary* x = store.GetBoundaries()[i];
    const CBoundary* y = back.GetBoundaries()[i];
    SCOPED_TRACE(x->GetName().ToUtf8());
    EXPECT_EQ(y->GetName(), x->GetName());
    EXPECT_EQ(y->GetID(), x->GetID());
    EXPECT_EQ(y->GetBoundData()->GetType(), x->GetBoundData()->GetType());
    EXPECT_EQ(y->GetBoundData()->GetParentBndID(), x->GetBoundData()->GetParentBndID());
    EXPECT_TRUE(y->GetEntityIDList().IsEqual(&x->GetEntityIDList()));
    EXPECT_TRUE(y->GetBoundData()->IsSolverEquivalent(*x->GetBoundData()));
    EXPECT_EQ(static_cast<const CTestBoundData*>(y->GetBoundData())->m_Shared,
              static_cast<const CTestBoundData*>(x->GetBoundData())->m_Shared);
  }
  EXPECT_EQ(back.PeekNextUniqueID(), store.PeekNextUniqueID());
  EXPECT_EQ(back.m_ProductNote, AString(L"note"));
  // Written again, the two stores give the same block.
  io::CBlock one(L"S"), two(L"S");
  // Comparing the whole text also catches stored fields that the loop above does not look at.
  store.DoDataExchange(one, false);
  back.DoDataExchange(two, false);
  EXPECT_EQ(io::WriteBlockText(one), io::WriteBlockText(two));
}

TEST_F(PersistenceTest, BaseProductWritesAnEmptyProductBlock) {
  CBoundaryMgr base(mgr.get(), 0);
  io::CBlock block(L"S");
  base.DoDataExchange(block, false);
  const io::CBlock* product = block.FindBlock(L"ProductSpecificData");
  ASSERT_NE(product, nullptr);
  // The base ExchangeProductSpecificData writes nothing but answers k_Read, and that answer alone
  // decides that the block is stored, even when empty.
  EXPECT_TRUE(product->empty());
  EXPECT_EQ(block.FindBlock(L"GlobalBoundData"), nullptr);
  io::CBlock empty(L"S");
  // Without a "Boundaries" block the read returns at once, before the next ID, the boundaries or
  // the product's part are touched.
  EXPECT_EQ(base.DoDataExchange(empty, true), io::k_Missing);
}

TEST_F(PersistenceTest, SkippedItemsAnswerPositiveAndTheOthersRead) {
  CTestBoundaryMgr store(mgr.get());
  Add(store, kPerfE, L"A");
  Add(store, kImpedance, L"B");
  io::CBlock block(L"S");
  store.DoDataExchange(block, false);
  io::CBlock* list = block.FindBlockForEdit(L"Boundaries");
  io::CBlock foreign(L"Alien");
  foreign << io::CBlock_named_value(L"BoundType", io::CBlock_value(L"NoSuchType"));
  list->Append(std::make_unique<io::CBlock>(foreign));
  struct Case {
    const char* what;
    io::CBlock item;
    io::ReadError answer;
  };
  io::CBlock noType(L"NoType");
  noType << io::CBlock_named_value(L"ID", io::CBlock_value(77));
  CTestBoundaryMgr back(mgr.get());
  // The unknown type name makes CreateBoundary return null, which adds 1 to the answer and moves
  // on to the next block.
  EXPECT_EQ(back.DoDataExchange(block, true), 1);
  EXPECT_EQ(back.GetNumberOfBoundaries(), 2u);
  list->Append(std::make_unique<io::CBlock>(noType));
  CTestBoundaryMgr back2(mgr.get());
  // The block without a BoundType adds k_Missing, but it stands behind the alien one, whose 1 is
  // already recorded and stays.
  EXPECT_EQ(back2.DoDataExchange(block, true), 1);  // the first positive answer
  EXPECT_EQ(back2.GetNumberOfBoundaries(), 2u);
}

// A damaged boundary ends the read with a negative answer; those read before
// it stay, the damaged one is dropped.
TEST_F(PersistenceTest, DamagedBoundaryAnswersNegativeAndKeepsThoseBefore) {
  CTestBoundaryMgr store(mgr.get());
  Add(store, kPerfE, L"A");
  Add(store, kImpedance, L"B");
  Add(store, kPerfE, L"C");
  io::CBlock block(L"S");
  store.DoDataExchange(block, false);
  std::string text = io::WriteBlockText(block);
  // B's ID becomes text.
  size_t at = text.find("B'");
  ASSERT_NE(at, std::string::npos);
  // The search starts at B's block, which lies behind NextUniqueID and A. A boundary writes its
  // own ID before its data, so the first match is B's ID and not its ParentBndID. The four
  // characters replaced are "ID=" and a one-digit ID.
  size_t id = text.find("ID=", at);
  text.replace(id, 4, "ID='x'");
  io::CBlock damaged;
  ASSERT_EQ(io::ReadBlockText(text, damaged), 0);
  CTestBoundaryMgr back(mgr.get());
  // The failed ID ends B's exchange before its assignment is read. ReadBoundaries then deletes B
  // and returns, so C is never reached although it is intact.
  EXPECT_LT(back.DoDataExchange(damaged, true), 0);
  ASSERT_EQ(back.GetNumberOfBoundaries(), 1u);
  EXPECT_EQ(back.GetBoundaries()[0]->GetName(), AString(L"A"));
}

// The product's part must not hide a failed read of the boundaries.
TEST_F(PersistenceTest, ProductAnswerJoinsTheBoundariesAnswer) {
  CTestBoundaryMgr store(mgr.get());
  Add(store, kPerfE, L"A");
  io::CBlock block(L"S");
  store.DoDataExchange(block, false);
  io::CBlock foreign(L"Alien");
  foreign << io::CBlock_named_value(L"BoundType", io::CBlock_value(L"NoSuchType"));
  block.FindBlockForEdit(L"Boundaries")->Append(std::make_unique<io::CBlock>(foreign));
  // The product's exchange runs on reading only when its block is present; without it the answer
  // below would prove nothing about joining the two.
  ASSERT_NE(block.FindBlock(L"ProductSpecificData"), nullptr);
  CTestBoundaryMgr back(mgr.get());
  EXPECT_EQ(back.DoDataExchange(block, true), 1);
}

// A data exchange that fails leaves neither the data in script form nor the
// boundary in the store.
TEST_F(PersistenceTest, FailingDataReadIsPassedUpAndLeavesNoScriptMode) {
  CTestBoundaryMgr store(mgr.get());
  CBoundary* a = Add(store, kPerfE, L"A");
  auto* data = static_cast<CTestBoundData*>(a->GetBoundDataForEdit());
  io::CBlock script(L"A");
  a->SetIsInScripting(true);
  a->Write(script);
  data->m_FailReading = true;
  // CBoundary hands the data's negative answer up unchanged, after it has taken the data out of
  // script form.
  EXPECT_EQ(a->Read(script), -7);
  a->SetIsInScripting(false);
  EXPECT_FALSE(data->IsInScripting());
  data->m_FailReading = false;
  io::CBlock saved(L"S");
  store.DoDataExchange(saved, false);
  const io::CBlock* stored = saved.FindBlock(L"Boundaries")->FindBlock(L"A");
  ASSERT_NE(stored, nullptr);
  // Both keys point to the project form: ID is written only outside script mode, and script form
  // writes ParentBndID only for a parent that can be found, which A does not have.
  EXPECT_NE(stored->FindNamedValue(L"ID"), nullptr);
  EXPECT_NE(stored->FindNamedValue(L"ParentBndID"), nullptr);
}

// Stored IDs are noted with the ID server; a duplicate is renumbered.
TEST_F(PersistenceTest, DuplicateAndHighStoredIdsAreMadeSafe) {
  CTestBoundaryMgr store(mgr.get());
  Add(store, kPerfE, L"A")->SetID(5);
  Add(store, kPerfE, L"B")->SetID(9);
  io::CBlock block(L"S");
  store.DoDataExchange(block, false);
  std::string text = io::WriteBlockText(block);
  // B takes A's ID, and the stored next ID falls behind both.
  size_t b = text.find("B'");
  size_t id = text.find("ID=9", b);
  ASSERT_NE(id, std::string::npos);
  text.replace(id, 4, "ID=5");
  size_t next = text.find("NextUniqueID=");
  // The number ends at a line break, a blank or a closing bracket, so the replacement works for
  // any number of digits.
  size_t end = text.find_first_of("\n )", next);
  text.replace(next, end - next, "NextUniqueID=2");
  io::CBlock damaged;
  ASSERT_EQ(io::ReadBlockText(text, damaged), 0);
  CTestBoundaryMgr back(mgr.get());
  // A is read first and keeps 5; noting it lifts the next ID past 5 although the stored value is
  // 2. B then finds 5 taken, loses its ID, adds 1 to the answer and gets a new one in AddBoundary.
  EXPECT_EQ(back.DoDataExchange(damaged, true), 1);
  ASSERT_EQ(back.GetNumberOfBoundaries(), 2u);
  std::int32_t a = back.GetBoundaries()[0]->GetID(), bID = back.GetBoundaries()[1]->GetID();
  EXPECT_EQ(a, 5);
  EXPECT_NE(bID, 5);
  CBoundary* fresh = Add(back, kPerfE, L"C");
  EXPECT_NE(fresh->GetID(), a);
  EXPECT_NE(fresh->GetID(), bID);
  EXPECT_GT(fresh->GetID(), 5);
}

// What a read promises: unique names (without regard to case), valid 32-bit
// IDs, or a refusal. Each case edits the stored text of a store holding A
// (ID 5) and B (ID 9, parent A); the boundaries read before a refused one
// stay, as for any damaged boundary.
TEST_F(PersistenceTest, ReadGivesUniqueNamesAndValidIdsOrRefuses) {
  CTestBoundaryMgr store(mgr.get());
  Add(store, kPerfE, L"A")->SetID(5);
  CBoundary* b = Add(store, kPerfE, L"B");
  b->SetID(9);
  b->GetBoundDataForEdit()->SetParentBndID(5);
  // The edits below search for "NextUniqueID=10", so the server has to stand at 10 when the block
  // is written.
  store.NoteUsedID(9);  // the next ID is 10
  io::CBlock block(L"S");
  store.DoDataExchange(block, false);
  const std::string text = io::WriteBlockText(block);

  struct Edit {
    std::string from, to;
  };
  struct Case {
    const char* what;
    std::vector<Edit> edits;
    int answer;              // negative: any refusal
    std::vector<const char*> names;  // what the store holds afterwards
  };
  // The tab before "ID=" keeps an edit from also hitting ParentBndID or NextUniqueID. 4294967301
  // is 2^32 + 5: cut to 32 bits it would become 5, A's real ID, and the damage would pass unseen.
  // An ID of -1 means none, so B needs a new one, which is refused once the next ID has reached
  // 2147483647. That same number is accepted as B's own ID, because B is the last boundary and
  // nothing after it needs an ID.
  const std::vector<Case> cases = {
      {"unchanged", {}, 0, {"A", "B"}},
      {"B named a beside A: renamed", {{"'B'", "'a'"}}, 1, {"A", "a1"}},
      {"ID beyond 32 bits (2^32 + 1 would read as 1)", {{"\tID=9", "\tID=4294967297"}}, -1, {"A"}},
      {"parent ID beyond 32 bits", {{"ParentBndID=5", "ParentBndID=4294967301"}}, -1, {"A"}},
      {"no ID left for B's new ID (a duplicate)",
       {{"\tID=9", "\tID=5"}, {"NextUniqueID=10", "NextUniqueID=2147483647"}}, -1, {"A"}},
      {"no ID left for B without an ID", {{"\tID=9", "\tID=-1"}, {"NextUniqueID=10", "NextUniqueID=2147483647"}}, -1,
       {"A"}},
      {"the last ID stored with a boundary: then none left", {{"\tID=5", "\tID=2147483647"}, {"\tID=9", "\tID=-1"}}, -1,
       {"A"}},
      {"the largest ID itself is valid", {{"\tID=9", "\tID=2147483647"}}, 0, {"A", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string edited = text;
    // Edits run in turn on one copy, so a later edit also sees the text an earlier one put in.
    for (const Edit& e : c.edits) {
      // Every occurrence ("$begin" and "$end" both name a block).
      ASSERT_NE(edited.find(e.from), std::string::npos) << e.from << " in\n" << edited;
      for (size_t at = edited.find(e.from); at != std::string::npos; at = edited.find(e.from, at + e.to.size()))
        edited.replace(at, e.from.size(), e.to);
    }
    io::CBlock damaged;
    ASSERT_EQ(io::ReadBlockText(edited, damaged), 0);
    CTestBoundaryMgr back(mgr.get());
    const io::ReadError answer = back.DoDataExchange(damaged, true);
    if (c.answer < 0) {
      EXPECT_LT(answer, 0);
    } else {
      EXPECT_EQ(answer, c.answer);
    }
    std::vector<std::string> names;
    for (const CBoundary* r : back.GetBoundaries()) {
      names.push_back(r->GetName().ToUtf8());
      EXPECT_GE(r->GetID(), 1);
      // Look-ups answer the first match in list order, so a second boundary with the same folded
      // name or the same ID would get the other one back and fail here.
      EXPECT_EQ(back.FindBoundaryByName(r->GetName()), r);
      EXPECT_EQ(back.FindBoundary(r->GetID()), r);
    }
    EXPECT_EQ(names, std::vector<std::string>(c.names.begin(), c.names.end()));
  }
}

TEST_F(PersistenceTest, ScriptFormNamesBodiesAndParentAndLeavesOutIds) {
  CTestBoundaryMgr store(mgr.get());
  CBoundary* parent = Add(store, kPerfE, L"Parent");
  CBoundary* b = Add(store, kImpedance, L"Child");
  b->GetEntityIDListForEdit().AddBodyID(board.via);
  b->GetBoundDataForEdit()->SetParentBndID(parent->GetID());
  io::CBlock script(L"Child");
  b->SetIsInScripting(true);
  b->Write(script);
  // ID and BoundType belong to the project form only; a script addresses an existing boundary,
  // whose ID and type stay as they are.
  EXPECT_EQ(script.FindNamedValue(L"ID"), nullptr);
  EXPECT_EQ(script.FindNamedValue(L"BoundType"), nullptr);
  AString parentName;
  ASSERT_NE(script.FindNamedValue(L"ParentBndID"), nullptr);
  script.FindNamedValue(L"ParentBndID")->GetValue().GetString(parentName);
  EXPECT_EQ(parentName, AString(L"Parent"));
  const std::string text = io::WriteBlockText(script);
  EXPECT_NE(text.find("Via"), std::string::npos) << text;

  // Read into another boundary in script form: bodies and parent by name.
  CBoundary* other = Add(store, kImpedance, L"Other");
  other->SetIsInScripting(true);
  EXPECT_EQ(other->Read(script), 0);
  other->SetIsInScripting(false);
  EXPECT_TRUE(other->GetEntityIDList().ContainsBodyID(board.via));
  // The parent's name is looked up in the store of the boundary being read, so this works because
  // Parent and Other share one store.
  EXPECT_EQ(other->GetBoundData()->GetParentBndID(), parent->GetID());

  // Without the assignment flag no assignment keys are written.
  io::CBlock bare(L"Child");
  // The flag counts only in script mode, so b has to stay in that mode until the write below is
  // done; in project form the assignment is written regardless.
  b->SetExchangeAssignmentWhenScripting(false);
  b->Write(bare);
  b->SetIsInScripting(false);
  EXPECT_EQ(bare.FindFunc(L"Objects"), nullptr);
}

TEST_F(PersistenceTest, UnknownBodyNameInScriptKeepsTheAssignment) {
  CTestBoundaryMgr store(mgr.get());
  CBoundary* b = Add(store, kPerfE, L"B");
  b->GetEntityIDListForEdit().AddBodyID(board.topCopper);
  io::CBlock script(L"B");
  io::CBlock_func objects(L"Objects");
  objects << io::CBlock_value(L"NoSuchBody");
  script << objects;
  // Drops whatever the set-up posted, so that the list compared below holds the messages of this
  // read alone.
  messages.Clear();
  b->SetIsInScripting(true);
  // The unknown body makes the exchange post the error and discard the newly read list instead of
  // assigning it. The assignment part still answers k_Read, so the message is what tells the user.
  b->Read(script);
  b->SetIsInScripting(false);
  EXPECT_EQ(messages.Numbers(), (std::vector<std::pair<int, int>>{{30000, 102}}));
  EXPECT_EQ(b->GetEntityIDList().GetCount(), 1u);
  EXPECT_TRUE(b->GetEntityIDList().ContainsBodyID(board.topCopper));
}

}  // namespace
