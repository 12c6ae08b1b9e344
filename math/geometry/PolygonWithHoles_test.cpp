/*
 * Exercises a region with holes on small shapes whose areas, distances and crossings can be worked
 * out by hand. A few helpers build rectangles and rings, and the tests take them through
 * accessors, transforms and edits, storage, relations to points and other shapes, validity and the
 * kept bounding box. Most expected values are compared exactly, with a small tolerance where
 * distances between circles may round. Assertions and debug output are caught by recorder objects,
 * which have to exist before the call they watch.
 */
#include "math/geometry/PolygonWithHoles.h"

#include <gtest/gtest.h>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "host/plinth/QuoDebug.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Circumference.h"
#include "math/geometry/GeomDump.h"
#include "math/geometry/Line.h"
#include "math/geometry/Transformation.h"

namespace geom {
namespace {

// The corners run counter-clockwise from the lower left, so edge 0 is the bottom side and edge 3
// the left one. The edge indexes used in the tests rest on this order.
Polygon Rect(double x0, double y0, double w, double h) {
  return Polygon(std::vector<Point>{{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}}, true);
}
Polygon Square(double x0, double y0, double side) { return Rect(x0, y0, side, side); }

// The square [0, 10]^2 with the square hole [2, 4]^2.
PolygonWithHoles Frame() {
  // Tests count on these numbers: the area is 100 - 4 = 96, and the hole's centre (3, 3) is 1 away
  // from each of its sides.
  PolygonWithHoles pwh(Square(0, 0, 10), PolygonCollection());
  pwh.AddHole(Square(2, 2, 2));
  return pwh;
}

// The inner radius has to be the smaller one for the hole to lie inside the outline; nothing here
// checks it.
PolygonWithHoles Ring(const Point& c, double outer, double inner) {
  PolygonWithHoles pwh(Polygon(Circle(c, outer)), PolygonCollection());
  pwh.AddHole(Polygon(Circle(c, inner)));
  return pwh;
}

TEST(PolygonWithHoles, AccessorsAreaAndEdges) {
  const PolygonWithHoles none;
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(none.HasHoles());
  EXPECT_EQ(none.GetVertexCount(), 0);
  EXPECT_TRUE(none.GetBBox().IsEmpty());

  PolygonWithHoles pwh(Square(0, 0, 10), PolygonCollection());
  pwh.AddHole(Rect(1, 1, 2, 5));   // 10
  pwh.AddHole(Rect(5, 1, 3, 5));   // 15
  pwh.AddHole(Polygon());          // ignored
  EXPECT_EQ(pwh.GetHoleCount(), 2);
  // 100 - 10 - 15 = 75: the empty polygon takes nothing away.
  EXPECT_EQ(pwh.GetArea().GetValue(), 75.0);
  EXPECT_EQ(pwh.GetVertexCount(), 12);
  EXPECT_EQ(pwh.GetVertices().size(), 12u);
  EXPECT_EQ(pwh.GetBBox(), Box(0, 0, 10, 10));
  pwh.AddHole(Square(50, 50, 1));  // outside: accepted as it is
  EXPECT_EQ(pwh.GetHoleCount(), 3);

  const PolygonWithHoles frame = Frame();
  const std::vector<Arc> edges = frame.GetEdges();
  ASSERT_EQ(edges.size(), 8u);
  const std::vector<Arc> hole = Square(2, 2, 2).GetEdges();
  // The outline's four edges come first, so the hole's begin at index 4. Each one is reversed in
  // its own place while the sequence keeps the hole's order: entry 4 is the hole's edge 0 turned
  // round and entry 7 its edge 3.
  EXPECT_EQ(edges[4], hole[0].GetReversed());
  EXPECT_EQ(edges[7], hole[3].GetReversed());

  AssertRecorder rec;
  PolygonWithHoles no_outline;
  no_outline.AddHole(Square(0, 0, 1));
  EXPECT_TRUE(rec.Has("!m_Polygon.empty()"));
  // The failed assertion is reported but does not stop the call: the hole is added all the same.
  EXPECT_EQ(no_outline.GetHoleCount(), 1);
}

TEST(PolygonWithHoles, ComparisonsTransformsAndEdits) {
  const PolygonWithHoles f = Frame();
  EXPECT_TRUE(f.IsEqualTo(Frame(), 0));
  EXPECT_FALSE(f < Frame());
  // A shift of 1e-10 lies within the tolerance of 1e-9, the shift of 1e-6 below lies beyond it.
  EXPECT_TRUE(f.IsEqualTo(f.GetTranslated(Vector(1e-10, 0)), 1e-9));
  EXPECT_FALSE(f.IsEqualTo(f.GetTranslated(Vector(1e-6, 0)), 1e-9));

  for (const PolygonWithHoles& same :
       {f.GetTranslated(Vector(0, 0)), f.GetRotated(Rotation{Point(3, 3), Angle()}),
        f.GetScaled(Scaling{Point(3, 3), 1.0}), f.GetTransformed(Transformation()), f.GetRounded(k_NullUnit)}) {
    EXPECT_EQ(same, f);
    // Stronger than equality: a transform that changes nothing must hand on the same hole storage,
    // not an equal copy of it.
    EXPECT_TRUE(same.GetHoles().SharesWith(f.GetHoles()));
  }
  const PolygonWithHoles moved = f.GetTranslated(Vector(1, 2));
  EXPECT_EQ(moved.GetHoles()[0], Square(3, 4, 2));
  EXPECT_EQ(moved.GetTranslatedInverse(Vector(1, 2)), f);
  const PolygonWithHoles turned = f.GetRotated(Rotation{Point(0, 0), Angle(k_Degrees, 90)});
  // A quarter turn about the origin takes (x, y) to (-y, x), so the x range [0, 10] becomes [-10,
  // 0].
  EXPECT_EQ(turned.GetBBox(), Box(-10, 0, 0, 10));
  EXPECT_DOUBLE_EQ(turned.GetArea().GetValue(), 96.0);
  // Mirroring reverses the direction of a contour, yet the area must still come out as a positive
  // 96.
  EXPECT_DOUBLE_EQ(f.GetMirrored(Line(Point(0, 0), Point(0, 1))).GetArea().GetValue(), 96.0);

  // An edit that changes nothing, and one that changes only one hole.
  EXPECT_FALSE(f.MergeConsecutiveArcs(1e-9).m_Success);
  // Even when m_Success is false, m_Value holds the unchanged region, so a caller may use it
  // either way.
  EXPECT_EQ(f.MergeConsecutiveArcs(1e-9).m_Value, f);
  PolygonWithHoles split_hole(Square(0, 0, 10), PolygonCollection());
  split_hole.AddHole(Polygon(std::vector<Point>{{2, 2}, {3, 2}, {4, 2}, {4, 4}, {2, 4}}, true));
  split_hole.AddHole(Square(6, 6, 2));
  const PointTree far(std::vector<Point>{Point(100, 100)}, true);
  EXPECT_FALSE(split_hole.SnapToPoints(far, 1e-3).m_Success);
  // This point is 0.0004 from the corner (6, 6) of the second hole, within the reach of 1e-3, and
  // far from the other contours. The outline and the first hole must therefore come back equal.
  const PointTree near(std::vector<Point>{Point(6.0004, 6)}, true);
  const OptionalValue_T<PolygonWithHoles> snapped = split_hole.SnapToPoints(near, 1e-3);
  ASSERT_TRUE(snapped.m_Success);
  EXPECT_EQ(snapped.m_Value.GetPolygon(), split_hole.GetPolygon());
  EXPECT_EQ(snapped.m_Value.GetHoles()[0], split_hole.GetHoles()[0]);
  EXPECT_NE(snapped.m_Value.GetHoles()[1], split_hole.GetHoles()[1]);
}

TEST(PolygonWithHoles, StoredFormAndDump) {
  // Neither 0.1 nor 1/3 is exact in binary, so the equality after reading back shows that
  // coordinates keep their full precision in the packed form.
  PolygonWithHoles pwh = Ring(Point(0.1, 1.0 / 3), 2.5, 1.25);
  pwh.AddHole(Square(1.5, -0.2, 0.1));
  io::CBlock parent(L"p");
  ASSERT_TRUE(pwh.WriteToBlock(parent, L"region"));
  io::CBlock text;
  ASSERT_EQ(io::CBlock::Unpack(parent.Pack(), text), io::k_Read);
  PolygonWithHoles back;
  ASSERT_EQ(back.ReadFromNamedBlock(text, L"region"), 0);
  EXPECT_EQ(back, pwh);
  EXPECT_EQ(back.ReadFromNamedBlock(text, L"missing"), 2);
  // A failed read leaves the target as it was; the check after the damaged blocks below relies on
  // the same rule.
  EXPECT_EQ(back, pwh);

  // Without "holes", a valid outline reads as -1, not 2.
  io::CBlock no_holes(L"r");
  Square(0, 0, 1).WriteToBlock(no_holes, L"outline");
  EXPECT_EQ(back.ReadFromBlock(no_holes), -1);
  io::CBlock bad_outline(L"r");
  bad_outline << io::CBlock(L"outline");
  PolygonCollection().WriteToBlock(bad_outline, L"holes");
  EXPECT_EQ(back.ReadFromBlock(bad_outline), -1);
  EXPECT_EQ(back, pwh);

  for (bool on : {false, true}) {
    SetGeomDumpOn_G(on);
    QuoDebugRecorder rec;
    SetGeomDumpOn_G(on);
    Frame().Dump();
    EXPECT_EQ(IsGeomDumpOn_G(), on);
    EXPECT_NE(rec.Text().str().find(L"Holes:"), std::wstring::npos);
    EXPECT_NE(rec.Text().str().find(L"end print pwh"), std::wstring::npos);
  }
  // The last pass leaves the dump switch on, so it is turned off again for the tests that run
  // afterwards.
  SetGeomDumpOn_G(false);
}

TEST(PolygonWithHoles, PointsAndShapesAgainstHoles) {
  const PolygonWithHoles f = Frame();
  const Point in_hole(3, 3);
  EXPECT_EQ(f.ClassifyPoint(in_hole, 1e-9), k_NoIntersection);
  EXPECT_FALSE(f.IntersectsWith(in_hole, 1e-9));
  EXPECT_DOUBLE_EQ(f.GetDistanceTo(in_hole, k_InfiniteUnit).GetValue(), 1.0);
  EXPECT_DOUBLE_EQ(f.GetDistanceSegmentTo(in_hole, DistanceSegment(k_InfiniteUnit)).GetLength().GetValue(), 1.0);
  EXPECT_EQ(f.GetIntersectionPoints(in_hole, 1e-9), std::vector<Point>{});
  // The rim of a hole belongs to the region: the point counts as intersecting and its distance is
  // 0.
  const Point on_hole(4, 3);
  EXPECT_EQ(f.ClassifyPoint(on_hole, 1e-9), k_Intersecting);
  EXPECT_TRUE(f.IntersectsWith(on_hole, 1e-9));
  EXPECT_EQ(f.GetDistanceTo(on_hole, k_InfiniteUnit), k_NullUnit);
  EXPECT_EQ(f.ClassifyPoint(Point(7, 7), 1e-9), k_OtherInsideThis);
  EXPECT_EQ(f.GetIntersectionPoints(Point(7, 7), 1e-9), std::vector<Point>{Point(7, 7)});

  // Segments in and out of the hole.
  const Segment out_of_hole(Point(3, 3), Point(7, 3));
  EXPECT_EQ(f.GetRelationTo(out_of_hole, 1e-9), k_Intersecting);
  EXPECT_EQ(f.GetDistanceTo(out_of_hole, k_InfiniteUnit), k_NullUnit);
  // The same segment from its other end: the answer must not depend on whether the start lies in
  // the hole or in the region.
  EXPECT_EQ(f.GetDistanceTo(out_of_hole.GetReversed(), k_InfiniteUnit), k_NullUnit);
  const Segment inside_hole(Point(2.5, 3), Point(3.5, 3));
  EXPECT_EQ(f.GetRelationTo(inside_hole, 1e-9), k_NoIntersection);
  // The segment's ends at x = 2.5 and 3.5 are 0.5 from the hole's sides at x = 2 and 4, nearer
  // than the 1.0 to the top and bottom.
  EXPECT_DOUBLE_EQ(f.GetDistanceTo(inside_hole, k_InfiniteUnit).GetValue(), 0.5);
  // A circle line whose leftmost point lies in the hole but which leaves it.
  EXPECT_EQ(f.GetDistanceTo(Circumference(Point(5, 3), 2.5), k_InfiniteUnit), k_NullUnit);
  EXPECT_FALSE(f.IntersectsWith(Box(2.5, 2.5, 3.5, 3.5), 0));
  EXPECT_EQ(f.GetRelationTo(Square(6, 6, 2), 1e-9), k_OtherInsideThis);
  EXPECT_EQ(f.GetRelationTo(Square(1, 1, 4), 1e-9), k_Intersecting);  // holds the hole
  EXPECT_TRUE(f.IntersectsWith(Line(Point(3, -1), Point(3, 20)), 1e-9));

  // Far away or a bound of 0: the bound at once.
  EXPECT_EQ(f.GetDistanceTo(Point(100, 0), Unit(5)), Unit(5));
  // The true distance is 1, but a result never exceeds the bound passed in, here 0.
  EXPECT_EQ(f.GetDistanceTo(in_hole, k_NullUnit), k_NullUnit);
  const DistanceSegment bound(Unit(0.5));
  EXPECT_EQ(f.GetDistanceSegmentTo(Point(100, 0), bound), bound);
  EXPECT_EQ(PolygonWithHoles().GetRelationTo(Point(0, 0), 1e-9), k_NoIntersection);
  EXPECT_FALSE(PolygonWithHoles().IntersectsWith(Point(0, 0), 1e-9));
}

TEST(PolygonWithHoles, RegionsAgainstRegionsAndValidity) {
  // A ring lying in another ring's hole: apart both ways, distance = gap.
  const PolygonWithHoles big = Ring(Point(0, 0), 10, 6), small = Ring(Point(0, 0), 4, 2);
  // The big ring covers radii 6 to 10 and the small one 2 to 4, which leaves a gap of 6 - 4 = 2.
  EXPECT_EQ(big.GetRelationTo(small, 1e-9), k_NoIntersection);
  EXPECT_EQ(small.GetRelationTo(big, 1e-9), k_NoIntersection);
  EXPECT_FALSE(big.IntersectsWith(small, 1e-9));
  EXPECT_NEAR(big.GetDistanceTo(small, k_InfiniteUnit).GetValue(), 2.0, 1e-12);
  EXPECT_NEAR(small.GetDistanceTo(big, k_InfiniteUnit).GetValue(), 2.0, 1e-12);
  EXPECT_NEAR(big.GetDistanceSegmentTo(small, DistanceSegment(k_InfiniteUnit)).GetLength().GetValue(), 2.0, 1e-12);
  const PolygonWithHoles bridge = Ring(Point(0, 0), 8, 3);
  // Radii 3 to 8 share the band from 6 to 8 with the big ring, but neither ring contains the
  // other.
  EXPECT_EQ(big.GetRelationTo(bridge, 1e-9), k_Intersecting);
  EXPECT_EQ(Ring(Point(0, 0), 20, 1).GetRelationTo(big, 1e-9), k_OtherInsideThis);
  EXPECT_EQ(big.GetRelationTo(Ring(Point(0, 0), 20, 1), 1e-9), k_ThisInsideOther);
  const PolygonCollection holes(std::vector<Polygon>{Square(-1, -1, 2)});
  EXPECT_EQ(big.GetRelationTo(holes, 1e-9), k_NoIntersection);
  EXPECT_EQ(big.GetRelationTo(PolygonCollection(Square(7, -1, 1)), 1e-9), k_OtherInsideThis);

  // Validity: a hole touching the outline, two touching holes, a hole
  // outside, against a valid frame.
  EXPECT_FALSE(Frame().IsSelfIntersecting(1e-9));
  PolygonWithHoles touching_outline(Square(0, 0, 10), PolygonCollection());
  touching_outline.AddHole(Square(0, 2, 2));
  EXPECT_TRUE(touching_outline.IsSelfIntersecting(1e-9));
  PolygonWithHoles touching_holes = Frame();
  touching_holes.AddHole(Square(4, 2, 2));
  EXPECT_TRUE(touching_holes.IsSelfIntersecting(1e-9));
  PolygonWithHoles outside = Frame();
  outside.AddHole(Square(20, 2, 2));
  EXPECT_TRUE(outside.IsSelfIntersecting(1e-9));
  // The two holes share the whole side x = 4 from y = 2 to 4; such an overlap is reported by its
  // two end points.
  EXPECT_EQ(touching_holes.GetSelfIntersectionPoints(1e-9), (std::vector<Point>{Point(4, 2), Point(4, 4)}));

  // Splitting at crossings: apart changes nothing, crossing squares gain
  // the crossing points.
  PolygonWithHoles a(Square(0, 0, 2), PolygonCollection()), b(Square(1, 1, 2), PolygonCollection());
  PolygonWithHoles c(Square(5, 5, 1), PolygonCollection());
  EXPECT_FALSE(SplitPolygonsWithHolesAtCrossings_G(a, c, 1e-9));
  EXPECT_EQ(a.GetVertexCount(), 4);
  EXPECT_TRUE(SplitPolygonsWithHolesAtCrossings_G(a, b, 1e-9));
  // Both arguments are changed in place: the outlines cross at (1, 2) and (2, 1), so each goes
  // from 4 to 6 vertices.
  EXPECT_EQ(a.GetVertexCount(), 6);
  EXPECT_EQ(b.GetVertexCount(), 6);
  EXPECT_EQ(a.GetIntersectionPoints(b, 1e-9), (std::vector<Point>{Point(1, 2), Point(2, 1)}));
}

// A kept box follows the outline: replaced through the public member or
// SetPolygon, and in a set whose walks test element boxes.
TEST(PolygonWithHoles, KeptBoxFollowsTheOutline) {
  PolygonWithHoles pwh(Square(0, 0, 10), PolygonCollection());
  pwh.KeepBox();
  EXPECT_EQ(pwh.GetBBox(), Box(0, 0, 10, 10));
  // Assigning the member directly bypasses SetPolygon, so the box kept for the old outline must
  // not be returned afterwards.
  pwh.m_Polygon = Square(0, 0, 20);
  EXPECT_EQ(pwh.GetBBox(), Box(0, 0, 20, 20));
  // Keeps a box for the new outline, so that the SetPolygon call below also has an outdated one to
  // replace.
  pwh.KeepBox();
  pwh.SetPolygon(Square(1, 1, 2));
  EXPECT_EQ(pwh.GetBBox(), Box(1, 1, 3, 3));
  const PolygonWithHoles copy = pwh;
  EXPECT_EQ(copy.GetBBox(), Box(1, 1, 3, 3));
}

}  // namespace
}  // namespace geom
