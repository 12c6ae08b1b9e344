// Hand-off of the boundaries to the solver-side manager of a run, on the
// layered board.
#include <gtest/gtest.h>

#include <vector>

#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "kessel/boundary/BoundaryMgr.h"
#include "kessel/boundary/testing/TestBoundaryProduct.h"
#include "kessel/boundary/testing/TestMessages.h"
#include "kessel/solution/SolverBoundaryMgr.h"

using namespace bndtest;

namespace {

using Ids = std::vector<std::int32_t>;

// Fills a store with boundaries on a body, on faces, on an edge and on nothing, hands them over
// once, and compares the order, the ids and the resolved entities.
TEST(SolverHandOff, EachBoundaryReachesTheSolverAsPlainIds) {
  MessageCapture messages;
  auto mgr = CreateGeometryManager();
  testmodels::CLayeredBoard board = testmodels::MakeLayeredBoard(*mgr);
  Ids viaFaces, subFaces, edges;
  mgr->GetTopology(nullptr)->GetFaceIDs(board.via, viaFaces);
  mgr->GetTopology(nullptr)->GetFaceIDs(board.substrate, subFaces);
  mgr->GetGeometryModel(nullptr)->GetBody(board.topCopper)->GetEdgeIDs(edges);

  CTestBoundaryMgr store(mgr.get());
  auto add = [&](int type, const wchar_t* name, CEntityIDList* list) { return AddNamed(store, type, name, list); };
  auto* body = new CEntityIDList;
  body->AddBodyID(board.via);
  auto* twoFaces = new CEntityIDList;
  twoFaces->AddFaceID(subFaces[0]);
  twoFaces->AddFaceID(subFaces[1]);
  auto* edge = new CEntityIDList;
  edge->AddEdgeID(edges[0]);
  add(kWavePort, L"Port", nullptr);
  add(kPerfE, L"OnBody", body);
  add(kLumpedPort, L"Unknown", nullptr);  // the solver has no such type
  add(kImpedance, L"OnFaces", twoFaces);
  add(kPerfE, L"OnEdge", edge);
  // Uses up one id that no boundary gets, so the counters only agree below if the store's own
  // counter is handed over, not one worked out from the boundaries.
  store.FetchNextUniqueID();

  CTestSolverBoundaryMgr solver;
  solver.SetTypeName(99, L"Taken");
  store.FillSolverBoundaryMgr(&solver);
  std::vector<AString> names;
  for (const CSolverAssignable* a : solver.GetBoundaries()) names.push_back(a->GetName());
  // Port was added first but comes out last, Unknown is left out, and the others keep the order in
  // which they were added.
  EXPECT_EQ(names, (std::vector<AString>{L"OnBody", L"OnFaces", L"OnEdge", L"Port"}));
  EXPECT_EQ(solver.PeekNextUniqueID(), store.PeekNextUniqueID());

  struct Case {
    const wchar_t* name;
    Ids edges, faces, bodies;
  };
  // A body brings its faces along, a face its owning body, and an edge its body but no faces.
  // Bodies are not merged: two faces of the substrate list the substrate twice.
  const Case cases[] = {
      {L"OnBody", {}, viaFaces, {board.via}},
      {L"OnFaces", {}, {subFaces[0], subFaces[1]}, {board.substrate, board.substrate}},
      {L"OnEdge", {edges[0]}, {}, {board.topCopper}},
      {L"Port", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.name).ToUtf8());
    const CSolverAssignable* a = solver.FindBoundaryByName(c.name);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetID(), store.FindBoundaryByName(c.name)->GetID());
    Ids faces, bodies;
    a->GetFaceIDs(faces);
    a->GetBodyIDs(bodies);
    EXPECT_EQ(a->GetEdgeIDs(), c.edges);
    EXPECT_EQ(faces, c.faces);
    EXPECT_EQ(bodies, c.bodies);
    // The hand-off must write each boundary's data exactly once.
    EXPECT_EQ(static_cast<const CTestBoundData*>(store.FindBoundaryByName(c.name)->GetBoundData())->m_SolverWrites, 1);
  }
}

TEST(CSolverBoundaryMgr, TypesInsertionAndUniqueNames) {
  CTestSolverBoundaryMgr solver;
  EXPECT_EQ(solver.GetTypeID(L"radiation"), -1);
  // The empty type name has its own result, so a check for -1 alone misses it.
  EXPECT_EQ(solver.GetTypeID(L""), -3);
  EXPECT_EQ(solver.CreateBoundary(L"NoSuchType", L"X"), nullptr);
  const std::pair<int, const wchar_t*> adds[] = {{kPerfE, L"A"}, {kWavePort, L"B"}, {kImpedance, L"C"}, {kWavePort, L"D"}};
  for (auto [type, name] : adds) solver.AddBoundary(solver.CreateBoundary(type, name));
  std::vector<AString> names;
  for (const CSolverAssignable* a : solver.GetBoundaries()) names.push_back(a->GetName());
  // Wave ports go behind the other types, and each group keeps its order of adding: A, B, C, D
  // with B and D as ports becomes A, C, B, D.
  EXPECT_EQ(names, (std::vector<AString>{L"A", L"C", L"B", L"D"}));
  // "A" is already in the manager, so the new boundary must come back with another name.
  CSolverAssignable* again = solver.CreateBoundary(kPerfE, L"A");
  EXPECT_NE(again->GetName(), AString(L"A"));
  // The id is set before the boundary is added, and the lookup must then find it under 7.
  again->SetID(7);
  solver.AddBoundary(again);
  EXPECT_EQ(solver.FindBoundaryByID(7), again);
}

}  // namespace
