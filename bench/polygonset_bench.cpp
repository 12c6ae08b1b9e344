// Polygon sets: point classification against a polygon with arc holes, and
// box walks over a set of regions.
//
// Classification: a square of side 1000 with n circular holes (radius 8, on
// a jittered grid), queried by 10^4 seeded points in its box.
//  - Ours: PolygonWithHoles::ClassifyPoint.
//  - CGAL: General_polygon_set_2 over circle-segment curves (holes as exact
//    circles), oriented_side per point.
//  - Clipper 1: outline and holes discretised at chord error 1e-4, a point is
//    in the region when PointInPolygon says inside the outline and not
//    strictly inside any hole whose box holds it (boxes computed once).
// Relation: the same region against 10^4 small squares (GetRelationTo
// against CGAL's do_intersect).
// Walks: 10^4 rings in a 1000 x 1000 field, built into a set (random and
// sorted order) and walked by 10^4 query boxes; against a bulk-loaded
// boost::geometry::index::rtree of the rings' boxes (the same boxes; the
// element test of our mode-1 walk is the exact region test, the R-tree's is
// the box test, so ours does more per hit).
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/General_polygon_set_2.h>
#include <CGAL/Gps_circle_segment_traits_2.h>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <list>
#include <random>
#include <vector>

#include "bench/ClipperPath.h"
#include "bench/PeerRatio.h"
#include "math/geometry/Circle.h"
#include "math/geometry/PolygonWithHolesCollection.h"

using geom::Arc;
using geom::Box;
using geom::Point;
using geom::Polygon;
using geom::PolygonCollection;
using geom::PolygonWithHoles;
using geom::PolygonWithHolesCollection;

namespace {

constexpr double k_Tolerance = 1e-4;
constexpr double k_Scale = 1e4;
constexpr int k_Queries = 10000;

Polygon Square(double x0, double y0, double side) {
  return Polygon(std::vector<Point>{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}, true);
}

PolygonWithHoles Region(int holes) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> jitter(-10, 10);
  PolygonWithHoles pwh(Square(0, 0, 1000), PolygonCollection());
  const int side = static_cast<int>(std::ceil(std::sqrt(holes)));
  const double step = 1000.0 / side;
  std::vector<Polygon> hs;
  for (int i = 0; i < holes; ++i) {
    const double x = step * (i % side + 0.5) + jitter(rng) * step / 100;
    const double y = step * (i / side + 0.5) + jitter(rng) * step / 100;
    hs.emplace_back(geom::Circle(Point(x, y), std::min(8.0, step / 4)));
  }
  return PolygonWithHoles(pwh.GetPolygon(), PolygonCollection(hs));
}

std::vector<Point> Queries() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> pos(0, 1000);
  std::vector<Point> pts;
  for (int i = 0; i < k_Queries; ++i) pts.emplace_back(pos(rng), pos(rng));
  return pts;
}

std::vector<Polygon> QuerySquares() {
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> pos(-5, 1000);
  std::vector<Polygon> out;
  for (int i = 0; i < k_Queries; ++i) out.push_back(Square(pos(rng), pos(rng), 4));
  return out;
}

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
  std::vector<CXCurve> curves;
  for (const Arc& e : pg.GetEdges()) {
    geom::Circumference circle;
    CCurve curve;
    if (e.GetHeight() == geom::k_NullUnit) {
      curve = CCurve(K::Segment_2(ToCgal(e.GetStart()), ToCgal(e.GetEnd())));
    } else if (e.IsCircumference(&circle)) {
      const double r = circle.GetRadius().GetValue();
      curve = CCurve(K::Circle_2(ToCgal(circle.GetCenter()), K::FT(r) * K::FT(r), CGAL::COUNTERCLOCKWISE));
    } else {
      curve = CCurve(ToCgal(e.GetStart()), ToCgal(e.GetMidPoint()), ToCgal(e.GetEnd()));
    }
    std::list<boost::variant<Traits::Point_2, CXCurve>> parts;
    traits.make_x_monotone_2_object()(curve, std::back_inserter(parts));
    for (const auto& part : parts) {
      if (const CXCurve* x = boost::get<CXCurve>(&part)) curves.push_back(*x);
    }
  }
  return CPolygon(curves.begin(), curves.end());
}

// The outline less the union of the holes (set up once, untimed).
CSet ToCgalSet(const PolygonWithHoles& pwh) {
  std::vector<CPolygon> holes;
  for (const Polygon& h : pwh.GetHoles()) holes.push_back(ToCgal(h));
  CSet all_holes;
  all_holes.join(holes.begin(), holes.end());
  CSet set(ToCgal(pwh.GetPolygon()));
  set.difference(all_holes);
  return set;
}

void BM_ClassifyOurs(benchmark::State& state) {
  const PolygonWithHoles pwh = Region(static_cast<int>(state.range(0)));
  const std::vector<Point> pts = Queries();
  size_t inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (const Point& p : pts) inside += pwh.ClassifyPoint(p, k_Tolerance) != geom::k_NoIntersection;
    benchmark::DoNotOptimize(inside);
  }
  state.counters["inside"] = static_cast<double>(inside);
}

void BM_ClassifyCgal(benchmark::State& state) {
  const CSet set = ToCgalSet(Region(static_cast<int>(state.range(0))));
  std::vector<Traits::Point_2> pts;
  for (const Point& p : Queries()) pts.emplace_back(p.m_X, p.m_Y);
  size_t inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (const auto& p : pts) inside += set.oriented_side(p) != CGAL::ON_NEGATIVE_SIDE;
    benchmark::DoNotOptimize(inside);
  }
  state.counters["inside"] = static_cast<double>(inside);
}

void BM_ClassifyClipper(benchmark::State& state) {
  const PolygonWithHoles pwh = Region(static_cast<int>(state.range(0)));
  const ClipperLib::Path outline = ToClipperPath(pwh.GetPolygon().GetEdges(), k_Tolerance, k_Scale);
  std::vector<ClipperLib::Path> holes;
  std::vector<Box> boxes;
  for (const Polygon& h : pwh.GetHoles()) {
    holes.push_back(ToClipperPath(h.GetEdges(), k_Tolerance, k_Scale));
    boxes.push_back(h.GetBBox());
  }
  const std::vector<Point> pts = Queries();
  size_t inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (const Point& p : pts) {
      const ClipperLib::IntPoint ip(std::llround(p.m_X * k_Scale), std::llround(p.m_Y * k_Scale));
      if (ClipperLib::PointInPolygon(ip, outline) == 0) continue;
      bool in_hole = false;
      for (size_t k = 0; k < holes.size() && !in_hole; ++k) {
        in_hole = boxes[k].Contains(p) && ClipperLib::PointInPolygon(ip, holes[k]) == 1;
      }
      inside += !in_hole;
    }
    benchmark::DoNotOptimize(inside);
  }
  state.counters["inside"] = static_cast<double>(inside);
}

void BM_RelationOurs(benchmark::State& state) {
  const PolygonWithHoles pwh = Region(static_cast<int>(state.range(0)));
  const std::vector<Polygon> squares = QuerySquares();
  size_t meeting = 0;
  for (auto _ : state) {
    meeting = 0;
    for (const Polygon& q : squares) meeting += pwh.GetRelationTo(q, k_Tolerance) != geom::k_NoIntersection;
    benchmark::DoNotOptimize(meeting);
  }
  state.counters["meeting"] = static_cast<double>(meeting);
}

void BM_RelationCgal(benchmark::State& state) {
  const CSet set = ToCgalSet(Region(static_cast<int>(state.range(0))));
  std::vector<CPolygon> squares;
  for (const Polygon& q : QuerySquares()) squares.push_back(ToCgal(q));
  size_t meeting = 0;
  for (auto _ : state) {
    meeting = 0;
    for (const CPolygon& q : squares) meeting += set.do_intersect(q);
    benchmark::DoNotOptimize(meeting);
  }
  state.counters["meeting"] = static_cast<double>(meeting);
}

// Walks

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;

std::vector<PolygonWithHoles> Rings(bool sorted) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> pos(0, 1000);
  std::vector<PolygonWithHoles> rings;
  for (int i = 0; i < 10000; ++i) {
    const Point c(pos(rng), pos(rng));
    PolygonWithHoles r(Polygon(geom::Circle(c, 3)), PolygonCollection());
    r.AddHole(Polygon(geom::Circle(c, 1.5)));
    rings.push_back(r);
  }
  if (sorted) {
    std::sort(rings.begin(), rings.end(), [](const PolygonWithHoles& a, const PolygonWithHoles& b) {
      return a.GetBBox().GetCenter().m_X < b.GetBBox().GetCenter().m_X;
    });
  }
  return rings;
}

std::vector<Box> QueryBoxes() {
  std::mt19937 rng(19);
  std::uniform_real_distribution<double> pos(0, 1000);
  std::vector<Box> boxes;
  for (int i = 0; i < 10000; ++i) {
    const double x = pos(rng), y = pos(rng);
    boxes.emplace_back(x, y, x + 20, y + 20);
  }
  return boxes;
}

void BM_WalkOurs(benchmark::State& state) {
  const std::vector<PolygonWithHoles> rings = Rings(state.range(0) != 0);
  const std::vector<Box> boxes = QueryBoxes();
  size_t hits = 0;
  for (auto _ : state) {
    const PolygonWithHolesCollection set(rings);
    hits = 0;
    for (const Box& q : boxes) {
      for (auto it = set.BeginInBox(1, q); it != set.end(); ++it) ++hits;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
}

void BM_WalkRtree(benchmark::State& state) {
  const std::vector<PolygonWithHoles> rings = Rings(state.range(0) != 0);
  std::vector<std::pair<BBox, size_t>> values;
  for (size_t i = 0; i < rings.size(); ++i) {
    const Box b = rings[i].GetBBox();
    values.emplace_back(BBox(BPoint(b.GetXRange().GetMin(), b.GetYRange().GetMin()),
                             BPoint(b.GetXRange().GetMax(), b.GetYRange().GetMax())),
                        i);
  }
  const std::vector<Box> boxes = QueryBoxes();
  size_t hits = 0;
  for (auto _ : state) {
    const bgi::rtree<std::pair<BBox, size_t>, bgi::quadratic<16>> tree(values.begin(), values.end());
    hits = 0;
    std::vector<std::pair<BBox, size_t>> found;
    for (const Box& q : boxes) {
      found.clear();
      const BBox bq(BPoint(q.GetXRange().GetMin(), q.GetYRange().GetMin()),
                    BPoint(q.GetXRange().GetMax(), q.GetYRange().GetMax()));
      tree.query(bgi::intersects(bq), std::back_inserter(found));
      hits += found.size();
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
}

}  // namespace

BENCHMARK(BM_ClassifyOurs)->Name("Classify:Ours")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyCgal)->Name("Classify:CGAL")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyClipper)->Name("Classify:Clipper")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelationOurs)->Name("Relation:Ours")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelationCgal)->Name("Relation:CGAL")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkOurs)->Name("BuildAndWalk:Ours")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkRtree)->Name("BuildAndWalk:bgi::rtree")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

KESSEL_BENCH_MAIN();
