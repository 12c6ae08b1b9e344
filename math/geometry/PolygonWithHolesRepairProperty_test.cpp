// The repair of self-crossing shapes against an independent reference: the
// region a contour encloses is where its winding number is not 0; a polygon
// with holes covers its outline's region less its holes' regions; a set
// covers the union of its elements. The reference counts windings with a
// plain ray crossing test and measures areas exactly by horizontal slabs,
// with nothing of the library but the vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/PolygonWithHolesCollection.h"

namespace geom {
namespace {

const Unit kAcc = 1e-9;

struct P {
  double x, y;
};
using Contour = std::vector<P>;  // closed: the last vertex runs back to the first
struct Shape {
  Contour outline;
  std::vector<Contour> holes;
};

// The winding number of the contour at (x, y), which lies on no edge:
// upward edges passing right of the point count +1, downward ones -1.
int Winding(const Contour& c, double x, double y) {
  int w = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const P& a = c[i];
    const P& b = c[(i + 1) % c.size()];
    const double cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
    if (a.y <= y && b.y > y && cross > 0) ++w;
    if (b.y <= y && a.y > y && cross < 0) --w;
  }
  return w;
}

bool InShape(const Shape& s, double x, double y) {
  if (Winding(s.outline, x, y) == 0) return false;
  for (const Contour& h : s.holes)
    if (Winding(h, x, y) != 0) return false;
  return true;
}

bool InSet(const std::vector<Shape>& set, double x, double y) {
  for (const Shape& s : set)
    if (InShape(s, x, y)) return true;
  return false;
}

double DistanceToEdges(const Contour& c, double x, double y) {
  double best = 1e300;
  for (size_t i = 0; i < c.size(); ++i) {
    const P& a = c[i];
    const P& b = c[(i + 1) % c.size()];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
  }
  return best;
}

// The area of the set's region: cut at every vertex and crossing height,
// each slab's edges do not cross inside it, so in every gap between two
// neighbouring edges the region is either all in or all out, and the gap's
// width changes linearly (its middle width times the slab's height).
double ReferenceArea(const std::vector<Shape>& set) {
  struct E {
    P a, b;
    size_t shape, contour;  // contour 0 the outline, k the hole k - 1
  };
  std::vector<E> edges;
  size_t contours_total = 0;
  std::vector<size_t> first_contour;
  for (size_t s = 0; s < set.size(); ++s) {
    first_contour.push_back(contours_total);
    std::vector<const Contour*> all{&set[s].outline};
    for (const Contour& h : set[s].holes) all.push_back(&h);
    for (size_t k = 0; k < all.size(); ++k) {
      const Contour& c = *all[k];
      for (size_t i = 0; i < c.size(); ++i) edges.push_back({c[i], c[(i + 1) % c.size()], s, k});
    }
    contours_total += all.size();
  }
  std::vector<double> ys;
  for (const E& e : edges) ys.push_back(e.a.y);
  for (size_t i = 0; i < edges.size(); ++i) {
    for (size_t j = i + 1; j < edges.size(); ++j) {
      const P& p = edges[i].a;
      const P& q = edges[j].a;
      const double rx = edges[i].b.x - p.x, ry = edges[i].b.y - p.y;
      const double sx = edges[j].b.x - q.x, sy = edges[j].b.y - q.y;
      const double d = rx * sy - ry * sx;
      if (d == 0) continue;
      const double t = ((q.x - p.x) * sy - (q.y - p.y) * sx) / d;
      const double u = ((q.x - p.x) * ry - (q.y - p.y) * rx) / d;
      if (t > 0 && t < 1 && u > 0 && u < 1) ys.push_back(p.y + t * ry);
    }
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  double area = 0;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    const double y0 = ys[k], y1 = ys[k + 1];
    if (!(y1 - y0 > 1e-12)) continue;
    const double ym = (y0 + y1) / 2;
    struct X {
      double x;
      size_t contour;
      int dir;
    };
    std::vector<X> xs;
    for (const E& e : edges) {
      const double lo = std::min(e.a.y, e.b.y), hi = std::max(e.a.y, e.b.y);
      if (!(lo < ym && ym < hi)) continue;
      const double x = e.a.x + (ym - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y);
      xs.push_back({x, first_contour[e.shape] + e.contour, e.b.y > e.a.y ? 1 : -1});
    }
    std::sort(xs.begin(), xs.end(), [](const X& a, const X& b) { return a.x < b.x; });
    // A point's winding counts the edges right of it (as Winding does):
    // all of them left of the first edge, one fewer past each edge.
    std::vector<int> w(contours_total, 0);
    for (const X& x : xs) w[x.contour] += x.dir;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      w[xs[i].contour] -= xs[i].dir;
      bool in = false;
      for (size_t s = 0; s < set.size() && !in; ++s) {
        const size_t c0 = first_contour[s];
        if (w[c0] == 0) continue;
        bool in_hole = false;
        for (size_t h = 0; h < set[s].holes.size() && !in_hole; ++h) in_hole = w[c0 + 1 + h] != 0;
        in = !in_hole;
      }
      if (in) area += (xs[i + 1].x - xs[i].x) * (y1 - y0);
    }
  }
  return area;
}

Polygon Raw(const Contour& c) {
  std::vector<Point> pts;
  for (const P& p : c) pts.emplace_back(p.x, p.y);
  return Polygon(pts, false);
}

PolygonWithHoles ToPwh(const Shape& s) {
  PolygonWithHoles pwh(Raw(s.outline), PolygonCollection());
  for (const Contour& h : s.holes) pwh.AddHole(Raw(h));
  return pwh;
}

std::string Describe(const std::vector<Shape>& set) {
  std::ostringstream o;
  for (const Shape& s : set) {
    o << "{";
    auto put = [&o](const Contour& c) {
      for (const P& p : c) o << "(" << p.x << "," << p.y << ")";
    };
    put(s.outline);
    for (const Contour& h : s.holes) {
      o << " hole ";
      put(h);
    }
    o << "} ";
  }
  return o.str();
}

// The repaired set against the reference: the same area, every element a
// counter-clockwise outline with counter-clockwise holes, and at sample
// points off every edge exactly one element holds a point of the region and
// none a point outside it (no two elements overlap).
void ExpectRegion(const std::vector<Shape>& set, const PolygonWithHolesCollection& r, int samples, unsigned seed) {
  SCOPED_TRACE(Describe(set));
  const double want = ReferenceArea(set);
  EXPECT_NEAR(r.GetArea().GetValue(), want, 1e-6);
  for (const PolygonWithHoles& e : r) {
    EXPECT_GT(e.GetOutline().GetPolyArc().GetSignedArea().GetValue(), 0);
    for (const Polygon& h : e.GetHoles()) EXPECT_GT(h.GetPolyArc().GetSignedArea().GetValue(), 0);
  }
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> coord(-0.5, 15.5);
  for (int k = 0; k < samples; ++k) {
    const double x = coord(rng), y = coord(rng);
    bool near_edge = false;
    for (const Shape& s : set) {
      near_edge = near_edge || DistanceToEdges(s.outline, x, y) < 1e-6;
      for (const Contour& h : s.holes) near_edge = near_edge || DistanceToEdges(h, x, y) < 1e-6;
    }
    if (near_edge) continue;
    int holding = 0;
    for (const PolygonWithHoles& e : r) holding += e.ClassifyPoint(Point(x, y), kAcc) == k_OtherInsideThis;
    EXPECT_EQ(holding, InSet(set, x, y) ? 1 : 0) << "at (" << x << ", " << y << ")";
  }
}

// The three ways into the repair: a polygon, a polygon with holes, a set.
PolygonWithHolesCollection Repair(const std::vector<Shape>& set) {
  if (set.size() == 1 && set.front().holes.empty()) return Raw(set.front().outline).MakePolygonsWithHoles(kAcc, false, false);
  if (set.size() == 1) return ToPwh(set.front()).MakePolygonsWithHoles(kAcc);
  std::vector<PolygonWithHoles> elements;
  for (const Shape& s : set) elements.push_back(ToPwh(s));
  return PolygonWithHolesCollection(elements).MakePolygonsWithHoles(kAcc);
}

TEST(PolygonWithHolesRepairProperty, FoundCasesCoverTheNonZeroRegion) {
  struct Case {
    const char* name;
    std::vector<Shape> set;
  };
  const Case cases[] = {
      {"a triangle run round twice: the two coinciding loops count once",
       {{{{0, 9}, {0, 0}, {9, 0}, {0, 9}, {0, 0}, {9, 0}}, {}}}},
      {"a clockwise loop inside a clockwise loop",
       {{{{15, 0}, {0, 3}, {0, 0}, {15, 15}, {3, 0}, {0, 15}}, {}}}},
      {"a set of two self-crossing elements: the union finds every hole's owner",
       {{{{15, 15}, {13, 10}, {0, 5}, {1, 5}}, {}},
        {{{4, 13}, {14, 12}, {5, 5}, {11, 10}, {0, 0}, {15, 15}, {3, 10}, {14, 10}}, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder rec;
    const PolygonWithHolesCollection r = Repair(c.set);
    EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
    ExpectRegion(c.set, r, 400, 7);
  }
  // The reference itself on the cases above.
  EXPECT_NEAR(ReferenceArea(cases[0].set), 40.5, 1e-9);
}

// Contours of 4 to 10 vertices on the grid 0..15, most of them crossing
// themselves, some run along themselves.
Contour RandomContour(std::mt19937& rng) {
  std::uniform_int_distribution<int> count(4, 10), coord(0, 15);
  for (;;) {
    Contour c(static_cast<size_t>(count(rng)));
    for (P& p : c) p = {static_cast<double>(coord(rng)), static_cast<double>(coord(rng))};
    bool repeated = false;
    for (size_t i = 0; i < c.size(); ++i) {
      const P& a = c[i];
      const P& b = c[(i + 1) % c.size()];
      repeated = repeated || (a.x == b.x && a.y == b.y);
    }
    if (!repeated) return c;
  }
}

TEST(PolygonWithHolesRepairProperty, RandomSelfCrossingShapesCoverTheNonZeroRegion) {
  struct Kind {
    const char* name;
    int cases;
    int elements;
    int max_holes;
  };
  const Kind kinds[] = {{"polygon", 1500, 1, 0}, {"polygon with holes", 800, 1, 2}, {"set", 500, 3, 1}};
  unsigned seed = 20261216;
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    std::mt19937 rng(seed++);
    int failures = 0;
    for (int n = 0; n < kind.cases && failures < 5; ++n) {
      std::vector<Shape> set(static_cast<size_t>(kind.elements == 1 ? 1 : 2 + static_cast<int>(rng() % 2)));
      for (Shape& s : set) {
        s.outline = RandomContour(rng);
        const int holes = kind.max_holes ? static_cast<int>(rng() % static_cast<unsigned>(kind.max_holes + 1)) : 0;
        for (int h = 0; h < holes; ++h) s.holes.push_back(RandomContour(rng));
      }
      if (kind.elements == 1 && kind.max_holes && set.front().holes.empty()) set.front().holes.push_back(RandomContour(rng));
      SCOPED_TRACE("case " + std::to_string(n));
      AssertRecorder rec;
      const PolygonWithHolesCollection r = Repair(set);
      EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
      ExpectRegion(set, r, 24, static_cast<unsigned>(n));
      if (::testing::Test::HasFailure()) ++failures;
    }
  }
}

}  // namespace
}  // namespace geom
