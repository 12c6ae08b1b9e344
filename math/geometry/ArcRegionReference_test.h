// Regions of contours with circular arcs in the library's own terms: a
// contour is a sequence of edges, each from its vertex to the next with a
// signed height (sagitta: positive bulges to the left of its direction, as
// the library's arcs), or one whole circle. Found cases are written this way
// bit for bit, and a result is read back this way through its arcs' end
// points and heights only: nothing of the library is asked. Windings,
// distances and areas are the winding reference's (WindingReference_test.h):
// Curved gives each arc the circle its chord and height make.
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

using winding_reference::ArcSet;
using winding_reference::CurvedSet;
using winding_reference::kRefPi;
using winding_reference::P;
using winding_reference::PiecedSet;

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

inline P VertexAfter(const Loop& l, size_t i) {
  const Edge& e = l.edges[(i + 1) % l.edges.size()];
  return {e.x, e.y};
}

// The contour as the winding reference's arcs: an arc runs clockwise round
// its circle where it bulges left (h > 0); an edge of no length is no arc.
// A whole circle starts at its rightmost point.
inline winding_reference::ArcContour Curved(const Loop& l) {
  winding_reference::ArcContour c;
  if (l.circle) {
    c.v.push_back({l.centre.x + l.radius, l.centre.y});
    c.bend.push_back({true, l.centre, l.radius, l.ccw});
    return c;
  }
  for (size_t i = 0; i < l.edges.size(); ++i) {
    const P a{l.edges[i].x, l.edges[i].y};
    const P b = VertexAfter(l, i);
    const double h = l.edges[i].h;
    c.v.push_back(a);
    winding_reference::Bend k;
    if (h != 0 && (a.x != b.x || a.y != b.y)) {
      const ArcCircle circle = CircleOf(a, b, h);
      k = {true, circle.centre, circle.r, h < 0};
    }
    c.bend.push_back(k);
  }
  return c;
}

// The area of the points in the operands' combinations that `keep` keeps
// (keep(in a, in b)).
inline double ReferenceArea(const Set& a, const Set& b, const std::function<bool(bool, bool)>& keep) {
  return winding_reference::ReferenceArea(CurvedSet(a), CurvedSet(b), keep);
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
// A region or set of any form whose contours have a ToPolygon (this one's,
// the winding reference's arcs, a test's own).
template <class AnyRegion>
PolygonWithHoles ToRegion(const AnyRegion& r) {
  PolygonWithHoles p(ToPolygon(r.outline), PolygonCollection());
  for (const auto& h : r.holes) p.AddHole(ToPolygon(h));
  return p;
}
template <class AnySet>
PolygonWithHolesCollection ToSet(const AnySet& s) {
  std::vector<PolygonWithHoles> v;
  for (const auto& r : s) v.push_back(ToRegion(r));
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
inline Region RegionOf(const PolygonWithHoles& e) {
  Region r{LoopOf(e.GetOutline()), {}};
  for (const Polygon& h : e.GetHoles()) r.holes.push_back(LoopOf(h));
  return r;
}
inline Set SetOf(const PolygonWithHolesCollection& c) {
  Set s;
  for (const PolygonWithHoles& e : c) s.push_back(RegionOf(e));
  return s;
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

// The points where two edges meet, `slack` widening the ends and letting
// circles that come within it of touching meet (a few more near
// tangencies and ends do no harm where they are used: as places two shapes
// may meet).
inline std::vector<P> Meetings(const EdgeGeometry& e, const EdgeGeometry& f, double slack) {
  std::vector<P> out;
  auto on_arc = [slack](const ArcCircle& c, const P& q) {
    const double len = std::hypot(c.b.x - c.a.x, c.b.y - c.a.y);
    const double s = Side(c.a, c.b, q.x, q.y) / len;
    return c.h > 0 ? s >= -slack * c.r : s <= slack * c.r;
  };
  if (e.h == 0 && f.h == 0) {
    const auto tu = winding_reference::LinesCross(e.a, e.b, f.a, f.b);
    if (!tu) return out;
    const auto [t, u] = *tu;
    if (t >= -slack && t <= 1 + slack && u >= -slack && u <= 1 + slack)
      out.push_back({e.a.x + t * (e.b.x - e.a.x), e.a.y + t * (e.b.y - e.a.y)});
    return out;
  }
  if (e.h == 0 || f.h == 0) {
    const EdgeGeometry& s = e.h == 0 ? e : f;
    const ArcCircle c = e.h == 0 ? CircleOf(f.a, f.b, f.h) : CircleOf(e.a, e.b, e.h);
    const auto ts = winding_reference::LineMeetsCircle(s.a, s.b, c.centre, c.r, slack);
    if (!ts) return out;
    for (const double t : *ts) {
      const P q{s.a.x + t * (s.b.x - s.a.x), s.a.y + t * (s.b.y - s.a.y)};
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
  auto middle_inside = [](const std::vector<EdgeGeometry>& edges, const Region& o) {
    const winding_reference::ArcShape other = winding_reference::CurvedShape(o);
    for (const EdgeGeometry& e : edges) {
      P m{(e.a.x + e.b.x) / 2, (e.a.y + e.b.y) / 2};
      if (e.h != 0) {
        const double len = std::hypot(e.b.x - e.a.x, e.b.y - e.a.y);
        m = {m.x - e.h * (e.b.y - e.a.y) / len, m.y + e.h * (e.b.x - e.a.x) / len};
      }
      if (winding_reference::InShape(other, m.x, m.y)) return true;
    }
    return false;
  };
  return middle_inside(ex, y) || middle_inside(ey, x);
}

// A result against the region it should cover, at `samples` seeded points
// of `box` farther than `margin` from every boundary of the operands: no
// element has a clockwise outline, exactly one element holds a point where
// in_region holds and none any other (so no two elements overlap). The
// result's elements are read back by SetOf and asked through the winding
// reference. Returns the number of points checked.
template <class Wanted>
int ExpectSampledRegion(const Set& a, const Set& b, const PolygonWithHolesCollection& got, Wanted in_region,
                        const Box& box, double margin, int samples, unsigned seed) {
  const PiecedSet pa(CurvedSet(a)), pb(CurvedSet(b)), result(CurvedSet(SetOf(got)));
  for (const PolygonWithHoles& e : got) EXPECT_GT(e.GetOutline().GetPolyArc().GetSignedArea().GetValue(), 0);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> ux(box.GetXRange().GetMin(), box.GetXRange().GetMax());
  std::uniform_real_distribution<double> uy(box.GetYRange().GetMin(), box.GetYRange().GetMax());
  int checked = 0, wrong = 0;
  for (int k = 0; k < samples; ++k) {
    const double x = ux(rng), y = uy(rng);
    if (pa.DistanceToBoundary(x, y) < margin || pb.DistanceToBoundary(x, y) < margin) continue;
    ++checked;
    const int holding = result.Holding(x, y);
    const int expected = in_region(x, y) ? 1 : 0;
    if (holding != expected && ++wrong <= 3) {
      ADD_FAILURE() << holding << " elements hold (" << x << ", " << y << "), expected " << expected;
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << checked << " points";
  return checked;
}

// "{x,y,h}{x,y,h}..." of a contour (arcs with their heights) and
// "{... hole ...} " of a set, as code-ready text for a failing case's trace.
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
inline std::string Describe(const Set& s) { return winding_reference::DescribeRegions(s); }

}  // namespace geom::arc_reference
