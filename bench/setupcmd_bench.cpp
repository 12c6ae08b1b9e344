// Sweep commands in a setup of 10^3 to 10^5 sweeps: paste a sweep whose name
// is taken (the command finds a unique name), then insert a sweep and undo the
// insert, all through the project's executor. Ours finds names from the
// list's own index (names, IDs and the taken indices of each stem, kept as
// sweeps come and go), so a paste does not walk the sweeps and building a
// setup of 10^5 sweeps is linear. There is no outside peer for a command on
// our own sweep list, so this prints growth alone: how the time grows with
// the number of sweeps. For scale beside it, the same list answering as a
// name server without an index does (listing every name into a sorted set on
// each look-up) is printed as a growth line of its own ("@ListedNames"), in
// no ratio. Both paste the same sweep under the same name (checked).
#include <memory>

#include "bench/PeerRatio.h"
#include "host/appframe/QuorraApp.h"
#include "host/viewkit/Clipboard.h"
#include "kessel/KesselInit.h"
#include "kessel/solvesetup/testing/SetupTestProduct.h"

namespace {

// The sweep list answering look-ups by listing every name, as a name server
// that keeps no index does.
class ListedSweepSetup : public setuptest::TestSetup {
public:
  class Listed : public CSolutionSweepList {
  protected:
    bool LookUpName(const AString&, bool&) const override { return false; }
  };
  CSolutionSweepList* GetSweeps() override { return &m_Listed; }

private:
  Listed m_Listed;
};

template <class Setup>
void BM_PasteInsertUndo(benchmark::State& state) {
  static QuorraApp app;
  InitializeKessel(&app);
  const int n = static_cast<int>(state.range(0));
  setuptest::SetupTestBench b;
  auto owned = std::make_unique<Setup>();
  owned->SetName(L"Setup1");
  auto* setup = static_cast<setuptest::TestSetup*>(b.Mgr()->AddSetup(std::move(owned)));
  for (int i = 1; i <= n; ++i) b.AddSweep(setup, AString::Formatted(L"Sweep%d", i));
  CSolutionSweep* first = setup->GetSweeps()->GetSweep(0);
  b.Exec(std::make_unique<CCopySolutionSweepCommand>(b.instance, b.Module(), first));
  const AString expected = AString::Formatted(L"Sweep%d", n + 1);
  for (auto _ : state) {
    bool ok = b.Exec(std::make_unique<setuptest::TestPasteSweepCmd>(b.instance, b.Module(), L"Setup1"));
    ok = ok && setup->GetSweeps()->GetSweep(static_cast<size_t>(n))->GetName() == expected;
    auto s = std::make_unique<CFrequencySweep>();
    s->SetName(L"Extra");
    ok = ok && b.Exec(std::make_unique<setuptest::TestInsertSweepCmd>(b.instance, b.Module(), L"Setup1", s.release()));
    ok = ok && b.project.Undo() && b.project.Undo();
    ok = ok && setup->GetSweeps()->GetCount() == static_cast<size_t>(n);
    if (!ok) state.SkipWithError("wrong answer");
    // The undone commands leave with the redo history on the next command.
    b.Executor().ClearHistory();
    b.Executor().GetScriptRecorder().Clear();
  }
}

BENCHMARK(BM_PasteInsertUndo<setuptest::TestSetup>)
    ->Name("PasteInsertUndo:Ours")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PasteInsertUndo<ListedSweepSetup>)
    ->Name("PasteInsertUndo@ListedNames")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

KESSEL_BENCH_MAIN();
