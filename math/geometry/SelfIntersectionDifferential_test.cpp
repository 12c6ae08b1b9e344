// PolyArc::IsSelfIntersecting against CGAL's exact circular kernel on seeded
// random contours of straight and curved edges.
//
// CGAL is given each curved edge as the exact arc through its start, its
// GetMidPoint and its end (all doubles). Neighbouring edges meet at their
// common vertex; any other common point makes the contour self-intersecting.
// A contour is compared only away from ties: for edges that are not
// neighbours, CGAL's answer must not change when one of them moves by
// +-kShift along either axis; for neighbours, no other common point may lie
// within kShift of a vertex, and none may be a tangency.
#if defined(KESSEL_HAVE_CGAL)

#include <CGAL/Circular_kernel_intersections.h>
#include <CGAL/Exact_circular_kernel_2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "math/geometry/PolyArcIntersection.h"

namespace geom {
namespace {

using CK = CGAL::Exact_circular_kernel_2;
using CP = CK::Point_2;
using CArc = CK::Circular_arc_2;
using CLine = CK::Line_arc_2;
using CPoint = CK::Circular_arc_point_2;
using Crossing = std::pair<CPoint, unsigned>;

CP ToCgal(const Point& p) { return CP(p.m_X, p.m_Y); }
// CGAL's arcs run counter-clockwise, so a clockwise arc is given from its end.
CArc ToCgalArc(const Arc& a) {
  if (a.GetOrientation() == k_CW) return CArc(ToCgal(a.GetEnd()), ToCgal(a.GetMidPoint()), ToCgal(a.GetStart()));
  return CArc(ToCgal(a.GetStart()), ToCgal(a.GetMidPoint()), ToCgal(a.GetEnd()));
}
CLine ToCgalLine(const Arc& a) { return CLine(ToCgal(a.GetStart()), ToCgal(a.GetEnd())); }

Arc Shifted(const Arc& a, const Vector& v) { return Arc(Segment(a.GetStart() + v, a.GetEnd() + v), a.GetHeight()); }

bool CgalMeets(const Arc& a, const Arc& b) {
  const bool sa = a.IsSegment(0), sb = b.IsSegment(0);
  if (sa && sb) return CGAL::do_intersect(ToCgalLine(a), ToCgalLine(b));
  if (sa) return CGAL::do_intersect(ToCgalLine(a), ToCgalArc(b));
  if (sb) return CGAL::do_intersect(ToCgalArc(a), ToCgalLine(b));
  return CGAL::do_intersect(ToCgalArc(a), ToCgalArc(b));
}

struct CgalPoint {
  Point p;              // rounded to doubles
  unsigned multiplicity;
  bool at_shared;       // exactly the given vertex
};

// The common points; an overlap sets `overlap`.
template <class A, class B>
std::vector<CgalPoint> Crossings(const A& a, const B& b, const Point& shared, bool& overlap) {
  std::vector<boost::variant<Crossing, CArc, CLine>> out;
  CGAL::intersection(a, b, std::back_inserter(out));
  const CPoint exact_shared(ToCgal(shared));
  std::vector<CgalPoint> pts;
  for (const auto& o : out) {
    if (const Crossing* c = boost::get<Crossing>(&o))
      pts.push_back({Point(CGAL::to_double(c->first.x()), CGAL::to_double(c->first.y())), c->second,
                     c->first == exact_shared});
    else overlap = true;
  }
  return pts;
}

std::vector<CgalPoint> CgalCrossings(const Arc& a, const Arc& b, const Point& shared, bool& overlap) {
  const bool sa = a.IsSegment(0), sb = b.IsSegment(0);
  if (sa && sb) return Crossings(ToCgalLine(a), ToCgalLine(b), shared, overlap);
  if (sa) return Crossings(ToCgalLine(a), ToCgalArc(b), shared, overlap);
  if (sb) return Crossings(ToCgalArc(a), ToCgalLine(b), shared, overlap);
  return Crossings(ToCgalArc(a), ToCgalArc(b), shared, overlap);
}

enum class Verdict { k_Simple, k_Crossing, k_Tie };

// CGAL's verdict on a closed contour given as its edges.
Verdict CgalVerdict(const std::vector<Arc>& edges, double shift) {
  const size_t n = edges.size();
  bool crossing = false;
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      const Arc& a = edges[i];
      const Arc& b = edges[j];
      const bool next = j == i + 1, closing = i == 0 && j == n - 1;
      if (!next && !closing) {
        const bool meets = CgalMeets(a, b);
        for (const Vector v : {Vector(shift, 0), Vector(-shift, 0), Vector(0, shift), Vector(0, -shift)})
          if (CgalMeets(a, Shifted(b, v)) != meets) return Verdict::k_Tie;
        crossing = crossing || meets;
        continue;
      }
      const Point shared = next ? a.GetEnd() : a.GetStart();
      bool overlap = false;
      for (const auto& [p, multiplicity, at_shared] : CgalCrossings(a, b, shared, overlap)) {
        if (at_shared) continue;
        for (const Point& v : {a.GetStart(), a.GetEnd(), b.GetStart(), b.GetEnd()})
          if (p.GetDistanceTo(v, k_InfiniteUnit).GetValue() <= shift) return Verdict::k_Tie;
        if (multiplicity > 1) return Verdict::k_Tie;
        crossing = true;
      }
      crossing = crossing || overlap;
    }
  }
  return crossing ? Verdict::k_Crossing : Verdict::k_Simple;
}

// A closed contour of 3 to 7 edges around the origin: vertices at sorted
// random angles and radii, sometimes two swapped (so edges cross), each edge
// straight or bulging either way by up to 0.35 of its chord.
std::vector<Arc> RandomContour(std::mt19937_64& rng, double scale) {
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto integer = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int n = integer(3, 7);
  std::vector<double> angles(n);
  for (double& a : angles) a = uniform(0, 2 * k_Pi);
  std::sort(angles.begin(), angles.end());
  std::vector<Point> v;
  for (double a : angles) {
    const double r = uniform(0.3, 1.0) * scale;
    v.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  if (integer(0, 2) == 0) std::swap(v[integer(0, n - 1)], v[integer(0, n - 1)]);
  std::vector<Arc> edges;
  for (int i = 0; i < n; ++i) {
    const Point& s = v[i];
    const Point& e = v[(i + 1) % n];
    const double chord = s.GetDistanceTo(e, k_InfiniteUnit).GetValue();
    const double h = integer(0, 3) == 0 ? 0.0 : uniform(-0.35, 0.35) * chord;
    edges.emplace_back(Segment(s, e), std::fabs(h) < 1e-3 * chord ? 0.0 : h);
  }
  return edges;
}

TEST(SelfIntersectionDifferential, AgreesWithCgal) {
  std::mt19937_64 rng(1919);
  int compared = 0, crossing = 0;
  for (int i = 0; i < 100; ++i) {
    const double scale = i % 3 == 0 ? 1e3 : 1;
    const std::vector<Arc> edges = RandomContour(rng, scale);
    bool degenerate = false;
    for (const Arc& e : edges) degenerate = degenerate || e.GetStart() == e.GetEnd();
    if (degenerate) continue;
    const Verdict cgal = CgalVerdict(edges, 1e-7 * scale);
    if (cgal == Verdict::k_Tie) continue;
    const PolyArc contour(k_Closed, edges);
    SCOPED_TRACE(testing::Message() << "case " << i);
    EXPECT_EQ(contour.IsSelfIntersecting(1e-10 * scale), cgal == Verdict::k_Crossing);
    ++compared;
    crossing += cgal == Verdict::k_Crossing;
  }
  EXPECT_GT(compared, 90);
  EXPECT_GT(crossing, 25);
  EXPECT_LT(crossing, compared - 25);
}

}  // namespace
}  // namespace geom

#endif  // KESSEL_HAVE_CGAL
