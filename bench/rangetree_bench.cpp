// Box-filtered iteration of RangeAvlTree (mode 1, plus the caller's own
// per-element test) against the structures a user would pick for window
// queries over the same points: boost's R-tree (filled one by one with R*
// splits, and bulk-loaded by packing) and a vector sorted by x (binary search
// on x, then a test on y), plus a linear scan as the floor.
// Two shapes of data: random points put in by spatial insertion (a point set)
// and the vertices of a long random walk built in sequence order (a contour).
//
// Every side answers the whole window list per iteration and counts its hits;
// the hit sets of every side are compared with the scan's once, before timing.
#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cmath>
#include <random>
#include <vector>

#include "bench/PeerRatio.h"
#include "containers/RangeAvlTree.h"

using geom::Box;
using geom::Point;

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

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

using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using BStarTree = bgi::rtree<BPoint, bgi::rstar<16>>;
using BPackedTree = bgi::rtree<BPoint, bgi::quadratic<16>>;

BBox ToBoost(const Box& b) { return BBox(BPoint(b.GetMinX(), b.GetMinY()), BPoint(b.GetMaxX(), b.GetMaxY())); }

struct Data {
  std::vector<Point> points;
  PointTree tree;
  std::vector<Box> windows;
  std::vector<BBox> boostWindows;
  BStarTree star;
  BPackedTree packed;
  std::vector<Point> byX;  // sorted by x
  long long hits = 0;      // over the whole window list
  bool same = true;        // every side found the scan's hit sets
};

using Pairs = std::vector<std::pair<double, double>>;

template <class Fn>
Pairs Hits(Fn each) {
  Pairs out;
  each([&](double x, double y) { out.emplace_back(x, y); });
  std::sort(out.begin(), out.end());
  return out;
}

template <class Sink>
void QueryOurs(const Data& d, const Box& w, Sink&& sink) {
  for (PointTree::Iterator it = d.tree.BeginInBox(w, 1); it != d.tree.End(); ++it)
    if (w.Contains(*it)) sink(it->GetX(), it->GetY());
}

template <class Tree, class Sink>
void QueryBoost(const Tree& t, const BBox& w, Sink&& sink) {
  for (auto it = t.qbegin(bgi::intersects(w)); it != t.qend(); ++it) sink(bg::get<0>(*it), bg::get<1>(*it));
}

template <class Sink>
void QuerySorted(const Data& d, const Box& w, Sink&& sink) {
  auto lo = std::lower_bound(d.byX.begin(), d.byX.end(), w.GetMinX(), [](const Point& p, double x) { return p.GetX() < x; });
  for (auto it = lo; it != d.byX.end() && it->GetX() <= w.GetMaxX(); ++it)
    if (it->GetY() >= w.GetMinY() && it->GetY() <= w.GetMaxY()) sink(it->GetX(), it->GetY());
}

template <class Sink>
void QueryScan(const Data& d, const Box& w, Sink&& sink) {
  for (const Point& p : d.points)
    if (w.Contains(p)) sink(p.GetX(), p.GetY());
}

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
    for (const Box& w : d.windows) d.boostWindows.push_back(ToBoost(w));
    std::vector<BPoint> bpoints;
    for (const Point& p : d.points) bpoints.emplace_back(p.GetX(), p.GetY());
    for (const BPoint& p : bpoints) d.star.insert(p);
    d.packed = BPackedTree(bpoints.begin(), bpoints.end());
    d.byX = d.points;
    std::sort(d.byX.begin(), d.byX.end(), [](const Point& a, const Point& b) { return a.GetX() < b.GetX(); });
    for (std::size_t i = 0; i < d.windows.size(); ++i) {
      const Box& w = d.windows[i];
      const Pairs scan = Hits([&](auto sink) { QueryScan(d, w, sink); });
      d.hits += static_cast<long long>(scan.size());
      d.same = d.same && scan == Hits([&](auto sink) { QueryOurs(d, w, sink); }) &&
               scan == Hits([&](auto sink) { QueryBoost(d.star, d.boostWindows[i], sink); }) &&
               scan == Hits([&](auto sink) { QueryBoost(d.packed, d.boostWindows[i], sink); }) &&
               scan == Hits([&](auto sink) { QuerySorted(d, w, sink); });
    }
  }
  return d;
}

enum class Side { k_Ours, k_Star, k_Packed, k_Sorted, k_Scan };

void BM_Windows(benchmark::State& state, bool walk, Side side) {
  const Data& d = GetData(walk, static_cast<int>(state.range(0)));
  if (!d.same) {
    state.SkipWithError("hit sets differ between the sides");
    return;
  }
  for (auto _ : state) {
    long long found = 0;
    auto count = [&](double, double) { ++found; };
    for (std::size_t i = 0; i < d.windows.size(); ++i) {
      switch (side) {
        case Side::k_Ours: QueryOurs(d, d.windows[i], count); break;
        case Side::k_Star: QueryBoost(d.star, d.boostWindows[i], count); break;
        case Side::k_Packed: QueryBoost(d.packed, d.boostWindows[i], count); break;
        case Side::k_Sorted: QuerySorted(d, d.windows[i], count); break;
        case Side::k_Scan: QueryScan(d, d.windows[i], count); break;
      }
    }
    if (found != d.hits) {
      state.SkipWithError("wrong hit count");
      break;
    }
  }
  state.counters["hits/query"] = static_cast<double>(d.hits) / static_cast<double>(d.windows.size());
  if (side == Side::k_Ours) {
    // What the tree walk hands out before the caller's own element test: the
    // walk accepts whole subtrees by their boxes, never by the element's box.
    long long walked = 0;
    for (const Box& w : d.windows)
      for (PointTree::Iterator it = d.tree.BeginInBox(w, 1); it != d.tree.End(); ++it) ++walked;
    state.counters["walked/query"] = static_cast<double>(walked) / static_cast<double>(d.windows.size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(d.windows.size()));
}

}  // namespace

#define RANGE_CASE(shape, walk, impl, side) \
  BENCHMARK_CAPTURE(BM_Windows, shape, walk, side)->Name(impl)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
RANGE_CASE(points, false, "RangeWindowPoints:Ours", Side::k_Ours);
RANGE_CASE(points, false, "RangeWindowPoints:boost rtree rstar<16>", Side::k_Star);
RANGE_CASE(points, false, "RangeWindowPoints:boost rtree packed", Side::k_Packed);
RANGE_CASE(points, false, "RangeWindowPoints:vector sorted by x", Side::k_Sorted);
// The scan reads every point per window: at 10^5 only.
BENCHMARK_CAPTURE(BM_Windows, points, false, Side::k_Scan)
    ->Name("RangeWindowPoints:linear scan")->Arg(100000)->Unit(benchmark::kMillisecond);
RANGE_CASE(walk, true, "RangeWindowContour:Ours", Side::k_Ours);
RANGE_CASE(walk, true, "RangeWindowContour:boost rtree rstar<16>", Side::k_Star);
RANGE_CASE(walk, true, "RangeWindowContour:boost rtree packed", Side::k_Packed);
RANGE_CASE(walk, true, "RangeWindowContour:vector sorted by x", Side::k_Sorted);
BENCHMARK_CAPTURE(BM_Windows, walk, true, Side::k_Scan)
    ->Name("RangeWindowContour:linear scan")->Arg(100000)->Unit(benchmark::kMillisecond);

KESSEL_BENCH_MAIN();
