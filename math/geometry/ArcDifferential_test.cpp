// Arc and circle crossings against CGAL's exact circular kernel, on seeded
// random and near-tangent inputs.
//
// CGAL is given each arc through its start, its GetMidPoint and its end, all
// doubles, so its arc may differ from ours by rounding. A case is compared only
// where CGAL's own answer stays the same when the second shape moves by
// +-4 x GetCombinedEpsilon_T of the pair along either axis; elsewhere either
// answer is right.
#if defined(KESSEL_HAVE_CGAL)

#include <CGAL/Circular_kernel_intersections.h>
#include <CGAL/Exact_circular_kernel_2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/Circle.h"

namespace geom {
namespace {

using CK = CGAL::Exact_circular_kernel_2;
using CP = CK::Point_2;
using CC = CK::Circle_2;
using CArc = CK::Circular_arc_2;
using CLine = CK::Line_arc_2;
using CPoint = CK::Circular_arc_point_2;

CP ToCgal(const Point& p) { return CP(p.m_X, p.m_Y); }
CC ToCgal(const Circumference& c) {
  const CK::FT r(c.GetRadius().GetValue());
  return CC(ToCgal(c.GetCenter()), r * r);
}
// A curved arc through its three points; the caller keeps straight ones apart.
// CGAL's arcs run counter-clockwise from source to target, so a clockwise arc
// is handed over from its end.
CArc ToCgalArc(const Arc& a) {
  if (a.GetOrientation() == k_CW) return CArc(ToCgal(a.GetEnd()), ToCgal(a.GetMidPoint()), ToCgal(a.GetStart()));
  return CArc(ToCgal(a.GetStart()), ToCgal(a.GetMidPoint()), ToCgal(a.GetEnd()));
}
CLine ToCgalLine(const Point& a, const Point& b) { return CLine(ToCgal(a), ToCgal(b)); }

bool CgalMeets(const Arc& a, const Arc& b) {
  const bool sa = a.IsSegment(0), sb = b.IsSegment(0);
  if (sa && sb) return CGAL::do_intersect(ToCgalLine(a.GetStart(), a.GetEnd()), ToCgalLine(b.GetStart(), b.GetEnd()));
  if (sa) return CGAL::do_intersect(ToCgalLine(a.GetStart(), a.GetEnd()), ToCgalArc(b));
  if (sb) return CGAL::do_intersect(ToCgalArc(a), ToCgalLine(b.GetStart(), b.GetEnd()));
  return CGAL::do_intersect(ToCgalArc(a), ToCgalArc(b));
}
bool CgalMeets(const Arc& a, const Segment& s) {
  return CGAL::do_intersect(ToCgalArc(a), ToCgalLine(s.GetStart(), s.GetEnd()));
}
std::vector<Point> CgalCrossings(const Circumference& a, const Circumference& b) {
  using Result = std::pair<CPoint, unsigned>;
  std::vector<boost::variant<CC, Result>> out;
  CGAL::intersection(ToCgal(a), ToCgal(b), std::back_inserter(out));
  std::vector<Point> pts;
  for (const auto& o : out)
    if (const Result* r = boost::get<Result>(&o))
      pts.emplace_back(CGAL::to_double(r->first.x()), CGAL::to_double(r->first.y()));
  return pts;
}

// Answers of CGAL for the shape and for its four shifted copies.
template <class F>
bool IsStable(F answer_for_shift, double e) {
  const bool base = answer_for_shift(Vector(0, 0));
  for (const Vector v : {Vector(e, 0), Vector(-e, 0), Vector(0, e), Vector(0, -e)})
    if (answer_for_shift(v) != base) return false;
  return true;
}

Arc Shifted(const Arc& a, const Vector& v) {
  return Arc(Segment(a.GetStart() + v, a.GetEnd() + v), a.GetHeight(), a.GetCenterAzimuth());
}

class Inputs {
public:
  explicit Inputs(std::uint64_t seed) : m_Rng(seed) {}
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_Rng); }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_Rng); }
  double Gap() {
    static const double gaps[] = {1e-3, 1e-6, 1e-9, 1e-12, 1e-14, 0};
    return gaps[Int(0, 5)] * (Int(0, 1) ? 1 : -1);
  }
  // A curved arc of the circle between two random azimuths.
  Arc ArcOn(const Circumference& c) {
    const double a1 = Uniform(0, 2 * k_Pi), a2 = Uniform(0, 2 * k_Pi);
    return Arc(c, Azimuth(k_Radians, a1), Azimuth(k_Radians, a2), Int(0, 1));
  }
  // Two circles: random, near touching outside or inside, or the second
  // through a point of the first.
  std::pair<Circumference, Circumference> Circles(double scale) {
    const Point c1(Uniform(-1, 1) * scale, Uniform(-1, 1) * scale);
    const double r1 = Uniform(0.2, 1) * scale, r2 = Uniform(0.2, 1) * scale;
    const Azimuth dir(k_Radians, Uniform(0, 2 * k_Pi));
    switch (Int(0, 3)) {
      case 0: return {Circumference(c1, r1), Circumference(Point(Uniform(-1, 1) * scale, Uniform(-1, 1) * scale), r2)};
      case 1: return {Circumference(c1, r1), Circumference(c1 + Vector(dir, r1 + r2 + Gap() * scale), r2)};
      case 2: {
        const double big = std::max(r1, r2) * 1.5, small = std::min(r1, r2);
        return {Circumference(c1, big), Circumference(c1 + Vector(dir, big - small + Gap() * scale), small)};
      }
      default: {
        const Circumference a(c1, r1);
        const Point on = a.GetPointAt(dir);
        return {a, Circumference(on + Vector(Azimuth(k_Radians, Uniform(0, 2 * k_Pi)), r2), r2)};
      }
    }
  }

private:
  std::mt19937_64 m_Rng;
};

TEST(ArcDifferential, ArcsMeetAsCgalSays) {
  Inputs in(1313);
  int compared = 0, meeting = 0;
  for (int i = 0; i < 1000; ++i) {
    const double scale = i % 3 == 0 ? 1e3 : 1;
    const auto [c1, c2] = in.Circles(scale);
    const Arc a = in.ArcOn(c1);
    Arc b = in.ArcOn(c2);
    if (i % 5 == 0) {
      // The second arc starts on the first one.
      const Point start = a.GetPointAtRate(in.Uniform(0, 1));
      b = Arc(start, c2.GetPointAt(Azimuth(k_Radians, in.Uniform(0, 2 * k_Pi))), b.GetEnd());
    }
    if (a.IsSegment(0) || b.IsSegment(0) || a.GetStart() == a.GetEnd() || b.GetStart() == b.GetEnd()) continue;
    if (a.GetHeight().GetAbs() < a.GetEpsilon() * 1e3 || b.GetHeight().GetAbs() < b.GetEpsilon() * 1e3) continue;
    const double e = 4 * GetCombinedEpsilon_T(a, b).GetValue();
    if (!IsStable([&](const Vector& v) { return CgalMeets(a, Shifted(b, v)); }, e)) continue;
    const bool cgal = CgalMeets(a, b);
    SCOPED_TRACE(testing::Message() << "case " << i << std::hexfloat << " a " << a.GetStart().m_X << ","
                                    << a.GetStart().m_Y << " " << a.GetEnd().m_X << "," << a.GetEnd().m_Y << " h "
                                    << a.GetHeight().GetValue() << " b " << b.GetStart().m_X << ","
                                    << b.GetStart().m_Y << " " << b.GetEnd().m_X << "," << b.GetEnd().m_Y << " h "
                                    << b.GetHeight().GetValue());
    EXPECT_EQ(a.IntersectsWith(b, 0), cgal);
    ++compared;
    meeting += cgal;
  }
  EXPECT_GT(compared, 600);
  EXPECT_GT(meeting, 130);
  EXPECT_LT(meeting, compared - 130);
}

TEST(ArcDifferential, ArcsMeetSegmentsAsCgalSays) {
  Inputs in(1314);
  int compared = 0, meeting = 0;
  for (int i = 0; i < 1000; ++i) {
    const double scale = i % 3 == 0 ? 1e3 : 1;
    const auto [c1, c2] = in.Circles(scale);
    const Arc a = in.ArcOn(c1);
    // A chord of the second circle: near tangent when that circle nearly touches.
    Point p = c2.GetPointAt(Azimuth(k_Radians, in.Uniform(0, 2 * k_Pi)));
    Point q = c2.GetPointAt(Azimuth(k_Radians, in.Uniform(0, 2 * k_Pi)));
    if (i % 4 == 0) {
      // A segment along a tangent of the first circle, moved by a gap.
      const Azimuth t(k_Radians, in.Uniform(0, 2 * k_Pi));
      const Point foot = c1.GetPointAt(t) + Vector(t, in.Gap() * scale);
      p = foot + Vector(t + k_Degree_90, scale);
      q = foot - Vector(t + k_Degree_90, scale);
    } else if (i % 4 == 1) {
      p = a.GetPointAtRate(in.Uniform(-0.2, 1.2));  // ends on (or near) the arc
    }
    if (p == q || a.GetHeight().GetAbs() < a.GetEpsilon() * 1e3) continue;
    const Segment s(p, q);
    const double e = 4 * GetCombinedEpsilon_T(a, s).GetValue();
    if (!IsStable([&](const Vector& v) { return CgalMeets(a, s + v); }, e)) continue;
    const bool cgal = CgalMeets(a, s);
    SCOPED_TRACE(testing::Message() << "case " << i);
    EXPECT_EQ(a.IntersectsWith(s, 0), cgal);
    ++compared;
    meeting += cgal;
  }
  EXPECT_GT(compared, 600);
  EXPECT_GT(meeting, 70);
  EXPECT_LT(meeting, compared - 70);
}

TEST(ArcDifferential, CircleCrossingsAsCgalFindsThem) {
  Inputs in(1315);
  int compared = 0, two = 0;
  for (int i = 0; i < 1000; ++i) {
    const double scale = i % 3 == 0 ? 1e3 : 1;
    const auto [c1, c2] = in.Circles(scale);
    const double eps = GetCombinedEpsilon_T(c1, c2).GetValue();
    const auto count = [&](const Vector& v) { return CgalCrossings(c1, c2 + v).size(); };
    const size_t n = count(Vector(0, 0));
    bool stable = true;
    for (const Vector v : {Vector(4 * eps, 0), Vector(-4 * eps, 0), Vector(0, 4 * eps), Vector(0, -4 * eps)})
      stable = stable && count(v) == n;
    if (!stable) continue;
    SCOPED_TRACE(testing::Message() << "case " << i);
    const auto ours = c1.GetIntersectionsWith(c2, 0);
    const size_t ours_n = ours.first.m_Success + ours.second.m_Success;
    ASSERT_EQ(ours_n, n);
    const std::vector<Point> pts = CgalCrossings(c1, c2);
    for (const OptionalValue_T<Arc>* x : {&ours.first, &ours.second}) {
      if (!x->m_Success) continue;
      ASSERT_TRUE(x->m_Value.IsPoint(0));
      double best = INFINITY;
      for (const Point& p : pts) best = std::min(best, p.GetDistanceTo(x->m_Value.GetStart(), k_InfiniteUnit).GetValue());
      // Crossings of circles that meet at a steep angle are well conditioned.
      EXPECT_LE(best, 1e6 * eps);
    }
    ++compared;
    two += n == 2;
  }
  EXPECT_GT(compared, 600);
  EXPECT_GT(two, 130);
}

TEST(ArcDifferential, BoxesAsCgalBoundsThem) {
  Inputs in(1316);
  int tight = 0;
  for (int i = 0; i < 1000; ++i) {
    const double scale = i % 3 == 0 ? 1e3 : 1;
    const Circumference c = in.Circles(scale).first;
    const Arc a = in.ArcOn(c);
    if (a.IsSegment(0) || a.GetHeight().GetAbs() < a.GetEpsilon() * 1e3) continue;
    SCOPED_TRACE(testing::Message() << "case " << i);
    const CArc ca = ToCgalArc(a);
    const CGAL::Bbox_2 cb = ca.bbox();
    const Box ours = a.GetBBox();
    // CGAL's box is that of the arc through the rounded midpoint, of double
    // intervals: within a few epsilons of the exact box. It is tight only for
    // arcs monotone in x or in y; of any other arc CGAL gives the circle's
    // box, which must then hold ours.
    const double tol = 8 * a.GetEpsilon().GetValue();
    if (ca.is_x_monotone() || ca.is_y_monotone()) {
      EXPECT_NEAR(ours.GetMinX(), cb.xmin(), tol);
      EXPECT_NEAR(ours.GetMinY(), cb.ymin(), tol);
      EXPECT_NEAR(ours.GetMaxX(), cb.xmax(), tol);
      EXPECT_NEAR(ours.GetMaxY(), cb.ymax(), tol);
      ++tight;
    } else {
      EXPECT_GE(ours.GetMinX(), cb.xmin() - tol);
      EXPECT_GE(ours.GetMinY(), cb.ymin() - tol);
      EXPECT_LE(ours.GetMaxX(), cb.xmax() + tol);
      EXPECT_LE(ours.GetMaxY(), cb.ymax() + tol);
    }
    const CGAL::Bbox_2 db = ToCgal(c).bbox();
    const Box disk = c.GetCircle().GetBBox();
    EXPECT_NEAR(disk.GetMinX(), db.xmin(), tol);
    EXPECT_NEAR(disk.GetMaxY(), db.ymax(), tol);
  }
  EXPECT_GT(tight, 300);
}

}  // namespace
}  // namespace geom

#endif  // KESSEL_HAVE_CGAL
