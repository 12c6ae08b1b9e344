/*
 * Checks a disk, given by centre and radius, against numbers that can be worked out by hand:
 * measures, relations, chords, common points, unions, distances and the stored form. The shared
 * unit disk at the origin is constant, so the tests don't depend on their order. Where a query
 * takes an accuracy, values just inside and just outside the widened rim are tried; where it takes
 * a distance bound, some cases put the bound below the true distance. The chord test adds 200
 * lines from a fixed seed, and the stored-form test ends with inputs that must leave the target
 * unchanged.
 */
#include "math/geometry/Circle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "math/geometry/Circumference.h"

namespace geom {
namespace {

// The tolerance holds for each coordinate separately, so two accepted points may lie up to about
// 1.41 times tol apart.
void ExpectNear(const Point& a, const Point& b, double tol) {
  EXPECT_NEAR(a.m_X, b.m_X, tol);
  EXPECT_NEAR(a.m_Y, b.m_Y, tol);
}

const Circle kUnit(Point(0, 0), 1);

TEST(Circle, ConstructionAndMeasures) {
  // The two points are the ends of a diameter: (0, 0) and (2, 0) give the centre (1, 0) and radius
  // 1, on which the values below rest.
  const Circle c(Point(0, 0), Point(2, 0));
  EXPECT_EQ(c.GetCenter(), Point(1, 0));
  EXPECT_EQ(c.GetRadius(), Unit(1));
  EXPECT_EQ(c.GetArea(), Area(k_Pi));
  EXPECT_EQ(c.GetBBox(), Box(0, -1, 2, 1));
  EXPECT_EQ(c.GetAxisDiameter(1), Segment(Point(1, -1), Point(1, 1)));
  // With radius 0 the diameter shrinks to the centre, whatever its direction.
  EXPECT_EQ(Circle(Point(3, 3), 0).GetAxisDiameter(2), Segment(Point(3, 3)));
  EXPECT_EQ(c.GetRimPointTowards(Point(1, 5)), Point(1, 1));
  EXPECT_EQ(c.GetCircumference(), Circumference(Point(1, 0), 1));
  int q = 0;
  // The query succeeds for a point outside the disk and fails for one inside it.
  EXPECT_TRUE(kUnit.GetQuadrantFromPoint(Point(-3, -3), &q));
  EXPECT_FALSE(kUnit.GetQuadrantFromPoint(Point(0.5, 0), &q));
}

TEST(Circle, PointsAndRelations) {
  // The accuracy widens the disk and the widened rim still belongs to it: 1 + 0.5 admits 1.5 but
  // not 1.5000001.
  EXPECT_TRUE(kUnit.IsPointInside(Point(1.5, 0), 0.5));
  EXPECT_FALSE(kUnit.IsPointInside(Point(1.5000001, 0), 0.5));
  struct Case {
    const char* name;
    IntersectionType expected, actual;
  };
  // Relations are read from the disk the call is made on, so swapping the two concentric disks
  // swaps the answer. The corner-gap box overlaps the disk's bounding box, but its nearest corner
  // (0.8, 0.8) is about 1.13 from the centre.
  const Case cases[] = {
      {"rim point", k_Intersecting, kUnit.GetRelationTo(Point(1, 0), 0)},
      {"centre", k_OtherInsideThis, kUnit.GetRelationTo(Point(0, 0), 0.5)},
      {"far point", k_NoIntersection, kUnit.GetRelationTo(Point(3, 0), 0)},
      {"concentric larger", k_OtherInsideThis, Circle(Point(0, 0), 3).GetRelationTo(kUnit, 0)},
      {"concentric smaller", k_ThisInsideOther, kUnit.GetRelationTo(Circle(Point(0, 0), 3), 0)},
      {"equal radii apart", k_Intersecting, Circle(Point(0, 0), 2).GetRelationTo(Circle(Point(1, 0), 2), 0)},
      {"disjoint", k_NoIntersection, kUnit.GetRelationTo(Circle(Point(3, 0), 1), 0)},
      {"box inside", k_OtherInsideThis, kUnit.GetRelationTo(Box(-0.5, -0.5, 0.5, 0.5), 0)},
      {"box around", k_ThisInsideOther, kUnit.GetRelationTo(Box(-2, -2, 2, 2), 0.1)},
      {"box across", k_Intersecting, kUnit.GetRelationTo(Box(0.5, -0.5, 2, 0.5), 0)},
      {"box in the corner gap", k_NoIntersection, kUnit.GetRelationTo(Box(0.8, 0.8, 2, 2), 0)},
      {"segment inside", k_OtherInsideThis, kUnit.GetRelationTo(Segment(Point(-0.5, 0), Point(0.5, 0)), 0)},
      {"segment through", k_Intersecting, kUnit.GetRelationTo(Segment(Point(-2, 0), Point(2, 0)), 0)},
      {"segment passing", k_NoIntersection, kUnit.GetRelationTo(Segment(Point(-2, 2), Point(2, 2)), 0)},
      {"line", k_Intersecting, kUnit.GetRelationTo(Line(Point(0, 1), Point(1, 1)), 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }
  // The nearest corner decides: (0.7, 0.7) is 0.990 from the centre and (0.75, 0.75) is 1.061,
  // which only the accuracy of 0.1 brings within reach.
  EXPECT_TRUE(kUnit.IntersectsWith(Box(0.7, 0.7, 2, 2), 0));
  EXPECT_FALSE(kUnit.IntersectsWith(Box(0.75, 0.75, 2, 2), 0));
  EXPECT_TRUE(kUnit.IntersectsWith(Box(0.75, 0.75, 2, 2), 0.1));
}

TEST(Circle, ChordsOfLinesRunWithTheLine) {
  // Half the chord at height 0.5 of the unit disk: the root of 1 - 0.25.
  const double s = std::sqrt(0.75);
  OptionalValue_T<Segment> ch = kUnit.IntersectWithLine(Line(Point(-5, 0.5), Point(5, 0.5)), 0);
  ASSERT_TRUE(ch.m_Success);
  ExpectNear(ch.m_Value.GetStart(), Point(-s, 0.5), 1e-15);
  ExpectNear(ch.m_Value.GetEnd(), Point(s, 0.5), 1e-15);
  // The same line run backwards must swap the ends of the chord.
  ch = kUnit.IntersectWithLine(Line(Point(5, 0.5), Point(-5, 0.5)), 0);
  ExpectNear(ch.m_Value.GetStart(), Point(s, 0.5), 1e-15);
  // A tangent gives a chord of one point, not a failure.
  ch = kUnit.IntersectWithLine(Line(Point(-5, 1), Point(5, 1)), 0);
  ASSERT_TRUE(ch.m_Success);
  EXPECT_EQ(ch.m_Value, Segment(Point(0, 1)));
  // Beyond the rim but within the accuracy, the chord is the foot of the centre on the line, (0,
  // 1.05), and not the rim point (0, 1).
  ch = kUnit.IntersectWithLine(Line(Point(-5, 1.05), Point(5, 1.05)), 0.1);
  ASSERT_TRUE(ch.m_Success);
  EXPECT_EQ(ch.m_Value, Segment(Point(0, 1.05)));
  EXPECT_FALSE(kUnit.IntersectWithLine(Line(Point(-5, 1.2), Point(5, 1.2)), 0.1).m_Success);
  // Steep lines take the mirrored branch; the chord still runs with the line
  // and its ends lie on both the circle and the line.
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> u(-0.9, 0.9), a(-1, 1);
  for (int i = 0; i < 200; ++i) {
    // Both coordinates stay within 0.45 of the origin, so p is less than 1 from the centre (0.3,
    // -0.2) of the disk of radius 1.3 and every line must cross it.
    const Point p(u(rng) * 0.5, u(rng) * 0.5);
    const Vector dir = i % 2 ? Vector(a(rng) * 0.5, 1) : Vector(1, a(rng) * 0.5);  // steep and flat
    // Together with i % 2 this gives flat and steep lines in both directions in every four rounds.
    const Line l(p, i % 4 < 2 ? dir : -dir, 1);
    SCOPED_TRACE(i);
    const Circle c(Point(0.3, -0.2), 1.3);
    ch = c.IntersectWithLine(l, 0);
    ASSERT_TRUE(ch.m_Success);
    // A positive product shows that the chord runs the same way as the line.
    EXPECT_GT(ch.m_Value.GetVector().GetScalarProductWith(l.GetDirection()).GetValue(), 0);
    for (const Point& e : {ch.m_Value.GetStart(), ch.m_Value.GetEnd()}) {
      EXPECT_NEAR(c.GetCircumference().GetSignedDistanceTo(e).GetValue(), 0, 1e-14);
      EXPECT_NEAR(l.GetValueAt(e), 0, 1e-14);
    }
  }
  // A vertical line through a point circle.
  EXPECT_TRUE(Circle(Point(2, 3), 0).IntersectWithLine(Line(Point(2, 0), Point(2, 5)), 0).m_Success);
}

TEST(Circle, IntersectWithSegmentAndPoint) {
  // An end outside is cut back to the rim, while an end inside the disk is kept as it is.
  OptionalValue_T<Segment> s = kUnit.IntersectWithSegment(Segment(Point(-2, 0), Point(0.5, 0)), 0);
  ASSERT_TRUE(s.m_Success);
  EXPECT_EQ(s.m_Value, Segment(Point(-1, 0), Point(0.5, 0)));
  s = kUnit.IntersectWithSegment(Segment(Point(-2, 0), Point(2, 0)), 0);
  EXPECT_EQ(s.m_Value, Segment(Point(-1, 0), Point(1, 0)));
  EXPECT_FALSE(kUnit.IntersectWithSegment(Segment(Point(-2, 2), Point(2, 2)), 0).m_Success);
  EXPECT_EQ(kUnit.GetIntersection(Point(0.5, 0), 0).m_Value, Point(0.5, 0));
  // A point outside but within the accuracy is answered by the middle between it and the rim: 1.2
  // and 1 give 1.1.
  EXPECT_EQ(kUnit.GetIntersection(Point(1.2, 0), 0.2).m_Value, Point(1.1, 0));
  EXPECT_FALSE(kUnit.GetIntersection(Point(1.3, 0), 0.2).m_Success);
}

TEST(Circle, CommonPointAndUnion) {
  EXPECT_EQ(Circle(Point(0, 0), 1.5).GetCommonPoint(Circle(Point(2, 0), 1.5)), Point(1, 0));
  EXPECT_EQ(kUnit.GetCommonPoint(Circle(Point(1, 0), 4)), Point(0.25, 0));
  EXPECT_EQ(kUnit.GetCommonPoint(Circle(Point(0, 0), 4)), Point(0, 0));
  // Neither holds the other: the smallest disk through both far rims.
  const Circle u = kUnit.GetUnion(Circle(Point(3, 0), 1));
  // The far rims are at x = -1 and x = 4, so the diameter is 5 and its middle is 1.5.
  EXPECT_EQ(u.GetCenter(), Point(1.5, 0));
  EXPECT_EQ(u.GetRadius(), Unit(2.5));
  EXPECT_EQ(kUnit.GetUnion(Circle(Point(0, 0), 4)), Circle(Point(0, 0), 4));
}

// Of nested disks with distinct centres the union is the larger disk: r 4 at
// the origin holds r 1 at (1, 0), and the diameter rule would give the disk
// about (-1, 0) of radius 3, which misses (4, 0).
TEST(Circle, UnionOfNestedDisksIsTheLargerOne) {
  const Circle big(Point(0, 0), 4), small(Point(1, 0), 1);
  // Asked from both sides, since the result must not depend on which disk makes the call.
  EXPECT_EQ(big.GetUnion(small), big);
  EXPECT_EQ(small.GetUnion(big), big);
  EXPECT_TRUE(big.GetUnion(small).IsPointInside(Point(4, 0), 0));
  // Internally touching counts as holding.
  EXPECT_EQ(Circle(Point(0, 0), 2).GetUnion(Circle(Point(1, 0), 1)), Circle(Point(0, 0), 2));
}

TEST(Circle, Distances) {
  const Line far(Point(-5, 3), Point(5, 3));
  EXPECT_EQ(kUnit.GetDistanceTo(far, 5), Unit(2));
  // The second argument is the best distance so far: the true distance 2 does not beat 1.5, so 1.5
  // comes back.
  EXPECT_EQ(kUnit.GetDistanceTo(far, 1.5), Unit(1.5));
  // The segment starts on this disk's rim and ends on the other object.
  EXPECT_EQ(kUnit.GetDistanceSegmentTo(Point(3, 0), DistanceSegment(k_InfiniteUnit)).GetSegment(),
            Segment(Point(1, 0), Point(3, 0)));
  EXPECT_EQ(kUnit.GetDistanceTo(Point(0.5, 0), k_InfiniteUnit), Unit(0));
  EXPECT_EQ(kUnit.GetDistanceTo(Segment(Point(3, -1), Point(3, 1)), k_InfiniteUnit), Unit(2));
  EXPECT_EQ(kUnit.GetDistanceTo(Box(3, -1, 4, 1), k_InfiniteUnit), Unit(2));
  // The disk is filled, so a box wholly inside it is at distance 0.
  EXPECT_EQ(kUnit.GetDistanceTo(Box(-0.5, -0.5, 0.5, 0.5), k_InfiniteUnit), Unit(0));
  EXPECT_EQ(kUnit.GetDistanceTo(Circle(Point(4, 0), 1), k_InfiniteUnit), Unit(2));
  EXPECT_EQ(kUnit.GetDistanceTo(Circle(Point(4, 0), 0), k_InfiniteUnit), Unit(3));
  EXPECT_EQ(kUnit.GetDistanceSegmentTo(Circle(Point(4, 0), 1), DistanceSegment(k_InfiniteUnit)).GetSegment(),
            Segment(Point(1, 0), Point(3, 0)));
  EXPECT_EQ(kUnit.GetDistanceSegmentTo(Box(3, -1, 4, 1), DistanceSegment(k_InfiniteUnit)).GetSegment(),
            Segment(Point(1, 0), Point(3, 0)));
  EXPECT_EQ(kUnit.GetDistanceSegmentTo(far, DistanceSegment(k_InfiniteUnit)).GetSegment(),
            Segment(Point(0, 1), Point(0, 3)));
  // A point circle asks the other object and reverses the answer.
  EXPECT_EQ(Circle(Point(0, 0), 0).GetDistanceSegmentTo(Segment(Point(2, -1), Point(2, 1)),
                                                        DistanceSegment(k_InfiniteUnit)).GetSegment(),
            Segment(Point(0, 0), Point(2, 0)));
  EXPECT_EQ(kUnit.GetDistanceSegmentTo(Point(3, 0), DistanceSegment(Unit(1))).GetLength(), Unit(1));
}

TEST(Circle, StoredFormAndDamage) {
  // These values are exact in binary, so the copy read back can be compared for equality.
  const Circle c(Point(-1.25, 3), 0.5);
  io::CBlock b(L"b");
  c.WriteToBlock(b, L"disk");
  io::CBlock text;
  ASSERT_EQ(io::CBlock::Unpack(b.Pack(), text), 0);
  Circle back;
  ASSERT_EQ(back.ReadFromBlock(text, L"disk"), 0);
  EXPECT_EQ(back, c);
  for (double r : {-1.0, double(NAN), double(INFINITY)}) {
    SCOPED_TRACE(r);
    io::CBlock blk(L"b");
    io::CBlock_func f(L"disk");
    f << io::CBlock_value(0.0) << io::CBlock_value(0.0) << io::CBlock_value(r);
    blk << f;
    // The target starts with known values, so a read that stores some of them before failing would
    // show.
    Circle target = c;
    EXPECT_EQ(target.ReadFromBlock(blk, L"disk"), -1);
    EXPECT_EQ(target, c);
  }
  io::CBlock blk(L"b");
  io::CBlock_func f(L"disk");
  // The text stands between two good numbers, so the first is readable before the failure comes.
  f << io::CBlock_value(0.0) << io::CBlock_value(L"x") << io::CBlock_value(1.0);
  blk << f;
  Circle target = c;
  EXPECT_EQ(target.ReadFromBlock(blk, L"disk"), -1);
  // Here the block holds no entry of that name at all.
  EXPECT_EQ(target.ReadFromBlock(io::CBlock(L"b"), L"disk"), -1);
  EXPECT_EQ(target, c);
}

}  // namespace
}  // namespace geom
