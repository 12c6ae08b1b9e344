// GDSII writing against KLayout's GDSII writer, in the same run:
//  - GdsWrite1e6: 10^6 polygons (8 to 64 points, every fourth with a square
//    hole) on four layers written as one GDSII file. Ours: GDSIIExporter
//    from polygons with holes in metres (holes joined into one contour,
//    coordinates rounded to nanometres, records written). KLayout: the same
//    polygons built in its own process from the same generator (untimed),
//    then its `Layout.write` call alone, timed by its process CPU clock, the
//    clock ours is measured by. The polygons are made by the same integer
//    generator on both sides, in both the generator's points are whole
//    nanometres. Both files are read back by KLayout afterwards: polygon
//    count and area per layer must agree, or the case reports an error.
//
// KLayout is run once: it builds the layout, writes it three times (one per
// repetition of the case) and reports each write's time.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PeerRatio.h"
#include "kessel/export/GDSIIExporter.h"

namespace {

constexpr int kPolygons = 1000000;
constexpr int kChunk = 10000;
constexpr int kLayers = 4;
constexpr int kPeerWrites = 3;

// The generator both sides run: a 64-bit LCG, its high bits as draws.
struct Lcg {
  std::uint64_t x = 20261215;
  std::uint64_t Next() {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    return x >> 33;
  }
};

// One polygon in whole nanometres: a star-shaped outline around a grid
// point, and for every fourth a square hole in its middle.
struct NmPolygon {
  int layer = 1;
  std::vector<std::pair<long long, long long>> outline, hole;
};

NmPolygon MakePolygon(int i, Lcg& g) {
  NmPolygon p;
  p.layer = 1 + i % kLayers;
  const long long cx = static_cast<long long>(i % 1000) * 20000, cy = static_cast<long long>(i / 1000) * 20000;
  const int n = 8 + static_cast<int>(g.Next() % 57);
  const long long r = 5000 + static_cast<long long>(g.Next() % 3000);
  for (int k = 0; k < n; ++k) {
    const long long rk = r - static_cast<long long>(g.Next() % 2000);
    const double a = 2.0 * M_PI * k / n;
    p.outline.emplace_back(cx + static_cast<long long>(std::floor(rk * std::cos(a) + 0.5)),
                           cy + static_cast<long long>(std::floor(rk * std::sin(a) + 0.5)));
  }
  if (i % 4 == 0) {
    const long long h = r / 4;
    p.hole = {{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}};
  }
  return p;
}

const char* kPeerScript = R"PY(
import math, time, pya
N = int(n); LAYERS = 4; M = (1 << 64) - 1
x = 20261215
def nxt():
    global x
    x = (x * 6364136223846793005 + 1442695040888963407) & M
    return x >> 33
ly = pya.Layout()
ly.dbu = 0.001
top = ly.create_cell("peer")
idx = [ly.layer(l + 1, 0) for l in range(LAYERS)]
for i in range(N):
    cx = (i % 1000) * 20000; cy = (i // 1000) * 20000
    k_n = 8 + nxt() % 57
    r = 5000 + nxt() % 3000
    pts = []
    for k in range(k_n):
        rk = r - nxt() % 2000
        a = 2.0 * math.pi * k / k_n
        pts.append(pya.Point(cx + math.floor(rk * math.cos(a) + 0.5), cy + math.floor(rk * math.sin(a) + 0.5)))
    poly = pya.Polygon(pts)
    if i % 4 == 0:
        h = r // 4
        poly.insert_hole([pya.Point(cx - h, cy - h), pya.Point(cx + h, cy - h), pya.Point(cx + h, cy + h), pya.Point(cx - h, cy + h)])
    top.shapes(idx[i % LAYERS]).insert(poly)
for rep in range(int(writes)):
    t0 = time.process_time()
    ly.write(out)
    print("write %.9f" % (time.process_time() - t0))
def summary(path, tag):
    rd = pya.Layout(); rd.read(path)
    c = rd.top_cell()
    for li in rd.layer_indexes():
        info = rd.get_info(li); count = 0; area = 0
        for s in c.shapes(li).each():
            count += 1; area += s.polygon.area()
        print("%s %d %d %d" % (tag, info.layer, count, area))
summary(out, "peer")
summary(ours, "ours")
)PY";

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / ("kessel-gdsbench-" + std::to_string(getpid()) + name)).string();
}

GDSIILayerMap LayerMap() {
  GDSIILayerMap m;
  for (int l = 1; l <= kLayers; ++l) m[AString::Formatted(L"L%d", l)] = GDSIILayerInfo{static_cast<std::int16_t>(l), true};
  return m;
}

// Writes the polygons with our writer; only the writer's calls are timed.
bool WriteOurs(benchmark::State* state, const std::string& path) {
  std::ofstream os(path, std::ios::binary | std::ios::trunc);
  GDSIIExporter gds(LayerMap(), LongFileName(AString::FromUtf8(path)), os, 0, ArcDiscretization());
  Lcg g;
  for (int start = 0; start < kPolygons; start += kChunk) {
    if (state) state->PauseTiming();
    std::vector<std::vector<geom::PolygonWithHoles>> byLayer(kLayers);
    for (int i = start; i < start + kChunk && i < kPolygons; ++i) {
      const NmPolygon p = MakePolygon(i, g);
      std::vector<geom::Point> outline;
      for (auto [x, y] : p.outline) outline.emplace_back(x * 1e-9, y * 1e-9);
      geom::PolygonWithHoles pwh(geom::Polygon(outline, true), geom::PolygonCollection());
      if (!p.hole.empty()) {
        std::vector<geom::Point> hole;
        for (auto [x, y] : p.hole) hole.emplace_back(x * 1e-9, y * 1e-9);
        pwh.AddHole(geom::Polygon(hole, true));
      }
      byLayer[p.layer - 1].push_back(pwh);
    }
    std::vector<geom::PolygonWithHolesCollection> sets;
    for (auto& v : byLayer) sets.emplace_back(v);
    if (state) state->ResumeTiming();
    for (int l = 0; l < kLayers; ++l) {
      gds.SetCurrentLayer(AString::Formatted(L"L%d", l + 1));
      gds.WritePolygonWithHoles(sets[l]);
    }
  }
  gds.WriteEndOfStructureAndLibrary();
  os.close();
  return gds.IsGood() && !os.fail();
}

const std::string& OursPath() {
  static const std::string path = TempPath("-ours.gds");
  return path;
}

void BM_GdsWrite_Ours(benchmark::State& state) {
  for (auto _ : state)
    if (!WriteOurs(&state, OursPath())) state.SkipWithError("our write failed");
  state.SetItemsProcessed(state.iterations() * kPolygons);
}

// KLayout's write times (seconds), or why there are none.
struct PeerRun {
  std::vector<double> times;
  std::string error;
  size_t next = 0;
};

PeerRun RunKLayout() {
  PeerRun run;
  if (!std::filesystem::exists(OursPath()) && !WriteOurs(nullptr, OursPath())) {
    run.error = "our write failed";
    return run;
  }
  const std::string script = TempPath("-peer.py"), out = TempPath("-peer.gds");
  std::ofstream(script) << kPeerScript;
  const std::string cmd = "klayout -b -r '" + script + "' -rd n=" + std::to_string(kPolygons) +
                          " -rd writes=" + std::to_string(kPeerWrites) + " -rd out='" + out + "' -rd ours='" +
                          OursPath() + "' 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  std::string text;
  if (pipe) {
    char buf[512];
    while (fgets(buf, sizeof buf, pipe)) text += buf;
  }
  const int status = pipe ? pclose(pipe) : -1;
  std::filesystem::remove(script);
  std::filesystem::remove(out);
  if (status != 0) {
    run.error = "klayout failed: " + text.substr(0, 300);
    return run;
  }
  std::map<std::string, std::map<int, std::pair<long long, long long>>> summary;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "write") {
      double t = 0;
      if (w >> t) run.times.push_back(t);
    } else if (tag == "peer" || tag == "ours") {
      int layer = 0;
      long long count = 0, area = 0;
      if (w >> layer >> count >> area) summary[tag][layer] = {count, area};
    }
  }
  if (run.times.size() != kPeerWrites) run.error = "klayout reported no times";
  else if (summary["peer"] != summary["ours"] || summary["ours"].size() != kLayers)
    run.error = "the two files differ in polygon count or area";
  return run;
}

void BM_GdsWrite_KLayout(benchmark::State& state) {
  static PeerRun run = RunKLayout();
  for (auto _ : state) {
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      break;
    }
    state.SetIterationTime(run.times[run.next++ % run.times.size()]);
  }
  state.SetItemsProcessed(state.iterations() * kPolygons);
}

}  // namespace

BENCHMARK(BM_GdsWrite_Ours)->Name("GdsWrite1e6:Ours")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GdsWrite_KLayout)
    ->Name("GdsWrite1e6:KLayout Layout.write")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

KESSEL_BENCH_MAIN();
