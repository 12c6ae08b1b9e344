// The boundary store at 10^3 and 10^4 boundaries, one per body of a grid of
// boxes: add them all (unique names from one base), validate the store and
// check it for overlaps. Ours indexes names and IDs and screens overlap pairs
// by sorting and sweeping the body boxes. Beside it runs the same store
// walking the list for names and every pair of boundaries for overlaps (with
// each boundary's body boxes computed once): a straw reference, shown for its
// growth only and in no ratio. Both give the same answers and messages (the
// tests check that).
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "bench/PeerRatio.h"
#include "host/appframe/QuorraApp.h"
#include "host/kernel/GeometryManager.h"
#include "host/kernel/TestModels.h"
#include "kessel/KesselInit.h"
#include "kessel/boundary/testing/TestBoundaryProduct.h"

namespace {

// A grid of boxes 1 apart: no two touch, every neighbour is near.
struct Grid {
  std::unique_ptr<IGeometryManager> mgr = CreateGeometryManager();
  std::vector<std::int32_t> bodies;
};

Grid& GetGrid(int n) {
  static std::map<int, std::unique_ptr<Grid>> grids;
  std::unique_ptr<Grid>& g = grids[n];
  if (!g) {
    g = std::make_unique<Grid>();
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int i = 0; i < n; ++i)
      g->bodies.push_back(g->mgr->GetOperationsManager()->CreateBox(
          L"B", {2.0 * (i % side), 2.0 * (i / side), 0}, {1, 1, 1}));
  }
  return *g;
}

class CAllPairsStore : public bndtest::CTestBoundaryMgr {
public:
  using CTestBoundaryMgr::CTestBoundaryMgr;

protected:
  // Names by walking the list.
  bool LookUpName(const AString&, bool&) const override { return false; }

public:
  bool CheckOverlaps(const VariableValues* values, std::int32_t filterID, IProgressMonitor* monitor, int start,
                     int end) override {
    const auto& list = GetBoundaries();
    std::vector<std::vector<CBox3D>> boxes;
    IGeometryModel* model = GetGeometryManager()->GetGeometryModel(nullptr);
    for (const CBoundary* b : list) {
      boxes.emplace_back();
      for (const auto& e : b->GetEntityIDList()) {
        CPos3D lo, hi;
        if (IBody* body = model->GetBody(e->GetID()); body && body->GetBox(lo, hi)) boxes.back().emplace_back(lo, hi);
      }
    }
    bool result = true;
    for (size_t i = 0; i < list.size(); ++i)
      for (size_t j = i + 1; j < list.size(); ++j) {
        bool meet = false;
        for (const CBox3D& a : boxes[i])
          for (const CBox3D& b : boxes[j]) meet = meet || !a.IsSeparate(b, 1e-6);
        if (meet && !CheckPairOverlap(values, list[i], list[j], monitor, start, end)) result = false;
      }
    return result;
  }
};

template <class Store>
void BM_AddValidateCheck(benchmark::State& state) {
  static QuorraApp app;
  InitializeKessel(&app);
  const int n = static_cast<int>(state.range(0));
  Grid& grid = GetGrid(n);
  for (auto _ : state) {
    Store store(grid.mgr.get());
    for (std::int32_t body : grid.bodies) {
      auto* list = new CEntityIDList;
      list->AddBodyID(body);
      store.AddBoundary(store.CreateBoundary(bndtest::kPerfE, list, L"Bnd"), nullptr);
    }
    bool valid = store.Validate(nullptr, nullptr, 0, 100);
    bool apart = store.CheckOverlaps(nullptr, id::invalidID, nullptr, 0, 100);
    benchmark::DoNotOptimize(valid && apart);
    if (!valid || !apart || store.GetNumberOfBoundaries() != grid.bodies.size()) state.SkipWithError("wrong answer");
  }
  app.GetMessageManager()->ClearMessageWindow();
  app.GetMessageManager()->ClearQueue();
}

BENCHMARK(BM_AddValidateCheck<bndtest::CTestBoundaryMgr>)
    ->Name("AddValidateCheck:Ours")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AddValidateCheck<CAllPairsStore>)
    ->Name("AddValidateCheck@AllPairsWalk")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

KESSEL_BENCH_MAIN();
