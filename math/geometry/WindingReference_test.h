// An independent reference for regions of straight-edged contours: a
// contour encloses the points of non-zero winding number, a shape its
// outline's region less its holes' regions, a set the union of its shapes.
// Windings come from a plain ray crossing count and areas from horizontal
// slabs, exact but for the rounding of crossing heights; nothing of the
// library is used.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace geom::winding_reference {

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
inline int Winding(const Contour& c, double x, double y) {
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

inline bool InShape(const Shape& s, double x, double y) {
  if (Winding(s.outline, x, y) == 0) return false;
  for (const Contour& h : s.holes)
    if (Winding(h, x, y) != 0) return false;
  return true;
}

inline bool InSet(const std::vector<Shape>& set, double x, double y) {
  for (const Shape& s : set)
    if (InShape(s, x, y)) return true;
  return false;
}

inline double DistanceToEdges(const Contour& c, double x, double y) {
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

// The area of the points whose shape memberships (in_shape[s] for shape s
// of the set) `keep` keeps: cut at every vertex and crossing height, each
// slab's edges do not cross inside it, so in every gap between two
// neighbouring edges the region is either all in or all out, and the gap's
// width changes linearly (its middle width times the slab's height).
inline double ReferenceAreaWhere(const std::vector<Shape>& set,
                                 const std::function<bool(const std::vector<char>&)>& keep) {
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
      std::vector<char> in(set.size(), 0);
      for (size_t s = 0; s < set.size(); ++s) {
        const size_t c0 = first_contour[s];
        if (w[c0] == 0) continue;
        bool in_hole = false;
        for (size_t h = 0; h < set[s].holes.size() && !in_hole; ++h) in_hole = w[c0 + 1 + h] != 0;
        in[s] = !in_hole;
      }
      if (keep(in)) area += (xs[i + 1].x - xs[i].x) * (y1 - y0);
    }
  }
  return area;
}

// The area of the set's region (the union of its shapes).
inline double ReferenceArea(const std::vector<Shape>& set) {
  return ReferenceAreaWhere(set, [](const std::vector<char>& in) {
    return std::any_of(in.begin(), in.end(), [](char c) { return c != 0; });
  });
}

// Checks a result against the region it should cover at `samples` seeded
// points of [-0.5, 15.5]^2 that lie off every edge of `operands` and `got`:
// exactly one shape of `got` holds a point where `in_region(x, y)` holds, and
// none holds any other (no two shapes overlap).
template <class InRegion>
void ExpectSampledRegion(const std::vector<Shape>& operands, const std::vector<Shape>& got, InRegion in_region,
                         int samples, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> coord(-0.5, 15.5);
  for (int k = 0; k < samples; ++k) {
    const double x = coord(rng), y = coord(rng);
    bool near_edge = false;
    for (const std::vector<Shape>* shapes : {&operands, &got}) {
      for (const Shape& s : *shapes) {
        near_edge = near_edge || DistanceToEdges(s.outline, x, y) < 1e-6;
        for (const Contour& h : s.holes) near_edge = near_edge || DistanceToEdges(h, x, y) < 1e-6;
      }
    }
    if (near_edge) continue;
    int holding = 0;
    for (const Shape& s : got) holding += InShape(s, x, y);
    EXPECT_EQ(holding, in_region(x, y) ? 1 : 0) << "at (" << x << ", " << y << ")";
  }
}

}  // namespace geom::winding_reference
