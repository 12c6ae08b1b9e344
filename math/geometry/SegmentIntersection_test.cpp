#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/Line.h"
#include "math/geometry/Segment.h"
#include "math/geometry/Triangle.h"
#include "math/geometry/Circle.h"

namespace geom {
namespace {

Segment S(double x1, double y1, double x2, double y2) { return Segment(Point(x1, y1), Point(x2, y2)); }

TEST(SegmentIntersection, Table) {
  struct Case {
    const char* name;
    Segment a, b;
    double accuracy;
    bool meets;
    Segment piece;
  };
  const Case cases[] = {
      {"crossing interiors", S(0, 0, 4, 4), S(0, 4, 4, 0), 0, true, Segment(Point(2, 2))},
      {"crossing with accuracy", S(0, 0, 4, 4), S(0, 4, 4, 0), 0.01, true, Segment(Point(2, 2))},
      {"shared end, not collinear", S(0, 0, 2, 0), S(2, 0, 3, 5), 0, true, Segment(Point(2, 0))},
      {"T junction", S(0, 0, 4, 0), S(2, 0, 2, 3), 0, true, Segment(Point(2, 0))},
      {"apart", S(0, 0, 4, 0), S(2, 1, 2, 3), 0.5, false, Segment()},
      {"near miss within the accuracy", S(0, 0, 4, 0), S(2, 0.25, 2, 3), 0.5, true, Segment(Point(2, 0.125))},
      {"collinear, opposite ways", S(0, 0, 4, 0), S(6, 0, 2, 0), 0, true, S(2, 0, 4, 0)},
      {"collinear, same way", S(0, 0, 2, 0), S(1, 0, 3, 0), 0, true, S(1, 0, 2, 0)},
      {"collinear, one inside the other", S(0, 0, 10, 0), S(3, 0, 5, 0), 0, true, S(3, 0, 5, 0)},
      {"collinear, other inside this reversed", S(0, 0, 10, 0), S(5, 0, 3, 0), 0, true, S(3, 0, 5, 0)},
      {"collinear, touching at an end", S(0, 0, 2, 0), S(2, 0, 5, 0), 0, true, Segment(Point(2, 0))},
      {"collinear, apart", S(0, 0, 2, 0), S(3, 0, 5, 0), 0, false, Segment()},
      // The other's start is a common end point within the accuracy.
      {"collinear, apart within the accuracy", S(0, 0, 2, 0), S(2.25, 0, 5, 0), 0.5, true,
       Segment(Point(2.25, 0))},
      {"equal segments", S(1, 1, 3, 2), S(1, 1, 3, 2), 0, true, S(1, 1, 3, 2)},
      {"against the reverse", S(1, 1, 3, 2), S(3, 2, 1, 1), 0, true, S(3, 2, 1, 1)},
      {"shared start, overlapping", S(0, 0, 4, 0), S(0, 0, 2, 0), 0, true, S(0, 0, 2, 0)},
      {"diagonal overlap", S(0, 0, 4, 4), S(6, 6, 2, 2), 0, true, S(2, 2, 4, 4)},
      // Collinear off the axes with no common end: the line through each is
      // rounded differently, yet the overlap is found exactly.
      {"slanted overlap, one inside", S(7, -3, 1, 3), S(3, 1, 5, -1), 0, true, S(5, -1, 3, 1)},
      {"slanted overlap, staggered", S(-7, -4, -4, 2), S(-6, -2, -8, -6), 0, true, S(-7, -4, -6, -2)},
      {"point on segment", S(0, 0, 4, 0), Segment(Point(1, 0)), 0, true, Segment(Point(1, 0))},
      {"point off segment", S(0, 0, 4, 0), Segment(Point(1, 1)), 0.5, false, Segment()},
      {"two equal points", Segment(Point(1, 1)), Segment(Point(1, 1)), 0, true, Segment(Point(1, 1))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder rec;
    EXPECT_EQ(c.a.IntersectsWith(c.b, c.accuracy), c.meets);
    EXPECT_EQ(c.b.IntersectsWith(c.a, c.accuracy), c.meets);
    const OptionalValue_T<Segment> r = c.a.GetIntersectionWith(c.b, c.accuracy);
    EXPECT_EQ(r.m_Success, c.meets);
    EXPECT_EQ(r.m_Value, c.piece);
    EXPECT_EQ(rec.Count(), 0u);
  }
}

TEST(SegmentIntersection, ProperCrossings) {
  EXPECT_TRUE(S(0, 0, 4, 4).CrossesProperly(S(0, 4, 4, 0), 0));
  EXPECT_FALSE(S(0, 0, 4, 0).CrossesProperly(S(2, 0, 2, 3), 0));  // an end on the other
  EXPECT_FALSE(S(0, 0, 4, 0).CrossesProperly(S(2, 0.1, 2, 3), 0.2));  // an end within the accuracy
  EXPECT_TRUE(S(0, 0, 4, 0).CrossesProperly(S(2, -0.1, 2, 3), 0.05));
  EXPECT_FALSE(S(0, 0, 4, 0).CrossesProperly(S(1, 0, 3, 0), 0));  // collinear
  EXPECT_FALSE(S(0, 0, 4, 0).CrossesProperly(Segment(Point(1, 0)), 0));
  EXPECT_EQ(S(0, 0, 4, 4).GetIntersectionPointWith(S(0, 4, 4, 0)), Point(2, 2));
  EXPECT_EQ(S(0, 0, 4, 4).GetIntersectionPointWith(S(4, 4, 5, 0)), Point(4, 4));
  EXPECT_EQ(S(0, 0, 4, 0).GetIntersectionPointWith(S(1, 0, 6, 0)), Point(2.5, 0));
}

TEST(SegmentIntersection, CommonEndPoints) {
  auto ends = S(0, 0, 4, 0).GetCommonEndPoints(S(4, 0, 0, 0), 0);
  ASSERT_TRUE(ends.first.m_Success && ends.second.m_Success);
  EXPECT_EQ(ends.first.m_Value, Point(4, 0));
  EXPECT_EQ(ends.second.m_Value, Point(0, 0));
  // A lone match moves into the first place.
  ends = S(0, 0, 4, 0).GetCommonEndPoints(S(9, 9, 4.05, 0), 0.1);
  ASSERT_TRUE(ends.first.m_Success);
  EXPECT_FALSE(ends.second.m_Success);
  EXPECT_EQ(ends.first.m_Value, Point(4.05, 0));
  ends = S(0, 0, 4, 0).GetCommonEndPoints(Segment(Point(0.05, 0)), 0.1);
  EXPECT_TRUE(ends.first.m_Success);
  EXPECT_EQ(ends.first.m_Value, Point(0.05, 0));
}

TEST(SegmentIntersection, OverlapFromAnEndMatchedWithinTheAccuracy) {
  // The other segment starts within the accuracy of this one's start but not
  // exactly on it: the overlap still runs along both, not to a point.
  AssertRecorder rec;
  const OptionalValue_T<Segment> r = S(0, 0, 4, 0).GetIntersectionWith(S(1e-9, 0, 2, 0), 1e-6);
  ASSERT_TRUE(r.m_Success);
  EXPECT_EQ(r.m_Value, S(1e-9, 0, 2, 0));
  const OptionalValue_T<Segment> r2 = S(0, 0, 4, 0).GetIntersectionWith(S(4 - 1e-9, 0, 1, 0), 1e-6);
  ASSERT_TRUE(r2.m_Success);
  EXPECT_EQ(r2.m_Value, S(4 - 1e-9, 0, 1, 0));
  EXPECT_EQ(rec.Count(), 0u);
}

TEST(SegmentIntersection, NearlyParallelPieces) {
  AssertRecorder rec;
  // Crossing at a tiny angle: the piece where they stay within the accuracy.
  const Segment a = S(0, 0, 10, 0), b = S(1, -0.001, 9, 0.001);
  const OptionalValue_T<Segment> r = a.GetIntersectionWith(b, 0.01);
  ASSERT_TRUE(r.m_Success);
  EXPECT_NEAR(r.m_Value.GetStart().m_X, 1, 1e-6);
  EXPECT_NEAR(r.m_Value.GetEnd().m_X, 9, 1e-6);
  EXPECT_LE(std::fabs(r.m_Value.GetStart().m_Y), 0.001);
  // Parallel at a distance within the accuracy.
  const OptionalValue_T<Segment> p = S(0, 0, 4, 0).GetIntersectionWith(S(2, 0.001, 6, 0.001), 0.01);
  ASSERT_TRUE(p.m_Success);
  EXPECT_EQ(p.m_Value, Segment(Point(2, 0.001), Point(4, 0)));
  // Both share their ends within the accuracy: the piece between them.
  const OptionalValue_T<Segment> q = a.GetIntersectionWith(S(0, -0.001, 10, 0.001), 0.01);
  ASSERT_TRUE(q.m_Success);
  EXPECT_EQ(q.m_Value, S(0, -0.001, 10, 0.001));
  EXPECT_EQ(rec.Count(), 0u);
}
// Short segments far from the origin: the crossing (of two segments, of a
// line and a segment) and the centre through three points keep their
// digits, against the same formulas in long double about one end. Products
// of whole coordinates lost the crossing by 1e-5 near (1000, 1000) and by
// more than the segments' length near (1e5, 1e5); a centre of three points
// 1e-6 apart on a circle by 1e-3.
TEST(SegmentIntersection, CrossingsAndCentresKeepTheirDigitsFarFromTheOrigin) {
  struct Case {
    double offset, length, bound;
  };
  for (const Case& c : {Case{1, 1e-3, 1e-15}, Case{1000, 1e-3, 1e-12}, Case{1000, 1, 1e-12}, Case{1e5, 1e-3, 1e-10}}) {
    SCOPED_TRACE("near " + std::to_string(c.offset) + ", length " + std::to_string(c.length));
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1, 1);
    auto near = [&] { return Point(c.offset + u(rng) * c.length, c.offset + u(rng) * c.length); };
    double worst_segments = 0, worst_line = 0, worst_centre = 0;
    for (int k = 0; k < 3000; ++k) {
      const Point a = near(), b = near(), p = near(), q = near();
      const Segment s(a, b), t(p, q);
      if (s.IntersectsWith(t, 0)) {
        const long double rx = (long double)b.m_X - a.m_X, ry = (long double)b.m_Y - a.m_Y;
        const long double sx = (long double)q.m_X - p.m_X, sy = (long double)q.m_Y - p.m_Y;
        const long double f =
            (((long double)p.m_X - a.m_X) * sy - ((long double)p.m_Y - a.m_Y) * sx) / (rx * sy - ry * sx);
        const long double ex = a.m_X + rx * f, ey = a.m_Y + ry * f;
        for (const Point& x : {s.GetIntersectionPointWith(t), t.GetIntersectionPointWith(s)})
          worst_segments = std::max(worst_segments, (double)std::hypot(x.m_X - ex, x.m_Y - ey));
        const Point xl = Line(p, q).GetIntersectionPoint(s);
        worst_line = std::max(worst_line, (double)std::hypot(xl.m_X - ex, xl.m_Y - ey));
      }
      // Three points on a circle 1e-3 across the segments' length.
      const double r = c.length * 100, a0 = u(rng) * 3;
      const Point o = near();
      auto at = [&](double t) { return Point(o.m_X + r * std::cos(t), o.m_Y + r * std::sin(t)); };
      const Point m1 = at(a0), m2 = at(a0 + 3.7e-4), m3 = at(a0 + 1e-3);
      const long double bx = (long double)m2.m_X - m1.m_X, by = (long double)m2.m_Y - m1.m_Y;
      const long double cx = (long double)m3.m_X - m1.m_X, cy = (long double)m3.m_Y - m1.m_Y;
      const long double d = 2 * (bx * cy - by * cx), bb = bx * bx + by * by, cc = cx * cx + cy * cy;
      const Point centre = Triangle(m1, m2, m3).GetCircumCircle().GetCenter();
      worst_centre = std::max(worst_centre, (double)std::hypot(centre.m_X - (m1.m_X + (cy * bb - by * cc) / d),
                                                               centre.m_Y - (m1.m_Y + (bx * cc - cx * bb) / d)));
    }
    EXPECT_LT(worst_segments, c.bound);
    EXPECT_LT(worst_line, c.bound * 100);
    EXPECT_LT(worst_centre, c.bound * 1e4);
  }
}


// The crossing point of two segments does not depend on the question's
// order: which segment asks, which way each runs, and for segments of equal
// length (one the other mirrored across the diagonal through the crossing)
// which of the two it is taken along. Segments about the origin as long as
// their coordinates are large, where the ways along differ in their last
// digits.
TEST(SegmentIntersection, CrossingPointIsTheSameWhicheverWayItIsAsked) {
  std::mt19937_64 rng(81);
  std::uniform_real_distribution<double> u(-1, 1);
  auto near = [&] { return Point(u(rng), u(rng)); };
  AssertRecorder asserts;
  int crossing = 0, mirrored = 0, differing = 0;
  std::string first;
  for (int k = 0; k < 2000; ++k) {
    const Point a = near(), b = near();
    const bool mirror = k % 2 == 1;
    // Mirrored across y = x: the same length exactly.
    const Segment s(a, b);
    const Segment t = mirror ? Segment(Point(a.m_Y, a.m_X), Point(b.m_Y, b.m_X)) : Segment(near(), near());
    if (!s.IntersectsWith(t, 0) || s.IsParallelTo(t, k_NullUnit)) continue;
    ++(mirror ? mirrored : crossing);
    const Point x = s.GetIntersectionPointWith(t);
    bool same = true;
    for (const Segment& p : {s, s.GetReversed()})
      for (const Segment& q : {t, t.GetReversed()})
        same = same && p.GetIntersectionPointWith(q) == x && q.GetIntersectionPointWith(p) == x;
    if (!same && ++differing == 1) first = "case " + std::to_string(k) + (mirror ? ", mirrored" : "");
  }
  EXPECT_GT(crossing, 100);
  EXPECT_GT(mirrored, 100);
  EXPECT_EQ(differing, 0) << "the first: " << first;
  EXPECT_EQ(asserts.Conditions(), std::vector<std::string>());
}

// Segments running within the accuracy of each other at a shallow angle
// (accuracy 1e-3). Short ones against a longer one, pieces of an offset of
// 4 * 10^4 tiny arcs:
const std::pair<Segment, Segment> kShortAgainstLong[] = {
    {Segment(Point(642.530324530234, 728.084601652835), Point(642.526737993734, 728.087541412141)),
     Segment(Point(642.531151548141, 728.084955767375), Point(642.477956938739, 728.109166205649))},
    {Segment(Point(-168.848478351876, 976.582414584436), Point(-168.846375665039, 976.580673986496)),
     Segment(Point(-169.093493003565, 977.015133458951), Point(-168.847133402349, 976.58003927732))},
    {Segment(Point(-223.28464286379, 943.507904517273), Point(-223.491382503476, 943.963161281509)),
     Segment(Point(-223.285587145816, 943.507640957004), Point(-223.285963457031, 943.510812566289))},
};
// And pairs parallel within the accuracy over their length (neither meets
// the other exactly) that part by more than twice the limit (0.8
// accuracies) at one end of their common stretch:
const std::pair<Segment, Segment> kParting[] = {
    // 1.65 accuracies apart at their starts.
    {Segment(Point(1010.1651527463184, 127.58690007798432), Point(1009.9415812763275, 127.37754590431031)),
     Segment(Point(1010.1640201819898, 127.58810555241287), Point(1009.8001853973684, 127.24514163375748))},
    // 2.04 accuracies apart at their ends.
    {Segment(Point(987.35881832537711, 156.82746173395756), Point(987.79407944390505, 157.07352627568963)),
     Segment(Point(987.53712219170222, 156.92922485231708), Point(987.79307077196461, 157.07530203058585))},
};

// Each pair as asked by either segment, and against the other reversed.
std::vector<std::pair<Segment, Segment>> AskedEveryWay(const std::pair<Segment, Segment>& p) {
  return {p, {p.second, p.first}, {p.first, p.second.GetReversed()}};
}

}  // namespace

// The common piece ended 0.9 to 0.97 accuracies off one of the segments.
// Every end of it lies within 0.8 accuracies of both, whichever segment asks.
TEST(SegmentIntersection, ShallowTouchingPieceLiesOnBoth) {
  const Unit acc(1e-3);
  std::vector<std::pair<Segment, Segment>> pairs(std::begin(kShortAgainstLong), std::end(kShortAgainstLong));
  pairs.insert(pairs.end(), std::begin(kParting), std::end(kParting));
  for (const auto& pair : pairs) {
    for (const auto& [t, s] : AskedEveryWay(pair)) {
      SCOPED_TRACE(testing::Message() << "(" << t.GetStart().m_X << ", " << t.GetStart().m_Y << ") with ("
                                      << s.GetStart().m_X << ", " << s.GetStart().m_Y << ")");
      const OptionalValue_T<Segment> piece = t.GetIntersectionWith(s, acc);
      ASSERT_TRUE(piece.m_Success);
      for (const Point& e : {piece.m_Value.GetStart(), piece.m_Value.GetEnd()}) {
        EXPECT_LE(t.GetDistanceTo(e, k_InfiniteUnit).GetValue(), 0.8e-3);
        EXPECT_LE(s.GetDistanceTo(e, k_InfiniteUnit).GetValue(), 0.8e-3);
      }
    }
  }
}

// Drawn back from where the segments part, the piece still runs as far as
// they stay within reach: from the later of the two starts to the earlier of
// the two ends, cut where the segments come more than twice the limit (0.8
// accuracies) apart.
// That reach is worked out apart from the library, in long double along the
// asking segment: the other's line is at a distance from it that changes
// linearly along it.
TEST(SegmentIntersection, ShallowTouchingPieceIsAsLongAsBothAllow) {
  const double acc = 1e-3;
  using LD = long double;
  for (const auto& pair : kParting) {
    for (const auto& [t, s] : AskedEveryWay(pair)) {
      SCOPED_TRACE(testing::Message() << std::setprecision(17) << "(" << t.GetStart().m_X << ", " << t.GetStart().m_Y
                                      << ") with (" << s.GetStart().m_X << ", " << s.GetStart().m_Y << ")");
      const Point a = t.GetStart();
      const LD tx = (LD)t.GetEnd().m_X - a.m_X, ty = (LD)t.GetEnd().m_Y - a.m_Y;
      const LD tl = std::sqrt(tx * tx + ty * ty), ux = tx / tl, uy = ty / tl;
      const auto along = [&](const Point& p) { return ((LD)p.m_X - a.m_X) * ux + ((LD)p.m_Y - a.m_Y) * uy; };
      // The other segment turned to run the same way.
      const bool same = ((LD)s.GetEnd().m_X - s.GetStart().m_X) * ux + ((LD)s.GetEnd().m_Y - s.GetStart().m_Y) * uy > 0;
      const Segment f = same ? s : s.GetReversed();
      const Point c = f.GetStart();
      const LD fx = (LD)f.GetEnd().m_X - c.m_X, fy = (LD)f.GetEnd().m_Y - c.m_Y;
      const LD fl = std::sqrt(fx * fx + fy * fy);
      // The distance of the point `along` l on t from f's line: g0 + g1 l.
      const LD g0 = (fx * ((LD)a.m_Y - c.m_Y) - fy * ((LD)a.m_X - c.m_X)) / fl;
      const LD g1 = (fx * uy - fy * ux) / fl;
      LD lo = std::max<LD>(0, along(f.GetStart()));
      LD hi = std::min<LD>(tl, along(f.GetEnd()));
      const LD reach = 2 * 0.8 * acc;
      if (g1 != 0) {
        const LD l1 = (-reach - g0) / g1, l2 = (reach - g0) / g1;
        lo = std::max(lo, std::min(l1, l2));
        hi = std::min(hi, std::max(l1, l2));
      }
      ASSERT_LT(lo, hi);
      const OptionalValue_T<Segment> piece = t.GetIntersectionWith(s, Unit(acc));
      ASSERT_TRUE(piece.m_Success);
      const LD p0 = along(piece.m_Value.GetStart()), p1 = along(piece.m_Value.GetEnd());
      EXPECT_NEAR((double)std::min(p0, p1), (double)lo, 0.01 * acc) << "of " << (double)tl;
      EXPECT_NEAR((double)std::max(p0, p1), (double)hi, 0.01 * acc) << "of " << (double)tl;
    }
  }
}

}  // namespace geom
