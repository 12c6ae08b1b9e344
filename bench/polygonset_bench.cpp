// Polygon sets: point classification and relations against one polygon with
// arc holes and against a set of such regions, and box walks over a set.
//
// One region: a square of side 1000 with n circular holes (radius up to 8, on
// a jittered grid), n = 10, 100 and 1000. A set: 10^4 squares of side 8 on a
// 10-unit grid over the same field, each with 10 circular holes.
// Queries: 10^5 seeded points in the field, and seeded squares (side 4 against
// one region, 1 against the set).
//  - Ours: PolygonWithHoles::ClassifyPoint and GetRelationTo (Polygon); of
//    the set PolygonWithHolesCollection::GetRelationTo (Point, Polygon).
//  - CGAL: General_polygon_set_2 over circle-segment curves (holes as exact
//    circles), oriented_side per point and do_intersect per square. The set
//    is one General_polygon_set_2 per region behind a bulk-loaded
//    boost::geometry::index::rtree of the regions' boxes: one set of all
//    regions would overlay its whole arrangement with every query square.
//  - Clipper 1: outline and holes discretised at chord error 1e-4; a point
//    is in a region when PointInPolygon says inside (or on) the outline and
//    not strictly inside any hole whose box holds it (the holes' boxes in a
//    bulk-loaded boost R-tree, built once like our region's probe).
//    For the set, the same R-tree of the regions' boxes picks the regions.
// Every side records one answer per query (in the region, or meeting it).
// After timing they are compared with ours: a query may differ only where it
// lies within 3 x the tolerance of a contour (a tie); any other difference
// fails the case, except for CGAL's oriented_side, whose other differences
// are counted ("other"). Everything is built once, untimed (ours included: the
// check asks every query once before timing, and the points as often as a
// region waits before it builds its probe).
//
// CGAL's do_intersect overlays the region's whole arrangement with each
// query square (some 0.07 / 0.9 / 16 ms a query at 10 / 100 / 1000 holes),
// so the Relation case asks the first 10^5 / 10^4 / 10^3 query squares, the
// same on both sides (its second argument).
//
// Walks: 10^4 rings in a 1000 x 1000 field, built into a set (random and
// sorted order) and walked by 10^4 query boxes, the build timed on every
// side; against a bulk-loaded boost::geometry::index::rtree of the rings'
// boxes. The two sides do different work per hit: our mode-1 walk runs the
// exact region test on every element whose box meets the query (does the
// ring itself, not only its box, meet it; a query inside the hole does not),
// the plain R-tree only the box test. So there are two peers:
//  - "bgi::rtree box test": the R-tree's own box answers (more hits, less
//    work each): not like for like, shown for what a box index alone costs;
//  - "bgi::rtree + region test": the R-tree's box hits passed through the
//    same exact test as ours, the like-for-like figure.
// Ours and the like-for-like peer must find the same elements (counted and
// checked against a plain loop over all rings, once, untimed).
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/ClipperPath.h"
#include "bench/PeerRatio.h"
#include "math/geometry/Circle.h"
#include "math/geometry/PolygonWithHolesCollection.h"
#include "math/geometry/testing/CgalArcPolygons.h"

using geom::Arc;
using geom::Box;
using geom::Point;
using geom::Polygon;
using geom::PolygonCollection;
using geom::PolygonWithHoles;
using geom::PolygonWithHolesCollection;

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using Answers = std::vector<std::uint8_t>;

constexpr double k_Tolerance = 1e-4;
constexpr double k_Scale = 1e4;
constexpr int k_Queries = 100000;
constexpr int k_SetSide = 100;  // regions along each side of the set
constexpr int k_SetHoles = 10;

Polygon Square(double x0, double y0, double side) {
  return Polygon(std::vector<Point>{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}, true);
}

// A square with `holes` circles on a jittered grid.
PolygonWithHoles Region(double x0, double y0, double side, int holes, double max_radius, std::mt19937& rng) {
  std::uniform_real_distribution<double> jitter(-10, 10);
  const int per_row = static_cast<int>(std::ceil(std::sqrt(holes)));
  const double step = side / per_row;
  std::vector<Polygon> hs;
  for (int i = 0; i < holes; ++i) {
    const double x = x0 + step * (i % per_row + 0.5) + jitter(rng) * step / 100;
    const double y = y0 + step * (i / per_row + 0.5) + jitter(rng) * step / 100;
    hs.emplace_back(geom::Circle(Point(x, y), std::min(max_radius, step / 4)));
  }
  return PolygonWithHoles(Square(x0, y0, side), PolygonCollection(hs));
}

PolygonWithHoles OneRegion(int holes) {
  std::mt19937 rng(7);
  return Region(0, 0, 1000, holes, 8, rng);
}

std::vector<PolygonWithHoles> SetRegions() {
  std::mt19937 rng(23);
  std::vector<PolygonWithHoles> out;
  for (int i = 0; i < k_SetSide * k_SetSide; ++i)
    out.push_back(Region(10.0 * (i % k_SetSide) + 1, 10.0 * (i / k_SetSide) + 1, 8, k_SetHoles, 8, rng));
  return out;
}

const std::vector<Point>& Queries() {
  static const std::vector<Point> pts = [] {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(0, 1000);
    std::vector<Point> out;
    for (int i = 0; i < k_Queries; ++i) out.emplace_back(pos(rng), pos(rng));
    return out;
  }();
  return pts;
}

std::vector<Polygon> QuerySquares(double side) {
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> pos(-side - 1, 1000);
  std::vector<Polygon> out;
  for (int i = 0; i < k_Queries; ++i) out.push_back(Square(pos(rng), pos(rng), side));
  return out;
}

BBox ToBoost(const Box& b) {
  return BBox(BPoint(b.GetXRange().GetMin(), b.GetYRange().GetMin()),
              BPoint(b.GetXRange().GetMax(), b.GetYRange().GetMax()));
}

using BoxTree = bgi::rtree<std::pair<BBox, std::uint32_t>, bgi::quadratic<16>>;

BoxTree RegionBoxes(const std::vector<PolygonWithHoles>& regions) {
  std::vector<std::pair<BBox, std::uint32_t>> values;
  for (size_t i = 0; i < regions.size(); ++i) values.emplace_back(ToBoost(regions[i].GetBBox()), std::uint32_t(i));
  return BoxTree(values.begin(), values.end());
}

// Ours, built once: the region (or set) the timed loops ask, the query
// squares, and our answers with the ties (asked of separate copies, so that
// the checks leave nothing behind in the timed values).
struct OursOne {
  PolygonWithHoles region;
  std::vector<Polygon> squares = QuerySquares(4);
  Answers points, point_ties, meets, meet_ties;
};

struct OursSet {
  PolygonWithHolesCollection set;
  std::vector<Polygon> squares = QuerySquares(1);
  Answers points, point_ties, meets, meet_ties;
};

geom::IntersectionType Classify(const PolygonWithHoles& r, const Point& p, double a) { return r.ClassifyPoint(p, a); }
geom::IntersectionType Classify(const PolygonWithHolesCollection& s, const Point& p, double a) {
  return s.GetRelationTo(p, a);
}

template <class Q>
void Reference(const Q& asked, const Q& check, const std::vector<Polygon>& squares, Answers& points,
               Answers& point_ties, Answers& meets, Answers& meet_ties) {
  for (const Point& p : Queries()) {
    points.push_back(Classify(asked, p, k_Tolerance) != geom::k_NoIntersection);
    point_ties.push_back(Classify(check, p, 3 * k_Tolerance) == geom::k_Intersecting);
  }
  // A region builds its probe on a later question: asked this often, every
  // region a query reaches has built it before timing (as the peers build
  // everything before), so no repetition pays for builds.
  for (int k = 1; k < geom::RegionProbeSlot::k_ProbeAfterQuestions; ++k) {
    for (const Point& p : Queries()) benchmark::DoNotOptimize(Classify(asked, p, k_Tolerance));
  }
  for (const Polygon& q : squares) {
    meets.push_back(asked.GetRelationTo(q, k_Tolerance) != geom::k_NoIntersection);
    meet_ties.push_back((check.GetRelationTo(q, 3 * k_Tolerance) != geom::k_NoIntersection) !=
                        (check.GetRelationTo(q, k_Tolerance / 10) != geom::k_NoIntersection));
  }
}

const OursOne& Ours(int holes) {
  static std::map<int, std::unique_ptr<OursOne>> cache;
  std::unique_ptr<OursOne>& d = cache[holes];
  if (!d) {
    d = std::make_unique<OursOne>();
    d->region = OneRegion(holes);
    const PolygonWithHoles check = OneRegion(holes);
    Reference(d->region, check, d->squares, d->points, d->point_ties, d->meets, d->meet_ties);
  }
  return *d;
}

const OursSet& OursOfSet() {
  static const std::unique_ptr<OursSet> d = [] {
    auto out = std::make_unique<OursSet>();
    const std::vector<PolygonWithHoles> regions = SetRegions();
    out->set = PolygonWithHolesCollection(regions);
    const PolygonWithHolesCollection check(regions);
    Reference(out->set, check, out->squares, out->points, out->point_ties, out->meets, out->meet_ties);
    return out;
  }();
  return *d;
}

// Fails the case unless every answer is ours or a tie. A peer that is not
// strict (CGAL's oriented_side, which puts a few points up to some 0.3 units
// outside a circular hole inside it) only has its other differences counted.
void Check(benchmark::State& state, const Answers& got, const Answers& ours, const Answers& ties, bool strict = true) {
  size_t differ = 0, other = 0, yes = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    yes += got[i];
    if (got[i] == ours[i]) continue;
    if (ties[i]) {
      ++differ;
    } else if (strict) {
      const std::string what = "answer " + std::to_string(i) + " differs from ours away from every contour";
      state.SkipWithError(what.c_str());
      return;
    } else {
      ++other;
    }
  }
  state.counters["yes"] = static_cast<double>(yes);
  state.counters["ties"] = static_cast<double>(differ);
  if (!strict) state.counters["other"] = static_cast<double>(other);
}

// Times one answer a query, `ask(i)` for i < n, and checks the answers.
template <class Ask>
void TimeAnswers(benchmark::State& state, size_t n, Ask ask, const Answers& want, const Answers& ties) {
  Answers got(n);
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) got[i] = ask(i);
    benchmark::DoNotOptimize(got.data());
    benchmark::ClobberMemory();
  }
  Check(state, got, want, ties);
}

// CGAL

using namespace geom::cgal;

// The outline less the union of the holes (set up once, untimed).
CSet ToCgalRegionSet(const PolygonWithHoles& pwh) {
  std::vector<CPolygon> holes;
  for (const Polygon& h : pwh.GetHoles()) holes.push_back(ToCgal(h));
  CSet all_holes;
  all_holes.join(holes.begin(), holes.end());
  CSet set(ToCgal(pwh.GetPolygon()));
  set.difference(all_holes);
  return set;
}


const CSet& CgalOne(int holes) {
  static std::map<int, std::unique_ptr<CSet>> cache;
  std::unique_ptr<CSet>& d = cache[holes];
  if (!d) d = std::make_unique<CSet>(ToCgalRegionSet(OneRegion(holes)));
  return *d;
}

struct CgalSet {
  std::vector<CSet> regions;
  BoxTree boxes;
};

const CgalSet& CgalOfSet() {
  static const std::unique_ptr<CgalSet> d = [] {
    auto out = std::make_unique<CgalSet>();
    const std::vector<PolygonWithHoles> regions = SetRegions();
    out->boxes = RegionBoxes(regions);
    for (const PolygonWithHoles& r : regions) out->regions.push_back(ToCgalRegionSet(r));
    return out;
  }();
  return *d;
}

std::vector<Traits::Point_2> CgalPoints() {
  std::vector<Traits::Point_2> pts;
  for (const Point& p : Queries()) pts.emplace_back(p.m_X, p.m_Y);
  return pts;
}

// Clipper

struct ClipperRegion {
  ClipperLib::Path outline;
  std::vector<ClipperLib::Path> holes;
  // The holes' boxes, so that a point tests only the holes whose boxes hold
  // it (built once, untimed, as our region's probe is).
  BoxTree hole_boxes;

  explicit ClipperRegion(const PolygonWithHoles& pwh)
      : outline(ToClipperPath(pwh.GetPolygon().GetEdges(), k_Tolerance, k_Scale)) {
    std::vector<std::pair<BBox, std::uint32_t>> values;
    for (const Polygon& h : pwh.GetHoles()) {
      values.emplace_back(ToBoost(h.GetBBox()), std::uint32_t(holes.size()));
      holes.push_back(ToClipperPath(h.GetEdges(), k_Tolerance, k_Scale));
    }
    hole_boxes = BoxTree(values.begin(), values.end());
  }
  // Inside or on the outline and not strictly inside a hole.
  bool Holds(const Point& p, const ClipperLib::IntPoint& ip) const {
    if (ClipperLib::PointInPolygon(ip, outline) == 0) return false;
    for (auto it = hole_boxes.qbegin(bgi::intersects(BPoint(p.m_X, p.m_Y))); it != hole_boxes.qend(); ++it)
      if (ClipperLib::PointInPolygon(ip, holes[it->second]) == 1) return false;
    return true;
  }
};

ClipperLib::IntPoint ToClipper(const Point& p) {
  return ClipperLib::IntPoint(std::llround(p.m_X * k_Scale), std::llround(p.m_Y * k_Scale));
}

struct ClipperSet {
  std::vector<ClipperRegion> regions;
  BoxTree boxes;
};

const ClipperSet& ClipperOfSet() {
  static const std::unique_ptr<ClipperSet> d = [] {
    auto out = std::make_unique<ClipperSet>();
    const std::vector<PolygonWithHoles> regions = SetRegions();
    out->boxes = RegionBoxes(regions);
    for (const PolygonWithHoles& r : regions) out->regions.emplace_back(r);
    return out;
  }();
  return *d;
}

// One region

void BM_ClassifyOurs(benchmark::State& state) {
  const OursOne& d = Ours(static_cast<int>(state.range(0)));
  const std::vector<Point>& pts = Queries();
  TimeAnswers(
      state, pts.size(), [&](size_t i) { return d.region.ClassifyPoint(pts[i], k_Tolerance) != geom::k_NoIntersection; },
      d.points, d.point_ties);
}

void BM_ClassifyCgal(benchmark::State& state) {
  const int holes = static_cast<int>(state.range(0));
  const OursOne& d = Ours(holes);
  const CSet& set = CgalOne(holes);
  const std::vector<Traits::Point_2> pts = CgalPoints();
  Answers got(pts.size());
  for (auto _ : state) {
    for (size_t i = 0; i < pts.size(); ++i) got[i] = set.oriented_side(pts[i]) != CGAL::ON_NEGATIVE_SIDE;
    benchmark::DoNotOptimize(got.data());
    benchmark::ClobberMemory();
  }
  Check(state, got, d.points, d.point_ties, false);
}

void BM_ClassifyClipper(benchmark::State& state) {
  const OursOne& d = Ours(static_cast<int>(state.range(0)));
  const ClipperRegion region(d.region);
  const std::vector<Point>& pts = Queries();
  std::vector<ClipperLib::IntPoint> ips;
  for (const Point& p : pts) ips.push_back(ToClipper(p));
  TimeAnswers(state, pts.size(), [&](size_t i) { return region.Holds(pts[i], ips[i]); }, d.points, d.point_ties);
}

void BM_RelationOurs(benchmark::State& state) {
  const OursOne& d = Ours(static_cast<int>(state.range(0)));
  TimeAnswers(
      state, static_cast<size_t>(state.range(1)),
      [&](size_t i) { return d.region.GetRelationTo(d.squares[i], k_Tolerance) != geom::k_NoIntersection; }, d.meets,
      d.meet_ties);
}

void BM_RelationCgal(benchmark::State& state) {
  const int holes = static_cast<int>(state.range(0));
  const OursOne& d = Ours(holes);
  const CSet& set = CgalOne(holes);
  const size_t n = static_cast<size_t>(state.range(1));
  std::vector<CPolygon> squares;
  for (size_t i = 0; i < n; ++i) squares.push_back(ToCgal(d.squares[i]));
  Answers got(n);
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) got[i] = set.do_intersect(squares[i]);
    benchmark::DoNotOptimize(got.data());
    benchmark::ClobberMemory();
  }
  Check(state, got, d.meets, d.meet_ties);
}

// A set of regions

void BM_SetClassifyOurs(benchmark::State& state) {
  const OursSet& d = OursOfSet();
  const std::vector<Point>& pts = Queries();
  TimeAnswers(
      state, pts.size(), [&](size_t i) { return d.set.GetRelationTo(pts[i], k_Tolerance) != geom::k_NoIntersection; },
      d.points, d.point_ties);
}

void BM_SetClassifyCgal(benchmark::State& state) {
  const OursSet& d = OursOfSet();
  const CgalSet& set = CgalOfSet();
  const std::vector<Point>& pts = Queries();
  const std::vector<Traits::Point_2> cpts = CgalPoints();
  Answers got(pts.size());
  for (auto _ : state) {
    for (size_t i = 0; i < pts.size(); ++i) {
      bool in = false;
      const BPoint bp(pts[i].m_X, pts[i].m_Y);
      for (auto it = set.boxes.qbegin(bgi::intersects(bp)); it != set.boxes.qend() && !in; ++it)
        in = set.regions[it->second].oriented_side(cpts[i]) != CGAL::ON_NEGATIVE_SIDE;
      got[i] = in;
    }
    benchmark::DoNotOptimize(got.data());
    benchmark::ClobberMemory();
  }
  Check(state, got, d.points, d.point_ties, false);
}

void BM_SetClassifyClipper(benchmark::State& state) {
  const OursSet& d = OursOfSet();
  const ClipperSet& set = ClipperOfSet();
  const std::vector<Point>& pts = Queries();
  std::vector<ClipperLib::IntPoint> ips;
  for (const Point& p : pts) ips.push_back(ToClipper(p));
  Answers got(pts.size());
  for (auto _ : state) {
    for (size_t i = 0; i < pts.size(); ++i) {
      bool in = false;
      const BPoint bp(pts[i].m_X, pts[i].m_Y);
      for (auto it = set.boxes.qbegin(bgi::intersects(bp)); it != set.boxes.qend() && !in; ++it)
        in = set.regions[it->second].Holds(pts[i], ips[i]);
      got[i] = in;
    }
    benchmark::DoNotOptimize(got.data());
    benchmark::ClobberMemory();
  }
  Check(state, got, d.points, d.point_ties);
}

void BM_SetRelationOurs(benchmark::State& state) {
  const OursSet& d = OursOfSet();
  TimeAnswers(
      state, static_cast<size_t>(state.range(0)),
      [&](size_t i) { return d.set.GetRelationTo(d.squares[i], k_Tolerance) != geom::k_NoIntersection; }, d.meets,
      d.meet_ties);
}

void BM_SetRelationCgal(benchmark::State& state) {
  const OursSet& d = OursOfSet();
  const CgalSet& set = CgalOfSet();
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<CPolygon> squares;
  for (size_t i = 0; i < n; ++i) squares.push_back(ToCgal(d.squares[i]));
  Answers got(n);
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) {
      bool meets = false;
      const BBox bq = ToBoost(d.squares[i].GetBBox());
      for (auto it = set.boxes.qbegin(bgi::intersects(bq)); it != set.boxes.qend() && !meets; ++it)
        meets = set.regions[it->second].do_intersect(squares[i]);
      got[i] = meets;
    }
    benchmark::DoNotOptimize(got.data());
    benchmark::ClobberMemory();
  }
  Check(state, got, d.meets, d.meet_ties);
}

// Walks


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

// The hits of ours and of the like-for-like peer: a plain loop over all
// rings with the exact test of our mode-1 walk, once per order.
size_t ExactHits(bool sorted) {
  static size_t cache[2] = {0, 0};
  size_t& hits = cache[sorted ? 1 : 0];
  if (hits == 0) {
    const std::vector<PolygonWithHoles> rings = Rings(sorted);
    std::vector<Box> ring_boxes;
    for (const PolygonWithHoles& r : rings) ring_boxes.push_back(r.GetBBox());
    for (const Box& q : QueryBoxes())
      for (size_t i = 0; i < rings.size(); ++i)
        if (ring_boxes[i].OverlapsWith(q)) hits += geom::ElementPassesFilter_T(rings[i], RangeFilter{q, 1}) ? 1 : 0;
  }
  return hits;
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
  if (hits != ExactHits(state.range(0) != 0)) state.SkipWithError("hits differ from the plain loop's");
  state.counters["hits"] = static_cast<double>(hits);
}

// exact: pass each box hit through our walk's region test.
void WalkRtree(benchmark::State& state, bool exact) {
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
      if (!exact) {
        hits += found.size();
        continue;
      }
      for (const auto& v : found) hits += geom::ElementPassesFilter_T(rings[v.second], RangeFilter{q, 1}) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  if (exact && hits != ExactHits(state.range(0) != 0)) state.SkipWithError("hits differ from the plain loop's");
  state.counters["hits"] = static_cast<double>(hits);
}

void BM_WalkRtree(benchmark::State& state) { WalkRtree(state, false); }
void BM_WalkRtreeExact(benchmark::State& state) { WalkRtree(state, true); }

}  // namespace

// Relation: {holes, queries asked on both sides}.
BENCHMARK(BM_ClassifyOurs)->Name("Classify:Ours")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyCgal)->Name("Classify:CGAL")->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyClipper)->Name("Classify:Clipper")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
#define KESSEL_RELATION_ARGS Args({10, 100000})->Args({100, 10000})->Args({1000, 1000})
BENCHMARK(BM_RelationOurs)->Name("Relation:Ours")->KESSEL_RELATION_ARGS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelationCgal)->Name("Relation:CGAL")->KESSEL_RELATION_ARGS->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetClassifyOurs)->Name("SetClassify:Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetClassifyCgal)->Name("SetClassify:CGAL")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetClassifyClipper)->Name("SetClassify:Clipper")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetRelationOurs)->Name("SetRelation:Ours")->Arg(k_Queries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetRelationCgal)->Name("SetRelation:CGAL")->Arg(k_Queries)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkOurs)->Name("BuildAndWalk:Ours")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkRtree)->Name("BuildAndWalk:bgi::rtree box test")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkRtreeExact)->Name("BuildAndWalk:bgi::rtree + region test")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

KESSEL_BENCH_MAIN();
