#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/Arc.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/PolyArc.h"
#include "math/geometry/Polygon.h"

namespace geom {
namespace {

using ArcTree = ::RangeAvlTree<Arc>;

PolyArc Closed(const std::vector<Point>& v) { return PolyArc(k_Closed, v); }
PolyArc Square() { return Closed({Point(0, 0), Point(2, 0), Point(2, 2), Point(0, 2)}); }

PointTree Tree(const std::vector<Point>& points) {
  PointTree t;
  for (const Point& p : points) t.Insert(p);
  return t;
}

// A point 0.001 from the corner (2, 0): snapped onto within 0.01, left alone
// within 0.0001; both edges at the corner follow the point.
TEST(PolyArcCleanUp, SnapToPointsAccuracies) {
  const Point near(2.001, 0.0005);
  const PointTree tree = Tree({near});
  struct Case {
    double accuracy;
    bool moves;
  } cases[] = {{0.01, true}, {0.002, true}, {0.0001, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accuracy);
    const OptionalValue_T<PolyArc> r = Square().SnapToPoints(tree, c.accuracy);
    EXPECT_EQ(r.m_Success, c.moves);
    const std::vector<Arc> e = r.m_Value.GetEdges();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].GetEnd() == near, c.moves);
    EXPECT_EQ(e[1].GetStart() == near, c.moves);
    EXPECT_EQ(e[2].GetStart(), Point(2, 2));
    if (!c.moves) {
      EXPECT_EQ(r.m_Value, Square());
    }
    EXPECT_EQ(r.m_Value.GetOpenClosed(), k_Closed);
  }
  // Empty tree, empty contour, and a point already on a vertex.
  EXPECT_FALSE(Square().SnapToPoints(PointTree(), 1.0).m_Success);
  EXPECT_FALSE(PolyArc(k_Closed).SnapToPoints(tree, 1.0).m_Success);
  EXPECT_FALSE(Square().SnapToPoints(Tree({Point(2, 2)}), 0.01).m_Success);

  // The polygon form skips a tree away from its box.
  const Polygon poly(Square(), false);
  EXPECT_FALSE(poly.SnapToPoints(Tree({Point(5, 5)}), 0.01).m_Success);
  const OptionalValue_T<Polygon> p = poly.SnapToPoints(tree, 0.01);
  EXPECT_TRUE(p.m_Success);
  EXPECT_EQ(p.m_Value.GetVertices()[1], near);
}

TEST(PolyArcCleanUp, SnapToPointArcAndArcs) {
  bool changed = false;
  // An exact vertex is a match although nothing moves.
  PolyArc r = Square().SnapToPoint(Point(2, 2), 0.01, &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(r, Square());
  r = Square().SnapToPoint(Point(1.999, 2.001), 0.01, &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(r.GetVertices()[2], Point(1.999, 2.001));
  r = Square().SnapToPoint(Point(1, 0), 0.01, &changed);  // on an edge, no vertex near
  EXPECT_FALSE(changed);
  EXPECT_EQ(r, Square());
  // The end of an open contour counts as a vertex.
  const PolyArc open(k_Open, std::vector<Point>{Point(0, 0), Point(1, 0)});
  r = open.SnapToPoint(Point(1.001, 0), 0.01, &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(r.GetLastVertex(), Point(1.001, 0));

  // SnapToArc: the start first, the end when the start matched nothing.
  const Arc far_start(Point(9, 9), Point(0.0005, 2.0005));
  r = Square().SnapToArc(far_start, 0.01, &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(r.GetVertices()[3], Point(0.0005, 2.0005));
  r = Square().SnapToArc(Arc(Point(9, 9), Point(8, 8)), 0.01, &changed);
  EXPECT_FALSE(changed);

  // SnapToArcs: every listed arc both ways round.
  const std::vector<Arc> arcs{Arc(Point(-0.001, 0), Point(-5, -5)), Arc(Point(7, 7), Point(2.002, 2))};
  r = Square().SnapToArcs(arcs, 0.01, &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(r.GetVertices()[0], Point(-0.001, 0));
  EXPECT_EQ(r.GetVertices()[2], Point(2.002, 2));
  Square().SnapToArcs({Arc(Point(5, 5), Point(6, 6))}, 0.01, &changed);
  EXPECT_FALSE(changed);
}

TEST(PolyArcCleanUp, ArcTreeSnapReplaceAndAdjust) {
  // A tree arc ending near the corner (2, 2) and one over the bottom chord
  // with a height inside the accuracy.
  ArcTree tree;
  tree.Insert(Arc(Point(5, 5), Point(2.001, 2.0005)));
  tree.Insert(Arc(Segment(Point(0, 0), Point(2, 0)), -0.0005));
  EXPECT_TRUE(Square().IntersectsAnyArcOf(tree, 0.01));
  ArcTree far;
  far.Insert(Arc(Point(5, 5), Point(6, 6)));
  EXPECT_FALSE(Square().IntersectsAnyArcOf(far, 0.01));
  EXPECT_FALSE(Square().SnapToArcTree(far, 0.01).m_Success);

  const OptionalValue_T<PolyArc> snapped = Square().SnapToArcTree(tree, 0.01);
  EXPECT_TRUE(snapped.m_Success);
  EXPECT_EQ(snapped.m_Value.GetVertices()[2], Point(2.001, 2.0005));

  // The bottom edge takes the tree arc over its chord.
  const OptionalValue_T<PolyArc> replaced = Square().ReplaceEdgesFromArcTree(tree, 0.001);
  EXPECT_TRUE(replaced.m_Success);
  EXPECT_EQ(replaced.m_Value.GetEdges()[0], Arc(Segment(Point(0, 0), Point(2, 0)), -0.0005));
  EXPECT_FALSE(Square().ReplaceEdgesFromArcTree(tree, 0.0001).m_Success);

  const Polygon poly(Square(), false);
  const OptionalValue_T<Polygon> adjusted = poly.AdjustToArcTree(tree, 0.01);
  EXPECT_TRUE(adjusted.m_Success);
  EXPECT_EQ(adjusted.m_Value.GetVertices()[2], Point(2.001, 2.0005));
  EXPECT_EQ(adjusted.m_Value.GetEdges()[0].GetHeight(), Unit(-0.0005));
  EXPECT_FALSE(poly.AdjustToArcTree(far, 0.01).m_Success);
}

TEST(PolyArcCleanUp, SplitAtPoints) {
  const OptionalValue_T<PolyArc> r = Square().SplitAtPoints(Tree({Point(1, 0), Point(7, 7)}), 0.001);
  EXPECT_TRUE(r.m_Success);
  ASSERT_EQ(r.m_Value.size(), 5);
  EXPECT_EQ(r.m_Value.GetEdges()[0].GetEnd(), Point(1, 0));
  EXPECT_EQ(r.m_Value.GetSignedArea(), Square().GetSignedArea());
  EXPECT_FALSE(Square().SplitAtPoints(Tree({Point(1, 1)}), 0.001).m_Success);
  EXPECT_TRUE(Square().IntersectsAnyPointOf(Tree({Point(1, 0.0005)}), 0.001));
  EXPECT_FALSE(Square().IntersectsAnyPointOf(Tree({Point(1, 0.0005)}), 0.0001));

  // The polygon form re-orients: a clockwise outline comes back counter-clockwise.
  const Polygon cw(Square().GetReversed(), false);
  const OptionalValue_T<Polygon> p = cw.SplitAtPoints(Tree({Point(2, 1)}), 0.001);
  EXPECT_TRUE(p.m_Success);
  EXPECT_EQ(p.m_Value.size(), 5);
  EXPECT_GT(p.m_Value.GetPolyArc().GetSignedArea(), 0.0);
}

// An edge that comes back along an earlier one within the accuracy takes that
// edge's exact reverse, and its successor is stretched to meet it.
TEST(PolyArcCleanUp, CleanUpEdges) {
  const Point a(0, 0), b(1, 0), c(1, 1), b2(1.0005, 0), d(2, 0);
  const PolyArc open(k_Open, std::vector<Point>{a, b, c, b2, d});
  const OptionalValue_T<PolyArc> r = open.CleanUpEdges(0.001);
  EXPECT_TRUE(r.m_Success);
  EXPECT_EQ(r.m_Value.GetOpenClosed(), k_Open);
  EXPECT_EQ(r.m_Value.GetVertices(), (std::vector<Point>{a, b, c, b, d}));
  EXPECT_FALSE(open.CleanUpEdges(0.0001).m_Success);
  EXPECT_FALSE(Square().CleanUpEdges(0.01).m_Success);

  // Closed: the first edge's predecessor is the last edge.
  const PolyArc closed = Closed({b2, c, b, d, Point(2, 3), Point(0, 3)});
  const OptionalValue_T<PolyArc> rc = closed.CleanUpEdges(0.001);
  EXPECT_TRUE(rc.m_Success);
  const std::vector<Arc> e = rc.m_Value.GetEdges();
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(e[1], Arc(b2, c).GetReversed());  // the first edge, reversed
  EXPECT_EQ(e[2].GetStart(), b2);
  EXPECT_EQ(rc.m_Value.GetOpenClosed(), k_Closed);
  EXPECT_TRUE(Polygon(closed, false).CleanUpEdges(0.001).m_Success);
}

TEST(PolyArcCleanUp, MergeAdjacentEdgesTable) {
  const Unit acc = 0.001;
  const Arc bulge(Segment(Point(2, 2), Point(0, 2)), 0.1);       // curved beyond the accuracy
  const Arc flat_bulge(Segment(Point(2, 2), Point(0, 2)), 0.0004);  // curved within it
  struct Case {
    const char* name;
    PolyArc contour;
    bool changed;
    std::vector<Point> vertices;
  } cases[] = {
      {"collinear run on one side", Closed({Point(0, 0), Point(0.5, 0.0003), Point(1, 0), Point(1.5, -0.0002), Point(2, 0),
                                            Point(2, 2), Point(0, 2)}),
       true, {Point(0, 0), Point(2, 0), Point(2, 2), Point(0, 2)}},
      {"collinear run through the first vertex",
       Closed({Point(1, 0), Point(2, 0), Point(2, 2), Point(0, 2), Point(0, 0)}), true,
       {Point(0, 0), Point(2, 0), Point(2, 2), Point(0, 2)}},
      {"nothing to merge", Square(), false, Square().GetVertices()},
      {"curved edge kept",
       PolyArc(k_Closed, std::vector<Arc>{Arc(Point(0, 0), Point(1, 0.0002)), Arc(Point(1, 0.0002), Point(2, 0)),
                                          Arc(Point(2, 0), Point(2, 2)), bulge, Arc(Point(0, 2), Point(0, 0))}),
       true, {Point(0, 0), Point(2, 0), Point(2, 2), Point(0, 2)}},
      {"curved within the accuracy straightened",
       PolyArc(k_Closed, std::vector<Arc>{Arc(Point(0, 0), Point(2, 0)), Arc(Point(2, 0), Point(2, 2)), flat_bulge,
                                          Arc(Point(0, 2), Point(0, 0))}),
       true, {Point(0, 0), Point(2, 0), Point(2, 2), Point(0, 2)}},
      {"spike removed", Closed({Point(0, 0), Point(2, 0), Point(2, 2), Point(1, 2), Point(1, 3), Point(1.0002, 2), Point(0, 2)}),
       true, {Point(0, 0), Point(2, 0), Point(2, 2), Point(1.0002, 2), Point(0, 2)}},
      {"open collinear", PolyArc(k_Open, std::vector<Point>{Point(0, 0), Point(1, 0.0001), Point(2, 0), Point(2, 1)}), true,
       {Point(0, 0), Point(2, 0), Point(2, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OptionalValue_T<PolyArc> r = c.contour.MergeAdjacentEdges(acc);
    EXPECT_EQ(r.m_Success, c.changed);
    EXPECT_EQ(r.m_Value.GetOpenClosed(), c.contour.GetOpenClosed());
    EXPECT_EQ(r.m_Value.GetVertices(), c.vertices);
    // Curved edges beyond the accuracy come through exactly.
    int kept = 0;
    for (const Arc& e : r.m_Value.GetEdges()) kept += e == bulge;
    EXPECT_EQ(kept, c.name == std::string("curved edge kept") ? 1 : 0);
    // The polygon form agrees.
    if (c.contour.GetOpenClosed() == k_Closed) {
      const OptionalValue_T<Polygon> p = Polygon(c.contour, false).MergeAdjacentEdges(acc);
      EXPECT_EQ(p.m_Success, c.changed);
      EXPECT_EQ(p.m_Value.GetPolyArc(), r.m_Value);
    }
  }
}

TEST(PolyArcCleanUp, MergeAdjacentEdgesListedEdgesStay) {
  const PolyArc c = Closed({Point(0, 0), Point(1, 0.0003), Point(2, 0), Point(2, 2), Point(0, 2)});
  // The second bottom edge is listed (reversed and off by less than the
  // listing accuracy): the bottom cannot merge.
  const std::vector<Arc> listed{Arc(Point(2.00001, 0), Point(1, 0.0003))};
  const OptionalValue_T<PolyArc> r = c.MergeAdjacentEdges(0.001, listed, 0.0001);
  EXPECT_FALSE(r.m_Success);
  EXPECT_EQ(r.m_Value, c);
  EXPECT_TRUE(c.MergeAdjacentEdges(0.001, listed, 0.000001).m_Success);
  EXPECT_TRUE(c.MergeAdjacentEdges(0.001, std::vector<Arc>{}, 0.0001).m_Success);

  // A listed first edge stays also where the last edge would run on into it.
  const PolyArc from_middle = Closed({Point(1, 0.0003), Point(2, 0), Point(2, 2), Point(0, 2), Point(0, 0)});
  const std::vector<Arc> first{Arc(Point(1, 0.0003), Point(2, 0))};
  const OptionalValue_T<PolyArc> m = from_middle.MergeAdjacentEdges(0.001, first, 0.0001);
  EXPECT_FALSE(m.m_Success);
  EXPECT_EQ(m.m_Value, from_middle);
  EXPECT_EQ(from_middle.MergeAdjacentEdges(0.001).m_Value.size(), 4);
}

// Empty contours and contours already reduced to their point report no
// change; a contour within the accuracy of a point becomes that point.
TEST(PolyArcCleanUp, MergeAdjacentEdgesPointContours) {
  EXPECT_FALSE(PolyArc(k_Closed).MergeAdjacentEdges(0.01).m_Success);
  EXPECT_FALSE(PolyArc(k_Open).MergeAdjacentEdges(0.01).m_Success);
  EXPECT_FALSE(Polygon().MergeAdjacentEdges(0.01).m_Success);
  const PolyArc dot(k_Closed, Point(1, 1));
  const OptionalValue_T<PolyArc> d = dot.MergeAdjacentEdges(0.01);
  EXPECT_FALSE(d.m_Success);
  EXPECT_EQ(d.m_Value, dot);

  const PolyArc tiny = Closed({Point(1, 1), Point(1.001, 1), Point(1.001, 1.001)});
  const OptionalValue_T<PolyArc> t = tiny.MergeAdjacentEdges(0.01);
  EXPECT_TRUE(t.m_Success);
  EXPECT_EQ(t.m_Value.size(), 1);
  EXPECT_TRUE(t.m_Value.IsPoint(0));
  EXPECT_TRUE(t.m_Value.GetFirstVertex().IsEqualTo(Point(1, 1), 0.01));
  EXPECT_FALSE(t.m_Value.MergeAdjacentEdges(0.01).m_Success);
}

// Seeded outlines whose sides are cut into jittered runs of short edges,
// some sides curved: merging keeps every curved side, joins up, leaves no
// more edges than sides plus the curved ones' neighbours, and moves the area
// by no more than the accuracy along the outline. Cleaning and snapping the
// result onto its own vertices change nothing.
TEST(PolyArcCleanUp, MergeAdjacentEdgesOnJitteredOutlines) {
  AssertRecorder asserts;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> jitter(-1, 1);
  const double acc = 1e-3;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const int sides = 3 + round % 6;
    std::vector<Point> corners;
    for (int i = 0; i < sides; ++i) {
      const double t = 2 * M_PI * i / sides;
      corners.emplace_back(10 * std::cos(t), 10 * std::sin(t));
    }
    std::vector<Arc> edges;
    int curved = 0;
    for (int i = 0; i < sides; ++i) {
      const Point& a = corners[i];
      const Point& b = corners[(i + 1) % sides];
      if (i % 3 == 1) {
        edges.emplace_back(Segment(a, b), Unit(-0.5));
        ++curved;
        continue;
      }
      const int pieces = 1 + static_cast<int>(rng() % 5);
      Point from = a;
      for (int k = 1; k < pieces; ++k) {
        const Point on = Segment(a, b).GetPointAt(static_cast<double>(k) / pieces);
        const Point to(on.m_X + jitter(rng) * acc / 4, on.m_Y + jitter(rng) * acc / 4);
        edges.emplace_back(from, to);
        from = to;
      }
      edges.emplace_back(from, b);
    }
    const PolyArc outline(k_Closed, edges);
    const OptionalValue_T<PolyArc> merged = outline.MergeAdjacentEdges(acc);
    const PolyArc& m = merged.m_Value;
    EXPECT_EQ(merged.m_Success, static_cast<size_t>(outline.size()) != static_cast<size_t>(sides));
    EXPECT_EQ(m.size(), sides);
    EXPECT_TRUE(IsPolyArcSequence_G(m.GetEdges(), k_Closed));
    int kept = 0;
    for (const Arc& e : m.GetEdges()) kept += e.GetHeight() == Unit(-0.5);
    EXPECT_EQ(kept, curved);
    EXPECT_NEAR(m.GetSignedArea().GetValue(), outline.GetSignedArea().GetValue(),
                outline.GetLength().GetValue() * acc);
    EXPECT_FALSE(m.MergeAdjacentEdges(acc).m_Success);
    EXPECT_FALSE(m.CleanUpEdges(acc).m_Success);
    PointTree own;
    for (const Point& v : m.GetVertices()) own.Insert(v);
    EXPECT_FALSE(m.SnapToPoints(own, acc).m_Success);
  }
  EXPECT_EQ(asserts.Count(), 0u);
}

}  // namespace
}  // namespace geom
