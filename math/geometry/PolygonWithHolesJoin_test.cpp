#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

Polygon BulgedSquare(const Point& c, double r, double bulge) {
  std::vector<Arc> arcs;
  const Point p[4] = {c + Vector(-r, -r), c + Vector(r, -r), c + Vector(r, r), c + Vector(-r, r)};
  for (int k = 0; k < 4; ++k) arcs.emplace_back(Segment(p[k], p[(k + 1) % 4]), Unit(bulge * r));
  return Polygon(arcs, true);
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
      default: holes.push_back(BulgedSquare(c, r, 0.2)); break;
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

// The bits of a polygon's edges, hashed (FNV-1a over their ends and heights).
uint64_t EdgeBits(const Polygon& p) {
  uint64_t h = 14695981039346656037ull;
  for (const Arc& e : p.GetEdges()) {
    for (const double v : {e.GetStart().m_X, e.GetStart().m_Y, e.GetEnd().m_X, e.GetEnd().m_Y, e.GetHeight().GetValue()}) {
      uint64_t bits = 0;
      std::memcpy(&bits, &v, sizeof bits);
      h = (h ^ bits) * 1099511628211ull;
    }
  }
  return h;
}

// Holes on an exact grid (no jitter): every contour has many others at the
// very same distance, through equally near edges and vertices, and in a
// checkerboard of squares neighbours touch at corners, so the nearest point
// of two contours can be the same point. Shuffled in the vector, the holes'
// places in it and in the tree disagree. The join's answers on these ties
// (which the full search above breaks its own way) are pinned by the bits of
// the joined polygons, in the vector and beside the outline.
TEST(PolygonWithHolesJoin, IndexedJoinKeepsItsTieBreaks) {
  const uint64_t expected[][2] = {
      {0x55d9f43d47420b2cull, 0xe22e691a225007e8ull},
      {0x6cded3a9e4d291d5ull, 0xa6a9f00e26a39672ull},
      {0x45c5c07e2c060e95ull, 0xc71fc07e2c060e95ull},
      {0x769216b74e830d66ull, 0x652de835cc4f2502ull},
      {0x3a2e33db06881a27ull, 0xfcb3cc79eebb5a6dull},
      {0xc0ac904f11df1e37ull, 0x45b2904f11df1e37ull},
      {0x153c7c5cc93c0bcbull, 0xfeee949cda712bd3ull},
      {0xe643afaad6b2f10eull, 0x4e6a347609e8b09cull},
      {0xd2ad4c90c59aaeddull, 0x4455f6d7d32ae7f5ull},
      {0x335e3f56b39cb44full, 0xc3993f56b39cb44full},
      {0x2aa85f27d250be95ull, 0xd95cd64dde6f3a79ull},
      {0x74142e48c783648full, 0x69b82e48c783648full},
      {0x92660a108225e03dull, 0x2dd424949bf08408ull},
      {0x4407175a62ebb11full, 0x03b2d0b461184417ull},
      {0xd6ef84b8290b8965ull, 0x01bb84b8290b8965ull},
      {0x7c4e32280b43dc25ull, 0xb901c95f937a17b8ull},
      {0x8ffd62dc9cf9377eull, 0x0c79d1ffaf05f5eeull},
      {0x8e603d98a33e25bfull, 0x90f54c90c59aaeddull},
      {0x7dd9cc738be52a7bull, 0x244efea65a731cfcull},
      {0x1aed115769e7ee6full, 0x3bca5fdcc4ac2aedull},
      {0x32f12ed29edc9bfdull, 0xf14b8912043b6c15ull},
      {0x72c8a26fd3f3d221ull, 0x38dfb335b04a1eb9ull},
      {0x585768cecca7e06cull, 0xc6fdda379ca032f4ull},
      {0xe8fef486d54571dfull, 0xc15ef486d54571dfull},
      {0xb6cfa0da6fc22a85ull, 0xebdd19d78418065dull},
      {0x3a4b1d34d4f54f49ull, 0x29c30e25f35cabb1ull},
      {0x68f424dd04c6c6bdull, 0x4dd024dd04c6c6bdull},
      {0x1b5cdd6d3fce1674ull, 0xafbf311b1df5cee2ull},
      {0xc57e5669fc259fd4ull, 0xf683823237471faeull},
      {0x1eab9d6f38dc1707ull, 0x0cb79d6f38dc1707ull},
      {0x1046f1d4c2555898ull, 0xffb7b80751070f66ull},
      {0x48660ecc225a0b7eull, 0x9e29b9f9b0f5b7e4ull},
      {0xb965a4c07d71b8a5ull, 0xbbe7eb598599237dull},
      {0x1d7a3c2e8c9ceb88ull, 0x6dd4339dfea31d50ull},
      {0xd50fd75e8fc2285dull, 0x2eab9a98c6be9575ull},
      {0x320948685e89362full, 0x055b48685e89362full},
      {0xac41ea752ed36ff9ull, 0xce5bbbcac3741d88ull},
      {0x6ae24aecc0b8b0b3ull, 0xed7ac777d5434f5bull},
      {0x9752e8a272d4900dull, 0x3f66e8a272d4900dull},
      {0x688148685e89362full, 0x32c548685e89362full},
      {0x85172b81e78f339dull, 0x56e5b73fade267ceull},
      {0x4117f486d54571dfull, 0x8145f486d54571dfull},
      {0x86c2304f5a8bfd3full, 0x4fff90571f916642ull},
      {0xd787d59d048b3af4ull, 0x9ac7752efa796274ull},
      {0x8adcf8428fa3708dull, 0xf5d774aa1eda9c25ull},
      {0x890f71ecb16a0b86ull, 0xda50b1ee4acc36d5ull},
      {0x2e70a719d8a76e01ull, 0x0134c21bcc064a37ull},
      {0xd94ea970fb20cb87ull, 0xe766ea526b9d9b35ull},
  };
  for (int k = 0; k < static_cast<int>(std::size(expected)); ++k) {
    const int columns = 2 + k % 7, rows = 1 + (k / 2) % 6;
    const double pitch = 4, r = k % 5 == 4 ? 2 : 1 + 0.5 * (k % 3);  // r = 2: squares touch at corners
    SCOPED_TRACE(testing::Message() << "case " << k << ": " << columns << " x " << rows << ", r " << r);
    std::vector<Polygon> holes;
    for (int i = 0; i < columns * rows; ++i) {
      const Point c(pitch * (i % columns) + pitch / 2, pitch * (i / columns) + pitch / 2);
      if (r == 2) {
        if ((i % columns + i / columns) % 2 == 0) holes.push_back(Square(c.m_X - r, c.m_Y - r, 2 * r));
        continue;
      }
      switch (k % 4 == 0 ? 0 : (k + i) % 3) {
        case 0: holes.emplace_back(Circle(c, r)); break;
        case 1: holes.push_back(Square(c.m_X - r, c.m_Y - r, 2 * r)); break;
        default: holes.push_back(BulgedSquare(c, r, 0.2)); break;
      }
    }
    std::mt19937 rng(static_cast<unsigned>(k));
    std::shuffle(holes.begin(), holes.end(), rng);
    const Polygon outline = k % 2 ? Square(-1, -1, pitch * std::max(columns, rows) + 2)
                                  : Polygon(Box(0, 0, pitch * columns, pitch * rows + 1), k_NullUnit);
    AssertRecorder asserts;
    std::vector<Polygon> work = holes;
    const Polygon joined = JoinVoids_G(outline, work);
    std::vector<Polygon> apart;
    for (const Polygon& h : holes) apart.push_back(h.GetTranslated(Vector(0, pitch * rows + 5)));
    const Polygon joined_apart = JoinPolygons_G(outline, apart);
    EXPECT_EQ(asserts.Count(), 0u);
    double area = outline.GetArea().GetValue();
    for (const Polygon& h : holes) area -= h.GetArea().GetValue();
    EXPECT_NEAR(joined.GetArea().GetValue(), area, 1e-9 * outline.GetArea().GetValue());
    EXPECT_EQ(EdgeBits(joined), expected[k][0]);
    EXPECT_EQ(EdgeBits(joined_apart), expected[k][1]);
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

// A hole of a union touching the outline at a point: the hole's straight
// edge starts where the outline's concave arc passes, a rounding off the
// crossing the edge's line gives with the arc's circle. The join measures
// the distance between them as 0 at that point and reports nothing.
TEST(PolygonWithHolesJoin, HoleTouchingAnOutlineArcIsReachedWithoutAReport) {
  struct Edge {
    double x0, y0, x1, y1, height;
  };
  auto contour = [](const std::vector<Edge>& edges) {
    std::vector<Arc> arcs;
    for (const Edge& e : edges) arcs.emplace_back(Segment(Point(e.x0, e.y0), Point(e.x1, e.y1)), Unit(e.height));
    return Polygon(arcs, true);
  };
  const std::vector<Edge> outline = {
      {-2.5642368436446406, 2.957550909316129, 1.921556685856554, -1.8739799141492117, -2.3112492972290442},
      {1.921556685856554, -1.8739799141492117, 10.214248342555928, -1.8739799141492117, 0},
      {10.214248342555928, -1.8739799141492117, 10.214248342555928, 6.0909697033993755, 0},
      {10.214248342555928, 6.0909697033993755, 7.0029702565769725, 6.0909697033993755, 0},
      {7.0029702565769725, 6.0909697033993755, 7.0029702565769725, 7.9673164005174932, 0},
      {7.0029702565769725, 7.9673164005174932, 4.7052896282178471, 7.9673164005174932, 0},
      {4.7052896282178471, 7.9673164005174932, 3.2760103278599617, 9.0957927172611672, -0.094516826323166603},
      {3.2760103278599617, 9.0957927172611672, 6.4421914738521746, 9.0957927172611672, 0},
      {6.4421914738521746, 9.0957927172611672, 6.4421914738521746, 11.628523011460214, 0},
      {6.4421914738521746, 11.628523011460214, 6.4421914738521746, 15.354435917631879, -0.97265065247001115},
      {6.4421914738521746, 15.354435917631879, 6.4421914738521746, 15.929003216651568, 0},
      {6.4421914738521746, 15.929003216651568, -2.099321650385825, 15.929003216651568, 0},
      {-2.099321650385825, 15.929003216651568, -2.099321650385825, 9.0957927172611672, 0},
      {-2.099321650385825, 9.0957927172611672, -0.67177321220391062, 9.0957927172611672, 0},
      {-0.67177321220391062, 9.0957927172611672, -2.5642368436446406, 2.957550909316129, -1.3773579104711522}};
  const std::vector<Edge> hole = {
      {-0.49739973205379223, 1.044331238797362, -0.49739973205379218, 0.30305031176785091, -0},
      {-0.49739973205379218, 0.30305031176785091, 0.25806132062019493, 0.30305031176785091, -0},
      {0.25806132062019493, 0.30305031176785091, 0.25806132062019493, 0.81796018144461602, -0},
      {0.25806132062019493, 0.81796018144461602, -0.42687345176287361, 1.044331238797362, 0.014697439980785697},
      {-0.42687345176287361, 1.044331238797362, -0.49739973205379223, 1.044331238797362, -0}};
  PolygonWithHoles pwh(contour(outline), PolygonCollection());
  pwh.AddHole(contour(hole));
  AssertRecorder asserts;
  const Polygon joined = pwh.ToPolygon();
  EXPECT_EQ(asserts.Conditions(), std::vector<std::string>());
  EXPECT_NEAR(joined.GetArea().GetValue(), pwh.GetArea().GetValue(), 1e-9 * pwh.GetArea().GetValue());
}

// A few waiting contours are joined without the queue of pieces: the cuts
// must be the ones the queued join makes, also on ties: rows of equal
// rectangles in a rectilinear outline (equally near edges, one cut end
// shared by the next join), a notched outline, holes of every kind on a
// jittered grid.
TEST(PolygonWithHolesJoin, FewHolesMakeTheCutsOfTheQueuedJoin) {
  struct Case {
    std::string name;
    Polygon outline;
    std::vector<Polygon> holes;
  };
  const Polygon notched(std::vector<Point>{{-8, -6}, {8, -6}, {8, 0}, {0, 0}, {0, 6}, {-8, 6}}, true);
  std::vector<Case> cases = {
      {"two equal squares in a row", Square(0, 0, 10), {Square(2, 2, 2), Square(6, 2, 2)}},
      {"three equal squares in a row", Square(0, 0, 12), {Square(1, 2, 2), Square(5, 2, 2), Square(9, 2, 2)}},
      {"three squares in a row in a notched outline", notched,
       {Square(-7, -4, 2), Square(-3, -4, 2), Square(1, -4, 2)}},
      {"four squares in the corners", Square(0, 0, 10),
       {Square(1, 1, 2), Square(7, 1, 2), Square(1, 7, 2), Square(7, 7, 2)}},
      {"a square and a circle at equal gaps", Square(0, 0, 10), {Square(1, 4, 2), Polygon(Circle(Point(8, 5), 1))}},
  };
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> u(0, 1);
  for (int k = 0; k < 60; ++k) {
    const int n = 2 + k % 7;
    std::vector<Polygon> holes = GridHoles(n, static_cast<unsigned>(k + 100), 5);
    // Every third case on the grid without jitter: equal rectangles.
    if (k % 3 == 0) {
      const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
      holes.clear();
      for (int i = 0; i < n; ++i) holes.push_back(Square(5.0 * (i % columns) + 1.5, 5.0 * (i / columns) + 1.5, 2));
    }
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    cases.push_back({"grid " + std::to_string(k), Square(0, 0, 5.0 * columns), holes});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssertRecorder asserts;
    std::vector<Polygon> few = c.holes, queued = c.holes;
    const Polygon joined = JoinVoids_G(c.outline, few);
    EXPECT_EQ(joined, detail::JoinQueued(c.outline, queued, true));
    EXPECT_TRUE(few.empty());
    double area = c.outline.GetArea().GetValue();
    for (const Polygon& h : c.holes) area -= h.GetArea().GetValue();
    EXPECT_NEAR(joined.GetArea().GetValue(), area, 1e-9 * c.outline.GetArea().GetValue());
    // The same contours joined as polygons beside the outline.
    std::vector<Polygon> apart, queued_apart;
    for (const Polygon& h : c.holes) apart.push_back(h.GetTranslated(Vector(0, 100)));
    queued_apart = apart;
    EXPECT_EQ(JoinPolygons_G(c.outline, apart), detail::JoinQueued(c.outline, queued_apart, false));
    EXPECT_EQ(asserts.Count(), 0u);
  }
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
