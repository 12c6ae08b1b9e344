/*
 * Checks the chain functions and the splitting methods of Segment against results worked out by
 * hand. Many tests are tables of named cases, and SCOPED_TRACE puts the name or value of the
 * running case into a failure message. Chain builds inputs and expected results, so one exact
 * comparison covers points, order and joints; areas and corner chords, which involve rounding, are
 * compared with a tolerance. Some tests switch assertions off through a global setting and have to
 * switch them on again before they end.
 */
#include "math/geometry/SegmentChains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "containers/RangeAvlTree.h"
#include "host/plinth/Assert.h"
#include "math/geometry/Box.h"
#include "math/geometry/Polygon.h"

namespace geom {
namespace {

// Written as numbers instead of taken from k_Open and k_Closed, so a k_Closed other than 1 makes
// the closed-chain checks fail.
constexpr int kOpen = 0;
constexpr int kClosed = 1;

// Twice the signed area of a closed chain (shoelace), positive counter-clockwise.
double SignedArea(const std::vector<Segment>& chain) {
  double a = 0;
  for (const Segment& s : chain) a += s.GetStart().m_X * s.GetEnd().m_Y - s.GetEnd().m_X * s.GetStart().m_Y;
  // The halving happens here, so callers get the area itself: the outline of a 10 by 2 strip sums
  // to 40 and returns 20.
  return a / 2;
}

std::vector<Segment> Chain(const std::vector<Point>& points) { return ToSegmentVector_G(points); }

TEST(SegmentChain, SequenceRulesAndPointSegments) {
  EXPECT_TRUE(IsPolySegmentSequence_G({}, kOpen));
  EXPECT_TRUE(IsPolySegmentSequence_G({}, kClosed));
  const std::vector<Segment> open = Chain({Point(0, 0), Point(1, 0), Point(1, 1)});
  EXPECT_TRUE(IsPolySegmentSequence_G(open, kOpen));
  EXPECT_FALSE(IsPolySegmentSequence_G(open, kClosed));
  // A closed chain is built by repeating the first point at the end of the list.
  EXPECT_TRUE(IsPolySegmentSequence_G(Chain({Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 0)}), kClosed));
  // Ends one ulp apart break the chain.
  std::vector<Segment> gap = open;
  gap[1] = Segment(Point(std::nextafter(1.0, 2.0), 0), Point(1, 1));
  EXPECT_FALSE(IsPolySegmentSequence_G(gap, kOpen));

  EXPECT_EQ(ToSegmentVector_G({Point(2, 3)}), std::vector<Segment>{Segment(Point(2, 3))});
  bool removed = false;
  EXPECT_TRUE(RemovePointSegments_G({Segment(Point(1, 1)), Segment(Point(2, 2))}, &removed).empty());
  EXPECT_TRUE(removed);
  // The flag is still true from the call before, so this also shows that it gets reset when
  // nothing is removed.
  EXPECT_EQ(RemovePointSegments_G(open, &removed), open);
  EXPECT_FALSE(removed);
}

TEST(SegmentChain, MergeSegmentsTable) {
  struct Case {
    const char* name;
    Segment s1, s2;
    double accuracy;
    bool merged;
  };
  // The collinear case passes at accuracy 0 because the joint is at distance 0 from the candidate.
  // The long right angle fails both tests: the boxes measure 2 and 5, and the joint (2, 0) lies
  // about 1.86 from (0, 0)-(2, 5).
  const Case cases[] = {
      {"collinear", Segment(Point(0, 0), Point(1, 0)), Segment(Point(1, 0), Point(3, 0)), 0, true},
      {"kink within the accuracy", Segment(Point(0, 0), Point(1, 0.001)), Segment(Point(1, 0.001), Point(2, 0)), 0.01,
       true},
      {"kink beyond the accuracy", Segment(Point(0, 0), Point(1, 0.1)), Segment(Point(1, 0.1), Point(2, 0)), 0.01,
       false},
      // The first box's larger side (1) is within the accuracy: any corner goes.
      {"right angle, short first", Segment(Point(0, 0), Point(1, 0)), Segment(Point(1, 0), Point(1, 5)), 1, true},
      {"right angle, long sides", Segment(Point(0, 0), Point(2, 0)), Segment(Point(2, 0), Point(2, 5)), 1, false},
      {"doubling back", Segment(Point(0, 0), Point(2, 0)), Segment(Point(2, 0), Point(1, 0)), 0.01, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OptionalValue_T<Segment> m = MergeSegments_G(c.s1, c.s2, c.accuracy);
    EXPECT_EQ(m.m_Success, c.merged);
    // A refused merge is judged by its flag alone.
    if (c.merged) {
      EXPECT_EQ(m.m_Value, Segment(c.s1.GetStart(), c.s2.GetEnd()));
    }
  }
}

TEST(SegmentChain, SimplifySegmentSequence) {
  const OptionalValue_T<std::vector<Segment>> one =
      SimplifySegmentSequence_G({Segment(Point(0, 0), Point(1, 0))}, kOpen, 0.1);
  EXPECT_FALSE(one.m_Success);
  EXPECT_TRUE(one.m_Value.empty());

  std::vector<Point> line;
  // Eleven points give ten segments. Each joint lies on the merged segment, so no merge uses up
  // any of the tiny budget.
  for (int i = 0; i <= 10; ++i) line.emplace_back(i, 0);
  const OptionalValue_T<std::vector<Segment>> straight = SimplifySegmentSequence_G(Chain(line), kOpen, 1e-9);
  EXPECT_TRUE(straight.m_Success);
  EXPECT_EQ(straight.m_Value, std::vector<Segment>{Segment(Point(0, 0), Point(10, 0))});

  // Each kink alone is within the accuracy; (0, 0) -> (3, 0.008) would also be
  // (the joint (2, 0) lies 0.0053 off it), but the first merge spent 0.008 of
  // the run's budget of 0.01, so a new run starts at (2, 0).
  const std::vector<Segment> zigzag = Chain({Point(0, 0), Point(1, 0.008), Point(2, 0), Point(3, 0.008), Point(4, 0)});
  const OptionalValue_T<std::vector<Segment>> z = SimplifySegmentSequence_G(zigzag, kOpen, 0.01);
  EXPECT_TRUE(z.m_Success);
  // The second run starts with the full 0.01 again, spends 0.008 on the joint (3, 0.008) and ends
  // at (4, 0).
  EXPECT_EQ(z.m_Value, Chain({Point(0, 0), Point(2, 0), Point(4, 0)}));

  // A closed square starting mid-side: the closing pair merges across the start.
  const std::vector<Segment> square =
      Chain({Point(1, 0), Point(2, 0), Point(2, 2), Point(0, 2), Point(0, 0), Point(1, 0)});
  const OptionalValue_T<std::vector<Segment>> sq = SimplifySegmentSequence_G(square, kClosed, 1e-9);
  EXPECT_TRUE(sq.m_Success);
  // Five input segments become four: (0, 0)-(1, 0) and (1, 0)-(2, 0) join into one full side.
  EXPECT_EQ(sq.m_Value.size(), 4u);
  EXPECT_TRUE(IsPolySegmentSequence_G(sq.m_Value, kClosed));
  // A plain square has nothing to merge.
  const OptionalValue_T<std::vector<Segment>> plain =
      SimplifySegmentSequence_G(Chain({Point(0, 0), Point(2, 0), Point(2, 2), Point(0, 2), Point(0, 0)}), kClosed, 1e-9);
  EXPECT_FALSE(plain.m_Success);
  // The unsuccessful result still carries the four sides it was given.
  EXPECT_EQ(plain.m_Value.size(), 4u);
}

TEST(SegmentChain, CornerChordIsMirrorSymmetric) {
  struct Case {
    const char* name;
    Point a, b, c;
    double accuracy;
    Segment expected;
  };
  const double l = 1 / (k_Pi / 2);       // legs cut where the right angle's arc is 1 long
  const double o = 1 / (3 * k_Pi / 4);   // the same for the open corner of 135 degrees
  // The open corner's second leg points along (-1, 1), so each coordinate of its cut is the length
  // times the square root of one half.
  const double d = o * std::sqrt(0.5);
  // Rounded, l is 0.637, o is 0.424 and d is 0.300. The last two rows return before the angle is
  // used: one has a within the accuracy of b, the other has c within the accuracy of the leg from
  // b to a.
  const Case cases[] = {
      {"left turn", Point(10, 0), Point(0, 0), Point(0, 10), 1, Segment(Point(l, 0), Point(0, l))},
      {"right turn", Point(0, 10), Point(0, 0), Point(10, 0), 1, Segment(Point(0, l), Point(l, 0))},
      {"open corner", Point(10, 0), Point(0, 0), Point(-10, 10), 1, Segment(Point(o, 0), Point(-d, d))},
      {"a at the corner", Point(1e-12, 0), Point(0, 0), Point(0, 3), 1e-9, Segment(Point(1e-12, 0), Point(0, 3))},
      {"c on the first leg", Point(5, 0), Point(0, 0), Point(2, 1e-12), 1e-9, Segment(Point(2, 0), Point(2, 1e-12))},
  };
  // Flipping y turns a left turn into a right turn without changing any length.
  auto mirror = [](const Point& p) { return Point(p.m_X, -p.m_Y); };
  auto expect_near = [](const Point& got, const Point& want) {
    EXPECT_NEAR(got.m_X, want.m_X, 1e-12);
    EXPECT_NEAR(got.m_Y, want.m_Y, 1e-12);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Segment got = GetCornerChord_G(c.a, c.b, c.c, c.accuracy);
    expect_near(got.GetStart(), c.expected.GetStart());
    expect_near(got.GetEnd(), c.expected.GetEnd());
    // The mirror image of the corner (its turn has the other sign) gets the
    // mirror image of the chord.
    const Segment m = GetCornerChord_G(mirror(c.a), mirror(c.b), mirror(c.c), c.accuracy);
    expect_near(m.GetStart(), mirror(c.expected.GetStart()));
    expect_near(m.GetEnd(), mirror(c.expected.GetEnd()));
  }
}

TEST(SegmentSplit, AtPointsTable) {
  const Segment s(Point(0, 0), Point(10, 0));
  struct Case {
    const char* name;
    std::vector<Point> points;
    double accuracy;  // < 0: the overload without accuracy
    std::vector<Point> vertices;
  };
  // In the unsorted case (12, 0) projects beyond the end and is dropped, while the second (7, 0)
  // disappears as an exact duplicate. In the last case (5, 2) is 2 off the line and goes, but (6,
  // 1e-10) stays with its own coordinates.
  const Case cases[] = {
      {"no points", {}, -1, {Point(0, 0), Point(10, 0)}},
      {"only the ends", {Point(10, 0), Point(0, 0)}, -1, {Point(0, 0), Point(10, 0)}},
      {"unsorted, duplicated, outside the projection",
       {Point(7, 0), Point(3, 0), Point(7, 0), Point(12, 0)},
       -1,
       {Point(0, 0), Point(3, 0), Point(7, 0), Point(10, 0)}},
      // The points become vertices as they are, off the line or not.
      {"off the line without accuracy", {Point(5, 2)}, -1, {Point(0, 0), Point(5, 2), Point(10, 0)}},
      {"off the line with accuracy", {Point(5, 2), Point(6, 1e-10)}, 1e-9, {Point(0, 0), Point(6, 1e-10), Point(10, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A negative accuracy in the table is never passed on; it only selects the overload.
    const std::vector<Segment> pieces = c.accuracy < 0 ? s.Split(c.points) : s.Split(c.points, c.accuracy);
    EXPECT_EQ(pieces, ToSegmentVector_G(c.vertices));
  }
}

TEST(SegmentSplit, AtTreePoints) {
  const Segment s(Point(0, 0), Point(10, 0));
  PointTree tree;
  // Three of these points must be ignored for different reasons: (0, 0) is the segment's own end,
  // (20, 0) lies past its other end and (6, 3) is 3 off the line. Only (4, 1e-12) cuts.
  for (const Point& p : {Point(0, 0), Point(4, 1e-12), Point(20, 0), Point(6, 3)}) tree.Insert(p);
  const OptionalValue_T<std::vector<Segment>> cut = s.SplitAtPoints(tree, 1e-9);
  ASSERT_TRUE(cut.m_Success);
  EXPECT_EQ(cut.m_Value, ToSegmentVector_G({Point(0, 0), Point(4, 1e-12), Point(10, 0)}));
  // Only the segment's own ends, or nothing near it: no cut, empty result.
  PointTree ends;
  ends.Insert(Point(0, 0));
  ends.Insert(Point(10, 0));
  EXPECT_FALSE(s.SplitAtPoints(ends, 1e-9).m_Success);
  EXPECT_TRUE(s.SplitAtPoints(ends, 1e-9).m_Value.empty());
  PointTree far;
  // This point projects onto the middle of the segment, so only its distance of 5 rules it out.
  far.Insert(Point(5, 5));
  EXPECT_FALSE(s.SplitAtPoints(far, 1e-9).m_Success);
}

TEST(SegmentSplit, SplitPointsOfTwoSegments) {
  // The diagonals meet in one point, which has to appear once in each list although both ends of
  // the common piece are added.
  const auto crossing = GetSplitPoints_G(Segment(Point(0, 0), Point(2, 2)), Segment(Point(0, 2), Point(2, 0)), 1e-9);
  EXPECT_EQ(crossing.first, (std::vector<Point>{Point(0, 0), Point(1, 1), Point(2, 2)}));
  EXPECT_EQ(crossing.second, (std::vector<Point>{Point(0, 2), Point(1, 1), Point(2, 0)}));
  // The common piece is (2, 0)-(4, 0). Each of its ends is also an end of one input segment, so
  // every list shrinks from four points to three.
  const auto overlap = GetSplitPoints_G(Segment(Point(0, 0), Point(4, 0)), Segment(Point(2, 0), Point(6, 0)), 1e-9);
  EXPECT_EQ(overlap.first, (std::vector<Point>{Point(0, 0), Point(2, 0), Point(4, 0)}));
  EXPECT_EQ(overlap.second, (std::vector<Point>{Point(2, 0), Point(4, 0), Point(6, 0)}));
  // Parallel segments 1 apart share nothing, so the list keeps just the segment's own ends.
  const auto apart = GetSplitPoints_G(Segment(Point(0, 0), Point(1, 0)), Segment(Point(0, 1), Point(1, 1)), 1e-9);
  EXPECT_EQ(apart.first.size(), 2u);
}

TEST(SegmentOffset, CornersTrimmedExtendedOrBridged) {
  // An L turning left: the right side (positive distance) is the outer one.
  const std::vector<Segment> l = Chain({Point(0, 0), Point(10, 0), Point(10, 10)});
  // The shifted pieces (0, -1)-(10, -1) and (11, 0)-(11, 10) miss each other; extended, they meet
  // at (11, -1).
  EXPECT_EQ(OffsetPolySegmentSequence_G(l, 1, false), Chain({Point(0, -1), Point(11, -1), Point(11, 10)}));
  // With bridge set the pieces keep their ends, and (10, -1)-(11, 0) is added between them.
  EXPECT_EQ(OffsetPolySegmentSequence_G(l, 1, true),
            Chain({Point(0, -1), Point(10, -1), Point(11, 0), Point(11, 10)}));
  EXPECT_EQ(OffsetPolySegmentSequence_G(l, -1, false), Chain({Point(0, 1), Point(9, 1), Point(9, 10)}));
  // On the inner side the pieces already cross at (9, 1), so bridge makes no difference.
  EXPECT_EQ(OffsetPolySegmentSequence_G(l, -1, true), Chain({Point(0, 1), Point(9, 1), Point(9, 10)}));
  EXPECT_EQ(OffsetPolySegmentSequence_G(l, 0, false), l);
  // Point segments drop out.
  const std::vector<Segment> with_point = {l[0], Segment(Point(10, 0)), l[1]};
  EXPECT_EQ(OffsetPolySegmentSequence_G(with_point, 1, false), OffsetPolySegmentSequence_G(l, 1, false));
  EXPECT_TRUE(OffsetPolySegmentSequence_G({}, 1, false).empty());
}

TEST(SegmentOffset, ThickOutlines) {
  struct Case {
    const char* name;
    std::vector<Point> line;
    double width, extension, area;
  };
  // The extension counts at both ends, hence (10 + 2) * 2 = 24. The L is an 11 by 2 strip plus a 2
  // by 9 strip, 22 + 18 = 40, and the right turn is its mirror image.
  const Case cases[] = {
      {"one segment", {Point(0, 0), Point(10, 0)}, 2, 0, 20},
      {"one segment extended", {Point(0, 0), Point(10, 0)}, 2, 1, 24},
      // Mitred outer corner (11, -1), inner sides crossing at (9, 1).
      {"L shape", {Point(0, 0), Point(10, 0), Point(10, 10)}, 2, 0, 40},
      {"L shape turning right", {Point(0, 0), Point(10, 0), Point(10, -10)}, 2, 0, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Segment> outline = GetThickPolySegmentOutline_G(Chain(c.line), c.width, c.extension, false);
    EXPECT_TRUE(IsPolySegmentSequence_G(outline, kClosed));
    // The sign matters as much as the size: a clockwise outline would give a negative area.
    EXPECT_NEAR(SignedArea(outline), c.area, 1e-9);
  }
  // The order of the points is checked too: across the start from left to right, along the right
  // side, across the end and back on the left.
  EXPECT_EQ(GetThickPolySegmentOutline_G(Chain({Point(0, 0), Point(10, 0)}), 2, 0, false),
            Chain({Point(0, 1), Point(0, -1), Point(10, -1), Point(10, 1), Point(0, 1)}));
  EXPECT_EQ(GetSegmentEndCap_G(Segment(Point(0, 0), Point(10, 0)), 2, 1),
            Chain({Point(0, 1), Point(-1, 1), Point(-1, -1), Point(0, -1)}));
  // Nothing but point segments: the first one back; nothing: nothing.
  EXPECT_EQ(GetThickPolySegmentOutline_G({Segment(Point(1, 1))}, 2, 0, false),
            std::vector<Segment>{Segment(Point(1, 1))});
  EXPECT_TRUE(GetThickPolySegmentOutline_G({}, 2, 0, false).empty());
}

TEST(SegmentChain, EraseAdjacentPoints) {
  std::vector<Point> pts = {Point(0, 0), Point(0, 0), Point(1e-10, 0), Point(1, 1), Point(0, 0)};
  // A copy is needed because both erase functions shorten the vector they are given.
  std::vector<Point> exact = pts;
  EraseAdjacentDuplicatePoints_T(exact);
  EXPECT_EQ(exact, (std::vector<Point>{Point(0, 0), Point(1e-10, 0), Point(1, 1), Point(0, 0)}));
  EraseAdjacentEqualPoints_T(pts, 1e-9);
  // The last (0, 0) stays although it equals the first, because only neighbours are compared.
  EXPECT_EQ(pts, (std::vector<Point>{Point(0, 0), Point(1, 1), Point(0, 0)}));
}

TEST(SegmentOffset, ZeroAndNegativeWidthsStayBounded) {
  // The setting is global, so it has to be undone at the end. The loop uses EXPECT checks, which
  // carry on after a failure; a failing ASSERT would leave the test with assertions still off.
  IgnoreAllAsserts_G(true);
  // The repeated (10, 10) puts a point segment into the chain of four.
  const std::vector<Segment> l = Chain({Point(0, 0), Point(10, 0), Point(10, 10), Point(10, 10), Point(0, 10)});
  for (double w : {0.0, -2.0, 1e-300}) {
    SCOPED_TRACE(w);
    const std::vector<Segment> outline = GetThickPolySegmentOutline_G(l, w, w, false);
    EXPECT_TRUE(IsPolySegmentSequence_G(outline, kClosed));
    // Each side has at most two segments for every input segment and each cap at most three, which
    // gives 4 * 4 + 6 = 22 here.
    EXPECT_LE(outline.size(), 4 * l.size() + 6);
    EXPECT_TRUE(IsPolySegmentSequence_G(OffsetPolySegmentSequence_G(l, w, true), kOpen));
    // The results of this call and the next are dropped; the calls only have to come back.
    SimplifySegmentSequence_G(l, kOpen, w);
    GetCornerChord_G(Point(1, 0), Point(0, 0), Point(0, 1), w);
  }
  IgnoreAllAsserts_G(false);
}

TEST(SegmentOffset, ThickSegmentPolygons) {
  const Segment s(Point(0, 0), Point(10, 0));
  struct Case {
    const char* name;
    Segment centre;
    double w1;
    bool flat1;
    double w2;
    bool flat2;
    double area;
    size_t edges;
  };
  // Each round end adds half a disk of radius 1, pi / 2. The tapers are trapezoids, (2 + 4) / 2 *
  // 10 = 30 and (0 + 2) / 2 * 10 = 10, the second with no edge at its pointed start. The disk has
  // radius 1, so the end width of 6 has no effect.
  const Case cases[] = {
      {"flat ends: L x w", s, 2, true, 2, true, 20, 4},
      {"round ends: a stadium", s, 2, false, 2, false, 20 + k_Pi, 4},
      {"flat start, round end", s, 2, true, 2, false, 20 + k_Pi / 2, 4},
      {"tapered", s, 2, true, 4, true, 30, 4},
      {"tapered to a point", s, 0, true, 2, true, 10, 3},
      {"a point: the disk of the start width", Segment(Point(3, 3)), 2, true, 6, true, k_Pi, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The point case trips the assertion on coinciding ends, so assertions are off for the call
    // alone and on again before the recorder is used below.
    IgnoreAllAsserts_G(true);
    const Polygon p = GetThickSegmentPolygon_G(c.centre, c.w1, c.flat1, c.w2, c.flat2);
    IgnoreAllAsserts_G(false);
    EXPECT_NEAR(p.GetArea().GetValue(), c.area, 1e-9);
    EXPECT_EQ(p.GetPolyArc().size(), static_cast<int>(c.edges));
  }
  AssertRecorder rec;
  GetThickSegmentPolygon_G(Segment(Point(3, 3)), 2, true, 2, true);
  // The recorder is asked for the text of the condition, so rewording that condition in
  // GetThickSegmentPolygon_G means changing this string as well.
  EXPECT_TRUE(rec.Has("!center_segment.IsPoint(0, NULL)"));
}

}  // namespace
}  // namespace geom
