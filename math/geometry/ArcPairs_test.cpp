#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "containers/RangeAvlTree.h"
#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/ArcSet.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Line.h"
#include "math/geometry/PolyArc.h"
#include "math/geometry/Triangle.h"

namespace geom {
namespace {

const Point kO(0, 0);

// The arc of the circle (c, r) from azimuth a to azimuth b (degrees), counter-clockwise.
Arc CcwArc(const Point& c, double r, double a, double b) {
  return Arc(Circumference(c, r), Azimuth(k_Degrees, a), Azimuth(k_Degrees, b), k_CCW);
}

// The arc from (x0, y0) to (x1, y1) of height h.
Arc ArcOver(double x0, double y0, double x1, double y1, double h) {
  return Arc(Segment(Point(x0, y0), Point(x1, y1)), Unit(h));
}

void ExpectNear(const Point& a, const Point& b, double tol) {
  EXPECT_NEAR(a.m_X, b.m_X, tol);
  EXPECT_NEAR(a.m_Y, b.m_Y, tol);
}

TEST(ArcPairs, IntersectionsOfTwoArcs) {
  struct Case {
    const char* name;
    Arc a1, a2;
    double accuracy;
    // Expected parts: a point (is_point) at p, or an arc from p to q.
    struct Part {
      bool is_point;
      Point p, q;
    };
    std::vector<Part> parts;
  };
  const Arc upper = CcwArc(kO, 1, 0, 180);
  const Case cases[] = {
      {"equal arcs: the arc itself", upper, upper, 1e-9, {{false, Point(1, 0), Point(-1, 0)}}},
      {"reversed equal arcs: the first's direction", upper, upper.GetReversed(), 1e-9,
       {{false, Point(1, 0), Point(-1, 0)}}},
      {"one circle, overlapping in the middle", upper, CcwArc(kO, 1, 90, 270), 1e-9,
       {{false, Point(0, 1), Point(-1, 0)}}},
      {"one circle, together more than the circle", CcwArc(kO, 1, 0, 270), CcwArc(kO, 1, 180, 90), 1e-9,
       {{false, Point(-1, 0), Point(0, -1)}, {false, Point(1, 0), Point(0, 1)}}},
      {"one circle, apart", CcwArc(kO, 1, 0, 80), CcwArc(kO, 1, 100, 170), 1e-9, {}},
      {"lens: both ends shared", Arc(Segment(Point(-1, 0), Point(1, 0)), 0.5),
       Arc(Segment(Point(-1, 0), Point(1, 0)), -0.3), 1e-9, {{true, Point(-1, 0), {}}, {true, Point(1, 0), {}}}},
      {"touching only at a common end", CcwArc(kO, 1, 0, 90), CcwArc(Point(-1, 1), 1, 0, 90), 1e-9,
       {{true, Point(0, 1), {}}}},
      {"crossing circles", upper, CcwArc(Point(0, 1), 1, 180, 360), 1e-9,
       {{true, Point(std::sqrt(0.75), 0.5), {}}, {true, Point(-std::sqrt(0.75), 0.5), {}}}},
      // Apart at the shared end, but the circles cross once more: both points.
      {"sharing an end and crossing elsewhere", upper, CcwArc(Point(1, 1), 1, 90, 270), 1e-9,
       {{true, Point(1, 0), {}}, {true, Point(0, 1), {}}}},
      {"near miss within the accuracy: middle of the gap", upper, CcwArc(Point(0, 2 + 1e-7), 1, 180, 360), 1e-6,
       {{true, Point(0, 1 + 0.5e-7), {}}}},
      {"near miss beyond the accuracy", upper, CcwArc(Point(0, 2 + 1e-7), 1, 180, 360), 1e-8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Arc::ArcPair x = c.a1.GetIntersectionsWith(c.a2, c.accuracy);
    const std::vector<Arc> parts = ToArcVector_G(x);
    ASSERT_EQ(parts.size(), c.parts.size());
    // A lone part comes first; a missing second is zeroed.
    if (parts.size() < 2) {
      EXPECT_FALSE(x.second.m_Success);
    }
    for (size_t i = 0; i < parts.size(); ++i) {
      SCOPED_TRACE(i);
      // Crossing points come in an order the test does not fix; match either.
      const Case::Part* match = &c.parts[i];
      if (c.parts.size() == 2 && !parts[i].GetStart().IsEqualTo(match->p, 1e-6)) match = &c.parts[1 - i];
      EXPECT_EQ(parts[i].IsPoint(1e-12), match->is_point);
      ExpectNear(parts[i].GetStart(), match->p, 1e-6);
      if (!match->is_point) {
        ExpectNear(parts[i].GetEnd(), match->q, 1e-9);
        EXPECT_TRUE(parts[i].HasSameOrientationAs(c.a1));
      }
    }
  }
}

// Arcs whose circles touch from inside, a rounding apart from tangent: what
// they share lies on both arcs, and is the same whichever arc is asked. The
// circles' "crossings" came out far off both (up to 1.6 away), differently
// by which was asked, and cut contours where nothing met.
// A nearly straight arc (1.3e-8 long, bowed by 1.2e-17, its centre 1.8 off)
// crossing a box side at an angle of 1e-6: the crossing found round the
// centre lay some 1e-16 off the arc, far beyond an accuracy of 1.6e-19, so
// the side was cut there and the arc was not. It must lie on both.
TEST(ArcPairs, AGlancingCrossingOfANearlyStraightArcAndALineLiesOnBoth) {
  const Arc arc(Segment(Point(0x1.af82c47c4afdfp-22, 0x1.80000029a13dcp-21), Point(0x1.a1523fdeb5691p-22, 0x1.7fffffaf002d4p-21)),
                Unit(0x1.c3154d3c7f2a7p-57));
  const Segment side(Point(0x1.0000000007d02p-21, 0x1.8p-21), Point(0x1.ffffffffe0c04p-23, 0x1.8p-21));
  const Unit accuracy(1.6e-19);
  const Arc::SegmentPair x = arc.GetIntersectionsWith(side, accuracy);
  ASSERT_TRUE(x.first.m_Success);
  EXPECT_FALSE(x.second.m_Success);
  const Point p = x.first.m_Value.GetStart();
  EXPECT_LE(arc.GetDistanceTo(p, k_InfiniteUnit).GetValue(), accuracy.GetValue());
  EXPECT_LE(side.GetDistanceTo(p, k_InfiniteUnit).GetValue(), accuracy.GetValue());
}

// Flat arcs and box sides across them whose crossings, found round the
// arcs' far centres, were lost altogether, so that the side went uncut where
// the arc left the box: an arc 2.5e-3 long bowed by 1.3e-14 (its centre 6e7
// off) crossed near its start, and one 1.1e-8 long bowed by 8.6e-18 (its
// centre 1.7 off) crossed at an angle of 1e-8, its circle meeting the side's
// line a second time within the side; and one 1.5e-8 long bowed by 1.5e-18
// that runs along the side within 1e-18, whose circle's crossing came out
// in the arc's middle, 1.6e-18 off it, while the arc crosses near its start;
// and one 6.9e-8 long bowed by 9.4e-18 across a side 2.3e-18 beside its
// ends, which crosses it twice 6e-8 apart, taken round the centre for one
// touch between them.
TEST(ArcPairs, ACrossingOfAFlatArcWhoseCircleIsLostInRounding) {
  struct Case {
    const char* name;
    Arc arc;
    Segment side;
    double accuracy;
    int crossings = 1;
  };
  const Case cases[] = {
      {"near its start",
       Arc(Segment(Point(0x1.a9fbe76c8b439p-7, 0x1.9999999999999p-6), Point(0x1.a9fbe76c8b439p-7, 0x1.70a3d70a3d70ap-6)),
           Unit(0x1.dd2771a524dd3p-47)),
       Segment(Point(0x1.78f67068784cp-6, 0x1.998e9db47e35ep-6), Point(0x1.a9fbe76c7c42dp-7, 0x1.998e9db47e35ep-6)),
       6.1e-15},
      {"at a glancing angle",
       Arc(Segment(Point(0x1.1d9bbf4907a72p-21, 0x1.00000001c7c16p-23), Point(0x1.236d9bf65cfe2p-21, 0x1.fffffffbf5868p-24)),
           Unit(-0x1.3ee859a4e47bp-57)),
       Segment(Point(0x1.55784842dfd82p-21, 0x1.00000000003e8p-23), Point(0x1.ffffffffeff14p-22, 0x1.00000000003e8p-23)),
       1.4e-19},
      {"running along the line",
       Arc(Segment(Point(0x1.0000000005ec1p-23, 0x1.21ba8da715623p-21), Point(0x1.fffffffff352bp-24, 0x1.1973449feda1dp-21)),
           Unit(-0x1.c6fa30b2bf37fp-60)),
       Segment(Point(0x1p-23, 0x1.fffffffff53f8p-22), Point(0x1p-23, 0x1.60595257641d3p-21)), 1.45e-19},
      {"bowed across the line and back",
       Arc(Segment(Point(0x1.7fffffffffc6bp-21, 0x1.aadf23513f7c3p-22), Point(0x1.7ffffffffffffp-21, 0x1.f4d1c94888881p-22)),
           Unit(0x1.591f65d6b0c71p-57)),
       Segment(Point(0x1.7ffffffffa6d8p-21, 0x1.ffffffffe14ep-23), Point(0x1.7ffffffffa6d8p-21, 0x1.00000000080e8p-21)), 1.5e-19,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.arc.IntersectsWith(c.side, k_NullUnit));
    const Arc::SegmentPair x = c.arc.GetIntersectionsWith(c.side, c.accuracy);
    ASSERT_TRUE(x.first.m_Success);
    ASSERT_EQ(x.second.m_Success, c.crossings == 2);
    for (const OptionalValue_T<Segment>* found : {&x.first, &x.second}) {
      if (!found->m_Success) continue;
      const Point p = found->m_Value.GetStart();
      EXPECT_LE(c.arc.GetDistanceTo(p, k_InfiniteUnit).GetValue(), c.accuracy);
      EXPECT_LE(c.side.GetDistanceTo(p, k_InfiniteUnit).GetValue(), c.accuracy);
    }
  }
}

TEST(ArcPairs, ArcsOfCirclesTouchingFromInsideMeetOnlyWhereTheyTouch) {
  struct Case {
    const char* what;
    Arc a, b;
    double accuracy;
    size_t parts;
  };
  const std::vector<Case> cases = {
      {"a notch's two edges, tangent where they join",
       ArcOver(8.4815998017390122, 9.2819567391738449, 6.5806277736227763, 10.458806565969688, 1.1178852840572961),
       ArcOver(6.5806277736227763, 10.458806565969688, 11.796770120418499, 8.9748814653995534, -3.5905529840155537),
       2.6194091607797397e-12, 1},
      {"a hole's edge touching the rim's circle beside the arc",
       ArcOver(10.020198157109428, 9.0545167953529564, 9.2166848729770461, 8.5193966676073813, 0.4826974127856451),
       ArcOver(9.5763777951654241, 9.2678178706427303, 10.162225047938596, 2.5598425826320019, -3.3667185887727009),
       5.3285525159052544e-09, 0},
      {"a hole's edge through a vertex of the rim, tangent there",
       ArcOver(4.9463060943830897, 9.3750912983792158, 4.3638323876870073, 5.2506022155933625, -2.0827077215137488),
       ArcOver(3.768284657374299, 5.4283615340581228, 5.9797932186672407, 5.0156966677236809, -0.14440028196501226),
       3.0888906670255275e-12, 1},
      {"a rim's edge and a hole's edge joined at a cusp, their circles crossing beside it",
       ArcOver(9.1039455299782421, 7.7478215585873222, 9.5230334677693929, 6.7417479798625255, 0.1185296395003065),
       ArcOver(9.5230334677693929, 6.7417479798625255, 9.4514413475783261, 7.5025835557323202, -0.024386547962384555),
       2.2185130747462698e-12, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Unit acc(c.accuracy);
    AssertRecorder rec;
    for (const bool swapped : {false, true}) {
      const Arc& x = swapped ? c.b : c.a;
      const Arc& y = swapped ? c.a : c.b;
      EXPECT_EQ(x.IntersectsWith(y, acc), c.parts > 0) << "swapped " << swapped;
      const Arc::ArcPair got = x.GetIntersectionsWith(y, acc);
      const size_t n = (got.first.m_Success ? 1 : 0) + (got.second.m_Success ? 1 : 0);
      EXPECT_EQ(n, c.parts) << "swapped " << swapped;
      for (const OptionalValue_T<Arc>* p : {&got.first, &got.second}) {
        if (!p->m_Success) continue;
        ASSERT_TRUE(p->m_Value.IsPoint(acc));
        EXPECT_LE(x.GetDistanceTo(p->m_Value.GetStart(), k_InfiniteUnit).GetValue(), c.accuracy);
        EXPECT_LE(y.GetDistanceTo(p->m_Value.GetStart(), k_InfiniteUnit).GetValue(), c.accuracy);
      }
    }
    EXPECT_EQ(rec.Count(), 0u);
  }
}

// Arcs of one circle, the second starting a little before the first: within
// the accuracy in each coordinate (points the same within it), but further
// apart than the accuracy. What they share is the first arc, and lies on
// both; it took the second's start, beyond the first arc, and came out
// longer than it. Near the origin, and a hole's edge against the hole's
// disc split elsewhere, near (1e5, 1e5) at a coarse accuracy.
TEST(ArcPairs, ArcsOfOneCircleWhoseStartsAreTheSameOnlyInEachCoordinateShareOnlyWhatIsOnBoth) {
  struct Case {
    const char* what;
    Arc a, b;
    double accuracy;
  };
  const double back = 1.3e-3;  // radians of the unit circle: |dx| = |dy| = 0.92e-3 at 45 degrees
  const std::vector<Case> cases = {
      {"a unit circle, the second arc back from 45 degrees by 1.3 accuracies", CcwArc(kO, 1, 45, 135),
       CcwArc(kO, 1, 45 - back * 180 / k_Pi, 200).GetReversed(), 1e-3},
      {"near (1e5, 1e5)",
       ArcOver(102004.78369779569, 120048.14139573291, 102004.78390120977, 120048.14066720681, 8.6320671554814931e-05),
       ArcOver(102004.78379698133, 120048.14038272985, 102004.7836921923, 120048.14140204591, -0.00016647069413350921),
       6.4705330587592723e-06},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Unit acc(c.accuracy);
    AssertRecorder rec;
    const Arc::ArcPair got = c.a.GetIntersectionsWith(c.b, acc);
    ASSERT_TRUE(got.first.m_Success);
    EXPECT_FALSE(got.second.m_Success);
    const Arc& part = got.first.m_Value;
    EXPECT_NEAR(part.GetLength().GetValue(), c.a.GetLength().GetValue(), c.accuracy);
    EXPECT_LE(part.GetLength().GetValue(), c.a.GetLength().GetValue() * (1 + 1e-12));
    for (const Point& p : {part.GetStart(), part.GetMidPoint(), part.GetEnd()}) {
      EXPECT_LE(c.a.GetDistanceTo(p, k_InfiniteUnit).GetValue(), c.accuracy);
      EXPECT_LE(c.b.GetDistanceTo(p, k_InfiniteUnit).GetValue(), c.accuracy);
    }
    EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Reports()[0].condition : "");
  }
}

// Contours with cusps where an edge leaves along the tangent of the edge
// before it: the part of a disc between its rim and a hole tangent to the
// rim, cut off by another disc; a rounded rectangle less a disc on one of
// its corner circles, which touches two sides. They do not cross
// themselves at any accuracy (the crossings of the tangent curves, a
// rounding beside the cusp, read as a second meeting of its edges).
TEST(ArcPairs, AContourWithACuspDoesNotCrossItself) {
  const std::vector<std::vector<Arc>> contours{
      {ArcOver(9.5230334677693929, 6.7417479798625255, 9.4514413475783261, 7.5025835557323202, -0.024386547962384555),
       ArcOver(9.4514413475783261, 7.5025835557323202, 9.1039455299782421, 7.7478215585873222, -0.013621240734686768),
       ArcOver(9.1039455299782421, 7.7478215585873222, 9.5230334677693929, 6.7417479798625255, 0.1185296395003065)},
      {ArcOver(7.0794314711422963, 6.1648389081892621, 8.1133418742490484, 5.13092850508251, -0.30282534593065097),
       ArcOver(8.1133418742490484, 5.13092850508251, 8.4991930069297918, 5.13092850508251, 0),
       ArcOver(8.4991930069297918, 5.13092850508251, 9.533103457158159, 6.1648390059027198, 1.7649954090759445),
       ArcOver(9.533103457158159, 6.1648390059027198, 9.533103457158159, 7.0622961678826019, 0),
       ArcOver(9.533103457158159, 7.0622961678826019, 8.4991930540514069, 8.096206570989354, -0.30282534593065097),
       ArcOver(8.4991930540514069, 8.096206570989354, 8.1133418742490484, 8.096206570989354, 0),
       ArcOver(8.1133418742490484, 8.096206570989354, 7.0794314711422963, 7.0622961678826019, -0.30282534593065097),
       ArcOver(7.0794314711422963, 7.0622961678826019, 7.0794314711422963, 6.1648389081892621, 0)},
  };
  for (size_t i = 0; i < contours.size(); ++i) {
    const PolyArc contour(k_Closed, contours[i]);
    for (const double acc : {2.2185130747462698e-12, 1e-11, 3.3224770022299356e-09, 1e-7}) {
      SCOPED_TRACE(testing::Message() << "contour " << i << ", accuracy " << acc);
      AssertRecorder rec;
      EXPECT_FALSE(contour.IsSelfIntersecting(Unit(acc)));
      EXPECT_EQ(rec.Count(), 0u);
    }
  }
}

// Curves that meet at an end they share and cross again at a flat angle
// are one meeting only while they stay within the accuracy of each other
// between the two (the middle of the two points within the accuracy of
// both); curves that part by more meet twice. Here a straight side from
// (0, 0) to (2, 0), and two arcs from (0, 0) that cross it again at (1, 0),
// one on each side of it between: the middle (0.5, 0) lies on the side and
// the sagitta (in accuracies) from each arc.
TEST(ArcPairs, CurvesThatPartBetweenTwoMeetingsMeetTwice) {
  const double acc = 1e-3;
  // The arc of the circle through (0, 0) and (1, 0) with its middle at
  // (0.5, sag), from (0, 0) to where x is 1.3.
  const auto through = [](double sag) {
    const double r = (0.25 + sag * sag) / (2 * std::fabs(sag));
    const double cy = sag > 0 ? sag - r : sag + r;
    const Point end(1.3, cy + (sag > 0 ? 1 : -1) * std::sqrt(r * r - 0.8 * 0.8));
    const double half = end.GetDistanceTo(Point(0, 0), k_InfiniteUnit).GetValue() / 2;
    // A positive height bulges to the left of the chord's direction.
    return Arc(Segment(Point(0, 0), end), Unit((sag > 0 ? 1 : -1) * (r - std::sqrt(r * r - half * half))));
  };
  const Segment side(Point(0, 0), Point(2, 0));
  struct Case {
    double sagitta;  // in accuracies
    bool twice;
  };
  for (const Case& c : {Case{1.25, true}, Case{1.05, true}, Case{0.75, false}, Case{0.95, false}}) {
    SCOPED_TRACE(testing::Message() << "sagitta " << c.sagitta << " accuracies");
    AssertRecorder rec;
    const Arc above = through(c.sagitta * acc), below = through(-c.sagitta * acc);
    for (const Arc& arc : {above, below}) {
      ASSERT_TRUE(arc.IntersectsWith(Point(1, 0), 1e-12));
      ASSERT_NEAR(arc.GetDistanceTo(Point(0.5, 0), k_InfiniteUnit).GetValue(), c.sagitta * acc, 1e-9);
    }
    const std::vector<std::pair<std::string, std::vector<Arc>>> met{
        {"arc with side", ToArcVector_G(Arc::ArcPair(above.GetIntersectionsWith(side, acc)))},
        {"side with arc", ToArcVector_G(Arc(side, 0).GetIntersectionsWith(above, acc))},
        {"arc with arc", ToArcVector_G(above.GetIntersectionsWith(below, acc))},
        {"arc with arc, other way", ToArcVector_G(below.GetIntersectionsWith(above, acc))}};
    for (const auto& [name, parts] : met) {
      SCOPED_TRACE(name);
      EXPECT_EQ(parts.size(), c.twice ? 2u : 1u);
      if (parts.empty()) continue;
      EXPECT_EQ(parts[0].GetStart(), Point(0, 0));
      if (c.twice && parts.size() == 2) ExpectNear(parts[1].GetStart(), Point(1, 0), 1e-9);
      for (const Arc& part : parts) EXPECT_TRUE(part.IsPoint(0));
    }
    // Neighbours in a contour: the arc cuts back through the side before it.
    const PolyArc contour(
        k_Closed, std::vector<Arc>{Arc(side.GetReversed(), 0), above, Arc(Segment(above.GetEnd(), Point(1.5, -1)), 0),
                                   Arc(Segment(Point(1.5, -1), Point(2, 0)), 0)});
    EXPECT_EQ(contour.IsSelfIntersecting(acc), c.twice);
    EXPECT_EQ(rec.Count(), 0u);
  }
}

TEST(ArcPairs, IntersectionsWithOtherShapes) {
  const Arc upper = CcwArc(kO, 1, 0, 180);
  // A segment across the arc's span meets it twice.
  const auto two = upper.GetIntersectionsWith(Segment(Point(-2, 0.5), Point(2, 0.5)), 1e-9);
  ASSERT_TRUE(two.first.m_Success && two.second.m_Success);
  EXPECT_NEAR(std::abs(two.first.m_Value.GetStart().m_X), std::sqrt(0.75), 1e-12);
  EXPECT_TRUE(two.first.m_Value.IsPoint(0));
  // A segment passing below the accuracy gives one point in the middle of the gap.
  const auto near = upper.GetIntersectionsWith(Segment(Point(-1, 1 + 2e-7), Point(1, 1 + 2e-7)), 1e-6);
  ASSERT_TRUE(near.first.m_Success);
  EXPECT_FALSE(near.second.m_Success);
  ExpectNear(near.first.m_Value.GetStart(), Point(0, 1 + 1e-7), 1e-12);
  EXPECT_FALSE(upper.GetIntersectionsWith(Segment(Point(-1, 1.1), Point(1, 1.1)), 1e-6).first.m_Success);
  // A line through the centre meets the half circle once (at the top), not twice.
  const auto line = upper.GetIntersectionsWith(Line(Point(0, -5), Point(0, 5)), 1e-9);
  ASSERT_TRUE(line.first.m_Success);
  EXPECT_FALSE(line.second.m_Success);
  ExpectNear(line.first.m_Value.GetStart(), Point(0, 1), 1e-12);
  // The parts of the arc inside a disk: the piece between the rim crossings.
  const auto in_disk = upper.GetIntersectionsWith(Circle(Point(0, 1), 1.0), 1e-9);
  ASSERT_TRUE(in_disk.first.m_Success);
  EXPECT_FALSE(in_disk.second.m_Success);
  ExpectNear(in_disk.first.m_Value.GetStart(), Point(std::sqrt(0.75), 0.5), 1e-9);
  ExpectNear(in_disk.first.m_Value.GetEnd(), Point(-std::sqrt(0.75), 0.5), 1e-9);
  EXPECT_EQ(upper.GetIntersectionsWith(Circle(kO, 5.0), 0).first.m_Value, upper);
  EXPECT_FALSE(upper.GetIntersectionsWith(Circle(Point(0, 5), 1.0), 0).first.m_Success);
  // Triangles are not supported: an empty pair and the report.
  AssertRecorder asserts;
  EXPECT_FALSE(upper.GetIntersectionsWith(Triangle(kO, Point(1, 0), Point(0, 1)), 0).first.m_Success);
  EXPECT_TRUE(asserts.Has("There is something to do here!"));
}

// The distance segments run from the arc to the other shape, agree with the
// plain distances, and keep a better current bound.
TEST(ArcPairs, DistanceSegmentsAgreeWithDistances) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> u(-3, 3);
  auto point = [&] { return Point(u(rng), u(rng)); };
  const DistanceSegment none(k_InfiniteUnit);
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    const Arc arc(Segment(point(), point()), u(rng) * 0.7);
    const Segment s(point(), point());
    const Arc other(Segment(point(), point()), u(rng) * 0.5);
    const Circumference circle(point(), std::abs(u(rng)) + 0.1);
    const Circle disk(point(), std::abs(u(rng)) + 0.1);
    const Box box(Range_T<double>(-0.5, 0.4), Range_T<double>(-0.2, 0.3));
    const Triangle tri(point(), point(), point());
    const Line line(point(), point());
    const DistanceSegment results[] = {arc.GetDistanceSegmentTo(s, none),      arc.GetDistanceSegmentTo(other, none),
                                       arc.GetDistanceSegmentTo(circle, none), arc.GetDistanceSegmentTo(disk, none),
                                       arc.GetDistanceSegmentTo(box, none),    arc.GetDistanceSegmentTo(tri, none),
                                       arc.GetDistanceSegmentTo(line, none)};
    const Unit expected[] = {arc.GetDistanceTo(s, k_InfiniteUnit),      arc.GetDistanceTo(other, k_InfiniteUnit),
                             arc.GetDistanceTo(circle, k_InfiniteUnit), arc.GetDistanceTo(disk, k_InfiniteUnit),
                             arc.GetDistanceTo(box, k_InfiniteUnit),    arc.GetDistanceTo(tri, k_InfiniteUnit),
                             arc.GetDistanceTo(line, k_InfiniteUnit)};
    for (int k = 0; k < 7; ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(results[k].GetLength().GetValue(), expected[k].GetValue(), 1e-9);
      // The segment starts on the arc and is as long as it says.
      EXPECT_TRUE(arc.IntersectsWith(results[k].GetSegment().GetStart(), 1e-9));
      EXPECT_NEAR(results[k].GetSegment().GetLength().GetValue(), results[k].GetLength().GetValue(), 1e-9);
    }
    EXPECT_TRUE(s.IntersectsWith(results[0].GetSegment().GetEnd(), 1e-9));
    EXPECT_TRUE(other.IntersectsWith(results[1].GetSegment().GetEnd(), 1e-9));
    EXPECT_TRUE(circle.IntersectsWith(results[2].GetSegment().GetEnd(), 1e-9));
    // A best of 0 comes back at once; a shorter best is kept.
    const DistanceSegment zero(Point(7, 7));
    EXPECT_EQ(arc.GetDistanceSegmentTo(s, zero), zero);
    const DistanceSegment tiny(Unit(1e-30));
    if (results[0].GetLength() > Unit(1e-30)) {
      EXPECT_EQ(arc.GetDistanceSegmentTo(s, tiny), tiny);
    }
  }
}

// Curves that meet exactly where the crossing of their circles or lines
// comes out a rounding off a span (an end of one lies on the other): the
// distance is 0, and the distance segment is the zero-length one where they
// meet, not the bound with the report "x.first.m_Success".
TEST(ArcPairs, DistanceSegmentsOfCurvesThatMeetOnlyAtAnEnd) {
  const Arc half(Segment(Point(0, 0), Point(1, 0)), 0.5);
  const Segment through(Point(0.52382013601392829, -0.87934790449184919),
                        Point(1.4761798639860717, 0.87934790449184919));
  ASSERT_EQ(half.GetDistanceTo(through, Unit(10)), k_NullUnit);
  const DistanceSegment ds = half.GetDistanceSegmentTo(through, DistanceSegment(Unit(10)));
  EXPECT_EQ(ds.GetLength(), k_NullUnit);
  ExpectNear(ds.GetSegment().GetStart(), Point(1, 0), 1e-15);
  // Contours that touch there: the half disk and a triangle on the
  // segment's far side.
  const PolyArc disk(k_Closed, std::vector<Arc>{half, Arc(Point(1, 0), Point(0, 0))});
  const PolyArc tri(k_Closed, std::vector<Point>{through.GetStart(), Point(3, 0), through.GetEnd()});
  for (const auto& [from, to] : {std::pair(disk, tri), std::pair(tri, disk)}) {
    EXPECT_EQ(from.GetDistanceTo(to, k_InfiniteUnit), k_NullUnit);
    const DistanceSegment c = from.GetDistanceSegmentTo(to, DistanceSegment(k_InfiniteUnit));
    EXPECT_EQ(c.GetLength(), k_NullUnit);
    ExpectNear(c.GetSegment().GetStart(), Point(1, 0), 1e-15);
  }
  // Arcs, lines, segments and circles through an arc's end in every
  // direction: the segment always agrees with the distance, and where that
  // is 0 it lies on both.
  std::mt19937 rng(81);
  std::uniform_real_distribution<double> u(-1, 1);
  const DistanceSegment bound(Unit(10));
  for (int i = 0; i < 3000; ++i) {
    SCOPED_TRACE(i);
    const Point at(u(rng) * 100, u(rng) * 100);
    const Arc arc(Segment(at, at + Vector(u(rng), u(rng))), u(rng) * 0.6);
    const Point end = i % 2 ? arc.GetEnd() : arc.GetStart();
    const Vector d(u(rng), u(rng));
    const Segment s(end - d * (0.5 + u(rng) * 0.4), end + d * (0.5 + u(rng) * 0.4));
    const Arc other(s.GetStart(), end, s.GetEnd() + Vector(u(rng), u(rng)) * 0.3);
    const Line line(s.GetStart(), s.GetEnd());
    const Circumference circle(end + Vector(0.0, 0.5), 0.5);
    const std::pair<DistanceSegment, Unit> results[] = {
        {arc.GetDistanceSegmentTo(s, bound), arc.GetDistanceTo(s, Unit(10))},
        {arc.GetDistanceSegmentTo(line, bound), arc.GetDistanceTo(line, Unit(10))},
        {arc.GetDistanceSegmentTo(circle, bound), arc.GetDistanceTo(circle, Unit(10))},
        {arc.GetDistanceSegmentTo(other, bound), arc.GetDistanceTo(other, Unit(10))}};
    for (const auto& [seg, dist] : results) {
      EXPECT_NEAR(seg.GetLength().GetValue(), dist.GetValue(), 1e-12);
      EXPECT_LT(seg.GetLength().GetValue(), 1e-9);
      EXPECT_TRUE(arc.IntersectsWith(seg.GetSegment().GetStart(), Unit(1e-12)));
    }
  }
}

TEST(ArcPairs, Relations) {
  const Arc upper = CcwArc(kO, 1, 0, 180);
  EXPECT_EQ(upper.GetRelationTo(Circle(kO, 2.0), 0), k_ThisInsideOther);
  EXPECT_EQ(upper.GetRelationTo(Circle(Point(0, 1), 0.5), 0), k_Intersecting);
  EXPECT_EQ(upper.GetRelationTo(Circle(Point(0, -1), 0.5), 0), k_NoIntersection);
  // The disk fits in the arc's box but misses the arc.
  EXPECT_EQ(upper.GetRelationTo(Circle(Point(0, 0.3), 0.2), 0), k_NoIntersection);
  EXPECT_EQ(upper.GetRelationTo(Box(Range_T<double>(-2, 2), Range_T<double>(-1, 2)), 0), k_ThisInsideOther);
  EXPECT_EQ(upper.GetRelationTo(Box(Range_T<double>(-2, 0), Range_T<double>(-1, 2)), 0), k_Intersecting);
  EXPECT_EQ(upper.GetRelationTo(Triangle(Point(-3, -1), Point(3, -1), Point(0, 5)), 0), k_ThisInsideOther);
  EXPECT_EQ(upper.GetRelationTo(Point(0, 1), 0), k_Intersecting);
  EXPECT_EQ(upper.GetRelationTo(Point(0, -1), 0), k_NoIntersection);
}

TEST(ArcPairs, Contains) {
  struct Case {
    const char* name;
    Arc arc, other;
    bool expected;
  };
  const Arc quarter_arc = CcwArc(kO, 1, 0, 90);
  const Case cases[] = {
      {"itself", quarter_arc, quarter_arc, true},
      {"a sub-arc in the middle", quarter_arc, CcwArc(kO, 1, 20, 70), true},
      // Meeting this arc's start at its own start is not passing over it.
      {"a sub-arc from this arc's start", quarter_arc, CcwArc(kO, 1, 0, 45), true},
      {"a sub-arc to this arc's end", quarter_arc, CcwArc(kO, 1, 45, 90), true},
      {"a reversed sub-arc from the start", quarter_arc, CcwArc(kO, 1, 0, 45).GetReversed(), true},
      {"the long way round between inner points", quarter_arc, CcwArc(kO, 1, 80, 10), false},
      {"sticking out at the end", quarter_arc, CcwArc(kO, 1, 45, 120), false},
      {"a point on it", Arc(Point(0, 0), Point(4, 0)), Arc(Point(1, 0)), true},
      {"straight against curved", quarter_arc, Arc(Point(1, 0), Point(0, 1)), false},
      {"a full circle holds any arc of it", Arc(Circumference(kO, 1), k_Azimuth_0, k_CCW), CcwArc(kO, 1, 300, 10),
       true},
      {"straight in straight", Arc(Point(0, 0), Point(4, 0)), Arc(Point(0, 0), Point(2, 0)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.arc.Contains(c.other, 1e-9), c.expected);
  }
}

// Closed contours for the parity test.
std::vector<Arc> CircleContour(double r) {
  return {CcwArc(kO, r, 0, 180), CcwArc(kO, r, 180, 360)};
}

// A C-shaped ring: outer polygon of radius 2, inner of radius 1, joined by a
// slit at azimuth 0. The hole around the origin is outside the region.
std::vector<Arc> SlitRing(int n) {
  std::vector<Point> outer, inner;
  for (int i = 0; i < n; ++i) {
    const double a = (i + 0.5) * 2 * k_Pi / n;
    outer.emplace_back(2 * std::cos(a), 2 * std::sin(a));
    inner.emplace_back(std::cos(a), std::sin(a));
  }
  std::vector<Arc> arcs;
  for (int i = 0; i + 1 < n; ++i) arcs.emplace_back(outer[i], outer[i + 1]);
  arcs.emplace_back(outer.back(), inner.back());
  for (int i = n - 1; i > 0; --i) arcs.emplace_back(inner[i], inner[i - 1]);
  arcs.emplace_back(inner.front(), outer.front());
  return arcs;
}

TEST(ArcPairs, PointInsideArcContour) {
  const std::vector<Arc> circle = CircleContour(1);
  EXPECT_TRUE(IsPointInsideArcContour_G(circle, Point(0.1, 0.2), 0));
  EXPECT_FALSE(IsPointInsideArcContour_G(circle, Point(0.9, 0.9), 0));
  EXPECT_FALSE(IsPointInsideArcContour_G(circle, Point(5, 0), 0));
  const std::vector<Arc> ring = SlitRing(64);
  EXPECT_TRUE(IsPointInsideArcContour_G(ring, Point(0, 1.5), 1e-9));
  EXPECT_FALSE(IsPointInsideArcContour_G(ring, Point(0, 0), 1e-9));
}

// Every probe from the centre of the ring passes within the accuracy of an
// inner vertex, so no probe decides; the winding number (0 around the hole)
// must answer, not a fixed "inside".
TEST(ArcPairs, PointInsideArcContourWhenNoProbeDecides) {
  const std::vector<Arc> ring = SlitRing(64);
  AssertRecorder asserts;
  EXPECT_FALSE(IsPointInsideArcContour_G(ring, Point(0, 0), 0.1));
  EXPECT_TRUE(IsPointInsideArcContour_G(ring, Point(0.02, 1.5), 0.1));
  EXPECT_EQ(asserts.Count(), 0u);
}

TEST(ArcPairs, TreeLookups) {
  const std::vector<Arc> arcs = {CcwArc(kO, 1, 0, 90), Arc(Point(3, 0), Point(4, 0)), CcwArc(Point(5, 5), 1, 0, 180)};
  const ArcTree tree(arcs, false);
  const Arc near_copy(arcs[0].GetStartEndSegment(), arcs[0].GetHeight() + Unit(1e-10));
  const OptionalValue_T<Arc> found = near_copy.FindInTree(tree, 1e-9);
  ASSERT_TRUE(found.m_Success);
  EXPECT_EQ(found.m_Value, arcs[0]);
  // The reversed arc has another chord: only FindEqualInTree finds it (reversed).
  const Arc reversed = arcs[2].GetReversed();
  EXPECT_FALSE(reversed.FindInTree(tree, 1e-9).m_Success);
  const OptionalValue_T<Arc> equal = reversed.FindEqualInTree(tree, 1e-9);
  ASSERT_TRUE(equal.m_Success);
  EXPECT_EQ(equal.m_Value, reversed);
  EXPECT_FALSE(Arc(Point(3, 1), Point(4, 1)).FindEqualInTree(tree, 1e-9).m_Success);

  PointTree points(std::vector<Point>{Point(10, 10), Point(3.5, 1e-10)}, false);
  EXPECT_TRUE(arcs[1].IntersectsAnyPointOf(points, 1e-9));
  EXPECT_FALSE(arcs[0].IntersectsAnyPointOf(points, 1e-9));
}

}  // namespace
}  // namespace geom
