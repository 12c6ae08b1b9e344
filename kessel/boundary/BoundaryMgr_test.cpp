// The boundary store: priority order, names, IDs, list deltas through the
// executor, the change record, and a long seeded run against a plain model.
#include "kessel/boundary/BoundaryMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/appframe/Project.h"
#include "host/kernel/GeometryManager.h"
#include "host/plinth/Assert.h"
#include "kessel/boundary/testing/TestBoundaryProduct.h"
#include "kessel/boundary/testing/TestMessages.h"

using namespace bndtest;

namespace {

// The members depend on their order: the store holds a pointer to the geometry manager, so the
// manager is made before it and destroyed after it.
class StoreTest : public ::testing::Test {
protected:
  CBoundary* Add(int type, const AString& name) { return AddNamed(store, type, name); }
  // Names in list order, which runs from the lowest priority to the highest, with the ports after
  // the rest.
  std::vector<std::string> Names() const { return BoundaryNames(store); }

  MessageCapture messages;
  std::unique_ptr<IGeometryManager> mgr = CreateGeometryManager();
  CTestBoundaryMgr store{mgr.get()};
  // After the store: its commands (and their deltas) go first.
  QuorraProject project{L"P"};
};

TEST_F(StoreTest, AddsKeepPortsLastAndNewestHighestInItsGroup) {
  struct Case {
    std::vector<std::pair<int, const char*>> adds;
    std::vector<std::string> order;
  };
  // A new boundary goes to the end of its group. In the last row B is added after P but lands
  // before it, and so does L: a lumped port is ordered with the plain boundaries, and only the
  // wave ports P and Q form the group at the end.
  const Case cases[] = {
      {{{kPerfE, "A"}}, {"A"}},
      {{{kPerfE, "A"}, {kImpedance, "B"}}, {"A", "B"}},
      {{{kWavePort, "P"}, {kPerfE, "A"}}, {"A", "P"}},
      {{{kPerfE, "A"}, {kWavePort, "P"}, {kPerfE, "B"}, {kWavePort, "Q"}, {kLumpedPort, "L"}},
       {"A", "B", "L", "P", "Q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order.size());
    CTestBoundaryMgr s(mgr.get());
    for (auto [type, name] : c.adds) AddNamed(s, type, AString(name));
    EXPECT_EQ(BoundaryNames(s), c.order);
  }
}

TEST_F(StoreTest, ReprioritiseTakesTheOrderHighestFirstAndKeepsPortsLast) {
  Add(kPerfE, L"A");
  Add(kPerfE, L"B");
  Add(kImpedance, L"C");
  Add(kWavePort, L"P");
  QuorraCommandExecutor& ex = project.GetCommandExecutor();
  // The names are given highest first while the list runs lowest first, so C, B, A yields the
  // order the list already has. The command still counts as a step, which is why two undos are
  // needed at the end.
  ASSERT_TRUE(ex.Execute(std::make_unique<CReprioritizeCmd>(&project, store, std::vector<AString>{L"C", L"B", L"A"})));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "P"}));
  ASSERT_TRUE(ex.Execute(std::make_unique<CReprioritizeCmd>(&project, store, std::vector<AString>{L"A", L"B", L"C"})));
  EXPECT_EQ(Names(), (std::vector<std::string>{"C", "B", "A", "P"}));
  ASSERT_TRUE(ex.Undo());
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "P"}));
  ASSERT_TRUE(ex.Redo());
  EXPECT_EQ(Names(), (std::vector<std::string>{"C", "B", "A", "P"}));
  // The lookup by name must follow the move and ignore case.
  EXPECT_EQ(store.FindBoundaryByName(L"c"), store.GetBoundaries()[0]);
  ASSERT_TRUE(ex.Undo());
  ASSERT_TRUE(ex.Undo());
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "P"}));
}

TEST_F(StoreTest, NamesAreCheckedAndClashesReported) {
  Add(kPerfE, L"Port1");
  struct Case {
    std::wstring name;
    bool available;
    std::pair<int, int> message;  // (0, 0): none
  };
  // The length limit is tested on both sides: 60 characters pass, 61 do not. A comma and a letter
  // outside ASCII are refused with the same number as a name that is too long, while a clash has
  // its own number.
  const Case cases[] = {
      {std::wstring(60, L'a'), true, {0, 0}},
      {std::wstring(61, L'a'), false, {5, 10019}},
      {L"bad,name", false, {5, 10019}},
      {L"Gr\u00fcn", false, {5, 10019}},
      {L"PORT1", false, {5, 10001}},
      {L"port1", false, {5, 10001}},
      {L"Port_2~x", true, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.name).ToUtf8());
    messages.Clear();
    // No boundary here has the ID 999, so Port1 counts as somebody else's name.
    EXPECT_EQ(store.IsNameAvailable(AString(c.name), 999, true), c.available);
    std::vector<std::pair<int, int>> expected;
    // A first number of zero leaves the expected list empty, which also checks that an accepted
    // name reports nothing.
    if (c.message.first) expected.push_back(c.message);
    EXPECT_EQ(messages.Numbers(), expected);
  }
  // Its own name is no clash for the boundary itself.
  EXPECT_TRUE(store.IsNameAvailable(L"port1", store.GetBoundaries()[0]->GetID(), true));
}

TEST_F(StoreTest, IdsAreKeptOrGiven) {
  CBoundary* kept = store.CreateBoundary(kPerfE, nullptr, L"K");
  // An ID set before the add is kept. It does not move the counter either: the next boundary gets
  // the initial ID and not 41.
  kept->SetID(40);
  store.AddBoundary(kept, nullptr);
  CBoundary* given = store.CreateBoundary(kPerfE, nullptr, L"G");
  store.AddBoundary(given, nullptr);
  EXPECT_EQ(kept->GetID(), 40);
  EXPECT_EQ(given->GetID(), id::initialID);
  EXPECT_EQ(store.FindBoundary(40), kept);
  EXPECT_EQ(store.FindBoundary(id::initialID), given);
  EXPECT_EQ(store.FindBoundary(41), nullptr);
  // A later SetID follows the index.
  given->SetID(77);
  // Changing the ID of a boundary already in the store must move its index entry: it is found
  // under 77, and the old ID finds nothing.
  EXPECT_EQ(store.FindBoundary(77), given);
  EXPECT_EQ(store.FindBoundary(id::initialID), nullptr);
}

TEST_F(StoreTest, TypeNamesAndUnknownTypes) {
  EXPECT_EQ(store.GetTypeFromName(L"radiation"), CBoundaryMgr::kRadiationType);
  EXPECT_EQ(store.GetTypeFromName(L"Nothing"), CBoundaryMgr::kUnknownType);
  EXPECT_EQ(store.GetTypeName(99), AString());
  // Must exist before the call below, which is expected to assert and to return null for a type it
  // cannot create.
  AssertRecorder asserts;
  EXPECT_EQ(store.CreateBoundary(CBoundaryMgr::kNoDefaultType, new CEntityIDList, L"X"), nullptr);
  EXPECT_TRUE(asserts.Has("0"));
}

TEST_F(StoreTest, UniqueNamesMatchTheUnindexedNameServer) {
  std::mt19937 rng(7);
  // The bases cover a plain name, one in another case that ends in a digit, an empty one and one
  // of digits only, where adding or reading an index could go wrong.
  const wchar_t* bases[] = {L"PerfE", L"perfe3", L"Imp", L"", L"12", L"A1"};
  std::vector<CBoundary*> held;
  for (int step = 0; step < 400; ++step) {
    const AString base = bases[rng() % 6];
    // Built anew in each step from the current store, so it serves as the reference for the
    // store's own index after adds and removals.
    LocalNameServer plain(store);  // same rules and names, looked up by list
    AString expected = plain.GetUniqueName(base, kUniqueIndexWhenTaken);
    ASSERT_EQ(store.GetUniqueName(base, kUniqueIndexWhenTaken), expected) << step;
    if (rng() % 3 == 0 && store.GetNumberOfBoundaries() > 0) {
      CBoundary* b = store.GetBoundaries()[rng() % store.GetNumberOfBoundaries()];
      // Without a delta nothing else keeps the removed boundary, so the test has to delete it.
      store.RemoveBoundary(b, nullptr);
      delete b;
    } else {
      // Adding the name just computed makes later requests for the same base collide and pushes
      // the index upwards.
      Add(kPerfE, expected);
    }
  }
}

TEST_F(StoreTest, ListDeltasThroughTheExecutor) {
  QuorraCommandExecutor& ex = project.GetCommandExecutor();
  ASSERT_TRUE(ex.Execute(std::make_unique<CAddBoundaryCmd>(&project, store, kPerfE, L"PerfE")));
  // The record of an add.
  const auto* info = dynamic_cast<const CBoundaryCmdInfo*>(ex.GetLastCommand()->GetInfo(kBoundaryInfoNumber));
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->HasInfoSubType(0x10));
  ASSERT_TRUE(ex.Execute(std::make_unique<CAddBoundaryCmd>(&project, store, kWavePort, L"Port")));
  // Asks for a name that is taken: the command makes it PerfE1, and the boundary goes in before
  // the port although the port is older.
  ASSERT_TRUE(ex.Execute(std::make_unique<CAddBoundaryCmd>(&project, store, kPerfE, L"PerfE")));
  EXPECT_EQ(Names(), (std::vector<std::string>{"PerfE", "PerfE1", "Port"}));
  // The ID is noted now because the undo must bring the boundary back under the same one, and at
  // its old place at the front.
  std::int32_t first = store.FindBoundaryByName(L"PerfE")->GetID();
  ASSERT_TRUE(ex.Execute(std::make_unique<CRemoveBoundariesCmd>(&project, store, std::vector<std::int32_t>{first})));
  EXPECT_EQ(Names(), (std::vector<std::string>{"PerfE1", "Port"}));
  EXPECT_EQ(store.FindBoundary(first), nullptr);
  ASSERT_TRUE(ex.Undo());
  EXPECT_EQ(Names(), (std::vector<std::string>{"PerfE", "PerfE1", "Port"}));
  EXPECT_EQ(store.FindBoundary(first)->GetName(), AString(L"PerfE"));
  ASSERT_TRUE(ex.Undo());  // the second add
  EXPECT_EQ(Names(), (std::vector<std::string>{"PerfE", "Port"}));
  EXPECT_EQ(store.FindBoundaryByName(L"PerfE1"), nullptr);
  // Redo must give the second add its earlier name and its place before the port again.
  ASSERT_TRUE(ex.Redo());
  EXPECT_EQ(Names(), (std::vector<std::string>{"PerfE", "PerfE1", "Port"}));
}

// Undo gives back the very store that was saved before the command (its next
// unique ID included), and redo the one after it: compared as stored text.
TEST_F(StoreTest, UndoAndRedoRestoreTheWholeStoredStore) {
  // With false the exchange writes the store into the block. The packed text covers all that is
  // stored, so a difference shows up without naming the fields one by one.
  auto stored = [&] {
    io::CBlock b(L"BoundarySetup");
    store.DoDataExchange(b, false);
    return b.Pack().ToUtf8();
  };
  using Make = std::function<std::unique_ptr<QuorraCommand>()>;
  struct Case {
    const char* what;
    Make make;
  };
  // The rows build their commands only when they run, because some read the first boundary's ID or
  // the names from the store as it stands then.
  const Case cases[] = {
      {"assign a boundary", [&] { return std::make_unique<CAddBoundaryCmd>(&project, store, kPerfE, L"PerfE"); }},
      {"assign a port", [&] { return std::make_unique<CAddBoundaryCmd>(&project, store, kWavePort, L"Port"); }},
      {"delete a boundary",
       [&] {
         return std::make_unique<CRemoveBoundariesCmd>(&project, store,
                                                       std::vector<std::int32_t>{store.GetBoundaries()[0]->GetID()});
       }},
      {"reprioritise",
       [&] {
         // Names highest first: the list order (lowest first) is a new order.
         std::vector<AString> names;
         for (CBoundary* b : store.GetBoundaries()) names.push_back(b->GetName());
         return std::make_unique<CReprioritizeCmd>(&project, store, names);
       }},
      {"rename", [&] { return std::make_unique<CRenameCmd>(&project, store, store.GetBoundaries()[0]->GetID(), L"Z"); }},
  };
  QuorraCommandExecutor& ex = project.GetCommandExecutor();
  // Added directly and not through the executor, so no undo below can take A and B away and there
  // is always a first boundary to delete or rename.
  Add(kPerfE, L"A");
  Add(kImpedance, L"B");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = stored();
    ASSERT_TRUE(ex.Execute(c.make()));
    const std::string after = stored();
    // Without this, a command that does nothing would pass the undo and redo checks.
    EXPECT_NE(after, before);
    ASSERT_TRUE(ex.Undo());
    EXPECT_EQ(stored(), before);
    ASSERT_TRUE(ex.Redo());
    EXPECT_EQ(stored(), after);
    // Ends the row with an undo, so the next one starts from the same two boundaries.
    ASSERT_TRUE(ex.Undo());
  }
}

TEST_F(StoreTest, DeltaDestroyedAfterUndoFreesJustWhatItLeftOutside) {
  Add(kPerfE, L"Kept");
  CBoundary* removed = Add(kPerfE, L"Removed");
  // The counter is static and keeps its value across tests, so the checks compare against this
  // starting value.
  int destroyed = CTestBoundData::s_Destroyed;
  {
    auto delta = store.CreateListDelta(true, true);
    CBoundary* added = store.CreateBoundary(kPerfE, nullptr, L"Added");
    store.AddBoundary(added, delta.get());
    // The boundary is out of the list but not freed: the delta holds it so that undo can put it
    // back.
    store.RemoveBoundary(removed, delta.get());
    delta->UndoIt();  // "Removed" back in the list, "Added" out
    EXPECT_EQ(Names(), (std::vector<std::string>{"Kept", "Removed"}));
  }
  // After the undo, "Added" is the one outside the list and goes with the delta. "Removed" is
  // owned by the store again and must survive.
  EXPECT_EQ(CTestBoundData::s_Destroyed, destroyed + 1);  // only "Added"
  EXPECT_EQ(store.FindBoundaryByName(L"Added"), nullptr);
  EXPECT_EQ(store.FindBoundaryByName(L"Removed"), removed);
  {
    auto delta = store.CreateListDelta(true, true);
    // No undo this time, so the removed boundary is still outside when the delta is destroyed. The
    // count is then two above the start: "Added" before and "Removed" now.
    store.RemoveBoundary(removed, delta.get());
  }  // done: the removed one goes with the delta
  EXPECT_EQ(CTestBoundData::s_Destroyed, destroyed + 2);
}

// Undo finds a recorded boundary by identity when another stands at its
// index, and never takes that other one out.
TEST_F(StoreTest, DeltaUndoNeverRemovesAnotherBoundary) {
  CBoundary* a = Add(kPerfE, L"A");
  auto delta = store.CreateListDelta(true, true);
  CBoundary* b = store.CreateBoundary(kPerfE, nullptr, L"B");
  // The delta remembers both the boundary and its index, and the edits that follow make the two
  // disagree.
  store.AddBoundary(b, delta.get());  // recorded at index 1
  // Someone else moves things behind the delta's back.
  store.RemoveBoundary(a, nullptr);
  CBoundary* c = store.CreateBoundary(kPerfE, nullptr, L"C");
  store.AddBoundary(c, nullptr);  // now [B, C]: C at index 1
  AssertRecorder asserts;
  // Index 1 now holds C, which is not the recorded boundary. The delta asserts, then looks for B
  // itself and takes it out from index 0.
  delta->UndoIt();
  EXPECT_TRUE(asserts.Has("node == (*listIter)"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"C"}));
  EXPECT_EQ(store.FindBoundaryByName(L"C"), c);
  EXPECT_EQ(store.FindBoundaryByName(L"B"), nullptr);
  // Out of range, and the recorded one not there at all: nothing changes.
  delta->RedoIt();
  EXPECT_EQ(Names(), (std::vector<std::string>{"C", "B"}));
  store.RemoveBoundary(b, nullptr);
  // The list has one entry and the recorded index is 1, so the position is out of range and B is
  // not in the list either. The delta asserts and leaves C alone.
  delta->UndoIt();
  EXPECT_TRUE(asserts.Has("nodePos < m_srcList.size()"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"C"}));
  // Taken out without a delta, so it belongs to the test.
  delete a;
  // b is outside the list while the delta is undone: the delta frees it.
}

TEST_F(StoreTest, BoundaryRecordReplacesAPlainOne) {
  // The smallest possible command; it is never executed and serves only to carry the record.
  struct NoopCmd : QuorraCommand {
    using QuorraCommand::QuorraCommand;
    bool DoIt() override { return true; }
  } cmd(&project, nullptr);
  auto plain = std::make_unique<QuorraCommandInfo>(2, 4);
  plain->AddEditedElement(9);
  cmd.AddInfo(kBoundaryInfoNumber, std::move(plain));
  // The number is already used by a record of the plain class. The call puts a boundary record in
  // its place and carries over the type 2, the subtype 4 and the edited element 9, so nothing
  // noted earlier is lost.
  CBoundaryCmdInfo* info = CBoundaryMgr::GetBoundaryCmdInfo(&cmd);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(dynamic_cast<CBoundaryCmdInfo*>(cmd.GetInfo(kBoundaryInfoNumber)), info);
  EXPECT_TRUE(info->HasInfoType(2));
  EXPECT_TRUE(info->HasInfoSubType(4));
  EXPECT_TRUE(info->IsEditedElement(9));
  // Once the record has the right class, a second call returns the same object instead of
  // replacing it again.
  EXPECT_EQ(CBoundaryMgr::GetBoundaryCmdInfo(&cmd), info);
}

TEST_F(StoreTest, CreatedBoundaryTakesSharedSettingsOfItsType) {
  CBoundary* first = Add(kImpedance, L"Z1");
  static_cast<CTestBoundData*>(first->GetBoundDataForEdit())->m_Shared = 5;
  // The new boundary takes the shared value from Z1, which has the same type and is already in the
  // store. It has not been added yet, but its data already knows both its store and its boundary.
  CBoundary* made = store.CreateBoundary(kImpedance, nullptr, L"Z");
  EXPECT_EQ(static_cast<const CTestBoundData*>(made->GetBoundData())->m_Shared, 5);
  EXPECT_EQ(made->GetName(), AString(L"Z"));
  EXPECT_EQ(made->GetBoundData()->GetBoundaryMgr(), &store);
  EXPECT_EQ(made->GetBoundData()->GetBoundary(), made);
  // Never added to the store, so the test frees it.
  delete made;
}

TEST(CBoundary, CloneAndAssignKeepWhatTheyShould) {
  CBoundary src(new CTestBoundData(kImpedance), nullptr);
  EXPECT_TRUE(src.GetEntityIDList().IsEmpty());
  // A null assignment leaves an empty list, not a missing one, so the list can be read without a
  // check.
  src.SetAssignment(nullptr);
  EXPECT_TRUE(src.GetEntityIDList().IsEmpty());
  src.SetName(L"Z1");
  src.SetID(12);
  src.GetEntityIDListForEdit().AddFaceID(3);
  static_cast<CTestBoundData*>(src.GetBoundDataForEdit())->m_Resistance = Value(L"75", 90);
  // A clone is a full copy, ID included, but its data must point back to the clone. The source's
  // data must go on pointing to the source.
  std::unique_ptr<CBoundary> copy = src.CloneBoundary();
  EXPECT_EQ(copy->GetName(), src.GetName());
  EXPECT_EQ(copy->GetID(), 12);
  EXPECT_TRUE(copy->GetEntityIDList().IsEqual(&src.GetEntityIDList()));
  EXPECT_TRUE(copy->GetBoundData()->IsSolverEquivalent(*src.GetBoundData()));
  EXPECT_EQ(copy->GetBoundData()->GetBoundary(), copy.get());
  EXPECT_EQ(src.GetBoundData()->GetBoundary(), &src);
  CBoundary other(new CTestBoundData(kImpedance), nullptr);
  other.SetID(99);
  // Unlike a clone, an assignment keeps the target's own ID (99) and takes the name and the data.
  EXPECT_TRUE(other.AssignFrom(&src));
  EXPECT_EQ(other.GetID(), 99);
  EXPECT_EQ(other.GetName(), AString(L"Z1"));
  EXPECT_EQ(other.GetBoundData()->GetPriorityLevel(), 1);
  CBoundary port(new CTestBoundData(kWavePort), nullptr);
  EXPECT_EQ(port.GetBoundData()->GetPriorityLevel(), 0);
}

// ---- a long seeded run against a plain model ---------------------------------

struct ModelEntry {
  std::int32_t id;
  std::wstring name;
  bool port;
  // Lets std::find locate a picked entry in the model when a reprioritisation takes it out.
  bool operator==(const ModelEntry&) const = default;
};
using ModelState = std::vector<ModelEntry>;

// Folds character by character, so that the model compares names without regard to case, as the
// store does.
std::wstring FoldName(const std::wstring& s) {
  std::wstring f = s;
  for (wchar_t& c : f) c = FoldAsciiCase_G(c);
  return f;
}

bool ModelHasName(const ModelState& m, const std::wstring& name) {
  return std::any_of(m.begin(), m.end(), [&](const ModelEntry& e) { return FoldName(e.name) == FoldName(name); });
}

TEST_F(StoreTest, SeededEditsUndoAndRedoMatchAPlainModel) {
  std::mt19937 rng(20261214);
  QuorraCommandExecutor& ex = project.GetCommandExecutor();
  // The model keeps whole copies of its list for undo and redo, where the store works with deltas.
  // The stacks of states and of next IDs must be pushed and popped together.
  ModelState model;
  std::vector<ModelState> undo, redo;
  // The next unique ID is part of the state: undo gives it back too.
  std::int32_t nextID = id::initialID;
  std::vector<std::int32_t> undoNext, redoNext;
  const int kSteps = 10000;
  for (int step = 0; step < kSteps; ++step) {
    // Out of 100: 30 adds, 20 deletes, 10 reorders, 10 renames, 15 undos and 15 redos. With an
    // empty model, the values from 30 to 69 fall through to the undo branch.
    int what = static_cast<int>(rng() % 100);
    // 30 is the first value of the delete branch, so the list never grows past 31 entries.
    if (model.size() > 30) what = 30;  // keep it small: delete
    ModelState before = model;
    const std::int32_t nextBefore = nextID;
    bool executed = false;
    if (what < 30) {  // add
      static const int types[] = {kPerfE, kImpedance, kWavePort, kLumpedPort};
      int type = types[rng() % 4];
      std::wstring base = (rng() % 2) ? L"Bnd" : L"bnd";
      std::wstring name = base;
      // Same rule as the store: the bare name if it is free, otherwise the first free index from
      // 1. With "Bnd" and "bnd1" present, "bnd" becomes "bnd2".
      for (int i = 1; ModelHasName(model, name); ++i) name = base + std::to_wstring(i);
      ASSERT_TRUE(ex.Execute(std::make_unique<CAddBoundaryCmd>(&project, store, type, AString(base))));
      bool port = type == kWavePort;
      // An add uses up one ID even if the boundary is deleted later; only an undo gives it back.
      ModelEntry e{nextID++, name, port};
      // A port goes to the very end, and anything else before the first port, or to the end if
      // there is none.
      auto at = port ? model.end()
                     : std::find_if(model.begin(), model.end(), [](const ModelEntry& x) { return x.port; });
      model.insert(at, e);
      executed = true;
    } else if (what < 50 && !model.empty()) {  // delete one or two
      // The two draws may hit the same boundary, so the command has to cope with an ID given
      // twice. The model's second pass then simply finds nothing.
      std::vector<std::int32_t> ids{model[rng() % model.size()].id, model[rng() % model.size()].id};
      ASSERT_TRUE(ex.Execute(std::make_unique<CRemoveBoundariesCmd>(&project, store, ids)));
      for (std::int32_t id : ids)
        model.erase(std::remove_if(model.begin(), model.end(), [&](const ModelEntry& x) { return x.id == id; }),
                    model.end());
      executed = true;
    } else if (what < 60 && !model.empty()) {  // reprioritise a random subset
      // The subset may be empty and may contain ports. The command must succeed all the same and
      // count as one step for undo.
      std::vector<ModelEntry> picked;
      for (const ModelEntry& e : model)
        if (rng() % 2) picked.push_back(e);
      std::shuffle(picked.begin(), picked.end(), rng);
      std::vector<AString> names;
      for (const ModelEntry& e : picked) names.emplace_back(e.name);
      ASSERT_TRUE(ex.Execute(std::make_unique<CReprioritizeCmd>(&project, store, names)));
      for (const ModelEntry& e : picked)
        model.erase(std::find(model.begin(), model.end(), e));
      // The names were given highest first, so they go in backwards. With A, B, C in the list and
      // B, A picked, C stays, then A and then B are added: C, A, B, with B highest. Entries not
      // picked keep their order below.
      for (auto it = picked.rbegin(); it != picked.rend(); ++it) {
        auto at = it->port ? model.end()
                           : std::find_if(model.begin(), model.end(), [](const ModelEntry& x) { return x.port; });
        model.insert(at, *it);
      }
      executed = true;
    } else if (what < 70 && !model.empty()) {  // rename to a free name
      ModelEntry& e = model[rng() % model.size()];
      // The step number does not repeat, so the name is free even after undos have brought older
      // names back.
      std::wstring name = L"R" + std::to_wstring(step);
      ASSERT_TRUE(ex.Execute(std::make_unique<CRenameCmd>(&project, store, e.id, AString(name))));
      e.name = name;
      executed = true;
    } else if (what < 85) {
      if (ex.CanUndo()) {
        ASSERT_TRUE(ex.Undo());
        // The current state moves to the redo stack before it is overwritten, and the next ID
        // makes the same move.
        redo.push_back(model);
        model = undo.back();
        undo.pop_back();
        redoNext.push_back(nextID);
        nextID = undoNext.back();
        undoNext.pop_back();
      }
    } else if (ex.CanRedo()) {
      ASSERT_TRUE(ex.Redo());
      undo.push_back(model);
      model = redo.back();
      redo.pop_back();
      undoNext.push_back(nextID);
      nextID = redoNext.back();
      redoNext.pop_back();
    }
    // A new command saves the state from before it and drops what could have been redone, as the
    // executor does.
    if (executed) {
      undo.push_back(before);
      redo.clear();
      undoNext.push_back(nextBefore);
      redoNext.clear();
    }
    ASSERT_EQ(store.PeekNextUniqueID(), nextID) << "step " << step;

    // The store equals the model, and its index answers as a walk would.
    const auto& list = store.GetBoundaries();
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(list.size(), model.size()) << "step " << step;
    for (size_t i = 0; i < list.size(); ++i) {
      ASSERT_EQ(list[i]->GetID(), model[i].id) << "step " << step << " index " << i;
      ASSERT_EQ(list[i]->GetName().str(), model[i].name) << "step " << step;
      ASSERT_EQ(store.FindBoundary(model[i].id), list[i]);
      // Looks up the folded spelling, so the name index has to match regardless of case and must
      // not hold entries left over from renames or undos.
      ASSERT_EQ(store.FindBoundaryByName(AString(FoldName(model[i].name))), list[i]);
      if (i > 0) {
        ASSERT_FALSE(store.IsPort(list[i - 1]) && !store.IsPort(list[i])) << "ports last";
      }
    }
  }
}

}  // namespace
