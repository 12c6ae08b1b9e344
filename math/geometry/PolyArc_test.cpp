#include "math/geometry/PolyArc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "host/plinth/Assert.h"
#include "host/plinth/Block.h"
#include "host/plinth/QuoDebug.h"
#include "math/geometry/Circle.h"
#include "math/geometry/CircleSlice.h"
#include "math/geometry/GeomDump.h"
#include "math/geometry/Line.h"
#include "math/geometry/Transformation.h"
#include "math/geometry/Triangle.h"

namespace geom {
namespace {

PolyArc Square(double x0, double y0, double side, int mode = k_Closed) {
  return PolyArc(mode, std::vector<Point>{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}});
}

std::vector<Arc> Walk(const PolyArc& pa, int mode, const Box& box) {
  std::vector<Arc> ret;
  for (PolyArc::EdgeIterator it = pa.GetEdgesBegin(mode, box); it != pa.GetEdgesEnd(); ++it) ret.push_back(*it);
  return ret;
}

TEST(PolyArc, CountsAndAccessors) {
  struct Case {
    const char* name;
    PolyArc pa;
    int size, vertices;
  };
  const std::vector<Point> tri{{0, 0}, {2, 0}, {1, 1}};
  const Case cases[] = {
      {"closed empty", PolyArc(k_Closed), 0, 0},
      {"open empty", PolyArc(k_Open), 0, 0},
      {"open triangle", PolyArc(k_Open, tri), 2, 3},
      {"closed triangle", PolyArc(k_Closed, tri), 3, 3},
      {"open 3 edges", Square(0, 0, 1, k_Open), 3, 4},
      {"repeated last vertex", PolyArc(k_Closed, std::vector<Point>{{0, 0}, {2, 0}, {1, 1}, {0, 0}}), 3, 3},
      {"one vertex", PolyArc(k_Open, std::vector<Point>{{3, 4}}), 1, 2},
      {"closed arc there and back", PolyArc(k_Closed, Arc(Segment(Point(1, 0), Point(-1, 0)), -1.0)), 2, 2},
      {"open arc", PolyArc(k_Open, Arc(Segment(Point(1, 0), Point(-1, 0)), -1.0)), 1, 2},
      {"segment closed", PolyArc(k_Closed, Segment(Point(0, 0), Point(1, 0))), 2, 2},
      {"point", PolyArc(k_Closed, Point(1, 1)), 1, 1},
      {"circumference", PolyArc(Circumference(Point(1, 1), 2), k_CCW, k_Azimuth_0), 1, 1},
      {"zero circumference", PolyArc(Circumference(Point(1, 1), 0), k_CCW, k_Azimuth_0), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.pa.size(), c.size);
    EXPECT_EQ(c.pa.empty(), c.size == 0);
    EXPECT_EQ(c.pa.GetVertexCount(), c.vertices);
    EXPECT_EQ(static_cast<int>(c.pa.GetVertices().size()), c.vertices);
    EXPECT_EQ(c.pa.GetEdgesBegin(0, k_BigBox) == c.pa.GetEdgesEnd(), c.size == 0);
    if (c.size == 0) {
      EXPECT_TRUE(c.pa.GetBBox().IsEmpty());
    } else {
      EXPECT_TRUE(IsPolyArcSequence_G(c.pa.GetEdges(), c.pa.GetOpenClosed()));
    }
  }
  const PolyArc circle(Circumference(Point(1, 1), 2), k_CCW, k_Azimuth_0);
  EXPECT_EQ(circle.GetFirstVertex(), Point(3, 1));
  EXPECT_EQ(circle.GetBBox(), Box(-1, -1, 3, 3));
  EXPECT_NEAR(circle.GetLength().GetValue(), 4 * M_PI, 1e-12);
  EXPECT_EQ(PolyArc(Circumference(Point(1, 1), 0), k_CCW, k_Azimuth_0).GetEdges().front(), Arc(Point(1, 1)));
}

// The box index is built on the first question that needs it; the sequence
// questions read the edges without it, and its box is the union of the
// exact edge boxes.
TEST(PolyArc, TheBoxIndexIsBuiltWhenFirstNeeded) {
  std::vector<Point> v;
  for (int i = 0; i < 100; ++i) v.emplace_back(std::cos(i * 0.0628), std::sin(i * 0.0628) * (1 + (i % 3) * 0.1));
  const PolyArc pa(k_Closed, v);
  const AvlPolyArcImplementation& store = *pa.GetImplementation();
  EXPECT_GT(pa.GetSignedArea(), k_Area_0);
  EXPECT_EQ(pa.size(), 100);
  EXPECT_EQ(pa.GetEdges().size(), 100u);
  EXPECT_EQ(pa.GetVertices().size(), 100u);
  EXPECT_EQ(pa.GetFirstVertex(), v.front());
  EXPECT_EQ(pa.GetLastVertex(), v.front());
  EXPECT_GT(pa.GetLength(), k_NullUnit);
  EXPECT_FALSE(pa.HasArcEdges());
  const PolyArc copy = pa.GetTranslated(Vector(1, 0));
  EXPECT_FALSE(store.IsTreeBuilt());
  EXPECT_FALSE(copy.GetImplementation()->IsTreeBuilt());
  Box edge_boxes;
  for (const Arc& e : pa.GetEdges()) edge_boxes = edge_boxes.GetUnion(e.GetBBox());
  EXPECT_EQ(pa.GetBBox(), edge_boxes);
  EXPECT_TRUE(store.IsTreeBuilt());
  int n = 0;
  for (auto it = pa.GetEdgesBegin(0, k_BigBox); it != pa.GetEdgesEnd(); ++it) EXPECT_EQ(*it, pa.GetEdges()[n++]);
  EXPECT_EQ(n, 100);
}

TEST(PolyArc, BoxFilteredWalks) {
  // Square (0,0)-(4,4): a box touching only the right side (x = 4).
  const PolyArc sq = Square(0, 0, 4);
  const std::vector<Arc> right = Walk(sq, 1, Box(4, 1.5, 6, 2.5));
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0], Arc(Point(4, 0), Point(4, 4)));
  // Mode 1 uses the exact edge test, not only boxes: a curved edge whose quick
  // box reaches the filter box but whose arc does not is left out.
  const PolyArc lens(k_Closed, std::vector<Arc>{Arc(Segment(Point(0, 0), Point(4, 0)), -1.0),
                                                 Arc(Segment(Point(4, 0), Point(0, 0)), -1.0)});
  EXPECT_EQ(Walk(lens, 1, Box(0, 0.9, 0.1, 1)).size(), 0u);
  EXPECT_EQ(Walk(lens, 1, Box(1.9, 0.9, 2.1, 1.1)).size(), 1u);
  // Mode 2 skips edges lying strictly inside the box.
  EXPECT_EQ(Walk(sq, base::k_SkipInside, Box(-1, -1, 5, 3)).size(), 3u);
  EXPECT_EQ(Walk(sq, 0, Box()).size(), 4u);
  EXPECT_EQ(Walk(sq, 1, Box()).size(), 0u);
}

// A contour of a few straight edges is walked by a scan of its edges, with
// no index: the edges, their order and the box must be the index's, also
// when the filter box grows or shrinks along the walk.
TEST(PolyArc, ScannedWalksGiveTheIndexedEdges) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int k = 0; k < 400; ++k) {
    SCOPED_TRACE(k);
    const int n = 2 + static_cast<int>(rng() % (AvlPolyArcImplementation::k_ScanEdges - 1));
    std::vector<Point> v;
    for (int i = 0; i < n; ++i) v.emplace_back(u(rng), u(rng));
    if (k % 5 == 0) v.push_back(v.front());  // a zero-length edge
    const PolyArc pa(k % 7 == 0 ? k_Open : k_Closed, v);
    std::vector<Box> boxes;  // the filter box before each step
    for (int i = 0; i <= pa.size(); ++i)
      boxes.emplace_back(Point(u(rng) * 1.5, u(rng) * 1.5), Unit(std::fabs(u(rng)) * 2), Unit(std::fabs(u(rng)) * 2));
    const AvlPolyArcImplementation& store = *pa.GetImplementation();
    ASSERT_TRUE(store.IsScanned());
    const Box box = pa.GetBBox();
    std::vector<Arc> scanned, whole;
    size_t step = 0;
    for (PolyArc::EdgeWalk w(pa, 1, boxes[step]); !w.AtEnd(); w.Next()) {
      scanned.push_back(*w);
      w.SetFilterBox(boxes[++step]);
    }
    for (PolyArc::EdgeWalk w(pa, 0, Box()); !w.AtEnd(); w.Next()) whole.push_back(*w);
    EXPECT_FALSE(store.IsTreeBuilt());
    std::vector<Arc> indexed;
    step = 0;
    for (PolyArc::EdgeIterator it = pa.GetEdgesInBox(boxes[step]); it != pa.GetEdgesEnd(); ++it) {
      indexed.push_back(*it);
      it.SetFilterBox(boxes[++step]);
    }
    EXPECT_TRUE(store.IsTreeBuilt());
    EXPECT_EQ(scanned, indexed);
    EXPECT_EQ(whole, pa.GetEdges());
    EXPECT_EQ(box, store.GetTree().GetBBox());
  }
  // Curved edges are scanned only as the one edge of their contour.
  const PolyArc lens(k_Closed, std::vector<Arc>{Arc(Segment(Point(0, 0), Point(4, 0)), -1.0),
                                                 Arc(Segment(Point(4, 0), Point(0, 0)), -1.0)});
  EXPECT_FALSE(lens.GetImplementation()->IsScanned());
  for (int k = 0; k < 200; ++k) {
    SCOPED_TRACE(k);
    const PolyArc one = k % 2 ? PolyArc(Circumference(Point(u(rng), u(rng)), Unit(0.2 + std::fabs(u(rng)))), k_CCW, k_Azimuth_0)
                              : PolyArc(k_Open, std::vector<Arc>{Arc(Segment(Point(u(rng), u(rng)), Point(u(rng), u(rng))),
                                                                      Unit(u(rng)))});
    ASSERT_TRUE(one.GetImplementation()->IsScanned());
    const Box box(Point(u(rng) * 1.5, u(rng) * 1.5), Unit(std::fabs(u(rng))), Unit(std::fabs(u(rng))));
    std::vector<Arc> scanned;
    for (PolyArc::EdgeWalk w(one, 1, box); !w.AtEnd(); w.Next()) scanned.push_back(*w);
    EXPECT_EQ(scanned, Walk(one, 1, box));
  }
}

TEST(PolyArc, IteratorCopiesAndNeighbours) {
  const PolyArc sq = Square(0, 0, 1);
  PolyArc::EdgeIterator a = sq.GetEdgesBegin(0, k_BigBox);
  PolyArc::EdgeIterator b = a;
  ++b;
  EXPECT_EQ(a.GetIndex(), 0);
  EXPECT_EQ(b.GetIndex(), 1);
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_FALSE(a < a);
  EXPECT_TRUE(PolyArc::EdgeIterator() < a);
  EXPECT_TRUE(b < sq.GetEdgesEnd());

  const PolyArc::EdgeIterator last = sq.GetLastEdge();
  EXPECT_EQ(last.GetNext(), a);  // closed: wraps to the first edge
  EXPECT_EQ(a.GetPrevious(), last);
  EXPECT_EQ(b.GetPrevious(), a);
  EXPECT_EQ(sq.GetEdgesEnd().GetPrevious(), last);

  const PolyArc open = Square(0, 0, 1, k_Open);
  EXPECT_EQ(open.GetLastEdge().GetNext(), open.GetEdgesEnd());
  AssertRecorder rec;
  EXPECT_EQ(open.GetEdgesBegin(0, k_BigBox).GetPrevious(), open.GetEdgesEnd());
  EXPECT_TRUE(rec.Has("mode == k_Closed || m_Iterator != data.begin()"));

  // Distinct handles share nothing but the store: the end state of each is its own.
  EXPECT_EQ(sq.GetEdgesEnd().m_ImplRefCounter.m_DataPtr, sq.GetEdgesEnd().m_ImplRefCounter.m_DataPtr);
  EXPECT_EQ(sq.GetNearestEdge(Point(2, 0.5)).GetIndex(), 1);
  EXPECT_EQ(sq.GetNearestEdge(Point(0.5, 0.4)).GetIndex(), 0);
  EXPECT_EQ(PolyArc(k_Closed).GetNearestEdge(Point(0, 0)), PolyArc(k_Closed).GetEdgesEnd());
}

// Assigning another contour must not leave the end state walking the old
// store: here the old store dies with the assignment.
TEST(PolyArc, AssignmentDropsTheCachedEnd) {
  PolyArc pa = Square(0, 0, 1);
  { PolyArc::EdgeIterator e = pa.GetEdgesEnd(); }
  pa = Square(5, 5, 2);  // the only share of the first store goes away
  const PolyArc::EdgeIterator end = pa.GetEdgesEnd();
  EXPECT_EQ(end.m_ImplRefCounter->m_Iterator.m_TreePtr, &pa.GetImplementation()->GetTree());
  EXPECT_EQ(*end.GetPrevious(), Arc(Point(5, 7), Point(5, 5)));
  // The end is not before the last edge of the new store.
  EXPECT_FALSE(end < pa.GetLastEdge());
  EXPECT_TRUE(pa.GetLastEdge() < end);
}

TEST(PolyArc, SharingEqualityAndSubContours) {
  const PolyArc sq = Square(0, 0, 1);
  const PolyArc copy = sq;
  EXPECT_EQ(copy.GetImplementation().m_DataPtr, sq.GetImplementation().m_DataPtr);
  EXPECT_EQ(sq.GetScaled(Scaling{Point(0, 0), 1.0}).GetImplementation().m_DataPtr, sq.GetImplementation().m_DataPtr);
  EXPECT_TRUE(PolyArc(k_Open, sq.GetEdges()) == sq);
  EXPECT_FALSE(sq.IsEqualTo(sq.GetReversed(), 0.1));
  EXPECT_TRUE(sq.IsEqualTo(Square(1e-9, 0, 1), 1e-8));
  EXPECT_FALSE(sq.IsEqualTo(Square(1e-9, 0, 1), 1e-10));

  PolyArc::EdgeIterator first = sq.GetEdgesBegin(0, k_BigBox);
  ++first;
  const PolyArc sub = sq.GetSubPolyArc(first, sq.GetLastEdge());
  EXPECT_EQ(sub.GetOpenClosed(), k_Open);
  EXPECT_EQ(sub.GetVertices(), (std::vector<Point>{{1, 0}, {1, 1}, {0, 1}}));
  const PolyArc open = Square(0, 0, 1, k_Open);
  EXPECT_EQ(open.GetSubPolyArc(open.GetEdgesBegin(0, k_BigBox), open.GetEdgesEnd()).GetImplementation().m_DataPtr,
            open.GetImplementation().m_DataPtr);
}

TEST(PolyArc, AreaAndOrientation) {
  const double pi = M_PI;
  const Arc upper(Segment(Point(1, 0), Point(-1, 0)), -1.0);
  const Arc lower(Segment(Point(-1, 0), Point(1, 0)), -1.0);
  struct Case {
    const char* name;
    PolyArc pa;
    double area;
    int orientation;
  };
  const Case cases[] = {
      {"ccw square", Square(0, 0, 1), 1, k_CCW},
      {"cw square", Square(0, 0, 1).GetReversed(), -1, k_CW},
      {"half circle there and back", PolyArc(k_Closed, upper), 0, 2},
      {"two half circles", PolyArc(k_Closed, std::vector<Arc>{upper, lower}), pi, k_CCW},
      {"full circle", PolyArc(Circumference(Point(5, -3), 2), k_CW, k_Azimuth_90), -4 * pi, k_CW},
      {"point", PolyArc(k_Closed, Point(2, 2)), 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.pa.GetSignedArea().GetValue(), c.area, 4e-15 * (1 + std::fabs(c.area)));
    EXPECT_EQ(c.pa.GetOrientation(), c.orientation);
  }
  Circumference circ;
  EXPECT_TRUE(PolyArc(k_Closed, std::vector<Arc>{upper, lower}).IsCircumference(0, &circ));
  EXPECT_EQ(circ.GetCenter(), Point(0, 0));
  EXPECT_FALSE(PolyArc(k_Closed, upper).IsCircumference(0));
  EXPECT_FALSE(Square(0, 0, 1).IsCircumference(1));
  EXPECT_EQ(PolyArc(k_Closed, std::vector<Arc>{upper, lower}).GetArcEdgeCount(), 2);
  EXPECT_FALSE(Square(0, 0, 1).HasArcEdges());
}

// Area against closed forms, with arcs bulging both ways; the bound is a few
// ulps of the magnitudes per edge.
TEST(PolyArc, AreaMatchesClosedForms) {
  const double pi = M_PI;
  const double r = 0.75, w = 3.0;
  // Stadium: two half circles of radius r joined by sides of length w.
  const PolyArc stadium(k_Closed, std::vector<Arc>{
                                      Arc(Segment(Point(0, 0), Point(w, 0))),
                                      Arc(Segment(Point(w, 0), Point(w, 2 * r)), -r),
                                      Arc(Segment(Point(w, 2 * r), Point(0, 2 * r))),
                                      Arc(Segment(Point(0, 2 * r), Point(0, 0)), -r),
                                  });
  // Lens of two circles of radius 1 whose centres are 1 apart.
  const double half = std::sqrt(3.0) / 2;
  const Point top(0.5, half), bottom(0.5, -half);
  const PolyArc lens(k_Closed, std::vector<Arc>{Arc(Segment(bottom, top), k_CCW, Point(0, 0)),
                                                 Arc(Segment(top, bottom), k_CCW, Point(1, 0))});
  // A 2 x 2 square with a half disk added on the right and one bitten out on
  // the left (bulges both ways): the area stays 4.
  const PolyArc bitten(k_Closed, std::vector<Arc>{
                                     Arc(Segment(Point(0, 0), Point(2, 0))),
                                     Arc(Segment(Point(2, 0), Point(2, 2)), -1.0),
                                     Arc(Segment(Point(2, 2), Point(0, 2))),
                                     Arc(Segment(Point(0, 2), Point(0, 0)), 1.0),
                                 });
  struct Case {
    const char* name;
    PolyArc pa;
    double area;
  };
  const Case cases[] = {
      {"disk", PolyArc(Circumference(Point(10, -7), 1.5), k_CCW, k_Azimuth_30), pi * 1.5 * 1.5},
      {"stadium", stadium, w * 2 * r + pi * r * r},
      {"lens", lens, 2 * pi / 3 - std::sqrt(3.0) / 2},
      {"bulges both ways", bitten, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double tol = 8 * c.pa.size() * 2.3e-16 * (1 + c.area);
    EXPECT_NEAR(c.pa.GetSignedArea().GetValue(), c.area, tol);
    // Invariance: reversal negates, a start vertex rotated or an exact shift keeps it.
    EXPECT_NEAR(c.pa.GetReversed().GetSignedArea().GetValue(), -c.area, tol);
    EXPECT_NEAR(c.pa.GetTranslated(Vector(1024, -512)).GetSignedArea().GetValue(), c.area, 64 * tol);
    std::vector<Arc> e = c.pa.GetEdges();
    std::rotate(e.begin(), e.begin() + e.size() / 2, e.end());
    EXPECT_NEAR(PolyArc(k_Closed, e).GetSignedArea().GetValue(), c.area, tol);
  }
}

// Long contours (the summation runs four edges at a time, then the rest):
// a contour of vertices (known straight from the start), the same edges
// given as arcs, and a ring with every third edge curved, each asked twice
// (the first walk learns which edges are curved) and through a copy, against
// a plain per-edge sum.
TEST(PolyArc, AreaOfLongContours) {
  for (int n : {5, 6, 7, 8, 1001, 1003}) {
    SCOPED_TRACE(n);
    std::vector<Point> v;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n;
      const double r = 100 + 7 * std::sin(13 * a);
      v.emplace_back(3e3 + r * std::cos(a), -2e3 + r * std::sin(a));
    }
    std::vector<Arc> straight, curved;
    for (int i = 0; i < n; ++i) {
      const Segment chord(v[i], v[(i + 1) % n]);
      straight.emplace_back(chord);
      curved.emplace_back(chord, i % 3 == 1 ? Unit((i % 2 ? 0.3 : -0.2) * chord.GetLength().GetValue()) : k_NullUnit);
    }
    auto reference = [](const std::vector<Arc>& edges) {
      const Point p0 = edges.front().GetStart();
      double sum = 0;
      for (const Arc& e : edges) {
        if (e.GetHeight() != k_NullUnit) sum += CircleSlice(e).GetArea().GetValue();
        sum += 0.5 * (e.GetStart() - p0).GetCrossProduct(e.GetEnd() - p0).GetValue();
      }
      return sum;
    };
    const double want_straight = reference(straight), want_curved = reference(curved);
    const double tol = 1e-9 * std::fabs(want_straight);
    const PolyArc of_vertices(k_Closed, v), of_arcs(k_Closed, straight), ring(k_Closed, curved);
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_NEAR(of_vertices.GetSignedArea().GetValue(), want_straight, tol);
      EXPECT_NEAR(of_arcs.GetSignedArea().GetValue(), want_straight, tol);
      EXPECT_NEAR(ring.GetSignedArea().GetValue(), want_curved, tol);
    }
    EXPECT_EQ(of_vertices.GetSignedArea(), of_arcs.GetSignedArea());
    EXPECT_EQ(PolyArc(ring).GetSignedArea(), ring.GetSignedArea());
    EXPECT_EQ(PolyArc(of_vertices).GetSignedArea(), of_vertices.GetSignedArea());
    EXPECT_NEAR(ring.GetReversed().GetSignedArea().GetValue(), -want_curved, tol);
    EXPECT_GT(std::fabs(want_curved - want_straight), 1.0);
  }
}

// A store of k_LargeStoreBytes or more takes its block from the chunk shelf:
// the contours of vertices, of a copied and of a handed-over edge vector
// hold the same edges either side of that size, and one dropped gives its
// block to the next of its size.
TEST(PolyArc, LargeStoresHoldTheSameEdges) {
  const int large = static_cast<int>(AvlPolyArcImplementation::EdgeStore::k_LargeStoreBytes / sizeof(Arc)) + 3;
  for (int n : {large - 6, large}) {
    SCOPED_TRACE(n);
    std::vector<Point> v;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n;
      v.emplace_back(std::cos(a), std::sin(a));
    }
    std::vector<Arc> edges;
    for (int i = 0; i < n; ++i) edges.emplace_back(v[i], v[(i + 1) % n]);
    for (int round = 0; round < 2; ++round) {
      const PolyArc of_vertices(k_Closed, v), copied(k_Closed, edges);
      const PolyArc handed(k_Closed, std::vector<Arc>(edges));
      EXPECT_EQ(of_vertices.GetEdges(), edges);
      EXPECT_TRUE(*of_vertices.GetImplementation() == *copied.GetImplementation());
      EXPECT_TRUE(*handed.GetImplementation() == *copied.GetImplementation());
      EXPECT_EQ(copied.GetLastVertex(), v.front());
      EXPECT_EQ(of_vertices.GetSignedArea(), handed.GetSignedArea());
      // The box index is built over the store: a walk finds the edges near
      // the point (1, 0), the first and the last.
      int near = 0;
      for (auto e = copied.GetEdgesBegin(1, Box(0.999999, -1e-7, 1.000001, 1e-7)); e != copied.GetEdgesEnd(); ++e) ++near;
      EXPECT_EQ(near, 2);
      EXPECT_EQ(copied.GetReversed().GetReversed().GetEdges(), edges);
    }
    // Every byte of an edge is copied, the height and the centre's azimuth
    // of an arc too.
    std::vector<Arc> arcs;
    for (int i = 0; i < n; ++i) arcs.emplace_back(Segment(v[i], v[(i + 1) % n]), Unit(i % 2 ? 1e-4 : -1e-4));
    const PolyArc ring(k_Closed, arcs);
    EXPECT_EQ(ring.GetEdges(), arcs);
    EXPECT_EQ(PolyArc(ring).GetEdges(), arcs);
  }
}

// A vector of edges is checked for its joins as it is copied, or as it is
// handed over: a gap, or a closed contour that does not close, is reported.
TEST(PolyArc, EdgeVectorsAreCheckedForJoins) {
  const Point a(0, 0), b(1, 0), c(1, 1), d(0, 1);
  struct Case {
    std::vector<Arc> edges;
    int mode;
    bool reported;
  };
  const Case cases[] = {
      {{Arc(a, b), Arc(b, c)}, k_Open, false},
      {{Arc(a, b), Arc(b, c)}, k_Closed, true},
      {{Arc(a, b), Arc(c, d)}, k_Open, true},
      {{Arc(a, b), Arc(b, c), Arc(d, a)}, k_Closed, true},
      {{Arc(a, b), Arc(b, c), Arc(c, a)}, k_Closed, false},
      {{Arc(a, b)}, k_Open, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edges.size() << " edges, mode " << c.mode);
    {
      AssertRecorder rec;
      const PolyArc copied(c.mode, c.edges);
      EXPECT_EQ(rec.Has("IsPolyArcSequence_G (edges, mode)"), c.reported);
      EXPECT_EQ(copied.GetEdges(), c.edges);
    }
    {
      AssertRecorder rec;
      const PolyArc handed(c.mode, std::vector<Arc>(c.edges));
      EXPECT_EQ(rec.Has("IsPolyArcSequence_G (edges, mode)"), c.reported);
    }
  }
}

TEST(PolyArc, ChangedCopies) {
  const PolyArc sq = Square(0, 0, 1);
  const PolyArc neg = sq.GetScaled(Scaling{Point(0, 0), -1.0});
  EXPECT_EQ(neg.GetEdges().front(), Arc(Point(0, 0), Point(-1, 0)));  // same edge order
  EXPECT_EQ(neg.GetOrientation(), k_CCW);
  EXPECT_EQ(sq.GetMirrored(Line(Point(0, 0), Point(1, 0))).GetOrientation(), k_CW);
  EXPECT_EQ(sq.GetTransformed(Transformation(Line(Point(0, 0), Point(0, 1)))).GetOrientation(), k_CW);
  EXPECT_EQ(sq.GetRotated(Rotation{Point(0, 0), k_Degree_90}).GetFirstVertex(), Point(0, 0));
  EXPECT_EQ((sq - Vector(1, 1)).GetFirstVertex(), Point(-1, -1));
  EXPECT_EQ(sq.GetRounded(0).GetImplementation().m_DataPtr, sq.GetImplementation().m_DataPtr);
  EXPECT_EQ(Square(0.1, 0.2, 0.9).GetRounded(0.5), Square(0, 0, 1));
}

TEST(PolyArc, AppendAndClose) {
  const PolyArc a(k_Open, std::vector<Point>{{0, 0}, {1, 0}});
  const PolyArc b(k_Open, std::vector<Point>{{1, 1}, {0, 1}});
  EXPECT_EQ(a.Append(b).GetVertices(), (std::vector<Point>{{0, 0}, {1, 1}, {0, 1}}));
  EXPECT_EQ(a.Append(PolyArc(k_Open)), a);
  EXPECT_EQ(PolyArc(k_Open).Append(b), b);
  {
    AssertRecorder rec;
    const PolyArc closed = Square(0, 0, 1);
    EXPECT_EQ(closed.Append(b).GetImplementation().m_DataPtr, closed.GetImplementation().m_DataPtr);
    EXPECT_TRUE(rec.Has("!\"Cannot append to closed polyarc!\""));
  }
  EXPECT_EQ(Square(0, 0, 1, k_Open).Close().GetVertices(), (std::vector<Point>{{0, 0}, {1, 0}, {1, 1}}));
  EXPECT_EQ(PolyArc(k_Open).Close().GetOpenClosed(), k_Closed);

  // A last edge that already ends at the first vertex stays as it is: a full
  // circle does not move, a closing arc keeps its bulge.
  const Arc full(Circumference(Point(0, 0), 1), k_Azimuth_90, k_CCW);
  const PolyArc circle = PolyArc(k_Open, std::vector<Arc>{full}).Close();
  EXPECT_EQ(circle.GetEdges(), std::vector<Arc>{full});
  EXPECT_NEAR(circle.GetSignedArea().GetValue(), M_PI, 1e-15);
  // Closing a one-edge curved contour gives the full circle of that arc, not a
  // circle of diameter |height| somewhere east of the start.
  const Arc quarter(Segment(Point(1, 0), Point(0, 1)), k_CCW, Point(0, 0));
  const PolyArc closed_quarter = PolyArc(k_Open, quarter).Close();
  ASSERT_EQ(closed_quarter.size(), 1);
  const Arc e = closed_quarter.GetEdges().front();
  EXPECT_TRUE(e.IsFullCircle());
  EXPECT_NEAR(e.GetCenter().m_X, 0, 1e-15);
  EXPECT_NEAR(e.GetCenter().m_Y, 0, 1e-15);
  EXPECT_NEAR(e.GetRadius().GetValue(), 1, 1e-15);
  EXPECT_TRUE(e.IsCCW());
  // Appending a contour that starts where the last edge ends keeps that edge.
  const PolyArc arc_then(k_Open, quarter);
  const PolyArc more(k_Open, std::vector<Point>{{0, 1}, {-1, 1}});
  EXPECT_EQ(arc_then.Append(more).GetEdges().front(), quarter);
}

TEST(PolyArc, StoredForm) {
  const PolyArc pa(k_Closed, std::vector<Arc>{Arc(Segment(Point(1, 0), Point(-1, 0)), -1.0),
                                               Arc(Segment(Point(-1, 0), Point(1, 0)), 0.25)});
  io::CBlock block(L"contour");
  ASSERT_TRUE(pa.WriteToBlock(block));
  io::CBlock parent(L"p");
  parent << block;
  io::CBlock text_back;
  ASSERT_EQ(io::CBlock::Unpack(parent.Pack(), text_back), io::k_Read);
  PolyArc back(k_Open);
  ASSERT_EQ(back.ReadFromBlock(text_back, L"contour"), 0);
  EXPECT_EQ(back, pa);
  EXPECT_EQ(back.GetOpenClosed(), k_Closed);
  PolyArc empty_back(k_Closed);
  io::CBlock eb(L"e");
  PolyArc(k_Open).WriteToBlock(eb);
  ASSERT_EQ(empty_back.ReadFromBlock(eb), 0);
  EXPECT_TRUE(empty_back.empty());
  EXPECT_EQ(empty_back.GetOpenClosed(), k_Open);

  // The item name is read without regard to case.
  io::CBlock upper(L"c");
  upper << io::CNamed_value_manip<bool>(L"closed", false);
  io::CBlock edges(L"edges");
  Arc(Point(0, 0), Point(1, 0)).WriteToBlock(edges, L"Edge");
  upper << edges;
  PolyArc up(k_Closed);
  EXPECT_EQ(up.ReadFromBlock(upper), 0);
  EXPECT_EQ(up.size(), 1);

  EXPECT_EQ(back.ReadFromBlock(parent, L"nothere"), 2);
}

// Damaged blocks: -1, and the target keeps what it held.
TEST(PolyArc, DamagedBlocksChangeNothing) {
  auto make = [](bool write_closed, const wchar_t* item, std::vector<Arc> arcs, bool closed_is_number) {
    io::CBlock b(L"c");
    if (write_closed) {
      if (closed_is_number) b << io::CNamed_value_manip<double>(L"closed", 1.0);
      else b << io::CNamed_value_manip<bool>(L"closed", true);
    }
    if (item) {
      io::CBlock edges(L"edges");
      for (const Arc& a : arcs) a.WriteToBlock(edges, item);
      b << edges;
    }
    return b;
  };
  const Arc e1(Point(0, 0), Point(1, 0)), e2(Point(1, 0), Point(0, 1)), e3(Point(0, 1), Point(0, 0));
  const Arc gap(Point(1, 1e-12), Point(0, 1));
  io::CBlock nan_block = make(true, L"edge", {}, false);
  {
    io::CBlock edges(L"edges");
    io::CBlock edge(L"edge");
    Point(0, 0).WriteToBlock(edge, L"start");
    Point(std::nan(""), 0).WriteToBlock(edge, L"end");
    edges << edge;
    nan_block.RemoveItems(L"edges");
    nan_block << edges;
  }
  struct Case {
    const char* name;
    io::CBlock block;
  };
  const Case cases[] = {
      {"no closed flag", make(false, L"edge", {e1, e2, e3}, false)},
      {"closed not a bool", make(true, L"edge", {e1, e2, e3}, true)},
      {"no edges", make(true, nullptr, {}, false)},
      {"wrong item name", make(true, L"arc", {e1, e2, e3}, false)},
      {"edges do not join", make(true, L"edge", {e1, gap, e3}, false)},
      {"not closing", make(true, L"edge", {e1, e2}, false)},
      {"non-finite end", nan_block},
  };
  const PolyArc before = Square(0, 0, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PolyArc pa = before;
    EXPECT_EQ(pa.ReadFromBlock(c.block), -1);
    EXPECT_EQ(pa.GetImplementation().m_DataPtr, before.GetImplementation().m_DataPtr);
  }
}

TEST(PolyArc, DebugDumpNumbersTheEdges) {
  std::vector<std::wstring> lines;
  const auto old = SetQuoDebugSink_G([&](int, const AString& t) { lines.push_back(t.str()); });
  SetGeomDumpOn_G(true);
  PolyArc(k_Closed, std::vector<Point>{{0, 0}, {1, 0}, {0, 1}}).DebugDump(L"tri\n");
  SetGeomDumpOn_G(false);
  SetQuoDebugSink_G(old);
  std::wstring all;
  for (const auto& l : lines) all += l;
  EXPECT_EQ(all.find(L"tri\n"), 0u);
  EXPECT_NE(all.find(L"Arc Edge1:"), std::wstring::npos);
  EXPECT_NE(all.find(L"Arc Edge3:"), std::wstring::npos);
  EXPECT_EQ(all.find(L"Arc Edge4:"), std::wstring::npos);
}

}  // namespace
}  // namespace geom
