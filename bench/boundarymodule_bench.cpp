// Commands on designs of 10^3 and 10^4 boundaries, synchronisation included:
// a no-op command and an assign through the script back end, each undone.
// Ours finds UI objects by ID in an index and skips the look-ups when no
// boundary came or went; the peer is the same module synchronising as a
// caller without that index would write it: on every pass a hash set of the
// boundaries that have UI objects (to make the missing ones) and a hash set
// of the stored boundaries (to delete the stale ones). Both end with one UI
// object per boundary (checked).
#include <memory>
#include <unordered_set>

#include "bench/PeerRatio.h"
#include "host/appframe/QuorraApp.h"
#include "kessel/KesselInit.h"
#include "kessel/boundary/testing/TestBoundaryModule.h"

namespace {

// The module synchronising through hash sets built on every pass.
class CHashingModule : public bndtest::CTestBoundaryModule {
public:
  using CTestBoundaryModule::CTestBoundaryModule;
  void DoSynchronize(QuorraCommand* cmd) override {
    const CBoundaryMgr* store = GetManager();
    std::unordered_set<const CBoundary*> shown;
    shown.reserve(GetNumUIBoundaries());
    for (auto it = GetFirstUIBoundary(); it != GetLastUIBoundary(); ++it) shown.insert((*it)->GetBoundary());
    for (CBoundary* b : store->GetBoundaries())
      if (!shown.count(b)) CreateUIBoundary(b, true);
    const std::unordered_set<const CBoundary*> stored(store->GetBoundaries().begin(), store->GetBoundaries().end());
    std::vector<CUIBoundary*> all(GetFirstUIBoundaryForEdit(), GetLastUIBoundaryForEdit());
    for (CUIBoundary* ui : all)
      if (!stored.count(ui->GetBoundary())) DeleteUIBoundary(ui);
    for (auto it = GetFirstUIBoundaryForEdit(); it != GetLastUIBoundaryForEdit(); ++it) {
      (*it)->ClearVisCacheIfNeeded(cmd);
      (*it)->RefreshVisualization();
    }
  }
};

class CNoOpCmd : public QuorraCommand {
public:
  using QuorraCommand::QuorraCommand;
  bool DoIt() override { return true; }
};

template <class Module>
struct Bench {
  std::unique_ptr<IGeometryManager> mgr = CreateGeometryManager();
  testmodels::CLayeredBoard board = testmodels::MakeLayeredBoard(*mgr);
  CGeometry3D geometry{mgr.get()};
  QuorraProject project{L"Bench"};
  std::unique_ptr<bndtest::CTestDesign> design = std::make_unique<bndtest::CTestDesign>(nullptr, &project, L"D");
  Module* module = nullptr;
  bndtest::CTestInstance* instance = nullptr;
  bndtest::CTestBoundaryScript script;
  explicit Bench(int n) {
    auto m = std::make_unique<Module>(design.get(), &geometry, 0);
    m->SetManager(std::make_unique<bndtest::CTestBoundaryMgr>(mgr.get()));
    module = m.get();
    design->AddModule(std::move(m));
    instance = static_cast<bndtest::CTestInstance*>(
        design->AddInstance(std::make_unique<bndtest::CTestInstance>(design.get(), L"D")));
    std::vector<std::int32_t> faces;
    mgr->GetTopology(nullptr)->GetFaceIDs(board.substrate, faces);
    for (int i = 0; i < n; ++i) {
      auto* list = new CEntityIDList;
      list->AddFaceID(faces[static_cast<size_t>(i) % faces.size()]);
      bndtest::AddNamed(*module->GetManagerForEdit(), bndtest::kPerfE, AString::Formatted(L"B%d", i), list);
    }
    module->OnAddInstance(instance);
    script.DoInit(instance, module);
  }
  ~Bench() {
    project.GetCommandExecutor().ClearHistory();
    design.reset();
  }
};

template <class Module>
void BM_NoOp(benchmark::State& state) {
  static QuorraApp app;
  InitializeKessel(&app);
  Bench<Module> b(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    bool ok = b.project.ExecuteCommand(std::make_unique<CNoOpCmd>(&b.project, nullptr));
    if (!ok || b.module->GetNumUIBoundaries() != b.module->GetManager()->GetNumberOfBoundaries())
      state.SkipWithError("no-op command failed");
  }
}

template <class Module>
void BM_AssignUndo(benchmark::State& state) {
  static QuorraApp app;
  InitializeKessel(&app);
  const int n = static_cast<int>(state.range(0));
  Bench<Module> b(n);
  std::vector<std::int32_t> faces;
  b.mgr->GetTopology(nullptr)->GetFaceIDs(b.board.topCopper, faces);
  std::unique_ptr<CBoundary> proto(b.module->GetManagerForEdit()->CreateBoundary(bndtest::kPerfE, nullptr, AString()));
  proto->GetEntityIDListForEdit().AddFaceID(faces[0]);
  proto->SetName(L"New");
  for (auto _ : state) {
    AString error;
    ScriptArgInfo arg(*proto);
    bool ok = b.script.DoAssignBoundary(bndtest::kPerfE, arg, error) == kCmdSuccess;
    ok = ok && b.module->GetNumUIBoundaries() == static_cast<size_t>(n) + 1;
    ok = ok && b.project.Undo();
    if (!ok) state.SkipWithError("assign failed");
  }
}

}  // namespace

BENCHMARK(BM_NoOp<bndtest::CTestBoundaryModule>)->Name("BoundaryNoOpCommand:Ours")->Arg(1000)->Arg(10000);
BENCHMARK(BM_NoOp<CHashingModule>)->Name("BoundaryNoOpCommand:hash sets")->Arg(1000)->Arg(10000);
BENCHMARK(BM_AssignUndo<bndtest::CTestBoundaryModule>)->Name("BoundaryAssignUndo:Ours")->Arg(1000)->Arg(10000);
BENCHMARK(BM_AssignUndo<CHashingModule>)->Name("BoundaryAssignUndo:hash sets")->Arg(1000)->Arg(10000);

KESSEL_BENCH_MAIN();
