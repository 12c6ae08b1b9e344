#include "math/geometry/RegionProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "host/plinth/Assert.h"
#include "math/geometry/ArcPolygonSamples.h"
#include "math/geometry/Circle.h"
#include "math/geometry/PolygonWithHoles.h"
#include "plinthutils/Random.h"

namespace geom {
namespace {

Polygon Rect(double x0, double y0, double x1, double y1) {
  return Polygon(std::vector<Point>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
}

// A star outline (arcs and straight edges) with circle, square and star
// holes; some holes touch each other or come within the accuracy of the
// outline.
PolygonWithHoles RandomRegion(std::mt19937& rng, int outline_edges, int holes, bool square_outline) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const Polygon outline = square_outline ? Rect(-10, -10, 10, 10)
                                         : samples::StarArcPolygon(rng, Point(0, 0), 10.0, outline_edges, 0.2, 0.1, 0.1);
  PolygonWithHoles pwh(outline, PolygonCollection());
  for (int k = 0; k < holes; ++k) {
    const Point c(-5 + 10 * u(rng), -5 + 10 * u(rng));
    switch (k % 3) {
      case 0: pwh.AddHole(Polygon(Circle(c, 0.3 + u(rng)))); break;
      case 1: pwh.AddHole(Rect(c.m_X, c.m_Y, c.m_X + 0.5 + u(rng), c.m_Y + 0.4)); break;
      default: pwh.AddHole(samples::StarArcPolygon(rng, c, 0.8, 6, 0.2)); break;
    }
  }
  return pwh;
}

// On, next to and level with every vertex and edge middle of the outline
// and the holes, at the accuracy's distances, and anywhere in the box.
std::vector<Point> Probes(const PolygonWithHoles& pwh, double accuracy, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const Box box = pwh.GetBBox().GetExpanded(1.0);
  const double steps[] = {0.0, accuracy * 0.5, accuracy, accuracy * 1.5, accuracy * 2.0, accuracy * 3.0, 1e-3};
  std::vector<Point> ret;
  const std::vector<Arc> edges = pwh.GetEdges();
  // About two hundred edges, spread over the contours.
  const size_t stride = edges.size() / 200 + 1;
  for (size_t k = 0; k < edges.size(); k += stride) {
    const Arc& e = edges[k];
    for (const Point& at : {e.GetStart(), e.GetMidPoint()}) {
      for (double d : steps) {
        ret.push_back(at + Vector(d, 0));
        ret.push_back(at + Vector(0, -d));
        ret.push_back(at + Vector(-d, d));
      }
    }
    ret.emplace_back(e.GetStart().m_X, box.GetMinY() + u(rng) * box.GetHeight());
    ret.emplace_back(box.GetMinX() + u(rng) * box.GetWidth(), e.GetStart().m_Y);
    ret.emplace_back(e.GetStart().m_X + accuracy * 1.5, box.GetMinY() + u(rng) * box.GetHeight());
    ret.emplace_back(box.GetMinX() + u(rng) * box.GetWidth(), e.GetStart().m_Y - accuracy * 2.5);
  }
  for (int i = 0; i < 2000; ++i)
    ret.emplace_back(box.GetMinX() + u(rng) * box.GetWidth(), box.GetMinY() + u(rng) * box.GetHeight());
  return ret;
}

// The region's answer, and the next random number drawn after it: an answer
// through the probe must draw exactly what the region's own would.
std::pair<IntersectionType, double> Answer(const PolygonWithHoles& pwh, const Point& p, double a, bool classify) {
  base::SetRandomSeed_G(99);
  const IntersectionType r = classify ? pwh.ClassifyPoint(p, a) : pwh.GetRelationTo(p, a);
  return {r, base::GetRandomDouble_G()};
}

// The same for a box around the point (the element test of a set's walks).
std::pair<bool, double> BoxAnswer(const PolygonWithHoles& pwh, const Point& p, double half, double a) {
  base::SetRandomSeed_G(99);
  const bool r = pwh.IntersectsWith(Box(p.m_X - half, p.m_Y - half, p.m_X + half, p.m_Y + half), a);
  return {r, base::GetRandomDouble_G()};
}

TEST(RegionProbe, ClassifyPointAnswersExactlyAsTheRegion) {
  AssertRecorder rec;
  std::mt19937 rng(20261215);
  struct Case {
    int edges, holes;
    bool square;
    double built, asked;  // the accuracy of the first questions and of the checked ones
  };
  const Case cases[] = {{4, 10, true, 1e-4, 1e-4},  {12, 5, false, 1e-4, 1e-4}, {40, 30, false, 1e-2, 1e-2},
                        {300, 60, false, 1e-6, 1e-6}, {40, 20, false, 1e-4, 0.0},  {40, 20, false, 1e-6, 1e-3},
                        {40, 0, false, 0.0, 0.0},     {8, 3, true, 0.05, 0.05}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edges << " edges, " << c.holes << " holes, built " << c.built << ", asked "
                                    << c.asked);
    const PolygonWithHoles pwh = RandomRegion(rng, c.edges, c.holes, c.square);
    // Enough questions for the probe to be built at the first accuracy.
    for (int i = 0; i < 200; ++i) pwh.ClassifyPoint(Point(0.01 * i, 0.02 * i), c.built);
    const PolygonWithHoles fresh = pwh;  // a copy has no probe: its box answers are the region's own
    int inside = 0, outside = 0, on = 0, asked = 0;
    for (const Point& p : Probes(pwh, c.asked, rng)) {
      const auto slow = Answer(pwh, p, c.asked, false);
      const auto fast = Answer(pwh, p, c.asked, true);
      ASSERT_EQ(fast.first, slow.first) << "at (" << p.m_X << ", " << p.m_Y << ")";
      ASSERT_EQ(fast.second, slow.second) << "random draws differ at (" << p.m_X << ", " << p.m_Y << ")";
      // Every other point in turn: a point box at the accuracy, and boxes a
      // set's walk would ask.
      const std::pair<double, double> boxes[] = {{0.0, c.asked}, {c.asked, 0.0}, {3 * c.asked, 0.0}};
      if (++asked % 2 == 0) {
        const auto [half, a] = boxes[asked / 2 % 3];
        ASSERT_EQ(BoxAnswer(pwh, p, half, a), BoxAnswer(fresh, p, half, a))
            << "box of half side " << half << " at (" << p.m_X << ", " << p.m_Y << "), accuracy " << a;
      }
      inside += slow.first == k_OtherInsideThis;
      outside += slow.first == k_NoIntersection;
      on += slow.first == k_Intersecting;
    }
    // The probes cover every answer.
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);
    EXPECT_GT(on, 0);
  }
  EXPECT_EQ(rec.Count(), 0);
}

TEST(RegionProbe, SettlesMostPointsAndLeavesTheUnsureOnes) {
  std::mt19937 rng(5);
  const PolygonWithHoles pwh = RandomRegion(rng, 60, 40, false);
  const double a = 1e-4;
  const RegionProbe probe(pwh.GetPolygon(), pwh.GetHoles(), a);
  ASSERT_TRUE(probe.IsBuilt());
  EXPECT_TRUE(probe.IsFor(pwh.GetPolygon(), pwh.GetHoles()));
  EXPECT_TRUE(probe.Serves(a) && probe.Serves(0.0));
  EXPECT_FALSE(probe.Serves(2 * a) || probe.Serves(-1.0));
  std::uniform_real_distribution<double> u(-11.0, 11.0);
  int known = 0;
  for (int i = 0; i < 5000; ++i) {
    const Point p(u(rng), u(rng));
    const IntersectionType slow = pwh.GetRelationTo(p, a);
    switch (probe.Locate(p)) {
      case RegionProbe::k_Outside: EXPECT_EQ(slow, k_NoIntersection); ++known; break;
      case RegionProbe::k_Inside: EXPECT_EQ(slow, k_OtherInsideThis); ++known; break;
      case RegionProbe::k_NearHole: EXPECT_EQ(pwh.GetPolygon().GetRelationTo(p, a), k_OtherInsideThis); break;
      case RegionProbe::k_NotKnown: break;
    }
  }
  EXPECT_GT(known, 4000);
  // On an edge, on a vertex and level with one: not the probe's to answer.
  const Arc e = pwh.GetPolygon().GetEdges().front();
  EXPECT_EQ(probe.Locate(e.GetMidPoint()), RegionProbe::k_NotKnown);
  EXPECT_EQ(probe.Locate(e.GetStart()), RegionProbe::k_NotKnown);
  EXPECT_EQ(probe.Locate(Point(e.GetStart().m_X, 0.0)), RegionProbe::k_NotKnown);
  EXPECT_EQ(probe.Locate(Point(1e300, 0.0)), RegionProbe::k_Outside);
  EXPECT_EQ(probe.Locate(Point(NAN, 0.0)), RegionProbe::k_NotKnown);
}

// Boxes and points clear of every contour are settled by the cells, also
// inside a hole; anything across a contour is left to the region.
TEST(RegionProbe, LocatesBoxesClearOfEveryContour) {
  PolygonWithHoles pwh(Rect(0, 0, 10, 10), PolygonCollection());
  pwh.AddHole(Polygon(Circle(Point(5, 5), 1.0)));
  const RegionProbe probe(pwh.GetPolygon(), pwh.GetHoles(), 1e-4);
  ASSERT_TRUE(probe.IsBuilt());
  EXPECT_EQ(probe.LocateBox(2, 2, 2.1, 2.1), RegionProbe::k_Inside);
  EXPECT_EQ(probe.LocateBox(5.4, 4.5, 5.45, 4.55), RegionProbe::k_Outside);  // in the hole
  EXPECT_EQ(probe.Locate(Point(5.45, 4.55)), RegionProbe::k_Outside);
  EXPECT_EQ(probe.LocateBox(11, 11, 12, 12), RegionProbe::k_Outside);
  EXPECT_EQ(probe.LocateBox(9.9, 2, 10.1, 2.1), RegionProbe::k_NotKnown);   // across the outline
  EXPECT_EQ(probe.LocateBox(5.6, 5.6, 5.9, 5.9), RegionProbe::k_NotKnown);  // across the hole
  EXPECT_EQ(probe.LocateBox(1, 1, 9, 9), RegionProbe::k_NotKnown);          // holds the hole
  EXPECT_EQ(probe.LocateBox(2, 2, 1, 1), RegionProbe::k_NotKnown);          // empty
}

// Points near a contour (in cells the contours pass through) beyond twice
// the accuracy: most are answered from the cell's listed edges, each as the
// region answers, with the region's own random draws, at several
// accuracies; on a contour, within the accuracy, and level with a vertex
// the probe leaves them to the region. Point boxes there likewise.
TEST(RegionProbe, ListedCellsAnswerNearContoursAsTheRegion) {
  AssertRecorder rec;
  std::mt19937 rng(32);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  PolygonWithHoles pwh(Rect(0, 0, 8, 8), PolygonCollection());
  for (int k = 0; k < 9; ++k)
    pwh.AddHole(Polygon(Circle(Point(1.3 + 2.6 * (k % 3) + 0.2 * u(rng), 1.3 + 2.6 * (k / 3)), 0.5)));
  pwh.AddHole(samples::StarArcPolygon(rng, Point(4.0, 4.0), 0.9, 7, 0.2));
  for (const double a : {1e-4, 1e-3, 1e-6}) {
    SCOPED_TRACE(testing::Message() << "accuracy " << a);
    const RegionProbe probe(pwh.GetPolygon(), pwh.GetHoles(), a);
    ASSERT_TRUE(probe.IsBuilt());
    const PolygonWithHoles asked = [&] {
      PolygonWithHoles v = pwh;
      for (int i = 0; i < 50; ++i) v.ClassifyPoint(Point(0.1 * i, 0.15 * i), a);  // builds its probe
      return v;
    }();
    const PolygonWithHoles fresh = pwh;
    int near = 0, answered = 0;
    for (const Arc& e : pwh.GetEdges()) {
      for (int k = 0; k < 24; ++k) {
        const Point at = e.GetPointAtRate(u(rng));
        const Vector n(u(rng) - 0.5, u(rng) - 0.5);
        const double len = n.GetLength().GetValue();
        for (const double d : {0.0, a / 2, a, 2 * a, 3 * a, 10 * a, 0.003, 0.02, 0.06}) {
          const Point p = at + n * (d / len);
          const IntersectionType slow = pwh.GetRelationTo(p, a);
          const RegionProbe::Answer got = probe.Locate(p);
          if (got == RegionProbe::k_Inside) {
            ASSERT_EQ(slow, k_OtherInsideThis) << p.m_X << " " << p.m_Y;
          } else if (got == RegionProbe::k_Outside) {
            ASSERT_EQ(slow, k_NoIntersection) << p.m_X << " " << p.m_Y;
          } else if (got == RegionProbe::k_NearHole) {
            ASSERT_EQ(pwh.GetPolygon().GetRelationTo(p, a), k_OtherInsideThis) << p.m_X << " " << p.m_Y;
          }
          if (d <= a) {
            EXPECT_TRUE(got == RegionProbe::k_NotKnown || got == RegionProbe::k_NearHole);
          }
          if (d >= 3 * a) {
            ++near;
            answered += got == RegionProbe::k_Inside || got == RegionProbe::k_Outside;
          }
          ASSERT_EQ(Answer(asked, p, a, true), Answer(fresh, p, a, false)) << p.m_X << " " << p.m_Y;
          ASSERT_EQ(BoxAnswer(asked, p, a, 0.0), BoxAnswer(fresh, p, a, 0.0)) << p.m_X << " " << p.m_Y;
        }
      }
    }
    // Most of them (some two thirds to four fifths here): those level with a
    // vertex, and those whose segment to the reference point runs too close
    // to a vertex, are left over.
    EXPECT_GT(answered, near / 2) << answered << " of " << near;
  }
  EXPECT_EQ(rec.Count(), 0);
}

TEST(RegionProbe, NotBuiltForWhatItCannotServe) {
  const Polygon square = Rect(0, 0, 1, 1);
  EXPECT_FALSE(RegionProbe(Polygon(), PolygonCollection(), 1e-6).IsBuilt());
  EXPECT_FALSE(RegionProbe(square, PolygonCollection(), -1.0).IsBuilt());
  EXPECT_FALSE(RegionProbe(square, PolygonCollection(), INFINITY).IsBuilt());
  EXPECT_FALSE(RegionProbe(Rect(0, 0, 1e308, INFINITY), PolygonCollection(), 1e-6).IsBuilt());
  EXPECT_TRUE(RegionProbe(square, PolygonCollection(), 0.0).IsBuilt());
}

// The probe follows the value: edits, a replaced public outline, copies and
// a larger accuracy all answer as the region does.
TEST(RegionProbe, FollowsEditsAndCopies) {
  AssertRecorder rec;
  const double a = 1e-6;
  PolygonWithHoles pwh(Rect(0, 0, 10, 10), PolygonCollection());
  pwh.AddHole(Rect(2, 2, 4, 4));
  auto ask = [&](const PolygonWithHoles& v) {
    for (int i = 0; i < 50; ++i) v.ClassifyPoint(Point(0.1 * i, 0.1 * i), a);
  };
  ask(pwh);
  EXPECT_EQ(pwh.ClassifyPoint(Point(3, 3), a), k_NoIntersection);
  EXPECT_EQ(pwh.ClassifyPoint(Point(6, 6), a), k_OtherInsideThis);
  pwh.AddHole(Rect(5, 5, 7, 7));
  ask(pwh);
  EXPECT_EQ(pwh.ClassifyPoint(Point(6, 6), a), k_NoIntersection);
  pwh.m_Polygon = Rect(0, 0, 20, 20);  // the public member, behind the probe's back
  EXPECT_EQ(pwh.ClassifyPoint(Point(15, 15), a), k_OtherInsideThis);
  ask(pwh);
  EXPECT_EQ(pwh.ClassifyPoint(Point(15, 15), a), k_OtherInsideThis);
  pwh.SetPolygon(Rect(0, 0, 12, 12));
  ask(pwh);
  EXPECT_EQ(pwh.ClassifyPoint(Point(15, 15), a), k_NoIntersection);
  const PolygonWithHoles copy = pwh;
  EXPECT_EQ(copy.ClassifyPoint(Point(3, 3), a), k_NoIntersection);
  PolygonWithHoles assigned;
  ask(assigned);
  assigned = copy;
  ask(assigned);
  EXPECT_EQ(assigned.ClassifyPoint(Point(11, 1), a), k_OtherInsideThis);
  PolygonWithHoles moved = std::move(assigned);
  EXPECT_EQ(moved.ClassifyPoint(Point(12 + 2e-6, 1), a), k_NoIntersection);
  EXPECT_EQ(moved.ClassifyPoint(Point(12 + 2e-6, 1), 1e-5), k_Intersecting);  // larger than built
  EXPECT_EQ(moved.ClassifyPoint(Point(12 + 2e-6, 1), a), k_NoIntersection);
  EXPECT_EQ(rec.Count(), 0);
}

}  // namespace
}  // namespace geom
