// A reference for regions of contours with circular arcs, beside the straight
// one of WindingReference_test.h: a contour is a sequence of edges, each from
// its vertex to the next with a signed height (sagitta: positive bulges to
// the left of its direction, as the library's arcs), or one whole circle.
// A point's winding number is that of the chords' polygon plus, for every
// arc, +1 or -1 where the point lies between the arc and its chord (the arc
// closed by its chord runs counter-clockwise round that piece when it bulges
// to the right). Centres and radii come from chord and height here, nothing
// of the library is asked: a result is read back through its arcs' end
// points and heights only. Areas come from horizontal slabs as in
// WindingReference_test.h, each arc cut into pieces along which y only
// grows or falls, and every gap's width integrated exactly.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "math/geometry/Circle.h"
#include "math/geometry/PolygonWithHolesCollection.h"
#include "math/geometry/WindingReference_test.h"

namespace geom::arc_reference {

using winding_reference::P;

// An edge from (x, y) to the next edge's vertex.
struct Edge {
  double x, y, h;
};
struct Loop {
  std::vector<Edge> edges;
  // A whole circle instead: centre, radius and direction.
  bool circle = false;
  P centre{0, 0};
  double radius = 0;
  bool ccw = true;
};
struct Region {
  Loop outline;
  std::vector<Loop> holes;
};
using Set = std::vector<Region>;

inline const double kPi = std::acos(-1.0);

// The circle of an edge's arc (h != 0, distinct ends).
struct ArcCircle {
  P a, b, centre;
  double r, h;
};
inline ArcCircle CircleOf(const P& a, const P& b, double h) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double c = std::hypot(dx, dy);
  const double nx = -dy / c, ny = dx / c;  // the left normal
  const double r = (c * c / 4 + h * h) / (2 * std::fabs(h));
  const double k = h - (h > 0 ? r : -r);
  return {a, b, {(a.x + b.x) / 2 + k * nx, (a.y + b.y) / 2 + k * ny}, r, h};
}
// The side of (x, y) against the line a -> b: > 0 left.
inline double Side(const P& a, const P& b, double x, double y) {
  return (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
}
// Whether a point of the arc's circle lies on the arc: on the bulge's side
// of the chord (its ends included).
inline bool OnArcSide(const ArcCircle& c, double x, double y) {
  const double s = Side(c.a, c.b, x, y);
  return c.h > 0 ? s >= 0 : s <= 0;
}

inline P VertexAfter(const Loop& l, size_t i) {
  const Edge& e = l.edges[(i + 1) % l.edges.size()];
  return {e.x, e.y};
}

// The winding number at (x, y), which lies on no edge.
inline int Winding(const Loop& l, double x, double y) {
  if (l.circle) {
    if (std::hypot(x - l.centre.x, y - l.centre.y) >= l.radius) return 0;
    return l.ccw ? 1 : -1;
  }
  int w = 0;
  for (size_t i = 0; i < l.edges.size(); ++i) {
    const P a{l.edges[i].x, l.edges[i].y};
    const P b = VertexAfter(l, i);
    const double cross = Side(a, b, x, y);
    if (a.y <= y && b.y > y && cross > 0) ++w;
    if (b.y <= y && a.y > y && cross < 0) --w;
    const double h = l.edges[i].h;
    if (h == 0 || (a.x == b.x && a.y == b.y)) continue;
    const ArcCircle c = CircleOf(a, b, h);
    if (std::hypot(x - c.centre.x, y - c.centre.y) >= c.r) continue;
    if (h > 0 ? cross > 0 : cross < 0) w += h > 0 ? -1 : 1;
  }
  return w;
}

inline bool InRegion(const Region& r, double x, double y) {
  if (Winding(r.outline, x, y) == 0) return false;
  for (const Loop& h : r.holes)
    if (Winding(h, x, y) != 0) return false;
  return true;
}
inline bool InSet(const Set& s, double x, double y) {
  for (const Region& r : s)
    if (InRegion(r, x, y)) return true;
  return false;
}

inline double DistanceToSegment(const P& a, const P& b, double x, double y) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0;
  return std::hypot(a.x + t * dx - x, a.y + t * dy - y);
}
inline double DistanceToLoop(const Loop& l, double x, double y) {
  if (l.circle) return std::fabs(std::hypot(x - l.centre.x, y - l.centre.y) - l.radius);
  double best = 1e300;
  for (size_t i = 0; i < l.edges.size(); ++i) {
    const P a{l.edges[i].x, l.edges[i].y};
    const P b = VertexAfter(l, i);
    const double h = l.edges[i].h;
    if (h == 0 || (a.x == b.x && a.y == b.y)) {
      best = std::min(best, DistanceToSegment(a, b, x, y));
      continue;
    }
    const ArcCircle c = CircleOf(a, b, h);
    const double d = std::hypot(x - c.centre.x, y - c.centre.y);
    if (d > 0) {
      const double px = c.centre.x + (x - c.centre.x) * c.r / d, py = c.centre.y + (y - c.centre.y) * c.r / d;
      if (OnArcSide(c, px, py)) {
        best = std::min(best, std::fabs(d - c.r));
        continue;
      }
    }
    best = std::min({best, std::hypot(x - a.x, y - a.y), std::hypot(x - b.x, y - b.y)});
  }
  return best;
}
inline double DistanceToSet(const Set& s, double x, double y) {
  double best = 1e300;
  for (const Region& r : s) {
    best = std::min(best, DistanceToLoop(r.outline, x, y));
    for (const Loop& h : r.holes) best = std::min(best, DistanceToLoop(h, x, y));
  }
  return best;
}

// The library's shapes, and back.
inline Polygon ToPolygon(const Loop& l) {
  if (l.circle) {
    const Polygon disc(Circle(Point(l.centre.x, l.centre.y), l.radius));
    return l.ccw ? disc : Polygon(disc.GetPolyArc().GetReversed(), false);
  }
  std::vector<Arc> edges;
  for (size_t i = 0; i < l.edges.size(); ++i) {
    const P b = VertexAfter(l, i);
    edges.emplace_back(Segment(Point(l.edges[i].x, l.edges[i].y), Point(b.x, b.y)), Unit(l.edges[i].h));
  }
  return Polygon(edges, false);
}
inline PolygonWithHoles ToRegion(const Region& r) {
  PolygonWithHoles p(ToPolygon(r.outline), PolygonCollection());
  for (const Loop& h : r.holes) p.AddHole(ToPolygon(h));
  return p;
}
inline PolygonWithHolesCollection ToSet(const Set& s) {
  std::vector<PolygonWithHoles> v;
  for (const Region& r : s) v.push_back(ToRegion(r));
  return PolygonWithHolesCollection(v);
}

// A contour read back through its arcs' ends and heights; a contour of one
// whole circle becomes a circle (its centre from the start, the diameter
// and the stored centre direction).
inline Loop LoopOf(const Polygon& p) {
  Loop l;
  const std::vector<Arc> edges = p.GetEdges();
  if (edges.size() == 1 && edges.front().IsFullCircle()) {
    const Arc& e = edges.front();
    const double d = std::fabs(e.GetHeight().GetValue());
    const double az = e.GetCenterAzimuth().GetValue(k_Radians);
    l.circle = true;
    l.radius = d / 2;
    l.centre = {e.GetStart().GetX() + l.radius * std::cos(az), e.GetStart().GetY() + l.radius * std::sin(az)};
    l.ccw = e.GetHeight().GetValue() < 0;
    return l;
  }
  for (const Arc& e : edges) l.edges.push_back({e.GetStart().GetX(), e.GetStart().GetY(), e.GetHeight().GetValue()});
  return l;
}
inline Set SetOf(const PolygonWithHolesCollection& c) {
  Set s;
  for (const PolygonWithHoles& e : c) {
    Region r{LoopOf(e.GetOutline()), {}};
    for (const Polygon& h : e.GetHoles()) r.holes.push_back(LoopOf(h));
    s.push_back(r);
  }
  return s;
}

inline bool HasArcs(const Set& s) {
  auto arcs = [](const Loop& l) {
    return l.circle || std::any_of(l.edges.begin(), l.edges.end(), [](const Edge& e) { return e.h != 0; });
  };
  for (const Region& r : s) {
    if (arcs(r.outline)) return true;
    for (const Loop& h : r.holes)
      if (arcs(h)) return true;
  }
  return false;
}

// The edges of a contour as (start, end, height); a whole circle as its two
// halves.
struct EdgeGeometry {
  P a, b;
  double h;
};
inline std::vector<EdgeGeometry> EdgesOf(const Loop& l) {
  if (l.circle) {
    const P right{l.centre.x + l.radius, l.centre.y}, left{l.centre.x - l.radius, l.centre.y};
    const double h = l.ccw ? -l.radius : l.radius;
    return {{right, left, h}, {left, right, h}};
  }
  std::vector<EdgeGeometry> out;
  for (size_t i = 0; i < l.edges.size(); ++i) {
    const P a{l.edges[i].x, l.edges[i].y};
    const P b = VertexAfter(l, i);
    if (a.x == b.x && a.y == b.y) continue;
    out.push_back({a, b, l.edges[i].h});
  }
  return out;
}

// The points where two edges meet (a few more near tangencies and ends do
// no harm where they are used: as heights to cut at, and as places two
// shapes may meet). `slack` widens the ends.
inline std::vector<P> Meetings(const EdgeGeometry& e, const EdgeGeometry& f, double slack) {
  std::vector<P> out;
  auto on_arc = [slack](const ArcCircle& c, const P& q) {
    const double len = std::hypot(c.b.x - c.a.x, c.b.y - c.a.y);
    const double s = Side(c.a, c.b, q.x, q.y) / len;
    return c.h > 0 ? s >= -slack * c.r : s <= slack * c.r;
  };
  if (e.h == 0 && f.h == 0) {
    const double rx = e.b.x - e.a.x, ry = e.b.y - e.a.y, sx = f.b.x - f.a.x, sy = f.b.y - f.a.y;
    const double d = rx * sy - ry * sx;
    if (d == 0) return out;
    const double t = ((f.a.x - e.a.x) * sy - (f.a.y - e.a.y) * sx) / d;
    const double u = ((f.a.x - e.a.x) * ry - (f.a.y - e.a.y) * rx) / d;
    if (t >= -slack && t <= 1 + slack && u >= -slack && u <= 1 + slack) out.push_back({e.a.x + t * rx, e.a.y + t * ry});
    return out;
  }
  if (e.h == 0 || f.h == 0) {
    const EdgeGeometry& s = e.h == 0 ? e : f;
    const ArcCircle c = e.h == 0 ? CircleOf(f.a, f.b, f.h) : CircleOf(e.a, e.b, e.h);
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double fx = s.a.x - c.centre.x, fy = s.a.y - c.centre.y;
    const double qa = dx * dx + dy * dy, qb = 2 * (fx * dx + fy * dy), qc = fx * fx + fy * fy - c.r * c.r;
    double disc = qb * qb - 4 * qa * qc;
    if (disc < -slack * qb * qb) return out;
    disc = std::sqrt(std::max(0.0, disc));
    for (const double t : {(-qb - disc) / (2 * qa), (-qb + disc) / (2 * qa)}) {
      const P q{s.a.x + t * dx, s.a.y + t * dy};
      if (t >= -slack && t <= 1 + slack && on_arc(c, q)) out.push_back(q);
    }
    return out;
  }
  const ArcCircle c1 = CircleOf(e.a, e.b, e.h), c2 = CircleOf(f.a, f.b, f.h);
  const double dx = c2.centre.x - c1.centre.x, dy = c2.centre.y - c1.centre.y;
  const double d = std::hypot(dx, dy);
  if (d == 0 || d > (c1.r + c2.r) * (1 + slack) || d < std::fabs(c1.r - c2.r) * (1 - slack)) return out;
  const double along = (c1.r * c1.r - c2.r * c2.r + d * d) / (2 * d);
  const double across = std::sqrt(std::max(0.0, c1.r * c1.r - along * along));
  const double mx = c1.centre.x + along * dx / d, my = c1.centre.y + along * dy / d;
  for (const double k : {-1.0, 1.0}) {
    const P q{mx - k * across * dy / d, my + k * across * dx / d};
    if (on_arc(c1, q) && on_arc(c2, q)) out.push_back(q);
  }
  return out;
}

// A piece of an edge along which y only grows or only falls: the points of
// a segment, or of an arc's circle on one side of its centre (side +1 right,
// -1 left), between heights y0 < y1; dir +1 where the edge runs upward.
struct Piece {
  double y0, y1;
  int dir;
  bool arc;
  P a, b;  // a segment's ends
  P centre;
  double r;
  int side;
  size_t contour;
  double X(double y) const {
    if (!arc) return a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
    const double t = y - centre.y;
    return centre.x + side * std::sqrt(std::max(0.0, r * r - t * t));
  }
  // The integral of X over [ya, yb].
  double Integral(double ya, double yb) const {
    if (!arc) return (yb - ya) * (X(ya) + X(yb)) / 2;
    // The integral of sqrt(r^2 - t^2) by the angle at t: near the top and
    // bottom, where asin is ill-conditioned, its error counts only squared.
    auto f = [this](double y) {
      const double t = std::clamp(y - centre.y, -r, r);
      const double angle = std::atan2(t, std::sqrt((r - t) * (r + t)));
      return r * r / 2 * (angle + std::sin(angle) * std::cos(angle));
    };
    return centre.x * (yb - ya) + side * (f(yb) - f(ya));
  }
};

inline void AppendPieces(const EdgeGeometry& e, size_t contour, std::vector<Piece>& out) {
  if (e.h == 0) {
    if (e.a.y == e.b.y) return;
    out.push_back({std::min(e.a.y, e.b.y),
                   std::max(e.a.y, e.b.y),
                   e.b.y > e.a.y ? 1 : -1,
                   false,
                   e.a,
                   e.b,
                   {0, 0},
                   0,
                   0,
                   contour});
    return;
  }
  const ArcCircle c = CircleOf(e.a, e.b, e.h);
  // Angles from the start, turning the arc's way (a positive height runs
  // clockwise), cut at the circle's top and bottom.
  const double from = std::atan2(e.a.y - c.centre.y, e.a.x - c.centre.x);
  double sweep = std::atan2(e.b.y - c.centre.y, e.b.x - c.centre.x) - from;
  if (e.h > 0) {
    while (sweep >= 0) sweep -= 2 * kPi;
  } else {
    while (sweep <= 0) sweep += 2 * kPi;
  }
  std::vector<double> cuts{0};
  for (int k = -4; k <= 4; ++k) {
    const double t = kPi / 2 + k * kPi - from;  // top or bottom
    if (sweep > 0 ? (t > 0 && t < sweep) : (t < 0 && t > sweep)) cuts.push_back(t);
  }
  cuts.push_back(sweep);
  std::sort(cuts.begin(), cuts.end(), [sweep](double x, double y) { return sweep > 0 ? x < y : x > y; });
  auto y_at = [&](double t, bool is_end, bool is_start) {
    if (is_start) return e.a.y;
    if (is_end) return e.b.y;
    return c.centre.y + c.r * std::sin(from + t);
  };
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    const double ya = y_at(cuts[k], false, k == 0), yb = y_at(cuts[k + 1], k + 2 == cuts.size(), false);
    if (ya == yb) continue;
    const double mid = from + (cuts[k] + cuts[k + 1]) / 2;
    out.push_back({std::min(ya, yb),
                   std::max(ya, yb),
                   yb > ya ? 1 : -1,
                   true,
                   {0, 0},
                   {0, 0},
                   c.centre,
                   c.r,
                   std::cos(mid) >= 0 ? 1 : -1,
                   contour});
  }
}

// The area of the points whose shape memberships (in[s] for shape s of the
// shapes of `set`) `keep` keeps: cut at every end, top, bottom and meeting
// height, the pieces in a slab do not cross, so in every gap between two
// neighbouring pieces the region is either all in or all out, and the gap's
// area is the exact integral of its width.
inline double ReferenceAreaWhere(const Set& set, const std::function<bool(const std::vector<char>&)>& keep) {
  std::vector<EdgeGeometry> edges;
  std::vector<Piece> pieces;
  std::vector<size_t> first_contour;
  size_t contours = 0;
  for (const Region& r : set) {
    first_contour.push_back(contours);
    std::vector<const Loop*> all{&r.outline};
    for (const Loop& h : r.holes) all.push_back(&h);
    for (const Loop* l : all) {
      for (const EdgeGeometry& e : EdgesOf(*l)) {
        edges.push_back(e);
        AppendPieces(e, contours, pieces);
      }
      ++contours;
    }
  }
  std::vector<double> ys;
  for (const Piece& p : pieces) {
    ys.push_back(p.y0);
    ys.push_back(p.y1);
  }
  for (size_t i = 0; i < edges.size(); ++i)
    for (size_t j = i + 1; j < edges.size(); ++j)
      for (const P& q : Meetings(edges[i], edges[j], 1e-9)) ys.push_back(q.y);
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  double area = 0;
  struct X {
    double x;
    const Piece* piece;
  };
  std::vector<X> xs;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    const double y0 = ys[k], y1 = ys[k + 1];
    if (!(y1 - y0 > 1e-13)) continue;
    const double ym = (y0 + y1) / 2;
    xs.clear();
    for (const Piece& p : pieces)
      if (p.y0 < ym && ym < p.y1) xs.push_back({p.X(ym), &p});
    std::sort(xs.begin(), xs.end(), [](const X& a, const X& b) { return a.x < b.x; });
    // A point's winding counts the pieces right of it.
    std::vector<int> w(contours, 0);
    for (const X& x : xs) w[x.piece->contour] += x.piece->dir;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      w[xs[i].piece->contour] -= xs[i].piece->dir;
      std::vector<char> in(set.size(), 0);
      for (size_t s = 0; s < set.size(); ++s) {
        const size_t c0 = first_contour[s];
        if (w[c0] == 0) continue;
        bool in_hole = false;
        for (size_t h = 0; h < set[s].holes.size() && !in_hole; ++h) in_hole = w[c0 + 1 + h] != 0;
        in[s] = !in_hole;
      }
      if (keep(in)) area += xs[i + 1].piece->Integral(y0, y1) - xs[i].piece->Integral(y0, y1);
    }
  }
  return area;
}

// The area of the points in the operands' combinations that `keep` keeps
// (keep(in a, in b)).
inline double ReferenceArea(const Set& a, const Set& b, const std::function<bool(bool, bool)>& keep) {
  Set both = a;
  both.insert(both.end(), b.begin(), b.end());
  const size_t na = a.size();
  return ReferenceAreaWhere(both, [&](const std::vector<char>& in) {
    const bool in_a = std::any_of(in.begin(), in.begin() + static_cast<long>(na), [](char c) { return c != 0; });
    const bool in_b = std::any_of(in.begin() + static_cast<long>(na), in.end(), [](char c) { return c != 0; });
    return keep(in_a, in_b);
  });
}

// Whether two regions share area (touching at points does not count): their
// boundaries meet somewhere but at a vertex of both, or a point in the
// middle of an edge of one lies inside the other. Shapes on the same circle
// count as sharing area (a conservative answer for generators).
inline bool ShareArea(const Region& x, const Region& y) {
  std::vector<EdgeGeometry> ex, ey;
  auto collect = [](const Region& r, std::vector<EdgeGeometry>& out) {
    for (const EdgeGeometry& e : EdgesOf(r.outline)) out.push_back(e);
    for (const Loop& h : r.holes)
      for (const EdgeGeometry& e : EdgesOf(h)) out.push_back(e);
  };
  collect(x, ex);
  collect(y, ey);
  auto near = [](const P& p, const P& q) { return std::hypot(p.x - q.x, p.y - q.y) < 1e-9; };
  for (const EdgeGeometry& e : ex) {
    for (const EdgeGeometry& f : ey) {
      if (e.h != 0 && f.h != 0) {
        const ArcCircle c1 = CircleOf(e.a, e.b, e.h), c2 = CircleOf(f.a, f.b, f.h);
        if (std::hypot(c1.centre.x - c2.centre.x, c1.centre.y - c2.centre.y) < 1e-9 && std::fabs(c1.r - c2.r) < 1e-9)
          return true;
      }
      if (e.h == 0 && f.h == 0 && Side(e.a, e.b, f.a.x, f.a.y) == 0 && Side(e.a, e.b, f.b.x, f.b.y) == 0) {
        const bool apart =
            std::max(e.a.x, e.b.x) < std::min(f.a.x, f.b.x) || std::max(f.a.x, f.b.x) < std::min(e.a.x, e.b.x) ||
            std::max(e.a.y, e.b.y) < std::min(f.a.y, f.b.y) || std::max(f.a.y, f.b.y) < std::min(e.a.y, e.b.y);
        if (!apart) return true;
      }
      for (const P& q : Meetings(e, f, 1e-9)) {
        const bool vertex_of_both = (near(q, e.a) || near(q, e.b)) && (near(q, f.a) || near(q, f.b));
        if (!vertex_of_both) return true;
      }
    }
  }
  auto middle_inside = [](const std::vector<EdgeGeometry>& edges, const Region& other) {
    for (const EdgeGeometry& e : edges) {
      P m{(e.a.x + e.b.x) / 2, (e.a.y + e.b.y) / 2};
      if (e.h != 0) {
        const double len = std::hypot(e.b.x - e.a.x, e.b.y - e.a.y);
        m = {m.x - e.h * (e.b.y - e.a.y) / len, m.y + e.h * (e.b.x - e.a.x) / len};
      }
      if (InRegion(other, m.x, m.y)) return true;
    }
    return false;
  };
  return middle_inside(ex, y) || middle_inside(ey, x);
}

// A result against the region it should cover, at `samples` seeded points
// of `box` farther than `margin` from every boundary of the operands: no
// element has a clockwise outline, exactly one element holds a point where
// in_region holds and none any other (so no two elements overlap). The
// result's elements are read back by LoopOf and asked through the winding
// count above. Returns the number of points checked.
template <class Wanted>
int ExpectSampledRegion(const Set& a, const Set& b, const PolygonWithHolesCollection& got, Wanted in_region,
                        const Box& box, double margin, int samples, unsigned seed) {
  const Set result = SetOf(got);
  for (const PolygonWithHoles& e : got) EXPECT_GT(e.GetOutline().GetPolyArc().GetSignedArea().GetValue(), 0);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> ux(box.GetXRange().GetMin(), box.GetXRange().GetMax());
  std::uniform_real_distribution<double> uy(box.GetYRange().GetMin(), box.GetYRange().GetMax());
  int checked = 0, wrong = 0;
  for (int k = 0; k < samples; ++k) {
    const double x = ux(rng), y = uy(rng);
    if (DistanceToSet(a, x, y) < margin || DistanceToSet(b, x, y) < margin) continue;
    ++checked;
    int holding = 0;
    for (const Region& r : result) holding += InRegion(r, x, y);
    const int expected = in_region(x, y) ? 1 : 0;
    if (holding != expected && ++wrong <= 3) {
      ADD_FAILURE() << holding << " elements hold (" << x << ", " << y << "), expected " << expected;
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << checked << " points";
  return checked;
}

// "{(x,y)h (x,y) ... hole ...} ", arcs with their heights, as code-ready
// text for a failing case's trace.
inline std::string Describe(const Loop& l) {
  std::ostringstream o;
  o.precision(17);
  if (l.circle) {
    o << "circle (" << l.centre.x << "," << l.centre.y << ") r " << l.radius << (l.ccw ? "" : " cw");
    return o.str();
  }
  for (const Edge& e : l.edges) {
    o << "{" << e.x << "," << e.y << "," << e.h << "}";
  }
  return o.str();
}
inline std::string Describe(const Set& s) {
  std::string o;
  for (const Region& r : s) {
    o += "{" + Describe(r.outline);
    for (const Loop& h : r.holes) o += " hole " + Describe(h);
    o += "} ";
  }
  return o;
}

}  // namespace geom::arc_reference
