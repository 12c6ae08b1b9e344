// Matrix reordering against numpy: a user order of n items (n = 100, 1000,
// 3000) applied to an n x n complex matrix, ours through
// SortOrderMgr::ReorderMatrix (the order computed from the items' names and
// ids, then the rows and columns permuted), numpy's as m[np.ix_(p, p)] on the
// same matrix and permutation. numpy runs in one python3 process started at
// the beginning of the run and times each call by the CPU time of its
// process (time.process_time), the clock our side is compared by. Before
// timing, both results are compared at sampled elements and ours in full.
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

struct NumpyRun {
  std::vector<double> seconds;
  std::vector<std::pair<double, double>> samples;  // r[a, b] at the sampled places
};
std::map<int, NumpyRun>& Numpy() {
  static std::map<int, NumpyRun> runs;
  return runs;
}

const char* const kNumpyScript = R"PY(
import sys, time
import numpy as np
REPS = 10
for arg in sys.argv[1:]:
    n, path = arg.split('=', 1)
    n = int(n)
    p = np.loadtxt(path, dtype=np.int64).reshape(-1)
    i = np.arange(n, dtype=np.float64)
    m = (i[:, None] * n + i[None, :]) + 1j * (-(i[:, None] + 2 * i[None, :]))
    r = m[np.ix_(p, p)]
    times = []
    for _ in range(REPS):
        t = time.process_time(); r = m[np.ix_(p, p)]; times.append(time.process_time() - t)
    k = [0, 1, n // 3, n // 2, n - 1]
    print(n, *times)
    print(n, *['%r %r' % (r[a, b].real, r[a, b].imag) for a in k for b in k])
)PY";

std::vector<size_t> SamplePlaces(int n) {
  return {0, 1, static_cast<size_t>(n / 3), static_cast<size_t>(n / 2), static_cast<size_t>(n - 1)};
}

bool RunNumpy() {
  std::string args;
  for (int n : kSizes) {
    std::ofstream f(PermFile(n));
    for (long v : Permutation(n)) f << v << '\n';
    // Appended piece by piece: GCC 12's -Wrestrict misreads `" " + std::string&&`
    // (a false overlap in the inlined insert) in optimised builds.
    args += ' ';
    args += std::to_string(n);
    args += '=';
    args += PermFile(n);
  }
  char path[] = "/tmp/kessel-sortorder-bench-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return false;
  FILE* f = fdopen(fd, "w");
  std::fputs(kNumpyScript, f);
  std::fclose(f);
  FILE* p = popen((std::string("/usr/bin/python3 ") + path + args + " 2>&1").c_str(), "r");
  if (!p) return false;
  std::string out;
  char buf[4096];
  while (size_t got = std::fread(buf, 1, sizeof buf, p)) out.append(buf, got);
  const int status = pclose(p);
  std::remove(path);
  for (int n : kSizes) std::remove(PermFile(n).c_str());
  if (status != 0) {
    std::fprintf(stderr, "sortorder_bench: numpy run failed (is python3-numpy installed?)\n%s", out.c_str());
    return false;
  }
  std::istringstream in(out);
  std::string line;
  for (bool times = true; std::getline(in, line); times = !times) {
    std::istringstream l(line);
    int n = 0;
    l >> n;
    NumpyRun& run = Numpy()[n];
    if (times) {
      for (double s; l >> s;) run.seconds.push_back(s);
    } else {
      for (double re, im; l >> re >> im;) run.samples.emplace_back(re, im);
    }
  }
  return true;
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
  const NumpyRun& run = Numpy()[n];
  const std::vector<size_t> k = SamplePlaces(n);
  if (run.samples.size() != k.size() * k.size()) {
    why = "numpy gave no samples";
    return false;
  }
  for (size_t a = 0; a < k.size(); ++a)
    for (size_t b = 0; b < k.size(); ++b)
      if (m[k[a]][k[b]] != std::complex<double>(run.samples[a * k.size() + b].first,
                                                 run.samples[a * k.size() + b].second)) {
        why = "numpy and ours differ";
        return false;
      }
  return true;
}

void BM_ReorderNumpy(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto it = Numpy().find(n);
  if (it == Numpy().end() || it->second.seconds.empty()) {
    state.SkipWithError("numpy did not run");
    return;
  }
  size_t i = 0;
  for (auto _ : state) state.SetIterationTime(it->second.seconds[i++ % it->second.seconds.size()]);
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

int main(int argc, char** argv) {
  std::vector<char*> args = WithRunDefaults(argc, argv);
  argc = static_cast<int>(args.size()) - 1;
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const bool numpy = RunNumpy();
  PeerRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return numpy ? 0 : 1;
}
