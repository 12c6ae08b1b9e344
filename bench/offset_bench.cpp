// Offsetting a closed contour of 10^4 arc edges: OffsetPolyArc_G with round
// (tangent-arc) joints against Clipper 1's ClipperOffset with round joins on
// the same contour discretised at the chord error e (discretised once, before
// timing; Clipper's arc tolerance is the same e, on its integer grid of 1e-6).
// Both sides offset outwards and inwards; each result is counted so that it
// is used.
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <random>
#include <vector>

#include "bench/ClipperPath.h"
#include "bench/PeerRatio.h"
#include "math/geometry/Arc.h"
#include "math/geometry/ArcOffset.h"
#include "math/geometry/PolyArc.h"

using geom::Arc;
using geom::Point;
using geom::Segment;

namespace {

constexpr double k_Error = 1e-3;
constexpr double k_Scale = 1e6;

// A star-shaped contour of n edges (radius about 1000, edges about 0.6 long)
// with gentle bulges both ways.
std::vector<Arc> StarContour(int n) {
  std::mt19937 rng(n);
  std::uniform_real_distribution<double> radius(990, 1010), bulge(-0.05, 0.05);
  std::vector<Point> pts;
  pts.reserve(n);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * geom::k_Pi * i / n;
    const double r = radius(rng);
    pts.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  std::vector<Arc> arcs;
  arcs.reserve(n);
  for (int i = 0; i < n; ++i) {
    const Segment chord(pts[i], pts[(i + 1) % n]);
    arcs.emplace_back(chord, chord.GetLength() * bulge(rng));
  }
  return arcs;
}

ClipperLib::Path Discretized(const std::vector<Arc>& arcs) {
  return ToClipperPath(arcs, k_Error, k_Scale);
}

void BM_Ours(benchmark::State& state) {
  const geom::PolyArc contour(geom::k_Closed, StarContour(static_cast<int>(state.range(0))));
  const double d = state.range(1) == 0 ? 0.5 : -0.5;
  std::vector<Arc> out;
  for (auto _ : state) {
    const bool ok = geom::OffsetPolyArc_G(contour, d, 1e-9, 0, 0.0, out);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.size());
  }
  state.counters["edges"] = static_cast<double>(out.size());
}

void BM_Clipper(benchmark::State& state) {
  const ClipperLib::Path path = Discretized(StarContour(static_cast<int>(state.range(0))));
  const double d = state.range(1) == 0 ? 0.5 : -0.5;
  ClipperLib::Paths solution;
  for (auto _ : state) {
    ClipperLib::ClipperOffset offset(2.0, k_Error * k_Scale);
    offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    offset.Execute(solution, d * k_Scale);
    benchmark::DoNotOptimize(solution.size());
  }
  state.counters["vertices"] = solution.empty() ? 0.0 : static_cast<double>(solution[0].size());
}

}  // namespace

BENCHMARK(BM_Ours)->Name("OffsetContour:Ours")->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clipper)
    ->Name("OffsetContour:ClipperOffset")
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

KESSEL_BENCH_MAIN();
