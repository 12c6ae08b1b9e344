// Validation of boundaries and the overlap checks, on real faces of the
// layered board.
#include "kessel/boundary/BoundaryMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "host/viewkit/ProgressMonitor.h"
#include "kessel/boundary/testing/CountingGeometryManager.h"
#include "kessel/boundary/testing/TestBoundaryProduct.h"
#include "kessel/boundary/testing/TestMessages.h"

using namespace bndtest;

namespace {

using Numbers = std::vector<std::pair<int, int>>;

// A store with stricter rules for some cases.
class CRulesStore : public CTestBoundaryMgr {
public:
  using CTestBoundaryMgr::CTestBoundaryMgr;
  // With the flag on, bodies are the one kind offered, and that is what makes a face list fail
  // with 10203 in the checks table. With it off, the base store's kinds apply.
  void GetAssignableKinds(std::vector<int>& kinds) const override {
    if (m_BodiesOnly) kinds.push_back(kBodyEntityID);
    else CTestBoundaryMgr::GetAssignableKinds(kinds);
  }
  // The data is not looked at, so a refusal comes from the flag alone.
  bool CheckData(const CBoundData*, const AString&) override { return !m_RefuseData; }
  bool m_BodiesOnly = false;
  bool m_RefuseData = false;
};

class Monitor : public IProgressMonitor {
public:
  void SetText(const AString& t) override { texts.push_back(t); }
  void SetPosition(int p) override { positions.push_back(p); }
  // Counts the questions asked, so that a test can cancel at a chosen point. With cancelAfter = 1
  // the first call answers false (1 > 1) and the second true (2 > 1); with 0 the very first call
  // cancels. The counter is mutable because the method is const.
  bool IsCancelled() const override { return ++asked > cancelAfter; }
  std::vector<AString> texts;
  std::vector<int> positions;
  mutable int asked = 0;
  int cancelAfter = 1 << 30;
};

// Gives each test its own geometry manager holding the layered board and two extra boxes. The
// stores are made inside the tests, because several need their own flags or another manager.
class ValidationTest : public ::testing::Test {
protected:
  void SetUp() override {
    board = testmodels::MakeLayeredBoard(*mgr);
    // A corner and a size: the probe runs from z = -1 to z = 2.
    probe = testmodels::MakeBox(*mgr, L"Probe", {4, 4, -1}, {1, 1, 3});  // through the substrate
    far = testmodels::MakeBox(*mgr, L"Far", {100, 100, 0}, {1, 1, 1});
  }
  // The faces come in the order the topology gives, so [0] is some face of the body and not a
  // known side.
  std::vector<std::int32_t> Faces(std::int32_t body) {
    std::vector<std::int32_t> f;
    mgr->GetTopology(nullptr)->GetFaceIDs(body, f);
    return f;
  }
  // A null list stands for a boundary with nothing assigned.
  CBoundary* Add(CBoundaryMgr& s, int type, const AString& name, CEntityIDList* list) {
    return AddNamed(s, type, name, list);
  }
  // The new list is meant to be handed on to a boundary; the tests do not delete it.
  static CEntityIDList* Bodies(std::initializer_list<std::int32_t> ids) {
    auto* l = new CEntityIDList;
    for (std::int32_t id : ids) l->AddBodyID(id);
    return l;
  }
  static CEntityIDList* OneFace(std::int32_t id) {
    auto* l = new CEntityIDList;
    l->AddFaceID(id);
    return l;
  }

  MessageCapture messages;
  std::unique_ptr<IGeometryManager> mgr = CreateGeometryManager();
  testmodels::CLayeredBoard board;
  std::int32_t probe = -1, far = -1;
};

TEST_F(ValidationTest, BoundaryChecksTable) {
  std::int32_t vertex = -1;
  {
    std::vector<std::int32_t> v;
    mgr->GetGeometryModel(nullptr)->GetBody(board.substrate)->GetVertexIDs(v);
    vertex = v.front();
  }
  struct Case {
    const char* what;
    int type;
    const wchar_t* name;
    // A function and not a ready list, so that a row makes its list only when it runs, for the one
    // boundary that receives it.
    std::function<CEntityIDList*()> list;
    bool bodiesOnly, refuseData;
    bool valid;
    Numbers messages;
  };
  const std::int32_t topFace = Faces(board.topCopper)[0];
  // Some rows show the order of the checks. A name clash does not stop the check of the
  // assignment, so the second row expects both numbers, and "taken" clashes with "Taken" because
  // case is ignored. Refused data does end the check: that row also has nothing assigned, yet
  // expects no 10026. A vertex fails twice, as a kind and as an entity, while a missing body fails
  // just as an entity.
  const Case cases[] = {
      {"a body of the board", kPerfE, L"Good", [&] { return Bodies({board.via}); }, false, false, true, {}},
      {"name clash and nothing assigned", kPerfE, L"taken", [] { return nullptr; }, false, false, false,
       {{5, 10001}, {5, 10026}}},
      {"the product refuses the data", kPerfE, L"Free", [] { return nullptr; }, false, true, false, {}},
      {"a face where only bodies go", kPerfE, L"F", [&] { return OneFace(topFace); }, true, false, false,
       {{5, 10203}}},
      {"a vertex", kPerfE, L"V", [&] { auto* l = new CEntityIDList; l->AddVertexID(vertex); return l; }, false,
       false, false, {{5, 10203}, {5, 10041}}},
      {"a body that is gone", kPerfE, L"G", [] { return Bodies({99999}); }, false, false, false, {{5, 10041}}},
      {"a type that takes nothing, given a body", kRegionOnly, L"R", [&] { return Bodies({board.via}); }, false,
       false, false, {{5, 10206}}},
      {"a type that takes nothing, given nothing", kRegionOnly, L"R2", [] { return nullptr; }, false, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRulesStore store(mgr.get());
    store.m_BodiesOnly = c.bodiesOnly;
    store.m_RefuseData = c.refuseData;
    // The name that the second row clashes with. It is added before the messages are cleared, so
    // what is compared comes from validating the second boundary alone.
    Add(store, kPerfE, L"Taken", Bodies({board.topCopper}));
    CBoundary* b = Add(store, c.type, c.name, c.list());
    messages.Clear();
    EXPECT_EQ(b->Validate(nullptr, 0), c.valid);
    EXPECT_EQ(messages.Numbers(), c.messages);
    // The text must name the kind that was refused. The ASSERT comes first because Window()[0]
    // needs at least one message.
    if (c.bodiesOnly) {
      ASSERT_FALSE(messages.Window().empty());
      EXPECT_EQ(messages.Window()[0].message.GetArg(1), AString(L"Face"));
    }
  }
  // A store without boundaries is valid, and the monitor may be null.
  CTestBoundaryMgr empty(mgr.get());
  EXPECT_TRUE(empty.Validate(nullptr, nullptr, 0, 100));
}

TEST_F(ValidationTest, ValidateWalksEveryBoundaryAndFollowsTheMonitor) {
  CTestBoundaryMgr store(mgr.get());
  Add(store, kPerfE, L"A", nullptr);  // invalid: nothing assigned
  Add(store, kPerfE, L"B", Bodies({board.via}));
  Add(store, kPerfE, L"C", nullptr);
  Monitor monitor;
  messages.Clear();
  EXPECT_FALSE(store.Validate(nullptr, &monitor, 0, 100));
  EXPECT_EQ(messages.Numbers(), (Numbers{{5, 10026}, {5, 10026}}));
  // The numbers fit a walk that begins at 50 and moves 50 / 3 = 16 per boundary in whole numbers:
  // 66, 82, 98. The rounding is why the last one stays short of 100.
  EXPECT_EQ(monitor.positions, (std::vector<int>{66, 82, 98}));
  Monitor cancelling;
  // The second question is the one answered with a cancel, so A has been reported and C has not:
  // one 10026 instead of two. The answer is still false because A was invalid.
  cancelling.cancelAfter = 1;  // after the global data and the first boundary
  messages.Clear();
  EXPECT_FALSE(store.Validate(nullptr, &cancelling, 0, 100));
  EXPECT_EQ(messages.Numbers(), (Numbers{{5, 10026}}));
}

TEST_F(ValidationTest, TwoBoundariesOnOneFace) {
  const std::int32_t face = Faces(board.topCopper)[0];
  struct Case {
    bool isError;
    bool answer;
    std::pair<int, int> message;
  };
  // The same overlap is run twice and only the flag differs: as a warning the check still answers
  // true, as an error it answers false. The message number and the severity change with it.
  for (const Case& c : {Case{false, true, {5, 10010}}, Case{true, false, {5, 10106}}}) {
    SCOPED_TRACE(c.isError);
    CTestBoundaryMgr store(mgr.get());
    store.m_OverlapIsError = c.isError;
    Add(store, kPerfE, L"A", OneFace(face));
    Add(store, kImpedance, L"B", OneFace(face));
    messages.Clear();
    EXPECT_EQ(store.CheckOverlaps(nullptr, id::invalidID, nullptr, 0, 100), c.answer);
    ASSERT_EQ(messages.Numbers(), Numbers{c.message});
    const QuorraMessage& m = messages.Window()[0].message;
    // The names follow the list order, so the boundary added first is argument 1 and the later one
    // argument 3.
    EXPECT_EQ(m.GetArg(1), AString(L"A"));
    EXPECT_EQ(m.GetArg(3), AString(L"B"));
    EXPECT_EQ(m.GetSeverity(), c.isError ? QuorraMessage::k_Error : QuorraMessage::k_Warning);
  }
}

TEST_F(ValidationTest, CrossingFacesNeedTheSecondTest) {
  // The two boundaries share no entity; the probe merely passes through a substrate face. With the
  // flag off this goes unreported and the check answers true, with it on it gives 10177 and false.
  for (bool second : {false, true}) {
    SCOPED_TRACE(second);
    CTestBoundaryMgr store(mgr.get());
    store.m_SecondTest = second;
    // The first face is a placeholder; the loop below swaps it for one that the probe really
    // crosses.
    Add(store, kPerfE, L"Sub", OneFace(Faces(board.substrate)[0]));
    Add(store, kPerfE, L"Probe", Bodies({probe}));
    // Which substrate face the probe crosses: find one for the first boundary.
    for (std::int32_t f : Faces(board.substrate))
      if (mgr->GetGeometryModel(nullptr)->DoFacesIntersect(f, Faces(probe)[0]) ||
          mgr->GetGeometryModel(nullptr)->DoFacesIntersect(f, Faces(probe)[1])) {
        // Clear first, or the boundary would keep the placeholder face beside the crossed one.
        store.GetBoundaries()[0]->GetEntityIDListForEdit().Clear();
        store.GetBoundaries()[0]->GetEntityIDListForEdit().AddFaceID(f);
        break;
      }
    messages.Clear();
    EXPECT_EQ(store.CheckOverlaps(nullptr, id::invalidID, nullptr, 0, 100), !second);
    EXPECT_EQ(messages.Numbers(), (second ? Numbers{{5, 10177}} : Numbers{}));
  }
}

TEST_F(ValidationTest, BoxesApartAreNeverFaceTested) {
  // Wraps the fixture's manager, so the body IDs of the board stay valid while the face tests are
  // counted.
  CCountingGeometryManager counting(*mgr);
  CTestBoundaryMgr store(&counting);
  Add(store, kPerfE, L"Board", Bodies({board.substrate, board.via}));
  Add(store, kPerfE, L"Far", Bodies({far}));
  EXPECT_TRUE(store.CheckOverlaps(nullptr, id::invalidID, nullptr, 0, 100));
  EXPECT_EQ(counting.GetFaceTests(), 0);
  EXPECT_TRUE(store.CheckPairOverlap(nullptr, store.GetBoundaries()[0], store.GetBoundaries()[1], nullptr, 0, 100));
  EXPECT_EQ(counting.GetFaceTests(), 0);
  Add(store, kPerfE, L"Top", Bodies({board.topCopper}));
  store.CheckOverlaps(nullptr, id::invalidID, nullptr, 0, 100);
  // Proves that the counter works: without this, the zeros above could also come from a counter
  // that never moves.
  EXPECT_GT(counting.GetFaceTests(), 0);
}

// A cancelled check answers what it found so far.
TEST_F(ValidationTest, CancelledOverlapCheckKeepsAnErrorFound) {
  const std::int32_t face = Faces(board.topCopper)[0];
  CTestBoundaryMgr store(mgr.get());
  store.m_OverlapIsError = true;
  Add(store, kPerfE, L"A", OneFace(face));
  Add(store, kPerfE, L"B", OneFace(face));
  Add(store, kPerfE, L"C", OneFace(face));
  Monitor monitor;
  monitor.cancelAfter = 0;  // cancel at the first chance, after the first pair
  messages.Clear();
  // Three boundaries on one face make three pairs, but the cancel comes after A and B. One error
  // is reported, and the answer stays false instead of turning true because of the cancel.
  EXPECT_FALSE(store.CheckOverlaps(nullptr, id::invalidID, &monitor, 0, 100));
  EXPECT_EQ(messages.Numbers(), (Numbers{{5, 10106}}));
  ASSERT_FALSE(monitor.texts.empty());
  EXPECT_EQ(monitor.texts.back(), AString(L"Checking for boundary overlapping between A and B"));
}

// The screened walk says what the walk of all pairs says, in its order, with
// and without a filter.
TEST_F(ValidationTest, ScreenedWalkMatchesTheWalkOfAllPairs) {
  // A manager of its own, so the board of the fixture does not mix with the random boxes.
  auto scattered = CreateGeometryManager();
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> pos(0, 12), size(0.5, 3);
  std::vector<std::int32_t> bodies;
  // The z position is scaled down to between 0 and 3.6, which packs the boxes into a flat layer so
  // that many of them meet.
  for (int i = 0; i < 14; ++i)
    bodies.push_back(testmodels::MakeBox(*scattered, AString(L"B") + AString(i), {pos(rng), pos(rng), pos(rng) * 0.3},
                                         {size(rng), size(rng), size(rng)}));
  CTestBoundaryMgr store(scattered.get());
  store.m_OverlapIsError = true;
  // Sixteen boundaries over fourteen bodies: at least two must draw the same body, so shared
  // entities occur besides mere crossings.
  for (int i = 0; i < 16; ++i) {
    auto* list = new CEntityIDList;
    std::int32_t body = bodies[rng() % bodies.size()];
    if (rng() % 2) {
      list->AddBodyID(body);
    } else {
      std::vector<std::int32_t> f;
      scattered->GetTopology(nullptr)->GetFaceIDs(body, f);
      list->AddFaceID(f[rng() % f.size()]);
    }
    Add(store, kPerfE, AString(L"N") + AString(i), list);
  }
  auto texts = [&] {
    std::vector<std::string> out;
    for (const auto& e : messages.Window()) out.push_back(e.text.ToUtf8());
    return out;
  };
  // The invalid ID means no filter; the other run keeps the pairs that include the fourth
  // boundary. The cast gives both values one type, which the braced list needs.
  for (std::int32_t filter : {static_cast<std::int32_t>(id::invalidID), store.GetBoundaries()[3]->GetID()}) {
    SCOPED_TRACE(filter);
    messages.Clear();
    bool all = true;
    const auto& list = store.GetBoundaries();
    for (size_t i = 0; i < list.size(); ++i)
      for (size_t j = i + 1; j < list.size(); ++j) {
        if (list[i]->GetID() == list[j]->GetID()) continue;
        if (filter != id::invalidID && list[i]->GetID() != filter && list[j]->GetID() != filter) continue;
        // The call stands before "&& all" on purpose: the other way round, the first failure would
        // skip the later pairs and their messages would be missing from the expected list.
        all = store.CheckPairOverlap(nullptr, list[i], list[j], nullptr, 0, 0) && all;
      }
    std::vector<std::string> expected = texts();
    messages.Clear();
    EXPECT_EQ(store.CheckOverlaps(nullptr, filter, nullptr, 0, 100), all);
    EXPECT_EQ(texts(), expected);
    // Two empty lists would match as well, so the run must have found something.
    EXPECT_FALSE(expected.empty());
  }
}

TEST_F(ValidationTest, NewOrderOfAReprioritisation) {
  CTestBoundaryMgr store(mgr.get());
  Add(store, kPerfE, L"A", nullptr);
  Add(store, kImpedance, L"B", nullptr);
  Add(store, kWavePort, L"P", nullptr);
  struct Case {
    std::vector<AString> names;
    bool ok;
    Numbers messages;
  };
  // The new order must name the boundaries that are not ports, all of them and nothing else, in
  // any case. {P, A} has the right count but fails because P is a port. An unknown name such as X
  // gives 10028 for itself and then 10029 for the order as a whole.
  const Case cases[] = {
      {{L"B", L"A"}, true, {}},
      {{L"a", L"b"}, true, {}},
      {{L"A"}, false, {{5, 10029}}},
      {{L"A", L"B", L"P"}, false, {{5, 10029}}},
      {{L"A", L"X"}, false, {{5, 10028}, {5, 10029}}},
      {{L"P", L"A"}, false, {{5, 10029}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.size());
    messages.Clear();
    EXPECT_EQ(store.CheckNewOrder(c.names), c.ok);
    EXPECT_EQ(messages.Numbers(), c.messages);
  }
}

}  // namespace
