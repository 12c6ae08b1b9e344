/*
 * These tests pin down how a region with holes, and a set of such regions, answers questions about
 * points, polygons, boxes and other sets. The early ones use small figures whose answers can be
 * worked out by hand, mostly the square frame built by the two helpers below. The later ones use
 * seeded random sets and compare the set with a plain vector of the same elements, or with a
 * freshly built set that has not been asked much. Checks that the code under test raises are
 * caught by a recorder, so a test can demand a certain report or demand silence. Where a recorder
 * is used, it has to exist before the call whose report it should catch.
 */
#include "math/geometry/PolygonWithHolesCollection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <random>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "host/plinth/QuoDebug.h"
#include "math/geometry/GeomDump.h"
#include "math/geometry/Circle.h"
#include "plinthutils/Random.h"

namespace geom {
namespace {

// The corners run counter-clockwise from the lower left one, so Square(2, 2, 2) covers [2, 4] on
// both axes. The third argument is a side length, not a far corner.
Polygon Square(double x0, double y0, double side) {
  return Polygon(std::vector<Point>{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}, true);
}

// The square [0, 10]^2 with the square hole [2, 4]^2.
PolygonWithHoles Frame() {
  // The outline covers 100 and the hole 4, which is where the area of 96 expected further down
  // comes from.
  PolygonWithHoles pwh(Square(0, 0, 10), PolygonCollection());
  pwh.AddHole(Square(2, 2, 2));
  return pwh;
}

// ClassifyPoint and IntersectsWith must agree on every case: a point meets the region exactly when
// its class is something other than k_NoIntersection. A point on a contour, of the hole or of the
// outline, belongs to the region.
TEST(PolygonWithHolesQueries, ClassifyPointAndIntersectsWithCountHolesAsOutside) {
  const PolygonWithHoles pwh = Frame();
  struct Case {
    const char* name;
    Point p;
    IntersectionType expected;
  };
  // The last case tests the accuracy: (3, 4.0005) lies outside the hole, 0.0005 above its top side
  // y = 4. That is within 0.001, so it counts as on the contour and not as inside the region.
  const Case cases[] = {
      {"outside", Point(11, 5), k_NoIntersection},       {"inside the hole", Point(3, 3), k_NoIntersection},
      {"on the hole", Point(2, 3), k_Intersecting},       {"in the region", Point(7, 7), k_OtherInsideThis},
      {"on the outline", Point(10, 5), k_Intersecting},   {"within accuracy of the hole", Point(3, 4.0005), k_Intersecting},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pwh.ClassifyPoint(c.p, 0.001), c.expected);
    EXPECT_EQ(pwh.IntersectsWith(c.p, 0.001), c.expected != k_NoIntersection);
  }
  // A region with no outline meets nothing, however generous the accuracy.
  EXPECT_EQ(PolygonWithHoles().ClassifyPoint(Point(0, 0), 1.0), k_NoIntersection);
}

TEST(PolygonWithHolesQueries, PolygonInsideAHoleDoesNotMeetTheRegion) {
  const PolygonWithHoles pwh = Frame();
  // This square covers [2.5, 3.5] on both axes, 0.5 clear of each side of the hole, so no contours
  // cross and only the hole rule can give the answer.
  EXPECT_FALSE(pwh.IntersectsWith(Square(2.5, 2.5, 1), 1e-9));
  EXPECT_TRUE(pwh.IntersectsWith(Square(3, 3, 2), 1e-9));      // crosses the hole
  EXPECT_TRUE(pwh.IntersectsWith(Square(6, 6, 1), 1e-9));      // in the region
  EXPECT_TRUE(pwh.IntersectsWith(Square(1, 1, 4), 1e-9));      // holds the hole
  EXPECT_FALSE(pwh.IntersectsWith(Square(20, 20, 1), 1e-9));
  EXPECT_FALSE(pwh.IntersectsWith(Polygon(), 1e-9));
  EXPECT_EQ(pwh.GetRelationTo(Square(6, 6, 1), 1e-9), k_OtherInsideThis);
  // [1, 5] on both axes lies within the outline, but the hole takes a part out of it. The answer
  // is therefore k_Intersecting and not k_OtherInsideThis.
  EXPECT_EQ(pwh.GetRelationTo(Square(1, 1, 4), 1e-9), k_Intersecting);
  EXPECT_EQ(pwh.GetRelationTo(Square(2.5, 2.5, 1), 1e-9), k_NoIntersection);
}

TEST(PolygonWithHolesQueries, EdgesReverseEveryHoleEdgeOnItsOwn) {
  const PolygonWithHoles pwh = Frame();
  const std::vector<Arc> edges = pwh.GetEdges();
  const std::vector<Arc> hole = pwh.GetHoles()[0].GetEdges();
  // The four outline edges come first and the four hole edges after them, so the hole starts at
  // index 4.
  ASSERT_EQ(edges.size(), 8u);
  // Hole edges keep their order and each is only turned round in place: index 4 is the hole's edge
  // 0 and index 7 its edge 3. Code that takes the hole part as one connected reversed path would
  // go wrong, since the end of one edge is not the start of the next.
  EXPECT_EQ(edges[4], hole[0].GetReversed());
  EXPECT_EQ(edges[7], hole[3].GetReversed());
  EXPECT_EQ(pwh.GetArea().GetValue(), 96.0);
  EXPECT_EQ(pwh.GetEpsilon(), Square(0, 0, 10).GetEpsilon());
  EXPECT_EQ(pwh.GetVertexCount(), 8);
}

TEST(PolygonWithHolesQueries, MergeConsecutiveArcsJoinsSplitEdgesOfOutlineAndHoles) {
  // A circle cut into two half arcs, and a square with one side cut in two.
  const Point c(5, 5);
  // Both halves run counter-clockwise about the same centre, the first from 0 to pi and the second
  // from pi back to 0, so together they close into one full circle.
  const Arc upper(Circumference(c, 4.0), Azimuth(k_Radians, 0.0), Azimuth(k_Radians, M_PI), k_CCW);
  const Arc lower(Circumference(c, 4.0), Azimuth(k_Radians, M_PI), Azimuth(k_Radians, 0.0), k_CCW);
  const Polygon halves(std::vector<Arc>{upper, lower}, false);
  const OptionalValue_T<Polygon> merged = halves.MergeConsecutiveArcs(1e-9);
  EXPECT_TRUE(merged.m_Success);
  // One edge is left: a full circle is a valid contour of a single arc.
  EXPECT_EQ(merged.m_Value.size(), 1);
  EXPECT_NEAR(merged.m_Value.GetArea().GetValue(), halves.GetArea().GetValue(), 1e-9);

  const Polygon square = Square(0, 0, 1);
  const OptionalValue_T<Polygon> same = square.MergeConsecutiveArcs(1e-9);
  // m_Success tells whether anything was joined. When it is false the value is still filled, with
  // the unchanged polygon, so a caller may use it either way.
  EXPECT_FALSE(same.m_Success);
  EXPECT_EQ(same.m_Value, square);

  // A clockwise contour stays clockwise: merging never re-orients.
  const Polygon cw(PolyArc(k_Closed, std::vector<Point>{{0, 0}, {0, 1}, {0, 2}, {2, 2}, {2, 0}}), false);
  const OptionalValue_T<Polygon> cw_merged = cw.MergeConsecutiveArcs(1e-9);
  EXPECT_TRUE(cw_merged.m_Success);
  // The point (0, 1) lies on the straight side from (0, 0) to (0, 2), so five edges become four.
  EXPECT_EQ(cw_merged.m_Value.size(), 4);
  EXPECT_LT(cw_merged.m_Value.GetPolyArc().GetSignedArea().GetValue(), 0.0);

  // Scaling the unit square by 20 about the origin gives [0, 20] on both axes, which leaves room
  // for the circular hole, as that spans 1 to 9.
  PolygonWithHoles pwh(square.GetScaled(Scaling{Point(0, 0), 20.0}), PolygonCollection());
  pwh.AddHole(halves);
  const OptionalValue_T<PolygonWithHoles> pm = pwh.MergeConsecutiveArcs(1e-9);
  // Joining edges in a hole alone is enough for success; the outline has nothing to join and must
  // come back equal.
  EXPECT_TRUE(pm.m_Success);
  EXPECT_EQ(pm.m_Value.GetOutline(), pwh.GetOutline());
  EXPECT_EQ(pm.m_Value.GetHoles()[0].size(), 1);
  // A second pass finds nothing more to join, so merging is complete after one call.
  EXPECT_FALSE(pm.m_Value.MergeConsecutiveArcs(1e-9).m_Success);
}

// A check written once for both set types reports the source of the type
// the caller used: the set for its queries, the collection implementation
// for a walk stepped past its end.
TEST(PolygonWithHolesCollection, ChecksReportTheSourceOfTheSetTheCallerUsed) {
  // The two walk cases capture these sets by reference and run only in the loop below, so the sets
  // must live as long as the table.
  const PolygonCollection polygons(std::vector<Polygon>{Square(0, 0, 1)});
  const PolygonWithHolesCollection regions(std::vector<PolygonWithHoles>{Frame()});
  struct Case {
    const char* what;
    std::function<void()> provoke;
    const char* condition;
    const char* source;
  };
  const Case cases[] = {
      {"nearest in an empty polygon set", [] { PolygonCollection().FindNearest(Point(0, 0)); }, "!empty()",
       "/PolygonCollection.cpp"},
      {"nearest in an empty region set", [] { PolygonWithHolesCollection().FindNearest(Point(0, 0)); }, "!empty()",
       "/PolygonWithHolesCollection.cpp"},
      {"polygon walk past its end", [&] { auto it = polygons.end(); ++it; }, "IsDereferenceable()",
       "/AvlPolygonCollectionImplementation"},
      {"region walk past its end", [&] { auto it = regions.end(); ++it; }, "IsDereferenceable()",
       "/AvlPolygonWithHolesCollectionImplementation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new recorder for each case keeps the count at exactly one report, with nothing carried
    // over from the case before.
    AssertRecorder rec;
    c.provoke();
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Reports()[0].condition, c.condition);
    const std::string& file = rec.Reports()[0].file;
    // Only the end of the path is compared, as the directory in front depends on where the build
    // runs. The length test has to come first: with a shorter path the unsigned subtraction would
    // wrap and compare would throw.
    EXPECT_TRUE(file.size() >= std::string(c.source).size() &&
                file.compare(file.size() - std::string(c.source).size(), std::string::npos, c.source) == 0)
        << file;
  }
}

TEST(PolygonWithHolesCollection, BuildsAddsAndSharesCopyOnWrite) {
  // Building a set from an empty polygon or region gives an empty set. Adding an empty region
  // later is different, as the end of this test shows.
  EXPECT_TRUE(PolygonWithHolesCollection(Polygon()).empty());
  EXPECT_TRUE(PolygonWithHolesCollection(PolygonWithHoles()).empty());
  EXPECT_TRUE(PolygonWithHolesCollection().GetBBox().IsEmpty());
  EXPECT_EQ(PolygonWithHolesCollection().begin(), PolygonWithHolesCollection().end());

  PolygonWithHolesCollection set(Frame());
  const PolygonWithHolesCollection copy = set;
  // The copy was taken before this addition and shares the store until then. The addition must
  // give the set its own store and leave the copy at one element.
  EXPECT_TRUE(set.AddPolygonWithHoles(PolygonWithHoles(Square(-5, -5, 1), PolygonCollection())));
  EXPECT_EQ(copy.size(), 1u);
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set[1].GetOutline(), Square(-5, -5, 1));  // appended last, whatever its place
  // The frame gives 96 and the added unit square 1. The edge count below works the same way: 8 + 4
  // = 12.
  EXPECT_EQ(set.GetArea().GetValue(), 97.0);
  EXPECT_EQ(set.GetHoleCount(), 1);
  EXPECT_EQ(set.GetBBox(), Box(-5, -5, 10, 10));
  EXPECT_EQ(set.GetEpsilon(), Box(-5, -5, 10, 10).GetEpsilon());
  EXPECT_EQ(set.GetEdges().size(), 12u);
  size_t n = 0;
  for (const PolygonWithHoles& e : set) n += e.empty() ? 0 : 1;
  EXPECT_EQ(n, 2u);

  PolygonWithHolesCollection edited = set;
  // The iterator passed below must point into a store that this set alone holds, so the store is
  // split off before begin() is called.
  edited.MakeUnique();
  EXPECT_TRUE(edited.ModifyPolygonWithHoles(edited.begin().GetNext(),
                                            PolygonWithHoles(Square(-50, -5, 1), PolygonCollection())));
  // Replacing an element moves the set's box as well: its left side goes from -5 to -50.
  EXPECT_EQ(edited.GetBBox(), Box(-50, -5, 10, 10));
  EXPECT_EQ(set[1].GetOutline(), Square(-5, -5, 1));
  EXPECT_NE(edited, set);

  AssertRecorder rec;
  PolygonWithHolesCollection with_empty;
  // The empty region is reported but still stored, so the size is 1 afterwards. The check warns
  // and does not reject.
  with_empty.AddPolygonWithHoles(PolygonWithHoles());
  EXPECT_TRUE(rec.Has("!new_polygon.empty()"));
  EXPECT_EQ(with_empty.size(), 1u);
}

TEST(PolygonWithHolesCollection, TransformsAndTheirInverses) {
  PolygonWithHolesCollection set(Frame());
  set.AddPolygonWithHoles(PolygonWithHoles(Square(20, 0, 3), PolygonCollection()));
  const Rotation quarter{Point(1, 2), k_Degree_90};

  // Transforms that change nothing answer the set itself, sharing its store.
  EXPECT_TRUE(set.GetTranslated(Vector(0, 0)).SharesWith(set));
  // SharesWith is stronger than equality: a copy with equal elements would not pass.
  EXPECT_TRUE(set.GetTranslatedInverse(Vector(0, 0)).SharesWith(set));
  EXPECT_TRUE(set.GetRotatedInverse(Rotation{Point(1, 2), Angle()}).SharesWith(set));
  EXPECT_TRUE(PolygonWithHolesCollection().GetTranslatedInverse(Vector(1, 2)).empty());

  // Translation back by the same vector; rotation back by the same angle about the same centre.
  const PolygonWithHolesCollection moved = set.GetTranslated(Vector(3, -4));
  EXPECT_EQ(moved[1].GetOutline(), Square(23, -4, 3));
  // Whole numbers of this size add and subtract without rounding, so the way there and back is
  // compared exactly. The rotations below need a tolerance.
  EXPECT_EQ(moved.GetTranslatedInverse(Vector(3, -4)), set);
  EXPECT_EQ(set.GetTranslatedInverse(Vector(3, -4)), set.GetTranslated(Vector(-3, 4)));
  const PolygonWithHolesCollection turned = set.GetRotated(quarter);
  EXPECT_FALSE(turned.IsEqualTo(set, 1e-9));
  EXPECT_TRUE(turned.GetRotatedInverse(quarter).IsEqualTo(set, 1e-9));
  EXPECT_TRUE(set.GetRotatedInverse(quarter).IsEqualTo(set.GetRotated(Rotation{Point(1, 2), -k_Degree_90}), 1e-12));
  // The inverse of a quarter turn is a turn the other way: (20, 0) about (1, 2) goes to (-1, -17).
  EXPECT_TRUE(set.GetRotatedInverse(quarter)[1].GetOutline().GetBBox().IsEqualTo(Box(-1, -20, 2, -17), 1e-9));
  // Moving or turning a set must keep its area, 96 + 9 = 105, and its one hole.
  for (const PolygonWithHolesCollection& t : {moved, turned, set.GetRotatedInverse(quarter)}) {
    EXPECT_DOUBLE_EQ(t.GetArea().GetValue(), set.GetArea().GetValue());
    EXPECT_EQ(t.GetHoleCount(), 1);
  }
}

TEST(PolygonWithHolesCollection, FindInnermostContainingPicksTheSmallestNestedOutline) {
  PolygonWithHolesCollection set;
  set.AddPolygonWithHoles(PolygonWithHoles(Square(0, 0, 100), PolygonCollection()));
  set.AddPolygonWithHoles(PolygonWithHoles(Square(10, 10, 50), PolygonCollection()));
  set.AddPolygonWithHoles(PolygonWithHoles(Square(70, 70, 10), PolygonCollection()));
  // The query [20, 25] lies in both the 100-wide square and the one covering [10, 60]. The second
  // wins because its box lies within the box of the first.
  EXPECT_EQ(set.FindInnermostContaining(Square(20, 20, 5), false), set.begin().GetNext());
  // [65, 67] falls in the gap between [10, 60] and [70, 80], so only the outer square is left.
  EXPECT_EQ(set.FindInnermostContaining(Square(65, 65, 2), false), set.begin());
  // The query lies beyond the set's box, so the search ends before any element is looked at.
  EXPECT_EQ(set.FindInnermostContaining(Square(200, 0, 2), false), set.end());
  // A polygon touching the outline is no candidate by the polygon relation,
  // but is by the grown boxes.
  const Polygon touching = Square(10, 20, 5);
  EXPECT_EQ(set.FindInnermostContaining(touching, false), set.begin());
  EXPECT_EQ(set.FindInnermostContaining(touching, true), set.begin().GetNext());
  // A polygon inside the hole of an element is not inside that element.
  PolygonWithHolesCollection framed(Frame());
  // The containment tests in FindInnermostContaining look at the outline alone. The hole counts
  // only because the mode-1 walk drops an element whose hole holds the query box.
  EXPECT_EQ(framed.FindInnermostContaining(Square(2.5, 2.5, 1), false), framed.end());
}

TEST(PolygonWithHolesCollection, WalksCountsAndStoredForm) {
  PolygonWithHoles two_holes(Square(0, 0, 10), PolygonCollection());
  two_holes.AddHole(Square(1, 1, 1));
  two_holes.AddHole(Square(3, 3, 1));
  PolygonWithHoles three_holes(Square(20, 0, 10), PolygonCollection());
  // These holes start at x = 21, 23 and 25, so they keep a gap of 1 between them.
  for (int i = 0; i < 3; ++i) three_holes.AddHole(Square(21 + 2 * i, 1, 1));
  const PolygonWithHolesCollection set(std::vector<PolygonWithHoles>{two_holes, three_holes});
  EXPECT_EQ(set.GetHoleCount(), 5);
  // Each outline covers 100, less 2 and 3 unit holes: 98 + 97 = 195.
  EXPECT_EQ(set.GetArea().GetValue(), 195.0);
  // A query box inside a hole, away from every other element, yields nothing.
  EXPECT_EQ(set.BeginInBox(1, Box(1.2, 1.2, 1.8, 1.8)), set.end());
  // This box reaches from the hole [1, 2] to x = 2.8 and so touches solid ground before the next
  // hole at 3. Comparing addresses shows that the walk yields the stored element itself and not an
  // equal copy.
  EXPECT_EQ(&*set.BeginInBox(1, Box(1.2, 1.2, 2.8, 1.8)), &set[0]);

  io::CBlock parent(L"p");
  set.WriteToBlock(parent, L"layer");
  io::CBlock text;
  // Packing and unpacking sends the block through its stored form, so the read below does not just
  // see the objects that were written.
  ASSERT_EQ(io::CBlock::Unpack(parent.Pack(), text), io::k_Read);
  PolygonWithHolesCollection back;
  ASSERT_EQ(back.ReadFromNamedBlock(text, L"layer"), 0);
  EXPECT_EQ(back, set);
  // A missing name gives 2 and leaves the target as it was, which a caller can tell apart from a
  // damaged block, -1, and from a stored empty set, 0.
  EXPECT_EQ(back.ReadFromNamedBlock(text, L"missing"), 2);
  EXPECT_EQ(back, set);

  io::CBlock empty_parent(L"p");
  PolygonWithHolesCollection().WriteToBlock(empty_parent, L"layer");
  // An empty set is written as a block of its own, so reading it succeeds and clears what the
  // target held before.
  ASSERT_EQ(back.ReadFromNamedBlock(empty_parent, L"layer"), 0);
  EXPECT_TRUE(back.empty());

  // Builds a layer by hand, so that the name of the item and the name of the list around it can
  // each be wrong on its own.
  auto stored = [](const wchar_t* item, bool list) {
    io::CBlock p(L"p");
    io::CBlock layer(L"layer"), items(list ? L"polygon_with_holes" : L"other");
    Frame().WriteToBlock(items, item);
    layer << std::move(items);
    p << std::move(layer);
    return p;
  };
  // The item name is accepted in capitals too.
  EXPECT_EQ(back.ReadFromNamedBlock(stored(L"PWH", true), L"layer"), 0);
  EXPECT_EQ(back.size(), 1u);
  const PolygonWithHolesCollection kept = back;
  // An unknown item name and an unknown list name both fail with -1. The comparison with the kept
  // copy shows that a failed read does not leave the target half filled.
  EXPECT_EQ(back.ReadFromNamedBlock(stored(L"region", true), L"layer"), -1);
  EXPECT_EQ(back.ReadFromNamedBlock(stored(L"pwh", false), L"layer"), -1);
  EXPECT_EQ(back, kept);

  // Dump has to print its text whether the global switch is on or off, and the switch must have
  // its former value afterwards.
  for (bool on : {false, true}) {
    QuoDebugRecorder rec;
    SetGeomDumpOn_G(on);
    set.Dump(L"test");
    EXPECT_EQ(IsGeomDumpOn_G(), on);
    EXPECT_NE(rec.Text().str().find(L"PWHCollection Dump from test"), std::wstring::npos);
    EXPECT_NE(rec.Text().str().find(L"PWH2"), std::wstring::npos);
  }
  // The switch is global, so it is turned off here to keep it from leaking into later tests.
  SetGeomDumpOn_G(false);
}

// A point on a hole's contour meets the element within the accuracy, as it
// does for IntersectsWith, even where its coordinates round into the hole:
// every whole degree of a circular hole of radius 1 in a disc of radius 2,
// and of the disc's own rim. Points clear inside the hole or beyond the rim
// by more than the accuracy are still outside.
TEST(PolygonWithHolesCollection, FindsTheElementOfAPointOnAHolesContour) {
  PolygonWithHoles ring(Polygon(Circle(Point(0, 0), 2)), PolygonCollection());
  ring.AddHole(Polygon(Circle(Point(0, 0), 1)));
  const PolygonWithHolesCollection set(ring);
  const Unit a(1e-9);
  // The recorder lives through the whole loop, so the last line can demand that none of the
  // queries raised a check.
  AssertRecorder asserts;
  int found = 0;
  for (int deg = 0; deg < 360; ++deg) {
    const double t = deg * k_Pi / 180;
    for (const double r : {1.0, 2.0}) {
      const Point p(r * std::cos(t), r * std::sin(t));
      ASSERT_TRUE(set.IntersectsWith(p, a)) << deg << ", radius " << r;
      // The comparison adds 1 for each point found in the ring: 360 degrees times 2 radii makes
      // the 720 expected below. Counting shows how many points are lost, where a failure at the
      // first would hide the rest.
      found += set.FindPolygonWithHolesContaining(p, a) == set.begin();
    }
    // The point is 0.001 from the contour, a million times the accuracy, so rounding cannot decide
    // the answer.
    EXPECT_EQ(set.FindPolygonWithHolesContaining(Point(0.999 * std::cos(t), 0.999 * std::sin(t)), a), set.end());
    EXPECT_EQ(set.FindPolygonWithHolesContaining(Point(2.001 * std::cos(t), 2.001 * std::sin(t)), a), set.end());
  }
  EXPECT_EQ(found, 720);
  EXPECT_EQ(asserts.Conditions(), std::vector<std::string>());
}

TEST(PolygonWithHolesCollection, QueriesCountHolesAsOutside) {
  const PolygonWithHolesCollection one(Frame());
  EXPECT_FALSE(one.IntersectsWith(Point(3, 3), 1e-9));
  EXPECT_EQ(one.GetRelationTo(Point(3, 3), 1e-9), k_NoIntersection);
  // Passing end() leaves no element out, so this asks about the whole set.
  EXPECT_EQ(one.ClassifyPointExcept(one.end(), Point(3, 3), 1e-9), k_NoIntersection);
  EXPECT_EQ(one.FindPolygonWithHolesContaining(Point(3, 3), 1e-9), one.end());
  // (4, 3) lies on the right side of the hole, and a contour point belongs to the element.
  EXPECT_EQ(one.FindPolygonWithHolesContaining(Point(4, 3), 1e-9), one.begin());

  PolygonWithHolesCollection set(Frame());
  // This square covers [4, 5] by [3, 4], inside the frame's region and touching its hole at x = 4,
  // so some points lie in two elements.
  set.AddPolygonWithHoles(PolygonWithHoles(Square(4, 3, 1), PolygonCollection()));
  set.AddPolygonWithHoles(PolygonWithHoles(Square(20, 0, 1), PolygonCollection()));
  // (10, 5) lies on the frame's outline only.
  EXPECT_EQ(set.ClassifyPointExcept(set.end(), Point(10, 5), 1e-9), k_Intersecting);
  EXPECT_EQ(set.ClassifyPointExcept(set.begin(), Point(10, 5), 1e-9), k_NoIntersection);
  // With the frame left out, the point is still inside the small square.
  EXPECT_EQ(set.ClassifyPointExcept(set.begin(), Point(4.5, 3.5), 1e-9), k_OtherInsideThis);

  // Ties keep the first element; a diagonal one found after the box shrank.
  PolygonWithHolesCollection near(std::vector<PolygonWithHoles>{
      PolygonWithHoles(Square(3, -0.5, 1), PolygonCollection()), PolygonWithHoles(Square(-4, -0.5, 1), PolygonCollection()),
      PolygonWithHoles(Square(1, 1, 1), PolygonCollection())});
  // The two side squares are both 3 away, but the last one has its corner (1, 1) at about 1.41. A
  // search that stopped at the first hit or looked at the axes only would miss it.
  EXPECT_EQ(near.FindNearest(Point(0, 0))->GetPolygon(), Square(1, 1, 1));
  // From here the first square is about 9.82 away, the second 10.12 and the third 11.01.
  EXPECT_EQ(near.FindNearest(Point(0.5, -10))->GetPolygon(), Square(3, -0.5, 1));
  EXPECT_NEAR(near.GetNearestPointTo(Point(0, 0)).GetX(), 1.0, 0);

  // The relation's accuracy: 0.999 x eps passes, below it asserts.
  const Unit eps = set.GetEpsilon();
  AssertRecorder rec;
  set.GetRelationTo(Point(5, 5), eps * 0.999);
  EXPECT_EQ(rec.Count(), 0u);
  set.GetRelationTo(Point(5, 5), eps * 0.99);
  EXPECT_TRUE(rec.Has("accuracy >= pc.GetEpsilon() * 0.999"));
  rec.Reset();
  // GetRelationTo checks the accuracy before it finds the set empty, so an empty set's epsilon
  // must let an accuracy of 0 pass.
  EXPECT_EQ(PolygonWithHolesCollection().GetRelationTo(Point(0, 0), 0), k_NoIntersection);
  EXPECT_EQ(rec.Count(), 0u);

  EXPECT_EQ(set.GetRelationTo(Square(-1, -1, 30), 1e-9), k_ThisInsideOther);
  EXPECT_EQ(set.GetRelationTo(Square(6, 6, 1), 1e-9), k_OtherInsideThis);
  EXPECT_EQ(set.GetRelationTo(Square(2.5, 2.5, 0.5), 1e-9), k_NoIntersection);
  // A point in a hole is not at distance 0: it is measured to the nearest contour, here the hole's
  // lower side y = 2.
  EXPECT_DOUBLE_EQ(set.GetDistanceTo(Point(3, 2.5), k_InfiniteUnit).GetValue(), 0.5);
  // The second argument is an upper bound, and it comes back unchanged when nothing nearer is
  // found.
  EXPECT_EQ(PolygonWithHolesCollection().GetDistanceTo(Point(3, 2.5), Unit(4)), Unit(4));
  const PolygonWithHolesCollection far(PolygonWithHoles(Square(40, 0, 1), PolygonCollection()));
  // The nearest element ends at x = 21 and the other set starts at x = 40.
  EXPECT_DOUBLE_EQ(set.GetDistanceTo(far, k_InfiniteUnit).GetValue(), 19.0);
  EXPECT_FALSE(set.IntersectsWith(far, 1e-9));
  EXPECT_EQ(far.GetRelationTo(set, 1e-9), k_NoIntersection);
}

// Seeded sets of rings: walks of every mode, Find and ClassifyPointExcept
// against brute force over the element vector.
TEST(PolygonWithHolesCollection, RandomSetsAgainstBruteForce) {
  // The fixed seed makes each run draw the same sequence, so a failure can be repeated.
  std::mt19937 rng(32);
  std::uniform_real_distribution<double> pos(-40, 40), size(0.5, 6);
  std::vector<PolygonWithHoles> model;
  for (int i = 0; i < 80; ++i) {
    const Point c(pos(rng), pos(rng));
    const double r = size(rng);
    PolygonWithHoles ring(Polygon(Circle(c, r)), PolygonCollection());
    // About half of the discs get a hole of half their radius, so both kinds of element are mixed
    // in one set.
    if (rng() % 2) ring.AddHole(Polygon(Circle(c, r / 2)));
    model.push_back(ring);
  }
  const PolygonWithHolesCollection set(model);
  for (int q = 0; q < 40; ++q) {
    const Point a(pos(rng), pos(rng));
    const Box query(a.GetX(), a.GetY(), a.GetX() + size(rng), a.GetY() + size(rng));
    for (int mode : {0, 1, 2}) {
      std::vector<PolygonWithHoles> expected, got;
      for (const PolygonWithHoles& e : model) {
        // This spells out the walk modes: 0 yields every element, 1 those that really meet the box
        // and not just by their own box, and 2 those whose box is not inside the query box.
        const bool in = mode == 0 || (mode == 1 ? e.GetBBox().OverlapsWith(query) && e.IntersectsWith(query, 0)
                                                : e.GetBBox().GetRelationTo(query, 0) != k_ThisInsideOther);
        if (in) expected.push_back(e);
      }
      for (auto it = set.BeginInBox(mode, query); it != set.end(); ++it) got.push_back(*it);
      // Comparing whole vectors also checks the order: a walk must yield elements in the order of
      // the set, whatever path it takes through its store.
      ASSERT_EQ(got, expected) << q << " " << mode;
    }
    // The answer for a set is a fold: one element that holds the point inside settles it at once,
    // while a contour hit is kept only if no later element holds the point.
    int expected = k_NoIntersection;
    for (const PolygonWithHoles& e : model) {
      const IntersectionType c = e.ClassifyPoint(a, 1e-9);
      if (c == k_OtherInsideThis) {
        expected = k_OtherInsideThis;
        break;
      }
      if (c == k_Intersecting) expected = k_Intersecting;
    }
    EXPECT_EQ(set.ClassifyPointExcept(set.end(), a, 1e-9), expected) << q;
  }
  // Find looks an element up by value, so the test compares what it returns and not its place.
  for (const PolygonWithHoles& e : model) EXPECT_EQ(*set.Find(e), e);
}

// A large set answers point questions from its grid once it has been asked
// often; the answers match those of a fresh store that walks its tree, and
// every edit drops the grid while other copies keep theirs.
TEST(PolygonWithHolesCollection, PointGridAnswersLikeTheTreeWalkAndEditsDropIt) {
  std::mt19937 rng(43);
  std::uniform_real_distribution<double> pos(-40, 40), size(0.5, 6);
  std::vector<PolygonWithHoles> model;
  for (int i = 0; i < 150; ++i) {
    const Point c(pos(rng), pos(rng));
    const double r = size(rng);
    PolygonWithHoles ring(Polygon(Circle(c, r)), PolygonCollection());
    if (rng() % 2) ring.AddHole(Polygon(Circle(c, r / 2)));
    model.push_back(ring);
  }
  PolygonWithHolesCollection set(model);
  std::vector<Point> points;
  for (int q = 0; q < 200; ++q) points.emplace_back(pos(rng), pos(rng));
  // Centres stay within 40 and radii below 6, so no element passes 46, and 47 is off the box even
  // with the largest accuracy, 0.5.
  for (const Point& far : {Point(100, 0), Point(0, -100), Point(-47, 47)}) points.push_back(far);  // off the set's box
  for (int i = 0; i < 60; ++i) {  // on and beside the outlines and holes
    const PolygonWithHoles& e = model[static_cast<size_t>(i)];
    const Box b = e.GetPolygon().GetBBox();
    points.emplace_back(b.GetMaxX(), (b.GetMinY() + b.GetMaxY()) / 2);
    // The rightmost point of a circle is the middle of its box's right side. Moved out by 1e-7, it
    // is off the contour at accuracy 1e-9 but on it at 1e-6, so the accuracies give different
    // cases.
    points.emplace_back(b.GetMaxX() + 1e-7, (b.GetMinY() + b.GetMaxY()) / 2);
  }
  auto check = [&](const PolygonWithHolesCollection& asked, const std::vector<PolygonWithHoles>& elements) {
    std::unique_ptr<PolygonWithHolesCollection> fresh;
    for (size_t q = 0; q < points.size(); ++q) {
      for (double a : {1e-9, 1e-6, 0.5}) {
        // The reference set is replaced at every fourth point and so gets at most 10 questions,
        // which keeps it on the tree walk instead of building a grid of its own.
        if (!fresh || q % 4 == 0) fresh = std::make_unique<PolygonWithHolesCollection>(elements);
        ASSERT_EQ(asked.GetRelationTo(points[q], a), fresh->GetRelationTo(points[q], a)) << q << " " << a;
      }
    }
  };
  EXPECT_FALSE(set.HasPointGrid());
  // This asks 323 points at 3 accuracies, 969 questions, enough for the set to build its grid
  // along the way. The early answers thus come from the tree and the later ones from the grid.
  check(set, model);
  EXPECT_TRUE(set.HasPointGrid());

  PolygonWithHolesCollection copy = set;  // shares the store and its grid
  EXPECT_TRUE(copy.HasPointGrid());
  const PolygonWithHoles extra(Polygon(Circle(Point(0, 0), 30)), PolygonCollection());
  copy.AddPolygonWithHoles(extra);
  EXPECT_FALSE(copy.HasPointGrid());
  EXPECT_TRUE(set.HasPointGrid());
  std::vector<PolygonWithHoles> grown = model;
  // The addition goes last in the set, so the model has to grow at its end to keep the same order.
  grown.push_back(extra);
  check(copy, grown);
  check(set, model);

  // The new first element equals the last one, so the set now holds the same disc twice, and the
  // answers must still match.
  copy.ModifyPolygonWithHoles(copy.begin(), extra);
  EXPECT_FALSE(copy.HasPointGrid());
  grown.front() = extra;
  check(copy, grown);
}

// Once its elements have built their probes, a large set answers points
// through the probes its grid keeps: near and on the contours, at several
// accuracies (a larger one builds a new probe, which the grid then keeps),
// exactly as a fresh set, drawing the same random numbers.
TEST(PolygonWithHolesCollection, PointGridProbesAnswerAsAFreshSet) {
  std::mt19937 rng(3201);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<PolygonWithHoles> model;
  // The elements are 8 wide and stand 10 apart, which leaves gaps of 2 where points lie outside
  // every element.
  for (int i = 0; i < 64; ++i) {
    const double x0 = 10.0 * (i % 8), y0 = 10.0 * (i / 8);
    PolygonWithHoles r(Polygon(std::vector<Point>{{x0, y0}, {x0 + 8, y0}, {x0 + 8, y0 + 8}, {x0, y0 + 8}}, true),
                       PolygonCollection());
    // Hole centres shift by at most 0.5 and radii stay below 1.5. Centres in a row are then more
    // than 3 apart, so the holes neither overlap nor cross the outline.
    for (int k = 0; k < 4; ++k)
      r.AddHole(Polygon(Circle(Point(x0 + 2 + 4 * (k % 2) + u(rng) - 0.5, y0 + 2 + 4 * (k / 2)), 0.5 + u(rng))));
    model.push_back(r);
  }
  const PolygonWithHolesCollection set(model);
  std::vector<Point> points;
  for (int q = 0; q < 600; ++q) points.emplace_back(80 * u(rng), 80 * u(rng));
  for (int i = 0; i < 64; i += 9) {  // around the contours of some elements
    for (const Arc& e : model[static_cast<size_t>(i)].GetEdges()) {
      const Point at = e.GetMidPoint();
      // The offsets fall on both sides of the accuracies asked below: 5e-7 and 2e-6 around 1e-6,
      // 5e-5 and 2e-4 around 1e-4, and 3e-3 above 1e-3.
      for (const double d : {0.0, 5e-7, 2e-6, 5e-5, 2e-4, 3e-3}) {
        points.push_back(at + Vector(d, 0));
        points.push_back(at + Vector(-d, d));
      }
    }
  }
  // The extra draw after the question shows how many random numbers the question used: with the
  // same seed, two sets that drew differently would nearly always differ in the next number, even
  // if their relations agree.
  auto answer = [](const PolygonWithHolesCollection& s, const Point& p, double a) {
    base::SetRandomSeed_G(7);
    const IntersectionType r = s.GetRelationTo(p, a);
    return std::make_pair(r, base::GetRandomDouble_G());
  };
  // Going back to 1e-6 after 1e-4 matters: a kept probe serves any accuracy up to its own, so
  // these questions go through the coarser one. At 1e-3 the kept probe no longer serves, and the
  // element is asked again.
  for (const double a : {1e-6, 1e-4, 1e-6, 1e-3}) {
    for (int round = 0; round < 4; ++round)  // enough questions for every probe
      for (const Point& p : points) set.GetRelationTo(p, a);
    const PolygonWithHolesCollection fresh(model);
    for (const Point& p : points) ASSERT_EQ(answer(set, p, a), answer(fresh, p, a)) << p.m_X << " " << p.m_Y << " " << a;
  }
  EXPECT_TRUE(set.HasPointGrid());
}

}  // namespace
}  // namespace geom
