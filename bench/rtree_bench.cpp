// RTree against boost::geometry::index::rtree (quadratic and R*, 16 entries
// per node, plus boost's packed bulk load) on 10^5 and 10^6 random boxes:
// one-by-one insertion of all boxes, and window queries returning the boxes
// that meet a random window (touching counts in both).
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <random>
#include <vector>

#include "bench/PeerRatio.h"
#include "math/geometry/rtree/RTGeometryAttrib.h"
#include "math/geometry/rtree/RTree.h"

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using BValue = std::pair<BBox, int>;
using BoxEntry = geom::RTGeometryAttrib<geom::Box, int>;

constexpr double k_World = 10000.0;
constexpr double k_MaxSize = 10.0;
constexpr double k_Window = 100.0;

const std::vector<geom::Box>& Boxes(int n) {
  static std::vector<geom::Box> boxes[2];
  std::vector<geom::Box>& b = boxes[n > 100000 ? 1 : 0];
  if (b.empty()) {
    std::mt19937 rng(n);
    std::uniform_real_distribution<double> pos(0, k_World);
    std::uniform_real_distribution<double> size(0, k_MaxSize);
    for (int i = 0; i < n; ++i) {
      const double x = pos(rng);
      const double y = pos(rng);
      b.emplace_back(x, y, x + size(rng), y + size(rng));
    }
  }
  return b;
}

const std::vector<geom::Box>& Windows() {
  static const std::vector<geom::Box> w = [] {
    std::vector<geom::Box> out;
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> pos(0, k_World - k_Window);
    std::uniform_real_distribution<double> size(0.5 * k_Window, k_Window);
    for (int i = 0; i < 4096; ++i) {
      const double x = pos(rng);
      const double y = pos(rng);
      out.emplace_back(x, y, x + size(rng), y + size(rng));
    }
    return out;
  }();
  return w;
}

BBox ToBoost(const geom::Box& b) {
  return BBox(BPoint(b.GetMinX(), b.GetMinY()), BPoint(b.GetMaxX(), b.GetMaxY()));
}

std::vector<BValue> BoostValues(int n) {
  std::vector<BValue> v;
  const std::vector<geom::Box>& boxes = Boxes(n);
  v.reserve(boxes.size());
  for (int i = 0; i < n; ++i) v.emplace_back(ToBoost(boxes[i]), i);
  return v;
}

void FillOurs(geom::RTree& tree, int n) {
  const std::vector<geom::Box>& boxes = Boxes(n);
  for (int i = 0; i < n; ++i) tree.InsertOwned(std::make_unique<BoxEntry>(boxes[i], i));
}

template <class Params>
void FillBoost(bgi::rtree<BValue, Params>& tree, const std::vector<BValue>& values) {
  for (const BValue& v : values) tree.insert(v);
}

// --- insertion ----------------------------------------------------------------

void BM_InsertOurs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Boxes(n);
  for (auto _ : state) {
    auto* tree = new geom::RTree(geom::RTreeParams(geom::Unit(0), geom::Angle(), 0));
    FillOurs(*tree, n);
    state.PauseTiming();
    delete tree;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

template <class Params>
void BM_InsertBoost(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<BValue> values = BoostValues(n);
  for (auto _ : state) {
    auto* tree = new bgi::rtree<BValue, Params>();
    FillBoost(*tree, values);
    state.PauseTiming();
    delete tree;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_InsertBoostPacked(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<BValue> values = BoostValues(n);
  for (auto _ : state) {
    auto* tree = new bgi::rtree<BValue, bgi::quadratic<16>>(values.begin(), values.end());
    state.PauseTiming();
    delete tree;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// --- window queries ---------------------------------------------------------------

void BM_QueryOurs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  geom::RTree tree(geom::RTreeParams(geom::Unit(0), geom::Angle(), 0));
  FillOurs(tree, n);
  const std::vector<geom::Box>& windows = Windows();
  std::vector<geom::IRTGeometry*> hits;
  std::size_t i = 0;
  std::size_t total = 0;
  for (auto _ : state) {
    hits.clear();
    tree.Search(windows[i], true, &hits);
    total += hits.size();
    if (++i == windows.size()) i = 0;
  }
  state.counters["hits/query"] = static_cast<double>(total) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

template <class Params>
void QueryBoost(benchmark::State& state, const bgi::rtree<BValue, Params>& tree) {
  std::vector<BBox> windows;
  for (const geom::Box& w : Windows()) windows.push_back(ToBoost(w));
  std::vector<BValue> hits;
  std::size_t i = 0;
  std::size_t total = 0;
  for (auto _ : state) {
    hits.clear();
    tree.query(bgi::intersects(windows[i]), std::back_inserter(hits));
    total += hits.size();
    if (++i == windows.size()) i = 0;
  }
  state.counters["hits/query"] = static_cast<double>(total) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

template <class Params>
void BM_QueryBoost(benchmark::State& state) {
  bgi::rtree<BValue, Params> tree;
  FillBoost(tree, BoostValues(static_cast<int>(state.range(0))));
  QueryBoost(state, tree);
}

void BM_QueryBoostPacked(benchmark::State& state) {
  const std::vector<BValue> values = BoostValues(static_cast<int>(state.range(0)));
  bgi::rtree<BValue, bgi::quadratic<16>> tree(values.begin(), values.end());
  QueryBoost(state, tree);
}

}  // namespace

BENCHMARK(BM_InsertOurs)->Name("RTreeInsert:Ours")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertBoost<bgi::quadratic<16>>)
    ->Name("RTreeInsert:boost quadratic<16>")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertBoost<bgi::rstar<16>>)
    ->Name("RTreeInsert:boost rstar<16>")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertBoostPacked)
    ->Name("RTreeInsert:boost packed quadratic<16>")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryOurs)->Name("RTreeWindow:Ours")->Arg(100000)->Arg(1000000);
BENCHMARK(BM_QueryBoost<bgi::quadratic<16>>)->Name("RTreeWindow:boost quadratic<16>")->Arg(100000)->Arg(1000000);
BENCHMARK(BM_QueryBoost<bgi::rstar<16>>)->Name("RTreeWindow:boost rstar<16>")->Arg(100000)->Arg(1000000);
BENCHMARK(BM_QueryBoostPacked)->Name("RTreeWindow:boost packed quadratic<16>")->Arg(100000)->Arg(1000000);

KESSEL_BENCH_MAIN();
