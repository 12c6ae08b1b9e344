#include "math/geometry/PolyArcIntersectionGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/Circle.h"
#include "math/geometry/PolygonSetSamples.h"
#include "math/geometry/WindingReference_test.h"

namespace geom {
namespace {

const Unit kAcc = 1e-9;

Polygon Square(double x0, double y0, double side) {
  return Polygon(std::vector<Point>{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}, true);
}
Polygon Rect(double x0, double y0, double x1, double y1) {
  return Polygon(std::vector<Point>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
}
Polygon Poly(const std::vector<Point>& v) { return Polygon(v, true); }
Polygon Disc(double x, double y, double r) { return Polygon(Circle(Point(x, y), r)); }

double Area(const PolygonWithHolesCollection& c) { return c.GetArea().GetValue(); }

// Every outline counter-clockwise and every hole inside its outline.
void ExpectWellFormed(const PolygonWithHolesCollection& c) {
  for (const PolygonWithHoles& pwh : c) {
    EXPECT_GT(pwh.GetOutline().GetPolyArc().GetSignedArea().GetValue(), 0.0);
    for (size_t i = 0; i < pwh.GetHoles().size(); ++i) {
      EXPECT_GT(pwh.GetHoles()[i].GetPolyArc().GetSignedArea().GetValue(), 0.0);
      EXPECT_EQ(pwh.GetOutline().GetRelationTo(pwh.GetHoles()[i], 1e-6) == k_NoIntersection, false);
    }
  }
}

TEST(PolyArcIntersectionGraph, CrossingSquaresAreCutAtTheCrossings) {
  AssertRecorder rec;
  PolyArcIntersectionGraph g(Square(0, 0, 2), Square(1, 1, 2), kAcc);
  // Each square has two sides cut in two: 6 edges each.
  ASSERT_EQ(g.GetEdges().size(), 12u);
  for (size_t i = 0; i < g.GetEdges().size(); ++i) {
    const PolyArcIntersectionGraphEdge& e = g.GetEdges()[i];
    EXPECT_EQ(e.m_Operand, i < 6 ? 0 : 1);
    EXPECT_TRUE(e.m_InsideOther == k_EdgeInside || e.m_InsideOther == k_EdgeOutside);
    EXPECT_EQ(e.m_StartVertex->m_Location, e.m_Arc.GetStart());
    EXPECT_EQ(e.m_EndVertex->m_Location, e.m_Arc.GetEnd());
  }
  EXPECT_EQ(g.GetVertices().size(), 10u);
  for (size_t i = 1; i < g.GetVertices().size(); ++i)
    EXPECT_TRUE(g.GetVertices()[i - 1].m_Location < g.GetVertices()[i].m_Location);
  for (const Point p : {Point(2, 1), Point(1, 2)}) {
    SCOPED_TRACE(p.m_X);
    const PolyArcIntersectionGraphVertex* v = g.FindVertex(p);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->m_LeavingEdges.size(), 2u);
    ASSERT_EQ(v->m_EnteringEdges.size(), 2u);
    EXPECT_NE(v->m_LeavingEdges[0]->m_Operand, v->m_LeavingEdges[1]->m_Operand);
    EXPECT_NE(v->m_EnteringEdges[0]->m_Operand, v->m_EnteringEdges[1]->m_Operand);
  }
  EXPECT_EQ(g.FindVertex(Point(1.5, 1.5)), nullptr);
  EXPECT_EQ(rec.Count(), 0u);
}

TEST(PolyArcIntersectionGraph, SharedStretchesArePairedOntoOneArc) {
  // A bulge (bulging down, out of the rectangle above it) shared by two
  // polygons, with heights that differ by less than the accuracy; the second
  // operand runs along it once the same way and once the opposite way.
  const Unit acc = 1e-6;
  const Arc bulge(Segment(Point(0, 0), Point(4, 0)), Unit(-1.0));
  const Arc bulge2(Segment(Point(0, 0), Point(4, 0)), Unit(-1.0 + 4e-7));
  const Polygon a(std::vector<Arc>{bulge, Arc(Point(4, 0), Point(4, 3)), Arc(Point(4, 3), Point(0, 3)),
                                   Arc(Point(0, 3), Point(0, 0))},
                  false);
  struct Case {
    const char* name;
    Polygon b;
    bool reversed;
  };
  const Case cases[] = {
      {"same direction",
       Polygon(std::vector<Arc>{bulge2, Arc(Point(4, 0), Point(2, 5)), Arc(Point(2, 5), Point(0, 0))}, false), false},
      {"opposite direction",
       Polygon(std::vector<Arc>{bulge2.GetReversed(), Arc(Point(0, 0), Point(2, -5)), Arc(Point(2, -5), Point(4, 0))},
               false),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.b.GetPolyArc().GetSignedArea().GetValue(), 0.0);
    PolyArcIntersectionGraph g(a, c.b, acc);
    const PolyArcIntersectionGraphEdge* shared[2] = {nullptr, nullptr};
    for (const PolyArcIntersectionGraphEdge& e : g.GetEdges()) {
      if (e.m_InsideOther == k_CommonEdge) shared[e.m_Operand] = &e;
    }
    ASSERT_TRUE(shared[0] && shared[1]);
    EXPECT_EQ(shared[0]->m_Arc.GetStartEndSegment(), Segment(Point(0, 0), Point(4, 0)));
    // Between the two heights (the split may already have made them one).
    EXPECT_GE(shared[0]->m_Arc.GetHeight().GetValue(), -1.0);
    EXPECT_LE(shared[0]->m_Arc.GetHeight().GetValue(), -1.0 + 4e-7);
    EXPECT_EQ(shared[1]->m_Arc, c.reversed ? shared[0]->m_Arc.GetReversed() : shared[0]->m_Arc);
  }
}

TEST(PolyArcIntersectionGraph, ChordOfACircularEdgeIsClassifiedByItsMidpoint) {
  // The square's bottom side is a chord of the disc: both ends on the circle.
  const double s = std::sqrt(0.5);
  PolyArcIntersectionGraph g(Rect(-s, -s, s, 3), Disc(0, 0, 1), 1e-9);
  int inside = 0;
  for (const PolyArcIntersectionGraphEdge& e : g.GetEdges()) {
    if (e.m_Operand == 0 && e.m_Arc.GetStart() == Point(-s, -s)) {
      EXPECT_EQ(e.m_InsideOther, k_EdgeInside);
    }
    inside += e.m_InsideOther == k_EdgeInside ? 1 : 0;
  }
  EXPECT_GE(inside, 1);
}

TEST(PolyArcIntersectionGraph, FullCircleEdgeHasOneVertex) {
  // A whole circle that nothing cuts (any cut halves it) inside a square.
  const Polygon circle(Arc(Circumference(Point(1, 1), 0.5), Azimuth(k_Radians, 0.0), k_CCW));
  ASSERT_EQ(circle.size(), 1);
  PolyArcIntersectionGraph g(Square(0, 0, 2), circle, 1e-9);
  const PolyArcIntersectionGraphVertex* v = g.FindVertex(Point(1.5, 1));
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->m_LeavingEdges.size(), 1u);
  ASSERT_EQ(v->m_EnteringEdges.size(), 1u);
  const PolyArcIntersectionGraphEdge* e = v->m_LeavingEdges[0];
  EXPECT_EQ(v->m_EnteringEdges[0], e);
  EXPECT_TRUE(e->m_Arc.IsFullCircle());
  EXPECT_EQ(e->m_InsideOther, k_EdgeInside);
  EXPECT_NEAR(Area(g.Extract(k_Intersection)), M_PI / 4, 1e-12);
  const PolygonWithHolesCollection d = g.Extract(k_Difference);
  EXPECT_NEAR(Area(d), 4 - M_PI / 4, 1e-12);
  EXPECT_EQ(d.GetHoleCount(), 1);
}

TEST(PolyArcIntersectionGraph, ExtractGivesEachOperationsRegion) {
  struct Case {
    const char* name;
    Polygon a, b;
    BooleanOperation op;
    double area;
    size_t outlines;
    int holes;
  };
  // Two U shapes that close into a ring: overlapping legs share their sides.
  const Polygon u1 = Poly({{0, 0}, {4, 0}, {4, 3}, {3, 3}, {3, 1}, {1, 1}, {1, 3}, {0, 3}});
  const Polygon u2 = Poly({{0, 2}, {1, 2}, {1, 4}, {3, 4}, {3, 2}, {4, 2}, {4, 5}, {0, 5}});
  const double lens = 2 * std::acos(0.5) - 0.5 * std::sqrt(3.0);
  const Case cases[] = {
      {"crossing squares, union", Square(0, 0, 2), Square(1, 1, 2), k_Union, 7, 1, 0},
      {"crossing squares, intersection", Square(0, 0, 2), Square(1, 1, 2), k_Intersection, 1, 1, 0},
      {"crossing squares, difference", Square(0, 0, 2), Square(1, 1, 2), k_Difference, 3, 1, 0},
      {"crossing squares, symmetric difference", Square(0, 0, 2), Square(1, 1, 2), k_SymmetricDifference, 6, 1, 1},
      {"shared side, union", Square(0, 0, 1), Square(1, 0, 1), k_Union, 2, 1, 0},
      {"shared side, intersection", Square(0, 0, 1), Square(1, 0, 1), k_Intersection, 0, 0, 0},
      {"shared side, symmetric difference", Square(0, 0, 1), Square(1, 0, 1), k_SymmetricDifference, 2, 1, 0},
      {"shared side, difference", Square(0, 0, 1), Square(1, 0, 1), k_Difference, 1, 1, 0},
      {"ring of two U shapes, union", u1, u2, k_Union, 14, 1, 1},
      {"ring of two U shapes, intersection", u1, u2, k_Intersection, 2, 2, 0},
      {"lens of two discs, intersection", Disc(0, 0, 1), Disc(1, 0, 1), k_Intersection, lens, 1, 0},
      {"lens of two discs, union", Disc(0, 0, 1), Disc(1, 0, 1), k_Union, 2 * M_PI - lens, 1, 0},
      {"lens of two discs, difference", Disc(0, 0, 1), Disc(1, 0, 1), k_Difference, M_PI - lens, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder rec;
    PolyArcIntersectionGraph g(c.a, c.b, kAcc);
    const PolygonWithHolesCollection r = g.Extract(c.op);
    EXPECT_NEAR(Area(r), c.area, 1e-9);
    EXPECT_EQ(r.size(), c.outlines);
    EXPECT_EQ(r.GetHoleCount(), c.holes);
    ExpectWellFormed(r);
    EXPECT_EQ(rec.Count(), 0u) << (rec.Count() ? rec.Reports()[0].condition : "");
  }
}

TEST(PolyArcIntersectionGraph, RepeatedExtractionFollowsTheOperation) {
  PolyArcIntersectionGraph g(Square(0, 0, 2), Square(1, 1, 2), kAcc);
  EXPECT_NEAR(Area(g.Extract(k_Union)), 7, 1e-12);
  EXPECT_NEAR(Area(g.Extract(k_Intersection)), 1, 1e-12);
  EXPECT_NEAR(Area(g.Extract(k_Union)), 7, 1e-12);
  AssertRecorder rec;
  EXPECT_TRUE(g.Extract(static_cast<BooleanOperation>(7)).empty());
  EXPECT_TRUE(rec.Has("!\"This should never happen!\""));
}

TEST(PolyArcIntersectionGraph, WalksThroughATouchingVertexAreCutIntoSimpleLoops) {
  PolyArcIntersectionGraph g(Square(0, 0, 2), Square(2, 2, 2), kAcc);
  // A figure eight through the shared corner, and a walk that is simple.
  const std::vector<Point> eight{{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}, {0, 2}};
  std::vector<Arc> walk;
  for (size_t i = 0; i < eight.size(); ++i) walk.emplace_back(eight[i], eight[(i + 1) % eight.size()]);
  const std::vector<std::vector<Arc>> loops = g.SplitAtRepeatedVertices(walk);
  ASSERT_EQ(loops.size(), 2u);
  for (const std::vector<Arc>& loop : loops) {
    EXPECT_EQ(loop.size(), 4u);
    EXPECT_TRUE(IsPolyArcSequence_G(loop, k_Closed));
    EXPECT_NEAR(PolyArc(k_Closed, loop).GetSignedArea().GetValue(), 4.0, 1e-12);
  }
  std::vector<Arc> simple = Square(0, 0, 2).GetEdges();
  EXPECT_EQ(g.SplitAtRepeatedVertices(simple), std::vector<std::vector<Arc>>{simple});
  // An end that is no vertex of the graph leaves the walk whole.
  const std::vector<Arc> foreign = Square(10, 10, 1).GetEdges();
  EXPECT_EQ(g.SplitAtRepeatedVertices(foreign), std::vector<std::vector<Arc>>{foreign});
}

// A deep cap below a clockwise triangle of chords: the loop runs counter-
// clockwise although its chords turn the other way, and keeps that in a result.
TEST(PolyArcIntersectionGraph, LoopsWhoseChordsTurnTheOtherWayKeepTheirOrientation) {
  const Point a(0, 0), b(2, 0), c(1, -0.2);
  const Polygon cap(std::vector<Arc>{Arc(a, Point(1, -3), b), Arc(b, c), Arc(c, a)}, true);
  ASSERT_GT(cap.GetPolyArc().GetSignedArea().GetValue(), 0);
  const Polygon square = Rect(0.45, -0.15, 0.55, -0.05);
  PolyArcIntersectionGraph g(cap, square, kAcc);
  const PolygonWithHolesCollection u = g.Extract(k_Union);
  const PolygonWithHolesCollection i = g.Extract(k_Intersection);
  EXPECT_EQ(u.size(), 1u);
  EXPECT_EQ(u.GetHoleCount(), 0);
  ExpectWellFormed(u);
  EXPECT_NEAR(Area(u) + Area(i), cap.GetArea().GetValue() + 0.01, 1e-9);
}

TEST(PolyArcIntersectionGraph, SliverBelowTheAccuracySquaredIsDropped) {
  // Nearly coinciding tops leave a sliver of area 1e-13 between them.
  const Polygon a = Rect(0, 0, 1, 1);
  const Polygon b = Poly({{0.5, -1}, {2, -1}, {2, 1 + 1e-13}, {0.5, 1}});
  const PolygonWithHolesCollection d = PolyArcIntersectionGraph(a, b, 1e-6).Extract(k_Difference);
  EXPECT_NEAR(Area(d), 0.5, 1e-9);
  EXPECT_EQ(d.size(), 1u);
}

TEST(PolyArcIntersectionGraph, CrossedOperandsEndWithAResultOrAReport) {
  // Operands that cross themselves: a bow tie, and a triangle whose straight
  // sides cut through its own curved side. The walk must end; whatever it
  // cannot close is dropped and reported, never crashed on.
  const Polygon bow_tie(PolyArc(k_Closed, std::vector<Point>{{0, 0}, {4, 4}, {4, 0}, {0, 4}}), false);
  const Polygon cut(std::vector<Arc>{Arc(Segment(Point(-6, 5), Point(6, 6)), Unit(3.0)), Arc(Point(6, 6), Point(0, 1)),
                                     Arc(Point(0, 1), Point(-6, 5))},
                    false);
  const Polygon others[] = {Square(1, 1, 2), Square(-3, 2, 4), Disc(0, 4, 3)};
  for (const Polygon& bad : {bow_tie, cut}) {
    for (const Polygon& other : others) {
      for (int op = 0; op < 4; ++op) {
        SCOPED_TRACE(op);
        AssertRecorder rec;
        PolyArcIntersectionGraph g(bad, other, 1e-9);
        const PolygonWithHolesCollection r = g.Extract(static_cast<BooleanOperation>(op));
        for (const PolygonWithHoles& pwh : r) {
          EXPECT_TRUE(IsPolyArcSequence_G(pwh.GetOutline().GetEdges(), k_Closed));
        }
      }
    }
  }
}

// Where both the walks and the winding method fail, the report names that
// failure. Operands that cross themselves (no valid operands) at an accuracy
// coarser than their features: the union's walks run into a dead end and the
// winding region's boundary does not link up.
TEST(PolyArcIntersectionGraph, DeadEndWithoutAWindingRegionIsReportedAsSuch) {
  const Polygon a(PolyArc(k_Closed, std::vector<Point>{{2, 4}, {0, 4}, {3, 2}, {3, 4}, {4, 1}, {0, 3}, {4, 4}}), false);
  const Polygon b(PolyArc(k_Closed, std::vector<Point>{{4, 4}, {4, 0}, {2, 4}, {2, 2}, {1, 3}, {2, 0}, {0, 2}}), false);
  AssertRecorder rec;
  PolyArcIntersectionGraph g(a, b, 0.3);
  g.Extract(k_Union);
  EXPECT_EQ(rec.Conditions(), std::vector<std::string>{"!m_DeadEnd || exact.m_Success"});
}

// The pieces of two sets take their side from the crossing they leave or the
// piece before them; every piece kept inside or outside must lie on that side
// of the other set at its midpoint (or within the accuracy of its boundary).
// Cases: the seeded sample pairs, arc-sided rounded rectangles with disc holes
// crossing a shifted copy (long pieces between clear crossings), and a set
// whose elements overlap (where a crossing's side alone would be wrong).
TEST(PolyArcIntersectionGraph, SetPiecesLieOnTheSideTheyAreGiven) {
  std::vector<std::pair<PolygonWithHolesCollection, PolygonWithHolesCollection>> cases;
  std::mt19937 rng(36);
  for (int i = 0; i < 24; ++i) {
    const set_samples::SetPair pair = set_samples::MakeSetPair(rng, i % set_samples::k_KindCount, 6);
    cases.emplace_back(pair.a, pair.b);
  }
  auto rounded = [](double dx, double dy) {
    std::vector<PolygonWithHoles> v;
    for (int i = 0; i < 16; ++i) {
      const Point c(10.0 * (i % 4) + dx, 10.0 * (i / 4) + dy);
      std::vector<Arc> sides;
      const Point p[4] = {c + Vector(-3.5, -3), c + Vector(3.5, -3), c + Vector(3.5, 3), c + Vector(-3.5, 3)};
      for (int k = 0; k < 4; ++k) sides.emplace_back(Segment(p[k], p[(k + 1) % 4]), Unit(-0.3));
      PolygonWithHoles r(Polygon(sides, true), PolygonCollection());
      r.AddHole(Disc(c.GetX() + 0.3, c.GetY() - 0.2, 1.5));
      v.push_back(r);
    }
    return PolygonWithHolesCollection(v);
  };
  cases.emplace_back(rounded(0, 0), rounded(4.6, 5.3));
  cases.emplace_back(rounded(0, 0), rounded(0, 5.5));
  const std::vector<PolygonWithHoles> overlapping = {PolygonWithHoles(Disc(0, 0, 3), PolygonCollection()),
                                                     PolygonWithHoles(Disc(2, 0, 3), PolygonCollection())};
  cases.emplace_back(PolygonWithHolesCollection(std::vector<PolygonWithHoles>{
                         PolygonWithHoles(Rect(-6, -1, 8, 1), PolygonCollection())}),
                     PolygonWithHolesCollection(overlapping));
  for (size_t n = 0; n < cases.size(); ++n) {
    SCOPED_TRACE(n);
    const auto& [a, b] = cases[n];
    AssertRecorder rec;
    const PolyArcIntersectionGraph g(a, b, kAcc);
    size_t sided = 0;
    for (const PolyArcIntersectionGraphEdge& e : g.GetEdges()) {
      if (e.m_InsideOther != k_EdgeInside && e.m_InsideOther != k_EdgeOutside) continue;
      const PolygonWithHolesCollection& other = e.m_Operand == 0 ? b : a;
      const IntersectionType r = other.GetRelationTo(e.m_Arc.GetMidPoint(), kAcc);
      if (r == k_Intersecting) continue;
      ++sided;
      EXPECT_EQ(r == k_OtherInsideThis, e.m_InsideOther == k_EdgeInside) << e.m_Arc.GetMidPoint().GetX() << " "
                                                                         << e.m_Arc.GetMidPoint().GetY();
    }
    EXPECT_GT(sided, 0u);
  }
}

// Walks that could take a wrong way: elements of one operand touching at a
// point the other operand's boundary passes, and two simple polygons whose
// walks once left a hole without its outline. Every operation gives the
// region the operands' winding numbers give, and nothing is reported.
TEST(PolyArcIntersectionGraph, TouchingElementsAndLostOutlinesGiveTheWindingRegion) {
  using namespace winding_reference;
  auto set_of = [](const std::vector<Contour>& outlines) {
    std::vector<PolygonWithHoles> elements;
    for (const Contour& c : outlines) {
      std::vector<Point> pts;
      for (const P& p : c) pts.emplace_back(p.x, p.y);
      elements.emplace_back(Polygon(pts, false), PolygonCollection());
    }
    return PolygonWithHolesCollection(elements);
  };
  auto shapes_of = [](const std::vector<Contour>& outlines) {
    std::vector<Shape> v;
    for (const Contour& c : outlines) v.push_back({c, {}});
    return v;
  };
  struct Case {
    const char* name;
    std::vector<Contour> a, b;
  };
  const double third = 1.0 / 3;
  const Case cases[] = {
      {"elements touching at (2, 1) and at (1, 2)",
       {{{1, 3}, {0, 1}, {2, 1}, {1, 2}, {3, 2}}, {{2, 1}, {3, 0}, {3, 1}}},
       {{{1, 2}, {0, 1}, {3, 1}, {2, 2}}, {{0, 2}, {1, 2}, {1.5, 2.5}, {2, 3}, {1 + third, 2 + 2 * third}}}},
      {"two simple polygons",
       {{{2, 12}, {1, 12}, {5, 0}, {14, 5}, {5.58824, 11.4706}, {13, 9}, {9, 12}, {4.9, 12}, {1, 15},
         {2.82609, 12.3913}, {4, 12}, {3.1, 12}, {8, 5}, {4, 10}}},
       {{{9, 6}, {3, 11}, {12, 0}, {11, 7}, {11, 3}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PolygonWithHolesCollection a = set_of(c.a), b = set_of(c.b);
    const std::vector<Shape> sa = shapes_of(c.a), sb = shapes_of(c.b);
    std::vector<Shape> both = sa;
    both.insert(both.end(), sb.begin(), sb.end());
    const double area_a = ReferenceArea(sa), area_b = ReferenceArea(sb), either = ReferenceArea(both);
    const double common = area_a + area_b - either;
    AssertRecorder rec;
    EXPECT_NEAR(a.Unite(b, kAcc).GetArea().GetValue(), either, 1e-6);
    EXPECT_NEAR(a.Intersect(b, kAcc).GetArea().GetValue(), common, 1e-6);
    EXPECT_NEAR(a.Difference(b, kAcc).GetArea().GetValue(), area_a - common, 1e-6);
    EXPECT_TRUE(rec.Conditions().empty());
  }
}

}  // namespace
}  // namespace geom
