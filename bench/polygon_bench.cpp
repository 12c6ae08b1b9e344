// Arc polygons against Boost.Geometry polygons of their straight-edge forms.
//
// Point in polygon: a closed contour of 10^4 arcs (a wavy ring, bulges both
// ways) against the same contour discretised with a chord error e of 1e-4 of
// its size (the form a Boost user would have to build); ours answers at the
// same accuracy e. Two Boost sides: boost::geometry::within on the ring, and
// a crossing count over an rtree of the ring's segments (those meeting the
// ray from the point), as a user with many queries would index the ring.
// Two query sets: random points in the box, and points level with vertices
// (the same y as a vertex), the hard case for a winding count. The answers of
// all sides are compared once before timing for the points farther than e
// from the contour.
//
// Building and area: a contour of 10^5 straight edges built from its vertices
// and its signed area, against building the Boost polygon and boost's area.
//
// Building at growing sizes (10^5 to 10^7 edges, and the steps between 2 10^5
// and 10^6 where a store passes the allocator's largest mmap threshold): a
// closed contour of straight edges from its vertices against the Boost ring
// of the same vertices, and a closed contour of arc edges from its edge
// vector (PolyArc from a vector it copies, as a caller keeps its own) against
// a plain copy of the same std::vector<Arc>, the least any copied store pays.
// Each case builds and drops its contour in the loop, and shows the peak
// memory of one build per edge ("peak B/edge": the rise of the process's
// resident peak over the resident size before it, the input excluded) and
// answers the edge count, compared with the peer's. Beside them, as context
// for the growth and not as a peer, a plain loop writing the same 48 bytes
// per edge into a buffer it keeps.
//
// Each side sums its answers.
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/PeerRatio.h"
#include "host/plinth/ChunkCache.h"
#include "math/geometry/Polygon.h"
#include "plinthutils/Random.h"

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, false>;
using BBox = bg::model::box<BPoint>;
using BSegment = bg::model::segment<BPoint>;
using BSegmentTree = bg::index::rtree<BSegment, bg::index::quadratic<16>>;

// The chord error of the Boost ring and the accuracy of our answers, as a
// fraction of the contour's size.
constexpr double k_ChordError = 1e-4;

using geom::Arc;
using geom::Point;
using geom::Polygon;
using geom::Segment;
using geom::Unit;

namespace {

// A ring of n arcs around the origin, radius about 1, the vertices on a
// slightly wavy circle and every other arc bulging outward.
Polygon WavyRing(int n) {
  std::vector<Point> v;
  v.reserve(n);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    const double r = 1 + 0.05 * std::sin(37 * a);
    v.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  std::vector<Arc> edges;
  edges.reserve(n);
  for (int i = 0; i < n; ++i) {
    const Segment chord(v[i], v[(i + 1) % n]);
    const double h = (i % 2 ? 0.2 : -0.2) * chord.GetLength().GetValue();
    edges.emplace_back(chord, Unit(h));
  }
  return Polygon(edges, true);
}

BPolygon ToBoost(const std::vector<Point>& pts) {
  BPolygon p;
  p.outer().reserve(pts.size());
  for (const Point& q : pts) p.outer().emplace_back(q.m_X, q.m_Y);
  return p;
}

// Inside by the even-odd count of the ring's segments crossing the ray to
// the right of p (half-open in y, so a vertex level with p counts once).
bool InsideByIndex(const BSegmentTree& index, double max_x, const BPoint& p, std::vector<BSegment>& hits) {
  hits.clear();
  const double x = bg::get<0>(p), y = bg::get<1>(p);
  index.query(bg::index::intersects(BBox(BPoint(x, y), BPoint(max_x, y))), std::back_inserter(hits));
  bool inside = false;
  for (const BSegment& s : hits) {
    const double x0 = bg::get<0, 0>(s), y0 = bg::get<0, 1>(s), x1 = bg::get<1, 0>(s), y1 = bg::get<1, 1>(s);
    if ((y0 > y) == (y1 > y)) continue;
    if (x0 + (y - y0) * (x1 - x0) / (y1 - y0) > x) inside = !inside;
  }
  return inside;
}

struct PipData {
  Polygon ours;
  double accuracy = 0;
  BPolygon boost;
  BSegmentTree index;
  double max_x = 0;
  std::vector<Point> random_points;
  std::vector<Point> level_points;
};

const PipData& GetPipData() {
  static const PipData data = [] {
    PipData d;
    d.ours = WavyRing(10000);
    const double size = d.ours.GetBBox().GetMaxDimension();
    d.accuracy = k_ChordError * size;
    d.boost = ToBoost(d.ours.GetPolyArc().DiscretizeByError(d.accuracy, true, 100000000));
    std::vector<BSegment> segments;
    const auto& ring = d.boost.outer();
    for (size_t i = 0; i + 1 < ring.size(); ++i) segments.emplace_back(ring[i], ring[i + 1]);
    d.index = BSegmentTree(segments.begin(), segments.end());
    d.max_x = d.ours.GetBBox().GetMaxX() + size;
    std::mt19937 rng(11);
    const geom::Box b = d.ours.GetBBox();
    std::uniform_real_distribution<double> x(b.GetMinX(), b.GetMaxX()), y(b.GetMinY(), b.GetMaxY());
    for (int i = 0; i < 1000; ++i) d.random_points.emplace_back(x(rng), y(rng));
    const std::vector<Point> verts = d.ours.GetVertices();
    std::uniform_int_distribution<size_t> pick(0, verts.size() - 1);
    for (int i = 0; i < 1000; ++i) d.level_points.emplace_back(x(rng), verts[pick(rng)].m_Y);
    // Both sides must give the same answers where the discretisation cannot
    // decide it (farther than the chord error from the contour).
    int differ = 0;
    std::vector<BSegment> hits;
    for (const auto* set : {&d.random_points, &d.level_points}) {
      for (const Point& p : *set) {
        if (d.ours.GetPolyArc().GetDistanceTo(p, 2 * d.accuracy).GetValue() < 2 * d.accuracy) continue;
        const bool ours = d.ours.IsPointInside(p, d.accuracy);
        if (ours != bg::within(BPoint(p.m_X, p.m_Y), d.boost)) ++differ;
        if (ours != InsideByIndex(d.index, d.max_x, BPoint(p.m_X, p.m_Y), hits)) ++differ;
      }
    }
    if (differ) {
      std::fprintf(stderr, "point in polygon: %d answers differ from Boost\n", differ);
      std::exit(1);
    }
    std::printf("contour: %d arcs; Boost ring: %zu points (chord error and our accuracy %g)\n", d.ours.size(),
                d.boost.outer().size(), d.accuracy);
    return d;
  }();
  return data;
}

void BM_PipOurs(benchmark::State& state, bool level) {
  const PipData& d = GetPipData();
  const std::vector<Point>& pts = level ? d.level_points : d.random_points;
  base::SetRandomSeed_G(1);
  for (auto _ : state) {
    int n = 0;
    for (const Point& p : pts) n += d.ours.IsPointInside(p, d.accuracy);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * pts.size());
}

void BM_PipBoost(benchmark::State& state, bool level) {
  const PipData& d = GetPipData();
  const std::vector<Point>& pts = level ? d.level_points : d.random_points;
  for (auto _ : state) {
    int n = 0;
    for (const Point& p : pts) n += bg::within(BPoint(p.m_X, p.m_Y), d.boost);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * pts.size());
}

void BM_PipBoostIndex(benchmark::State& state, bool level) {
  const PipData& d = GetPipData();
  const std::vector<Point>& pts = level ? d.level_points : d.random_points;
  std::vector<BSegment> hits;
  for (auto _ : state) {
    int n = 0;
    for (const Point& p : pts) n += InsideByIndex(d.index, d.max_x, BPoint(p.m_X, p.m_Y), hits);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * pts.size());
}

const std::vector<Point>& BigVertices() {
  static const std::vector<Point> v = [] {
    std::vector<Point> out;
    const int n = 100000;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n;
      const double r = 1 + 0.1 * std::sin(101 * a);
      out.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return out;
  }();
  return v;
}

void BM_BuildAreaOurs(benchmark::State& state) {
  const std::vector<Point>& v = BigVertices();
  for (auto _ : state) {
    const geom::PolyArc pa(geom::k_Closed, v);
    benchmark::DoNotOptimize(pa.GetSignedArea());
  }
}

void BM_BuildAreaBoost(benchmark::State& state) {
  const std::vector<Point>& v = BigVertices();
  for (auto _ : state) {
    BPolygon p = ToBoost(v);
    p.outer().emplace_back(v.front().m_X, v.front().m_Y);
    benchmark::DoNotOptimize(bg::area(p));
  }
}

void BM_AreaOurs(benchmark::State& state) {
  const geom::PolyArc pa(geom::k_Closed, BigVertices());
  for (auto _ : state) benchmark::DoNotOptimize(pa.GetSignedArea());
}

void BM_AreaBoost(benchmark::State& state) {
  BPolygon p = ToBoost(BigVertices());
  p.outer().emplace_back(BigVertices().front().m_X, BigVertices().front().m_Y);
  for (auto _ : state) benchmark::DoNotOptimize(bg::area(p));
}

// Contours at growing sizes

// The vertices of a wavy ring of n points (as BigVertices), kept per size.
const std::vector<Point>& RingVertices(int n) {
  static std::map<int, std::vector<Point>> cache;
  auto [it, fresh] = cache.try_emplace(n);
  if (fresh) {
    it->second.reserve(n);
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n;
      const double r = 1 + 0.1 * std::sin(101 * a);
      it->second.emplace_back(r * std::cos(a), r * std::sin(a));
    }
  }
  return it->second;
}

// The closed arc edges through those vertices, bulging both ways.
const std::vector<Arc>& RingArcs(int n) {
  static std::map<int, std::vector<Arc>> cache;
  auto [it, fresh] = cache.try_emplace(n);
  if (fresh) {
    const std::vector<Point>& v = RingVertices(n);
    it->second.reserve(n);
    for (int i = 0; i < n; ++i) {
      const Segment chord(v[i], v[(i + 1) % n]);
      it->second.emplace_back(chord, Unit((i % 2 ? 0.1 : -0.1) * chord.GetLength().GetValue()));
    }
  }
  return it->second;
}

// The process's resident size ("VmRSS") or its peak ("VmHWM"), in bytes.
double StatusBytes(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(in, line)) {
    if (line.compare(0, prefix.size(), prefix) == 0) return std::strtod(line.c_str() + prefix.size(), nullptr) * 1024;
  }
  return 0;
}

// The peak memory of one call of build, per edge: memory kept for reuse is
// given back first (the heap's free top, the chunk shelf) and the resident
// peak reset to the current size (writing 5 to clear_refs), so that the rise
// is this build's alone.
template <class Build>
void ShowPeakPerEdge(benchmark::State& state, int n, const Build& build) {
  plinth::EmptyChunkShelf();
  malloc_trim(0);
  {
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";
  }
  const double before = StatusBytes("VmRSS");
  build();
  state.counters["peak B/edge"] = (StatusBytes("VmHWM") - before) / n;
}

// Both sides must hold every edge.
bool CheckEdgeCount(benchmark::State& state, size_t count, int n) {
  state.counters["edges"] = static_cast<double>(count);
  if (count == static_cast<size_t>(n)) return true;
  state.SkipWithError("the contour does not hold every edge");
  return false;
}

void BM_BuildContourOurs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Point>& v = RingVertices(n);
  size_t count = 0;
  ShowPeakPerEdge(state, n, [&] { count = static_cast<size_t>(geom::PolyArc(geom::k_Closed, v).size()); });
  if (!CheckEdgeCount(state, count, n)) return;
  for (auto _ : state) {
    const geom::PolyArc pa(geom::k_Closed, v);
    benchmark::DoNotOptimize(pa.size());
  }
}

void BM_BuildContourBoost(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Point>& v = RingVertices(n);
  auto build = [&] {
    BPolygon p;
    p.outer().reserve(v.size() + 1);
    for (const Point& q : v) p.outer().emplace_back(q.m_X, q.m_Y);
    p.outer().emplace_back(v.front().m_X, v.front().m_Y);
    return p;
  };
  size_t count = 0;
  ShowPeakPerEdge(state, n, [&] { count = build().outer().size() - 1; });
  if (!CheckEdgeCount(state, count, n)) return;
  for (auto _ : state) {
    const BPolygon p = build();
    benchmark::DoNotOptimize(p.outer().data());
  }
}

void BM_BuildArcContourOurs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Arc>& edges = RingArcs(n);
  size_t count = 0;
  ShowPeakPerEdge(state, n, [&] { count = static_cast<size_t>(geom::PolyArc(geom::k_Closed, edges).size()); });
  if (!CheckEdgeCount(state, count, n)) return;
  for (auto _ : state) {
    const geom::PolyArc pa(geom::k_Closed, edges);
    benchmark::DoNotOptimize(pa.size());
  }
}

void BM_BuildArcContourCopy(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Arc>& edges = RingArcs(n);
  size_t count = 0;
  ShowPeakPerEdge(state, n, [&] { count = std::vector<Arc>(edges).size(); });
  if (!CheckEdgeCount(state, count, n)) return;
  for (auto _ : state) {
    const std::vector<Arc> copy(edges);
    benchmark::DoNotOptimize(copy.data());
  }
}

// Context for the growth of the builds, not a peer: the same 48 bytes per
// edge written by a plain loop into a buffer kept from one pass to the next
// (nothing allocated, nothing checked). Its growth is what the machine's
// caches and memory alone make of a store of that size: a store of 10^5 edges
// stays in the caches from one build to the next, one of 10^6 no longer does.
void BM_FillKeptBuffer(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Point>& v = RingVertices(n);
  std::vector<Arc> buffer(v.size());
  for (auto _ : state) {
    for (int i = 1; i < n; ++i) buffer[i - 1] = Arc(v[i - 1], v[i]);
    buffer[n - 1] = Arc(v[n - 1], v[0]);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_PipOurs, random, false)->Name("PointInPolygonRandom:Ours");
BENCHMARK_CAPTURE(BM_PipBoost, random, false)->Name("PointInPolygonRandom:boost::within");
BENCHMARK_CAPTURE(BM_PipBoostIndex, random, false)->Name("PointInPolygonRandom:boost rtree of segments");
BENCHMARK_CAPTURE(BM_PipOurs, level, true)->Name("PointInPolygonLevelWithVertex:Ours");
BENCHMARK_CAPTURE(BM_PipBoost, level, true)->Name("PointInPolygonLevelWithVertex:boost::within");
BENCHMARK_CAPTURE(BM_PipBoostIndex, level, true)->Name("PointInPolygonLevelWithVertex:boost rtree of segments");
BENCHMARK(BM_BuildAreaOurs)->Name("BuildAndArea100k:Ours");
BENCHMARK(BM_BuildAreaBoost)->Name("BuildAndArea100k:boost::area");
BENCHMARK(BM_AreaOurs)->Name("Area100k:Ours");
BENCHMARK(BM_AreaBoost)->Name("Area100k:boost::area");

#define KESSEL_CONTOUR_SIZES \
  Arg(100000)->Arg(200000)->Arg(400000)->Arg(600000)->Arg(800000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_BuildContourOurs)->Name("BuildContour:Ours")->KESSEL_CONTOUR_SIZES;
BENCHMARK(BM_BuildContourBoost)->Name("BuildContour:boost ring")->KESSEL_CONTOUR_SIZES;
BENCHMARK(BM_FillKeptBuffer)->Name("BuildContour@plain fill of a kept buffer")->KESSEL_CONTOUR_SIZES;
BENCHMARK(BM_BuildArcContourOurs)->Name("BuildArcContour:Ours")->KESSEL_CONTOUR_SIZES;
BENCHMARK(BM_BuildArcContourCopy)->Name("BuildArcContour:std::vector copy")->KESSEL_CONTOUR_SIZES;

KESSEL_BENCH_MAIN();
