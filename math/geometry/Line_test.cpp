/*
 * Checks Line with small figures worked out by hand: construction, derived lines, crossings,
 * distances, clipping, rounding and the stored form. Axis-parallel lines are mostly compared
 * exactly, because their coefficients come out exact, while slanted ones mostly get tolerances
 * near double rounding. An AssertRecorder collects the conditions of checks that fail, so a test
 * can demand that a check fires or, with an empty record, that none does.
 */
#include "math/geometry/Line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "math/geometry/Transformation.h"

namespace geom {
namespace {

// The comparison is exact, with no tolerance, though 0.0 and -0.0 count as equal: the x axis built
// from two points gets c = -0.0.
void ExpectLine(const Line& l, double a, double b, double c) {
  EXPECT_EQ(l.GetA(), a);
  EXPECT_EQ(l.GetB(), b);
  EXPECT_EQ(l.GetC(), c);
}

TEST(Line, ConstructionFromTwoPoints) {
  ExpectLine(Line(Point(0, 0), Point(0, 5)), -1, 0, 0);
  ExpectLine(Line(Point(5, 1), Point(0, 1)), 0, -1, 1);
  ExpectLine(Line(Point(0, 2), Point(3, 2)), 0, 1, -2);
  ExpectLine(Line(Point(4, 0), Point(4, -1)), 1, 0, -4);
  const Line d(Point(0, 0), Point(3, 4));
  EXPECT_NEAR(d.GetA(), -0.8, 2e-16);
  EXPECT_NEAR(d.GetB(), 0.6, 2e-16);
  // Exact even for a slanted line, because the cross product with the origin is 0.
  EXPECT_EQ(d.GetC(), 0.0);
  ExpectLine(Line(), 0, 1, 0);
  // The signed value is the distance, positive on the left.
  EXPECT_EQ(Line(Point(0, 0), Point(1, 0)).GetValueAt(Point(7, 2)), 2.0);
  EXPECT_EQ(Line(Point(0, 0), Point(-1, 0)).GetValueAt(Point(7, 2)), -2.0);
  ExpectLine(Line(Point(1, 1), k_Azimuth_90, true), -1, 0, 1);
  ExpectLine(Line(Point(1, 1), k_Azimuth_90, false), 0, 1, -1);  // turned clockwise: along +x
  ExpectLine(Line(Point(1, 1), Vector(0, 2), 0), 0, 1, -1);
  // Through two points, in coordinates whose origin is a third: the line
  // of the points less that origin.
  ExpectLine(Line::ThroughRelativeTo(Point(3, 4), Point(5, 4), Point(1, 1)), 0, 1, -3);
  ExpectLine(Line::ThroughRelativeTo(Point(3, 4), Point(3, 1), Point(1, 1)), 1, 0, -2);
  // Less the origin the ends are (3, 4) and (6, 8), both exact, so the line is the slanted one
  // through (0, 0) with normal (-0.8, 0.6).
  const Line slanted = Line::ThroughRelativeTo(Point(1003, 1004), Point(1006, 1008), Point(1000, 1000));
  EXPECT_NEAR(slanted.GetA(), -0.8, 2e-16);
  EXPECT_NEAR(slanted.GetB(), 0.6, 2e-16);
  EXPECT_NEAR(slanted.GetValueAt(Point(3, 4)), 0, 1e-15);
  EXPECT_NEAR(slanted.GetValueAt(Point(0, 0)), Line(Point(3, 4), Point(6, 8)).GetValueAt(Point(0, 0)), 1e-15);
  AssertRecorder rec;
  // Equal points fail the check, then fall into the horizontal branch, where pa.m_X < pb.m_X is
  // false: m_B = -1 and c = 3.
  ExpectLine(Line(Point(2, 3), Point(2, 3)), 0, -1, 3);
  EXPECT_TRUE(rec.Has("!pa.IsEqualTo (pb, GetCombinedEpsilon_T (pa, pb))"));
}

TEST(Line, BoxesAzimuthsAndDerivedLines) {
  EXPECT_EQ(Line(Point(2, 7), Point(3, 7)).GetBBox(),
            Box(Range_T<double>(-k_InfiniteUnit.GetValue(), k_InfiniteUnit.GetValue()), Range_T<double>(7)));
  EXPECT_EQ(Line(Point(0, 0), Point(1, 1)).GetBBox(), k_BigBox);
  EXPECT_EQ(Line(Point(0, 0), Point(0, 1)).GetDirectionAzimuth(), k_Azimuth_90);
  EXPECT_EQ(Line(Point(0, 0), Point(0, 1)).GetNormalAzimuth(), k_Azimuth_180);
  const Line l(Point(0, 1), Point(1, 1));
  EXPECT_EQ(l.GetProjection(Point(5, 4)), Point(5, 1));
  EXPECT_EQ(l.GetMirroredPoint(Point(5, 4)), Point(5, -2));
  EXPECT_EQ(l.GetBasePoint(), Point(0, 1));
  EXPECT_EQ(l.GetShifted(2).GetValueAt(Point(0, 3)), 0.0);
  EXPECT_EQ(l.GetReversed().GetValueAt(Point(0, 3)), -2.0);
  EXPECT_EQ(l.GetRelativeTo(Point(0, 1)).GetValueAt(Point(0, 0)), 0.0);
  EXPECT_EQ(l.GetPerpendicularAt(Point(3, 1)).GetValueAt(Point(3, 9)), 0.0);
  EXPECT_EQ(l.GetMirroredAzimuth(Azimuth(k_Degrees, 30)).GetDegrees(), Azimuth(k_Degrees, 330).GetDegrees());
  EXPECT_EQ(Line(Point(0, 0), Point(2, 1)).GetYAtX(4), 2.0);
  EXPECT_EQ(Line(Point(0, 0), Point(2, 1)).GetXAtY(2), 4.0);
  // f is 0.5, exactly the accuracy, which still counts; the answer is halfway between (2, 1.5) and
  // the foot (2, 1). At y = 1.6 the value exceeds it.
  const OptionalValue_T<Point> pr = l.GetProjectionOf(Point(2, 1.5), 0.5);
  ASSERT_TRUE(pr.m_Success);
  EXPECT_EQ(pr.m_Value, Point(2, 1.25));
  EXPECT_FALSE(l.GetProjectionOf(Point(2, 1.6), 0.5).m_Success);
  AssertRecorder rec;
  // A horizontal line has m_A = 0, so the check reports its own condition; the returned value is
  // of no interest.
  l.GetXAtY(0);
  EXPECT_TRUE(rec.Has("m_A"));
}

TEST(Line, IntersectionPoints) {
  const Line x(Point(0, 0), Point(1, 0)), v3(Point(3, -1), Point(3, 1));
  EXPECT_EQ(x.GetIntersectionPoint(v3), Point(3, 0));
  EXPECT_EQ(x.GetIntersectionPoint(Line(Point(0, 1), Point(1, 1))), Point(k_InfiniteUnit, k_InfiniteUnit));
  EXPECT_EQ(x.GetIntersectionPoint(Segment(Point(1, -1), Point(1, 1))), Point(1, 0));
  // Near-parallel lines below the determinant threshold meet at the far point.
  const Line tilted(Point(0, 1), Point(1e60, 1 + 1e-0));
  // The slope is 1e-60, so the determinant is about 1e-60: not 0, yet below the threshold of about
  // 1e-50.
  EXPECT_EQ(x.GetIntersectionPoint(tilted), Point(k_InfiniteUnit, k_InfiniteUnit));
  // The residual correction lands on both lines.
  const Line a(Point(0.1, 0.2), Point(7.3, 1.9)), b(Point(-2, 5), Point(4, -3.3));
  const Point p = a.GetIntersectionPoint(b);
  EXPECT_LE(std::fabs(a.GetValueAt(p)), 1e-15);
  EXPECT_LE(std::fabs(b.GetValueAt(p)), 1e-15);
}

TEST(Line, LinesMeetingLines) {
  const Line x(Point(0, 0), Point(1, 0));
  const Line up(Point(0, 1), Point(1, 1));
  EXPECT_FALSE(x.IntersectsWith(up, 0.5));  // exactly parallel and not equal within 0.5
  // The c values differ by 1, so at accuracy 1 the parallels count as equal and hence as
  // intersecting.
  EXPECT_TRUE(x.IntersectsWith(up, 1));
  EXPECT_TRUE(x.IntersectsWith(Line(Point(0, 1), Point(-1, 1)), 1));  // opposite normals
  EXPECT_TRUE(x.IntersectsWith(Line(Point(0, 0), Point(1, 1)), 0));
  // Lines at 30 degrees meet in a point segment.
  const Line l30(Point(0, 0), k_Azimuth_30, true);
  OptionalValue_T<Segment> r = x.GetIntersectionWith(l30, 10, 1e-3);
  ASSERT_TRUE(r.m_Success);
  EXPECT_EQ(r.m_Value.GetStart(), r.m_Value.GetEnd());
  // At 0.01 radians with accuracy 1e-3: a piece of half-length 0.1 along the bisector.
  AssertRecorder rec;
  const Line l001(Point(0, 0), Azimuth(k_Radians, 0.01), true);
  // At the square's edge the lines are 0.1 apart, so the clipped pieces differ and the bisector is
  // used: h = 0.001 / 0.01 = 0.1, below the size of 10, and azimuth 0.005 is half the turn.
  r = x.GetIntersectionWith(l001, 10, 1e-3);
  ASSERT_TRUE(r.m_Success);
  EXPECT_NEAR(r.m_Value.GetLength().GetValue(), 0.2, 1e-12);
  EXPECT_NEAR(Vector(r.m_Value).GetAzimuth().GetValue(), 0.005, 1e-12);
  EXPECT_NEAR(r.m_Value.GetMidPoint().m_X, 0, 1e-12);
  // The same line given the other way round: the piece across the square.
  r = x.GetIntersectionWith(x.GetReversed(), 10, 1e-3);
  ASSERT_TRUE(r.m_Success);
  EXPECT_NEAR(r.m_Value.GetLength().GetValue(), 20.002, 1e-9);  // clipped to the square grown by the accuracy
  EXPECT_FALSE(x.GetIntersectionWith(up, 10, 1e-3).m_Success);
  EXPECT_EQ(rec.Count(), 0u);
}

TEST(Line, NearlyParallelWithinTheAccuracyStaysWithinIt) {
  // Over a range of angles, the piece's ends stay within 0.8 * accuracy of
  // both lines (the check fires otherwise).
  AssertRecorder rec;
  const Line x(Point(0, 0), Point(1, 0));
  // The angles reach different ways of setting the length. Up to 1e-6 the lines differ by about
  // 1e-5 at the square's edge, so the clipped pieces match. At 1e-4 the gap there reaches 0.00105,
  // just over the accuracy, and h = 0.001 / 0.0001 = 10 meets the size. From 0.003 on h is
  // shorter, and 0.099 stays just under the 0.1 where a point is returned.
  for (double t : {1e-12, 1e-9, 1e-6, 1e-4, 0.003, 0.05, 0.099}) {
    SCOPED_TRACE(t);
    const Line m(Point(0.5, 0), Azimuth(k_Radians, t), true);
    const OptionalValue_T<Segment> r = x.GetIntersectionWith(m, 10, 1e-3);
    ASSERT_TRUE(r.m_Success);
    EXPECT_LE(std::fabs(x.GetValueAt(r.m_Value.GetStart())), 0.8e-3);
    EXPECT_LE(std::fabs(m.GetValueAt(r.m_Value.GetEnd())), 0.8e-3);
    EXPECT_LE(r.m_Value.GetLength().GetValue(), 20.002 + 1e-9);
  }
  EXPECT_EQ(rec.Count(), 0u);
}

TEST(Line, LinesAgainstSegments) {
  const Line x(Point(0, 0), Point(1, 0));
  EXPECT_TRUE(x.IntersectsWith(Segment(Point(1, -1), Point(2, 1)), 0));
  EXPECT_FALSE(x.IntersectsWith(Segment(Point(1, 0.5), Point(2, 1)), 0.4));
  EXPECT_TRUE(x.IntersectsWith(Segment(Point(1, 0.5), Point(2, 1)), 0.5));
  EXPECT_TRUE(x.IntersectsWith(Segment(Point(1, 0), Point(2, 1)), 0));  // one end exactly on it
  // Neither end is on the line, so the crossing is computed; 45 degrees is far above 0.1 radians,
  // so it comes back as a point.
  OptionalValue_T<Segment> r = x.GetIntersectionWith(Segment(Point(1, -1), Point(3, 1)), 0);
  ASSERT_TRUE(r.m_Success);
  EXPECT_EQ(r.m_Value, Segment(Point(2, 0)));
  r = x.GetIntersectionWith(Segment(Point(1, 0.1), Point(3, -0.1)), 0.2);
  ASSERT_TRUE(r.m_Success);
  EXPECT_EQ(r.m_Value, Segment(Point(1, 0.05), Point(3, -0.05)));  // both ends within: the middles
  // Just the start is within 0.2, so the answer is the single middle between (1, 0.1) and its
  // foot.
  r = x.GetIntersectionWith(Segment(Point(1, 0.1), Point(3, 5)), 0.2);
  ASSERT_TRUE(r.m_Success);
  EXPECT_EQ(r.m_Value, Segment(Point(1, 0.05)));
  EXPECT_FALSE(x.GetIntersectionWith(Segment(Point(1, 1), Point(3, 5)), 0.2).m_Success);
  EXPECT_TRUE(x.AreOnSameSide(Segment(Point(1, 1), Point(3, 5))));
  EXPECT_TRUE(x.AreOnSameSide(Segment(Point(1, 0), Point(3, 0))));
  EXPECT_FALSE(x.AreOnSameSide(Segment(Point(1, 0), Point(3, 1))));
}

TEST(Line, Distances) {
  const Line y1(Point(0, 1), Point(1, 1));
  const Line ym2(Point(0, -2), Point(-1, -2));
  EXPECT_EQ(y1.GetDistanceTo(ym2, k_InfiniteUnit).GetValue(), 3.0);
  EXPECT_EQ(y1.GetDistanceTo(Point(4, 5), k_InfiniteUnit).GetValue(), 4.0);
  EXPECT_EQ(y1.GetDistanceTo(Point(4, 5), 1).GetValue(), 1.0);
  EXPECT_EQ(y1.GetDistanceTo(Segment(Point(0, 3), Point(1, 4)), k_InfiniteUnit).GetValue(), 2.0);
  EXPECT_EQ(y1.GetDistanceTo(Segment(Point(0, 3), Point(1, -4)), k_InfiniteUnit).GetValue(), 0.0);
  EXPECT_EQ(y1.GetDistanceTo(Line(Point(0, 0), Point(1, 1)), k_InfiniteUnit).GetValue(), 0.0);
  DistanceSegment ds = y1.GetDistanceSegmentTo(Point(4, 5), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(4, 1), Point(4, 5)));
  ds = y1.GetDistanceSegmentTo(Segment(Point(0, 3), Point(1, 4)), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(0, 1), Point(0, 3)));
  // f is 2 and -2 at the ends, so the crossing lies halfway, at (0, 1), with length 0.
  ds = y1.GetDistanceSegmentTo(Segment(Point(0, 3), Point(0, -1)), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(0, 1)));
  ds = y1.GetDistanceSegmentTo(ym2, DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetLength().GetValue(), 3.0);
  EXPECT_EQ(ds.GetSegment().GetEnd(), Point(0, -2));
  ds = y1.GetDistanceSegmentTo(y1, DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(0, 1)));
}

TEST(Line, SegmentInBoxAndClipping) {
  const Box unit(0, 0, 1, 1);
  const Line diag(Point(0, 0), Point(1, 1));
  // The margin is twice the box's largest side, 2 here, so x runs from 0 - 2 to 1 + 2.
  Segment s = diag.GetSegmentInBox(unit);
  EXPECT_NEAR(s.GetStart().m_X, -2, 1e-15);
  EXPECT_NEAR(s.GetEnd().m_Y, 3, 1e-15);
  s = diag.GetReversed().GetSegmentInBox(unit);
  EXPECT_NEAR(s.GetStart().m_X, 3, 1e-15);
  // Steeper than 45 degrees, so y is the coordinate stepped along and comes out exact.
  const Line steep(Point(0, 0), Point(0.1, 1));
  s = steep.GetSegmentInBox(unit);
  EXPECT_EQ(s.GetStart().m_Y, -2.0);
  EXPECT_EQ(s.GetEnd().m_Y, 3.0);

  const Line x(Point(0, 0), Point(1, 0));
  std::vector<Segment> c = x.ClipSegment(Segment(Point(0, -1), Point(0, 1)));
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0], Segment(Point(0, 0), Point(0, 1)));
  c = x.ClipSegment(Segment(Point(0, 1), Point(0, -1)));
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0], Segment(Point(0, 1), Point(0, 0)));
  EXPECT_TRUE(x.ClipSegment(Segment(Point(0, -1), Point(5, -1))).empty());
  // The start has f = 0, which counts as inside, so the whole segment is returned.
  EXPECT_EQ(x.ClipSegment(Segment(Point(0, 0), Point(5, 1))).size(), 1u);
}

TEST(Line, EqualityAndTransforms) {
  const Line x(Point(0, 0), Point(1, 0));
  EXPECT_TRUE(x.IsEqualTo(Line(Point(0, 0.1), Point(1, 0.1)), 0.1));
  EXPECT_TRUE(x.IsEqualTo(Line(Point(1, 0.1), Point(0, 0.1)), 0.1));
  // The normals differ, so the form without a size would refuse both. Over 10 units the gaps are
  // 1e-11 and 0.01, against an accuracy of 1e-6.
  EXPECT_TRUE(x.IsEqualTo(Line(Point(0, 0), Point(1, 1e-12)), 1e-6, 10));
  EXPECT_FALSE(x.IsEqualTo(Line(Point(0, 0), Point(1, 1e-3)), 1e-6, 10));
  const Line r = x.GetTransformed(Transformation(k_Degree_90, Point(1, 0)));
  ExpectLine(r, -1, 0, 1);
  ExpectLine(x.GetRotated(Rotation{Point(1, 0), k_Degree_90}), -1, 0, 1);
  ExpectLine(Line(Point(0, 1), Point(1, 1)).GetScaled(Scaling{k_Origin, 3}), 0, 1, -3);
  ExpectLine(x.GetMirrored(Line(Point(0, 2), Point(1, 2))), 0, 1, -4);
  // The base point (0, 0.3) rounds to (0, 0.5), and the direction (1, 0) is already a multiple of
  // the step.
  const Line rounded = Line(Point(0, 0.3), Point(1, 0.3)).RoundTo(0.5);
  ExpectLine(rounded, 0, 1, -0.5);
  EXPECT_EQ(x.RoundTo(0), x);
}

TEST(Line, FilletCentre) {
  const Line x(Point(0, 0), Point(1, 0)), y(Point(0, 0), Point(0, 1));
  EXPECT_EQ(GetFilletCenter_G(x, false, y, true, 2), Point(2, 2));
  EXPECT_EQ(GetFilletCenter_G(x, true, y, false, 2), Point(-2, -2));
  AssertRecorder rec;
  // Two parallels have no crossing, so the precondition on the original lines has to fail.
  GetFilletCenter_G(x, false, Line(Point(0, 1), Point(1, 1)), false, 1);
  EXPECT_TRUE(rec.Has("line1.IntersectsWith (line2, 0)"));
}

TEST(Line, StoredForm) {
  io::CBlock b;
  const Line l(Point(0.1, 0.2), Point(3.3, -7));
  EXPECT_TRUE(l.WriteToBlock(b, L"l"));
  io::CBlock back;
  ASSERT_EQ(io::CBlock::Unpack(b.Pack(), back), 0);
  Line r;
  EXPECT_EQ(r.ReadFromBlock(back, L"l"), 0);
  EXPECT_EQ(r, l);
  auto func = [](const wchar_t* name, double a, double bb, double c) {
    io::CBlock_func f(name);
    f << io::CBlock_value(a) << io::CBlock_value(bb) << io::CBlock_value(c);
    return f;
  };
  io::CBlock s;
  // Squared normal lengths: 0.36 + 0.64 = 1 passes, 1 + 1 = 2 lies outside the range, and NaN
  // fails the comparison.
  s << func(L"good", 0.6, 0.8, 2) << func(L"bad", 1, 1, 0) << func(L"nan", std::nan(""), 0, 0);
  // One argument short of the three that are read, so the item is refused as damaged.
  io::CBlock_func two(L"two");
  two << io::CBlock_value(1.0) << io::CBlock_value(0.0);
  s << two;
  EXPECT_EQ(r.ReadFromBlock(s, L"good"), 0);
  ExpectLine(r, 0.6, 0.8, 2);
  EXPECT_EQ(r.ReadFromBlock(s, L"bad"), -1);
  EXPECT_EQ(r.ReadFromBlock(s, L"nan"), -1);
  EXPECT_EQ(r.ReadFromBlock(s, L"two"), -1);
  EXPECT_EQ(r.ReadFromBlock(s, L"missing"), 2);
  // Still the values of the last good read: the four refusals changed nothing.
  ExpectLine(r, 0.6, 0.8, 2);
}

// A segment with an end on the line crosses it at that end, exactly,
// whichever end it is: across horizontal and vertical lines (on which the
// end's value is exactly 0) with the other end far off, where going the
// whole way along from the other end rounds past it.
TEST(Line, ASegmentEndingOnTheLineCrossesItAtThatEnd) {
  // The fixed seed makes the 200 cases the same on each run.
  std::mt19937_64 rng(81);
  std::uniform_real_distribution<double> u(-1, 1);
  AssertRecorder asserts;
  for (int k = 0; k < 200; ++k) {
    const double at = 1000 * u(rng), along = 1e5 * u(rng);
    const Point off(1e5 * u(rng), 1e5 * u(rng));
    const bool horizontal = k % 2 == 0;
    const Line l = horizontal ? Line(Point(0, at), Point(1, at)) : Line(Point(at, 0), Point(at, -1));
    const Point on = horizontal ? Point(along, at) : Point(at, along);
    ASSERT_EQ(l.GetValueAt(on), 0);
    // With both ends on the line there is no single crossing, and the divisor f0 - f1 would be 0.
    if (l.GetValueAt(off) == 0) continue;
    // The end with f = 0 is the nearer one, so the point is that end plus d * 0, free of rounding.
    // Both orders are tried to reach both branches.
    EXPECT_EQ(l.GetIntersectionPoint(Segment(off, on)), on) << k;
    EXPECT_EQ(l.GetIntersectionPoint(Segment(on, off)), on) << k;
  }
  // Comparing the list itself, not its count, shows the failed conditions in the message.
  EXPECT_EQ(asserts.Conditions(), std::vector<std::string>());
}

}  // namespace
}  // namespace geom
