// Offsetting a closed polygon of 10^3 to 10^5 arc edges by 0.5 outwards and inwards
// into clean polygons: Polygon::OffsetOutward / OffsetInward (round joints,
// the offset contour cleaned up into valid regions) against Clipper 1's
// ClipperOffset with round joins, which also unites its offset into clean
// polygons, on the same contour discretised at the chord error e
// (discretised once, before timing; Clipper's arc tolerance is the same e,
// on its integer grid of 1e-6). Ours works at the accuracy e.
//
// The answers are compared once, before timing: the same number of pieces
// (outlines and holes; Clipper's paths), and areas that differ by at most
// 2 e (perimeter of the contour); a case whose answer differs fails with an
// error. Each result is counted inside the timed loop so that it is used.
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/ClipperPath.h"
#include "bench/PeerRatio.h"
#include "math/geometry/Arc.h"
#include "math/geometry/PolyArc.h"
#include "math/geometry/Polygon.h"
#include "math/geometry/PolygonWithHolesCollection.h"

using geom::Arc;
using geom::Point;
using geom::Segment;

namespace {

constexpr double k_Error = 1e-3;
constexpr double k_Scale = 1e6;

// A star of n arcs around the origin, of radius r waving by 3% twenty
// times round, each arc bulging by `bulge(rng)` times its chord.
template <class Bulge>
std::vector<Arc> WavingStar(int n, double r, Bulge bulge) {
  std::mt19937 rng(n);
  std::vector<Point> pts;
  pts.reserve(n);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * geom::k_Pi * i / n;
    const double radius = r * (1 + 0.03 * std::sin(20 * a));
    pts.emplace_back(radius * std::cos(a), radius * std::sin(a));
  }
  std::vector<Arc> arcs;
  arcs.reserve(n);
  for (int i = 0; i < n; ++i) {
    const Segment chord(pts[i], pts[(i + 1) % n]);
    arcs.emplace_back(chord, chord.GetLength() * bulge(rng));
  }
  return arcs;
}

// A star of n edges around the origin (radius 1000 waving by 3% twenty
// times round, edges about 0.6 long), each edge bulging by up to 5% of its
// chord either way. (A contour whose vertices jump in radius from one to the
// next makes an offset full of slivers where ours and Clipper's answers part
// ways: ours keeps fewer of the tiny holes.)
std::vector<Arc> StarContour(int n) {
  std::uniform_real_distribution<double> noise(-1, 1);
  return WavingStar(n, 1000, [&](std::mt19937& rng) { return 0.05 * noise(rng); });
}

// A star of n arcs around the origin (radius 100 waving by 3% twenty times
// round), each arc bulging by 10% to 30% of its chord, outwards or inwards
// at random. Grown or shrunk by 0.5, every arc that bulges away from the
// offset shrinks to nothing and each offset arc is a round piece of radius
// about 0.5 that crosses the pieces of its neighbours within a unit: the
// raw contour crosses itself about 200 times at 10^3 arcs, 90,000 times at
// 10^4 and 900,000 at 3 10^4 (some 10^7 at 10^5, where Clipper takes
// minutes, so that size is left out).
std::vector<Arc> BulgingStarContour(int n) {
  std::uniform_real_distribution<double> size(0.1, 0.3);
  std::uniform_int_distribution<int> sign(0, 1);
  return WavingStar(n, 100, [&](std::mt19937& rng) {
    const double h = size(rng);
    return sign(rng) ? h : -h;
  });
}

using Contour = std::vector<Arc> (*)(int);

ClipperLib::Path Discretized(const std::vector<Arc>& arcs) {
  return ToClipperPath(arcs, k_Error, k_Scale);
}

struct Answer {
  size_t pieces = 0;
  double area = 0;
};

Answer OursOffset(const geom::Polygon& polygon, bool outward) {
  Answer a;
  if (outward) {
    const geom::PolygonWithHoles grown = polygon.OffsetOutward(0.5, k_Error, true, false, 0, 0.0);
    a.pieces = grown.GetOutline().empty() ? 0 : 1 + static_cast<size_t>(grown.GetHoleCount());
    a.area = grown.GetArea().GetValue();
  } else {
    const geom::PolygonWithHolesCollection shrunk = polygon.OffsetInward(0.5, k_Error, true, 0, 0.0);
    a.pieces = shrunk.size() + static_cast<size_t>(shrunk.GetHoleCount());
    a.area = shrunk.GetArea().GetValue();
  }
  return a;
}

Answer ClipperOffset(const ClipperLib::Path& path, bool outward) {
  ClipperLib::ClipperOffset offset(2.0, k_Error * k_Scale);
  offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths solution;
  offset.Execute(solution, (outward ? 0.5 : -0.5) * k_Scale);
  Answer a;
  a.pieces = solution.size();
  for (const ClipperLib::Path& p : solution) a.area += ClipperLib::Area(p) / (k_Scale * k_Scale);
  return a;
}

// Whether ours and Clipper's answers agree; otherwise the case stops with an
// error.
bool Check(benchmark::State& state, Contour contour, int n, bool outward, const Answer& mine) {
  const std::vector<Arc> arcs = contour(n);
  const Answer ours = OursOffset(geom::Polygon(arcs, true), outward);
  const Answer clipper = ClipperOffset(Discretized(arcs), outward);
  const double tolerance = 2 * k_Error * geom::PolyArc(geom::k_Closed, arcs).GetLength().GetValue();
  state.counters["area"] = mine.area;
  state.counters["pieces"] = static_cast<double>(mine.pieces);
  if (ours.pieces == clipper.pieces && std::fabs(ours.area - clipper.area) <= tolerance) return true;
  char text[200];
  std::snprintf(text, sizeof text, "answers differ: ours %zu pieces, area %.6f; Clipper %zu, %.6f (tolerance %.3g)",
                ours.pieces, ours.area, clipper.pieces, clipper.area, tolerance);
  state.SkipWithError(text);
  return false;
}

template <Contour contour>
void BM_Ours(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool outward = state.range(1) == 0;
  const geom::Polygon polygon(contour(n), true);
  if (!Check(state, contour, n, outward, OursOffset(polygon, outward))) return;
  for (auto _ : state) {
    const Answer a = OursOffset(polygon, outward);
    benchmark::DoNotOptimize(a.pieces);
  }
}

template <Contour contour>
void BM_Clipper(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool outward = state.range(1) == 0;
  const ClipperLib::Path path = Discretized(contour(n));
  if (!Check(state, contour, n, outward, ClipperOffset(path, outward))) return;
  state.counters["vertices"] = static_cast<double>(path.size());
  for (auto _ : state) {
    const Answer a = ClipperOffset(path, outward);
    benchmark::DoNotOptimize(a.pieces);
  }
}

}  // namespace

// 10^4 edges, and the growth past it: at 4 10^4 edges (about 0.16 long)
// some arcs are tighter than the distance and consumed, at 10^5 (about 0.06)
// most of those that bulge towards the offset, side by side.
void Sizes(benchmark::internal::Benchmark* b) {
  for (const int n : {10000, 40000, 100000})
    for (const int inward : {0, 1}) b->Args({n, inward});
  b->Unit(benchmark::kMillisecond);
}

void BulgingSizes(benchmark::internal::Benchmark* b) {
  for (const int n : {1000, 10000, 30000})
    for (const int inward : {0, 1}) b->Args({n, inward});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Ours<StarContour>)->Name("OffsetPolygon:Ours")->Apply(Sizes);
BENCHMARK(BM_Clipper<StarContour>)->Name("OffsetPolygon:ClipperOffset")->Apply(Sizes);
BENCHMARK(BM_Ours<BulgingStarContour>)->Name("OffsetBulgingStar:Ours")->Apply(BulgingSizes);
BENCHMARK(BM_Clipper<BulgingStarContour>)->Name("OffsetBulgingStar:ClipperOffset")->Apply(BulgingSizes);

KESSEL_BENCH_MAIN();
