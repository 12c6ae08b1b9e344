// The point list of the "Edit Sweep" dialog with 10^3 and 10^4 points,
// headless: one keystroke in the single-point edit (the Change button's
// check walks the list), one insert (sorted, then the grid refilled), and
// Display of a linear-count sweep. Each case of ours runs at both sizes for
// its growth line (linear work grows tenfold). The peer is the same work done
// by hand on plain vectors: numbers kept sorted beside their texts, an insert
// by binary search, the duplicate test by a linear walk, the display by
// formatting each generated number; it shows what the dialog's own
// bookkeeping (grid, list, text parsing) costs on top.
#include <algorithm>
#include <memory>

#include "bench/PeerRatio.h"
#include "host/appframe/QuorraApp.h"
#include "host/plinth/FloatValue.h"
#include "host/viewkit/Desktop.h"
#include "kessel/KesselInit.h"
#include "kessel/solvesetup/FrequencySweepDlg.h"
#include "kessel/solvesetup/testing/SetupTestProduct.h"
#include "plinthutils/BaseMath.h"

namespace {

struct DialogBench {
  QuorraApp app;
  QuorraDesktop desktop;
  std::unique_ptr<setuptest::SetupTestBench> bench;
  CFrequencySweep* sweep = nullptr;
  std::unique_ptr<CFrequencySweepDlg> dlg;

  // A SinglePoints sweep of n points 1, 2, ... n MHz (or LinearCount).
  DialogBench(int n, bool single) {
    InitializeKessel(&app);
    desktop.SetMessageManager(app.GetMessageManager());
    SetGlobalIDesktop(&desktop);
    bench = std::make_unique<setuptest::SetupTestBench>();
    auto* setup = bench->AddSetup(L"Setup1");
    sweep = bench->AddSweep(setup, L"Sweep1");
    if (single) {
      std::vector<FloatValue> points;
      for (int i = 1; i <= n; ++i) points.emplace_back(i * 1e6, Units::kMegaHertz);
      sweep->SetSinglePoints(points, std::vector<bool>(points.size(), false));
    } else {
      sweep->SetLinearCount(FloatValue(1e6, Units::kMegaHertz), FloatValue(n * 1e6, Units::kMegaHertz), n, false, false);
    }
    dlg = std::make_unique<CFrequencySweepDlg>(sweep, bench->instance, L"Bench\\FrequencySweep", nullptr);
    dlg->Create();
  }
  ~DialogBench() {
    dlg.reset();
    bench.reset();
    SetGlobalIDesktop(nullptr);
    InitializeKessel(nullptr);
  }
};

void BM_KeystrokeOurs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  DialogBench b(n, true);
  b.dlg->GetDlgItem(5114)->SetWindowText(L"0.5");  // 0.5 MHz: in no row, so every row is compared
  b.dlg->GetGrid().SelectRow(0);
  for (auto _ : state) b.dlg->SetControlsForListSel();
  if (!b.dlg->GetDlgItem(5126)->IsWindowEnabled()) state.SkipWithError("Change should be enabled");
}

void BM_InsertOurs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  DialogBench b(n, true);
  double f = 0.25;
  for (auto _ : state) {
    state.PauseTiming();
    b.dlg->GetDlgItem(5114)->SetWindowText(AString::Formatted(L"%g", f));
    state.ResumeTiming();
    b.dlg->UserClick(5124);
    state.PauseTiming();
    if (b.dlg->GetGrid().GetNumRows() != n + 1) state.SkipWithError("not inserted");
    b.dlg->GetGrid().UserSelectRows({0});
    b.dlg->UserClick(5127);
    state.ResumeTiming();
  }
}

void BM_DisplayOurs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  DialogBench b(n, false);
  for (auto _ : state) {
    b.dlg->UserClick(5125);
    if (b.dlg->GetGrid().GetNumRows() != n) state.SkipWithError("wrong point count");
  }
}

// ---- the peer: plain vectors

struct PlainList {
  std::vector<double> numbers;
  std::vector<AString> texts;
  explicit PlainList(int n) {
    for (int i = 1; i <= n; ++i) {
      numbers.push_back(i * 1e6);
      texts.push_back(FloatValue(i * 1e6, Units::kMegaHertz).GetValueText(true));
    }
  }
};

void BM_KeystrokePlain(benchmark::State& state) {
  PlainList l(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    FloatValue single;
    single.SetValueText(L"0.5MHz", Units::kNoUnits);
    bool found = false;
    for (double d : l.numbers) found = found || AreDoublesEqual_G(d, single.GetValue(), 1e-14, 0);
    benchmark::DoNotOptimize(found);
  }
}

void BM_InsertPlain(benchmark::State& state) {
  PlainList l(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    FloatValue v;
    v.SetValueText(L"0.25MHz", Units::kNoUnits);
    bool found = false;
    for (double d : l.numbers) found = found || AreDoublesEqual_G(d, v.GetValue(), 1e-14, 0);
    const auto at = std::upper_bound(l.numbers.begin(), l.numbers.end(), v.GetValue()) - l.numbers.begin();
    l.numbers.insert(l.numbers.begin() + at, v.GetValue());
    l.texts.insert(l.texts.begin() + at, v.GetValueText(true));
    benchmark::DoNotOptimize(found);
    state.PauseTiming();
    l.numbers.erase(l.numbers.begin() + at);
    l.texts.erase(l.texts.begin() + at);
    state.ResumeTiming();
  }
}

void BM_DisplayPlain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<AString> texts;
  for (auto _ : state) {
    texts.clear();
    FloatValue f(1e6, Units::kMegaHertz);
    const double step = (n * 1e6 - 1e6) / (n - 1);
    for (int i = 0; i < n; ++i) {
      texts.push_back(f.GetValueText(true));
      f += step;
    }
    benchmark::DoNotOptimize(texts.data());
  }
}

BENCHMARK(BM_KeystrokeOurs)->Name("Keystroke:Ours")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokePlain)->Name("Keystroke:PlainVectors")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertOurs)->Name("Insert:Ours")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertPlain)->Name("Insert:PlainVectors")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DisplayOurs)->Name("Display:Ours")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DisplayPlain)->Name("Display:PlainVectors")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

KESSEL_BENCH_MAIN();
