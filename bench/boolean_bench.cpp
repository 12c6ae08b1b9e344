// Also below: the union and intersection of two sets of 10^3 regions with
// arc holes, the single contour of a region with 10, 100 and 1000 holes,
// and the merge of many overlapping discs, and of thick traces with round
// caps among discs (each described where it is).
//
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
// its pieces (outlines and holes; Clipper's paths). Each side runs its
// operation once before timing, so that no side's first repetition also pays
// for the process's first large allocations.
//
// The answers are compared once, before timing, against CGAL's exact result:
// the same number of pieces, and areas that differ by at most
// 2 e (perimeter of both operands) (ours is exact to the accuracy e, Clipper's
// polygons lie within the chord error e of the arcs); a case whose answer
// differs fails with an error. Every side shows the area of its result.
#include <CGAL/Polygon_with_holes_2.h>
#include <CGAL/connect_holes.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <map>
#include <random>
#include <vector>

#include "bench/ClipperPath.h"
#include "bench/PeerRatio.h"
#include "math/geometry/Circle.h"
#include "math/geometry/PolyArcIntersectionGraph.h"
#include "math/geometry/PolygonWithHolesCollection.h"
#include "math/geometry/SegmentChains.h"
#include "math/geometry/testing/CgalArcPolygons.h"

using geom::Arc;
using geom::Point;
using geom::Polygon;
using geom::Segment;

namespace {

constexpr double k_Tolerance = 1e-4;
constexpr double k_Scale = 1e6;

// A star of n edges around c, radius 1000 waving by 3% twenty times round,
// its vertices off that by up to 0.5 (by up to 0.8 of the mean edge length
// above 10^4 edges, so that the star stays simple), each edge bulging by up
// to 5% of its chord either way.
Polygon WavyStar(int n, const Point& c, double phase, unsigned seed) {
  const double jitter = 0.5 * std::min(1.0, 10000.0 / n);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> noise(-1, 1);
  std::vector<Point> pts;
  pts.reserve(n);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * geom::k_Pi * i / n;
    const double r = 1000 * (1 + 0.03 * std::sin(20 * a + phase)) + jitter * noise(rng);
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

using namespace geom::cgal;

double Area(const std::list<CPolygonWithHoles>& pieces) { return Summarise(pieces).area; }

size_t PieceCount(const std::list<CPolygonWithHoles>& pieces) {
  const Summary s = Summarise(pieces);
  return s.outlines + static_cast<size_t>(s.holes);
}

std::list<CPolygonWithHoles> CgalResult(const CPolygon& a, const CPolygon& b, bool unite) {
  CSet set(a);
  if (unite) set.join(b);
  else set.intersection(b);
  std::list<CPolygonWithHoles> out;
  set.polygons_with_holes(std::back_inserter(out));
  return out;
}

// CGAL's answer for a case: pieces, area, and the area tolerance.
struct Reference {
  size_t pieces = 0;
  double area = 0, tolerance = 0;
};

const Reference& GetReference(int n, bool unite) {
  static std::map<std::pair<int, bool>, Reference> cache;
  auto [it, fresh] = cache.try_emplace({n, unite});
  if (fresh) {
    const Operands o = MakeOperands(n);
    const std::list<CPolygonWithHoles> out = CgalResult(ToCgal(o.a), ToCgal(o.b), unite);
    it->second.pieces = PieceCount(out);
    it->second.area = Area(out);
    it->second.tolerance = 2 * k_Tolerance * (o.a.GetPolyArc().GetLength() + o.b.GetPolyArc().GetLength()).GetValue();
  }
  return it->second;
}

// Whether an answer matches CGAL's; otherwise the case stops with an error.
bool Matches(benchmark::State& state, const Reference& ref, size_t pieces, double area) {
  state.counters["area"] = area;
  state.counters["pieces"] = static_cast<double>(pieces);
  if (pieces == ref.pieces && std::fabs(area - ref.area) <= ref.tolerance) return true;
  char text[200];
  std::snprintf(text, sizeof text, "answer differs from CGAL's: %zu pieces, area %.6f (CGAL: %zu, %.6f, tolerance %.3g)",
                pieces, area, ref.pieces, ref.area, ref.tolerance);
  state.SkipWithError(text);
  return false;
}

bool Check(benchmark::State& state, int n, bool unite, size_t pieces, double area) {
  return Matches(state, GetReference(n, unite), pieces, area);
}

// Clipper

ClipperLib::Path Discretized(const Polygon& pg) {
  return ToClipperPath(pg.GetEdges(), k_Tolerance, k_Scale);
}

void BM_Ours(benchmark::State& state, bool unite) {
  const int n = static_cast<int>(state.range(0));
  const Operands o = MakeOperands(n);
  auto run = [&] { return unite ? o.a.Unite(o.b, k_Tolerance) : o.a.Intersect(o.b, k_Tolerance); };
  geom::PolygonWithHolesCollection last = run();
  size_t pieces = last.size() + static_cast<size_t>(last.GetHoleCount());
  if (!Check(state, n, unite, pieces, last.GetArea().GetValue())) return;
  for (auto _ : state) {
    last = run();
    pieces = last.size() + static_cast<size_t>(last.GetHoleCount());
    benchmark::DoNotOptimize(pieces);
  }
}

void BM_Cgal(benchmark::State& state, bool unite) {
  const int n = static_cast<int>(state.range(0));
  const Operands o = MakeOperands(n);
  const CPolygon a = ToCgal(o.a), b = ToCgal(o.b);
  auto run = [&] { return PieceCount(CgalResult(a, b, unite)); };
  const std::list<CPolygonWithHoles> first = CgalResult(a, b, unite);
  if (!Check(state, n, unite, PieceCount(first), Area(first))) return;
  for (auto _ : state) {
    const size_t pieces = run();
    benchmark::DoNotOptimize(pieces);
  }
}

void BM_Clipper(benchmark::State& state, bool unite) {
  const int n = static_cast<int>(state.range(0));
  const Operands o = MakeOperands(n);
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
  double area = 0;
  for (const ClipperLib::Path& p : last) area += ClipperLib::Area(p);
  if (!Check(state, n, unite, last.size(), area / (k_Scale * k_Scale))) return;
  state.counters["vertices"] = static_cast<double>(a.size() + b.size());
  for (auto _ : state) {
    last = run();
    const size_t pieces = last.size();
    benchmark::DoNotOptimize(pieces);
  }
}

// The union of n overlapping discs (radius 8 to 20, centres spread over a
// square of side 25 sqrt(n), so that most discs overlap some others and the
// union has many outlines and holes): our set merge (one flat graph at this
// size), CGAL's join of all discs (its own divide and conquer), and
// Clipper 1 uniting all discretised discs in one pass. Answers checked against CGAL's as above.
std::vector<Polygon> Discs(int n) {
  std::mt19937 rng(static_cast<unsigned>(n));
  std::uniform_real_distribution<double> u(0, 1);
  const double side = 25 * std::sqrt(static_cast<double>(n));
  std::vector<Polygon> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) out.emplace_back(geom::Circle(Point(side * u(rng), side * u(rng)), 8 + 12 * u(rng)));
  return out;
}

std::list<CPolygonWithHoles> CgalJoin(const std::vector<CPolygon>& discs) {
  CSet set;
  set.join(discs.begin(), discs.end());
  std::list<CPolygonWithHoles> out;
  set.polygons_with_holes(std::back_inserter(out));
  return out;
}

// Two sets of n regions with arc holes: discs and rounded rectangles on a
// jittered grid of cells of side 10 (apart within a set), each with a disc
// hole off its centre; the second set is the same kind of grid moved by
// about half a cell, so that every region of one crosses up to four of the
// other and many holes. PolygonWithHolesCollection::Unite / Intersect
// against CGAL (each set joined from its regions before timing; the timed
// operation works on a copy of the first, as CGAL's operations are in place)
// and Clipper 1 (outlines counter-clockwise and holes clockwise, discretised
// before timing). Answers checked against CGAL's as above.
geom::PolygonWithHolesCollection RegionSet(int n, unsigned seed, const geom::Vector& shift) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  std::vector<geom::PolygonWithHoles> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) {
    const Point c = Point(10.0 * (i % columns) + 5 + 0.6 * (u(rng) - 0.5), 10.0 * (i / columns) + 5 + 0.6 * (u(rng) - 0.5)) + shift;
    Polygon outline;
    if (rng() % 2) {
      outline = Polygon(geom::Circle(c, 3.5 + u(rng)));
    } else {
      // A rectangle whose sides bulge outwards a little.
      const double w = 3 + u(rng), h = 2.5 + u(rng);
      const Point p[4] = {c + geom::Vector(-w, -h), c + geom::Vector(w, -h), c + geom::Vector(w, h), c + geom::Vector(-w, h)};
      std::vector<Arc> arcs;
      for (int k = 0; k < 4; ++k) arcs.emplace_back(Segment(p[k], p[(k + 1) % 4]), geom::Unit(-0.3));
      outline = Polygon(arcs, true);
    }
    geom::PolygonWithHoles region(outline, geom::PolygonCollection());
    region.AddHole(Polygon(geom::Circle(c + geom::Vector(0.8 * (u(rng) - 0.5), 0.8 * (u(rng) - 0.5)), 1 + u(rng))));
    out.push_back(region);
  }
  return geom::PolygonWithHolesCollection(out);
}

struct SetOperands {
  geom::PolygonWithHolesCollection a, b;
};
const SetOperands& GetSetOperands(int n) {
  static std::map<int, SetOperands> cache;
  auto [it, fresh] = cache.try_emplace(n);
  if (fresh) it->second = {RegionSet(n, 11, geom::Vector(0, 0)), RegionSet(n, 12, geom::Vector(4.6, 5.3))};
  return it->second;
}

std::list<CPolygonWithHoles> CgalSetResult(const CSet& a, const CSet& b, bool unite) {
  CSet set(a);
  if (unite) set.join(b);
  else set.intersection(b);
  std::list<CPolygonWithHoles> out;
  set.polygons_with_holes(std::back_inserter(out));
  return out;
}

const Reference& GetSetReference(int n, bool unite) {
  static std::map<std::pair<int, bool>, Reference> cache;
  auto [it, fresh] = cache.try_emplace({n, unite});
  if (fresh) {
    const SetOperands& o = GetSetOperands(n);
    const std::list<CPolygonWithHoles> out = CgalSetResult(ToCgalSet(o.a), ToCgalSet(o.b), unite);
    it->second.pieces = PieceCount(out);
    it->second.area = Area(out);
    double perimeter = 0;
    for (const Arc& e : o.a.GetEdges()) perimeter += e.GetLength().GetValue();
    for (const Arc& e : o.b.GetEdges()) perimeter += e.GetLength().GetValue();
    it->second.tolerance = 2 * k_Tolerance * perimeter;
  }
  return it->second;
}

bool CheckSets(benchmark::State& state, int n, bool unite, size_t pieces, double area) {
  return Matches(state, GetSetReference(n, unite), pieces, area);
}

void BM_SetsOurs(benchmark::State& state, bool unite) {
  const int n = static_cast<int>(state.range(0));
  const SetOperands& o = GetSetOperands(n);
  auto run = [&] { return unite ? o.a.Unite(o.b, k_Tolerance) : o.a.Intersect(o.b, k_Tolerance); };
  geom::PolygonWithHolesCollection last = run();
  size_t pieces = last.size() + static_cast<size_t>(last.GetHoleCount());
  if (!CheckSets(state, n, unite, pieces, last.GetArea().GetValue())) return;
  for (auto _ : state) {
    last = run();
    pieces = last.size() + static_cast<size_t>(last.GetHoleCount());
    benchmark::DoNotOptimize(pieces);
  }
}

void BM_SetsCgal(benchmark::State& state, bool unite) {
  const int n = static_cast<int>(state.range(0));
  const SetOperands& o = GetSetOperands(n);
  const CSet a = ToCgalSet(o.a), b = ToCgalSet(o.b);
  const std::list<CPolygonWithHoles> first = CgalSetResult(a, b, unite);
  if (!CheckSets(state, n, unite, PieceCount(first), Area(first))) return;
  for (auto _ : state) {
    const size_t pieces = PieceCount(CgalSetResult(a, b, unite));
    benchmark::DoNotOptimize(pieces);
  }
}

ClipperLib::Paths DiscretizedSet(const geom::PolygonWithHolesCollection& set) {
  ClipperLib::Paths out;
  for (const geom::PolygonWithHoles& e : set) {
    out.push_back(Discretized(e.GetPolygon()));
    for (const Polygon& h : e.GetHoles()) {
      out.push_back(Discretized(h));
      std::reverse(out.back().begin(), out.back().end());
    }
  }
  return out;
}

void BM_SetsClipper(benchmark::State& state, bool unite) {
  const int n = static_cast<int>(state.range(0));
  const SetOperands& o = GetSetOperands(n);
  const ClipperLib::Paths a = DiscretizedSet(o.a), b = DiscretizedSet(o.b);
  auto run = [&] {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(a, ClipperLib::ptSubject, true);
    clipper.AddPaths(b, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    clipper.Execute(unite ? ClipperLib::ctUnion : ClipperLib::ctIntersection, out, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    return out;
  };
  ClipperLib::Paths last = run();
  double area = 0;
  for (const ClipperLib::Path& p : last) area += ClipperLib::Area(p);
  if (!CheckSets(state, n, unite, last.size(), area / (k_Scale * k_Scale))) return;
  for (auto _ : state) {
    last = run();
    const size_t pieces = last.size();
    benchmark::DoNotOptimize(pieces);
  }
}

// The union of n overlapping shapes as a board has them: n / 2 thick traces
// with round caps (length 10 to 60, width 2 to 6, any direction) and n / 2
// discs (radius 2 to 8), spread over a square of side 22 sqrt(n), so that
// many traces cross each other and the pads. Our set merge, CGAL's join of
// all (each trace its two straight sides and two half-circle caps, each disc
// a circle) and Clipper 1 uniting all shapes discretised at the tolerance;
// answers checked against CGAL's as above.
std::vector<Polygon> TracesAndDiscs(int n) {
  std::mt19937 rng(static_cast<unsigned>(n) + 101);
  std::uniform_real_distribution<double> u(0, 1);
  const double side = 22 * std::sqrt(static_cast<double>(n));
  std::vector<Polygon> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) {
    const Point c(side * u(rng), side * u(rng));
    if (i % 2) {
      out.emplace_back(geom::Circle(c, 2 + 6 * u(rng)));
      continue;
    }
    const double length = 10 + 50 * u(rng), angle = 2 * geom::k_Pi * u(rng);
    const geom::Vector half(0.5 * length * std::cos(angle), 0.5 * length * std::sin(angle));
    const geom::Unit width(2 + 4 * u(rng));
    out.push_back(geom::GetThickSegmentPolygon_G(Segment(c - half, c + half), width, false, width, false));
  }
  return out;
}

std::vector<CPolygon> CgalShapes(const std::vector<Polygon>& shapes) {
  std::vector<CPolygon> out;
  out.reserve(shapes.size());
  for (const Polygon& s : shapes) out.push_back(ToCgal(s));
  return out;
}

// The merge cases share one reference per shape maker and size, CGAL's join
// of all shapes; every side's answer must match it.
template <std::vector<Polygon> (*Make)(int)>
const Reference& GetMergeReference(int n) {
  static std::map<int, Reference> cache;
  auto [it, fresh] = cache.try_emplace(n);
  if (fresh) {
    const std::vector<Polygon> shapes = Make(n);
    const std::list<CPolygonWithHoles> out = CgalJoin(CgalShapes(shapes));
    it->second.pieces = PieceCount(out);
    it->second.area = Area(out);
    double perimeter = 0;
    for (const Polygon& d : shapes) perimeter += d.GetPolyArc().GetLength().GetValue();
    it->second.tolerance = 2 * k_Tolerance * perimeter;
  }
  return it->second;
}

template <std::vector<Polygon> (*Make)(int)>
bool CheckMerge(benchmark::State& state, int n, size_t pieces, double area) {
  return Matches(state, GetMergeReference<Make>(n), pieces, area);
}

template <std::vector<Polygon> (*Make)(int)>
void BM_MergeOurs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const geom::PolygonCollection shapes(Make(n));
  auto run = [&] { return shapes.Merge(k_Tolerance); };
  geom::PolygonWithHolesCollection last = run();
  size_t pieces = last.size() + static_cast<size_t>(last.GetHoleCount());
  if (!CheckMerge<Make>(state, n, pieces, last.GetArea().GetValue())) return;
  for (auto _ : state) {
    last = run();
    pieces = last.size() + static_cast<size_t>(last.GetHoleCount());
    benchmark::DoNotOptimize(pieces);
  }
}

template <std::vector<Polygon> (*Make)(int)>
void BM_MergeCgal(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<CPolygon> shapes = CgalShapes(Make(n));
  const std::list<CPolygonWithHoles> first = CgalJoin(shapes);
  if (!CheckMerge<Make>(state, n, PieceCount(first), Area(first))) return;
  for (auto _ : state) {
    const size_t pieces = PieceCount(CgalJoin(shapes));
    benchmark::DoNotOptimize(pieces);
  }
}

template <std::vector<Polygon> (*Make)(int)>
void BM_MergeClipper(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ClipperLib::Paths paths;
  for (const Polygon& s : Make(n)) paths.push_back(Discretized(s));
  auto run = [&] {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
  };
  ClipperLib::Paths last = run();
  double area = 0;
  for (const ClipperLib::Path& p : last) area += ClipperLib::Area(p);
  if (!CheckMerge<Make>(state, n, last.size(), area / (k_Scale * k_Scale))) return;
  for (auto _ : state) {
    last = run();
    const size_t pieces = last.size();
    benchmark::DoNotOptimize(pieces);
  }
}

// One contour from a square of side 10 sqrt(n) with n round holes of radius
// 1 to 2 on a jittered grid: PolygonWithHoles::ToPolygon (every hole joined
// through a cut to the nearest point of the contour so far) against CGAL's
// connect_holes on the same region discretised at the tolerance (linear
// polygons: CGAL joins holes only for those), each side checked for keeping
// the area (within the discretisation for CGAL).
geom::PolygonWithHoles HoledSquare(int n) {
  std::mt19937 rng(static_cast<unsigned>(n) + 7);
  std::uniform_real_distribution<double> u(0, 1);
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  const double side = 10.0 * columns;
  geom::PolygonWithHoles pwh(geom::Polygon(geom::Box(0, 0, side, side), geom::k_NullUnit), geom::PolygonCollection());
  for (int i = 0; i < n; ++i)
    pwh.AddHole(Polygon(geom::Circle(Point(10.0 * (i % columns) + 5 + u(rng) - 0.5, 10.0 * (i / columns) + 5 + u(rng) - 0.5),
                                     1 + u(rng))));
  return pwh;
}

using LPolygon = CGAL::Polygon_2<K>;
using LPolygonWithHoles = CGAL::Polygon_with_holes_2<K>;

LPolygon Linear(const Polygon& pg, bool reverse) {
  std::vector<Point> pts;
  for (const Arc& e : pg.GetEdges()) {
    if (e.GetHeight() == geom::k_NullUnit) pts.push_back(e.GetStart());
    else e.DiscretizeByError(k_Tolerance, false, 10000000, pts);
  }
  LPolygon out;
  for (const Point& p : pts) out.push_back(ToCgal(p));
  if (reverse) out.reverse_orientation();
  return out;
}

void BM_ToPolygonOurs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const geom::PolygonWithHoles pwh = HoledSquare(n);
  Polygon last = pwh.ToPolygon();
  state.counters["area"] = last.GetArea().GetValue();
  if (std::fabs(last.GetArea().GetValue() - pwh.GetArea().GetValue()) > 1e-6 * pwh.GetArea().GetValue()) {
    state.SkipWithError("the single contour does not keep the area");
    return;
  }
  for (auto _ : state) {
    last = pwh.ToPolygon();
    benchmark::DoNotOptimize(last.GetVertexCount());
  }
}

void BM_ToPolygonCgal(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const geom::PolygonWithHoles pwh = HoledSquare(n);
  std::vector<LPolygon> holes;
  for (const Polygon& h : pwh.GetHoles()) holes.push_back(Linear(h, true));
  const LPolygonWithHoles linear(Linear(pwh.GetPolygon(), false), holes.begin(), holes.end());
  auto run = [&] {
    std::vector<K::Point_2> out;
    CGAL::connect_holes(linear, std::back_inserter(out));
    return out;
  };
  const std::vector<K::Point_2> first = run();
  double twice = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    const K::Point_2& p = first[i];
    const K::Point_2& q = first[(i + 1) % first.size()];
    twice += CGAL::to_double(p.x()) * CGAL::to_double(q.y()) - CGAL::to_double(q.x()) * CGAL::to_double(p.y());
  }
  state.counters["area"] = twice / 2;
  if (std::fabs(twice / 2 - pwh.GetArea().GetValue()) > 1e-3 * pwh.GetArea().GetValue()) {
    state.SkipWithError("CGAL's single contour does not keep the area");
    return;
  }
  for (auto _ : state) {
    const size_t points = run().size();
    benchmark::DoNotOptimize(points);
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_SetsOurs, unite, true)->Name("UniteSets:Ours")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SetsCgal, unite, true)->Name("UniteSets:CGAL")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SetsClipper, unite, true)->Name("UniteSets:Clipper")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SetsOurs, intersect, false)->Name("IntersectSets:Ours")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SetsCgal, intersect, false)->Name("IntersectSets:CGAL")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SetsClipper, intersect, false)
    ->Name("IntersectSets:Clipper")
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToPolygonOurs)
    ->Name("ToPolygon:Ours")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToPolygonCgal)
    ->Name("ToPolygon:CGAL")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MergeOurs<Discs>)->Name("MergeDiscs:Ours")->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeCgal<Discs>)->Name("MergeDiscs:CGAL")->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeClipper<Discs>)->Name("MergeDiscs:Clipper")->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
// Traces at one density from 2,000 to 32,000 shapes, 4x a step, for the
// growth lines; CGAL's join (some seconds at 3,000) is timed up to 3,000 and
// gives the reference answer at every size.
#define KESSEL_MERGE_TRACE_SIZES Arg(1000)->Arg(2000)->Arg(3000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_MergeOurs<TracesAndDiscs>)->Name("MergeTraces:Ours")->KESSEL_MERGE_TRACE_SIZES;
BENCHMARK(BM_MergeCgal<TracesAndDiscs>)->Name("MergeTraces:CGAL")->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeClipper<TracesAndDiscs>)->Name("MergeTraces:Clipper")->KESSEL_MERGE_TRACE_SIZES;

BENCHMARK_CAPTURE(BM_Ours, unite, true)->Name("Unite:Ours")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cgal, unite, true)->Name("Unite:CGAL")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Clipper, unite, true)
    ->Name("Unite:Clipper")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, intersect, false)
    ->Name("Intersect:Ours")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cgal, intersect, false)
    ->Name("Intersect:CGAL")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Clipper, intersect, false)
    ->Name("Intersect:Clipper")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

KESSEL_BENCH_MAIN();
