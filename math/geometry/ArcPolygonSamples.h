// Seeded sample arc polygons for the Boolean tests and benchmarks: star-shaped
// counter-clockwise contours whose edges bulge in or out, and pairs of them
// that cross, touch, share edges or nest.
//
//   std::mt19937 rng(7);
//   const Polygon a = samples::StarArcPolygon(rng, Point(0, 0), 10.0, 8, 0.2);
//   const samples::Pair p = samples::MakePair(rng, samples::k_SharedEdge);
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "math/geometry/ArcSet.h"
#include "math/geometry/Polygon.h"

namespace geom::samples {

// A star around c: n vertices at sorted random angles, radius r times
// (1 + wobble * sin(7 angle)) times a random factor in [1 - jitter, 1], each
// edge bulging by up to `bulge` times its chord to either side (a quarter of
// the edges straight). Retries until no two edges cross.
inline Polygon StarArcPolygon(std::mt19937& rng, const Point& c, double r, int n, double bulge,
                              double wobble = 0.0, double jitter = 0.25) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int attempt = 0;; ++attempt) {
    std::vector<double> angles;
    const double gap = 2 * M_PI / n;
    for (int i = 0; i < n; ++i) angles.push_back(gap * (i + 0.2 + 0.6 * u(rng)));
    const double turn = u(rng) * 2 * M_PI;
    std::vector<Point> v;
    for (double t : angles) {
      const double rr = r * (1 + wobble * std::sin(7 * t)) * (1 - jitter * u(rng));
      v.emplace_back(c.m_X + rr * std::cos(t + turn), c.m_Y + rr * std::sin(t + turn));
    }
    std::vector<Arc> edges;
    for (int i = 0; i < n; ++i) {
      const Segment chord(v[i], v[(i + 1) % n]);
      const double h = u(rng) < 0.25 ? 0.0 : (2 * u(rng) - 1) * bulge * chord.GetLength().GetValue();
      edges.emplace_back(chord, Unit(h));
    }
    if (attempt < 50 && HasInnerCrossings_G(edges, Unit(1e-9 * r))) continue;
    return Polygon(edges, true);
  }
}

// The seed of the pairs that the differential tests share.
constexpr unsigned k_PairSeed = 20261214;

enum PairKind {
  k_Crossing = 0,
  k_Nested = 1,
  k_SharedEdge = 2,
  k_SharedEdgeSameWay = 3,
  k_TouchingVertex = 4,
  k_ManyCrossings = 5,
  k_PairKindCount = 6
};
inline const char* PairKindName(int kind) {
  static const char* names[] = {"crossing",        "nested",         "shared edge", "shared edge same way",
                                "touching vertex", "many crossings"};
  return names[kind];
}

struct Pair {
  Polygon a, b;
  int kind = k_Crossing;
};

// A pair of the kind around the origin, sizes about 10.
inline Pair MakePair(std::mt19937& rng, int kind) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  Pair p;
  p.kind = kind;
  const int n = 4 + static_cast<int>(u(rng) * 6);
  p.a = StarArcPolygon(rng, Point(0, 0), 10.0, n, 0.2);
  const std::vector<Arc> ea = p.a.GetEdges();
  const Arc& e = ea[static_cast<size_t>(u(rng) * ea.size()) % ea.size()];
  // The outward normal of the edge's chord (the polygon lies on its left).
  const Vector along = e.GetEnd() - e.GetStart();
  const double len = std::hypot(along.m_X, along.m_Y);
  const Vector out(along.m_Y / len, -along.m_X / len);
  const Point mid = Point((e.GetStart().m_X + e.GetEnd().m_X) / 2, (e.GetStart().m_Y + e.GetEnd().m_Y) / 2);
  switch (kind) {
    case k_Crossing: {
      const double d = 3 + 8 * u(rng), t = u(rng) * 2 * M_PI;
      p.b = StarArcPolygon(rng, Point(d * std::cos(t), d * std::sin(t)), 5 + 6 * u(rng), n, 0.2);
      break;
    }
    case k_ManyCrossings: {
      // Two wavy stars of about the same size, slightly apart: their
      // boundaries cross many times, leaving several pieces and holes.
      p.a = StarArcPolygon(rng, Point(0, 0), 10.0, 2 * n, 0.2, 0.15, 0.1);
      const double t = u(rng) * 2 * M_PI;
      p.b = StarArcPolygon(rng, Point(std::cos(t), std::sin(t)), 10.0, 2 * n, 0.2, 0.15, 0.1);
      break;
    }
    case k_Nested: {
      // A small star well inside the inner radius of a (or a inside it).
      p.b = StarArcPolygon(rng, Point(u(rng) - 0.5, u(rng) - 0.5), 3.0, n, 0.2);
      if (u(rng) < 0.5) std::swap(p.a, p.b);
      break;
    }
    case k_SharedEdge:
    case k_SharedEdgeSameWay: {
      // b runs along the edge (backward: b lies outside a near the edge;
      // forward: b closes over a's inside), then out to a point beyond the
      // edge's bulge and back. Moved farther off until b is simple.
      const bool same = kind == k_SharedEdgeSameWay;
      const Vector side = same ? Vector(-out.m_X, -out.m_Y) : out;
      const double shift = (u(rng) - 0.5) * 0.8;
      double reach = (same ? 0.3 + 1.5 * u(rng) : 1 + 4 * u(rng)) * len + std::fabs(e.GetHeight().GetValue());
      for (int attempt = 0; attempt < 20; ++attempt, reach *= 1.5) {
        const Point q = mid + side * reach + along * shift;
        const std::vector<Arc> edges = same ? std::vector<Arc>{e, Arc(e.GetEnd(), q), Arc(q, e.GetStart())}
                                            : std::vector<Arc>{e.GetReversed(), Arc(e.GetStart(), q), Arc(q, e.GetEnd())};
        p.b = Polygon(edges, false);
        if (!HasInnerCrossings_G(edges, Unit(1e-9))) break;
      }
      break;
    }
    default: {
      // A triangle outside a with one corner on a's vertex.
      const Point s = e.GetStart();
      const Point q1 = s + out * (2 + 3 * u(rng)) + along * (0.3 * u(rng) / len);
      const Point q2 = s + out * (2 + 3 * u(rng)) - along * (0.6 * u(rng) / len) - along * (0.2 / len);
      p.b = Polygon(std::vector<Point>{s, q1, q2}, true);
      break;
    }
  }
  return p;
}

// Four arcs bulging outwards, near (1000, 1000), about 1.7 across: shrunk
// by 0.365648 at the accuracy 0.545554 (a quarter of its size) its offset
// pieces do not close, so the offset cannot be built.
inline Polygon BulgySquare() {
  const double v[4][3] = {{999.95025161557419, 1000.3904765062626, -0.31430850158338508},
                          {999.10129686710104, 999.88550135994603, -0.37486577881535671},
                          {1000.1011281643124, 999.20624211738209, -0.38323973850933435},
                          {1000.8552452815692, 1000.1089619230951, -0.39076928402207528}};
  std::vector<Arc> arcs;
  for (int i = 0; i < 4; ++i)
    arcs.emplace_back(Segment(Point(v[i][0], v[i][1]), Point(v[(i + 1) % 4][0], v[(i + 1) % 4][1])), v[i][2]);
  return Polygon(arcs, true);
}

}  // namespace geom::samples
