// The section command on a board of 10^3 solids (a grid of pads on a
// substrate, all across z = 0), against the same BRepAlgoAPI_Common cuts of
// the same solids with the XY plane called directly. Ours does the whole
// command: the cuts, the new sheet parts with their IDs and names, the
// sources deleted, the results put on the design plane, the kernel's undo
// recorded into the command; it is undone, untimed, after each run. Both
// sides' total section areas are compared once before timing.
#include <cmath>
#include <cstdio>
#include <memory>

#include "bench/PeerRatio.h"
#include "host/appframe/QuorraApp.h"
#include "host/kernel/KernelPeers.h"
#include "host/kernel/TestModels.h"
#include "kessel/KesselInit.h"
#include "kessel/model/Create2DDesignParameters.h"
#include "kessel/model/testing/ModelTestSupport.h"

namespace {

constexpr int kSolids = 1000;

std::vector<kernelpeers::Solid> Board() {
  std::vector<kernelpeers::Solid> solids;
  solids.push_back(kernelpeers::Solid::Box({-100, -100, -0.8}, {200, 200, 1.6}));
  for (int i = 1; i < kSolids; ++i) {
    const double x = -95 + (i % 32) * 6, y = -95 + (i / 32) * 6;
    solids.push_back(i % 3 == 0 ? kernelpeers::Solid::Cylinder({x + 1, y + 1, -1}, 1, 2)
                                : kernelpeers::Solid::Box({x, y, -1}, {2, 2, 2}));
  }
  return solids;
}

double TotalSheetArea(IGeometryManager& g) {
  double area = 0;
  for (const auto& [id, shape] : modeltest::Shapes(g))
    if (shape.kind == k_SheetBody) area += shape.size;
  return area;
}

struct Ours {
  QuorraApp app;
  modeltest::ModelFactory factory;
  QuorraProject project{L"Bench"};
  modeltest::ModelDesign* design = nullptr;
  DesignInstanceBase* instance = nullptr;
  CCreate2DDesignParameters params;
  Ours() {
    InitializeKessel(&app);
    design = static_cast<modeltest::ModelDesign*>(
        project.GetDesignMgr()->AddDesign(factory.CreateDesign(&project, L"Board")));
    instance = design->AddInstance(design->CreateDesignInstance(L"Board"));
    int n = 0;
    for (const kernelpeers::Solid& s : Board()) {
      const AString name = AString::Formatted(L"S%d", n++);
      if (s.cylinder)
        testmodels::MakeCylinder(*design->geometry, name, s.origin, s.size.x, s.size.z);
      else
        testmodels::MakeBox(*design->geometry, name, s.origin, s.size);
    }
    params.SetCoordinateSystem(L"Global");
  }
  ~Ours() {
    project.GetCommandExecutor().ClearHistory();
    InitializeKessel(nullptr);
  }
  bool Section() {
    return design->Paste3DDesignDataInto2D(instance, modeltest::EmptyModelBlock(), params, design->geometry.get());
  }
};

bool g_Checked = false;

void Check() {
  if (g_Checked) return;
  g_Checked = true;
  Ours ours;
  kernelpeers::CCommonCuts peer(Board());
  const double expected = peer.Cut();
  if (!ours.Section()) {
    std::fprintf(stderr, "section_bench: the section command failed\n");
    std::exit(1);
  }
  const double got = TotalSheetArea(*ours.design->geometry);
  if (std::abs(got - expected) > 1e-9 * expected) {
    std::fprintf(stderr, "section_bench: areas differ: ours %.17g, peer %.17g\n", got, expected);
    std::exit(1);
  }
}

void BM_SectionCommand(benchmark::State& state) {
  Check();
  Ours ours;
  for (auto _ : state) {
    if (!ours.Section()) state.SkipWithError("section failed");
    state.PauseTiming();
    if (!ours.project.Undo()) state.SkipWithError("undo failed");
    state.ResumeTiming();
  }
}

void BM_CommonCuts(benchmark::State& state) {
  Check();
  kernelpeers::CCommonCuts peer(Board());
  for (auto _ : state) benchmark::DoNotOptimize(peer.Cut());
}

}  // namespace

BENCHMARK(BM_SectionCommand)->Name("Section1000Solids:Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommonCuts)->Name("Section1000Solids:BRepAlgoAPI_Common")->Unit(benchmark::kMillisecond);

KESSEL_BENCH_MAIN();
