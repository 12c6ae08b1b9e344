// Matrix reordering against numpy: a user order of n items (n = 100, 1000,
// 3000) applied to an n x n complex matrix, ours through
// SortOrderMgr::ReorderMatrix (the order computed from the items' names and
// ids, then the rows and columns permuted), numpy's as m[np.ix_(p, p)] on the
// same matrix and permutation. numpy runs in one python3 process kept beside
// the run (PeerProcess), asked for one call per iteration so that its runs
// interleave with ours; it times each call by the CPU time of its process
// (time.process_time), the clock our side is compared by. Before timing,
// both results are compared at sampled elements and ours in full.
//
// Also reported (no peer): reading a mesh statistics file of 10^5 rows whose
// first fields name 10^5 bodies of a model (built once per run, untimed).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "PeerProcess.h"
#include "PeerRatio.h"
#include "host/kernel/GeometryManager.h"
#include "kessel/model/GeomHelper.h"
#include "kessel/solution/ExportMeshInfoCmd.h"
#include "kessel/solution/SortOrderMgr.h"

namespace {

const int kSizes[] = {100, 1000, 3000};

// Items 0..n-1 named "P<k>"; the user order is a seeded permutation.
class BenchOrder : public SortOrderMgr {
public:
  explicit BenchOrder(int n) : SortOrderMgr(L"S") {
    for (int i = 0; i < n; ++i) {
      ids.push_back(i);
      names.push_back(AString(L"P") + AString(static_cast<long long>(i)));
    }
  }
  std::vector<long> ids;
  std::vector<AString> names;
  bool GetIDName(long id, AString& name) override {
    if (id < 0 || static_cast<size_t>(id) >= names.size()) return false;
    name = names[static_cast<size_t>(id)];
    return true;
  }
  void GetGroupIDs(std::vector<long>& out, const AString&) override { out = ids; }
  void OnSortOrderChanged(QuorraCommand*) override {}
};

std::vector<long> Permutation(int n) {
  std::vector<long> p(static_cast<size_t>(n));
  std::iota(p.begin(), p.end(), 0L);
  std::mt19937 rng(20261215u + static_cast<unsigned>(n));
  std::shuffle(p.begin(), p.end(), rng);
  return p;
}

cmat Matrix(int n) {
  cmat m(static_cast<size_t>(n), static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) m[i][j] = {double(i) * n + j, -double(i + 2 * j)};
  return m;
}

std::string PermFile(int n) {
  return (std::filesystem::temp_directory_path() / ("kessel-sortorder-" + std::to_string(getpid()) + "-" +
                                                    std::to_string(n) + ".txt"))
      .string();
}

// ---- numpy, timed in its own process ------------------------------------------

// Samples of numpy's result per size: r[a, b] at the sampled places.
std::map<int, std::vector<std::pair<double, double>>>& NumpySamples() {
  static std::map<int, std::vector<std::pair<double, double>>> samples;
  return samples;
}

// Requests: "load <n> <file>" makes the matrix and reads the permutation,
// answering the sampled elements of the result; "time <n>" reorders once,
// answering the seconds it took.
const char* const kNumpyScript = R"PY(
import sys, time
import numpy as np
data = {}
while True:
    line = sys.stdin.readline()
    if not line:
        break
    w = line.split()
    n = int(w[1])
    if w[0] == 'load':
        p = np.loadtxt(w[2], dtype=np.int64).reshape(-1)
        i = np.arange(n, dtype=np.float64)
        m = (i[:, None] * n + i[None, :]) + 1j * (-(i[:, None] + 2 * i[None, :]))
        data[n] = (m, p)
        r = m[np.ix_(p, p)]
        k = [0, 1, n // 3, n // 2, n - 1]
        print(*['%r %r' % (r[a, b].real, r[a, b].imag) for a in k for b in k], flush=True)
    else:
        m, p = data[n]
        t = time.process_time(); r = m[np.ix_(p, p)]; t = time.process_time() - t
        print('%.9f' % t, flush=True)
)PY";

std::vector<size_t> SamplePlaces(int n) {
  return {0, 1, static_cast<size_t>(n / 3), static_cast<size_t>(n / 2), static_cast<size_t>(n - 1)};
}

PeerProcess& Numpy() {
  static const std::unique_ptr<PeerProcess> peer = PeerProcess::RunScript({"/usr/bin/python3"}, kNumpyScript);
  return *peer;
}

// Starts numpy and hands it every size's data; false when it does not run.
bool StartNumpy() {
  bool ok = Numpy().IsRunning();
  for (int n : kSizes) {
    {
      std::ofstream pf(PermFile(n));
      for (long v : Permutation(n)) pf << v << '\n';
    }
    std::string answer;
    ok = ok && Numpy().Ask("load " + std::to_string(n) + " " + PermFile(n), answer);
    std::remove(PermFile(n).c_str());
    std::istringstream l(answer);
    for (double re, im; l >> re >> im;) NumpySamples()[n].emplace_back(re, im);
  }
  if (!ok) std::fprintf(stderr, "sortorder_bench: numpy run failed (is python3-numpy installed?)\n");
  return ok;
}

// Ours against the permutation's own meaning in full, and against numpy at
// the sampled places.
bool SameResults(int n, std::string& why) {
  BenchOrder order(n);
  const std::vector<long> p = Permutation(n);
  order.SetSortOrder(p, L"G");
  cmat m = Matrix(n);
  if (!order.ReorderMatrix(m, L"G")) {
    why = "ReorderMatrix reported nothing to do";
    return false;
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (m[i][j] != std::complex<double>(double(p[i]) * n + p[j], -double(p[i] + 2 * p[j]))) {
        why = "element " + std::to_string(i) + "," + std::to_string(j) + " differs from the permutation";
        return false;
      }
  const std::vector<std::pair<double, double>>& samples = NumpySamples()[n];
  const std::vector<size_t> k = SamplePlaces(n);
  if (samples.size() != k.size() * k.size()) {
    why = "numpy gave no samples";
    return false;
  }
  for (size_t a = 0; a < k.size(); ++a)
    for (size_t b = 0; b < k.size(); ++b)
      if (m[k[a]][k[b]] != std::complex<double>(samples[a * k.size() + b].first, samples[a * k.size() + b].second)) {
        why = "numpy and ours differ";
        return false;
      }
  return true;
}

void BM_ReorderNumpy(benchmark::State& state) {
  Numpy().TimeEach(state, "time " + std::to_string(state.range(0)), "numpy did not run");
}

void BM_ReorderOurs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string why;
  if (!SameResults(n, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  BenchOrder order(n);
  order.SetSortOrder(Permutation(n), L"G");
  cmat m = Matrix(n);
  // Every call does the same work (the data it moves does not matter).
  for (auto _ : state) {
    const bool done = order.ReorderMatrix(m, L"G");
    benchmark::DoNotOptimize(done);
  }
}

// ---- mesh statistics: 10^5 rows against 10^5 bodies ------------------------------

// The model is built once per process, outside every timing: a sheet
// rectangle per body is the cheapest real body of the kernel (a box costs
// twice the time and memory and changes nothing the reader does).
const std::vector<std::int32_t>& MeshModelBodies(int bodies, IGeometryManager*& model) {
  static std::unique_ptr<IGeometryManager> geometry;
  static std::vector<std::int32_t> ids;
  if (!geometry) {
    geometry = CreateGeometryManager();
    IGeomOperationsManager* ops = geometry->GetOperationsManager();
    ids.reserve(static_cast<size_t>(bodies));
    for (int i = 0; i < bodies; ++i)
      ids.push_back(
          ops->CreateRectangle(AString(L"Body") + AString(static_cast<long long>(i)), 2, {3.0 * i, 0, 0}, 1, 1));
  }
  model = geometry.get();
  return ids;
}

void BM_ReadMeshStats(benchmark::State& state) {
  const int bodies = static_cast<int>(state.range(0));
  IGeometryManager* model = nullptr;
  const std::vector<std::int32_t>& ids = MeshModelBodies(bodies, model);
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("kessel-meshstats-" + std::to_string(getpid()) + ".txt"))
                               .string();
  {
    std::ofstream out(file);
    out << "Body|Tetrahedra|Min edge|Max edge|Mean volume\n";
    for (size_t i = 0; i < ids.size(); ++i) out << ids[i] << '|' << (100 + i % 900) << "|0.001|0.25|1.5e-9\n";
  }
  CGeomHelper helper(model, nullptr);
  long long expectTotal = 0;
  for (size_t i = 0; i < ids.size(); ++i) expectTotal += 100 + static_cast<long long>(i % 900);
  auto read = [&](benchmark::State* timed) {
    int total = 0, second = 0;
    std::vector<AString> header;
    std::vector<std::vector<AString>> rows;
    ExportMeshInfoCmd::ReadMeshStatsFromFiles(helper, {AString(file)}, total, second, header, rows);
    const bool ok = rows.size() == ids.size() && total == expectTotal && !rows.empty() &&
                    rows.back()[0] == AString(L"Body") + AString(static_cast<long long>(bodies - 1));
    if (!ok && timed) timed->SkipWithError("rows, names or total wrong");
    benchmark::DoNotOptimize(total);
    return ok;
  };
  // The first read after building also builds the model's ID index (a cache
  // any session has warm long before it shows mesh statistics); it and the
  // result check stay out of the timing.
  if (!read(nullptr)) {
    state.SkipWithError("rows, names or total wrong");
    std::remove(file.c_str());
    return;
  }
  for (auto _ : state) read(&state);
  std::remove(file.c_str());
  state.SetItemsProcessed(state.iterations() * bodies);
}

}  // namespace

BENCHMARK(BM_ReorderOurs)->Name("ReorderMatrix:Ours")->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReorderNumpy)
    ->Name("ReorderMatrix:numpy.ix_")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMeshStats)->Name("ReadMeshStats@100000 bodies")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, StartNumpy); }
