/*
 * Checks closed contours made of straight and arc edges, both as filled regions (Polygon) and as
 * bare outlines (PolyArc). Nearly all tests put their inputs and expected values in a local table
 * and loop over it, with SCOPED_TRACE naming the row that fails. Expected numbers come from plain
 * geometry and are compared exactly where the arithmetic permits, otherwise within a small
 * tolerance. The contrast between region and outline runs through the tests: a point in the middle
 * of a square has distance 0 to the polygon but a positive distance to its contour. Distance
 * queries take an upper bound and return that bound when nothing nearer exists, so an infinite
 * bound asks for the true distance.
 */
#include "math/geometry/Polygon.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "host/plinth/QuoDebug.h"
#include "math/geometry/Circle.h"
#include "math/geometry/CircleSlice.h"
#include "math/geometry/GeomDump.h"
#include "math/geometry/Line.h"
#include "math/geometry/Transformation.h"
#include "math/geometry/Triangle.h"
#include "plinthutils/Random.h"

namespace geom {
namespace {

// Vertices run counter-clockwise from the lower left corner, so the edges come out as bottom,
// right, top, left. Square(6, 0, 1) spans x from 6 to 7 and y from 0 to 1.
Polygon Square(double x0, double y0, double side) {
  return Polygon(std::vector<Point>{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}, true);
}

// The flag passed as true asks for the contour to be turned counter-clockwise, so each clockwise
// input in the table must still end with a positive area. The Unit argument means different
// things: for a segment it is the full width, so length 3 and width 1 give 3 + pi/4 (end caps of
// radius 0.5), while for a box it is the margin added on each side, so a 2 by 1 box with 0.5 gives
// 2 + 6 * 0.5 + pi * 0.25.
TEST(Polygon, ConstructorsGiveClosedCounterClockwiseContours) {
  const double pi = M_PI;
  struct Case {
    const char* name;
    Polygon pg;
    // An arc counts as one edge, so a circle has 1, and a box with rounded corners has 4 sides
    // plus 4 corner arcs. A repeated closing vertex adds no edge.
    int edges;
    double area;
  };
  const Case cases[] = {
      {"empty", Polygon(), 0, 0},
      {"cw vertices oriented", Polygon(std::vector<Point>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true), 4, 1},
      {"repeated last vertex", Polygon(std::vector<Point>{{0, 0}, {2, 0}, {0, 2}, {0, 0}}, true), 3, 2},
      {"segments", Polygon(std::vector<Segment>{Segment(Point(0, 0), Point(0, 2)), Segment(Point(0, 2), Point(2, 0)),
                                                Segment(Point(2, 0), Point(0, 0))},
                           true),
       3, 2},
      {"circle", Polygon(Circle(Point(1, 1), 2)), 1, 4 * pi},
      {"point circle", Polygon(Circle(Point(1, 1), 0)), 1, 0},
      {"arc there and back", Polygon(Arc(Segment(Point(1, 0), Point(-1, 0)), -1.0)), 2, 0},
      {"cw triangle", Polygon(Triangle(Point(0, 0), Point(0, 2), Point(2, 0))), 3, 2},
      {"cw slice", Polygon(CircleSlice(Arc(Segment(Point(-1, 0), Point(1, 0)), 1.0))), 2, pi / 2},
      {"thick segment", Polygon(Segment(Point(0, 0), Point(3, 0)), Unit(1.0)), 4, 3 + pi / 4},
      {"thick point", Polygon(Segment(Point(2, 2), Point(2, 2)), Unit(1.0)), 1, pi / 4},
      {"thin segment", Polygon(Segment(Point(0, 0), Point(3, 0)), Unit(0.0)), 2, 0},
      {"rounded box", Polygon(Box(0, 0, 2, 1), Unit(0.5)), 8, 2 + 2 * 0.5 * 3 + pi * 0.25},
      {"sharp box", Polygon(Box(0, 0, 2, 1), Unit(0.0)), 4, 2},
      {"flat box", Polygon(Box(0, 0, 2, 0), Unit(0.5)), 4, 2 + pi * 0.25},
      {"empty box", Polygon(Box(), Unit(0.5)), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.pg.size(), c.edges);
    EXPECT_EQ(c.pg.GetPolyArc().GetOpenClosed(), k_Closed);
    // The tolerance is relative with an absolute floor: an expected area of 0 still allows 1e-14,
    // and 4 * pi allows about 1.4e-13.
    EXPECT_NEAR(c.pg.GetArea().GetValue(), c.area, 1e-14 * (1 + c.area));
    if (!c.pg.empty()) {
      // Skipped for an empty polygon, which has no edges to chain together.
      EXPECT_TRUE(IsPolyArcSequence_G(c.pg.GetEdges(), k_Closed));
    }
  }
  // The circle starts east of its centre and turns counter-clockwise.
  const Arc e = Polygon(Circle(Point(1, 1), 2)).GetEdges().front();
  // A full circle is an arc whose chord has zero length. Its height is minus the diameter, here -4
  // for radius 2, and the negative sign means a counter-clockwise turn. Such a chord has no
  // direction of its own, so an azimuth is passed as well.
  EXPECT_EQ(e, Arc(Segment(Point(3, 1)), Unit(-4.0), k_Azimuth_180));
  // Without the flag a clockwise contour stays clockwise; GetArea reports it.
  const Polygon cw(std::vector<Point>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, false);
  // The recorder has to exist before GetArea runs, because the report is raised inside that call.
  // The call still returns the signed value -1 afterwards.
  AssertRecorder rec;
  EXPECT_EQ(cw.GetArea().GetValue(), -1);
  EXPECT_TRUE(rec.Has("ret >= k_Area_0"));
}

// Each recogniser is the inverse of a constructor: a polygon built from an arc, a segment of width
// 0 or a circle must be recognised and hand back an equal object through the pointer. The pointer
// may be left out when only the yes or no matters.
TEST(Polygon, ShapeTests) {
  const Arc upper(Segment(Point(1, 0), Point(-1, 0)), -1.0);
  Arc arc;
  // This polygon has two edges, the arc and its way back, and encloses nothing; IsArc returns the
  // arc as it was given.
  EXPECT_TRUE(Polygon(upper).IsArc(&arc));
  EXPECT_EQ(arc, upper);
  EXPECT_FALSE(Square(0, 0, 1).IsArc());
  Segment s;
  EXPECT_TRUE(Polygon(Segment(Point(0, 0), Point(3, 0)), Unit(0.0)).IsSegment(0, &s));
  EXPECT_EQ(s, Segment(Point(0, 0), Point(3, 0)));
  EXPECT_FALSE(Polygon(upper).IsSegment(0));
  Circle c;
  EXPECT_TRUE(Polygon(Circle(Point(1, 1), 2)).IsCircle(0, &c));
  EXPECT_EQ(c, Circle(Point(1, 1), 2));
  EXPECT_FALSE(Polygon().IsCircle(1));
  // A circle of radius 0 keeps its single edge but counts as a point.
  EXPECT_TRUE(Polygon(Circle(Point(1, 1), 0)).IsPoint(0));
}

TEST(Polygon, OrderAndEquality) {
  const Polygon tri(std::vector<Point>{{100, 100}, {101, 100}, {100, 101}}, true);
  const Polygon sq = Square(0, 0, 1);
  EXPECT_TRUE(tri < sq);  // fewer edges first, whatever the boxes
  EXPECT_FALSE(sq < tri);
  // Both have four edges, so the count cannot decide and the smaller square comes first. The next
  // check compares equal squares, where a strict order must answer false.
  EXPECT_TRUE(Square(0, 0, 1) < Square(0, 0, 2));
  EXPECT_FALSE(sq < Square(0, 0, 1));
  const Polygon a(std::vector<Arc>{Arc(Segment(Point(0, 0), Point(1, 0)), -0.5), Arc(Segment(Point(1, 0), Point(0, 0)),
                                                                                     -0.5)},
                  true);
  const Polygon b(std::vector<Arc>{Arc(Segment(Point(0, 0), Point(1, 0)), -0.5), Arc(Segment(Point(1, 0), Point(0, 0)),
                                                                                     -0.25)},
                  false);
  // Demands that exactly one of the two directions holds, without fixing which polygon comes
  // first. A false in both directions would make two different polygons look equivalent to a
  // sorted container.
  EXPECT_NE(a < b, b < a);  // same boxes, decided by the edges
  // The squares differ by a shift of 1e-9, which lies between the two tolerances: equal at 1e-8,
  // different at 1e-10.
  EXPECT_TRUE(sq.IsEqualTo(Square(1e-9, 0, 1), 1e-8));
  EXPECT_FALSE(sq.IsEqualTo(Square(1e-9, 0, 1), 1e-10));
  EXPECT_EQ(sq.GetRounded(0), sq);
}

// Every transform keeps a counter-clockwise polygon counter-clockwise, with
// the same area times the square of the scale.
TEST(Polygon, TransformsKeepCounterClockwise) {
  // The shape is deliberately uneven. The right side bulges outwards as a half circle of radius 1
  // and adds pi/2, while the left side has a positive height and bends inwards, removing about
  // 0.699. That makes the area about 4.872, and a transform that got the sign of an arc height
  // wrong would change it.
  const Polygon pg(std::vector<Arc>{Arc(Segment(Point(0, 0), Point(2, 0))), Arc(Segment(Point(2, 0), Point(2, 2)), -1.0),
                                    Arc(Segment(Point(2, 2), Point(0, 2))), Arc(Segment(Point(0, 2), Point(0, 0)), 0.5)},
                   true);
  const double area = pg.GetArea().GetValue();
  struct Case {
    const char* name;
    Polygon out;
    // The size of the factor without its sign. In the plane a scaling by -1 is a half turn, which
    // keeps the orientation, so the area stays positive.
    double scale;
  };
  const Case cases[] = {
      {"translate", pg.GetTranslated(Vector(3, -4)), 1},
      {"minus", pg - Vector(3, -4), 1},
      {"rotate", pg.GetRotated(Rotation{Point(1, 1), k_Degree_30}), 1},
      {"rotate inverse", pg.GetRotatedInverse(Rotation{Point(1, 1), k_Degree_30}), 1},
      {"scale 2", pg.GetScaled(Scaling{Point(1, 0), 2.0}), 2},
      {"scale -1", pg.GetScaled(Scaling{Point(1, 0), -1.0}), 1},
      {"scale -0.5", pg.GetScaled(Scaling{Point(0, 0), -0.5}), 0.5},
      {"mirror", pg.GetMirrored(Line(Point(0, 0), Point(1, 2))), 1},
      {"mirroring transform", pg.GetTransformed(Transformation(Line(Point(0, 5), Point(1, 5)))), 1},
      {"scaling transform", pg.GetTransformed(Transformation(3.0, Point(1, 1))), 3},
      {"rounded", pg.GetRounded(0.25), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A reflection reverses the sense of turning, so the mirrored results only pass if the contour
    // is also reversed. Checking the orientation separately from the area tells the two kinds of
    // error apart.
    EXPECT_EQ(c.out.GetPolyArc().GetOrientation(), k_CCW);
    // Area grows with the square of the scale: factor 3 gives 9 times the area, factor -0.5 a
    // quarter of it.
    EXPECT_NEAR(c.out.GetArea().GetValue(), area * c.scale * c.scale, 1e-12);
  }
  // Mirroring twice gives the polygon back when the mirroring is exact.
  const Line axis(Point(0, 0), Point(1, 0));
  // Reflection in the x-axis merely negates y, which loses no digits, so exact equality may be
  // demanded. The slanted axis used in the table would round.
  EXPECT_EQ(pg.GetMirrored(axis).GetMirrored(axis), pg);
  EXPECT_EQ(pg.GetScaled(Scaling{Point(0, 0), 1.0}), pg);
}

// Covers the way out to a block and back, then the failing reads. The results seen here are 0 for
// success, 2 when the named block is absent and -1 when the block is there but holds no usable
// closed contour.
TEST(Polygon, StoredForm) {
  const Polygon pg(std::vector<Arc>{Arc(Segment(Point(1, 0), Point(-1, 0)), -1.0),
                                    Arc(Segment(Point(-1, 0), Point(1, 0)), -0.25)},
                   true);
  io::CBlock parent(L"parent");
  ASSERT_TRUE(pg.WriteToBlock(parent, L"outline"));
  io::CBlock back_text;
  // Going through the packed text, rather than reading from parent directly, makes the coordinates
  // and arc heights survive the text form too; the comparison with pg is exact.
  ASSERT_EQ(io::CBlock::Unpack(parent.Pack(), back_text), io::k_Read);
  Polygon back;
  ASSERT_EQ(back.ReadFromNamedBlock(back_text, L"outline"), 0);
  EXPECT_EQ(back, pg);

  const Polygon before = Square(0, 0, 1);
  Polygon target = before;
  EXPECT_EQ(target.ReadFromNamedBlock(parent, L"missing"), 2);
  // An open contour is no polygon outline.
  io::CBlock open_block(L"open");
  PolyArc(k_Open, std::vector<Point>{{0, 0}, {1, 0}, {1, 1}}).WriteToBlock(open_block);
  EXPECT_EQ(target.ReadFromBlock(open_block), -1);
  io::CBlock damaged(L"d");
  // The block claims to be closed but carries no edges.
  damaged << io::CNamed_value_manip<bool>(L"closed", true);
  EXPECT_EQ(target.ReadFromBlock(damaged), -1);
  // Comparing the data pointers is stricter than comparing values: after three failed reads the
  // target must still share the storage it got when it was copied from before. A read that filled
  // the target first and checked later would fail here.
  EXPECT_EQ(target.GetPolyArc().GetImplementation().m_DataPtr, before.GetPolyArc().GetImplementation().m_DataPtr);

  std::wstring dump;
  // The sink holds a reference to the local string, so the old sink has to be put back before dump
  // goes out of scope.
  const auto old = SetQuoDebugSink_G([&](int, const AString& t) { dump += t.str(); });
  Square(0, 0, 2).Dump();
  SetQuoDebugSink_G(old);
  EXPECT_NE(dump.find(L"   Area: 4.\n"), std::wstring::npos);
  EXPECT_FALSE(IsGeomDumpOn_G());
}

TEST(Polygon, PointInside) {
  // Points that quarter turns cannot decide are perturbed, and the fixed seed keeps the run
  // repeatable.
  base::SetRandomSeed_G(7);
  const Polygon sq = Square(0, 0, 4);
  const Polygon cw(std::vector<Point>{{0, 0}, {0, 4}, {4, 4}, {4, 0}}, false);
  // A V-notch from the top down to (2, 1): points level with a vertex cannot
  // be decided by quarter turns and go through the perturbation.
  const Polygon notch(std::vector<Point>{{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}, true);
  struct Case {
    const char* name;
    // Null selects the empty polygon declared below the table, and also skips the invariance
    // checks, which need at least one edge.
    const Polygon* pg;
    Point p;
    // How far outside the contour a point may lie and still count as inside. A point 1e-9 to the
    // right of the edge x = 4 is outside for 0 and inside for 1e-8.
    double accuracy;
    bool inside;
  };
  const Case cases[] = {
      {"centre", &sq, Point(2, 2), 0, true},
      {"on an edge, accuracy 0", &sq, Point(4, 1), 0, true},
      {"at a vertex", &sq, Point(4, 4), 0, true},
      {"just outside", &sq, Point(4 + 1e-9, 1), 0, false},
      {"just outside within the accuracy", &sq, Point(4 + 1e-9, 1), 1e-8, true},
      {"far", &sq, Point(10, 1), 0, false},
      {"clockwise contour centre", &cw, Point(1, 3), 0, true},
      {"clockwise contour outside", &cw, Point(-1, 3), 0, false},
      {"level with the notch vertex, inside", &notch, Point(0.3, 1), 0, true},
      {"level with the top vertices, outside", &notch, Point(2, 4), 0, false},
      {"in the notch", &notch, Point(2, 3), 0, false},
      {"on the bottom edge", &notch, Point(2, 0), 1e-12, true},
      {"empty", nullptr, Point(0, 0), 0, false},
  };
  const Polygon empty;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Polygon& pg = c.pg ? *c.pg : empty;
    EXPECT_EQ(pg.IsPointInside(c.p, c.accuracy), c.inside);
    // Invariance: reversing, rotating the start vertex and an exact shift
    // keep the answer.
    if (c.pg) {
      // The flag must be false here; true would turn the reversed contour back to
      // counter-clockwise and the check would test nothing new.
      const Polygon rev(pg.GetPolyArc().GetReversed(), false);
      EXPECT_EQ(rev.IsPointInside(c.p, c.accuracy), c.inside);
      std::vector<Arc> e = pg.GetEdges();
      // Moves the first edge to the end, so the contour starts one vertex later. begin() + 1 is
      // valid because each polygon reached here has edges.
      std::rotate(e.begin(), e.begin() + 1, e.end());
      EXPECT_EQ(Polygon(e, false).IsPointInside(c.p, c.accuracy), c.inside);
      // The offsets are whole numbers, so the integer corners stay exact and the shape is not
      // distorted by the move.
      EXPECT_EQ(pg.GetTranslated(Vector(64, -32)).IsPointInside(c.p + Vector(64, -32), c.accuracy), c.inside);
    }
  }
  // A degenerate polygon: outside its box is outside without counting.
  const Polygon flat(Segment(Point(0, 0), Point(2, 0)), Unit(0.0));
  // The polygon has no height at all, so even 1e-300 above it is outside its box.
  EXPECT_FALSE(flat.IsPointInside(Point(1, 1e-300), 0));
  EXPECT_TRUE(flat.IsPointInside(Point(1, 0), 0));
}

// A square whose bottom side arcs by h (below it for a negative h): the
// slice of a nearly straight side lost its digits through the side's far
// centre, and so did the winding count of points in its bulge ("qi.m_Success
// && qi.m_Value % 4 == 0" and the answer outside for a point inside).
TEST(Polygon, NearlyStraightSidesKeepTheirAreaAndTheirBulge) {
  base::SetRandomSeed_G(81);
  for (const Point& at : {Point(0, 0), Point(1000, 1000), Point(1e5, 1e5)}) {
    // With a chord of 1, a height of 1e-9 means a radius of about 1.25e8, so anything computed
    // through the centre subtracts huge, nearly equal numbers.
    for (const double h : {-1e-9, 1e-9, -1e-7, 1e-6}) {
      SCOPED_TRACE(testing::Message() << "at " << at.m_X << ", " << at.m_Y << " height " << h);
      const std::vector<Arc> edges{Arc(Segment(at, at + Vector(1, 0)), h), Arc(at + Vector(1, 0), at + Vector(1, 1)),
                                   Arc(at + Vector(1, 1), at + Vector(0, 1)), Arc(at + Vector(0, 1), at)};
      // The contour is already counter-clockwise, so it is taken exactly as listed, with the arc
      // as the first edge.
      const Polygon sq(edges, false);
      // The slice of a shallow arc is 2ch/3 (plus terms of h^3).
      EXPECT_NEAR(sq.GetArea().GetValue(), 1 - 2.0 / 3.0 * h, 4e-16);
      for (const double x : {0.2, 0.5, 0.7}) {
        // Where the side runs at x: below the chord, out of the square, for
        // h < 0; above it, into the square, for h > 0.
        const double y = h * (1 - (2 * x - 1) * (2 * x - 1));
        // Half way between chord and arc. For h < 0 this is the strip the bulge adds to the
        // square, for h > 0 the strip it cuts away.
        EXPECT_EQ(sq.IsPointInside(at + Vector(x, y * 0.5), 0), h < 0) << x;
        // Beyond the arc as seen from the chord: outside below an outward bulge, but within the
        // square above an inward one.
        EXPECT_EQ(sq.IsPointInside(at + Vector(x, y * 1.5), 0), h > 0) << x;
        // On the other side of the chord from the arc: within the square for h < 0, below it for h
        // > 0.
        EXPECT_EQ(sq.IsPointInside(at + Vector(x, -y * 0.5), 0), h < 0) << x;
      }
    }
  }
  // The case seen.
  const Arc bottom(Segment(Point(0, 0), Point(1, 0)), -1e-09);
  const Polygon seen(std::vector<Arc>{bottom, Arc(Point(1, 0), Point(1, 1)), Arc(Point(1, 1), Point(0, 1)),
                                      Arc(Point(0, 1), Point(0, 0))},
                     false);
  // The tolerance is smaller than the step between doubles just above 1 (2.2e-16), so the area has
  // to match to the last bit.
  EXPECT_NEAR(seen.GetArea().GetValue(), 1.0000000006666667, 1e-16);
  // Half way between the chord at y = 0 and the lowest point of the arc at y = -1e-9.
  EXPECT_TRUE(seen.IsPointInside(Point(0.5, -5e-10), 0));
}

// The count sums signed quarter turns of the contour around the point: 4 for one counter-clockwise
// turn, -4 for a clockwise one, 0 when the point is outside. On an edge or level with a vertex the
// walk cannot decide; it then reports no success with the value 0, so the value alone does not
// distinguish outside from undecided.
TEST(PolyArc, QuadrantCount) {
  const PolyArc sq = Square(0, 0, 4).GetPolyArc();
  struct Case {
    const char* name;
    Point p;
    bool success;
    int value;
  };
  const Case cases[] = {
      {"centre", Point(2, 2), true, 4},
      {"far", Point(10, 10), true, 0},
      {"on an edge", Point(4, 2), false, 0},
      {"level with the first vertex", Point(2, 0), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OptionalValue_T<int> q = sq.GetQuadrantCount(c.p, 0);
    EXPECT_EQ(q.m_Success, c.success);
    EXPECT_EQ(q.m_Value, c.value);
  }
  EXPECT_EQ(sq.GetReversed().GetQuadrantCount(Point(1, 3), 0).m_Value, -4);
  // A box wholly in one quadrant seen from the point: 0 at once.
  EXPECT_EQ(sq.GetQuadrantCount(Point(-1, 2 + 1e-12), 0.5).m_Value, 0);
  // From (-1, -1) the whole square lies up and to the right, at least 1 away in both directions,
  // which is more than the 0.5 passed.
  EXPECT_TRUE(sq.GetQuadrantCount(Point(-1, -1), 0.5).m_Success);
  // A long contour: the count must not depend on which runs the walk skips.
  std::vector<Point> ring;
  // A polygon of 1000 short sides approximating a circle of radius 10.
  for (int i = 0; i < 1000; ++i) {
    const double a = 2 * M_PI * i / 1000;
    ring.emplace_back(std::cos(a) * 10, std::sin(a) * 10);
  }
  const PolyArc r(k_Closed, ring);
  EXPECT_EQ(r.GetQuadrantCount(Point(0.1, 0.2), 0).m_Value, 4);
  EXPECT_EQ(r.GetQuadrantCount(Point(9.9, 0.3), 0).m_Value, 4);
  // Inside the bounding box of the ring but about 13.6 from its centre, so the box cannot settle
  // it and the walk along the edges must arrive at 0. The point (9.9, 0.3) above is only about
  // 9.905 from the centre and therefore inside.
  EXPECT_EQ(r.GetQuadrantCount(Point(9.99, 9.3), 0).m_Value, 0);
}

// The relation is told from the side of the first polygon, so swapping outer and inner swaps the
// answer, while IntersectsWith has to agree both ways round. Containment counts as intersecting.
TEST(Polygon, Relations) {
  const Polygon outer = Square(0, 0, 10);
  const Polygon inner = Square(2, 2, 1);
  const Polygon far = Square(20, 20, 1);
  const Polygon crossing = Square(9, 9, 2);
  // L-shape whose box holds the small square, which lies in the notch.
  const Polygon ell(std::vector<Point>{{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}}, true);
  const Polygon in_notch = Square(5, 5, 1);
  struct Case {
    const char* name;
    const Polygon& a;
    // The empty row binds this reference to a temporary. Brace initialisation of an aggregate
    // keeps that temporary alive as long as the array; with a constructor added to Case the
    // reference would dangle.
    const Polygon& b;
    IntersectionType relation;
    bool intersects;
  };
  const Case cases[] = {
      {"outer to inner", outer, inner, k_OtherInsideThis, true},
      {"inner to outer", inner, outer, k_ThisInsideOther, true},
      {"far", outer, far, k_NoIntersection, false},
      {"crossing", outer, crossing, k_Intersecting, true},
      {"boxes overlap, disjoint", ell, in_notch, k_NoIntersection, false},
      {"empty", outer, Polygon(), k_NoIntersection, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.GetRelationTo(c.b, 0), c.relation);
    EXPECT_EQ(c.a.IntersectsWith(c.b, 0), c.intersects);
    EXPECT_EQ(c.b.IntersectsWith(c.a, 0), c.intersects);
  }
  // The arms of the L end at x = 2 and y = 2 and the small square starts at (5, 5), which leaves a
  // gap of 3 on either side.
  EXPECT_DOUBLE_EQ(ell.GetDistanceTo(in_notch, k_InfiniteUnit).GetValue(), 3);
  // Zero because the regions overlap, although the two contours are 2 apart.
  EXPECT_EQ(outer.GetDistanceTo(inner, k_InfiniteUnit), k_NullUnit);
}

// Each query family against each kind of object: inside, touching, far.
TEST(Polygon, QueriesPerObjectType) {
  const Polygon sq = Square(0, 0, 4);
  const Unit inf = k_InfiniteUnit;
  struct Case {
    const char* name;
    IntersectionType relation;
    bool intersects;
    // The value 1e300 marks an empty object, for which the infinite bound itself must come back.
    double distance;
    IntersectionType (*rel)(const Polygon&);
    bool (*meets)(const Polygon&);
    Unit (*dist)(const Polygon&, const Unit&);
  };
// Pastes the object expression into three lambdas, so each row calls the overload for its own
// type. The lambdas capture nothing, which lets them convert to plain function pointers; an object
// expression therefore cannot use local variables such as sq.
#define KASE(name, rel, meets, dist, obj)                                           \
  Case {                                                                             \
    name, rel, meets, dist, [](const Polygon& p) { return p.GetRelationTo(obj, 0); }, \
        [](const Polygon& p) { return p.IntersectsWith(obj, 0); },                    \
        [](const Polygon& p, const Unit& d) { return p.GetDistanceTo(obj, d); }        \
  }
  const Case cases[] = {
      KASE("segment inside", k_OtherInsideThis, true, 0, Segment(Point(1, 1), Point(2, 3))),
      KASE("segment touching", k_Intersecting, true, 0, Segment(Point(4, 1), Point(6, 1))),
      KASE("segment far", k_NoIntersection, false, 2, Segment(Point(6, 1), Point(6, 3))),
      KASE("box inside", k_OtherInsideThis, true, 0, Box(1, 1, 2, 2)),
      KASE("box around", k_Intersecting, true, 0, Box(-1, -1, 5, 5)),
      KASE("box far", k_NoIntersection, false, 3, Box(7, 0, 8, 1)),
      KASE("empty box", k_NoIntersection, false, 1e300, Box()),
      KASE("circle inside", k_OtherInsideThis, true, 0, Circle(Point(2, 2), 1)),
      KASE("circle around", k_Intersecting, true, 0, Circle(Point(2, 2), 10)),
      KASE("circle far", k_NoIntersection, false, 4, Circle(Point(10, 2), 2)),
      KASE("circumference inside", k_OtherInsideThis, true, 0, Circumference(Point(2, 2), 1)),
      KASE("circumference around", k_NoIntersection, false, 1, Circumference(Point(2, 2), std::sqrt(8.0) + 1)),
      KASE("triangle inside", k_OtherInsideThis, true, 0, Triangle(Point(1, 1), Point(2, 1), Point(1, 2))),
      KASE("triangle far", k_NoIntersection, false, 1, Triangle(Point(5, 1), Point(6, 1), Point(5, 2))),
      KASE("arc inside", k_OtherInsideThis, true, 0, Arc(Segment(Point(1, 2), Point(3, 2)), -1.0)),
      KASE("arc crossing", k_Intersecting, true, 0, Arc(Segment(Point(3, 2), Point(5, 2)), -1.0)),
      KASE("arc far", k_NoIntersection, false, 2, Arc(Segment(Point(6, 2), Point(8, 2)), 1.0)),
      KASE("slice inside", k_OtherInsideThis, true, 0, CircleSlice(Arc(Segment(Point(1, 2), Point(3, 2)), -1.0))),
      KASE("slice far", k_NoIntersection, false, 1, CircleSlice(Arc(Segment(Point(5, 1), Point(5, 3)), -1.0))),
      KASE("contour inside", k_OtherInsideThis, true, 0, Square(1, 1, 1).GetPolyArc()),
      KASE("contour far", k_NoIntersection, false, 2, Square(6, 0, 1).GetPolyArc()),
      KASE("empty contour", k_NoIntersection, false, 1e300, PolyArc(k_Closed)),
  };
#undef KASE
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rel(sq), c.relation);
    EXPECT_EQ(c.meets(sq), c.intersects);
    const double want = c.distance > 1e299 ? inf.GetValue() : c.distance;
    EXPECT_NEAR(c.dist(sq, inf).GetValue(), want, 1e-12 * (1 + want));
    // A bound of 0 answers at once; a bound below the distance comes back.
    EXPECT_EQ(c.dist(sq, k_NullUnit), k_NullUnit);
    if (c.distance > 0 && c.distance < 1e299) {
      // For the segment 2 away, a bound of 1 returns 1: the search reports the bound, not the true
      // distance beyond it.
      EXPECT_EQ(c.dist(sq, c.distance / 2), Unit(c.distance / 2));
    }
    EXPECT_EQ(c.rel(Polygon()), k_NoIntersection);
    EXPECT_FALSE(c.meets(Polygon()));
  }
  // Points and lines.
  EXPECT_EQ(sq.GetRelationTo(Point(2, 2), 0), k_OtherInsideThis);
  EXPECT_EQ(sq.GetRelationTo(Point(4, 2), 0), k_Intersecting);
  EXPECT_EQ(sq.GetRelationTo(Point(5, 2), 0), k_NoIntersection);
  EXPECT_EQ(sq.GetDistanceTo(Point(7, 2), inf), Unit(3));
  EXPECT_EQ(sq.GetDistanceTo(Point(2, 2), inf), k_NullUnit);
  EXPECT_TRUE(sq.IntersectsWith(Line(Point(0, 2), Point(1, 3)), 0));
  EXPECT_FALSE(sq.IntersectsWith(Line(Point(6, 0), Point(6, 1)), 0));
  EXPECT_DOUBLE_EQ(sq.GetDistanceTo(Line(Point(6, 0), Point(6, 1)), inf).GetValue(), 2);
  const DistanceSegment ds = sq.GetDistanceSegmentTo(Point(7, 2), DistanceSegment(inf));
  EXPECT_EQ(ds.GetSegment(), Segment(Point(4, 2), Point(7, 2)));
  // For a point inside, the connection shrinks to the point itself and does not run to the nearest
  // edge.
  EXPECT_EQ(sq.GetDistanceSegmentTo(Point(1, 2), DistanceSegment(inf)).GetSegment(), Segment(Point(1, 2)));
  EXPECT_EQ(GetDistanceTo_G(Square(6, 0, 1).GetPolyArc(), sq, inf), Unit(2));
}

// The shortest connection from a polygon to each kind of object runs from
// the polygon to the object; an object whose reference point lies inside
// gets the zero-length segment there.
TEST(Polygon, DistanceSegmentsPerObjectType) {
  const Polygon sq = Square(0, 0, 4);
  const DistanceSegment inf(k_InfiniteUnit);
  struct Case {
    const char* name;
    double length;     // -1: the bound comes back
    Segment exact;     // checked unless it is `any`
    DistanceSegment (*seg)(const Polygon&, const DistanceSegment&);
    double (*to_object)(const Point&);  // the object's distance to a point
  };
// The second lambda measures from the object to a point, which lets the loop check the far end of
// a connection without knowing where it should be. For the empty objects it is not called, because
// the loop moves on before that.
#define KASE(name, length, exact, obj)                                                                   \
  Case {                                                                                                  \
    name, length, exact, [](const Polygon& p, const DistanceSegment& d) { return p.GetDistanceSegmentTo(obj, d); }, \
        [](const Point& q) { return (obj).GetDistanceTo(q, k_InfiniteUnit).GetValue(); }                  \
  }
  // Used where several connections are equally short, as between parallel sides, so that just the
  // length can be fixed. It lies far from all objects in the table, so no expected segment can be
  // mistaken for it.
  const Segment any(Point(-99, -99));  // any segment of the right length
  // The rows with an exact segment show which point is picked on overlap. The segment from (6, 2)
  // to (3, 2) starts outside, so its crossing at (4, 2) is returned; the surrounding polygon has
  // its first corner outside, so the corner (0, 0) of the square is returned instead.
  const Case cases[] = {
      KASE("point far", 3, Segment(Point(4, 2), Point(7, 2)), Point(7, 2)),
      KASE("point inside", 0, Segment(Point(1, 2)), Point(1, 2)),
      KASE("segment far", 2, any, Segment(Point(6, 1), Point(6, 3))),
      KASE("segment inside", 0, Segment(Point(1, 1)), Segment(Point(1, 1), Point(2, 3))),
      KASE("segment from outside across", 0, Segment(Point(4, 2)), Segment(Point(6, 2), Point(3, 2))),
      KASE("line far", 2, any, Line(Point(6, 0), Point(6, 1))),
      KASE("line across", 0, any, Line(Point(-1, 5), Point(5, -1))),
      KASE("box far", 3, any, Box(7, 0, 8, 1)),
      KASE("box around", 0, any, Box(-1, -1, 5, 5)),
      KASE("empty box", -1, any, Box()),
      KASE("circle far", 4, Segment(Point(4, 2), Point(8, 2)), Circle(Point(10, 2), 2)),
      KASE("circle around", 0, Segment(Point(2, 2)), Circle(Point(2, 2), 10)),
      KASE("circumference inside", 0, Segment(Point(3, 2)), Circumference(Point(2, 2), 1)),
      KASE("circumference around", 1, any, Circumference(Point(2, 2), std::sqrt(8.0) + 1)),
      KASE("triangle far", 1, any, Triangle(Point(5, 1), Point(6, 1), Point(5, 2))),
      KASE("triangle inside", 0, Segment(Point(1, 1)), Triangle(Point(1, 1), Point(2, 1), Point(1, 2))),
      KASE("arc far", 2, Segment(Point(4, 2), Point(6, 2)), Arc(Segment(Point(6, 2), Point(8, 2)), 1.0)),
      KASE("arc inside", 0, Segment(Point(1, 2)), Arc(Segment(Point(1, 2), Point(3, 2)), -1.0)),
      KASE("slice far", 1, any, CircleSlice(Arc(Segment(Point(5, 1), Point(5, 3)), -1.0))),
      KASE("contour far", 2, any, Square(6, 0, 1).GetPolyArc()),
      KASE("contour inside", 0, Segment(Point(1, 1)), Square(1, 1, 1).GetPolyArc()),
      KASE("empty contour", -1, any, PolyArc(k_Closed)),
      KASE("polygon far", 2, any, Square(6, 0, 1)),
      KASE("polygon inside", 0, Segment(Point(1, 1)), Square(1, 1, 1)),
      KASE("polygon around", 0, Segment(Point(0, 0)), Square(-1, -1, 10)),
  };
#undef KASE
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DistanceSegment ds = c.seg(sq, inf);
    // Nothing shorter than no bound, an empty polygon, a bound of 0.
    EXPECT_EQ(c.seg(Polygon(), inf), inf);
    const DistanceSegment zero(k_NullUnit);
    // A bound of 0 cannot be beaten, so it comes back even for objects that overlap the polygon.
    EXPECT_EQ(c.seg(sq, zero), zero);
    if (c.length < 0) {
      EXPECT_EQ(ds, inf);
      continue;
    }
    EXPECT_NEAR(ds.GetLength().GetValue(), c.length, 1e-12);
    // The stored length and the length of the stored segment are checked separately, since they
    // could drift apart.
    EXPECT_NEAR(ds.GetSegment().GetLength().GetValue(), c.length, 1e-12);
    if (c.exact != any) {
      EXPECT_EQ(ds.GetSegment(), c.exact);
    }
    // It runs from the polygon to the object.
    const Point& from = ds.GetSegment().GetStart();
    const Point& to = ds.GetSegment().GetEnd();
    EXPECT_LE(sq.GetDistanceTo(from, k_InfiniteUnit).GetValue(), 1e-12);
    EXPECT_LE(c.to_object(to), 1e-12);
    if (c.length > 0) {
      // A connection of positive length has to leave from the outline itself; the check against
      // the region above would also accept a start in the interior.
      EXPECT_LE(sq.GetPolyArc().GetDistanceTo(from, k_InfiniteUnit).GetValue(), 1e-12);
      // A bound no longer than the distance comes back unchanged.
      const DistanceSegment half(Unit(c.length / 2));
      EXPECT_EQ(c.seg(sq, half), half);
    }
  }
  // Seen from the contour, the same connection the other way round.
  const DistanceSegment from_contour = GetDistanceSegmentTo_G(Square(6, 0, 1).GetPolyArc(), sq, inf);
  EXPECT_EQ(from_contour.GetLength(), Unit(2));
  // Only x is checked, because the facing sides x = 6 and x = 4 are parallel and many heights give
  // the same length.
  EXPECT_EQ(from_contour.GetSegment().GetStart().m_X, 6);
  EXPECT_EQ(from_contour.GetSegment().GetEnd().m_X, 4);
  EXPECT_EQ(GetDistanceSegmentTo_G(PolyArc(k_Closed), sq, inf), inf);
}

// Curved edges crossed by axis-parallel lines and by very long segments: the
// edge walk must not test the edges against the unbounded box of a line.
TEST(PolyArc, LinesAndLongSegmentsMeetCurvedEdges) {
  // The whole circle is one curved edge, while the half disk pairs an arc over the top with the
  // straight diameter along y = 0.
  const PolyArc circle(Circumference(Point(0, 0), 3), k_CCW, k_Azimuth_0);
  const PolyArc half_disk(k_Closed, std::vector<Arc>{Arc(Segment(Point(3, 0), Point(-3, 0)), -3.0),
                                                     Arc(Point(-3, 0), Point(3, 0))});
  struct Case {
    const char* name;
    const PolyArc* contour;
    Line line;
    // The limit is inclusive: the line x = 3.5 is exactly 0.5 from the circle and meets it with
    // accuracy 0.5.
    double accuracy;
    bool meets;
    double distance;
  };
  const Case cases[] = {
      {"circle, y-axis", &circle, Line(Point(0, 0), Point(0, 1)), 0, true, 0},
      {"circle, x-axis", &circle, Line(Point(0, 0), Point(1, 0)), 0, true, 0},
      {"circle, diagonal", &circle, Line(Point(0, 0), Point(1, 1)), 0, true, 0},
      {"circle, tangent x = 3", &circle, Line(Point(3, 0), Point(3, 1)), 0, true, 0},
      {"circle, x = 5", &circle, Line(Point(5, 0), Point(5, 1)), 0, false, 2},
      {"circle, x = 3.5 within 0.5", &circle, Line(Point(3.5, -9), Point(3.5, 9)), 0.5, true, 0.5},
      {"circle, y = -4", &circle, Line(Point(0, -4), Point(1, -4)), 0, false, 1},
      {"half disk, y = 2", &half_disk, Line(Point(0, 2), Point(1, 2)), 0, true, 0},
      {"half disk, x = 1", &half_disk, Line(Point(1, 0), Point(1, 1)), 0, true, 0},
      {"half disk, y = 4", &half_disk, Line(Point(0, 4), Point(1, 4)), 0, false, 1},
      {"half disk, y = -1", &half_disk, Line(Point(0, -1), Point(1, -1)), 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.contour->IntersectsWith(c.line, c.accuracy), c.meets);
    // Region and contour must agree for a line, since an endless line cannot lie inside a bounded
    // region without crossing its outline.
    EXPECT_EQ(Polygon(*c.contour, true).IntersectsWith(c.line, c.accuracy), c.meets);
    // Each edge's own answer agrees.
    bool edge_meets = false;
    // Asks the edges one by one, without the walk over the contour, as an independent answer to
    // compare with.
    for (const Arc& e : c.contour->GetEdges()) edge_meets = edge_meets || e.IntersectsWith(c.line, c.accuracy);
    EXPECT_EQ(edge_meets, c.meets);
    EXPECT_NEAR(c.contour->GetDistanceTo(c.line, k_InfiniteUnit).GetValue(), c.distance, 1e-12);
    const DistanceSegment ds = c.contour->GetDistanceSegmentTo(c.line, DistanceSegment(k_InfiniteUnit));
    EXPECT_NEAR(ds.GetLength().GetValue(), c.distance, 1e-12);
    EXPECT_LE(c.contour->GetDistanceTo(ds.GetSegment().GetStart(), k_InfiniteUnit).GetValue(), 1e-12);
  }
  // A vertical segment through the circle, however long.
  for (double reach : {1e10, 1e100, 1e160, 1e300}) {
    SCOPED_TRACE(reach);
    const Segment s(Point(0, -reach), Point(0, reach));
    EXPECT_TRUE(circle.IntersectsWith(s, 0));
    EXPECT_TRUE(half_disk.IntersectsWith(s, 0));
    EXPECT_TRUE(Circumference(Point(0, 0), 3).IntersectsWith(s, 0));
    // Moved to x = 4 the segment passes outside the radius of 3, so great length alone must not
    // produce a hit.
    EXPECT_FALSE(circle.IntersectsWith(s + Vector(4, 0), 0));
  }
}

// Misuse is reported with the documented condition texts.
TEST(PolyArc, ReportTexts) {
  const PolyArc sq = Square(0, 0, 4).GetPolyArc();
  struct Case {
    const char* name;
    void (*run)(const PolyArc&);
    // The condition as it is spelled in the report, so rewording a condition in the library means
    // changing it here too.
    const char* text;
  };
  const Case cases[] = {
      {"negative accuracy", [](const PolyArc& p) { p.IntersectsWith(Segment(Point(1, 1), Point(2, 2)), -1.0); },
       "accuracy >= 0"},
      {"negative accuracy on the contour", [](const PolyArc& p) { p.IsPointOnContour(Point(1, 1), -1.0); },
       "accuracy >= 0"},
      {"negative bound", [](const PolyArc& p) { p.GetDistanceTo(Point(9, 9), Unit(-1.0)); },
       "cur_distance >= k_NullUnit"},
      {"empty contour by error", [](const PolyArc&) { PolyArc(k_Closed).DiscretizeByError(0.1, true, 10); },
       "!empty()"},
      {"empty contour by angle",
       [](const PolyArc&) { PolyArc(k_Closed).DiscretizeByAngle(Angle(k_Degrees, 10), true, 10); }, "!empty()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder for each row, created before the call, so that the text has to come from this
    // call and not from an earlier row.
    AssertRecorder asserts;
    c.run(sq);
    EXPECT_TRUE(asserts.Has(c.text));
  }
}

// The outline is treated as a curve without an interior. From (2, 1), inside the square, the
// distance is 1 to the bottom side, where the polygon would answer 0.
TEST(PolyArc, EdgeQueries) {
  const PolyArc sq = Square(0, 0, 4).GetPolyArc();
  const Unit inf = k_InfiniteUnit;
  EXPECT_TRUE(sq.IsPointOnContour(Point(4, 1), 0));
  EXPECT_TRUE(sq.IsPointOnContour(Point(4.5, 1), 0.5));
  EXPECT_FALSE(sq.IsPointOnContour(Point(4.5, 1), 0.49));
  EXPECT_FALSE(sq.IsPointOnContour(Point(2, 2), 0));  // a region query would say inside
  EXPECT_EQ(sq.GetDistanceTo(Point(2, 1), inf), Unit(1));
  EXPECT_EQ(sq.GetNearestPointTo(Point(6, 1)), Point(4, 1));
  EXPECT_EQ(sq.GetDistanceSegmentTo(Point(6, 1), DistanceSegment(inf)).GetSegment(),
            Segment(Point(4, 1), Point(6, 1)));
  // The true distance is 2, so the bound of 1 is returned.
  EXPECT_EQ(sq.GetDistanceTo(Point(6, 1), Unit(1)), Unit(1));
  EXPECT_FALSE(sq.IntersectsWith(Box(), 0));
  EXPECT_FALSE(PolyArc(k_Closed).IntersectsWith(Segment(Point(0, 0), Point(1, 1)), 1));
  // With no edges nothing can improve on the bound, so 3 comes back; the nearest point has no
  // bound to fall back on and is the origin.
  EXPECT_EQ(PolyArc(k_Closed).GetDistanceTo(Point(0, 0), Unit(3)), Unit(3));
  EXPECT_EQ(PolyArc(k_Closed).GetNearestPointTo(Point(2, 2)), k_Origin);
  // Two contours that cross; a circle inside a circle.
  const PolyArc other = Square(3, 3, 4).GetPolyArc();
  // The squares overlap at one corner, and their outlines cross at (4, 3) and (3, 4).
  EXPECT_TRUE(sq.IntersectsWith(other, 0));
  EXPECT_TRUE(other.IntersectsWith(sq, 0));
  EXPECT_EQ(sq.GetDistanceTo(other, inf), k_NullUnit);
  const PolyArc big(Circumference(Point(0, 0), 5), k_CCW, k_Azimuth_0);
  const PolyArc small(Circumference(Point(0, 0), 2), k_CCW, k_Azimuth_90);
  EXPECT_FALSE(big.IntersectsWith(small, 0));
  // The outlines are concentric, so they are 5 - 2 = 3 apart everywhere. The two start at
  // different azimuths, so the result may not depend on where a contour begins.
  EXPECT_NEAR(big.GetDistanceTo(small, inf).GetValue(), 3, 1e-15);
}

// The flag says whether the first point is repeated at the end, giving 5 points instead of 4 for a
// square. The last argument is the largest number of points allowed, and going over it throws
// instead of returning a shortened list.
TEST(PolyArc, Discretize) {
  const PolyArc sq = Square(0, 0, 4).GetPolyArc();
  EXPECT_EQ(sq.DiscretizeByError(0.1, true, 100).size(), 5u);
  EXPECT_EQ(sq.DiscretizeByError(0.1, false, 100).size(), 4u);
  EXPECT_EQ(sq.DiscretizeByAngle(k_Degree_30, true, 100).size(), 5u);
  EXPECT_THROW(sq.DiscretizeByError(0.1, false, -1), Exception);
  // The budget holds for straight edges and for the closing point too.
  EXPECT_THROW(sq.DiscretizeByError(0.1, false, 3), Exception);
  EXPECT_EQ(sq.DiscretizeByError(0.1, false, 4).size(), 4u);
  EXPECT_THROW(sq.DiscretizeByError(0.1, true, 4), Exception);
  EXPECT_EQ(sq.DiscretizeByError(0.1, true, 5).size(), 5u);
  // A circle needs n points for the error; one less throws.
  const PolyArc circle(Circumference(Point(0, 0), 1), k_CCW, k_Azimuth_0);
  // The count is first measured with a generous limit and then used to set a limit one too small,
  // so the test does not depend on how the points are spread.
  const size_t n = circle.DiscretizeByError(0.01, false, 1000).size();
  // Eight points on a unit circle would leave a gap of 1 - cos(22.5 degrees), about 0.076, between
  // chord and arc, far above the permitted 0.01.
  EXPECT_GT(n, 8u);
  EXPECT_THROW(circle.DiscretizeByError(0.01, false, static_cast<int>(n) - 1), Exception);
  EXPECT_EQ(circle.DiscretizeByAngle(k_Degree_90, false, 4).size(), 4u);
  // Four steps of 90 degrees just fit the limit of 4; the repeated closing point would be the
  // fifth.
  EXPECT_THROW(circle.DiscretizeByAngle(k_Degree_90, true, 4), Exception);
}

}  // namespace
}  // namespace geom
