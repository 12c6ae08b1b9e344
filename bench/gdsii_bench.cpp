// GDSII writing against KLayout's GDSII writer, in the same run:
//  - GdsWrite/N: N polygons on ten layers written as one GDSII file, at 10^5
//    and 10^6 on both sides, and ours alone at 10^7 for its growth (KLayout's
//    layout of 10^7 polygons built from its Python, with the read-back check
//    of both files, takes some 15 minutes and more than 14 GB). Three kinds
//    of shape, by the polygon's number: every tenth a rectilinear outline (a
//    rectangle with a notch out of one corner) with one to three rectangular
//    holes; every tenth, five after those, an arc-edged circle; the others
//    star-shaped straight outlines of 8 to 64 points. Ours: GDSIIExporter from polygons with holes in metres
//    (arcs turned into points by the default rules, holes joined into one
//    contour, coordinates rounded to nanometres, records written). KLayout:
//    the same polygons, built in its own process from the same generator
//    (the arc-edged ones from our points for them, in whole nanometres,
//    handed over in a file), untimed; then its `Layout.write` call alone.
//    KLayout stays running beside the run and is asked for one write per
//    iteration, so that its writes interleave with ours.
//    Both sides are timed by the processor time of their own process (ours
//    around the writer's calls, KLayout's around its write call), which on
//    a machine shared with other work does not count the time either was
//    kept waiting; the wall-clock time of each is shown beside it
//    ("wall_s"). Both count the system time of their writes.
//
// The result check, once per size: KLayout reads both files back, and
// compares them polygon by polygon (each polygon is found by its grid cell):
// the same polygons on every layer, each with the same box within a
// nanometre and twice its area within what the cuts may move. GDSII has no
// holes: each writer joins a hole to its outline through a cut, and a cut
// that ends inside an outline edge ends at the nearest whole nanometre,
// which moves that edge's end by at most half a nanometre in x and y; so
// twice the area of the two may differ by up to twice the longest edge of
// the polygon (in nm^2). The per-layer counts are also compared with what
// the generator made.
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PeerProcess.h"
#include "PeerRatio.h"
#include "kessel/export/GDSIIExporter.h"
#include "math/geometry/Circle.h"

namespace {

constexpr int kChunk = 10000;
constexpr int kLayers = 10;

// The generator both sides run: a 64-bit LCG, its high bits as draws.
struct Lcg {
  std::uint64_t x = 20261215;
  std::uint64_t Next() {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    return x >> 33;
  }
};

using NmPoint = std::pair<long long, long long>;

// The kinds of shape, by the polygon's number.
bool IsArcShape(int i) { return i % 10 == 5; }
bool IsHoledShape(int i) { return i % 10 == 0; }

// The rectilinear outline and holes of polygon i (the draws as the peer's
// script makes them), in nanometres: a w x h rectangle around the grid point
// less its top right quarter, and k holes in a row across its lower half.
void MakeHoled(long long cx, long long cy, Lcg& g, std::vector<NmPoint>& outline, std::vector<std::vector<NmPoint>>& holes) {
  const long long w = 5000 + static_cast<long long>(g.Next() % 3000), h = 5000 + static_cast<long long>(g.Next() % 3000);
  outline = {{cx - w, cy - h}, {cx + w, cy - h}, {cx + w, cy}, {cx, cy}, {cx, cy + h}, {cx - w, cy + h}};
  const int k = 1 + static_cast<int>(g.Next() % 3);
  holes.clear();
  const long long column = 2 * w / 3;
  for (int j = 0; j < k; ++j) {
    const long long hx = cx - w + column / 2 + j * column, hy = cy - h / 2;
    const long long s = column / 4 - static_cast<long long>(g.Next() % 400), t = h / 4 - static_cast<long long>(g.Next() % 400);
    holes.push_back({{hx - s, hy - t}, {hx + s, hy - t}, {hx + s, hy + t}, {hx - s, hy + t}});
  }
}

// Polygon i in metres (the draws as the peer's script makes them): around
// its grid point, a rectilinear outline with holes, a circle, or a
// star-shaped straight outline.
geom::PolygonWithHoles MakePolygon(int i, Lcg& g) {
  const long long cx = static_cast<long long>(i % 1000) * 20000, cy = static_cast<long long>(i / 1000) * 20000;
  auto at = [](long long x, long long y) { return geom::Point(x * 1e-9, y * 1e-9); };
  auto contour = [&](const std::vector<NmPoint>& pts) {
    std::vector<geom::Point> v;
    v.reserve(pts.size());
    for (const NmPoint& p : pts) v.push_back(at(p.first, p.second));
    return geom::Polygon(v, true);
  };
  if (IsHoledShape(i)) {
    std::vector<NmPoint> outline;
    std::vector<std::vector<NmPoint>> holes;
    MakeHoled(cx, cy, g, outline, holes);
    geom::PolygonWithHoles pwh(contour(outline), geom::PolygonCollection());
    for (const auto& hole : holes) pwh.AddHole(contour(hole));
    return pwh;
  }
  if (IsArcShape(i)) {
    const long long r = 5000 + static_cast<long long>(g.Next() % 3000);
    return geom::PolygonWithHoles(geom::Polygon(geom::Circle(at(cx, cy), geom::Unit(r * 1e-9))), geom::PolygonCollection());
  }
  const int n = 8 + static_cast<int>(g.Next() % 57);
  const long long r = 5000 + static_cast<long long>(g.Next() % 3000);
  std::vector<NmPoint> outline;
  for (int k = 0; k < n; ++k) {
    const long long rk = r - static_cast<long long>(g.Next() % 2000);
    const double a = 2.0 * M_PI * k / n;
    outline.emplace_back(cx + static_cast<long long>(std::floor(rk * std::cos(a) + 0.5)),
                         cy + static_cast<long long>(std::floor(rk * std::sin(a) + 0.5)));
  }
  return geom::PolygonWithHoles(contour(outline), geom::PolygonCollection());
}

int LayerOf(int i) { return 1 + i % kLayers; }

// Requests, one a line:
//   build <n> <arc file>  makes the layout (the arc-edged polygons' points from
//                         the file: per polygon the outline's count and
//                         points, 32-bit integers); answers the polygon count
//                         per layer
//   write <n> <out>       writes it once; answers the processor seconds and
//                         the wall-clock seconds the call took
//   check <ours> <peer>   reads both files back and compares them polygon by
//                         polygon, one layer at a time; answers "ok
//                         <polygons> <largest area2 difference>" or "bad
//                         <why>"
const char* kPeerScript = R"PY(
import sys, math, time, array, gc, pya
LAYERS = 10; M = (1 << 64) - 1
layouts = {}
def build(n, arcpath):
    arcs = array.array('i')
    with open(arcpath, 'rb') as f:
        arcs.frombytes(f.read())
    at = 0
    def take():
        nonlocal at
        k = arcs[at]; at += 1
        pts = [pya.Point(arcs[at + 2 * j], arcs[at + 2 * j + 1]) for j in range(k)]
        at += 2 * k
        return pts
    x = 20261215
    def nxt():
        nonlocal x
        x = (x * 6364136223846793005 + 1442695040888963407) & M
        return x >> 33
    ly = pya.Layout()
    ly.dbu = 0.001
    top = ly.create_cell("peer")
    idx = [ly.layer(l + 1, 0) for l in range(LAYERS)]
    counts = [0] * LAYERS
    P = pya.Point
    for i in range(n):
        cx = (i % 1000) * 20000; cy = (i // 1000) * 20000
        if i % 10 == 0:
            w = 5000 + nxt() % 3000; h = 5000 + nxt() % 3000
            poly = pya.Polygon([P(cx - w, cy - h), P(cx + w, cy - h), P(cx + w, cy), P(cx, cy), P(cx, cy + h), P(cx - w, cy + h)])
            k = 1 + nxt() % 3
            column = 2 * w // 3
            for j in range(k):
                hx = cx - w + column // 2 + j * column; hy = cy - h // 2
                s = column // 4 - nxt() % 400; t = h // 4 - nxt() % 400
                poly.insert_hole([P(hx - s, hy - t), P(hx + s, hy - t), P(hx + s, hy + t), P(hx - s, hy + t)])
        elif i % 10 == 5:
            nxt()
            poly = pya.Polygon(take())
        else:
            k_n = 8 + nxt() % 57
            r = 5000 + nxt() % 3000
            pts = []
            for k in range(k_n):
                rk = r - nxt() % 2000
                a = 2.0 * math.pi * k / k_n
                pts.append(P(cx + math.floor(rk * math.cos(a) + 0.5), cy + math.floor(rk * math.sin(a) + 0.5)))
            poly = pya.Polygon(pts)
        top.shapes(idx[i % LAYERS]).insert(poly)
        counts[i % LAYERS] += 1
    layouts[n] = ly
    return " ".join(str(c) for c in counts)
def polygons(rd, c, li):
    out = {}
    for s in c.shapes(li).each():
        p = s.polygon; b = p.bbox()
        key = ((b.left + b.right + 20000) // 40000, (b.bottom + b.top + 20000) // 40000)
        longest = 0
        for e in p.each_edge():
            longest = max(longest, e.length())
        if key in out:
            out[key] = None
        else:
            out[key] = (p.area2(), b.left, b.bottom, b.right, b.top, longest)
    return out
def check(ours, peer):
    ra = pya.Layout(); ra.read(ours)
    rb = pya.Layout(); rb.read(peer)
    ca = ra.top_cell(); cb = rb.top_cell()
    la = {ra.get_info(li).layer: li for li in ra.layer_indexes()}
    lb = {rb.get_info(li).layer: li for li in rb.layer_indexes()}
    if sorted(la) != sorted(lb):
        return "bad layers %s in ours, %s in the peer's" % (sorted(la), sorted(lb))
    total = 0; worst = 0
    for layer in sorted(lb):
        a = polygons(ra, ca, la[layer]); b = polygons(rb, cb, lb[layer])
        if len(a) != len(b):
            return "bad %d polygons in ours, %d in the peer's on layer %d" % (len(a), len(b), layer)
        for key, pb in b.items():
            pa = a.get(key)
            if pa is None or pb is None:
                return "bad polygon at layer %d cell %d,%d missing or doubled" % ((layer,) + key)
            if max(abs(pa[k] - pb[k]) for k in range(1, 5)) > 1:
                return "bad polygon at layer %d cell %d,%d: box %s against %s" % ((layer,) + key + (pa[1:5], pb[1:5]))
            off = abs(pa[0] - pb[0])
            if off > 2 * max(pa[5], pb[5]):
                return "bad polygon at layer %d cell %d,%d: twice the area %d against %d" % ((layer,) + key + (pa[0], pb[0]))
            worst = max(worst, off)
        total += len(a)
        a = None; b = None
    ra = None; rb = None
    gc.collect()
    return "ok %d %d" % (total, worst)
while True:
    line = sys.stdin.readline()
    if not line:
        break
    w = line.split()
    if w[0] == "build":
        print(build(int(w[1]), w[2]), flush=True)
    elif w[0] == "write":
        ly = layouts[int(w[1])]
        c0 = time.process_time(); t0 = time.perf_counter()
        ly.write(w[2])
        print("%.9f %.9f" % (time.process_time() - c0, time.perf_counter() - t0), flush=True)
    elif w[0] == "drop":
        layouts.pop(int(w[1]), None)
        gc.collect()
        print("ok", flush=True)
    else:
        print(check(w[1], w[2]), flush=True)
)PY";

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("kessel-gdsbench-" + std::to_string(getpid()) + name)).string();
}

GDSIILayerMap LayerMap() {
  GDSIILayerMap m;
  for (int l = 1; l <= kLayers; ++l) m[AString::Formatted(L"L%d", l)] = GDSIILayerInfo{static_cast<std::int16_t>(l), true};
  return m;
}

using Clock = std::chrono::steady_clock;

// The processor time of this process, in seconds.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Processor and wall-clock seconds of the timed stretches.
struct Times {
  double cpu = 0, wall = 0;
};

// Times the stretches between Start and Stop.
struct Stopwatch {
  Times total;
  double cpu0 = 0;
  Clock::time_point wall0;
  void Start() {
    wall0 = Clock::now();
    cpu0 = CpuSeconds();
  }
  void Stop() {
    total.cpu += CpuSeconds() - cpu0;
    total.wall += std::chrono::duration<double>(Clock::now() - wall0).count();
  }
};

// Writes n polygons with our writer; answers the time the writer's calls
// took (the making of the polygons is not timed), false when the write
// failed.
bool WriteOurs(const std::string& path, int n, Times& times) {
  Stopwatch watch;
  // The file's opening (which truncates the last run's) counts, as in the
  // peer's write call.
  watch.Start();
  std::ofstream os(path, std::ios::binary | std::ios::trunc);
  GDSIIExporter gds(LayerMap(), LongFileName(AString::FromUtf8(path)), os, 0, ArcDiscretization());
  watch.Stop();
  Lcg g;
  for (int first = 0; first < n; first += kChunk) {
    std::vector<std::vector<geom::PolygonWithHoles>> byLayer(kLayers);
    for (int i = first; i < first + kChunk && i < n; ++i) byLayer[LayerOf(i) - 1].push_back(MakePolygon(i, g));
    std::vector<geom::PolygonWithHolesCollection> sets;
    for (auto& v : byLayer) sets.emplace_back(v);
    watch.Start();
    for (int l = 0; l < kLayers; ++l) {
      gds.SetCurrentLayer(AString::Formatted(L"L%d", l + 1));
      gds.WritePolygonWithHoles(sets[l]);
    }
    watch.Stop();
  }
  watch.Start();
  gds.WriteEndOfStructureAndLibrary();
  os.close();
  watch.Stop();
  times = watch.total;
  return gds.IsGood() && !os.fail() && gds.GetSkippedCount() == 0;
}

// The points of the arc-edged polygons as our writer turns them into points,
// in whole nanometres, for the peer (see the script's "build").
bool WriteArcFile(const std::string& path, int n) {
  std::vector<std::int32_t> data;
  auto put = [&](const geom::Polygon& contour) {
    std::vector<geom::Point> pts;
    GDSIIExporter::DiscretizePolyArc(contour.GetPolyArc(), false, ArcDiscretization(), pts);
    data.push_back(static_cast<std::int32_t>(pts.size()));
    for (const geom::Point& p : pts) {
      data.push_back(static_cast<std::int32_t>(std::llround(p.m_X * 1e9)));
      data.push_back(static_cast<std::int32_t>(std::llround(p.m_Y * 1e9)));
    }
  };
  Lcg g;
  for (int i = 0; i < n; ++i) {
    const geom::PolygonWithHoles pwh = MakePolygon(i, g);
    if (!IsArcShape(i)) continue;
    put(pwh.GetOutline());
  }
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size() * sizeof(data[0])));
  return static_cast<bool>(f);
}

// KLayout, kept running for the whole run, and each size's layout in it.
struct Peer {
  std::unique_ptr<PeerProcess> process;
  std::map<int, std::string> error;  // per size: empty when built and checked
};

Peer& GetPeer() {
  static Peer peer;
  if (!peer.process) {
    peer.process = PeerProcess::RunScript({"/usr/bin/klayout", "-b", "-r"}, kPeerScript);
  }
  return peer;
}

// Builds KLayout's layout of n polygons, writes both files once and has
// KLayout compare them; the reason when something differs or failed.
std::string PreparePeer(int n) {
  Peer& peer = GetPeer();
  const std::string arcs = TempPath("-arcs.bin"), ours = TempPath("-check-ours.gds"), theirs = TempPath("-check-peer.gds");
  std::string answer, why;
  if (!WriteArcFile(arcs, n)) why = "the arc file was not written";
  else if (!peer.process->Ask("build " + std::to_string(n) + " " + arcs, answer)) why = "klayout did not build the layout";
  std::filesystem::remove(arcs);
  if (why.empty()) {
    // The per-layer counts against the generator's.
    std::istringstream counts(answer);
    for (int l = 0; l < kLayers; ++l) {
      long long c = -1;
      counts >> c;
      const long long made = n / kLayers + (l < n % kLayers ? 1 : 0);
      if (c != made) why = "klayout built " + std::to_string(c) + " polygons on layer " + std::to_string(l + 1);
    }
  }
  Times times;
  if (why.empty() && !WriteOurs(ours, n, times)) why = "our write failed";
  if (why.empty() && !peer.process->Ask("write " + std::to_string(n) + " " + theirs, answer))
    why = "klayout did not write";
  if (why.empty() && !peer.process->Ask("check " + ours + " " + theirs, answer)) why = "klayout did not compare";
  if (why.empty() && answer.rfind("ok ", 0) != 0) why = "the files differ: " + answer;
  std::filesystem::remove(ours);
  std::filesystem::remove(theirs);
  if (why.empty())
    std::fprintf(stderr, "GdsWrite/%d: both files read back polygon by polygon alike (%s)\n", n, answer.c_str());
  else
    std::fprintf(stderr, "GdsWrite/%d: %s\n", n, why.c_str());
  return why;
}

const std::string& PeerError(int n) {
  Peer& peer = GetPeer();
  if (!peer.error.count(n)) peer.error[n] = PreparePeer(n);
  return peer.error[n];
}

void BM_GdsWrite_Ours(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = TempPath("-ours.gds");
  double wall = 0;
  for (auto _ : state) {
    Times times;
    if (!WriteOurs(path, n, times)) {
      state.SkipWithError("our write failed");
      break;
    }
    state.SetIterationTime(times.cpu);
    wall += times.wall;
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["wall_s"] = benchmark::Counter(wall, benchmark::Counter::kAvgIterations);
}

void BM_GdsWrite_KLayout(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& error = PeerError(n);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string path = TempPath("-peer.gds");
  const std::string request = "write " + std::to_string(n) + " " + path;
  double wall = 0;
  for (auto _ : state) {
    std::string answer;
    if (!GetPeer().process->Ask(request, answer)) {
      state.SkipWithError("klayout stopped");
      break;
    }
    Times times;
    std::istringstream(answer) >> times.cpu >> times.wall;
    state.SetIterationTime(times.cpu);
    wall += times.wall;
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["wall_s"] = benchmark::Counter(wall, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_GdsWrite_Ours)
    ->Name("GdsWrite:Ours")
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(BM_GdsWrite_KLayout)
    ->Name("GdsWrite:KLayout Layout.write")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

KESSEL_BENCH_MAIN();
