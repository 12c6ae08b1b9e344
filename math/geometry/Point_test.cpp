/*
 * Pins down Point, Vector and the functions on point lists with small cases worked out by hand,
 * comparing exactly wherever the result must carry no rounding. Tests of misuse keep an
 * AssertRecorder in scope, make the bad call and then ask the recorder for the text of the failed
 * check. Where correct calls must stay silent, its count is read before the bad call is made. The
 * dump test swaps the dump switch and the debug sink and puts both back at its end.
 */
#include "math/geometry/Point.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "host/plinth/QuoDebug.h"
#include "math/geometry/Box.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/GeomDump.h"
#include "math/geometry/Line.h"
#include "math/geometry/Transformation.h"

namespace geom {
namespace {

TEST(Point, ExactAndTolerantEquality) {
  const Point o(0, 0), tiny(1e-20, 0), diag(1, 1);
  EXPECT_NE(o, tiny);
  EXPECT_TRUE(o.IsEqualTo(tiny, 1e-20));
  // The tolerance includes its bound: an offset of 1e-20 passes at 1e-20 and fails at half of it.
  EXPECT_FALSE(o.IsEqualTo(tiny, 0.5e-20));
  // A square test: (1, 1) is within 1 although it lies about 1.414 away.
  EXPECT_TRUE(o.IsEqualTo(diag, 1));
  EXPECT_GT(o.GetDistanceTo(diag, k_InfiniteUnit), 1.4);
  EXPECT_TRUE(Point(3, 4).IsInsideCircle(o, 5));
  EXPECT_FALSE(Point(3, 4).IsInsideCircle(o, 4.999));
  // Points order by x first, so (1, 5) comes before (2, 0) in spite of its larger y; y decides
  // only at equal x.
  EXPECT_TRUE(Point(1, 5) < Point(2, 0));
  EXPECT_TRUE(Point(1, 0) < Point(1, 5));
}

TEST(Point, BoundedDistances) {
  AssertRecorder rec;
  const Point a(0, 0), b(3, 4);
  EXPECT_EQ(a.GetDistanceTo(b, 10).GetValue(), 5.0);
  EXPECT_EQ(a.GetDistanceTo(b, 5).GetValue(), 5.0);  // the bound itself
  // The bound caps the answer: the true distance is 5, yet 2 comes back. A caller therefore has to
  // test for a result below its bound before taking it as a distance.
  EXPECT_EQ(a.GetDistanceTo(b, 2).GetValue(), 2.0);
  // On equal lengths the segment that orders first wins.
  const DistanceSegment cur(Point(9, 9), Point(9, 4));
  EXPECT_EQ(cur.GetLength().GetValue(), 5.0);
  EXPECT_EQ(a.GetDistanceSegmentTo(b, cur).GetSegment(), Segment(a, b));
  // Also 5 long, but it starts at x = -1, before a at x = 0, so this time the current segment is
  // kept.
  const DistanceSegment early(Point(-1, 0), Point(-1, 5));
  EXPECT_EQ(a.GetDistanceSegmentTo(b, early), early);
  EXPECT_EQ(rec.Count(), 0u);
  // A negative bound is reported, and the call still returns.
  a.GetDistanceTo(b, -1);
  EXPECT_TRUE(rec.Has("cur_distance >= k_NullUnit"));
}

TEST(Vector, AzimuthsLengthsAndRescalingAreExactAlongTheAxes) {
  EXPECT_EQ(Vector(0, -2).GetAzimuth(), k_Azimuth_270);
  EXPECT_EQ(Vector(-3, 0).GetAzimuth(), k_Azimuth_180);
  EXPECT_EQ(Vector(0, 7).GetAzimuth(), k_Azimuth_90);
  EXPECT_EQ(Vector(5, 0).GetAzimuth(), k_Azimuth_0);
  // atan2 gives -45 degrees here and a full turn is added, which makes 315: azimuths run from 0 up
  // to a full turn and are not negative.
  EXPECT_EQ(Vector(1, -1).GetAzimuth().GetValue(), std::atan2(-1.0, 1.0) + 6.283185307179586);
  // Exact equality would fail if the new vector came from the cosine of 270 degrees, which is not
  // quite 0 in doubles.
  EXPECT_EQ(Vector(0, -0.1).GetWithLength(5), Vector(0, -5));
  EXPECT_EQ(Vector(-0.1, 0).GetWithLength(5), Vector(-5, 0));
  EXPECT_EQ(Vector(2, 0).GetNormalWithLength(3), Vector(0, 3));
  EXPECT_EQ(Vector(0, -7).GetLength().GetValue(), 7.0);
  EXPECT_EQ(Vector(3, 4).GetLength().GetValue(), 5.0);
  EXPECT_EQ(Vector(k_Azimuth_90, 2), Vector(0, 2));
  EXPECT_EQ(Vector(k_West, 2), Vector(-2, 0));
  EXPECT_EQ(Vector(3, 4) / 2, Vector(1.5, 2));
  EXPECT_EQ(Vector(0, 5).GetCos(), 0.0);
  EXPECT_EQ(Vector(0, 5).GetSin(), 1.0);
  EXPECT_EQ(Vector(-5, 0).GetCos(), -1.0);
  EXPECT_EQ(Vector(3, 4).GetRotatedCCW(k_Degree_90), Vector(-4, 3));
  EXPECT_EQ(Vector(3, 4).GetRotatedCW(k_Degree_90), Vector(4, -3));
}

TEST(Vector, NullVectorChecks) {
  AssertRecorder rec;
  // A null vector has no direction: the call reports the misuse and answers with azimuth 0.
  EXPECT_EQ(k_NullVector.GetAzimuth(), k_Azimuth_0);
  EXPECT_TRUE(rec.Has("!IsNull()"));
  EXPECT_TRUE(rec.Has("!\"This should never happen!\""));
  // Reset between the cases, so that a report from an earlier call cannot satisfy a later check.
  rec.Reset();
  k_NullVector.GetWithLength(1);
  EXPECT_TRUE(rec.Has("*this != k_NullVector"));
  rec.Reset();
  Vector(1, 1) / 0;
  EXPECT_TRUE(rec.Has("div"));
}

TEST(Vector, Quadrants) {
  struct Case {
    Vector v;
    int quadrant, octant;
  };
  // An axis belongs to the quadrant that begins at it, counterclockwise: (0, 1) is in 2, not in 1.
  // The diagonal (1, 1) counts in octant 2, the later of the two it parts, and the null vector
  // gets the same answer.
  const Case cases[] = {{{1, 0}, 1, 1},   {{0, 1}, 2, 3},    {{-1, 0}, 3, 5},  {{0, -1}, 4, 7},
                        {{0, 0}, 1, 2},   {{1, 1}, 1, 2},    {{2, 1}, 1, 1},   {{-1, 2}, 2, 3},
                        {{-2, 1}, 2, 4},  {{-2, -1}, 3, 5},  {{-1, -2}, 3, 6}, {{1, -2}, 4, 7},
                        {{2, -1}, 4, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v.m_X << "," << c.v.m_Y);
    EXPECT_EQ(c.v.GetQuadrant(), c.quadrant);
    EXPECT_EQ(c.v.GetOctant(), c.octant);
  }
  // The strict form gives -1 to a vector too near an axis: x = 0.05 is within 0.1 of the y axis.
  // With a tolerance of 0 only a vector exactly on an axis is refused.
  EXPECT_EQ(Vector(0.05, 3).GetStrictQuadrant(0.1), -1);
  EXPECT_EQ(Vector(-0.5, 3).GetStrictQuadrant(0.1), 2);
  EXPECT_EQ(Vector(0.5, -3).GetStrictQuadrant(0), 4);
  EXPECT_EQ(Vector(0, -3).GetStrictQuadrant(0), -1);
}

TEST(Vector, Parallelism) {
  AssertRecorder rec;
  const Vector x(1, 0), mx(-1, 0), d(1, 1), nearAnti(-1, 0.1);
  // Opposite directions count as parallel, even with no tolerance.
  EXPECT_TRUE(x.IsParallel(mx, k_Degree_0));
  // The two vectors are 45 degrees apart, so 60 accepts them and 30 does not.
  EXPECT_TRUE(x.IsParallel(d, k_Degree_60));
  EXPECT_FALSE(x.IsParallel(d, k_Degree_30));
  // Measured from the opposite direction, this vector is off by only about 5.7 degrees.
  EXPECT_TRUE(x.IsParallel(nearAnti, k_Degree_30));
  EXPECT_TRUE(x.IsParallel(Vector(0, 1), k_Degree_90));
  EXPECT_FALSE(x.IsParallel(Vector(0, 1), k_Degree_60));
  EXPECT_TRUE(x.IsParallel(Vector(0, 1), Unit(2)));  // both within 2 of the null vector
  // With a Unit the tolerance is a length and not an angle: ends 0.001 apart pass at 0.001, ends
  // 0.1 apart do not.
  EXPECT_TRUE(Vector(10, 0).IsParallel(Vector(10, 0.001), Unit(0.001)));
  EXPECT_FALSE(Vector(10, 0).IsParallel(Vector(10, 0.1), Unit(0.001)));
  EXPECT_TRUE(x.IsPerpendicular(Vector(0, -3), k_Degree_0));
  EXPECT_TRUE(Vector(2, 4).IsExactlyParallel(Vector(-1, -2)));
  EXPECT_EQ(rec.Count(), 0u);
  x.IsParallel(d, -k_Degree_30);
  EXPECT_TRUE(rec.Has("accuracy >= k_Degree_0"));
}

TEST(Vector, Bisector) {
  // Small angles on either side; the zero vector far from parallel.
  const Vector b = Vector(1, 0).GetBisector(Vector(1, 0.2), 100);
  EXPECT_NEAR(b.GetAzimuth().GetValue(), std::atan2(0.2, 1.0) / 2, 1e-15);
  // The bound of 100 does not bite here: 100 / 0.197 is about 507, far above the length of 1.
  EXPECT_EQ(b.GetLength().GetValue(), 1.0);
  const Vector c = Vector(1, 0.2).GetBisector(Vector(1, 0), 100);
  EXPECT_NEAR(c.GetAzimuth().GetValue(), std::atan2(0.2, 1.0) / 2, 1e-15);
  // Vectors a quarter turn apart are too far from parallel, and the null vector is the answer for
  // that.
  EXPECT_EQ(Vector(1, 0).GetBisector(Vector(0, 1), 100), k_NullVector);
  EXPECT_EQ(Vector(1, 0).GetBisector(k_NullVector, 100), k_NullVector);
  // A bound caps the length at bound / turn.
  const Vector d = Vector(10, 0).GetBisector(Vector(10, 1), 0.5);
  // The turn is about 0.0997, so the cap is about 5.02, below the 10 of the vectors themselves.
  EXPECT_NEAR(d.GetLength().GetValue(), 0.5 / std::atan2(1.0, 10.0), 1e-12);
}

TEST(Point, TransformsOfPoints) {
  const Point p(2, 1), c(1, 1);
  // Seen from the centre, p is (1, 0); a quarter turn counterclockwise makes it (0, 1), which is
  // (1, 2) once the centre is added back.
  EXPECT_EQ(p.GetRotated(c, k_Degree_90), Point(1, 2));
  EXPECT_EQ(p.GetRotatedCW(c, k_Degree_90), Point(1, 0));
  EXPECT_EQ(p.GetScaled(c, 3), Point(4, 1));
  // The offset (2, 2) becomes (4, -2) under the two factors, and adding the centre gives (5, -1).
  EXPECT_EQ(Point(3, 3).GetScaled(c, 2, -1), Point(5, -1));
  EXPECT_EQ(p.GetMirrored(Line(Point(0, 0), Point(1, 0))), Point(2, -1));
  EXPECT_EQ(p.Interpolate(Point(4, 5), 0.5), Point(3, 3));
  EXPECT_EQ(Point(2.4, -2.6).RoundTo(1), Point(2, -3));
  // Halfway across the source box maps to halfway across the target, separately on each axis.
  EXPECT_EQ(Point(5, 5).GetMapped(Box(0, 0, 10, 10), Box(100, 0, 200, 20)), Point(150, 10));
  // The points are exactly as far apart as the tolerance allows, and they meet at their midpoint.
  const OptionalValue_T<Point> m = Point(0, 0).MergeWith(Point(0.1, 0), 0.1);
  ASSERT_TRUE(m.m_Success);
  EXPECT_EQ(m.m_Value, Point(0.05, 0));
  EXPECT_FALSE(Point(0, 0).MergeWith(Point(0.2, 0), 0.1).m_Success);
}

TEST(Point, MappingFromADegenerateRangeDoesNotDivideByZero) {
  AssertRecorder rec;
  // The source box has no width, so x has no proportion to carry over and takes the target's low
  // end, 100. The y axis is mapped as usual: 5 of 10 becomes 10 of 20.
  const Point q = Point(5, 5).GetMapped(Box(5, 0, 5, 10), Box(100, 0, 200, 20));
  EXPECT_EQ(q, Point(100, 10));
  EXPECT_TRUE(rec.Has("!IsEmpty() && !IsSingle()"));
}

TEST(Point, AngularOrderAboutACentre) {
  const Point c(0, 0);
  std::vector<Point> pts = {{-1, 0}, {0, 1}, {1, 0}, {0, 0}, {2, 0}, {0, -1}};
  std::sort(pts.begin(), pts.end(), [&](const Point& a, const Point& b) { return c.AngularLess(a, b); });
  // The centre itself comes first, then the points by rising azimuth from 0; at equal azimuth the
  // nearer one leads, as (1, 0) does before (2, 0).
  const std::vector<Point> want = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {-1, 0}, {0, -1}};
  EXPECT_EQ(pts, want);
}

TEST(Point, FindNearestInList) {
  const std::vector<Point> list = {{5, 5}, {1, 0}, {0, 1}, {0.5, 0.5}};
  // Distance 1 finds a point at exactly 1 (the bound is widened by its epsilon).
  OptionalValue_T<Point> r = Point::FindNearestInList(Point(0, 0), {{1, 0}}, 1);
  ASSERT_TRUE(r.m_Success);
  EXPECT_EQ(r.m_Value, Point(1, 0));
  EXPECT_FALSE(Point::FindNearestInList(Point(0, 0), {{1.0001, 0}}, 1).m_Success);
  r = Point::FindNearestInList(Point(0, 0), list, 2);
  ASSERT_TRUE(r.m_Success);
  // (0.5, 0.5) is about 0.71 away and beats the two points at 1.
  EXPECT_EQ(r.m_Value, Point(0.5, 0.5));
  // Ties go to the segment that orders first: (0, 1) before (1, 0).
  r = Point::FindNearestInList(Point(0, 0), {{1, 0}, {0, 1}}, 2);
  ASSERT_TRUE(r.m_Success);
  EXPECT_EQ(r.m_Value, Point(0, 1));
  EXPECT_FALSE(Point::FindNearestInList(Point(0, 0), {}, 2).m_Success);
}

TEST(Point, MergingAndCoincidentPoints) {
  const std::vector<Point> pts = {{0, 0}, {0.6, 0}, {1.2, 0}};
  // The first two points merge at 0.3; the third is then 0.9 from the merged point, beyond 0.7,
  // although it was 0.6 from the second.
  const std::vector<Point> merged = MergeCoincidentPoints_G(pts, 0.7);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0], Point(0.3, 0));
  EXPECT_EQ(merged[1], Point(1.2, 0));
  EXPECT_TRUE(MergeCoincidentPoints_G({}, 1).empty());
  // A chain that merges in two passes.
  const std::vector<Point> chain = MergeCoincidentPoints_G({{0, 0}, {1, 0}, {0.4, 0}}, 0.9);
  // Either first merge leads to one point: 0 and 0.4 meet at 0.2, which is 0.8 from 1, while 1 and
  // 0.4 meet at 0.7, which is 0.7 from 0.
  ASSERT_EQ(chain.size(), 1u);
  const std::vector<Point> meet = GetCoincidentPoints_G({{0, 0}, {0, 0.1}, {5, 5}}, 0.2);
  ASSERT_EQ(meet.size(), 1u);
  // A close pair gives its midpoint; (5, 5) has no partner and leaves nothing.
  EXPECT_EQ(meet[0], Point(0, 0.05));
  // This form pairs points across the two lists: (9, 9) and (8, 8) are about 1.41 apart, too far
  // for 0.2.
  const std::vector<Point> meet2 = GetCoincidentPoints_G({{0, 0}, {9, 9}}, {{0.1, 0}, {8, 8}}, 0.2);
  ASSERT_EQ(meet2.size(), 1u);
  EXPECT_EQ(meet2[0], Point(0.05, 0));
}

TEST(Point, JoiningPointLoops) {
  const std::vector<Point> outer = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<Point> inner = {{4, 4}, {6, 4}, {6, 6}, {4, 6}};
  // The outer loop is closed by repeating its first point before the bridge, while the inner loop
  // is left without a repeat. Four corner pairs are equally close here, and the first one is used.
  const std::vector<Point> want = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {4, 4}, {6, 4}, {6, 6}, {4, 6}};
  EXPECT_EQ(JoinPointLoops_G(outer, inner), want);
  EXPECT_EQ(JoinPointLoops_G({}, inner), inner);
  EXPECT_EQ(JoinPointLoops_G(outer, {}), outer);
  EXPECT_EQ(JoinAllPointLoops_G({outer, inner}), want);
  // A bridge from the closest pair, both loops read from it.
  const std::vector<Point> far = {{20, 20}, {12, 1}, {20, 1}};
  const std::vector<Point> j = JoinPointLoops_G(outer, far);
  // The closest pair is (10, 0) and (12, 1), so the outer loop is read from (10, 0) and back to
  // it, and the other from (12, 1).
  const std::vector<Point> want2 = {{10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {12, 1}, {20, 1}, {20, 20}};
  EXPECT_EQ(j, want2);
  EXPECT_EQ(GetRotatedList_G({{1, 1}, {2, 2}, {3, 3}}, 2), (std::vector<Point>{{3, 3}, {1, 1}, {2, 2}}));
  EXPECT_FALSE(GetClosestPair_G({}, outer).m_Success);
}

TEST(Point, StoredForm) {
  io::CBlock b;
  // These values show up a lossy form: 0.1 + 0.2 needs 17 significant digits, and 5e-324 is the
  // smallest positive double.
  const Point p(0.1 + 0.2, -1e300);
  const Vector v(-0.0, 5e-324);
  EXPECT_TRUE(p.WriteToBlock(b, L"p"));
  EXPECT_TRUE(v.WriteToBlock(b, L"v"));
  io::CBlock back;
  ASSERT_EQ(io::CBlock::Unpack(b.Pack(), back), 0);
  Point p2;
  Vector v2;
  EXPECT_EQ(p2.ReadFromBlock(back, L"p"), 0);
  EXPECT_EQ(v2.ReadFromBlock(back, L"v"), 0);
  EXPECT_EQ(p2, p);
  EXPECT_EQ(v2, v);
  // Equality takes -0.0 and 0.0 for the same number, so the sign has to be checked by itself.
  EXPECT_TRUE(std::signbit(v2.m_X));

  io::CBlock bad;
  io::CBlock_func one(L"one");
  one << io::CBlock_value(1.0);
  io::CBlock_func text(L"text");
  text << io::CBlock_value(1.0) << io::CBlock_value(L"x");
  io::CBlock_func three(L"three");
  three << io::CBlock_value(1.0) << io::CBlock_value(2) << io::CBlock_value(3.0);
  bad << one << text << three;
  Point q(7, 7);
  EXPECT_EQ(q.ReadFromBlock(bad, L"missing"), 2);
  EXPECT_EQ(q.ReadFromBlock(bad, L"one"), -1);
  EXPECT_EQ(q.ReadFromBlock(bad, L"text"), -1);
  // The three failed reads, one missing and two malformed, have left the target as it was.
  EXPECT_EQ(q, Point(7, 7));
  EXPECT_EQ(q.ReadFromBlock(bad, L"three"), 0);  // further arguments are ignored
  EXPECT_EQ(q, Point(1, 2));
}

TEST(Point, DumpGoesThroughTheDebugPrintOnlyWhileOn) {
  // The former settings are kept for the end; the checks are EXPECTs, which do not leave the test
  // before they are restored.
  const bool was = IsGeomDumpOn_G();
  AString seen;
  auto prev = SetQuoDebugSink_G([&](int, const AString& t) { seen += t; });
  SetGeomDumpOn_G(false);
  DumpPoint_G(L"title", Point(1, 2));
  EXPECT_TRUE(seen.empty());
  SetGeomDumpOn_G(true);
  DumpPoint_G(L"", Point(1.5, -2));
  // The space before the bracket stands even when the title is empty.
  EXPECT_EQ(seen, AString(L" ( 1.5, -2)\n"));
  seen.clear();
  DumpPoint_G(L"P:", Point(0, 0));
  EXPECT_EQ(seen, AString(L"P: ( 0, 0)\n"));
  // The sink in place refers to the local string, so it has to go before the test returns.
  SetQuoDebugSink_G(prev);
  SetGeomDumpOn_G(was);
}

TEST(Point, MiddlePoints) {
  EXPECT_EQ(GetMiddlePoint_G(Point(1, 2), Point(3, 4)), Point(2, 3));
  EXPECT_EQ(GetMiddlePoint_G(Point(0, 0), Point(3, 0), Point(0, 3)), Point(1, 1));
  // The middle is the mean of the corners: (0 + 2 + 2 + 0) / 4 = 1 on either axis.
  EXPECT_EQ(GetMiddlePoint_G(Point(0, 0), Point(2, 0), Point(2, 2), Point(0, 2)), Point(1, 1));
}

}  // namespace
}  // namespace geom
