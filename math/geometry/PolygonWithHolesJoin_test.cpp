#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/Circle.h"
#include "math/geometry/PolygonWithHoles.h"

namespace geom {
namespace {

Polygon Square(double x0, double y0, double side) {
  return Polygon(std::vector<Point>{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}, true);
}

// One contour with every hole reached through a cut there and back: closed,
// counter-clockwise, the area of the outline less the holes, and every cut
// edge present twice, once each way.
TEST(PolygonWithHolesJoin, HolesJoinedThroughCuts) {
  struct Case {
    const char* name;
    Polygon outline;
    std::vector<Polygon> holes;
    double area;
  };
  const Case cases[] = {
      {"no holes", Square(0, 0, 10), {}, 100},
      {"one square hole", Square(0, 0, 10), {Square(4, 1, 2)}, 96},
      {"two holes", Square(0, 0, 10), {Square(2, 2, 2), Square(6, 5, 3)}, 87},
      {"a hole behind a hole", Square(0, 0, 10), {Square(4, 4, 2), Square(4, 1, 2)}, 92},
      {"a round hole", Polygon(Circle(Point(0, 0), 5)), {Polygon(Circle(Point(1, 0), 2))}, 21 * k_Pi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder asserts;
    PolygonWithHoles pwh(c.outline, PolygonCollection());
    for (const Polygon& h : c.holes) pwh.AddHole(h);
    const Polygon joined = pwh.ToPolygon();
    EXPECT_EQ(asserts.Count(), 0u);
    EXPECT_TRUE(IsPolyArcSequence_G(joined.GetEdges(), k_Closed));
    EXPECT_NEAR(joined.GetArea().GetValue(), c.area, 1e-9);
    if (c.holes.empty()) {
      EXPECT_EQ(joined, c.outline);
      continue;
    }
    int cut_edges = 0;
    const std::vector<Arc> edges = joined.GetEdges();
    for (const Arc& e : edges)
      for (const Arc& f : edges)
        if (e.GetHeight() == k_NullUnit && f == e.GetReversed() && e.GetStart() != e.GetEnd()) ++cut_edges;
    EXPECT_EQ(cut_edges, 2 * static_cast<int>(c.holes.size()));
  }
}

// The join as first written: the nearest waiting contour is found by asking
// every one after every join. The indexed join must make the same cuts.
struct RefWaiting {
  std::vector<Arc> m_Edges;
  PolyArc m_Contour;
  DistanceSegment m_Best{k_InfiniteUnit};  // from the contour built so far to it
};

// The nearest pair from the arcs (a straight cut or a joined contour) to a
// waiting contour, when strictly shorter than its best.
void Improve(RefWaiting& w, const PolyArc& added) {
  const DistanceSegment d = added.GetDistanceSegmentTo(w.m_Contour, w.m_Best);
  if (d < w.m_Best) w.m_Best = d;
}
void Improve(RefWaiting& w, const Segment& cut) {
  const DistanceSegment d = w.m_Contour.GetDistanceSegmentTo(cut, w.m_Best.GetReversed()).GetReversed();
  if (d < w.m_Best) w.m_Best = d;
}

// Splits `e` at `p` into two arcs; false (reported) when that fails.
bool SplitAt(const Arc& e, const Point& p, Arc& first, Arc& second) {
  const std::vector<Arc> pieces = e.Split(std::vector<Point>{p});
  if (!QUO_ASSERT_TEXT(pieces.size() == 2, "arc_vec.size() == 2")) return false;
  first = pieces[0];
  second = pieces[1];
  return true;
}

// The joined contour run from V round to V: reversed for a hole, in its own
// direction for a polygon. Empty (reported) when V is on no edge.
std::vector<Arc> RunFrom(const std::vector<Arc>& w, const Point& v, const Unit& eps, bool reversed, Point& v_at) {
  const size_t m = w.size();
  std::vector<Arc> run;
  if (reversed) {
    for (size_t k = m; k-- > 0;) {
      const Arc& e = w[k];
      Arc head, tail;  // for a split: head from the start to V, tail from V on
      bool split = false;
      if (!e.GetStart().IsEqualTo(v, eps)) {
        if (e.GetEnd().IsEqualTo(v, eps) || !e.IntersectsWith(v, eps)) continue;
        if (!SplitAt(e, v, head, tail)) return {};
        split = true;
      }
      v_at = split ? head.GetEnd() : e.GetStart();
      if (split) run.push_back(head.GetReversed());
      if (m > 1) {
        for (size_t i = k; i-- > 0;) run.push_back(w[i].GetReversed());
        for (size_t i = m; --i > k;) run.push_back(w[i].GetReversed());
      }
      run.push_back(split ? tail.GetReversed() : e.GetReversed());
      return run;
    }
    QUO_ASSERT_TEXT(false, "vItr != poly_arc_vector.rend()");
    return {};
  }
  for (size_t k = 0; k < m; ++k) {
    const Arc& e = w[k];
    Arc head, tail;
    bool split = false;
    if (!e.GetEnd().IsEqualTo(v, eps)) {
      if (e.GetStart().IsEqualTo(v, eps) || !e.IntersectsWith(v, eps)) continue;
      if (!SplitAt(e, v, head, tail)) return {};
      split = true;
    }
    v_at = split ? tail.GetStart() : e.GetEnd();
    if (split) run.push_back(tail);
    for (size_t i = k + 1; i < m; ++i) run.push_back(w[i]);
    for (size_t i = 0; i < k; ++i) run.push_back(w[i]);
    run.push_back(split ? head : e);
    return run;
  }
  QUO_ASSERT_TEXT(false, "vItr != poly1_arc_vector.end()");
  return {};
}

// Joins the waiting contours one by one, nearest first.
Polygon ReferenceJoin(const Polygon& contour, std::vector<Polygon>& others, bool reversed) {
  std::vector<Arc> edges = contour.GetEdges();
  Box box = contour.GetBBox();
  std::vector<RefWaiting> waiting;
  waiting.reserve(others.size());
  for (const Polygon& o : others) {
    RefWaiting w{o.GetEdges(), o.GetPolyArc(), DistanceSegment(k_InfiniteUnit)};
    Improve(w, contour.GetPolyArc());
    waiting.push_back(std::move(w));
  }
  while (!waiting.empty()) {
    size_t best = 0;
    for (size_t i = 1; i < waiting.size(); ++i) {
      if (waiting[i].m_Best < waiting[best].m_Best) best = i;
    }
    const Unit eps = box.GetEpsilon();
    const Point p = waiting[best].m_Best.GetSegment().GetStart();
    const Point v = waiting[best].m_Best.GetSegment().GetEnd();
    // Where P lies on the contour built so far.
    size_t at = edges.size();
    Arc head, tail;
    bool split = false;
    for (size_t i = 0; i < edges.size(); ++i) {
      const Arc& e = edges[i];
      if (e.GetStart().IsEqualTo(p, eps)) {
        at = i;
        break;
      }
      if (!e.GetEnd().IsEqualTo(p, eps) && e.IntersectsWith(p, eps)) {
        if (!SplitAt(e, p, head, tail)) return contour;
        at = i;
        split = true;
        break;
      }
    }
    if (!QUO_ASSERT_TEXT(at < edges.size(), reversed ? "aItr != poly_arc_vector.end()" : "aItr != poly1_arc_vector.end()"))
      return contour;
    const Point p_at = split ? head.GetEnd() : edges[at].GetStart();
    Point v_at;
    const std::vector<Arc> run = RunFrom(waiting[best].m_Edges, v, eps, reversed, v_at);
    if (run.empty()) return contour;

    std::vector<Arc> joined;
    joined.reserve(edges.size() + run.size() + 3);
    joined.insert(joined.end(), edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(at));
    if (split) joined.push_back(head);
    joined.emplace_back(p_at, v_at);
    joined.insert(joined.end(), run.begin(), run.end());
    joined.emplace_back(v_at, p_at);
    joined.push_back(split ? tail : edges[at]);
    joined.insert(joined.end(), edges.begin() + static_cast<std::ptrdiff_t>(at) + 1, edges.end());
    edges.swap(joined);
    box.Unite(waiting[best].m_Contour.GetBBox());

    const RefWaiting chosen = std::move(waiting[best]);
    waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(best));
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(best));
    const Segment cut(p_at, v_at);
    for (RefWaiting& w : waiting) {
      Improve(w, chosen.m_Contour);
      Improve(w, cut);
    }
  }
  return Polygon(edges, true);
}

// Holes of a square on a jittered grid: discs, squares and bulged squares,
// apart from each other and from the outline.
std::vector<Polygon> GridHoles(int n, unsigned seed, double side) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  std::vector<Polygon> holes;
  for (int i = 0; i < n; ++i) {
    const Point c(side * (i % columns) + side / 2 + (u(rng) - 0.5), side * (i / columns) + side / 2 + (u(rng) - 0.5));
    const double r = 0.8 + 0.8 * u(rng);  // at most 2.42 from the cell centre: holes stay apart
    switch (rng() % 3) {
      case 0: holes.emplace_back(Circle(c, r)); break;
      case 1: holes.push_back(Square(c.m_X - r, c.m_Y - r, 2 * r)); break;
      default: {
        std::vector<Arc> arcs;
        const Point p[4] = {c + Vector(-r, -r), c + Vector(r, -r), c + Vector(r, r), c + Vector(-r, r)};
        for (int k = 0; k < 4; ++k) arcs.emplace_back(Segment(p[k], p[(k + 1) % 4]), Unit(0.2 * r));
        holes.emplace_back(arcs, true);
      }
    }
  }
  return holes;
}

TEST(PolygonWithHolesJoin, IndexedJoinMakesTheCutsOfTheFullSearch) {
  for (const int n : {1, 7, 40, 120}) {
    for (unsigned seed = 1; seed <= 2; ++seed) {
      SCOPED_TRACE(testing::Message() << n << " holes, seed " << seed);
      const double side = 5;
      const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
      const Polygon outline = Square(0, 0, side * columns);
      const std::vector<Polygon> holes = GridHoles(n, seed, side);
      AssertRecorder asserts;
      std::vector<Polygon> work = holes, ref_work = holes;
      const Polygon joined = JoinVoids_G(outline, work);
      const Polygon expected = ReferenceJoin(outline, ref_work, true);
      EXPECT_EQ(asserts.Count(), 0u);
      EXPECT_TRUE(work.empty());
      EXPECT_EQ(joined, expected);
      double area = outline.GetArea().GetValue();
      for (const Polygon& h : holes) area -= h.GetArea().GetValue();
      EXPECT_NEAR(joined.GetArea().GetValue(), area, 1e-9 * outline.GetArea().GetValue());

      // The same pieces joined as polygons, each in its own direction.
      std::vector<Polygon> apart, ref_apart;
      for (const Polygon& h : holes) apart.push_back(h.GetTranslated(Vector(0, side * columns + 10)));
      ref_apart = apart;
      EXPECT_EQ(JoinPolygons_G(outline, apart), ReferenceJoin(outline, ref_apart, false));
      EXPECT_TRUE(apart.empty());
    }
  }
}

TEST(PolygonWithHolesJoin, NoVoidsIsReported) {
  AssertRecorder asserts;
  std::vector<Polygon> none;
  EXPECT_EQ(JoinVoids_G(Square(0, 0, 1), none), Square(0, 0, 1));
  EXPECT_TRUE(asserts.Has("!voidsvector.empty()"));
}

}  // namespace
}  // namespace geom
