// Seeded pairs of arc regions for the Boolean tests: discs of one to eight
// arcs (one arc: a whole circle) that cross, touch, lie on one circle split
// at other points, fill holes and round notches, and regions that share
// arcs the same way or the opposite way. Each operand is an arc reference
// set (ArcRegionReference_test.h): a region, or a region with holes; the
// sets' forms come from the tests.
//
//   DiscCases cases{std::mt19937(7)};
//   const DiscCase c = cases.Make(k_DiscsCrossing);
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "math/geometry/ArcRegionReference_test.h"

namespace geom::arc_reference {

enum DiscKind {
  k_DiscsCrossing = 0,
  k_DiscsTangent = 1,
  k_SameCircle = 2,
  k_DiscInHole = 3,
  k_DiscInNotch = 4,
  k_SharedArc = 5,
  k_DiscKindCount = 6
};
inline const char* DiscKindName(int kind) {
  static const char* const names[] = {"discs crossing",   "discs tangent",           "one circle split elsewhere",
                                      "a disc in a hole", "a disc in a round notch", "an arc shared"};
  return kind >= 0 && kind < k_DiscKindCount ? names[kind] : "?";
}

struct DiscCase {
  int kind = 0;
  std::string what;  // which variant of the kind
  Set a, b;
  double scale = 1;  // 1e-3 for a case in millimetres
};

// A disc of `arcs` equal counter-clockwise arcs whose first vertex is
// `first` (on the circle round `centre`); one arc gives a whole circle.
inline Loop DiscLoop(const P& centre, const P& first, int arcs) {
  const double r = std::hypot(first.x - centre.x, first.y - centre.y);
  if (arcs <= 1) {
    Loop l;
    l.circle = true;
    l.centre = centre;
    l.radius = r;
    return l;
  }
  const double from = std::atan2(first.y - centre.y, first.x - centre.x);
  const double h = -r * (1 - std::cos(kRefPi / arcs));
  Loop l;
  l.edges.push_back({first.x, first.y, h});
  for (int k = 1; k < arcs; ++k) {
    const double t = from + 2 * kRefPi * k / arcs;
    l.edges.push_back({centre.x + r * std::cos(t), centre.y + r * std::sin(t), h});
  }
  return l;
}
inline P OnCircle(const P& centre, double r, double t) {
  return {centre.x + r * std::cos(t), centre.y + r * std::sin(t)};
}

// The arc of a circle from angle t0 to t1 (> t0) counter-clockwise, as
// `pieces` arcs: their start vertices appended to a contour's edges. The
// contour's next vertex must be the arc's end, OnCircle (centre, r, t1).
inline void AppendCcwArc(Loop& l, const P& centre, double r, double t0, double t1, int pieces) {
  const double step = (t1 - t0) / pieces;
  const double h = -r * (1 - std::cos(step / 2));
  for (int k = 0; k < pieces; ++k) {
    const P p = OnCircle(centre, r, t0 + step * k);
    l.edges.push_back({p.x, p.y, h});
  }
}
// The same run clockwise, from t1 back to t0: the next vertex must be
// OnCircle (centre, r, t0).
inline void AppendCwArc(Loop& l, const P& centre, double r, double t0, double t1, int pieces) {
  const double step = (t1 - t0) / pieces;
  const double h = r * (1 - std::cos(step / 2));
  for (int k = 0; k < pieces; ++k) {
    const P p = OnCircle(centre, r, t1 - step * k);
    l.edges.push_back({p.x, p.y, h});
  }
}
inline void AppendVertex(Loop& l, const P& p) { l.edges.push_back({p.x, p.y, 0}); }

inline Loop Rectangle(double x0, double y0, double x1, double y1) {
  Loop l;
  l.edges = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  return l;
}

struct DiscCases {
  std::mt19937 rng;

  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  double Angle() { return Uniform(0, 2 * kRefPi); }
  // One to eight arcs, a whole circle now and then.
  int Arcs() { return rng() % 6 == 0 ? 1 : Int(2, 8); }
  P NearCentre() { return {7 + Uniform(-1, 1), 7 + Uniform(-1, 1)}; }

  DiscCase Make(int kind) {
    DiscCase c;
    c.kind = kind;
    switch (kind) {
      case k_DiscsCrossing: Crossing(c); break;
      case k_DiscsTangent: Tangent(c); break;
      case k_SameCircle: SameCircle(c); break;
      case k_DiscInHole: InHole(c); break;
      case k_DiscInNotch: InNotch(c); break;
      default: SharedArc(c); break;
    }
    // Now and then the whole case in millimetres, coordinates near 7e-3.
    if (rng() % 5 == 0) {
      Scale(c.a, 1e-3);
      Scale(c.b, 1e-3);
      c.scale = 1e-3;
      c.what += ", in millimetres";
    }
    return c;
  }

  // Two crossing discs beside the case (x from about 22 to 28), each to go
  // with one operand as a second element of its set.
  std::pair<Region, Region> Beside(double scale) {
    Loop a = DiscLoop({25, 7}, OnCircle({25, 7}, 2, Angle()), Arcs());
    Loop b = DiscLoop({26.5, 7.5}, OnCircle({26.5, 7.5}, 1.5, Angle()), Arcs());
    Set s{{a, {}}, {b, {}}};
    Scale(s, scale);
    return {s[0], s[1]};
  }

  static void Scale(Set& s, double k) {
    auto loop = [k](Loop& l) {
      for (Edge& e : l.edges) e = {e.x * k, e.y * k, e.h * k};
      l.centre = {l.centre.x * k, l.centre.y * k};
      l.radius *= k;
    };
    for (Region& r : s) {
      loop(r.outline);
      for (Loop& h : r.holes) loop(h);
    }
  }

  // Radii 1..6, centres near (7, 7), a distance at which the circles cross.
  void Crossing(DiscCase& c) {
    const double r1 = Uniform(1, 6), r2 = Uniform(1, 6);
    const double lo = std::fabs(r1 - r2), hi = r1 + r2;
    const double d = lo + (hi - lo) * Uniform(0.02, 0.98);
    const P c1 = NearCentre();
    const P c2 = OnCircle(c1, d, Angle());
    c.what = "radii " + std::to_string(r1) + " and " + std::to_string(r2);
    c.a = {{DiscLoop(c1, OnCircle(c1, r1, Angle()), Arcs()), {}}};
    c.b = {{DiscLoop(c2, OnCircle(c2, r2, Angle()), Arcs()), {}}};
  }

  // Tangent outside or inside, the point of contact a vertex of both, of
  // one or of neither.
  void Tangent(DiscCase& c) {
    double r1 = Uniform(1, 6), r2 = Uniform(1, 6);
    const bool inside = rng() % 2 == 0 && std::fabs(r1 - r2) > 0.3;
    if (inside && r2 > r1) std::swap(r1, r2);
    const P t = NearCentre();
    const double u = Angle();
    const P c1 = OnCircle(t, r1, u + kRefPi);
    const P c2 = inside ? OnCircle(t, r2, u + kRefPi) : OnCircle(t, r2, u);
    const int at = Int(0, 3);  // 0 neither, 1 A's vertex, 2 B's, 3 both
    c.what = std::string(inside ? "inside" : "outside") + ", contact a vertex of " +
             (at == 0   ? "neither"
              : at == 1 ? "A"
              : at == 2 ? "B"
                        : "both");
    const Loop a = DiscLoop(c1, (at & 1) ? t : OnCircle(c1, r1, Angle()), std::max(2, Arcs()));
    const Loop b = DiscLoop(c2, (at & 2) ? t : OnCircle(c2, r2, Angle()), std::max(2, Arcs()));
    c.a = {{a, {}}};
    c.b = {{b, {}}};
  }

  // One circle in both operands, split at other points: the whole disc
  // twice, or the disc and a cap of it cut by a chord, or a cap of it and a
  // region outside sharing the cap's arc the opposite way.
  void SameCircle(DiscCase& c) {
    const P m = NearCentre();
    const double r = Uniform(1, 6);
    const int variant = Int(0, 2);
    c.a = {{DiscLoop(m, OnCircle(m, r, Angle()), Arcs()), {}}};
    if (variant == 0) {
      c.what = "the disc twice";
      c.b = {{DiscLoop(m, OnCircle(m, r, Angle()), Arcs()), {}}};
      return;
    }
    const double t0 = Angle(), t1 = t0 + Uniform(0.5, variant == 1 ? 2 * kRefPi - 0.5 : kRefPi);
    Loop cap;
    AppendCcwArc(cap, m, r, t0, t1, Int(1, 4));
    AppendVertex(cap, OnCircle(m, r, t1));
    if (variant == 1) {
      c.what = "the disc and a cap of it";
      c.b = {{cap, {}}};
      return;
    }
    // Outside the circle along the cap's arc: the arc run clockwise, then
    // out and round it counter-clockwise, back to the arc's start.
    c.what = "a cap and the region along its arc outside";
    Loop out;
    AppendCwArc(out, m, r, t0, t1, Int(1, 4));
    AppendVertex(out, OnCircle(m, r, t0));
    const double far = r * 1.6 + 1;
    const int steps = static_cast<int>(std::ceil((t1 - t0 + 0.6) / 0.4));
    for (int k = 0; k <= steps; ++k) AppendVertex(out, OnCircle(m, far, t0 - 0.3 + (t1 - t0 + 0.6) * k / steps));
    c.a = {{cap, {}}};
    c.b = {{out, {}}};
  }

  // A square or a disc with a disc hole, against a disc: the hole's own disc
  // (split elsewhere), a smaller disc inside it touching its rim at a
  // vertex, a disc across its rim, or a disc in it apart from the rim.
  void InHole(DiscCase& c) {
    const P m = NearCentre();
    const double rh = Uniform(1, 3.5);
    const Loop hole = DiscLoop(m, OnCircle(m, rh, Angle()), Arcs());
    const Loop outline =
        rng() % 2 ? Rectangle(m.x - 5, m.y - 5, m.x + 5, m.y + 5) : DiscLoop(m, OnCircle(m, 5.5, Angle()), Arcs());
    c.a = {{outline, {hole}}};
    const int variant = Int(0, 3);
    if (variant == 0) {
      c.what = "the hole's disc";
      c.b = {{DiscLoop(m, OnCircle(m, rh, Angle()), Arcs()), {}}};
    } else if (variant == 1) {
      c.what = "a disc touching the hole's rim inside";
      const double r = rh * Uniform(0.2, 0.8), t = Angle();
      const P contact = OnCircle(m, rh, t);
      c.b = {{DiscLoop(OnCircle(contact, r, t + kRefPi), contact, std::max(2, Arcs())), {}}};
    } else if (variant == 2) {
      c.what = "a disc across the hole's rim";
      const P centre = OnCircle(m, rh * Uniform(0.5, 1.5), Angle());
      c.b = {{DiscLoop(centre, OnCircle(centre, Uniform(0.5, 2), Angle()), Arcs()), {}}};
    } else {
      c.what = "a disc in the hole";
      c.b = {{DiscLoop(m, OnCircle(m, rh * Uniform(0.2, 0.8), Angle()), Arcs()), {}}};
    }
  }

  // A rectangle whose top side has a round notch (an arc of a circle
  // centred on the side, or below or above it), against the notch's disc
  // (split elsewhere), a disc touching the notch inside at a vertex, or a
  // disc across the notch.
  void InNotch(DiscCase& c) {
    const double r = Uniform(1.5, 3.5);
    const double depth = Uniform(-0.6, 0.6) * r;  // the circle's centre above the side by this
    const P m{7 + Uniform(-0.5, 0.5), 9 + depth};
    const double y = 9;
    const double half = std::sqrt(r * r - depth * depth);
    // The notch runs from the right end of the cut (angle tr) clockwise
    // below, to its left end (angle tl).
    const double tr = std::atan2(y - m.y, half);
    double tl = std::atan2(y - m.y, -half);
    while (tl >= tr) tl -= 2 * kRefPi;
    Loop a;
    a.edges = {{1, 1, 0}, {13, 1, 0}, {13, y, 0}};
    AppendCwArc(a, m, r, tl, tr, Int(1, 4));
    AppendVertex(a, OnCircle(m, r, tl));
    AppendVertex(a, {1, y});
    c.a = {{a, {}}};
    const int variant = Int(0, 2);
    if (variant == 0) {
      c.what = "the notch's disc";
      c.b = {{DiscLoop(m, OnCircle(m, r, Angle()), Arcs()), {}}};
    } else if (variant == 1) {
      c.what = "a disc touching the notch inside";
      const double t = Uniform(tl + 0.2, tr - 0.2);
      const P contact = OnCircle(m, r, t);
      const double rb = r * Uniform(0.2, 0.5);
      c.b = {{DiscLoop(OnCircle(contact, rb, t + kRefPi), contact, std::max(2, Arcs())), {}}};
    } else {
      c.what = "a disc across the notch";
      const P centre = OnCircle(m, r * Uniform(0.6, 1.4), Uniform(tl, tr));
      c.b = {{DiscLoop(centre, OnCircle(centre, Uniform(0.5, 2), Angle()), Arcs()), {}}};
    }
  }

  // A rectangle whose top side bulges (an arc of any height up to a half
  // circle), against a region on the same arc: below it the same way, or
  // above it the opposite way; the shared arc in one piece or split in
  // pieces in one operand.
  void SharedArc(DiscCase& c) {
    const double x0 = Uniform(1, 4), x1 = Uniform(9, 13), y0 = Uniform(1, 3), y = Uniform(6, 8);
    const double chord = x1 - x0;
    const double h = chord / 2 * Uniform(0.1, 1.0);
    const double r = (chord * chord / 4 + h * h) / (2 * h);
    const P m{(x0 + x1) / 2, y + h - r};
    const double tr = std::atan2(y - m.y, x1 - m.x), tl = std::atan2(y - m.y, x0 - m.x);
    Loop a;
    a.edges = {{x0, y0, 0}, {x1, y0, 0}};
    AppendCcwArc(a, m, r, tr, tl, Int(1, 3));
    AppendVertex(a, OnCircle(m, r, tl));
    c.a = {{a, {}}};
    Loop b;
    if (rng() % 2) {
      c.what = "the arc shared the same way (a region below it)";
      b.edges = {{x0, y - Uniform(0.5, 2), 0}, {x1, y - Uniform(0.5, 2), 0}};
      AppendCcwArc(b, m, r, tr, tl, Int(1, 3));
      AppendVertex(b, OnCircle(m, r, tl));
    } else {
      c.what = "the arc shared the opposite way (a region above it)";
      const P left = OnCircle(m, r, tl), right = OnCircle(m, r, tr);
      AppendCwArc(b, m, r, tr, tl, Int(1, 3));
      AppendVertex(b, right);
      AppendVertex(b, {right.x, y + h + Uniform(0.5, 2)});
      AppendVertex(b, {left.x, y + h + Uniform(0.5, 2)});
    }
    c.b = {{b, {}}};
  }
};

// A comparison test's walk through its generated cases. A long run moves to
// other cases with KESSEL_BOOLEAN_SEED=<s> and goes on after a failing case
// with KESSEL_BOOLEAN_GO_ON=1, naming each ("ARC-DIFF <kind> case <n>
// failed"); otherwise the walk stops at the first failing case.
class DiscCaseWalk {
 public:
  DiscCaseWalk(int kind, unsigned seed)
      : m_Kind(kind), m_GoOn(std::getenv("KESSEL_BOOLEAN_GO_ON") != nullptr), m_Cases{std::mt19937(SeedFor(seed))} {}
  // The next case; its failures count from here.
  DiscCase Next() {
    m_PartsBefore = FailureParts();
    return m_Cases.Make(m_Kind);
  }
  DiscCases& Cases() { return m_Cases; }
  // After case n: whether the walk stops there.
  bool StopsAfter(int n) const {
    if (!m_GoOn) return ::testing::Test::HasFailure();
    if (FailureParts() > m_PartsBefore) std::printf("ARC-DIFF %s case %d failed\n", DiscKindName(m_Kind), n);
    return false;
  }

 private:
  static unsigned SeedFor(unsigned seed) {
    const char* other = std::getenv("KESSEL_BOOLEAN_SEED");
    return seed + (other ? static_cast<unsigned>(std::strtoul(other, nullptr, 10)) * 100003u : 0u);
  }
  static int FailureParts() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  }
  int m_Kind;
  bool m_GoOn;
  DiscCases m_Cases;
  int m_PartsBefore = 0;
};

}  // namespace geom::arc_reference
