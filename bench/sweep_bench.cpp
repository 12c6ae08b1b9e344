// Sweep points against numpy: 10^6 points of a sweep by linear count (numpy
// linspace) and by log scale (numpy logspace), and the validation of a sweep
// of 10^6 single points (numpy: the same neighbour and range checks on an
// array). numpy runs in one python3 process kept beside the run
// (PeerProcess) and is asked for one call per iteration, so that its runs
// interleave with ours; it times each call itself by the CPU time of its
// process (time.process_time), the clock our side is compared by, and its
// times are handed to the benchmark as manual times.
//
// Each case also reports the peak bytes allocated per point: ours counted by
// a replaced operator new, numpy's by tracemalloc (which sees numpy's arrays).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "PeerProcess.h"
#include "PeerRatio.h"
#include "kessel/solvesetup/SolutionSweep.h"

// ---- Allocation counting -----------------------------------------------------

namespace {
std::atomic<long long> g_Current{0};
std::atomic<long long> g_Peak{0};
}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n + 16);
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  const long long now = g_Current += static_cast<long long>(n);
  long long peak = g_Peak.load();
  while (now > peak && !g_Peak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  char* base = static_cast<char*>(p) - 16;
  g_Current -= static_cast<long long>(*reinterpret_cast<std::size_t*>(base));
  std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr int kPoints = 1000000;
// 6 decades at this many samples give 1000003 points.
constexpr int kSamplesPerDecade = 166667;

class PlainSweep : public CSolutionSweep {
public:
  PlainSweep() : CSolutionSweep(Units::kFrequency, true) {}
  std::unique_ptr<MUndoableObject> Clone() const override { return nullptr; }
  bool RequiresResolve(CSolutionSweep*) override { return false; }
  bool CheckStartValue(double) override { return true; }
};

// ---- numpy, timed in its own process ------------------------------------------

// Requests: "peak <case>" answers the peak bytes of one call (tracemalloc,
// which sees numpy's arrays); "time <case>" runs it once and answers the
// seconds it took.
const char* const kNumpyScript = R"PY(
import sys, time, tracemalloc
import numpy as np
N, SPD = 1000000, 166667
x = np.linspace(1e9, 2e9, N)
def check():
    return x.size > 0 and not np.any(x[1:] == x[:-1]) and not (x[0] > x[-1])
cases = {"LinearCount": lambda: np.linspace(1e9, 2e9, N),
         "LogScale": lambda: np.logspace(3.0, 9.0, 6 * SPD + 1),
         "IsValidSinglePoints": check}
while True:
    line = sys.stdin.readline()
    if not line:
        break
    what, name = line.split()
    f = cases[name]
    if what == "peak":
        f()
        tracemalloc.start()
        r = f()
        peak = tracemalloc.get_traced_memory()[1]
        tracemalloc.stop()
        print(peak, flush=True)
    else:
        t = time.process_time(); r = f(); t = time.process_time() - t
        print("%.9f" % t, flush=True)
)PY";

PeerProcess& Numpy() {
  static const std::unique_ptr<PeerProcess> peer = PeerProcess::RunScript({"/usr/bin/python3"}, kNumpyScript);
  return *peer;
}

// Starts numpy; false when it does not run.
bool StartNumpy() {
  std::string answer;
  const bool ok = Numpy().Ask("peak LinearCount", answer);
  if (!ok) std::fprintf(stderr, "sweep_bench: numpy run failed (is python3-numpy installed?)\n");
  return ok;
}

void BM_Numpy(benchmark::State& state, const std::string& name) {
  std::string peak;
  if (!Numpy().Ask("peak " + name, peak)) {
    state.SkipWithError("numpy did not run");
    return;
  }
  Numpy().TimeEach(state, "time " + name, "numpy did not run");
  state.counters["peak_B/pt"] = std::stod(peak) / kPoints;
}

// ---- ours -----------------------------------------------------------------------

template <class F>
void RunOurs(benchmark::State& state, F&& body) {
  long long peak = 0;
  for (auto _ : state) {
    const long long before = g_Current.load();
    g_Peak = before;
    body();
    peak = std::max(peak, g_Peak.load() - before);
  }
  state.counters["peak_B/pt"] = static_cast<double>(peak) / kPoints;
}

void BM_LinearCountOurs(benchmark::State& state) {
  PlainSweep s;
  s.SetLinearCount(FloatValue(1e9, Units::kGigaHertz), FloatValue(2e9, Units::kGigaHertz), kPoints);
  RunOurs(state, [&] {
    std::vector<FloatValue> v;
    s.GetSweepValues(v);
    benchmark::DoNotOptimize(v.data());
    if (v.size() != static_cast<size_t>(kPoints)) state.SkipWithError("wrong count");
  });
}

void BM_LogScaleOurs(benchmark::State& state) {
  PlainSweep s;
  // Set once without making the points: the benchmark makes them.
  s.SetLinearCount(FloatValue(1e3, Units::kKiloHertz), FloatValue(1e9, Units::kGigaHertz), 2);
  RunOurs(state, [&] {
    std::vector<FloatValue> v = s.MakeLogScaleValues(FloatValue(1e3, Units::kKiloHertz),
                                                     FloatValue(1e9, Units::kGigaHertz), kSamplesPerDecade);
    benchmark::DoNotOptimize(v.data());
    if (v.size() != 6u * kSamplesPerDecade + 1) state.SkipWithError("wrong count");
  });
}

void BM_IsValidSinglePointsOurs(benchmark::State& state) {
  PlainSweep s;
  s.SetName(L"Sweep1");
  PlainSweep maker;
  maker.SetLinearCount(FloatValue(1e9, Units::kGigaHertz), FloatValue(2e9, Units::kGigaHertz), kPoints);
  std::vector<FloatValue> points;
  maker.GetSweepValues(points);
  s.SetSinglePoints(points);
  RunOurs(state, [&] {
    const bool ok = s.IsValid();
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("sweep reported invalid");
  });
}

}  // namespace

BENCHMARK(BM_LinearCountOurs)->Name("LinearCount:Ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Numpy, lc, std::string("LinearCount"))
    ->Name("LinearCount:numpy.linspace")->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogScaleOurs)->Name("LogScale:Ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Numpy, ls, std::string("LogScale"))
    ->Name("LogScale:numpy.logspace")->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsValidSinglePointsOurs)->Name("IsValidSinglePoints:Ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Numpy, iv, std::string("IsValidSinglePoints"))
    ->Name("IsValidSinglePoints:numpy")->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, StartNumpy); }
