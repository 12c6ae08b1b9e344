// A reference for regions of contours with circular arcs, beside the straight
// one of WindingReference_test.h: a contour is a sequence of edges, each from
// its vertex to the next with a signed height (sagitta: positive bulges to
// the left of its direction, as the library's arcs), or one whole circle.
// A point's winding number is that of the chords' polygon plus, for every
// arc, +1 or -1 where the point lies between the arc and its chord (the arc
// closed by its chord runs counter-clockwise round that piece when it bulges
// to the right). Centres and radii come from chord and height here, nothing
// of the library is asked: a result is read back through its arcs' end
// points and heights only. Areas come from polylines along the arcs
// (WindingReference_test.h's slabs), within the slivers between arcs and
// polylines, which SliverArea bounds.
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

// The polyline along a contour, `pieces` per full turn of every arc, and the
// area between each arc and its polyline added to `sliver`.
inline winding_reference::Contour Polyline(const Loop& l, int pieces, double& sliver) {
  winding_reference::Contour out;
  auto along = [&](const P& centre, double r, double from, double sweep) {
    const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / (2 * kPi) * pieces)));
    for (int k = 0; k < n; ++k) {
      const double t = from + sweep * k / n;
      out.push_back({centre.x + r * std::cos(t), centre.y + r * std::sin(t)});
    }
    sliver += r * r / 2 * (std::fabs(sweep) - n * std::sin(std::fabs(sweep) / n));
  };
  if (l.circle) {
    along(l.centre, l.radius, 0, l.ccw ? 2 * kPi : -2 * kPi);
    return out;
  }
  for (size_t i = 0; i < l.edges.size(); ++i) {
    const P a{l.edges[i].x, l.edges[i].y};
    const P b = VertexAfter(l, i);
    const double h = l.edges[i].h;
    if (h == 0 || (a.x == b.x && a.y == b.y)) {
      out.push_back(a);
      continue;
    }
    const ArcCircle c = CircleOf(a, b, h);
    const double from = std::atan2(a.y - c.centre.y, a.x - c.centre.x);
    double sweep = std::atan2(b.y - c.centre.y, b.x - c.centre.x) - from;
    // A positive height runs clockwise.
    if (h > 0) {
      while (sweep >= 0) sweep -= 2 * kPi;
    } else {
      while (sweep <= 0) sweep += 2 * kPi;
    }
    along(c.centre, c.r, from, sweep);
  }
  return out;
}

inline std::vector<winding_reference::Shape> Polylines(const Set& s, int pieces, double& sliver) {
  std::vector<winding_reference::Shape> out;
  for (const Region& r : s) {
    winding_reference::Shape sh{Polyline(r.outline, pieces, sliver), {}};
    for (const Loop& h : r.holes) sh.holes.push_back(Polyline(h, pieces, sliver));
    out.push_back(sh);
  }
  return out;
}

// The area of the points in exactly the operands' combinations that `keep`
// keeps (keep(in a, in b)), and in `bound` the most it can be off by.
inline double ReferenceArea(const Set& a, const Set& b, const std::function<bool(bool, bool)>& keep, double& bound,
                            int pieces = 256) {
  double sliver = 0;
  std::vector<winding_reference::Shape> both = Polylines(a, pieces, sliver);
  const size_t na = both.size();
  const std::vector<winding_reference::Shape> sb = Polylines(b, pieces, sliver);
  both.insert(both.end(), sb.begin(), sb.end());
  bound = sliver + 1e-9;
  return winding_reference::ReferenceAreaWhere(both, [&](const std::vector<char>& in) {
    const bool in_a = std::any_of(in.begin(), in.begin() + static_cast<long>(na), [](char c) { return c != 0; });
    const bool in_b = std::any_of(in.begin() + static_cast<long>(na), in.end(), [](char c) { return c != 0; });
    return keep(in_a, in_b);
  });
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
