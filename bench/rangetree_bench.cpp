// Box-filtered iteration of RangeAvlTree (mode 1, plus the caller's own
// per-element test) against a linear scan of the same elements in a vector.
// Two shapes of data: random points put in by spatial insertion (a point set)
// and the vertices of a long random walk built in sequence order (a contour).
#include <cmath>
#include <random>
#include <vector>

#include "bench/PeerRatio.h"
#include "containers/RangeAvlTree.h"

using geom::Box;
using geom::Point;

namespace {

constexpr double k_World = 10000.0;

std::vector<Point> RandomPoints(int n) {
  std::mt19937 rng(n);
  std::uniform_real_distribution<double> pos(0, k_World);
  std::vector<Point> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) out.emplace_back(pos(rng), pos(rng));
  return out;
}

// A closed-ish walk with unit steps, scaled into the world.
std::vector<Point> WalkPoints(int n) {
  std::mt19937 rng(n + 1);
  std::normal_distribution<double> step(0, 1);
  std::vector<Point> out;
  out.reserve(n);
  double x = 0;
  double y = 0;
  for (int i = 0; i < n; ++i) {
    x += step(rng);
    y += step(rng);
    out.emplace_back(x, y);
  }
  return out;
}

std::vector<Box> Windows(const std::vector<Point>& pts, double size) {
  Box all;
  for (const Point& p : pts) all = all.GetUnion(p);
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> fx(all.GetMinX(), all.GetMaxX() - size);
  std::uniform_real_distribution<double> fy(all.GetMinY(), all.GetMaxY() - size);
  std::vector<Box> out;
  for (int i = 0; i < 1024; ++i) {
    const double x = fx(rng);
    const double y = fy(rng);
    out.emplace_back(x, y, x + size, y + size);
  }
  return out;
}

struct Data {
  std::vector<Point> points;
  PointTree tree;
  std::vector<Box> windows;
};

const Data& GetData(bool walk, int n) {
  static Data cache[2][2];
  Data& d = cache[walk ? 1 : 0][n > 100000 ? 1 : 0];
  if (d.points.empty()) {
    d.points = walk ? WalkPoints(n) : RandomPoints(n);
    if (walk) d.tree.Build(d.points);
    else
      for (const Point& p : d.points) d.tree.Insert(p);
    Box all = d.tree.GetBBox();
    // Windows that hold about 100 elements on average.
    const double density = n / (all.GetWidth() * all.GetHeight());
    d.windows = Windows(d.points, walk ? std::sqrt(all.GetWidth() * all.GetHeight()) / 50 : std::sqrt(100 / density));
  }
  return d;
}

void BM_Ours(benchmark::State& state, bool walk) {
  const Data& d = GetData(walk, static_cast<int>(state.range(0)));
  std::size_t i = 0;
  long long found = 0;
  for (auto _ : state) {
    const Box& w = d.windows[i];
    if (++i == d.windows.size()) i = 0;
    for (PointTree::Iterator it = d.tree.BeginInBox(w, 1); it != d.tree.End(); ++it)
      if (w.Contains(*it)) ++found;
  }
  state.counters["hits/query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

void BM_Scan(benchmark::State& state, bool walk) {
  const Data& d = GetData(walk, static_cast<int>(state.range(0)));
  std::size_t i = 0;
  long long found = 0;
  for (auto _ : state) {
    const Box& w = d.windows[i];
    if (++i == d.windows.size()) i = 0;
    for (const Point& p : d.points)
      if (w.Contains(p)) ++found;
  }
  state.counters["hits/query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK_CAPTURE(BM_Ours, points, false)->Name("RangeWindowPoints:Ours")->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_Scan, points, false)->Name("RangeWindowPoints:linear scan")->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_Ours, walk, true)->Name("RangeWindowContour:Ours")->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_Scan, walk, true)->Name("RangeWindowContour:linear scan")->Arg(100000)->Arg(1000000);

KESSEL_BENCH_MAIN();
