/*
 * Exercises PolygonCollection through small hand-placed squares and triangles whose results can be
 * worked out on paper, then through seeded random sets checked against a plain vector of polygons.
 * Copies share one store until a change separates them, so many tests keep a copy, edit the
 * original and check that the copy still holds the old polygons. Iterators come from BeginInBox,
 * which filters by a mode and a query box, and the Walk helper turns such a walk into a vector so
 * that contents and order are compared together. Tests that break a precondition on purpose create
 * an AssertRecorder first and then look up the text or number of the assertions raised.
 */
#include "math/geometry/PolygonCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "math/geometry/Circle.h"
#include "math/geometry/Line.h"
#include "math/geometry/Transformation.h"

namespace geom {
namespace {

// An axis-parallel square with its lower-left corner at (x0, y0), listed counter-clockwise.
// Expected boxes, areas and distances below follow from these three numbers.
Polygon Square(double x0, double y0, double side) {
  return Polygon(std::vector<Point>{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}, true);
}

// A triangle whose box's upper-left corner it leaves empty.
Polygon LowerTriangle(double x0, double y0, double side) {
  return Polygon(std::vector<Point>{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}}, true);
}

// Collects what a filtered walk visits, in visiting order. The plain end() serves as the stop for
// every mode and box, because end positions compare equal whatever walk they belong to.
std::vector<Polygon> Walk(const PolygonCollection& pc, int mode, const Box& box) {
  std::vector<Polygon> ret;
  for (auto it = pc.BeginInBox(mode, box); it != pc.end(); ++it) ret.push_back(*it);
  return ret;
}

TEST(PolygonCollection, EmptyBuiltAppendedAndSharedCopyOnWrite) {
  const PolygonCollection none(std::vector<Polygon>{});
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.size(), 0u);
  EXPECT_TRUE(none.GetBBox().IsEmpty());
  for (int mode : {0, 1, 2}) EXPECT_EQ(none.BeginInBox(mode, k_BigBox), none.end());

  const std::vector<Polygon> v{Square(0, 0, 1), Square(5, 5, 1), Square(-3, 2, 1), Square(9, -4, 2)};
  PolygonCollection pc(v);
  EXPECT_EQ(Walk(pc, 0, k_BigBox), v);
  // The third square sets the left side (-3), the fourth the bottom (-4) and the right (9 + 2 =
  // 11), the second the top (5 + 1 = 6). The areas are 1 + 1 + 1 + 4 = 7, and four squares of four
  // corners give 16 vertices.
  EXPECT_EQ(pc.GetBBox(), Box(-3, -4, 11, 6));
  EXPECT_EQ(pc.GetArea().GetValue(), 7.0);
  EXPECT_EQ(pc.GetVertexCount(), 16);
  EXPECT_EQ(pc.GetFirstVertex(), v[0].GetFirstVertex());

  const PolygonCollection copy = pc;
  EXPECT_TRUE(copy.SharesWith(pc));
  // Adding to a shared collection has to detach it first; otherwise the copy would grow as well.
  // The new square lies left of all the others, so it also shows that position does not affect the
  // order.
  pc.AddPolygon(Square(-100, 0, 1));
  EXPECT_FALSE(copy.SharesWith(pc));
  EXPECT_EQ(copy.size(), 4u);
  EXPECT_EQ(Walk(copy, 0, k_BigBox), v);
  // Stops the test here on a wrong size, since the next check indexes element 4.
  ASSERT_EQ(pc.size(), 5u);
  EXPECT_EQ(pc[4], Square(-100, 0, 1));  // appended last whatever its place
  EXPECT_EQ(pc.GetBBox().GetXRange().GetMin(), -100.0);

  PolygonCollection grown;
  grown.AddPolygon(Square(0, 0, 1));
  EXPECT_EQ(grown.size(), 1u);

  AssertRecorder rec;
  // An empty polygon raises the assertion but is still appended, so the size goes from 1 to 2.
  grown.AddPolygon(Polygon());
  EXPECT_TRUE(rec.Has("!new_polygon.empty()"));
  EXPECT_EQ(grown.size(), 2u);
}

TEST(PolygonCollection, ModifyPolygonKeepsThePlaceAndRefreshesTheBoxes) {
  PolygonCollection pc(std::vector<Polygon>{Square(0, 0, 1), Square(2, 0, 1), Square(4, 0, 1)});
  // ModifyPolygon demands sole ownership of the store, and the iterator must point into that same
  // store. The order is therefore MakeUnique first, then take the iterator, then modify.
  pc.MakeUnique();
  auto it = pc.BeginInBox(0, k_BigBox).GetNext();
  pc.ModifyPolygon(it, Square(2, 0, 1));  // equal: nothing changes
  EXPECT_EQ(pc.GetBBox(), Box(0, 0, 5, 1));
  // Moving the middle square to (50, 50) stretches the total box to 51 on both axes, while the
  // squares at x = 0 and x = 4 hold the lower corner at (0, 0).
  pc.ModifyPolygon(it, Square(50, 50, 1));
  EXPECT_EQ(pc.GetBBox(), Box(0, 0, 51, 51));
  EXPECT_EQ(pc[1], Square(50, 50, 1));
  // The filtered walk finds the square at its new place, so the box used for filtering was renewed
  // together with the polygon.
  EXPECT_EQ(Walk(pc, 1, Box(49, 49, 52, 52)), std::vector<Polygon>{Square(50, 50, 1)});

  // A shared collection refuses, and so does an iterator taken before the
  // copy-on-write step (it points into the store the copy still uses).
  const PolygonCollection copy = pc;
  AssertRecorder rec;
  pc.ModifyPolygon(pc.begin(), Square(-9, -9, 1));
  EXPECT_TRUE(rec.Has("m_ImplRefCounter.IsUniqueOwner()"));
  // Taken while pc and copy still share one store. MakeUnique then gives pc its own store, which
  // leaves this iterator pointing at the one copy holds; a write through it would change copy, so
  // both first squares must stay as they were.
  auto stale = pc.begin();
  pc.MakeUnique();
  pc.ModifyPolygon(stale, Square(-9, -9, 1));
  EXPECT_EQ(copy[0], Square(0, 0, 1));
  EXPECT_EQ(pc[0], Square(0, 0, 1));
  const PolygonCollection other = pc;
  // Here the iterator was started from a different collection object. Sharing the same polygons is
  // not enough: the iterator has to name the very object that is being modified.
  pc.ModifyPolygon(other.begin(), Square(-9, -9, 1));
  EXPECT_TRUE(rec.Has("it.GetContainerCPtr() == this"));
}

TEST(PolygonCollection, IteratorsAcrossCopiesAndReturnsByValue) {
  auto make = [] { return PolygonCollection(std::vector<Polygon>{Square(0, 0, 1), Square(3, 0, 1)}); };
  PolygonCollection pc = make();
  auto it = pc.begin();
  PolygonCollection copy = pc;  // shares the store: `it` still walks it
  pc = PolygonCollection();      // the copy keeps the store alive
  EXPECT_EQ(*it, Square(0, 0, 1));
  ++it;
  EXPECT_EQ(*it, Square(3, 0, 1));
  ++it;
  EXPECT_EQ(it, copy.end());
  // The iterator remembers the address of the object it started from, even though that object has
  // since been assigned an empty collection and the polygons live on through the copy.
  EXPECT_EQ(it.GetContainerCPtr(), &pc);
  EXPECT_EQ(copy.begin().GetContainerCPtr(), &copy);

  // End positions are equal whatever their collection; no state differs.
  EXPECT_EQ(PolygonCollection().end(), copy.end());
  // A default-constructed iterator is a state of its own: equal to another default one, different
  // from an end position, and ordered before begin().
  EXPECT_NE(PolygonCollection::Iterator(), copy.end());
  EXPECT_EQ(PolygonCollection::Iterator(), PolygonCollection::Iterator());
  EXPECT_TRUE(PolygonCollection::Iterator() < copy.begin());
  EXPECT_TRUE(copy.begin() < copy.begin().GetNext());
  EXPECT_EQ(copy.begin().GetNext().GetPrevious(), copy.begin());
  AssertRecorder rec;
  // Stepping back from the first element raises exactly one assertion.
  copy.begin().GetPrevious();
  EXPECT_EQ(rec.Count(), 1u);
}

TEST(PolygonCollection, FilterModes) {
  const Polygon tri = LowerTriangle(0, 0, 10);
  PolygonCollection pc(std::vector<Polygon>{tri, Square(20, 20, 1)});
  // Mode 2: nothing when the query box is the polygon's box, the polygon
  // when the query box lies inside it.
  const PolygonCollection one(tri);
  EXPECT_TRUE(Walk(one, 2, tri.GetBBox()).empty());
  EXPECT_EQ(Walk(one, 2, Box(1, 1, 2, 2)), std::vector<Polygon>{tri});
  // Mode 1 skips a polygon whose box meets the query box while the polygon
  // does not; GetNext steps by boxes alone and stops on it.
  const Box corner(0, 8, 1, 9);
  EXPECT_TRUE(Walk(pc, 1, corner).empty());
  PolygonCollection two(std::vector<Polygon>{Square(0, 8, 1), tri});
  // The first square coincides with the query box, so the walk starts on it. From there GetNext
  // lands on the triangle, whose box meets the query, while ++ also tests the shape itself and
  // runs on to the end.
  auto it = two.BeginInBox(1, corner);
  ASSERT_NE(it, two.end());
  EXPECT_EQ(*it.GetNext(), tri);
  auto stepped = it;
  ++stepped;
  EXPECT_EQ(stepped, two.end());
  // SetQueryBox: later steps use the new box.
  PolygonCollection row(std::vector<Polygon>{Square(0, 0, 1), Square(2, 0, 1), Square(4, 0, 1)});
  auto walk = row.BeginInBox(1, Box(0, 0, 5, 1));
  // The old box would have led to the square at x = 2 next. That one ends at x = 3, short of the
  // new left side 3.5, so the step goes straight to the square at x = 4.
  walk.SetQueryBox(Box(3.5, 0, 5, 1));
  ++walk;
  EXPECT_EQ(*walk, Square(4, 0, 1));
}

TEST(PolygonCollection, StoredFormRoundTripsAndRefusesDamage) {
  // Values such as 0.1 and 1.0 / 3 have no short exact decimal form, and the circle adds a curved
  // edge. The comparisons below are exact, so the packed form must preserve every coordinate bit
  // for bit.
  const PolygonCollection pc(std::vector<Polygon>{Square(0.1, 0.3, 1.0 / 3), Polygon(Circle(Point(5, 5), 0.7)),
                                                  Square(-2, 1, 1e-7)});
  io::CBlock parent(L"parent");
  ASSERT_TRUE(pc.WriteToBlock(parent, L"set"));
  io::CBlock text;
  ASSERT_EQ(io::CBlock::Unpack(parent.Pack(), text), io::k_Read);
  PolygonCollection back;
  ASSERT_EQ(back.ReadFromNamedBlock(text, L"set"), 0);
  EXPECT_EQ(back, pc);
  EXPECT_EQ(back.GetPolygons(), pc.GetPolygons());

  io::CBlock empty_parent(L"p");
  // An empty collection still writes its "polygons" list, with no items. That keeps it distinct
  // from a missing list, which is refused below as damage.
  PolygonCollection().WriteToBlock(empty_parent, L"set");
  const io::CBlock* named = io::FindBlockInBlock_G(empty_parent, L"set");
  ASSERT_NE(named, nullptr);
  const io::CBlock* list = io::FindBlockInBlock_G(*named, L"polygons");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->size(), 0u);
  // Starts with one square so that the read has to clear old contents to pass.
  PolygonCollection e(std::vector<Polygon>{Square(0, 0, 1)});
  EXPECT_EQ(e.ReadFromNamedBlock(empty_parent, L"set"), 0);
  EXPECT_TRUE(e.empty());

  // Items named in another case are accepted.
  io::CBlock cased(L"p");
  {
    io::CBlock set(L"set"), polys(L"polygons");
    Square(1, 1, 1).WriteToBlock(polys, L"Polygon");
    set << std::move(polys);
    cased << std::move(set);
  }
  EXPECT_EQ(back.ReadFromNamedBlock(cased, L"set"), 0);
  EXPECT_EQ(back.size(), 1u);

  // Damage: each answers -1 and leaves the collection as it was.
  auto damaged = [](int kind) {
    io::CBlock p(L"p");
    io::CBlock set(L"set"), polys(L"polygons");
    Square(1, 1, 1).WriteToBlock(polys, L"polygon");
    if (kind == 0) Square(2, 2, 1).WriteToBlock(polys, L"hole");
    if (kind == 1) polys << io::CBlock_named_value(L"polygon", io::CBlock_value(AString(L"x")));
    if (kind == 2) polys << io::CBlock(L"polygon");
    if (kind == 3) {
      set << io::CBlock(L"other");
    } else {
      set << std::move(polys);
    }
    if (kind != 4) p << std::move(set);
    return p;
  };
  for (int kind = 0; kind < 5; ++kind) {
    PolygonCollection keep(std::vector<Polygon>{Square(7, 7, 1)});
    EXPECT_EQ(keep.ReadFromNamedBlock(damaged(kind), L"set"), -1) << kind;
    EXPECT_EQ(keep, PolygonCollection(std::vector<Polygon>{Square(7, 7, 1)})) << kind;
  }
  // Many bad items: the first refuses the read.
  io::CBlock many(L"p");
  {
    io::CBlock set(L"set"), polys(L"polygons");
    for (int i = 0; i < 1000000; ++i) polys << io::CBlock(L"polygon");
    set << std::move(polys);
    many << std::move(set);
  }
  PolygonCollection keep(std::vector<Polygon>{Square(7, 7, 1)});
  EXPECT_EQ(keep.ReadFromNamedBlock(many, L"set"), -1);
  EXPECT_EQ(keep.size(), 1u);
}

TEST(PolygonCollection, RelationsDistancesAndPoints) {
  // Two squares covering x from 0 to 2 and from 4 to 6, both with y from 0 to 2, leaving a gap two
  // wide. Most of the checks place something in that gap or on an edge next to it.
  const PolygonCollection pc(std::vector<Polygon>{Square(0, 0, 2), Square(4, 0, 2)});
  EXPECT_EQ(pc.GetRelationTo(Point(1, 1), 1e-9), k_OtherInsideThis);
  EXPECT_EQ(pc.GetRelationTo(Point(2, 1), 1e-9), k_Intersecting);
  EXPECT_EQ(pc.GetRelationTo(Point(3, 1), 1e-9), k_NoIntersection);
  EXPECT_EQ(pc.GetRelationTo(Square(-1, -1, 10), 1e-9), k_ThisInsideOther);
  EXPECT_EQ(pc.GetRelationTo(Square(-1, -1, 4), 1e-9), k_Intersecting);  // only one inside
  // Both ends lie inside a square, but the segment crosses the gap, so it is not inside the
  // collection as a whole.
  EXPECT_EQ(pc.GetRelationTo(Segment(Point(1, 1), Point(5, 1)), 1e-9), k_Intersecting);
  EXPECT_EQ(PolygonCollection().GetRelationTo(Point(1, 1), 1e-9), k_NoIntersection);
  EXPECT_FALSE(PolygonCollection().IntersectsWith(Point(1, 1), 1e-9));
  // The segment runs through the gap and comes nearest at the corner (4, 2), about 0.87 away. An
  // accuracy of 1.0 therefore counts as contact and 1e-9 does not.
  EXPECT_TRUE(pc.IntersectsWith(Segment(Point(3, 1), Point(3.5, 5)), 1.0));
  EXPECT_FALSE(pc.IntersectsWith(Segment(Point(3, 1), Point(3.5, 5)), 1e-9));
  EXPECT_TRUE(pc.IntersectsWith(Line(Point(3, -5), Point(3, 5)), 1.0));
  // A default box is empty and meets nothing, however generous the accuracy.
  EXPECT_FALSE(pc.IntersectsWith(Box(), 1.0));

  EXPECT_DOUBLE_EQ(pc.GetDistanceTo(Point(3, 1), k_InfiniteUnit).GetValue(), 1.0);
  // The second argument is an upper bound that is returned unless something closer is found. The
  // true distance is 1.0, so a bound of 0.5 comes back, and an empty collection hands back
  // whatever bound it got.
  EXPECT_EQ(pc.GetDistanceTo(Point(3, 1), Unit(0.5)), Unit(0.5));  // the bound: nothing closer
  EXPECT_EQ(pc.GetDistanceTo(Point(3, 1), k_NullUnit), k_NullUnit);
  EXPECT_EQ(PolygonCollection().GetDistanceTo(Point(3, 1), Unit(7)), Unit(7));
  const DistanceSegment ds = pc.GetDistanceSegmentTo(Point(3, 10), DistanceSegment(k_InfiniteUnit));
  // From (3, 10) the corners (2, 2) and (4, 2) are equally near, each 1 across and 8 down. The
  // segment ends at the queried point, so it starts on the collection.
  EXPECT_DOUBLE_EQ(ds.GetLength().GetValue(), std::hypot(1.0, 8.0));
  EXPECT_EQ(ds.GetSegment().GetEnd(), Point(3, 10));
  const DistanceSegment bound(Unit(0.25));
  EXPECT_EQ(pc.GetDistanceSegmentTo(Point(3, 1), bound), bound);
  // The corners (2, 0) and (4, 0) are equally far from (3, -5); the polygon that comes first in
  // the sequence supplies the answer.
  EXPECT_EQ(pc.GetNearestPointTo(Point(3, -5)), Point(2, 0));

  // Collections against collections.
  const PolygonCollection right(std::vector<Polygon>{Square(10, 0, 1)});
  EXPECT_DOUBLE_EQ(pc.GetDistanceTo(right, k_InfiniteUnit).GetValue(), 4.0);
  EXPECT_DOUBLE_EQ(pc.GetDistanceSegmentTo(right, DistanceSegment(k_InfiniteUnit)).GetLength().GetValue(), 4.0);
  EXPECT_EQ(pc.GetRelationTo(right, 1e-9), k_NoIntersection);
  const PolygonCollection around(std::vector<Polygon>{Square(-1, -1, 10)});
  EXPECT_EQ(pc.GetRelationTo(around, 1e-9), k_ThisInsideOther);
  EXPECT_EQ(around.GetRelationTo(pc, 1e-9), k_OtherInsideThis);
  EXPECT_TRUE(around.IntersectsWith(pc, 1e-9));
}

TEST(PolygonCollection, NearestContainingAndClassification) {
  // Two squares at distance 1 from (0, 0): the first in sequence wins; a
  // square reached diagonally, nearer, is still found after the box shrank.
  const PolygonCollection ties(std::vector<Polygon>{Square(1, -0.5, 1), Square(-2, -0.5, 1)});
  EXPECT_EQ(*ties.FindNearest(Point(0, 0)), Square(1, -0.5, 1));
  const PolygonCollection diag(std::vector<Polygon>{Square(3, -0.5, 1), Square(-20, 0, 1), Square(1, 1, 1)});
  // The distances are 3 to the first square, 19 to the second and about 1.41 to the corner (1, 1)
  // of the third. Stopping at the first hit, or looking along the axes alone, would give the wrong
  // square.
  EXPECT_EQ(*diag.FindNearest(Point(0, 0)), Square(1, 1, 1));
  EXPECT_EQ(*diag.FindNearest(Point(3.5, 0)), Square(3, -0.5, 1));  // inside: distance 0
  AssertRecorder rec;
  EXPECT_EQ(PolygonCollection().FindNearest(Point(0, 0)), PolygonCollection().end());
  EXPECT_TRUE(rec.Has("!empty()"));

  EXPECT_EQ(*diag.FindPolygonContaining(Point(1.5, 1.5), 1e-9), Square(1, 1, 1));
  EXPECT_EQ(diag.FindPolygonContaining(Point(0, 0), 1e-9), diag.end());

  const PolygonCollection two(std::vector<Polygon>{Square(0, 0, 2), Square(1, -1, 4)});
  auto first = two.begin();
  // Passing end() leaves no polygon out. The point (0, 1) is on the left edge of the first square
  // and outside the second, which begins at x = 1, so excluding the first changes the answer to no
  // intersection.
  EXPECT_EQ(two.ClassifyPointExcept(two.end(), Point(0, 1), 1e-9), k_Intersecting);
  EXPECT_EQ(two.ClassifyPointExcept(first, Point(0, 1), 1e-9), k_NoIntersection);
  // This point lies in both squares, so it is still inside after the first is left out.
  EXPECT_EQ(two.ClassifyPointExcept(first, Point(1.5, 1), 1e-9), k_OtherInsideThis);
  // Just outside the box: 0 whatever the accuracy.
  EXPECT_EQ(two.ClassifyPointExcept(two.end(), Point(-1e-12, 1), 1e-6), k_NoIntersection);
}

TEST(PolygonCollection, CrossingsAndSelfIntersection) {
  const PolygonCollection corner(std::vector<Polygon>{Square(0, 0, 1), Square(1, 1, 1)});
  // Touching at one corner counts as self-intersection, and the shared point is reported once
  // although two edges of each square end there.
  EXPECT_EQ(corner.GetIntersectionPoints(1e-9), std::vector<Point>{Point(1, 1)});
  EXPECT_TRUE(corner.IsSelfIntersecting(1e-9));
  const PolygonCollection apart(std::vector<Polygon>{Square(0, 0, 1), Square(3, 0, 1)});
  EXPECT_FALSE(apart.IsSelfIntersecting(1e-9));
  EXPECT_TRUE(apart.GetIntersectionPoints(1e-9).empty());
  const PolygonCollection overlapping(std::vector<Polygon>{Square(0, 0, 2), Square(1, 1, 2)});
  EXPECT_TRUE(overlapping.IsSelfIntersecting(1e-9));
  // The outlines cross where x = 1 meets y = 2 and where x = 2 meets y = 1. Comparing whole
  // vectors fixes the order too, here by rising x.
  EXPECT_EQ(overlapping.GetIntersectionPoints(1e-9), (std::vector<Point>{Point(1, 2), Point(2, 1)}));
  const PolygonCollection other(std::vector<Polygon>{Square(1, 1, 2)});
  EXPECT_EQ(apart.GetIntersectionPoints(other, 1e-9), (std::vector<Point>{Point(1, 1), Point(3, 1)}));
  EXPECT_EQ(apart.GetIntersectionPoints(Point(0.5, 0.5), 1e-9), std::vector<Point>{Point(0.5, 0.5)});
  EXPECT_TRUE(apart.GetIntersectionPoints(Point(2, 0.5), 1e-9).empty());

  PolygonCollection a(std::vector<Polygon>{Square(0, 0, 2)});
  PolygonCollection b(std::vector<Polygon>{Square(1, 1, 2), Square(5, 5, 1)});
  // Copies taken before the split, which modifies both operands; the four-vertex check on a0 below
  // shows that the change stayed out of the shared store.
  const PolygonCollection a0 = a, b0 = b;
  EXPECT_TRUE(a.SplitAtCrossings(b, 1e-9));
  // The two outlines cross twice, and each crossing becomes a vertex in both squares: 4 + 2 = 6.
  // The square at (5, 5) meets nothing and stays as it is.
  EXPECT_EQ(a[0].GetVertexCount(), 6);
  EXPECT_EQ(b[0].GetVertexCount(), 6);
  EXPECT_EQ(b[1], Square(5, 5, 1));
  EXPECT_EQ(a0[0].GetVertexCount(), 4);
  PolygonCollection c(std::vector<Polygon>{Square(10, 10, 1)});
  EXPECT_FALSE(c.SplitAtCrossings(b, 1e-9));
}

TEST(PolygonCollection, TransformsShareWhenNothingChangesAndClipsOrderPieces) {
  // The right-hand square is stored first, so that the order along a clipped segment differs from
  // the order in the collection.
  const PolygonCollection pc(std::vector<Polygon>{Square(4, 0, 1), Square(0, 0, 1)});
  EXPECT_TRUE(pc.GetTranslated(Vector(0, 0)).SharesWith(pc));
  EXPECT_TRUE(pc.GetRotated(Rotation{Point(1, 1), Angle()}).SharesWith(pc));
  EXPECT_TRUE(pc.GetScaled(Scaling{Point(1, 1), 1.0}).SharesWith(pc));
  EXPECT_TRUE(pc.GetTransformed(Transformation()).SharesWith(pc));
  EXPECT_TRUE(pc.GetRounded(k_NullUnit).SharesWith(pc));
  EXPECT_EQ(pc.GetTranslated(Vector(1, 2))[0], Square(5, 2, 1));
  EXPECT_EQ(pc.GetTranslated(Vector(1, 2)).GetTranslatedInverse(Vector(1, 2)), pc);
  // With no arcs to merge the operation reports no success, yet its value is still usable: it is
  // the unchanged collection, sharing the same store.
  EXPECT_FALSE(pc.MergeConsecutiveArcs(1e-9).m_Success);
  EXPECT_TRUE(pc.MergeConsecutiveArcs(1e-9).m_Value.SharesWith(pc));

  const std::vector<Segment> pieces = pc.ClipSegment(Segment(Point(-1, 0.5), Point(6, 0.5)), 1e-9);
  ASSERT_EQ(pieces.size(), 2u);
  // Pieces follow the direction of the segment, so the one from x = 0 to 1 comes first although
  // its square is stored second.
  EXPECT_EQ(pieces[0], Segment(Point(0, 0.5), Point(1, 0.5)));
  EXPECT_EQ(pieces[1], Segment(Point(4, 0.5), Point(5, 0.5)));
  EXPECT_TRUE(pc.ClipSegment(Segment(Point(-1, 5), Point(6, 5)), 1e-9).empty());
  EXPECT_TRUE(pc.ClipLine(Line(Point(-1, 5), Point(6, 5)), 1e-9).empty());
  EXPECT_EQ(pc.ClipLine(Line(Point(-1, 0.5), Point(6, 0.5)), 1e-9).size(), 2u);

  // A point tree away from every polygon changes nothing; one near a corner
  // snaps that polygon and keeps the other.
  const PointTree far(std::vector<Point>{Point(100, 100)}, true);
  EXPECT_FALSE(pc.SnapToPoints(far, 1e-3).m_Success);
  // The point is 0.0005 from the corner (0, 0) of the second square, within the 1e-3 tolerance,
  // and nearly 4 away from the first, which must come out unchanged.
  const PointTree near(std::vector<Point>{Point(0.0005, 0)}, true);
  const OptionalValue_T<PolygonCollection> snapped = pc.SnapToPoints(near, 1e-3);
  EXPECT_TRUE(snapped.m_Success);
  ASSERT_EQ(snapped.m_Value.size(), 2u);
  EXPECT_EQ(snapped.m_Value[0], Square(4, 0, 1));
}

// Seeded random sets: walks and Find against brute force, the order, stored
// forms and edits against a vector model with copies taken between edits.
TEST(PolygonCollection, RandomSetsAgainstAVectorModel) {
  // A fixed seed makes a failing round repeatable. Adding or reordering draws changes all the data
  // that follows.
  std::mt19937 rng(20261215);
  std::uniform_real_distribution<double> pos(-50, 50), size(0.1, 8);
  auto random_polygon = [&] {
    const double x = pos(rng), y = pos(rng), s = size(rng);
    switch (rng() % 3) {
      case 0: return Square(x, y, s);
      case 1: return LowerTriangle(x, y, s);
      default: return Polygon(Circle(Point(x, y), s / 2));
    }
  };
  for (int round = 0; round < 12; ++round) {
    std::vector<Polygon> model;
    const int n = 1 + static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i) model.push_back(random_polygon());
    PolygonCollection pc(model);
    std::vector<std::pair<PolygonCollection, std::vector<Polygon>>> snapshots;
    for (int edit = 0; edit < 20; ++edit) {
      if (rng() % 2) {
        model.push_back(random_polygon());
        pc.AddPolygon(model.back());
      } else {
        const size_t k = rng() % model.size();
        model[k] = random_polygon();
        // The snapshot taken after the previous edit shares the store, so ownership has to be
        // regained before each modification, and the iterator fetched only afterwards. Appending
        // needs no such step.
        pc.MakeUnique();
        auto it = pc.begin();
        for (size_t j = 0; j < k; ++j) ++it;
        pc.ModifyPolygon(it, model[k]);
      }
      snapshots.emplace_back(pc, model);
    }
    // Checked after all the edits, so a change that leaked into an earlier copy would show up
    // against the model saved with it.
    for (const auto& [copy, expected] : snapshots) ASSERT_EQ(copy.GetPolygons(), expected);
    Box all;
    for (const Polygon& p : model) all.Unite(p.GetBBox());
    ASSERT_EQ(pc.GetBBox(), all);

    for (int q = 0; q < 30; ++q) {
      const Box query(pos(rng), pos(rng), pos(rng), pos(rng));
      std::vector<Polygon> m0, m1, m2;
      // The three modes in plain form: 0 takes everything and ignores the query, 1 wants the box
      // and then the shape itself to meet the query, 2 drops polygons whose box lies inside the
      // query. Mode 2 thus also returns polygons far away from it.
      for (const Polygon& p : model) {
        m0.push_back(p);
        if (p.GetBBox().OverlapsWith(query) && p.IntersectsWith(query, k_NullUnit)) m1.push_back(p);
        if (p.GetBBox().GetRelationTo(query, k_NullUnit) != k_ThisInsideOther) m2.push_back(p);
      }
      ASSERT_EQ(Walk(pc, 0, query), m0);
      ASSERT_EQ(Walk(pc, 1, query), m1);
      ASSERT_EQ(Walk(pc, 2, query), m2);
    }
    for (const Polygon& p : model) {
      auto it = pc.Find(p);
      ASSERT_NE(it, pc.end());
      // Compares by value and not by position, as Find looks for an equal polygon.
      ASSERT_EQ(*it, p);
    }
    // Far outside the range the random positions are drawn from, so no polygon can match.
    ASSERT_EQ(pc.Find(Square(500, 500, 1)), pc.end());

    io::CBlock parent(L"p");
    pc.WriteToBlock(parent, L"set");
    io::CBlock text;
    ASSERT_EQ(io::CBlock::Unpack(parent.Pack(), text), io::k_Read);
    PolygonCollection back;
    ASSERT_EQ(back.ReadFromNamedBlock(text, L"set"), 0);
    ASSERT_EQ(back, pc);
  }

  // operator< is a strict weak order on small random sets.
  std::vector<PolygonCollection> sets;
  for (int i = 0; i < 40; ++i) {
    std::vector<Polygon> v;
    // Up to two squares from only six possible places give 1 + 6 + 36 = 43 different sequences.
    // Equal sets and shared beginnings are therefore likely among the 40, which is what tests the
    // ordering.
    for (int k = 0, n = static_cast<int>(rng() % 3); k < n; ++k) v.push_back(Square(rng() % 3, rng() % 2, 1));
    sets.emplace_back(v);
  }
  for (const auto& a : sets) {
    EXPECT_FALSE(a < a);
    for (const auto& b : sets) {
      if (a < b) {
        EXPECT_FALSE(b < a);
      }
      const bool equivalent = !(a < b) && !(b < a);
      // Two sets of which neither is less than the other must be equal, so the order may not treat
      // differing collections as ties.
      EXPECT_EQ(equivalent, a == b);
      for (const auto& c : sets) {
        if (a < b && b < c) {
          EXPECT_TRUE(a < c);
        }
      }
    }
  }
}

}  // namespace
}  // namespace geom
