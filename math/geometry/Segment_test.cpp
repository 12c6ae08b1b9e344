/*
 * Checks segment construction, measures, nearest points, distances, snapping and storage, mostly
 * against values worked out by hand and compared exactly. Each test builds its own segments and
 * shares no state with the others. Where a call must be refused, or must pass without a report, an
 * AssertRecorder is set up before it and its recorded conditions are read afterwards. Two tests
 * also check the library against an independent calculation: a foot point in long double, and a
 * plain scan over the points held in a tree.
 */
#include "math/geometry/Segment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "math/geometry/Box.h"
#include "math/geometry/DistanceSegment.h"
#include "math/geometry/Line.h"
#include "containers/RangeAvlTree.h"
#include "math/geometry/Transformation.h"

namespace geom {
namespace {

TEST(Segment, MeasuresAreExactWhereCheap) {
  const Segment p(Point(2, 3));
  EXPECT_EQ(p.GetLength().GetValue(), 0.0);
  EXPECT_EQ(p.GetMidPoint(), Point(2, 3));
  // EXPECT_EQ allows doubles no tolerance, so the inputs are chosen to come out whole: the legs 3
  // and 4 give 9 + 16 = 25 here and a length of 5 below.
  EXPECT_EQ(p.GetDistanceSquareTo(Point(5, 7)).GetValue(), 25.0);
  EXPECT_EQ(Segment(Point(0, 0), Point(0, 5)).GetLength().GetValue(), 5.0);
  EXPECT_EQ(Segment(Point(2, 1), Point(7, 1)).GetLength().GetValue(), 5.0);
  EXPECT_EQ(Segment(Point(0, 0), Point(3, 4)).GetLength().GetValue(), 5.0);
  // A segment and its reverse have bit-identical mid points.
  const Segment s(Point(0.1, 0.7), Point(-3.3, 4.9));
  EXPECT_EQ(s.GetMidPoint(), s.GetReversed().GetMidPoint());
  EXPECT_EQ(Segment(Point(0, 0), Point(3, 4)).GetMidPoint(), Point(1.5, 2));
  EXPECT_EQ(Segment(Point(1, 0), Point(1, 4)).GetMidPoint(), Point(1, 2));
  EXPECT_EQ(s.GetBBox(), Box(-3.3, 0.7, 0.1, 4.9));
  // The epsilon follows the coordinate of largest magnitude, here 4.9, not the length of the
  // segment.
  EXPECT_EQ(s.GetEpsilon(), Unit(4.9).GetEpsilon());
  // With equal starts the ends decide, by x before y: (1, 2) precedes (2, 0) despite its larger y,
  // and in the next line y breaks the tie between (2, -1) and (2, 0).
  EXPECT_TRUE(Segment(Point(0, 0), Point(1, 2)) < Segment(Point(0, 0), Point(2, 0)));
  EXPECT_TRUE(Segment(Point(0, 0), Point(2, -1)) < Segment(Point(0, 0), Point(2, 0)));
}

TEST(Segment, BoxDiagonalConstructor) {
  const Range_T<double> dx(0, 2), dy(1, 3);
  // The number picks the corner the diagonal starts from, counter-clockwise from the lower left: 1
  // is (0, 1), 2 is (2, 1), 3 is (2, 3) and 4 is (0, 3). The end is the opposite corner, so 3 is
  // the reverse of 1, and 4 of 2.
  EXPECT_EQ(Segment(dx, dy, 1), Segment(Point(0, 1), Point(2, 3)));
  EXPECT_EQ(Segment(dx, dy, 2), Segment(Point(2, 1), Point(0, 3)));
  EXPECT_EQ(Segment(dx, dy, 3), Segment(Point(2, 3), Point(0, 1)));
  EXPECT_EQ(Segment(dx, dy, 4), Segment(Point(0, 3), Point(2, 1)));
  AssertRecorder rec;
  // A number outside 1 to 4, or an empty range, is reported and yields a default segment. The
  // recorder is asked for the text of the failed condition, so rewording that assertion in the
  // library breaks this test.
  EXPECT_EQ(Segment(dx, dy, 5), Segment());
  EXPECT_TRUE(rec.Has("!\"This should never happen!\""));
  EXPECT_EQ(Segment(Range_T<double>(), dy, 1), Segment());
  EXPECT_TRUE(rec.Has("!dx.IsEmpty() && !dy.IsEmpty()"));
}

TEST(Segment, PointsAlongTheSegment) {
  const Segment s(Point(0, 0), Point(2, 0));
  std::vector<Point> pts;
  // With the last point included, 3 points leave 2 gaps of 2 / 2 = 1. Without it, the 2 points
  // below also stand 2 / 2 = 1 apart, and the end (2, 0) is left out.
  s.DiscretizeByCount(3, true, pts);
  EXPECT_EQ(pts, (std::vector<Point>{{0, 0}, {1, 0}, {2, 0}}));
  pts.clear();
  s.DiscretizeByCount(2, false, pts);
  EXPECT_EQ(pts, (std::vector<Point>{{0, 0}, {1, 0}}));
  pts.clear();
  Segment(Point(1, 1)).DiscretizeByCount(3, true, pts);
  EXPECT_EQ(pts, (std::vector<Point>{{1, 1}, {1, 1}, {1, 1}}));
  AssertRecorder rec;
  pts.clear();
  // One point cannot be both the start and the end, and the spacing would divide by count - 1 = 0.
  // The call is reported and adds nothing.
  s.DiscretizeByCount(1, true, pts);
  EXPECT_TRUE(pts.empty());
  EXPECT_TRUE(rec.Has("count > (last_point_too ? 1 : 0)"));
  EXPECT_EQ(s.GetPointAt(0.5), Point(1, 0));
  EXPECT_EQ(s.GetPointAt(0.25), Point(0.5, 0));
  // The offset is a fraction of the length and is not clamped to the segment: the foot of (3, 5)
  // is at x = 3, and 3 / 2 = 1.5. A point segment has no length to divide by and gives 0.
  EXPECT_EQ(s.GetOffsetOf(Point(3, 5)), 1.5);
  EXPECT_EQ(Segment(Point(1, 1)).GetOffsetOf(Point(3, 5)), 0.0);
  EXPECT_EQ(s.GetSubSegment(0.25, 0.75), Segment(Point(0.5, 0), Point(1.5, 0)));
  std::vector<Point> along = {{1.5, 9}, {0.2, -3}, {1, 0}};
  // The reversed segment runs from x = 2 down to x = 0, so larger x comes first. The y values 9
  // and -3 are across the segment and have no say in the order.
  std::sort(along.begin(), along.end(), SegmentPointOrder(s.GetReversed()));
  EXPECT_EQ(along, (std::vector<Point>{{1.5, 9}, {1, 0}, {0.2, -3}}));
}

TEST(Segment, PointOnSegment) {
  const Segment s(Point(0, 0), Point(4, 0));
  struct Case {
    Point p;
    double accuracy;
    bool on;
  };
  // The bound itself counts as on. The offset 1e-300 at accuracy 0 guards against comparing
  // squares alone: 1e-600 underflows to 0 and the point would pass as lying on the segment. Near
  // the end, (4.05, 0.05) is about 0.071 from (4, 0), within 0.1.
  const Case cases[] = {
      {{2, 0}, 0, true},        {{2, 1e-300}, 0, false}, {{2, 0.1}, 0.1, true}, {{2, 0.11}, 0.1, false},
      {{4.05, 0.05}, 0.1, true},  // near the end, Euclidean
      {{-0.1, 0}, 0.1, true},     {{5, 0}, 0.5, false},     {{4, 0}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.m_X << "," << c.p.m_Y << " acc " << c.accuracy);
    EXPECT_EQ(s.IntersectsWith(c.p, c.accuracy), c.on);
  }
  // A point segment tests the Euclidean distance.
  EXPECT_TRUE(Segment(Point(1, 1)).IntersectsWith(Point(1.75, 1), 1));
  // Both coordinates differ by 0.75, less than 1, but the distance is about 1.06. A test of each
  // coordinate by itself would wrongly accept this point.
  EXPECT_FALSE(Segment(Point(1, 1)).IntersectsWith(Point(1.75, 1.75), 1));
  EXPECT_TRUE(s.IsEndPoint(Point(4.3, 0.4), 0.5));
  EXPECT_FALSE(s.IsEndPoint(Point(4.3, 0.5), 0.5));
}

TEST(Segment, ProjectionsAndNearestPoints) {
  const Segment s(Point(0, 0), Point(2, 0));
  // A compromise point between the point and the segment.
  const OptionalValue_T<Point> pr = s.GetProjectionOf(Point(1, 1), 1.5);
  ASSERT_TRUE(pr.m_Success);
  // The foot is (1, 0), at distance 1 and so within 1.5; the result is halfway between it and the
  // point.
  EXPECT_EQ(pr.m_Value, Point(1, 0.5));
  // Within an accuracy of 2 the segment is itself a point: the centroid of its
  // ends and the point.
  EXPECT_EQ(s.GetProjectionOf(Point(1, 1), 2).m_Value, GetMiddlePoint_G(Point(0, 0), Point(2, 0), Point(1, 1)));
  EXPECT_FALSE(s.GetProjectionOf(Point(1, 3), 2).m_Success);
  EXPECT_EQ(s.GetNearestPointTo(Point(1, 5)), Point(1, 0));
  EXPECT_EQ(s.GetNearestPointTo(Point(-3, 5)), Point(0, 0));
  EXPECT_EQ(s.GetNearestPointTo(Point(9, -5)), Point(2, 0));
  EXPECT_TRUE(s.ContainsProjectionOf(Point(1, 7), 0));
  EXPECT_TRUE(s.ContainsProjectionOf(Point(2, 7), 0));
  EXPECT_FALSE(s.ContainsProjectionOf(Point(2.1, 7), 0));
  // The foot lies 0.1 past the end, which the accuracy of 0.2 covers; with accuracy 0 the same x
  // fails in the line above.
  EXPECT_TRUE(s.ContainsProjectionOf(Point(2.1, 0), 0.2));
  EXPECT_EQ(s.GetDistanceSquareTo(Point(1, 3)).GetValue(), 9.0);
  // Past the end the distance is taken to the end point (2, 0), not to the line: 9 + 16 = 25,
  // where the line would give 16.
  EXPECT_EQ(s.GetDistanceSquareTo(Point(5, 4)).GetValue(), 25.0);
  EXPECT_TRUE(s.GetEndPointMatch(Point(2, 0.1), 0.2).m_Success);
  EXPECT_FALSE(s.GetEndPointMatch(Point(1, 0), 0.2).m_Success);
}

// A segment far shorter than its distance from the point (a piece of a
// tangent stretch seen from a circle's centre): the squared distances to its
// ends differ by less than their rounding, so only the scalar products tell
// on which side of each end the point's foot lies. The nearest point is the
// foot, or the end beyond which it lies (as found in long double), without
// a report.
TEST(Segment, NearestPointOfAShortSegmentToAFarPoint) {
  const Point far(7.78445, 3.9223);
  AssertRecorder rec;
  int inside = 0, before = 0, past = 0;
  for (int k = 0; k < 600; ++k) {
    SCOPED_TRACE(k);
    // 600 steps of 0.0107 make 6.42, a little over a full turn, so the segment is tried in every
    // quadrant of directions.
    const double t = k * 0.0107;
    const Point s(far.m_X + 4 * std::cos(t), far.m_Y + 4 * std::sin(t));
    const Vector along(-std::sin(t), std::cos(t));
    // The shift runs from -1.2 to 1.2 lengths in steps of 0.4, meant to put the foot before,
    // inside and past the segment in turn.
    const double length = 1e-8, shift = ((k % 7) - 3) * 0.4 * length;
    const Segment seg(s + along * shift, s + along * (shift + length));
    const Point n = seg.GetNearestPointTo(far);
    // The foot is worked out from the stored ends, not from the shift. Rounding the ends by about
    // 1e-15 can turn a segment of 1e-8 by about 1e-7 radians, which from a distance of 4 moves the
    // foot by some 4e-7, many times the segment's length.
    const long double vx = seg.GetEnd().m_X - static_cast<long double>(seg.GetStart().m_X);
    const long double vy = seg.GetEnd().m_Y - static_cast<long double>(seg.GetStart().m_Y);
    const long double foot = (vx * (far.m_X - static_cast<long double>(seg.GetStart().m_X)) +
                              vy * (far.m_Y - static_cast<long double>(seg.GetStart().m_Y))) /
                             (vx * vx + vy * vy);
    // A foot within a thousandth of the length of either end is left unjudged, since there the end
    // and the foot are equally good answers.
    if (foot < -1e-3L) {
      ++before;
      EXPECT_EQ(n, seg.GetStart());
    } else if (foot > 1 + 1e-3L) {
      ++past;
      EXPECT_EQ(n, seg.GetEnd());
    } else if (foot > 1e-3L && foot < 1 - 1e-3L) {
      ++inside;
      const long double x = seg.GetStart().m_X + vx * foot, y = seg.GetStart().m_Y + vy * foot;
      EXPECT_LT(std::hypot(static_cast<double>(x - n.m_X), static_cast<double>(y - n.m_Y)), 1e-14);
    }
  }
  // Rounding decides how many cases fall to each branch, so these counts make sure that none of
  // the three went untested.
  EXPECT_GT(inside, 10);
  EXPECT_GT(before, 10);
  EXPECT_GT(past, 10);
  EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Conditions().front() : std::string());
}

TEST(Segment, BoundedDistances) {
  const Segment s(Point(0, 0), Point(2, 0));
  EXPECT_EQ(s.GetDistanceTo(Point(1, 3), k_InfiniteUnit).GetValue(), 3.0);
  EXPECT_EQ(s.GetDistanceTo(Point(1, 3), 3).GetValue(), 3.0);
  // The second argument is an upper bound: the true distance 3 exceeds it, so the bound 1 comes
  // back in its place.
  EXPECT_EQ(s.GetDistanceTo(Point(1, 3), 1).GetValue(), 1.0);
  EXPECT_EQ(s.GetDistanceTo(Point(1, 0), k_InfiniteUnit).GetValue(), 0.0);
  EXPECT_EQ(s.GetDistanceTo(Segment(Point(5, 4), Point(5, 9)), k_InfiniteUnit).GetValue(), 5.0);
  EXPECT_EQ(s.GetDistanceTo(Segment(Point(1, -1), Point(1, 1)), k_InfiniteUnit).GetValue(), 0.0);
  EXPECT_EQ(Segment(Point(1, 1)).GetDistanceTo(Segment(Point(1, 4)), k_InfiniteUnit).GetValue(), 3.0);
  DistanceSegment ds = s.GetDistanceSegmentTo(Point(1, 3), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(1, 0), Point(1, 3)));
  // Runs from this segment to the other one.
  ds = s.GetDistanceSegmentTo(Segment(Point(3, 1), Point(3, 5)), DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(2, 0), Point(3, 1)));
  ds = Segment(Point(3, 1)).GetDistanceSegmentTo(s, DistanceSegment(k_InfiniteUnit));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(3, 1), Point(2, 0)));
  ds = s.GetDistanceSegmentTo(Segment(Point(1, -1), Point(1, 1)), DistanceSegment(k_InfiniteUnit));
  // Crossing segments give a segment of zero length at the crossing.
  EXPECT_EQ(ds.GetSegment(), Segment(Point(1, 0)));
  // A zero bound comes back at once.
  const DistanceSegment zero{Point(9, 9)};
  EXPECT_EQ(s.GetDistanceSegmentTo(Point(1, 3), zero), zero);
  EXPECT_EQ(s.GetDistanceSegmentTo(Segment(Point(1, 3)), zero), zero);
}

TEST(Segment, QuadrantCrossings) {
  const Segment s(Point(-1, -1), Point(1, 1));
  OptionalValue_T<int> r = s.GetQuadrantCrossings(Point(0.5, -0.5), 0.01);
  ASSERT_TRUE(r.m_Success);
  // Seen from (0.5, -0.5) the segment starts in the lower left quadrant and ends in the upper
  // right, passing through the upper left. That is two quadrant changes clockwise, counted
  // negative. From (-0.5, 0.5) it passes through the lower right instead, giving +2.
  EXPECT_EQ(r.m_Value, -2);
  r = s.GetQuadrantCrossings(Point(-0.5, 0.5), 0.01);
  ASSERT_TRUE(r.m_Success);
  EXPECT_EQ(r.m_Value, 2);
  // No count exists for a point on the segment. The next point is clear of it, but shares x = 1
  // with the end (1, 1), which therefore lies on the border between two quadrants.
  EXPECT_FALSE(s.GetQuadrantCrossings(Point(0, 0), 0.01).m_Success);
  EXPECT_FALSE(s.GetQuadrantCrossings(Point(1, 0.5), 0.01).m_Success);
  r = Segment(Point(1, 1), Point(-1, 1)).GetQuadrantCrossings(Point(0, 0), 0.01);
  ASSERT_TRUE(r.m_Success);
  EXPECT_EQ(r.m_Value, 1);
  r = Segment(Point(-1, 1), Point(1, 1)).GetQuadrantCrossings(Point(0, 0), 0.01);
  ASSERT_TRUE(r.m_Success);
  EXPECT_EQ(r.m_Value, -1);
}

TEST(Segment, TransformsAndSnapping) {
  const Segment s(Point(1, 0), Point(2, 0));
  // A quarter turn has to be exact: a cosine of 90 degrees computed in floating point would leave
  // a residue near 6e-17 in x.
  EXPECT_EQ(s.GetRotated(k_Origin, k_Degree_90), Segment(Point(0, 1), Point(0, 2)));
  EXPECT_EQ(s.GetScaled(Point(1, 0), 3), Segment(Point(1, 0), Point(4, 0)));
  EXPECT_EQ(s.GetMirrored(Line(Point(0, 1), Point(1, 1))), Segment(Point(1, 2), Point(2, 2)));
  EXPECT_EQ(s.GetTransformed(Transformation(Vector(1, 1))), Segment(Point(2, 1), Point(3, 1)));
  EXPECT_EQ(s + Vector(0, 1), Segment(Point(1, 1), Point(2, 1)));
  EXPECT_EQ(s.GetSwappedXY(), Segment(Point(0, 1), Point(0, 2)));
  EXPECT_EQ(Segment(Point(0.4, 0.6), Point(2.6, 1.4)).RoundTo(1), Segment(Point(0, 1), Point(3, 1)));
  // A grid of 0 means no rounding.
  EXPECT_EQ(s.RoundTo(0), s);
  EXPECT_EQ(s.Interpolate(Segment(Point(3, 2), Point(4, 2)), 0.5), Segment(Point(2, 1), Point(3, 1)));
  bool changed = false;
  EXPECT_EQ(s.SnapToPoint(Point(2.05, 0), 0.1, &changed), Segment(Point(1, 0), Point(2.05, 0)));
  EXPECT_TRUE(changed);
  // Snapping moves ends only: (1.5, 0) lies on the segment but 0.5 from either end. The flag still
  // holds true from the call before, so this also shows that it gets cleared.
  EXPECT_EQ(s.SnapToPoint(Point(1.5, 0), 0.1, &changed), s);
  EXPECT_FALSE(changed);
  EXPECT_EQ(s.SnapToPoints({{0.95, 0}, {9, 9}}, 0.1, &changed), Segment(Point(0.95, 0), Point(2, 0)));
  EXPECT_TRUE(changed);
  // An end already exactly on the point counts as unchanged.
  s.SnapToPoints({{1, 0}}, 0.1, &changed);
  EXPECT_FALSE(changed);
  const Line l = Segment(Point(0, 0), Point(4, 0)).GetLine();
  // The coefficients are scaled to a unit normal, so the segment's length of 4 does not show in
  // them.
  EXPECT_EQ(l.GetA(), 0.0);
  EXPECT_EQ(l.GetB(), 1.0);
  EXPECT_EQ(Segment(Point(0, 0), Point(4, 0)).GetBisector().GetValueAt(Point(2, 7)), 0.0);
}

// Against a tree of points: IntersectsWithAny finds a point on the segment
// within the accuracy (only in subtrees near the segment), SnapToPoints moves
// each end to its nearest tree point within the accuracy.
TEST(Segment, PointTreeQueries) {
  const std::vector<Point> points = {{-5, -5}, {1.02, 0}, {0.9, 0}, {2.5, 0.05}, {4, 0.3}, {10, 10}, {4.1, -0.1}};
  const PointTree tree(points, false);
  const PointTree empty(std::vector<Point>{}, false);
  const Segment s(Point(1, 0), Point(4, 0));
  struct AnyCase {
    const char* what;
    Segment seg;
    double accuracy;
    bool hit;
  };
  const AnyCase any[] = {
      {"point near the middle", s, 0.05, true},  // (2.5, 0.05), bound included
      {"too far for a small accuracy", Segment(Point(1.5, 0), Point(3.5, 0)), 0.04, false},
      {"end point within", Segment(Point(4, 0.2), Point(4, 5)), 0.1, true},  // (4, 0.3)
      {"beyond the ends", Segment(Point(5, 0), Point(9, 0)), 0.5, false},
      {"point segment on a point", Segment(Point(10, 10)), 0.0, true},
      {"accuracy 0 misses nearby", Segment(Point(0, -5), Point(0, 5)), 0.0, false},
  };
  for (const AnyCase& c : any) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.seg.IntersectsWithAny(tree, c.accuracy), c.hit);
    // The same answer as testing every point.
    bool brute = false;
    // A subtree wrongly skipped by the tree search would make it differ from this scan, which
    // visits all points.
    for (const Point& p : points) brute = brute || c.seg.IntersectsWith(p, c.accuracy);
    EXPECT_EQ(brute, c.hit);
    EXPECT_FALSE(c.seg.IntersectsWithAny(empty, c.accuracy));
  }

  struct SnapCase {
    const char* what;
    Segment seg;
    double accuracy;
    bool success;
    Segment result;
  };
  // Success means that at least one end found a point. In the first case (1.02, 0) is 0.02 from
  // the start against 0.1 for (0.9, 0), and the end takes (4.1, -0.1) at about 0.141, while (4,
  // 0.3) is out of reach.
  const SnapCase snaps[] = {
      // The start has two points within 0.15; the nearer (1.02, 0) wins.
      {"start to the nearer", s, 0.15, true, Segment(Point(1.02, 0), Point(4.1, -0.1))},
      {"only the end", Segment(Point(7, 7), Point(4, 0.35)), 0.1, true, Segment(Point(7, 7), Point(4, 0.3))},
      {"nothing near", Segment(Point(6, 6), Point(7, 7)), 0.5, false, Segment(Point(6, 6), Point(7, 7))},
      // An end already on a tree point counts as found.
      {"already on a point", Segment(Point(10, 10), Point(20, 20)), 0.0, true, Segment(Point(10, 10), Point(20, 20))},
  };
  for (const SnapCase& c : snaps) {
    SCOPED_TRACE(c.what);
    const OptionalValue_T<Segment> r = c.seg.SnapToPoints(tree, c.accuracy);
    EXPECT_EQ(r.m_Success, c.success);
    // The value is compared after a failure too: it then holds the segment unmoved.
    EXPECT_EQ(r.m_Value, c.result);
    // The list form moves the ends the same way.
    EXPECT_EQ(c.seg.SnapToPoints(points, c.accuracy), c.result);
  }
  EXPECT_FALSE(s.SnapToPoints(empty, 1.0).m_Success);
}

TEST(Segment, StoredForm) {
  io::CBlock b;
  // These values expose a lossy format: 0.1 and -0.2 have no finite binary form, and 1e-310 is
  // subnormal, so short decimals or flushing to zero would break the exact comparison below.
  const Segment s(Point(0.1, -0.2), Point(1e-310, 7));
  EXPECT_TRUE(s.WriteToBlock(b, L"s"));
  io::CBlock back;
  ASSERT_EQ(io::CBlock::Unpack(b.Pack(), back), 0);
  Segment r;
  EXPECT_EQ(r.ReadFromBlock(back, L"s"), 0);
  EXPECT_EQ(r, s);
  io::CBlock_func three(L"three");
  three << io::CBlock_value(1.0) << io::CBlock_value(2.0) << io::CBlock_value(3.0);
  io::CBlock bad;
  bad << three;
  // Three numbers cannot fill two points, which gives -1; an absent name gives 2. Neither failure
  // touches the target, which still equals the segment read before.
  EXPECT_EQ(r.ReadFromBlock(bad, L"three"), -1);
  EXPECT_EQ(r.ReadFromBlock(bad, L"missing"), 2);
  EXPECT_EQ(r, s);
}

}  // namespace
}  // namespace geom
