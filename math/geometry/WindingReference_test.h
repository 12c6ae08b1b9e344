// An independent reference for regions of contours of straight edges and of
// circular arcs: a contour encloses the points of non-zero winding number, a
// shape its outline's region less its holes' regions, a set the union of its
// shapes. Windings come from a plain ray crossing count and areas from
// horizontal slabs, exact but for the rounding of crossing heights and of
// the closed-form integrals under arcs; nothing of the library is used.
// Regions given another way (the library's own arcs of chord and height,
// ArcRegionReference_test.h, or a test's own notation) are asked here once
// made the arcs below by CurvedSet.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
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

// Whether a shape (an outline and holes of any contour that Winding takes)
// holds (x, y), which lies on none of its edges: the outline winds round it
// and no hole does.
template <class Region>
bool InShape(const Region& s, double x, double y) {
  if (Winding(s.outline, x, y) == 0) return false;
  for (const auto& h : s.holes)
    if (Winding(h, x, y) != 0) return false;
  return true;
}

template <class Regions>
bool InSet(const Regions& set, double x, double y) {
  for (const auto& s : set)
    if (InShape(s, x, y)) return true;
  return false;
}

inline double DistanceToSegment(const P& a, const P& b, double x, double y) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0;
  return std::hypot(a.x + t * dx - x, a.y + t * dy - y);
}

inline double DistanceToEdges(const Contour& c, double x, double y) {
  double best = 1e300;
  for (size_t i = 0; i < c.size(); ++i) best = std::min(best, DistanceToSegment(c[i], c[(i + 1) % c.size()], x, y));
  return best;
}

// The distance from (x, y) to the nearest edge of a set of shapes of any
// contour that DistanceToEdges takes.
template <class Regions>
double DistanceToBoundary(const Regions& set, double x, double y) {
  double best = 1e300;
  for (const auto& s : set) {
    best = std::min(best, DistanceToEdges(s.outline, x, y));
    for (const auto& h : s.holes) best = std::min(best, DistanceToEdges(h, x, y));
  }
  return best;
}

// Where the lines through the segments p0 p1 and q0 q1 cross: the fractions
// (t along p, u along q) from their starts; nothing for parallel lines.
inline std::optional<std::pair<double, double>> LinesCross(const P& p0, const P& p1, const P& q0, const P& q1) {
  const double rx = p1.x - p0.x, ry = p1.y - p0.y;
  const double sx = q1.x - q0.x, sy = q1.y - q0.y;
  const double d = rx * sy - ry * sx;
  if (d == 0) return std::nullopt;
  return std::make_pair(((q0.x - p0.x) * sy - (q0.y - p0.y) * sx) / d, ((q0.x - p0.x) * ry - (q0.y - p0.y) * rx) / d);
}

// The fractions along the segment a b from a at which its line meets the
// circle round `centre`; nothing where the line passes the circle by (by
// more than `slack` of the discriminant's scale: a line that comes within a
// rounding of touching meets it once, at the nearest point).
inline std::optional<std::array<double, 2>> LineMeetsCircle(const P& a, const P& b, const P& centre, double r,
                                                            double slack) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double fx = a.x - centre.x, fy = a.y - centre.y;
  const double qa = dx * dx + dy * dy, qb = 2 * (dx * fx + dy * fy), qc = fx * fx + fy * fy - r * r;
  const double disc = qb * qb - 4 * qa * qc;
  if (qa == 0 || disc < -slack * qb * qb) return std::nullopt;
  const double root = std::sqrt(std::max(0.0, disc));
  return std::array<double, 2>{(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)};
}

// Which shapes of `set` hold the points round which the contours wind `w`
// (the contours numbered over the set: shape s's outline first_contour[s],
// its holes right after it).
template <class Regions>
std::vector<char> Memberships(const Regions& set, const std::vector<size_t>& first_contour, const std::vector<int>& w) {
  std::vector<char> in(set.size(), 0);
  for (size_t s = 0; s < set.size(); ++s) {
    const size_t c0 = first_contour[s];
    if (w[c0] == 0) continue;
    bool in_hole = false;
    for (size_t h = 0; h < set[s].holes.size() && !in_hole; ++h) in_hole = w[c0 + 1 + h] != 0;
    in[s] = !in_hole;
  }
  return in;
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
      const auto tu = LinesCross(edges[i].a, edges[i].b, edges[j].a, edges[j].b);
      if (!tu) continue;
      const auto [t, u] = *tu;
      if (t > 0 && t < 1 && u > 0 && u < 1) ys.push_back(edges[i].a.y + t * (edges[i].b.y - edges[i].a.y));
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
      if (keep(Memberships(set, first_contour, w))) area += (xs[i + 1].x - xs[i].x) * (y1 - y0);
    }
  }
  return area;
}

// Checks a result against the region it should cover at `samples` seeded
// points of [-0.5, 15.5]^2 that lie farther than `margin` from every edge of
// `operands` and `got`: exactly one shape of `got` holds a point where
// `in_region(x, y)` holds, and none holds any other (no two shapes overlap).
template <class InRegion>
void ExpectSampledRegion(const std::vector<Shape>& operands, const std::vector<Shape>& got, InRegion in_region,
                         int samples, unsigned seed, double margin = 1e-6) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> coord(-0.5, 15.5);
  for (int k = 0; k < samples; ++k) {
    const double x = coord(rng), y = coord(rng);
    if (DistanceToBoundary(operands, x, y) < margin || DistanceToBoundary(got, x, y) < margin) continue;
    int holding = 0;
    for (const Shape& s : got) holding += InShape(s, x, y);
    EXPECT_EQ(holding, in_region(x, y) ? 1 : 0) << "at (" << x << ", " << y << ")";
  }
}

// Contours with arcs. Each vertex starts an edge to the next vertex (the
// last one back to the first): straight, or along the circle round `centre`
// of radius `r`, counter-clockwise or clockwise. A contour of one vertex
// whose edge is an arc is the whole circle.
struct Bend {
  bool arc = false;
  P centre{0, 0};
  double r = 0;
  bool ccw = true;
};
struct ArcContour {
  std::vector<P> v;
  std::vector<Bend> bend;  // bend[i]: the edge from v[i] to v[i + 1]
};
struct ArcShape {
  ArcContour outline;
  std::vector<ArcContour> holes;
};
using ArcSet = std::vector<ArcShape>;

// A region or a set of regions of another form as arcs of this one: its
// contours made ArcContours by the Curved of their own form.
template <class Region>
ArcShape CurvedShape(const Region& r) {
  ArcShape s{Curved(r.outline), {}};
  for (const auto& h : r.holes) s.holes.push_back(Curved(h));
  return s;
}
template <class Regions>
ArcSet CurvedSet(const Regions& set) {
  ArcSet v;
  for (const auto& r : set) v.push_back(CurvedShape(r));
  return v;
}

inline constexpr double kRefPi = 3.14159265358979323846;

// The turn of an arc edge from its start to its end: in (0, 2pi] for a
// counter-clockwise one (2pi when the ends are one point), negative for a
// clockwise one.
inline double Sweep(const P& a, const P& b, const Bend& k) {
  if (a.x == b.x && a.y == b.y) return k.ccw ? 2 * kRefPi : -2 * kRefPi;
  const double t0 = std::atan2(a.y - k.centre.y, a.x - k.centre.x);
  const double t1 = std::atan2(b.y - k.centre.y, b.x - k.centre.x);
  double s = t1 - t0;
  if (k.ccw) {
    while (s <= 0) s += 2 * kRefPi;
    while (s > 2 * kRefPi) s -= 2 * kRefPi;
  } else {
    while (s >= 0) s -= 2 * kRefPi;
    while (s < -2 * kRefPi) s += 2 * kRefPi;
  }
  return s;
}

// A piece of an edge along which y only grows or only falls: a straight
// edge, or the part of an arc between its ends and its circle's top and
// bottom, lying on one side of the centre (`side` +1 right, -1 left).
struct Piece {
  P a, b;
  bool arc = false;
  P c{0, 0};
  double r = 0;
  int side = 0;
  size_t contour = 0;  // numbered over the whole set, as in ReferenceAreaWhere

  double Lo() const { return std::min(a.y, b.y); }
  double Hi() const { return std::max(a.y, b.y); }
  double XAt(double y) const {
    if (!arc) return a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
    const double t = y - c.y;
    return c.x + side * std::sqrt(std::max(0.0, r * r - t * t));
  }
  // The angle phi in [-pi/2, pi/2] of a point of the piece seen from the
  // centre, mirrored onto the right side (x = c.x + side r cos phi, y = c.y
  // + r sin phi). At the piece's own ends it comes from both coordinates:
  // from y alone it is ill-conditioned next to the top and the bottom, where
  // the ends of pieces lie (a rounding of 1e-16 there moves it by 1e-8).
  double PhiOf(const P& q) const { return std::atan2(q.y - c.y, std::max(0.0, side * (q.x - c.x))); }
  double PhiAt(double y) const {
    const double snap = 1e-12 * (std::fabs(c.y) + r);
    if (std::fabs(y - a.y) <= snap) return PhiOf(a);
    if (std::fabs(y - b.y) <= snap) return PhiOf(b);
    return std::asin(std::clamp((y - c.y) / r, -1.0, 1.0));
  }
  // The integral of x over y from y0 to y1, both within the piece's heights:
  // c.x (y1 - y0) + side r^2 / 2 [phi + sin phi cos phi].
  double Integral(double y0, double y1) const {
    if (!arc) return (XAt(y0) + XAt(y1)) / 2 * (y1 - y0);
    auto g = [this](double phi) { return r * r / 2 * (phi + std::sin(phi) * std::cos(phi)); };
    return c.x * (y1 - y0) + side * (g(PhiAt(y1)) - g(PhiAt(y0)));
  }
  double DistanceTo(double x, double y) const {
    if (!arc) return DistanceToSegment(a, b, x, y);
    // The circle's point nearest to (x, y), when it lies on this piece.
    const double d = std::hypot(x - c.x, y - c.y);
    if (d > 0) {
      const double qx = c.x + r * (x - c.x) / d, qy = c.y + r * (y - c.y) / d;
      if (qy >= Lo() && qy <= Hi() && (qx - c.x) * side >= 0) return std::fabs(d - r);
    }
    return std::min(std::hypot(x - a.x, y - a.y), std::hypot(x - b.x, y - b.y));
  }
};

// The contour's pieces, in order along it.
inline std::vector<Piece> Pieces(const ArcContour& c, size_t contour = 0) {
  std::vector<Piece> out;
  const size_t n = c.v.size();
  for (size_t i = 0; i < n; ++i) {
    const P& a = c.v[i];
    const P& b = c.v[(i + 1) % n];
    const Bend& k = c.bend[i];
    if (!k.arc) {
      out.push_back({a, b, false, {0, 0}, 0, 0, contour});
      continue;
    }
    // Cut at the circle's top and bottom (angles pi/2 + k pi) inside the turn.
    const bool whole = a.x == b.x && a.y == b.y;
    const double s = Sweep(a, b, k);
    const double t0 = whole ? -kRefPi / 2 : std::atan2(a.y - k.centre.y, a.x - k.centre.x);
    std::vector<std::pair<double, P>> cuts;  // turn from the start, point
    cuts.push_back({0.0, whole ? P{k.centre.x, k.centre.y - k.r} : a});
    // The first top or bottom strictly beyond the start, in the arc's direction.
    const double step = s > 0 ? kRefPi : -kRefPi;
    const double k0 = s > 0 ? std::floor((t0 - kRefPi / 2) / kRefPi) + 1 : std::ceil((t0 - kRefPi / 2) / kRefPi) - 1;
    double first = kRefPi / 2 + k0 * kRefPi;
    if (std::fabs(first - t0) < 1e-12) first += step;  // an end at the top or bottom needs no cut
    for (double t = first; s > 0 ? t - t0 < s - 1e-12 : t - t0 > s + 1e-12; t += step) {
      // sin(t) is +1 or -1 here: the top or the bottom, exactly.
      const bool top = std::sin(t) > 0;
      cuts.push_back({t - t0, P{k.centre.x, top ? k.centre.y + k.r : k.centre.y - k.r}});
    }
    cuts.push_back({s, whole ? P{k.centre.x, k.centre.y - k.r} : b});
    for (size_t j = 0; j + 1 < cuts.size(); ++j) {
      const double mid = t0 + (cuts[j].first + cuts[j + 1].first) / 2;
      out.push_back({cuts[j].second, cuts[j + 1].second, true, k.centre, k.r, std::cos(mid) >= 0 ? 1 : -1, contour});
    }
  }
  return out;
}

// The winding number at (x, y), which lies on no edge, of a contour given
// by its pieces.
inline int Winding(const std::vector<Piece>& pieces, double x, double y) {
  int w = 0;
  for (const Piece& p : pieces) {
    if (p.a.y <= y && p.b.y > y && p.XAt(y) > x) ++w;
    if (p.b.y <= y && p.a.y > y && p.XAt(y) > x) --w;
  }
  return w;
}
inline int Winding(const ArcContour& c, double x, double y) { return Winding(Pieces(c), x, y); }

inline double DistanceToEdges(const std::vector<Piece>& pieces, double x, double y) {
  double best = 1e300;
  for (const Piece& p : pieces) best = std::min(best, p.DistanceTo(x, y));
  return best;
}
inline double DistanceToEdges(const ArcContour& c, double x, double y) { return DistanceToEdges(Pieces(c), x, y); }

// The largest coordinate magnitude of the set (centres and radii included):
// the scale that margins and tolerances are stated in.
inline double Scale(const ArcSet& set) {
  double m = 0;
  auto contour = [&m](const ArcContour& c) {
    for (size_t i = 0; i < c.v.size(); ++i) {
      m = std::max({m, std::fabs(c.v[i].x), std::fabs(c.v[i].y)});
      if (c.bend[i].arc)
        m = std::max({m, std::fabs(c.bend[i].centre.x) + c.bend[i].r, std::fabs(c.bend[i].centre.y) + c.bend[i].r});
    }
  };
  for (const ArcShape& s : set) {
    contour(s.outline);
    for (const ArcContour& h : s.holes) contour(h);
  }
  return m;
}

// The heights at which two pieces may cross: a slab cut there keeps every
// pair of pieces in one order across each slab (up to rounding).
inline void CrossingHeights(const Piece& p, const Piece& q, std::vector<double>& ys) {
  const double lo = std::max(p.Lo(), q.Lo()), hi = std::min(p.Hi(), q.Hi());
  if (!(lo < hi)) return;
  auto keep = [&](double y) {
    if (y > lo && y < hi) ys.push_back(y);
  };
  if (!p.arc && !q.arc) {
    const auto tu = LinesCross(p.a, p.b, q.a, q.b);
    if (tu && tu->first > 0 && tu->first < 1) keep(p.a.y + tu->first * (p.b.y - p.a.y));
    return;
  }
  if (p.arc != q.arc) {
    const Piece& s = p.arc ? q : p;
    const Piece& a = p.arc ? p : q;
    if (const auto ts = LineMeetsCircle(s.a, s.b, a.c, a.r, 0))
      for (const double t : *ts)
        if (t >= 0 && t <= 1) keep(s.a.y + t * (s.b.y - s.a.y));
    return;
  }
  const double dx = q.c.x - p.c.x, dy = q.c.y - p.c.y;
  const double d = std::hypot(dx, dy);
  if (d == 0) return;  // one circle, or concentric ones that never meet
  const double a = (d * d + p.r * p.r - q.r * q.r) / (2 * d);
  const double h2 = p.r * p.r - a * a;
  if (h2 < 0) return;
  const double h = std::sqrt(h2);
  const double mx = p.c.y + a * dy / d;
  keep(mx + h * dx / d);
  keep(mx - h * dx / d);
}

// The area of the points whose shape memberships `keep` keeps (as the
// straight ReferenceAreaWhere): the slabs are cut at every piece's ends and
// every crossing height; in every gap between two neighbouring pieces of a
// slab the region is either all in or all out, and the gap's area is the
// difference of the integrals of its two sides' x over the slab.
inline double ReferenceAreaWhere(const ArcSet& set, const std::function<bool(const std::vector<char>&)>& keep) {
  std::vector<Piece> pieces;
  std::vector<size_t> first_contour;
  size_t contours_total = 0;
  for (const ArcShape& s : set) {
    first_contour.push_back(contours_total);
    std::vector<Piece> p = Pieces(s.outline, contours_total++);
    pieces.insert(pieces.end(), p.begin(), p.end());
    for (const ArcContour& h : s.holes) {
      p = Pieces(h, contours_total++);
      pieces.insert(pieces.end(), p.begin(), p.end());
    }
  }
  std::vector<double> ys;
  for (const Piece& p : pieces) {
    ys.push_back(p.a.y);
    ys.push_back(p.b.y);
  }
  for (size_t i = 0; i < pieces.size(); ++i)
    for (size_t j = i + 1; j < pieces.size(); ++j) CrossingHeights(pieces[i], pieces[j], ys);
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  const double thin = 1e-14 * Scale(set);
  double area = 0;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    const double y0 = ys[k], y1 = ys[k + 1];
    if (!(y1 - y0 > thin)) continue;
    const double ym = (y0 + y1) / 2;
    struct X {
      double x;
      const Piece* piece;
      int dir;
    };
    // Pieces in the order of their mean x over the slab: for pieces that do
    // not cross inside it that is their order, also where two of them touch
    // (circles tangent within a rounding), which x at one height may not
    // tell.
    std::vector<X> xs;
    for (const Piece& p : pieces)
      if (p.Lo() < ym && ym < p.Hi()) xs.push_back({p.Integral(y0, y1) / (y1 - y0), &p, p.b.y > p.a.y ? 1 : -1});
    std::sort(xs.begin(), xs.end(), [](const X& a, const X& b) { return a.x < b.x; });
    std::vector<int> w(contours_total, 0);
    for (const X& x : xs) w[x.piece->contour] += x.dir;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      w[xs[i].piece->contour] -= xs[i].dir;
      if (keep(Memberships(set, first_contour, w)))
        area += xs[i + 1].piece->Integral(y0, y1) - xs[i].piece->Integral(y0, y1);
    }
  }
  return area;
}

// The area of the set's region (the union of its shapes).
template <class Regions>
double ReferenceArea(const Regions& set) {
  return ReferenceAreaWhere(set, [](const std::vector<char>& in) {
    return std::any_of(in.begin(), in.end(), [](char c) { return c != 0; });
  });
}

// The area of the points in the operands' combinations that `keep` keeps
// (keep(in a, in b)).
inline double ReferenceArea(const ArcSet& a, const ArcSet& b, const std::function<bool(bool, bool)>& keep) {
  ArcSet both = a;
  both.insert(both.end(), b.begin(), b.end());
  const size_t na = a.size();
  return ReferenceAreaWhere(both, [&](const std::vector<char>& in) {
    const bool in_a = std::any_of(in.begin(), in.begin() + static_cast<long>(na), [](char c) { return c != 0; });
    const bool in_b = std::any_of(in.begin() + static_cast<long>(na), in.end(), [](char c) { return c != 0; });
    return keep(in_a, in_b);
  });
}

// The length of the contour's edges.
inline double Perimeter(const ArcContour& c) {
  double l = 0;
  for (size_t i = 0; i < c.v.size(); ++i) {
    const P& a = c.v[i];
    const P& b = c.v[(i + 1) % c.v.size()];
    l += c.bend[i].arc ? c.bend[i].r * std::fabs(Sweep(a, b, c.bend[i])) : std::hypot(b.x - a.x, b.y - a.y);
  }
  return l;
}
inline double Perimeter(const ArcSet& set) {
  double l = 0;
  for (const ArcShape& s : set) {
    l += Perimeter(s.outline);
    for (const ArcContour& h : s.holes) l += Perimeter(h);
  }
  return l;
}

// A set cut into its pieces once, for many point queries.
class PiecedSet {
public:
  explicit PiecedSet(const ArcSet& set) {
    for (const ArcShape& s : set) {
      PiecedShape p{Pieces(s.outline), {}};
      for (const ArcContour& h : s.holes) p.holes.push_back(Pieces(h));
      m_Shapes.push_back(std::move(p));
    }
  }
  bool InSet(double x, double y) const { return winding_reference::InSet(m_Shapes, x, y); }
  // How many of the set's shapes hold (x, y).
  int Holding(double x, double y) const {
    int n = 0;
    for (const PiecedShape& s : m_Shapes) n += InShape(s, x, y);
    return n;
  }
  double DistanceToBoundary(double x, double y) const { return winding_reference::DistanceToBoundary(m_Shapes, x, y); }

private:
  struct PiecedShape {
    std::vector<Piece> outline;
    std::vector<std::vector<Piece>> holes;
  };
  std::vector<PiecedShape> m_Shapes;
};

// "outline hole hole ..." of a region, and "{region} {region} ..." of a set,
// each contour as the Describe of its own form tells it.
template <class Region>
std::string DescribeRegion(const Region& r) {
  std::string o = Describe(r.outline);
  for (const auto& h : r.holes) o += " hole " + Describe(h);
  return o;
}
template <class Regions>
std::string DescribeRegions(const Regions& set) {
  std::string o;
  for (const auto& r : set) o += "{" + DescribeRegion(r) + "} ";
  return o;
}

}  // namespace geom::winding_reference
