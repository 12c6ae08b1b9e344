// GDSII writing against KLayout's GDSII writer, in the same run:
//  - GdsWrite/N: N polygons (8 to 64 points, every fourth with a square hole)
//    on four layers written as one GDSII file, at 10^5 and 10^6. Ours:
//    GDSIIExporter from polygons with holes in metres (holes joined into one
//    contour, coordinates rounded to nanometres, records written). KLayout:
//    the same polygons built in its own process from the same generator
//    (untimed), then its `Layout.write` call alone, timed by its process CPU
//    clock, the clock ours is measured by. The generator's points are whole
//    nanometres on both sides.
//
// The result check: KLayout reads both files back and reports, per layer,
// the polygon count and twice the area summed (its exact integer `area2`).
// Both are compared with what the generator made (every polygon's count and
// area, the hole taken off, in whole nm^2). GDSII has no holes: each writer
// joins a hole to its outline through a cut, and a cut that ends inside an
// outline edge ends at the nearest whole nanometre, which moves that edge's
// end by at most half a nanometre in x and y. So each file's area may differ
// from the exact one by the triangle this can make at each cut: at most
// half the outline edge's length times 0.71 nm. The counts must be equal.
//
// KLayout is run once per size: it builds the layout, writes it three times
// (one per repetition of the case) and reports each write's time.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PeerRatio.h"
#include "kessel/export/GDSIIExporter.h"

namespace {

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

using NmPoint = std::pair<long long, long long>;

// One polygon in whole nanometres: a star-shaped outline around a grid
// point, and for every fourth a square hole in its middle.
struct NmPolygon {
  int layer = 1;
  std::vector<NmPoint> outline, hole;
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

// Twice the area, exactly.
long long Area2(const std::vector<NmPoint>& v) {
  long long a = 0;
  for (size_t k = 0; k < v.size(); ++k) {
    const NmPoint& p = v[k];
    const NmPoint& q = v[(k + 1) % v.size()];
    a += p.first * q.second - q.first * p.second;
  }
  return std::llabs(a);
}

// Per layer: the polygon count and twice the area in nm^2.
struct LayerSum {
  long long count = 0, area2 = 0;
  double slack2 = 0;  // how far twice the area may move by the cuts' rounding
};
using Summary = std::map<int, LayerSum>;

Summary Expected(int n) {
  Summary s;
  Lcg g;
  for (int i = 0; i < n; ++i) {
    const NmPolygon p = MakePolygon(i, g);
    LayerSum& l = s[p.layer];
    ++l.count;
    l.area2 += Area2(p.outline) - (p.hole.empty() ? 0 : Area2(p.hole));
    if (!p.hole.empty()) {
      // The cut may end inside any outline edge: the longest bounds it.
      double longest = 0;
      for (size_t k = 0; k < p.outline.size(); ++k) {
        const NmPoint& a = p.outline[k];
        const NmPoint& b = p.outline[(k + 1) % p.outline.size()];
        longest = std::max(longest, std::hypot(double(b.first - a.first), double(b.second - a.second)));
      }
      l.slack2 += longest * std::sqrt(0.5);
    }
  }
  return s;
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
        info = rd.get_info(li); count = 0; area2 = 0
        for s in c.shapes(li).each():
            count += 1; area2 += s.polygon.area2()
        print("%s %d %d %d" % (tag, info.layer, count, area2))
summary(out, "peer")
summary(ours, "ours")
)PY";

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("kessel-gdsbench-" + std::to_string(getpid()) + name)).string();
}

GDSIILayerMap LayerMap() {
  GDSIILayerMap m;
  for (int l = 1; l <= kLayers; ++l) m[AString::Formatted(L"L%d", l)] = GDSIILayerInfo{static_cast<std::int16_t>(l), true};
  return m;
}

// Writes n polygons with our writer; only the writer's calls are timed.
bool WriteOurs(benchmark::State* state, const std::string& path, int n) {
  std::ofstream os(path, std::ios::binary | std::ios::trunc);
  GDSIIExporter gds(LayerMap(), LongFileName(AString::FromUtf8(path)), os, 0, ArcDiscretization());
  Lcg g;
  for (int start = 0; start < n; start += kChunk) {
    if (state) state->PauseTiming();
    std::vector<std::vector<geom::PolygonWithHoles>> byLayer(kLayers);
    for (int i = start; i < start + kChunk && i < n; ++i) {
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
  return gds.IsGood() && !os.fail() && gds.GetSkippedCount() == 0;
}

const std::string& OursPath(int n) {
  static std::map<int, std::string> paths;
  std::string& path = paths[n];
  if (path.empty()) path = TempPath("-ours-" + std::to_string(n) + ".gds");
  return path;
}

void BM_GdsWrite_Ours(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state)
    if (!WriteOurs(&state, OursPath(n), n)) state.SkipWithError("our write failed");
  // The result check writes its own copy.
  std::filesystem::remove(OursPath(n));
  state.SetItemsProcessed(state.iterations() * n);
}

// What a file gives against what the generator made; empty when it agrees.
// `note` gets how far its areas are off, for the record.
std::string Compare(const std::string& tag, const Summary& file, const Summary& expected, std::string& note) {
  std::ostringstream why, off_note;
  double off_sum = 0, slack_sum = 0;
  for (const auto& [layer, e] : expected) {
    const auto f = file.find(layer);
    if (f == file.end()) {
      why << tag << ": layer " << layer << " missing; ";
      continue;
    }
    const double off = std::fabs(double(f->second.area2 - e.area2));
    off_sum += off;
    slack_sum += e.slack2;
    if (f->second.count != e.count || off > e.slack2)
      why << tag << " layer " << layer << ": " << f->second.count << " polygons (made " << e.count
          << "), twice the area " << f->second.area2 << " nm^2 (made " << e.area2 << ", off " << off
          << ", rounding allows " << e.slack2 << "); ";
  }
  if (file.size() != expected.size()) why << tag << ": " << file.size() << " layers; ";
  off_note << tag << " twice the area off by " << off_sum << " nm^2 (rounding allows " << slack_sum << ")";
  note += (note.empty() ? "" : ", ") + off_note.str();
  return why.str();
}

// KLayout's write times (seconds), or why there are none.
struct PeerRun {
  std::vector<double> times;
  std::string error;
  size_t next = 0;
};

PeerRun RunKLayout(int n) {
  PeerRun run;
  if (!WriteOurs(nullptr, OursPath(n), n)) {
    run.error = "our write failed";
    return run;
  }
  const std::string script = TempPath("-peer.py"), out = TempPath("-peer.gds");
  std::ofstream(script) << kPeerScript;
  const std::string cmd = "klayout -b -r '" + script + "' -rd n=" + std::to_string(n) +
                          " -rd writes=" + std::to_string(kPeerWrites) + " -rd out='" + out + "' -rd ours='" +
                          OursPath(n) + "' 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  std::string text;
  if (pipe) {
    char buf[512];
    while (fgets(buf, sizeof buf, pipe)) text += buf;
  }
  const int status = pipe ? pclose(pipe) : -1;
  std::filesystem::remove(script);
  std::filesystem::remove(out);
  std::filesystem::remove(OursPath(n));
  if (status != 0) {
    run.error = "klayout failed: " + text.substr(0, 300);
    return run;
  }
  std::map<std::string, Summary> read;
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
      LayerSum sum;
      if (w >> layer >> sum.count >> sum.area2) read[tag][layer] = sum;
    }
  }
  if (run.times.size() != kPeerWrites) {
    run.error = "klayout reported no times";
    return run;
  }
  const Summary expected = Expected(n);
  std::string note;
  run.error = Compare("ours", read["ours"], expected, note) + Compare("KLayout's", read["peer"], expected, note);
  if (!run.error.empty())
    std::fprintf(stderr, "GdsWrite/%d: a file differs from what was made: %s\n", n, run.error.c_str());
  else
    std::fprintf(stderr, "GdsWrite/%d: both files read back with every polygon; %s\n", n, note.c_str());
  return run;
}

void BM_GdsWrite_KLayout(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  static std::map<int, PeerRun> runs;
  if (!runs.count(n)) runs[n] = RunKLayout(n);
  PeerRun& run = runs[n];
  for (auto _ : state) {
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      break;
    }
    state.SetIterationTime(run.times[run.next++ % run.times.size()]);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_GdsWrite_Ours)->Name("GdsWrite:Ours")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GdsWrite_KLayout)
    ->Name("GdsWrite:KLayout Layout.write")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

KESSEL_BENCH_MAIN();
