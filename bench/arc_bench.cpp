// Arc::IntersectsWith (arc, accuracy 0) against CGAL's do_intersect on the
// same 10^4 seeded pairs of arcs (crossing, apart and near-tangent), CGAL's
// arcs built before the timed loop. The answers are compared once, before
// timing (Check): pairs that cross or lie apart must get the same answer,
// near-tangent ones are counted where they differ. Before the timings it prints the
// discretisation report: point counts of DiscretizeByError against the least
// possible count, the largest chord error measured against the allowed error,
// and the radial drift of the rotation recurrence at 10^5 points.
#include <CGAL/Circular_kernel_intersections.h>
#include <CGAL/Exact_circular_kernel_2.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "PeerRatio.h"
#include "math/geometry/Arc.h"

namespace {

using geom::Arc;
using geom::Azimuth;
using geom::Circumference;
using geom::Point;
using geom::Vector;

using CK = CGAL::Exact_circular_kernel_2;
using CArc = CK::Circular_arc_2;

std::vector<std::pair<Arc, Arc>> MakePairs(int n) {
  std::mt19937_64 rng(10013);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<std::pair<Arc, Arc>> pairs;
  pairs.reserve(n);
  while (static_cast<int>(pairs.size()) < n) {
    const Point c1(u(rng) * 10, u(rng) * 10);
    const double r1 = 0.5 + u(rng), r2 = 0.5 + u(rng);
    const Azimuth dir(geom::k_Radians, u(rng) * 2 * geom::k_Pi);
    Point c2;
    switch (pairs.size() % 3) {
      case 0: c2 = c1 + Vector(dir, (r1 + r2) * (0.3 + u(rng))); break;           // crossing
      case 1: c2 = c1 + Vector(dir, (r1 + r2) * (1.2 + u(rng))); break;           // apart
      default: c2 = c1 + Vector(dir, r1 + r2 + (u(rng) - 0.5) * 1e-9); break;      // near tangent
    }
    const auto arc_on = [&](const Point& c, double r) {
      const double a1 = u(rng) * 2 * geom::k_Pi, a2 = a1 + (0.2 + u(rng) * 5);
      return Arc(Circumference(c, r), Azimuth(geom::k_Radians, a1), Azimuth(geom::k_Radians, a2),
                 u(rng) < 0.5 ? geom::k_CCW : geom::k_CW);
    };
    const Arc a = arc_on(c1, r1), b = arc_on(c2, r2);
    if (a.IsSegment(0) || b.IsSegment(0)) continue;
    pairs.emplace_back(a, b);
  }
  return pairs;
}

const std::vector<std::pair<Arc, Arc>>& Pairs() {
  static const std::vector<std::pair<Arc, Arc>> pairs = MakePairs(10000);
  return pairs;
}

CK::Point_2 ToCgal(const Point& p) { return CK::Point_2(p.m_X, p.m_Y); }
// CGAL's arcs run counter-clockwise from source to target.
CArc ToCgal(const Arc& a) {
  if (a.GetOrientation() == geom::k_CW) return CArc(ToCgal(a.GetEnd()), ToCgal(a.GetMidPoint()), ToCgal(a.GetStart()));
  return CArc(ToCgal(a.GetStart()), ToCgal(a.GetMidPoint()), ToCgal(a.GetEnd()));
}

// The answers of both sides, compared once: every pair that crosses or lies
// apart must get the same answer; near-tangent pairs (gaps of 1e-9 between
// circles through rounded points) may differ, and are counted.
struct Comparison {
  int ours_hits = 0, cgal_hits = 0, near_tangent_differ = 0, differ = 0;
};

const Comparison& Compare() {
  static const Comparison c = [] {
    Comparison out;
    const auto& pairs = Pairs();
    for (size_t i = 0; i < pairs.size(); ++i) {
      const auto& [a, b] = pairs[i];
      const bool ours = a.IntersectsWith(b, 0);
      const bool cgal = CGAL::do_intersect(ToCgal(a), ToCgal(b));
      out.ours_hits += ours;
      out.cgal_hits += cgal;
      if (ours != cgal) ++(i % 3 == 2 ? out.near_tangent_differ : out.differ);
    }
    return out;
  }();
  return c;
}

bool Check(benchmark::State& state, bool ours) {
  const Comparison& c = Compare();
  state.counters["hits"] = ours ? c.ours_hits : c.cgal_hits;
  state.counters["near-tangent differ"] = c.near_tangent_differ;
  if (c.differ == 0) return true;
  state.SkipWithError("answers differ from CGAL's on pairs that cross or lie apart");
  return false;
}

void BM_Ours(benchmark::State& state) {
  const auto& pairs = Pairs();
  if (!Check(state, true)) return;
  for (auto _ : state) {
    int hits = 0;
    for (const auto& [a, b] : pairs) hits += a.IntersectsWith(b, 0);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * pairs.size());
}

void BM_Cgal(benchmark::State& state) {
  std::vector<std::pair<CArc, CArc>> pairs;
  for (const auto& [a, b] : Pairs()) pairs.emplace_back(ToCgal(a), ToCgal(b));
  if (!Check(state, false)) return;
  for (auto _ : state) {
    int hits = 0;
    for (const auto& [a, b] : pairs) hits += CGAL::do_intersect(a, b);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * pairs.size());
}

BENCHMARK(BM_Ours)->Name("ArcIntersectsArc:Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cgal)->Name("ArcIntersectsArc:CGAL do_intersect")->Unit(benchmark::kMillisecond);

// The largest distance between a chord of consecutive points and the circle,
// and the largest radial drift of the points, in long double.
struct Measured {
  long double chord_error = 0;
  long double drift = 0;
};
Measured Measure(const std::vector<Point>& pts, const Point& c, double r) {
  Measured m;
  for (size_t i = 0; i < pts.size(); ++i) {
    const long double dx = (long double)pts[i].m_X - c.m_X, dy = (long double)pts[i].m_Y - c.m_Y;
    m.drift = std::max(m.drift, std::fabs(std::sqrt(dx * dx + dy * dy) - r));
    if (i == 0) continue;
    const long double mx = ((long double)pts[i].m_X + pts[i - 1].m_X) / 2 - c.m_X;
    const long double my = ((long double)pts[i].m_Y + pts[i - 1].m_Y) / 2 - c.m_Y;
    m.chord_error = std::max(m.chord_error, r - std::sqrt(mx * mx + my * my));
  }
  return m;
}

void PrintDiscretizationReport() {
  std::printf("Discretisation by chord error, unit circle arcs (count: points - 1 steps; min: ceil(|A| / 2acos(1 - e/r)))\n");
  std::printf("  %-8s %-6s %10s %10s %8s %14s %10s\n", "e/r", "deg", "steps", "min", "ratio", "max chord err", "err / e");
  const Point c(0.25, -0.5);
  for (double e = 1e-1; e >= 0.99e-8; e /= 10) {
    for (double deg : {5.0, 30.0, 90.0, 180.0, 270.0, 360.0}) {
      const Arc a = deg == 360.0
                        ? Arc(Circumference(c, 1), geom::k_Azimuth_30, geom::k_CCW)
                        : Arc(Circumference(c, 1), geom::k_Azimuth_30, geom::k_Azimuth_30 + geom::Angle(geom::k_Degrees, deg),
                              geom::k_CCW);
      const std::vector<Point> pts = a.DiscretizeByError(e, true, INT_MAX);
      const double step = 2 * std::acos(1 - e);
      const double min_steps = std::ceil(deg * geom::k_Pi / 180 / step);
      const Measured m = Measure(pts, c, 1);
      std::printf("  %-8.0e %-6.0f %10zu %10.0f %8.4f %14.3Le %10.4Lf\n", e, deg, pts.size() - 1, min_steps,
                  (pts.size() - 1) / min_steps, m.chord_error, m.chord_error / e);
    }
  }
  const Arc full(Circumference(c, 1), geom::k_Azimuth_30, geom::k_CCW);
  std::vector<Point> pts;
  full.DiscretizeByCount(100000, true, pts);
  const Measured m = Measure(pts, c, 1);
  std::printf("Radial drift of the rotation recurrence, full unit circle, 10^5 points: %.3Le (%.1Lf ulps of 1)\n\n",
              m.drift, m.drift / 2.220446049250313e-16L);
}

}  // namespace

int main(int argc, char** argv) {
  PrintDiscretizationReport();
  return RunBenchmarks(argc, argv);
}
