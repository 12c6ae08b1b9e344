// Union and intersection of two crossing arc polygons of n edges each
// (wavy stars of radius about 1000 whose boundaries cross about 40 times):
// Polygon::Unite / Polygon::Intersect at accuracy e against
//  - CGAL's General_polygon_set_2 over circle-segment curves (a set of the
//    first polygon joined or intersected with the second, the general
//    polygons built once before timing, each
//    edge the exact arc through our start, midpoint and end), and
//  - Clipper 1 on the same polygons discretised at chord error e (once,
//    before timing), on its integer grid of 1e-6.
// Every result is used the same way inside the timed loop: each side counts
// its pieces (outlines and holes; Clipper's paths). The areas shown are taken
// once after timing, from the last result, so that no side pays inside the
// loop for a computation the others skip. Each side runs its operation once
// before timing, so that no side's first repetition also pays for the
// process's first large allocations.
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/General_polygon_set_2.h>
#include <CGAL/Gps_circle_segment_traits_2.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <list>
#include <random>
#include <vector>

#include "bench/ClipperPath.h"
#include "bench/PeerRatio.h"
#include "math/geometry/PolyArcIntersectionGraph.h"

using geom::Arc;
using geom::Point;
using geom::Polygon;
using geom::Segment;

namespace {

constexpr double k_Tolerance = 1e-4;
constexpr double k_Scale = 1e6;

// A star of n edges around c, radius 1000 waving by 3% twenty times round,
// each edge bulging by up to 5% of its chord either way.
Polygon WavyStar(int n, const Point& c, double phase, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> noise(-1, 1);
  std::vector<Point> pts;
  pts.reserve(n);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * geom::k_Pi * i / n;
    const double r = 1000 * (1 + 0.03 * std::sin(20 * a + phase)) + 0.5 * noise(rng);
    pts.emplace_back(c.m_X + r * std::cos(a), c.m_Y + r * std::sin(a));
  }
  std::vector<Arc> arcs;
  arcs.reserve(n);
  for (int i = 0; i < n; ++i) {
    const Segment chord(pts[i], pts[(i + 1) % n]);
    arcs.emplace_back(chord, chord.GetLength() * (0.05 * noise(rng)));
  }
  return Polygon(arcs, true);
}

struct Operands {
  Polygon a, b;
};
Operands MakeOperands(int n) { return {WavyStar(n, Point(0, 0), 0.0, 1), WavyStar(n, Point(7, 4), 1.3, 2)}; }

// CGAL

using K = CGAL::Exact_predicates_exact_constructions_kernel;
using Traits = CGAL::Gps_circle_segment_traits_2<K>;
using CPolygon = Traits::General_polygon_2;
using CPolygonWithHoles = Traits::General_polygon_with_holes_2;
using CSet = CGAL::General_polygon_set_2<Traits>;
using CCurve = Traits::Curve_2;
using CXCurve = Traits::X_monotone_curve_2;

K::Point_2 ToCgal(const Point& p) { return K::Point_2(p.m_X, p.m_Y); }

CPolygon ToCgal(const Polygon& pg) {
  Traits traits;
  CPolygon out;
  for (const Arc& e : pg.GetEdges()) {
    const CCurve curve = e.GetHeight() == geom::k_NullUnit
                             ? CCurve(K::Segment_2(ToCgal(e.GetStart()), ToCgal(e.GetEnd())))
                             : CCurve(ToCgal(e.GetStart()), ToCgal(e.GetMidPoint()), ToCgal(e.GetEnd()));
    std::list<boost::variant<Traits::Point_2, CXCurve>> parts;
    traits.make_x_monotone_2_object()(curve, std::back_inserter(parts));
    for (const auto& part : parts) {
      if (const CXCurve* x = boost::get<CXCurve>(&part)) out.push_back(*x);
    }
  }
  return out;
}

// Clipper

ClipperLib::Path Discretized(const Polygon& pg) {
  return ToClipperPath(pg.GetEdges(), k_Tolerance, k_Scale);
}

void BM_Ours(benchmark::State& state, bool unite) {
  const Operands o = MakeOperands(static_cast<int>(state.range(0)));
  auto run = [&] { return unite ? o.a.Unite(o.b, k_Tolerance) : o.a.Intersect(o.b, k_Tolerance); };
  geom::PolygonWithHolesCollection last = run();
  size_t pieces = 0;
  for (auto _ : state) {
    last = run();
    pieces = last.size() + static_cast<size_t>(last.GetHoleCount());
    benchmark::DoNotOptimize(pieces);
  }
  state.counters["area"] = last.GetArea().GetValue();
  state.counters["pieces"] = static_cast<double>(pieces);
}

void BM_Cgal(benchmark::State& state, bool unite) {
  const Operands o = MakeOperands(static_cast<int>(state.range(0)));
  const CPolygon a = ToCgal(o.a), b = ToCgal(o.b);
  auto run = [&] {
    CSet set(a);
    if (unite) set.join(b);
    else set.intersection(b);
    std::list<CPolygonWithHoles> out;
    set.polygons_with_holes(std::back_inserter(out));
    size_t count = 0;
    for (const CPolygonWithHoles& p : out) count += 1 + p.number_of_holes();
    return count;
  };
  size_t pieces = run();
  for (auto _ : state) {
    pieces = run();
    benchmark::DoNotOptimize(pieces);
  }
  state.counters["pieces"] = static_cast<double>(pieces);
}

void BM_Clipper(benchmark::State& state, bool unite) {
  const Operands o = MakeOperands(static_cast<int>(state.range(0)));
  const ClipperLib::Path a = Discretized(o.a), b = Discretized(o.b);
  auto run = [&] {
    ClipperLib::Clipper clipper;
    clipper.AddPath(a, ClipperLib::ptSubject, true);
    clipper.AddPath(b, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    clipper.Execute(unite ? ClipperLib::ctUnion : ClipperLib::ctIntersection, out, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    return out;
  };
  ClipperLib::Paths last = run();
  size_t pieces = 0;
  for (auto _ : state) {
    last = run();
    pieces = last.size();
    benchmark::DoNotOptimize(pieces);
  }
  double area = 0;
  for (const ClipperLib::Path& p : last) area += ClipperLib::Area(p);
  state.counters["area"] = area / (k_Scale * k_Scale);
  state.counters["vertices"] = static_cast<double>(a.size() + b.size());
}

}  // namespace

BENCHMARK_CAPTURE(BM_Ours, unite, true)->Name("Unite:Ours")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cgal, unite, true)->Name("Unite:CGAL")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Clipper, unite, true)
    ->Name("Unite:Clipper")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, intersect, false)
    ->Name("Intersect:Ours")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cgal, intersect, false)
    ->Name("Intersect:CGAL")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Clipper, intersect, false)
    ->Name("Intersect:Clipper")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

KESSEL_BENCH_MAIN();
