// Segment intersection and three-point orientation against CGAL's exact
// predicates, on seeded random inputs that are often nearly degenerate.
//
// The library computes in doubles, so near a tie it may decide either way. A
// case counts as a tie, and is left out, when some point lies within twice the
// numeric noise (GetCombinedEpsilon_T of the inputs) of the line through two
// others, measured exactly. Inputs on a small integer grid are computed
// exactly by the library and are compared without exception, degenerate
// configurations (shared ends, collinear overlaps, point segments) included.
#if defined(KESSEL_HAVE_CGAL)

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/intersections.h>
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <random>
#include <boost/variant.hpp>

#include "host/plinth/Assert.h"
#include "math/geometry/Box.h"
#include "math/geometry/Segment.h"
#include "math/geometry/Triangle.h"

namespace geom {
namespace {

using K = CGAL::Exact_predicates_exact_constructions_kernel;
using FT = K::FT;
using CP = K::Point_2;
using CS = K::Segment_2;

CP ToCgal(const Point& p) { return CP(p.m_X, p.m_Y); }
CS ToCgal(const Segment& s) { return CS(ToCgal(s.GetStart()), ToCgal(s.GetEnd())); }

// Whether r lies within `tol` of the line through the other two points of the
// triangle, taken at its smallest height (the one onto its longest side).
bool IsNearCollinear(const Point& p, const Point& q, const Point& r, double tol) {
  const CP a = ToCgal(p), b = ToCgal(q), c = ToCgal(r);
  const FT twiceArea = CGAL::abs((b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x()));
  const FT longest2 = (std::max)({CGAL::squared_distance(a, b), CGAL::squared_distance(b, c), CGAL::squared_distance(c, a)});
  return twiceArea * twiceArea <= FT(tol) * FT(tol) * longest2;
}

bool IsTie(const Segment& s, const Segment& t, double tol) {
  return IsNearCollinear(s.GetStart(), s.GetEnd(), t.GetStart(), tol) ||
         IsNearCollinear(s.GetStart(), s.GetEnd(), t.GetEnd(), tol) ||
         IsNearCollinear(t.GetStart(), t.GetEnd(), s.GetStart(), tol) ||
         IsNearCollinear(t.GetStart(), t.GetEnd(), s.GetEnd(), tol);
}

class Inputs {
public:
  explicit Inputs(std::uint64_t seed) : m_Rng(seed) {}
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_Rng); }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_Rng); }
  double Scale() {
    static const double scales[] = {1e-3, 1, 1e3, 1e6};
    return scales[Int(0, 3)];
  }
  Point RandomPoint(double r) { return Point(Uniform(-r, r), Uniform(-r, r)); }
  Point GridPoint() { return Point(Int(-6, 6), Int(-6, 6)); }
  // Moves a coordinate by a few steps of its double.
  double Nudge(double v) {
    const int k = Int(-3, 3);
    for (int i = 0; i < std::abs(k); ++i) v = std::nextafter(v, k > 0 ? HUGE_VAL : -HUGE_VAL);
    return v;
  }

  // A pair of segments of one of several kinds; grid pairs are exact.
  std::pair<Segment, Segment> Pair(bool* grid) {
    const double r = Scale();
    *grid = false;
    switch (Int(0, 6)) {
      case 0: {  // small integers: every degenerate configuration, exactly
        *grid = true;
        return {Segment(GridPoint(), GridPoint()), Segment(GridPoint(), GridPoint())};
      }
      case 6: {  // small integers on one line: overlaps, shared ends, gaps
        *grid = true;
        const Point base = GridPoint();
        Vector dir(Int(-2, 2), Int(-2, 2));
        if (dir.IsNull()) dir = Vector(1, 0);
        auto at = [&] { return base + dir * static_cast<double>(Int(-3, 3)); };
        return {Segment(at(), at()), Segment(at(), at())};
      }
      case 1: {  // an end placed on the other segment (rounded there)
        const Segment a(RandomPoint(r), RandomPoint(r));
        const Point on = a.GetPointAt(Uniform(0, 1));
        return {a, Segment(Point(Nudge(on.m_X), Nudge(on.m_Y)), RandomPoint(r))};
      }
      case 2: {  // nearly collinear, overlapping or not
        const Segment a(RandomPoint(r), RandomPoint(r));
        const Point p = a.GetPointAt(Uniform(-0.5, 1.5));
        const Point q = a.GetPointAt(Uniform(-0.5, 1.5));
        return {a, Segment(Point(Nudge(p.m_X), Nudge(p.m_Y)), Point(Nudge(q.m_X), Nudge(q.m_Y)))};
      }
      case 3: {  // nearly parallel, crossing or just missing
        const Segment a(RandomPoint(r), RandomPoint(r));
        const Vector n = a.GetVector().GetNormalWithLength(r * std::pow(10.0, -Int(2, 12)));
        const Point p = a.GetPointAt(Uniform(-0.2, 0.5)) + n * Uniform(-1, 1);
        const Point q = a.GetPointAt(Uniform(0.5, 1.2)) + n * Uniform(-1, 1);
        return {a, Segment(p, q)};
      }
      case 4: {  // an end just off the other segment
        const Segment a(RandomPoint(r), RandomPoint(r));
        const Vector n = a.GetVector().GetNormalWithLength(r * std::pow(10.0, -Int(3, 15)));
        return {a, Segment(a.GetPointAt(Uniform(0, 1)) + n * (Int(0, 1) ? 1 : -1), RandomPoint(r))};
      }
      default:  // general position
        return {Segment(RandomPoint(r), RandomPoint(r)), Segment(RandomPoint(r), RandomPoint(r))};
    }
  }

private:
  std::mt19937_64 m_Rng;
};

double Magnitude(const Segment& a, const Segment& b) { return a.GetBBox().GetUnion(b.GetBBox()).GetMagnitude(); }

TEST(SegmentDifferential, IntersectionAgreesWithExactPredicates) {
  AssertRecorder rec;
  Inputs in(20240611);
  int compared = 0, skipped = 0, grid = 0, crossings = 0, overlaps = 0, touches = 0;
  for (int i = 0; i < 3000; ++i) {
    bool isGrid = false;
    const auto [a, b] = in.Pair(&isGrid);
    const double eps = GetCombinedEpsilon_T(a, b).GetValue();
    if (!isGrid && IsTie(a, b, 2 * eps)) {
      ++skipped;
      continue;
    }
    ++compared;
    grid += isGrid;
    SCOPED_TRACE(testing::Message() << "case " << i << ": (" << a.GetStart().m_X << ", " << a.GetStart().m_Y << ")-("
                                    << a.GetEnd().m_X << ", " << a.GetEnd().m_Y << ") and (" << b.GetStart().m_X
                                    << ", " << b.GetStart().m_Y << ")-(" << b.GetEnd().m_X << ", " << b.GetEnd().m_Y
                                    << ")");
    const CS ca = ToCgal(a), cb = ToCgal(b);
    const bool exactMeet = CGAL::do_intersect(ca, cb);
    ASSERT_EQ(a.IntersectsWith(b, 0), exactMeet);
    ASSERT_EQ(b.IntersectsWith(a, 0), exactMeet);

    const auto exact = CGAL::intersection(ca, cb);
    bool proper = false;
    if (exact) {
      if (const CP* p = boost::get<CP>(&*exact)) {
        proper = *p != ca.source() && *p != ca.target() && *p != cb.source() && *p != cb.target();
      }
    }
    ASSERT_EQ(a.CrossesProperly(b, 0), proper);
    ASSERT_EQ(b.CrossesProperly(a, 0), proper);

    const OptionalValue_T<Segment> ours = a.GetIntersectionWith(b, 0);
    ASSERT_EQ(ours.m_Success, exactMeet);
    if (!exact) continue;
    const double tol = 1e-9 * Magnitude(a, b);
    if (const CP* p = boost::get<CP>(&*exact)) {
      proper ? ++crossings : ++touches;
      ASSERT_EQ(ours.m_Value.GetStart(), ours.m_Value.GetEnd());
      // The crossing point of nearly parallel segments is ill-conditioned;
      // check its place where the angle allows.
      const double sine = std::fabs(a.GetVector().GetCrossProduct(b.GetVector()).GetValue()) /
                          (a.GetLength().GetValue() * b.GetLength().GetValue());
      if (!proper || sine > 1e-3) {
        EXPECT_NEAR(ours.m_Value.GetStart().m_X, CGAL::to_double(p->x()), tol);
        EXPECT_NEAR(ours.m_Value.GetStart().m_Y, CGAL::to_double(p->y()), tol);
      }
    } else {
      ++overlaps;
      const CS& s = boost::get<CS>(*exact);
      const Point s0(CGAL::to_double(s.source().x()), CGAL::to_double(s.source().y()));
      const Point s1(CGAL::to_double(s.target().x()), CGAL::to_double(s.target().y()));
      const Segment& o = ours.m_Value;
      const bool same = o.GetStart().IsEqualTo(s0, tol) && o.GetEnd().IsEqualTo(s1, tol);
      const bool flipped = o.GetStart().IsEqualTo(s1, tol) && o.GetEnd().IsEqualTo(s0, tol);
      EXPECT_TRUE(same || flipped);
    }
  }
  EXPECT_EQ(rec.Count(), 0u);
  // The generators must reach every kind of case, and most are decidable.
  EXPECT_GT(compared, 2000);
  EXPECT_GT(grid, 300);
  EXPECT_GT(crossings, 100);
  EXPECT_GT(overlaps, 20);
  EXPECT_GT(touches, 50);
  RecordProperty("compared", compared);
  RecordProperty("skipped", skipped);
}

TEST(SegmentDifferential, OrientationAgreesWithExactPredicates) {
  Inputs in(77);
  int compared = 0, collinear = 0;
  for (int i = 0; i < 3000; ++i) {
    Point p, q, r;
    bool isGrid = false;
    switch (i % 3) {
      case 0:
        isGrid = true;
        p = in.GridPoint(), q = in.GridPoint(), r = in.GridPoint();
        if (in.Int(0, 1)) r = p + (q - p) * static_cast<double>(in.Int(-2, 2));  // collinear on the grid
        break;
      case 1: {  // a third point on or just off the line through two
        const double s = in.Scale();
        p = in.RandomPoint(s), q = in.RandomPoint(s);
        const Point on = Segment(p, q).GetPointAt(in.Uniform(-2, 3));
        r = Point(in.Nudge(on.m_X), in.Nudge(on.m_Y));
        if (in.Int(0, 1)) r += (q - p).GetNormalWithLength(s * std::pow(10.0, -in.Int(6, 16))) * in.Uniform(-1, 1);
        break;
      }
      default: {
        const double s = in.Scale();
        p = in.RandomPoint(s), q = in.RandomPoint(s), r = in.RandomPoint(s);
      }
    }
    const double eps = GetBox_G(std::vector<Point>{p, q, r}).GetEpsilon().GetValue();
    if (!isGrid && IsNearCollinear(p, q, r, 2 * eps)) continue;
    ++compared;
    const CGAL::Orientation o = CGAL::orientation(ToCgal(p), ToCgal(q), ToCgal(r));
    const int want = o == CGAL::LEFT_TURN ? k_CCW : (o == CGAL::RIGHT_TURN ? k_CW : 2);
    collinear += want == 2;
    ASSERT_EQ(GetOrientation_G(p, q, r), want) << i;
    ASSERT_EQ(Triangle(p, q, r).GetOrientation(), want) << i;
  }
  EXPECT_GT(compared, 2200);
  EXPECT_GT(collinear, 200);
}

TEST(SegmentDifferential, MeetingWithinAnAccuracyFollowsTheExactDistance) {
  // Segments closer than the accuracy meet; farther than accuracy * sqrt(2)
  // (the square caps at the ends) they do not. The common piece stays close to
  // both: within 0.8 times the accuracy for crossings and touching ends, and
  // within about the accuracy for nearly parallel overlaps, whose pieces end at
  // input end points (the only reports allowed are the 0.8 checks of those).
  AssertRecorder rec;
  Inputs in(4242);
  int near = 0, far = 0;
  double worst = 0;
  for (int i = 0; i < 2000; ++i) {
    bool isGrid = false;
    const auto [a, b] = in.Pair(&isGrid);
    const double m = Magnitude(a, b);
    if (m == 0) continue;
    const double acc = m * std::pow(10.0, -in.Int(1, 7)) * in.Uniform(0.5, 1);
    const double d = std::sqrt(CGAL::to_double(CGAL::squared_distance(ToCgal(a), ToCgal(b))));
    SCOPED_TRACE(i);
    if (d <= acc * (1 - 1e-6)) {
      ++near;
      ASSERT_TRUE(a.IntersectsWith(b, acc));
      ASSERT_TRUE(b.IntersectsWith(a, acc));
      const OptionalValue_T<Segment> r = a.GetIntersectionWith(b, acc);
      ASSERT_TRUE(r.m_Success);
      for (const Point& e : {r.m_Value.GetStart(), r.m_Value.GetEnd()}) {
        const double da = a.GetDistanceTo(e, k_InfiniteUnit).GetValue();
        const double db = b.GetDistanceTo(e, k_InfiniteUnit).GetValue();
        worst = std::max({worst, da / acc, db / acc});
        if (!a.IsParallelTo(b, acc)) {
          EXPECT_LE(da, acc * 0.8);
          EXPECT_LE(db, acc * 0.8);
        }
      }
    } else if (d > acc * std::sqrt(2.0) * (1 + 1e-6)) {
      ++far;
      ASSERT_FALSE(a.IntersectsWith(b, acc));
      ASSERT_FALSE(b.IntersectsWith(a, acc));
      ASSERT_FALSE(a.GetIntersectionWith(b, acc).m_Success);
    }
  }
  EXPECT_GT(near, 300);
  EXPECT_GT(far, 300);
  EXPECT_LT(worst, 1.5);
  for (const auto& c : rec.Conditions())
    EXPECT_EQ(c, "accuracy == 0 || d1 <= accuracy * 0.8 && d2 <= accuracy * 0.8 && d3 <= accuracy * 0.8 && "
                 "d4 <= accuracy * 0.8");
  RecordProperty("worst_end_distance_over_accuracy", std::to_string(worst));
  RecordProperty("piece_checks_reported", static_cast<int>(rec.Count()));
}

}  // namespace
}  // namespace geom

#endif  // KESSEL_HAVE_CGAL
