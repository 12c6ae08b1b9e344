// RTree against boost::geometry::index::rtree (quadratic and R*, 16 entries
// per node, plus boost's packed bulk load) on 10^5 and 10^6 random boxes:
// one-by-one insertion of all boxes, our packed Build against boost's packing
// load, and window queries returning the boxes that meet a random window
// (touching counts in both): a tree filled one by one against boost's trees
// filled the same way, and our packed tree against boost's packed tree.
//
// Every query side answers the whole window list per iteration and checks its
// hit count; the hit sets of all trees are compared once, before timing.
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <algorithm>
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
    SettleHeap();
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
    SettleHeap();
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
    SettleHeap();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

std::vector<std::unique_ptr<geom::IRTGeometry>> OurEntries(int n) {
  const std::vector<geom::Box>& boxes = Boxes(n);
  std::vector<std::unique_ptr<geom::IRTGeometry>> entries;
  entries.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) entries.push_back(std::make_unique<BoxEntry>(boxes[i], i));
  return entries;
}

void BM_BuildOurs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Boxes(n);
  for (auto _ : state) {
    // The entries are made in the timed part, as boost builds its values in.
    auto* tree = new geom::RTree(geom::RTreeParams(geom::Unit(0), geom::Angle(), 0));
    tree->Build(OurEntries(n));
    state.PauseTiming();
    delete tree;
    SettleHeap();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// --- window queries ---------------------------------------------------------------

std::vector<int> SortedIds(const std::vector<geom::IRTGeometry*>& hits) {
  std::vector<int> ids;
  for (const geom::IRTGeometry* h : hits) ids.push_back(static_cast<const BoxEntry*>(h)->m_Attrib);
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::vector<int> SortedIds(const std::vector<BValue>& hits) {
  std::vector<int> ids;
  for (const BValue& h : hits) ids.push_back(h.second);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The hit sets every tree must give: boost's packed tree's, once per size.
const std::vector<std::vector<int>>& ExpectedHits(int n) {
  static std::vector<std::vector<int>> cache[2];
  std::vector<std::vector<int>>& e = cache[n > 100000 ? 1 : 0];
  if (e.empty()) {
    const std::vector<BValue> values = BoostValues(n);
    bgi::rtree<BValue, bgi::quadratic<16>> tree(values.begin(), values.end());
    std::vector<BValue> hits;
    for (const geom::Box& w : Windows()) {
      hits.clear();
      tree.query(bgi::intersects(ToBoost(w)), std::back_inserter(hits));
      e.push_back(SortedIds(hits));
    }
  }
  return e;
}

std::size_t TotalHits(int n) {
  std::size_t total = 0;
  for (const auto& h : ExpectedHits(n)) total += h.size();
  return total;
}

void QueryOurs(benchmark::State& state, const geom::RTree& tree, int n) {
  const std::vector<geom::Box>& windows = Windows();
  const std::vector<std::vector<int>>& expected = ExpectedHits(n);
  std::vector<geom::IRTGeometry*> hits;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    hits.clear();
    tree.Search(windows[i], true, &hits);
    if (SortedIds(hits) != expected[i]) {
      state.SkipWithError("hit sets differ from boost's");
      return;
    }
  }
  const std::size_t total = TotalHits(n);
  for (auto _ : state) {
    std::size_t found = 0;
    for (const geom::Box& w : windows) {
      hits.clear();
      tree.Search(w, true, &hits);
      found += hits.size();
    }
    if (found != total) {
      state.SkipWithError("wrong hit count");
      break;
    }
  }
  state.counters["hits/query"] = static_cast<double>(total) / static_cast<double>(windows.size());
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(windows.size()));
}

void BM_QueryOurs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  geom::RTree tree(geom::RTreeParams(geom::Unit(0), geom::Angle(), 0));
  FillOurs(tree, n);
  QueryOurs(state, tree, n);
}

void BM_QueryBuiltOurs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  geom::RTree tree(geom::RTreeParams(geom::Unit(0), geom::Angle(), 0));
  tree.Build(OurEntries(n));
  QueryOurs(state, tree, n);
}

template <class Params>
void QueryBoost(benchmark::State& state, const bgi::rtree<BValue, Params>& tree, int n) {
  std::vector<BBox> windows;
  for (const geom::Box& w : Windows()) windows.push_back(ToBoost(w));
  const std::vector<std::vector<int>>& expected = ExpectedHits(n);
  std::vector<BValue> hits;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    hits.clear();
    tree.query(bgi::intersects(windows[i]), std::back_inserter(hits));
    if (SortedIds(hits) != expected[i]) {
      state.SkipWithError("hit sets differ");
      return;
    }
  }
  const std::size_t total = TotalHits(n);
  for (auto _ : state) {
    std::size_t found = 0;
    for (const BBox& w : windows) {
      hits.clear();
      tree.query(bgi::intersects(w), std::back_inserter(hits));
      found += hits.size();
    }
    if (found != total) {
      state.SkipWithError("wrong hit count");
      break;
    }
  }
  state.counters["hits/query"] = static_cast<double>(total) / static_cast<double>(windows.size());
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(windows.size()));
}

template <class Params>
void BM_QueryBoost(benchmark::State& state) {
  bgi::rtree<BValue, Params> tree;
  FillBoost(tree, BoostValues(static_cast<int>(state.range(0))));
  QueryBoost(state, tree, static_cast<int>(state.range(0)));
}

void BM_QueryBoostPacked(benchmark::State& state) {
  const std::vector<BValue> values = BoostValues(static_cast<int>(state.range(0)));
  bgi::rtree<BValue, bgi::quadratic<16>> tree(values.begin(), values.end());
  QueryBoost(state, tree, static_cast<int>(state.range(0)));
}

}  // namespace

// One-by-one insertion at 10^5 takes some 0.05 s a run, 10^6 a second or
// two; on a machine shared with other work a run scatters by a sixth or more,
// mostly with what the other cores do to the shared cache and memory. Every
// side runs thirty-one repetitions at 10^5 and twenty-one at 10^6, all
// interleaved at random over the whole run, so that each side's median sees
// the same mix of load and the ratio at each size, and how it moves from
// 10^5 to 10^6 (the "Ratio by size" lines), stays within a few per cent from
// run to run. Run pinned to one core (taskset -c N).
#define KESSEL_INSERT_SMALL(b) \
  b->Arg(100000)->Repetitions(31)->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun)
#define KESSEL_INSERT_LARGE(b) \
  b->Arg(1000000)->Repetitions(21)->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun)
KESSEL_INSERT_SMALL(BENCHMARK(BM_InsertOurs)->Name("RTreeInsert:Ours"));
KESSEL_INSERT_LARGE(BENCHMARK(BM_InsertOurs)->Name("RTreeInsert:Ours"));
KESSEL_INSERT_SMALL(BENCHMARK(BM_InsertBoost<bgi::quadratic<16>>)->Name("RTreeInsert:boost quadratic<16>"));
KESSEL_INSERT_LARGE(BENCHMARK(BM_InsertBoost<bgi::quadratic<16>>)->Name("RTreeInsert:boost quadratic<16>"));
KESSEL_INSERT_SMALL(BENCHMARK(BM_InsertBoost<bgi::rstar<16>>)->Name("RTreeInsert:boost rstar<16>"));
KESSEL_INSERT_LARGE(BENCHMARK(BM_InsertBoost<bgi::rstar<16>>)->Name("RTreeInsert:boost rstar<16>"));
BENCHMARK(BM_BuildOurs)->Name("RTreeBulk:Ours")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_InsertBoostPacked)
    ->Name("RTreeBulk:boost packed quadratic<16>")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_QueryOurs)->Name("RTreeWindow:Ours")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_QueryBoost<bgi::quadratic<16>>)
    ->Name("RTreeWindow:boost quadratic<16>")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_QueryBoost<bgi::rstar<16>>)
    ->Name("RTreeWindow:boost rstar<16>")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_QueryBuiltOurs)->Name("RTreeWindowBulk:Ours")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);
BENCHMARK(BM_QueryBoostPacked)
    ->Name("RTreeWindowBulk:boost packed quadratic<16>")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Teardown(SettleHeapAfterRun);

KESSEL_BENCH_MAIN();
