#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcSequence.h"
#include "math/geometry/Circle.h"
#include "math/geometry/PolygonJoinDetail.h"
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
using detail::Improve;
using detail::RunFrom;
using detail::SplitAt;
using RefWaiting = detail::JoinWaiting;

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

// A regular polygon of n vertices, the first at the angle.
Polygon Regular(const Point& c, double r, int n, double angle = 0) {
  std::vector<Point> v;
  for (int k = 0; k < n; ++k) v.emplace_back(c.m_X + r * std::cos(angle + 2 * k_Pi * k / n), c.m_Y + r * std::sin(angle + 2 * k_Pi * k / n));
  return Polygon(v, true);
}

// A star of n vertices whose radii step between r and r - depth.
Polygon Star(double r, double depth, int n, std::mt19937* rng = nullptr) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Point> v;
  for (int k = 0; k < n; ++k) {
    const double rk = rng ? r - depth * u(*rng) : (k % 2 ? r - depth : r);
    v.emplace_back(rk * std::cos(2 * k_Pi * k / n), rk * std::sin(2 * k_Pi * k / n));
  }
  return Polygon(v, true);
}

Polygon BulgedSquare(const Point& c, double r, double bulge) {
  std::vector<Arc> arcs;
  const Point p[4] = {c + Vector(-r, -r), c + Vector(r, -r), c + Vector(r, r), c + Vector(-r, r)};
  for (int k = 0; k < 4; ++k) arcs.emplace_back(Segment(p[k], p[(k + 1) % 4]), Unit(bulge * r));
  return Polygon(arcs, true);
}

// A single waiting contour is joined without the queue of pieces: the cut
// must be the one the queued join makes, on ties (equally near edges, a
// nearest vertex shared by two edges) and with curved edges on either side.
TEST(PolygonWithHolesJoin, OneHoleMakesTheCutOfTheQueuedJoin) {
  struct Case {
    std::string name;
    Polygon outline, hole;
  };
  std::vector<Case> cases = {
      {"a square in the middle of a square", Square(0, 0, 10), Square(4, 4, 2)},
      {"an octagon in an octagon", Regular(Point(0, 0), 9, 8), Regular(Point(0, 0), 3, 8)},
      {"an octagon in a turned octagon", Regular(Point(0, 0), 9, 8, k_Pi / 8), Regular(Point(0, 0), 3, 8)},
      {"a square in a star, nearest at inner vertices", Star(10, 5, 16), Square(-1, -1, 2)},
      {"a square off the middle of a square", Square(0, 0, 10), Square(6, 1, 2)},
      {"a square near a slanted side", Polygon(std::vector<Point>{{0, 0}, {20, 0}, {0, 20}}, true), Square(7, 7, 2)},
      {"a square in a circle", Polygon(Circle(Point(0, 0), 5)), Square(-1, -1, 2)},
      {"a circle in a square", Square(-5, -5, 10), Polygon(Circle(Point(1, 0), 2))},
      {"a bulged square in a star", Star(10, 4, 24), BulgedSquare(Point(0.5, 0), 2, 0.2)},
      {"a bulged square in a bulged square", BulgedSquare(Point(0, 0), 8, -0.1), BulgedSquare(Point(0, 0), 2, 0.2)},
      {"a long outline", Regular(Point(0, 0), 10, 200), Square(2, -1, 2)},
      {"a long hole", Square(-10, -10, 20), Regular(Point(1, 1), 4, 60, 0.1)},
  };
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0, 1);
  for (int k = 0; k < 120; ++k) {
    // Stars around holes of every kind; every third hole in the very middle.
    const int n = 3 + static_cast<int>(rng() % 62);
    const Polygon outline = Star(10, 4, n, &rng);
    const Point c = k % 3 == 0 ? Point(0, 0) : Point(u(rng) - 0.5, u(rng) - 0.5);
    const double r = 0.5 + u(rng);
    Polygon hole;
    switch (k % 4) {
      case 0: hole = Square(c.m_X - r, c.m_Y - r, 2 * r); break;
      case 1: hole = Regular(c, r, 8); break;
      case 2: hole = Polygon(Circle(c, r)); break;
      default: hole = BulgedSquare(c, r, 0.2); break;
    }
    cases.push_back({"star " + std::to_string(k), outline, hole});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder asserts;
    std::vector<Polygon> one{c.hole}, queued_one{c.hole};
    const Polygon joined = JoinVoids_G(c.outline, one);
    EXPECT_EQ(joined, detail::JoinQueued(c.outline, queued_one, true));
    EXPECT_TRUE(one.empty());
    EXPECT_NEAR(joined.GetArea().GetValue(), (c.outline.GetArea() - c.hole.GetArea()).GetValue(),
                1e-9 * c.outline.GetArea().GetValue());
    // The same contour joined as a polygon beside the outline.
    const Polygon apart = c.hole.GetTranslated(Vector(0, 30));
    std::vector<Polygon> other{apart}, queued_other{apart};
    EXPECT_EQ(JoinPolygons_G(c.outline, other), detail::JoinQueued(c.outline, queued_other, false));
    EXPECT_EQ(asserts.Count(), 0u);
  }
}

// A cut splits the edge it lands on into the pieces Split gives, also by the
// straight edges' own way; a point where Split gives no two pieces is refused.
TEST(PolygonWithHolesJoin, CutPointsSplitEdgesAsSplitDoes) {
  const Segment s(Point(0, 0), Point(4, 2));
  const struct {
    const char* name;
    Arc edge;
    Point p;
  } cases[] = {
      {"inside a straight edge", Arc(s), Point(2, 1)},
      {"beside a straight edge", Arc(s), Point(2, 1 + 1e-9)},
      {"at its start", Arc(s), Point(0, 0)},
      {"at its end", Arc(s), Point(4, 2)},
      {"past its end", Arc(s), Point(6, 3)},
      {"a point edge", Arc(Segment(Point(1, 1), Point(1, 1))), Point(1, 1)},
      {"inside a curved edge", Arc(Segment(Point(0, 0), Point(4, 0)), Unit(2)), Point(2, -2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder asserts;
    const std::vector<Arc> expected = c.edge.Split(std::vector<Point>{c.p});
    Arc first, second;
    const bool split = SplitAt(c.edge, c.p, first, second);
    EXPECT_EQ(split, expected.size() == 2);
    if (split && expected.size() == 2) {
      EXPECT_EQ(first, expected[0]);
      EXPECT_EQ(second, expected[1]);
    }
    EXPECT_EQ(asserts.Count(), split ? 0u : 1u);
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
